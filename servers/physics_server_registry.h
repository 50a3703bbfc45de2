// The registry behind the 2D and 3D physics managers: engines by name, each
// with the callable that creates its server, a default chosen by priority,
// and the engine-choice setting whose list of choices it keeps current.
//
// Records are only ever appended, so an index stays valid. Names are compared
// exactly. The registry takes no lock: registration and creation run on the
// main thread at start-up. create() hands the new object to the caller.
#pragma once

#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"

#include "core/object/object.h"

class PhysicsServerRegistry {
public:
	struct ServerRecord {
		String name;
		Callable create_callback;
	};

private:
	Vector<ServerRecord> servers;
	int default_id = -1;
	int default_priority = -1;
	String engine_setting_key;

public:
	const String &get_engine_setting_key() const { return engine_setting_key; }

	// Reports a duplicate name and changes nothing.
	void register_server(const String &p_name, const Callable &p_create_callback);
	// Only a strictly higher priority replaces the current default.
	void set_default_server(const String &p_name, int p_priority);
	int find_server_id(const String &p_name) const;
	int get_servers_count() const { return servers.size(); }
	// Empty (and reported) for a bad index.
	String get_server_name(int p_id) const;
	int get_default_id() const { return default_id; }
	// Runs the record's creator; null when the call fails (reported), gives
	// no live object, or gives a reference-counted one (reported; released).
	// p_caller names the operation in the report.
	Object *create(int p_id, const char *p_caller) const;
	// create() for the default engine, or for the engine of that name; null
	// without a report when there is none.
	Object *create_default(const char *p_caller) const { return default_id == -1 ? nullptr : create(default_id, p_caller); }
	Object *create_named(const String &p_name, const char *p_caller) const;
	// "DEFAULT" and then the names, most recently registered first.
	void refresh_setting_hint();

	explicit PhysicsServerRegistry(const String &p_engine_setting_key) :
			engine_setting_key(p_engine_setting_key) {}
};

void physics_server_discard(Object *p_object, const StringName &p_expected_class);

// One physics setting a server's constructor defines: a range hint, default
// usage, basic or not. Vector settings take (0, value) or (0, value, 0).
struct PhysicsSettingDef {
	const char *key;
	Variant::Type type;
	double value;
	const char *hint;
	bool basic;
};

// Defines each setting that is absent (a value already set is kept, so a
// second server changes nothing).
void physics_define_settings(const PhysicsSettingDef *p_settings, size_t p_count);

// The creator's object as the manager's server type. An object of another
// class is reported and freed, so nothing leaks (create() already let go of
// reference-counted results).
template <typename T>
T *physics_server_cast(Object *p_object) {
	if (!p_object) {
		return nullptr;
	}
	T *server = Object::cast_to<T>(p_object);
	if (!server) {
		physics_server_discard(p_object, T::get_class_static());
	}
	return server;
}
