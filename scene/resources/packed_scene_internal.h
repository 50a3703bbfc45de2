// Helpers shared by the packed scene sources.
#pragma once

#include "core/templates/vector.h"

namespace packed_scene_internal {

// Read-only range over a Vector, for range-based loops.
template <typename T>
struct ConstRange {
	const Vector<T> &v;
	const T *begin() const { return v.ptr(); }
	const T *end() const { return v.ptr() + v.size(); }
};

template <typename T>
ConstRange<T> each(const Vector<T> &p_vector) {
	return ConstRange<T>{ p_vector };
}

// A temporary would be gone before the loop reads it: name it first.
template <typename T>
ConstRange<T> each(const Vector<T> &&p_vector) = delete;

} // namespace packed_scene_internal
