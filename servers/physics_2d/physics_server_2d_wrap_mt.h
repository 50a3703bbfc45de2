// A 2D physics server that owns another and forwards every operation to it,
// so the owned server can step on a worker-pool task (the pump task) while
// the main thread goes on with the frame. Unthreaded, the main thread is the
// server thread and calls from other threads are queued until it runs them.
//
// Forwarding by kind (each operation's kind is in physics_server_2d_ops.txt):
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

#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"
#include "servers/physics_2d/physics_server_2d.h"

#include <atomic>

class PhysicsServer2DWrapMT : public PhysicsServer2D {
	mutable CommandQueueMT command_queue;
	PhysicsServer2D *wrapped_server = nullptr;

	// 0 before init: no thread may call the wrapped server for the queue.
	std::atomic<Thread::ID> server_thread { 0 };
	WorkerThreadPool::TaskID server_task_id = WorkerThreadPool::INVALID_TASK_ID;
	std::atomic<bool> exit { false };
	std::atomic<bool> doing_sync { false };
	bool create_thread = false;

	void _assign_server_thread(WorkerThreadPool::TaskID p_task_id);
	void _begin_sync() { doing_sync.store(true); }
	void _request_exit() { exit.store(true); }
	void _thread_loop();
	void _note_wait() const;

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
	template <typename R, typename M, typename... Args>
	R _main(M p_method, Args &&...p_args) const {
		ERR_FAIL_COND_V(!Thread::is_main_thread(), R{});
		return (wrapped_server->*p_method)(std::forward<Args>(p_args)...);
	}
	template <typename R, typename M, typename... Args>
	R _main_state(M p_method, Args &&...p_args) const {
		ERR_FAIL_COND_V(!Thread::is_main_thread(), R{});
		ERR_FAIL_COND_V_MSG(create_thread && !doing_sync.load(), R{}, "Direct physics state is only available between sync and end_sync while physics runs on its own thread.");
		return (wrapped_server->*p_method)(std::forward<Args>(p_args)...);
	}

public:
	PHYSICS_SERVER_2D_WRAP_MT;

	void init() override;
	void step(real_t p_step) override;
	void sync() override;
	void flush_queries() override;
	void end_sync() override;
	void finish() override;

	// Takes ownership of p_server.
	PhysicsServer2DWrapMT(PhysicsServer2D *p_server, bool p_create_thread);
	~PhysicsServer2DWrapMT() override;
};
