#include "tests/support/test_engine.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"

void test_engine_setup() {
	// As the platform layer's start-up does: host files behind every path.
	register_windows_file_access();
	FileAccessWindows::initialize();
	// The interned-name table exists for the whole run.
	StringName::setup();
	// The value tables (operators and the rest) exist for the whole run.
	Variant::register_tables();
}

void test_engine_shutdown() {
	// Cached property defaults hold names and values: they go first, then the
	// object table (with its leak report), then the class and type records,
	// before the names they hold.
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	Variant::unregister_tables();
	ClassDB::cleanup();
	StringName::cleanup();
}
