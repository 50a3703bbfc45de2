// WorkerThreadPool: the engine's thread pool. Every background job (threaded
// loading, the servers' pump tasks, data-parallel loops) runs here as a task
// or as a group of tasks that share one element counter.
//
// Ids: tasks and groups take their ids from one counter per pool (first 1,
// strictly rising, never reused); INVALID_TASK_ID (-1) means none. Every task
// id must be waited for once (the wait releases the record); every group id
// exactly once. Tasks of a group carry no id.
//
// Queues: run_queue is first in, first out; low-priority tasks beyond
// low_priority_limit wait in a backlog until a running low-priority task ends
// or a waiting worker promotes one. A pool without threads runs every task on
// the adding thread before the add returns.
//
// Waiting: a worker that waits for a task (or yields) runs other queued tasks
// meanwhile and may only wait for tasks newer than the one it runs (else
// ERR_BUSY); other threads block on the task's semaphore. Pump tasks never
// start inside a yield or under another pump task.
//
// Shutdown: after leave_script_threads every add is refused with a report and
// INVALID_TASK_ID (it never blocks). stop_threads joins the workers; tasks
// that were still queued never run: their waiters are released and the wait
// answers ERR_UNAVAILABLE, as does a worker's wait cut short by the stop.
//
// Threads: every public method may be called from any thread, except init,
// leave_script_threads, stop_threads and get_pool_by_name (the owner's thread,
// at start-up and shutdown). One non-recursive lock (pool_mutex) guards the
// pool; it is never held while an action runs or a thread blocks on a
// semaphore. Group element counters are atomic.
//
// Costs: task and group records come from paged stores and are reused, so
// adding a task allocates nothing in the common case; a group hands out its
// elements in chunks (about GROUP_CHUNKS_PER_TASK per task, at least one
// element) through one atomic counter, and counts processed elements a chunk
// at a time.
#pragma once

#include "core/object/object.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"

#include <atomic>

class WorkerThreadPool : public Object {
	VXCLASS(WorkerThreadPool, Object);
	friend class WorkerThreadPoolTestAccess;

public:
	typedef int64_t TaskID;
	typedef int64_t GroupID;

	static constexpr TaskID INVALID_TASK_ID = -1;

	// Calls into the message queues, which live in another part of the
	// engine. Installed once at start-up, before any pool starts its threads;
	// each may be null (nothing is called). Workers enter the script
	// languages through ScriptRegistry when they first run a task and after
	// a yield, and leave them in leave_script_threads.
	struct ThreadHooks {
		// The calling thread's message-queue override (null: none), and
		// setting it.
		void *(*get_thread_message_queue)() = nullptr;
		void (*set_thread_message_queue)(void *p_queue) = nullptr;
	};
	static void set_thread_hooks(const ThreadHooks &p_hooks);

	// Member-function wrappers, owned by the pool once handed to it.
	struct BaseTemplateUserdata {
		virtual void invoke() {}
		virtual void invoke_element(uint32_t p_index) { (void)p_index; }
		virtual ~BaseTemplateUserdata() {}
	};

	template <typename C, typename M, typename U>
	struct TaskUserData : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		TaskUserData(C *p_instance, M p_method, const U &p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
		void invoke() override { (instance->*method)(userdata); }
	};

	template <typename C, typename M, typename U>
	struct GroupUserData : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		GroupUserData(C *p_instance, M p_method, const U &p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
		void invoke_element(uint32_t p_index) override { (instance->*method)(p_index, userdata); }
	};

private:
	struct Group;

	struct Task {
		TaskID id = INVALID_TASK_ID;
		Callable callable;
		void (*function)(void *) = nullptr;
		void (*group_function)(void *, uint32_t) = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		Semaphore finished_signal;
		bool completed : 1;
		bool yield_over_pending : 1;
		bool pump : 1;
		// Still queued when the pool stopped: it will never run.
		bool abandoned : 1;
		Group *group = nullptr;
		SelfList<Task> queue_link;
		uint32_t pool_waiters = 0;
		uint32_t user_waiters = 0;
		bool is_low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr;
		int32_t worker_index = -1;

		Task() :
				completed(false), yield_over_pending(false), pump(false), abandoned(false), queue_link(this) {}
	};

