// RendererViewport: the rendering server's viewport manager. A viewport is a
// render target plus what fills it each frame: an optional 3D scenario seen
// through a camera, attached canvases with their stacking and transforms,
// anti-aliasing and scaling choices, an optional window it is copied to, and
// the counters of its last draw.
//
// Ownership: records live in a thread-safe RID owner (allocation may happen
// on any thread); everything else runs on the thread executing the rendering
// commands. Every viewport in active_viewports is drawn in draw_order, which
// is rebuilt only when the set of active viewports changed.
//
// Invariants: a viewport is in active_viewports at most once; every canvas
// in a viewport's canvas_map has the viewport's RID in its set of viewports
// and conversely; motion_vector_viewports counts the live viewports whose
// settings need motion vectors.
#pragma once

#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid_owner.h"
#include "core/templates/vector.h"
#include "servers/rendering/renderer_routes.gen.h"
#include "servers/rendering/renderer_view_camera.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/rendering_server.h"

class RenderSceneBuffers;

class RendererViewport {
	using RS = RenderingServer;

public:
	struct Viewport {
		struct AttachedCanvas {
			void *canvas = nullptr; // The canvas culler's canvas record.
			Transform2D transform;
			int layer = 0;
			int sublayer = 0;
		};

		RID self;
		RID parent;
		bool use_xr = false;
		Vector2i internal_size;
		Vector2i size;
		uint32_t view_count = 1;
		RID camera;
		RID scenario;
		RS::ViewportScaling3DMode scaling_3d_mode = RS::VIEWPORT_SCALING_3D_MODE_BILINEAR;
		float scaling_3d_scale = 1.0f;
		float fsr_sharpness = 0.2f;
		float texture_mipmap_bias = 0.0f;
		RS::ViewportAnisotropicFiltering anisotropic_filtering_level = RS::VIEWPORT_ANISOTROPY_4X;
		bool upscaler_allowed = true;
		uint32_t jitter_phases = 0;
		RS::ViewportUpdateMode update_mode = RS::VIEWPORT_UPDATE_WHEN_VISIBLE;
		RID render_target;
		Ref<RenderSceneBuffers> render_buffers;
		RS::ViewportMSAA msaa_2d = RS::VIEWPORT_MSAA_DISABLED;
		RS::ViewportMSAA msaa_3d = RS::VIEWPORT_MSAA_DISABLED;
		RS::ViewportScreenSpaceAA screen_space_aa = RS::VIEWPORT_SCREEN_SPACE_AA_DISABLED;
		bool use_taa = false;
		bool use_debanding = false;
		bool force_motion_vectors = false;
		ViewCamera previous_camera;
		uint64_t previous_camera_frame = 0;
		bool use_occlusion_culling = false;
		bool occlusion_buffer_stale = true;
		int32_t screen_window = -1;
		Rect2 screen_rect;
		bool render_direct_to_window = false;
		bool disable_2d = false;
		RS::ViewportEnvironmentMode environment_mode = RS::VIEWPORT_ENVIRONMENT_INHERIT;
		bool disable_3d = false;
		bool measure_render_time = false;
		bool snap_2d_transforms_to_pixel = false;
		bool snap_2d_vertices_to_pixel = false;
		uint64_t cpu_time_start = 0;
		uint64_t cpu_time_stop = 0;
		uint64_t gpu_time_start = 0;
		uint64_t gpu_time_stop = 0;
		RID shadow_atlas;
		int shadow_atlas_size = 0;
		bool shadow_atlas_16_bits = true;
		bool sdf_used_last_pass = false;
		float mesh_lod_threshold = 1.0f;
		uint64_t chosen_pass = 0;
		RS::ViewportDebugDraw debug_draw = RS::VIEWPORT_DEBUG_DRAW_DISABLED;
		RS::ViewportClearMode clear_mode = RS::VIEWPORT_CLEAR_ALWAYS;
		RS::CanvasItemTextureFilter texture_filter = RS::CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
		RS::CanvasItemTextureRepeat texture_repeat = RS::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;
		bool transparent_bg = false;
		bool use_hdr_2d = false;
		uint32_t canvas_cull_mask = 0xFFFFFFFF;
		Transform2D global_transform;
		HashMap<RID, AttachedCanvas> canvas_map;
		SceneRenderInfo render_info;
	};

private:
	HashMap<String, RID> timestamp_viewports;
	uint64_t draw_pass = 0;
	mutable RID_Owner<Viewport, true> viewport_records;
	Vector<Viewport *> active_viewports;
	Vector<Viewport *> draw_order;
	bool draw_order_stale = false;
	int32_t frame_objects = 0;
	int32_t frame_primitives = 0;
	int32_t frame_draw_calls = 0;
	int32_t motion_vector_viewports = 0;
	int32_t occlusion_rays_per_thread = 512;

