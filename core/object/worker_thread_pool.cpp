#include "core/object/worker_thread_pool.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <cstdio>

WorkerThreadPool *WorkerThreadPool::singleton = nullptr;
HashMap<StringName, WorkerThreadPool *> *WorkerThreadPool::pools_by_name = nullptr;
WorkerThreadPool::ThreadHooks WorkerThreadPool::hooks;
thread_local WorkerThreadPool::Worker *WorkerThreadPool::current_worker = nullptr;
thread_local WorkerThreadPool::UnlockSlot WorkerThreadPool::unlock_slots[MAX_UNLOCKABLE_LOCKS];

namespace {
// Its address stands for "the end of a yield" in Worker::waiting_for.
alignas(16) char yield_marker_storage;
} // namespace

WorkerThreadPool::Task *WorkerThreadPool::yield_marker() {
	return reinterpret_cast<Task *>(&yield_marker_storage);
}

void WorkerThreadPool::set_thread_hooks(const ThreadHooks &p_hooks) {
	hooks = p_hooks;
}

void WorkerThreadPool::_enter_script_thread() {
	ScriptRegistry::enter_thread();
}

WorkerThreadPool::Worker *WorkerThreadPool::_caller_worker() const {
	Worker *worker = current_worker;
	return (worker && worker->owner_pool == this) ? worker : nullptr;
}

// --- Threads -----------------------------------------------------------------

void WorkerThreadPool::_reserve_workers(uint32_t p_count) {
	// Only while no thread runs: the records move.
	CRASH_COND(thread_count > 0);
	if (p_count <= thread_capacity) {
		return;
	}
	if (threads) {
		Memory::free_static(threads);
	}
	threads = static_cast<Worker *>(Memory::alloc_static(sizeof(Worker) * size_t(p_count)));
	CRASH_COND_MSG(!threads, "Out of memory");
	thread_capacity = p_count;
}

void WorkerThreadPool::_start_worker(uint32_t p_index) {
	Worker *worker = memnew_placement(static_cast<void *>(&threads[p_index]), Worker);
	worker->index = p_index;
	worker->owner_pool = this;
	thread_count = p_index + 1;
	worker->thread.start(&WorkerThreadPool::_thread_function, worker, Thread::Settings());
}

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	ERR_FAIL_COND(thread_count > 0);

	stage = STAGE_NORMAL;
	if (p_thread_count < 0) {
		p_thread_count = OS::get_singleton() ? OS::get_singleton()->get_default_thread_pool_size() : 1;
	}

	const float share = float(p_thread_count) * p_low_priority_task_ratio;
	const int64_t limit = float_to_int<int64_t>(MIN(float(p_thread_count - 1), share));
	low_priority_limit = uint32_t(CLAMP(limit, int64_t(1), int64_t(UINT32_MAX)));

	if (is_print_verbose_enabled()) {
		char text[96];
		snprintf(text, sizeof(text), "WorkerThreadPool: %d threads, %u max low-priority.", p_thread_count, low_priority_limit);
		print_line(String(text));
	}

	_reserve_workers(MAX(uint32_t(p_thread_count), MIN_RESERVED_WORKERS));
	// The workers take the lock as soon as they run; the array is complete
	// before any of them reads it.
	MutexLock lock(pool_mutex);
	for (uint32_t i = 0; i < uint32_t(p_thread_count); i++) {
		_start_worker(i);
	}
}

void WorkerThreadPool::_thread_function(void *p_worker) {
	Worker *worker = static_cast<Worker *>(p_worker);
	WorkerThreadPool *pool = worker->owner_pool;
	current_worker = worker;

	char name[32];
	snprintf(name, sizeof(name), "WorkerThread %u", worker->index);
	Thread::set_name(name);

	MutexLock lock(pool->pool_mutex);
	while (true) {
		if (pool->_check_stage(worker, lock)) {
			break;
		}
		worker->woken = false;
		SelfList<Task> *first = pool->run_queue.first();
		if (!first) {
			worker->wake_signal.wait(lock);
			continue;
		}
		Task *task = first->self();
		pool->run_queue.remove(first);
		lock.temp_unlock();
		pool->_run_task(task);
		lock.temp_relock();
	}
	current_worker = nullptr;
}

