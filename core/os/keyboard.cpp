#include "core/os/keyboard.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/os.h"
#include "core/string/char_tables.h"
#include "core/string/ustring.h"

namespace {

struct KeyName {
	Key keycode;
	const char *name;
};

// Row order is part of the behaviour: lookups take the first match.
constexpr KeyName KEY_NAMES[] = {
	{ KEY_ESCAPE, "Escape" },
	{ KEY_TAB, "Tab" },
	{ KEY_BACKTAB, "Backtab" },
	{ KEY_BACKSPACE, "Backspace" },
	{ KEY_ENTER, "Enter" },
	{ KEY_KP_ENTER, "Kp Enter" },
	{ KEY_INSERT, "Insert" },
	{ KEY_DELETE, "Delete" },
	{ KEY_PAUSE, "Pause" },
	{ KEY_PRINT, "Print" },
	{ KEY_SYSREQ, "SysReq" },
	{ KEY_CLEAR, "Clear" },
	{ KEY_HOME, "Home" },
	{ KEY_END, "End" },
	{ KEY_LEFT, "Left" },
	{ KEY_UP, "Up" },
	{ KEY_RIGHT, "Right" },
	{ KEY_DOWN, "Down" },
	{ KEY_PAGEUP, "PageUp" },
	{ KEY_PAGEDOWN, "PageDown" },
	{ KEY_SHIFT, "Shift" },
	{ KEY_CTRL, "Ctrl" },
	{ KEY_META, "Windows" },
	{ KEY_CTRL, "Ctrl" },
	{ KEY_ALT, "Alt" },
	{ KEY_CAPSLOCK, "CapsLock" },
	{ KEY_NUMLOCK, "NumLock" },
	{ KEY_SCROLLLOCK, "ScrollLock" },
	{ KEY_F1, "F1" },
	{ KEY_F2, "F2" },
	{ KEY_F3, "F3" },
	{ KEY_F4, "F4" },
	{ KEY_F5, "F5" },
	{ KEY_F6, "F6" },
	{ KEY_F7, "F7" },
	{ KEY_F8, "F8" },
	{ KEY_F9, "F9" },
	{ KEY_F10, "F10" },
	{ KEY_F11, "F11" },
	{ KEY_F12, "F12" },
	{ KEY_F13, "F13" },
	{ KEY_F14, "F14" },
	{ KEY_F15, "F15" },
	{ KEY_F16, "F16" },
	{ KEY_F17, "F17" },
	{ KEY_F18, "F18" },
	{ KEY_F19, "F19" },
	{ KEY_F20, "F20" },
	{ KEY_F21, "F21" },
	{ KEY_F22, "F22" },
	{ KEY_F23, "F23" },
	{ KEY_F24, "F24" },
	{ KEY_F25, "F25" },
	{ KEY_F26, "F26" },
	{ KEY_F27, "F27" },
	{ KEY_F28, "F28" },
	{ KEY_F29, "F29" },
	{ KEY_F30, "F30" },
	{ KEY_F31, "F31" },
	{ KEY_F32, "F32" },
	{ KEY_F33, "F33" },
	{ KEY_F34, "F34" },
	{ KEY_F35, "F35" },
	{ KEY_KP_MULTIPLY, "Kp Multiply" },
	{ KEY_KP_DIVIDE, "Kp Divide" },
	{ KEY_KP_SUBTRACT, "Kp Subtract" },
	{ KEY_KP_PERIOD, "Kp Period" },
	{ KEY_KP_ADD, "Kp Add" },
	{ KEY_KP_0, "Kp 0" },
	{ KEY_KP_1, "Kp 1" },
	{ KEY_KP_2, "Kp 2" },
	{ KEY_KP_3, "Kp 3" },
	{ KEY_KP_4, "Kp 4" },
	{ KEY_KP_5, "Kp 5" },
	{ KEY_KP_6, "Kp 6" },
	{ KEY_KP_7, "Kp 7" },
	{ KEY_KP_8, "Kp 8" },
	{ KEY_KP_9, "Kp 9" },
	{ KEY_MENU, "Menu" },
	{ KEY_HYPER, "Hyper" },
	{ KEY_HELP, "Help" },
	{ KEY_BACK, "Back" },
	{ KEY_FORWARD, "Forward" },
	{ KEY_STOP, "Stop" },
	{ KEY_REFRESH, "Refresh" },
	{ KEY_VOLUMEDOWN, "VolumeDown" },
	{ KEY_VOLUMEMUTE, "VolumeMute" },
	{ KEY_VOLUMEUP, "VolumeUp" },
	{ KEY_MEDIAPLAY, "MediaPlay" },
	{ KEY_MEDIASTOP, "MediaStop" },
	{ KEY_MEDIAPREVIOUS, "MediaPrevious" },
	{ KEY_MEDIANEXT, "MediaNext" },
	{ KEY_MEDIARECORD, "MediaRecord" },
	{ KEY_HOMEPAGE, "HomePage" },
	{ KEY_FAVORITES, "Favorites" },
	{ KEY_SEARCH, "Search" },
	{ KEY_STANDBY, "StandBy" },
	{ KEY_OPENURL, "OpenURL" },
	{ KEY_LAUNCHMAIL, "LaunchMail" },
	{ KEY_LAUNCHMEDIA, "LaunchMedia" },
	{ KEY_LAUNCH0, "Launch0" },
	{ KEY_LAUNCH1, "Launch1" },
	{ KEY_LAUNCH2, "Launch2" },
	{ KEY_LAUNCH3, "Launch3" },
	{ KEY_LAUNCH4, "Launch4" },
	{ KEY_LAUNCH5, "Launch5" },
	{ KEY_LAUNCH6, "Launch6" },
	{ KEY_LAUNCH7, "Launch7" },
	{ KEY_LAUNCH8, "Launch8" },
	{ KEY_LAUNCH9, "Launch9" },
	{ KEY_LAUNCHA, "LaunchA" },
	{ KEY_LAUNCHB, "LaunchB" },
	{ KEY_LAUNCHC, "LaunchC" },
	{ KEY_LAUNCHD, "LaunchD" },
	{ KEY_LAUNCHE, "LaunchE" },
	{ KEY_LAUNCHF, "LaunchF" },
	{ KEY_GLOBE, "Globe" },
	{ KEY_KEYBOARD, "On-screen keyboard" },
	{ KEY_JIS_EISU, "JIS Eisu" },
	{ KEY_JIS_KANA, "JIS Kana" },
	{ KEY_UNKNOWN, "Unknown" },
	{ KEY_SPACE, "Space" },
	{ KEY_EXCLAM, "Exclam" },
	{ KEY_QUOTEDBL, "QuoteDbl" },
	{ KEY_NUMBERSIGN, "NumberSign" },
	{ KEY_DOLLAR, "Dollar" },
	{ KEY_PERCENT, "Percent" },
	{ KEY_AMPERSAND, "Ampersand" },
	{ KEY_APOSTROPHE, "Apostrophe" },
	{ KEY_PARENLEFT, "ParenLeft" },
	{ KEY_PARENRIGHT, "ParenRight" },
	{ KEY_ASTERISK, "Asterisk" },
	{ KEY_PLUS, "Plus" },
	{ KEY_COMMA, "Comma" },
	{ KEY_MINUS, "Minus" },
	{ KEY_PERIOD, "Period" },
	{ KEY_SLASH, "Slash" },
	{ KEY_0, "0" },
	{ KEY_1, "1" },
	{ KEY_2, "2" },
	{ KEY_3, "3" },
	{ KEY_4, "4" },
	{ KEY_5, "5" },
	{ KEY_6, "6" },
	{ KEY_7, "7" },
	{ KEY_8, "8" },
	{ KEY_9, "9" },
	{ KEY_COLON, "Colon" },
	{ KEY_SEMICOLON, "Semicolon" },
	{ KEY_LESS, "Less" },
	{ KEY_EQUAL, "Equal" },
	{ KEY_GREATER, "Greater" },
	{ KEY_QUESTION, "Question" },
	{ KEY_AT, "At" },
	{ KEY_A, "A" },
	{ KEY_B, "B" },
	{ KEY_C, "C" },
	{ KEY_D, "D" },
	{ KEY_E, "E" },
	{ KEY_F, "F" },
	{ KEY_G, "G" },
	{ KEY_H, "H" },
	{ KEY_I, "I" },
	{ KEY_J, "J" },
	{ KEY_K, "K" },
	{ KEY_L, "L" },
	{ KEY_M, "M" },
	{ KEY_N, "N" },
	{ KEY_O, "O" },
	{ KEY_P, "P" },
	{ KEY_Q, "Q" },
	{ KEY_R, "R" },
	{ KEY_S, "S" },
	{ KEY_T, "T" },
	{ KEY_U, "U" },
	{ KEY_V, "V" },
	{ KEY_W, "W" },
	{ KEY_X, "X" },
	{ KEY_Y, "Y" },
	{ KEY_Z, "Z" },
	{ KEY_BRACKETLEFT, "BracketLeft" },
	{ KEY_BACKSLASH, "BackSlash" },
	{ KEY_BRACKETRIGHT, "BracketRight" },
	{ KEY_ASCIICIRCUM, "AsciiCircum" },
	{ KEY_UNDERSCORE, "UnderScore" },
	{ KEY_QUOTELEFT, "QuoteLeft" },
	{ KEY_BRACELEFT, "BraceLeft" },
	{ KEY_BAR, "Bar" },
	{ KEY_BRACERIGHT, "BraceRight" },
	{ KEY_ASCIITILDE, "AsciiTilde" },
	{ KEY_YEN, "Yen" },
	{ KEY_SECTION, "Section" },
};

constexpr int KEY_NAME_COUNT = int(sizeof(KEY_NAMES) / sizeof(KEY_NAMES[0]));
static_assert(KEY_NAME_COUNT == 192);

// Name of the first row with this code.
const char *find_keycode_name(uint32_t p_keycode) {
	for (const KeyName &row : KEY_NAMES) {
		if (row.keycode == p_keycode) {
			return row.name;
		}
	}
	return nullptr;
}

constexpr char32_t ascii_upper(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') ? p_char - ('a' - 'A') : p_char;
}

// Case-insensitive equality of [p_from, p_to) of p_text with an ASCII name.
// Every table name is ASCII.
bool piece_equals_name(const String &p_text, int p_from, int p_to, const char *p_name) {
	int i = p_from;
	for (const char *n = p_name; *n; n++, i++) {
		if (i >= p_to || ascii_upper(p_text[i]) != ascii_upper(char32_t(uint8_t(*n)))) {
			return false;
		}
	}
	return i == p_to;
}

} // namespace

