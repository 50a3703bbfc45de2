// VXScriptInstance: property access, property lists, method calls,
// notifications, text form; member remapping after a recompilation and the
// ready initializers.
#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_internal.h"
#include "modules/vxscript/vxscript_rpc_callable.h"

using vxscript_internal::REPORT_FILE;

namespace {
const VXScriptLanguage::Strings &_strings() {
	return VXScriptLanguage::get_singleton()->strings;
}

// Calls p_script's own function p_name when the script is valid and has it;
// false when it did not run.
bool _call_hook(VXScript *p_script, VXScriptInstance *p_instance, const StringName &p_name, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (!p_script->valid) {
		return false;
	}
	HashMap<StringName, VXScriptFunction *>::Iterator E = p_script->function_table.find(p_name);
	if (!E) {
		return false;
	}
	r_ret = E->value->call(p_instance, p_args, p_argcount, r_error);
	return true;
}

bool _is_true(const Variant &p_value) {
	return p_value.get_type() == Variant::BOOL && p_value.operator bool();
}

bool _is_not_nil(const Variant &p_value) {
	return p_value.get_type() != Variant::NIL;
}

// Asks each script of the chain for the hook p_name with the one argument
// p_name_arg; the first successful result that p_accept takes wins.
bool _first_hook_result(const VXScriptInstance *p_instance, const StringName &p_hook, const StringName &p_name_arg, bool (*p_accept)(const Variant &), Variant &r_ret) {
	VXScriptInstance *instance = const_cast<VXScriptInstance *>(p_instance);
	const Variant name = p_name_arg;
	const Variant *args[1] = { &name };
	for (VXScript *s = instance->script.ptr(); s; s = s->base_script.ptr()) {
		Variant ret;
		Callable::CallError ce;
		if (_call_hook(s, instance, p_hook, args, 1, ret, ce) && ce.error == Callable::CallError::CALL_OK && p_accept(ret)) {
			r_ret = ret;
			return true;
		}
	}
	return false;
}
} // namespace

VXScriptInstance::~VXScriptInstance() {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language) {
		MutexLock lock(language->language_lock);
		while (SelfList<VXScriptFunctionState> *E = suspended_calls.first()) {
			suspended_calls.remove(E);
			vxscript_internal::cancel_suspended_call(E->self());
		}
		if (script.is_valid() && owner) {
			script->instance_owners.erase(owner);
		}
	}
	members.clear();
	member_slot_cache.clear();
	script = Ref<VXScript>();
}

void VXScriptInstance::remap_members() {
	Vector<Variant> remapped;
	remapped.resize(script->member_indices.size());
	for (const KeyValuePair<StringName, VXScript::MemberRecord> &E : script->member_indices) {
		HashMap<StringName, int>::Iterator old = member_slot_cache.find(E.key);
		if (old && old->value >= 0 && old->value < members.size()) {
			remapped.write[E.value.slot] = members[old->value];
		}
	}
	members = remapped;
	member_slot_cache.clear();
	for (const KeyValuePair<StringName, VXScript::MemberRecord> &E : script->member_indices) {
		member_slot_cache[E.key] = E.value.slot;
	}
}

void VXScriptInstance::run_ready_initializers(VXScript *p_script) {
	if (p_script->base_script.is_valid()) {
		run_ready_initializers(p_script->base_script.ptr());
	}
	if (p_script->valid && p_script->ready_initializer) {
		Callable::CallError ce;
		p_script->ready_initializer->call(this, nullptr, 0, ce);
	}
}

// ---------------------------------------------------------------------------
// Properties

bool VXScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	{
		HashMap<StringName, VXScript::MemberRecord>::Iterator E = script->member_indices.find(p_name);
		if (E) {
			return vxscript_internal::set_typed_value(E->value, script->valid, members.write[E->value.slot], p_value, this);
		}
	}
	for (VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		HashMap<StringName, VXScript::MemberRecord>::Iterator E = s->static_member_indices.find(p_name);
		if (E) {
			return vxscript_internal::set_typed_value(E->value, s->valid, s->static_variables.write[E->value.slot], p_value, this);
		}
		const Variant name = p_name;
		const Variant *args[2] = { &name, &p_value };
		Variant ret;
		Callable::CallError ce;
		if (_call_hook(s, this, _strings()._set, args, 2, ret, ce) && ce.error == Callable::CallError::CALL_OK && _is_true(ret)) {
			return true;
		}
	}
	return false;
}

