// The canvas culling server: every canvas, canvas item, canvas light, light
// occluder and occluder polygon of the rendering server, addressed by RIDs of
// five thread-safe owners, each item's draw command list, and the cull that
// turns one canvas into an ordered render list for the canvas renderer.
//
// Creation is two-step: *_allocate reserves an RID (any thread, under the
// owner's lock), *_initialize builds the record on the thread that runs the
// rendering server. Every other operation runs on that one thread and takes no
// lock of its own.
//
// Tree invariants: an item's parent is a live canvas or item, or none, and the
// item is listed exactly once in that parent's children; parenting never
// forms a cycle (refused). A y-sorting item's y_sort_count is -1 or the number
// of visible items of its y-sorted subtree.
//
// Cull cost: O(visible items) per render_canvas plus a sort of each dirty
// child list and of each y-sorted subtree; the render list is threaded through
// the items' own next links, and the 8193 z layer slots are reused.
#pragma once

#include "core/os/mutex.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid_owner.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"
#include "servers/rendering/instance_uniforms.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/storage/dependency.h"

class RendererCanvasCull {
public:
	static constexpr int Z_RANGE = RenderingServer::CANVAS_ITEM_Z_MAX - RenderingServer::CANVAS_ITEM_Z_MIN + 1;
	// Item trees nest at most this deep for the cull; deeper subtrees are
	// reported and skipped instead of overflowing the stack.
	static constexpr int MAX_TREE_DEPTH = 1024;

	struct Item : public RendererCanvasRender::Item {
		// An item's on-screen reporting: the cull links the record into the
		// server's visible_notifier_list in every frame that draws the item.
		struct VisibilityNotifierData {
			Rect2 area;
			Callable enter_callable;
			Callable exit_callable;
			bool just_visible = false;
			uint64_t visible_frame = 0;
			SelfList<VisibilityNotifierData> visible_element;
			VisibilityNotifierData() :
					visible_element(this) {}
		};

		RID parent;
		RID self_rid;
		int z_index = 0;
		bool z_relative_to_parent = true;
		bool sort_children_by_y = false;
		Color modulate = Color(1, 1, 1, 1);
		Color self_modulate = Color(1, 1, 1, 1);
		bool use_parent_material = false;
		int draw_index = 0;
		bool child_order_dirty = true;
		int y_sort_count = -1;
		Color y_sort_modulate;
		Transform2D y_sort_xform;
		int y_sort_index = 0;
		int y_sort_parent_z = 0;
		uint32_t visibility_layer = 0xFFFFFFFF;
		Vector<Item *> children;

		VisibilityNotifierData *visibility_notifier = nullptr; // From notifier_pool.
		// Per-instance shader parameters; their layout follows the item's
		// effective material and is rebuilt by the next flush of
		// item_update_list.
		InstanceUniforms instance_uniforms;
		DependencyListener dependency_tracker;
		SelfList<Item> uniforms_update_element;
		bool uniforms_dirty = false;

		Item() :
				uniforms_update_element(this) {}
	};

	struct Canvas {
		HashSet<RID> viewports;
		HashSet<RendererCanvasRender::Light *> lights;
		HashSet<RendererCanvasRender::Light *> directional_lights;
		HashSet<RendererCanvasRender::LightOccluderInstance *> occluders;
		bool child_order_dirty = true;
		Vector<Item *> children;
		Color modulate = Color(1, 1, 1, 1);
		RID parent;
		float parent_scale = 1.0f;
	};

	struct LightOccluderPolygon {
		bool active = false;
		Rect2 aabb;
		RenderingServer::CanvasOccluderPolygonCullMode cull_mode = RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED;
		RID renderer_polygon;
		HashSet<RendererCanvasRender::LightOccluderInstance *> owners;
	};

	static RendererCanvasCull *canvas_cull_singleton;

	RID_Owner<LightOccluderPolygon, true> canvas_occluder_polygon_owner;
	RID_Owner<RendererCanvasRender::LightOccluderInstance, true> canvas_light_occluder_owner;
	RID_Owner<Canvas, true> canvas_owner;
	RID_Owner<Item, true> canvas_item_owner;
	RID_Owner<RendererCanvasRender::Light, true> canvas_light_owner;

	bool disable_scale = false;
	bool sdf_used = false;
	bool snap_2d_transforms = false;
	bool debug_redraw = false;
	double debug_redraw_time = 1.0;
	Color debug_redraw_color = Color(1, 0.2, 0.2, 0.5);

	Item **z_layer_first = nullptr;
	Item **z_layer_last = nullptr;
	Transform2D canvas_transform;