bool WorkerThreadPool::_check_stage(Worker *p_worker, MutexLock<BinaryMutex> &p_lock) {
	switch (stage) {
		case STAGE_NORMAL:
			return false;
		case STAGE_AWAIT_IDLE:
			if (!p_worker->idle_reported && !run_queue.first() && !low_priority_backlog.first()) {
				p_worker->idle_reported = true;
				stage_counter++;
				stage_signal.notify_all();
			}
			return false;
		case STAGE_LEAVE_SCRIPTS:
			if (!p_worker->scripts_left) {
				p_lock.temp_unlock();
				ScriptRegistry::leave_thread();
				p_lock.temp_relock();
				p_worker->scripts_left = true;
				stage_counter++;
				stage_signal.notify_all();
			}
			return false;
		case STAGE_EXIT:
			return true;
	}
	return true;
}

void WorkerThreadPool::_set_stage(Stage p_stage) {
	stage_counter = 0;
	stage = p_stage;
	for (uint32_t i = 0; i < thread_count; i++) {
		threads[i].woken = true;
		threads[i].wake_signal.notify_one();
	}
	stage_signal.notify_all();
}

void WorkerThreadPool::leave_script_threads() {
	MutexLock lock(pool_mutex);
	if (_refuses_work()) {
		// Already left (or stopped): the workers reported once and would not
		// report again.
		return;
	}
	// From here on adds are refused, also on a pool without threads, whose
	// tasks would run on the calling thread after the languages finished.
	if (thread_count == 0) {
		stage = STAGE_LEAVE_SCRIPTS;
		return;
	}
	_set_stage(STAGE_AWAIT_IDLE);
	while (stage_counter < thread_count) {
		stage_signal.wait(lock);
	}
	_set_stage(STAGE_LEAVE_SCRIPTS);
	while (stage_counter < thread_count) {
		stage_signal.wait(lock);
	}
}

void WorkerThreadPool::stop_threads() {
	if (thread_count == 0) {
		return;
	}
	LocalVector<String> unclaimed;
	{
		MutexLock lock(pool_mutex);
		for (SelfList<Task> *E = low_priority_backlog.first(); E; E = E->next()) {
			unclaimed.push_back(E->self()->description);
		}
		_set_stage(STAGE_EXIT);
	}
	for (uint32_t i = 0; i < unclaimed.size(); i++) {
		ERR_PRINT("Task waiting was never re-claimed: " + unclaimed[i]);
	}

	for (uint32_t i = 0; i < thread_count; i++) {
		threads[i].thread.wait_to_finish();
	}

	MutexLock lock(pool_mutex);
	// No worker runs any more: what is still queued never will.
	_abandon_queued_tasks(run_queue);
	_abandon_queued_tasks(low_priority_backlog);
	_release_unawaited_tasks();
	for (uint32_t i = 0; i < thread_count; i++) {
		threads[i].~Worker();
	}
	thread_count = 0;
	wake_cursor = 0;
	low_priority_running = 0;
	dedicated_task_count = 0;
}

void WorkerThreadPool::_abandon_queued_tasks(SelfList<Task>::List &p_queue) {
	while (SelfList<Task> *E = p_queue.first()) {
		Task *task = E->self();
		p_queue.remove(E);
		if (task->group) {
			Group *group = task->group;
			if (!group->completed.load() && !group->abandoned) {
				group->abandoned = true;
				if (group->template_userdata) {
					memdelete(group->template_userdata);
					group->template_userdata = nullptr;
				}
				group->done_signal.post();
			}
			task_records.free(task);
			_leave_group(group);
			continue;
		}
		task->abandoned = true;
		for (uint32_t i = 0; i < task->user_waiters; i++) {
			task->finished_signal.post();
		}
	}
}

void WorkerThreadPool::_release_unawaited_tasks() {
	LocalVector<Task *> unawaited;
	for (const KeyValuePair<TaskID, Task *> &E : tasks_by_id) {
		Task *task = E.value;
		if (task->pool_waiters == 0 && task->user_waiters == 0) {
			unawaited.push_back(task);
		}
	}
	for (uint32_t i = 0; i < unawaited.size(); i++) {
		_release_task(unawaited[i]);
	}
}

