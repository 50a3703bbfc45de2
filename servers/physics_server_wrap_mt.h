// A physics server (2D or 3D) that owns another of the same interface and
// forwards every operation to it, so the owned server can step on a
// worker-pool task (the pump task) while the main thread goes on with the
// frame. Unthreaded, the main thread is the server thread and calls from
// other threads are queued until it runs them. PhysicsServer2DWrapMT and
// PhysicsServer3DWrapMT derive from this template and add the forwarders
// generated from their operation tables.
//
// Forwarding by kind (each operation's kind is in its operation table):
// - creator, pass-through: called directly on the caller's thread;
// - setter: direct on the server thread (after running what is queued),
//   otherwise recorded and returned from at once;
// - getter: direct on the server thread, and on the main thread inside the
//   sync window, otherwise recorded and waited for;
// - main-thread only: direct on the main thread, refused (reported, zero
//   answer) elsewhere; the direct-state getters are also refused outside the
//   sync window when threaded, where the pump task may be stepping.
// Before init no thread is the server thread; calls that would wait then run
// directly instead (nothing could run the queue for them yet).
//
// Frame control (main thread): init once, then per tick sync, flush_queries,
// end_sync, step; finish once before deletion. Threaded, sync waits for the
// pump task to finish everything queued (the last step included) and keeps
// it idle until end_sync.
#pragma once

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"

#include <atomic>
#include <type_traits>

template <typename TServer>
class PhysicsServerWrapMT : public TServer {
	using Self = PhysicsServerWrapMT<TServer>;

	mutable CommandQueueMT command_queue;
	const char *task_description = nullptr;

	// 0 before init: no thread may call the wrapped server for the queue.
	std::atomic<Thread::ID> server_thread { 0 };
	WorkerThreadPool::TaskID server_task_id = WorkerThreadPool::INVALID_TASK_ID;
	std::atomic<bool> exit { false };
	std::atomic<bool> doing_sync { false };
	bool create_thread = false;

	void _assign_server_thread(WorkerThreadPool::TaskID p_task_id) {
		server_thread.store(Thread::get_caller_id());
		server_task_id = p_task_id;
	}
	void _thread_sync() { doing_sync.store(true); }
	void _thread_exit() { exit.store(true); }
	void _thread_loop() {
		while (!exit.load()) {
			WorkerThreadPool::get_singleton()->yield();
			if (!doing_sync.load()) {
				command_queue.flush_all();
			}
		}
	}
	// A main-thread wait for the server counts against the frame.
	static void _note_wait() {
		if (Thread::is_main_thread() && Engine::get_singleton()) {
			Engine::get_singleton()->notify_frame_server_synced();
		}
	}

protected:
	TServer *wrapped_server = nullptr;

	bool _is_server_thread() const { return Thread::get_caller_id() == server_thread.load(); }

