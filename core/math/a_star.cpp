#include "core/math/a_star.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"

#include <cmath>
#include <limits>

namespace {

String _id_message(const char *p_what, int64_t p_id) {
	return String(p_what) + String::num_int64(p_id) + " doesn't exist.";
}

String _weight_message(const char *p_what, real_t p_weight) {
	return String(p_what) + String::num(p_weight, 6).pad_decimals(6) + ".";
}

} // namespace

uint32_t AStar3D::SegmentKeyHasher::hash(const SegmentKey &p_key) {
	uint32_t h = hash_murmur3_word(uint32_t(uint64_t(p_key.first)), HASH_MURMUR3_DEFAULT_SEED);
	h = hash_murmur3_word(uint32_t(uint64_t(p_key.first) >> 32), h);
	h = hash_murmur3_word(uint32_t(uint64_t(p_key.second)), h);
	h = hash_murmur3_word(uint32_t(uint64_t(p_key.second) >> 32), h);
	return hash_murmur3_finalize(h);
}

AStar3D::SegmentKey AStar3D::_segment_of(int64_t p_from, int64_t p_to, uint8_t *r_direction) {
	SegmentKey key;
	if (p_from < p_to) {
		key.first = p_from;
		key.second = p_to;
		if (r_direction) {
			*r_direction = DIRECTION_FORWARD;
		}
	} else {
		key.first = p_to;
		key.second = p_from;
		if (r_direction) {
			*r_direction = DIRECTION_BACKWARD;
		}
	}
	return key;
}

// --- Graph ---------------------------------------------------------------------

int64_t AStar3D::get_available_point_id() const {
	if (!points.has(free_id_hint)) {
		return free_id_hint;
	}
	// Ids are never negative: counting wraps from the largest id to 0. There
	// are fewer points than ids, so the walk ends.
	int64_t cur_new_id = free_id_hint;
	do {
		cur_new_id = cur_new_id == INT64_MAX ? 0 : cur_new_id + 1;
	} while (points.has(cur_new_id));
	free_id_hint = cur_new_id;
	return cur_new_id;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, "Can't add a point with negative id: " + String::num_int64(p_id) + ".");
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, _weight_message("Can't add a point with weight scale less than 0.0: ", p_weight_scale));
	// A NaN weight passes the test above and would poison every cost.
	ERR_FAIL_COND_MSG(std::isnan(p_weight_scale), "Can't add a point with weight scale NaN.");

	Point **point_entry = points.getptr(p_id);
	if (!point_entry) {
		Point *pt = memnew(Point);
		pt->id = p_id;
		pt->position = p_pos;
		pt->weight_scale = p_weight_scale;
		pt->enabled = true;
		points.insert(p_id, pt);
	} else {
		Point *found_pt = *point_entry;
		found_pt->position = p_pos;
		found_pt->weight_scale = p_weight_scale;
	}
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, Vector3(), _id_message("Can't get point's position. Point with id: ", p_id));
	return (*point_entry)->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_pos) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, _id_message("Can't set point's position. Point with id: ", p_id));
	(*point_entry)->position = p_pos;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, 0, _id_message("Can't get point's weight scale. Point with id: ", p_id));
	return (*point_entry)->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, _id_message("Can't set point's weight scale. Point with id: ", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, _weight_message("Can't set point's weight scale less than 0.0: ", p_weight_scale));
	ERR_FAIL_COND_MSG(std::isnan(p_weight_scale), "Can't set point's weight scale to NaN.");
	(*point_entry)->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, _id_message("Can't remove point. Point with id: ", p_id));
	Point *p = *point_entry;

	for (const KeyValuePair<int64_t, Point *> &kv : p->neighbors) {
		segments.erase(_segment_of(p_id, kv.key));
		kv.value->neighbors.erase(p->id);
		kv.value->inbound_neighbors.erase(p->id);
	}
	for (const KeyValuePair<int64_t, Point *> &kv : p->inbound_neighbors) {
		segments.erase(_segment_of(p_id, kv.key));
		kv.value->neighbors.erase(p->id);
		kv.value->inbound_neighbors.erase(p->id);
	}

	if (closest_reached == p) {
		closest_reached = nullptr;
	}
	memdelete(p);
	points.erase(p_id);
	free_id_hint = p_id;
}

