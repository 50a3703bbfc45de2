#include "servers/rendering/rendering_server_default.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using RS = RenderingServer;

class CallbackLog : public Object {
public:
	std::vector<std::string> entries;
	bool on_render_thread = false;
	void check_thread() { on_render_thread = server->is_on_render_thread(); }
	RenderingServer *server = nullptr;
	void first() {
		entries.push_back("first");
		// Asked from inside a callback: runs in the same pass.
		server->request_frame_drawn_callback(callable_mp(this, &CallbackLog::nested));
	}
	void nested() { entries.push_back("nested"); }
	void pre_draw() { entries.push_back("frame_pre_draw"); }
	void post_draw() { entries.push_back("frame_post_draw"); }
	void second() { entries.push_back("second"); }
};

// One server over the dummy renderer, in the mode the parameter names, with
// the project settings, message queue and (threaded) worker pool it needs.
class RenderingServerDefaultTest : public ::testing::TestWithParam<bool> {
protected:
	ProjectSettings *settings = nullptr;
	MessageQueue *messages = nullptr;
	WorkerThreadPool *pool = nullptr;
	RenderingServerDefault *rs = nullptr;
	ErrorCapture *errors = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		messages = memnew(MessageQueue);
		pool = memnew(WorkerThreadPool(true));
		pool->init(4, 0.3f);
		RasterizerDummy::make_current();
		errors = new ErrorCapture;
		rs = memnew(RenderingServerDefault(GetParam()));
		rs->init();
	}

	void TearDown() override {
		if (rs != nullptr) {
			finish();
		}
		pool->stop_threads();
		memdelete(pool);
		memdelete(messages);
		memdelete(settings);
		RendererCompositor::renderer_factory = nullptr;
		delete errors;
	}

	void finish() {
		rs->finish();
		memdelete(rs);
		rs = nullptr;
	}

	// One engine iteration's rendering: sync, draw, and the main thread's
	// message flush (where threaded post-draw steps run).
	void frame() {
		rs->sync();
		rs->draw(true, 1.0 / 60.0);
		rs->sync();
		messages->flush();
	}
};

TEST_P(RenderingServerDefaultTest, ViewportAndCanvasItemsDrawAndFreeWithoutLeaks) {
	const RID viewport = rs->viewport_create();
	rs->viewport_set_size(viewport, 320, 240);
	rs->viewport_set_active(viewport, true);
	rs->viewport_set_update_mode(viewport, RS::VIEWPORT_UPDATE_ALWAYS);
	const RID canvas = rs->canvas_create();
	rs->viewport_attach_canvas(viewport, canvas);
	const RID parent = rs->canvas_item_create();
	const RID child = rs->canvas_item_create();
	rs->canvas_item_set_parent(parent, canvas);
	rs->canvas_item_set_parent(child, parent);
	rs->canvas_item_add_rect(child, Rect2(0, 0, 10, 10), Color(1, 0, 0, 1), false);
	rs->canvas_item_set_z_index(child, 3);
	const RID scenario = rs->scenario_create();
	rs->viewport_set_scenario(viewport, scenario);
	const RID camera = rs->camera_create();
	rs->viewport_attach_camera(viewport, camera);
	const RID environment = rs->environment_create();
	rs->environment_set_background(environment, RS::ENV_BG_COLOR);
	rs->scenario_set_environment(scenario, environment);
	const RID attributes = rs->camera_attributes_create();
	rs->camera_attributes_set_exposure(attributes, 2.0f, 0.5f);
	rs->camera_set_camera_attributes(camera, attributes);
	for (int i = 0; i < 3; i++) {
		frame();
	}
	EXPECT_EQ(rs->viewport_get_update_mode(viewport), RS::VIEWPORT_UPDATE_ALWAYS);
	rs->free(child);
	rs->free(parent);
	rs->viewport_remove_canvas(viewport, canvas);
	rs->free(canvas);
	rs->free(camera);
	rs->free(viewport);
	rs->free(scenario);
	rs->free(environment);
	rs->free(attributes);
	rs->free(RID());
	rs->sync();
	finish();
	EXPECT_FALSE(errors->contains("leaked"));
	EXPECT_FALSE(errors->contains("has no render-side owner"));
}

