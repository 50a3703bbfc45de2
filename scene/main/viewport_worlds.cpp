// A viewport's 2D and 3D worlds, its current cameras and audio listeners.
#include "scene/main/node_guards.h"
#include "scene/main/viewport.h"

#include "core/object/callable_method_pointer.h"
#include "scene/main/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/world_2d.h"

void Viewport::set_world_2d(const Ref<World2D> &p_world_2d) {
	NODE_MAIN_THREAD_GUARD;
	if (world_2d == p_world_2d) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	if (is_inside_tree()) {
		rs->viewport_remove_canvas(viewport_rid, attached_canvas);
	}
	if (world_2d.is_valid()) {
		world_2d->remove_viewport(this);
	}
	if (p_world_2d.is_valid()) {
		const bool propagate = world_2d.is_valid() && is_inside_tree();
		world_2d = p_world_2d;
		if (propagate) {
			_broadcast_world_2d_change(this);
		}
	} else {
		WARN_PRINT("Invalid world_2d");
		world_2d = Ref<World2D>(memnew(World2D));
	}
	world_2d->add_viewport(this);
	_notify_listener_change_2d();
	if (is_inside_tree()) {
		attached_canvas = find_world_2d()->get_canvas();
		rs->viewport_attach_canvas(viewport_rid, attached_canvas);
	}
}

Ref<World2D> Viewport::get_world_2d() const {
	NODE_READ_THREAD_GUARD_V(Ref<World2D>());
	return world_2d;
}

Ref<World2D> Viewport::find_world_2d() const {
	NODE_READ_THREAD_GUARD_V(Ref<World2D>());
	if (world_2d.is_valid()) {
		return world_2d;
	}
	if (parent_viewport) {
		return parent_viewport->find_world_2d();
	}
	return Ref<World2D>();
}

void Viewport::_broadcast_world_2d_change(Node *p_node) {
	if (p_node != this) {
		if (Viewport *nested = Object::cast_to<Viewport>(p_node)) {
			if (nested->world_2d.is_valid()) {
				return;
			}
		}
		if (CanvasItem *item = Object::cast_to<CanvasItem>(p_node)) {
			item->notification(CanvasItem::NOTIFICATION_WORLD_2D_CHANGED);
		}
	}
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_broadcast_world_2d_change(p_node->get_child(i, true));
	}
}

// A nested viewport with a 3D world of its own keeps it; 3D nodes hear of the
// change once their class is part of the build.
void Viewport::_broadcast_world_3d_walk(Node *p_node, bool p_entry) {
	if (p_node != this) {
		if (!p_node->is_inside_tree()) {
			return;
		}
		if (Viewport *nested = Object::cast_to<Viewport>(p_node)) {
			if (nested->world_3d.is_valid() || nested->own_world_3d.is_valid()) {
				return;
			}
		}
	}
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_broadcast_world_3d_walk(p_node->get_child(i, true), p_entry);
	}
}

void Viewport::_broadcast_world_3d_entry(Node *p_node) {
	_broadcast_world_3d_walk(p_node, true);
}

void Viewport::_broadcast_world_3d_exit(Node *p_node) {
	_broadcast_world_3d_walk(p_node, false);
}

void Viewport::_set_3d_scenario_to_server() {
	const Ref<World3D> world = find_world_3d();
	RenderingServer::get_singleton()->viewport_set_scenario(viewport_rid, world.is_valid() ? world->get_scenario() : RID());
}

void Viewport::set_world_3d(const Ref<World3D> &p_world_3d) {
	NODE_MAIN_THREAD_GUARD;
	if (world_3d == p_world_3d) {
		return;
	}
	if (is_inside_tree()) {
		_broadcast_world_3d_exit(this);
	}
	if (own_world_3d.is_valid() && world_3d.is_valid()) {
		world_3d->disconnect_changed(callable_mp(this, &Viewport::_own_world_3d_changed));
	}
	world_3d = p_world_3d;
	if (own_world_3d.is_valid()) {
		if (world_3d.is_valid()) {
			own_world_3d = world_3d->duplicate();
			world_3d->connect_changed(callable_mp(this, &Viewport::_own_world_3d_changed));
		} else {
			own_world_3d = Ref<World3D>(memnew(World3D));
		}
	}
	if (is_inside_tree()) {
		_broadcast_world_3d_entry(this);
		_set_3d_scenario_to_server();
	}
	_notify_listener_change_3d();
}

Ref<World3D> Viewport::get_world_3d() const {
	NODE_READ_THREAD_GUARD_V(Ref<World3D>());
	return world_3d;
}

Ref<World3D> Viewport::find_world_3d() const {
	NODE_READ_THREAD_GUARD_V(Ref<World3D>());
	if (own_world_3d.is_valid()) {
		return own_world_3d;
	}
	if (world_3d.is_valid()) {
		return world_3d;
	}
	if (parent_viewport) {
		return parent_viewport->find_world_3d();
	}
	return Ref<World3D>();
}

