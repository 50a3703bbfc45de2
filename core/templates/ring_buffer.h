// RingBuffer: a single-producer, single-consumer circular buffer whose size is
// a power of two. One slot always stays empty, so at most size - 1 elements
// are held; empty when the read and write positions are equal.
//
// Threads: one thread writes (write moves only write_pos) while another reads
// (read and advance_read move only read_pos); each position is stored with
// release order after its elements are copied and loaded with acquire order by
// the other side. resize and clear need the owner's own lock if the other side
// may run. Transfers copy in at most two runs; positions wrap with a mask.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"

#include <algorithm>
#include <atomic>

template <typename T>
class RingBuffer {
	LocalVector<T> data;
	std::atomic<int32_t> read_pos { 0 };
	std::atomic<int32_t> write_pos { 0 };
	int32_t size_mask = 0;

	_FORCE_INLINE_ int32_t _size() const { return int32_t(data.size()); }

	static _FORCE_INLINE_ int32_t _space_left(int32_t p_read, int32_t p_write, int32_t p_size) {
		const int32_t left = p_read - p_write;
		if (left < 0) {
			return p_size + left - 1;
		}
		if (left == 0) {
			return p_size - 1;
		}
		return left - 1;
	}
	static _FORCE_INLINE_ int32_t _data_left(int32_t p_read, int32_t p_write, int32_t p_size) {
		return p_size - _space_left(p_read, p_write, p_size) - 1;
	}

public:
	int32_t space_left() const {
		return _space_left(read_pos.load(std::memory_order_acquire), write_pos.load(std::memory_order_acquire), _size());
	}
	int32_t data_left() const {
		return _data_left(read_pos.load(std::memory_order_acquire), write_pos.load(std::memory_order_acquire), _size());
	}

	// Copies in as many of p_size elements as fit; returns how many.
	int32_t write(const T *p_buf, int32_t p_size) {
		const int32_t size = _size();
		const int32_t wpos = write_pos.load(std::memory_order_relaxed);
		const int32_t to_write = MIN(p_size, _space_left(read_pos.load(std::memory_order_acquire), wpos, size));
		int32_t src = 0;
		int32_t pos = wpos;
		while (src < to_write) {
			const int32_t end = MIN(size, pos + (to_write - src));
			for (int32_t i = pos; i < end; i++) {
				data[uint32_t(i)] = p_buf[src++];
			}
			pos = 0;
		}
		if (to_write > 0) {
			write_pos.store((wpos + to_write) & size_mask, std::memory_order_release);
		}
		return MAX(to_write, 0);
	}

	// Copies out up to p_size held elements and consumes them; returns how many.
	int32_t read(T *p_buf, int32_t p_size) {
		const int32_t size = _size();
		const int32_t rpos = read_pos.load(std::memory_order_relaxed);
		const int32_t to_read = MIN(p_size, _data_left(rpos, write_pos.load(std::memory_order_acquire), size));
		int32_t dst = 0;
		int32_t pos = rpos;
		while (dst < to_read) {
			const int32_t end = MIN(size, pos + (to_read - dst));
			for (int32_t i = pos; i < end; i++) {
				p_buf[dst++] = data[uint32_t(i)];
			}
			pos = 0;
		}
		if (to_read > 0) {
			read_pos.store((rpos + to_read) & size_mask, std::memory_order_release);
		}
		return MAX(to_read, 0);
	}

	// Copies up to p_size held elements starting p_offset after the read
	// position, without consuming them; returns how many.
	int32_t copy(T *p_buf, int32_t p_offset, int32_t p_size) const {
		const int32_t size = _size();
		const int32_t rpos = read_pos.load(std::memory_order_relaxed);
		const int32_t left = _data_left(rpos, write_pos.load(std::memory_order_acquire), size) - p_offset;
		const int32_t to_read = MIN(p_size, left);
		if (p_offset < 0 || to_read <= 0) {
			return 0;
		}
		for (int32_t i = 0; i < to_read; i++) {
			p_buf[i] = data[uint32_t((rpos + p_offset + i) & size_mask)];
		}
		return to_read;
	}

	// Skips p_n held elements; callers pass at most data_left().
	void advance_read(int32_t p_n) {
		read_pos.store((read_pos.load(std::memory_order_relaxed) + p_n) & size_mask, std::memory_order_release);
	}

	void clear() {
		read_pos.store(0);
		write_pos.store(0);
	}

	// Sets the size to 2^p_power (0 ... 30) and keeps the held elements in
	// order. Shrinking below what is held is refused, nothing is lost.
	void resize(int32_t p_power) {
		ERR_FAIL_COND_MSG(p_power < 0 || p_power > 30, "Ring buffer size must be 2^0 ... 2^30.");
		const int32_t old_size = _size();
		const int32_t new_size = int32_t(1) << p_power;
		const int32_t mask = new_size - 1;
		int32_t rpos = read_pos.load();
		int32_t wpos = write_pos.load();

		if (new_size < old_size) {
			const int32_t held = _data_left(rpos, wpos, old_size);
			ERR_FAIL_COND_MSG(held > new_size - 1, "Ring buffer holds more elements than the new size can keep.");
			// Bring the held elements to the front, in order.
			if (rpos != 0) {
				std::rotate(data.ptr(), data.ptr() + rpos, data.ptr() + old_size);
			}
			data.resize(uint32_t(new_size));
			read_pos.store(0);
			write_pos.store(held);
			size_mask = mask;
			return;
		}

		data.resize(uint32_t(new_size));
		if (old_size < new_size && rpos > wpos) {
			// The held elements wrap around the old end: move the wrapped
			// head behind it.
			for (int32_t i = 0; i < wpos; i++) {
				data[uint32_t((old_size + i) & mask)] = data[uint32_t(i)];
			}
			wpos = (old_size + wpos) & mask;
		} else {
			rpos &= mask;
			wpos &= mask;
		}
		read_pos.store(rpos);
		write_pos.store(wpos);
		size_mask = mask;
	}

	uint32_t size() const { return data.size(); }

	RingBuffer(int32_t p_power = 0) { resize(p_power); }
};
