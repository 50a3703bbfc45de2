// InputMap: the engine-wide table of named actions, each with a dead zone
// and an ordered list of bound input events.
//
// Lookups are by interned name (stored hash and pointer compare); the table
// iterates in creation order, an erased and re-added action moving to the
// end. Bound events are asked in list order through match_for_action and the
// first match wins; a bound event with device ALL_DEVICES matches every
// device. No two bound events of an action match each other exactly.
//
// Threads: no lock. Filled and changed on the main thread; the input
// singleton reads it under its own lock.
#pragma once

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

class InputMap : public Object {
	VXCLASS(InputMap, Object);

public:
	static constexpr int ALL_DEVICES = -1;

	struct Action {
		int id = 0;
		float deadzone = 0.2f;
		List<Ref<InputEvent>> inputs;
	};

private:
	static InputMap *singleton;
	static int last_id;

	HashMap<StringName, Action> input_map;
	// Built on first request, in table order; the events are shared with
	// the settings defaults and any action made from them.
	HashMap<String, List<Ref<InputEvent>>> builtin_cache;
	HashMap<String, List<Ref<InputEvent>>> platform_builtin_cache;

	friend class Input;

	// The status of p_event for one action entry; p_action_event is p_event
	// when it is an InputEventAction, else null (cast once by the caller).
	bool _event_status(const StringName &p_name, Action &p_action, const Ref<InputEvent> &p_event, const InputEventAction *p_action_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const;

	List<Ref<InputEvent>>::Element *_find_event(Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	Array _action_get_events(const StringName &p_action);
	Array _get_actions();
	void _add_action_compat(const StringName &p_action, float p_deadzone) { add_action(p_action, p_deadzone); }

protected:
	static void _bind_methods();

public:
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	List<StringName> get_actions() const;
	// An existing action is reported and kept as it is.
	void add_action(const StringName &p_action, float p_deadzone = 0.2f);
	void erase_action(const StringName &p_action);

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	// An event matching a bound one exactly is not added again.
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	// Removing a bound event of a pressed action releases the action.
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	// The bound events, or null for a missing action (not reported).
	const List<Ref<InputEvent>> *action_get_events(const StringName &p_action);
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	// The slot of the bound event p_event matches, or -1.
	int event_get_match_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	// Whether p_event triggers the action. An InputEventAction is judged by
	// its name alone, and then writes the out-values even when the names
	// differ; its slot is its own index, or the one past the bound events.
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	const HashMap<StringName, Action> &get_action_map() const { return input_map; }
	String get_action_description(const StringName &p_action) const;

	// "The InputMap action ... doesn't exist.", with a close name suggested.
	String suggest_actions(const StringName &p_action) const;

	// Replaces every action with the "input/" settings of the project.
	void load_from_project_settings();

	// The built-in "ui_" actions, feature-tagged entries (".macos") included.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions();
	// One entry per plain name, the running platform's feature-tagged entry
	// replacing the plain one.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions_for_platform();
	// Adds the platform's built-in actions with their key events only.
	void load_builtin_actions();
	// The display label of a built-in action, else the name itself.
	String get_builtin_action_label(const String &p_name) const;

	InputMap();
	~InputMap() override;
};
