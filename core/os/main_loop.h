// The object the platform loop drives once per frame: initialize() once, then
// per frame one or more physics steps (each between iteration_prepare() and
// iteration_end()) and one process() step, and finalize() at shutdown. A true
// result from either step asks the engine to quit. The scene tree is a
// MainLoop; a game may instead supply its own subclass, or a script (or an
// extension class) implementing "_initialize", "_physics_process",
// "_process" and "_finalize", which the base operations call.
//
// The notification numbers are those the platform layer sends to the main
// loop. Main thread only. The OS object holds the installed main loop
// (OS::set_main_loop) and does not own it until delete_main_loop.
#pragma once

#include "core/object/object.h"
#include "core/object/vx_virtual_method.h"

class MainLoop : public Object {
	VXCLASS(MainLoop, Object);

protected:
	static void _bind_methods();

	VXVIRTUAL(void, _initialize)
	VXVIRTUAL(bool, _physics_process, double)
	VXVIRTUAL(bool, _process, double)
	VXVIRTUAL(void, _finalize)

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
	};

	// Slot order matters to subclasses only by name; kept as the platform
	// loop calls them.
	virtual void initialize();
	// Called before each physics step.
	virtual void iteration_prepare();
	// p_time: step length in seconds, already scaled. True asks to quit.
	virtual bool physics_process(double p_time);
	// Called after each physics step, once the physics servers have stepped.
	virtual void iteration_end();
	// p_time: the frame's process delta in seconds. True asks to quit.
	virtual bool process(double p_time);
	// Calls "_finalize", then drops the script, if any.
	virtual void finalize();

	MainLoop() {}
	virtual ~MainLoop() {}
};