bool AStar3D::has_point(int64_t p_id) const {
	return points.has(p_id);
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, Vector<int64_t>(), _id_message("Can't get point's connections. Point with id: ", p_id));
	Vector<int64_t> point_list;
	for (const KeyValuePair<int64_t, Point *> &kv : (*p_entry)->neighbors) {
		point_list.push_back(kv.key);
	}
	return point_list;
}

Vector<int64_t> AStar3D::get_point_ids() {
	Vector<int64_t> point_list;
	for (const KeyValuePair<int64_t, Point *> &kv : points) {
		point_list.push_back(kv.key);
	}
	return point_list;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p_entry, _id_message("Can't set if point is disabled. Point with id: ", p_id));
	(*p_entry)->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *const *p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, false, _id_message("Can't get if point is disabled. Point with id: ", p_id));
	return !(*p_entry)->enabled;
}

void AStar3D::set_neighbor_filter_enabled(bool p_enabled) {
	neighbor_filter_enabled = p_enabled;
}

bool AStar3D::is_neighbor_filter_enabled() const {
	return neighbor_filter_enabled;
}

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, "Can't connect point with id: " + String::num_int64(p_id) + " to itself.");

	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, _id_message("Can't connect points. Point with id: ", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, _id_message("Can't connect points. Point with id: ", p_with_id));
	Point *a = *a_entry;
	Point *b = *b_entry;

	a->neighbors.insert(b->id, b);

	uint8_t direction = DIRECTION_BIDIRECTIONAL;
	SegmentKey key;
	if (p_bidirectional) {
		b->neighbors.insert(a->id, a);
		key = _segment_of(p_id, p_with_id);
	} else {
		b->inbound_neighbors.insert(a->id, a);
		key = _segment_of(p_id, p_with_id, &direction);
	}

	const uint8_t *existing = segments.getptr(key);
	if (existing) {
		direction |= *existing;
		if (direction == DIRECTION_BIDIRECTIONAL) {
			a->inbound_neighbors.erase(b->id);
			b->inbound_neighbors.erase(a->id);
		}
		segments.erase(key);
	}
	// Erased and inserted again: the segment moves to the end of the order.
	segments.insert(key, direction);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, _id_message("Can't disconnect points. Point with id: ", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, _id_message("Can't disconnect points. Point with id: ", p_with_id));
	Point *a = *a_entry;
	Point *b = *b_entry;

	uint8_t remove_direction = DIRECTION_BIDIRECTIONAL;
	const SegmentKey key = p_bidirectional ? _segment_of(p_id, p_with_id) : _segment_of(p_id, p_with_id, &remove_direction);
	const uint8_t *existing = segments.getptr(key);
	if (!existing) {
		return;
	}
	const uint8_t old_direction = *existing;
	const uint8_t remaining = old_direction & uint8_t(~remove_direction);

	a->neighbors.erase(b->id);
	if (p_bidirectional) {
		b->neighbors.erase(a->id);
		if (old_direction != DIRECTION_BIDIRECTIONAL) {
			a->inbound_neighbors.erase(b->id);
			b->inbound_neighbors.erase(a->id);
		}
		segments.erase(key);
	} else if (remaining == DIRECTION_NONE) {
		b->inbound_neighbors.erase(a->id);
		segments.erase(key);
	} else {
		a->inbound_neighbors.insert(b->id, b);
		segments.erase(key);
		segments.insert(key, remaining);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	uint8_t direction = DIRECTION_NONE;
	const SegmentKey key = _segment_of(p_id, p_with_id, &direction);
	const uint8_t *existing = segments.getptr(key);
	if (!existing) {
		return false;
	}
	return p_bidirectional || (*existing & direction) == direction;
}

int64_t AStar3D::get_point_count() const {
	return points.size();
}

int64_t AStar3D::get_point_capacity() const {
	return points.get_capacity();
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, "New capacity must be greater than 0, new was: " + String::num_int64(p_num_nodes) + ".");
	// Counts beyond 32 bits are not cut to their low bits: the table refuses
	// them as too large.
	points.reserve(uint32_t(MIN(p_num_nodes, int64_t(UINT32_MAX))));
}

