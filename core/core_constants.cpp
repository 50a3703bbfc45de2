#include "core/core_constants.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"

#include <iterator>

Vector<CoreConstants::GlobalConstantRecord> CoreConstants::_global_constants;
HashMap<StringName, int> CoreConstants::_global_constants_map;
HashMap<StringName, Vector<CoreConstants::GlobalConstantRecord>> CoreConstants::_global_enums;
bool CoreConstants::_registered = false;

namespace {

struct ConstantRow {
	const char *name;
	int64_t value;
};

struct EnumTable {
	const char *qualified_name;
	const ConstantRow *rows;
	int count;
	bool is_bitfield;
};

#define ENUM_TABLE(m_qualified, m_rows, m_bitfield) \
	{ m_qualified, m_rows, int(std::size(m_rows)), m_bitfield }

// One table per enum, constants in the order scripts see them (not always
// value order). Values are the engine's own: tests compare samples with the
// engine enums.
const ConstantRow Side_rows[] = {
	{ "SIDE_LEFT", 0 },
	{ "SIDE_TOP", 1 },
	{ "SIDE_RIGHT", 2 },
	{ "SIDE_BOTTOM", 3 },
};

const ConstantRow Corner_rows[] = {
	{ "CORNER_TOP_LEFT", 0 },
	{ "CORNER_TOP_RIGHT", 1 },
	{ "CORNER_BOTTOM_RIGHT", 2 },
	{ "CORNER_BOTTOM_LEFT", 3 },
};

const ConstantRow Orientation_rows[] = {
	{ "VERTICAL", 1 },
	{ "HORIZONTAL", 0 },
};

const ConstantRow ClockDirection_rows[] = {
	{ "CLOCKWISE", 0 },
	{ "COUNTERCLOCKWISE", 1 },
};

const ConstantRow HorizontalAlignment_rows[] = {
	{ "HORIZONTAL_ALIGNMENT_LEFT", 0 },
	{ "HORIZONTAL_ALIGNMENT_CENTER", 1 },
	{ "HORIZONTAL_ALIGNMENT_RIGHT", 2 },
	{ "HORIZONTAL_ALIGNMENT_FILL", 3 },
};

const ConstantRow VerticalAlignment_rows[] = {
	{ "VERTICAL_ALIGNMENT_TOP", 0 },
	{ "VERTICAL_ALIGNMENT_CENTER", 1 },
	{ "VERTICAL_ALIGNMENT_BOTTOM", 2 },
	{ "VERTICAL_ALIGNMENT_FILL", 3 },
};

const ConstantRow InlineAlignment_rows[] = {
	{ "INLINE_ALIGNMENT_TOP_TO", 0 },
	{ "INLINE_ALIGNMENT_CENTER_TO", 1 },
	{ "INLINE_ALIGNMENT_BASELINE_TO", 3 },
	{ "INLINE_ALIGNMENT_BOTTOM_TO", 2 },
	{ "INLINE_ALIGNMENT_TO_TOP", 0 },
	{ "INLINE_ALIGNMENT_TO_CENTER", 4 },
	{ "INLINE_ALIGNMENT_TO_BASELINE", 8 },
	{ "INLINE_ALIGNMENT_TO_BOTTOM", 12 },
	{ "INLINE_ALIGNMENT_TOP", 0 },
	{ "INLINE_ALIGNMENT_CENTER", 5 },
	{ "INLINE_ALIGNMENT_BOTTOM", 14 },
	{ "INLINE_ALIGNMENT_IMAGE_MASK", 3 },
	{ "INLINE_ALIGNMENT_TEXT_MASK", 12 },
};

const ConstantRow EulerOrder_rows[] = {
	{ "EULER_ORDER_XYZ", 0 },
	{ "EULER_ORDER_XZY", 1 },
	{ "EULER_ORDER_YXZ", 2 },
	{ "EULER_ORDER_YZX", 3 },
	{ "EULER_ORDER_ZXY", 4 },
	{ "EULER_ORDER_ZYX", 5 },
};

const ConstantRow Key_rows[] = {
	{ "KEY_NONE", 0x0 },
	{ "KEY_SPECIAL", 0x400000 },
	{ "KEY_ESCAPE", 0x400001 },
	{ "KEY_TAB", 0x400002 },
	{ "KEY_BACKTAB", 0x400003 },
	{ "KEY_BACKSPACE", 0x400004 },
	{ "KEY_ENTER", 0x400005 },
	{ "KEY_KP_ENTER", 0x400006 },
	{ "KEY_INSERT", 0x400007 },
	{ "KEY_DELETE", 0x400008 },
	{ "KEY_PAUSE", 0x400009 },
	{ "KEY_PRINT", 0x40000a },
	{ "KEY_SYSREQ", 0x40000b },
	{ "KEY_CLEAR", 0x40000c },
	{ "KEY_HOME", 0x40000d },
	{ "KEY_END", 0x40000e },
	{ "KEY_LEFT", 0x40000f },
	{ "KEY_UP", 0x400010 },
	{ "KEY_RIGHT", 0x400011 },
	{ "KEY_DOWN", 0x400012 },
	{ "KEY_PAGEUP", 0x400013 },
	{ "KEY_PAGEDOWN", 0x400014 },
	{ "KEY_SHIFT", 0x400015 },
	{ "KEY_CTRL", 0x400016 },
	{ "KEY_META", 0x400017 },
	{ "KEY_ALT", 0x400018 },
	{ "KEY_CAPSLOCK", 0x400019 },
	{ "KEY_NUMLOCK", 0x40001a },
	{ "KEY_SCROLLLOCK", 0x40001b },
	{ "KEY_F1", 0x40001c },
	{ "KEY_F2", 0x40001d },
	{ "KEY_F3", 0x40001e },
	{ "KEY_F4", 0x40001f },
	{ "KEY_F5", 0x400020 },
	{ "KEY_F6", 0x400021 },
	{ "KEY_F7", 0x400022 },
	{ "KEY_F8", 0x400023 },
	{ "KEY_F9", 0x400024 },
	{ "KEY_F10", 0x400025 },
	{ "KEY_F11", 0x400026 },
	{ "KEY_F12", 0x400027 },
	{ "KEY_F13", 0x400028 },
	{ "KEY_F14", 0x400029 },
	{ "KEY_F15", 0x40002a },
	{ "KEY_F16", 0x40002b },
	{ "KEY_F17", 0x40002c },
	{ "KEY_F18", 0x40002d },
	{ "KEY_F19", 0x40002e },
	{ "KEY_F20", 0x40002f },
	{ "KEY_F21", 0x400030 },
	{ "KEY_F22", 0x400031 },
	{ "KEY_F23", 0x400032 },
	{ "KEY_F24", 0x400033 },
	{ "KEY_F25", 0x400034 },
	{ "KEY_F26", 0x400035 },
	{ "KEY_F27", 0x400036 },
	{ "KEY_F28", 0x400037 },
	{ "KEY_F29", 0x400038 },
	{ "KEY_F30", 0x400039 },
	{ "KEY_F31", 0x40003a },
	{ "KEY_F32", 0x40003b },
	{ "KEY_F33", 0x40003c },
	{ "KEY_F34", 0x40003d },
	{ "KEY_F35", 0x40003e },
	{ "KEY_KP_MULTIPLY", 0x400081 },
	{ "KEY_KP_DIVIDE", 0x400082 },
	{ "KEY_KP_SUBTRACT", 0x400083 },
	{ "KEY_KP_PERIOD", 0x400084 },
	{ "KEY_KP_ADD", 0x400085 },
	{ "KEY_KP_0", 0x400086 },
	{ "KEY_KP_1", 0x400087 },
	{ "KEY_KP_2", 0x400088 },
	{ "KEY_KP_3", 0x400089 },
	{ "KEY_KP_4", 0x40008a },
	{ "KEY_KP_5", 0x40008b },
	{ "KEY_KP_6", 0x40008c },
	{ "KEY_KP_7", 0x40008d },
	{ "KEY_KP_8", 0x40008e },
	{ "KEY_KP_9", 0x40008f },
	{ "KEY_MENU", 0x400042 },
	{ "KEY_HYPER", 0x400043 },
	{ "KEY_HELP", 0x400045 },
	{ "KEY_BACK", 0x400048 },
	{ "KEY_FORWARD", 0x400049 },
	{ "KEY_STOP", 0x40004a },
	{ "KEY_REFRESH", 0x40004b },
	{ "KEY_VOLUMEDOWN", 0x40004c },
	{ "KEY_VOLUMEMUTE", 0x40004d },
	{ "KEY_VOLUMEUP", 0x40004e },
	{ "KEY_MEDIAPLAY", 0x400054 },
	{ "KEY_MEDIASTOP", 0x400055 },
	{ "KEY_MEDIAPREVIOUS", 0x400056 },
	{ "KEY_MEDIANEXT", 0x400057 },
	{ "KEY_MEDIARECORD", 0x400058 },
	{ "KEY_HOMEPAGE", 0x400059 },
	{ "KEY_FAVORITES", 0x40005a },
	{ "KEY_SEARCH", 0x40005b },
	{ "KEY_STANDBY", 0x40005c },
	{ "KEY_OPENURL", 0x40005d },
	{ "KEY_LAUNCHMAIL", 0x40005e },
	{ "KEY_LAUNCHMEDIA", 0x40005f },
	{ "KEY_LAUNCH0", 0x400060 },
	{ "KEY_LAUNCH1", 0x400061 },
	{ "KEY_LAUNCH2", 0x400062 },
	{ "KEY_LAUNCH3", 0x400063 },
	{ "KEY_LAUNCH4", 0x400064 },
	{ "KEY_LAUNCH5", 0x400065 },
	{ "KEY_LAUNCH6", 0x400066 },
	{ "KEY_LAUNCH7", 0x400067 },
	{ "KEY_LAUNCH8", 0x400068 },
	{ "KEY_LAUNCH9", 0x400069 },
	{ "KEY_LAUNCHA", 0x40006a },
	{ "KEY_LAUNCHB", 0x40006b },
	{ "KEY_LAUNCHC", 0x40006c },
	{ "KEY_LAUNCHD", 0x40006d },
	{ "KEY_LAUNCHE", 0x40006e },
	{ "KEY_LAUNCHF", 0x40006f },
	{ "KEY_GLOBE", 0x400070 },
	{ "KEY_KEYBOARD", 0x400071 },
	{ "KEY_JIS_EISU", 0x400072 },
	{ "KEY_JIS_KANA", 0x400073 },
	{ "KEY_UNKNOWN", 0x7fffff },
	{ "KEY_SPACE", 0x20 },
	{ "KEY_EXCLAM", 0x21 },
	{ "KEY_QUOTEDBL", 0x22 },
	{ "KEY_NUMBERSIGN", 0x23 },
	{ "KEY_DOLLAR", 0x24 },
	{ "KEY_PERCENT", 0x25 },
	{ "KEY_AMPERSAND", 0x26 },
	{ "KEY_APOSTROPHE", 0x27 },
	{ "KEY_PARENLEFT", 0x28 },
	{ "KEY_PARENRIGHT", 0x29 },
	{ "KEY_ASTERISK", 0x2a },
	{ "KEY_PLUS", 0x2b },
	{ "KEY_COMMA", 0x2c },
	{ "KEY_MINUS", 0x2d },
	{ "KEY_PERIOD", 0x2e },
	{ "KEY_SLASH", 0x2f },
	{ "KEY_0", 0x30 },
	{ "KEY_1", 0x31 },
	{ "KEY_2", 0x32 },
	{ "KEY_3", 0x33 },
	{ "KEY_4", 0x34 },
	{ "KEY_5", 0x35 },
	{ "KEY_6", 0x36 },
	{ "KEY_7", 0x37 },
	{ "KEY_8", 0x38 },
	{ "KEY_9", 0x39 },
	{ "KEY_COLON", 0x3a },
	{ "KEY_SEMICOLON", 0x3b },
	{ "KEY_LESS", 0x3c },
	{ "KEY_EQUAL", 0x3d },
	{ "KEY_GREATER", 0x3e },
	{ "KEY_QUESTION", 0x3f },
	{ "KEY_AT", 0x40 },
	{ "KEY_A", 0x41 },
	{ "KEY_B", 0x42 },
	{ "KEY_C", 0x43 },
	{ "KEY_D", 0x44 },
	{ "KEY_E", 0x45 },
	{ "KEY_F", 0x46 },
	{ "KEY_G", 0x47 },
	{ "KEY_H", 0x48 },
	{ "KEY_I", 0x49 },
	{ "KEY_J", 0x4a },
	{ "KEY_K", 0x4b },
	{ "KEY_L", 0x4c },
	{ "KEY_M", 0x4d },
	{ "KEY_N", 0x4e },
	{ "KEY_O", 0x4f },
	{ "KEY_P", 0x50 },
	{ "KEY_Q", 0x51 },
	{ "KEY_R", 0x52 },
	{ "KEY_S", 0x53 },
	{ "KEY_T", 0x54 },
	{ "KEY_U", 0x55 },
	{ "KEY_V", 0x56 },
	{ "KEY_W", 0x57 },
	{ "KEY_X", 0x58 },
	{ "KEY_Y", 0x59 },
	{ "KEY_Z", 0x5a },
	{ "KEY_BRACKETLEFT", 0x5b },
	{ "KEY_BACKSLASH", 0x5c },
	{ "KEY_BRACKETRIGHT", 0x5d },
	{ "KEY_ASCIICIRCUM", 0x5e },
	{ "KEY_UNDERSCORE", 0x5f },
	{ "KEY_QUOTELEFT", 0x60 },
	{ "KEY_BRACELEFT", 0x7b },
	{ "KEY_BAR", 0x7c },
	{ "KEY_BRACERIGHT", 0x7d },
	{ "KEY_ASCIITILDE", 0x7e },
	{ "KEY_YEN", 0xa5 },
	{ "KEY_SECTION", 0xa7 },
};

const ConstantRow KeyModifierMask_rows[] = {
	{ "KEY_CODE_MASK", 0x7fffff },
	{ "KEY_MODIFIER_MASK", 0x7f000000 },
	{ "KEY_MASK_CMD_OR_CTRL", 0x1000000 },
	{ "KEY_MASK_SHIFT", 0x2000000 },
	{ "KEY_MASK_ALT", 0x4000000 },
	{ "KEY_MASK_META", 0x8000000 },
	{ "KEY_MASK_CTRL", 0x10000000 },
	{ "KEY_MASK_KPAD", 0x20000000 },
	{ "KEY_MASK_GROUP_SWITCH", 0x40000000 },
};

const ConstantRow KeyLocation_rows[] = {
	{ "KEY_LOCATION_UNSPECIFIED", 0 },
	{ "KEY_LOCATION_LEFT", 1 },
	{ "KEY_LOCATION_RIGHT", 2 },
};

const ConstantRow MouseButton_rows[] = {
	{ "MOUSE_BUTTON_NONE", 0 },
	{ "MOUSE_BUTTON_LEFT", 1 },
	{ "MOUSE_BUTTON_RIGHT", 2 },
	{ "MOUSE_BUTTON_MIDDLE", 3 },
	{ "MOUSE_BUTTON_WHEEL_UP", 4 },
	{ "MOUSE_BUTTON_WHEEL_DOWN", 5 },
	{ "MOUSE_BUTTON_WHEEL_LEFT", 6 },
	{ "MOUSE_BUTTON_WHEEL_RIGHT", 7 },
	{ "MOUSE_BUTTON_XBUTTON1", 8 },
	{ "MOUSE_BUTTON_XBUTTON2", 9 },
};

const ConstantRow MouseButtonMask_rows[] = {
	{ "MOUSE_BUTTON_MASK_LEFT", 1 },
	{ "MOUSE_BUTTON_MASK_RIGHT", 2 },
	{ "MOUSE_BUTTON_MASK_MIDDLE", 4 },
	{ "MOUSE_BUTTON_MASK_MB_XBUTTON1", 128 },
	{ "MOUSE_BUTTON_MASK_MB_XBUTTON2", 256 },
};

const ConstantRow JoyButton_rows[] = {
	{ "JOY_BUTTON_INVALID", -1 },
	{ "JOY_BUTTON_A", 0 },
	{ "JOY_BUTTON_B", 1 },
	{ "JOY_BUTTON_X", 2 },
	{ "JOY_BUTTON_Y", 3 },
	{ "JOY_BUTTON_BACK", 4 },
	{ "JOY_BUTTON_GUIDE", 5 },
	{ "JOY_BUTTON_START", 6 },
	{ "JOY_BUTTON_LEFT_STICK", 7 },
	{ "JOY_BUTTON_RIGHT_STICK", 8 },
	{ "JOY_BUTTON_LEFT_SHOULDER", 9 },
	{ "JOY_BUTTON_RIGHT_SHOULDER", 10 },
	{ "JOY_BUTTON_DPAD_UP", 11 },
	{ "JOY_BUTTON_DPAD_DOWN", 12 },
	{ "JOY_BUTTON_DPAD_LEFT", 13 },
	{ "JOY_BUTTON_DPAD_RIGHT", 14 },
	{ "JOY_BUTTON_MISC1", 15 },
	{ "JOY_BUTTON_PADDLE1", 16 },
	{ "JOY_BUTTON_PADDLE2", 17 },
	{ "JOY_BUTTON_PADDLE3", 18 },
	{ "JOY_BUTTON_PADDLE4", 19 },
	{ "JOY_BUTTON_TOUCHPAD", 20 },
	{ "JOY_BUTTON_SDL_MAX", 21 },
	{ "JOY_BUTTON_MAX", 128 },
};

const ConstantRow JoyAxis_rows[] = {
	{ "JOY_AXIS_INVALID", -1 },
	{ "JOY_AXIS_LEFT_X", 0 },
	{ "JOY_AXIS_LEFT_Y", 1 },
	{ "JOY_AXIS_RIGHT_X", 2 },
	{ "JOY_AXIS_RIGHT_Y", 3 },
	{ "JOY_AXIS_TRIGGER_LEFT", 4 },
	{ "JOY_AXIS_TRIGGER_RIGHT", 5 },
	{ "JOY_AXIS_SDL_MAX", 6 },
	{ "JOY_AXIS_MAX", 10 },
};

const ConstantRow MIDIMessage_rows[] = {
	{ "MIDI_MESSAGE_NONE", 0 },
	{ "MIDI_MESSAGE_NOTE_OFF", 8 },
	{ "MIDI_MESSAGE_NOTE_ON", 9 },
	{ "MIDI_MESSAGE_AFTERTOUCH", 10 },
	{ "MIDI_MESSAGE_CONTROL_CHANGE", 11 },
	{ "MIDI_MESSAGE_PROGRAM_CHANGE", 12 },
	{ "MIDI_MESSAGE_CHANNEL_PRESSURE", 13 },
	{ "MIDI_MESSAGE_PITCH_BEND", 14 },
	{ "MIDI_MESSAGE_SYSTEM_EXCLUSIVE", 240 },
	{ "MIDI_MESSAGE_QUARTER_FRAME", 241 },
	{ "MIDI_MESSAGE_SONG_POSITION_POINTER", 242 },
	{ "MIDI_MESSAGE_SONG_SELECT", 243 },
	{ "MIDI_MESSAGE_TUNE_REQUEST", 246 },
	{ "MIDI_MESSAGE_TIMING_CLOCK", 248 },
	{ "MIDI_MESSAGE_START", 250 },
	{ "MIDI_MESSAGE_CONTINUE", 251 },
	{ "MIDI_MESSAGE_STOP", 252 },
	{ "MIDI_MESSAGE_ACTIVE_SENSING", 254 },
	{ "MIDI_MESSAGE_SYSTEM_RESET", 255 },
};

const ConstantRow Error_rows[] = {
	{ "OK", 0 },
	{ "FAILED", 1 },
	{ "ERR_UNAVAILABLE", 2 },
	{ "ERR_UNCONFIGURED", 3 },
	{ "ERR_UNAUTHORIZED", 4 },
	{ "ERR_PARAMETER_RANGE_ERROR", 5 },
	{ "ERR_OUT_OF_MEMORY", 6 },
	{ "ERR_FILE_NOT_FOUND", 7 },
	{ "ERR_FILE_BAD_DRIVE", 8 },
	{ "ERR_FILE_BAD_PATH", 9 },
	{ "ERR_FILE_NO_PERMISSION", 10 },
	{ "ERR_FILE_ALREADY_IN_USE", 11 },
	{ "ERR_FILE_CANT_OPEN", 12 },
	{ "ERR_FILE_CANT_WRITE", 13 },
	{ "ERR_FILE_CANT_READ", 14 },
	{ "ERR_FILE_UNRECOGNIZED", 15 },
	{ "ERR_FILE_CORRUPT", 16 },
	{ "ERR_FILE_MISSING_DEPENDENCIES", 17 },
	{ "ERR_FILE_EOF", 18 },
	{ "ERR_CANT_OPEN", 19 },
	{ "ERR_CANT_CREATE", 20 },
	{ "ERR_QUERY_FAILED", 21 },
	{ "ERR_ALREADY_IN_USE", 22 },
	{ "ERR_LOCKED", 23 },
	{ "ERR_TIMEOUT", 24 },
	{ "ERR_CANT_CONNECT", 25 },
	{ "ERR_CANT_RESOLVE", 26 },
	{ "ERR_CONNECTION_ERROR", 27 },
	{ "ERR_CANT_ACQUIRE_RESOURCE", 28 },
	{ "ERR_CANT_FORK", 29 },
	{ "ERR_INVALID_DATA", 30 },
	{ "ERR_INVALID_PARAMETER", 31 },
	{ "ERR_ALREADY_EXISTS", 32 },
	{ "ERR_DOES_NOT_EXIST", 33 },
	{ "ERR_DATABASE_CANT_READ", 34 },
	{ "ERR_DATABASE_CANT_WRITE", 35 },
	{ "ERR_COMPILATION_FAILED", 36 },
	{ "ERR_METHOD_NOT_FOUND", 37 },
	{ "ERR_LINK_FAILED", 38 },
	{ "ERR_SCRIPT_FAILED", 39 },
	{ "ERR_CYCLIC_LINK", 40 },
	{ "ERR_INVALID_DECLARATION", 41 },
	{ "ERR_DUPLICATE_SYMBOL", 42 },
	{ "ERR_PARSE_ERROR", 43 },
	{ "ERR_BUSY", 44 },
	{ "ERR_SKIP", 45 },
	{ "ERR_HELP", 46 },
	{ "ERR_BUG", 47 },
	{ "ERR_PRINTER_ON_FIRE", 48 },
};

const ConstantRow PropertyHint_rows[] = {
	{ "PROPERTY_HINT_NONE", 0 },
	{ "PROPERTY_HINT_RANGE", 1 },
	{ "PROPERTY_HINT_ENUM", 2 },
	{ "PROPERTY_HINT_ENUM_SUGGESTION", 3 },
	{ "PROPERTY_HINT_EXP_EASING", 4 },
	{ "PROPERTY_HINT_LINK", 5 },
	{ "PROPERTY_HINT_FLAGS", 6 },
	{ "PROPERTY_HINT_LAYERS_2D_RENDER", 7 },
	{ "PROPERTY_HINT_LAYERS_2D_PHYSICS", 8 },
	{ "PROPERTY_HINT_LAYERS_2D_NAVIGATION", 9 },
	{ "PROPERTY_HINT_LAYERS_3D_RENDER", 10 },
	{ "PROPERTY_HINT_LAYERS_3D_PHYSICS", 11 },
	{ "PROPERTY_HINT_LAYERS_3D_NAVIGATION", 12 },
	{ "PROPERTY_HINT_LAYERS_AVOIDANCE", 37 },
	{ "PROPERTY_HINT_FILE", 13 },
	{ "PROPERTY_HINT_DIR", 14 },
	{ "PROPERTY_HINT_GLOBAL_FILE", 15 },
	{ "PROPERTY_HINT_GLOBAL_DIR", 16 },
	{ "PROPERTY_HINT_RESOURCE_TYPE", 17 },
	{ "PROPERTY_HINT_MULTILINE_TEXT", 18 },
	{ "PROPERTY_HINT_EXPRESSION", 19 },
	{ "PROPERTY_HINT_PLACEHOLDER_TEXT", 20 },
	{ "PROPERTY_HINT_COLOR_NO_ALPHA", 21 },
	{ "PROPERTY_HINT_OBJECT_ID", 22 },
	{ "PROPERTY_HINT_TYPE_STRING", 23 },
	{ "PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE", 24 },
	{ "PROPERTY_HINT_OBJECT_TOO_BIG", 25 },
	{ "PROPERTY_HINT_NODE_PATH_VALID_TYPES", 26 },
	{ "PROPERTY_HINT_SAVE_FILE", 27 },
	{ "PROPERTY_HINT_GLOBAL_SAVE_FILE", 28 },
	{ "PROPERTY_HINT_INT_IS_OBJECTID", 29 },
	{ "PROPERTY_HINT_INT_IS_POINTER", 30 },
	{ "PROPERTY_HINT_ARRAY_TYPE", 31 },
	{ "PROPERTY_HINT_DICTIONARY_TYPE", 38 },
	{ "PROPERTY_HINT_LOCALE_ID", 32 },
	{ "PROPERTY_HINT_LOCALIZABLE_STRING", 33 },
	{ "PROPERTY_HINT_NODE_TYPE", 34 },
	{ "PROPERTY_HINT_HIDE_QUATERNION_EDIT", 35 },
	{ "PROPERTY_HINT_PASSWORD", 36 },
	{ "PROPERTY_HINT_TOOL_BUTTON", 39 },
	{ "PROPERTY_HINT_ONESHOT", 40 },
	{ "PROPERTY_HINT_GROUP_ENABLE", 42 },
	{ "PROPERTY_HINT_INPUT_NAME", 43 },
	{ "PROPERTY_HINT_FILE_PATH", 44 },
	{ "PROPERTY_HINT_MAX", 45 },
};

const ConstantRow PropertyUsageFlags_rows[] = {
	{ "PROPERTY_USAGE_NONE", 0 },
	{ "PROPERTY_USAGE_STORAGE", 2 },
	{ "PROPERTY_USAGE_EDITOR", 4 },
	{ "PROPERTY_USAGE_INTERNAL", 8 },
	{ "PROPERTY_USAGE_CHECKABLE", 16 },
	{ "PROPERTY_USAGE_CHECKED", 32 },
	{ "PROPERTY_USAGE_GROUP", 64 },
	{ "PROPERTY_USAGE_CATEGORY", 128 },
	{ "PROPERTY_USAGE_SUBGROUP", 256 },
	{ "PROPERTY_USAGE_CLASS_IS_BITFIELD", 512 },
	{ "PROPERTY_USAGE_NO_INSTANCE_STATE", 1024 },
	{ "PROPERTY_USAGE_RESTART_IF_CHANGED", 2048 },
	{ "PROPERTY_USAGE_SCRIPT_VARIABLE", 4096 },
	{ "PROPERTY_USAGE_STORE_IF_NULL", 8192 },
	{ "PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED", 16384 },
	{ "PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE", 32768 },
	{ "PROPERTY_USAGE_CLASS_IS_ENUM", 65536 },
	{ "PROPERTY_USAGE_NIL_IS_VARIANT", 131072 },
	{ "PROPERTY_USAGE_ARRAY", 262144 },
	{ "PROPERTY_USAGE_ALWAYS_DUPLICATE", 524288 },
	{ "PROPERTY_USAGE_NEVER_DUPLICATE", 1048576 },
	{ "PROPERTY_USAGE_HIGH_END_GFX", 2097152 },
	{ "PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT", 4194304 },
	{ "PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT", 8388608 },
	{ "PROPERTY_USAGE_KEYING_INCREMENTS", 16777216 },
	{ "PROPERTY_USAGE_DEFERRED_SET_RESOURCE", 33554432 },
	{ "PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT", 67108864 },
	{ "PROPERTY_USAGE_EDITOR_BASIC_SETTING", 134217728 },
	{ "PROPERTY_USAGE_READ_ONLY", 268435456 },
	{ "PROPERTY_USAGE_SECRET", 536870912 },
	{ "PROPERTY_USAGE_DEFAULT", 6 },
	{ "PROPERTY_USAGE_NO_EDITOR", 2 },
};

const ConstantRow MethodFlags_rows[] = {
	{ "METHOD_FLAG_NORMAL", 1 },
	{ "METHOD_FLAG_EDITOR", 2 },
	{ "METHOD_FLAG_CONST", 4 },
	{ "METHOD_FLAG_VIRTUAL", 8 },
	{ "METHOD_FLAG_VARARG", 16 },
	{ "METHOD_FLAG_STATIC", 32 },
	{ "METHOD_FLAG_OBJECT_CORE", 64 },
	{ "METHOD_FLAG_VIRTUAL_REQUIRED", 128 },
	{ "METHOD_FLAGS_DEFAULT", 1 },
};

const ConstantRow Variant_Type_rows[] = {
	{ "TYPE_NIL", 0 },
	{ "TYPE_BOOL", 1 },
	{ "TYPE_INT", 2 },
	{ "TYPE_FLOAT", 3 },
	{ "TYPE_STRING", 4 },
	{ "TYPE_VECTOR2", 5 },
	{ "TYPE_VECTOR2I", 6 },
	{ "TYPE_RECT2", 7 },
	{ "TYPE_RECT2I", 8 },
	{ "TYPE_VECTOR3", 9 },
	{ "TYPE_VECTOR3I", 10 },
	{ "TYPE_TRANSFORM2D", 11 },
	{ "TYPE_VECTOR4", 12 },
	{ "TYPE_VECTOR4I", 13 },
	{ "TYPE_PLANE", 14 },
	{ "TYPE_QUATERNION", 15 },
	{ "TYPE_AABB", 16 },
	{ "TYPE_BASIS", 17 },
	{ "TYPE_TRANSFORM3D", 18 },
	{ "TYPE_PROJECTION", 19 },
	{ "TYPE_COLOR", 20 },
	{ "TYPE_STRING_NAME", 21 },
	{ "TYPE_NODE_PATH", 22 },
	{ "TYPE_RID", 23 },
	{ "TYPE_OBJECT", 24 },
	{ "TYPE_CALLABLE", 25 },
	{ "TYPE_SIGNAL", 26 },
	{ "TYPE_DICTIONARY", 27 },
	{ "TYPE_ARRAY", 28 },
	{ "TYPE_PACKED_BYTE_ARRAY", 29 },
	{ "TYPE_PACKED_INT32_ARRAY", 30 },
	{ "TYPE_PACKED_INT64_ARRAY", 31 },
	{ "TYPE_PACKED_FLOAT32_ARRAY", 32 },
	{ "TYPE_PACKED_FLOAT64_ARRAY", 33 },
	{ "TYPE_PACKED_STRING_ARRAY", 34 },
	{ "TYPE_PACKED_VECTOR2_ARRAY", 35 },
	{ "TYPE_PACKED_VECTOR3_ARRAY", 36 },
	{ "TYPE_PACKED_COLOR_ARRAY", 37 },
	{ "TYPE_PACKED_VECTOR4_ARRAY", 38 },
	{ "TYPE_MAX", 39 },
};

const ConstantRow Variant_Operator_rows[] = {
	{ "OP_EQUAL", 0 },
	{ "OP_NOT_EQUAL", 1 },
	{ "OP_LESS", 2 },
	{ "OP_LESS_EQUAL", 3 },
	{ "OP_GREATER", 4 },
	{ "OP_GREATER_EQUAL", 5 },
	{ "OP_ADD", 6 },
	{ "OP_SUBTRACT", 7 },
	{ "OP_MULTIPLY", 8 },
	{ "OP_DIVIDE", 9 },
	{ "OP_NEGATE", 10 },
	{ "OP_POSITIVE", 11 },
	{ "OP_MODULE", 12 },
	{ "OP_POWER", 13 },
	{ "OP_SHIFT_LEFT", 14 },
	{ "OP_SHIFT_RIGHT", 15 },
	{ "OP_BIT_AND", 16 },
	{ "OP_BIT_OR", 17 },
	{ "OP_BIT_XOR", 18 },
	{ "OP_BIT_NEGATE", 19 },
	{ "OP_AND", 20 },
	{ "OP_OR", 21 },
	{ "OP_XOR", 22 },
	{ "OP_NOT", 23 },
	{ "OP_IN", 24 },
	{ "OP_MAX", 25 },
};

// Registration order: it is the index order scripts see.
const EnumTable enum_tables[] = {
	ENUM_TABLE("Side", Side_rows, false),
	ENUM_TABLE("Corner", Corner_rows, false),
	ENUM_TABLE("Orientation", Orientation_rows, false),
	ENUM_TABLE("ClockDirection", ClockDirection_rows, false),
	ENUM_TABLE("HorizontalAlignment", HorizontalAlignment_rows, false),
	ENUM_TABLE("VerticalAlignment", VerticalAlignment_rows, false),
	ENUM_TABLE("InlineAlignment", InlineAlignment_rows, false),
	ENUM_TABLE("EulerOrder", EulerOrder_rows, false),
	ENUM_TABLE("Key", Key_rows, false),
	ENUM_TABLE("KeyModifierMask", KeyModifierMask_rows, true),
	ENUM_TABLE("KeyLocation", KeyLocation_rows, false),
	ENUM_TABLE("MouseButton", MouseButton_rows, false),
	ENUM_TABLE("MouseButtonMask", MouseButtonMask_rows, true),
	ENUM_TABLE("JoyButton", JoyButton_rows, false),
	ENUM_TABLE("JoyAxis", JoyAxis_rows, false),
	ENUM_TABLE("MIDIMessage", MIDIMessage_rows, false),
	ENUM_TABLE("Error", Error_rows, false),
	ENUM_TABLE("PropertyHint", PropertyHint_rows, false),
	ENUM_TABLE("PropertyUsageFlags", PropertyUsageFlags_rows, true),
	ENUM_TABLE("MethodFlags", MethodFlags_rows, true),
	ENUM_TABLE("Variant::Type", Variant_Type_rows, false),
	ENUM_TABLE("Variant::Operator", Variant_Operator_rows, false),
};

#undef ENUM_TABLE

} // namespace

