// ConfigFile: values grouped into named sections, read from and written to
// the engine's text form ("[section]" lines, then "key=value" lines with
// values in the value text notation), plainly or through an encrypted file.
//
// Order: sections keep their creation order and keys their first-set order,
// except that the section with the empty name always comes first (its keys
// are written without a section line). A section exists only while it holds
// a key. Arrays and dictionaries are stored and returned shared, not copied.
//
// Loading merges into what is already there. Saving writes a temporary file
// beside the target and replaces the target only once everything was
// written, so a failed save leaves the old file as it was.
//
// No lock: one thread at a time.
#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class FileAccess;

class ConfigFile : public RefCounted {
	VXCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

	Error _parse(const String &p_source_name, const String &p_text);
	// Reads the whole file (decrypted when p_key or p_pass is given) and
	// parses it; p_use_pass selects the password form.
	Error _load(const String &p_path, const Vector<uint8_t> &p_key, const String &p_pass, bool p_encrypted, bool p_use_pass);
	Error _save(const String &p_path, const Vector<uint8_t> &p_key, const String &p_pass, bool p_encrypted, bool p_use_pass);

protected:
	static void _bind_methods();

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	// p_default when absent; a null default is reported.
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	PackedStringArray get_sections() const;
	PackedStringArray get_section_keys(const String &p_section) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	Error save(const String &p_path);
	Error load(const String &p_path);
	Error parse(const String &p_data);
	String encode_to_text() const;

	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_pass);
	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_pass);

	void clear();

	ConfigFile() {}
};
