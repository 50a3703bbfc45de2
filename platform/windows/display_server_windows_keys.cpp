// Key messages: buffering in the window procedure, events after the pump,
// and the virtual-key, scancode and location tables.
#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/string/char_tables.h"

namespace {

struct KeyPair {
	unsigned code;
	Key key;
};

const KeyPair keysym_table[] = {
	{ 0x08, KEY_BACKSPACE }, { 0x09, KEY_TAB }, { 0x0C, KEY_CLEAR }, { 0x0D, KEY_ENTER }, { 0x10, KEY_SHIFT },
	{ 0x11, KEY_CTRL }, { 0x12, KEY_ALT }, { 0x13, KEY_PAUSE }, { 0x14, KEY_CAPSLOCK }, { 0x1B, KEY_ESCAPE },
	{ 0x20, KEY_SPACE }, { 0x21, KEY_PAGEUP }, { 0x22, KEY_PAGEDOWN }, { 0x23, KEY_END }, { 0x24, KEY_HOME },
	{ 0x25, KEY_LEFT }, { 0x26, KEY_UP }, { 0x27, KEY_RIGHT }, { 0x28, KEY_DOWN }, { 0x2A, KEY_PRINT },
	{ 0x2C, KEY_PRINT }, { 0x2D, KEY_INSERT }, { 0x2E, KEY_DELETE }, { 0x2F, KEY_HELP }, { 0x5B, KEY_META },
	{ 0x5C, KEY_META }, { 0x5D, KEY_MENU }, { 0x5F, KEY_STANDBY }, { 0x6A, KEY_KP_MULTIPLY }, { 0x6B, KEY_KP_ADD },
	{ 0x6C, KEY_KP_PERIOD }, { 0x6D, KEY_KP_SUBTRACT }, { 0x6E, KEY_KP_PERIOD }, { 0x6F, KEY_KP_DIVIDE },
	{ 0x90, KEY_NUMLOCK }, { 0x91, KEY_SCROLLLOCK }, { 0x92, KEY_EQUAL }, { 0xA0, KEY_SHIFT }, { 0xA1, KEY_SHIFT },
	{ 0xA2, KEY_CTRL }, { 0xA3, KEY_CTRL }, { 0xA4, KEY_MENU }, { 0xA5, KEY_MENU }, { 0xA6, KEY_BACK },
	{ 0xA7, KEY_FORWARD }, { 0xA8, KEY_REFRESH }, { 0xA9, KEY_STOP }, { 0xAA, KEY_SEARCH }, { 0xAB, KEY_FAVORITES },
	{ 0xAC, KEY_HOMEPAGE }, { 0xAD, KEY_VOLUMEMUTE }, { 0xAE, KEY_VOLUMEDOWN }, { 0xAF, KEY_VOLUMEUP },
	{ 0xB0, KEY_MEDIANEXT }, { 0xB1, KEY_MEDIAPREVIOUS }, { 0xB2, KEY_MEDIASTOP }, { 0xB3, KEY_MEDIAPLAY },
	{ 0xB4, KEY_LAUNCHMAIL }, { 0xB5, KEY_LAUNCHMEDIA }, { 0xB6, KEY_LAUNCH0 }, { 0xB7, KEY_LAUNCH1 },
	{ 0xBA, KEY_SEMICOLON }, { 0xBB, KEY_EQUAL }, { 0xBC, KEY_COMMA }, { 0xBD, KEY_MINUS }, { 0xBE, KEY_PERIOD },
	{ 0xBF, KEY_SLASH }, { 0xC0, KEY_QUOTELEFT }, { 0xDB, KEY_BRACKETLEFT }, { 0xDC, KEY_BACKSLASH },
	{ 0xDD, KEY_BRACKETRIGHT }, { 0xDE, KEY_APOSTROPHE }, { 0xE2, KEY_BAR }, { 0xE3, KEY_HELP }, { 0xE6, KEY_CLEAR },
	{ 0xF6, KEY_ESCAPE }, { 0xF7, KEY_TAB }, { 0xFA, KEY_MEDIAPLAY }, { 0xFE, KEY_CLEAR },
};

const KeyPair scansym_table[] = {
	{ 0x00, KEY_PAUSE }, { 0x01, KEY_ESCAPE }, { 0x0B, KEY_0 }, { 0x0C, KEY_MINUS }, { 0x0D, KEY_EQUAL },
	{ 0x0E, KEY_BACKSPACE }, { 0x0F, KEY_TAB }, { 0x10, KEY_Q }, { 0x11, KEY_W }, { 0x12, KEY_E }, { 0x13, KEY_R },
	{ 0x14, KEY_T }, { 0x15, KEY_Y }, { 0x16, KEY_U }, { 0x17, KEY_I }, { 0x18, KEY_O }, { 0x19, KEY_P },
	{ 0x1A, KEY_BRACKETLEFT }, { 0x1B, KEY_BRACKETRIGHT }, { 0x1C, KEY_ENTER }, { 0x1D, KEY_CTRL }, { 0x1E, KEY_A },
	{ 0x1F, KEY_S }, { 0x20, KEY_D }, { 0x21, KEY_F }, { 0x22, KEY_G }, { 0x23, KEY_H }, { 0x24, KEY_J },
	{ 0x25, KEY_K }, { 0x26, KEY_L }, { 0x27, KEY_SEMICOLON }, { 0x28, KEY_APOSTROPHE }, { 0x29, KEY_QUOTELEFT },
	{ 0x2A, KEY_SHIFT }, { 0x2B, KEY_BACKSLASH }, { 0x2C, KEY_Z }, { 0x2D, KEY_X }, { 0x2E, KEY_C }, { 0x2F, KEY_V },
	{ 0x30, KEY_B }, { 0x31, KEY_N }, { 0x32, KEY_M }, { 0x33, KEY_COMMA }, { 0x34, KEY_PERIOD }, { 0x35, KEY_SLASH },
	{ 0x36, KEY_SHIFT }, { 0x37, KEY_KP_MULTIPLY }, { 0x38, KEY_ALT }, { 0x39, KEY_SPACE }, { 0x3A, KEY_CAPSLOCK },
	{ 0x45, KEY_NUMLOCK }, { 0x46, KEY_SCROLLLOCK }, { 0x47, KEY_KP_7 }, { 0x48, KEY_KP_8 }, { 0x49, KEY_KP_9 },
	{ 0x4A, KEY_KP_SUBTRACT }, { 0x4B, KEY_KP_4 }, { 0x4C, KEY_KP_5 }, { 0x4D, KEY_KP_6 }, { 0x4E, KEY_KP_ADD },
	{ 0x4F, KEY_KP_1 }, { 0x50, KEY_KP_2 }, { 0x51, KEY_KP_3 }, { 0x52, KEY_KP_0 }, { 0x53, KEY_KP_PERIOD },
	{ 0x56, KEY_SECTION }, { 0x57, KEY_F11 }, { 0x58, KEY_F12 }, { 0x5B, KEY_META }, { 0x5C, KEY_META },
	{ 0x5D, KEY_MENU }, { 0x76, KEY_F24 },
};

const KeyPair scansym_ext_table[] = {
	{ 0x09, KEY_MENU }, { 0x10, KEY_MEDIAPREVIOUS }, { 0x19, KEY_MEDIANEXT }, { 0x1C, KEY_KP_ENTER },
	{ 0x20, KEY_VOLUMEMUTE }, { 0x21, KEY_LAUNCH1 }, { 0x22, KEY_MEDIAPLAY }, { 0x24, KEY_MEDIASTOP },
	{ 0x2E, KEY_VOLUMEDOWN }, { 0x30, KEY_VOLUMEUP }, { 0x32, KEY_HOMEPAGE }, { 0x35, KEY_KP_DIVIDE },
	{ 0x37, KEY_PRINT }, { 0x3A, KEY_KP_ADD }, { 0x45, KEY_NUMLOCK }, { 0x47, KEY_HOME }, { 0x48, KEY_UP },
	{ 0x49, KEY_PAGEUP }, { 0x4A, KEY_KP_SUBTRACT }, { 0x4B, KEY_LEFT }, { 0x4C, KEY_KP_5 }, { 0x4D, KEY_RIGHT },
	{ 0x4E, KEY_KP_ADD }, { 0x4F, KEY_END }, { 0x50, KEY_DOWN }, { 0x51, KEY_PAGEDOWN }, { 0x52, KEY_INSERT },
	{ 0x53, KEY_DELETE }, { 0x5D, KEY_MENU }, { 0x5F, KEY_STANDBY }, { 0x65, KEY_SEARCH }, { 0x66, KEY_FAVORITES },
	{ 0x67, KEY_REFRESH }, { 0x68, KEY_STOP }, { 0x69, KEY_FORWARD }, { 0x6A, KEY_BACK }, { 0x6B, KEY_LAUNCH0 },
	{ 0x6C, KEY_LAUNCHMAIL }, { 0x6D, KEY_LAUNCHMEDIA }, { 0x78, KEY_MEDIARECORD },
};

template <size_t N>
Key find_key(const KeyPair (&p_table)[N], unsigned p_code) {
	for (const KeyPair &pair : p_table) {
		if (pair.code == p_code) {
			return pair.key;
		}
	}
	return KEY_UNKNOWN;
}

// A surrogate step: answers the code point to use, 0 when the character
// produces nothing yet (a high surrogate waiting), -1 when it is broken.
int64_t join_surrogates(char16_t &r_pending, WPARAM p_char) {
	const char16_t c = char16_t(p_char);
	if (c >= 0xD800 && c <= 0xDBFF) {
		const bool broken = r_pending != 0;
		r_pending = c;
		if (broken) {
			ERR_PRINT("invalid utf16 surrogate input");
		}
		return 0;
	}
	if (c >= 0xDC00 && c <= 0xDFFF) {
		if (r_pending == 0) {
			ERR_PRINT("invalid utf16 surrogate input");
			return -1;
		}
		const int64_t code = (int64_t(r_pending) << 10) + c - ((0xD800 << 10) + 0xDC00 - 0x10000);
		r_pending = 0;
		return code;
	}
	r_pending = 0;
	return c;
}

// The key a printable character stands for (its upper-case form), else p_key.
Key key_of_character(char32_t p_char, Key p_key) {
	return (p_char >= 0x20 && p_char <= 0x7E) ? Key(char_to_upper(p_char)) : p_key;
}

// A key's label: the upper-case character, or the key for control characters.
Key label_of_character(char32_t p_char, Key p_key) {
	return (p_char < 32 || p_char == 127) ? p_key : Key(char_to_upper(p_char));
}

// The keycode and label the layout gives a key: OEM keys take the
// character's key; every key's label is its unshifted character.
void layout_key(unsigned p_scancode, WPARAM p_vk, Key &r_keycode, Key &r_label) {
	static uint8_t state[256];
	memset(state, 0, sizeof(state));
	char16_t buffer[256] = {};
	const UINT vk = MapVirtualKeyA(p_scancode, MAPVK_VSC_TO_VK_EX);
	if (ToUnicodeEx(vk, p_scancode, state, buffer, 255, 4, GetKeyboardLayout(0)) > 0 && buffer[0]) {
		const char32_t c = buffer[0];
		if (p_vk >= 0xB8 && p_vk <= 0xE6 && c >= 32 && c <= 126) {
			r_keycode = key_of_character(c, r_keycode);
		}
		r_label = label_of_character(c, r_keycode);
	}
}

} // namespace

