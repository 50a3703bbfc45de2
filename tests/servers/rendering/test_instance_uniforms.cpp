#include "servers/rendering/instance_uniforms.h"

#include "tests/support/scene_render_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using Param = RendererMaterialStorage::InstanceShaderParam;

Param param(const char *p_name, Variant::Type p_type, int p_index, const Variant &p_default = Variant(), PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = String()) {
	Param out;
	out.info = PropertyInfo(p_type, p_name, p_hint, p_hint_string);
	out.index = p_index;
	out.default_value = p_default;
	return out;
}

class InstanceUniformsTest : public ::testing::Test {
protected:
	scene_fakes::World world;
	InstanceUniforms uniforms;
	const RID self = RID::from_uint64(77);
	const RID first = RID::from_uint64(1);
	const RID second = RID::from_uint64(2);

	void refill(std::initializer_list<RID> p_materials) {
		uniforms.materials_begin();
		for (RID material : p_materials) {
			uniforms.materials_append(material);
		}
	}
};

TEST_F(InstanceUniformsTest, LocationIsReservedAndReleasedWithTheParameters) {
	EXPECT_FALSE(uniforms.materials_finish(self));
	EXPECT_EQ(world.materials.next_location, 0);

	world.materials.exported[first.get_id()] = { param("tint", Variant::COLOR, 0, Color(1, 0, 0, 1)) };
	refill({ first });
	EXPECT_TRUE(uniforms.materials_finish(self));
	EXPECT_EQ(uniforms.get_location(), 0);
	ASSERT_EQ(world.materials.uploads.size(), 1u);
	EXPECT_EQ(world.materials.uploads[0].value, Variant(Color(1, 0, 0, 1)));
	EXPECT_FALSE(uniforms.materials_finish(self));

	uniforms.free(self);
	EXPECT_EQ(uniforms.get_location(), -1);
	EXPECT_EQ(world.materials.freed, (std::vector<uint64_t>{ 77 }));
	// Values survive the release.
	EXPECT_EQ(uniforms.get("tint"), Variant(Color(1, 0, 0, 1)));
}

TEST_F(InstanceUniformsTest, FirstMaterialWinsAClash) {
	world.materials.exported[first.get_id()] = { param("amount", Variant::FLOAT, 1) };
	world.materials.exported[second.get_id()] = { param("amount", Variant::FLOAT, 1) };
	{
		ErrorCapture errors;
		refill({ first, second });
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	world.materials.exported[second.get_id()] = { param("amount", Variant::FLOAT, 4) };
	ErrorCapture errors;
	refill({ first, second });
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("export the same instance shader uniform 'amount', but they do it with different indices"));
	uniforms.materials_finish(self);
	EXPECT_EQ(world.materials.uploads.back().index, 1);
}

TEST_F(InstanceUniformsTest, EarlyValuesSurviveAndFlagsCountComponents) {
	uniforms.set(self, "mask", Variant(true));
	world.materials.exported[first.get_id()] = { param("mask", Variant::BOOL, 2, Variant(false), PROPERTY_HINT_FLAGS, "x,y,z") };
	refill({ first });
	uniforms.materials_finish(self);
	ASSERT_EQ(world.materials.uploads.size(), 1u);
	EXPECT_EQ(world.materials.uploads[0].value, Variant(true));
	EXPECT_EQ(world.materials.uploads[0].flags, 2);
	EXPECT_EQ(uniforms.get_default_value("mask"), Variant(false));

	ErrorCapture errors;
	uniforms.set(RID(), "mask", Variant(false));
	EXPECT_TRUE(errors.contains("Condition \"p_self.is_null()\" is true."));
	EXPECT_EQ(uniforms.get("mask"), Variant(true));
}

TEST_F(InstanceUniformsTest, PropertyListIsSortedAndOmitsUnexported) {
	uniforms.set(self, "zz_orphan", Variant(1));
	world.materials.exported[first.get_id()] = { param("zeta", Variant::FLOAT, 0), param("alpha", Variant::INT, 1) };
	refill({ first });
	List<PropertyInfo> listed;
	uniforms.get_property_list(&listed);
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(String(listed.front()->get().name), "alpha");
	EXPECT_EQ(String(listed.back()->get().name), "zeta");
}

} // namespace