TEST_P(RenderingServerDefaultTest, CanvasNotifiersAndInstanceParametersReachTheCanvasCuller) {
	// The dummy's render targets are empty, so nothing is drawn: this checks
	// the forwarding and that each frame flushes the queued rebuilds.
	const RID item = rs->canvas_item_create();
	SignalCounter entered;
	rs->canvas_item_set_visibility_notifier(item, true, Rect2(1, 2, 3, 4), callable_mp(&entered, &SignalCounter::hit), Callable());
	rs->canvas_item_set_material(item, RID());
	rs->sync();
	RendererCanvasCull::Item *record = RSG::canvas->canvas_item_owner.get_or_null(item);
	ASSERT_NE(record, nullptr);
	ASSERT_NE(record->visibility_notifier, nullptr);
	EXPECT_EQ(record->visibility_notifier->area, Rect2(1, 2, 3, 4));
	EXPECT_TRUE(record->uniforms_update_element.in_list());
	frame();
	EXPECT_FALSE(record->uniforms_update_element.in_list());
	EXPECT_EQ(entered.count, 0);

	rs->canvas_item_set_instance_shader_parameter(item, "p", 1.0);
	List<PropertyInfo> parameters;
	rs->canvas_item_get_instance_shader_parameter_list(item, &parameters);
	EXPECT_TRUE(parameters.is_empty());
	// Kept until a material exports it.
	EXPECT_EQ(rs->canvas_item_get_instance_shader_parameter(item, "p"), Variant(1.0));
	EXPECT_EQ(rs->canvas_item_get_instance_shader_parameter_default_value(item, "p"), Variant());

	rs->canvas_item_set_visibility_notifier(item, false, Rect2(), Callable(), Callable());
	rs->free(item);
	rs->sync();
	finish();
	EXPECT_FALSE(errors->contains("has no render-side owner"));
	EXPECT_FALSE(errors->contains("leaked"));
}

TEST_P(RenderingServerDefaultTest, SceneInstancesReachTheSceneCuller) {
	const RID scenario = rs->scenario_create();
	const RID mesh = rs->mesh_create();
	const RID instance = rs->instance_create2(mesh, scenario);
	Transform3D xform;
	xform.origin = Vector3(1, 2, 3);
	rs->instance_set_transform(instance, xform);
	const RID camera = rs->camera_create();
	rs->camera_set_transform(camera, xform);
	frame();
	// Freeing the mesh first detaches it from the instance that uses it.
	rs->free(mesh);
	frame();
	rs->free(instance);
	rs->free(camera);
	rs->free(scenario);
	rs->sync();
	finish();
	EXPECT_FALSE(errors->contains("leaked"));
	EXPECT_FALSE(errors->contains("Pages in use"));
}

TEST_P(RenderingServerDefaultTest, LeakedCanvasItemIsReportedAtFinish) {
	rs->canvas_item_create();
	rs->sync();
	finish();
	EXPECT_TRUE(errors->contains("leaked"));
}

TEST_P(RenderingServerDefaultTest, ChangesCountSettersNotGetters) {
	const RID item = rs->canvas_item_create();
	frame();
	EXPECT_FALSE(rs->has_changed());
	rs->mesh_get_blend_shape_count(RID());
	rs->canvas_item_get_debug_redraw();
	EXPECT_TRUE(rs->has_changed()); // A getter that counts as a change.
	frame();
	EXPECT_FALSE(rs->has_changed());
	rs->canvas_item_set_visible(item, false);
	EXPECT_TRUE(rs->has_changed());
	rs->free(item);
}

TEST_P(RenderingServerDefaultTest, FrameDrawnCallbacksRunOnceInOrderWithNested) {
	CallbackLog log;
	log.server = rs;
	rs->request_frame_drawn_callback(callable_mp(&log, &CallbackLog::first));
	rs->request_frame_drawn_callback(callable_mp(&log, &CallbackLog::second));
	frame();
	EXPECT_EQ(log.entries, (std::vector<std::string>{ "first", "second", "nested" }));
	frame();
	EXPECT_EQ(log.entries.size(), 3u);
}

