// Stands in for scene/main's Window until the window classes are built: the
// concrete viewport the scene tree makes its root, with the properties and
// signals the tree sets and connects. Registered under the real class name
// so the tree finds it by name.
#pragma once

#include "core/object/class_db.h"
#include "scene/main/viewport.h"

class Window : public Viewport {
	VXCLASS(Window, Viewport);

	Vector2i min_size;
	String title;

protected:
	static void _bind_methods() {
		const StringName cls = get_class_static();
		ClassDB::bind_method(D_METHOD("set_min_size", "size"), &Window::set_min_size);
		ClassDB::bind_method(D_METHOD("get_min_size"), &Window::get_min_size);
		ClassDB::bind_method(D_METHOD("set_title", "title"), &Window::set_title);
		ClassDB::bind_method(D_METHOD("get_title"), &Window::get_title);
		ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "min_size"), "set_min_size", "get_min_size");
		ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "title"), "set_title", "get_title");
		ClassDB::add_signal(cls, MethodInfo("close_requested"));
		ClassDB::add_signal(cls, MethodInfo("go_back_requested"));
		ClassDB::add_signal(cls, MethodInfo("focus_entered"));
	}

public:
	void set_min_size(const Vector2i &p_size) { min_size = p_size; }
	Vector2i get_min_size() const { return min_size; }
	void set_title(const String &p_title) { title = p_title; }
	String get_title() const { return title; }
	int32_t get_window_id() const override { return 0; }
};
