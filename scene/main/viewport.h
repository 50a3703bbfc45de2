// Viewport: the scene node that owns one rendering-server viewport (a render
// target), attaches its 2D canvas and 3D scenario to it while inside the tree
// and carries the per-viewport state of sizes and stretching, canvas
// transforms and the render settings it forwards to the server. Abstract:
// SubViewport (off-screen) and Window are the concrete kinds.
//
// ViewportTexture: the texture that shows a viewport's render target. Every
// viewport owns one (get_texture); the viewport keeps the set of textures
// bound to it and tells them "changed" after each size change.
//
// SubViewport: the off-screen viewport with a script-visible size, a 2D
// override size with optional stretching, and update and clear modes.
//
// Threads: main thread only for changes (refused and reported from other
// threads while inside the tree); getters may also run on the thread of a
// process thread group. No locks.
#pragma once

#include "core/math/transform_2d.h"
#include "core/templates/hash_set.h"
#include "scene/main/camera_override.h"
#include "scene/main/node.h"
#include "scene/resources/texture.h"
#include "servers/rendering/rendering_server.h"

class PhysicsDirectSpaceState2D;
class CanvasLayer;
class Camera2D;
class Camera3D;
class Viewport;
class World2D;
class World3D;
class Window;

class ViewportTexture : public Texture2D {
	VXCLASS(ViewportTexture, Texture2D);

	friend class Viewport;

	NodePath viewport_path;
	Viewport *viewport = nullptr;
	bool setup_pending = false;
	bool needs_setup = false;

	void _err_print_viewport_not_set() const;
	bool _shown_size(Vector2 &r_size) const;

protected:
	static void _bind_methods();

public:
	void set_viewport_path_in_scene(const NodePath &p_path);
	NodePath get_viewport_path_in_scene() const { return viewport_path; }
	// Binding to a viewport of the local scene by path.
	void setup_local_to_scene() override;
	void _setup_local_to_scene(Node *p_loc_scene);
	// Drops the binding of a scene instance: the texture waits for a new
	// set-up.
	void reset_for_local_scene() override;
	Viewport *get_viewport() const { return viewport; }
	bool is_setup_pending() const { return setup_pending; }
	bool is_setup_needed() const { return needs_setup; }

	int get_width() const override;
	int get_height() const override;
	Vector2 get_size() const override;
	bool has_alpha() const override { return false; }

	ViewportTexture();
	~ViewportTexture() override;
};

