#include "servers/physics_server_registry.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/object/object.h"

int PhysicsServerRegistry::find_server_id(const String &p_name) const {
	for (int i = servers.size() - 1; i >= 0; i--) {
		if (servers[i].name == p_name) {
			return i;
		}
	}
	return -1;
}

void PhysicsServerRegistry::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	servers.push_back(ServerRecord{ p_name, p_create_callback });
	refresh_setting_hint();
}

void PhysicsServerRegistry::set_default_server(const String &p_name, int p_priority) {
	const int id = find_server_id(p_name);
	ERR_FAIL_COND(id == -1);
	if (default_priority < p_priority) {
		default_id = id;
		default_priority = p_priority;
	}
}

String PhysicsServerRegistry::get_server_name(int p_id) const {
	ERR_FAIL_INDEX_V(p_id, get_servers_count(), String());
	return servers[p_id].name;
}

Object *PhysicsServerRegistry::create(int p_id, const char *p_caller) const {
	ERR_FAIL_INDEX_V(p_id, get_servers_count(), nullptr);
	Variant ret;
	Callable::CallError ce;
	servers[p_id].create_callback.callp(nullptr, 0, ret, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		_err_print_error(p_caller, __FILE__, __LINE__, "Condition \"ce.error != Callable::CallError::CALL_OK\" is true. Returning: nullptr");
		return nullptr;
	}
	Object *object = ret.get_validated_object();
	if (object && object->is_ref_counted()) {
		// Never a server; the result Variant held the last reference, so the
		// object is gone once this returns.
		ERR_PRINT("The physics server creator returned a " + object->get_class() + ", not a server; it is freed.");
		return nullptr;
	}
	return object;
}

Object *PhysicsServerRegistry::create_named(const String &p_name, const char *p_caller) const {
	const int id = find_server_id(p_name);
	return id == -1 ? nullptr : create(id, p_caller);
}

void PhysicsServerRegistry::refresh_setting_hint() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings) {
		return;
	}
	String hint = "DEFAULT";
	for (int i = get_servers_count() - 1; i >= 0; i--) {
		hint += "," + get_server_name(i);
	}
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, engine_setting_key, PROPERTY_HINT_ENUM, hint, PROPERTY_USAGE_DEFAULT));
	settings->set_restart_if_changed(engine_setting_key, true);
	settings->set_as_basic(engine_setting_key, true);
}

void physics_server_discard(Object *p_object, const StringName &p_expected_class) {
	ERR_PRINT("The physics server creator returned a " + p_object->get_class() + ", not a " + String(p_expected_class) + "; it is freed.");
	memdelete(p_object);
}

void physics_define_settings(const PhysicsSettingDef *p_settings, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		const PhysicsSettingDef &def = p_settings[i];
		Variant value;
		switch (def.type) {
			case Variant::VECTOR2:
				value = Vector2(0, real_t(def.value));
				break;
			case Variant::VECTOR3:
				value = Vector3(0, real_t(def.value), 0);
				break;
			case Variant::INT:
				value = int64_t(def.value);
				break;
			default:
				value = def.value;
				break;
		}
		String hint;
		hint.append_utf8(def.hint);
		_GLOBAL_DEF(PropertyInfo(def.type, def.key, PROPERTY_HINT_RANGE, hint, PROPERTY_USAGE_DEFAULT), value, false, false, def.basic);
	}
}
