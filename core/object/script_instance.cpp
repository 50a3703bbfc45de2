#include "core/object/script_instance.h"

#include "core/object/script_language.h"
#include "core/templates/hash_set.h"

// ---------------------------------------------------------------------------
// ScriptInstance

void ScriptInstance::collect_property_values(List<PropertyValue> &r_values) {
	List<PropertyInfo> list;
	get_property_list(&list);
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		if (!(E->get().usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		const StringName name = E->get().name;
		Variant value;
		if (get(name, value)) {
			r_values.push_back(PropertyValue { name, value });
		}
	}
}

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Ref<Script> script = get_script();
	// Bounded by a generous depth, so that a broken chain cannot spin forever.
	for (int depth = 0; script.is_valid() && depth < 1024; depth++) {
		bool valid = false;
		const int count = script->get_script_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
		script = script->get_base_script();
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant ScriptInstance::call_read_only(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return callp(p_method, p_args, p_argcount, r_error);
}

void ScriptInstance::set_unlisted_property(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
}

Variant ScriptInstance::get_unlisted_property(const StringName &p_name, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

Variant ScriptInstance::get_rpc_config() const {
	const Ref<Script> script = get_script();
	// An instance without a script has no configuration to offer.
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

// ---------------------------------------------------------------------------
// PlaceHolderScriptInstance
//
// A placeholder made without a script answers as one whose script exports
// nothing and declares nothing.

namespace {

bool evaluates_true(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

} // namespace

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner) :
		owner(p_owner), language(p_language), script(p_script) {
}

Ref<Script> PlaceHolderScriptInstance::get_script() const {
	return script;
}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		script->_placeholder_erased(this);
	}
}

bool PlaceHolderScriptInstance::_is_fallback() const {
	return script.is_valid() && script->is_placeholder_fallback_enabled();
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (_is_fallback()) {
		return false;
	}
	Variant default_value;
	const bool has_default = script.is_valid() && script->get_property_default_value(p_name, default_value);
	if (values.has(p_name)) {
		if (has_default && evaluates_true(Variant::OP_EQUAL, default_value, p_value)) {
			values.erase(p_name);
		} else {
			values[p_name] = p_value;
		}
		return true;
	}
	if (!has_default) {
		return false;
	}
	if (evaluates_true(Variant::OP_NOT_EQUAL, default_value, p_value)) {
		values[p_name] = p_value;
	}
	return true;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *value = values.getptr(p_name)) {
		r_ret = *value;
		return true;
	}
	if (const Variant *constant = constants.getptr(p_name)) {
		r_ret = *constant;
		return true;
	}
	if (_is_fallback() || script.is_null()) {
		return false;
	}
	Variant default_value;
	if (script->get_property_default_value(p_name, default_value)) {
		r_ret = default_value;
		return true;
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	ERR_FAIL_NULL(p_properties);
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		p_properties->push_back(E->get());
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_variant_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *found = values.getptr(p_name);
	if (found == nullptr) {
		found = constants.getptr(p_name);
	}
	if (r_is_valid) {
		*r_is_valid = found != nullptr;
	}
	return found ? found->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (_is_fallback() || script.is_null()) {
		return;
	}
	script->get_script_method_list(p_list);
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (_is_fallback()) {
		return false;
	}
	Ref<Script> current = script;
	for (int depth = 0; current.is_valid() && depth < 1024; depth++) {
		if (current->has_method(p_method)) {
			return true;
		}
		current = current->get_base_script();
	}
	return false;
}

void PlaceHolderScriptInstance::set_unlisted_property(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_is_fallback()) {
		values[p_name] = p_value;
		bool listed = false;
		for (const List<PropertyInfo>::Element *E = properties.front(); E && !listed; E = E->next()) {
			listed = E->get().name == String(p_name);
		}
		if (!listed) {
			const Object *object = p_value.get_validated_object();
			const PropertyHint hint = (object && object->is_class("Node")) ? PROPERTY_HINT_NODE_TYPE : PROPERTY_HINT_NONE;
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::get_unlisted_property(const StringName &p_name, bool *r_valid) {
	if (_is_fallback()) {
		const Variant *found = values.getptr(p_name);
		if (found == nullptr) {
			found = constants.getptr(p_name);
		}
		if (found) {
			if (r_valid) {
				*r_valid = true;
			}
			return *found;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashSet<StringName> described;
	for (const List<PropertyInfo>::Element *E = p_properties.front(); E; E = E->next()) {
		const PropertyInfo &info = E->get();
		if (info.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		const StringName name = info.name;
		described.insert(name);
		const Variant *stored = values.getptr(name);
		if (stored == nullptr || (info.type != Variant::NIL && stored->get_type() != info.type)) {
			if (const Variant *offered = p_values.getptr(name)) {
				values[name] = *offered;
			}
		}
	}

	properties.clear();
	for (const List<PropertyInfo>::Element *E = p_properties.front(); E; E = E->next()) {
		properties.push_back(E->get());
	}

	LocalVector<StringName> to_remove;
	for (const KeyValuePair<StringName, Variant> &E : values) {
		if (!described.has(E.key)) {
			to_remove.push_back(E.key);
		}
		Variant default_value;
		if (script.is_valid() && script->get_property_default_value(E.key, default_value) && default_value.hash_compare(E.value)) {
			to_remove.push_back(E.key);
		}
	}
	for (uint32_t i = 0; i < to_remove.size(); i++) {
		values.erase(to_remove[i]);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}

	constants.clear();
	if (script.is_valid()) {
		script->get_constants(&constants);
	}
}
