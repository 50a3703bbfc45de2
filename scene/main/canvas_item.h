// CanvasItem: the abstract base of every node that draws in 2D. Each item
// owns one rendering-server canvas item for its whole life (created by the
// constructor, freed by the destructor, never replaced) and keeps it in step
// with its place in the tree: the canvas it draws in (its parent item's, a
// canvas layer's or the viewport's world canvas), its visibility, its draw
// order among its siblings and its render settings.
//
// Sections: tree attachment and visibility; redraw and draw order;
// transforms and coordinate queries; render state; drawing commands.
//
// Redraw: queue_redraw coalesces every request into one deferred
// _redraw_callback on the calling thread's queue; the drawing commands are
// accepted only while that callback runs (`drawing`), except draw_mesh and
// draw_multimesh, which append whenever they are called, also while the item
// is hidden, and stay until the item's next visible redraw clears them.
//
// Transforms: the global transform is cached and recomputed lazily; a change
// marks the item and its non-top-level canvas descendants dirty at once (the
// walk stops at items already dirty) and lists the items that asked for
// NOTIFICATION_TRANSFORM_CHANGED in the tree's transform-change list. Readers
// on thread-group threads may race on the cache: it is guarded by a small
// mutex and the dirty flag is atomic.
//
// Threads: tree handling (enter, exit, visibility, top level, draw order,
// texture modes) on the main thread or outside a tree; setters, queue_redraw
// and the drawing commands also from the item's thread group; getters from
// any thread that may read the node.
#pragma once

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"
#include "scene/main/node.h"
#include "scene/resources/texture.h"
#include "servers/rendering/rendering_server.h"

#include <atomic>

class CanvasLayer;
class InputEvent;
class StyleBox;
class Window;
class World2D;

class CanvasItem : public Node {
	VXCLASS(CanvasItem, Node);

public:
	enum TextureFilter {
		TEXTURE_FILTER_PARENT_NODE,
		TEXTURE_FILTER_NEAREST,
		TEXTURE_FILTER_LINEAR,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_MAX,
	};
	enum TextureRepeat {
		TEXTURE_REPEAT_PARENT_NODE,
		TEXTURE_REPEAT_DISABLED,
		TEXTURE_REPEAT_ENABLED,
		TEXTURE_REPEAT_MIRROR,
		TEXTURE_REPEAT_MAX,
	};
	enum ClipChildrenMode {
		CLIP_CHILDREN_DISABLED,
		CLIP_CHILDREN_ONLY,
		CLIP_CHILDREN_AND_DRAW,
		CLIP_CHILDREN_MAX,
	};
	enum {
		NOTIFICATION_TRANSFORM_CHANGED = 2000,
		NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 35,
		NOTIFICATION_DRAW = 30,
		NOTIFICATION_VISIBILITY_CHANGED = 31,
		NOTIFICATION_ENTER_CANVAS = 32,
		NOTIFICATION_EXIT_CANVAS = 33,
		NOTIFICATION_WORLD_2D_CHANGED = 36,
	};

