// Stands in for modules/ (a script language's per-object instance): answers
// the methods a test gives it as std::function handlers and records every
// call it receives.
#pragma once

#include "core/object/script_instance.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class ScriptedInstance : public ScriptInstance {
public:
	using Handler = std::function<Variant(const Variant **p_args, int p_argcount, Callable::CallError &r_error)>;

	struct Received {
		std::string method;
		int argcount = 0;
		bool args_null = false;
		std::vector<Variant> args;
	};

	std::map<std::string, Handler> methods;
	std::vector<Received> received;
	// The script this instance belongs to, and its owner, when a test gives them.
	Ref<Script> script;
	Object *owner = nullptr;
	// Set to true by the destructor, when given.
	bool *destroyed = nullptr;

	static std::string key(const StringName &p_name) { return String(p_name).utf8().get_data(); }

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &p_method) const override { return methods.count(key(p_method)) > 0; }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		Received r;
		r.method = key(p_method);
		r.argcount = p_argcount;
		r.args_null = p_args == nullptr;
		for (int i = 0; i < p_argcount; i++) {
			r.args.push_back(*p_args[i]);
		}
		received.push_back(r);
		auto it = methods.find(r.method);
		if (it == methods.end()) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			return Variant();
		}
		return it->second(p_args, p_argcount, r_error);
	}
	void notification(int, bool) override {}
	Variant::Type get_property_variant_type(const StringName &, bool *r_is_valid = nullptr) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	Ref<Script> get_script() const override { return script; }
	Object *get_owner() override { return owner; }
	ScriptLanguage *get_language() override { return nullptr; }
	~ScriptedInstance() override {
		if (destroyed) {
			*destroyed = true;
		}
	}
};

// A new reference-counted T with a ScriptedInstance attached for the holder's
// lifetime.
template <typename T>
struct ScriptedObject {
	Ref<T> object;
	ScriptedInstance *script = nullptr;

	ScriptedObject() {
		object.instantiate();
		script = memnew(ScriptedInstance);
		object->set_script_instance(script);
	}
	~ScriptedObject() { object->set_script_instance(nullptr); }
};
