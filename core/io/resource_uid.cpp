#include "core/io/resource_uid.h"

#include "core/crypto/crypto_core.h"
#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "core/os/memory.h"

ResourceUID *ResourceUID::singleton = nullptr;

namespace {

constexpr char UID_PREFIX[] = "uid://";
constexpr int UID_PREFIX_LEN = 6;
constexpr char UID_INVALID_TEXT[] = "uid://<invalid>";
constexpr int UID_BASE = 34;
// 2^63 - 1 needs 13 base-34 digits; no id needs more.
constexpr int UID_MAX_DIGITS = 13;

char32_t uid_digit(int p_value) {
	return p_value < 25 ? char32_t('a' + p_value) : char32_t('0' + (p_value - 25));
}

// The digit value of a character, or -1 for one the alphabet lacks.
int uid_digit_value(char32_t p_c) {
	if (p_c >= 'a' && p_c <= 'y') {
		return int(p_c - 'a');
	}
	if (p_c >= '0' && p_c <= '8') {
		return int(p_c - '0') + 25;
	}
	return -1;
}

} // namespace

String ResourceUID::_cs_to_string(const CharString &p_cs) {
	String s;
	if (p_cs.length() > 0) {
		s.append_utf8(p_cs.get_data(), int(p_cs.length()));
	}
	return s;
}

String ResourceUID::id_to_text(ID p_id) {
	if (p_id < 0) {
		return UID_INVALID_TEXT;
	}
	char32_t digits[UID_MAX_DIGITS];
	int count = 0;
	uint64_t v = uint64_t(p_id);
	do {
		digits[count++] = uid_digit(int(v % UID_BASE));
		v /= UID_BASE;
	} while (v != 0);
	String text = UID_PREFIX;
	for (int i = count - 1; i >= 0; i--) {
		text += digits[i];
	}
	return text;
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) {
	if (!p_text.begins_with(UID_PREFIX) || p_text == UID_INVALID_TEXT) {
		return INVALID_ID;
	}
	const int64_t len = p_text.length();
	// Only texts id_to_text can make are ids: at least one digit, at most
	// thirteen, each from the alphabet, and the value within 63 bits.
	if (len <= UID_PREFIX_LEN || len - UID_PREFIX_LEN > UID_MAX_DIGITS) {
		return INVALID_ID;
	}
	const char32_t *chars = p_text.ptr();
	uint64_t value = 0;
	for (int64_t i = UID_PREFIX_LEN; i < len; i++) {
		const int d = uid_digit_value(chars[i]);
		if (d < 0) {
			return INVALID_ID;
		}
		if (value > (uint64_t(INT64_MAX) - uint64_t(d)) / UID_BASE) {
			return INVALID_ID;
		}
		value = value * UID_BASE + uint64_t(d);
	}
	return ID(value);
}

ResourceUID::ID ResourceUID::create_id() {
	{
		MutexLock guard(lock);
		if (random_source == nullptr) {
			CryptoCore::RandomGenerator *generator = memnew(CryptoCore::RandomGenerator);
			generator->init();
			random_source = generator;
		}
	}
	while (true) {
		MutexLock guard(lock);
		uint64_t value = 0;
		const Error err = random_source->get_random_bytes(reinterpret_cast<uint8_t *>(&value), sizeof(value));
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		const ID id = ID(value & uint64_t(INT64_MAX));
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

bool ResourceUID::has_id(ID p_id) const {
	MutexLock guard(lock);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock guard(lock);
	ERR_FAIL_COND(unique_ids.has(p_id));
	UidEntry entry;
	entry.cs = p_path.utf8();
	if (path_index_enabled) {
		path_index[entry.cs] = p_id;
	}
	unique_ids[p_id] = entry;
	dirty = true;
}

void ResourceUID::_drop_reverse_entry(const CharString &p_cs, ID p_id) {
	HashMap<CharString, ID>::Iterator old = path_index.find(p_cs);
	if (old && old->value == p_id) {
		path_index.erase(p_cs);
	}
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock guard(lock);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	const CharString cs = p_path.utf8();
	UidEntry &entry = unique_ids[p_id];
	if (entry.cs == cs) {
		return;
	}
	if (path_index_enabled) {
		// The old path no longer names this id.
		_drop_reverse_entry(entry.cs, p_id);
		path_index[cs] = p_id;
	}
	entry.cs = cs;
	entry.in_cache_file = false;
	dirty = true;
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock guard(lock);
	HashMap<ID, UidEntry>::ConstIterator it = unique_ids.find(p_id);
	const bool cache = bool(it);
	ERR_FAIL_COND_V_MSG(!cache, String(), vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
	return _cs_to_string(it->value.cs);
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock guard(lock);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	if (path_index_enabled) {
		_drop_reverse_entry(unique_ids[p_id].cs, p_id);
	}
	if (unique_ids[p_id].in_cache_file) {
		needs_rewrite = true;
	}
	unique_ids.erase(p_id);
	dirty = true;
}

ResourceUID::ID ResourceUID::find_id_for_path(const String &p_path) const {
	MutexLock guard(lock);
	HashMap<CharString, ID>::ConstIterator it = path_index.find(p_path.utf8());
	return it ? it->value : INVALID_ID;
}

void ResourceUID::set_path_index_enabled(bool p_enabled) {
	MutexLock guard(lock);
	path_index_enabled = p_enabled;
}

void ResourceUID::reset_table() {
	MutexLock guard(lock);
	cache_entry_count = 0;
	if (path_index_enabled) {
		path_index.clear();
	}
	unique_ids.clear();
	dirty = false;
	needs_rewrite = false;
}

bool ResourceUID::is_dirty() const {
	MutexLock guard(lock);
	return dirty;
}

uint32_t ResourceUID::get_cache_entry_count() const {
	MutexLock guard(lock);
	return cache_entry_count;
}

String ResourceUID::uid_to_path(const String &p_uid) {
	return singleton->get_id_path(text_to_id(p_uid));
}

String ResourceUID::ensure_path(const String &p_path_or_uid) {
	if (p_path_or_uid.begins_with(UID_PREFIX)) {
		return uid_to_path(p_path_or_uid);
	}
	return p_path_or_uid;
}

void ResourceUID::_bind_methods() {
	ClassDB::bind_static_method("ResourceUID", D_METHOD("id_to_text", "id"), &ResourceUID::id_to_text);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("text_to_id", "text_id"), &ResourceUID::text_to_id);
	ClassDB::bind_method(D_METHOD("create_id"), &ResourceUID::create_id);
	ClassDB::bind_method(D_METHOD("create_id_for_path", "path"), &ResourceUID::create_id_for_path);
	ClassDB::bind_method(D_METHOD("has_id", "id"), &ResourceUID::has_id);
	ClassDB::bind_method(D_METHOD("add_id", "id", "path"), &ResourceUID::add_id);
	ClassDB::bind_method(D_METHOD("set_id", "id", "path"), &ResourceUID::set_id);
	ClassDB::bind_method(D_METHOD("get_id_path", "id"), &ResourceUID::get_id_path);
	ClassDB::bind_method(D_METHOD("remove_id", "id"), &ResourceUID::remove_id);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("uid_to_path", "uid"), &ResourceUID::uid_to_path);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("path_to_uid", "path"), &ResourceUID::path_to_uid);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("ensure_path", "path_or_uid"), &ResourceUID::ensure_path);
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "INVALID_ID", INVALID_ID);
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (random_source) {
		memdelete(random_source);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
