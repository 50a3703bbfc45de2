#include "core/extension/vxextension_special_compat_hashes.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

HashMap<StringName, LocalVector<VXExtensionSpecialCompatHashes::HashMapping>> VXExtensionSpecialCompatHashes::class_mappings;

namespace {

struct Row {
	const char *class_name;
	const char *method;
	uint32_t legacy_hash;
	uint32_t current_hash;
};

// Class by class; within a class, rows in order.
const Row ROWS[] = {
	{ "AESContext", "start", 3167574919u, 3122411423u },
	{ "AnimationPlayer", "play", 3697947785u, 3118260607u },
	{ "AnimationPlayer", "play", 2221377757u, 3118260607u },
	{ "DisplayServer", "global_menu_add_submenu_item", 3806306913u, 2828985934u },
	{ "DisplayServer", "window_set_position", 3614040015u, 2019273902u },
	{ "DisplayServer", "window_set_size", 3614040015u, 2019273902u },
	{ "Font", "find_variation", 1222433716u, 3344325384u },
	{ "Font", "find_variation", 1149405976u, 1851767612u },
	{ "PopupMenu", "add_shortcut", 2482211467u, 3451850107u },
	{ "PopupMenu", "add_shortcut", 2168272394u, 1642193386u },
	{ "ZIPReader", "file_exists", 1676256u, 35364943u },
};

} // namespace

void VXExtensionSpecialCompatHashes::initialize() {
	for (const Row &row : ROWS) {
		const StringName class_name = row.class_name;
		LocalVector<HashMapping> *list = class_mappings.getptr(class_name);
		if (!list) {
			list = &class_mappings.insert(class_name, LocalVector<HashMapping>())->value;
		}
		list->push_back(HashMapping{ StringName(row.method), row.legacy_hash, row.current_hash });
	}
}

void VXExtensionSpecialCompatHashes::finalize() {
	class_mappings.clear();
}

bool VXExtensionSpecialCompatHashes::get_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash) {
	const LocalVector<HashMapping> *list = class_mappings.getptr(p_class);
	if (!list) {
		return false;
	}
	for (uint32_t i = 0; i < list->size(); i++) {
		const HashMapping &mapping = (*list)[i];
		if (mapping.method == p_method && mapping.legacy_hash == p_legacy_hash) {
			*r_current_hash = mapping.current_hash;
			return true;
		}
	}
	return false;
}

bool VXExtensionSpecialCompatHashes::get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid) {
	const LocalVector<HashMapping> *list = class_mappings.getptr(p_class);
	if (!list) {
		return false;
	}
	bool found = false;
	for (uint32_t i = 0; i < list->size(); i++) {
		const HashMapping &mapping = (*list)[i];
		if (mapping.method != p_method) {
			continue;
		}
		if (p_check_valid && !ClassDB::get_method_with_compatibility(p_class, p_method, mapping.current_hash)) {
			WARN_PRINT(vformat("Compatibility hash %d for %s::%s() mapped to non-existent hash %d in vxextension_special_compat_hashes.", int64_t(mapping.legacy_hash), p_class, p_method, int64_t(mapping.current_hash)));
			continue;
		}
		r_hashes.push_back(int64_t(mapping.legacy_hash));
		found = true;
	}
	return found;
}
