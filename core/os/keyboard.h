// Key codes and their names. A Key is one 32-bit value: the key code in the
// low bits and modifier bits above it.
//
//   bits 0-22   KEY_CODE_MASK        the code: a Unicode code point (letters in
//                                    upper case) for character keys, or
//                                    KEY_SPECIAL (bit 22) plus a small number
//   bit 24      KEY_MASK_CMD_OR_CTRL the platform's command modifier
//   bit 25      KEY_MASK_SHIFT
//   bit 26      KEY_MASK_ALT
//   bit 27      KEY_MASK_META        the Windows key
//   bit 28      KEY_MASK_CTRL
//   bit 29      KEY_MASK_KPAD        the key is on the keypad
//   bit 30      KEY_MASK_GROUP_SWITCH
//   bits 23, 31 unused
//
// The name table is constant data in a fixed row order: every lookup takes the
// first row that matches, and the index accessors expose that order (the
// second "Ctrl" row is never reached by a lookup). Lookups are linear scans of
// 192 rows; they serve text conversion, not per-frame work. Every function may
// be called from any thread.
#pragma once

#include "core/typedefs.h"

class String;

enum Key : uint32_t {
	KEY_NONE = 0,
	KEY_SPECIAL = 0x400000,
	KEY_ESCAPE = 0x400001,
	KEY_TAB = 0x400002,
	KEY_BACKTAB = 0x400003,
	KEY_BACKSPACE = 0x400004,
	KEY_ENTER = 0x400005,
	KEY_KP_ENTER = 0x400006,
	KEY_INSERT = 0x400007,
	KEY_DELETE = 0x400008,
	KEY_PAUSE = 0x400009,
	KEY_PRINT = 0x40000A,
	KEY_SYSREQ = 0x40000B,
	KEY_CLEAR = 0x40000C,
	KEY_HOME = 0x40000D,
	KEY_END = 0x40000E,
	KEY_LEFT = 0x40000F,
	KEY_UP = 0x400010,
	KEY_RIGHT = 0x400011,
	KEY_DOWN = 0x400012,
	KEY_PAGEUP = 0x400013,
	KEY_PAGEDOWN = 0x400014,
	KEY_SHIFT = 0x400015,
	KEY_CTRL = 0x400016,
	KEY_META = 0x400017,
	KEY_ALT = 0x400018,
	KEY_CAPSLOCK = 0x400019,
	KEY_NUMLOCK = 0x40001A,
	KEY_SCROLLLOCK = 0x40001B,
	KEY_F1 = 0x40001C,
	KEY_F2 = 0x40001D,
	KEY_F3 = 0x40001E,
	KEY_F4 = 0x40001F,
	KEY_F5 = 0x400020,
	KEY_F6 = 0x400021,
	KEY_F7 = 0x400022,
	KEY_F8 = 0x400023,
	KEY_F9 = 0x400024,
	KEY_F10 = 0x400025,
	KEY_F11 = 0x400026,
	KEY_F12 = 0x400027,
	KEY_F13 = 0x400028,
	KEY_F14 = 0x400029,
	KEY_F15 = 0x40002A,
	KEY_F16 = 0x40002B,
	KEY_F17 = 0x40002C,
	KEY_F18 = 0x40002D,
	KEY_F19 = 0x40002E,
	KEY_F20 = 0x40002F,
	KEY_F21 = 0x400030,
	KEY_F22 = 0x400031,
	KEY_F23 = 0x400032,
	KEY_F24 = 0x400033,
	KEY_F25 = 0x400034,
	KEY_F26 = 0x400035,
	KEY_F27 = 0x400036,
	KEY_F28 = 0x400037,
	KEY_F29 = 0x400038,
	KEY_F30 = 0x400039,
	KEY_F31 = 0x40003A,
	KEY_F32 = 0x40003B,
	KEY_F33 = 0x40003C,
	KEY_F34 = 0x40003D,
	KEY_F35 = 0x40003E,
	KEY_KP_MULTIPLY = 0x400081,
	KEY_KP_DIVIDE = 0x400082,
	KEY_KP_SUBTRACT = 0x400083,
	KEY_KP_PERIOD = 0x400084,
	KEY_KP_ADD = 0x400085,
	KEY_KP_0 = 0x400086,
	KEY_KP_1 = 0x400087,
	KEY_KP_2 = 0x400088,
	KEY_KP_3 = 0x400089,
	KEY_KP_4 = 0x40008A,
	KEY_KP_5 = 0x40008B,
	KEY_KP_6 = 0x40008C,
	KEY_KP_7 = 0x40008D,
	KEY_KP_8 = 0x40008E,
	KEY_KP_9 = 0x40008F,
	KEY_MENU = 0x400042,
	KEY_HYPER = 0x400043,
	KEY_HELP = 0x400045,
	KEY_BACK = 0x400048,
	KEY_FORWARD = 0x400049,
	KEY_STOP = 0x40004A,
	KEY_REFRESH = 0x40004B,
	KEY_VOLUMEDOWN = 0x40004C,
	KEY_VOLUMEMUTE = 0x40004D,
	KEY_VOLUMEUP = 0x40004E,
	KEY_MEDIAPLAY = 0x400054,
	KEY_MEDIASTOP = 0x400055,
	KEY_MEDIAPREVIOUS = 0x400056,
	KEY_MEDIANEXT = 0x400057,
	KEY_MEDIARECORD = 0x400058,
	KEY_HOMEPAGE = 0x400059,
	KEY_FAVORITES = 0x40005A,
	KEY_SEARCH = 0x40005B,
	KEY_STANDBY = 0x40005C,
	KEY_OPENURL = 0x40005D,
	KEY_LAUNCHMAIL = 0x40005E,
	KEY_LAUNCHMEDIA = 0x40005F,
	KEY_LAUNCH0 = 0x400060,
	KEY_LAUNCH1 = 0x400061,
	KEY_LAUNCH2 = 0x400062,
	KEY_LAUNCH3 = 0x400063,
	KEY_LAUNCH4 = 0x400064,
	KEY_LAUNCH5 = 0x400065,
	KEY_LAUNCH6 = 0x400066,
	KEY_LAUNCH7 = 0x400067,
	KEY_LAUNCH8 = 0x400068,
	KEY_LAUNCH9 = 0x400069,
	KEY_LAUNCHA = 0x40006A,
	KEY_LAUNCHB = 0x40006B,
	KEY_LAUNCHC = 0x40006C,
	KEY_LAUNCHD = 0x40006D,
	KEY_LAUNCHE = 0x40006E,
	KEY_LAUNCHF = 0x40006F,
	KEY_GLOBE = 0x400070,
	KEY_KEYBOARD = 0x400071,
	KEY_JIS_EISU = 0x400072,
	KEY_JIS_KANA = 0x400073,
	KEY_UNKNOWN = 0x7FFFFF,
	KEY_SPACE = 0x20,
	KEY_EXCLAM = 0x21,
	KEY_QUOTEDBL = 0x22,
	KEY_NUMBERSIGN = 0x23,
	KEY_DOLLAR = 0x24,
	KEY_PERCENT = 0x25,
	KEY_AMPERSAND = 0x26,
	KEY_APOSTROPHE = 0x27,
	KEY_PARENLEFT = 0x28,
	KEY_PARENRIGHT = 0x29,
	KEY_ASTERISK = 0x2A,
	KEY_PLUS = 0x2B,
	KEY_COMMA = 0x2C,
	KEY_MINUS = 0x2D,
	KEY_PERIOD = 0x2E,
	KEY_SLASH = 0x2F,
	KEY_0 = 0x30,
	KEY_1 = 0x31,
	KEY_2 = 0x32,
	KEY_3 = 0x33,
	KEY_4 = 0x34,
	KEY_5 = 0x35,
	KEY_6 = 0x36,
	KEY_7 = 0x37,
	KEY_8 = 0x38,
	KEY_9 = 0x39,
	KEY_COLON = 0x3A,
	KEY_SEMICOLON = 0x3B,
	KEY_LESS = 0x3C,
	KEY_EQUAL = 0x3D,
	KEY_GREATER = 0x3E,
	KEY_QUESTION = 0x3F,
	KEY_AT = 0x40,
	KEY_A = 0x41,
	KEY_B = 0x42,
	KEY_C = 0x43,
	KEY_D = 0x44,
	KEY_E = 0x45,
	KEY_F = 0x46,
	KEY_G = 0x47,
	KEY_H = 0x48,
	KEY_I = 0x49,
	KEY_J = 0x4A,
	KEY_K = 0x4B,
	KEY_L = 0x4C,
	KEY_M = 0x4D,
	KEY_N = 0x4E,
	KEY_O = 0x4F,
	KEY_P = 0x50,
	KEY_Q = 0x51,
	KEY_R = 0x52,
	KEY_S = 0x53,
	KEY_T = 0x54,
	KEY_U = 0x55,
	KEY_V = 0x56,
	KEY_W = 0x57,
	KEY_X = 0x58,
	KEY_Y = 0x59,
	KEY_Z = 0x5A,
	KEY_BRACKETLEFT = 0x5B,
	KEY_BACKSLASH = 0x5C,
	KEY_BRACKETRIGHT = 0x5D,
	KEY_ASCIICIRCUM = 0x5E,
	KEY_UNDERSCORE = 0x5F,
	KEY_QUOTELEFT = 0x60,
	KEY_BRACELEFT = 0x7B,
	KEY_BAR = 0x7C,
	KEY_BRACERIGHT = 0x7D,
	KEY_ASCIITILDE = 0x7E,
	KEY_YEN = 0xA5,
	KEY_SECTION = 0xA7,
};

