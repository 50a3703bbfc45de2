// Provisional viewport: the part of the viewport interface that windows and
// canvas items call, until the viewport classes land (they replace this
// file). A viewport owns a rendering-server viewport and a 2D world; the
// embedding and input entries only keep state.
#pragma once

#include "core/input/input_event.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/templates/hash_set.h"
#include "scene/main/node.h"
#include "scene/resources/world_2d.h"
#include "servers/rendering/rendering_server.h"

class Window;

class Viewport : public Node {
	VXCLASS(Viewport, Node);

	RID viewport;
	Ref<World2D> world_2d;
	int canvas_sort_index = 0;
	bool embed_subwindows = false;
	Transform2D canvas_transform;
	Transform2D global_canvas_transform;
	Transform2D stretch_transform;
	Vector2i render_size;
	Vector2 size_2d_override;
	float oversampling_override = 0.0f;
	bool transparent_background = false;

public:
	Viewport() {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			viewport = rs->viewport_create();
		}
		world_2d.instantiate();
	}
	~Viewport() override {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->free(viewport);
		}
	}

	LocalVector<Window *> sub_windows;
	LocalVector<Node *> dirty_canvas_parents;
	LocalVector<Ref<InputEvent>> pushed_input;

	virtual void _mouse_left_viewport() {}
	virtual bool _accepts_input_events() const { return true; }
	virtual Transform2D get_final_transform() const { return stretch_transform * global_canvas_transform; }
	virtual int32_t get_window_id() const = 0;
	virtual Transform2D get_popup_base_transform() const { return Transform2D(); }

	RID get_viewport_rid() const { return viewport; }
	Rect2 get_visible_rect() const { return Rect2(Vector2(), size_2d_override != Vector2() ? size_2d_override : Vector2(render_size)); }
	Transform2D get_canvas_transform() const { return canvas_transform; }
	void set_canvas_transform(const Transform2D &p_transform) { canvas_transform = p_transform; }
	Transform2D get_global_canvas_transform() const { return global_canvas_transform; }
	Transform2D get_stretch_transform() const { return stretch_transform; }
	Ref<World2D> find_world_2d() const { return world_2d; }
	Vector2 get_mouse_position() const { return Vector2(); }
	void set_oversampling_override(float p_oversampling) { oversampling_override = p_oversampling; }
	float get_oversampling() const { return 1.0f; }
	void set_transparent_background(bool p_enable) { transparent_background = p_enable; }
	bool has_transparent_background() const { return transparent_background; }

	void canvas_parent_mark_dirty(Node *p_node) { dirty_canvas_parents.push_back(p_node); }
	void gui_reset_canvas_sort_index() { canvas_sort_index = 0; }
	int gui_get_canvas_sort_index() { return canvas_sort_index++; }

	void set_embedding_subwindows(bool p_embed) { embed_subwindows = p_embed; }
	bool is_embedding_subwindows() const { return embed_subwindows; }
	void _sub_window_register(Window *p_window) { sub_windows.push_back(p_window); }
	void _sub_window_remove(Window *p_window) { sub_windows.erase(p_window); }
	void _sub_window_update(Window *) {}
	void _sub_window_grab_focus(Window *) {}

	void push_input(const Ref<InputEvent> &p_event, bool = false) { pushed_input.push_back(p_event); }
	void _push_text_input(const String &) {}
	void _update_render_size(const Vector2i &p_size, const Vector2 &p_size_2d_override, bool) {
		render_size = p_size;
		size_2d_override = p_size_2d_override;
	}
	Vector2i get_render_size() const { return render_size; }
	Vector2 get_size_2d_override() const { return size_2d_override; }
};
