#include "servers/rendering/rendering_server_default.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/variant/variant_glue.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/display/display_server.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/renderer_scene_cull.h"

std::atomic<int> RenderingServerDefault::changes = 0;
std::atomic<bool> RenderingServerDefault::worker_wait_reported = false;

void RenderingServerDefault::_report_unsupported(const char *p_operation) {
	// Once per operation and process: the owner of this operation is not built.
	static Mutex reported_mutex;
	static HashSet<String> reported;
	MutexLock lock(reported_mutex);
	const String name = p_operation;
	if (reported.has(name)) {
		return;
	}
	reported.insert(name);
	ERR_PRINT(vformat("Rendering server operation \"%s\" has no render-side owner in this build; it does nothing.", name));
}

void RenderingServerDefault::_notify_synced(const char *p_operation) const {
	if (!Thread::is_main_thread() || Engine::get_singleton() == nullptr) {
		return;
	}
	if (Engine::get_singleton()->notify_frame_server_synced()) {
		WARN_PRINT(vformat("Call to %s causing RenderingServer synchronizations on every frame. This significantly affects performance.", String(p_operation)));
	}
}

void RenderingServerDefault::_report_worker_wait(const char *p_operation) const {
	if (create_thread) {
		return;
	}
	if (!worker_wait_reported.exchange(true)) {
		WARN_PRINT(vformat("%s called from a thread other than the main one waits for the main thread's next rendering server synchronization; the main thread must not wait for this thread in the meantime.", String(p_operation)));
	}
}

// --- Composite creators and operations declared beside their helpers ---

void RenderingServerDefault::_shader_create_from_code_steps(RID p_shader, const String &p_code, const String &p_path_hint, bool p_direct) {
	RSG::material_storage->shader_initialize(p_shader);
	if (p_direct) {
		RSG::material_storage->shader_set_path_hint(p_shader, p_path_hint);
		RSG::material_storage->shader_set_code(p_shader, p_code);
	} else {
		RSG::material_storage->shader_set_code(p_shader, p_code);
		RSG::material_storage->shader_set_path_hint(p_shader, p_path_hint);
	}
}

RID RenderingServerDefault::shader_create_from_code(const String &p_code, const String &p_path_hint) {
	const RID shader = RSG::material_storage->shader_allocate();
	const bool on_server = _on_server_thread();
	if (on_server || RSG::rasterizer->allows_async_resource_setup()) {
		if (on_server) {
			command_queue.flush_if_pending();
		}
		_shader_create_from_code_steps(shader, p_code, p_path_hint, true);
	} else {
		RendererMaterialStorage *storage = RSG::material_storage;
		command_queue.push(storage, &RendererMaterialStorage::shader_initialize, shader);
		command_queue.push(storage, &RendererMaterialStorage::shader_set_code, shader, p_code);
		command_queue.push(storage, &RendererMaterialStorage::shader_set_path_hint, shader, p_path_hint);
	}
	return shader;
}

RID RenderingServerDefault::material_create_from_shader(RID p_next_pass, int p_render_priority, RID p_shader) {
	RendererMaterialStorage *storage = RSG::material_storage;
	const RID material = storage->material_allocate();
	const bool on_server = _on_server_thread();
	if (on_server || RSG::rasterizer->allows_async_resource_setup()) {
		if (on_server) {
			command_queue.flush_if_pending();
		}
		storage->material_initialize(material);
		storage->material_set_next_pass(material, p_next_pass);
		storage->material_set_render_priority(material, p_render_priority);
		storage->material_set_shader(material, p_shader);
	} else {
		command_queue.push(storage, &RendererMaterialStorage::material_initialize, material);
		command_queue.push(storage, &RendererMaterialStorage::material_set_next_pass, material, p_next_pass);
		command_queue.push(storage, &RendererMaterialStorage::material_set_render_priority, material, p_render_priority);
		command_queue.push(storage, &RendererMaterialStorage::material_set_shader, material, p_shader);
	}
	return material;
}

void RenderingServerDefault::mesh_add_surface(RID p_mesh, const SurfaceData &p_surface) {
	ERR_FAIL_COND(surface_data_validate(p_surface) != OK);
	changes++;
	RendererMeshStorage *storage = RSG::mesh_storage;
	_forward_SET<void>("mesh_add_surface", [=]() { storage->mesh_add_surface(p_mesh, p_surface); });
}

