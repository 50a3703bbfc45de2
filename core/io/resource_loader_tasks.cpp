// ResourceLoader: load tasks, their tokens and background requests.
#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

#include <atomic>

using namespace resource_loader_internal;

HashMap<String, ResourceLoader::LoadTask *> ResourceLoader::thread_load_tasks;
HashMap<String, ResourceLoader::Request> ResourceLoader::request_tokens;
bool ResourceLoader::cleanup_in_progress = false;

namespace resource_loader_internal {

ThreadState &thread_state() {
	static thread_local ThreadState state;
	return state;
}

std::mutex &tasks_mutex() {
	static std::mutex mutex;
	return mutex;
}

void tasks_lock() {
	ThreadState &ts = thread_state();
	if (ts.lock_depth++ == 0) {
		tasks_mutex().lock();
	}
}

void tasks_unlock() {
	ThreadState &ts = thread_state();
	CRASH_COND_MSG(ts.lock_depth <= 0, "Releasing the load task lock without holding it.");
	if (--ts.lock_depth == 0) {
		tasks_mutex().unlock();
	}
}

void tasks_wait(std::condition_variable &p_cv) {
	std::unique_lock<std::mutex> native(tasks_mutex(), std::adopt_lock);
	p_cv.wait(native);
	native.release();
}

bool is_project_path(const String &p_path) {
	const String simplified = p_path.simplify_path();
	if (!simplified.begins_with("res://")) {
		return false;
	}
	const String rest = simplified.substr(6);
	return rest != ".." && !rest.begins_with("../") && !rest.contains("/../") && !rest.ends_with("/..");
}

String localize_path(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

String data_folder_path() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_data_folder_path() : String("res://.orvex");
}

bool is_ignoring(ResourceFormatLoader::CacheMode p_mode) {
	return p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
}

bool is_replacing(ResourceFormatLoader::CacheMode p_mode) {
	return p_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || p_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP;
}

} // namespace resource_loader_internal

namespace {

int64_t caller_pool_task() {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	return pool ? pool->get_caller_task_id() : WorkerThreadPool::INVALID_TASK_ID;
}

// Waits for a pool task with a clean nesting state, so that what the pool
// runs on this thread meanwhile starts as an outermost load.
Error wait_for_pool_task(int64_t p_id) {
	ThreadState &ts = thread_state();
	const int nesting = ts.load_nesting;
	Vector<String> paths = ts.nesting_paths;
	ts.load_nesting = 0;
	ts.nesting_paths.clear();
	const Error err = WorkerThreadPool::get_singleton()->wait_for_task_completion(p_id);
	ts.load_nesting = nesting;
	ts.nesting_paths = paths;
	return err;
}

void notify_finished(ResourceLoader::LoadTask &p_task) {
	if (p_task.completion_cv && p_task.pending) {
		static_cast<std::condition_variable *>(p_task.completion_cv)->notify_all();
	}
	p_task.pending = false;
}

void store_progress(float &r_progress, float p_value) {
	std::atomic_ref<float>(r_progress).store(p_value, std::memory_order_relaxed);
}

float read_progress(float &p_progress) {
	return std::atomic_ref<float>(p_progress).load(std::memory_order_relaxed);
}

// Drops one reference on a token; the last one destroys it.
void drop_token_reference(ResourceLoader::LoadToken *p_token) {
	Ref<ResourceLoader::LoadToken> last(p_token);
	p_token->unreference();
}

} // namespace

// --- Starting --------------------------------------------------------------------

