#include "scene/main/canvas_layer.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "scene/main/canvas_item.h"
#include "scene/main/viewport.h"
#include "scene/resources/world_2d.h"

#include <cmath>
#include <limits>

CanvasLayer::CanvasLayer() {
	canvas = RenderingServer::get_singleton()->canvas_create();
}

CanvasLayer::~CanvasLayer() {
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer::get_singleton()->free(canvas);
}

int CanvasLayer::_get_sub_layer_index() const {
	return get_parent() ? get_index(true) : 0;
}

Callable CanvasLayer::_child_order_callable(Viewport *p_viewport) const {
	return callable_mp(p_viewport, &Viewport::canvas_parent_mark_dirty).bind(get_parent());
}

void CanvasLayer::_attach() {
	Viewport *custom = ObjectDB::get_instance(custom_viewport_id) ? custom_viewport : nullptr;
	attached_viewport = custom ? custom : get_viewport();
	Viewport *vp = attached_viewport;
	ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
	vp->_canvas_layer_add(this);
	viewport_rid = vp->get_viewport_rid();
	RenderingServer *rs = RenderingServer::get_singleton();
	rs->viewport_attach_canvas(viewport_rid, canvas);
	rs->viewport_set_canvas_transform(viewport_rid, canvas, transform);
}

void CanvasLayer::_detach_canvas() {
	attached_viewport->_canvas_layer_remove(this);
	RenderingServer::get_singleton()->viewport_remove_canvas(viewport_rid, canvas);
	viewport_rid = RID();
}

void CanvasLayer::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			_attach();
			if (!attached_viewport) {
				return;
			}
			_update_follow_viewport();
			if (Node *parent = get_parent()) {
				parent->connect("child_order_changed", _child_order_callable(attached_viewport), CONNECT_REFERENCE_COUNTED);
				attached_viewport->canvas_parent_mark_dirty(parent);
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			Viewport *vp = attached_viewport;
			ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
			if (Node *parent = get_parent()) {
				parent->disconnect("child_order_changed", _child_order_callable(attached_viewport));
			}
			_detach_canvas();
			_update_follow_viewport(true);
		} break;
	}
}

void CanvasLayer::update_draw_order() {
	if (is_inside_tree()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport_rid, canvas, layer, _get_sub_layer_index());
	}
}

void CanvasLayer::set_layer(int p_layer) {
	layer = p_layer;
	if (viewport_rid.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport_rid, canvas, layer, _get_sub_layer_index());
		attached_viewport->gui_set_root_order_dirty();
	}
}

void CanvasLayer::set_visible(bool p_visible) {
	if (p_visible == visible) {
		return;
	}
	visible = p_visible;
	emit_signal("visibility_changed");
	for (int i = 0; i < get_child_count(true); i++) {
		if (CanvasItem *item = Object::cast_to<CanvasItem>(get_child(i, true))) {
			RenderingServer::get_singleton()->canvas_item_set_visible(item->get_canvas_item(), visible && item->is_visible());
			item->_parent_visibility_changed(visible);
		}
	}
}

void CanvasLayer::_send_canvas_transform() {
	if (viewport_rid.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport_rid, canvas, transform);
	}
}

void CanvasLayer::set_transform(const Transform2D &p_transform) {
	transform = p_transform;
	transform_parts_dirty = true;
	_send_canvas_transform();
}

void CanvasLayer::_split_transform() {
	if (!transform_parts_dirty) {
		return;
	}
	offset = transform.get_origin();
	rotation = transform.get_rotation();
	scale = transform.get_scale();
	transform_parts_dirty = false;
}

void CanvasLayer::_rebuild_transform() {
	transform.columns[0] = Vector2(std::cos(rotation) * scale.x, std::sin(rotation) * scale.x);
	transform.columns[1] = Vector2(-std::sin(rotation) * scale.y, std::cos(rotation) * scale.y);
	transform.columns[2] = offset;
	_send_canvas_transform();
}

void CanvasLayer::set_offset(const Vector2 &p_offset) {
	_split_transform();
	offset = p_offset;
	_rebuild_transform();
}

Vector2 CanvasLayer::get_offset() const {
	const_cast<CanvasLayer *>(this)->_split_transform();
	return offset;
}

void CanvasLayer::set_rotation(real_t p_radians) {
	_split_transform();
	rotation = p_radians;
	_rebuild_transform();
}

real_t CanvasLayer::get_rotation() const {
	const_cast<CanvasLayer *>(this)->_split_transform();
	return rotation;
}

void CanvasLayer::set_scale(const Vector2 &p_scale) {
	_split_transform();
	scale = p_scale;
	_rebuild_transform();
}

Vector2 CanvasLayer::get_scale() const {
	const_cast<CanvasLayer *>(this)->_split_transform();
	return scale;
}

Transform2D CanvasLayer::get_final_transform() const {
	if (!follow_viewport) {
		return transform;
	}
	Transform2D follow;
	follow.scale(Vector2(follow_viewport_scale, follow_viewport_scale));
	if (attached_viewport) {
		follow = attached_viewport->get_canvas_transform() * follow;
	}
	return follow * transform;
}

