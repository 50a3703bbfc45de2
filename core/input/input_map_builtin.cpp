// The built-in "ui_" actions: their default events, their feature-tagged
// variants and their display labels.
#include "core/input/input_map.h"

#include "core/os/os.h"

namespace {

// One default event of a built-in action: a key code with modifier bits, a
// joypad button or a joypad axis direction.
struct BuiltinEvent {
	enum Kind : uint8_t {
		KEY,
		JOY_BUTTON,
		JOY_AXIS,
	};
	Kind kind;
	uint32_t code;
	float value = 0.0f;
};

constexpr BuiltinEvent key(uint32_t p_code) {
	return { BuiltinEvent::KEY, p_code };
}
constexpr BuiltinEvent button(JoyButton p_button) {
	return { BuiltinEvent::JOY_BUTTON, uint32_t(p_button) };
}
constexpr BuiltinEvent axis(JoyAxis p_axis, float p_value) {
	return { BuiltinEvent::JOY_AXIS, uint32_t(p_axis), p_value };
}

constexpr uint32_t CMD = KEY_MASK_CMD_OR_CTRL;
constexpr uint32_t SHIFT = KEY_MASK_SHIFT;
constexpr uint32_t ALT = KEY_MASK_ALT;
constexpr uint32_t META = KEY_MASK_META;
constexpr uint32_t CTRL = KEY_MASK_CTRL;

struct BuiltinAction {
	const char *name;
	BuiltinEvent events[3];
	int count;
};

#define E0 {}, 0
#define E1(a) { a }, 1
#define E2(a, b) { a, b }, 2
#define E3(a, b, c) { a, b, c }, 3

const BuiltinAction builtin_actions[] = {
	{ "ui_accept", E3(key(KEY_ENTER), key(KEY_KP_ENTER), key(KEY_SPACE)) },
	{ "ui_select", E2(button(JOY_BUTTON_Y), key(KEY_SPACE)) },
	{ "ui_cancel", E1(key(KEY_ESCAPE)) },
	{ "ui_close_dialog", E1(key(KEY_ESCAPE)) },
	{ "ui_close_dialog.macos", E2(key(META | KEY_W), key(KEY_ESCAPE)) },
	{ "ui_focus_next", E1(key(KEY_TAB)) },
	{ "ui_focus_prev", E1(key(SHIFT | KEY_TAB)) },
	{ "ui_left", E3(key(KEY_LEFT), button(JOY_BUTTON_DPAD_LEFT), axis(JOY_AXIS_LEFT_X, -1.0f)) },
	{ "ui_right", E3(key(KEY_RIGHT), button(JOY_BUTTON_DPAD_RIGHT), axis(JOY_AXIS_LEFT_X, 1.0f)) },
	{ "ui_up", E3(key(KEY_UP), button(JOY_BUTTON_DPAD_UP), axis(JOY_AXIS_LEFT_Y, -1.0f)) },
	{ "ui_down", E3(key(KEY_DOWN), button(JOY_BUTTON_DPAD_DOWN), axis(JOY_AXIS_LEFT_Y, 1.0f)) },
	{ "ui_page_up", E1(key(KEY_PAGEUP)) },
	{ "ui_page_down", E1(key(KEY_PAGEDOWN)) },
	{ "ui_home", E1(key(KEY_HOME)) },
	{ "ui_end", E1(key(KEY_END)) },
	{ "ui_accessibility_drag_and_drop", E0 },
	{ "ui_cut", E2(key(CMD | KEY_X), key(SHIFT | KEY_DELETE)) },
	{ "ui_copy", E2(key(CMD | KEY_C), key(CMD | KEY_INSERT)) },
	{ "ui_focus_mode", E1(key(CTRL | KEY_M)) },
	{ "ui_paste", E2(key(CMD | KEY_V), key(SHIFT | KEY_INSERT)) },
	{ "ui_undo", E1(key(CMD | KEY_Z)) },
	{ "ui_redo", E2(key(CMD | SHIFT | KEY_Z), key(CMD | KEY_Y)) },
	{ "ui_text_completion_query", E1(key(CTRL | KEY_SPACE)) },
	{ "ui_text_completion_accept", E3(key(SHIFT | KEY_TAB), key(SHIFT | KEY_ENTER), key(SHIFT | KEY_KP_ENTER)) },
	{ "ui_text_completion_replace", E3(key(KEY_TAB), key(KEY_ENTER), key(KEY_KP_ENTER)) },
	{ "ui_text_newline", E2(key(KEY_ENTER), key(KEY_KP_ENTER)) },
	{ "ui_text_newline_blank", E2(key(CMD | KEY_ENTER), key(CMD | KEY_KP_ENTER)) },
	{ "ui_text_newline_above", E2(key(CMD | SHIFT | KEY_ENTER), key(CMD | SHIFT | KEY_KP_ENTER)) },
	{ "ui_text_indent", E1(key(KEY_TAB)) },
	{ "ui_text_dedent", E1(key(SHIFT | KEY_TAB)) },
	{ "ui_text_backspace", E2(key(KEY_BACKSPACE), key(SHIFT | KEY_BACKSPACE)) },
	{ "ui_text_backspace_word", E1(key(CMD | KEY_BACKSPACE)) },
	{ "ui_text_backspace_word.macos", E1(key(ALT | KEY_BACKSPACE)) },
	{ "ui_text_backspace_all_to_left", E0 },
	{ "ui_text_backspace_all_to_left.macos", E1(key(CMD | KEY_BACKSPACE)) },
	{ "ui_text_delete", E1(key(KEY_DELETE)) },
	{ "ui_text_delete_word", E1(key(CMD | KEY_DELETE)) },
	{ "ui_text_delete_word.macos", E1(key(ALT | KEY_DELETE)) },
	{ "ui_text_delete_all_to_right", E0 },
	{ "ui_text_delete_all_to_right.macos", E1(key(CMD | KEY_DELETE)) },
	{ "ui_text_caret_left", E1(key(KEY_LEFT)) },
	{ "ui_text_caret_word_left", E1(key(CMD | KEY_LEFT)) },
	{ "ui_text_caret_word_left.macos", E1(key(ALT | KEY_LEFT)) },
	{ "ui_text_caret_right", E1(key(KEY_RIGHT)) },
	{ "ui_text_caret_word_right", E1(key(CMD | KEY_RIGHT)) },
	{ "ui_text_caret_word_right.macos", E1(key(ALT | KEY_RIGHT)) },
	{ "ui_text_caret_up", E1(key(KEY_UP)) },
	{ "ui_text_caret_down", E1(key(KEY_DOWN)) },
	{ "ui_text_caret_line_start", E1(key(KEY_HOME)) },
	{ "ui_text_caret_line_start.macos", E3(key(CTRL | KEY_A), key(CMD | KEY_LEFT), key(KEY_HOME)) },
	{ "ui_text_caret_line_end", E1(key(KEY_END)) },
	{ "ui_text_caret_line_end.macos", E3(key(CTRL | KEY_E), key(CMD | KEY_RIGHT), key(KEY_END)) },
	{ "ui_text_caret_page_up", E1(key(KEY_PAGEUP)) },
	{ "ui_text_caret_page_down", E1(key(KEY_PAGEDOWN)) },
	{ "ui_text_caret_document_start", E1(key(CMD | KEY_HOME)) },
	{ "ui_text_caret_document_start.macos", E2(key(CMD | KEY_UP), key(CMD | KEY_HOME)) },
	{ "ui_text_caret_document_end", E1(key(CMD | KEY_END)) },
	{ "ui_text_caret_document_end.macos", E2(key(CMD | KEY_DOWN), key(CMD | KEY_END)) },
	{ "ui_text_caret_add_below", E1(key(CMD | SHIFT | KEY_DOWN)) },
	{ "ui_text_caret_add_below.macos", E1(key(CMD | SHIFT | KEY_L)) },
	{ "ui_text_caret_add_above", E1(key(CMD | SHIFT | KEY_UP)) },
	{ "ui_text_caret_add_above.macos", E1(key(CMD | SHIFT | KEY_O)) },
	{ "ui_text_scroll_up", E1(key(CMD | KEY_UP)) },
	{ "ui_text_scroll_up.macos", E1(key(CMD | ALT | KEY_UP)) },
	{ "ui_text_scroll_down", E1(key(CMD | KEY_DOWN)) },
	{ "ui_text_scroll_down.macos", E1(key(CMD | ALT | KEY_DOWN)) },
	{ "ui_text_select_all", E1(key(CMD | KEY_A)) },
	{ "ui_text_select_word_under_caret", E1(key(ALT | KEY_G)) },
	{ "ui_text_select_word_under_caret.macos", E1(key(CTRL | META | KEY_G)) },
	{ "ui_text_add_selection_for_next_occurrence", E1(key(CMD | KEY_D)) },
	{ "ui_text_skip_selection_for_next_occurrence", E1(key(CMD | ALT | KEY_D)) },
	{ "ui_text_clear_carets_and_selection", E1(key(KEY_ESCAPE)) },
	{ "ui_text_toggle_insert_mode", E1(key(KEY_INSERT)) },
	{ "ui_menu", E1(key(KEY_MENU)) },
	{ "ui_text_submit", E2(key(KEY_ENTER), key(KEY_KP_ENTER)) },
	{ "ui_unicode_start", E1(key(CTRL | SHIFT | KEY_U)) },
	{ "ui_graph_duplicate", E1(key(CMD | KEY_D)) },
	{ "ui_graph_delete", E1(key(KEY_DELETE)) },
	{ "ui_graph_follow_left", E1(key(CMD | KEY_LEFT)) },
	{ "ui_graph_follow_left.macos", E1(key(ALT | KEY_LEFT)) },
	{ "ui_graph_follow_right", E1(key(CMD | KEY_RIGHT)) },
	{ "ui_graph_follow_right.macos", E1(key(ALT | KEY_RIGHT)) },
	{ "ui_filedialog_delete", E1(key(KEY_DELETE)) },
	{ "ui_filedialog_up_one_level", E1(key(KEY_BACKSPACE)) },
	{ "ui_filedialog_refresh", E1(key(KEY_F5)) },
	{ "ui_filedialog_show_hidden", E1(key(KEY_H)) },
	{ "ui_filedialog_find", E1(key(CMD | KEY_F)) },
	{ "ui_filedialog_focus_path", E1(key(CMD | KEY_L)) },
	{ "ui_filedialog_focus_path.macos", E2(key(CMD | KEY_G), key(CMD | KEY_L)) },
	{ "ui_swap_input_direction", E1(key(CMD | KEY_QUOTELEFT)) },
	{ "ui_colorpicker_delete_preset", E2(button(JOY_BUTTON_X), key(KEY_DELETE)) },
};

#undef E0
#undef E1
#undef E2
#undef E3

static_assert(std::size(builtin_actions) == 91);

const char *const builtin_labels[][2] = {
	{ "ui_accept", "Accept" },
	{ "ui_select", "Select" },
	{ "ui_cancel", "Cancel" },
	{ "ui_close_dialog", "Close Dialog" },
	{ "ui_focus_next", "Focus Next" },
	{ "ui_focus_prev", "Focus Prev" },
	{ "ui_left", "Left" },
	{ "ui_right", "Right" },
	{ "ui_up", "Up" },
	{ "ui_down", "Down" },
	{ "ui_page_up", "Page Up" },
	{ "ui_page_down", "Page Down" },
	{ "ui_home", "Home" },
	{ "ui_end", "End" },
	{ "ui_cut", "Cut" },
	{ "ui_copy", "Copy" },
	{ "ui_paste", "Paste" },
	{ "ui_focus_mode", "Toggle Tab Focus Mode" },
	{ "ui_undo", "Undo" },
	{ "ui_redo", "Redo" },
	{ "ui_text_completion_query", "Completion Query" },
	{ "ui_text_newline", "New Line" },
	{ "ui_text_newline_blank", "New Blank Line" },
	{ "ui_text_newline_above", "New Line Above" },
	{ "ui_text_indent", "Indent" },
	{ "ui_text_dedent", "Dedent" },
	{ "ui_text_backspace", "Backspace" },
	{ "ui_text_backspace_word", "Backspace Word" },
	{ "ui_text_backspace_all_to_left", "Backspace all to Left" },
	{ "ui_text_delete", "Delete" },
	{ "ui_text_delete_word", "Delete Word" },
	{ "ui_text_delete_all_to_right", "Delete all to Right" },
	{ "ui_text_caret_left", "Caret Left" },
	{ "ui_text_caret_word_left", "Caret Word Left" },
	{ "ui_text_caret_right", "Caret Right" },
	{ "ui_text_caret_word_right", "Caret Word Right" },
	{ "ui_text_caret_up", "Caret Up" },
	{ "ui_text_caret_down", "Caret Down" },
	{ "ui_text_caret_line_start", "Caret Line Start" },
	{ "ui_text_caret_line_end", "Caret Line End" },
	{ "ui_text_caret_page_up", "Caret Page Up" },
	{ "ui_text_caret_page_down", "Caret Page Down" },
	{ "ui_text_caret_document_start", "Caret Document Start" },
	{ "ui_text_caret_document_end", "Caret Document End" },
	{ "ui_text_caret_add_below", "Caret Add Below" },
	{ "ui_text_caret_add_above", "Caret Add Above" },
	{ "ui_text_scroll_up", "Scroll Up" },
	{ "ui_text_scroll_down", "Scroll Down" },
	{ "ui_text_select_all", "Select All" },
	{ "ui_text_select_word_under_caret", "Select Word Under Caret" },
	{ "ui_text_add_selection_for_next_occurrence", "Add Selection for Next Occurrence" },
	{ "ui_text_skip_selection_for_next_occurrence", "Skip Selection for Next Occurrence" },
	{ "ui_text_clear_carets_and_selection", "Clear Carets and Selection" },
	{ "ui_text_toggle_insert_mode", "Toggle Insert Mode" },
	{ "ui_text_submit", "Submit Text" },
	{ "ui_graph_duplicate", "Duplicate Nodes" },
	{ "ui_graph_delete", "Delete Nodes" },
	{ "ui_graph_follow_left", "Follow Input Port Connection" },
	{ "ui_graph_follow_right", "Follow Output Port Connection" },
	{ "ui_filedialog_delete", "Delete" },
	{ "ui_filedialog_up_one_level", "Go Up One Level" },
	{ "ui_filedialog_refresh", "Refresh" },
	{ "ui_filedialog_show_hidden", "Show Hidden" },
	{ "ui_filedialog_find", "Find" },
	{ "ui_filedialog_focus_path", "Focus Path" },
	{ "ui_swap_input_direction", "Swap Input Direction" },
	{ "ui_unicode_start", "Start Unicode Character Input" },
	{ "ui_colorpicker_delete_preset", "ColorPicker: Delete Preset" },
	{ "ui_accessibility_drag_and_drop", "Accessibility: Keyboard Drag and Drop" },
};

static_assert(std::size(builtin_labels) == 69);

Ref<InputEvent> make_event(const BuiltinEvent &p_event) {
	switch (p_event.kind) {
		case BuiltinEvent::KEY:
			return InputEventKey::create_reference(Key(p_event.code));
		case BuiltinEvent::JOY_BUTTON:
			return InputEventJoypadButton::create_reference(JoyButton(p_event.code), InputMap::ALL_DEVICES);
		case BuiltinEvent::JOY_AXIS:
			return InputEventJoypadMotion::create_reference(JoyAxis(p_event.code), p_event.value, InputMap::ALL_DEVICES);
	}
	return Ref<InputEvent>();
}

} // namespace

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions() {
	if (!builtin_cache.is_empty()) {
		return builtin_cache;
	}
	for (const BuiltinAction &action : builtin_actions) {
		List<Ref<InputEvent>> events;
		for (int i = 0; i < action.count; i++) {
			events.push_back(make_event(action.events[i]));
		}
		builtin_cache.insert(String(action.name), events);
	}
	return builtin_cache;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions_for_platform() {
	if (!platform_builtin_cache.is_empty()) {
		return platform_builtin_cache;
	}
	const HashMap<String, List<Ref<InputEvent>>> &builtins = get_builtin_actions();
	OS *os = OS::get_singleton();

	// Which features of the running platform override each plain name.
	HashMap<String, int> overrides;
	for (const KeyValuePair<String, List<Ref<InputEvent>>> &E : builtins) {
		const Vector<String> split = E.key.split(".");
		if (split.size() >= 2 && !split[1].is_empty() && os && os->has_feature(split[1])) {
			overrides[split[0]]++;
		}
	}
	for (const KeyValuePair<String, List<Ref<InputEvent>>> &E : builtins) {
		const Vector<String> split = E.key.split(".");
		const String name = split[0];
		const String feature = split.size() >= 2 ? split[1] : String();
		if (feature.is_empty()) {
			if (overrides.has(name)) {
				continue;
			}
		} else if (!os || !os->has_feature(feature)) {
			continue;
		}
		platform_builtin_cache[name] = E.value;
	}
	return platform_builtin_cache;
}

void InputMap::load_builtin_actions() {
	// A copy: adding actions must not disturb the cache being walked.
	const HashMap<String, List<Ref<InputEvent>>> builtins = get_builtin_actions_for_platform();
	for (const KeyValuePair<String, List<Ref<InputEvent>>> &E : builtins) {
		add_action(E.key);
		for (const List<Ref<InputEvent>>::Element *I = E.value.front(); I; I = I->next()) {
			Ref<InputEventKey> key_event = I->get();
			if (key_event.is_valid()) {
				action_add_event(E.key, key_event);
			}
		}
	}
}

String InputMap::get_builtin_action_label(const String &p_name) const {
	const String name = p_name.get_slicec('.', 0);
	for (const auto &row : builtin_labels) {
		if (name == row[0]) {
			return String(row[1]);
		}
	}
	return p_name;
}
