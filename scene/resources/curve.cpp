#include "scene/resources/curve.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

#include <cmath>

namespace {
// The slope of a linear tangent towards a neighbour.
real_t slope(const Vector2 &p_to) {
	const Vector2 n = p_to.normalized();
	return n.y / n.x;
}
} // namespace

void Curve::mark_dirty() {
	baked_cache_dirty = true;
	emit_changed();
}

int Curve::_add_point(Vector2 p_position, real_t p_left_tangent, real_t p_right_tangent, TangentMode p_left_mode, TangentMode p_right_mode, bool p_mark) {
	if (p_position.x < min_domain) {
		p_position.x = min_domain;
	} else if (max_domain < p_position.x) {
		p_position.x = max_domain;
	}
	if (p_position.y < min_value) {
		p_position.y = min_value;
	} else if (max_value < p_position.y) {
		p_position.y = max_value;
	}
	Point point;
	point.position = p_position;
	point.left_tangent = p_left_tangent;
	point.right_tangent = p_right_tangent;
	point.left_mode = p_left_mode;
	point.right_mode = p_right_mode;

	int ret = -1;
	if (_points.is_empty()) {
		_points.push_back(point);
		ret = 0;
	} else if (_points.size() == 1) {
		if (p_position.x - _points[0].position.x > 0) {
			_points.push_back(point);
			ret = 1;
		} else {
			_points.insert(0, point);
			ret = 0;
		}
	} else {
		const int i = get_segment_index(p_position.x);
		ret = (i == 0 && p_position.x < _points[0].position.x) ? 0 : i + 1;
		_points.insert(ret, point);
	}
	update_linear_tangents(ret);
	if (p_mark) {
		mark_dirty();
	}
	return ret;
}

int Curve::add_point(Vector2 p_position, real_t p_left_tangent, real_t p_right_tangent, TangentMode p_left_mode, TangentMode p_right_mode) {
	const int ret = _add_point(p_position, p_left_tangent, p_right_tangent, p_left_mode, p_right_mode, true);
	notify_property_list_changed();
	return ret;
}

int Curve::add_point_quiet(Vector2 p_position, real_t p_left_tangent, real_t p_right_tangent, TangentMode p_left_mode, TangentMode p_right_mode) {
	return _add_point(p_position, p_left_tangent, p_right_tangent, p_left_mode, p_right_mode, true);
}

void Curve::_remove_point(int p_index, bool p_mark) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, _points.size());
	_points.remove_at(p_index);
	if (p_mark) {
		mark_dirty();
	}
}

void Curve::remove_point(int p_index) {
	_remove_point(p_index, true);
	notify_property_list_changed();
}

void Curve::clear_points() {
	if (_points.is_empty()) {
		return;
	}
	_points.clear();
	mark_dirty();
	notify_property_list_changed();
}

void Curve::set_point_count(int p_count) {
	ERR_FAIL_COND(p_count < 0);
	const int old_size = get_point_count();
	if (old_size == p_count) {
		return;
	}
	if (old_size > p_count) {
		_points.resize(p_count);
		mark_dirty();
	} else {
		for (int i = p_count - old_size; i > 0; i--) {
			_add_point(Vector2(), 0, 0, TANGENT_FREE, TANGENT_FREE, true);
		}
	}
	notify_property_list_changed();
}

void Curve::update_linear_tangents(int p_index) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, _points.size());
	Point &point = _points[p_index];
	if (p_index > 0) {
		Point &prev = _points[p_index - 1];
		const real_t s = slope(prev.position - point.position);
		if (point.left_mode == TANGENT_LINEAR) {
			point.left_tangent = s;
		}
		if (prev.right_mode == TANGENT_LINEAR) {
			prev.right_tangent = s;
		}
	}
	if (p_index + 1 < int(_points.size())) {
		Point &next = _points[p_index + 1];
		const real_t s = slope(next.position - point.position);
		if (point.right_mode == TANGENT_LINEAR) {
			point.right_tangent = s;
		}
		if (next.left_mode == TANGENT_LINEAR) {
			next.left_tangent = s;
		}
	}
}

