#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

constexpr real_t OCTILE_FACTOR = 0.41421357f; // sqrt(2) - 1

// |b - a| per axis as floats; the difference is taken in 64 bits so that ids
// far apart cannot overflow.
_FORCE_INLINE_ void _axis_distances(const Vector2i &p_a, const Vector2i &p_b, real_t &r_dx, real_t &r_dy) {
	r_dx = real_t(std::llabs(int64_t(p_b.x) - int64_t(p_a.x)));
	r_dy = real_t(std::llabs(int64_t(p_b.y) - int64_t(p_a.y)));
}

String _out_of_bounds_message(const char *p_what, const Vector2i &p_id, const Rect2i &p_region) {
	return String(p_what) + " Point " + String(p_id) + " out of bounds " + String(p_region) + ".";
}

String _weight_message(const char *p_what, real_t p_weight) {
	return String(p_what) + String::num(p_weight, 6).pad_decimals(6) + ".";
}

// An array typed to T's Variant type, for the script-facing results. The
// name also keeps the refusal texts exact.
template <typename T>
struct TypedArray : public Array {
	TypedArray() { set_typed(BindTraits<T>::VARIANT_TYPE, StringName(), Variant()); }
};

constexpr const char *NOT_INITIALIZED = "Grid is not initialized. Call the update method.";

std::atomic<bool> size_deprecation_warned { false };

} // namespace

real_t AStarGrid2D::euclidean_heuristic(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	_axis_distances(p_from, p_to, dx, dy);
	return real_t(std::sqrt(dx * dx + dy * dy));
}

real_t AStarGrid2D::manhattan_heuristic(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	_axis_distances(p_from, p_to, dx, dy);
	return dx + dy;
}

real_t AStarGrid2D::octile_heuristic(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	_axis_distances(p_from, p_to, dx, dy);
	return dy > dx ? OCTILE_FACTOR * dx + dy : OCTILE_FACTOR * dy + dx;
}

real_t AStarGrid2D::chebyshev_heuristic(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	_axis_distances(p_from, p_to, dx, dy);
	return MAX(dx, dy);
}

namespace {
using HeuristicFunc = real_t (*)(const Vector2i &, const Vector2i &);
const HeuristicFunc HEURISTICS[AStarGrid2D::HEURISTIC_MAX] = {
	AStarGrid2D::euclidean_heuristic,
	AStarGrid2D::manhattan_heuristic,
	AStarGrid2D::octile_heuristic,
	AStarGrid2D::chebyshev_heuristic,
};
} // namespace

// --- Settings ------------------------------------------------------------------

bool AStarGrid2D::_region_fits(const Rect2i &p_region) {
	const int64_t end_x = int64_t(p_region.position.x) + p_region.size.x;
	const int64_t end_y = int64_t(p_region.position.y) + p_region.size.y;
	// The border ring reaches one cell past the far corner.
	if (end_x >= INT32_MAX || end_y >= INT32_MAX || p_region.position.x == INT32_MIN || p_region.position.y == INT32_MIN) {
		return false;
	}
	const uint64_t flags = uint64_t(p_region.size.x + int64_t(2)) * uint64_t(p_region.size.y + int64_t(2));
	return flags <= UINT32_MAX;
}

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	ERR_FAIL_COND_MSG(!_region_fits(p_region), "Region " + String(p_region) + " is too large: its cells can't be indexed.");
	if (p_region != region) {
		region = p_region;
		dirty = true;
	}
}

Rect2i AStarGrid2D::get_region() const {
	return region;
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
	if (!size_deprecation_warned.exchange(true)) {
		WARN_DEPRECATED_MSG(R"(The "size" property is deprecated, use "region" instead.)");
	}
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	ERR_FAIL_COND_MSG(!_region_fits(Rect2i(region.position, p_size)), "Size " + String(p_size) + " is too large: its cells can't be indexed.");
	if (p_size != region.size) {
		region.size = p_size;
		dirty = true;
	}
}