	// Upper bounds of generated geometry: a dashed line of more dashes, or an
	// arc of more points, is refused with a report (scripts pass both).
	static constexpr int64_t MAX_DASHES = 1 << 20;
	static constexpr int MAX_ARC_POINTS = 1 << 20;

private:
	SelfList<Node> transform_change_entry;
	StringName root_canvas_group;
	CanvasLayer *canvas_layer_node = nullptr;
	Color modulate = Color(1, 1, 1, 1);
	Color self_modulate = Color(1, 1, 1, 1);
	LocalVector<CanvasItem *> child_items;
	int32_t index_in_parent = -1;
	int32_t light_mask = 1;
	uint32_t visibility_layer = 1;
	int32_t z_index = 0;
	bool z_as_relative = true;
	bool y_sort_enabled = false;
	Window *visibility_window = nullptr;
	// What queuing and running a redraw read sit together, from here to
	// the flags below.
	RID canvas_item;
	// Made once: queuing a redraw copies it instead of building a new one.
	Callable redraw_callable;
	bool visible = true;
	bool parent_visible = false;
	bool redraw_pending = false;
	bool commands_recorded = false;
	bool top_level = false;
	bool drawing = false;
	bool block_transform_notify = false;
	bool show_behind_parent = false;
	bool use_parent_material = false;
	bool notify_local_transform = false;
	bool notify_transform = false;
	bool clip_children_hidden = false;
	ClipChildrenMode clip_children = CLIP_CHILDREN_DISABLED;
	RenderingServer::CanvasItemTextureFilter resolved_texture_filter = RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
	RenderingServer::CanvasItemTextureRepeat resolved_texture_repeat = RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;
	TextureFilter texture_filter = TEXTURE_FILTER_PARENT_NODE;
	TextureRepeat texture_repeat = TEXTURE_REPEAT_PARENT_NODE;
	HashMap<StringName, Variant> instance_shader_parameters;
	HashMap<StringName, StringName> instance_shader_parameter_names;
	// The cache is written by whichever reader finds it dirty; thread-group
	// readers may do so at once. The state says who may touch it: CLEAN (any
	// reader reads it), DIRTY (readers compute their own value), WRITING (the
	// one reader that moved it out of DIRTY stores the value, then publishes
	// CLEAN unless the transform changed meanwhile).
	enum GlobalTransformState : uint8_t {
		GLOBAL_TRANSFORM_CLEAN,
		GLOBAL_TRANSFORM_DIRTY,
		GLOBAL_TRANSFORM_WRITING,
	};
	mutable Transform2D global_transform;
	mutable std::atomic<uint8_t> global_transform_state{ GLOBAL_TRANSFORM_CLEAN };
	// Stores p_value when this reader wins the right to; p_publish turns the
	// cache clean afterwards.
	void _store_global_transform(const Transform2D &p_value, bool p_publish) const;

	static thread_local CanvasItem *current_item_drawn;

	void _attach_to_canvas();
	void _detach_from_canvas();
	void _apply_visibility(bool p_visible);
	void _window_visibility_changed();
	void _redraw_callback();
	void _notify_transform_deferred();
	void _propagate_transform_dirty(CanvasItem *p_item);
	void _set_global_transform_dirty() const { global_transform_state.store(GLOBAL_TRANSFORM_DIRTY, std::memory_order_release); }
	void _enter_tree();
	void _exit_tree();
	void _resolve_texture_filter();
	void _resolve_texture_repeat();
	bool _get_instance_shader_parameter_name(const StringName &p_property, StringName &r_name);
	// The caller-thread guard and the drawing check every command makes.
	bool _can_draw(const char *p_function) const;
	void _draw_polyline_one_color(const PackedVector2Array &p_points, const Color &p_color, float p_width, bool p_antialiased, bool p_multi);

	// Older signatures of drawing commands, kept callable for extensions
	// compiled against them: the new trailing arguments take their defaults.
	void _draw_circle_compat(const Vector2 &p_pos, float p_radius, const Color &p_color) { draw_circle(p_pos, p_radius, p_color, true, -1.0, false); }
	void _draw_rect_compat(const Rect2 &p_rect, const Color &p_color, bool p_filled, float p_width) { draw_rect(p_rect, p_color, p_filled, p_width, false); }
	void _draw_dashed_line_compat(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width, float p_dash, bool p_aligned) { draw_dashed_line(p_from, p_to, p_color, p_width, p_dash, p_aligned, false); }
	void _draw_multiline_compat(const PackedVector2Array &p_points, const Color &p_color, float p_width) { draw_multiline(p_points, p_color, p_width, false); }
	void _draw_multiline_colors_compat(const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width) { draw_multiline_colors(p_points, p_colors, p_width, false); }
	static void _bind_compat_methods();

protected:
	void _notification(int p_what);
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _validate_property(PropertyInfo &p_property) const;

	VXVIRTUAL(void, _draw)