void CanvasLayer::_update_follow_viewport(bool p_force_exit) {
	if (!is_inside_tree()) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	if (p_force_exit || !follow_viewport || !attached_viewport) {
		rs->canvas_set_parent(canvas, RID(), 1.0);
	} else {
		rs->canvas_set_parent(canvas, attached_viewport->get_world_2d()->get_canvas(), follow_viewport_scale);
	}
}

void CanvasLayer::set_follow_viewport(bool p_enable) {
	if (p_enable == follow_viewport) {
		return;
	}
	follow_viewport = p_enable;
	_update_follow_viewport();
}

void CanvasLayer::set_follow_viewport_scale(float p_ratio) {
	follow_viewport_scale = p_ratio;
	_update_follow_viewport();
}

void CanvasLayer::set_custom_viewport(Node *p_viewport) {
	ERR_FAIL_NULL_MSG(p_viewport, "Cannot set viewport to nullptr.");
	Viewport *old_viewport = attached_viewport;
	if (is_inside_tree()) {
		_detach_canvas();
	}
	custom_viewport = Object::cast_to<Viewport>(p_viewport);
	custom_viewport_id = custom_viewport ? custom_viewport->get_instance_id() : ObjectID();
	if (!is_inside_tree()) {
		return;
	}
	_attach();
	RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport_rid, canvas, layer, _get_sub_layer_index());
	// The parent's child-order connection moves with the canvas, so that
	// leaving the tree disconnects what was connected.
	Node *parent = get_parent();
	if (parent && old_viewport && old_viewport != attached_viewport) {
		parent->disconnect("child_order_changed", _child_order_callable(old_viewport));
		parent->connect("child_order_changed", _child_order_callable(attached_viewport), CONNECT_REFERENCE_COUNTED);
	}
}

Node *CanvasLayer::get_custom_viewport() const {
	return custom_viewport;
}

Vector2 CanvasLayer::get_viewport_size() const {
	if (!is_inside_tree()) {
		return Vector2(1, 1);
	}
	Viewport *vp = attached_viewport;
	ERR_FAIL_NULL_V_MSG(vp, Vector2(1, 1), "Viewport is not initialized.");
	return vp->get_visible_rect().size;
}

void CanvasLayer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_layer", "layer"), &CanvasLayer::set_layer);
	ClassDB::bind_method(D_METHOD("get_layer"), &CanvasLayer::get_layer);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &CanvasLayer::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &CanvasLayer::is_visible);
	ClassDB::bind_method(D_METHOD("show"), &CanvasLayer::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasLayer::hide);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &CanvasLayer::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &CanvasLayer::get_transform);
	ClassDB::bind_method(D_METHOD("get_final_transform"), &CanvasLayer::get_final_transform);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &CanvasLayer::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &CanvasLayer::get_offset);
	ClassDB::bind_method(D_METHOD("set_rotation", "radians"), &CanvasLayer::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &CanvasLayer::get_rotation);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &CanvasLayer::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &CanvasLayer::get_scale);
	ClassDB::bind_method(D_METHOD("set_follow_viewport", "enable"), &CanvasLayer::set_follow_viewport);
	ClassDB::bind_method(D_METHOD("is_following_viewport"), &CanvasLayer::is_following_viewport);
	ClassDB::bind_method(D_METHOD("set_follow_viewport_scale", "scale"), &CanvasLayer::set_follow_viewport_scale);
	ClassDB::bind_method(D_METHOD("get_follow_viewport_scale"), &CanvasLayer::get_follow_viewport_scale);
	ClassDB::bind_method(D_METHOD("set_custom_viewport", "viewport"), &CanvasLayer::set_custom_viewport);
	ClassDB::bind_method(D_METHOD("get_custom_viewport"), &CanvasLayer::get_custom_viewport);
	ClassDB::bind_method(D_METHOD("get_canvas"), &CanvasLayer::get_canvas);

	ClassDB::add_property_group(cls, "Layer", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "layer", PROPERTY_HINT_RANGE, itos(std::numeric_limits<int32_t>::min()) + "," + itos(std::numeric_limits<int32_t>::max()) + ",1"), "set_layer", "get_layer");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ClassDB::add_property_group(cls, "Transform", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "offset", PROPERTY_HINT_NONE, "suffix:px"), "set_offset", "get_offset");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "rotation", PROPERTY_HINT_RANGE, "-1080,1080,0.1,or_less,or_greater,radians_as_degrees"), "set_rotation", "get_rotation");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "scale", PROPERTY_HINT_LINK), "set_scale", "get_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "transform", PROPERTY_HINT_NONE, "suffix:px"), "set_transform", "get_transform");
	ClassDB::add_property_group(cls, "", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "custom_viewport", PROPERTY_HINT_RESOURCE_TYPE, "Viewport", PROPERTY_USAGE_NONE), "set_custom_viewport", "get_custom_viewport");
	ClassDB::add_property_group(cls, "Follow Viewport", "follow_viewport");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "follow_viewport_enabled", PROPERTY_HINT_GROUP_ENABLE), "set_follow_viewport", "is_following_viewport");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "follow_viewport_scale", PROPERTY_HINT_RANGE, "0.001,1000,0.001,or_greater,or_less"), "set_follow_viewport_scale", "get_follow_viewport_scale");

	ClassDB::add_signal(cls, MethodInfo("visibility_changed"));
}