Vector2i AStarGrid2D::get_size() const {
	return region.size;
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_offset() const {
	return offset;
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_cell_size() const {
	return cell_size;
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

AStarGrid2D::CellShape AStarGrid2D::get_cell_shape() const {
	return cell_shape;
}

bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	return region.has_point(Vector2i(p_x, p_y));
}

bool AStarGrid2D::is_in_boundsv(const Vector2i &p_id) const {
	return region.has_point(p_id);
}

bool AStarGrid2D::is_dirty() const {
	return dirty;
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}
	point_rows = LocalVector<LocalVector<GridPoint>>();
	solid_flags.clear();

	const int32_t end_x = region.position.x + region.size.x;
	const int32_t end_y = region.position.y + region.size.y;
	const real_t half_x = cell_size.x * real_t(0.5);
	const real_t half_y = cell_size.y * real_t(0.5);

	solid_flags.reserve(uint32_t(region.size.x + 2) * uint32_t(region.size.y + 2));
	for (int32_t x = region.position.x - 1; x <= end_x; x++) {
		solid_flags.push_back(1);
	}
	point_rows.reserve(uint32_t(region.size.y));
	for (int32_t y = region.position.y; y < end_y; y++) {
		LocalVector<GridPoint> line;
		line.reserve(uint32_t(region.size.x));
		solid_flags.push_back(1);
		for (int32_t x = region.position.x; x < end_x; x++) {
			Vector2 v = offset;
			switch (cell_shape) {
				case CELL_SHAPE_ISOMETRIC_RIGHT:
					v.x += (real_t(x + y) * half_x) + half_x;
					v.y += (real_t(y - x) * half_y) + half_y;
					break;
				case CELL_SHAPE_ISOMETRIC_DOWN:
					v.x += (real_t(x - y) * half_x) + half_x;
					v.y += (real_t(x + y) * half_y) + half_y;
					break;
				case CELL_SHAPE_SQUARE:
				case CELL_SHAPE_MAX:
					v.x += real_t(x) * cell_size.x;
					v.y += real_t(y) * cell_size.y;
					break;
			}
			GridPoint p;
			p.id = Vector2i(x, y);
			p.position = v;
			line.push_back(p);
			solid_flags.push_back(0);
		}
		solid_flags.push_back(1);
		point_rows.push_back(std::move(line));
	}
	for (int32_t x = region.position.x - 1; x <= end_x; x++) {
		solid_flags.push_back(1);
	}
	built_position = region.position;
	built_size = region.size;
	search_end = nullptr;
	closest_point = nullptr;
	dirty = false;
}

void AStarGrid2D::set_jumping_enabled(bool p_enabled) {
	jumping_enabled = p_enabled;
}

bool AStarGrid2D::is_jumping_enabled() const {
	return jumping_enabled;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

AStarGrid2D::DiagonalMode AStarGrid2D::get_diagonal_mode() const {
	return diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_compute_heuristic() const {
	return default_compute_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_estimate_heuristic() const {
	return default_estimate_heuristic;
}

// --- Cells ---------------------------------------------------------------------

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), _out_of_bounds_message("Can't set if point is disabled.", p_id, region));
	solid_flags[_flag_index(p_id.x, p_id.y)] = p_solid ? 1 : 0;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, _out_of_bounds_message("Can't get if point is disabled.", p_id, region));
	return solid_flags[_flag_index(p_id.x, p_id.y)] != 0;
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), _out_of_bounds_message("Can't set point's weight scale.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, _weight_message("Can't set point's weight scale less than 0.0: ", p_weight_scale));
	// A NaN weight passes the test above and would poison every cost.
	ERR_FAIL_COND_MSG(std::isnan(p_weight_scale), "Can't set point's weight scale to NaN.");
	_get_point_unchecked(p_id)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, _out_of_bounds_message("Can't get point's weight scale.", p_id, region));
	return point_rows[uint32_t(p_id.y - built_position.y)][uint32_t(p_id.x - built_position.x)].weight_scale;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED);
	const Rect2i safe_region = p_region.intersection(region);
	const int32_t from_x = safe_region.position.x;
	const int32_t from_y = safe_region.position.y;
	const int32_t end_x = safe_region.position.x + safe_region.size.x;
	const int32_t end_y = safe_region.position.y + safe_region.size.y;
	for (int32_t y = from_y; y < end_y; y++) {
		for (int32_t x = from_x; x < end_x; x++) {
			solid_flags[_flag_index(x, y)] = p_solid ? 1 : 0;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, _weight_message("Can't set point's weight scale less than 0.0: ", p_weight_scale));
	ERR_FAIL_COND_MSG(std::isnan(p_weight_scale), "Can't set point's weight scale to NaN.");
	const Rect2i safe_region = p_region.intersection(region);
	const int32_t end_x = safe_region.position.x + safe_region.size.x;
	const int32_t end_y = safe_region.position.y + safe_region.size.y;
	for (int32_t y = safe_region.position.y; y < end_y; y++) {
		for (int32_t x = safe_region.position.x; x < end_x; x++) {
			_get_point(x, y)->weight_scale = p_weight_scale;
		}
	}
}

