#include "core/os/keyboard.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

TEST(Keyboard, TableRowsAndOrder) {
	ASSERT_EQ(keycode_table_count(), 192);
	EXPECT_STREQ(keycode_table_name(0), "Escape");
	EXPECT_EQ(keycode_table_value(0), KEY_ESCAPE);
	EXPECT_EQ(keycode_table_value(0), Key(0x400001));
	// The two Ctrl rows around Windows.
	EXPECT_STREQ(keycode_table_name(21), "Ctrl");
	EXPECT_STREQ(keycode_table_name(22), "Windows");
	EXPECT_STREQ(keycode_table_name(23), "Ctrl");
	EXPECT_EQ(keycode_table_value(21), KEY_CTRL);
	EXPECT_EQ(keycode_table_value(22), KEY_META);
	EXPECT_EQ(keycode_table_value(23), KEY_CTRL);
	EXPECT_STREQ(keycode_table_name(191), "Section");
	EXPECT_EQ(keycode_table_value(191), Key(0xA7));

	struct {
		Key key;
		uint32_t value;
		const char *name;
	} named[] = {
		{ KEY_SHIFT, 0x400015, "Shift" },
		{ KEY_F1, 0x40001C, "F1" },
		{ KEY_F35, 0x40003E, "F35" },
		{ KEY_KP_0, 0x400086, "Kp 0" },
		{ KEY_KP_9, 0x40008F, "Kp 9" },
		{ KEY_VOLUMEUP, 0x40004E, "VolumeUp" },
		{ KEY_LAUNCH0, 0x400060, "Launch0" },
		{ KEY_LAUNCHA, 0x40006A, "LaunchA" },
		{ KEY_GLOBE, 0x400070, "Globe" },
		{ KEY_KEYBOARD, 0x400071, "On-screen keyboard" },
		{ KEY_JIS_KANA, 0x400073, "JIS Kana" },
		{ KEY_UNKNOWN, 0x7FFFFF, "Unknown" },
		{ KEY_SPACE, 0x20, "Space" },
		{ KEY_0, 0x30, "0" },
		{ KEY_AT, 0x40, "At" },
		{ KEY_A, 0x41, "A" },
		{ KEY_Z, 0x5A, "Z" },
		{ KEY_QUOTELEFT, 0x60, "QuoteLeft" },
		{ KEY_ASCIITILDE, 0x7E, "AsciiTilde" },
		{ KEY_YEN, 0xA5, "Yen" },
	};
	for (const auto &n : named) {
		EXPECT_EQ(uint32_t(n.key), n.value) << n.name;
		EXPECT_STREQ(keycode_name(n.key), n.name);
	}
}

TEST(Keyboard, EveryRowHasSpecialBitExactlyWhenNotACharacter) {
	std::set<std::string> names;
	for (int i = 0; i < keycode_table_count(); i++) {
		const uint32_t k = keycode_table_value(i);
		const std::string name = keycode_table_name(i);
		EXPECT_FALSE(name.empty());
		EXPECT_EQ(k & KEY_MODIFIER_MASK, 0u) << name;
		if (k >= 0x400000) {
			EXPECT_NE(k & KEY_SPECIAL, 0u) << name;
		} else {
			EXPECT_TRUE(k >= 0x20 && k <= 0xA7) << name;
		}
		if (i != 23) {
			EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
		}
	}
}

TEST(Keyboard, NameLookupMatchesWholeValue) {
	// The first Ctrl row is found; modifier bits take part in the comparison.
	EXPECT_STREQ(keycode_name(KEY_CTRL), "Ctrl");
	EXPECT_STREQ(keycode_name(KEY_A | KEY_MASK_SHIFT), "");
	EXPECT_STREQ(keycode_name(Key(0x61)), "");
	EXPECT_STREQ(keycode_name(Key(0x400044)), "");
	EXPECT_STREQ(keycode_name(KEY_NONE), "");
}