RID RenderingServerDefault::mesh_create_from_surfaces(const Vector<SurfaceData> &p_surfaces, int p_blend_shape_count) {
	for (int i = 0; i < p_surfaces.size(); i++) {
		ERR_FAIL_COND_V(surface_data_validate(p_surfaces[i]) != OK, RID());
	}
	RendererMeshStorage *storage = RSG::mesh_storage;
	const RID mesh = storage->mesh_allocate();
	const bool on_server = _on_server_thread();
	if (on_server || RSG::rasterizer->allows_async_resource_setup()) {
		if (on_server) {
			command_queue.flush_if_pending();
		}
		storage->mesh_initialize(mesh);
		storage->mesh_set_blend_shape_count(mesh, p_blend_shape_count);
		for (int i = 0; i < p_surfaces.size(); i++) {
			storage->mesh_add_surface(mesh, p_surfaces[i]);
		}
		_forward_prepare_mesh_pipelines(mesh, on_server);
	} else {
		command_queue.push(storage, &RendererMeshStorage::mesh_initialize, mesh);
		command_queue.push(storage, &RendererMeshStorage::mesh_set_blend_shape_count, mesh, p_blend_shape_count);
		for (int i = 0; i < p_surfaces.size(); i++) {
			command_queue.push(storage, &RendererMeshStorage::mesh_add_surface, mesh, p_surfaces[i]);
		}
		command_queue.push(this, &RenderingServerDefault::_forward_prepare_mesh_pipelines, mesh, true);
	}
	return mesh;
}

void RenderingServerDefault::_forward_prepare_mesh_pipelines(RID p_mesh, bool p_on_server_thread) {
	if (RSG::scene != nullptr) {
		RSG::scene->mesh_prepare_pipelines(p_mesh, p_on_server_thread);
	}
}


// --- Freeing ---

void RenderingServerDefault::_free(RID p_rid) {
	if (!p_rid.is_valid()) {
		return;
	}
	if (RSG::utilities != nullptr && RSG::utilities->free(p_rid)) {
		return;
	}
	if (RSG::canvas != nullptr && RSG::canvas->free(p_rid)) {
		return;
	}
	const bool freed_by_viewport = [&]<typename T>(T *p_target) {
		if constexpr (requires { p_target->free(p_rid); }) {
			return p_target != nullptr && p_target->free(p_rid);
		} else {
			return false;
		}
	}(RSD_TARGET_VIEWPORT);
	if (freed_by_viewport) {
		return;
	}
	[&]<typename T>(T *p_target) {
		if constexpr (requires { p_target->free(p_rid); }) {
			if (p_target != nullptr) {
				p_target->free(p_rid);
			}
		} else if (RSG::camera_attributes != nullptr && RSG::camera_attributes->owns_camera_attributes(p_rid)) {
			// Until the scene culling object exists, camera attributes are
			// the one remaining kind freed here.
			RSG::camera_attributes->camera_attributes_free(p_rid);
		} else {
			_report_unsupported("free");
		}
	}(RSD_TARGET_SCENE);
}

void RenderingServerDefault::free(RID p_rid) {
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		_free(p_rid);
	} else {
		command_queue.push(this, &RenderingServerDefault::_free, p_rid);
	}
}

// --- Server-wide operations ---

void RenderingServerDefault::physics_interpolation_set_enabled(bool p_enabled) {
	if (RSG::canvas != nullptr) {
		RSG::canvas->interpolation_enabled = p_enabled;
	}
	if (RSG::scene != nullptr) {
		RSG::scene->set_physics_interpolation_enabled(p_enabled);
	}
}

void RenderingServerDefault::_physics_interpolation_tick() {
	if (RSG::canvas != nullptr) {
		RSG::canvas->tick();
	}
	if (RSG::scene != nullptr) {
		RSG::scene->tick();
	}
}

void RenderingServerDefault::physics_interpolation_tick() {
	// Through the queue, so the tick runs after the setters called before it
	// on the render thread.
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		_physics_interpolation_tick();
	} else {
		command_queue.push(this, &RenderingServerDefault::_physics_interpolation_tick);
	}
}

void RenderingServerDefault::physics_interpolation_pre_draw(bool p_will_draw) {
	if (RSG::scene != nullptr) {
		RSG::scene->before_draw(p_will_draw);
	}
}