Ref<ResourceLoader::LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint, LoadThreading p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_request) {
	const String local_path = to_local_path(p_path);
	ERR_FAIL_COND_V(local_path.is_empty(), Ref<LoadToken>());

	Ref<LoadToken> load_token;
	LoadTask *task = nullptr;
	int64_t stale_pool_task = 0;
	{
		TasksLock guard;

		if (p_for_request) {
			HashMap<String, Request>::Iterator R = request_tokens.find(p_path);
			if (R) {
				print_verbose("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
				Ref<LoadToken> existing(R->value.token);
				if (existing.is_valid()) {
					R->value.count++;
				}
				return existing;
			}
		}

		// A task of an ignoring load holds the path while it runs, but its
		// result is not the cached resource: other loads do not join it and
		// run privately beside it.
		bool beside_ignoring_task = false;
		if (!is_ignoring(p_cache_mode)) {
			HashMap<String, LoadTask *>::Iterator E = thread_load_tasks.find(local_path);
			if (E && is_ignoring(E->value->cache_mode)) {
				beside_ignoring_task = true;
			} else if (E) {
				Ref<LoadToken> existing(E->value->token);
				if (existing.is_valid()) {
					if (p_for_request) {
						Request &req = request_tokens[p_path];
						req.token = existing.ptr();
						req.token->reference();
						req.count = 1;
					}
					return existing;
				}
				// The token is being destroyed on another thread: free the path now.
				stale_pool_task = _release_token_task(E->value->token);
			}
		}

		load_token.instantiate();
		load_token->local_path = local_path;
		if (p_for_request) {
			Request &req = request_tokens[p_path];
			req.token = load_token.ptr();
			req.token->reference();
			req.count = 1;
		}

		task = memnew(LoadTask);
		task->token = load_token.ptr();
		task->local_path = local_path;
		task->type_hint = p_type_hint;
		task->cache_mode = p_cache_mode;
		task->use_sub_threads = p_thread_mode == THREADING_SUB_TASKS;

		if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
			Ref<Resource> existing = ResourceCache::lookup(local_path);
			if (existing.is_valid()) {
				task->resource = existing;
				task->status = THREAD_LOAD_LOADED;
				task->progress = 1.0f;
				task->pending = false;
				if (beside_ignoring_task) {
					load_token->private_task = task;
				} else {
					thread_load_tasks[local_path] = task;
				}
				guard.suspend();
				if (stale_pool_task) {
					wait_for_pool_task(stale_pool_task);
				}
				return load_token;
			}
		}

		if (beside_ignoring_task || (is_ignoring(p_cache_mode) && thread_load_tasks.has(local_path))) {
			load_token->private_task = task;
		} else {
			thread_load_tasks[local_path] = task;
		}

		// The run's own reference, dropped when execute_task ends.
		load_token->reference();

		if (p_thread_mode == THREADING_CALLER) {
			const int64_t pool_id = caller_pool_task();
			if (pool_id != WorkerThreadPool::INVALID_TASK_ID) {
				task->pool_task_id = pool_id;
			} else {
				task->owner_thread_id = Thread::get_caller_id();
			}
		}
	}

	if (stale_pool_task) {
		wait_for_pool_task(stale_pool_task);
	}

	if (p_thread_mode == THREADING_CALLER) {
		execute_task(task);
		return load_token;
	}

	// Added outside the lock: a pool without threads runs the task before
	// the add returns.
	const int64_t id = WorkerThreadPool::get_singleton()->add_native_task(&ResourceLoader::execute_task, task);
	TasksLock guard;
	if (id == WorkerThreadPool::INVALID_TASK_ID) {
		// The pool refuses work (shutting down): the task can never run.
		task->status = THREAD_LOAD_FAILED;
		task->error = ERR_UNAVAILABLE;
		notify_finished(*task);
		guard.suspend();
		drop_token_reference(load_token.ptr());
		return load_token;
	}
	task->pool_task_id = id;
	task->pool_owned = true;
	return load_token;
}

// --- Executing ------------------------------------------------------------------