// --- Adding and queueing ------------------------------------------------------

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump) {
	MutexLock lock(pool_mutex);
	if (unlikely(_refuses_work())) {
		lock.temp_unlock();
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		ERR_FAIL_V_MSG(INVALID_TASK_ID, "The worker pool takes no more tasks: its threads have left the script languages.");
	}

	Task *task = task_records.alloc();
	CRASH_COND_MSG(!task, "Out of memory");
	task->id = TaskID(next_id++);
	task->callable = p_callable;
	task->function = p_func;
	task->native_func_userdata = p_userdata;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	task->pump = p_pump;
	tasks_by_id.insert(task->id, task);

	if (p_pump) {
		dedicated_task_count++;
		if (dedicated_task_count >= int32_t(thread_count)) {
			if (is_print_verbose_enabled()) {
				char text[320];
				snprintf(text, sizeof(text), "A greater number of dedicated threads were requested (%d) than threads available (%u). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.", dedicated_task_count + 1, thread_count);
				print_line(String(text));
			}
			CRASH_COND_MSG(thread_count + 1 > thread_capacity, "Reserve trick for worker thread pool failed. Crashing.");
			_start_worker(thread_count);
		}
	}

	const TaskID id = task->id;
	_queue_tasks(&task, 1, p_high_priority, lock, p_pump);
	return id;
}

void WorkerThreadPool::_queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock, bool p_pump) {
	if (thread_count == 0 && !p_pump) {
		p_lock.temp_unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_run_task(p_tasks[i]);
		}
		p_lock.temp_relock();
		return;
	}

	Worker *caller = _caller_worker();
	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->is_low_priority = !p_high_priority;
		if (p_high_priority || low_priority_running < low_priority_limit) {
			run_queue.add_last(&task->queue_link);
			to_process++;
			if (!p_high_priority) {
				low_priority_running++;
			}
		} else {
			low_priority_backlog.add_last(&task->queue_link);
			to_promote++;
		}
	}
	_wake_workers(caller, to_process, to_promote);
}

void WorkerThreadPool::_signal_worker(Worker &p_worker, Worker *p_caller) {
	p_worker.woken = true;
	if (&p_worker != p_caller) {
		p_worker.wake_signal.notify_one();
	}
}

void WorkerThreadPool::_wake_workers(Worker *p_caller, uint32_t p_process, uint32_t p_promote) {
	const uint32_t n = thread_count;
	if (n == 0) {
		return;
	}
	for (uint32_t visited = 0; visited < n && (p_process || p_promote); visited++) {
		Worker &worker = threads[wake_cursor];
		wake_cursor = (wake_cursor + 1) % n;
		if (worker.woken) {
			continue;
		}
		if (worker.running_task) {
			if (p_promote && worker.waiting_for && worker.running_task->is_low_priority) {
				p_promote--;
				_signal_worker(worker, p_caller);
			}
		} else if (p_process) {
			p_process--;
			_signal_worker(worker, p_caller);
		}
	}
	for (uint32_t visited = 0; visited < n && p_process; visited++) {
		Worker &worker = threads[wake_cursor];
		wake_cursor = (wake_cursor + 1) % n;
		if (worker.woken) {
			continue;
		}
		if (worker.waiting_for) {
			p_process--;
			_signal_worker(worker, p_caller);
		}
	}
}

bool WorkerThreadPool::_promote_low_priority_task() {
	SelfList<Task> *first = low_priority_backlog.first();
	if (!first) {
		return false;
	}
	low_priority_backlog.remove(first);
	run_queue.add_last(first);
	low_priority_running++;
	return true;
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description, bool p_pump) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump);
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task_bind(const Callable &p_action, bool p_high_priority, const String &p_description) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, false);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description, false);
}

// --- Running ------------------------------------------------------------------

