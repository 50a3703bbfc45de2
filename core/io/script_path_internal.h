// How encoded values name scripts: by their "res://" resource path. Shared by
// the binary encoding and the JSON native form; both refuse scripts that have
// no such path, and load scripts named by data only through the resource
// loader.
#pragma once

#include "core/variant/variant.h"

// The resource path of a script value; empty when it has none.
String script_resource_path(const Variant &p_script);
// Non-empty and under "res://".
bool is_resource_script_path(const String &p_path);
// Loads the script at p_path (type hint "Script") into r_script. Reports
// "Invalid script path" or "Can't load script at path" and gives
// ERR_INVALID_DATA when there is none.
Error load_script_resource(const String &p_path, Variant &r_script);