void AStarGrid2D::clear() {
	point_rows = LocalVector<LocalVector<GridPoint>>();
	search_end = nullptr;
	closest_point = nullptr;
	region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), _out_of_bounds_message("Can't get point's position.", p_id, region));
	return point_rows[uint32_t(p_id.y - built_position.y)][uint32_t(p_id.x - built_position.x)].position;
}

Array AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), NOT_INITIALIZED);
	const Rect2i inter_region = region.intersection(p_region);
	const int32_t end_x = inter_region.position.x + inter_region.size.x;
	const int32_t end_y = inter_region.position.y + inter_region.size.y;
	TypedArray<Dictionary> data;
	for (int32_t y = inter_region.position.y; y < end_y; y++) {
		for (int32_t x = inter_region.position.x; x < end_x; x++) {
			const GridPoint &p = point_rows[uint32_t(y - built_position.y)][uint32_t(x - built_position.x)];
			Dictionary dict;
			dict.set("id", p.id);
			dict.set("position", p.position);
			dict.set("solid", solid_flags[_flag_index(x, y)] != 0);
			dict.set("weight_scale", p.weight_scale);
			data.push_back(dict);
		}
	}
	return data;
}

// --- Search --------------------------------------------------------------------

real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const {
	real_t scripted = 0;
	if (_vxvirtual__estimate_cost_call(p_from_id, p_end_id, scripted)) {
		return scripted;
	}
	return HEURISTICS[default_estimate_heuristic](p_from_id, p_end_id);
}

real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const {
	real_t scripted = 0;
	if (_vxvirtual__compute_cost_call(p_from_id, p_to_id, scripted)) {
		return scripted;
	}
	return HEURISTICS[default_compute_heuristic](p_from_id, p_to_id);
}

AStarGrid2D::GridPoint *AStarGrid2D::scan_line(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_inclusive) {
	// The border ring stops every scan: it reads as closed.
	int32_t ox = p_inclusive ? p_x + p_dx : p_x;
	int32_t oy = p_inclusive ? p_y + p_dy : p_y;
	int32_t lx = p_x - p_dy;
	int32_t ly = p_y - p_dx;
	int32_t rx = p_x + p_dy;
	int32_t ry = p_y + p_dx;
	while (true) {
		if (!_cell_is_open(ox, oy)) {
			return nullptr;
		}
		GridPoint *o = _get_point(ox, oy);
		if (o == search_end) {
			return o;
		}
		const bool l_prev = _cell_is_open(lx, ly);
		const bool r_prev = _cell_is_open(rx, ry);
		lx += p_dx;
		ly += p_dy;
		rx += p_dx;
		ry += p_dy;
		const bool l = _cell_is_open(lx, ly);
		const bool r = _cell_is_open(rx, ry);
		if ((l && !l_prev) || (r && !r_prev)) {
			return o;
		}
		ox += p_dx;
		oy += p_dy;
	}
}