void Viewport::set_use_own_world_3d(bool p_use_own_world_3d) {
	NODE_MAIN_THREAD_GUARD;
	if (p_use_own_world_3d == own_world_3d.is_valid()) {
		return;
	}
	if (is_inside_tree()) {
		_broadcast_world_3d_exit(this);
	}
	if (p_use_own_world_3d) {
		if (world_3d.is_valid()) {
			own_world_3d = world_3d->duplicate();
			world_3d->connect_changed(callable_mp(this, &Viewport::_own_world_3d_changed));
		} else {
			own_world_3d = Ref<World3D>(memnew(World3D));
		}
	} else {
		own_world_3d = Ref<World3D>();
		if (world_3d.is_valid()) {
			world_3d->disconnect_changed(callable_mp(this, &Viewport::_own_world_3d_changed));
		}
	}
	if (is_inside_tree()) {
		_broadcast_world_3d_entry(this);
		_set_3d_scenario_to_server();
	}
	_notify_listener_change_3d();
}

bool Viewport::is_using_own_world_3d() const {
	NODE_READ_THREAD_GUARD_V(false);
	return own_world_3d.is_valid();
}

void Viewport::_own_world_3d_changed() {
	ERR_FAIL_COND(world_3d.is_null());
	ERR_FAIL_COND(own_world_3d.is_null());
	if (is_inside_tree()) {
		_broadcast_world_3d_exit(this);
	}
	own_world_3d = world_3d->duplicate();
	if (is_inside_tree()) {
		_broadcast_world_3d_entry(this);
		_set_3d_scenario_to_server();
	}
	_notify_listener_change_3d();
}

void Viewport::set_as_audio_listener_2d(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	if (p_enable == audio_listener_2d_enabled) {
		return;
	}
	audio_listener_2d_enabled = p_enable;
	_notify_listener_change_2d();
}

bool Viewport::is_audio_listener_2d() const {
	NODE_READ_THREAD_GUARD_V(false);
	return audio_listener_2d_enabled;
}

void Viewport::set_as_audio_listener_3d(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	if (p_enable == audio_listener_3d_enabled) {
		return;
	}
	audio_listener_3d_enabled = p_enable;
	_notify_listener_change_3d();
}

bool Viewport::is_audio_listener_3d() const {
	NODE_READ_THREAD_GUARD_V(false);
	return audio_listener_3d_enabled;
}

void Viewport::set_disable_3d(bool p_disable) {
	NODE_MAIN_THREAD_GUARD;
	disable_3d = p_disable;
	RenderingServer::get_singleton()->viewport_set_disable_3d(viewport_rid, disable_3d);
}

bool Viewport::is_3d_disabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return disable_3d;
}

void Viewport::set_use_xr(bool p_use_xr) {
	NODE_MAIN_THREAD_GUARD;
	if (use_xr == p_use_xr) {
		return;
	}
	use_xr = p_use_xr;
	RenderingServer *rs = RenderingServer::get_singleton();
	rs->viewport_set_use_xr(viewport_rid, use_xr);
	if (!use_xr) {
		if (target_allocated) {
			rs->viewport_set_size(viewport_rid, size.x, size.y);
		} else {
			rs->viewport_set_size(viewport_rid, 0, 0);
		}
	}
}

bool Viewport::is_using_xr() const {
	NODE_READ_THREAD_GUARD_V(false);
	return use_xr;
}

Vector2 Viewport::get_camera_coords(const Vector2 &p_viewport_coords) const {
	NODE_READ_THREAD_GUARD_V(Vector2());
	return (stretch_transform * global_canvas_transform).xform(p_viewport_coords);
}

Vector2 Viewport::get_camera_rect_size() const {
	NODE_READ_THREAD_GUARD_V(Vector2());
	return Vector2(size);
}

Camera2D *Viewport::get_camera_2d() const {
	NODE_READ_THREAD_GUARD_V(nullptr);
	return camera_2d;
}

Camera3D *Viewport::get_camera_3d() const {
	NODE_READ_THREAD_GUARD_V(nullptr);
	return camera_3d;
}

bool Viewport::_register_camera_3d(Camera3D *p_camera) {
	cameras_3d.insert(p_camera);
	return cameras_3d.size() == 1;
}

void Viewport::_unregister_camera_3d(Camera3D *p_camera) {
	cameras_3d.erase(p_camera);
	if (camera_3d == p_camera) {
		camera_3d = nullptr;
		RenderingServer::get_singleton()->viewport_attach_camera(viewport_rid, RID());
	}
}

bool Viewport::_register_listener_3d(Node *p_listener) {
	listeners_3d.insert(p_listener);
	return listeners_3d.size() == 1;
}

void Viewport::_unregister_listener_3d(Node *p_listener) {
	listeners_3d.erase(p_listener);
	if (current_listener_3d == p_listener) {
		current_listener_3d = nullptr;
	}
}

void Viewport::_make_listener_3d_current(Node *p_listener) {
	if (current_listener_3d == p_listener) {
		return;
	}
	current_listener_3d = p_listener;
	_notify_listener_change_3d();
}

void Viewport::_release_listener_2d(Node *p_listener) {
	if (current_listener_2d == p_listener) {
		current_listener_2d = nullptr;
	}
}

bool Viewport::is_camera_2d_override_enabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return camera_2d_override.is_enabled();
}

bool Viewport::is_camera_3d_override_enabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return camera_3d_override.is_enabled();
}