	struct Group {
		GroupID id = INVALID_TASK_ID;
		std::atomic<uint32_t> next_element { 0 };
		std::atomic<uint32_t> processed_count { 0 };
		uint32_t element_count = 0;
		// Indices taken from next_element at a time.
		uint32_t chunk_size = 1;
		Semaphore done_signal;
		// Written once, false to true, by the task that processed the last
		// element; read by the queries.
		std::atomic<bool> completed { false };
		std::atomic<uint32_t> finished_users { 0 };
		uint32_t task_count = 0;
		// The pool stopped before every element ran; done_signal was posted
		// so that the waiter returns.
		bool abandoned = false;
		// A thread is inside wait_for_group_task_completion; a second one
		// would wait for ever on the one post, so it is refused.
		bool waiter_present = false;
		// Shared by the group's tasks; deleted once.
		BaseTemplateUserdata *template_userdata = nullptr;
	};

	struct Worker {
		uint32_t index = 0;
		Thread thread;
		bool woken : 1;
		bool yield_released : 1;
		bool idle_reported : 1;
		bool scripts_left : 1;
		bool running_pump_task : 1;
		Task *running_task = nullptr;
		// Null, the task awaited in wait_and_help, or yield_marker().
		Task *waiting_for = nullptr;
		ConditionVariable wake_signal;
		WorkerThreadPool *owner_pool = nullptr;

		Worker() :
				woken(false), yield_released(false), idle_reported(false), scripts_left(false), running_pump_task(false) {}
	};

	enum Stage {
		STAGE_NORMAL,
		STAGE_AWAIT_IDLE,
		STAGE_LEAVE_SCRIPTS,
		STAGE_EXIT,
	};

	// Map entries live in paged stores too.
	template <typename T, uint32_t PAGE>
	struct PagedEntries : public PagedAllocator<T> {
		PagedEntries() :
				PagedAllocator<T>(PAGE) {}
	};

	static constexpr uint32_t MIN_RESERVED_WORKERS = 5;
	static constexpr uint32_t GROUP_CHUNKS_PER_TASK = 8;
	static constexpr uint32_t MAX_UNLOCKABLE_LOCKS = 2;

	static WorkerThreadPool *singleton;
	static HashMap<StringName, WorkerThreadPool *> *pools_by_name;
	static ThreadHooks hooks;
	// The pool worker the calling thread is, if any.
	static thread_local Worker *current_worker;

	struct UnlockSlot {
		void *lock = nullptr;
		void (*unlock)(void *) = nullptr;
		void (*relock)(void *) = nullptr;
		uint32_t count = 0;
	};
	static thread_local UnlockSlot unlock_slots[MAX_UNLOCKABLE_LOCKS];

	PagedAllocator<Task> task_records { 1024 };
	PagedAllocator<Group> group_records { 256 };

	SelfList<Task>::List low_priority_backlog;
	SelfList<Task>::List run_queue;

	mutable BinaryMutex pool_mutex;

	// Worker records never move while threads run: each thread keeps the
	// address of its own. The storage is reserved up front (at least
	// MIN_RESERVED_WORKERS) so that pump tasks can add workers.
	Worker *threads = nullptr;
	uint32_t thread_count = 0;
	uint32_t thread_capacity = 0;

	Stage stage = STAGE_NORMAL;
	uint32_t stage_counter = 0;
	ConditionVariable stage_signal;

	HashMap<TaskID, Task *, HashMapDefaultHasher, HashMapDefaultComparator<TaskID>, PagedEntries<HashMapEntry<TaskID, Task *>, 1024>> tasks_by_id;
	HashMap<GroupID, Group *, HashMapDefaultHasher, HashMapDefaultComparator<GroupID>, PagedEntries<HashMapEntry<GroupID, Group *>, 256>> groups_by_id;

	uint32_t low_priority_limit = 1;
	uint32_t low_priority_running = 0;
	uint32_t wake_cursor = 0;
	uint64_t next_id = 1;
	int32_t dedicated_task_count = 0;

	static Task *yield_marker();
	static void _thread_function(void *p_worker);
	static void _enter_script_thread();

	Worker *_caller_worker() const;
	void _reserve_workers(uint32_t p_count);
	void _start_worker(uint32_t p_index);
	bool _check_stage(Worker *p_worker, MutexLock<BinaryMutex> &p_lock);
	void _set_stage(Stage p_stage);
	bool _refuses_work() const { return stage == STAGE_LEAVE_SCRIPTS || stage == STAGE_EXIT; }
	void _queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock, bool p_pump);
	void _wake_workers(Worker *p_caller, uint32_t p_process, uint32_t p_promote);
	void _signal_worker(Worker &p_worker, Worker *p_caller);
	bool _promote_low_priority_task();
	void _run_task(Task *p_task);
	void _run_group_task(Task *p_task, MutexLock<BinaryMutex> &p_lock);
	void _complete_task(Task *p_task);
	void _release_task(Task *p_task);
	void _free_group(Group *p_group);
	void _leave_group(Group *p_group);
	void _abandon_queued_tasks(SelfList<Task>::List &p_queue);
	void _release_unawaited_tasks();
	void _wait_and_help(Worker *p_worker, Task *p_target);

	TaskID _add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump);
	GroupID _add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);

	static uint32_t _enter_unlock_zone(void *p_lock, void (*p_unlock)(void *), void (*p_relock)(void *));
	static void release_unlockable_locks();
	static void retake_unlockable_locks();

	TaskID _add_task_bind(const Callable &p_action, bool p_high_priority, const String &p_description);