void AStar3D::clear() {
	free_id_hint = 0;
	for (const KeyValuePair<int64_t, Point *> &kv : points) {
		memdelete(kv.value);
	}
	segments.clear();
	points.clear();
	closest_reached = nullptr;
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	// Any finite distance qualifies, however far; equal distances give the
	// smaller id. A NaN distance never wins.
	int64_t closest_id = -1;
	real_t closest_dist = std::numeric_limits<real_t>::infinity();
	bool found = false;
	for (const KeyValuePair<int64_t, Point *> &kv : points) {
		if (!p_include_disabled && !kv.value->enabled) {
			continue;
		}
		const Vector3 d = kv.value->position - p_point;
		const real_t d2 = (d.x * d.x + d.y * d.y) + d.z * d.z;
		if (std::isnan(d2)) {
			continue;
		}
		if (!found || d2 < closest_dist || (d2 == closest_dist && kv.key < closest_id)) {
			closest_dist = d2;
			closest_id = kv.key;
			found = true;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	real_t closest_dist = std::numeric_limits<real_t>::infinity();
	bool found = false;
	Vector3 closest_point;

	for (const KeyValuePair<SegmentKey, uint8_t> &kv : segments) {
		Point *const *from_entry = points.getptr(kv.key.first);
		Point *const *to_entry = points.getptr(kv.key.second);
		if (!from_entry || !to_entry) {
			continue;
		}
		const Point *from_point = *from_entry;
		const Point *to_point = *to_entry;
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}

		const Vector3 a = from_point->position;
		const Vector3 e = to_point->position - a;
		const real_t l = e.dot(e);
		Vector3 p;
		if (l < real_t(1e-20)) {
			p = a;
		} else {
			const real_t t = (p_point - a).dot(e) / l;
			if (t <= 0) {
				p = a;
			} else if (t >= 1) {
				p = to_point->position;
			} else {
				p = a + e * t;
			}
		}
		const real_t d = p_point.distance_squared_to(p);
		if (std::isnan(d)) {
			continue;
		}
		if (!found || d < closest_dist) {
			closest_point = p;
			closest_dist = d;
			found = true;
		}
	}
	return closest_point;
}

// --- Search --------------------------------------------------------------------

template <typename T>
bool AStar3D::search(const T *p_owner, Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path) {
	closest_reached = nullptr;
	search_pass++;

	if (!p_begin_point->enabled) {
		return false;
	}
	if (p_begin_point == p_end_point) {
		return true;
	}
	if (!p_end_point->enabled && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;

	LocalVector<Point *> open_list;
	open_list.reserve(2);
	const SortArray<Point *, SortPoints> sorter;

	p_begin_point->g_score = 0;
	p_begin_point->f_score = p_owner->_estimate_cost(p_begin_point->id, p_end_point->id);
	p_begin_point->partial_g_score = 0;
	p_begin_point->partial_h_score = p_owner->_estimate_cost(p_begin_point->id, p_end_point->id);
	open_list.push_back(p_begin_point);

	while (!open_list.is_empty()) {
		Point *p = open_list[0];

		if (closest_reached == nullptr || closest_reached->partial_h_score > p->partial_h_score || (closest_reached->partial_h_score == p->partial_h_score && closest_reached->partial_g_score > p->partial_g_score)) {
			closest_reached = p;
		}

		if (p == p_end_point) {
			found_route = true;
			break;
		}

		// Remove the best: the last point refills the hole left at the top.
		{
			const int64_t last = int64_t(open_list.size()) - 1;
			Point *value = open_list[uint32_t(last)];
			open_list[uint32_t(last)] = open_list[0];
			sorter.adjust_heap(0, 0, last, value, open_list.ptr());
			open_list.remove_at(uint32_t(last));
		}
		p->closed_stamp = search_pass;

		for (const KeyValuePair<int64_t, Point *> &kv : p->neighbors) {
			Point *e = kv.value;
			if (!e->enabled || e->closed_stamp == search_pass) {
				continue;
			}
			if (neighbor_filter_enabled && p_owner->_filter_neighbor(p->id, e->id)) {
				continue;
			}

			const real_t tentative_g_score = p_owner->_compute_cost(p->id, e->id) * e->weight_scale + p->g_score;

			bool new_point = false;
			if (e->open_stamp != search_pass) {
				e->open_stamp = search_pass;
				open_list.push_back(e);
				new_point = true;
			} else if (tentative_g_score >= e->g_score) {
				continue;
			}

			e->previous = p;
			e->g_score = tentative_g_score;
			const real_t estimate = p_owner->_estimate_cost(e->id, p_end_point->id);
			e->partial_g_score = tentative_g_score;
			e->f_score = estimate + tentative_g_score;
			e->partial_h_score = e->f_score - e->g_score;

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

template <typename T>
Vector<T> AStar3D::_walk_path(Point *p_begin, Point *p_target, T (*p_value)(const Point *)) {
	int64_t count = 1;
	for (const Point *p = p_target; p != p_begin; p = p->previous) {
		count++;
	}
	Vector<T> path;
	path.resize(int(count));
	T *w = path.ptrw();
	int64_t idx = count - 1;
	for (const Point *p = p_target; p != p_begin; p = p->previous) {
		w[idx--] = p_value(p);
	}
	w[0] = p_value(p_begin);
	return path;
}

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t scripted = 0;
	if (_vxvirtual__estimate_cost_call(p_from_id, p_end_id, scripted)) {
		return scripted;
	}
	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_from_id));
	Point *const *end_entry = points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_end_id));
	return (*from_entry)->position.distance_to((*end_entry)->position);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t scripted = 0;
	if (_vxvirtual__compute_cost_call(p_from_id, p_to_id, scripted)) {
		return scripted;
	}
	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't compute cost. Point with id: ", p_from_id));
	Point *const *to_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, _id_message("Can't compute cost. Point with id: ", p_to_id));
	return (*from_entry)->position.distance_to((*to_entry)->position);
}

