#include "core/input/shortcut.h"

#include "tests/core/input/input_test_fixture.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

Array array_of(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

Variant v(const Ref<InputEvent> &p_event) {
	return Variant(p_event.ptr());
}

Ref<InputEventKey> ctrl_s(bool p_shift = false) {
	Ref<InputEventKey> k = make_key(KEY_S, true);
	k->set_ctrl_pressed(true);
	k->set_shift_pressed(p_shift);
	return k;
}

class ShortcutTest : public InputTest {};

TEST_F(ShortcutTest, MatchesItsEventsExactly) {
	Ref<Shortcut> sc;
	sc.instantiate();
	sc->set_events(array_of({ Variant(), v(ctrl_s()) }));
	EXPECT_TRUE(sc->has_valid_event());
	EXPECT_TRUE(sc->matches_event(ctrl_s()));
	EXPECT_FALSE(sc->matches_event(ctrl_s(true)));
	EXPECT_EQ(str(sc->get_as_text()), "Ctrl+S");
}

TEST_F(ShortcutTest, RefusesShortcutEvents) {
	Ref<Shortcut> sc;
	sc.instantiate();
	sc->set_events(array_of({ v(ctrl_s()) }));
	Ref<InputEventShortcut> ies;
	ies.instantiate();
	EXPECT_TRUE(ies->is_pressed());
	{
		ErrorCapture errors;
		sc->set_events(array_of({ v(ctrl_s()), v(ies) }));
		EXPECT_TRUE(errors.contains("Cannot set a shortcut event to an instance of InputEventShortcut."));
	}
	EXPECT_EQ(sc->get_events().size(), 1);
	sc->set_events(Array());
	EXPECT_FALSE(sc->has_valid_event());
	EXPECT_EQ(str(sc->get_as_text()), "None");

	// An event carrying this very shortcut matches even with no events.
	ies->set_shortcut(sc);
	EXPECT_TRUE(sc->matches_event(ies));
	EXPECT_EQ(str(ies->as_text()), "Input Event with Shortcut=None");
}

TEST_F(ShortcutTest, ShortcutEventWithoutShortcutReadsNone) {
	Ref<InputEventShortcut> ies;
	ies.instantiate();
	ErrorCapture errors;
	EXPECT_EQ(str(ies->as_text()), "None");
	EXPECT_EQ(str(ies->_to_string()), "None");
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(ShortcutTest, EventArraysMatch) {
	EXPECT_TRUE(Shortcut::event_arrays_match(Array(), Array()));
	EXPECT_TRUE(Shortcut::event_arrays_match(array_of({ v(ctrl_s()) }), array_of({ v(ctrl_s()) })));
	EXPECT_FALSE(Shortcut::event_arrays_match(array_of({ v(ctrl_s()) }), array_of({ v(ctrl_s()), v(ctrl_s()) })));
	EXPECT_FALSE(Shortcut::event_arrays_match(array_of({ 5 }), array_of({ 5 }))) << "a non-event element is no match";
	EXPECT_FALSE(Shortcut::event_arrays_match(array_of({ v(ctrl_s()) }), array_of({ Variant() })));
}

TEST_F(ShortcutTest, ActionShortcut) {
	map->add_action("save");
	map->action_add_event("save", ctrl_s());
	Ref<Shortcut> sc = Shortcut::make_action_shortcut("save");
	EXPECT_TRUE(sc->matches_event(ctrl_s())) << "an action event matches the keys bound to its action";
	EXPECT_EQ(str(sc->get_as_text()), "Ctrl+S");
}

} // namespace