	static bool _needs_motion_vectors(const Viewport *p_viewport);
	// Runs p_change on the record and keeps motion_vector_viewports right.
	template <typename F>
	void _change_motion_vector_input(Viewport *p_viewport, F &&p_change);
	void _apply_size(Viewport *p_viewport, int p_width, int p_height, uint32_t p_view_count);
	// Decides the effective scaling, internal size and jitter and hands the
	// buffers their configuration; a zero size releases them.
	void _configure_3d_render_buffers(Viewport *p_viewport);
	void _draw_viewport(Viewport *p_viewport);
	// Canvases in layer order; with a canvas background the 3D scene goes in
	// after the last canvas at or below the background's max layer.
	void _draw_canvases(Viewport *p_viewport, bool p_canvas_background, int p_canvas_max_layer, bool p_can_draw_3d);
	void _render_3d_scene(Viewport *p_viewport);

public:
	// The server's viewport operations, with its names and parameters.
#define RENDERER_VIEWPORT_DECLARE_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	m_ret m_name m_params m_const;
#define RENDERER_VIEWPORT_DECLARE_CREATE(m_owner, m_base, m_params, m_args) \
	RID m_base##_allocate();                                                \
	void m_base##_initialize(RID p_rid);                                     \
	bool owns_##m_base(RID p_rid) const;
	RENDERER_ROUTES_VIEWPORT(RENDERER_VIEWPORT_DECLARE_OP, RENDERER_VIEWPORT_DECLARE_CREATE)
#undef RENDERER_VIEWPORT_DECLARE_OP
#undef RENDERER_VIEWPORT_DECLARE_CREATE

	// Null on a bad RID (no report).
	Viewport *get_viewport(RID p_viewport) const { return viewport_records.get_or_null(p_viewport); }
	bool viewport_is_environment_disabled(Viewport *p_viewport);
	RID viewport_get_occluder_debug_texture(RID p_viewport) const;
	// Keeps the first camera given in a frame.
	void viewport_set_prev_camera_data(RID p_viewport, const ViewCamera *p_camera);
	const ViewCamera *viewport_get_prev_camera_data(RID p_viewport);

	// The drawing order: every viewport before its parent; viewports whose
	// parent is not active are left out.
	Vector<Viewport *> _build_draw_order();
	// Draws every active viewport due this frame and copies window-attached
	// ones to their windows.
	void draw_viewports(bool p_swap_buffers);
	void take_timestamp(const String &p_name, uint64_t p_cpu_time, uint64_t p_gpu_time);

	int32_t get_frame_objects() const { return frame_objects; }
	int32_t get_frame_primitives() const { return frame_primitives; }
	int32_t get_frame_draw_calls() const { return frame_draw_calls; }
	int32_t get_motion_vector_viewports() const { return motion_vector_viewports; }

	// The configuration fall-backs warn once per process; tests start over.
	static void reset_configuration_warnings();

	// False, silently, for an RID that is not a viewport.
	bool free(RID p_rid);

	RendererViewport();
	~RendererViewport();
};