protected:
	static void _bind_methods();

public:
	static WorkerThreadPool *get_singleton() { return singleton; }
	// Constructs (once) and starts a pool kept under the name; the singleton's
	// destruction stops and deletes it. Takes no lock.
	static WorkerThreadPool *get_pool_by_name(const StringName &p_name);

	// A negative count means one thread per processor. Refused (with a
	// report) while threads exist.
	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3f);
	// Shutdown step before the script languages finish: waits until the
	// queues are empty and every worker has left the languages. From then on
	// every add is refused.
	void leave_script_threads();
	// Joins every worker. Tasks still queued never run (reported for the
	// backlog); records nobody waits for are released.
	void stop_threads();

	// Each returns the new id, or INVALID_TASK_ID (after a report) once the
	// pool has left the script languages. A pump task serves a command queue
	// for the pool's life; the pool keeps one thread free of pump tasks.
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String(), bool p_pump = false);
	TaskID add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String());
	template <typename C, typename M, typename U>
	TaskID add_member_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		typedef TaskUserData<C, M, U> Wrapper;
		Wrapper *wrapper = memnew(Wrapper(p_instance, p_method, p_userdata));
		return _add_task(Callable(), nullptr, nullptr, wrapper, p_high_priority, p_description, false);
	}

	// False (after a report) for an id that is not registered.
	bool is_task_completed(TaskID p_task_id) const;
	// OK; ERR_INVALID_PARAMETER for an unregistered id; ERR_BUSY when a worker
	// asks for a task not newer than the one it runs; ERR_UNAVAILABLE when the
	// pool stopped before the task ran.
	Error wait_for_task_completion(TaskID p_task_id);

	// Only on a worker of this pool, from inside a task: runs other queued
	// work until notify_yield_over is called for the running task.
	void yield();
	void notify_yield_over(TaskID p_task_id);

	// With elements > 0 and tasks_needed 0, one task is used. Returns
	// INVALID_TASK_ID for negative elements and once adds are refused.
	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks_needed = -1, bool p_high_priority = false, const String &p_description = String());
	GroupID add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks_needed = -1, bool p_high_priority = false, const String &p_description = String());
	template <typename C, typename M, typename U>
	GroupID add_member_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks_needed = -1, bool p_high_priority = false, const String &p_description = String()) {
		typedef GroupUserData<C, M, U> Wrapper;
		Wrapper *wrapper = memnew(Wrapper(p_instance, p_method, p_userdata));
		return _add_group_task(Callable(), nullptr, nullptr, wrapper, p_elements, p_tasks_needed, p_high_priority, p_description);
	}
	// Rises a chunk at a time while the group runs; element_count at the end.
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	bool is_group_task_completed(GroupID p_group) const;
	// Blocks (running nothing else) until every element ran, then
	// unregisters the id. A second waiter is refused with a report.
	void wait_for_group_task_completion(GroupID p_group);

	// -1 unless called from a task (not a group task) on this pool's worker.
	TaskID get_caller_task_id() const;
	// -1 unless called from a group task on this pool's worker.
	GroupID get_caller_group_id() const;
	// -1 unless the caller is one of this pool's workers.
	int get_worker_index() const;
	int get_thread_count() const;
	uint32_t get_low_priority_limit() const;

	// Unlock allowance zones: a thread that holds p_lock and may end up
	// waiting in the singleton pool registers the lock, which the pool then
	// releases while the thread sleeps there and retakes before it goes on.
	// At most two locks per thread; the third is refused with a report and
	// UINT32_MAX. Pair every enter with a leave of the id it returned.
	template <typename MutexT>
	static uint32_t _thread_enter_unlock_allowance_zone(MutexLock<MutexT> &p_lock) {
		return _enter_unlock_zone(
				&p_lock,
				[](void *p) { static_cast<MutexLock<MutexT> *>(p)->temp_unlock(); },
				[](void *p) { static_cast<MutexLock<MutexT> *>(p)->temp_relock(); });
	}
	static void _thread_leave_unlock_allowance_zone(uint32_t p_zone_id);

	explicit WorkerThreadPool(bool p_singleton = false);
	~WorkerThreadPool();
};
