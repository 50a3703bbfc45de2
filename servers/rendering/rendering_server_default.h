// RenderingServerDefault: the one implementation of RenderingServer. It
// creates the render-side objects (compositor and storages, canvas and scene
// culling, viewports, camera attributes), keeps them in RenderingServerGlobals
// and forwards every operation to its owner, directly or through a command
// queue.
//
// Modes, fixed at construction: single-threaded, the render-side objects
// belong to the main thread and other threads' calls wait in the queue until
// the main thread flushes it (at sync, or at its next operation that flushes);
// threaded, they live on the "Rendering Server pump task" of the worker pool
// and every other thread queues. Setters are queued and return at once;
// getters and the operations that fill a caller's list wait for their
// command. Creators allocate the RID on the calling thread and queue the
// initialisation. The forwarders are generated from renderer_routes.gen.h.
//
// A worker's getter in single-threaded mode waits for the main thread's next
// flush: the main thread must not wait for that worker in the meantime (the
// first such wait of a run is reported, naming the operation).
#pragma once

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"
#include "core/templates/list.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_routes.gen.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/camera_attributes_storage.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/renderer_fog.h"
#include "servers/rendering/storage/renderer_gi.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/storage/utilities.h"

#include <atomic>
#include <type_traits>

#define RSD_TARGET_TEXTURE RSG::texture_storage
#define RSD_TARGET_MATERIAL RSG::material_storage
#define RSD_TARGET_MESH RSG::mesh_storage
#define RSD_TARGET_MULTIMESH RSG::mesh_storage
#define RSD_TARGET_LIGHT RSG::light_storage
#define RSD_TARGET_GI RSG::gi
#define RSD_TARGET_PARTICLES RSG::particles_storage
#define RSD_TARGET_FOG RSG::fog
#define RSD_TARGET_UTILITIES RSG::utilities
#define RSD_TARGET_CAMERA_ATTRIBUTES RSG::camera_attributes
#define RSD_TARGET_CANVAS RSG::canvas
#define RSD_TARGET_VIEWPORT RSG::viewport
#define RSD_TARGET_SCENE RSG::scene

#define RSD_UNPAREN(...) __VA_ARGS__

class RenderingServerDefault : public RenderingServer {
	// Class-wide count of changes since the last draw.
	static std::atomic<int> changes;

public:
	// Asks for one more frame to be drawn (from any thread).
	static void redraw_request() { changes++; }

private:

	RID test_cube;

	// Frame-drawn callbacks, guarded by their mutex: scripts may ask from any thread.
	Mutex frame_drawn_callbacks_mutex;
	List<Callable> *frame_drawn_callbacks = nullptr;

	// Written by _draw and read by the getters, under frame_profile_mutex.
	mutable Mutex frame_profile_mutex;
	uint64_t frame_profile_frame = 0;
	Vector<FrameProfileArea> frame_profile;
	double frame_setup_time = 0.0;

	// The frame signals' names, interned once.
	const StringName frame_pre_draw_name = StringName("frame_pre_draw");
	const StringName frame_post_draw_name = StringName("frame_post_draw");

	bool print_gpu_profile = false;
	Vector<String> print_gpu_profile_task_names;
	HashMap<String, float> print_gpu_profile_task_time;
	uint64_t print_frame_profile_ticks_from = 0;
	uint32_t print_frame_profile_frame_count = 0;

	mutable CommandQueueMT command_queue;
	std::atomic<Thread::ID> server_thread = Thread::MAIN_ID;
	int64_t server_task_id = -1;
	std::atomic<bool> exit = false;
	bool create_thread = false;

	// Command bodies: a queued call runs its stored callable object.
	template <typename F>
	void _run_call(F p_fn) { p_fn(); }
	template <typename R, typename F>
	R _run_ret(F p_fn) { return p_fn(); }

	bool _on_server_thread() const { return Thread::get_caller_id() == server_thread.load(); }
	// After a caller waited for the server thread: the engine's per-frame
	// synchronisation count, with its warning.
	void _notify_synced(const char *p_operation) const;
	// Before a worker waits in single-threaded mode: reports once that the
	// wait lasts until the main thread's next flush.
	void _report_worker_wait(const char *p_operation) const;
	static std::atomic<bool> worker_wait_reported;

