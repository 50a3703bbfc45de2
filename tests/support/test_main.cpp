// Test main shared by every test executable. It installs a TestOS for the whole
// run so that printed lines can be captured and checked.
#include "tests/support/test_engine.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
	testing::InitGoogleTest(&argc, argv);
	// Death tests fork; "threadsafe" re-executes the binary, which is safe with
	// the worker threads some tests start.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TestOS os;
	test_engine_setup();
	const int result = RUN_ALL_TESTS();
	test_engine_shutdown();
	return result;
}