enum KeyModifierMask : uint32_t {
	KEY_CODE_MASK = 0x7FFFFF,
	KEY_MODIFIER_MASK = 0x7F000000,
	KEY_MASK_CMD_OR_CTRL = 0x1000000,
	KEY_MASK_SHIFT = 0x2000000,
	KEY_MASK_ALT = 0x4000000,
	KEY_MASK_META = 0x8000000,
	KEY_MASK_CTRL = 0x10000000,
	KEY_MASK_KPAD = 0x20000000,
	KEY_MASK_GROUP_SWITCH = 0x40000000,
};

// Which of two like keys (left or right Shift, ...) was pressed.
enum KeyLocation : uint32_t {
	KEY_LOCATION_UNSPECIFIED,
	KEY_LOCATION_LEFT,
	KEY_LOCATION_RIGHT,
};

static_assert(uint32_t(KEY_UNKNOWN) == uint32_t(KEY_CODE_MASK));
static_assert((KEY_CODE_MASK & KEY_MODIFIER_MASK) == 0);

constexpr Key operator|(Key a, KeyModifierMask b) {
	return Key(uint32_t(a) | uint32_t(b));
}
constexpr Key operator|(KeyModifierMask a, Key b) {
	return Key(uint32_t(a) | uint32_t(b));
}
constexpr KeyModifierMask operator|(KeyModifierMask a, KeyModifierMask b) {
	return KeyModifierMask(uint32_t(a) | uint32_t(b));
}
constexpr Key operator&(Key a, KeyModifierMask b) {
	return Key(uint32_t(a) & uint32_t(b));
}
constexpr Key operator|(Key a, Key b) {
	return Key(uint32_t(a) | uint32_t(b));
}
constexpr Key operator&(Key a, Key b) {
	return Key(uint32_t(a) & uint32_t(b));
}
constexpr Key &operator|=(Key &a, KeyModifierMask b) {
	return a = a | b;
}
constexpr Key &operator|=(Key &a, Key b) {
	return a = a | b;
}