AStarGrid2D::GridPoint *AStarGrid2D::jump_from(GridPoint *p_from, GridPoint *p_to) {
	const int32_t fx = p_from->id.x;
	const int32_t fy = p_from->id.y;
	int32_t x = p_to->id.x;
	int32_t y = p_to->id.y;
	const int32_t dx = x - fx;
	const int32_t dy = y - fy;

	if (diagonal_mode == DIAGONAL_MODE_ALWAYS || diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE) {
		if (dx == 0 || dy == 0) {
			return scan_line(x, y, dx, dy, false);
		}
		while (true) {
			if (!_cell_is_open(x, y)) {
				return nullptr;
			}
			if (diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && !_cell_is_open(x, y - dy) && !_cell_is_open(x - dx, y)) {
				return nullptr;
			}
			GridPoint *c = _get_point(x, y);
			if (c == search_end) {
				return c;
			}
			if ((_cell_is_open(x - dx, y + dy) && !_cell_is_open(x - dx, y)) || (_cell_is_open(x + dx, y - dy) && !_cell_is_open(x, y - dy))) {
				return c;
			}
			if (scan_line(x + dx, y, dx, 0, false) || scan_line(x, y + dy, 0, dy, false)) {
				return c;
			}
			x += dx;
			y += dy;
		}
	} else if (diagonal_mode == DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES) {
		if (dx == 0 || dy == 0) {
			return scan_line(fx, fy, dx, dy, true);
		}
		while (true) {
			if (!_cell_is_open(x, y) || !_cell_is_open(x, y - dy) || !_cell_is_open(x - dx, y)) {
				return nullptr;
			}
			GridPoint *c = _get_point(x, y);
			if (c == search_end) {
				return c;
			}
			if ((_cell_is_open(x + dx, y + dy) && !_cell_is_open(x, y + dy)) || !_cell_is_open(x + dx, y)) {
				return c;
			}
			if (scan_line(x, y, dx, 0, false) || scan_line(x, y, 0, dy, false)) {
				return c;
			}
			x += dx;
			y += dy;
		}
	} else { // DIAGONAL_MODE_NEVER: only orthogonal steps.
		if (dy == 0) {
			return scan_line(fx, fy, dx, 0, true);
		}
		while (true) {
			if (!_cell_is_open(x, y)) {
				return nullptr;
			}
			GridPoint *c = _get_point(x, y);
			if (c == search_end) {
				return c;
			}
			if ((_cell_is_open(x - 1, y) && !_cell_is_open(x - 1, y - dy)) || (_cell_is_open(x + 1, y) && !_cell_is_open(x + 1, y - dy))) {
				return c;
			}
			if (scan_line(x, y, 1, 0, true) || scan_line(x, y, -1, 0, true)) {
				return c;
			}
			y += dy;
		}
	}
}

