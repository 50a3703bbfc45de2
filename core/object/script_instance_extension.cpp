#include "core/object/script_instance_extension.h"

#include "core/object/script_language.h"

namespace {

MethodInfo method_from_record(const ExtensionMethodInfo &p_record) {
	MethodInfo info;
	info.name = p_record.name ? String(*p_record.name) : String();
	info.return_info = property_info_from_extension(p_record.return_value);
	info.flags = p_record.flags;
	info.id = p_record.id;
	for (uint32_t i = 0; p_record.arguments && i < p_record.argument_count; i++) {
		info.arguments.push_back(property_info_from_extension(p_record.arguments[i]));
	}
	for (uint32_t i = 0; p_record.default_arguments && i < p_record.default_argument_count; i++) {
		info.default_args.push_back(p_record.default_arguments[i]);
	}
	return info;
}

void add_property_value(const StringName *p_name, const Variant *p_value, void *p_userdata) {
	List<ScriptInstance::PropertyValue> *values = static_cast<List<ScriptInstance::PropertyValue> *>(p_userdata);
	values->push_back(ScriptInstance::PropertyValue { p_name ? *p_name : StringName(), p_value ? *p_value : Variant() });
}

void write_flag(bool *r_flag, bool p_value) {
	if (r_flag) {
		*r_flag = p_value;
	}
}

} // namespace

bool ScriptInstanceExtension::set(const StringName &p_name, const Variant &p_value) {
	return native_info->set && native_info->set(instance, &p_name, &p_value);
}

bool ScriptInstanceExtension::get(const StringName &p_name, Variant &r_ret) const {
	return native_info->get && native_info->get(instance, &p_name, &r_ret);
}

void ScriptInstanceExtension::get_property_list(List<PropertyInfo> *p_properties) const {
	if (!native_info->get_property_list) {
		return;
	}
	uint32_t count = 0;
	const ExtensionPropertyInfo *list = native_info->get_property_list(instance, &count);
	for (uint32_t i = 0; list && i < count; i++) {
		p_properties->push_back(property_info_from_extension(list[i]));
	}
	// Released also when empty: the library may have allocated anyway.
	if (native_info->release_property_list) {
		native_info->release_property_list(instance, list, count);
	} else if (deprecated_native_info && deprecated_native_info->release_property_list) {
		deprecated_native_info->release_property_list(instance, list);
	}
}

Variant::Type ScriptInstanceExtension::get_property_variant_type(const StringName &p_name, bool *r_is_valid) const {
	if (!native_info->get_property_variant_type) {
		write_flag(r_is_valid, false);
		return Variant::NIL;
	}
	ExtensionBool valid = 0;
	const uint32_t type = native_info->get_property_variant_type(instance, &p_name, &valid);
	write_flag(r_is_valid, valid != 0);
	return Variant::Type(type);
}

void ScriptInstanceExtension::validate_property(PropertyInfo &p_property) const {
	if (!native_info->validate_property) {
		return;
	}
	const StringName name = p_property.name;
	ExtensionPropertyInfo record;
	record.type = uint32_t(p_property.type);
	record.name = &name;
	record.class_name = &p_property.class_name;
	record.hint = uint32_t(p_property.hint);
	record.hint_string = &p_property.hint_string;
	record.usage = p_property.usage;
	if (native_info->validate_property(instance, &record)) {
		// Read everything before writing: the record may point into p_property.
		const PropertyInfo changed = property_info_from_extension(record);
		p_property = changed;
	}
}

bool ScriptInstanceExtension::property_can_revert(const StringName &p_name) const {
	return native_info->property_can_revert && native_info->property_can_revert(instance, &p_name);
}

bool ScriptInstanceExtension::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	return native_info->property_get_revert && native_info->property_get_revert(instance, &p_name, &r_ret);
}

Object *ScriptInstanceExtension::get_owner() {
	return native_info->get_owner ? native_info->get_owner(instance) : nullptr;
}

void ScriptInstanceExtension::collect_property_values(List<PropertyValue> &r_values) {
	if (!native_info->collect_property_values) {
		ScriptInstance::collect_property_values(r_values);
		return;
	}
	native_info->collect_property_values(instance, &add_property_value, &r_values);
}

void ScriptInstanceExtension::get_method_list(List<MethodInfo> *p_list) const {
	if (!native_info->get_method_list) {
		return;
	}
	uint32_t count = 0;
	const ExtensionMethodInfo *list = native_info->get_method_list(instance, &count);
	for (uint32_t i = 0; list && i < count; i++) {
		p_list->push_back(method_from_record(list[i]));
	}
	if (native_info->release_method_list) {
		native_info->release_method_list(instance, list, count);
	} else if (deprecated_native_info && deprecated_native_info->release_method_list) {
		deprecated_native_info->release_method_list(instance, list);
	}
}

bool ScriptInstanceExtension::has_method(const StringName &p_method) const {
	return native_info->has_method && native_info->has_method(instance, &p_method);
}

int ScriptInstanceExtension::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (!native_info->get_method_argument_count) {
		return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
	}
	ExtensionBool valid = 0;
	const int64_t count = native_info->get_method_argument_count(instance, &p_method, &valid);
	write_flag(r_is_valid, valid != 0);
	return int(count);
}

Variant ScriptInstanceExtension::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	if (!native_info->call) {
		// Without the entry the instance has no methods at all; the object
		// then gives its class a turn.
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return ret;
	}
	VXExtensionCallErrorRecord error;
	native_info->call(instance, &p_method, p_args, int64_t(p_argcount), &ret, &error);
	r_error.error = Callable::CallError::Error(error.error);
	r_error.argument = error.argument;
	r_error.expected = error.expected;
	return ret;
}

