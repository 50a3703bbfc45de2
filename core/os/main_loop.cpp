#include "core/os/main_loop.h"

#include "core/object/class_db.h"

void MainLoop::_bind_methods() {
	static const struct {
		const char *name;
		int64_t value;
	} constants[] = {
		{ "NOTIFICATION_OS_MEMORY_WARNING", NOTIFICATION_OS_MEMORY_WARNING },
		{ "NOTIFICATION_TRANSLATION_CHANGED", NOTIFICATION_TRANSLATION_CHANGED },
		{ "NOTIFICATION_WM_ABOUT", NOTIFICATION_WM_ABOUT },
		{ "NOTIFICATION_CRASH", NOTIFICATION_CRASH },
		{ "NOTIFICATION_OS_IME_UPDATE", NOTIFICATION_OS_IME_UPDATE },
		{ "NOTIFICATION_APPLICATION_RESUMED", NOTIFICATION_APPLICATION_RESUMED },
		{ "NOTIFICATION_APPLICATION_PAUSED", NOTIFICATION_APPLICATION_PAUSED },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", NOTIFICATION_APPLICATION_FOCUS_IN },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", NOTIFICATION_APPLICATION_FOCUS_OUT },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", NOTIFICATION_TEXT_SERVER_CHANGED },
	};
	for (const auto &constant : constants) {
		ClassDB::bind_integer_constant(get_class_static(), StringName(), constant.name, constant.value);
	}
	VXVIRTUAL_BIND(_initialize);
	VXVIRTUAL_BIND(_physics_process, "delta");
	VXVIRTUAL_BIND(_process, "delta");
	VXVIRTUAL_BIND(_finalize);

	ClassDB::add_signal(get_class_static(), MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));
}

// Each operation runs the script's or the extension's implementation; with
// none, the step operations ask nothing of the loop and the others do nothing.

void MainLoop::initialize() {
	_vxvirtual__initialize_call();
}

void MainLoop::iteration_prepare() {
}

bool MainLoop::physics_process(double p_time) {
	bool quit = false;
	if (_vxvirtual__physics_process_call(p_time, quit)) {
		return quit;
	}
	return false;
}

void MainLoop::iteration_end() {
}

bool MainLoop::process(double p_time) {
	bool quit = false;
	if (_vxvirtual__process_call(p_time, quit)) {
		return quit;
	}
	return false;
}

void MainLoop::finalize() {
	_vxvirtual__finalize_call();
	if (get_script_instance()) {
		set_script(Variant());
	}
}
