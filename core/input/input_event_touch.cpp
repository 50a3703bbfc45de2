// Touch, drag and gesture events.
#include "core/input/input_event.h"

#include "core/input/input_event_text_internal.h"
#include "core/variant/variant_glue.h"

using input_event_text::bool_text;
using input_event_text::runtime_tr;

// ---- Touch ------------------------------------------------------------------

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenTouch> st;
	st.instantiate();
	st->set_device(get_device());
	st->set_window_id(get_window_id());
	st->set_index(index);
	st->set_position(p_xform.xform(pos + p_local_ofs));
	st->canceled = canceled;
	st->pressed = pressed;
	st->set_double_tap(double_tap);
	st->copy_meta_from(this);
	return st;
}

String InputEventScreenTouch::as_text() const {
	const String status = canceled ? runtime_tr("canceled") : (pressed ? runtime_tr("touched") : runtime_tr("released"));
	return vformat(runtime_tr("Screen %s at (%s) with %s touch points"), status, String(pos), itos(index));
}

String InputEventScreenTouch::_to_string() {
	return vformat("InputEventScreenTouch: index=%d, pressed=%s, canceled=%s, position=(%s), double_tap=%s", int64_t(index), bool_text(pressed), bool_text(canceled), String(pos), bool_text(double_tap));
}

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();
	sd->set_device(get_device());
	sd->set_window_id(get_window_id());
	sd->set_index(index);
	sd->set_pressure(pressure);
	sd->set_pen_inverted(pen_inverted);
	sd->set_tilt(tilt);
	sd->set_position(p_xform.xform(pos + p_local_ofs));
	sd->set_relative(p_xform.basis_xform(relative));
	sd->set_screen_relative(screen_relative);
	sd->set_velocity(p_xform.basis_xform(velocity));
	sd->set_screen_velocity(screen_velocity);
	sd->copy_meta_from(this);
	return sd;
}

String InputEventScreenDrag::as_text() const {
	return vformat(runtime_tr("Screen dragged with %s touch points at position (%s) with velocity of (%s)"), itos(index), String(pos), String(velocity));
}

String InputEventScreenDrag::_to_string() {
	return vformat("InputEventScreenDrag: index=%d, position=(%s), relative=(%s), velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", int64_t(index), String(pos), String(relative), String(velocity), pressure, String(tilt), bool_text(pen_inverted));
}

bool InputEventScreenDrag::accumulate(const Ref<InputEvent> &p_event) {
	Ref<InputEventScreenDrag> drag = p_event;
	if (drag.is_null() || drag->index != index) {
		return false;
	}
	pos = drag->pos;
	velocity = drag->velocity;
	screen_velocity = drag->screen_velocity;
	relative += drag->relative;
	screen_relative += drag->screen_relative;
	return true;
}

// ---- Gestures ---------------------------------------------------------------

Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMagnifyGesture> ev;
	ev.instantiate();
	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(*this);
	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	ev->set_factor(factor);
	ev->copy_meta_from(this);
	return ev;
}

String InputEventMagnifyGesture::as_text() const {
	return vformat(runtime_tr("Magnify Gesture at (%s) with factor %s"), String(get_position()), String::num(factor));
}

String InputEventMagnifyGesture::_to_string() {
	return vformat("InputEventMagnifyGesture: factor=%.2f, position=(%s)", factor, String(get_position()));
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventPanGesture> ev;
	ev.instantiate();
	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(*this);
	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	ev->set_delta(delta);
	ev->copy_meta_from(this);
	return ev;
}

String InputEventPanGesture::as_text() const {
	return vformat(runtime_tr("Pan Gesture at (%s) with delta (%s)"), String(get_position()), String(delta));
}

String InputEventPanGesture::_to_string() {
	return vformat("InputEventPanGesture: delta=(%s), position=(%s)", String(delta), String(get_position()));
}
