#include "scene/main/missing_node.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

bool MissingNode::_set(const StringName &p_name, const Variant &p_value) {
	if (recording_properties) {
		recorded_properties[p_name] = p_value;
		return true;
	}
	Variant *value = recorded_properties.getptr(p_name);
	if (!value) {
		return false;
	}
	*value = p_value;
	return true;
}

bool MissingNode::_get(const StringName &p_name, Variant &r_ret) const {
	const Variant *value = recorded_properties.getptr(p_name);
	if (!value) {
		return false;
	}
	r_ret = *value;
	return true;
}

void MissingNode::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const KeyValuePair<StringName, Variant> &kv : recorded_properties) {
		p_list->push_back(PropertyInfo(kv.value.get_type(), kv.key));
	}
}

Error MissingNode::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	if (recording_signals && !has_signal(p_signal)) {
		add_user_signal(MethodInfo(p_signal));
	}
	return Object::connect(p_signal, p_callable, p_flags);
}

PackedStringArray MissingNode::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (!original_scene.is_empty()) {
		warnings.push_back(vformat("This node was an instance of scene '%s', which was no longer available when this scene was loaded.", original_scene));
		warnings.push_back("Saving current scene will discard instance and all its properties, including editable children edits (if existing).");
	} else if (!original_class.is_empty()) {
		warnings.push_back(vformat("This node was saved as class type '%s', which was no longer available when this scene was loaded.", original_class));
		warnings.push_back("Data from the original node is kept as a placeholder until this type of node is available again. It can hence be safely re-saved without risk of data loss.");
	} else {
		warnings.push_back("Unrecognized missing node. Check scene dependency errors for details.");
	}
	return warnings;
}

void MissingNode::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_original_class", "name"), &MissingNode::set_original_class);
	ClassDB::bind_method(D_METHOD("get_original_class"), &MissingNode::get_original_class);
	ClassDB::bind_method(D_METHOD("set_original_scene", "name"), &MissingNode::set_original_scene);
	ClassDB::bind_method(D_METHOD("get_original_scene"), &MissingNode::get_original_scene);
	ClassDB::bind_method(D_METHOD("set_recording_properties", "enable"), &MissingNode::set_recording_properties);
	ClassDB::bind_method(D_METHOD("is_recording_properties"), &MissingNode::is_recording_properties);
	ClassDB::bind_method(D_METHOD("set_recording_signals", "enable"), &MissingNode::set_recording_signals);
	ClassDB::bind_method(D_METHOD("is_recording_signals"), &MissingNode::is_recording_signals);
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_class", "get_original_class");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "original_scene", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_scene", "get_original_scene");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_recording_properties", "is_recording_properties");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "recording_signals", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_recording_signals", "is_recording_signals");
}