Curve::Point Curve::get_point(int p_index) const {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_index, _points.size(), Point());
	return _points[p_index];
}

Vector2 Curve::get_point_position(int p_index) const {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_index, _points.size(), Vector2());
	return _points[p_index].position;
}

void Curve::set_point_value(int p_index, real_t p_position) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, _points.size());
	_points[p_index].position.y = p_position;
	update_linear_tangents(p_index);
	mark_dirty();
}

int Curve::set_point_offset(int p_index, real_t p_offset) {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_index, _points.size(), -1);
	const Point p = _points[p_index];
	_remove_point(p_index, false);
	const int i = _add_point(Vector2(p_offset, p.position.y), p.left_tangent, p.right_tangent, p.left_mode, p.right_mode, false);
	if (p_index != i) {
		update_linear_tangents(p_index);
	}
	update_linear_tangents(i);
	mark_dirty();
	return i;
}

real_t Curve::get_point_left_tangent(int p_index) const {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_index, _points.size(), 0);
	return _points[p_index].left_tangent;
}

real_t Curve::get_point_right_tangent(int p_index) const {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_index, _points.size(), 0);
	return _points[p_index].right_tangent;
}

Curve::TangentMode Curve::get_point_left_mode(int p_index) const {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_index, _points.size(), TANGENT_FREE);
	return _points[p_index].left_mode;
}

Curve::TangentMode Curve::get_point_right_mode(int p_index) const {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_index, _points.size(), TANGENT_FREE);
	return _points[p_index].right_mode;
}

void Curve::set_point_left_tangent(int p_index, real_t p_tangent) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, _points.size());
	_points[p_index].left_tangent = p_tangent;
	_points[p_index].left_mode = TANGENT_FREE;
	mark_dirty();
}

void Curve::set_point_right_tangent(int p_index, real_t p_tangent) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, _points.size());
	_points[p_index].right_tangent = p_tangent;
	_points[p_index].right_mode = TANGENT_FREE;
	mark_dirty();
}

void Curve::set_point_left_mode(int p_index, TangentMode p_mode) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, _points.size());
	_points[p_index].left_mode = p_mode;
	if (p_index > 0 && p_mode == TANGENT_LINEAR) {
		_points[p_index].left_tangent = slope(_points[p_index - 1].position - _points[p_index].position);
	}
	mark_dirty();
}

void Curve::set_point_right_mode(int p_index, TangentMode p_mode) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, _points.size());
	_points[p_index].right_mode = p_mode;
	if (p_index + 1 < int(_points.size()) && p_mode == TANGENT_LINEAR) {
		_points[p_index].right_tangent = slope(_points[p_index + 1].position - _points[p_index].position);
	}
	mark_dirty();
}

void Curve::set_min_value(real_t p_min) {
	min_value = real_t(MIN(double(p_min), double(max_value) - 0.01));
	for (uint32_t i = 0; i < _points.size(); i++) {
		min_value = MIN(min_value, _points[i].position.y);
	}
	emit_signal("range_changed");
}

void Curve::set_max_value(real_t p_max) {
	max_value = real_t(MAX(double(p_max), double(min_value) + 0.01));
	for (uint32_t i = 0; i < _points.size(); i++) {
		max_value = MAX(max_value, _points[i].position.y);
	}
	emit_signal("range_changed");
}

void Curve::set_min_domain(real_t p_min) {
	min_domain = real_t(MIN(double(p_min), double(max_domain) - 0.01));
	if (!_points.is_empty() && min_domain > _points[0].position.x) {
		min_domain = _points[0].position.x;
	}
	mark_dirty();
	emit_signal("domain_changed");
}