class Viewport : public Node {
	VXCLASS(Viewport, Node);

public:
	enum PositionalShadowAtlasQuadrantSubdiv {
		SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1,
		SHADOW_ATLAS_QUADRANT_SUBDIV_4,
		SHADOW_ATLAS_QUADRANT_SUBDIV_16,
		SHADOW_ATLAS_QUADRANT_SUBDIV_64,
		SHADOW_ATLAS_QUADRANT_SUBDIV_256,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1024,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
	};
	enum Scaling3DMode {
		SCALING_3D_MODE_BILINEAR,
		SCALING_3D_MODE_FSR,
		SCALING_3D_MODE_FSR2,
		SCALING_3D_MODE_METALFX_SPATIAL,
		SCALING_3D_MODE_METALFX_TEMPORAL,
		SCALING_3D_MODE_MAX,
	};
	enum MSAA {
		MSAA_DISABLED,
		MSAA_2X,
		MSAA_4X,
		MSAA_8X,
		MSAA_MAX,
	};
	enum AnisotropicFiltering {
		ANISOTROPY_DISABLED,
		ANISOTROPY_2X,
		ANISOTROPY_4X,
		ANISOTROPY_8X,
		ANISOTROPY_16X,
		ANISOTROPY_MAX,
	};
	enum ScreenSpaceAA {
		SCREEN_SPACE_AA_DISABLED,
		SCREEN_SPACE_AA_FXAA,
		SCREEN_SPACE_AA_SMAA,
		SCREEN_SPACE_AA_MAX,
	};
	enum RenderInfo {
		RENDER_INFO_OBJECTS_IN_FRAME,
		RENDER_INFO_PRIMITIVES_IN_FRAME,
		RENDER_INFO_DRAW_CALLS_IN_FRAME,
		RENDER_INFO_MAX,
	};
	enum RenderInfoType {
		RENDER_INFO_TYPE_VISIBLE,
		RENDER_INFO_TYPE_SHADOW,
		RENDER_INFO_TYPE_CANVAS,
		RENDER_INFO_TYPE_MAX,
	};
	enum DebugDraw {
		DEBUG_DRAW_DISABLED,
		DEBUG_DRAW_UNSHADED,
		DEBUG_DRAW_LIGHTING,
		DEBUG_DRAW_OVERDRAW,
		DEBUG_DRAW_WIREFRAME,
		DEBUG_DRAW_NORMAL_BUFFER,
		DEBUG_DRAW_VOXEL_GI_ALBEDO,
		DEBUG_DRAW_VOXEL_GI_LIGHTING,
		DEBUG_DRAW_VOXEL_GI_EMISSION,
		DEBUG_DRAW_SHADOW_ATLAS,
		DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS,
		DEBUG_DRAW_SCENE_LUMINANCE,
		DEBUG_DRAW_SSAO,
		DEBUG_DRAW_SSIL,
		DEBUG_DRAW_PSSM_SPLITS,
		DEBUG_DRAW_DECAL_ATLAS,
		DEBUG_DRAW_SDFGI,
		DEBUG_DRAW_SDFGI_PROBES,
		DEBUG_DRAW_GI_BUFFER,
		DEBUG_DRAW_DISABLE_LOD,
		DEBUG_DRAW_CLUSTER_OMNI_LIGHTS,
		DEBUG_DRAW_CLUSTER_SPOT_LIGHTS,
		DEBUG_DRAW_CLUSTER_DECALS,
		DEBUG_DRAW_CLUSTER_REFLECTION_PROBES,
		DEBUG_DRAW_OCCLUDERS,
		DEBUG_DRAW_MOTION_VECTORS,
		DEBUG_DRAW_INTERNAL_BUFFER,
	};
	enum DefaultCanvasItemTextureFilter {
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX,
	};
	enum DefaultCanvasItemTextureRepeat {
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX,
	};
	enum SDFOversize {
		SDF_OVERSIZE_100_PERCENT,
		SDF_OVERSIZE_120_PERCENT,
		SDF_OVERSIZE_150_PERCENT,
		SDF_OVERSIZE_200_PERCENT,
		SDF_OVERSIZE_MAX,
	};
	enum SDFScale {
		SDF_SCALE_100_PERCENT,
		SDF_SCALE_50_PERCENT,
		SDF_SCALE_25_PERCENT,
		SDF_SCALE_MAX,
	};
	// Any stored number is kept as given (scripts may set one past the end),
	// so the type holds every 32-bit value.
	enum VRSMode : int32_t {
		VRS_DISABLED,
		VRS_TEXTURE,
		VRS_XR,
		VRS_MAX,
	};
	enum VRSUpdateMode {
		VRS_UPDATE_DISABLED,
		VRS_UPDATE_ONCE,
		VRS_UPDATE_ALWAYS,
		VRS_UPDATE_MAX,
	};

private:
	friend class ViewportTexture;

	Viewport *parent_viewport = nullptr;
	Viewport *tooltip_owner = nullptr;
	// The null entry stands for the viewport's own canvas.
	HashSet<CanvasLayer *> registered_canvas_layers;
	bool use_oversampling = true;
	float current_oversampling = 1.0f;
	float oversampling_override = 0.0f;
	RID viewport_rid;
	RID attached_canvas;
	Transform2D canvas_transform;
	Transform2D global_canvas_transform;
	Transform2D stretch_transform;
	Vector2i size = Vector2i(512, 512);
	Vector2 size_2d_override;
	bool target_allocated = false;
	RID contact_debug_item_2d;
	Ref<World2D> world_2d;
	StringName vp_input_group;
	StringName vp_shortcut_input_group;
	StringName vp_unhandled_input_group;
	StringName vp_unhandled_key_input_group;
	RID render_target_texture;
	Ref<ViewportTexture> own_texture;
	HashSet<ViewportTexture *> bound_textures;
	// Object ids as numbers: the id type has no hasher of its own.
	HashSet<uint64_t> dirty_canvas_parents;

