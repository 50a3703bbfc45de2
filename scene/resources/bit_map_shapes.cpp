// BitMap's shape operations: outline tracing, mask growth, image conversion.
#include "scene/resources/bit_map.h"

#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

#include <cmath>

Rect2i BitMap::_clip_rect(const Rect2i &p_rect) const {
	// Rect2i::intersection reports a negative size and goes on.
	return Rect2i(0, 0, width, height).intersection(p_rect);
}

namespace {

bool rect_has_cell(const Rect2i &p_rect, int64_t p_x, int64_t p_y) {
	return p_x >= p_rect.position.x && p_x < int64_t(p_rect.position.x) + p_rect.size.x &&
			p_y >= p_rect.position.y && p_y < int64_t(p_rect.position.y) + p_rect.size.y;
}

// Distance of p_point from the line through p_a and p_b, in the precisions
// the simplification has always used (its results depend on them).
float line_distance(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	if (p_a.x == p_b.x) {
		return std::abs(float(p_point.x) - float(p_b.x));
	}
	if (p_a.y == p_b.y) {
		return std::abs(float(p_point.y) - float(p_b.y));
	}
	const float slope = (float(p_b.y) - float(p_a.y)) / (float(p_b.x) - float(p_a.x));
	const float intercept = float(p_a.y) - slope * float(p_a.x);
	const float product = slope * float(p_point.x);
	const float numerator = (product - float(p_point.y)) + intercept;
	const float slope_squared = slope * slope;
	return float(std::abs(double(numerator)) / std::sqrt(double(slope_squared) + 1.0));
}

// Keeps the end points of every span whose inner points all lie within
// p_epsilon of the span's chord, splitting at the farthest point otherwise
// (the left part ends just before it). Iterative: outlines can be long.
Vector<Vector2> simplify(const Vector<Vector2> &p_points, float p_epsilon) {
	struct Span {
		int first;
		int last; // inclusive
	};
	LocalVector<Span> pending;
	LocalVector<Vector2> kept;
	pending.push_back({ 0, int(p_points.size()) - 1 });
	const Vector2 *v = p_points.ptr();
	while (!pending.is_empty()) {
		const Span span = pending[pending.size() - 1];
		pending.resize(pending.size() - 1);
		const int count = span.last - span.first + 1;
		if (count < 3) {
			for (int k = span.first; k <= span.last; k++) {
				kept.push_back(v[k]);
			}
			continue;
		}
		float farthest = 0.0f;
		int split = 0;
		for (int k = span.first + 1; k < span.last; k++) {
			const float d = line_distance(v[k], v[span.first], v[span.last]);
			if (d > farthest) {
				farthest = d;
				split = k;
			}
		}
		if (farthest > p_epsilon) {
			// Right part last on the stack: the left one comes out first.
			pending.push_back({ split, span.last });
			pending.push_back({ span.first, split - 1 });
		} else {
			kept.push_back(v[span.first]);
			kept.push_back(v[span.last]);
		}
	}
	Vector<Vector2> result;
	result.resize(kept.size());
	for (uint32_t i = 0; i < kept.size(); i++) {
		result.write[i] = kept[i];
	}
	return result;
}

} // namespace

void BitMap::_fill_region(const Rect2i &p_rect, const Vector2i &p_start, BitMap &r_fill) const {
	// One record per step down: the cell to return to and the neighbour of
	// it that was entered, so the examination resumes after that neighbour.
	struct Step {
		Vector2i back;
		Vector2i entered;
	};
	LocalVector<Step> stack;
	Vector2i current = p_start;
	int next = 0; // neighbours in column order, then row order, 0..8
	while (true) {
		bool entered = false;
		for (; next < 9; next++) {
			const Vector2i n(current.x - 1 + next / 3, current.y - 1 + next % 3);
			if (!rect_has_cell(p_rect, n.x, n.y) || r_fill.get_bit(n.x, n.y) || !get_bit(n.x, n.y)) {
				continue;
			}
			r_fill.set_bit(n.x, n.y, true);
			stack.push_back({ current, n });
			current = n;
			next = 0;
			entered = true;
			break;
		}
		if (entered) {
			continue;
		}
		if (stack.is_empty()) {
			return;
		}
		const Step step = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		current = step.back;
		next = (step.entered.x - current.x + 1) * 3 + (step.entered.y - current.y + 1) + 1;
	}
}