void AStarGrid2D::collect_neighbors(GridPoint *p_point, LocalVector<GridPoint *> &r_nbors) {
	const int32_t x = p_point->id.x;
	const int32_t y = p_point->id.y;
	const int32_t end_x = built_position.x + built_size.x;
	const int32_t end_y = built_position.y + built_size.y;

	const bool has_left = x - 1 >= built_position.x;
	const bool has_right = x + 1 < end_x;
	const bool has_top = y - 1 >= built_position.y;
	const bool has_bottom = y + 1 < end_y;

	bool ts0 = false, ts1 = false, ts2 = false, ts3 = false;
	bool td0 = false, td1 = false, td2 = false, td3 = false;

	// Orthogonal: top, right, bottom, left.
	if (has_top && _cell_is_open(x, y - 1)) {
		r_nbors.push_back(_get_point(x, y - 1));
		ts0 = true;
	}
	if (has_right && _cell_is_open(x + 1, y)) {
		r_nbors.push_back(_get_point(x + 1, y));
		ts1 = true;
	}
	if (has_bottom && _cell_is_open(x, y + 1)) {
		r_nbors.push_back(_get_point(x, y + 1));
		ts2 = true;
	}
	if (has_left && _cell_is_open(x - 1, y)) {
		r_nbors.push_back(_get_point(x - 1, y));
		ts3 = true;
	}

	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
			td0 = td1 = td2 = td3 = true;
			break;
		case DIAGONAL_MODE_NEVER:
			return;
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
			td0 = ts3 || ts0;
			td1 = ts0 || ts1;
			td2 = ts1 || ts2;
			td3 = ts2 || ts3;
			break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
			td0 = ts3 && ts0;
			td1 = ts0 && ts1;
			td2 = ts1 && ts2;
			td3 = ts2 && ts3;
			break;
		case DIAGONAL_MODE_MAX:
			break;
	}

	// Diagonal: top-left, top-right, bottom-right, bottom-left.
	if (td0 && has_top && has_left && _cell_is_open(x - 1, y - 1)) {
		r_nbors.push_back(_get_point(x - 1, y - 1));
	}
	if (td1 && has_top && has_right && _cell_is_open(x + 1, y - 1)) {
		r_nbors.push_back(_get_point(x + 1, y - 1));
	}
	if (td2 && has_bottom && has_right && _cell_is_open(x + 1, y + 1)) {
		r_nbors.push_back(_get_point(x + 1, y + 1));
	}
	if (td3 && has_bottom && has_left && _cell_is_open(x - 1, y + 1)) {
		r_nbors.push_back(_get_point(x - 1, y + 1));
	}
}

