#include "core/extension/orvex_instance.h"

#include "core/error_reporting/error_macros.h"
#include "core/extension/vxextension_manager.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

namespace {
OrvexInstance::Hooks hooks;
} // namespace

void OrvexInstance::set_hooks(const Hooks &p_hooks) {
	hooks = p_hooks;
}

void OrvexInstance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start"), &OrvexInstance::start);
	ClassDB::bind_method(D_METHOD("is_started"), &OrvexInstance::is_started);
	ClassDB::bind_method(D_METHOD("iteration"), &OrvexInstance::iteration);
	ClassDB::bind_method(D_METHOD("focus_in"), &OrvexInstance::focus_in);
	ClassDB::bind_method(D_METHOD("focus_out"), &OrvexInstance::focus_out);
	ClassDB::bind_method(D_METHOD("pause"), &OrvexInstance::pause);
	ClassDB::bind_method(D_METHOD("resume"), &OrvexInstance::resume);
}

bool OrvexInstance::initialize(VXExtensionInitializationFunction p_init_func) {
	print_verbose("Orvex Instance initialization");
	VXExtensionManager *manager = VXExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, false);
	return manager->load_extension_from_function("liborvex://main", &p_init_func) == VXExtensionManager::LOAD_STATUS_OK;
}

bool OrvexInstance::start() {
	print_verbose("OrvexInstance::start()");
	ERR_FAIL_COND_V_MSG(hooks.setup2 == nullptr || hooks.start == nullptr, false, "Main control has not installed its start-up hooks.");
	if (hooks.setup2(true) != OK) {
		return false;
	}
	started = hooks.start() == 0;
	if (!started) {
		return false;
	}
	MainLoop *main_loop = OS::get_singleton()->get_main_loop();
	ERR_FAIL_NULL_V_MSG(main_loop, started, "The game started without a main loop.");
	main_loop->initialize();
	return started;
}

bool OrvexInstance::iteration() {
	// Without a started game there is no main loop to step: the host is told
	// to stop rather than the engine running an iteration on nothing.
	ERR_FAIL_COND_V_MSG(!started, true, "OrvexInstance::iteration() called before a successful start().");
	ERR_FAIL_NULL_V_MSG(hooks.iteration, true, "Main control has not installed its iteration hook.");
	if (hooks.process_events) {
		hooks.process_events();
	}
	return hooks.iteration();
}

void OrvexInstance::_notify_main_loop(const char *p_name, int p_notification) {
	print_verbose(vformat("OrvexInstance::%s()", p_name));
	if (!started) {
		return;
	}
	MainLoop *main_loop = OS::get_singleton()->get_main_loop();
	if (main_loop) {
		main_loop->notification(p_notification);
	}
}

void OrvexInstance::focus_in() {
	_notify_main_loop("focus_in", MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN);
}

void OrvexInstance::focus_out() {
	_notify_main_loop("focus_out", MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
}

void OrvexInstance::pause() {
	_notify_main_loop("pause", MainLoop::NOTIFICATION_APPLICATION_PAUSED);
}

void OrvexInstance::resume() {
	_notify_main_loop("resume", MainLoop::NOTIFICATION_APPLICATION_RESUMED);
}

void OrvexInstance::stop() {
	print_verbose("OrvexInstance::stop()");
	if (started) {
		if (MainLoop *main_loop = OS::get_singleton()->get_main_loop()) {
			main_loop->finalize();
		}
	}
	started = false;
}