Vector<Vector<Vector2>> BitMap::_march_square(const Rect2i &p_rect, const Vector2i &p_start) const {
	const auto cell = [&](int64_t p_x, int64_t p_y) {
		return rect_has_cell(p_rect, p_x, p_y) && get_bit(int(p_x), int(p_y));
	};
	const int64_t max_steps = 2 * (int64_t(width) * height + 1);

	int64_t cx = p_start.x;
	int64_t cy = p_start.y;
	int px = 0;
	int py = 0;
	Vector<Vector2> points;
	int point_count = 0; // logical length of points
	// Diagonal crossings visited once, newest last; a second visit closes
	// the loop walked since the first and drops the crossings inside it.
	struct Crossing {
		uint64_t corner;
		int point;
	};
	LocalVector<Crossing> crossings;
	HashMap<uint64_t, uint32_t> crossing_slot; // corner key -> index in crossings
	Vector<Vector<Vector2>> loops;
	loops.resize(1);
	int64_t steps = 0;

	while (true) {
		int sv = 0;
		sv |= cell(cx - 1, cy - 1) ? 1 : 0;
		sv |= cell(cx, cy - 1) ? 2 : 0;
		sv |= cell(cx - 1, cy) ? 4 : 0;
		sv |= cell(cx, cy) ? 8 : 0;
		ERR_FAIL_COND_V(sv == 0 || sv == 15, Vector<Vector<Vector2>>());

		int dx = 0;
		int dy = 0;
		switch (sv) {
			case 1:
			case 5:
			case 13:
				dy = -1;
				break;
			case 2:
			case 3:
			case 7:
				dx = 1;
				break;
			case 4:
			case 12:
			case 14:
				dx = -1;
				break;
			case 6:
				dx = py == -1 ? 1 : -1;
				break;
			case 9:
				if (px == 1) {
					dy = 1;
				} else {
					dy = -1;
				}
				break;
			default: // 8, 10, 11
				dy = 1;
				break;
		}

		if (sv == 6 || sv == 9) {
			const uint64_t corner = (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy);
			const uint32_t *slot = crossing_slot.getptr(corner);
			if (slot) {
				const int first = crossings[*slot].point;
				Vector<Vector2> loop;
				loop.resize(point_count - first - 1);
				for (int k = first + 1; k < point_count; k++) {
					loop.write[k - first - 1] = points[k];
				}
				loops.push_back(loop);
				point_count = first + 1;
				const uint32_t keep = *slot;
				while (crossings.size() > keep) {
					crossing_slot.erase(crossings[crossings.size() - 1].corner);
					crossings.resize(crossings.size() - 1);
				}
			} else {
				crossing_slot.insert(corner, crossings.size());
				crossings.push_back(Crossing{ corner, point_count - 1 });
			}
		}

		cx += dx;
		cy += dy;
		const Vector2 point(real_t(cx - p_rect.position.x), real_t(cy - p_rect.position.y));
		if (dx == px && dy == py && point_count > 0) {
			points.write[point_count - 1] = point;
		} else {
			if (point_count == points.size()) {
				points.push_back(point);
			} else {
				points.write[point_count] = point;
			}
			point_count++;
		}

		steps++;
		if (steps > max_steps) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"(int)count > 2 * (width * height + 1)\" is true. Returning: Vector<Vector<Vector2>>()");
			return Vector<Vector<Vector2>>();
		}
		if (cx == p_start.x && cy == p_start.y) {
			points.resize(point_count);
			loops.write[0] = points;
			return loops;
		}
		px = dx;
		py = dy;
	}
}

Vector<Vector2> BitMap::reduce(const Vector<Vector2> &p_points, const Rect2i &p_rect, float p_epsilon) {
	const int size = p_points.size();
	ERR_FAIL_COND_V(size < 3, Vector<Vector2>());
	if (size < 9) {
		return p_points;
	}
	const float epsilon = p_epsilon < 0.0f ? 0.0f : MIN(p_epsilon, float(MIN(p_rect.size.x, p_rect.size.y)) * 0.5f);
	Vector<Vector2> result = simplify(p_points, epsilon);
	const Vector2 first = result[0];
	const Vector2 last = result[result.size() - 1];
	// An outline that comes back to just below its start closes onto it.
	if (last.y > first.y && last.distance_to(first) < epsilon * 0.5f) {
		result.write[0].y = last.y;
		result.resize(result.size() - 1);
	}
	return result;
}

