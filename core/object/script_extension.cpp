#include "core/object/script_extension.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void ScriptExtension::_bind_methods() {
	VXVIRTUAL_BIND(_editor_can_reload_from_file);
	VXVIRTUAL_BIND(_placeholder_erased, "placeholder");
	VXVIRTUAL_BIND(_can_instantiate);
	VXVIRTUAL_BIND(_get_base_script);
	VXVIRTUAL_BIND(_get_global_name);
	VXVIRTUAL_BIND(_inherits_script, "script");
	VXVIRTUAL_BIND(_get_instance_base_type);
	VXVIRTUAL_BIND(_instance_create, "for_object");
	VXVIRTUAL_BIND(_placeholder_instance_create, "for_object");
	VXVIRTUAL_BIND(_instance_has, "object");
	VXVIRTUAL_BIND(_has_source_code);
	VXVIRTUAL_BIND(_get_source_code);
	VXVIRTUAL_BIND(_set_source_code, "code");
	VXVIRTUAL_BIND(_reload, "keep_state");
	VXVIRTUAL_BIND(_get_doc_class_name);
	VXVIRTUAL_BIND(_get_documentation);
	VXVIRTUAL_BIND(_get_class_icon_path);
	VXVIRTUAL_BIND(_has_method, "method");
	VXVIRTUAL_BIND(_has_static_method, "method");
	VXVIRTUAL_BIND(_get_script_method_argument_count, "method");
	VXVIRTUAL_BIND(_get_method_info, "method");
	VXVIRTUAL_BIND(_is_tool);
	VXVIRTUAL_BIND(_is_valid);
	VXVIRTUAL_BIND(_is_abstract);
	VXVIRTUAL_BIND(_get_language);
	VXVIRTUAL_BIND(_has_script_signal, "signal");
	VXVIRTUAL_BIND(_get_script_signal_list);
	VXVIRTUAL_BIND(_has_property_default_value, "property");
	VXVIRTUAL_BIND(_get_property_default_value, "property");
	VXVIRTUAL_BIND(_update_exports);
	VXVIRTUAL_BIND(_get_script_method_list);
	VXVIRTUAL_BIND(_get_script_property_list);
	VXVIRTUAL_BIND(_get_member_line, "member");
	VXVIRTUAL_BIND(_get_constants);
	VXVIRTUAL_BIND(_get_members);
	VXVIRTUAL_BIND(_is_placeholder_fallback_enabled);
	VXVIRTUAL_BIND(_get_rpc_config);
}

namespace {

void append_methods(const Array &p_array, List<MethodInfo> *r_list) {
	for (int64_t i = 0; i < p_array.size(); i++) {
		r_list->push_back(MethodInfo::from_dictionary(Dictionary(p_array[i])));
	}
}

} // namespace

bool ScriptExtension::editor_can_reload_from_file() {
	bool ret = false;
	_vxvirtual__editor_can_reload_from_file_call(ret);
	return ret;
}

void ScriptExtension::_placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
	_vxvirtual__placeholder_erased_call(VXExtensionMutablePtr<void>(static_cast<ScriptInstance *>(p_placeholder)));
}

bool ScriptExtension::can_instantiate() const {
	bool ret = false;
	_vxvirtual__can_instantiate_call(ret);
	return ret;
}

Ref<Script> ScriptExtension::get_base_script() const {
	Ref<Script> ret;
	_vxvirtual__get_base_script_call(ret);
	return ret;
}

StringName ScriptExtension::get_global_name() const {
	StringName ret;
	_vxvirtual__get_global_name_call(ret);
	return ret;
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
	bool ret = false;
	_vxvirtual__inherits_script_call(p_script, ret);
	return ret;
}

StringName ScriptExtension::get_instance_base_type() const {
	StringName ret;
	_vxvirtual__get_instance_base_type_call(ret);
	return ret;
}

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	// The address comes from the library's own script_instance_create*.
	VXExtensionMutablePtr<void> ret;
	_vxvirtual__instance_create_call(p_this, ret);
	return static_cast<ScriptInstance *>(ret.data);
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	VXExtensionMutablePtr<void> ret;
	_vxvirtual__placeholder_instance_create_call(p_this, ret);
	return static_cast<PlaceHolderScriptInstance *>(static_cast<ScriptInstance *>(ret.data));
}

