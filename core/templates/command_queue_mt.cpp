#include "core/templates/command_queue_mt.h"

#include "core/object/worker_thread_pool.h"

#include <cstdio>

namespace {
// True while this thread runs a flush of any queue: a flush asked for from
// inside a running command returns at once.
thread_local bool flushing = false;
} // namespace

void CommandQueueMT::_notify_pump() {
	// Called with the queue's lock held; the pool never calls into a queue
	// while it holds its own lock. Without a pump task the owner flushes at
	// its own synchronisation points.
	if (pump_task_id != WorkerThreadPool::INVALID_TASK_ID) {
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		if (pool) {
			pool->notify_yield_over(pump_task_id);
		}
	}
}

void CommandQueueMT::_reset_sync_counters() {
	// Keeps the 32-bit counters from wrapping.
	if (sync_head == sync_tail && sync_awaiters == 0) {
		sync_head = 0;
		sync_tail = 0;
	}
}

void CommandQueueMT::_wait_for_sync(MutexLock<BinaryMutex> &p_lock) {
	sync_tail++;
	const uint32_t goal = sync_tail;
	sync_awaiters++;
	do {
		sync_cond_var.wait(p_lock);
	} while (sync_head < goal);
	sync_awaiters--;
	_reset_sync_counters();
}

void CommandQueueMT::_flush() {
	if (flushing) {
		return;
	}
	flushing = true;
	MutexLock lock(mutex);

	if (flush_read_ptr != 0) {
		// Another thread is flushing: wait until it has run everything
		// recorded so far.
		lock.temp_unlock();
		sync();
		flushing = false;
		lock.temp_relock();
		return;
	}

	alignas(std::max_align_t) uint8_t cmd_local_mem[MAX_COMMAND_SIZE];
	while (flush_read_ptr < command_mem.size()) {
		uint64_t size;
		memcpy(&size, command_mem.ptr() + flush_read_ptr, sizeof(uint64_t));
		flush_read_ptr += 8;
		// Other threads may grow and move command_mem while the lock is
		// released; the copy is the one that runs.
		memcpy(cmd_local_mem, command_mem.ptr() + flush_read_ptr, size);
		CommandBase *cmd = std::launder(reinterpret_cast<CommandBase *>(cmd_local_mem));

		lock.temp_unlock();
		cmd->call();
		lock.temp_relock();

		if (cmd->sync) {
			sync_head++;
			lock.temp_unlock();
			sync_cond_var.notify_all();
			lock.temp_relock();
		}
		cmd->~CommandBase();
		flush_read_ptr += size;
	}

	command_mem.clear();
	pending.store(false);
	flush_read_ptr = 0;
	_reset_sync_counters();
	flushing = false;
}

void CommandQueueMT::set_pump_task_id(int64_t p_task_id) {
	MutexLock lock(mutex);
	pump_task_id = p_task_id;
}

CommandQueueMT::CommandQueueMT() {
	command_mem.reserve(65536);
}

CommandQueueMT::~CommandQueueMT() {
	// Records still here were never run; their commands own argument copies
	// (strings, vectors, references) that must be released, not leaked.
	MutexLock lock(mutex);
	uint32_t dropped = 0;
	uint64_t at = flush_read_ptr;
	while (at < command_mem.size()) {
		uint64_t size;
		memcpy(&size, command_mem.ptr() + at, sizeof(uint64_t));
		at += 8;
		std::launder(reinterpret_cast<CommandBase *>(command_mem.ptr() + at))->~CommandBase();
		at += size;
		dropped++;
	}
	if (dropped) {
		char msg[128];
		snprintf(msg, sizeof(msg), "Command queue destroyed with %u commands that never ran; they were discarded.", dropped);
		ERR_PRINT(msg);
	}
}
