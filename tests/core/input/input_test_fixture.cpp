#include "tests/core/input/input_test_fixture.h"

#include "core/input/shortcut.h"
#include "core/object/class_db.h"

std::vector<Ref<InputEvent>> InputTest::dispatched;

void register_input_classes_once() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	register_input_event_classes();
	ClassDB::register_abstract_class<InputMap>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<Shortcut>();
}

void InputTest::SetUp() {
	register_input_classes_once();
	engine = memnew(Engine);
	settings = memnew(ProjectSettings);
	map = memnew(InputMap);
	input = memnew(Input);
	input->set_use_accumulated_input(false);
	dispatched.clear();
	input->set_event_dispatch_function(&record_dispatch);
}

void InputTest::TearDown() {
	dispatched.clear();
	memdelete(input);
	memdelete(map);
	memdelete(settings);
	memdelete(engine);
}

Ref<InputEventKey> make_key(Key p_keycode, bool p_pressed, int p_device) {
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_keycode(p_keycode);
	k->set_pressed(p_pressed);
	k->set_device(p_device);
	return k;
}