String keycode_to_string(Key p_code) {
	String codestr;
	auto add_part = [&codestr](const String &p_part) {
		if (!codestr.is_empty()) {
			codestr += "+";
		}
		codestr += p_part;
	};
	const uint32_t code = p_code;
	// Modifier names come from the table, in the order of these steps, not of
	// the bits; duplicates are kept.
	if ((code & KEY_MASK_CMD_OR_CTRL) && !OS::command_key_is_meta()) {
		add_part(find_keycode_name(KEY_CTRL));
	}
	if (code & KEY_MASK_CTRL) {
		add_part(find_keycode_name(KEY_CTRL));
	}
	if (code & KEY_MASK_ALT) {
		add_part(find_keycode_name(KEY_ALT));
	}
	if (code & KEY_MASK_SHIFT) {
		add_part(find_keycode_name(KEY_SHIFT));
	}
	if ((code & KEY_MASK_CMD_OR_CTRL) && OS::command_key_is_meta()) {
		add_part(find_keycode_name(KEY_META));
	}
	if (code & KEY_MASK_META) {
		add_part(find_keycode_name(KEY_META));
	}
	const uint32_t keycode = code & KEY_CODE_MASK;
	if (keycode != 0) {
		const char *name = find_keycode_name(keycode);
		if (name) {
			add_part(name);
		} else {
			// Validated: a surrogate becomes U+FFFD with a report.
			const char32_t chr[2] = { char32_t(keycode), 0 };
			String character;
			character.append_utf32(Span<char32_t>(chr, 1));
			add_part(character);
		}
	}
	return codestr;
}