	// The three forwarding kinds of the route table: SET queues and returns,
	// GET and WAIT wait for their command when off the server thread.
	template <typename R, typename F>
	R _forward_SET(const char *p_operation, F &&p_fn) {
		if (_on_server_thread()) {
			command_queue.flush_if_pending();
			p_fn();
		} else {
			command_queue.push(this, &RenderingServerDefault::_run_call<std::decay_t<F>>, std::forward<F>(p_fn));
		}
	}
	template <typename R, typename F>
	R _forward_GET(const char *p_operation, F &&p_fn) {
		if (_on_server_thread()) {
			command_queue.flush_if_pending();
			return p_fn();
		}
		_report_worker_wait(p_operation);
		R ret{};
		command_queue.push_and_ret(this, &RenderingServerDefault::_run_ret<R, std::decay_t<F>>, &ret, std::forward<F>(p_fn));
		_notify_synced(p_operation);
		return ret;
	}
	template <typename R, typename F>
	R _forward_DIRECT(const char *p_operation, F &&p_fn) {
		return p_fn();
	}
	template <typename R, typename F>
	R _forward_WAIT(const char *p_operation, F &&p_fn) {
		if (_on_server_thread()) {
			command_queue.flush_if_pending();
			p_fn();
			return;
		}
		_report_worker_wait(p_operation);
		command_queue.push_and_sync(this, &RenderingServerDefault::_run_call<std::decay_t<F>>, std::forward<F>(p_fn));
		_notify_synced(p_operation);
	}
	// Initialisation of a new RID: direct on the server thread (or when the
	// compositor allows set-up anywhere and p_async_ok), queued otherwise.
	template <typename F>
	void _forward_init(F &&p_fn, bool p_async_ok) {
		if (_on_server_thread() || (p_async_ok && RSG::rasterizer != nullptr && RSG::rasterizer->allows_async_resource_setup())) {
			p_fn();
		} else {
			command_queue.push(this, &RenderingServerDefault::_run_call<std::decay_t<F>>, std::forward<F>(p_fn));
		}
	}
	static void _report_unsupported(const char *p_operation);