	// Render settings.
	bool transparent_bg = false;
	bool use_hdr_2d = false;
	bool gui_snap_controls_to_pixels = true;
	bool snap_2d_transforms_to_pixel = false;
	bool snap_2d_vertices_to_pixel = false;
	DebugDraw debug_draw = DEBUG_DRAW_DISABLED;
	int32_t positional_shadow_atlas_size = 2048;
	bool positional_shadow_atlas_16_bits = true;
	PositionalShadowAtlasQuadrantSubdiv shadow_atlas_quadrant_subdiv[4] = { SHADOW_ATLAS_QUADRANT_SUBDIV_MAX, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX };
	MSAA msaa_2d = MSAA_DISABLED;
	MSAA msaa_3d = MSAA_DISABLED;
	ScreenSpaceAA screen_space_aa = SCREEN_SPACE_AA_DISABLED;
	bool use_taa = false;
	Scaling3DMode scaling_3d_mode = SCALING_3D_MODE_BILINEAR;
	float scaling_3d_scale = 1.0f;
	float fsr_sharpness = 0.2f;
	float texture_mipmap_bias = 0.0f;
	AnisotropicFiltering anisotropic_filtering_level = ANISOTROPY_4X;
	bool use_debanding = false;
	float mesh_lod_threshold = 1.0f;
	bool use_occlusion_culling = false;
	SDFOversize sdf_oversize = SDF_OVERSIZE_120_PERCENT;
	SDFScale sdf_scale = SDF_SCALE_50_PERCENT;
	uint32_t canvas_cull_mask = 0xffffffffu;
	VRSMode vrs_mode = VRS_DISABLED;
	VRSUpdateMode vrs_update_mode = VRS_UPDATE_ONCE;
	Ref<Texture2D> vrs_texture;
	DefaultCanvasItemTextureFilter default_canvas_item_texture_filter = DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
	DefaultCanvasItemTextureRepeat default_canvas_item_texture_repeat = DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;

	// Input.
	bool handle_input_locally = true;
	bool input_handled = false;
	bool input_disabled = false;
	bool input_disabled_override = false;

	// Physics picking: pointer events nobody handled wait here for the next
	// physics step.
	bool physics_object_picking = false;
	bool physics_object_picking_sort = false;
	bool physics_object_picking_first_only = false;
	List<Ref<InputEvent>> picking_events;

	// GUI state the pipeline reads (controls fill it once they exist).
	struct GUI {
		Object *pressed_control = nullptr;
		int pressed_buttons = 0;
		Object *focus_owner = nullptr;
		int drag_threshold = 10;
		bool embed_subwindows_hint = false;
		// Only the root's copy is used: the native window under the mouse.
		// Windows clear it when they leave the tree, so it never dangles.
		Window *hovered_native_window = nullptr;
	} gui;

	// Input and GUI state the core reads.
	Vector2 last_mouse_position;
	bool mouse_inside = false;
	bool focus_hidden = false;
	double tooltip_delay_sec = 0.5;

	// Worlds, cameras and listeners. None of the pointers owns its node:
	// cameras and listeners unregister before they go away.
	bool disable_3d = false;
	bool use_xr = false;
	Ref<World3D> world_3d;
	Ref<World3D> own_world_3d;
	Camera2D *camera_2d = nullptr;
	Node *current_listener_2d = nullptr;
	bool audio_listener_2d_enabled = false;
	Camera3D *camera_3d = nullptr;
	HashSet<Camera3D *> cameras_3d;
	Node *current_listener_3d = nullptr;
	HashSet<Node *> listeners_3d;
	bool audio_listener_3d_enabled = false;
	CameraOverrideState<Viewport, Camera2D, CameraOverrideKind::KIND_2D> camera_2d_override;
	CameraOverrideState<Viewport, Camera3D, CameraOverrideKind::KIND_3D> camera_3d_override;

	void _set_3d_scenario_to_server();
	void _broadcast_world_2d_change(Node *p_node);
	void _broadcast_world_3d_entry(Node *p_node);
	void _broadcast_world_3d_exit(Node *p_node);
	void _broadcast_world_3d_walk(Node *p_node, bool p_entry);
	void _own_world_3d_changed();