TEST(Keyboard, TableIndexOutsideRangeIsReported) {
	const int bad[] = { -1, 192, 1 << 30, -2147483647 - 1 };
	for (int i : bad) {
		ErrorCapture errors;
		EXPECT_EQ(keycode_table_value(i), KEY_NONE);
		EXPECT_STREQ(keycode_table_name(i), "");
		EXPECT_EQ(errors.count_reports(), 2u) << i;
		EXPECT_TRUE(errors.contains("Index p_index = " + std::to_string(i) + " is out of bounds (KEY_NAME_COUNT = 192)."));
	}
}

TEST(Keyboard, IsUnicode) {
	struct {
		uint32_t key;
		bool unicode;
	} cases[] = {
		{ KEY_ESCAPE, false },
		{ KEY_F35, false },
		{ 0x40003F, true },
		{ KEY_KP_MULTIPLY, true },
		{ KEY_KP_5, true },
		{ KEY_A, true },
		{ KEY_MENU, false },
		{ KEY_HYPER, false },
		{ 0x400044, true },
		{ KEY_HELP, false },
		{ 0x400046, true },
		{ 0x400047, true },
		{ KEY_BACK, false },
		{ KEY_VOLUMEUP, false },
		{ 0x40004F, true },
		{ 0x400053, true },
		{ KEY_MEDIAPLAY, false },
		{ KEY_JIS_KANA, false },
		{ 0x400074, true },
		{ KEY_UNKNOWN, true },
		{ KEY_ESCAPE | KEY_MASK_SHIFT, true },
		{ KEY_NONE, true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(keycode_is_unicode(Key(c.key)), c.unicode) << std::hex << c.key;
	}
}

TEST(Keyboard, UnicodeOrZero) {
	EXPECT_EQ(unicode_or_zero(9), 0u);
	EXPECT_EQ(unicode_or_zero(0), 0u);
	EXPECT_EQ(unicode_or_zero(31), 0u);
	EXPECT_EQ(unicode_or_zero(127), 0u);
	EXPECT_EQ(unicode_or_zero(32), 32u);
	EXPECT_EQ(unicode_or_zero(0x41), 0x41u);
	EXPECT_EQ(unicode_or_zero(0x80), 0x80u);
	EXPECT_EQ(unicode_or_zero(0x1F600), 0x1F600u);
}

} // namespace

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

TEST(KeyboardText, KeycodeToString) {
	struct {
		uint32_t code;
		const char *text;
	} cases[] = {
		{ KEY_A | KEY_MASK_CTRL | KEY_MASK_SHIFT, "Ctrl+Shift+A" },
		{ KEY_F5 | KEY_MASK_SHIFT | KEY_MASK_ALT | KEY_MASK_CTRL | KEY_MASK_META, "Ctrl+Alt+Shift+Windows+F5" },
		{ KEY_S | KEY_MASK_CMD_OR_CTRL, "Ctrl+S" },
		{ KEY_S | KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL, "Ctrl+Ctrl+S" },
		{ 0x61, "a" },
		{ 0, "" },
		{ KEY_MASK_SHIFT, "Shift" },
		{ KEY_CTRL, "Ctrl" },
		{ KEY_KP_5 | KEY_MASK_KPAD | KEY_MASK_GROUP_SWITCH, "Kp 5" },
		{ KEY_KEYBOARD, "On-screen keyboard" },
		{ 0xE9, "\xc3\xa9" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(keycode_to_string(Key(c.code))), c.text) << std::hex << c.code;
	}
	// Codes without a row that are no valid character (a surrogate, a special
	// code beyond Unicode) are written as U+FFFD, with a report.
	const struct {
		uint32_t code;
		const char *report;
	} invalid[] = {
		{ 0xD800, "Unpaired surrogate (d800)" },
		{ 0x400044, "Invalid unicode codepoint (400044)" },
	};
	for (const auto &c : invalid) {
		ErrorCapture errors;
		EXPECT_EQ(str(keycode_to_string(Key(c.code | KEY_MASK_ALT))), "Alt+\xef\xbf\xbd");
		EXPECT_TRUE(errors.contains(c.report)) << std::hex << c.code;
	}
}

