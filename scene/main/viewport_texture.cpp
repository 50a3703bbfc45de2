#include "scene/main/viewport.h"

#include "core/math/math_funcs.h"

#include <cmath>
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

ViewportTexture::ViewportTexture() {
	set_local_to_scene(true);
}

ViewportTexture::~ViewportTexture() {
	if (viewport) {
		viewport->bound_textures.erase(this);
	}
}

void ViewportTexture::_err_print_viewport_not_set() const {
	if (!setup_pending && !needs_setup) {
		ERR_PRINT("Viewport Texture must be set to use it.");
	}
}

void ViewportTexture::reset_for_local_scene() {
	needs_setup = true;
	if (viewport) {
		viewport->bound_textures.erase(this);
		viewport = nullptr;
	}
}

void ViewportTexture::setup_local_to_scene() {
	if (!needs_setup || setup_pending) {
		return;
	}
	Node *loc_scene = get_local_scene();
	if (!loc_scene) {
		return;
	}
	if (viewport) {
		viewport->bound_textures.erase(this);
		viewport = nullptr;
	}
	if (loc_scene->is_node_ready()) {
		_setup_local_to_scene(loc_scene);
	} else {
		loc_scene->connect("ready", callable_mp(this, &ViewportTexture::_setup_local_to_scene).bind(loc_scene), Object::CONNECT_ONE_SHOT);
		setup_pending = true;
	}
}

void ViewportTexture::_setup_local_to_scene(Node *p_loc_scene) {
	setup_pending = false;
	Node *vpn = p_loc_scene->get_node_or_null(viewport_path);
	ERR_FAIL_NULL_MSG(vpn, "Path to node is invalid: '" + String(viewport_path) + "'.");
	Viewport *vp = Object::cast_to<Viewport>(vpn);
	ERR_FAIL_NULL_MSG(vp, "Path to node does not point to a viewport: '" + String(viewport_path) + "'.");
	viewport = vp;
	viewport->bound_textures.insert(this);
	needs_setup = false;
	emit_changed();
}

void ViewportTexture::set_viewport_path_in_scene(const NodePath &p_path) {
	if (viewport_path == p_path) {
		return;
	}
	viewport_path = p_path;
	reset_for_local_scene();
	if (get_local_scene() && !viewport_path.is_empty()) {
		setup_local_to_scene();
	} else {
		if (viewport_path.is_empty()) {
			needs_setup = false;
		}
		emit_changed();
	}
}

// The viewport's size as shown: a window's stretch scales it.
bool ViewportTexture::_shown_size(Vector2 &r_size) const {
	if (!viewport) {
		_err_print_viewport_not_set();
		return false;
	}
	r_size = Vector2(viewport->size);
	if (!viewport->_is_subviewport()) {
		r_size *= viewport->stretch_transform.get_scale();
	}
	return true;
}

int ViewportTexture::get_width() const {
	Vector2 shown;
	return _shown_size(shown) ? int(shown.x) : 0;
}

int ViewportTexture::get_height() const {
	Vector2 shown;
	return _shown_size(shown) ? int(shown.y) : 0;
}

Vector2 ViewportTexture::get_size() const {
	Vector2 shown;
	if (!_shown_size(shown)) {
		return Vector2();
	}
	return Vector2(std::ceil(shown.x), std::ceil(shown.y));
}

void ViewportTexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_viewport_path_in_scene", "path"), &ViewportTexture::set_viewport_path_in_scene);
	ClassDB::bind_method(D_METHOD("get_viewport_path_in_scene"), &ViewportTexture::get_viewport_path_in_scene);
	ClassDB::add_property(cls, PropertyInfo(Variant::NODE_PATH, "viewport_path", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "Viewport", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT), "set_viewport_path_in_scene", "get_viewport_path_in_scene");
}
