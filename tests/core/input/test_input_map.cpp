#include "core/input/input_map.h"

#include "tests/core/input/input_test_fixture.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

class InputMapTest : public InputTest {};

TEST_F(InputMapTest, BoundKeyTriggersItsAction) {
	map->add_action("jump");
	map->action_add_event("jump", make_key(KEY_SPACE, false));
	EXPECT_TRUE(make_key(KEY_SPACE, true)->is_action_pressed("jump"));
	EXPECT_TRUE(make_key(KEY_SPACE, false)->is_action_released("jump"));
	EXPECT_FALSE(make_key(KEY_A, true)->is_action("jump"));
}

TEST_F(InputMapTest, AddingAndDeadZones) {
	map->add_action("jump");
	EXPECT_EQ(map->action_get_deadzone("jump"), 0.2f);
	{
		ErrorCapture errors;
		map->add_action("jump", 0.9f);
		EXPECT_TRUE(errors.contains("InputMap already has action \"jump\"."));
	}
	EXPECT_EQ(map->action_get_deadzone("jump"), 0.2f);

	map->action_add_event("jump", make_key(KEY_SPACE, false));
	map->action_add_event("jump", make_key(KEY_SPACE, true));
	EXPECT_EQ(map->action_get_events("jump")->size(), 1) << "an exact duplicate is not bound twice";
	EXPECT_EQ(map->action_get_events("nothing"), nullptr);
}

TEST_F(InputMapTest, MissingActionMessageSuggestsCloseNames) {
	map->add_action("ui_accept");
	{
		ErrorCapture errors;
		EXPECT_EQ(map->action_get_deadzone("ui_acept"), 0.0f);
		EXPECT_TRUE(errors.contains("The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?"));
	}
	{
		ErrorCapture errors;
		map->action_get_deadzone("zzzz");
		EXPECT_TRUE(errors.contains("The InputMap action \"zzzz\" doesn't exist."));
		EXPECT_FALSE(errors.contains("Did you mean"));
	}
}

TEST_F(InputMapTest, DeviceFilterCountsSkippedBindingsInTheIndex) {
	map->add_action("fire");
	map->action_add_event("fire", make_key(KEY_F, false, 2));
	map->action_add_event("fire", make_key(KEY_G, false, InputMap::ALL_DEVICES));
	map->action_add_event("fire", make_key(KEY_F, false, InputMap::ALL_DEVICES));
	EXPECT_EQ(map->event_get_match_index(make_key(KEY_F, true, 2), "fire"), 0);
	EXPECT_EQ(map->event_get_match_index(make_key(KEY_F, true, 0), "fire"), 2);
	EXPECT_EQ(map->event_get_match_index(make_key(KEY_G, true, 3), "fire"), 1);
	EXPECT_EQ(map->event_get_match_index(make_key(KEY_H, true, 0), "fire"), -1);
}

TEST_F(InputMapTest, ActionEventsAreJudgedByName) {
	map->add_action("a");
	map->add_action("b");
	for (Key k : { KEY_1, KEY_2, KEY_3 }) {
		map->action_add_event("a", make_key(k, false));
	}
	Ref<InputEventAction> ev;
	ev.instantiate();
	ev->set_action("a");
	ev->set_pressed(true);
	ev->set_strength(0.3f);
	bool pressed = false;
	float strength = 0.0f;
	int index = -2;
	EXPECT_TRUE(map->event_get_action_status(ev, "a", false, &pressed, &strength, nullptr, &index));
	EXPECT_EQ(index, 3) << "no explicit index: one past the bound events";
	EXPECT_EQ(strength, 0.3f);
	pressed = false;
	EXPECT_FALSE(map->event_get_action_status(ev, "b", false, &pressed, &strength));
	EXPECT_TRUE(pressed) << "the out-values are written even when the names differ";
}

TEST_F(InputMapTest, DescriptionListsOnlyKeys) {
	map->add_action("act");
	EXPECT_EQ(str(map->get_action_description("act")), "Action has no bound inputs");
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MOUSE_BUTTON_LEFT);
	map->action_add_event("act", mb);
	map->action_add_event("act", make_key(KEY_A, false));
	map->action_add_event("act", make_key(KEY_B, false));
	EXPECT_EQ(str(map->get_action_description("act")), "A or B");
}

TEST_F(InputMapTest, ErasingABoundEventReleasesThePressedAction) {
	map->add_action("act");
	map->action_add_event("act", make_key(KEY_A, false));
	map->action_add_event("act", make_key(KEY_B, false));
	input->parse_input_event(make_key(KEY_A, true));
	ASSERT_TRUE(input->is_action_pressed("act"));
	map->action_erase_event("act", make_key(KEY_C, false));
	EXPECT_TRUE(input->is_action_pressed("act")) << "erasing an unbound event changes nothing";
	map->action_erase_event("act", make_key(KEY_B, false));
	EXPECT_FALSE(input->is_action_pressed("act"));
	EXPECT_EQ(map->action_get_events("act")->size(), 1);
}

