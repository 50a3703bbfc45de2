#include "servers/display/display_server_headless.h"

#include "servers/display/native_menu.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"

DisplayServer *DisplayServerHeadless::create_function(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error) {
	r_error = OK;
	// No window can draw: the dummy renderer is the back end.
	RasterizerDummy::make_current();
	return memnew(DisplayServerHeadless());
}

Vector<String> DisplayServerHeadless::get_rendering_drivers_function() {
	Vector<String> drivers;
	drivers.push_back("dummy");
	return drivers;
}

void DisplayServerHeadless::dispatch_input_event(const Ref<InputEvent> &p_event) {
	DisplayServerHeadless *server = dynamic_cast<DisplayServerHeadless *>(DisplayServer::get_singleton());
	if (server == nullptr || !server->input_event_callback.is_valid()) {
		return;
	}
	// The argument Variant holds its own reference on the event for the call.
	const Variant event(p_event.ptr());
	const Variant *args[1] = { &event };
	Variant ret;
	Callable::CallError ce;
	server->input_event_callback.callp(args, 1, ret, ce);
}

VXTypedArray<Dictionary> DisplayServerHeadless::tts_get_voices() const {
	VXTypedArray<Dictionary> voices;
	voices.set_typed(Variant::DICTIONARY, StringName(), Variant());
	return voices;
}

void DisplayServerHeadless::process_events() {
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->flush_buffered_events();
	}
}

DisplayServerHeadless::DisplayServerHeadless() {
	native_menu = memnew(NativeMenu);
	native_menu_id = native_menu->get_instance_id();
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->set_event_dispatch_function(dispatch_input_event);
	}
}

DisplayServerHeadless::~DisplayServerHeadless() {
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->set_event_dispatch_function(nullptr);
	}
	if (native_menu != nullptr && ObjectDB::get_instance(native_menu_id) == native_menu) {
		memdelete(native_menu);
	}
	native_menu = nullptr;
}
