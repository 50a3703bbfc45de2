// Curve: a one-dimensional function given by points (offset, value) with a
// tangent on each side; between neighbours a cubic segment shaped by the two
// facing tangents. sample evaluates exactly; sample_baked reads a table of
// bake_resolution entries over the domain, rebuilt when an edit marked it
// dirty. Points stay sorted by offset; tangents in linear mode follow their
// neighbours. Stored as "_limits" and "_data". Not thread-safe: even
// sample_baked may rebuild the table.
#pragma once

#include "core/io/resource.h"
#include "core/math/vector2.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/type_info.h"

class Curve : public Resource {
	VXCLASS(Curve, Resource);

public:
	enum TangentMode {
		TANGENT_FREE,
		TANGENT_LINEAR,
		TANGENT_MODE_COUNT,
	};

	struct Point {
		Vector2 position;
		real_t left_tangent = 0;
		real_t right_tangent = 0;
		TangentMode left_mode = TANGENT_FREE;
		TangentMode right_mode = TANGENT_FREE;
	};

private:
	LocalVector<Point> _points;
	bool baked_cache_dirty = false;
	Vector<real_t> baked_cache;
	int bake_resolution = 100;
	real_t min_value = 0;
	real_t max_value = 1;
	real_t min_domain = 0;
	real_t max_domain = 1;

	void mark_dirty();
	int _add_point(Vector2 p_position, real_t p_left_tangent, real_t p_right_tangent, TangentMode p_left_mode, TangentMode p_right_mode, bool p_mark);
	void _remove_point(int p_index, bool p_mark);
	void update_linear_tangents(int p_index);

	// Splits a "point_N/field" name; false when the name is not one.
	static bool _parse_point_property(const StringName &p_name, int &r_index, String &r_field);

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	int get_point_count() const { return int(_points.size()); }
	void set_point_count(int p_count);
	int add_point(Vector2 p_position, real_t p_left_tangent = 0, real_t p_right_tangent = 0, TangentMode p_left_mode = TANGENT_FREE, TangentMode p_right_mode = TANGENT_FREE);
	// add_point without telling the inspector the point properties changed
	// (engine code that adds many points and notifies once).
	int add_point_quiet(Vector2 p_position, real_t p_left_tangent = 0, real_t p_right_tangent = 0, TangentMode p_left_mode = TANGENT_FREE, TangentMode p_right_mode = TANGENT_FREE);
	void remove_point(int p_index);
	void clear_points();
	Point get_point(int p_index) const;
	Vector2 get_point_position(int p_index) const;
	void set_point_value(int p_index, real_t p_position);
	int set_point_offset(int p_index, real_t p_offset);
	real_t get_point_left_tangent(int p_index) const;
	real_t get_point_right_tangent(int p_index) const;
	TangentMode get_point_left_mode(int p_index) const;
	TangentMode get_point_right_mode(int p_index) const;
	void set_point_left_tangent(int p_index, real_t p_tangent);
	void set_point_right_tangent(int p_index, real_t p_tangent);
	void set_point_left_mode(int p_index, TangentMode p_mode);
	void set_point_right_mode(int p_index, TangentMode p_mode);

	real_t get_min_value() const { return min_value; }
	void set_min_value(real_t p_min);
	real_t get_max_value() const { return max_value; }
	void set_max_value(real_t p_max);
	real_t get_value_range() const { return max_value - min_value; }
	real_t get_min_domain() const { return min_domain; }
	void set_min_domain(real_t p_min);
	real_t get_max_domain() const { return max_domain; }
	void set_max_domain(real_t p_max);
	real_t get_domain_range() const { return max_domain - min_domain; }

	Array get_limits() const;
	void set_limits(const Array &p_input);
	Array get_data() const;
	void set_data(const Array &p_input);

	void clean_dupes();
	// The segment whose left point is at or before p_offset; needs 2 points.
	int get_segment_index(real_t p_offset) const;
	real_t sample(real_t p_offset) const;
	real_t sample_segment(int p_index, real_t p_local_offset) const;
	void bake();
	int get_bake_resolution() const { return bake_resolution; }
	void set_bake_resolution(int p_resolution);
	real_t sample_baked(real_t p_offset);
	// A new, empty curve at the default range gets points (0, 1) and (1, 1)
	// and the range p_min to p_max.
	void ensure_default_points(real_t p_min, real_t p_max);

	Curve() {}
};

VARIANT_ENUM_CAST(Curve::TangentMode);