void Curve::set_max_domain(real_t p_max) {
	max_domain = real_t(MAX(double(p_max), double(min_domain) + 0.01));
	if (!_points.is_empty() && _points[_points.size() - 1].position.x > max_domain) {
		max_domain = _points[_points.size() - 1].position.x;
	}
	mark_dirty();
	emit_signal("domain_changed");
}

Array Curve::get_limits() const {
	Array output;
	output.push_back(min_value);
	output.push_back(max_value);
	output.push_back(min_domain);
	output.push_back(max_domain);
	return output;
}

void Curve::set_limits(const Array &p_input) {
	if (p_input.size() != 4) {
		WARN_PRINT(vformat("Could not find Curve limit values when deserializing \"%s\". Resetting limits to default values.", get_path()));
		min_value = 0;
		max_value = 1;
		min_domain = 0;
		max_domain = 1;
		return;
	}
	min_value = p_input[0];
	max_value = p_input[1];
	min_domain = p_input[2];
	max_domain = p_input[3];
}

Array Curve::get_data() const {
	Array output;
	for (uint32_t i = 0; i < _points.size(); i++) {
		const Point &p = _points[i];
		output.push_back(p.position);
		output.push_back(p.left_tangent);
		output.push_back(p.right_tangent);
		output.push_back(int(p.left_mode));
		output.push_back(int(p.right_mode));
	}
	return output;
}

void Curve::set_data(const Array &p_input) {
	const int ELEMS = 5;
	ERR_FAIL_COND(p_input.size() % ELEMS != 0);
	for (int i = 0; i < p_input.size(); i += ELEMS) {
		ERR_FAIL_COND(p_input[i].get_type() != Variant::VECTOR2);
		ERR_FAIL_COND(!p_input[i + 1].is_num());
		ERR_FAIL_COND(p_input[i + 2].get_type() != Variant::FLOAT);
		ERR_FAIL_COND(p_input[i + 3].get_type() != Variant::INT);
		const int left_mode = p_input[i + 3];
		ERR_FAIL_COND(left_mode < 0 || left_mode >= TANGENT_MODE_COUNT);
		ERR_FAIL_COND(p_input[i + 4].get_type() != Variant::INT);
		const int right_mode = p_input[i + 4];
		ERR_FAIL_COND(right_mode < 0 || right_mode >= TANGENT_MODE_COUNT);
	}
	const uint32_t old_size = _points.size();
	_points.resize(p_input.size() / ELEMS);
	for (uint32_t j = 0; j < _points.size(); j++) {
		Point &p = _points[j];
		const int i = int(j) * ELEMS;
		p.position = p_input[i];
		p.left_tangent = p_input[i + 1];
		p.right_tangent = p_input[i + 2];
		p.left_mode = TangentMode(int(p_input[i + 3]));
		p.right_mode = TangentMode(int(p_input[i + 4]));
	}
	mark_dirty();
	if (old_size != _points.size()) {
		notify_property_list_changed();
	}
}

void Curve::clean_dupes() {
	bool dirty = false;
	for (uint32_t i = 1; i < _points.size();) {
		const real_t diff = _points[i - 1].position.x - _points[i].position.x;
		if (double(std::fabs(diff)) <= 1e-5) {
			_points.remove_at(i);
			dirty = true;
		} else {
			i++;
		}
	}
	if (dirty) {
		mark_dirty();
	}
}

int Curve::get_segment_index(real_t p_offset) const {
	int lo = 0;
	int hi = int(_points.size()) - 1;
	while (hi - lo > 1) {
		const int mid = (lo + hi) / 2;
		if (p_offset > _points[mid].position.x) {
			if (p_offset > _points[mid + 1].position.x) {
				lo = mid;
			} else {
				return mid;
			}
		} else if (p_offset < _points[mid].position.x) {
			hi = mid;
		} else {
			return mid;
		}
	}
	return p_offset > _points[hi].position.x ? hi : lo;
}

