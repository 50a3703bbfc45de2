// AStarGrid2D: shortest paths over a rectangular grid of cells, with solid
// cells, per-cell weight scales, four distance heuristics, four diagonal
// modes and optional jump-point search.
//
// The settings (region, offset, cell size and shape) describe the grid;
// changing one marks the grid dirty, and update() rebuilds the cell entries
// from them (clearing every solid mark and weight). While dirty, every cell
// access and path query is refused. Cell ids are grid coordinates (Vector2i),
// not indices.
//
// Storage: one GridPoint per cell in rows of fixed-size entries, and one
// solid byte per cell in a flat array with a solid one-cell border ring, so
// neighbour tests and jump scans need no bounds tests. Search state lives in
// the cells and is invalidated by a 64-bit pass counter instead of being
// cleared. The region's far corner and its bordered cell count must fit
// 32 bits; larger regions are refused by the setters.
//
// Ownership: the grid owns its cells; links between cells (came_from, the
// search end, the closest point) do not own and die with update() or
// clear(). No lock: one thread at a time, and a search writes into the cells.
//
// Costs: update is O(cells). A search is A* with a binary heap; improving an
// open cell finds it by a linear scan of the open list.
#pragma once

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

class AStarGrid2D : public RefCounted {
	VXCLASS(AStarGrid2D, RefCounted);

public:
	enum DiagonalMode {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum Heuristic {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	enum CellShape {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

	// Distances between two cells in cells (cell size, offset and shape play
	// no part); symmetric. The octile factor is the float nearest sqrt(2) - 1.
	static real_t euclidean_heuristic(const Vector2i &p_from, const Vector2i &p_to);
	static real_t manhattan_heuristic(const Vector2i &p_from, const Vector2i &p_to);
	static real_t octile_heuristic(const Vector2i &p_from, const Vector2i &p_to);
	static real_t chebyshev_heuristic(const Vector2i &p_from, const Vector2i &p_to);

private:
	struct GridPoint {
		Vector2i id;
		Vector2 position;
		real_t weight_scale = 1.0;

		// Search state, valid only for the pass it carries.
		GridPoint *came_from = nullptr;
		real_t g_cost = 0;
		real_t f_cost = 0;
		uint64_t opened_in_pass = 0;
		uint64_t closed_in_pass = 0;
		real_t reach_cost = 0;
		real_t remaining_estimate = 0;
	};

	// "a ranks after b": a larger total, or an equal total and a smaller cost
	// from the start.
	struct SortPoints {
		_FORCE_INLINE_ bool operator()(const GridPoint *a, const GridPoint *b) const {
			if (a->f_cost > b->f_cost) {
				return true;
			} else if (a->f_cost < b->f_cost) {
				return false;
			} else {
				return a->g_cost < b->g_cost;
			}
		}
	};

	Rect2i region;
	Vector2 offset;
	Vector2 cell_size = Vector2(1, 1);
	CellShape cell_shape = CELL_SHAPE_SQUARE;
	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;
	bool dirty = false;

	LocalVector<LocalVector<GridPoint>> point_rows;
	// (size.x + 2) x (size.y + 2) bytes, row-major, 1 solid; the border ring
	// is always solid.
	LocalVector<uint8_t> solid_flags;
	// The size the flags were built for (region may change before update).
	Vector2i built_size;
	Vector2i built_position;

	GridPoint *search_end = nullptr;
	GridPoint *closest_point = nullptr;
	uint64_t search_pass = 1;

	static bool _region_fits(const Rect2i &p_region);

	_FORCE_INLINE_ uint32_t _flag_index(int32_t p_x, int32_t p_y) const {
		// Cells at most one step outside the built region land on the border.
		return uint32_t(int64_t(p_y) - built_position.y + 1) * uint32_t(built_size.x + 2) + uint32_t(int64_t(p_x) - built_position.x + 1);
	}
	_FORCE_INLINE_ bool _cell_is_open(int32_t p_x, int32_t p_y) const {
		return solid_flags[_flag_index(p_x, p_y)] == 0;
	}
	_FORCE_INLINE_ GridPoint *_get_point(int32_t p_x, int32_t p_y) {
		return &point_rows[uint32_t(p_y - built_position.y)][uint32_t(p_x - built_position.x)];
	}
	_FORCE_INLINE_ GridPoint *_get_point_unchecked(const Vector2i &p_id) { return _get_point(p_id.x, p_id.y); }

	GridPoint *scan_line(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_inclusive);
	GridPoint *jump_from(GridPoint *p_from, GridPoint *p_to);
	void collect_neighbors(GridPoint *p_point, LocalVector<GridPoint *> &r_nbors);
	bool run_search(GridPoint *p_begin_point, GridPoint *p_end_point, bool p_allow_partial_path);
	template <typename T, typename F>
	Vector<T> _walk_path(GridPoint *p_begin, GridPoint *p_target, F p_value) const;

	// Two-argument forms kept for older scripts.
	Vector<Vector2> _get_point_path_bind_compat(const Vector2i &p_from, const Vector2i &p_to);
	Array _get_id_path_bind_compat(const Vector2i &p_from, const Vector2i &p_to);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The cost hooks of the search. The built-in forms apply the default
	// heuristics; subclasses may override them.
	virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const;
	virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const;

	// The same hooks as a script or an extension class implements them; the
	// built-in forms above ask these first.
	VXVIRTUAL_CONST(real_t, _estimate_cost, Vector2i, Vector2i)
	VXVIRTUAL_CONST(real_t, _compute_cost, Vector2i, Vector2i)

public:
	// Refuses negative sizes and regions whose far corner or bordered cell
	// count does not fit 32 bits.
	void set_region(const Rect2i &p_region);
	Rect2i get_region() const;
	// Deprecated form of setting region.size.
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const;
	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;
	void set_cell_size(const Vector2 &p_cell_size);
	Vector2 get_cell_size() const;
	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const;

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const;
	bool is_dirty() const;
	// Rebuilds the cells from the settings when dirty: every cell open, every
	// weight 1.
	void update();

	void set_jumping_enabled(bool p_enabled);
	bool is_jumping_enabled() const;
	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const;
	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const;
	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const;

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;
	void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
	real_t get_point_weight_scale(const Vector2i &p_id) const;
	// Cells of the rectangle outside the grid are ignored without a report.
	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);

	// Releases the cells and empties the region; dirty stays as it was.
	void clear();

	Vector2 get_point_position(const Vector2i &p_id) const;
	// One dictionary per cell of the overlap, row by row: "id", "position",
	// "solid", "weight_scale".
	Array get_point_data_in_region(const Rect2i &p_region) const;
	// Cell positions (or ids) from p_from to p_to, both included; empty when
	// there is no route. With p_allow_partial_path, a route to the reachable
	// cell closest to p_to by the estimate. With jumping, only the start, the
	// jump points and the target.
	Vector<Vector2> get_point_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);
	Array get_id_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);

	AStarGrid2D();
	~AStarGrid2D() override;
};