bool VXScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	VXScriptInstance *self = const_cast<VXScriptInstance *>(this);
	{
		HashMap<StringName, VXScript::MemberRecord>::ConstIterator E = script->member_indices.find(p_name);
		if (E) {
			if (!script->valid || E->value.getter_name == StringName()) {
				r_ret = members[E->value.slot];
			} else {
				Callable::CallError ce;
				const Variant value = self->callp(E->value.getter_name, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			}
			return true;
		}
	}
	for (VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		{
			HashMap<StringName, Variant>::ConstIterator E = s->constant_table.find(p_name);
			if (E) {
				r_ret = E->value;
				return true;
			}
		}
		{
			HashMap<StringName, VXScript::MemberRecord>::ConstIterator E = s->static_member_indices.find(p_name);
			if (E) {
				if (s->valid && E->value.getter_name != StringName()) {
					Callable::CallError ce;
					const Variant value = s->callp(E->value.getter_name, nullptr, 0, ce);
					r_ret = ce.error == Callable::CallError::CALL_OK ? value : Variant();
				} else {
					r_ret = s->static_variables[E->value.slot];
				}
				return true;
			}
		}
		if (s->signal_table.has(p_name)) {
			r_ret = Signal(owner, p_name);
			return true;
		}
		if (s->valid && s->function_table.has(p_name)) {
			if (s->rpc_settings.has(p_name)) {
				r_ret = Callable(memnew(VXScriptRPCCallable(owner, p_name)));
			} else {
				r_ret = Callable(owner, p_name);
			}
			return true;
		}
		{
			HashMap<StringName, Ref<VXScript>>::ConstIterator E = s->inner_classes.find(p_name);
			if (E) {
				r_ret = E->value.ptr();
				return true;
			}
		}
		const Variant name = p_name;
		const Variant *args[1] = { &name };
		Variant ret;
		Callable::CallError ce;
		if (_call_hook(s, self, _strings()._get, args, 1, ret, ce) && ce.error == Callable::CallError::CALL_OK && _is_not_nil(ret)) {
			r_ret = ret;
			return true;
		}
	}
	return false;
}

void VXScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	VXScriptInstance *self = const_cast<VXScriptInstance *>(this);
	for (VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		List<PropertyInfo> props;
		Variant ret;
		Callable::CallError ce;
		if (_call_hook(s, self, _strings()._get_property_list, nullptr, 0, ret, ce) && ce.error == Callable::CallError::CALL_OK) {
			if (ret.get_type() != Variant::ARRAY) {
				_err_print_error("get_property_list", REPORT_FILE, 1732, "Condition \"ret.get_type() != Variant::ARRAY\" is true.", "Wrong type for _get_property_list, must be an array of dictionaries.");
				return;
			}
			const Array entries = ret;
			for (int i = 0; i < entries.size(); i++) {
				const Dictionary d = entries[i];
				if (!d.has("name")) {
					_err_print_error("get_property_list", REPORT_FILE, 1737, "Condition \"!d.has(\"name\")\" is true. Continuing.");
					continue;
				}
				if (!d.has("type")) {
					_err_print_error("get_property_list", REPORT_FILE, 1738, "Condition \"!d.has(\"type\")\" is true. Continuing.");
					continue;
				}
				PropertyInfo pinfo;
				pinfo.name = d["name"];
				const int64_t type = d["type"];
				pinfo.hint = d.has("hint") ? PropertyHint(int(d["hint"])) : PROPERTY_HINT_NONE;
				pinfo.hint_string = d.has("hint_string") ? String(d["hint_string"]) : String();
				pinfo.usage = d.has("usage") ? uint32_t(int64_t(d["usage"])) : uint32_t(PROPERTY_USAGE_DEFAULT);
				pinfo.class_name = d.has("class_name") ? StringName(d["class_name"]) : StringName();
				if (pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE)) {
					_err_print_error("get_property_list", REPORT_FILE, 1756, "Condition \"pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE)\" is true. Continuing.");
					continue;
				}
				if (type < 0 || type >= Variant::VARIANT_MAX) {
					_err_print_error("get_property_list", REPORT_FILE, 1757, "Condition \"pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX\" is true. Continuing.");
					continue;
				}
				pinfo.type = Variant::Type(type);
				props.push_back(pinfo);
			}
		}

		const LocalVector<const VXScript::MemberRecord *> own = vxscript_internal::records_by_slot(s->member_indices, &s->own_members);
		for (int i = int(own.size()) - 1; i >= 0; i--) {
			props.push_front(own[i]->property);
		}

		for (List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
			validate_property(E->get());
			p_properties->push_back(E->get());
		}
	}
}

