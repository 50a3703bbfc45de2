// DirAccessWindows: the directory handle of the local disk. Each object keeps
// its own current directory (native form, as the system reported it); the
// process-wide current directory is only borrowed, under the engine-wide
// lock, while a change is tested. Handles on "res://" and "user://" stay
// inside their root directory (compared by whole path components).
// Paths given to the system are native (see FileAccessWindows); paths handed
// back use "/" and no "\\?\". An object is used by one thread at a time.
#pragma once

#include "core/io/dir_access.h"

class DirAccessWindows : public DirAccess {
	VXCLASS(DirAccessWindows, DirAccess);

	struct FindState;
	FindState *find_state = nullptr;
	char32_t drives[26] = {};
	int drive_count = 0;
	String current_dir;
	bool entry_is_dir = false;
	bool entry_is_hidden = false;

	// current_dir in engine form.
	String _current_dir_engine() const;
	// Whether p_dir (engine form) is the root directory or inside it.
	bool _is_inside_root(const String &p_dir) const;

public:
	// Native form of p_path, relative paths taken from this object's directory.
	String resolve_path(const String &p_path) const;

	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override { return entry_is_dir; }
	bool current_is_hidden() const override { return entry_is_hidden; }
	void list_dir_end() override;

	int get_drive_count() override { return drive_count; }
	String get_drive(int p_drive) override;

	Error change_dir(String p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(String p_dir) override;

	bool file_exists(String p_file) override;
	bool dir_exists(String p_dir) override;
	uint64_t get_space_left() override;

	// Over an existing file the target is replaced in one step: when that
	// fails the target keeps its content.
	Error rename(String p_from, String p_to) override;
	Error remove(String p_name) override;

	bool is_link(String p_file) override;
	String read_link(String p_file) override;
	Error create_link(String p_source, String p_target) override;

	String get_filesystem_type() const override;
	bool is_case_sensitive(const String &p_path) const override;
	bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

	DirAccessWindows();
	~DirAccessWindows() override;
};

// Makes FileAccessWindows and DirAccessWindows the classes of the resource,
// user-data and file-system access types (start-up only).
void register_windows_file_access();