void ResourceLoader::execute_task(void *p_task) {
	LoadTask &task = *static_cast<LoadTask *>(p_task);
	LoadToken *token = task.token;
	ThreadState &ts = thread_state();

	{
		TasksLock guard;
		if (cleanup_in_progress) {
			task.status = THREAD_LOAD_FAILED;
			task.error = FAILED;
			notify_finished(task);
			guard.suspend();
			drop_token_reference(token);
			return;
		}
	}

	LoadTask *saved_task = ts.current_task;
	ts.current_task = &task;

	// A top-level load off the main thread gets a deferred-call queue of its
	// own, flushed when the load ends.
	CallQueue *own_queue = nullptr;
	if (ts.load_nesting == 0 && !Thread::is_main_thread()) {
		if (!MessageQueue::is_thread_override(MessageQueue::get_singleton())) {
			own_queue = memnew(CallQueue);
			MessageQueue::set_thread_override(own_queue);
		}
	}

	bool translation_remapped = false;
	const String remapped_path = _path_remap(task.local_path, &translation_remapped);
	Error load_err = OK;
	Ref<Resource> res = _load(remapped_path, remapped_path != task.local_path ? task.local_path : String(), task.type_hint, task.cache_mode, &load_err, task.use_sub_threads, &task.progress);

	CallQueue *queue = MessageQueue::get_singleton();
	if (queue && MessageQueue::is_thread_override(queue)) {
		queue->flush();
	}

	// The cache decides which object is the result before anyone sees it.
	const bool ignoring = is_ignoring(task.cache_mode);
	if (res.is_valid()) {
		if (ignoring) {
			res->set_path_cache(task.local_path);
		} else {
			Ref<Resource> cached;
			{
				ResourceCache::lock();
				cached = ResourceCache::lookup(task.local_path);
				if (cached.is_null()) {
					res->set_path(task.local_path);
				}
				ResourceCache::unlock();
			}
			if (cached.is_valid() && cached != res) {
				if (is_replacing(task.cache_mode)) {
					cached->copy_from(res);
				}
				res = cached;
			}
		}
		if (translation_remapped) {
			set_translation_remapped(res.ptr(), true);
		}
	}

	{
		TasksLock guard;
		if (res.is_null() && !ignoring) {
			// Loaded meanwhile by another way: that resource is the result.
			Ref<Resource> cached = ResourceCache::lookup(task.local_path);
			if (cached.is_valid()) {
				res = cached;
				load_err = OK;
			}
		}
		if (res.is_null() && load_err == OK) {
			// A loader that gives nothing has failed, whatever it reported.
			load_err = FAILED;
		}
		task.resource = res;
		task.error = load_err;
		task.status = res.is_valid() && load_err == OK ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
		store_progress(task.progress, 1.0f);
		notify_finished(task);
	}

	if (res.is_valid() && loaded_callback) {
		loaded_callback(res, task.local_path);
	}

	if (own_queue) {
		if (ts.load_nesting == 0) {
			MessageQueue::set_thread_override(nullptr);
		}
		memdelete(own_queue);
	}
	ts.current_task = saved_task;
	drop_token_reference(token);
}

// --- Awaiting --------------------------------------------------------------------