Variant::Type VXScriptInstance::get_property_variant_type(const StringName &p_name, bool *r_is_valid) const {
	HashMap<StringName, VXScript::MemberRecord>::ConstIterator E = script->member_indices.find(p_name);
	if (r_is_valid) {
		*r_is_valid = bool(E);
	}
	return E ? E->value.property.type : Variant::NIL;
}

void VXScriptInstance::validate_property(PropertyInfo &p_property) const {
	VXScriptInstance *self = const_cast<VXScriptInstance *>(this);
	for (VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		Dictionary d = p_property.to_dictionary();
		const Variant arg = d;
		const Variant *args[1] = { &arg };
		Variant ret;
		Callable::CallError ce;
		if (_call_hook(s, self, _strings()._validate_property, args, 1, ret, ce) && ce.error == Callable::CallError::CALL_OK) {
			p_property = PropertyInfo::from_dictionary(d);
			return;
		}
	}
}

bool VXScriptInstance::property_can_revert(const StringName &p_name) const {
	Variant ret;
	return _first_hook_result(this, _strings()._property_can_revert, p_name, _is_true, ret);
}

bool VXScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	return _first_hook_result(this, _strings()._property_get_revert, p_name, _is_not_nil, r_ret);
}

// ---------------------------------------------------------------------------
// Methods

void VXScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	for (const VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		for (const KeyValuePair<StringName, VXScriptFunction *> &E : s->function_table) {
			p_list->push_back(E.value->get_method_info());
		}
	}
}

bool VXScriptInstance::has_method(const StringName &p_method) const {
	for (const VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		if (s->function_table.has(p_method)) {
			return true;
		}
	}
	return false;
}

int VXScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	for (const VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		HashMap<StringName, VXScriptFunction *>::ConstIterator E = s->function_table.find(p_method);
		if (E) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return E->value->get_argument_count();
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant VXScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_method == _strings()._ready) {
		run_ready_initializers(script.ptr());
	}
	for (VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		Variant ret;
		if (_call_hook(s, this, p_method, p_args, p_argcount, ret, r_error)) {
			return ret;
		}
	}
	r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	return Variant();
}

void VXScriptInstance::notification(int p_notification, bool p_reversed) {
	if (!script->valid) {
		return;
	}
	LocalVector<VXScript *> chain;
	for (VXScript *s = script.ptr(); s; s = s->base_script.ptr()) {
		chain.push_back(s);
	}
	const Variant what = p_notification;
	const Variant *args[1] = { &what };
	const int count = int(chain.size());
	for (int i = 0; i < count; i++) {
		VXScript *s = chain[p_reversed ? i : count - 1 - i];
		Variant ret;
		Callable::CallError ce;
		_call_hook(s, this, _strings()._notification, args, 1, ret, ce);
	}
}

String VXScriptInstance::to_string(bool *r_valid) {
	if (has_method(_strings()._to_string)) {
		Callable::CallError ce;
		const Variant ret = callp(_strings()._to_string, nullptr, 0, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			if (ret.get_type() == Variant::STRING) {
				if (r_valid) {
					*r_valid = true;
				}
				return ret;
			}
			if (r_valid) {
				*r_valid = false;
			}
			_err_print_error("to_string", REPORT_FILE, 1961, "Method/function failed. Returning: String()", "Wrong type for " + String(_strings()._to_string) + ", must be a String.");
			return String();
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return String();
}

Ref<Script> VXScriptInstance::get_script() const {
	return script;
}

Variant VXScriptInstance::get_rpc_config() const {
	return script->get_rpc_config();
}

ScriptLanguage *VXScriptInstance::get_language() {
	return VXScriptLanguage::get_singleton();
}
