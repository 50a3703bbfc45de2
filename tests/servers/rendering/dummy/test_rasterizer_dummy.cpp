#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "core/config/project_settings.h"
#include "servers/display/display_server_headless.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/camera_attributes_storage.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

TEST(RendererCompositor, CreateNeedsAFactory) {
	RendererCompositor::renderer_factory = nullptr;
	ErrorCapture errors;
	EXPECT_EQ(RendererCompositor::create(), nullptr);
	EXPECT_TRUE(errors.contains("No renderer back end was chosen before the rendering server started."));
}

TEST(RendererCompositor, SecondCompositorIsRefusedAndLeavesTheFirst) {
	RasterizerDummy::make_current();
	RendererCompositor *first = RendererCompositor::create();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(RendererCompositor::get_singleton(), first);
	{
		ErrorCapture errors;
		RasterizerDummy second;
		EXPECT_TRUE(errors.contains("A RendererCompositor singleton already exists."));
		EXPECT_FALSE(second.xr_shaders_active());
		EXPECT_EQ(RendererCompositor::get_singleton(), first);
	}
	// Destroying the refused one kept the registration.
	EXPECT_EQ(RendererCompositor::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(RendererCompositor::get_singleton(), nullptr);
	RendererCompositor::renderer_factory = nullptr;
}

TEST(RendererCompositor, BootImageScaleChoosesTheStretchMode) {
	struct Recording : public RasterizerDummy {
		std::vector<int> modes;
		void set_boot_image_with_stretch(const Ref<Image> &, const Color &, RS::SplashStretchMode p_mode, bool) override { modes.push_back(p_mode); }
		void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter) override {
			RendererCompositor::set_boot_image(p_image, p_color, p_scale, p_use_filter);
		}
	};
	Recording compositor;
	compositor.set_boot_image(Ref<Image>(), Color(0, 0, 0, 1), true, true);
	compositor.set_boot_image(Ref<Image>(), Color(0, 0, 0, 1), false, true);
	EXPECT_EQ(compositor.modes, (std::vector<int>{ RS::SPLASH_STRETCH_MODE_KEEP, RS::SPLASH_STRETCH_MODE_DISABLED }));
}

