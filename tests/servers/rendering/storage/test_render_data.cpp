#include "servers/rendering/storage/render_data.h"

#include "core/object/class_db.h"
#include "servers/rendering/storage/render_scene_buffers_configuration.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class RenderDataTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<RenderSceneBuffersConfiguration>();
		ClassDB::register_abstract_class<RenderSceneBuffers>();
		ClassDB::register_class<RenderSceneBuffersExtension>();
		ClassDB::register_abstract_class<RenderData>();
		ClassDB::register_class<RenderDataExtension>();
		ClassDB::register_abstract_class<RenderSceneData>();
		ClassDB::register_class<RenderSceneDataExtension>();
	}
};

TEST_F(RenderDataTest, ExtensionsWithoutOverridesAnswerNeutralValues) {
	RenderSceneDataExtension *scene = memnew(RenderSceneDataExtension);
	EXPECT_EQ(scene->get_cam_transform(), Transform3D());
	EXPECT_EQ(scene->get_cam_projection(), Projection());
	EXPECT_EQ(scene->get_view_count(), 0u);
	EXPECT_EQ(scene->get_view_eye_offset(1), Vector3());
	EXPECT_EQ(scene->get_uniform_buffer(), RID());
	memdelete(scene);

	RenderDataExtension *data = memnew(RenderDataExtension);
	EXPECT_TRUE(data->get_render_scene_buffers().is_null());
	EXPECT_EQ(data->get_render_scene_data(), nullptr);
	EXPECT_EQ(data->get_environment(), RID());
	memdelete(data);

	Ref<RenderSceneBuffersExtension> buffers;
	buffers.instantiate();
	Ref<RenderSceneBuffersConfiguration> config;
	config.instantiate();
	buffers->configure(config.ptr());
	buffers->set_fsr_sharpness(0.5f);
}

TEST_F(RenderDataTest, ClassesExposeTheirMethodsAndOverridables) {
	EXPECT_FALSE(ClassDB::can_instantiate("RenderData"));
	EXPECT_FALSE(ClassDB::can_instantiate("RenderSceneBuffers"));
	EXPECT_TRUE(ClassDB::can_instantiate("RenderSceneDataExtension"));
	EXPECT_TRUE(ClassDB::has_method("RenderData", "get_render_scene_data"));
	EXPECT_TRUE(ClassDB::has_method("RenderSceneData", "get_view_projection"));
	EXPECT_TRUE(ClassDB::has_method("RenderSceneBuffers", "configure"));
	List<MethodInfo> overridable;
	ClassDB::get_virtual_methods("RenderSceneBuffersExtension", &overridable, true);
	EXPECT_EQ(overridable.size(), 5);
}

} // namespace
