// Shared between the sources of ResourceLoader: the per-thread load state and
// the task lock. Not for other users.
#pragma once

#include "core/io/resource_loader.h"

#include <condition_variable>
#include <mutex>

namespace resource_loader_internal {

// Per-thread state of nested loads.
struct ThreadState {
	int load_nesting = 0;
	Vector<String> nesting_paths;
	HashMap<int, HashMap<String, Ref<Resource>>> resource_overrides;
	ResourceLoader::LoadTask *current_task = nullptr;
	bool on_import_thread = false;
	// Locks of tasks_lock this thread holds.
	int lock_depth = 0;
};

ThreadState &thread_state();

// tasks_lock: a non-recursive mutex counted per thread, so nested scopes on
// one thread share one acquisition.
std::mutex &tasks_mutex();
void tasks_lock();
void tasks_unlock();

class TasksLock {
	bool held = true;

public:
	TasksLock() { tasks_lock(); }
	~TasksLock() {
		if (held) {
			tasks_unlock();
		}
	}
	// Drops this scope's level until resume().
	void suspend() {
		held = false;
		tasks_unlock();
	}
	void resume() {
		tasks_lock();
		held = true;
	}
	TasksLock(const TasksLock &) = delete;
	TasksLock &operator=(const TasksLock &) = delete;
};

// Blocks on p_cv, releasing the task mutex completely whatever this thread's
// depth, and takes it back before returning. The caller holds it.
void tasks_wait(std::condition_variable &p_cv);

// Whether a path named by a side file (".remap", ".import") stays inside the
// project's resources.
bool is_project_path(const String &p_path);

// The settings store's localisation of a path (an absolute path inside the
// project becomes a res:// path); the path itself without a store.
String localize_path(const String &p_path);
// "res://" + the project data folder name.
String data_folder_path();

bool is_ignoring(ResourceFormatLoader::CacheMode p_mode);
bool is_replacing(ResourceFormatLoader::CacheMode p_mode);

} // namespace resource_loader_internal