	void _assign_mt_ids(int64_t p_pump_task_id);
	void _thread_exit();
	void _thread_loop();
	void _init();
	void _finish();
	void _free(RID p_rid);
	void _draw(bool p_swap_buffers, double p_frame_step);
	void _build_frame_profile();
	void _print_gpu_profile();
	void _run_post_draw_steps();
	void _call_on_render_thread(const Callable &p_callable);
	void _physics_interpolation_tick();
	void _shader_create_from_code_steps(RID p_shader, const String &p_code, const String &p_path_hint, bool p_direct);
	void _forward_prepare_mesh_pipelines(RID p_mesh, bool p_on_server_thread);

public:
	// Per-operation forwarding: the owner's operation when it has one, else
	// a report (once) and the zero value.
#define RSD_FORWARD_BODY(m_owner, m_kind, m_ret, m_name, m_args)                                                       \
	return [&]<typename T>(T *p_target) -> m_ret {          \
		if constexpr (requires { p_target->m_name(RSD_UNPAREN m_args); }) {                                            \
			auto call = [=]() -> m_ret { return p_target->m_name(RSD_UNPAREN m_args); };                                \
			return const_cast<RenderingServerDefault *>(this)->_forward_##m_kind<m_ret>(#m_name, std::move(call));      \
		} else {                                                                                                       \
			_report_unsupported(#m_name);                                                                              \
			return m_ret();                                                                                            \
		}                                                                                                              \
	}(RSD_TARGET_##m_owner);

#define RSD_FORWARD_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	m_ret m_name m_params m_const override {                                                 \
		if constexpr (m_changes) {                                                           \
			changes++;                                                                       \
		}                                                                                    \
		RSD_FORWARD_BODY(m_owner, m_kind, m_ret, m_name, m_args)                             \
	}

#define RSD_FORWARD_CREATE(m_owner, m_base, m_params, m_args)                                                       \
	RID m_base##_create() override {                                                                                \
		return [&]<typename T>(T *p_target) -> RID {       \
			if constexpr (requires { p_target->m_base##_allocate(); p_target->m_base##_initialize(RID()); }) {     \
				const RID rid = p_target->m_base##_allocate();                                                     \
				const_cast<RenderingServerDefault *>(this)->_forward_init([=]() { p_target->m_base##_initialize(rid); }, false); \
				return rid;                                                                                        \
			} else {                                                                                               \
				_report_unsupported(#m_base "_create");                                                            \
				return RID();                                                                                      \
			}                                                                                                      \
		}(RSD_TARGET_##m_owner);                                                                                   \
	}

#define RSD_FORWARD_INIT(m_owner, m_name, m_params, m_args, m_init, m_init_params, m_init_args)                   \
	RID m_name m_params override {                                                                               \
		RendererTextureStorage *storage = RSD_TARGET_##m_owner;                                                  \
		const RID p_rid = storage->texture_allocate();                                                           \
		_forward_init([=]() { storage->m_init m_init_args; }, true);                                             \
		return p_rid;                                                                                            \
	}

	RENDERER_ROUTES(RSD_FORWARD_OP, RSD_FORWARD_CREATE)
	RENDERER_ROUTES_TEXTURE_INIT(RSD_FORWARD_INIT)

	// --- Operations declared beside their helpers in RenderingServer ---

	RID shader_create_from_code(const String &p_code, const String &p_path_hint) override;
	RID material_create_from_shader(RID p_next_pass, int p_render_priority, RID p_shader) override;

	RSD_FORWARD_CREATE(MESH, mesh, (), ())
	RSD_FORWARD_OP(MESH, SET, 1, void, mesh_surface_set_material, RS_NOCONST, (RID p_mesh, int p_surface, RID p_material), (p_mesh, p_surface, p_material))
	RSD_FORWARD_OP(MESH, GET, 0, int, mesh_get_blend_shape_count, RS_CONST, (RID p_mesh), (p_mesh))
	RSD_FORWARD_OP(MESH, GET, 0, SurfaceData, mesh_get_surface, RS_CONST, (RID p_mesh, int p_surface), (p_mesh, p_surface))
	// Refuses a surface that fails validation (reported).
	void mesh_add_surface(RID p_mesh, const SurfaceData &p_surface) override;
	RID mesh_create_from_surfaces(const Vector<SurfaceData> &p_surfaces, int p_blend_shape_count = 0) override;

	RSD_FORWARD_CREATE(SCENE, instance, (), ())
	RSD_FORWARD_OP(SCENE, SET, 1, void, instance_set_base, RS_NOCONST, (RID p_instance, RID p_base), (p_instance, p_base))
	RSD_FORWARD_OP(SCENE, SET, 1, void, instance_set_scenario, RS_NOCONST, (RID p_instance, RID p_scenario), (p_instance, p_scenario))

	// --- Server-wide operations ---

	void free(RID p_rid) override;
	void physics_interpolation_set_enabled(bool p_enabled) override;
	void request_frame_drawn_callback(const Callable &p_callable) override;
	void draw(bool p_swap_buffers, double p_frame_step) override;
	void sync() override;
	bool has_changed() const override;
	void finish() override;
	void physics_interpolation_tick() override;
	void physics_interpolation_pre_draw(bool p_will_draw) override;
	uint64_t get_rendering_info(RenderingInfo p_info) override;
	RSD_FORWARD_OP(UTILITIES, GET, 1, String, get_video_adapter_name, RS_CONST, (), ())
	RSD_FORWARD_OP(UTILITIES, GET, 1, String, get_video_adapter_vendor, RS_CONST, (), ())
	RSD_FORWARD_OP(UTILITIES, GET, 1, String, get_video_adapter_api_version, RS_CONST, (), ())
	void set_frame_profiling_enabled(bool p_enabled) override;
	Vector<FrameProfileArea> get_frame_profile() override;
	uint64_t get_frame_profile_frame() override;
	double get_frame_setup_time_cpu() const override;
	RSD_FORWARD_OP(SCENE, SET, 1, void, gi_set_use_half_resolution, RS_NOCONST, (bool p_half_resolution), (p_half_resolution))
	RID get_test_cube() override;
	void set_sdfgi_debug_probe_ray(const Vector3 &p_position, const Vector3 &p_direction) override;
	Color get_default_clear_color() override;
	void set_default_clear_color(const Color &p_color) override;
	bool has_feature(Features p_feature) const override { return false; }
	bool has_os_feature(const String &p_feature) const override;
	void set_debug_generate_wireframes(bool p_generate) override;
	bool is_low_end_renderer() override { return RendererCompositor::gl_compatibility_mode; }
	void set_print_gpu_profile(bool p_enabled) override;
	Vector2i get_maximum_viewport_size() override;
	bool is_on_render_thread() override { return _on_server_thread(); }
	void call_on_render_thread(const Callable &p_callable) override;

	// Lets the next blocking worker call be reported again (tests).
	static void reset_worker_wait_report() { worker_wait_reported = false; }

	// Starts the render-side objects (and the render task when threaded).
	void init() override;

	// p_create_thread: threaded mode. Registers the rendering project settings.
	explicit RenderingServerDefault(bool p_create_thread = false);
	~RenderingServerDefault() override;
};
