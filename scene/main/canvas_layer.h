// CanvasLayer: gives the part of the tree below it a 2D canvas of its own,
// attached to a viewport while inside the tree and drawn in the order of the
// layer number, then of the node's position among its siblings. The layer
// has its own transform; in follow mode its canvas also follows the
// viewport's world canvas, scaled.
//
// Ownership: the layer owns its rendering-server canvas for its whole life.
// Main thread only.
#pragma once

#include "core/math/transform_2d.h"
#include "scene/main/node.h"

class Viewport;

class CanvasLayer : public Node {
	VXCLASS(CanvasLayer, Node);

	bool transform_parts_dirty = false;
	Vector2 offset;
	Vector2 scale = Vector2(1, 1);
	real_t rotation = 0;
	int32_t layer = 1;
	Transform2D transform;
	RID canvas;
	ObjectID custom_viewport_id;
	Viewport *custom_viewport = nullptr;
	RID viewport_rid;
	Viewport *attached_viewport = nullptr;
	int32_t sort_index = 0;
	bool visible = true;
	bool follow_viewport = false;
	float follow_viewport_scale = 1.0f;

	int _get_sub_layer_index() const;
	void _split_transform();
	void _rebuild_transform();
	void _send_canvas_transform();
	void _update_follow_viewport(bool p_force_exit = false);
	// Attaches to the custom viewport when still alive, else the tree's.
	void _attach();
	void _detach_canvas();
	Callable _child_order_callable(Viewport *p_viewport) const;

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	void set_layer(int p_layer);
	int get_layer() const { return layer; }
	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	void set_transform(const Transform2D &p_transform);
	Transform2D get_transform() const { return transform; }
	Transform2D get_final_transform() const;
	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;
	void set_rotation(real_t p_radians);
	real_t get_rotation() const;
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const;
	void set_follow_viewport(bool p_enable);
	bool is_following_viewport() const { return follow_viewport; }
	void set_follow_viewport_scale(float p_ratio);
	float get_follow_viewport_scale() const { return follow_viewport_scale; }
	void set_custom_viewport(Node *p_viewport);
	Node *get_custom_viewport() const;
	RID get_canvas() const { return canvas; }

	Vector2 get_viewport_size() const;
	// Re-sends the stacking; run by the viewport's pass over dirty parents.
	void update_draw_order();
	int get_canvas_sort_index() { return sort_index++; }
	void reset_canvas_sort_index() { sort_index = 0; }
	RID get_attached_viewport_rid() const { return viewport_rid; }

	CanvasLayer();
	~CanvasLayer() override;
};
