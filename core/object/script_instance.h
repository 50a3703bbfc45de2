// ScriptInstance: the per-object state of an attached script, as the object
// model reaches it. The object owns its instance (set_script_instance) and
// deletes it when it is released; the script layer implements the interface.
// Only the operations the object model calls are declared here.
#pragma once

#include "core/object/object.h"

class ScriptInstance {
public:
	// Property access: true when the script answers the name.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	// Runs after the class and extension adjusted the description.
	virtual void validate_property(PropertyInfo &) const {}
	virtual bool property_can_revert(const StringName &) const { return false; }
	virtual bool property_get_revert(const StringName &, Variant &) const { return false; }

	virtual bool has_method(const StringName &p_method) const = 0;
	// CALL_METHOD_NOT_FOUND lets the call go on to the object's class.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	// Only const script methods run; others answer CALL_METHOD_NOT_CONST.
	virtual Variant call_const(const StringName &, const Variant **, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	virtual void get_method_list(List<MethodInfo> *) const {}
	// *r_is_valid false when the script has no such method.
	virtual int get_method_argument_count(const StringName &, bool *r_is_valid = nullptr) const {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	// The script's text form of its object; *r_valid false when it has none.
	virtual String to_string(bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return String();
	}

	// The signals the instance's script declares.
	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *p_signals) const = 0;

	virtual ~ScriptInstance() {}
};