void WorkerThreadPool::_run_task(Task *p_task) {
	Worker *worker = _caller_worker();

	// Every task starts with the thread's defaults.
	const bool was_safe_for_nodes = is_current_thread_safe_for_nodes();
	void *saved_queue = hooks.get_thread_message_queue ? hooks.get_thread_message_queue() : nullptr;
	set_current_thread_safe_for_nodes(false);
	if (hooks.set_thread_message_queue) {
		hooks.set_thread_message_queue(nullptr);
	}

	MutexLock lock(pool_mutex);
	Task *outer_task = nullptr;
	if (worker) {
		p_task->worker_index = int32_t(worker->index);
		outer_task = worker->running_task;
		worker->running_task = p_task;
		worker->running_pump_task = p_task->pump;
		if (p_task->yield_over_pending) {
			worker->yield_released = true;
		}
	}
	// Languages are not entered again once the threads have left them.
	const bool enter_scripts = !_refuses_work();
	const bool low_priority = p_task->is_low_priority;
	lock.temp_unlock();

	if (enter_scripts) {
		_enter_script_thread();
	}

	if (p_task->group) {
		_run_group_task(p_task, lock);
	} else {
		if (p_task->function) {
			p_task->function(p_task->native_func_userdata);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->invoke();
			memdelete(p_task->template_userdata);
			p_task->template_userdata = nullptr;
		} else {
			Variant ret;
			Callable::CallError ce;
			p_task->callable.callp(nullptr, 0, ret, ce);
		}
		lock.temp_relock();
		_complete_task(p_task);
	}

	// The record may be gone from here on (a waiter released it).
	if (worker) {
		worker->running_task = outer_task;
	}
	if (low_priority) {
		low_priority_running--;
		if (_promote_low_priority_task() && outer_task) {
			_wake_workers(worker, 1, 0);
		}
	}
	lock.temp_unlock();

	set_current_thread_safe_for_nodes(was_safe_for_nodes);
	if (hooks.set_thread_message_queue) {
		hooks.set_thread_message_queue(saved_queue);
	}
}

void WorkerThreadPool::_complete_task(Task *p_task) {
	p_task->completed = true;
	p_task->worker_index = -1;
	for (uint32_t i = 0; i < p_task->user_waiters; i++) {
		p_task->finished_signal.post();
	}
	for (uint32_t i = 0; i < thread_count; i++) {
		if (threads[i].waiting_for == p_task) {
			threads[i].woken = true;
			threads[i].wake_signal.notify_one();
		}
	}
}

void WorkerThreadPool::_run_group_task(Task *p_task, MutexLock<BinaryMutex> &p_lock) {
	Group *group = p_task->group;
	const uint32_t count = group->element_count;
	const uint32_t chunk = group->chunk_size;
	bool processed_last = false;
	Variant index_arg;
	const Variant *args[1] = { &index_arg };
	while (true) {
		// begin + chunk cannot wrap: begin < count <= INT32_MAX and chunk <= count.
		const uint32_t begin = group->next_element.fetch_add(chunk, std::memory_order_relaxed);
		if (begin >= count) {
			break;
		}
		const uint32_t end = MIN(begin + chunk, count);
		for (uint32_t index = begin; index < end; index++) {
			if (p_task->group_function) {
				p_task->group_function(p_task->native_func_userdata, index);
			} else if (p_task->template_userdata) {
				p_task->template_userdata->invoke_element(index);
			} else {
				index_arg = Variant(int64_t(index));
				Variant ret;
				Callable::CallError ce;
				p_task->callable.callp(args, 1, ret, ce);
			}
		}
		// Release: whoever sees the final count also sees every element's work.
		if (group->processed_count.fetch_add(end - begin, std::memory_order_acq_rel) + (end - begin) == count) {
			processed_last = true;
		}
	}

	if (processed_last) {
		if (group->template_userdata) {
			memdelete(group->template_userdata);
			group->template_userdata = nullptr;
		}
		// Completed before the post, so that the waiter sees it.
		group->completed.store(true);
		group->done_signal.post();
	}

	p_lock.temp_relock();
	task_records.free(p_task);
	_leave_group(group);
}

void WorkerThreadPool::_leave_group(Group *p_group) {
	// task_count first: the increment may let another user free the record.
	const uint32_t users = p_group->task_count + 1;
	if (p_group->finished_users.fetch_add(1) + 1 == users) {
		_free_group(p_group);
	}
}

