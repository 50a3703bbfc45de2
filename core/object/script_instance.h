// ScriptInstance: the per-object state of an attached script, through which
// the object model reaches the script for property access, method calls,
// notifications, text conversion and reference-count changes.
// PlaceHolderScriptInstance: an instance that runs no code and keeps the
// script's exported property values and constants.
//
// Ownership: the object that holds an instance owns it and deletes it
// through the virtual destructor. An instance does not own its language.
// Validity flags (bool pointers) may be null; when given they are always
// written. Output lists are appended to, never cleared.
//
// Threads: no locks; an instance is used on the thread that uses its owner,
// except the reference hooks, which run on whatever thread changes the
// owner's count.
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

// Scripts are resources, and resources declare script-overridable methods
// through this header: the script classes are only named here.
class Script;
class ScriptLanguage;

class ScriptInstance {
public:
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	// r_ret is written only when true is returned.
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	virtual Variant::Type get_property_variant_type(const StringName &p_name, bool *r_is_valid = nullptr) const = 0;
	virtual void validate_property(PropertyInfo &p_property) const = 0;
	virtual bool property_can_revert(const StringName &p_name) const = 0;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;

	virtual Object *get_owner() { return nullptr; }
	struct PropertyValue {
		StringName name;
		Variant value;
	};
	// Appends (name, value) for every storage property that get answers.
	virtual void collect_property_values(List<PropertyValue> &r_values);

	virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	// The nearest script of the chain that knows the method answers.
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	virtual Variant call_read_only(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	virtual String to_string(bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return String();
	}

	virtual void reference_added() {}
	// False keeps the owner alive at count 0.
	virtual bool reference_dropped() { return true; }

	virtual Ref<Script> get_script() const = 0;
	virtual bool is_placeholder_instance() const { return false; }

	virtual void set_unlisted_property(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	virtual Variant get_unlisted_property(const StringName &p_name, bool *r_valid = nullptr);

	// The script's remote-call configuration; nil without a script.
	virtual Variant get_rpc_config() const;

	virtual ScriptLanguage *get_language() = 0;

	virtual ~ScriptInstance() {}
};

class PlaceHolderScriptInstance : public ScriptInstance {
	Object *owner = nullptr;
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> values;
	HashMap<StringName, Variant> constants;
	ScriptLanguage *language = nullptr;
	Ref<Script> script;

	// Fallback mode is asked of the script on every call; false without one.
	bool _is_fallback() const;

public:
	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_variant_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }

	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	// Every call fails with CALL_METHOD_NOT_FOUND.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int p_notification, bool p_reversed = false) override {}

	Ref<Script> get_script() const override;
	bool is_placeholder_instance() const override { return true; }

	// Only in fallback mode does the value go into the store; the flag is
	// always false.
	void set_unlisted_property(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant get_unlisted_property(const StringName &p_name, bool *r_valid = nullptr) override;

	Variant get_rpc_config() const override { return Variant(); }
	ScriptLanguage *get_language() override { return language; }

	// Brings the store up to the script's current exported properties and
	// defaults.
	void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values);

	PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner);
	~PlaceHolderScriptInstance() override;
};
