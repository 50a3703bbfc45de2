#include "core/debugger/debugger_marshalls.h"

#include "core/error_reporting/error_macros.h"
#include "core/input/input_event.h"
#include "core/input/shortcut.h"
#include "core/io/marshalls.h"

bool DebuggerMarshalls::report_malformed(const char *p_record, bool p_too_short, int64_t p_expected, int64_t p_actual) {
	ERR_PRINT(String("Malformed ") + p_record + " message from script debugger, message " + (p_too_short ? "too short" : "too long") + ". Expected size: " + itos(p_expected) + ", actual size: " + itos(p_actual));
	return false;
}

Array DebuggerMarshalls::ScriptStackVariable::serialize(int p_max_size) {
	Array arr;
	arr.push_back(name);
	arr.push_back(type);
	arr.push_back(value.get_type());

	Variant var = value;
	if (value.get_type() == Variant::OBJECT && value.get_validated_object() == nullptr) {
		var = Variant();
	}

	int len = 0;
	const Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}
	if (len > p_max_size) {
		arr.push_back(Variant());
	} else {
		arr.push_back(var);
	}
	return arr;
}

bool DebuggerMarshalls::ScriptStackVariable::deserialize(const Array &p_arr) {
	const int64_t n = p_arr.size();
	if (n < 4) {
		return report_malformed("ScriptStackVariable", true, 4, n);
	}
	name = p_arr[0];
	type = p_arr[1];
	var_type = p_arr[2];
	value = p_arr[3];
	if (n > 4) {
		return report_malformed("ScriptStackVariable", false, 4, n);
	}
	return true;
}

Array DebuggerMarshalls::ScriptStackDump::serialize() {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const List<ScriptLanguage::StackInfo>::Element *E = frames.front(); E; E = E->next()) {
		const ScriptLanguage::StackInfo &frame = E->get();
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

bool DebuggerMarshalls::ScriptStackDump::deserialize(const Array &p_arr) {
	const int64_t n = p_arr.size();
	if (n < 1) {
		return report_malformed("ScriptStackDump", true, 1, n);
	}
	const int64_t size = uint32_t(int64_t(p_arr[0]));
	if (n < 1 + size) {
		return report_malformed("ScriptStackDump", true, 1 + size, n);
	}
	frames.clear();
	int64_t idx = 1;
	for (int64_t i = 0; i < size / 3; i++) {
		ScriptLanguage::StackInfo frame;
		frame.file = p_arr[idx];
		frame.line = p_arr[idx + 1];
		frame.func = p_arr[idx + 2];
		frames.push_back(frame);
		idx += 3;
	}
	if (n > idx) {
		return report_malformed("ScriptStackDump", false, idx, n);
	}
	return true;
}

Array DebuggerMarshalls::OutputError::serialize() {
	Array arr;
	arr.push_back(hr);
	arr.push_back(min);
	arr.push_back(sec);
	arr.push_back(msec);
	arr.push_back(source_file);
	arr.push_back(source_func);
	arr.push_back(source_line);
	arr.push_back(error);
	arr.push_back(error_descr);
	arr.push_back(warning);
	arr.push_back(callstack.size() * 3);
	for (int i = 0; i < callstack.size(); i++) {
		arr.push_back(callstack[i].file);
		arr.push_back(callstack[i].func);
		arr.push_back(callstack[i].line);
	}
	return arr;
}

bool DebuggerMarshalls::OutputError::deserialize(const Array &p_arr) {
	const int64_t n = p_arr.size();
	if (n < 11) {
		return report_malformed("OutputError", true, 11, n);
	}
	hr = p_arr[0];
	min = p_arr[1];
	sec = p_arr[2];
	msec = p_arr[3];
	source_file = p_arr[4];
	source_func = p_arr[5];
	source_line = p_arr[6];
	error = p_arr[7];
	error_descr = p_arr[8];
	warning = p_arr[9];
	const int64_t size = uint32_t(int64_t(p_arr[10]));
	if (n < 11 + size) {
		return report_malformed("OutputError", true, 11 + size, n);
	}
	callstack.resize(size / 3);
	int64_t idx = 11;
	for (int i = 0; i < callstack.size(); i++) {
		ScriptLanguage::StackInfo &frame = callstack.write[i];
		frame.file = p_arr[idx];
		frame.func = p_arr[idx + 1];
		frame.line = p_arr[idx + 2];
		idx += 3;
	}
	if (n > idx) {
		return report_malformed("OutputError", false, idx, n);
	}
	return true;
}

Array DebuggerMarshalls::serialize_key_shortcut(const Ref<Shortcut> &p_shortcut) {
	ERR_FAIL_COND_V(p_shortcut.is_null(), Array());
	Array keys;
	const Array events = p_shortcut->get_events();
	for (int i = 0; i < events.size(); i++) {
		const Ref<InputEventKey> k = events[i];
		ERR_CONTINUE(k.is_null());
		const bool physical = k->get_physical_keycode() != KEY_NONE;
		keys.push_back(physical);
		keys.push_back(int64_t(physical ? k->get_physical_keycode_with_modifiers() : k->get_keycode_with_modifiers()));
	}
	return keys;
}

Ref<Shortcut> DebuggerMarshalls::deserialize_key_shortcut(const Array &p_keys) {
	ERR_FAIL_COND_V(p_keys.size() % 2 != 0, Ref<Shortcut>());
	Array key_events;
	for (int i = 0; i < p_keys.size(); i += 2) {
		ERR_CONTINUE(p_keys[i].get_type() != Variant::BOOL);
		ERR_CONTINUE(p_keys[i + 1].get_type() != Variant::INT);
		key_events.push_back(Variant(InputEventKey::create_reference(Key(int64_t(p_keys[i + 1])), bool(p_keys[i])).ptr()));
	}
	if (key_events.is_empty()) {
		return Ref<Shortcut>();
	}
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	shortcut->set_events(key_events);
	return shortcut;
}