TEST_P(RenderingServerDefaultTest, FrameSignalsBracketTheCallbacks) {
	for (const char *signal : { "frame_pre_draw", "frame_post_draw" }) {
		if (!rs->has_signal(signal)) {
			rs->add_user_signal(MethodInfo(signal));
		}
	}
	CallbackLog log;
	log.server = rs;
	rs->connect("frame_pre_draw", callable_mp(&log, &CallbackLog::pre_draw));
	rs->connect("frame_post_draw", callable_mp(&log, &CallbackLog::post_draw));
	rs->request_frame_drawn_callback(callable_mp(&log, &CallbackLog::second));
	frame();
	EXPECT_EQ(log.entries, (std::vector<std::string>{ "frame_pre_draw", "second", "frame_post_draw" }));
	rs->disconnect("frame_pre_draw", callable_mp(&log, &CallbackLog::pre_draw));
	rs->disconnect("frame_post_draw", callable_mp(&log, &CallbackLog::post_draw));
}

TEST_P(RenderingServerDefaultTest, InvalidCallbackIsReportedAndDropped) {
	CallbackLog log;
	log.server = rs;
	{
		CallbackLog *gone = memnew(CallbackLog);
		rs->request_frame_drawn_callback(callable_mp(gone, &CallbackLog::second));
		memdelete(gone);
	}
	rs->request_frame_drawn_callback(callable_mp(&log, &CallbackLog::second));
	frame();
	EXPECT_TRUE(errors->contains("Error calling frame drawn function: "));
	EXPECT_EQ(log.entries, (std::vector<std::string>{ "second" }));
}

TEST_P(RenderingServerDefaultTest, DrawFromAWorkerIsRefused) {
	const RID item = rs->canvas_item_create();
	rs->canvas_item_set_visible(item, true);
	std::thread worker([&]() { rs->draw(true, 0.0); });
	worker.join();
	EXPECT_TRUE(errors->contains("Manually triggering the draw function from the RenderingServer can only be done on the main thread."));
	EXPECT_TRUE(rs->has_changed());
	rs->free(item);
}

TEST_P(RenderingServerDefaultTest, MeshSurfacesReadBackThroughTheDummy) {
	Array arrays;
	arrays.resize(RS::ARRAY_MAX);
	PackedVector3Array points;
	points.push_back(Vector3(0, 0, 0));
	points.push_back(Vector3(1, 0, 0));
	points.push_back(Vector3(0, 1, 0));
	arrays[RS::ARRAY_VERTEX] = points;
	RS::SurfaceData surface;
	ASSERT_EQ(rs->mesh_create_surface_data_from_arrays(&surface, RS::PRIMITIVE_TRIANGLES, arrays), OK);
	Vector<RS::SurfaceData> surfaces;
	surfaces.push_back(surface);
	surfaces.push_back(surface);
	const RID mesh = rs->mesh_create_from_surfaces(surfaces, 2);
	EXPECT_EQ(rs->mesh_get_surface_count(mesh), 2);
	EXPECT_EQ(rs->mesh_get_blend_shape_count(mesh), 2);
	EXPECT_EQ(rs->mesh_get_surface(mesh, 1).vertex_count, 3);
	rs->mesh_clear(mesh);
	EXPECT_EQ(rs->mesh_get_surface_count(mesh), 0);
	rs->free(mesh);
	rs->sync();
	finish();
	EXPECT_FALSE(errors->contains("leaked"));
}

TEST_P(RenderingServerDefaultTest, TextureImagesComeBack) {
	Ref<Image> image = Image::create_empty(8, 4, false, Image::FORMAT_RGBA8);
	image->set_pixel(1, 2, Color(1, 0, 0, 1));
	const RID texture = rs->texture_2d_create(image);
	const Ref<Image> back = rs->texture_2d_get(texture);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_width(), 8);
	EXPECT_EQ(back->get_pixel(1, 2), Color(1, 0, 0, 1));
	EXPECT_EQ(rs->texture_get_format(texture), Image::FORMAT_MAX);
	EXPECT_TRUE(rs->_texture_list_usage_bind().is_empty());
	const RID placeholder = rs->texture_2d_placeholder_create();
	EXPECT_TRUE(placeholder.is_valid());
	rs->texture_replace(texture, placeholder);
	EXPECT_EQ(rs->texture_2d_get(texture)->get_width(), 8);
	rs->free(texture);
	rs->sync();
	finish();
	EXPECT_FALSE(errors->contains("leaked"));
}