	void _set_global_canvas_transform_to_server();
	void _refresh_texture_paths();
	void _setup_contact_display();
	void _draw_contacts_2d();
	// The viewport whose handled flag this one uses.
	Viewport *_get_input_flag_owner();
	Ref<InputEvent> _localize_input_event(const Ref<InputEvent> &p_event) const;
	void _update_mouse_over_from_event(const Ref<InputEventMouse> &p_event);
	void _push_unhandled_input_internal(const Ref<InputEvent> &p_event);
	void _release_mouse_focus();
	void _release_pointer_state();
	void _gui_input_event(const Ref<InputEvent> &p_event);
	void _gui_cleanup_internal_state(const Ref<InputEvent> &p_event);
	// True when an embedded sub-window took the event.
	bool _sub_windows_forward_input(const Ref<InputEvent> &p_event);
	Viewport *_sub_window_with_keyboard_focus() const;
	void _notify_audio_listeners();
	// Re-applies the draw order of the canvas children of p_parent.
	void _canvas_parent_reorder(Node *p_parent);
	void _gui_cancel_tooltip();
	void _update_canvas_items(Node *p_node);
	// This viewport was the tooltip popup of the viewport it points at.
	void _tooltip_popup_gone();

protected:
	void _notification(int p_what);
	static void _bind_methods();

	void _on_settings_changed();
	void _process_dirty_canvas_parent_orders();

public:
	// --- Virtual operations, in slot order --------------------------------
	virtual void _update_mouse_over_at(const Vector2 &p_pos);
	virtual void _mouse_left_viewport();
	virtual bool _accepts_input_events() const { return true; }
	virtual Transform2D get_final_transform() const;
	virtual void update_mouse_cursor_state();
	virtual int32_t get_window_id() const = 0;
	virtual bool is_size_2d_override_stretch_enabled() const { return true; }
	virtual Transform2D get_screen_transform_internal(bool p_absolute_position = false) const;
	virtual Transform2D get_popup_base_transform_native() const { return Transform2D(); }
	virtual Transform2D get_popup_base_transform() const { return Transform2D(); }
	virtual Viewport *_get_embedding_root_viewport() { return nullptr; }
	virtual bool _is_attached_to_parent_viewport() { return false; }
	virtual bool _is_subviewport() const { return false; }

	// --- Core ---------------------------------------------------------------
	RID get_viewport_rid() const;
	Ref<ViewportTexture> get_texture() const;
	Rect2 get_visible_rect() const;
	void set_canvas_transform(const Transform2D &p_transform);
	Transform2D get_canvas_transform() const;
	void set_global_canvas_transform(const Transform2D &p_transform);
	Transform2D get_global_canvas_transform() const;
	Transform2D get_stretch_transform() const { return stretch_transform; }
	Transform2D get_screen_transform() const;
	// Queues a redraw of every canvas item this viewport shows.
	void update_canvas_items();
	// One deferred pass per batch re-applies the draw order of the node's
	// canvas children.
	void canvas_parent_mark_dirty(Node *p_node);
	bool is_canvas_parent_dirty(const Node *p_node) const { return dirty_canvas_parents.has(uint64_t(p_node->get_instance_id())); }
	// The viewport of the parent node; null (reported) outside the tree.
	Viewport *get_parent_viewport() const;
	// The nearest window upwards, this viewport included: the window that
	// shows it.
	Window *get_base_window() const;
	void set_use_oversampling(bool p_oversampling);
	bool is_using_oversampling() const;
	void set_oversampling_override(float p_oversampling);
	float get_oversampling_override() const;
	float get_oversampling() const { return current_oversampling; }
	PackedStringArray get_configuration_warnings() const override;
	// The one operation that changes the size state; false when nothing did.
	bool apply_size_change(const Vector2i &p_size, const Vector2 &p_size_2d_override, bool p_allocated);
	Vector2i effective_size() const;
	Vector2i get_size_internal() const { return size; }
	Vector2 get_size_2d_override_internal() const { return size_2d_override; }
	bool is_target_allocated() const { return target_allocated; }
	bool is_mouse_inside() const { return mouse_inside; }
	bool is_focus_hidden() const { return focus_hidden; }
	void set_focus_hidden(bool p_hidden) { focus_hidden = p_hidden; }
	double get_tooltip_delay() const { return tooltip_delay_sec; }
	void set_tooltip_owner(Viewport *p_owner) { tooltip_owner = p_owner; }
	bool is_bound(const ViewportTexture *p_texture) const { return bound_textures.has(const_cast<ViewportTexture *>(p_texture)); }