real_t Curve::sample(real_t p_offset) const {
	if (_points.is_empty()) {
		return 0;
	}
	if (_points.size() == 1) {
		return _points[0].position.y;
	}
	const int i = get_segment_index(p_offset);
	if (i == int(_points.size()) - 1) {
		return _points[i].position.y;
	}
	const real_t local = p_offset - _points[i].position.x;
	if (i == 0 && local <= 0) {
		return _points[0].position.y;
	}
	return sample_segment(i, local);
}

real_t Curve::sample_segment(int p_index, real_t p_local_offset) const {
	const Point &a = _points[p_index];
	const Point &b = _points[p_index + 1];
	const real_t d = b.position.x - a.position.x;
	if (std::fabs(d) < 1e-5f) {
		return b.position.y;
	}
	const real_t t = p_local_offset / d;
	const real_t s = 1 - t;
	const real_t h = d / 3;
	const real_t c1 = a.position.y + a.right_tangent * h;
	const real_t c2 = b.position.y - h * b.left_tangent;
	return s * s * s * a.position.y + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * b.position.y;
}

void Curve::bake() {
	baked_cache.clear();
	baked_cache.resize(bake_resolution);
	real_t *w = baked_cache.ptrw();
	for (int k = 0; k < bake_resolution; k++) {
		w[k] = 0;
	}
	for (int k = 1; k < bake_resolution - 1; k++) {
		const real_t x = (real_t(k) * (max_domain - min_domain)) / real_t(bake_resolution - 1) + min_domain;
		w[k] = sample(x);
	}
	if (!_points.is_empty()) {
		w[0] = _points[0].position.y;
		w[bake_resolution - 1] = _points[_points.size() - 1].position.y;
	}
	baked_cache_dirty = false;
}

void Curve::set_bake_resolution(int p_resolution) {
	ERR_FAIL_COND(p_resolution < 1);
	ERR_FAIL_COND(p_resolution > 1000);
	bake_resolution = p_resolution;
	baked_cache_dirty = true;
}

real_t Curve::sample_baked(real_t p_offset) {
	ERR_FAIL_COND_V_MSG(!std::isfinite(p_offset), 0, "Offset is non-finite");
	if (baked_cache_dirty) {
		bake();
	}
	if (baked_cache.is_empty()) {
		return _points.is_empty() ? 0 : _points[0].position.y;
	}
	if (baked_cache.size() == 1) {
		return baked_cache[0];
	}
	const int n = baked_cache.size();
	const real_t f = (p_offset - min_domain) / (max_domain - min_domain) * real_t(n - 1);
	const real_t fl = std::floor(f);
	if (!(fl < real_t(n - 1))) {
		return baked_cache[n - 1];
	}
	if (fl < 0) {
		return baked_cache[0];
	}
	const int i = int(fl);
	return baked_cache[i] + (baked_cache[i + 1] - baked_cache[i]) * (f - real_t(i));
}

void Curve::ensure_default_points(real_t p_min, real_t p_max) {
	if (!_points.is_empty() || min_value != 0 || max_value != 1) {
		return;
	}
	_add_point(Vector2(0, 1), 0, 0, TANGENT_FREE, TANGENT_FREE, true);
	notify_property_list_changed();
	_add_point(Vector2(1, 1), 0, 0, TANGENT_FREE, TANGENT_FREE, true);
	notify_property_list_changed();
	set_min_value(p_min);
	set_max_value(p_max);
}

bool Curve::_parse_point_property(const StringName &p_name, int &r_index, String &r_field) {
	const Vector<String> components = String(p_name).split("/", true, 2);
	if (components.size() < 2 || !components[0].begins_with("point_")) {
		return false;
	}
	const String index = components[0].trim_prefix("point_");
	if (!index.is_valid_int()) {
		return false;
	}
	r_index = int(index.to_int());
	r_field = components[1];
	return true;
}