TEST_P(RenderingServerDefaultTest, CachedTestResources) {
	const RID texture = rs->get_test_texture();
	EXPECT_EQ(rs->get_test_texture(), texture);
	const Ref<Image> image = rs->texture_2d_get(texture);
	ASSERT_TRUE(image.is_valid());
	ASSERT_EQ(image->get_data().size(), 196608);
	const struct {
		int x, y;
		uint8_t r, g, b;
	} pixels[] = { { 0, 0, 0, 255, 0 }, { 2, 2, 253, 2, 2 }, { 32, 5, 5, 237, 32 }, { 255, 255, 0, 255, 255 } };
	const Vector<uint8_t> data = image->get_data();
	for (const auto &p : pixels) {
		const int i = 3 * (p.y * 256 + p.x);
		EXPECT_EQ(data[i], p.r) << p.x << "," << p.y;
		EXPECT_EQ(data[i + 1], p.g) << p.x << "," << p.y;
		EXPECT_EQ(data[i + 2], p.b) << p.x << "," << p.y;
	}
	const RID white = rs->get_white_texture();
	const Vector<uint8_t> white_data = rs->texture_2d_get(white)->get_data();
	ASSERT_EQ(white_data.size(), 48);
	for (int i = 0; i < 48; i++) {
		EXPECT_EQ(white_data[i], 255);
	}
	const RID cube = rs->get_test_cube();
	EXPECT_EQ(rs->get_test_cube(), cube);
	EXPECT_EQ(rs->mesh_get_surface(cube, 0).vertex_count, 36);
	// Finishing frees all three without a leak report.
	rs->sync();
	finish();
	EXPECT_FALSE(errors->contains("leaked"));
}

// Compressed normals and tangents, two blend shapes and two LODs through the
// server and the dummy mesh storage, read back within quantisation.
TEST_P(RenderingServerDefaultTest, CompressedSurfaceRoundTripsThroughTheDummy) {
	Array arrays;
	arrays.resize(RS::ARRAY_MAX);
	PackedVector3Array pos, nrm;
	PackedFloat32Array tan;
	PackedInt32Array idx;
	for (int y = 0; y < 3; y++) {
		for (int x = 0; x < 3; x++) {
			pos.push_back(Vector3(float(x), float(y) * 0.5f, 1.0f - 0.1f * float(x * y)));
			const Vector3 n = Vector3(float(x) - 1.0f, 1.0f, float(y) - 1.0f).normalized();
			nrm.push_back(n);
			const Vector3 t = n.cross(Vector3(0, 0, 1)).normalized();
			for (float f : { float(t.x), float(t.y), float(t.z), (x + y) % 2 ? 1.0f : -1.0f }) {
				tan.push_back(f);
			}
		}
	}
	for (int v : { 0, 1, 3, 1, 4, 3, 4, 5, 7, 5, 8, 7 }) {
		idx.push_back(v);
	}
	arrays[RS::ARRAY_VERTEX] = pos;
	arrays[RS::ARRAY_NORMAL] = nrm;
	arrays[RS::ARRAY_TANGENT] = tan;
	arrays[RS::ARRAY_INDEX] = idx;
	Array shapes;
	for (const Vector3 &shift : { Vector3(0, 1, 0), Vector3(0, 0, -2) }) {
		PackedVector3Array moved = pos;
		for (int i = 0; i < moved.size(); i++) {
			moved.set(i, moved[i] + shift);
		}
		Array shape;
		shape.resize(RS::ARRAY_MAX);
		shape[RS::ARRAY_VERTEX] = moved;
		shape[RS::ARRAY_NORMAL] = nrm;
		shape[RS::ARRAY_TANGENT] = tan;
		shapes.push_back(shape);
	}
	PackedInt32Array lod1, lod2;
	for (int v : { 0, 2, 6, 2, 8, 6 }) {
		lod1.push_back(v);
	}
	for (int v : { 0, 8, 6 }) {
		lod2.push_back(v);
	}
	Dictionary lods;
	lods[0.5] = lod1;
	lods[2.0] = lod2;

	const RID mesh = rs->mesh_create();
	rs->mesh_set_blend_shape_count(mesh, 2);
	rs->mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_TRIANGLES, arrays, shapes, lods, RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES);
	const Array back = rs->mesh_surface_get_arrays(mesh, 0);
	ASSERT_EQ(back.size(), RS::ARRAY_MAX);
	const PackedVector3Array back_pos = back[RS::ARRAY_VERTEX];
	const PackedVector3Array back_nrm = back[RS::ARRAY_NORMAL];
	const PackedFloat32Array back_tan = back[RS::ARRAY_TANGENT];
	ASSERT_EQ(back_pos.size(), pos.size());
	ASSERT_EQ(back_tan.size(), tan.size());
	for (int i = 0; i < pos.size(); i++) {
		EXPECT_LE(float(back_pos[i].distance_to(pos[i])), 1e-3f) << i;
		EXPECT_LE(float(back_nrm[i].distance_to(nrm[i])), 1e-2f) << i;
	}
	for (int i = 0; i < tan.size(); i++) {
		EXPECT_NEAR(back_tan[i], tan[i], 1e-2f) << i;
	}
	EXPECT_EQ(PackedInt32Array(back[RS::ARRAY_INDEX]), idx);
	const Array back_shapes = rs->mesh_surface_get_blend_shape_arrays(mesh, 0);
	ASSERT_EQ(back_shapes.size(), 2);
	const PackedVector3Array shape1 = Array(back_shapes[1])[RS::ARRAY_VERTEX];
	ASSERT_EQ(shape1.size(), pos.size());
	EXPECT_LE(float(shape1[4].distance_to(pos[4] + Vector3(0, 0, -2))), 1e-3f);
	const Dictionary back_lods = rs->mesh_surface_get_lods(mesh, 0);
	ASSERT_EQ(back_lods.size(), 2);
	EXPECT_EQ(PackedInt32Array(back_lods[0.5f]), lod1);
	EXPECT_EQ(PackedInt32Array(back_lods[2.0f]), lod2);
	rs->free(mesh);
	rs->sync();
	finish();
	EXPECT_FALSE(errors->contains("leaked"));
}