	bool interpolation_enabled = false;
	// RIDs of items, lights and occluders whose transform changed this
	// physics tick (current and previous list of each kind).
	LocalVector<RID> interpolated_items[2];
	LocalVector<RID> interpolated_lights[2];
	LocalVector<RID> interpolated_occluders[2];
	uint32_t interpolation_current = 0; // Index of the current list of each kind.

	// Items waiting for a rebuild of their uniform block (newest first), and
	// the notifiers of items drawn and not yet reported gone (newest first).
	// The pool is declared first so that the lists, which may still link
	// its records, go away before it.
	PagedAllocator<Item::VisibilityNotifierData> notifier_pool;
	SelfList<Item>::List item_update_list;
	SelfList<Item::VisibilityNotifierData>::List visible_notifier_list;

	// Creation.
	RID canvas_allocate();
	void canvas_initialize(RID p_rid);
	RID canvas_item_allocate();
	void canvas_item_initialize(RID p_rid);
	RID canvas_light_allocate();
	void canvas_light_initialize(RID p_rid);
	RID canvas_light_occluder_allocate();
	void canvas_light_occluder_initialize(RID p_rid);
	RID canvas_occluder_polygon_allocate();
	void canvas_occluder_polygon_initialize(RID p_rid);

	// Canvas and item settings read by the cull.
	void canvas_set_modulate(RID p_canvas, const Color &p_color);
	void canvas_item_set_parent(RID p_item, RID p_parent);
	void canvas_item_set_visible(RID p_item, bool p_visible);
	void canvas_item_set_light_mask(RID p_item, int p_mask);
	void canvas_item_set_visibility_layer(RID p_item, uint32_t p_layer);
	uint32_t canvas_item_get_visibility_layer(RID p_item);
	void canvas_item_set_transform(RID p_item, const Transform2D &p_transform);
	void canvas_item_set_clip(RID p_item, bool p_clip);
	void canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2 &p_rect);
	void canvas_item_set_modulate(RID p_item, const Color &p_color);
	void canvas_item_set_self_modulate(RID p_item, const Color &p_color);
	void canvas_item_set_draw_behind_parent(RID p_item, bool p_enable);
	void canvas_item_set_use_identity_transform(RID p_item, bool p_enable);
	void canvas_item_set_update_when_visible(RID p_item, bool p_update);
	void canvas_item_set_sort_children_by_y(RID p_item, bool p_enable);
	void canvas_item_set_z_index(RID p_item, int p_z);
	void canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable);
	void canvas_item_set_draw_index(RID p_item, int p_index);
	void canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2 &p_rect);
	void canvas_item_set_canvas_group_mode(RID p_item, RenderingServer::CanvasGroupMode p_mode, float p_clear_margin = 5.0, bool p_fit_empty = false, float p_fit_margin = 0.0, bool p_blur_mipmaps = false);
	void canvas_set_item_repeat(RID p_item, const Vector2 &p_repeat_size, int p_repeat_times);
	// p_item must be a top-level item of p_canvas.
	void canvas_set_item_mirroring(RID p_canvas, RID p_item, const Vector2 &p_mirroring);
	void canvas_set_parent(RID p_canvas, RID p_parent, float p_scale);
	void canvas_set_disable_scale(bool p_disable);
	void canvas_item_set_distance_field_mode(RID p_item, bool p_enable);
	void canvas_item_set_default_texture_filter(RID p_item, RenderingServer::CanvasItemTextureFilter p_filter);
	void canvas_item_set_default_texture_repeat(RID p_item, RenderingServer::CanvasItemTextureRepeat p_repeat);
	void canvas_item_attach_skeleton(RID p_item, RID p_skeleton);
	void canvas_item_set_material(RID p_item, RID p_material);
	void canvas_item_set_use_parent_material(RID p_item, bool p_enable);
	void canvas_item_set_debug_redraw(bool p_enabled);
	bool canvas_item_get_debug_redraw() const { return debug_redraw; }

	// Visibility notifiers: p_area counts as part of the item in the cull;
	// the enter callable runs after the first frame that draws the item, the
	// exit callable after the first frame that no longer does (deferred to
	// the main thread when rendering has its own thread). Disabling makes no
	// exit call.
	void canvas_item_set_visibility_notifier(RID p_item, bool p_enable, const Rect2 &p_area, const Callable &p_enter_callable, const Callable &p_exit_callable);
	// Once per drawn frame, after the compositor has ended the frame.
	void update_visibility_notifiers();

	// Per-instance shader parameters. The getters answer from the last
	// rebuild; the list flushes every queued rebuild first.
	void canvas_item_set_instance_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value);
	Variant canvas_item_get_instance_shader_parameter(RID p_instance, const StringName &p_parameter);
	Variant canvas_item_get_instance_shader_parameter_default_value(RID p_instance, const StringName &p_parameter);
	void canvas_item_get_instance_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters);
	// Rebuilds every queued item; once per drawn frame, before the viewports
	// are drawn.
	void update_dirty_items();

	void canvas_item_clear(RID p_item);
	// The item's local bounds (its custom rectangle, or its commands').
	Rect2 _debug_canvas_item_get_rect(RID p_item);

	// Lights, light occluders and occluder polygons.
	void canvas_light_set_enabled(RID p_light, bool p_enabled);
	void canvas_light_set_texture_scale(RID p_light, float p_scale);
	void canvas_light_set_texture_offset(RID p_light, const Vector2 &p_offset);
	void canvas_light_set_color(RID p_light, const Color &p_color);
	void canvas_light_set_height(RID p_light, float p_height);
	void canvas_light_set_energy(RID p_light, float p_energy);
	void canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z);
	void canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer);
	void canvas_light_set_item_cull_mask(RID p_light, int p_mask);
	void canvas_light_set_item_shadow_cull_mask(RID p_light, int p_mask);
	void canvas_light_set_directional_distance(RID p_light, float p_distance);
	void canvas_light_set_blend_mode(RID p_light, RenderingServer::CanvasLightBlendMode p_mode);
	void canvas_light_set_shadow_filter(RID p_light, RenderingServer::CanvasLightShadowFilter p_filter);
	void canvas_light_set_shadow_color(RID p_light, const Color &p_color);
	void canvas_light_set_shadow_smooth(RID p_light, float p_smooth);
	void canvas_light_set_transform(RID p_light, const Transform2D &p_transform);
	void canvas_light_set_texture(RID p_light, RID p_texture);
	void canvas_light_set_shadow_enabled(RID p_light, bool p_enabled);
	// A RID that names no canvas detaches the light.
	void canvas_light_attach_to_canvas(RID p_light, RID p_canvas);
	void canvas_light_set_mode(RID p_light, RenderingServer::CanvasLightMode p_mode);

	void canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled);
	void canvas_light_occluder_set_as_sdf_collision(RID p_occluder, bool p_enable);
	void canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask);
	void canvas_light_occluder_set_transform(RID p_occluder, const Transform2D &p_transform);
	void canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas);
	// An unknown polygon leaves the occluder unbound.
	void canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon);
	void canvas_occluder_polygon_set_shape(RID p_occluder_polygon, const Vector<Vector2> &p_shape, bool p_closed);
	void canvas_occluder_polygon_set_cull_mode(RID p_occluder_polygon, RenderingServer::CanvasOccluderPolygonCullMode p_mode);
	void canvas_set_shadow_texture_size(int p_size);

	// Physics interpolation of transforms. tick runs at the start of every
	// physics tick and must not overlap the setters: the rendering server
	// orders it with them (it queues it when rendering has its own thread).
	void canvas_item_set_interpolated(RID p_item, bool p_interpolated);
	void canvas_item_reset_physics_interpolation(RID p_item);
	void canvas_item_transform_physics_interpolation(RID p_item, const Transform2D &p_transform);
	void canvas_light_set_interpolated(RID p_light, bool p_interpolated);
	void canvas_light_reset_physics_interpolation(RID p_light);
	void canvas_light_transform_physics_interpolation(RID p_light, const Transform2D &p_transform);
	void canvas_light_occluder_set_interpolated(RID p_occluder, bool p_interpolated);
	void canvas_light_occluder_reset_physics_interpolation(RID p_occluder);
	void canvas_light_occluder_transform_physics_interpolation(RID p_occluder, const Transform2D &p_transform);
	void tick();
	void update_interpolation_tick();

	// Geometric draw operations.
	void canvas_item_add_line(RID p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_polyline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_multiline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_circle(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_ellipse(RID p_item, const Vector2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_polygon(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), RID p_texture = RID());
	// Indices must lie below the point count; p_count triangles (-1: all).
	void canvas_item_add_triangle_array(RID p_item, const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), RID p_texture = RID(), int p_count = -1);
	void canvas_item_add_primitive(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, RID p_texture);

	// Textured and resource-based draw operations, and the state commands that
	// change how the item's following commands are drawn. Negative rectangle
	// sizes mean mirrored drawing and are stored positive with flip flags.
	void canvas_item_add_texture_rect(RID p_item, const Rect2 &p_rect, RID p_texture, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false);
	void canvas_item_add_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true);
	void canvas_item_add_msdf_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), int p_outline_size = 0, float p_px_range = 1.0, float p_scale = 1.0);
	void canvas_item_add_lcd_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate);
	void canvas_item_add_nine_patch(RID p_item, const Rect2 &p_rect, const Rect2 &p_source, RID p_texture, const Vector2 &p_topleft, const Vector2 &p_bottomright, RenderingServer::NinePatchAxisMode p_x_axis_mode = RenderingServer::NINE_PATCH_STRETCH, RenderingServer::NinePatchAxisMode p_y_axis_mode = RenderingServer::NINE_PATCH_STRETCH, bool p_draw_center = true, const Color &p_modulate = Color(1, 1, 1, 1));
	void canvas_item_add_mesh(RID p_item, const RID &p_mesh, const Transform2D &p_transform = Transform2D(), const Color &p_modulate = Color(1, 1, 1, 1), RID p_texture = RID());
	void canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture = RID());
	void canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture);
	void canvas_item_add_set_transform(RID p_item, const Transform2D &p_transform);
	void canvas_item_add_clip_ignore(RID p_item, bool p_ignore);
	void canvas_item_add_animation_slice(RID p_item, double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset);

	// Culls p_canvas against p_clip_rect and hands the ordered list to the
	// canvas renderer.
	void render_canvas(RID p_render_target, Canvas *p_canvas, const Transform2D &p_transform, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, const Rect2 &p_clip_rect, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_transforms_to_pixel, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderStats *r_render_info = nullptr);
	bool was_sdf_used() const { return sdf_used; }

	// False when p_rid names no record of this server.
	bool free(RID p_rid);
	// At shutdown: frees every record still alive, with one warning per kind.
	void release_all_rids();

	RendererCanvasCull();
	~RendererCanvasCull();
	RendererCanvasCull(const RendererCanvasCull &) = delete;
	RendererCanvasCull &operator=(const RendererCanvasCull &) = delete;