	// Input group names of this viewport.
	const StringName &get_input_group() const { return vp_input_group; }
	const StringName &get_shortcut_input_group() const { return vp_shortcut_input_group; }
	const StringName &get_unhandled_input_group() const { return vp_unhandled_input_group; }
	const StringName &get_unhandled_key_input_group() const { return vp_unhandled_key_input_group; }

	// Controls re-sort their root order once they are part of the build.
	void gui_set_root_order_dirty() {}

	// Canvas layers register while they are inside this viewport.
	void _canvas_layer_add(CanvasLayer *p_layer) { registered_canvas_layers.insert(p_layer); }
	void _canvas_layer_remove(CanvasLayer *p_layer) { registered_canvas_layers.erase(p_layer); }
	const HashSet<CanvasLayer *> &get_registered_canvas_layers() const { return registered_canvas_layers; }

	// --- Input ---------------------------------------------------------------
	// The road of one event: localize, mouse-over, embedded sub-windows,
	// "_input", the GUI, "_shortcut_input", "_unhandled_key_input",
	// "_unhandled_input", then the picking queue. The first handler that
	// marks it handled ends the road.
	void push_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	// Only the unhandled stages; kept for old scripts.
	void push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	void push_text_input(const String &p_text) { _push_text_input(p_text, false); }
	void _push_text_input(const String &p_text, bool p_emit_signal);
	void set_input_as_handled();
	bool is_input_handled() const;
	void set_handle_input_locally(bool p_enable);
	bool is_handling_input_locally() const;
	void set_disable_input(bool p_disable);
	bool is_input_disabled() const;
	// The remote debugger's switch, with the same effect.
	void set_disable_input_override(bool p_disable);
	void set_embedding_subwindows(bool p_embed);
	bool is_embedding_subwindows() const;
	void notify_mouse_entered();
	void notify_mouse_exited();
	// The mouse in this viewport's coordinates: asked of the screen for the
	// tree's root window (and viewports shown through it), else the last
	// position the mouse-over tracking saw.
	Vector2 get_mouse_position() const;
	// Moves the pointer to a point given in this viewport's coordinates.
	void warp_mouse(const Vector2 &p_position);
	void set_drag_threshold(int p_threshold);
	int get_drag_threshold() const;
	void set_physics_object_picking(bool p_enable);
	bool get_physics_object_picking() const;
	void set_physics_object_picking_sort(bool p_enable);
	bool get_physics_object_picking_sort() const;
	void set_physics_object_picking_first_only(bool p_enable) { physics_object_picking_first_only = p_enable; }
	bool get_physics_object_picking_first_only() const { return physics_object_picking_first_only; }
	int get_picking_event_count() const { return picking_events.size(); }
	// Once per physics step, through the group "_picking_viewports".
	void _process_picking();
	// Point queries of one pointer position, canvas layer by canvas layer.
	void _pick_2d(PhysicsDirectSpaceState2D *p_space, const Vector2 &p_position);

