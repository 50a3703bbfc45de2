#include "core/input/shortcut.h"

#include "core/input/input_event_text_internal.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

void Shortcut::set_events(const Array &p_events) {
	for (int i = 0; i < p_events.size(); i++) {
		Ref<InputEventShortcut> ies = p_events[i];
		ERR_FAIL_COND_MSG(ies.is_valid(), "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	events = p_events;
	emit_changed();
}

bool Shortcut::has_valid_event() const {
	for (int i = 0; i < events.size(); i++) {
		Ref<InputEvent> ie = events[i];
		if (ie.is_valid()) {
			return true;
		}
	}
	return false;
}

bool Shortcut::matches_event(const Ref<InputEvent> &p_event) const {
	Ref<InputEventShortcut> ies = p_event;
	if (ies.is_valid() && ies->get_shortcut().ptr() == this) {
		return true;
	}
	for (int i = 0; i < events.size(); i++) {
		Ref<InputEvent> ie = events[i];
		if (ie.is_valid() && ie->is_match(p_event)) {
			return true;
		}
	}
	return false;
}

String Shortcut::get_as_text() const {
	for (int i = 0; i < events.size(); i++) {
		Ref<InputEvent> ie = events[i];
		if (ie.is_valid()) {
			return ie->as_text();
		}
	}
	return "None";
}

Ref<Shortcut> Shortcut::make_action_shortcut(const StringName &p_action) {
	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action(p_action);
	Array events;
	events.push_back(Variant(action.ptr()));
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	shortcut->set_events(events);
	return shortcut;
}

bool Shortcut::event_arrays_match(const Array &p_a, const Array &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	for (int i = 0; i < p_a.size(); i++) {
		Ref<InputEvent> a = p_a[i];
		if (a.is_null() || !a->is_match(Ref<InputEvent>(p_b[i]))) {
			return false;
		}
	}
	return true;
}

Array Shortcut::events_list_to_array(const List<Ref<InputEvent>> &p_events) {
	Array ret;
	for (const List<Ref<InputEvent>>::Element *E = p_events.front(); E; E = E->next()) {
		ret.push_back(Variant(E->get().ptr()));
	}
	return ret;
}

void Shortcut::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_events", "events"), &Shortcut::set_events);
	ClassDB::bind_method(D_METHOD("get_events"), &Shortcut::get_events);
	ClassDB::bind_method(D_METHOD("has_valid_event"), &Shortcut::has_valid_event);
	ClassDB::bind_method(D_METHOD("matches_event", "event"), &Shortcut::matches_event);
	ClassDB::bind_method(D_METHOD("get_as_text"), &Shortcut::get_as_text);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "events", PROPERTY_HINT_ARRAY_TYPE, vformat("%s/%s:%s", int64_t(Variant::OBJECT), int64_t(PROPERTY_HINT_RESOURCE_TYPE), "InputEvent")), "set_events", "get_events");
}

InputEventShortcut::InputEventShortcut() {
	pressed = true;
}

void InputEventShortcut::set_shortcut(const Ref<Shortcut> &p_shortcut) {
	shortcut = p_shortcut;
	emit_changed();
}

String InputEventShortcut::as_text() const {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat(input_event_text::runtime_tr("Input Event with Shortcut=%s"), shortcut->get_as_text());
}

String InputEventShortcut::_to_string() {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat("InputEventShortcut: shortcut=%s", shortcut->get_as_text());
}

void InputEventShortcut::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shortcut", "shortcut"), &InputEventShortcut::set_shortcut);
	ClassDB::bind_method(D_METHOD("get_shortcut"), &InputEventShortcut::get_shortcut);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "shortcut", PROPERTY_HINT_RESOURCE_TYPE, "Shortcut"), "set_shortcut", "get_shortcut");
}