uint64_t RenderingServerDefault::get_rendering_info(RenderingInfo p_info) {
	// Read on the server thread, so a running frame never races the counts.
	return _forward_GET<uint64_t>("get_rendering_info", [=]() -> uint64_t {
		const auto scene_count = [&](PipelineSource p_source) -> uint64_t {
			return RSG::scene != nullptr ? uint64_t(RSG::scene->get_pipeline_compilation_count(p_source)) : 0;
		};
		const auto canvas_count = [&](PipelineSource p_source) -> uint64_t {
			(void)p_source;
			return 0;
		};
		const auto viewport_count = [&](int p_which) -> uint64_t {
			return [&]<typename T>(T *p_target) -> uint64_t {
				if constexpr (requires { p_target->get_frame_objects(); p_target->get_frame_primitives(); p_target->get_frame_draw_calls(); }) {
					if (p_target == nullptr) {
						return 0;
					}
					const int32_t value = p_which == 0 ? p_target->get_frame_objects() : (p_which == 1 ? p_target->get_frame_primitives() : p_target->get_frame_draw_calls());
					return uint64_t(int64_t(value));
				} else {
					return 0;
				}
			}(RSD_TARGET_VIEWPORT);
		};
		switch (p_info) {
			case RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME:
				return viewport_count(0);
			case RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME:
				return viewport_count(1);
			case RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME:
				return viewport_count(2);
			case RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS:
				return canvas_count(PIPELINE_SOURCE_CANVAS);
			case RENDERING_INFO_PIPELINE_COMPILATIONS_MESH:
				return canvas_count(PIPELINE_SOURCE_MESH) + scene_count(PIPELINE_SOURCE_MESH);
			case RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE:
				return scene_count(PIPELINE_SOURCE_SURFACE);
			case RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW:
				return canvas_count(PIPELINE_SOURCE_DRAW) + scene_count(PIPELINE_SOURCE_DRAW);
			case RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION:
				return canvas_count(PIPELINE_SOURCE_SPECIALIZATION) + scene_count(PIPELINE_SOURCE_SPECIALIZATION);
			default:
				return RSG::utilities != nullptr ? RSG::utilities->get_rendering_info(p_info) : 0;
		}
	});
}

RID RenderingServerDefault::get_test_cube() {
	if (!test_cube.is_valid()) {
		test_cube = build_test_cube();
	}
	return test_cube;
}

void RenderingServerDefault::set_sdfgi_debug_probe_ray(const Vector3 &p_position, const Vector3 &p_direction) {
	if (RSG::scene != nullptr) {
		RSG::scene->set_reference_vectors(p_position, p_direction);
	}
}

Color RenderingServerDefault::get_default_clear_color() {
	return RSG::texture_storage != nullptr ? RSG::texture_storage->default_clear_color : Color();
}

void RenderingServerDefault::set_default_clear_color(const Color &p_color) {
	if (RSG::texture_storage != nullptr) {
		RSG::texture_storage->default_clear_color = p_color;
	}
}

bool RenderingServerDefault::has_os_feature(const String &p_feature) const {
	return RSG::utilities != nullptr && RSG::utilities->has_os_feature(p_feature);
}

void RenderingServerDefault::set_debug_generate_wireframes(bool p_generate) {
	if (RSG::utilities != nullptr) {
		RSG::utilities->set_debug_generate_wireframes(p_generate);
	}
}

Vector2i RenderingServerDefault::get_maximum_viewport_size() {
	return RSG::utilities != nullptr ? RSG::utilities->get_maximum_viewport_size() : Vector2i();
}

void RenderingServerDefault::_call_on_render_thread(const Callable &p_callable) {
	Variant ret;
	Callable::CallError ce;
	p_callable.callp(nullptr, 0, ret, ce);
}

void RenderingServerDefault::call_on_render_thread(const Callable &p_callable) {
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		_call_on_render_thread(p_callable);
	} else {
		command_queue.push(this, &RenderingServerDefault::_call_on_render_thread, p_callable);
	}
}

bool RenderingServerDefault::has_changed() const {
	return changes.load() > 0;
}

// --- Start-up and shutdown ---

void RenderingServerDefault::_init() {
	RSG::threaded = create_thread;
	RSG::canvas = memnew(RendererCanvasCull);
	RSG::viewport = memnew(RendererViewport);
	RendererSceneCull *scene = memnew(RendererSceneCull);
	RSG::camera_attributes = memnew(RendererCameraAttributes);
	RSG::scene = scene;
	RSG::rasterizer = RendererCompositor::create();
	ERR_FAIL_NULL(RSG::rasterizer);
	RSG::utilities = RSG::rasterizer->get_utilities();
	RSG::rasterizer->initialize();
	RSG::light_storage = RSG::rasterizer->get_light_storage();
	RSG::material_storage = RSG::rasterizer->get_material_storage();
	RSG::mesh_storage = RSG::rasterizer->get_mesh_storage();
	RSG::particles_storage = RSG::rasterizer->get_particles_storage();
	RSG::texture_storage = RSG::rasterizer->get_texture_storage();
	RSG::gi = RSG::rasterizer->get_gi();
	RSG::fog = RSG::rasterizer->get_fog();
	RSG::canvas_render = RSG::rasterizer->get_canvas();
	scene->attach_scene_renderer(RSG::rasterizer->get_scene());
}