	// --- Worlds, cameras and listeners -------------------------------------
	void set_world_2d(const Ref<World2D> &p_world_2d);
	Ref<World2D> get_world_2d() const;
	// The 2D world in use: this viewport's, else the parent viewport's.
	Ref<World2D> find_world_2d() const;
	void set_world_3d(const Ref<World3D> &p_world_3d);
	Ref<World3D> get_world_3d() const;
	// The 3D world in use: the private copy, else the one set, else the
	// parent viewport's; null when none.
	Ref<World3D> find_world_3d() const;
	void set_use_own_world_3d(bool p_use_own_world_3d);
	bool is_using_own_world_3d() const;
	void set_as_audio_listener_2d(bool p_enable);
	bool is_audio_listener_2d() const;
	void set_as_audio_listener_3d(bool p_enable);
	bool is_audio_listener_3d() const;
	void set_disable_3d(bool p_disable);
	bool is_3d_disabled() const;
	void set_use_xr(bool p_use_xr);
	bool is_using_xr() const;
	// Viewport coordinates to camera coordinates, for 3D ray projection.
	Vector2 get_camera_coords(const Vector2 &p_viewport_coords) const;
	Vector2 get_camera_rect_size() const;
	Camera2D *get_camera_2d() const;
	Camera3D *get_camera_3d() const;
	// Current-camera bookkeeping; the camera classes drive it.
	void _camera_2d_set(Camera2D *p_camera) { camera_2d = p_camera; }
	void _camera_3d_set(Camera3D *p_camera) { camera_3d = p_camera; }
	// True when the set now holds exactly this camera (it then becomes
	// current).
	bool _register_camera_3d(Camera3D *p_camera);
	void _unregister_camera_3d(Camera3D *p_camera);
	const HashSet<Camera3D *> &get_cameras_3d() const { return cameras_3d; }
	// Listeners: only what the audio server must hear about is kept here.
	bool _register_listener_3d(Node *p_listener);
	void _unregister_listener_3d(Node *p_listener);
	void _make_listener_3d_current(Node *p_listener);
	Node *get_audio_listener_3d() const { return current_listener_3d; }
	void _release_listener_2d(Node *p_listener);
	void _on_listener_3d_moved() {}
	void _notify_listener_change_2d() { _notify_audio_listeners(); }
	void _notify_listener_change_3d() { _notify_audio_listeners(); }
	// The remote debugger's temporary cameras (one per kind).
	CameraOverrideState<Viewport, Camera2D, CameraOverrideKind::KIND_2D> &get_camera_2d_override() { return camera_2d_override; }
	CameraOverrideState<Viewport, Camera3D, CameraOverrideKind::KIND_3D> &get_camera_3d_override() { return camera_3d_override; }
	bool is_camera_2d_override_enabled() const;
	bool is_camera_3d_override_enabled() const;

