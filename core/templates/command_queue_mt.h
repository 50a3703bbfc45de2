// CommandQueueMT: threads record member-function calls for one consumer thread,
// which runs them in the order recorded.
//
// Records lie back to back in one byte buffer (reserved at 64 KiB, grown by
// half, never shrunk): an 8-byte header holding the command's size (its type's
// size rounded up to 8), then the command object, which owns copies of the
// call's arguments. Every header and command starts at a multiple of 8.
//
// Threads: any number of threads push; one thread at a time flushes (a second
// flusher waits for the first, like sync()). The queue's lock is never held
// while a command runs or while waiters are woken, so a running command may
// push to the same queue; its command runs later in the same flush. A flush
// asked for from inside a running command (of any queue) does nothing. A
// synchronous push (push_and_sync, push_and_ret, sync) must not come from the
// thread that flushes the queue: it would wait for ever.
//
// Commands are run from a byte copy on the flusher's stack, so every stored
// argument type must stay valid when its bytes move (no pointers into itself),
// and a command type may be at most MAX_COMMAND_SIZE bytes (checked at build
// time). Records left unrun when the queue is destroyed are destroyed (their
// arguments released) without running, and reported.
#pragma once

#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace command_queue_detail {

template <typename... A>
struct TypeList {};

// The return type and stored argument types of a member-function pointer:
// parameters with references and const removed.
template <typename M>
struct MethodTraits;
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...)> {
	using Ret = R;
	using Stored = TypeList<std::decay_t<A>...>;
};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) noexcept> : MethodTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) const noexcept> : MethodTraits<R (C::*)(A...)> {};

} // namespace command_queue_detail

class CommandQueueMT {
public:
	static constexpr size_t MAX_COMMAND_SIZE = 1024;

	struct CommandBase {
		bool sync = false;
		virtual void call() = 0;
		virtual ~CommandBase() = default;

		CommandBase(bool p_sync) :
			sync(p_sync) {}
		CommandBase(const CommandBase &) = delete;
		CommandBase &operator=(const CommandBase &) = delete;
	};

	template <typename T, typename M, bool NeedsSync, typename... Args>
	struct Command : public CommandBase {
		T *instance;
		M method;
		std::tuple<Args...> args;

		template <typename... FwdArgs>
		Command(T *p_instance, M p_method, FwdArgs &&...p_args) :
			CommandBase(NeedsSync), instance(p_instance), method(p_method), args(std::forward<FwdArgs>(p_args)...) {}

		template <size_t... I>
		_FORCE_INLINE_ void _call(std::index_sequence<I...>) {
			(instance->*method)(std::get<I>(args)...);
		}
		void call() override { _call(std::index_sequence_for<Args...> {}); }
	};

	template <typename T, typename M, typename R, typename... Args>
	struct CommandRet : public CommandBase {
		T *instance;
		M method;
		R *ret;
		std::tuple<Args...> args;

		template <typename... FwdArgs>
		CommandRet(T *p_instance, M p_method, R *p_ret, FwdArgs &&...p_args) :
			CommandBase(true), instance(p_instance), method(p_method), ret(p_ret), args(std::forward<FwdArgs>(p_args)...) {}

		template <size_t... I>
		_FORCE_INLINE_ void _call(std::index_sequence<I...>) {
			*ret = (instance->*method)(std::get<I>(args)...);
		}
		void call() override { _call(std::index_sequence_for<Args...> {}); }
	};

private:
	template <typename T, typename M, bool NeedsSync, typename List>
	struct CommandFor;
	template <typename T, typename M, bool NeedsSync, typename... Args>
	struct CommandFor<T, M, NeedsSync, command_queue_detail::TypeList<Args...>> {
		using Type = Command<T, M, NeedsSync, Args...>;
	};
	template <typename T, typename M, typename R, typename List>
	struct CommandRetFor;
	template <typename T, typename M, typename R, typename... Args>
	struct CommandRetFor<T, M, R, command_queue_detail::TypeList<Args...>> {
		using Type = CommandRet<T, M, R, Args...>;
	};

	static constexpr uint64_t _record_size(size_t p_size) { return (p_size + 7) & ~uint64_t(7); }

	BinaryMutex mutex;
	LocalVector<uint8_t> command_mem;
	ConditionVariable sync_cond_var;
	uint32_t sync_head = 0;
	uint32_t sync_tail = 0;
	uint32_t sync_awaiters = 0;
	int64_t pump_task_id = -1;
	uint64_t flush_read_ptr = 0;
	std::atomic<bool> pending { false };

	// Constructs a command of type CMD at the end of command_mem; mutex held.
	template <typename CMD, typename... CtorArgs>
	void _create_command(CtorArgs &&...p_args) {
		static_assert(sizeof(CMD) <= MAX_COMMAND_SIZE, "Command too large for the flush buffer.");
		static_assert(alignof(CMD) <= 8, "Commands start at multiples of 8 bytes.");
		constexpr uint64_t size = _record_size(sizeof(CMD));
		const uint32_t old = command_mem.size();
		const uint64_t needed = uint64_t(old) + 8 + size;
		CRASH_COND_MSG(needed > UINT32_MAX || command_mem.resize(uint32_t(needed)) != OK, "Out of memory");
		uint8_t *at = command_mem.ptr() + old;
		memcpy(at, &size, sizeof(uint64_t));
		memnew_placement(at + 8, CMD(std::forward<CtorArgs>(p_args)...));
		pending.store(true);
		_notify_pump();
	}

	// The consumer task learns of new work through the worker pool.
	void _notify_pump();

	void _wait_for_sync(MutexLock<BinaryMutex> &p_lock);
	void _reset_sync_counters();
	void _flush();
	void _no_op() {}

public:
	// Records the call and returns at once.
	template <typename T, typename M, typename... Args>
	void push(T *p_instance, M p_method, Args &&...p_args) {
		using CMD = typename CommandFor<T, M, false, typename command_queue_detail::MethodTraits<M>::Stored>::Type;
		MutexLock lock(mutex);
		_create_command<CMD>(p_instance, p_method, std::forward<Args>(p_args)...);
	}

	// Records the call and returns after it has run.
	template <typename T, typename M, typename... Args>
	void push_and_sync(T *p_instance, M p_method, Args... p_args) {
		using CMD = typename CommandFor<T, M, true, typename command_queue_detail::MethodTraits<M>::Stored>::Type;
		MutexLock lock(mutex);
		_create_command<CMD>(p_instance, p_method, std::move(p_args)...);
		_wait_for_sync(lock);
	}

	// Records the call and returns after it has run; its result is then in
	// *r_ret, assigned on the consumer thread before this thread woke.
	template <typename T, typename M, typename R, typename... Args>
	void push_and_ret(T *p_instance, M p_method, R *r_ret, Args... p_args) {
		using CMD = typename CommandRetFor<T, M, R, typename command_queue_detail::MethodTraits<M>::Stored>::Type;
		MutexLock lock(mutex);
		_create_command<CMD>(p_instance, p_method, r_ret, std::move(p_args)...);
		_wait_for_sync(lock);
	}

	// Returns when every command recorded before it has run.
	void sync() { push_and_sync(this, &CommandQueueMT::_no_op); }

	void flush_all() { _flush(); }
	// One atomic load when idle.
	_FORCE_INLINE_ void flush_if_pending() {
		if (unlikely(pending.load())) {
			_flush();
		}
	}

	void set_pump_task_id(int64_t p_task_id);

	CommandQueueMT();
	~CommandQueueMT();

	CommandQueueMT(const CommandQueueMT &) = delete;
	CommandQueueMT &operator=(const CommandQueueMT &) = delete;
};