Key DisplayServerWindows::get_keysym(WPARAM p_vk) {
	if (p_vk >= 0x30 && p_vk <= 0x39) {
		return Key(KEY_0 + (p_vk - 0x30));
	}
	if (p_vk >= 0x41 && p_vk <= 0x5A) {
		return Key(KEY_A + (p_vk - 0x41));
	}
	if (p_vk >= 0x60 && p_vk <= 0x69) {
		return Key(KEY_KP_0 + (p_vk - 0x60));
	}
	if (p_vk >= 0x70 && p_vk <= 0x87) {
		return Key(KEY_F1 + (p_vk - 0x70));
	}
	return find_key(keysym_table, unsigned(p_vk));
}

Key DisplayServerWindows::get_scansym(unsigned p_scancode, bool p_extended) {
	if (p_extended) {
		const Key key = find_key(scansym_ext_table, p_scancode);
		if (key != KEY_UNKNOWN) {
			return key;
		}
	}
	if (p_scancode >= 0x02 && p_scancode <= 0x0A) {
		return Key(KEY_1 + (p_scancode - 0x02));
	}
	if (p_scancode >= 0x3B && p_scancode <= 0x44) {
		return Key(KEY_F1 + (p_scancode - 0x3B));
	}
	if (p_scancode >= 0x64 && p_scancode <= 0x6E) {
		return Key(KEY_F13 + (p_scancode - 0x64));
	}
	return find_key(scansym_table, p_scancode);
}

