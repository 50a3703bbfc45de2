#include "core/math/vector2i.h"

#include "core/math/vector2.h"
#include "core/string/ustring.h"

namespace {
int32_t snap_component(int32_t p_value, int32_t p_step) {
	return float_to_int<int32_t>(Math::snapped(p_value, p_step));
}
} // namespace

Vector2i Vector2i::clamp(const Vector2i &p_min, const Vector2i &p_max) const {
	return Vector2i(
			CLAMP(x, p_min.x, p_max.x),
			CLAMP(y, p_min.y, p_max.y));
}

Vector2i Vector2i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector2i(
			CLAMP(x, p_min, p_max),
			CLAMP(y, p_min, p_max));
}

Vector2i Vector2i::snapped(const Vector2i &p_step) const {
	return Vector2i(
			snap_component(x, p_step.x),
			snap_component(y, p_step.y));
}

Vector2i Vector2i::snappedi(int32_t p_step) const {
	return Vector2i(
			snap_component(x, p_step),
			snap_component(y, p_step));
}

Vector2i::operator Vector2() const {
	return Vector2(static_cast<real_t>(x), static_cast<real_t>(y));
}

Vector2i::operator String() const {
	return "(" + itos(x) + ", " + itos(y) + ")";
}
