#include "modules/vxscript/vxscript_utility_callable.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/object_id.h"
#include "core/variant/variant_glue.h"

VXScriptUtilityCallable::VXScriptUtilityCallable(const StringName &p_function_name) {
	function_name = p_function_name;
	// The language's table first: a name in both tables is the language's.
	if (VXScriptUtilityFunctions::function_exists(p_function_name)) {
		type = TYPE_VXSCRIPT;
		vxscript_function = VXScriptUtilityFunctions::get_function(p_function_name);
	} else if (Variant::has_utility_function(p_function_name)) {
		type = TYPE_GLOBAL;
	} else {
		ERR_PRINT(vformat("Unknown utility function \"%s\".", p_function_name));
	}
	function_hash = p_function_name.hash();
}

bool VXScriptUtilityCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool VXScriptUtilityCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

String VXScriptUtilityCallable::get_as_text() const {
	String scope;
	switch (type) {
		case TYPE_GLOBAL:
			scope = "@GlobalScope";
			break;
		case TYPE_VXSCRIPT:
			scope = "@VXScript";
			break;
		case TYPE_INVALID:
			scope = "<invalid scope>";
			break;
	}
	return vformat("%s::%s", scope, function_name);
}

void VXScriptUtilityCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	switch (type) {
		case TYPE_GLOBAL:
			Variant::call_utility_function(function_name, &r_return_value, p_arguments, p_argcount, r_call_error);
			break;
		case TYPE_VXSCRIPT:
			vxscript_function(&r_return_value, p_arguments, p_argcount, r_call_error);
			break;
		case TYPE_INVALID:
			r_return_value = vformat("Trying to call invalid utility function \"%s\".", function_name);
			r_call_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			break;
	}
}

int VXScriptUtilityCallable::get_argument_count(bool &r_is_valid) const {
	switch (type) {
		case TYPE_GLOBAL:
			r_is_valid = true;
			return Variant::get_utility_function_argument_count(function_name);
		case TYPE_VXSCRIPT:
			r_is_valid = true;
			return VXScriptUtilityFunctions::get_function_argument_count(function_name);
		case TYPE_INVALID:
			break;
	}
	r_is_valid = false;
	return 0;
}