bool AStarGrid2D::run_search(GridPoint *p_begin_point, GridPoint *p_end_point, bool p_allow_partial_path) {
	closest_point = nullptr;
	search_pass++;

	if (!_cell_is_open(p_begin_point->id.x, p_begin_point->id.y)) {
		return false;
	}
	if (p_begin_point == p_end_point) {
		return true;
	}
	if (!_cell_is_open(p_end_point->id.x, p_end_point->id.y) && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;

	LocalVector<GridPoint *> open_list;
	open_list.reserve(2);
	const SortArray<GridPoint *, SortPoints> sorter;

	p_begin_point->g_cost = 0;
	p_begin_point->f_cost = _estimate_cost(p_begin_point->id, p_end_point->id);
	p_begin_point->reach_cost = 0;
	p_begin_point->remaining_estimate = _estimate_cost(p_begin_point->id, p_end_point->id);
	open_list.push_back(p_begin_point);
	search_end = p_end_point;

	LocalVector<GridPoint *> nbors;
	while (!open_list.is_empty()) {
		GridPoint *p = open_list[0];

		if (closest_point == nullptr || closest_point->remaining_estimate > p->remaining_estimate || (closest_point->remaining_estimate == p->remaining_estimate && closest_point->reach_cost > p->reach_cost)) {
			closest_point = p;
		}

		if (p == p_end_point) {
			found_route = true;
			break;
		}

		// Remove the best: the last point refills the hole left at the top.
		{
			const int64_t last = int64_t(open_list.size()) - 1;
			GridPoint *value = open_list[uint32_t(last)];
			open_list[uint32_t(last)] = open_list[0];
			sorter.adjust_heap(0, 0, last, value, open_list.ptr());
			open_list.remove_at(uint32_t(last));
		}
		p->closed_in_pass = search_pass;

		nbors.clear();
		collect_neighbors(p, nbors);
		for (uint32_t ni = 0; ni < nbors.size(); ni++) {
			GridPoint *e = nbors[ni];
			real_t weight_scale = 1.0;
			if (jumping_enabled) {
				// Jump points ignore the cells' weights.
				e = jump_from(p, e);
				if (!e || e->closed_in_pass == search_pass) {
					continue;
				}
			} else {
				if (!_cell_is_open(e->id.x, e->id.y) || e->closed_in_pass == search_pass) {
					continue;
				}
				weight_scale = e->weight_scale;
			}

			const real_t tentative_g_cost = p->g_cost + _compute_cost(p->id, e->id) * weight_scale;
			bool new_point = false;
			if (e->opened_in_pass != search_pass) {
				e->opened_in_pass = search_pass;
				open_list.push_back(e);
				new_point = true;
			} else if (tentative_g_cost >= e->g_cost) {
				continue;
			}

			e->came_from = p;
			e->g_cost = tentative_g_cost;
			e->reach_cost = tentative_g_cost;
			e->f_cost = e->g_cost + _estimate_cost(e->id, p_end_point->id);
			e->remaining_estimate = e->f_cost - e->g_cost;

			if (new_point) {
				sorter.push_heap(0, int64_t(open_list.size()) - 1, 0, e, open_list.ptr());
			} else {
				int64_t idx = 0;
				while (open_list[uint32_t(idx)] != e) {
					idx++;
				}
				sorter.push_heap(0, idx, 0, e, open_list.ptr());
			}
		}
	}

	return found_route;
}

template <typename T, typename F>
Vector<T> AStarGrid2D::_walk_path(GridPoint *p_begin, GridPoint *p_target, F p_value) const {
	int64_t count = 1;
	for (const GridPoint *p = p_target; p != p_begin; p = p->came_from) {
		count++;
	}
	Vector<T> path;
	path.resize(int(count));
	T *w = path.ptrw();
	int64_t idx = count - 1;
	for (const GridPoint *p = p_target; p != p_begin; p = p->came_from) {
		w[idx--] = p_value(p);
	}
	w[0] = p_value(p_begin);
	return path;
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), _out_of_bounds_message("Can't get point path.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), _out_of_bounds_message("Can't get point path.", p_to_id, region));

	GridPoint *a = _get_point_unchecked(p_from_id);
	GridPoint *b = _get_point_unchecked(p_to_id);
	GridPoint *end_point = b;
	if (!run_search(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<Vector2>();
		}
		end_point = closest_point;
	}
	return _walk_path<Vector2>(a, end_point, [](const GridPoint *p) { return p->position; });
}

Array AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Vector2i>(), NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), TypedArray<Vector2i>(), _out_of_bounds_message("Can't get id path.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), TypedArray<Vector2i>(), _out_of_bounds_message("Can't get id path.", p_to_id, region));

	GridPoint *a = _get_point_unchecked(p_from_id);
	GridPoint *b = _get_point_unchecked(p_to_id);
	GridPoint *end_point = b;
	if (!run_search(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return TypedArray<Vector2i>();
		}
		end_point = closest_point;
	}
	const Vector<Vector2i> ids = _walk_path<Vector2i>(a, end_point, [](const GridPoint *p) { return p->id; });
	TypedArray<Vector2i> path;
	path.resize(ids.size());
	for (int i = 0; i < ids.size(); i++) {
		path.set(i, ids[i]);
	}
	return path;
}

Vector<Vector2> AStarGrid2D::_get_point_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Array AStarGrid2D::_get_id_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

// --- Class ---------------------------------------------------------------------

