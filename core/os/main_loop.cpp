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
	ClassDB::add_signal(get_class_static(), MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));
}

// The base answers for an object that nothing overrides: the step operations
// ask nothing of the loop, the others do nothing.

void MainLoop::initialize() {
}

void MainLoop::iteration_prepare() {
}

bool MainLoop::physics_process(double p_time) {
	(void)p_time;
	return false;
}

void MainLoop::iteration_end() {
}

bool MainLoop::process(double p_time) {
	(void)p_time;
	return false;
}

void MainLoop::finalize() {
}
