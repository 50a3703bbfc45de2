// Path helpers shared by FileAccess and DirAccess; not for other callers.
#pragma once

#include "core/string/ustring.h"

namespace io_internal {

// The project's resource folder that "res://" stands for; false while no
// project settings exist (then "res://" paths are left as they are).
bool get_project_resource_dir(String &r_dir);

// True for "res://" and relative paths, the only ones a data pack can hold.
bool is_pack_lookup_path(const String &p_path);

// p_path without its leading p_prefix, joined to p_dir with one "/"; the
// bare rest when p_dir is empty. p_path must begin with p_prefix.
String map_root_prefix(const String &p_path, const char *p_prefix, const String &p_dir);

} // namespace io_internal