VXTypedArray<PackedVector2Array> BitMap::opaque_to_polygons(const Rect2i &p_rect, float p_epsilon) const {
	const Rect2i r = _clip_rect(p_rect);
	Ref<BitMap> fill;
	fill.instantiate();
	fill->create(get_size());

	Vector<Vector<Vector2>> polygons;
	for (int y = r.position.y; y < r.position.y + r.size.y; y++) {
		for (int x = r.position.x; x < r.position.x + r.size.x; x++) {
			if (fill->get_bit(x, y) || !get_bit(x, y)) {
				continue;
			}
			_fill_region(r, Vector2i(x, y), *fill.ptr());
			const Vector<Vector<Vector2>> loops = _march_square(r, Vector2i(x, y));
			for (int i = 0; i < loops.size(); i++) {
				const Vector<Vector2> reduced = reduce(loops[i], r, p_epsilon);
				if (reduced.size() < 3) {
					print_verbose("Invalid polygon, skipped");
					continue;
				}
				polygons.push_back(reduced);
			}
		}
	}

	Array result;
	result.set_typed(Variant::PACKED_VECTOR2_ARRAY, StringName(), Variant());
	result.resize(polygons.size());
	for (int i = 0; i < polygons.size(); i++) {
		result[i] = PackedVector2Array(polygons[i]);
	}
	return VXTypedArray<PackedVector2Array>(result);
}

void BitMap::_change_mask(int64_t p_pixels, const Rect2i &p_rect) {
	const bool target = p_pixels > 0;
	const int64_t radius = p_pixels < 0 ? -p_pixels : p_pixels;
	const float radius_squared = float(radius * radius);
	const Rect2i r = _clip_rect(p_rect);

	// Every test reads the cells as they were before the call.
	Ref<BitMap> snapshot;
	snapshot.instantiate();
	snapshot->create(get_size());
	snapshot->bits = bits;

	const auto justifies = [&](int64_t p_x, int64_t p_y, int64_t p_nx, int64_t p_ny) {
		const float d2 = Vector2(real_t(p_x), real_t(p_y)).distance_squared_to(Vector2(real_t(p_nx), real_t(p_ny)));
		if (float(double(d2) - 0.00001 * 0.00001) > radius_squared) {
			return false;
		}
		if (!rect_has_cell(p_rect, p_nx, p_ny)) {
			// Outside the rectangle counts as false: it erodes, never grows.
			return !target;
		}
		return snapshot->get_bit(int(p_nx), int(p_ny)) == target;
	};

	for (int y = r.position.y; y < r.position.y + r.size.y; y++) {
		for (int x = r.position.x; x < r.position.x + r.size.x; x++) {
			if (get_bit(x, y) == target) {
				continue;
			}
			int64_t y_from = y - radius;
			int64_t y_to = y + radius;
			int64_t x_from = x - radius;
			int64_t x_to = x + radius;
			// Growing ignores everything outside the rectangle. Shrinking is
			// justified by any cell of the disc outside it, and when the disc
			// holds one it also holds one in the ring just around the
			// rectangle (the centre lies inside): searching further out
			// changes nothing but the time a large radius takes.
			const int64_t margin = target ? 0 : 1;
			y_from = MAX(y_from, int64_t(p_rect.position.y) - margin);
			y_to = MIN(y_to, int64_t(p_rect.position.y) + p_rect.size.y - 1 + margin);
			x_from = MAX(x_from, int64_t(p_rect.position.x) - margin);
			x_to = MIN(x_to, int64_t(p_rect.position.x) + p_rect.size.x - 1 + margin);
			bool found = false;
			for (int64_t ny = y_from; ny <= y_to && !found; ny++) {
				for (int64_t nx = x_from; nx <= x_to; nx++) {
					if (justifies(x, y, nx, ny)) {
						found = true;
						break;
					}
				}
			}
			if (found) {
				set_bit(x, y, target);
			}
		}
	}
}

void BitMap::grow_mask(int p_pixels, const Rect2i &p_rect) {
	if (p_pixels != 0) {
		_change_mask(p_pixels, p_rect);
	}
}

void BitMap::erode_mask(int p_pixels, const Rect2i &p_rect) {
	if (p_pixels != 0) {
		_change_mask(-int64_t(p_pixels), p_rect);
	}
}

Ref<Image> BitMap::convert_to_image() const {
	Ref<Image> image = Image::create_empty(width, height, false, Image::FORMAT_L8);
	if (image.is_null() || image->is_empty()) {
		return image;
	}
	for (int x = 0; x < width; x++) {
		for (int y = 0; y < height; y++) {
			image->set_pixel(x, y, get_bit(x, y) ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1));
		}
	}
	return image;
}
