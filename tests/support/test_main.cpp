// Test main shared by every test executable. It installs a TestOS for the whole
// run so that printed lines can be captured and checked.
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "tests/support/file_access_posix.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
	testing::InitGoogleTest(&argc, argv);
	// Death tests fork; "threadsafe" re-executes the binary, which is safe with
	// the worker threads some tests start.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TestOS os;
	// As the platform layer's start-up does: host files behind every path.
	install_posix_file_access();
	// As core start-up does: the interned-name table exists for the whole run.
	StringName::setup();
	// As core type registration does: the value tables (operators and the
	// rest) exist for the whole run.
	Variant::register_tables();
	const int result = RUN_ALL_TESTS();
	// As core shutdown does: the cached default values, the object table
	// (with its leak report), then the class records and type records,
	// before the names they hold go.
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	Variant::unregister_tables();
	ClassDB::cleanup();
	StringName::cleanup();
	return result;
}