void WorkerThreadPool::_free_group(Group *p_group) {
	group_records.free(p_group);
}

void WorkerThreadPool::_release_task(Task *p_task) {
	tasks_by_id.erase(p_task->id);
	// A queued record leaves its queue in its destructor (SelfList).
	if (p_task->template_userdata && !p_task->group) {
		memdelete(p_task->template_userdata);
		p_task->template_userdata = nullptr;
	}
	task_records.free(p_task);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	MutexLock lock(pool_mutex);
	Task *const *task = tasks_by_id.getptr(p_task_id);
	if (!task) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*task)->completed;
}

// --- Waiting and yielding -----------------------------------------------------

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	MutexLock lock(pool_mutex);
	Task **found = tasks_by_id.getptr(p_task_id);
	if (!found) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *found;

	if (!task->completed && !task->abandoned) {
		Worker *worker = _caller_worker();
		if (worker) {
			if (worker->running_task && worker->running_task->id >= p_task_id) {
				return ERR_BUSY;
			}
			task->pool_waiters++;
			lock.temp_unlock();
			_wait_and_help(worker, task);
			lock.temp_relock();
			task->pool_waiters--;
		} else {
			task->user_waiters++;
			lock.temp_unlock();
			task->finished_signal.wait();
			lock.temp_relock();
			task->user_waiters--;
		}
	}

	const bool completed = task->completed;
	// A task cut off by the stop may still run on another worker until the
	// stop has joined them; then stop_threads releases it.
	if ((completed || task->abandoned) && task->pool_waiters == 0 && task->user_waiters == 0) {
		_release_task(task);
	}
	if (!completed) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "The worker pool stopped before the task completed.");
	}
	return OK;
}

void WorkerThreadPool::_wait_and_help(Worker *p_worker, Task *p_target) {
	Task *const marker = yield_marker();
	MutexLock lock(pool_mutex);
	while (true) {
		const bool was_woken = p_worker->woken;
		p_worker->woken = false;

		if (_check_stage(p_worker, lock)) {
			return;
		}

		bool over = false;
		if (p_target == marker) {
			if (p_worker->yield_released) {
				p_worker->yield_released = false;
				over = true;
			}
		} else {
			over = p_target->completed;
		}

		const bool low_priority_running_here = p_worker->running_task && p_worker->running_task->is_low_priority;
		if (over) {
			if (was_woken) {
				// This worker will not look at the queues again: pass the
				// wake-up on.
				const uint32_t process = run_queue.first() ? 1 : 0;
				const uint32_t promote = (low_priority_running_here && low_priority_backlog.first()) ? 1 : 0;
				if (process || promote) {
					p_worker->woken = true;
					_wake_workers(p_worker, process, promote);
				}
			}
			return;
		}

		if (low_priority_running_here && low_priority_backlog.first()) {
			if (_promote_low_priority_task()) {
				_wake_workers(p_worker, 1, 0);
			}
		}

		Task *next = nullptr;
		if (SelfList<Task> *first = run_queue.first()) {
			Task *candidate = first->self();
			if ((p_target == marker || p_worker->running_pump_task) && candidate->pump) {
				_wake_workers(p_worker, 1, 0);
			} else {
				run_queue.remove(first);
				next = candidate;
			}
		}

		if (next) {
			lock.temp_unlock();
			_run_task(next);
			lock.temp_relock();
			continue;
		}

		p_worker->waiting_for = p_target;
		if (this == singleton) {
			release_unlockable_locks();
		}
		p_worker->wake_signal.wait(lock);
		p_worker->waiting_for = nullptr;
		if (this == singleton) {
			lock.temp_unlock();
			retake_unlockable_locks();
			lock.temp_relock();
		}
	}
}

