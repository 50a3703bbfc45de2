// AStar3D and AStar2D: shortest paths over a graph of weighted points joined
// by one-way or two-way connections.
//
// Points are records allocated one by one (their addresses never change while
// they exist) and found by id through hash tables; each point keeps its own
// outgoing connections and the one-way connections that reach it, so
// removing a point costs its own connections only. One segment entry per
// connected pair records the directions in use. Invariants: a segment exists
// exactly when one of its points lists the other as a neighbour, and its
// direction bits match those lists; every id named by a segment or a
// neighbour table is a point.
//
// The search is A* with a binary heap; per-point search state is invalidated
// by a 64-bit pass counter, so nothing is cleared between searches.
// Improving an open point finds it by a linear scan of the open list. The
// cost hooks (_estimate_cost, _compute_cost, _filter_neighbor) are virtual;
// AStar2D keeps its graph in an embedded AStar3D but answers the hooks
// itself.
//
// Ownership: the object owns its points. No lock: one thread at a time, and a
// search writes into the points.
#pragma once

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class AStar2D;

class AStar3D : public RefCounted {
	VXCLASS(AStar3D, RefCounted);
	friend class AStar2D;

	struct Point {
		Point() :
			neighbors(4u), inbound_neighbors(4u) {}

		int64_t id = 0;
		Vector3 position;
		real_t weight_scale = 0;
		bool enabled = false;

		AHashMap<int64_t, Point *> neighbors;
		// Points with a one-way connection to this one that this one does
		// not have back.
		AHashMap<int64_t, Point *> inbound_neighbors;

		// Search state, valid only for the pass it carries.
		Point *previous = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t open_stamp = 0;
		uint64_t closed_stamp = 0;
		// For choosing the partial target: g_score, and f_score - g_score.
		real_t partial_g_score = 0;
		real_t partial_h_score = 0;
	};

	// "a ranks after b": a larger total, or an equal total and a smaller cost
	// from the start.
	struct SortPoints {
		_FORCE_INLINE_ bool operator()(const Point *A, const Point *B) const {
			if (A->f_score > B->f_score) {
				return true;
			} else if (A->f_score < B->f_score) {
				return false;
			} else {
				return A->g_score < B->g_score;
			}
		}
	};

	// The smaller id first; the direction bits are payload (1: first to
	// second, 2: second to first).
	struct SegmentKey {
		int64_t first = 0;
		int64_t second = 0;
	};
	struct SegmentKeyHasher {
		static uint32_t hash(const SegmentKey &p_key);
	};
	struct SegmentKeyComparator {
		static bool compare(const SegmentKey &p_a, const SegmentKey &p_b) { return p_a.first == p_b.first && p_a.second == p_b.second; }
	};
	enum : uint8_t {
		DIRECTION_NONE = 0,
		DIRECTION_FORWARD = 1,
		DIRECTION_BACKWARD = 2,
		DIRECTION_BIDIRECTIONAL = 3,
	};
	// The segment of the ordered pair (p_from, p_to) and the direction bit of
	// the connection from p_from to p_to.
	static SegmentKey _segment_of(int64_t p_from, int64_t p_to, uint8_t *r_direction = nullptr);

	// Where the search for a free id starts; moved by that search.
	mutable int64_t free_id_hint = 0;
	uint64_t search_pass = 1;

	AHashMap<int64_t, Point *> points;
	AHashMap<SegmentKey, uint8_t, SegmentKeyHasher, SegmentKeyComparator> segments;
	Point *closest_reached = nullptr;
	bool neighbor_filter_enabled = false;

	// The search, with the cost hooks answered by p_owner (this object, or
	// the AStar2D that embeds it).
	template <typename T>
	bool search(const T *p_owner, Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path);
	template <typename T>
	static Vector<T> _walk_path(Point *p_begin, Point *p_target, T (*p_value)(const Point *));

	Vector<Vector3> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The search's hooks. Built-in: the straight-line distance between the
	// two points (reported and 0 for a missing point), and no filtering.
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;
	// True excludes the neighbour; consulted only with the filter enabled.
	virtual bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

	// The same three hooks as a script or an extension class implements
	// them; the built-in forms above ask these first.
	VXVIRTUAL_CONST(bool, _filter_neighbor, int64_t, int64_t)
	VXVIRTUAL_CONST(real_t, _estimate_cost, int64_t, int64_t)
	VXVIRTUAL_CONST(real_t, _compute_cost, int64_t, int64_t)

public:
	// An id no point uses.
	int64_t get_available_point_id() const;

	// Adds a point, or moves and reweighs an existing one (its connections
	// and disabled state stay). Refuses negative ids and negative or NaN
	// weights.
	void add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale = 1);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	// The nearest enabled (or any) point; equal distances give the smaller
	// id; -1 when there is none.
	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	// The nearest position on a connection between two enabled points;
	// (0, 0, 0) when there is none.
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D();
	~AStar3D() override;
};

class AStar2D : public RefCounted {
	VXCLASS(AStar2D, RefCounted);
	friend class AStar3D;

	// Every position is stored as (x, y, 0).
	AStar3D graph;

	Vector<Vector2> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;
	virtual bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

	VXVIRTUAL_CONST(bool, _filter_neighbor, int64_t, int64_t)
	VXVIRTUAL_CONST(real_t, _estimate_cost, int64_t, int64_t)
	VXVIRTUAL_CONST(real_t, _compute_cost, int64_t, int64_t)

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale = 1);
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const;
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar2D();
	~AStar2D() override;
};