Key keycode_from_string(const String &p_code) {
	const int len = p_code.length();
	// Pieces between "+" separators, empty ones kept; the last names the key.
	int last_from = 0;
	for (int i = 0; i < len; i++) {
		if (p_code[i] == '+') {
			last_from = i + 1;
		}
	}
	uint32_t modifiers = 0;
	int from = 0;
	while (from < last_from) {
		int to = from;
		while (p_code[to] != '+') {
			to++;
		}
		if (piece_equals_name(p_code, from, to, find_keycode_name(KEY_SHIFT))) {
			modifiers |= KEY_MASK_SHIFT;
		} else if (piece_equals_name(p_code, from, to, find_keycode_name(KEY_CTRL))) {
			modifiers |= KEY_MASK_CTRL;
		} else if (piece_equals_name(p_code, from, to, find_keycode_name(KEY_META))) {
			modifiers |= KEY_MASK_META;
		} else if (piece_equals_name(p_code, from, to, find_keycode_name(KEY_ALT))) {
			modifiers |= KEY_MASK_ALT;
		}
		from = to + 1;
	}
	uint32_t keycode = 0;
	for (const KeyName &row : KEY_NAMES) {
		if (piece_equals_name(p_code, last_from, len, row.name)) {
			keycode = row.keycode;
			break;
		}
	}
	return Key(keycode | modifiers);
}

bool keycode_is_unicode(Key p_keycode) {
	const uint32_t k = p_keycode;
	if (k >= KEY_ESCAPE && k <= KEY_F35) {
		return false;
	}
	if (k == KEY_MENU || k == KEY_HYPER || k == KEY_HELP || (k >= KEY_BACK && k <= KEY_VOLUMEUP)) {
		return false;
	}
	if (k >= KEY_MEDIAPLAY && k <= KEY_JIS_KANA) {
		return false;
	}
	return true;
}

const char *keycode_name(Key p_keycode) {
	const char *name = find_keycode_name(p_keycode);
	return name ? name : "";
}

int keycode_table_count() {
	return KEY_NAME_COUNT;
}

Key keycode_table_value(int p_index) {
	ERR_FAIL_INDEX_V(p_index, KEY_NAME_COUNT, KEY_NONE);
	return KEY_NAMES[p_index].keycode;
}

const char *keycode_table_name(int p_index) {
	ERR_FAIL_INDEX_V(p_index, KEY_NAME_COUNT, "");
	return KEY_NAMES[p_index].name;
}

char32_t unicode_or_zero(char32_t p_char) {
	if (p_char < 32 || p_char == 127) {
		return 0;
	}
	return p_char;
}

Key keycode_from_printable(char32_t p_char, Key p_fallback) {
	if (p_char >= 32 && p_char <= 126) {
		return Key(ascii_upper(p_char));
	}
	return p_fallback;
}

Key key_label_from_char(char32_t p_char, Key p_fallback) {
	if (p_char < 32 || p_char == 127) {
		return p_fallback;
	}
	return Key(char_to_upper(p_char));
}
