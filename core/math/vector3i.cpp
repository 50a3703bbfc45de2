#include "core/math/vector3i.h"

#include "core/math/vector3.h"
#include "core/string/ustring.h"

namespace {
int32_t snap_component(int32_t p_value, int32_t p_step) {
	return float_to_int<int32_t>(Math::snapped(p_value, p_step));
}
} // namespace

Vector3i Vector3i::clamp(const Vector3i &p_min, const Vector3i &p_max) const {
	return Vector3i(
			CLAMP(x, p_min.x, p_max.x),
			CLAMP(y, p_min.y, p_max.y),
			CLAMP(z, p_min.z, p_max.z));
}

Vector3i Vector3i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector3i(
			CLAMP(x, p_min, p_max),
			CLAMP(y, p_min, p_max),
			CLAMP(z, p_min, p_max));
}

Vector3i Vector3i::snapped(const Vector3i &p_step) const {
	return Vector3i(
			snap_component(x, p_step.x),
			snap_component(y, p_step.y),
			snap_component(z, p_step.z));
}

Vector3i Vector3i::snappedi(int32_t p_step) const {
	return Vector3i(
			snap_component(x, p_step),
			snap_component(y, p_step),
			snap_component(z, p_step));
}

Vector3i::operator Vector3() const {
	return Vector3(static_cast<real_t>(x), static_cast<real_t>(y), static_cast<real_t>(z));
}

Vector3i::operator String() const {
	return "(" + itos(x) + ", " + itos(y) + ", " + itos(z) + ")";
}
