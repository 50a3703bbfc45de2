// OrvexInstance: the handle a host program that embeds the engine drives it
// through. The host's own code is loaded as the main extension; the host
// then starts the game, runs one engine iteration per frame of its own loop,
// forwards focus and pause changes to the main loop, and stops the game.
//
// Main control's second setup phase, start and iteration, and the display
// server's event pump, are reached through hooks that main control installs
// (set_hooks); until it does, start fails and iteration asks the host to
// stop. Main thread only.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/extension/vxextension.h"
#include "core/object/object.h"

class OrvexInstance : public Object {
	VXCLASS(OrvexInstance, Object);

	bool started = false;

	void _notify_main_loop(const char *p_name, int p_notification);

protected:
	static void _bind_methods();

public:
	struct Hooks {
		// Second setup phase; p_show_boot_splash is always true here.
		Error (*setup2)(bool p_show_boot_splash) = nullptr;
		// Main control's start: 0 for success.
		int (*start)() = nullptr;
		// One engine iteration: true when the game must stop.
		bool (*iteration)() = nullptr;
		// One pump of the platform's window and input events.
		void (*process_events)() = nullptr;
	};
	static void set_hooks(const Hooks &p_hooks);

	// Loads the host's code as the extension "liborvex://main".
	bool initialize(VXExtensionInitializationFunction p_init_func);
	bool start();
	bool is_started() const { return started; }
	bool iteration();
	void focus_in();
	void focus_out();
	void pause();
	void resume();
	void stop();
};