bool ScriptExtension::instance_has(const Object *p_this) const {
	bool ret = false;
	_vxvirtual__instance_has_call(const_cast<Object *>(p_this), ret);
	return ret;
}

bool ScriptExtension::has_source_code() const {
	bool ret = false;
	_vxvirtual__has_source_code_call(ret);
	return ret;
}

String ScriptExtension::get_source_code() const {
	String ret;
	_vxvirtual__get_source_code_call(ret);
	return ret;
}

void ScriptExtension::set_source_code(const String &p_code) {
	_vxvirtual__set_source_code_call(p_code);
}

Error ScriptExtension::reload(bool p_keep_state) {
	// Nothing reloaded is no success.
	Error ret = ERR_UNAVAILABLE;
	_vxvirtual__reload_call(p_keep_state, ret);
	return ret;
}

bool ScriptExtension::has_method(const StringName &p_method) const {
	bool ret = false;
	_vxvirtual__has_method_call(p_method, ret);
	return ret;
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
	bool ret = false;
	_vxvirtual__has_static_method_call(p_method, ret);
	return ret;
}

int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant ret;
	if (_vxvirtual__get_script_method_argument_count_call(p_method, ret) && ret.get_type() == Variant::INT) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return int(int64_t(ret));
	}
	return Script::get_script_method_argument_count(p_method, r_is_valid);
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Dictionary ret;
	_vxvirtual__get_method_info_call(p_method, ret);
	return MethodInfo::from_dictionary(ret);
}

bool ScriptExtension::is_tool() const {
	bool ret = false;
	_vxvirtual__is_tool_call(ret);
	return ret;
}

bool ScriptExtension::is_valid() const {
	bool ret = false;
	_vxvirtual__is_valid_call(ret);
	return ret;
}

bool ScriptExtension::is_abstract() const {
	bool ret = false;
	_vxvirtual__is_abstract_call(ret);
	return ret;
}

ScriptLanguage *ScriptExtension::get_language() const {
	ScriptLanguage *ret = nullptr;
	_vxvirtual__get_language_call(ret);
	return ret;
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	bool ret = false;
	_vxvirtual__has_script_signal_call(p_signal, ret);
	return ret;
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__get_script_signal_list_call(ret);
	append_methods(ret, r_signals);
}

bool ScriptExtension::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	bool has = false;
	_vxvirtual__has_property_default_value_call(p_property, has);
	if (!has) {
		return false;
	}
	Variant ret;
	_vxvirtual__get_property_default_value_call(p_property, ret);
	r_value = ret;
	return true;
}

void ScriptExtension::update_exports() {
	_vxvirtual__update_exports_call();
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *p_list) const {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__get_script_method_list_call(ret);
	append_methods(ret, p_list);
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *p_list) const {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__get_script_property_list_call(ret);
	for (int64_t i = 0; i < ret.size(); i++) {
		p_list->push_back(PropertyInfo::from_dictionary(Dictionary(ret[i])));
	}
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
	int32_t ret = 0;
	_vxvirtual__get_member_line_call(p_member, ret);
	return ret;
}

void ScriptExtension::get_constants(HashMap<StringName, Variant> *p_constants) {
	Dictionary ret;
	_vxvirtual__get_constants_call(ret);
	const Array keys = ret.keys();
	for (int64_t i = 0; i < keys.size(); i++) {
		(*p_constants)[StringName(keys[i])] = static_cast<const Dictionary &>(ret)[keys[i]];
	}
}

void ScriptExtension::get_members(HashSet<StringName> *p_members) {
	VXTypedArray<StringName> ret;
	_vxvirtual__get_members_call(ret);
	for (int64_t i = 0; i < ret.size(); i++) {
		p_members->insert(StringName(ret[i]));
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
	bool ret = false;
	_vxvirtual__is_placeholder_fallback_enabled_call(ret);
	return ret;
}

Variant ScriptExtension::get_rpc_config() const {
	Variant ret;
	_vxvirtual__get_rpc_config_call(ret);
	return ret;
}