bool Curve::_set(const StringName &p_name, const Variant &p_value) {
	int index = 0;
	String field;
	if (!_parse_point_property(p_name, index, field)) {
		return false;
	}
	if (field == "position") {
		const Vector2 position = p_value;
		const int moved = set_point_offset(index, position.x);
		set_point_value(moved, position.y);
	} else if (field == "left_tangent") {
		set_point_left_tangent(index, p_value);
	} else if (field == "left_mode") {
		set_point_left_mode(index, TangentMode(int(p_value)));
	} else if (field == "right_tangent") {
		set_point_right_tangent(index, p_value);
	} else if (field == "right_mode") {
		set_point_right_mode(index, TangentMode(int(p_value)));
	} else {
		return false;
	}
	return true;
}

bool Curve::_get(const StringName &p_name, Variant &r_ret) const {
	int index = 0;
	String field;
	if (!_parse_point_property(p_name, index, field)) {
		return false;
	}
	if (field == "position") {
		r_ret = get_point_position(index);
	} else if (field == "left_tangent") {
		r_ret = get_point_left_tangent(index);
	} else if (field == "left_mode") {
		r_ret = int(get_point_left_mode(index));
	} else if (field == "right_tangent") {
		r_ret = get_point_right_tangent(index);
	} else if (field == "right_mode") {
		r_ret = int(get_point_right_mode(index));
	} else {
		return false;
	}
	return true;
}

void Curve::_get_property_list(List<PropertyInfo> *p_list) const {
	const uint32_t usage = PROPERTY_USAGE_DEFAULT & ~PROPERTY_USAGE_STORAGE;
	for (uint32_t i = 0; i < _points.size(); i++) {
		const String prefix = "point_" + itos(i) + "/";
		p_list->push_back(PropertyInfo(Variant::VECTOR2, prefix + "position", PROPERTY_HINT_NONE, "", usage));
		if (i != 0) {
			p_list->push_back(PropertyInfo(Variant::FLOAT, prefix + "left_tangent", PROPERTY_HINT_NONE, "", usage));
			p_list->push_back(PropertyInfo(Variant::INT, prefix + "left_mode", PROPERTY_HINT_ENUM, "Free,Linear", usage));
		}
		if (i != _points.size() - 1) {
			p_list->push_back(PropertyInfo(Variant::FLOAT, prefix + "right_tangent", PROPERTY_HINT_NONE, "", usage));
			p_list->push_back(PropertyInfo(Variant::INT, prefix + "right_mode", PROPERTY_HINT_ENUM, "Free,Linear", usage));
		}
	}
}

