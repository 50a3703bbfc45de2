// The global constants every script sees without a class prefix: sides,
// alignments, keys and masks, mouse/joypad/MIDI codes, error codes, property
// hints and usage flags, method flags, value types and operators. Each
// constant belongs to exactly one of the table's enums; an enum is stored
// under its dotted name ("Variant.Type" for Variant::Type).
//
// Static storage only, never instantiated. register_global_constants() fills
// the table once on the main thread during start-up (before any class is
// registered) and unregister_global_constants() empties it at shutdown;
// between the two it is read-only, so readers on any thread need no lock.
// Lookups by name are one hash lookup on an interned name; lookups by index
// are direct reads and the index must lie in [0, count).
#pragma once

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class CoreConstants {
public:
	struct GlobalConstantRecord {
		bool reserved_flag = false;
		bool is_bitfield = false;
		StringName enum_name;
		const char *name = nullptr; // static storage, never copied or freed
		int64_t value = 0;
	};

private:
	static Vector<GlobalConstantRecord> _global_constants;
	static HashMap<StringName, int> _global_constants_map;
	static HashMap<StringName, Vector<GlobalConstantRecord>> _global_enums;
	static bool _registered;

	static void _register_constant(const StringName &p_enum_name, const char *p_name, int64_t p_value, bool p_is_bitfield);

public:
	CoreConstants() = delete;

	// Runs once per registration cycle: a second call before unregistering is
	// reported and ignored, as it would duplicate every record.
	static void register_global_constants();
	static void unregister_global_constants();

	static int get_global_constant_count();
	static StringName get_global_constant_enum(int p_index);
	static bool is_global_constant_bitfield(int p_index);
	static bool get_global_constant_reserved_flag(int p_index);
	static const char *get_global_constant_name(int p_index);
	static int64_t get_global_constant_value(int p_index);

	static bool is_global_constant(const StringName &p_name);
	// -1, reported, when the name is not registered.
	static int get_global_constant_index(const StringName &p_name);
	static bool is_global_enum(const StringName &p_enum);
	// Adds (or overwrites) one entry per constant of the enum, in its order;
	// reports and leaves the map unchanged for a null map or an unknown enum.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};