bool AStar3D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool scripted = false;
	if (_vxvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, scripted)) {
		return scripted;
	}
	return false;
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector3>(), _id_message("Can't get point path. Point with id: ", p_from_id));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector3>(), _id_message("Can't get point path. Point with id: ", p_to_id));

	Point *a = *a_entry;
	Point *end_point = *b_entry;
	if (!search(this, a, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_reached == nullptr) {
			return Vector<Vector3>();
		}
		end_point = closest_reached;
	}
	return _walk_path<Vector3>(a, end_point, [](const Point *p) { return p->position; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_from_id));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_to_id));

	Point *a = *a_entry;
	Point *end_point = *b_entry;
	if (!search(this, a, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_reached == nullptr) {
			return Vector<int64_t>();
		}
		end_point = closest_reached;
	}
	return _walk_path<int64_t>(a, end_point, [](const Point *p) { return p->id; });
}

Vector<Vector3> AStar3D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar3D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStar3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar3D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar3D::add_point, real_t(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar3D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar3D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar3D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar3D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar3D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar3D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar3D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar3D::get_point_ids);
	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar3D::set_point_disabled, true);
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar3D::is_point_disabled);
	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar3D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar3D::is_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar3D::connect_points, true);
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar3D::disconnect_points, true);
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar3D::are_points_connected, true);
	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar3D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar3D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar3D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar3D::clear);
	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar3D::get_closest_point, false);
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar3D::get_closest_position_in_segment);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_id_path, false);

	VXVIRTUAL_BIND(_filter_neighbor, "from_id", "neighbor_id");
	VXVIRTUAL_BIND(_estimate_cost, "from_id", "end_id");
	VXVIRTUAL_BIND(_compute_cost, "from_id", "to_id");

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");
}

void AStar3D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar3D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar3D::_get_point_path_bind_compat);
}

AStar3D::AStar3D() = default;

AStar3D::~AStar3D() {
	clear();
}

// --- AStar2D ---------------------------------------------------------------------

int64_t AStar2D::get_available_point_id() const {
	return graph.get_available_point_id();
}

void AStar2D::add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale) {
	graph.add_point(p_id, Vector3(p_pos.x, p_pos.y, 0), p_weight_scale);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	const Vector3 p = graph.get_point_position(p_id);
	return Vector2(p.x, p.y);
}

void AStar2D::set_point_position(int64_t p_id, const Vector2 &p_pos) {
	graph.set_point_position(p_id, Vector3(p_pos.x, p_pos.y, 0));
}

real_t AStar2D::get_point_weight_scale(int64_t p_id) const {
	return graph.get_point_weight_scale(p_id);
}

void AStar2D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	graph.set_point_weight_scale(p_id, p_weight_scale);
}

void AStar2D::remove_point(int64_t p_id) {
	graph.remove_point(p_id);
}

bool AStar2D::has_point(int64_t p_id) const {
	return graph.has_point(p_id);
}

Vector<int64_t> AStar2D::get_point_connections(int64_t p_id) {
	return graph.get_point_connections(p_id);
}

