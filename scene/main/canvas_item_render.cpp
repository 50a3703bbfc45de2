// CanvasItem render state: modulation, z order, y sorting, light and
// visibility masks, the inherited texture filter and repeat, clipping of the
// children and the instance shader parameters.
#include "scene/main/canvas_item.h"

#include "scene/main/node_guards_internal.h"

namespace {
const char *const INSTANCE_PARAMETER_PREFIX = "instance_shader_parameters/";

bool same_color(const Color &p_a, const Color &p_b) {
	// NaN never compares equal, so a NaN component is always stored.
	return p_a.r == p_b.r && p_a.g == p_b.g && p_a.b == p_b.b && p_a.a == p_b.a;
}
} // namespace

void CanvasItem::set_modulate(const Color &p_modulate) {
	NODE_CALLER_GUARD("set_modulate", );
	if (same_color(modulate, p_modulate)) {
		return;
	}
	modulate = p_modulate;
	RenderingServer::get_singleton()->canvas_item_set_modulate(canvas_item, modulate);
}

Color CanvasItem::get_modulate() const {
	NODE_READ_GUARD("get_modulate", Color());
	return modulate;
}

void CanvasItem::set_self_modulate(const Color &p_self_modulate) {
	NODE_CALLER_GUARD("set_self_modulate", );
	if (same_color(self_modulate, p_self_modulate)) {
		return;
	}
	self_modulate = p_self_modulate;
	RenderingServer::get_singleton()->canvas_item_set_self_modulate(canvas_item, self_modulate);
}

Color CanvasItem::get_self_modulate() const {
	NODE_READ_GUARD("get_self_modulate", Color());
	return self_modulate;
}

Color CanvasItem::get_modulate_in_tree() const {
	NODE_READ_GUARD("get_modulate_in_tree", Color());
	Color final_modulate = modulate;
	for (const CanvasItem *p = get_parent_item(); p; p = p->get_parent_item()) {
		const Color m = p->get_modulate();
		final_modulate = Color(final_modulate.r * m.r, final_modulate.g * m.g, final_modulate.b * m.b, final_modulate.a * m.a);
	}
	return final_modulate;
}

void CanvasItem::set_light_mask(int p_light_mask) {
	NODE_CALLER_GUARD("set_light_mask", );
	if (light_mask == p_light_mask) {
		return;
	}
	light_mask = p_light_mask;
	RenderingServer::get_singleton()->canvas_item_set_light_mask(canvas_item, p_light_mask);
}

int CanvasItem::get_light_mask() const {
	NODE_READ_GUARD("get_light_mask", 0);
	return light_mask;
}

void CanvasItem::set_z_index(int p_z) {
	NODE_CALLER_GUARD("set_z_index", );
	ERR_FAIL_COND(p_z < RenderingServer::CANVAS_ITEM_Z_MIN);
	ERR_FAIL_COND(p_z > RenderingServer::CANVAS_ITEM_Z_MAX);
	z_index = p_z;
	RenderingServer::get_singleton()->canvas_item_set_z_index(canvas_item, z_index);
	update_configuration_warnings();
}

int CanvasItem::get_z_index() const {
	NODE_READ_GUARD("get_z_index", 0);
	return z_index;
}

void CanvasItem::set_z_as_relative(bool p_enabled) {
	NODE_CALLER_GUARD("set_z_as_relative", );
	if (z_as_relative == p_enabled) {
		return;
	}
	z_as_relative = p_enabled;
	RenderingServer::get_singleton()->canvas_item_set_z_as_relative_to_parent(canvas_item, p_enabled);
}

bool CanvasItem::is_z_relative() const {
	NODE_READ_GUARD("is_z_relative", false);
	return z_as_relative;
}

int CanvasItem::get_effective_z_index() const {
	NODE_READ_GUARD("get_effective_z_index", 0);
	int effective = z_index;
	if (z_as_relative) {
		if (const CanvasItem *p = get_parent_item()) {
			effective += p->get_effective_z_index();
		}
	}
	return effective;
}

void CanvasItem::set_y_sort_enabled(bool p_enabled) {
	NODE_CALLER_GUARD("set_y_sort_enabled", );
	y_sort_enabled = p_enabled;
	RenderingServer::get_singleton()->canvas_item_set_sort_children_by_y(canvas_item, y_sort_enabled);
}

bool CanvasItem::is_y_sort_enabled() const {
	NODE_READ_GUARD("is_y_sort_enabled", false);
	return y_sort_enabled;
}

void CanvasItem::set_visibility_layer(uint32_t p_layer) {
	NODE_CALLER_GUARD("set_visibility_layer", );
	visibility_layer = p_layer;
	RenderingServer::get_singleton()->canvas_item_set_visibility_layer(canvas_item, p_layer);
}

uint32_t CanvasItem::get_visibility_layer() const {
	NODE_READ_GUARD("get_visibility_layer", 0);
	return visibility_layer;
}