KeyLocation DisplayServerWindows::get_location(unsigned p_scancode, bool p_extended) {
	(void)p_extended;
	switch (p_scancode) {
		case 0x2A:
		case 0x5B:
			return KEY_LOCATION_LEFT;
		case 0x36:
		case 0x5C:
			return KEY_LOCATION_RIGHT;
		default:
			return KEY_LOCATION_UNSPECIFIED;
	}
}

bool DisplayServerWindows::is_extended_key(WPARAM p_vk) {
	return p_vk >= VK_PRIOR && p_vk <= VK_DELETE;
}

void DisplayServerWindows::_buffer_key_message(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	// The modifier state follows the key messages themselves.
	const bool down = p_message == WM_KEYDOWN || p_message == WM_SYSKEYDOWN;
	if (p_message != WM_CHAR) {
		switch (p_wparam) {
			case VK_SHIFT:
			case VK_LSHIFT:
			case VK_RSHIFT:
				shift_mem = down;
				break;
			case VK_CONTROL:
			case VK_LCONTROL:
			case VK_RCONTROL:
				control_mem = down;
				break;
			case VK_MENU:
			case VK_LMENU:
			case VK_RMENU:
				alt_mem = down;
				break;
			case VK_LWIN:
			case VK_RWIN:
				meta_mem = down;
				break;
			case VK_SPACE:
				space_down = down;
				break;
			default:
				break;
		}
	}
	ERR_FAIL_COND(key_event_pos >= KEY_EVENT_BUFFER_SIZE);
	KeyEventRecord &k = key_event_buffer[key_event_pos++];
	k.window_id = p_window.id;
	k.alt = alt_mem;
	k.shift = shift_mem;
	k.control = control_mem;
	k.meta = meta_mem;
	k.altgr = false;
	k.message = p_message == WM_SYSKEYDOWN ? UINT(WM_KEYDOWN) : (p_message == WM_SYSKEYUP ? UINT(WM_KEYUP) : p_message);
	k.wParam = p_wparam;
	k.lParam = p_lparam;
}