void ScriptInstanceExtension::notification(int p_notification, bool p_reversed) {
	if (native_info->notification) {
		native_info->notification(instance, int32_t(p_notification), p_reversed ? 1 : 0);
	} else if (deprecated_native_info && deprecated_native_info->notification) {
		deprecated_native_info->notification(instance, int32_t(p_notification));
	}
}

String ScriptInstanceExtension::to_string(bool *r_valid) {
	String text;
	if (!native_info->to_string) {
		write_flag(r_valid, false);
		return text;
	}
	ExtensionBool valid = 0;
	native_info->to_string(instance, &valid, &text);
	write_flag(r_valid, valid != 0);
	return text;
}

void ScriptInstanceExtension::reference_added() {
	if (native_info->reference_added) {
		native_info->reference_added(instance);
	}
}

bool ScriptInstanceExtension::reference_dropped() {
	// Without the entry nothing can object to the owner's death; keeping it
	// alive would leak it.
	return native_info->reference_dropped ? native_info->reference_dropped(instance) != 0 : true;
}

Ref<Script> ScriptInstanceExtension::get_script() const {
	if (!native_info->get_script) {
		return Ref<Script>();
	}
	return Ref<Script>(Object::cast_to<Script>(native_info->get_script(instance)));
}

bool ScriptInstanceExtension::is_placeholder_instance() const {
	return native_info->is_placeholder_instance && native_info->is_placeholder_instance(instance);
}

void ScriptInstanceExtension::set_unlisted_property(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (!native_info->set_unlisted_property) {
		write_flag(r_valid, false);
		return;
	}
	write_flag(r_valid, native_info->set_unlisted_property(instance, &p_name, &p_value) != 0);
}

Variant ScriptInstanceExtension::get_unlisted_property(const StringName &p_name, bool *r_valid) {
	Variant ret;
	if (!native_info->get_unlisted_property) {
		write_flag(r_valid, false);
		return ret;
	}
	write_flag(r_valid, native_info->get_unlisted_property(instance, &p_name, &ret) != 0);
	return ret;
}

ScriptLanguage *ScriptInstanceExtension::get_language() {
	return native_info->get_language ? native_info->get_language(instance) : nullptr;
}

ScriptInstanceExtension::~ScriptInstanceExtension() {
	if (native_info->release_instance) {
		native_info->release_instance(instance);
	}
	if (free_native_info) {
		memdelete(const_cast<VXExtensionScriptInstanceDesc3 *>(native_info));
	}
	if (deprecated_native_info) {
		memdelete(deprecated_native_info);
	}
}

// ---------------------------------------------------------------------------
// Entry points

namespace {

// The entries every table version has under the same name.
template <typename Info>
void copy_common_entries(const Info &p_from, VXExtensionScriptInstanceDesc3 &r_to) {
	r_to.set = p_from.set;
	r_to.get = p_from.get;
	r_to.get_property_list = p_from.get_property_list;
	r_to.property_can_revert = p_from.property_can_revert;
	r_to.property_get_revert = p_from.property_get_revert;
	r_to.get_owner = p_from.get_owner;
	r_to.collect_property_values = p_from.collect_property_values;
	r_to.get_method_list = p_from.get_method_list;
	r_to.get_property_variant_type = p_from.get_property_variant_type;
	r_to.has_method = p_from.has_method;
	r_to.call = p_from.call;
	r_to.to_string = p_from.to_string;
	r_to.reference_added = p_from.reference_added;
	r_to.reference_dropped = p_from.reference_dropped;
	r_to.get_script = p_from.get_script;
	r_to.is_placeholder_instance = p_from.is_placeholder_instance;
	r_to.set_unlisted_property = p_from.set_unlisted_property;
	r_to.get_unlisted_property = p_from.get_unlisted_property;
	r_to.get_language = p_from.get_language;
	r_to.release_instance = p_from.release_instance;
}

ScriptInstance *make_instance(const VXExtensionScriptInstanceDesc3 *p_info, bool p_owned, ScriptInstanceExtension::LegacyCallbacks *p_legacy, void *p_instance_data) {
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension);
	instance->native_info = p_info;
	instance->free_native_info = p_owned;
	instance->deprecated_native_info = p_legacy;
	instance->instance = p_instance_data;
	return instance;
}

} // namespace

void *script_instance_create(const VXExtensionScriptInstanceDesc *p_info, void *p_instance_data) {
	VXExtensionScriptInstanceDesc3 *info = memnew(VXExtensionScriptInstanceDesc3());
	copy_common_entries(*p_info, *info);
	ScriptInstanceExtension::LegacyCallbacks *legacy = memnew(ScriptInstanceExtension::LegacyCallbacks);
	legacy->notification = p_info->notification;
	legacy->release_property_list = p_info->release_property_list;
	legacy->release_method_list = p_info->release_method_list;
	return make_instance(info, true, legacy, p_instance_data);
}

void *script_instance_create2(const VXExtensionScriptInstanceDesc2 *p_info, void *p_instance_data) {
	VXExtensionScriptInstanceDesc3 *info = memnew(VXExtensionScriptInstanceDesc3());
	copy_common_entries(*p_info, *info);
	info->notification = p_info->notification;
	ScriptInstanceExtension::LegacyCallbacks *legacy = memnew(ScriptInstanceExtension::LegacyCallbacks);
	legacy->release_property_list = p_info->release_property_list;
	legacy->release_method_list = p_info->release_method_list;
	return make_instance(info, true, legacy, p_instance_data);
}

void *script_instance_create3(const VXExtensionScriptInstanceDesc3 *p_info, void *p_instance_data) {
	return make_instance(p_info, false, nullptr, p_instance_data);
}
