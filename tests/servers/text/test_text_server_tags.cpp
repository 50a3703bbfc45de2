#include "servers/text/text_server.h"
#include "tests/servers/text/fake_text_server.h"

#include "core/config/project_settings.h"

#include <gtest/gtest.h>

namespace {

int64_t tag_of(char a, char b, char c, char d) {
	return int64_t(int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d)));
}

TEST(TextServerTags, NamesAndTags) {
	FakeTextServer ts;
	struct Case {
		const char *name;
		int64_t tag;
	};
	for (Case c : { Case{ "kern", tag_of('k', 'e', 'r', 'n') }, Case{ "custom_kern", tag_of('k', 'e', 'r', 'n') }, Case{ "ab", tag_of('a', 'b', ' ', ' ') }, Case{ "", 0 }, Case{ "abcdef", tag_of('a', 'b', 'c', 'd') } }) {
		EXPECT_EQ(ts.name_to_tag(c.name), c.tag) << c.name;
	}
	EXPECT_EQ(ts.tag_to_name(tag_of('k', 'e', 'r', 'n')), String("custom_kern"));
	EXPECT_EQ(ts.tag_to_name(0), String("custom_"));
	EXPECT_EQ(ts.tag_to_name((int64_t(1) << 40) | tag_of('k', 'e', 'r', 'n')), String("custom_kern"));
}

TEST(TextServerTags, StripDiacritics) {
	FakeTextServer ts;
	EXPECT_EQ(ts.strip_diacritics(String(U"e\u0301")), String("e"));
	EXPECT_EQ(ts.strip_diacritics(String()), String());
	struct Case {
		char32_t letter;
		char32_t base;
	};
	for (Case c : { Case{ 0x00C5, 0x41 }, Case{ 0x0131, 0x69 }, Case{ 0x017F, 0x73 }, Case{ 0x0138, 0x6B }, Case{ 0x03AC, 0x03B1 }, Case{ 0x0419, 0x0418 }, Case{ 0x1EF9, 0x79 }, Case{ 0x00D8, 0x00D8 }, Case{ 0x4E2D, 0x4E2D } }) {
		const char32_t in[2] = { c.letter, 0 };
		const String out = ts.strip_diacritics(String(in));
		ASSERT_EQ(out.length(), 1);
		EXPECT_EQ(uint32_t(out[0]), uint32_t(c.base)) << std::hex << uint32_t(c.letter);
	}
	// Every spacing modifier and combining mark is dropped.
	String marks;
	for (char32_t c = 0x02B0; c <= 0x036F; c++) {
		marks += c;
	}
	EXPECT_TRUE(ts.strip_diacritics(marks).is_empty());
}

TEST(TextServerTags, ConstructionDefinesTheTextSettings) {
	ProjectSettings *settings = ProjectSettings::get_singleton() ? nullptr : memnew(ProjectSettings);
	ProjectSettings::get_singleton()->set_setting("gui/theme/default_font_hinting", 2);
	{
		FakeTextServer ts;
		ProjectSettings *ps = ProjectSettings::get_singleton();
		EXPECT_EQ(int(ps->get_setting("gui/theme/default_font_antialiasing")), 1);
		EXPECT_EQ(int(ps->get_setting("gui/theme/default_font_hinting")), 2); // kept
		EXPECT_EQ(int(ps->get_setting("gui/theme/lcd_subpixel_layout")), 1);
		EXPECT_EQ(bool(ps->get_setting("gui/theme/default_font_generate_mipmaps")), false);
		EXPECT_EQ(int(ps->get_setting("internationalization/locale/line_breaking_strictness")), 0);
		EXPECT_TRUE(ps->has_setting("internationalization/locale/include_text_server_data"));
	}
	if (settings != nullptr) {
		memdelete(settings);
	}
}

} // namespace
