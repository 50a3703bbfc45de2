// Method hashes that extensions built for earlier engine versions pass and
// that no longer name a bind, mapped to the hash of the bind that answers for
// them now. The table is built by the extension manager before the first
// library loads and cleared when the manager goes; it is only read in
// between (main thread builds and clears it).
//
// It holds the rows whose hashes are known to this engine; rows are added as
// the signature hashes of their methods are pinned.
#pragma once

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

class VXExtensionSpecialCompatHashes {
	struct HashMapping {
		StringName method;
		uint32_t legacy_hash;
		uint32_t current_hash;
	};

	static HashMap<StringName, LocalVector<HashMapping>> class_mappings;

public:
	static void initialize();
	static void finalize();

	// False, with r_current_hash untouched, when no row matches.
	static bool get_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash);
	// Appends the legacy hashes of the method's rows; with p_check_valid a
	// row whose current hash names no bind is reported and left out.
	static bool get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid = true);
};