TEST_P(RenderingServerDefaultTest, RenderThreadCalls) {
	EXPECT_EQ(rs->is_on_render_thread(), !GetParam());
	CallbackLog log;
	log.server = rs;
	rs->call_on_render_thread(callable_mp(&log, &CallbackLog::check_thread));
	rs->sync();
	EXPECT_TRUE(log.on_render_thread);
	rs->set_default_clear_color(Color(0.5, 0.25, 0, 1));
	EXPECT_EQ(rs->get_default_clear_color(), Color(0.5, 0.25, 0, 1));
	EXPECT_TRUE(rs->has_os_feature("s3tc"));
	EXPECT_FALSE(rs->has_os_feature("astc"));
	EXPECT_FALSE(rs->has_feature(RS::FEATURE_SHADERS));
}

// A single-threaded server over the back end the factory makes, with the
// project settings it needs; finished and unregistered when it goes.
struct SingleThreadedServer {
	ProjectSettings *settings = memnew(ProjectSettings);
	RenderingServerDefault *rs = nullptr;
	explicit SingleThreadedServer(RendererCompositor *(*p_factory)()) {
		RendererCompositor::renderer_factory = p_factory;
		rs = memnew(RenderingServerDefault(false));
		rs->init();
	}
	~SingleThreadedServer() {
		rs->finish();
		memdelete(rs);
		RendererCompositor::renderer_factory = nullptr;
		memdelete(settings);
	}
};

INSTANTIATE_TEST_SUITE_P(BothModes, RenderingServerDefaultTest, ::testing::Values(false, true), [](const ::testing::TestParamInfo<bool> &p_info) { return p_info.param ? "Threaded" : "SingleThreaded"; });

TEST(RenderingServerImages, ArrayElementsThatAreNotLiveImagesBecomeNull) {
	Ref<Image> image = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	Object *not_an_image = memnew(Object);
	Array layers;
	layers.push_back(Variant(image.ptr()));
	layers.push_back(7);
	layers.push_back(Variant(not_an_image));
	const Vector<Ref<Image>> images = RenderingServer::_images_from_array(layers);
	ASSERT_EQ(images.size(), 3);
	EXPECT_EQ(images[0].ptr(), image.ptr());
	EXPECT_TRUE(images[1].is_null());
	EXPECT_TRUE(images[2].is_null());
	EXPECT_TRUE(RenderingServer::_images_from_array(Array()).is_empty());
	memdelete(not_an_image);
	// Once the object is gone its slot stays null too.
	EXPECT_TRUE(RenderingServer::_images_from_array(layers)[2].is_null());
}

