// Native threads with engine ids, and the calling thread's identity.
//
// Every thread the engine knows has a 64-bit id: 0 (UNASSIGNED_ID) is no
// thread, 1 (MAIN_ID) the main thread once start-up claims it; every other id
// comes from one process-wide counter (first value 2) and is never reused.
// A thread started here runs with its Thread's id as caller id; any other
// thread draws a fresh id on its first get_caller_id(). The caller id and the
// safe-for-nodes flag are thread-local.
//
// A Thread object is controlled by one thread at a time (start, wait_to_finish
// and destruction take no lock). Destroying a running Thread is reported and
// then waits for the thread to end, so the thread never outlives the data its
// owner handed it; only a thread destroying its own Thread object leaves it
// running detached.
//
// The platform installs its hooks once during start-up, before threads start.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/templates/safe_refcount.h"

#include <pthread.h>

class Thread {
public:
	typedef void (*Callback)(void *p_userdata);
	typedef uint64_t ID;

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;

	enum Priority {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority = PRIORITY_NORMAL;
	};

	// Each hook may be null. wrapper must call the callback with the user data.
	struct PlatformFunctions {
		Error (*set_name)(const char *p_name) = nullptr;
		void (*set_priority)(Priority p_priority) = nullptr;
		void (*init)() = nullptr;
		void (*wrapper)(Callback p_callback, void *p_userdata) = nullptr;
		void (*term)() = nullptr;
	};

private:
	static PlatformFunctions platform_functions;
	static SafeNumeric<uint64_t> id_counter;
	// UNASSIGNED_ID until this thread's caller id is first read or set.
	static inline thread_local ID caller_id = UNASSIGNED_ID;

	ID id = UNASSIGNED_ID;
	pthread_t native_thread {};

	static void *_thread_entry(void *p_start);
	static ID _assign_caller_id();

public:
	static void _set_platform_functions(const PlatformFunctions &p_functions);

	// Starts the thread; returns its new id, or UNASSIGNED_ID (after a report)
	// when this object already runs a thread or the platform refuses.
	ID start(Callback p_callback, void *p_userdata, const Settings &p_settings);
	ID start(Callback p_callback, void *p_userdata);
	// Joins the thread; the object may be started again afterwards.
	void wait_to_finish();

	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }
	_FORCE_INLINE_ ID get_id() const { return id; }

	static _FORCE_INLINE_ ID get_caller_id() {
		if (likely(caller_id != UNASSIGNED_ID)) {
			return caller_id;
		}
		return _assign_caller_id();
	}
	static constexpr ID get_main_id() { return MAIN_ID; }
	static _FORCE_INLINE_ bool is_main_thread() { return get_caller_id() == MAIN_ID; }

	// Start-up: the calling thread becomes the main thread, safe for nodes.
	static void claim_main_id();
	// The calling thread takes a fresh id and is no longer safe for nodes.
	static void release_main_id();

	// Names the calling thread through the platform hook; ERR_UNAVAILABLE
	// when the platform installed none.
	static Error set_name(const char *p_name);

	Thread() = default;
	~Thread();
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
};

// The calling thread's safe-for-nodes flag: false in every new thread.
bool is_current_thread_safe_for_nodes();
void set_current_thread_safe_for_nodes(bool p_safe);