	// --- Render settings ----------------------------------------------------
	void set_transparent_background(bool p_enable);
	bool has_transparent_background() const;
	void set_use_hdr_2d(bool p_enable);
	bool is_using_hdr_2d() const;
	void set_positional_shadow_atlas_size(int p_size);
	int get_positional_shadow_atlas_size() const;
	void set_positional_shadow_atlas_16_bits(bool p_16_bits);
	bool get_positional_shadow_atlas_16_bits() const;
	void set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv);
	PositionalShadowAtlasQuadrantSubdiv get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const;
	void set_msaa_2d(MSAA p_msaa);
	MSAA get_msaa_2d() const;
	void set_msaa_3d(MSAA p_msaa);
	MSAA get_msaa_3d() const;
	void set_screen_space_aa(ScreenSpaceAA p_screen_space_aa);
	ScreenSpaceAA get_screen_space_aa() const;
	void set_use_taa(bool p_use_taa);
	bool is_using_taa() const;
	void set_use_debanding(bool p_use_debanding);
	bool is_using_debanding() const;
	void set_mesh_lod_threshold(float p_pixels);
	float get_mesh_lod_threshold() const;
	void set_use_occlusion_culling(bool p_enable);
	bool is_using_occlusion_culling() const;
	void set_debug_draw(DebugDraw p_debug_draw);
	DebugDraw get_debug_draw() const;
	int get_render_info(RenderInfoType p_type, RenderInfo p_info);
	void set_snap_controls_to_pixels(bool p_enable);
	bool is_snap_controls_to_pixels_enabled() const;
	void set_snap_2d_transforms_to_pixel(bool p_enable);
	bool is_snap_2d_transforms_to_pixel_enabled() const;
	void set_snap_2d_vertices_to_pixel(bool p_enable);
	bool is_snap_2d_vertices_to_pixel_enabled() const;
	void set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter);
	DefaultCanvasItemTextureFilter get_default_canvas_item_texture_filter() const;
	void set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat);
	DefaultCanvasItemTextureRepeat get_default_canvas_item_texture_repeat() const;
	void set_vrs_mode(VRSMode p_vrs_mode);
	VRSMode get_vrs_mode() const;
	void set_vrs_update_mode(VRSUpdateMode p_vrs_update_mode);
	VRSUpdateMode get_vrs_update_mode() const;
	void set_vrs_texture(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_vrs_texture() const;
	void set_sdf_oversize(SDFOversize p_sdf_oversize);
	SDFOversize get_sdf_oversize() const;
	void set_sdf_scale(SDFScale p_sdf_scale);
	SDFScale get_sdf_scale() const;
	void set_canvas_cull_mask(uint32_t p_canvas_cull_mask);
	uint32_t get_canvas_cull_mask() const;
	void set_canvas_cull_mask_bit(uint32_t p_layer, bool p_enable);
	bool get_canvas_cull_mask_bit(uint32_t p_layer) const;
	void set_scaling_3d_mode(Scaling3DMode p_scaling_3d_mode);
	Scaling3DMode get_scaling_3d_mode() const;
	void set_scaling_3d_scale(float p_scaling_3d_scale);
	float get_scaling_3d_scale() const;
	void set_fsr_sharpness(float p_fsr_sharpness);
	float get_fsr_sharpness() const;
	void set_texture_mipmap_bias(float p_texture_mipmap_bias);
	float get_texture_mipmap_bias() const;
	void set_anisotropic_filtering_level(AnisotropicFiltering p_anisotropic_filtering_level);
	AnisotropicFiltering get_anisotropic_filtering_level() const;

	// Draw order of the root items of the world canvas, and the sub-windows
	// this viewport embeds. Embedded windows are only listed here until the
	// sub-window drawing and input routing exist.
	void gui_reset_canvas_sort_index() { gui_canvas_sort_index = 0; }
	int gui_get_canvas_sort_index() { return gui_canvas_sort_index++; }

	// --- Embedded sub-windows ------------------------------------------------
	// The embedded windows, bottom of the stack first; each has a canvas item
	// on a canvas of its own above every ordinary canvas layer.
	void _sub_window_register(Window *p_window);
	void _sub_window_remove(Window *p_window);
	// Null releases the focus.
	void _sub_window_grab_focus(Window *p_window);
	void _sub_window_update(Window *p_window);
	void _sub_window_restack();
	// -1 when the window is not embedded here.
	int find_embedded_window(const Window *p_window) const;
	Vector<Window *> get_embedded_windows() const;
	// Typed to Window, bottom to top.
	Array get_embedded_subwindows() const;
	Window *get_focused_sub_window() const { return focused_sub_window; }
	Window *get_hovered_sub_window() const { return hovered_subwindow; }
	// Meaningful on the tree's root: the native window the mouse is over.
	Window *get_hovered_native_window() const { return gui.hovered_native_window; }
	void _set_hovered_native_window(Window *p_window) { gui.hovered_native_window = p_window; }
	RID get_sub_window_canvas() const { return sub_window_canvas; }
	// The edge or corner of the window's resize margin under a point in this
	// viewport's coordinates.
	int _sub_window_resize_zone_at(Window *p_window, const Vector2 &p_point) const;
	void _window_start_resize(int p_zone, Window *p_window, const Vector2 &p_pointer);
	// A move started by the window itself, from the current mouse position.
	void _window_start_drag(Window *p_window);
	void subwindow_set_popup_safe_rect(Window *p_window, const Rect2i &p_rect);
	Rect2i subwindow_fetch_popup_safe_rect(Window *p_window) const;

	Viewport();
	~Viewport() override;

private:
	int gui_canvas_sort_index = 0;

	struct SubWindowEntry {
		Window *window = nullptr;
		RID decoration_item;
		Rect2i popup_safe_rect;
		bool update_pending = false;
	};
	enum SubWindowDragKind {
		SUB_WINDOW_DRAG_NONE,
		SUB_WINDOW_DRAG_MOVE,
		SUB_WINDOW_DRAG_CLOSE,
		SUB_WINDOW_DRAG_RESIZE,
	};
	Vector<SubWindowEntry> sub_windows;
	RID sub_window_canvas;
	Window *focused_sub_window = nullptr;
	Window *hovered_subwindow = nullptr;
	Window *currently_dragged_subwindow = nullptr;
	SubWindowDragKind sub_window_drag_kind = SUB_WINDOW_DRAG_NONE;

	enum SubWindowResizeZone {
		SUB_WINDOW_RESIZE_NONE,
		SUB_WINDOW_RESIZE_TOP_LEFT,
		SUB_WINDOW_RESIZE_TOP,
		SUB_WINDOW_RESIZE_TOP_RIGHT,
		SUB_WINDOW_RESIZE_LEFT,
		SUB_WINDOW_RESIZE_RIGHT,
		SUB_WINDOW_RESIZE_BOTTOM_LEFT,
		SUB_WINDOW_RESIZE_BOTTOM,
		SUB_WINDOW_RESIZE_BOTTOM_RIGHT,
	};
	Vector2 drag_start_pointer;
	Vector2 drag_start_position;
	Rect2i close_button_rect;
	bool close_press_inside = false;
	SubWindowResizeZone resize_zone = SUB_WINDOW_RESIZE_NONE;
	Rect2i resize_start_rect;

	void _sub_window_update_deferred(ObjectID p_window);
	bool _sub_window_drag_input(const Ref<InputEvent> &p_event);
	void _sub_window_draw_decorations(Window *p_window, RID p_item);
	// Tracks which embedded window the mouse is over; true when the point is
	// on one (its content, border or title bar).
	bool _update_sub_window_hover(const Vector2 &p_pos);
	// The embedded window under the mouse, if any, is told the mouse left.
	void _drop_hovered_sub_window();
	void _sub_window_resize_step(const Vector2 &p_position);
	void _sub_window_press(const Vector2 &p_position);
	static void _set_cursor_shape(int p_shape);
	void _move_sub_window_to_top(int p_index);
};

