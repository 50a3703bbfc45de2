#include "scene/main/node_guards.h"
#include "scene/main/viewport.h"

#include "core/math/math_funcs.h"

#include <cmath>
#include "core/object/class_db.h"

SubViewport::SubViewport() {
	RenderingServer::get_singleton()->viewport_set_size(get_viewport_rid(), get_size().x, get_size().y);
}

void SubViewport::_notification(int p_what) {
	NODE_MAIN_THREAD_GUARD;
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			RenderingServer::get_singleton()->viewport_set_active(get_viewport_rid(), true);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			RenderingServer::get_singleton()->viewport_set_active(get_viewport_rid(), false);
		} break;
	}
}

void SubViewport::_internal_set_size(const Vector2i &p_size, bool p_force) {
	(void)p_force;
	// A size from a scene file stays within what the renderer can allocate
	// when it says so.
	Vector2i new_size = p_size;
	const Vector2i max_size = RenderingServer::get_singleton()->get_maximum_viewport_size();
	if (max_size.x > 0 && max_size.y > 0) {
		new_size = new_size.min(max_size);
	}
	apply_size_change(new_size, get_size_2d_override_internal(), true);
}

void SubViewport::set_size(const Vector2i &p_size) {
	NODE_MAIN_THREAD_GUARD;
	_internal_set_size(p_size, false);
}

void SubViewport::set_size_force(const Vector2i &p_size) {
	NODE_MAIN_THREAD_GUARD;
	_internal_set_size(p_size, true);
}

Vector2i SubViewport::get_size() const {
	NODE_READ_THREAD_GUARD_V(Vector2i());
	return effective_size();
}

void SubViewport::set_size_2d_override(const Vector2i &p_size) {
	NODE_MAIN_THREAD_GUARD;
	apply_size_change(effective_size(), Vector2(p_size), true);
}

Vector2i SubViewport::get_size_2d_override() const {
	NODE_READ_THREAD_GUARD_V(Vector2i());
	const Vector2 override_size = get_size_2d_override_internal();
	return Vector2i(int32_t(std::floor(override_size.x + 0.5f)), int32_t(std::floor(override_size.y + 0.5f)));
}

void SubViewport::set_size_2d_override_stretch(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	if (p_enable == size_2d_override_stretch) {
		return;
	}
	size_2d_override_stretch = p_enable;
	apply_size_change(effective_size(), get_size_2d_override_internal(), true);
}

bool SubViewport::is_size_2d_override_stretch_enabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return size_2d_override_stretch;
}

void SubViewport::set_update_mode(UpdateMode p_mode) {
	NODE_MAIN_THREAD_GUARD;
	update_mode = p_mode;
	RenderingServer::get_singleton()->viewport_set_update_mode(get_viewport_rid(), RenderingServer::ViewportUpdateMode(p_mode));
}

SubViewport::UpdateMode SubViewport::get_update_mode() const {
	NODE_READ_THREAD_GUARD_V(UPDATE_DISABLED);
	return update_mode;
}

void SubViewport::set_clear_mode(ClearMode p_mode) {
	NODE_MAIN_THREAD_GUARD;
	clear_mode = p_mode;
	RenderingServer::get_singleton()->viewport_set_clear_mode(get_viewport_rid(), RenderingServer::ViewportClearMode(p_mode));
}

SubViewport::ClearMode SubViewport::get_clear_mode() const {
	NODE_READ_THREAD_GUARD_V(CLEAR_MODE_ALWAYS);
	return clear_mode;
}

int32_t SubViewport::get_window_id() const {
	NODE_READ_THREAD_GUARD_V(-1);
	return -1;
}

Transform2D SubViewport::get_screen_transform_internal(bool p_absolute_position) const {
	NODE_READ_THREAD_GUARD_V(Transform2D());
	(void)p_absolute_position;
	WARN_PRINT_ONCE("SubViewport is not a child of a SubViewportContainer. get_screen_transform doesn't return the actual screen position.");
	return get_final_transform();
}

Viewport *SubViewport::_get_embedding_root_viewport() {
	return this;
}

bool SubViewport::_is_attached_to_parent_viewport() {
	return false;
}

void SubViewport::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_size", "size"), &SubViewport::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &SubViewport::get_size);
	ClassDB::bind_method(D_METHOD("set_size_2d_override", "size"), &SubViewport::set_size_2d_override);
	ClassDB::bind_method(D_METHOD("get_size_2d_override"), &SubViewport::get_size_2d_override);
	ClassDB::bind_method(D_METHOD("set_size_2d_override_stretch", "enable"), &SubViewport::set_size_2d_override_stretch);
	ClassDB::bind_method(D_METHOD("is_size_2d_override_stretch_enabled"), &SubViewport::is_size_2d_override_stretch_enabled);
	ClassDB::bind_method(D_METHOD("set_update_mode", "mode"), &SubViewport::set_update_mode);
	ClassDB::bind_method(D_METHOD("get_update_mode"), &SubViewport::get_update_mode);
	ClassDB::bind_method(D_METHOD("set_clear_mode", "mode"), &SubViewport::set_clear_mode);
	ClassDB::bind_method(D_METHOD("get_clear_mode"), &SubViewport::get_clear_mode);

	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size_2d_override", PROPERTY_HINT_NONE, "suffix:px"), "set_size_2d_override", "get_size_2d_override");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "size_2d_override_stretch"), "set_size_2d_override_stretch", "is_size_2d_override_stretch_enabled");
	ClassDB::add_property_group(cls, "Render Target", "render_target_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "render_target_clear_mode", PROPERTY_HINT_ENUM, "Always,Never,Next Frame"), "set_clear_mode", "get_clear_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "render_target_update_mode", PROPERTY_HINT_ENUM, "Disabled,Once,When Visible,When Parent Visible,Always"), "set_update_mode", "get_update_mode");

	ClassDB::bind_integer_constant(cls, "ClearMode", "CLEAR_MODE_ALWAYS", CLEAR_MODE_ALWAYS);
	ClassDB::bind_integer_constant(cls, "ClearMode", "CLEAR_MODE_NEVER", CLEAR_MODE_NEVER);
	ClassDB::bind_integer_constant(cls, "ClearMode", "CLEAR_MODE_ONCE", CLEAR_MODE_ONCE);
	ClassDB::bind_integer_constant(cls, "UpdateMode", "UPDATE_DISABLED", UPDATE_DISABLED);
	ClassDB::bind_integer_constant(cls, "UpdateMode", "UPDATE_ONCE", UPDATE_ONCE);
	ClassDB::bind_integer_constant(cls, "UpdateMode", "UPDATE_WHEN_VISIBLE", UPDATE_WHEN_VISIBLE);
	ClassDB::bind_integer_constant(cls, "UpdateMode", "UPDATE_WHEN_PARENT_VISIBLE", UPDATE_WHEN_PARENT_VISIBLE);
	ClassDB::bind_integer_constant(cls, "UpdateMode", "UPDATE_ALWAYS", UPDATE_ALWAYS);
}
