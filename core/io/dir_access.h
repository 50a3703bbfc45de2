// DirAccess: the engine's directory handle. A handle belongs to one access
// type (resources under "res://", user data under "user://", or the host file
// system), which decides how its paths are read; concrete classes (the
// platform's directory class, the data pack's DirAccessPack) implement the
// abstract operations, and the base builds on them: filtered and sorted
// listings, recursive creation, file and tree copies, recursive erasure and
// temporary directories that remove themselves.
//
// Handles are reference counted (Ref<DirAccess>) and made only through
// `create`, `create_for_path`, `open` or `create_temp`. A handle takes no lock
// and is walked by one thread at a time. The factory table is written at
// start-up (and once when the data pack is mounted) and read without a lock;
// the last open error of the script-level opens is per thread.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"

class DirAccess : public RefCounted {
	VXCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES, // "res://"
		ACCESS_USERDATA, // "user://"
		ACCESS_FILESYSTEM, // everything else
		ACCESS_MAX,
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool _is_temp = false;
	bool _temp_keep = false;
	String _temp_path;

	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_dir_open_error;

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return memnew(T);
	}

	Error _copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links);
	void _clean_temp();

	// Script-facing forms (they record the calling thread's open error).
	static Ref<DirAccess> _open(const String &p_path);
	static Ref<DirAccess> _create_temp(const String &p_prefix = "", bool p_keep = false);
	Error _list_dir_begin() { return list_dir_begin(); }
	String _get_next() { return get_next_filtered(); }
	static int _get_drive_count();
	static String _get_drive_name(int p_idx);

protected:
	static void _bind_methods();

	// The folder "res://" or "user://" stands for (the project's resource
	// folder, the user data folder), "" for the host file system.
	String get_root_directory() const;

public:
	virtual String get_root_prefix() const;
	// Maps a leading "res://" or "user://" to its folder; other paths unchanged.
	virtual String fix_path(const String &p_path) const;

	virtual Error list_dir_begin() = 0;
	// The next raw entry name ("." and ".." included), "" at the end.
	virtual String get_next() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int get_drive_count() = 0;
	virtual String get_drive(int p_drive) = 0;
	virtual int get_current_drive();
	virtual bool drives_are_shortcuts();

	virtual Error change_dir(String p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(String p_dir) = 0;
	// Stops at the first part that cannot be made; parts made before it stay.
	virtual Error make_dir_recursive(const String &p_dir);
	// Empties the current directory (it stays); silent, first error returned.
	virtual Error erase_contents_recursive();

	virtual bool file_exists(String p_file) = 0;
	virtual bool dir_exists(String p_dir) = 0;
	virtual bool is_readable(String p_dir) { return true; }
	virtual bool is_writable(String p_dir) { return true; }
	virtual uint64_t get_space_left() = 0;

	// Copies through FileAccess in blocks of up to 64 KiB.
	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(String p_from, String p_to) = 0;
	virtual Error remove(String p_name) = 0;

	virtual bool is_link(String p_file) = 0;
	virtual String read_link(String p_file) = 0;
	virtual Error create_link(String p_source, String p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String &p_path) const { return true; }
	virtual bool is_bundle(const String &p_file) const { return false; }
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const { return p_path_a == p_path_b; }

	// Copies the tree at p_from into p_to (made when missing); the handle's
	// current directory is the same afterwards.
	Error copy_dir(const String &p_from, String p_to, int p_chmod_flags = -1, bool p_copy_links = false);

	AccessType get_access_type() const { return _access_type; }

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	// get_next without "." and ".." and hidden entries unless included.
	String get_next_filtered();
	// Sorted by code point.
	PackedStringArray get_files();
	PackedStringArray get_directories();

	// --- Static entry points --------------------------------------------------

	// Null when no factory is registered for the type.
	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_path(const String &p_path);
	// Start-up (and pack mounting) only.
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}
	static CreateFunc get_create_func(AccessType p_access);

	// A handle whose current directory is p_path, or null (the change_dir
	// error in r_error).
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	static Error get_open_error() { return last_dir_open_error; }

	static String get_full_path(const String &p_path, AccessType p_access);
	static bool exists(const String &p_dir);
	static PackedStringArray get_files_at(const String &p_path);
	static PackedStringArray get_directories_at(const String &p_path);

	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error remove_absolute(const String &p_path);
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);

	// A new directory in the OS temporary folder; removed with its contents
	// when the handle goes, unless p_keep. r_error is required.
	static Ref<DirAccess> create_temp(const String &p_prefix, bool p_keep, Error *r_error);

	DirAccess() {}
	virtual ~DirAccess();
};