void CoreConstants::_register_constant(const StringName &p_enum_name, const char *p_name, int64_t p_value, bool p_is_bitfield) {
	GlobalConstantRecord record;
	record.is_bitfield = p_is_bitfield;
	record.enum_name = p_enum_name;
	record.name = p_name;
	record.value = p_value;
	_global_constants.push_back(record);
	_global_constants_map[StringName(p_name)] = _global_constants.size() - 1;
	_global_enums[p_enum_name].push_back(record);
}

void CoreConstants::register_global_constants() {
	ERR_FAIL_COND_MSG(_registered, "Global constants are already registered.");
	_registered = true;
	for (const EnumTable &table : enum_tables) {
		const StringName enum_name = StringName(ClassDB::qualified_enum_name_to_dotted(String(table.qualified_name)));
		for (int i = 0; i < table.count; i++) {
			_register_constant(enum_name, table.rows[i].name, table.rows[i].value, table.is_bitfield);
		}
	}
}

void CoreConstants::unregister_global_constants() {
	_global_constants.clear();
	_global_constants_map.clear();
	_global_enums.clear();
	_registered = false;
}

int CoreConstants::get_global_constant_count() {
	return _global_constants.size();
}

StringName CoreConstants::get_global_constant_enum(int p_index) {
	return _global_constants[p_index].enum_name;
}

