#include "core/string/ustring.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

// No translation server exists in these tests: the source texts come back.
TEST(StringTranslateRuntime, WithoutServerGivesSourceText) {
	const String open = "Open";
	EXPECT_EQ(translate_runtime_text(open, String()), "Open");
	EXPECT_EQ(translate_runtime_text(open, "menu"), "Open");
	// Shared, not copied.
	EXPECT_EQ(translate_runtime_text(open, "menu").ptr(), open.ptr());
	EXPECT_EQ(translate_runtime_text(String(), "menu"), "");

	const struct {
		int n;
		const char *expected;
	} cases[] = { { 1, "file" }, { 0, "files" }, { 2, "files" }, { -1, "files" } };
	for (const auto &c : cases) {
		EXPECT_EQ(translate_runtime_text_plural("file", "files", c.n, String()), c.expected) << c.n;
		EXPECT_EQ(translate_runtime_text_plural("file", "files", c.n, "dialog"), c.expected) << c.n;
	}
	EXPECT_EQ(translate_runtime_text_plural(String(), String(), 1, String()), "");
	EXPECT_EQ(translate_runtime_text_plural(String(), String(), 5, String()), "");
}