void CanvasItem::set_visibility_layer_bit(uint32_t p_visibility_layer, bool p_enable) {
	NODE_CALLER_GUARD("set_visibility_layer_bit", );
	ERR_FAIL_UNSIGNED_INDEX(p_visibility_layer, 32u);
	if (p_enable) {
		set_visibility_layer(visibility_layer | (1u << p_visibility_layer));
	} else {
		set_visibility_layer(visibility_layer & ~(1u << p_visibility_layer));
	}
}

bool CanvasItem::get_visibility_layer_bit(uint32_t p_visibility_layer) const {
	NODE_READ_GUARD("get_visibility_layer_bit", false);
	ERR_FAIL_UNSIGNED_INDEX_V(p_visibility_layer, 32u, false);
	return (visibility_layer & (1u << p_visibility_layer)) != 0;
}

// --- Texture filter and repeat ----------------------------------------------

void CanvasItem::_resolve_texture_filter() {
	if (!is_inside_tree()) {
		return;
	}
	if (texture_filter != TEXTURE_FILTER_PARENT_NODE) {
		resolved_texture_filter = RenderingServer::CanvasItemTextureFilter(texture_filter);
	} else if (const CanvasItem *p = get_parent_item()) {
		resolved_texture_filter = p->resolved_texture_filter;
	} else {
		resolved_texture_filter = RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT;
	}
}

void CanvasItem::_resolve_texture_repeat() {
	if (!is_inside_tree()) {
		return;
	}
	if (texture_repeat != TEXTURE_REPEAT_PARENT_NODE) {
		resolved_texture_repeat = RenderingServer::CanvasItemTextureRepeat(texture_repeat);
	} else if (const CanvasItem *p = get_parent_item()) {
		resolved_texture_repeat = p->resolved_texture_repeat;
	} else {
		resolved_texture_repeat = RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT;
	}
}

void CanvasItem::_texture_filter_changed(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	_resolve_texture_filter();
	_apply_texture_filter(resolved_texture_filter);
	if (p_propagate) {
		for (uint32_t i = 0; i < child_items.size(); i++) {
			CanvasItem *child = child_items[i];
			if (!child->top_level && child->texture_filter == TEXTURE_FILTER_PARENT_NODE) {
				child->_texture_filter_changed(true);
			}
		}
	}
}

void CanvasItem::_texture_repeat_changed(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	_resolve_texture_repeat();
	_apply_texture_repeat(resolved_texture_repeat);
	if (p_propagate) {
		for (uint32_t i = 0; i < child_items.size(); i++) {
			CanvasItem *child = child_items[i];
			if (!child->top_level && child->texture_repeat == TEXTURE_REPEAT_PARENT_NODE) {
				child->_texture_repeat_changed(true);
			}
		}
	}
}

void CanvasItem::_apply_texture_filter(RenderingServer::CanvasItemTextureFilter p_filter) {
	RenderingServer::get_singleton()->canvas_item_set_default_texture_filter(canvas_item, p_filter);
	queue_redraw();
}

void CanvasItem::_apply_texture_repeat(RenderingServer::CanvasItemTextureRepeat p_repeat) {
	RenderingServer::get_singleton()->canvas_item_set_default_texture_repeat(canvas_item, p_repeat);
	queue_redraw();
}

void CanvasItem::set_texture_filter(TextureFilter p_filter) {
	NODE_MAIN_GUARD("set_texture_filter", );
	ERR_FAIL_INDEX(int(p_filter), int(TEXTURE_FILTER_MAX));
	if (texture_filter == p_filter) {
		return;
	}
	texture_filter = p_filter;
	_texture_filter_changed(true);
	notify_property_list_changed();
}

CanvasItem::TextureFilter CanvasItem::get_texture_filter() const {
	NODE_READ_GUARD("get_texture_filter", TEXTURE_FILTER_NEAREST);
	return texture_filter;
}

CanvasItem::TextureFilter CanvasItem::get_texture_filter_in_tree() const {
	NODE_READ_GUARD("get_texture_filter_in_tree", TEXTURE_FILTER_NEAREST);
	const_cast<CanvasItem *>(this)->_resolve_texture_filter();
	return TextureFilter(resolved_texture_filter);
}

void CanvasItem::set_texture_repeat(TextureRepeat p_repeat) {
	NODE_MAIN_GUARD("set_texture_repeat", );
	ERR_FAIL_INDEX(int(p_repeat), int(TEXTURE_REPEAT_MAX));
	if (texture_repeat == p_repeat) {
		return;
	}
	texture_repeat = p_repeat;
	_texture_repeat_changed(true);
	notify_property_list_changed();
}

CanvasItem::TextureRepeat CanvasItem::get_texture_repeat() const {
	NODE_READ_GUARD("get_texture_repeat", TEXTURE_REPEAT_DISABLED);
	return texture_repeat;
}

CanvasItem::TextureRepeat CanvasItem::get_texture_repeat_in_tree() const {
	NODE_READ_GUARD("get_texture_repeat_in_tree", TEXTURE_REPEAT_DISABLED);
	const_cast<CanvasItem *>(this)->_resolve_texture_repeat();
	return TextureRepeat(resolved_texture_repeat);
}

// --- Clipping, parent material, instance parameters --------------------------