TEST(RenderingServerDefaultSingleThreaded, WorkerSetterWaitsForTheNextSync) {
	{
		SingleThreadedServer server(&RasterizerDummy::create_dummy);
		RenderingServerDefault &rs = *server.rs;
		const RID item = rs.canvas_item_create();
		rs.sync();
		std::thread worker([&]() { rs.canvas_item_set_z_index(item, 7); });
		worker.join();
		EXPECT_EQ(RSG::canvas->canvas_item_owner.get_or_null(item)->z_index, 0);
		rs.sync();
		EXPECT_EQ(RSG::canvas->canvas_item_owner.get_or_null(item)->z_index, 7);
		// A creator off the server thread: the RID at once, its set-up queued first.
		RID made;
		std::thread creator([&]() { made = rs.canvas_item_create(); });
		creator.join();
		EXPECT_TRUE(made.is_valid());
		rs.sync();
		EXPECT_NE(RSG::canvas->canvas_item_owner.get_or_null(made), nullptr);
		// A worker's getter waits for the main thread's next flush, reported once.
		RenderingServerDefault::reset_worker_wait_report();
		ErrorCapture errors;
		std::atomic<bool> done = false;
		int count = -1;
		std::thread reader([&]() {
			count = rs.mesh_get_surface_count(RID());
			done = true;
		});
		while (!done.load()) {
			rs.sync();
			std::this_thread::yield();
		}
		reader.join();
		EXPECT_EQ(count, 0);
		EXPECT_TRUE(errors.contains("mesh_get_surface_count called from a thread other than the main one waits"));
		rs.free(made);
		rs.free(item);
	}
}

} // namespace

namespace {

// The dummy back end with storages that log the calls the composite creators make.
class LoggingMaterialStorage : public RendererDummy::MaterialStorage {
public:
	std::vector<std::string> *log = nullptr;
	void shader_initialize(RID p_rid) override {
		log->push_back("shader_initialize");
		RendererDummy::MaterialStorage::shader_initialize(p_rid);
	}
	void shader_set_code(RID p_shader, const String &p_code) override { log->push_back("shader_set_code"); }
	void shader_set_path_hint(RID p_shader, const String &p_path) override { log->push_back("shader_set_path_hint"); }
	void material_set_next_pass(RID p_material, RID p_next) override { log->push_back("material_set_next_pass"); }
	void material_set_render_priority(RID p_material, int p_priority) override { log->push_back("material_set_render_priority"); }
	void material_set_shader(RID p_material, RID p_shader) override { log->push_back("material_set_shader"); }
};

class LoggingMeshStorage : public RendererDummy::MeshStorage {
public:
	std::vector<std::string> *log = nullptr;
	void mesh_initialize(RID p_rid) override {
		log->push_back("mesh_initialize");
		RendererDummy::MeshStorage::mesh_initialize(p_rid);
	}
	void mesh_set_blend_shape_count(RID p_mesh, int p_count) override { log->push_back("mesh_set_blend_shape_count"); }
	void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) override { log->push_back("mesh_add_surface"); }
};

std::vector<std::string> composite_log;

class LoggingRasterizer : public RasterizerDummy {
public:
	LoggingMaterialStorage materials;
	LoggingMeshStorage meshes;
	LoggingRasterizer() {
		materials.log = &composite_log;
		meshes.log = &composite_log;
	}
	RendererMaterialStorage *get_material_storage() override { return &materials; }
	RendererMeshStorage *get_mesh_storage() override { return &meshes; }
	static RendererCompositor *create() { return memnew(LoggingRasterizer); }
};