class SubViewport : public Viewport {
	VXCLASS(SubViewport, Viewport);

public:
	enum ClearMode {
		CLEAR_MODE_ALWAYS,
		CLEAR_MODE_NEVER,
		CLEAR_MODE_ONCE,
	};
	enum UpdateMode {
		UPDATE_DISABLED,
		UPDATE_ONCE,
		UPDATE_WHEN_VISIBLE,
		UPDATE_WHEN_PARENT_VISIBLE,
		UPDATE_ALWAYS,
	};

private:
	UpdateMode update_mode = UPDATE_WHEN_VISIBLE;
	ClearMode clear_mode = CLEAR_MODE_ALWAYS;
	bool size_2d_override_stretch = false;

	void _internal_set_size(const Vector2i &p_size, bool p_force);

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	void set_size(const Vector2i &p_size);
	// Imposed by a stretching container; scripts cannot call it.
	void set_size_force(const Vector2i &p_size);
	Vector2i get_size() const;
	void set_size_2d_override(const Vector2i &p_size);
	Vector2i get_size_2d_override() const;
	void set_size_2d_override_stretch(bool p_enable);
	bool is_size_2d_override_stretch_enabled() const override;
	void set_update_mode(UpdateMode p_mode);
	UpdateMode get_update_mode() const;
	void set_clear_mode(ClearMode p_mode);
	ClearMode get_clear_mode() const;

	int32_t get_window_id() const override;
	Transform2D get_screen_transform_internal(bool p_absolute_position = false) const override;
	Viewport *_get_embedding_root_viewport() override;
	bool _is_attached_to_parent_viewport() override;
	bool _is_subviewport() const override { return true; }

	SubViewport();
};

VARIANT_ENUM_CAST(Viewport::PositionalShadowAtlasQuadrantSubdiv)
VARIANT_ENUM_CAST(Viewport::Scaling3DMode)
VARIANT_ENUM_CAST(Viewport::MSAA)
VARIANT_ENUM_CAST(Viewport::AnisotropicFiltering)
VARIANT_ENUM_CAST(Viewport::ScreenSpaceAA)
VARIANT_ENUM_CAST(Viewport::DebugDraw)
VARIANT_ENUM_CAST(Viewport::RenderInfo)
VARIANT_ENUM_CAST(Viewport::RenderInfoType)
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureFilter)
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureRepeat)
VARIANT_ENUM_CAST(Viewport::SDFOversize)
VARIANT_ENUM_CAST(Viewport::SDFScale)
VARIANT_ENUM_CAST(Viewport::VRSMode)
VARIANT_ENUM_CAST(Viewport::VRSUpdateMode)
VARIANT_ENUM_CAST(SubViewport::ClearMode)
VARIANT_ENUM_CAST(SubViewport::UpdateMode)