private:
	struct CullState;

	void _item_queue_update(Item *p_item, bool p_update_dependencies);
	void _update_dirty_item(Item *p_item);
	void _release_notifier(Item *p_item);
	// The dependency tracker's callbacks; the listener's owner is the item.
	static void _dependency_changed(DependencyChange p_change, DependencyListener *p_listener);
	static void _dependency_deleted(const RID &p_rid, DependencyListener *p_listener);

	void _invalidate_y_sort_counts(Item *p_item);
	bool _is_ancestor_or_self(const Item *p_item, RID p_candidate);
	void _detach_from_parent(Item *p_item, RID p_self);
	Transform2D _local_transform(const Item *p_item) const;
	void _render_item_tree(RID p_to_render_target, Item **p_items, int p_count, const Transform2D &p_transform, const Rect2 &p_clip_rect, const Color &p_modulate, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderStats *r_render_info);
	void _cull_item(Item *p_item, const Transform2D &p_parent_xform, const Rect2 &p_clip_rect, const Color &p_modulate, int p_z, Item *p_canvas_clip, Item *p_material_owner, bool p_is_already_y_sorted, uint32_t p_canvas_cull_mask, const Vector2 &p_repeat_size, int p_repeat_times, Item *p_repeat_source_item, int p_depth);
	int _count_y_sorted_descendants(Item *p_item, int p_depth);
	void _collect_y_sorted_descendants(Item *p_item, Item *p_material_owner, const Color &p_modulate, Item **r_items, int &r_index, int &r_count, int p_capacity, int p_z, uint32_t p_canvas_cull_mask, int p_depth);
	void _append_to_layer(Item *p_item, int p_z);
	// A region command with flips normalised; null when p_item is no item.
	RendererCanvasRender::Item::CommandRect *_add_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, uint16_t p_flags);
	template <typename T>
	void _free_rids(T &p_owner, const char *p_type);
	// Moves p_record from its canvas's set to p_canvas's (detached when
	// p_canvas names no canvas); p_set_of picks the set of a canvas.
	template <typename T, typename F>
	void _attach_to_canvas(T *p_record, RID p_canvas, F p_set_of);
	// Takes a freed record out of its kind's interpolation lists.
	template <typename T>
	void _notify_free(RID p_rid, T *p_record, LocalVector<RID> (&r_lists)[2]);
	template <typename T>
	void _pump_interpolation(RID_Owner<T, true> &p_owner, LocalVector<RID> (&r_lists)[2]);
	static void _sort_children(Vector<Item *> &p_children);
};