void CanvasItem::set_clip_children_mode(ClipChildrenMode p_mode) {
	NODE_CALLER_GUARD("set_clip_children_mode", );
	ERR_FAIL_COND(p_mode >= CLIP_CHILDREN_MAX);
	if (clip_children == p_mode) {
		return;
	}
	clip_children = p_mode;
	update_configuration_warnings();
	// A canvas group's own group mode governs its server item; canvas groups
	// take part here once they exist.
	RenderingServer::get_singleton()->canvas_item_set_canvas_group_mode(canvas_item, RenderingServer::CanvasGroupMode(p_mode), 5.0, false, 0.0, false);
}

CanvasItem::ClipChildrenMode CanvasItem::get_clip_children_mode() const {
	NODE_READ_GUARD("get_clip_children_mode", CLIP_CHILDREN_DISABLED);
	return clip_children;
}

void CanvasItem::set_use_parent_material(bool p_use) {
	NODE_CALLER_GUARD("set_use_parent_material", );
	use_parent_material = p_use;
	RenderingServer::get_singleton()->canvas_item_set_use_parent_material(canvas_item, p_use);
}

bool CanvasItem::get_use_parent_material() const {
	NODE_READ_GUARD("get_use_parent_material", false);
	return use_parent_material;
}

void CanvasItem::set_instance_shader_parameter(const StringName &p_name, const Variant &p_value) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (p_value.get_type() == Variant::NIL) {
		const Variant def = rs->canvas_item_get_instance_shader_parameter_default_value(canvas_item, p_name);
		rs->canvas_item_set_instance_shader_parameter(canvas_item, p_name, def);
		instance_shader_parameters.erase(p_name);
		return;
	}
	instance_shader_parameters[p_name] = p_value;
	if (p_value.get_type() == Variant::OBJECT) {
		rs->canvas_item_set_instance_shader_parameter(canvas_item, p_name, Variant(RID(p_value)));
	} else {
		rs->canvas_item_set_instance_shader_parameter(canvas_item, p_name, p_value);
	}
}

Variant CanvasItem::get_instance_shader_parameter(const StringName &p_name) const {
	return RenderingServer::get_singleton()->canvas_item_get_instance_shader_parameter(canvas_item, p_name);
}

bool CanvasItem::_get_instance_shader_parameter_name(const StringName &p_property, StringName &r_name) {
	if (const StringName *cached = instance_shader_parameter_names.getptr(p_property)) {
		r_name = *cached;
		return true;
	}
	const String name = p_property;
	if (!name.begins_with(INSTANCE_PARAMETER_PREFIX)) {
		return false;
	}
	r_name = StringName(name.trim_prefix(INSTANCE_PARAMETER_PREFIX));
	instance_shader_parameter_names[p_property] = r_name;
	return true;
}

bool CanvasItem::_set(const StringName &p_name, const Variant &p_value) {
	StringName parameter;
	if (!_get_instance_shader_parameter_name(p_name, parameter)) {
		return false;
	}
	set_instance_shader_parameter(parameter, p_value);
	return true;
}

bool CanvasItem::_get(const StringName &p_name, Variant &r_ret) const {
	StringName parameter;
	if (!const_cast<CanvasItem *>(this)->_get_instance_shader_parameter_name(p_name, parameter)) {
		return false;
	}
	r_ret = RenderingServer::get_singleton()->canvas_item_get_instance_shader_parameter(canvas_item, parameter);
	return true;
}

void CanvasItem::_get_property_list(List<PropertyInfo> *p_list) const {
	RenderingServer *rs = RenderingServer::get_singleton();
	List<PropertyInfo> parameters;
	rs->canvas_item_get_instance_shader_parameter_list(canvas_item, &parameters);
	for (const List<PropertyInfo>::Element *e = parameters.front(); e; e = e->next()) {
		PropertyInfo info = e->get();
		const bool has_default = rs->canvas_item_get_instance_shader_parameter_default_value(canvas_item, info.name).get_type() != Variant::NIL;
		if (instance_shader_parameters.has(info.name)) {
			info.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | (has_default ? PROPERTY_USAGE_CHECKABLE | PROPERTY_USAGE_CHECKED : 0);
		} else {
			info.usage = PROPERTY_USAGE_EDITOR | (has_default ? PROPERTY_USAGE_CHECKABLE : 0);
		}
		info.name = String(INSTANCE_PARAMETER_PREFIX) + String(info.name);
		p_list->push_back(info);
	}
}

void CanvasItem::_validate_property(PropertyInfo &p_property) const {
	if (clip_children_hidden && p_property.name == "clip_children") {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

PackedStringArray CanvasItem::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (clip_children == CLIP_CHILDREN_DISABLED || !is_inside_tree()) {
		return warnings;
	}
	for (const Node *n = get_parent(); n; n = n->get_parent()) {
		const CanvasItem *ci = Object::cast_to<CanvasItem>(n);
		if (ci && ci->clip_children != CLIP_CHILDREN_DISABLED) {
			warnings.push_back(vformat("Ancestor \"%s\" clips its children, so this node will not be able to clip its children.", String(ci->get_name())));
			break;
		}
	}
	return warnings;
}