Vector<int64_t> AStar2D::get_point_ids() {
	return graph.get_point_ids();
}

void AStar2D::set_neighbor_filter_enabled(bool p_enabled) {
	graph.neighbor_filter_enabled = p_enabled;
}

bool AStar2D::is_neighbor_filter_enabled() const {
	return graph.neighbor_filter_enabled;
}

void AStar2D::set_point_disabled(int64_t p_id, bool p_disabled) {
	graph.set_point_disabled(p_id, p_disabled);
}

bool AStar2D::is_point_disabled(int64_t p_id) const {
	return graph.is_point_disabled(p_id);
}

void AStar2D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.connect_points(p_id, p_with_id, p_bidirectional);
}

void AStar2D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.disconnect_points(p_id, p_with_id, p_bidirectional);
}

bool AStar2D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	return graph.are_points_connected(p_id, p_with_id, p_bidirectional);
}

int64_t AStar2D::get_point_count() const {
	return graph.get_point_count();
}

int64_t AStar2D::get_point_capacity() const {
	return graph.get_point_capacity();
}

void AStar2D::reserve_space(int64_t p_num_nodes) {
	graph.reserve_space(p_num_nodes);
}

void AStar2D::clear() {
	graph.clear();
}

int64_t AStar2D::get_closest_point(const Vector2 &p_point, bool p_include_disabled) const {
	return graph.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	const Vector3 p = graph.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
	return Vector2(p.x, p.y);
}

real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t scripted = 0;
	if (_vxvirtual__estimate_cost_call(p_from_id, p_end_id, scripted)) {
		return scripted;
	}
	AStar3D::Point *const *from_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_from_id));
	AStar3D::Point *const *end_entry = graph.points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_end_id));
	return (*from_entry)->position.distance_to((*end_entry)->position);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t scripted = 0;
	if (_vxvirtual__compute_cost_call(p_from_id, p_to_id, scripted)) {
		return scripted;
	}
	AStar3D::Point *const *from_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't compute cost. Point with id: ", p_from_id));
	AStar3D::Point *const *to_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, _id_message("Can't compute cost. Point with id: ", p_to_id));
	return (*from_entry)->position.distance_to((*to_entry)->position);
}

bool AStar2D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool scripted = false;
	if (_vxvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, scripted)) {
		return scripted;
	}
	return false;
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector2>(), _id_message("Can't get point path. Point with id: ", p_from_id));
	AStar3D::Point **b_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector2>(), _id_message("Can't get point path. Point with id: ", p_to_id));

	AStar3D::Point *a = *a_entry;
	AStar3D::Point *end_point = *b_entry;
	if (!graph.search(this, a, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || graph.closest_reached == nullptr) {
			return Vector<Vector2>();
		}
		end_point = graph.closest_reached;
	}
	return AStar3D::_walk_path<Vector2>(a, end_point, [](const AStar3D::Point *p) { return Vector2(p->position.x, p->position.y); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_from_id));
	AStar3D::Point **to_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_to_id));

	AStar3D::Point *a = *a_entry;
	AStar3D::Point *end_point = *to_entry;
	if (!graph.search(this, a, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || graph.closest_reached == nullptr) {
			return Vector<int64_t>();
		}
		end_point = graph.closest_reached;
	}
	return AStar3D::_walk_path<int64_t>(a, end_point, [](const AStar3D::Point *p) { return p->id; });
}

Vector<Vector2> AStar2D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar2D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStar2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar2D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar2D::add_point, real_t(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar2D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar2D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar2D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar2D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar2D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar2D::get_point_ids);
	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar2D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar2D::is_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar2D::set_point_disabled, true);
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar2D::is_point_disabled);
	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar2D::connect_points, true);
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar2D::disconnect_points, true);
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar2D::are_points_connected, true);
	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar2D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar2D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar2D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar2D::clear);
	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar2D::get_closest_point, false);
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar2D::get_closest_position_in_segment);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_id_path, false);

	VXVIRTUAL_BIND(_filter_neighbor, "from_id", "neighbor_id");
	VXVIRTUAL_BIND(_estimate_cost, "from_id", "end_id");
	VXVIRTUAL_BIND(_compute_cost, "from_id", "to_id");

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");
}

void AStar2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar2D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar2D::_get_point_path_bind_compat);
}

AStar2D::AStar2D() = default;

AStar2D::~AStar2D() = default;