TEST(RenderingServerDefaultSingleThreaded, CompositeCreatorsRunTheirStepsInOrder) {
	{
		SingleThreadedServer server(&LoggingRasterizer::create);
		RenderingServerDefault &rs = *server.rs;
		rs.draw(false, 0.0); // The change count is class-wide: start from a drawn frame.
		composite_log.clear();
		RID shader = rs.shader_create_from_code("shader_type canvas_item;", "res://a.vxshader");
		EXPECT_EQ(composite_log, (std::vector<std::string>{ "shader_initialize", "shader_set_path_hint", "shader_set_code" }));
		EXPECT_FALSE(rs.has_changed());
		rs.free(shader);

		composite_log.clear();
		std::thread worker([&]() { shader = rs.shader_create_from_code("shader_type canvas_item;", "res://a.vxshader"); });
		worker.join();
		EXPECT_TRUE(composite_log.empty());
		rs.sync();
		EXPECT_EQ(composite_log, (std::vector<std::string>{ "shader_initialize", "shader_set_code", "shader_set_path_hint" }));
		rs.free(shader);

		composite_log.clear();
		const RID material = rs.material_create_from_shader(RID(), 3, RID());
		EXPECT_EQ(composite_log, (std::vector<std::string>{ "material_set_next_pass", "material_set_render_priority", "material_set_shader" }));
		rs.free(material);

		composite_log.clear();
		RS::SurfaceData surface;
		Array arrays;
		arrays.resize(RS::ARRAY_MAX);
		PackedVector3Array points;
		points.push_back(Vector3());
		points.push_back(Vector3(1, 0, 0));
		points.push_back(Vector3(0, 1, 0));
		arrays[RS::ARRAY_VERTEX] = points;
		ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&surface, RS::PRIMITIVE_TRIANGLES, arrays), OK);
		Vector<RS::SurfaceData> surfaces;
		surfaces.push_back(surface);
		surfaces.push_back(surface);
		RID mesh;
		std::thread mesh_worker([&]() { mesh = rs.mesh_create_from_surfaces(surfaces, 1); });
		mesh_worker.join();
		EXPECT_TRUE(mesh.is_valid());
		rs.sync();
		EXPECT_EQ(composite_log, (std::vector<std::string>{ "mesh_initialize", "mesh_set_blend_shape_count", "mesh_add_surface", "mesh_add_surface" }));
		rs.free(mesh);
		rs.sync();
	}
}

} // namespace

namespace {

// Utilities reporting three captured timestamps per frame while capturing.
class TimestampUtilities : public RendererDummy::Utilities {
public:
	uint64_t frame = 40;
	uint32_t get_captured_timestamps_count() const override { return capturing_timestamps ? 3 : 0; }
	uint64_t get_captured_timestamps_frame() const override { return frame; }
	// GPU nanoseconds, CPU microseconds.
	uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const override { return 1000000 + uint64_t(p_index) * 2500999; }
	uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const override { return 500 + uint64_t(p_index) * 1500; }
	String get_captured_timestamp_name(uint32_t p_index) const override {
		static const char *const names[] = { "Prepare Render Frame", "<Canvas", "Frame End" };
		return names[p_index];
	}
};

class TimestampRasterizer : public RasterizerDummy {
public:
	TimestampUtilities timestamps;
	RendererUtilities *get_utilities() override { return &timestamps; }
	static RendererCompositor *create() { return memnew(TimestampRasterizer); }
};

TEST(RenderingServerDefaultFrameProfile, AreasFromCapturedTimestampsAndTheGpuPrintout) {
	{
		SingleThreadedServer server(&TimestampRasterizer::create);
		RenderingServerDefault &rs = *server.rs;
		rs.draw(false, 0.0);
		EXPECT_TRUE(rs.get_frame_profile().is_empty());
		EXPECT_EQ(rs.get_frame_profile_frame(), 40u);

		rs.set_frame_profiling_enabled(true);
		rs.draw(false, 0.0);
		const Vector<RS::FrameProfileArea> areas = rs.get_frame_profile();
		ASSERT_EQ(areas.size(), 3);
		EXPECT_EQ(areas[0].name, "Prepare Render Frame");
		EXPECT_DOUBLE_EQ(areas[0].gpu_msec, 0.0);
		// (2500999 ns / 1000, in integers) / 1000.0.
		EXPECT_DOUBLE_EQ(areas[1].gpu_msec, 2.5);
		EXPECT_DOUBLE_EQ(areas[2].gpu_msec, 5.001);
		EXPECT_DOUBLE_EQ(areas[2].cpu_msec, 3.0);

		// Once a second the averages of the areas are printed; "<" areas are not.
		rs.set_print_gpu_profile(true);
		TestOS::get()->clear();
		rs.draw(false, 0.0);
		TestOS::get()->advance_ticks(1000001);
		rs.draw(false, 0.0);
		const std::vector<std::string> lines = TestOS::get()->take_out();
		ASSERT_EQ(lines.size(), 2u);
		EXPECT_EQ(lines[0], "GPU PROFILE (total 5.001ms): ");
		EXPECT_EQ(lines[1], "\t-Prepare Render Frame: 2.5ms");
		rs.set_print_gpu_profile(false);

		// With capture off and no timestamps, the last profile stays.
		static_cast<TimestampRasterizer *>(RSG::rasterizer)->timestamps.capturing_timestamps = false;
		rs.draw(false, 0.0);
		EXPECT_EQ(rs.get_frame_profile().size(), 3);
	}
}

} // namespace