TEST(KeyboardText, KeycodeFromString) {
	struct {
		const char *text;
		uint32_t code;
	} cases[] = {
		{ "ctrl+shift+a", 0x12000041 },
		{ "CTRL+SHIFT+A", 0x12000041 },
		{ "Shift", 0x400015 },
		{ "Command+A", 0x41 },
		{ "Ctrl+", KEY_MASK_CTRL },
		{ "", 0 },
		{ "Kp 5", 0x40008B },
		{ "On-screen keyboard", 0x400071 },
		{ "Alt+Windows+F12", KEY_F12 | KEY_MASK_ALT | KEY_MASK_META },
		{ "Shift+NoSuchKey", KEY_MASK_SHIFT },
		{ "Kp", 0 },
		{ "Kp 55", 0 },
		{ "+", 0 },
		{ "Ctrl++", KEY_MASK_CTRL },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(uint32_t(keycode_from_string(c.text)), c.code) << c.text;
	}
	// Every row's name reads back as the first row with that name.
	for (int i = 0; i < keycode_table_count(); i++) {
		EXPECT_EQ(keycode_from_string(keycode_table_name(i)), keycode_table_value(i)) << keycode_table_name(i);
	}
	// Formatting and parsing agree for the modifiers the parser knows.
	const uint32_t round_trip[] = { KEY_A | KEY_MASK_CTRL | KEY_MASK_SHIFT, KEY_F5 | KEY_MASK_ALT | KEY_MASK_META, KEY_SPACE, KEY_ESCAPE | KEY_MASK_SHIFT };
	for (uint32_t code : round_trip) {
		EXPECT_EQ(uint32_t(keycode_from_string(keycode_to_string(Key(code)))), code);
	}
}

TEST(KeyboardText, KeycodeFromPrintable) {
	EXPECT_EQ(keycode_from_printable('a', KEY_UNKNOWN), KEY_A);
	EXPECT_EQ(keycode_from_printable('A', KEY_UNKNOWN), KEY_A);
	EXPECT_EQ(keycode_from_printable('~', KEY_UNKNOWN), KEY_ASCIITILDE);
	EXPECT_EQ(keycode_from_printable(' ', KEY_UNKNOWN), KEY_SPACE);
	EXPECT_EQ(keycode_from_printable(0xE9, KEY_UNKNOWN), KEY_UNKNOWN);
	EXPECT_EQ(keycode_from_printable(127, KEY_NONE), KEY_NONE);
	EXPECT_EQ(keycode_from_printable(31, KEY_ESCAPE), KEY_ESCAPE);
}

// Labels follow the typed character beyond ASCII; only control characters
// fall back.
TEST(KeyboardText, KeyLabelFromChar) {
	struct {
		char32_t c;
		uint32_t label;
	} cases[] = {
		{ 'a', KEY_A },
		{ 'A', KEY_A },
		{ '~', KEY_ASCIITILDE },
		{ ' ', KEY_SPACE },
		{ 0xE9, 0xC9 },
		{ 0x3C9, 0x3A9 },	// Greek omega
		{ 0x4E2D, 0x4E2D }, // no case
		{ 0x80, 0x80 },
		{ 0, KEY_UNKNOWN },
		{ 9, KEY_UNKNOWN },
		{ 31, KEY_UNKNOWN },
		{ 127, KEY_UNKNOWN },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(uint32_t(key_label_from_char(c.c, KEY_UNKNOWN)), c.label) << std::hex << uint32_t(c.c);
	}
	EXPECT_EQ(key_label_from_char(127, KEY_DELETE), KEY_DELETE);
}

} // namespace
