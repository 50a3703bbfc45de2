#include "core/os/thread.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/os/semaphore.h"

Thread::PlatformFunctions Thread::platform_functions;
// The first id handed out is 2: 1 is MAIN_ID.
constinit SafeNumeric<uint64_t> Thread::id_counter(MAIN_ID);

namespace {

thread_local bool safe_for_nodes = false;

// Everything the new thread needs, owned by it, so that it never reads the
// Thread object. The thread waits at the gate until its creator has finished
// filling in the Thread object: the body may use (even delete) that object.
struct Launch {
	Thread::ID id;
	Thread::Settings settings;
	Thread::Callback callback;
	void *userdata;
	Thread::PlatformFunctions functions;
};

struct StartInfo {
	Launch launch;
	Semaphore gate;
};

} // namespace

bool is_current_thread_safe_for_nodes() {
	return safe_for_nodes;
}

void set_current_thread_safe_for_nodes(bool p_safe) {
	safe_for_nodes = p_safe;
}

void Thread::_set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

Thread::ID Thread::_assign_caller_id() {
	caller_id = id_counter.increment();
	return caller_id;
}

void *Thread::_thread_entry(void *p_start) {
	StartInfo *start = static_cast<StartInfo *>(p_start);
	start->gate.wait();
	const Launch info = start->launch;
	memdelete(start);

	caller_id = info.id;
	if (info.functions.set_priority) {
		info.functions.set_priority(info.settings.priority);
	}
	if (info.functions.init) {
		info.functions.init();
	}
	// Every script language sets up its per-thread state before the body
	// runs and releases it after (nothing happens before the languages are
	// set up).
	ScriptRegistry::enter_thread();
	if (info.functions.wrapper) {
		info.functions.wrapper(info.callback, info.userdata);
	} else {
		info.callback(info.userdata);
	}
	ScriptRegistry::leave_thread();
	if (info.functions.term) {
		info.functions.term();
	}
	return nullptr;
}

Thread::ID Thread::start(Callback p_callback, void *p_userdata, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	ERR_FAIL_NULL_V(p_callback, UNASSIGNED_ID);

	const ID new_id = id_counter.increment();
	StartInfo *info = memnew(StartInfo);
	info->launch = Launch { new_id, p_settings, p_callback, p_userdata, platform_functions };
	// Default attributes: the platform's default stack size, joinable.
	const int err = pthread_create(&native_thread, nullptr, &_thread_entry, info);
	if (err != 0) {
		// The object stays unstarted: no id, nothing to join.
		memdelete(info);
		native_thread = pthread_t {};
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "The platform refused to create a thread.");
	}
	id = new_id;
	// From here on the thread may run, and may even destroy this object.
	info->gate.post();
	return new_id;
}

Thread::ID Thread::start(Callback p_callback, void *p_userdata) {
	return start(p_callback, p_userdata, Settings());
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	pthread_join(native_thread, nullptr);
	native_thread = pthread_t {};
	id = UNASSIGNED_ID;
}

Thread::~Thread() {
	if (id == UNASSIGNED_ID) {
		return;
	}
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "A Thread object is being destroyed without its completion having been realized.\nPlease call wait_to_finish() on it to ensure correct cleanup.", false, ERROR_TYPE_WARNING);
	if (id == get_caller_id()) {
		// A thread cannot join itself; it uses nothing of this object.
		pthread_detach(pthread_self());
	} else {
		// Detaching would let the thread go on using what its owner is about
		// to free.
		pthread_join(native_thread, nullptr);
	}
}

void Thread::claim_main_id() {
	caller_id = MAIN_ID;
	safe_for_nodes = true;
}

void Thread::release_main_id() {
	caller_id = id_counter.increment();
	safe_for_nodes = false;
}

Error Thread::set_name(const char *p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}