TEST_F(InputMapTest, LoadsActionsFromSettings) {
	Dictionary jump;
	Array events;
	events.push_back(Variant(make_key(KEY_SPACE, false).ptr()));
	events.push_back(42);
	jump["events"] = events;
	settings->set_setting("input/jump", jump);
	Dictionary crouch;
	crouch["deadzone"] = 0.7;
	settings->set_setting("input/crouch", crouch);
	settings->set_setting("input/jump.windows", jump);
	map->add_action("stale");

	map->load_from_project_settings();
	EXPECT_FALSE(map->has_action("stale"));
	ASSERT_TRUE(map->has_action("jump"));
	EXPECT_FALSE(map->has_action("jump.windows")) << "a feature-tagged name is an override, not an action";
	EXPECT_EQ(map->action_get_deadzone("jump"), 0.2f);
	EXPECT_EQ(map->action_get_events("jump")->size(), 1);
	EXPECT_NEAR(map->action_get_deadzone("crouch"), 0.7f, 1e-6);
}

} // namespace

namespace {

class InputMapBuiltinTest : public InputTest {};

TEST_F(InputMapBuiltinTest, PlatformTableResolvesFeatureEntries) {
	const HashMap<String, List<Ref<InputEvent>>> &all = map->get_builtin_actions();
	EXPECT_EQ(all.size(), 91u);
	EXPECT_EQ(&map->get_builtin_actions(), &all);
	EXPECT_EQ(all.get("ui_accept").front()->get().ptr(), map->get_builtin_actions().get("ui_accept").front()->get().ptr()) << "built once";

	const HashMap<String, List<Ref<InputEvent>>> &platform = map->get_builtin_actions_for_platform();
	EXPECT_EQ(platform.size(), 72u);
	for (const KeyValuePair<String, List<Ref<InputEvent>>> &E : platform) {
		EXPECT_EQ(E.key.find_char('.'), -1) << str(E.key);
	}
	ASSERT_EQ(platform.get("ui_close_dialog").size(), 1);
	Ref<InputEventKey> esc = platform.get("ui_close_dialog").front()->get();
	EXPECT_EQ(esc->get_keycode(), KEY_ESCAPE);
	EXPECT_EQ(platform.get("ui_text_backspace_all_to_left").size(), 0);
	Ref<InputEventKey> cut = platform.get("ui_cut").front()->get();
	EXPECT_TRUE(cut->is_command_or_control_autoremap());
	EXPECT_EQ(cut->get_keycode(), KEY_X);
}

TEST_F(InputMapBuiltinTest, LoadingBindsOnlyKeys) {
	map->load_builtin_actions();
	ASSERT_TRUE(map->has_action("ui_left"));
	EXPECT_EQ(map->action_get_events("ui_left")->size(), 1);
	EXPECT_EQ(map->action_get_deadzone("ui_left"), 0.2f);
	ASSERT_TRUE(map->has_action("ui_accessibility_drag_and_drop"));
	EXPECT_EQ(map->action_get_events("ui_accessibility_drag_and_drop")->size(), 0);
	EXPECT_EQ(map->get_actions().size(), 72);
}

TEST_F(InputMapBuiltinTest, Labels) {
	EXPECT_EQ(str(map->get_builtin_action_label("ui_close_dialog.macos")), "Close Dialog");
	EXPECT_EQ(str(map->get_builtin_action_label("ui_menu")), "ui_menu");
	EXPECT_EQ(str(map->get_builtin_action_label("jump.macos")), "jump.macos");
}

TEST_F(InputMapBuiltinTest, SettingsStoreDefinesTheBuiltinActions) {
	// Start-up order: the action map exists before the store.
	memdelete(settings);
	settings = memnew(ProjectSettings);
	const Dictionary accept = settings->get_setting("input/ui_accept");
	EXPECT_NEAR(float(accept["deadzone"]), 0.5f, 1e-6);
	EXPECT_EQ(Array(accept["events"]).size(), 3);
	EXPECT_TRUE(settings->has_setting("input/ui_close_dialog.macos"));
	EXPECT_EQ(settings->get_input_presets().size(), 91);

	map->load_from_project_settings();
	EXPECT_EQ(map->get_actions().size(), 72);
	EXPECT_TRUE(make_key(KEY_ENTER, true)->is_action_pressed("ui_accept"));
	Ref<InputEventJoypadButton> y = InputEventJoypadButton::create_reference(JOY_BUTTON_Y, 3);
	y->set_pressed(true);
	EXPECT_TRUE(y->is_action_pressed("ui_select")) << "built-in joypad bindings match every device";
}

} // namespace