void WorkerThreadPool::yield() {
	Worker *worker = _caller_worker();
	const int th_index = worker ? int(worker->index) : -1;
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");

	_wait_and_help(worker, yield_marker());

	MutexLock lock(pool_mutex);
	if (stage == STAGE_NORMAL || stage == STAGE_AWAIT_IDLE) {
		lock.temp_unlock();
		_enter_script_thread();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	MutexLock lock(pool_mutex);
	Task **found = tasks_by_id.getptr(p_task_id);
	if (!found) {
		lock.temp_unlock();
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *found;
	if (task->worker_index == -1) {
		if (!task->completed) {
			task->yield_over_pending = true;
		}
		return;
	}
	Worker &worker = threads[task->worker_index];
	worker.woken = true;
	worker.yield_released = true;
	worker.wake_signal.notify_one();
}

// --- Groups -------------------------------------------------------------------

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	if (unlikely(p_elements < 0)) {
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
	}

	MutexLock lock(pool_mutex);
	if (unlikely(_refuses_work())) {
		lock.temp_unlock();
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		ERR_FAIL_V_MSG(INVALID_TASK_ID, "The worker pool takes no more tasks: its threads have left the script languages.");
	}

	if (p_tasks < 0) {
		p_tasks = MAX(int(thread_count), 1);
	} else if (p_tasks == 0) {
		// No task would take the elements and the group would never end.
		p_tasks = 1;
	}

	Group *group = group_records.alloc();
	CRASH_COND_MSG(!group, "Out of memory");
	group->id = GroupID(next_id++);
	group->element_count = uint32_t(p_elements);
	// Enough chunks per task that uneven elements still spread over the
	// threads, few enough that the shared counters are rarely touched.
	group->chunk_size = uint32_t(MAX(uint64_t(p_elements) / (uint64_t(p_tasks) * GROUP_CHUNKS_PER_TASK), uint64_t(1)));

	Task **tasks = nullptr;
	if (p_elements == 0) {
		group->completed.store(true);
		group->done_signal.post();
		group->task_count = 0;
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
	} else {
		group->task_count = uint32_t(p_tasks);
		group->template_userdata = p_template_userdata;
		tasks = static_cast<Task **>(Memory::alloc_static(sizeof(Task *) * size_t(p_tasks)));
		CRASH_COND_MSG(!tasks, "Out of memory");
		for (int i = 0; i < p_tasks; i++) {
			Task *task = task_records.alloc();
			CRASH_COND_MSG(!task, "Out of memory");
			task->group_function = p_func;
			task->native_func_userdata = p_userdata;
			task->description = p_description;
			task->group = group;
			task->callable = p_callable;
			task->template_userdata = p_template_userdata;
			tasks[i] = task;
		}
	}
	groups_by_id.insert(group->id, group);
	const GroupID id = group->id;

	if (tasks) {
		_queue_tasks(tasks, uint32_t(p_tasks), p_high_priority, lock, false);
		Memory::free_static(tasks);
	}
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int p_elements, int p_tasks_needed, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks_needed, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks_needed, bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks_needed, p_high_priority, p_description);
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	MutexLock lock(pool_mutex);
	Group *const *group = groups_by_id.getptr(p_group);
	if (!group) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*group)->processed_count.load();
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	MutexLock lock(pool_mutex);
	Group *const *group = groups_by_id.getptr(p_group);
	if (!group) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*group)->completed.load();
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	Group *group = nullptr;
	{
		MutexLock lock(pool_mutex);
		Group **found = groups_by_id.getptr(p_group);
		if (found && !(*found)->waiter_present) {
			group = *found;
			group->waiter_present = true;
		}
	}
	ERR_FAIL_NULL_MSG(group, "Invalid Group ID.");

	if (this == singleton) {
		release_unlockable_locks();
	}
	group->done_signal.wait();
	if (this == singleton) {
		retake_unlockable_locks();
	}

	MutexLock lock(pool_mutex);
	_leave_group(group);
	groups_by_id.erase(p_group);
}

// --- Queries ------------------------------------------------------------------

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	Worker *worker = _caller_worker();
	if (worker && worker->running_task && !worker->running_task->group) {
		return worker->running_task->id;
	}
	return INVALID_TASK_ID;
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	Worker *worker = _caller_worker();
	if (worker && worker->running_task && worker->running_task->group) {
		return worker->running_task->group->id;
	}
	return INVALID_TASK_ID;
}

