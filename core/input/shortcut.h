// Shortcut: a saveable list of input events that buttons, menus and dialogs
// match incoming events against (exact matching) and show as text.
//
// The events Array is shared with whoever set or read it. Elements that are
// not input events are skipped by every operation.
#pragma once

#include "core/input/input_event.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

class Shortcut : public Resource {
	VXCLASS(Shortcut, Resource);

	Array events;

protected:
	static void _bind_methods();

public:
	// An InputEventShortcut element is refused and the old list kept.
	void set_events(const Array &p_events);
	Array get_events() const { return events; }

	bool has_valid_event() const;
	// True for an InputEventShortcut holding this very shortcut, else for the
	// first element that matches p_event exactly.
	bool matches_event(const Ref<InputEvent> &p_event) const;
	// The first event's text, or "None".
	String get_as_text() const;

	static Ref<Shortcut> make_action_shortcut(const StringName &p_action);
	// Same length and each element of p_a matching its partner exactly; an
	// element of p_a that is no event is no match.
	static bool event_arrays_match(const Array &p_a, const Array &p_b);
	static Array events_list_to_array(const List<Ref<InputEvent>> &p_events);
};

// An input event that carries a Shortcut; created pressed.
class InputEventShortcut : public InputEvent {
	VXCLASS(InputEventShortcut, InputEvent);

	Ref<Shortcut> shortcut;

protected:
	static void _bind_methods();

public:
	void set_shortcut(const Ref<Shortcut> &p_shortcut);
	Ref<Shortcut> get_shortcut() const { return shortcut; }

	// "None", reported, without a shortcut.
	String as_text() const override;
	String _to_string() override;
	InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_SHORTCUT; }

	InputEventShortcut();
};