void AStarGrid2D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "Heuristic", "HEURISTIC_EUCLIDEAN", HEURISTIC_EUCLIDEAN);
	ClassDB::bind_integer_constant(cls, "Heuristic", "HEURISTIC_MANHATTAN", HEURISTIC_MANHATTAN);
	ClassDB::bind_integer_constant(cls, "Heuristic", "HEURISTIC_OCTILE", HEURISTIC_OCTILE);
	ClassDB::bind_integer_constant(cls, "Heuristic", "HEURISTIC_CHEBYSHEV", HEURISTIC_CHEBYSHEV);
	ClassDB::bind_integer_constant(cls, "Heuristic", "HEURISTIC_MAX", HEURISTIC_MAX);
	ClassDB::bind_integer_constant(cls, "DiagonalMode", "DIAGONAL_MODE_ALWAYS", DIAGONAL_MODE_ALWAYS);
	ClassDB::bind_integer_constant(cls, "DiagonalMode", "DIAGONAL_MODE_NEVER", DIAGONAL_MODE_NEVER);
	ClassDB::bind_integer_constant(cls, "DiagonalMode", "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	ClassDB::bind_integer_constant(cls, "DiagonalMode", "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	ClassDB::bind_integer_constant(cls, "DiagonalMode", "DIAGONAL_MODE_MAX", DIAGONAL_MODE_MAX);
	ClassDB::bind_integer_constant(cls, "CellShape", "CELL_SHAPE_SQUARE", CELL_SHAPE_SQUARE);
	ClassDB::bind_integer_constant(cls, "CellShape", "CELL_SHAPE_ISOMETRIC_RIGHT", CELL_SHAPE_ISOMETRIC_RIGHT);
	ClassDB::bind_integer_constant(cls, "CellShape", "CELL_SHAPE_ISOMETRIC_DOWN", CELL_SHAPE_ISOMETRIC_DOWN);
	ClassDB::bind_integer_constant(cls, "CellShape", "CELL_SHAPE_MAX", CELL_SHAPE_MAX);

	ClassDB::bind_method(D_METHOD("set_region", "region"), &AStarGrid2D::set_region);
	ClassDB::bind_method(D_METHOD("get_region"), &AStarGrid2D::get_region);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &AStarGrid2D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &AStarGrid2D::get_size);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &AStarGrid2D::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &AStarGrid2D::get_offset);
	ClassDB::bind_method(D_METHOD("set_cell_size", "cell_size"), &AStarGrid2D::set_cell_size);
	ClassDB::bind_method(D_METHOD("get_cell_size"), &AStarGrid2D::get_cell_size);
	ClassDB::bind_method(D_METHOD("set_cell_shape", "cell_shape"), &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method(D_METHOD("get_cell_shape"), &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method(D_METHOD("is_in_bounds", "x", "y"), &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method(D_METHOD("is_in_boundsv", "id"), &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method(D_METHOD("is_dirty"), &AStarGrid2D::is_dirty);
	ClassDB::bind_method(D_METHOD("update"), &AStarGrid2D::update);
	ClassDB::bind_method(D_METHOD("set_jumping_enabled", "enabled"), &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method(D_METHOD("is_jumping_enabled"), &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method(D_METHOD("set_diagonal_mode", "mode"), &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method(D_METHOD("get_diagonal_mode"), &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method(D_METHOD("set_default_compute_heuristic", "heuristic"), &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_compute_heuristic"), &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("set_default_estimate_heuristic", "heuristic"), &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_estimate_heuristic"), &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("set_point_solid", "id", "solid"), &AStarGrid2D::set_point_solid, true);
	ClassDB::bind_method(D_METHOD("is_point_solid", "id"), &AStarGrid2D::is_point_solid);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("fill_solid_region", "region", "solid"), &AStarGrid2D::fill_solid_region, true);
	ClassDB::bind_method(D_METHOD("fill_weight_scale_region", "region", "weight_scale"), &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method(D_METHOD("clear"), &AStarGrid2D::clear);
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStarGrid2D::get_point_position);
	ClassDB::bind_method(D_METHOD("get_point_data_in_region", "region"), &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_id_path, false);

	VXVIRTUAL_BIND(_estimate_cost, "from_id", "end_id");
	VXVIRTUAL_BIND(_compute_cost, "from_id", "to_id");

	const char *heuristics = "Euclidean,Manhattan,Octile,Chebyshev";
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, heuristics), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, heuristics), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");
}

void AStarGrid2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStarGrid2D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStarGrid2D::_get_point_path_bind_compat);
}

AStarGrid2D::AStarGrid2D() = default;

AStarGrid2D::~AStarGrid2D() = default;