void DisplayServerWindows::_process_key_events() {
	Input *input = Input::get_singleton();
	for (int i = 0; i < key_event_pos; i++) {
		const KeyEventRecord &k = key_event_buffer[i];
		const unsigned scancode = unsigned((k.lParam >> 16) & 0xFF);
		const bool extended = (k.lParam >> 24) & 1;
		auto set_mods = [&k](const Ref<InputEventKey> &p_event, Key p_keycode) {
			p_event->set_shift_pressed(k.shift && p_keycode != KEY_SHIFT);
			p_event->set_alt_pressed(k.alt && p_keycode != KEY_ALT);
			p_event->set_ctrl_pressed(k.control && p_keycode != KEY_CTRL);
			p_event->set_meta_pressed(k.meta && p_keycode != KEY_META);
		};
		if (k.message == WM_CHAR) {
			// A character right after a key message belongs to that key.
			if (is_extended_key(k.wParam) || (i > 0 && key_event_buffer[i - 1].message != WM_CHAR)) {
				continue;
			}
			const int64_t unicode = join_surrogates(pending_char_high_surrogate, k.wParam);
			if (unicode <= 0) {
				continue;
			}
			Ref<InputEventKey> ke;
			ke.instantiate();
			ke->set_window_id(k.window_id);
			const UINT char_vk = MapVirtualKeyA(scancode, MAPVK_VSC_TO_VK);
			Key keycode = get_keysym(char_vk);
			Key label = keycode;
			if (!extended) {
				layout_key(scancode, char_vk, keycode, label);
			}
			set_mods(ke, keycode);
			ke->set_pressed(true);
			ke->set_keycode(keycode);
			ke->set_key_label(label);
			ke->set_physical_keycode(get_scansym(scancode, extended));
			ke->set_unicode(char32_t(unicode));
			if (input) {
				input->parse_input_event(ke);
			}
		} else if (k.message == WM_KEYDOWN || k.message == WM_KEYUP) {
			Ref<InputEventKey> ke;
			ke.instantiate();
			ke->set_window_id(k.window_id);
			ke->set_pressed(k.message == WM_KEYDOWN);
			Key keycode = get_keysym(k.wParam);
			if (extended && k.wParam == VK_RETURN) {
				keycode = KEY_KP_ENTER;
			}
			Key label = keycode;
			if (!extended) {
				layout_key(scancode, k.wParam, keycode, label);
			}
			set_mods(ke, keycode);
			ke->set_keycode(keycode);
			ke->set_key_label(label);
			ke->set_physical_keycode(get_scansym(scancode, extended));
			ke->set_location(get_location(scancode, extended));
			if (i + 1 < key_event_pos && key_event_buffer[i + 1].message == WM_CHAR) {
				const int64_t unicode = join_surrogates(pending_key_high_surrogate, key_event_buffer[i + 1].wParam);
				if (unicode <= 0) {
					// A character still waiting for its pair, or broken: no event.
					continue;
				}
				ke->set_unicode(char32_t(unicode));
			}
			ke->set_echo(k.message == WM_KEYDOWN && ((k.lParam >> 30) & 1));
			if (input) {
				input->parse_input_event(ke);
			}
		}
	}
	key_event_pos = 0;
}