// The key with its modifiers as text, modifiers first in a fixed order:
// "Ctrl+Alt+Shift+Windows+F5". A code without a row is written as its
// character; KEY_MASK_KPAD and KEY_MASK_GROUP_SWITCH give no text.
String keycode_to_string(Key p_code);
// The reverse: the last "+"-separated piece names the key (table names,
// ignoring case), earlier pieces Shift, Ctrl, Windows or Alt; anything else
// is ignored. An unknown key name gives 0 with the recognised modifiers.
Key keycode_from_string(const String &p_code);
// False exactly for the keys that never stand for a typed character: Escape
// through F35, Menu, Hyper, Help, Back through VolumeUp, MediaPlay through
// JIS Kana. True for everything else, including codes without a row and
// values with modifier bits.
bool keycode_is_unicode(Key p_keycode);
// Name of the first row with exactly this value (modifier bits included),
// else "".
const char *keycode_name(Key p_keycode);
// Row access in table order. An index outside 0 to count - 1 is reported and
// gives KEY_NONE or "".
int keycode_table_count();
Key keycode_table_value(int p_index);
const char *keycode_table_name(int p_index);

// p_char, or 0 for control characters (below 32) and 127.
char32_t unicode_or_zero(char32_t p_char);
// The key of a printable ASCII character (letters in upper case), else
// p_fallback.
Key keycode_from_printable(char32_t p_char, Key p_fallback);
// The label of the key that types p_char: its upper-case form (any
// character, not only ASCII), or p_fallback for control characters (below
// 32) and 127.
Key key_label_from_char(char32_t p_char, Key p_fallback);

#include "core/variant/type_info.h"

VARIANT_ENUM_CAST(Key)
