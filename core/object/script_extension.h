// ScriptExtension: a Script whose behaviour an extension library (or a script
// attached to the script object) supplies by overriding underscore-prefixed
// virtual methods. Every Script operation calls exactly one override and
// converts its answer: arrays of dictionaries become method, signal and
// property descriptions, dictionaries constant maps, and addresses the
// script instances the library made for itself.
//
// Defaults: without an override an operation answers false, null, empty or
// nothing, after the report for a required method. A reload that nobody
// implements fails with ERR_UNAVAILABLE. Instances are taken from native
// overrides only: a script override cannot hand back an address.
//
// List-filling operations append; they never clear the caller's container.
// No locks of its own; each operation calls its override on the calling
// thread.
#pragma once

#include "core/object/script_language.h"
#include "core/object/vx_virtual_method.h"

class ScriptExtension : public Script {
	VXCLASS(ScriptExtension, Script);

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED(bool, _editor_can_reload_from_file)
	VXVIRTUAL(void, _placeholder_erased, VXExtensionMutablePtr<void>)
	VXVIRTUAL_REQUIRED_CONST(bool, _can_instantiate)
	VXVIRTUAL_REQUIRED_CONST(Ref<Script>, _get_base_script)
	VXVIRTUAL_REQUIRED_CONST(StringName, _get_global_name)
	VXVIRTUAL_REQUIRED_CONST(bool, _inherits_script, Ref<Script>)
	VXVIRTUAL_REQUIRED_CONST(StringName, _get_instance_base_type)
	VXVIRTUAL_REQUIRED_CONST(VXExtensionMutablePtr<void>, _instance_create, Object *)
	VXVIRTUAL_REQUIRED_CONST(VXExtensionMutablePtr<void>, _placeholder_instance_create, Object *)
	VXVIRTUAL_REQUIRED_CONST(bool, _instance_has, Object *)
	VXVIRTUAL_REQUIRED_CONST(bool, _has_source_code)
	VXVIRTUAL_REQUIRED_CONST(String, _get_source_code)
	VXVIRTUAL_REQUIRED(void, _set_source_code, String)
	VXVIRTUAL_REQUIRED(Error, _reload, bool)
	VXVIRTUAL_REQUIRED_CONST(StringName, _get_doc_class_name)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Dictionary>, _get_documentation)
	VXVIRTUAL_CONST(String, _get_class_icon_path)
	VXVIRTUAL_REQUIRED_CONST(bool, _has_method, StringName)
	VXVIRTUAL_REQUIRED_CONST(bool, _has_static_method, StringName)
	VXVIRTUAL_CONST(Variant, _get_script_method_argument_count, StringName)
	VXVIRTUAL_REQUIRED_CONST(Dictionary, _get_method_info, StringName)
	VXVIRTUAL_REQUIRED_CONST(bool, _is_tool)
	VXVIRTUAL_REQUIRED_CONST(bool, _is_valid)
	VXVIRTUAL_CONST(bool, _is_abstract)
	VXVIRTUAL_REQUIRED_CONST(ScriptLanguage *, _get_language)
	VXVIRTUAL_REQUIRED_CONST(bool, _has_script_signal, StringName)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Dictionary>, _get_script_signal_list)
	VXVIRTUAL_REQUIRED_CONST(bool, _has_property_default_value, StringName)
	VXVIRTUAL_REQUIRED_CONST(Variant, _get_property_default_value, StringName)
	VXVIRTUAL_REQUIRED(void, _update_exports)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Dictionary>, _get_script_method_list)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Dictionary>, _get_script_property_list)
	VXVIRTUAL_REQUIRED_CONST(int32_t, _get_member_line, StringName)
	VXVIRTUAL_REQUIRED_CONST(Dictionary, _get_constants)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<StringName>, _get_members)
	VXVIRTUAL_REQUIRED_CONST(bool, _is_placeholder_fallback_enabled)
	VXVIRTUAL_REQUIRED_CONST(Variant, _get_rpc_config)

public:
	// Whether an editor may reload the script from its file.
	virtual bool editor_can_reload_from_file();

	void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override;
	bool can_instantiate() const override;
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override;
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override;
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool instance_has(const Object *p_this) const override;
	bool has_source_code() const override;
	String get_source_code() const override;
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;
	bool has_method(const StringName &p_method) const override;
	bool has_static_method(const StringName &p_method) const override;
	// An integer from the override answers; anything else falls back to the
	// method description.
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	bool is_tool() const override;
	bool is_valid() const override;
	bool is_abstract() const override;
	ScriptLanguage *get_language() const override;
	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	// _get_property_default_value is asked only after _has_property_default_value said yes.
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
	void update_exports() override;
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;
	int get_member_line(const StringName &p_member) const override;
	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashSet<StringName> *p_members) override;
	bool is_placeholder_fallback_enabled() const override;
	Variant get_rpc_config() const override;

	ScriptExtension() {}
};
