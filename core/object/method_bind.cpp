#include "core/object/method_bind.h"

int32_t MethodBind::next_method_id = 0;

MethodBind::MethodBind() {
	method_id = next_method_id++;
}

MethodBind::~MethodBind() {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
}

void MethodBind::_generate_argument_types(int p_count) {
	argument_count = p_count;
	if (argument_types) {
		memdelete_arr(argument_types);
	}
	argument_types = memnew_arr(Variant::Type, p_count + 1);
	ERR_FAIL_NULL(argument_types);
	for (int i = -1; i < p_count; i++) {
		argument_types[i + 1] = _compute_argument_type(i);
	}
}

Variant::Type MethodBind::_compute_argument_type(int p_argument) const {
	if (signature_types == nullptr) {
		return Variant::NIL;
	}
	if (p_argument >= 0 && p_argument < argument_count) {
		return signature_types[p_argument + 1];
	}
	return signature_types[0];
}

PropertyInfo MethodBind::_compute_argument_info(int p_argument) const {
	if (signature_infos == nullptr) {
		return PropertyInfo();
	}
	if (p_argument >= 0 && p_argument < argument_count) {
		return signature_infos[p_argument + 1]();
	}
	return signature_infos[0]();
}

int32_t MethodBind::get_argument_metadata(int p_argument) const {
	if (signature_metadata == nullptr || p_argument >= argument_count) {
		return 0;
	}
	return signature_metadata[p_argument < 0 ? 0 : p_argument + 1];
}

uint32_t MethodBind::get_hint_flags() const {
	return hint_flags | (const_method ? METHOD_FLAG_CONST : 0) | (is_vararg() ? METHOD_FLAG_VARARG : 0) | (static_method ? METHOD_FLAG_STATIC : 0);
}

Variant::Type MethodBind::get_argument_type(int p_argument) const {
	ERR_FAIL_COND_V(p_argument < -1 || p_argument >= argument_count, Variant::NIL);
	return argument_types[p_argument + 1];
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	PropertyInfo info = _compute_argument_info(p_argument);
	if (info.name.is_empty()) {
		if (p_argument < argument_names.size()) {
			info.name = argument_names[p_argument];
		} else {
			info.name = "_unnamed_arg" + itos(p_argument);
		}
	}
	return info;
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_info = _compute_argument_info(-1);
	mi.flags = get_hint_flags();
	for (int i = 0; i < argument_count; i++) {
		mi.arguments.push_back(get_argument_info(i));
	}
	mi.default_args = default_arguments;
	return mi.get_compatibility_hash();
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = int32_t(default_arguments.size());
}

bool MethodBind::_check_object(const Object *p_object) const {
	if (unlikely(p_object == nullptr && !static_method)) {
		ERR_PRINT("Method '" + String(name) + "' called without an object.");
		return false;
	}
	return true;
}

bool MethodBind::_check_call(const Object *p_object, const Variant **p_args, int p_argcount, const Variant **r_args, Callable::CallError &r_error) const {
	// A negative count counts as too many.
	if (uint32_t(p_argcount) > uint32_t(argument_count)) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = argument_count;
		return false;
	}
	if (argument_count - p_argcount > default_argument_count) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = argument_count;
		return false;
	}
	if (p_object == nullptr && !static_method) {
		r_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		return false;
	}
	const Variant *defaults = default_arguments.ptr();
	for (int i = 0; i < argument_count; i++) {
		r_args[i] = i < p_argcount ? p_args[i] : &defaults[default_argument_count - argument_count + i];
	}
	r_error.error = Callable::CallError::CALL_OK;
	// The lowest failing parameter is the one reported.
	for (int i = 0; i < argument_count; i++) {
		const Variant::Type wanted = argument_types[i + 1];
		if (wanted != Variant::NIL && !Variant::can_convert_strict(r_args[i]->get_type(), wanted)) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = i;
			r_error.expected = wanted;
			return false;
		}
	}
	return true;
}

MethodBindVarArgBase::MethodBindVarArgBase(const MethodInfo &p_info, bool p_returns) :
		method_info(p_info) {
	_set_returns(p_returns);
	// The described arguments name the leading parameters.
	const int count = int(method_info.arguments.size());
	if (count > 0) {
		Vector<StringName> names;
		for (int i = 0; i < count; i++) {
			names.push_back(StringName(method_info.arguments[i].name));
		}
		set_argument_names(names);
	}
	_generate_argument_types(count);
}

PropertyInfo MethodBindVarArgBase::_compute_argument_info(int p_argument) const {
	if (p_argument < 0) {
		return method_info.return_info;
	}
	if (p_argument < method_info.arguments.size()) {
		return method_info.arguments[p_argument];
	}
	return PropertyInfo(Variant::NIL, "arg_" + itos(p_argument), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

void MethodBindVarArgBase::_report_fast_call(bool p_ptrcall) {
	if (p_ptrcall) {
		ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
	}
	ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
}