	template <typename R, typename M, typename... Args>
	R _creator(M p_method, Args &&...p_args) const {
		return (wrapped_server->*p_method)(std::forward<Args>(p_args)...);
	}
	template <typename R, typename M, typename... Args>
	R _pass(M p_method, Args &&...p_args) const {
		return (wrapped_server->*p_method)(std::forward<Args>(p_args)...);
	}
	template <typename R, typename M, typename... Args>
	void _setter(M p_method, Args &&...p_args) const {
		if (_is_server_thread()) {
			command_queue.flush_if_pending();
			(wrapped_server->*p_method)(std::forward<Args>(p_args)...);
		} else {
			command_queue.push(wrapped_server, p_method, std::forward<Args>(p_args)...);
		}
	}
	template <typename R, typename M, typename... Args>
	R _getter(M p_method, Args &&...p_args) const {
		const Thread::ID server = server_thread.load();
		if (server == 0 || Thread::get_caller_id() == server || (doing_sync.load() && Thread::is_main_thread())) {
			if (server != 0) {
				command_queue.flush_if_pending();
			}
			return (wrapped_server->*p_method)(std::forward<Args>(p_args)...);
		}
		if constexpr (std::is_void_v<R>) {
			command_queue.push_and_sync(wrapped_server, p_method, p_args...);
			_note_wait();
		} else {
			R ret{};
			command_queue.push_and_ret(wrapped_server, p_method, &ret, p_args...);
			_note_wait();
			return ret;
		}
	}
	// The text a refusal gives for the answer it returns instead.
	template <typename R>
	static const char *_refused_answer() {
		if constexpr (std::is_pointer_v<R>) {
			return "Returning: nullptr";
		} else if constexpr (std::is_same_v<R, bool>) {
			return "Returning: false";
		} else if constexpr (std::is_arithmetic_v<R>) {
			return "Returning: 0";
		} else if constexpr (std::is_same_v<R, Vector<Vector2>>) {
			return "Returning: Vector<Vector2>()";
		} else {
			return "Returning: Vector<Vector3>()";
		}
	}
	template <typename R, typename M, typename... Args>
	R _main(const char *p_function, const char *p_file, int p_line, M p_method, Args &&...p_args) const {
		if (!Thread::is_main_thread()) {
			_err_print_error(p_function, p_file, p_line, String("Condition \"!Thread::is_main_thread()\" is true. ") + _refused_answer<R>());
			return R{};
		}
		return (wrapped_server->*p_method)(std::forward<Args>(p_args)...);
	}
	template <typename R, typename M, typename... Args>
	R _main_state(const char *p_function, const char *p_file, int p_line, M p_method, Args &&...p_args) const {
		if (create_thread && !doing_sync.load() && Thread::is_main_thread()) {
			_err_print_error(p_function, p_file, p_line, "Direct physics state is only available between sync and end_sync while physics runs on its own thread.");
			return R{};
		}
		return _main<R>(p_function, p_file, p_line, p_method, std::forward<Args>(p_args)...);
	}

public:
	void init() override {
		if (!create_thread) {
			server_thread.store(Thread::get_main_id());
			wrapped_server->init();
			return;
		}
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		ERR_FAIL_NULL(pool);
		const WorkerThreadPool::TaskID task = pool->add_task(callable_mp(this, &Self::_thread_loop), true, task_description, true);
		ERR_FAIL_COND(task == WorkerThreadPool::INVALID_TASK_ID);
		command_queue.set_pump_task_id(task);
		command_queue.push(this, &Self::_assign_server_thread, task);
		command_queue.push_and_sync(wrapped_server, &TServer::init);
	}

	void step(real_t p_step) override {
		if (create_thread) {
			command_queue.push(wrapped_server, &TServer::step, p_step);
		} else {
			wrapped_server->step(p_step);
		}
	}

	void sync() override {
		if (create_thread) {
			command_queue.push_and_sync(this, &Self::_thread_sync);
		} else {
			command_queue.flush_all();
		}
		wrapped_server->sync();
	}

	void flush_queries() override { wrapped_server->flush_queries(); }

	void end_sync() override {
		wrapped_server->end_sync();
		if (create_thread) {
			doing_sync.store(false);
		}
	}

	void finish() override {
		if (!create_thread) {
			wrapped_server->finish();
			return;
		}
		command_queue.push(wrapped_server, &TServer::finish);
		command_queue.push(this, &Self::_thread_exit);
		if (server_task_id != WorkerThreadPool::INVALID_TASK_ID) {
			WorkerThreadPool::get_singleton()->wait_for_task_completion(server_task_id);
			server_task_id = WorkerThreadPool::INVALID_TASK_ID;
		}
		command_queue.set_pump_task_id(WorkerThreadPool::INVALID_TASK_ID);
		server_thread.store(Thread::get_main_id());
	}

	// Takes ownership of p_server. p_task_description names the pump task.
	PhysicsServerWrapMT(TServer *p_server, bool p_create_thread, const char *p_task_description) :
			task_description(p_task_description), create_thread(p_create_thread), wrapped_server(p_server) {}
	~PhysicsServerWrapMT() override { memdelete(wrapped_server); }
};
