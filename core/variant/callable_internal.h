// Argument pointer lists that the call paths assemble (callv, rpcp, the bind
// wrapper). Up to INLINE_COUNT pointers live in the object itself, on the
// caller's stack; longer lists take one block from the engine allocator, so a
// long argument list cannot exhaust the stack. Single-threaded, scoped use.
#pragma once

#include "core/os/memory.h"

class Variant;

class CallArgumentPointers {
	static constexpr int INLINE_COUNT = 16;

	const Variant *_inline[INLINE_COUNT];
	const Variant **_ptr = _inline;

public:
	// p_count <= 0 gives an empty list whose ptr() is still usable.
	explicit CallArgumentPointers(int p_count) {
		if (p_count > INLINE_COUNT) {
			_ptr = static_cast<const Variant **>(Memory::alloc_static(sizeof(const Variant *) * size_t(p_count)));
		}
	}
	~CallArgumentPointers() {
		if (_ptr != _inline) {
			Memory::free_static(_ptr);
		}
	}
	CallArgumentPointers(const CallArgumentPointers &) = delete;
	CallArgumentPointers &operator=(const CallArgumentPointers &) = delete;

	_FORCE_INLINE_ const Variant **ptr() { return _ptr; }
	_FORCE_INLINE_ const Variant *&operator[](int p_index) { return _ptr[p_index]; }
};