int WorkerThreadPool::get_worker_index() const {
	Worker *worker = _caller_worker();
	return worker ? int(worker->index) : -1;
}

int WorkerThreadPool::get_thread_count() const {
	MutexLock lock(pool_mutex);
	return int(thread_count);
}

uint32_t WorkerThreadPool::get_low_priority_limit() const {
	MutexLock lock(pool_mutex);
	return low_priority_limit;
}

// --- Unlock allowance zones ---------------------------------------------------

uint32_t WorkerThreadPool::_enter_unlock_zone(void *p_lock, void (*p_unlock)(void *), void (*p_relock)(void *)) {
	for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
		UnlockSlot &slot = unlock_slots[i];
		if (slot.lock == p_lock) {
			slot.count++;
			return i;
		}
		if (!slot.lock) {
			slot.lock = p_lock;
			slot.unlock = p_unlock;
			slot.relock = p_relock;
			slot.count = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(0xffffffffU, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::_thread_leave_unlock_allowance_zone(uint32_t p_zone_id) {
	ERR_FAIL_UNSIGNED_INDEX(p_zone_id, MAX_UNLOCKABLE_LOCKS);
	UnlockSlot &slot = unlock_slots[p_zone_id];
	ERR_FAIL_COND(slot.count == 0);
	slot.count--;
	if (slot.count == 0) {
		slot = UnlockSlot();
	}
}

void WorkerThreadPool::release_unlockable_locks() {
	for (UnlockSlot &slot : unlock_slots) {
		if (slot.lock) {
			slot.unlock(slot.lock);
		}
	}
}

void WorkerThreadPool::retake_unlockable_locks() {
	for (UnlockSlot &slot : unlock_slots) {
		if (slot.lock) {
			slot.relock(slot.lock);
		}
	}
}

// --- Lifetime and bindings ----------------------------------------------------

WorkerThreadPool *WorkerThreadPool::get_pool_by_name(const StringName &p_name) {
	if (!pools_by_name) {
		pools_by_name = memnew((HashMap<StringName, WorkerThreadPool *>));
	}
	WorkerThreadPool **found = pools_by_name->getptr(p_name);
	if (found) {
		return *found;
	}
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(-1, 0.3f);
	pools_by_name->insert(p_name, pool);
	return pool;
}

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_task", "action", "high_priority", "description"), &WorkerThreadPool::_add_task_bind, false, String());
	ClassDB::bind_method(D_METHOD("is_task_completed", "task_id"), &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method(D_METHOD("wait_for_task_completion", "task_id"), &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_task_id"), &WorkerThreadPool::get_caller_task_id);
	ClassDB::bind_method(D_METHOD("add_group_task", "action", "elements", "tasks_needed", "high_priority", "description"), &WorkerThreadPool::add_group_task, -1, false, String());
	ClassDB::bind_method(D_METHOD("is_group_task_completed", "group_id"), &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method(D_METHOD("get_group_processed_element_count", "group_id"), &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method(D_METHOD("wait_for_group_task_completion", "group_id"), &WorkerThreadPool::wait_for_group_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_group_id"), &WorkerThreadPool::get_caller_group_id);
}

WorkerThreadPool::WorkerThreadPool(bool p_singleton) {
	if (p_singleton) {
		singleton = this;
	}
	// Reserved now so that a pump task added before init can still get its
	// worker; init reserves more when it starts more threads.
	_reserve_workers(MIN_RESERVED_WORKERS);
}

WorkerThreadPool::~WorkerThreadPool() {
	stop_threads();
	if (singleton == this) {
		singleton = nullptr;
		if (pools_by_name) {
			for (const KeyValuePair<StringName, WorkerThreadPool *> &E : *pools_by_name) {
				E.value->stop_threads();
				memdelete(E.value);
			}
			memdelete(pools_by_name);
			pools_by_name = nullptr;
		}
	}
	{
		// A pool that never had threads (or tasks nobody waited for after the
		// stop) still holds records.
		MutexLock lock(pool_mutex);
		_release_unawaited_tasks();
	}
	if (threads) {
		Memory::free_static(threads);
	}
}