bool CoreConstants::is_global_constant_bitfield(int p_index) {
	return _global_constants[p_index].is_bitfield;
}

bool CoreConstants::get_global_constant_reserved_flag(int p_index) {
	return _global_constants[p_index].reserved_flag;
}

const char *CoreConstants::get_global_constant_name(int p_index) {
	return _global_constants[p_index].name;
}

int64_t CoreConstants::get_global_constant_value(int p_index) {
	return _global_constants[p_index].value;
}

bool CoreConstants::is_global_constant(const StringName &p_name) {
	return _global_constants_map.has(p_name);
}

int CoreConstants::get_global_constant_index(const StringName &p_name) {
	const int *index = _global_constants_map.getptr(p_name);
	if (likely(index != nullptr)) {
		return *index;
	}
	// Miss path only: the report names the failed test as callers know it.
	ERR_FAIL_COND_V_MSG(!_global_constants_map.has(p_name), -1, "Trying to get index of non-existing constant.");
	return -1;
}

bool CoreConstants::is_global_enum(const StringName &p_enum) {
	return _global_enums.has(p_enum);
}

void CoreConstants::get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values) {
	ERR_FAIL_NULL_MSG(p_values, "Trying to get enum values with null map.");
	const Vector<GlobalConstantRecord> *found = _global_enums.getptr(p_enum);
	if (unlikely(found == nullptr)) {
		ERR_FAIL_COND_MSG(!_global_enums.has(p_enum), "Trying to get values of non-existing enum.");
		return;
	}
	const Vector<GlobalConstantRecord> &records = *found;
	for (int i = 0; i < records.size(); i++) {
		(*p_values)[StringName(records[i].name)] = records[i].value;
	}
}