void ResourceLoader::_await_task(LoadTask &p_task, LoadToken *p_token) {
	// The pool's own run of the task is awaited once, by the first waiter;
	// later waiters, and waits the pool refuses, block on the task's
	// condition. Nobody runs the task a second time.
	if (p_task.pool_owned && !p_task.pool_waited) {
		p_task.pool_waited = true;
		p_task.waiter_count++;
		const int64_t id = p_task.pool_task_id;
		tasks_unlock();
		const Error err = wait_for_pool_task(id);
		tasks_lock();
		p_task.waiter_count--;
		if (err == ERR_BUSY) {
			// The pool kept the record: the token's release waits for it.
			p_task.pool_waited = false;
		} else if (err != OK && p_task.pending) {
			// The pool stopped before the task ran.
			p_task.status = THREAD_LOAD_FAILED;
			p_task.error = FAILED;
			notify_finished(p_task);
		}
	}
	while (p_task.pending && p_task.status == THREAD_LOAD_IN_PROGRESS) {
		if (p_task.completion_cv == nullptr) {
			p_task.completion_cv = memnew(std::condition_variable);
		}
		p_task.waiter_count++;
		tasks_wait(*static_cast<std::condition_variable *>(p_task.completion_cv));
		p_task.waiter_count--;
	}
	if (p_task.waiter_count == 0 && p_task.completion_cv) {
		memdelete(static_cast<std::condition_variable *>(p_task.completion_cv));
		p_task.completion_cv = nullptr;
	}
}

Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken &p_load_token, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	ThreadState &ts = thread_state();

	LoadTask *task = p_load_token.private_task;
	if (task == nullptr) {
		HashMap<String, LoadTask *>::Iterator E = thread_load_tasks.find(p_load_token.local_path);
		if (!E) {
			if (r_error) {
				*r_error = ERR_BUG;
			}
			ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
		}
		task = E->value;
	}

	if (task->status == THREAD_LOAD_IN_PROGRESS) {
		const int64_t caller_pool = caller_pool_task();
		const bool cyclic = (task->pool_task_id != 0 && task->pool_task_id == caller_pool) ||
				(task->owner_thread_id != 0 && task->owner_thread_id == Thread::get_caller_id());
		if (cyclic) {
			if (r_error) {
				*r_error = ERR_BUSY;
			}
			return Ref<Resource>();
		}
		_await_task(*task, &p_load_token);
	}

	if (cleanup_in_progress) {
		task->resource.unref();
		task->error = FAILED;
	}

	Ref<Resource> resource = task->resource;
	if (r_error) {
		*r_error = task->error;
	}
	if (resource.is_null() || task->deferred_connections.is_empty()) {
		return resource;
	}

	// "changed" connections made while the resource loaded on another
	// thread; the first collector hands them on.
	LocalVector<DeferredConnection> connections = task->deferred_connections;
	task->deferred_connections.clear();
	if (ts.current_task) {
		for (uint32_t i = 0; i < connections.size(); i++) {
			ts.current_task->deferred_connections.push_back(connections[i]);
		}
		return resource;
	}
	tasks_unlock();
	if (Thread::is_main_thread()) {
		for (uint32_t i = 0; i < connections.size(); i++) {
			const DeferredConnection &dc = connections[i];
			if (dc.callable.is_valid()) {
				dc.source->connect_changed(dc.callable, dc.flags);
			}
		}
	} else if (MessageQueue::get_main_singleton()) {
		for (uint32_t i = 0; i < connections.size(); i++) {
			const DeferredConnection &dc = connections[i];
			if (dc.callable.is_valid()) {
				MessageQueue::get_main_singleton()->push_callable(callable_mp(dc.source, &Resource::connect_changed), dc.callable, dc.flags);
			}
		}
	}
	tasks_lock();
	return resource;
}

Ref<Resource> ResourceLoader::await_load(const Ref<LoadToken> &p_load_token, Error *r_error) {
	ERR_FAIL_COND_V(p_load_token.is_null(), Ref<Resource>());
	TasksLock guard;
	return _load_complete_inner(*p_load_token.ptr(), r_error);
}

// --- Releasing ---------------------------------------------------------------------

int64_t ResourceLoader::_release_token_task(LoadToken *p_token) {
	TasksLock guard;
	if (p_token->local_path.is_empty()) {
		return 0;
	}
	int64_t wait_id = 0;
	if (p_token->private_task) {
		LoadTask *task = p_token->private_task;
		if (task->pool_owned && !task->pool_waited && task->pool_task_id != caller_pool_task()) {
			wait_id = task->pool_task_id;
		}
		memdelete(task);
		p_token->private_task = nullptr;
	} else {
		HashMap<String, LoadTask *>::Iterator E = thread_load_tasks.find(p_token->local_path);
		if (E && E->value->token == p_token) {
			LoadTask *task = E->value;
			if (task->pool_owned && !task->pool_waited && task->pool_task_id != caller_pool_task()) {
				wait_id = task->pool_task_id;
			}
			thread_load_tasks.erase(p_token->local_path);
			memdelete(task);
		}
	}
	p_token->local_path = String();
	return wait_id;
}