TEST(RasterizerDummy, HeadlessDisplayServerChoosesIt) {
	RendererCompositor::renderer_factory = nullptr;
	RendererCompositor::gl_compatibility_mode = true;
	Error err = ERR_BUG;
	DisplayServer *display = DisplayServerHeadless::create_function("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, 0, 0, err);
	ASSERT_NE(display, nullptr);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(RendererCompositor::renderer_factory, &RasterizerDummy::create_dummy);
	EXPECT_FALSE(RendererCompositor::gl_compatibility_mode);
	memdelete(display);
	RendererCompositor::renderer_factory = nullptr;
}

TEST(RasterizerDummy, FrameCounters) {
	RasterizerDummy dummy;
	EXPECT_EQ(dummy.get_frame_serial(), 1u);
	EXPECT_EQ(dummy.get_frame_step(), 0.0);
	dummy.begin_frame(0.04);
	dummy.begin_frame(0.04);
	EXPECT_EQ(dummy.get_frame_serial(), 3u);
	EXPECT_DOUBLE_EQ(dummy.get_frame_step(), 0.04);
	EXPECT_DOUBLE_EQ(dummy.get_elapsed_time(), 0.08);
	EXPECT_FALSE(dummy.runs_on_opengl());
	EXPECT_FALSE(dummy.allows_async_resource_setup());
	// Accessors hand out the members for the compositor's whole life.
	EXPECT_EQ(dummy.get_scene(), dummy.get_scene());
	EXPECT_EQ(dummy.get_canvas(), RendererCanvasRender::singleton);
}

TEST(RasterizerDummy, GeometryInstancesOnlyForMeshesAndMultimeshes) {
	RasterizerDummy dummy;
	RendererMeshStorage *meshes = dummy.get_mesh_storage();
	const RID mesh = meshes->mesh_allocate();
	meshes->mesh_initialize(mesh);
	const RID multimesh = meshes->multimesh_allocate();
	meshes->multimesh_initialize(multimesh);
	RasterizerSceneDummy *scene = static_cast<RasterizerSceneDummy *>(dummy.get_scene());

	RenderGeometryInstance *a = scene->geometry_instance_create(mesh);
	RenderGeometryInstance *b = scene->geometry_instance_create(multimesh);
	EXPECT_NE(a, nullptr);
	EXPECT_NE(b, nullptr);
	EXPECT_EQ(a->get_transform(), Transform3D());
	{
		ErrorCapture errors;
		EXPECT_EQ(scene->geometry_instance_create(RID()), nullptr);
		EXPECT_EQ(scene->geometry_instance_create(dummy.get_particles_storage()->particles_allocate()), nullptr);
		EXPECT_TRUE(errors.contains("Condition \"!((1 << type) & RenderingServer::INSTANCE_GEOMETRY_MASK)\" is true. Returning: nullptr"));
	}
	// A freed slot is the next one handed out.
	scene->geometry_instance_free(a);
	EXPECT_EQ(scene->geometry_instance_create(mesh), a);
	scene->geometry_instance_free(a);
	scene->geometry_instance_free(b);
	{
		ErrorCapture errors;
		scene->geometry_instance_free(nullptr);
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	EXPECT_EQ(scene->get_geometry_instances_in_use(), 0u);
	EXPECT_TRUE(dummy.get_utilities()->free(mesh));
	EXPECT_TRUE(dummy.get_utilities()->free(multimesh));
}

TEST(RasterizerDummy, SceneRendererFreesItsSharedRecords) {
	RasterizerDummy dummy;
	RendererSceneRender *scene = dummy.get_scene();
	const RID environment = scene->environment_storage.environment_allocate();
	scene->environment_storage.environment_initialize(environment);
	const RID compositor = scene->compositor_storage.compositor_allocate();
	scene->compositor_storage.compositor_initialize(compositor);
	for (const RID rid : { environment, compositor }) {
		EXPECT_TRUE(scene->free(rid));
		EXPECT_FALSE(scene->free(rid));
	}
	EXPECT_FALSE(scene->free(RID()));
}

TEST(RasterizerDummy, LiveGeometryInstancesAreReportedAtDestruction) {
	ErrorCapture errors;
	{
		RasterizerDummy dummy;
		RendererMeshStorage *meshes = dummy.get_mesh_storage();
		const RID mesh = meshes->mesh_allocate();
		meshes->mesh_initialize(mesh);
		for (int i = 0; i < 4097; i++) {
			dummy.get_scene()->geometry_instance_create(mesh);
		}
		meshes->mesh_free(mesh);
	}
	EXPECT_TRUE(errors.contains("Pages in use exist at exit in PagedAllocator: "));
}

TEST(RendererDummyStorages, TextureKeepsACopyOfItsImage) {
	RasterizerDummy dummy;
	RendererTextureStorage *textures = dummy.get_texture_storage();
	Ref<Image> image = Image::create_empty(4, 2, false, Image::FORMAT_RGBA8);
	const RID texture = textures->texture_allocate();
	textures->texture_2d_initialize(texture, image);
	const Ref<Image> kept = textures->texture_2d_get(texture);
	ASSERT_TRUE(kept.is_valid());
	EXPECT_NE(kept.ptr(), image.ptr());
	EXPECT_EQ(kept->get_width(), 4);
	EXPECT_EQ(textures->texture_2d_get(texture).ptr(), kept.ptr());

	const RID other = textures->texture_allocate();
	textures->texture_replace(texture, other);
	EXPECT_FALSE(textures->owns_texture(other));
	EXPECT_EQ(textures->texture_2d_get(texture).ptr(), kept.ptr());
	EXPECT_TRUE(dummy.get_utilities()->free(texture));
	EXPECT_FALSE(dummy.get_utilities()->free(texture));
}

TEST(RendererDummyStorages, UtilitiesFreeAndBaseTypes) {
	RasterizerDummy dummy;
	RendererUtilities *utilities = dummy.get_utilities();
	RendererMaterialStorage *materials = dummy.get_material_storage();
	RendererLightStorage *lights = dummy.get_light_storage();
	RendererMeshStorage *meshes = dummy.get_mesh_storage();

	const RID material = materials->material_allocate();
	materials->material_initialize(material);
	const RID shader = materials->shader_allocate();
	materials->shader_initialize(shader);
	const RID lightmap = lights->lightmap_allocate();
	lights->lightmap_initialize(lightmap);
	const RID mesh = meshes->mesh_allocate();

	EXPECT_EQ(utilities->get_base_type(mesh), RS::INSTANCE_MESH); // Allocated, not initialised.
	EXPECT_EQ(utilities->get_base_type(lightmap), RS::INSTANCE_LIGHTMAP);
	EXPECT_EQ(utilities->get_base_type(material), RS::INSTANCE_NONE);
	// Empty RIDs for the kinds the dummy keeps nothing of.
	EXPECT_FALSE(lights->omni_light_allocate().is_valid());
	EXPECT_FALSE(dummy.get_particles_storage()->particles_allocate().is_valid());

	meshes->mesh_initialize(mesh);
	for (const RID rid : { material, shader, lightmap, mesh }) {
		EXPECT_TRUE(utilities->free(rid));
		EXPECT_FALSE(utilities->free(rid));
	}
	EXPECT_EQ(utilities->get_base_type(mesh), RS::INSTANCE_NONE);
	EXPECT_TRUE(utilities->has_os_feature("etc2"));
	EXPECT_FALSE(utilities->has_os_feature("astc"));
	EXPECT_EQ(utilities->get_maximum_shader_varyings(), 31u);
}

TEST(RendererDummyStorages, MultimeshBufferIsACopy) {
	RasterizerDummy dummy;
	RendererMeshStorage *meshes = dummy.get_mesh_storage();
	const RID multimesh = meshes->multimesh_allocate();
	meshes->multimesh_initialize(multimesh);
	PackedFloat32Array buffer;
	for (int i = 0; i < 24; i++) {
		buffer.push_back(float(i) * 0.5f);
	}
	meshes->multimesh_set_buffer(multimesh, buffer);
	buffer.set(0, 99.0f);
	const PackedFloat32Array back = meshes->multimesh_get_buffer(multimesh);
	ASSERT_EQ(back.size(), 24);
	EXPECT_EQ(back[0], 0.0f);
	EXPECT_EQ(back[23], 11.5f);
	meshes->multimesh_free(multimesh);
}

TEST(RendererDummyStorages, MeshFreeTellsItsListeners) {
	RasterizerDummy dummy;
	RendererMeshStorage *meshes = dummy.get_mesh_storage();
	const RID mesh = meshes->mesh_allocate();
	meshes->mesh_initialize(mesh);
	struct Heard {
		std::vector<uint64_t> deleted;
	} heard;
	DependencyListener listener;
	listener.owner = &heard;
	listener.on_deleted = [](const RID &p_rid, DependencyListener *p_listener) { static_cast<Heard *>(p_listener->owner)->deleted.push_back(p_rid.get_id()); };
	dummy.get_utilities()->declare_base_dependency(mesh, &listener);
	dummy.get_utilities()->declare_base_dependency(RID(), &listener);
	meshes->mesh_free(mesh);
	EXPECT_EQ(heard.deleted, (std::vector<uint64_t>{ mesh.get_id() }));
}

TEST(RendererDummyStorages, LeakedTextureIsReported) {
	ErrorCapture errors;
	{
		RasterizerDummy dummy;
		dummy.get_texture_storage()->texture_allocate();
	}
	EXPECT_TRUE(errors.contains("leaked"));
}

} // namespace

namespace {

TEST(RendererDummyStorages, GlobalShaderParametersFromSettings) {
	ProjectSettings *settings = memnew(ProjectSettings);
	{
		Dictionary tint;
		tint["type"] = "color";
		tint["value"] = Color(1, 0, 0, 1);
		settings->set_setting("shader_globals/tint", tint);
		Dictionary bad;
		bad["type"] = "vec5";
		bad["value"] = 1;
		settings->set_setting("shader_globals/bad", bad);
		Dictionary no_value;
		no_value["type"] = "float";
		settings->set_setting("shader_globals/no_value", no_value);
	}
	{
		RasterizerDummy dummy;
		RendererMaterialStorage *materials = dummy.get_material_storage();
		ErrorCapture errors;
		materials->global_shader_parameters_load_settings(true);
		EXPECT_TRUE(errors.contains("Condition \"gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX\" is true. Continuing."));
		EXPECT_TRUE(errors.contains("Condition \"!d.has(\"value\")\" is true. Continuing."));
		EXPECT_EQ(materials->global_shader_parameter_get_type("tint"), RS::GLOBAL_VAR_TYPE_COLOR);
		materials->global_shader_parameters_load_settings(true);
		materials->global_shader_parameter_add("alpha", RS::GLOBAL_VAR_TYPE_FLOAT, 1.0);
		const Vector<StringName> names = materials->global_shader_parameter_get_list();
		ASSERT_EQ(names.size(), 2);
		EXPECT_EQ(names[0], StringName("alpha"));
		EXPECT_EQ(names[1], StringName("tint"));
		materials->global_shader_parameter_add("tint", RS::GLOBAL_VAR_TYPE_FLOAT, 1.0);
		EXPECT_TRUE(errors.contains("Condition \"global_shader_variables.has(p_name)\" is true."));
		EXPECT_EQ(materials->global_shader_parameter_get_type("nothing"), RS::GLOBAL_VAR_TYPE_MAX);
	}
	memdelete(settings);
}

} // namespace