unsigned DisplayServerWindows::get_scancode(Key p_key) {
	for (int scancode = 0; scancode < 0x80; scancode++) {
		if (get_scansym(unsigned(scancode), false) == p_key) {
			return unsigned(scancode);
		}
	}
	return 0;
}

namespace {

// Keys every layout leaves where they are.
bool layout_independent(Key p_key) {
	return p_key == KEY_PRINT || p_key == KEY_KP_ADD || p_key == KEY_KP_5 || (p_key >= KEY_0 && p_key <= KEY_9);
}

} // namespace

unsigned DisplayServerWindows::translatable_scancode(Key p_keycode) {
	const Key key = Key(p_keycode & KEY_CODE_MASK);
	return layout_independent(key) ? 0 : get_scancode(key);
}

Key DisplayServerWindows::keyboard_get_keycode_from_physical(Key p_keycode) const {
	const Key modifiers = Key(p_keycode & KEY_MODIFIER_MASK);
	const unsigned scancode = translatable_scancode(p_keycode);
	if (scancode == 0) {
		return p_keycode;
	}
	const HKL layout = GetKeyboardLayout(0);
	const UINT vk = MapVirtualKeyExA(scancode, MAPVK_VSC_TO_VK, layout);
	if (vk == 0) {
		return p_keycode;
	}
	UINT ch = MapVirtualKeyExA(vk, MAPVK_VK_TO_CHAR, layout) & 0x7FFF;
	if (ch >= 32 && ch <= 127) {
		// Square brackets stand for their curly pair.
		if (ch == '[' || ch == ']') {
			ch += 32;
		}
		return Key(ch | modifiers);
	}
	return Key(get_keysym(vk) | modifiers);
}

Key DisplayServerWindows::keyboard_get_label_from_physical(Key p_keycode) const {
	const Key modifiers = Key(p_keycode & KEY_MODIFIER_MASK);
	const unsigned scancode = translatable_scancode(p_keycode);
	if (scancode == 0) {
		return p_keycode;
	}
	static uint8_t state[256];
	memset(state, 0, sizeof(state));
	char16_t buffer[256] = {};
	const UINT vk = MapVirtualKeyA(scancode, MAPVK_VSC_TO_VK_EX);
	if (ToUnicodeEx(vk, scancode, state, buffer, 255, 4, GetKeyboardLayout(0)) > 0 && buffer[0]) {
		return Key(label_of_character(buffer[0], get_keysym(MapVirtualKeyA(scancode, MAPVK_VSC_TO_VK))) | modifiers);
	}
	return p_keycode;
}

// --- Input-method composition -----------------------------------------------------------------

namespace {

// The composition string of an input context as UTF-16 units.
Vector<char16_t> composition_units(HIMC p_context) {
	Vector<char16_t> units;
	const LONG bytes = ImmGetCompositionStringW(p_context, GCS_COMPSTR, nullptr, 0);
	if (bytes <= 0) {
		return units;
	}
	units.resize(bytes / 2);
	ImmGetCompositionStringW(p_context, GCS_COMPSTR, units.ptrw(), DWORD(units.size() * 2));
	return units;
}

} // namespace

String DisplayServerWindows::ime_get_text() const {
	MutexLock lock(server_lock);
	const RBMap<WindowID, WindowData>::Element *e = windows.find(_pointer_target_window());
	if (!e || !e->value().ime_active) {
		return String();
	}
	const Vector<char16_t> units = composition_units(e->value().ime_context);
	String text;
	text.append_utf16(units.ptr(), units.size());
	return text;
}

Vector2i DisplayServerWindows::ime_get_selection() const {
	MutexLock lock(server_lock);
	const RBMap<WindowID, WindowData>::Element *e = windows.find(_pointer_target_window());
	if (!e || !e->value().ime_active) {
		return Vector2i();
	}
	const LONG cursor = ImmGetCompositionStringW(e->value().ime_context, GCS_CURSORPOS, nullptr, 0);
	const Vector<char16_t> units = composition_units(e->value().ime_context);
	return Vector2i(ime_characters_before(units.ptr(), units.size(), cursor), 0);
}

int DisplayServerWindows::ime_characters_before(const char16_t *p_units, int p_count, int p_cursor) {
	int count = 0;
	for (int i = 0; i < p_count; i++) {
		if ((p_units[i] & 0xFC00) == 0xD800) {
			i++;
		}
		if (i >= p_cursor) {
			break;
		}
		count++;
	}
	return count;
}