void RenderingServerDefault::_finish() {
	if (test_cube.is_valid()) {
		_free(test_cube);
		test_cube = RID();
	}
	free_internal_rids();
	if (RSG::canvas != nullptr) {
		RSG::canvas->release_all_rids();
		memdelete(RSG::canvas);
		RSG::canvas = nullptr;
	}
	// The scene culler goes before the compositor: its records still refer
	// to the compositor's storages and scene renderer.
	if (RSG::scene != nullptr) {
		memdelete(RSG::scene);
		RSG::scene = nullptr;
	}
	if (RSG::rasterizer != nullptr) {
		RSG::rasterizer->finalize();
	}
	if (RSG::viewport != nullptr) {
		memdelete(RSG::viewport);
		RSG::viewport = nullptr;
	}
	if (RSG::rasterizer != nullptr) {
		memdelete(RSG::rasterizer);
		RSG::rasterizer = nullptr;
	}
	if (RSG::camera_attributes != nullptr) {
		memdelete(RSG::camera_attributes);
		RSG::camera_attributes = nullptr;
	}
	RSG::utilities = nullptr;
	RSG::light_storage = nullptr;
	RSG::material_storage = nullptr;
	RSG::mesh_storage = nullptr;
	RSG::particles_storage = nullptr;
	RSG::texture_storage = nullptr;
	RSG::gi = nullptr;
	RSG::fog = nullptr;
	RSG::canvas_render = nullptr;
}

void RenderingServerDefault::_assign_mt_ids(int64_t p_pump_task_id) {
	server_thread = Thread::get_caller_id();
	server_task_id = p_pump_task_id;
}

void RenderingServerDefault::_thread_exit() {
	exit = true;
}

void RenderingServerDefault::_thread_loop() {
	DisplayServer *display = DisplayServer::get_singleton();
	if (display != nullptr) {
		display->gl_make_window_current(DisplayServer::MAIN_WINDOW_ID);
	}
	while (!exit.load()) {
		WorkerThreadPool::get_singleton()->yield();
		command_queue.flush_all();
	}
	if (display != nullptr) {
		display->release_rendering_thread();
	}
}

void RenderingServerDefault::init() {
	if (!create_thread) {
		server_thread = Thread::get_caller_id();
		_init();
		return;
	}
	print_verbose("RenderingServerWrapMT: Starting render thread");
	if (DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->release_rendering_thread();
	}
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	ERR_FAIL_NULL_MSG(pool, "The threaded rendering server needs the worker thread pool.");
	const int64_t task = pool->add_task(callable_mp(this, &RenderingServerDefault::_thread_loop), true, "Rendering Server pump task", true);
	command_queue.set_pump_task_id(task);
	command_queue.push(this, &RenderingServerDefault::_assign_mt_ids, task);
	command_queue.push_and_sync(this, &RenderingServerDefault::_init);
}

void RenderingServerDefault::finish() {
	if (!create_thread) {
		_finish();
		return;
	}
	command_queue.push(this, &RenderingServerDefault::_finish);
	command_queue.push(this, &RenderingServerDefault::_thread_exit);
	if (server_task_id != -1) {
		WorkerThreadPool::get_singleton()->wait_for_task_completion(server_task_id);
		server_task_id = -1;
	}
	server_thread = Thread::MAIN_ID;
}

void RenderingServerDefault::sync() {
	if (!create_thread) {
		command_queue.flush_all();
		return;
	}
	if (_on_server_thread()) {
		// A command or callable running on the render task: everything queued
		// before it runs in this same flush, so there is nothing to wait for.
		return;
	}
	command_queue.sync();
}

RenderingServerDefault::RenderingServerDefault(bool p_create_thread) {
	RenderingServer::init();
	create_thread = p_create_thread;
}

RenderingServerDefault::~RenderingServerDefault() {
	List<Callable> *callbacks = frame_drawn_callbacks;
	frame_drawn_callbacks = nullptr;
	if (callbacks != nullptr) {
		memdelete(callbacks);
	}
}