	// Called by subclasses after their local transform changed.
	_FORCE_INLINE_ void _transform_changed() { _notify_transform_changed(); }
	void _notify_transform_changed();
	void _texture_filter_changed(bool p_propagate);
	void _texture_repeat_changed(bool p_propagate);
	void set_clip_children_hidden(bool p_hidden) { clip_children_hidden = p_hidden; }
	void _physics_interpolation_changed();

	virtual void _top_level_status_changed();
	virtual void _ancestor_top_level_status_changed() { _top_level_status_changed(); }
	virtual void _apply_texture_repeat(RenderingServer::CanvasItemTextureRepeat p_repeat);
	virtual void _apply_texture_filter(RenderingServer::CanvasItemTextureFilter p_filter);

public:
	CanvasItem();
	~CanvasItem() override;

	// --- Tree attachment and visibility ------------------------------------
	RID get_canvas_item() const { return canvas_item; }
	void set_visible(bool p_visible);
	void show();
	void hide();
	bool is_visible() const;
	bool is_visible_in_tree() const;
	// Called by a canvas layer on its canvas-item children.
	void _parent_visibility_changed(bool p_visible);
	// Null for a top-level item and under a parent that is no canvas item.
	CanvasItem *get_parent_item() const;
	void set_as_top_level(bool p_top_level);
	bool is_set_as_top_level() const { return top_level; }
	CanvasItem *get_top_level() const;
	void set_draw_behind_parent(bool p_enable);
	bool is_draw_behind_parent_enabled() const;
	CanvasLayer *get_canvas_layer_node() const;
	const LocalVector<CanvasItem *> &get_child_items() const { return child_items; }
	int get_index_in_parent() const { return index_in_parent; }
	const StringName &get_root_canvas_group() const { return root_canvas_group; }

	// --- Redraw and draw order -----------------------------------------------
	// One deferred redraw per burst of requests; nothing outside the tree.
	void queue_redraw();
	bool is_redraw_pending() const { return redraw_pending; }
	void item_rect_changed(bool p_size_changed = true);
	void move_to_front();
	void update_draw_order();
	void _top_level_raise_self();
	// The item whose redraw runs on this thread, or null.
	static CanvasItem *get_current_item_drawn() { return current_item_drawn; }

	// --- Transforms and coordinates ------------------------------------------
	virtual Transform2D get_transform() const = 0;
	virtual Transform2D get_global_transform() const;
	// Computes without clearing the dirty flag.
	virtual Transform2D peek_global_transform() const;
	virtual Transform2D get_global_transform_with_canvas() const;
	virtual Transform2D get_screen_transform() const;
	Transform2D get_canvas_transform() const;
	Transform2D get_viewport_transform() const;
	Rect2 get_viewport_rect() const;
	RID get_canvas() const;
	Ref<World2D> get_world_2d() const;
	RID get_viewport_rid() const;
	int get_canvas_layer() const;
	ObjectID get_canvas_layer_instance_id() const;
	Vector2 get_global_mouse_position() const;
	Vector2 get_local_mouse_position() const;
	Vector2 make_canvas_position_local(const Vector2 &p_point) const;
	Ref<InputEvent> make_input_local(const Ref<InputEvent> &p_event) const;
	void set_notify_transform(bool p_enable);
	bool is_transform_notification_enabled() const;
	void set_notify_local_transform(bool p_enable);
	bool is_local_transform_notification_enabled() const;
	void set_block_transform_notify(bool p_enable);
	bool is_block_transform_notify_enabled() const;
	void force_update_transform();
	void set_use_identity_transform(bool p_enable);
	bool is_global_transform_dirty() const { return global_transform_state.load(std::memory_order_acquire) != GLOBAL_TRANSFORM_CLEAN; }
	bool is_transform_change_listed() const { return transform_change_entry.in_list(); }

