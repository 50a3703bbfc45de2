#include "scene/main/instance_placeholder.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

bool InstancePlaceholder::_set(const StringName &p_name, const Variant &p_value) {
	StoredProperty entry;
	entry.name = p_name;
	entry.value = p_value;
	stored_values.push_back(entry);
	return true;
}

bool InstancePlaceholder::_get(const StringName &p_name, Variant &r_ret) const {
	for (const List<StoredProperty>::Element *e = stored_values.front(); e; e = e->next()) {
		if (e->get().name == p_name) {
			r_ret = e->get().value;
			return true;
		}
	}
	return false;
}

void InstancePlaceholder::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const List<StoredProperty>::Element *e = stored_values.front(); e; e = e->next()) {
		p_list->push_back(PropertyInfo(e->get().value.get_type(), e->get().name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	}
}

Dictionary InstancePlaceholder::get_stored_values(bool p_with_order) const {
	Dictionary values;
	PackedStringArray order;
	for (const List<StoredProperty>::Element *e = stored_values.front(); e; e = e->next()) {
		values[e->get().name] = e->get().value;
		if (p_with_order) {
			order.push_back(e->get().name);
		}
	}
	if (p_with_order) {
		values[".order"] = order;
	}
	return values;
}

Node *InstancePlaceholder::create_instance(bool p_replace, const Ref<Resource> &p_custom_scene) {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	Node *parent = get_parent();
	if (!parent) {
		return nullptr;
	}
	Ref<Resource> scene = p_custom_scene;
	if (scene.is_null()) {
		scene = ResourceLoader::load(instance_path, "PackedScene", ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	if (scene.is_null() || !scene->is_class("PackedScene")) {
		return nullptr;
	}
	Node *instance = Object::cast_to<Node>(scene->call("instantiate", 0).get_validated_object());
	if (!instance) {
		return nullptr;
	}
	instance->set_name(get_name());
	instance->set_multiplayer_authority(get_multiplayer_authority(), true);
	const int index = get_index(true);
	for (const List<StoredProperty>::Element *e = stored_values.front(); e; e = e->next()) {
		_set_value_on_instance(instance, e->get());
	}
	if (p_replace) {
		queue_free();
		parent->remove_child(this);
	}
	parent->add_child(instance);
	parent->move_child(instance, index);
	return instance;
}

Node *InstancePlaceholder::_find_node_for_path(Node *p_instance, const NodePath &p_path) const {
	Node *node = nullptr;
	{
		// An absolute path is refused by the detached instance: the
		// placeholder resolves it from its own place.
		if (!p_path.is_absolute()) {
			node = p_instance->get_node_or_null(p_path);
		}
	}
	return node ? node : get_node_or_null(p_path);
}

void InstancePlaceholder::_set_value_on_instance(Node *p_instance, const StoredProperty &p_entry) const {
	const StringName &name = p_entry.name;
	const Variant &value = p_entry.value;
	const String own_name = get_name();
	bool valid = false;
	const Variant current = p_instance->get(name, &valid);
	if (!valid) {
		p_instance->set(name, value);
		return;
	}
	const auto warn = [&](const char *p_format, const String &p_type) {
		WARN_PRINT(vformat(p_format, String(name), p_type, own_name));
	};
	if (current.get_type() == Variant::ARRAY) {
		const Array current_array = current;
		const Array kept = value;
		if (current_array.is_same_typed(kept)) {
			p_instance->set(name, value, &valid);
			if (valid) {
				return;
			}
			warn("Array Property '%s' with type '%s' could not be set when creating instance of '%s'.", Variant::get_type_name(Variant::Type(current_array.get_typed_builtin())));
		}
		Array converted = current_array.duplicate(false);
		converted.resize(kept.size());
		const bool paths = current_array.get_typed_builtin() == Variant::NODE_PATH;
		for (int i = 0; i < kept.size(); i++) {
			converted[i] = paths ? kept[i] : Variant(_find_node_for_path(p_instance, NodePath(kept[i])));
		}
		p_instance->set(name, converted, &valid);
		if (!valid) {
			warn("Property '%s' with type '%s' could not be set when creating instance of '%s'.", "Array");
		}
		return;
	}
	if (value.get_type() == current.get_type()) {
		p_instance->set(name, value, &valid);
		if (!valid) {
			warn("Property '%s' with type '%s' could not be set when creating instance of '%s'.", Variant::get_type_name(current.get_type()));
		}
		return;
	}
	switch (current.get_type()) {
		case Variant::NIL: {
			const bool is_resource = Object::cast_to<Resource>(value.get_validated_object()) != nullptr;
			if (!is_resource && value.get_type() != Variant::NODE_PATH) {
				return;
			}
			p_instance->set(name, value, &valid);
			if (!valid) {
				p_instance->set(name, Variant(_find_node_for_path(p_instance, NodePath(value))));
			}
		} break;
		case Variant::OBJECT:
			if (value.get_type() == Variant::NODE_PATH) {
				p_instance->set(name, Variant(_find_node_for_path(p_instance, NodePath(value))));
			}
			break;
		default:
			warn("Property '%s' with type '%s' could not be set when creating instance of '%s'.", Variant::get_type_name(current.get_type()));
			break;
	}
}

void InstancePlaceholder::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_stored_values", "with_order"), &InstancePlaceholder::get_stored_values, false);
	ClassDB::bind_method(D_METHOD("create_instance", "replace", "custom_scene"), &InstancePlaceholder::create_instance, false, Variant());
	ClassDB::bind_method(D_METHOD("get_instance_path"), &InstancePlaceholder::get_instance_path);
}