void ResourceLoader::LoadToken::release_task() {
	const int64_t wait_id = ResourceLoader::_release_token_task(this);
	if (wait_id) {
		// A pool task nobody awaited is collected here.
		wait_for_pool_task(wait_id);
	}
}

ResourceLoader::LoadToken::~LoadToken() {
	release_task();
}

void ResourceLoader::clear_load_tasks() {
	LocalVector<LoadToken *> request_refs;
	{
		TasksLock guard;
		cleanup_in_progress = true;
		while (true) {
			bool busy = false;
			for (KeyValuePair<String, LoadTask *> &E : thread_load_tasks) {
				LoadTask *task = E.value;
				if (task->status == THREAD_LOAD_IN_PROGRESS) {
					notify_finished(*task);
					busy = true;
				}
				if (task->waiter_count > 0) {
					busy = true;
				}
			}
			if (!busy) {
				break;
			}
			guard.suspend();
			OS::get_singleton()->delay_usec(1000);
			guard.resume();
		}
		for (KeyValuePair<String, Request> &E : request_tokens) {
			request_refs.push_back(E.value.token);
		}
		request_tokens.clear();
		for (KeyValuePair<String, LoadTask *> &E : thread_load_tasks) {
			memdelete(E.value);
		}
		thread_load_tasks.clear();
		cleanup_in_progress = false;
	}
	// Dropped outside the lock: a last reference destroys its token.
	for (uint32_t i = 0; i < request_refs.size(); i++) {
		drop_token_reference(request_refs[i]);
	}
}

bool ResourceLoader::is_cleaning_up() {
	TasksLock guard;
	return cleanup_in_progress;
}

bool ResourceLoader::force_load_progress() {
	// Rendering commands a load may wait for are run here once the rendering
	// server exists; until then there is nothing to push along.
	return false;
}

void ResourceLoader::set_on_import_thread(bool p_value) {
	thread_state().on_import_thread = p_value;
}

// --- Deferred "changed" connections -------------------------------------------------

void ResourceLoader::defer_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	TasksLock guard;
	LoadTask *task = thread_state().current_task;
	ERR_FAIL_NULL(task);
	for (uint32_t i = 0; i < task->deferred_connections.size(); i++) {
		const DeferredConnection &dc = task->deferred_connections[i];
		if (dc.source == p_source && dc.callable == p_callable) {
			return;
		}
	}
	DeferredConnection dc;
	dc.source = p_source;
	dc.callable = p_callable;
	dc.flags = p_flags;
	task->deferred_connections.push_back(dc);
}

void ResourceLoader::defer_changed_disconnect(Resource *p_source, const Callable &p_callable) {
	TasksLock guard;
	LoadTask *task = thread_state().current_task;
	ERR_FAIL_NULL(task);
	for (uint32_t i = 0; i < task->deferred_connections.size(); i++) {
		const DeferredConnection &dc = task->deferred_connections[i];
		if (dc.source == p_source && dc.callable == p_callable) {
			task->deferred_connections.remove_at_unordered(i);
			return;
		}
	}
}

void ResourceLoader::emit_deferred_changed(Resource *p_source) {
	TasksLock guard;
	LoadTask *task = thread_state().current_task;
	ERR_FAIL_NULL(task);
	for (uint32_t i = 0; i < task->deferred_connections.size(); i++) {
		const DeferredConnection &dc = task->deferred_connections[i];
		if (dc.source == p_source) {
			dc.callable.call();
		}
	}
}

