#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_errors_internal.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

InputMap *InputMap::singleton = nullptr;
int InputMap::last_id = 1;

String InputMap::suggest_actions(const StringName &p_action) const {
	const String asked = p_action;
	StringName best_match;
	float best_similarity = 0.0f;
	for (const KeyValuePair<StringName, Action> &E : input_map) {
		const float similarity = String(E.key).similarity(asked);
		if (similarity > best_similarity) {
			best_similarity = similarity;
			best_match = E.key;
		}
	}
	String error_message = vformat("The InputMap action \"%s\" doesn't exist.", asked);
	if (double(best_similarity) >= 0.4) {
		error_message += vformat(" Did you mean \"%s\"?", String(best_match));
	}
	return error_message;
}

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

List<StringName> InputMap::get_actions() const {
	List<StringName> actions;
	for (const KeyValuePair<StringName, Action> &E : input_map) {
		actions.push_back(E.key);
	}
	return actions;
}

Array InputMap::_get_actions() {
	Array ret;
	ret.set_typed(Variant::STRING_NAME, StringName(), Variant());
	for (const KeyValuePair<StringName, Action> &E : input_map) {
		ret.push_back(E.key);
	}
	return ret;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	Action &action = input_map[p_action];
	action.id = last_id++;
	action.deadzone = p_deadzone;
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	input_map.erase(p_action);
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, suggest_actions(p_action));
	return input_map[p_action].deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	input_map[p_action].deadzone = p_deadzone;
}

List<Ref<InputEvent>>::Element *InputMap::_find_event(Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);
	int i = 0;
	for (List<Ref<InputEvent>>::Element *E = p_action.inputs.front(); E; E = E->next(), i++) {
		const int device = E->get()->get_device();
		if (device != ALL_DEVICES && device != p_event->get_device()) {
			continue;
		}
		if (E->get()->match_for_action(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
			if (r_event_index) {
				*r_event_index = i;
			}
			return E;
		}
	}
	return nullptr;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_FAIL_NULL_EVENT_V_MSG(p_event, , "It's not a reference to a valid InputEvent object.");
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	Action &action = input_map[p_action];
	if (_find_event(action, p_event, true)) {
		return;
	}
	action.inputs.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_FAIL_NULL_EVENT_V(p_event, false);
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, suggest_actions(p_action));
	return _find_event(input_map[p_action], p_event, true) != nullptr;
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_FAIL_NULL_EVENT(p_event);
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	Action &action = input_map[p_action];
	List<Ref<InputEvent>>::Element *E = _find_event(action, p_event, true);
	if (!E) {
		return;
	}
	action.inputs.erase(E);
	Input *input = Input::get_singleton();
	if (input && input->is_action_pressed(p_action)) {
		input->action_release(p_action);
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	Input *input = Input::get_singleton();
	if (input && input->is_action_pressed(p_action)) {
		input->action_release(p_action);
	}
	input_map[p_action].inputs.clear();
}

const List<Ref<InputEvent>> *InputMap::action_get_events(const StringName &p_action) {
	HashMap<StringName, Action>::Iterator E = input_map.find(p_action);
	if (!E) {
		return nullptr;
	}
	return &E->value.inputs;
}

Array InputMap::_action_get_events(const StringName &p_action) {
	Array ret;
	ret.set_typed(Variant::OBJECT, InputEvent::get_class_static(), Variant());
	const List<Ref<InputEvent>> *al = action_get_events(p_action);
	if (al) {
		for (const List<Ref<InputEvent>>::Element *E = al->front(); E; E = E->next()) {
			ret.push_back(Variant(E->get().ptr()));
		}
	}
	return ret;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	INPUT_FAIL_NULL_EVENT_V(p_event, false);
	return event_get_action_status(p_event, p_action, p_exact_match);
}

int InputMap::event_get_match_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int index = -1;
	const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	HashMap<StringName, Action>::Iterator E = const_cast<InputMap *>(this)->input_map.find(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, suggest_actions(p_action));
	return _event_status(p_action, E->value, p_event, Object::cast_to<InputEventAction>(p_event.ptr()), p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index);
}

bool InputMap::_event_status(const StringName &p_name, Action &p_action, const Ref<InputEvent> &p_event, const InputEventAction *p_action_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	if (p_action_event) {
		const bool pressed = p_action_event->is_pressed();
		const float strength = pressed ? p_action_event->get_strength() : 0.0f;
		if (r_pressed) {
			*r_pressed = pressed;
		}
		if (r_strength) {
			*r_strength = strength;
		}
		if (r_raw_strength) {
			*r_raw_strength = strength;
		}
		if (r_event_index) {
			const int index = p_action_event->get_event_index();
			*r_event_index = index >= 0 ? index : p_action.inputs.size();
		}
		return p_action_event->get_action() == p_name;
	}
	return _find_event(p_action, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

String InputMap::get_action_description(const StringName &p_action) const {
	HashMap<StringName, Action>::ConstIterator E = input_map.find(p_action);
	ERR_FAIL_COND_V_MSG(!E, String(), suggest_actions(p_action));
	String ret;
	for (const List<Ref<InputEvent>>::Element *I = E->value.inputs.front(); I; I = I->next()) {
		Ref<InputEventKey> key = I->get();
		if (key.is_null()) {
			continue;
		}
		if (!ret.is_empty()) {
			ret += translate_runtime_text(" or ", String());
		}
		ret += key->as_text();
	}
	if (ret.is_empty()) {
		return translate_runtime_text("Action has no bound inputs", String());
	}
	return ret;
}

void InputMap::load_from_project_settings() {
	input_map.clear();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	List<PropertyInfo> pinfo;
	settings->get_property_list(&pinfo);
	for (const List<PropertyInfo>::Element *P = pinfo.front(); P; P = P->next()) {
		const PropertyInfo &pi = P->get();
		if (!pi.name.begins_with("input/")) {
			continue;
		}
		const String name = pi.name.substr(pi.name.find_char('/') + 1);
		// A name with a feature tag is an override of another setting, which
		// get_setting_with_override already applies; it is no action.
		if (name.find_char('.') >= 0) {
			continue;
		}
		const Variant value = settings->get_setting_with_override(pi.name);
		const Dictionary action = value.get_type() == Variant::DICTIONARY ? Dictionary(value) : Dictionary();
		const float deadzone = action.has("deadzone") ? float(action["deadzone"]) : 0.2f;
		add_action(name, deadzone);

		const Variant events_value = action.get("events", Variant());
		if (events_value.get_type() != Variant::ARRAY) {
			continue;
		}
		const Array events = events_value;
		for (int i = 0; i < events.size(); i++) {
			Ref<InputEvent> event = events[i];
			if (event.is_null()) {
				continue;
			}
			action_add_event(name, event);
		}
	}
}

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