	virtual bool _selection_hit_test(const Vector2 &p_point, double p_tolerance) const;
	virtual bool _has_selection_rect() const { return false; }
	virtual Rect2 _get_selection_rect() const { return Rect2(); }
	virtual Rect2 get_anchorable_rect() const { return Rect2(); }

	// --- Render state --------------------------------------------------------
	void set_modulate(const Color &p_modulate);
	Color get_modulate() const;
	virtual void set_self_modulate(const Color &p_self_modulate);
	Color get_self_modulate() const;
	Color get_modulate_in_tree() const;
	virtual void set_light_mask(int p_light_mask);
	int get_light_mask() const;
	virtual void set_z_index(int p_z);
	int get_z_index() const;
	void set_z_as_relative(bool p_enabled);
	bool is_z_relative() const;
	int get_effective_z_index() const;
	virtual void set_y_sort_enabled(bool p_enabled);
	virtual bool is_y_sort_enabled() const;
	void set_visibility_layer(uint32_t p_layer);
	uint32_t get_visibility_layer() const;
	void set_visibility_layer_bit(uint32_t p_layer, bool p_enable);
	bool get_visibility_layer_bit(uint32_t p_layer) const;
	virtual void set_texture_filter(TextureFilter p_filter);
	TextureFilter get_texture_filter() const;
	TextureFilter get_texture_filter_in_tree() const;
	virtual void set_texture_repeat(TextureRepeat p_repeat);
	TextureRepeat get_texture_repeat() const;
	TextureRepeat get_texture_repeat_in_tree() const;
	void set_clip_children_mode(ClipChildrenMode p_mode);
	ClipChildrenMode get_clip_children_mode() const;
	virtual void set_use_parent_material(bool p_use);
	bool get_use_parent_material() const;
	void set_instance_shader_parameter(const StringName &p_name, const Variant &p_value);
	Variant get_instance_shader_parameter(const StringName &p_name) const;
	PackedStringArray get_configuration_warnings() const override;

	// --- Drawing commands (only while the item redraws) ----------------------
	void draw_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_dashed_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width = -1.0, float p_dash = 2.0, bool p_aligned = true, bool p_antialiased = false);
	void draw_polyline(const PackedVector2Array &p_points, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_polyline_colors(const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void draw_multiline(const PackedVector2Array &p_points, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_multiline_colors(const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void draw_ellipse_arc(const Vector2 &p_center, float p_major, float p_minor, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_arc(const Vector2 &p_center, float p_radius, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled = true, float p_width = -1.0, bool p_antialiased = false);
	void draw_ellipse(const Vector2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_filled = true, float p_width = -1.0, bool p_antialiased = false);
	void draw_circle(const Vector2 &p_pos, float p_radius, const Color &p_color, bool p_filled = true, float p_width = -1.0, bool p_antialiased = false);
	void draw_primitive(const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_polygon(const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs = PackedVector2Array(), const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_colored_polygon(const PackedVector2Array &p_points, const Color &p_color, const PackedVector2Array &p_uvs = PackedVector2Array(), const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_texture(const Ref<Texture2D> &p_texture, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1));
	void draw_texture_rect(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, bool p_tile, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false);
	void draw_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true);
	void draw_msdf_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), double p_outline = 0.0, double p_pixel_range = 4.0, double p_scale = 1.0);
	void draw_lcd_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1));
	void draw_style_box(const Ref<StyleBox> &p_style_box, const Rect2 &p_rect);
	void draw_set_transform(const Vector2 &p_offset, float p_rot = 0.0, const Vector2 &p_scale = Vector2(1, 1));
	void draw_set_transform_matrix(const Transform2D &p_matrix);
	void draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset = 0.0);
	void draw_end_animation();
};

VX_ANCESTOR_BIT(CanvasItem, ANCESTOR_CANVAS_ITEM)
VARIANT_ENUM_CAST(CanvasItem::TextureFilter)
VARIANT_ENUM_CAST(CanvasItem::TextureRepeat)
VARIANT_ENUM_CAST(CanvasItem::ClipChildrenMode)