// --- Background requests ---------------------------------------------------------

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, ResourceFormatLoader::CacheMode p_cache_mode) {
	Ref<LoadToken> token = _load_start(p_path, p_type_hint, p_use_sub_threads ? THREADING_SUB_TASKS : THREADING_ONE_TASK, p_cache_mode, true);
	return token.is_valid() ? OK : FAILED;
}

ResourceLoader::LoadTask *ResourceLoader::_request_task(const LoadToken *p_token) {
	if (p_token->private_task) {
		return p_token->private_task;
	}
	HashMap<String, LoadTask *>::Iterator E = thread_load_tasks.find(p_token->local_path);
	return E ? E->value : nullptr;
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	TasksLock guard;
	HashMap<String, Request>::Iterator R = request_tokens.find(p_path);
	if (!R) {
		print_verbose("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		return THREAD_LOAD_INVALID_RESOURCE;
	}
	LoadTask *task = _request_task(R->value.token);
	ERR_FAIL_NULL_V_MSG(task, THREAD_LOAD_INVALID_RESOURCE, "Bug in ResourceLoader logic, please report.");
	const ThreadLoadStatus status = task->status;
	if (r_progress) {
		*r_progress = _task_progress_locked(task->local_path);
	}
	if (Thread::is_main_thread() && status == THREAD_LOAD_IN_PROGRESS && Engine::get_singleton()) {
		// A script waiting for the load in a loop polls more than once per
		// frame: rendering commands the load waits for must run meanwhile.
		const uint64_t frame = Engine::get_singleton()->get_process_frames();
		if (frame == task->last_poll_frame) {
			guard.suspend();
			force_load_progress();
			return status;
		}
		task->last_poll_frame = frame;
	}
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	TasksLock guard;
	HashMap<String, Request>::Iterator R = request_tokens.find(p_path);
	if (!R) {
		print_verbose("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		if (r_error) {
			*r_error = ERR_INVALID_PARAMETER;
		}
		return Ref<Resource>();
	}
	LoadToken *token = R->value.token;
	if (Thread::is_main_thread() && !token->local_path.is_empty()) {
		LoadTask *task = _request_task(token);
		if (task == nullptr) {
			print_error("Bug in ResourceLoader logic, please report.");
			if (r_error) {
				*r_error = ERR_BUG;
			}
			return Ref<Resource>();
		}
		while (task->status == THREAD_LOAD_IN_PROGRESS) {
			guard.suspend();
			const bool pushed = force_load_progress();
			OS::get_singleton()->delay_usec(1000);
			guard.resume();
			if (!pushed) {
				break;
			}
		}
	}

	Ref<Resource> resource = _load_complete_inner(*token, r_error);

	// The entry may have moved while the lock was suspended.
	R = request_tokens.find(p_path);
	if (R && R->value.token == token) {
		R->value.count--;
		if (R->value.count == 0) {
			request_tokens.erase(p_path);
			guard.suspend();
			drop_token_reference(token);
			guard.resume();
		}
	}
	return resource;
}

float ResourceLoader::_task_progress_locked(const String &p_path) {
	HashMap<String, LoadTask *>::Iterator E = thread_load_tasks.find(p_path);
	if (!E) {
		return 1.0f;
	}
	LoadTask &task = *E->value;
	if (task.progress_visit) {
		return task.reported_progress;
	}
	task.progress_visit = true;
	float current;
	const float own = read_progress(task.progress);
	if (task.dependency_paths.is_empty()) {
		current = own;
	} else {
		float sum = 0.0f;
		for (const String &dep : task.dependency_paths) {
			sum += _task_progress_locked(dep);
		}
		const float average = sum / float(task.dependency_paths.size());
		current = float(double(average) * 0.5 + double(own) * 0.5);
	}
	task.progress_visit = false;
	task.reported_progress = MAX(task.reported_progress, current);
	return task.reported_progress;
}

float ResourceLoader::task_progress(const String &p_path) {
	TasksLock guard;
	return _task_progress_locked(p_path);
}