void Curve::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_point_count"), &Curve::get_point_count);
	ClassDB::bind_method(D_METHOD("set_point_count", "count"), &Curve::set_point_count);
	ClassDB::bind_method(D_METHOD("add_point", "position", "left_tangent", "right_tangent", "left_mode", "right_mode"), &Curve::add_point, 0, 0, 0, 0);
	ClassDB::bind_method(D_METHOD("remove_point", "index"), &Curve::remove_point);
	ClassDB::bind_method(D_METHOD("clear_points"), &Curve::clear_points);
	ClassDB::bind_method(D_METHOD("get_point_position", "index"), &Curve::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_value", "index", "y"), &Curve::set_point_value);
	ClassDB::bind_method(D_METHOD("set_point_offset", "index", "offset"), &Curve::set_point_offset);
	ClassDB::bind_method(D_METHOD("sample", "offset"), &Curve::sample);
	ClassDB::bind_method(D_METHOD("sample_baked", "offset"), &Curve::sample_baked);
	ClassDB::bind_method(D_METHOD("get_point_left_tangent", "index"), &Curve::get_point_left_tangent);
	ClassDB::bind_method(D_METHOD("get_point_right_tangent", "index"), &Curve::get_point_right_tangent);
	ClassDB::bind_method(D_METHOD("get_point_left_mode", "index"), &Curve::get_point_left_mode);
	ClassDB::bind_method(D_METHOD("get_point_right_mode", "index"), &Curve::get_point_right_mode);
	ClassDB::bind_method(D_METHOD("set_point_left_tangent", "index", "tangent"), &Curve::set_point_left_tangent);
	ClassDB::bind_method(D_METHOD("set_point_right_tangent", "index", "tangent"), &Curve::set_point_right_tangent);
	ClassDB::bind_method(D_METHOD("set_point_left_mode", "index", "mode"), &Curve::set_point_left_mode);
	ClassDB::bind_method(D_METHOD("set_point_right_mode", "index", "mode"), &Curve::set_point_right_mode);
	ClassDB::bind_method(D_METHOD("get_min_value"), &Curve::get_min_value);
	ClassDB::bind_method(D_METHOD("set_min_value", "min"), &Curve::set_min_value);
	ClassDB::bind_method(D_METHOD("get_max_value"), &Curve::get_max_value);
	ClassDB::bind_method(D_METHOD("set_max_value", "max"), &Curve::set_max_value);
	ClassDB::bind_method(D_METHOD("get_value_range"), &Curve::get_value_range);
	ClassDB::bind_method(D_METHOD("get_min_domain"), &Curve::get_min_domain);
	ClassDB::bind_method(D_METHOD("set_min_domain", "min"), &Curve::set_min_domain);
	ClassDB::bind_method(D_METHOD("get_max_domain"), &Curve::get_max_domain);
	ClassDB::bind_method(D_METHOD("set_max_domain", "max"), &Curve::set_max_domain);
	ClassDB::bind_method(D_METHOD("get_domain_range"), &Curve::get_domain_range);
	ClassDB::bind_method(D_METHOD("_get_limits"), &Curve::get_limits);
	ClassDB::bind_method(D_METHOD("_set_limits", "data"), &Curve::set_limits);
	ClassDB::bind_method(D_METHOD("clean_dupes"), &Curve::clean_dupes);
	ClassDB::bind_method(D_METHOD("bake"), &Curve::bake);
	ClassDB::bind_method(D_METHOD("get_bake_resolution"), &Curve::get_bake_resolution);
	ClassDB::bind_method(D_METHOD("set_bake_resolution", "resolution"), &Curve::set_bake_resolution);
	ClassDB::bind_method(D_METHOD("_get_data"), &Curve::get_data);
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &Curve::set_data);

	const char *range = "-1024,1024,0.01,or_greater,or_less";
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "min_domain", PROPERTY_HINT_RANGE, range, PROPERTY_USAGE_EDITOR), "set_min_domain", "get_min_domain");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "max_domain", PROPERTY_HINT_RANGE, range, PROPERTY_USAGE_EDITOR), "set_max_domain", "get_max_domain");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "min_value", PROPERTY_HINT_RANGE, range, PROPERTY_USAGE_EDITOR), "set_min_value", "get_min_value");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "max_value", PROPERTY_HINT_RANGE, range, PROPERTY_USAGE_EDITOR), "set_max_value", "get_max_value");
	ClassDB::add_property(cls, PropertyInfo(Variant::NIL, "_limits", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_limits", "_get_limits");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "bake_resolution", PROPERTY_HINT_RANGE, "1,1000,1"), "set_bake_resolution", "get_bake_resolution");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "_data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
	ClassDB::add_property_array_count(cls, "Points", "point_count", "set_point_count", "get_point_count", "point_");

	ClassDB::add_signal(cls, MethodInfo("range_changed"));
	ClassDB::add_signal(cls, MethodInfo("domain_changed"));

	ClassDB::bind_integer_constant(cls, "TangentMode", "TANGENT_FREE", TANGENT_FREE);
	ClassDB::bind_integer_constant(cls, "TangentMode", "TANGENT_LINEAR", TANGENT_LINEAR);
	ClassDB::bind_integer_constant(cls, "TangentMode", "TANGENT_MODE_COUNT", TANGENT_MODE_COUNT);
}
