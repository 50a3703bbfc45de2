// Argument descriptions of bound methods.
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/variant/type_info.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class TestKey {
	A,
};
namespace outer {
struct Holder {
	enum ModeFlags {
		READ,
	};
};
} // namespace outer

struct Glyph {};

class TypeInfoResource : public RefCounted {
	VXCLASS(TypeInfoResource, RefCounted);
};

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

} // namespace

VARIANT_ENUM_CAST(TestKey)
VARIANT_ENUM_CAST(outer::Holder::ModeFlags)
VARIANT_NATIVE_PTR_INFO(Glyph)

TEST(TypeInfo, ValueTypesAndVariant) {
	const PropertyInfo d = GetTypeInfo<const Dictionary &>::get_class_info();
	EXPECT_EQ(d.type, Variant::DICTIONARY);
	EXPECT_EQ(d.usage, 6u);
	EXPECT_TRUE(d.hint_string.is_empty());
	const PropertyInfo v = GetTypeInfo<Variant>::get_class_info();
	EXPECT_EQ(v.type, Variant::NIL);
	EXPECT_EQ(v.usage, 131078u);
	const PropertyInfo id = GetTypeInfo<ObjectID>::get_class_info();
	EXPECT_EQ(id.type, Variant::INT);
	EXPECT_EQ(id.hint, PROPERTY_HINT_INT_IS_OBJECTID);
}

TEST(TypeInfo, DottedEnumNames) {
	const struct {
		const char *qualified;
		const char *dotted;
	} cases[] = {
		{ "Key", "Key" },
		{ "FileAccess::ModeFlags", "FileAccess.ModeFlags" },
		{ "ns::TextServer::FontStyle", "TextServer.FontStyle" },
		{ "::Key", "Key" },
		{ "A::::B", "A.B" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(enum_qualified_name_to_class_info_name(c.qualified)), c.dotted) << c.qualified;
	}
	const PropertyInfo e = GetTypeInfo<outer::Holder::ModeFlags>::get_class_info();
	EXPECT_EQ(e.type, Variant::INT);
	EXPECT_EQ(e.usage, 65542u);
	EXPECT_EQ(str(e.class_name), "Holder.ModeFlags");
	const PropertyInfo b = GetTypeInfo<BitField<TestKey>>::get_class_info();
	EXPECT_EQ(b.usage, 518u);
	EXPECT_EQ(str(b.class_name), "TestKey");
}

TEST(TypeInfo, BitFieldsTravelAsIntegers) {
	BitField<TestKey> flags;
	EXPECT_TRUE(flags.is_empty());
	flags.set_flag(BitField<TestKey>(int64_t(1) << 40)).set_flag(BitField<TestKey>(2));
	EXPECT_TRUE(flags.has_flag(BitField<TestKey>(2)));
	EXPECT_FALSE(flags.has_flag(BitField<TestKey>(4)));
	flags.clear_flag(BitField<TestKey>(2));
	EXPECT_EQ(int64_t(flags), int64_t(1) << 40);
	const Variant v = BindTraits<BitField<TestKey>>::to_variant(flags);
	EXPECT_EQ(v.get_type(), Variant::INT);
	Callable::CallError ce;
	EXPECT_EQ(int64_t(BindTraits<BitField<TestKey>>::from_variant(v, 0, ce)), int64_t(1) << 40);
}

TEST(TypeInfo, ObjectsRefsTypedArraysAndPointers) {
	const PropertyInfo ptr = GetTypeInfo<TypeInfoResource *>::get_class_info();
	EXPECT_EQ(ptr.type, Variant::OBJECT);
	EXPECT_EQ(str(ptr.class_name), "TypeInfoResource");
	EXPECT_TRUE(ptr.hint_string.is_empty());
	const PropertyInfo ref = GetTypeInfo<Ref<TypeInfoResource>>::get_class_info();
	EXPECT_EQ(ref.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(str(ref.hint_string), "TypeInfoResource");
	EXPECT_EQ(str(ref.class_name), "TypeInfoResource");
	const PropertyInfo arr = GetTypeInfo<VXTypedArray<Vector2i>>::get_class_info();
	EXPECT_EQ(arr.type, Variant::ARRAY);
	EXPECT_EQ(arr.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(str(arr.hint_string), "Vector2i");
	EXPECT_TRUE(String(arr.class_name).is_empty());
	EXPECT_EQ(str(GetTypeInfo<VXTypedArray<TypeInfoResource>>::get_class_info().hint_string), "TypeInfoResource");
	const PropertyInfo raw = GetTypeInfo<const Glyph *>::get_class_info();
	EXPECT_EQ(raw.type, Variant::INT);
	EXPECT_EQ(raw.hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(str(raw.hint_string), "const Glyph");
	EXPECT_EQ(str(GetTypeInfo<void *>::get_class_info().hint_string), "void");
}

TEST(TypeInfo, ArgumentPickedByPosition) {
	EXPECT_EQ((get_method_argument_type_info<void, int, const String &, Vector2>(1).type), Variant::STRING);
	// Outside the parameters: the default record, or the return type's.
	const PropertyInfo none = get_method_argument_type_info<void, int, String, Vector2>(5);
	EXPECT_EQ(none.type, Variant::NIL);
	EXPECT_EQ(none.usage, 6u);
	EXPECT_EQ((get_method_argument_type_info<Color, int, String, Vector2>(5).type), Variant::COLOR);
	EXPECT_EQ((get_method_argument_type_info<Color, int, String, Vector2>(-1).type), Variant::COLOR);
	int index = 0;
	PropertyInfo info;
	pick_argument_type_info<bool>(1, index, info);
	EXPECT_EQ(index, 1);
	EXPECT_EQ(info.type, Variant::NIL);
}
