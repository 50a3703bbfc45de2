#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/math/report_recorder.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using Grid = AStarGrid2D;

Ref<Grid> make_grid(const Rect2i &p_region) {
	Ref<Grid> g;
	g.instantiate();
	g->set_region(p_region);
	g->update();
	return g;
}

std::vector<Vector2i> ids_of(const Array &p_path) {
	std::vector<Vector2i> out;
	for (int i = 0; i < p_path.size(); i++) {
		out.push_back(Vector2i(p_path[i]));
	}
	return out;
}

std::string str(const Vector2i &p_v) {
	return "(" + std::to_string(p_v.x) + ", " + std::to_string(p_v.y) + ")";
}

std::string str(const std::vector<Vector2i> &p_path) {
	std::string s;
	for (const Vector2i &v : p_path) {
		s += str(v) + " ";
	}
	return s;
}

TEST(AStarGrid2DHeuristics, TableOfDistances) {
	struct Case {
		Vector2i a, b;
		float euclidean, manhattan, octile, chebyshev;
	};
	const Case cases[] = {
		{ Vector2i(0, 0), Vector2i(3, 4), 5.0f, 7.0f, 5.2426405f, 4.0f },
		{ Vector2i(0, 0), Vector2i(3, -4), 5.0f, 7.0f, 5.2426405f, 4.0f },
		{ Vector2i(0, 0), Vector2i(1, 1), 1.4142135f, 2.0f, 1.4142135f, 1.0f },
		{ Vector2i(2, 2), Vector2i(2, 2), 0.0f, 0.0f, 0.0f, 0.0f },
		{ Vector2i(0, 0), Vector2i(5, 5), 7.0710678f, 10.0f, 7.0710678f, 5.0f },
		// Far-apart ids: the difference does not overflow 32 bits.
		{ Vector2i(INT32_MIN, 0), Vector2i(INT32_MAX, 0), 4294967295.0f, 4294967295.0f, 4294967295.0f, 4294967295.0f },
	};
	for (const Case &c : cases) {
		for (int swap = 0; swap < 2; swap++) {
			const Vector2i a = swap ? c.b : c.a;
			const Vector2i b = swap ? c.a : c.b;
			EXPECT_FLOAT_EQ(Grid::euclidean_heuristic(a, b), c.euclidean) << str(a) << str(b);
			EXPECT_FLOAT_EQ(Grid::manhattan_heuristic(a, b), c.manhattan) << str(a) << str(b);
			EXPECT_FLOAT_EQ(Grid::octile_heuristic(a, b), c.octile) << str(a) << str(b);
			EXPECT_FLOAT_EQ(Grid::chebyshev_heuristic(a, b), c.chebyshev) << str(a) << str(b);
		}
	}
	EXPECT_EQ(Grid::octile_heuristic(Vector2i(0, 0), Vector2i(1, 0)), 1.0f);
}

TEST(AStarGrid2DModel, NewGridIsCleanAndEmpty) {
	ReportRecorder rec;
	Ref<Grid> g;
	g.instantiate();
	EXPECT_FALSE(g->is_dirty());
	g->update();
	EXPECT_FALSE(g->is_in_boundsv(Vector2i(0, 0)));
	g->set_point_solid(Vector2i(0, 0));
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"!is_in_boundsv(p_id)\" is true.");
	EXPECT_EQ(rec.reports[0].message, "Can't set if point is disabled. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
	EXPECT_EQ(rec.reports[0].function, "set_point_solid");
	EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/a_star_grid_2d");
	EXPECT_EQ(g->get_region(), Rect2i());
	EXPECT_EQ(g->get_cell_size(), Vector2(1, 1));
	EXPECT_EQ(g->get_diagonal_mode(), Grid::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(g->get_default_compute_heuristic(), Grid::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(g->get_cell_shape(), Grid::CELL_SHAPE_SQUARE);
}

TEST(AStarGrid2DModel, SettersMarkDirtyAndUpdateRebuilds) {
	ReportRecorder rec;
	Ref<Grid> g;
	g.instantiate();
	g->set_region(Rect2i(0, 0, 4, 3));
	EXPECT_TRUE(g->is_dirty());
	EXPECT_EQ(g->get_point_position(Vector2i(1, 1)), Vector2());
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"dirty\" is true. Returning: Vector2()");
	EXPECT_EQ(rec.reports[0].message, "Grid is not initialized. Call the update method.");
	g->update();
	EXPECT_FALSE(g->is_dirty());
	EXPECT_EQ(g->get_point_position(Vector2i(1, 1)), Vector2(1, 1));

	// Equal values leave the grid clean; the setters without cell effect never
	// mark it.
	g->set_region(Rect2i(0, 0, 4, 3));
	g->set_offset(Vector2(0.000001f, 0));
	g->set_cell_shape(Grid::CELL_SHAPE_SQUARE);
	g->set_jumping_enabled(true);
	g->set_diagonal_mode(Grid::DIAGONAL_MODE_NEVER);
	g->set_default_compute_heuristic(Grid::HEURISTIC_OCTILE);
	g->set_default_estimate_heuristic(Grid::HEURISTIC_MANHATTAN);
	EXPECT_FALSE(g->is_dirty());
	g->set_cell_size(Vector2(2, 2));
	EXPECT_TRUE(g->is_dirty());

	// update clears solid marks and weights.
	g->update();
	g->set_point_solid(Vector2i(1, 1));
	g->set_point_weight_scale(Vector2i(2, 2), 5);
	g->set_region(Rect2i(0, 0, 5, 3));
	g->update();
	EXPECT_FALSE(g->is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(2, 2)), 1.0f);
	EXPECT_EQ(rec.reports.size(), 1u);
}

TEST(AStarGrid2DModel, CellPositionsByShape) {
	struct Case {
		Grid::CellShape shape;
		Vector2 offset, cell_size;
		Vector2i id;
		Vector2 position;
	};
	const Case cases[] = {
		{ Grid::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(), Vector2(2, 1), Vector2i(1, 0), Vector2(2, 0) },
		{ Grid::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(), Vector2(2, 1), Vector2i(0, 1), Vector2(2, 1) },
		{ Grid::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(), Vector2(2, 1), Vector2i(1, 0), Vector2(2, 1) },
		{ Grid::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(), Vector2(2, 1), Vector2i(0, 1), Vector2(0, 1) },
		{ Grid::CELL_SHAPE_SQUARE, Vector2(10, 20), Vector2(2, 2), Vector2i(2, 1), Vector2(14, 22) },
		{ Grid::CELL_SHAPE_SQUARE, Vector2(), Vector2(1, 1), Vector2i(-3, -2), Vector2(-3, -2) },
	};
	for (const Case &c : cases) {
		Ref<Grid> g;
		g.instantiate();
		g->set_region(Rect2i(-4, -4, 8, 8));
		g->set_cell_shape(c.shape);
		g->set_offset(c.offset);
		g->set_cell_size(c.cell_size);
		g->update();
		EXPECT_EQ(g->get_point_position(c.id), c.position) << int(c.shape) << str(c.id);
	}
}

TEST(AStarGrid2DModel, CellAccessorsRefuseWithTheirTexts) {
	Ref<Grid> g = make_grid(Rect2i(1, 1, 3, 2));
	struct Case {
		std::function<void()> call;
		const char *error;
		const char *message;
	};
	const Vector2i out(7, 0);
	const Case cases[] = {
		{ [&] { g->set_point_solid(out); }, "Condition \"!is_in_boundsv(p_id)\" is true.", "Can't set if point is disabled. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { EXPECT_FALSE(g->is_point_solid(out)); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false", "Can't get if point is disabled. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		// The id is tested before the weight.
		{ [&] { g->set_point_weight_scale(out, -1); }, "Condition \"!is_in_boundsv(p_id)\" is true.", "Can't set point's weight scale. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { g->set_point_weight_scale(Vector2i(1, 1), -0.5f); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -0.500000." },
		{ [&] { g->fill_weight_scale_region(Rect2i(0, 0, 9, 9), -2); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -2.000000." },
		{ [&] { EXPECT_EQ(g->get_point_weight_scale(out), 0.0f); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: 0", "Can't get point's weight scale. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { EXPECT_EQ(g->get_point_position(out), Vector2()); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: Vector2()", "Can't get point's position. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { EXPECT_TRUE(g->get_id_path(out, Vector2i(1, 1)).is_empty()); }, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { EXPECT_TRUE(g->get_id_path(Vector2i(1, 1), out).is_empty()); }, "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { EXPECT_TRUE(g->get_point_path(out, Vector2i(1, 1)).is_empty()); }, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { EXPECT_TRUE(g->get_point_path(Vector2i(1, 1), out).is_empty()); }, "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point (7, 0) out of bounds [P: (1, 1), S: (3, 2)]." },
		{ [&] { g->set_point_weight_scale(Vector2i(1, 1), NAN); }, "Condition \"std::isnan(p_weight_scale)\" is true.", "Can't set point's weight scale to NaN." },
		{ [&] { g->fill_weight_scale_region(Rect2i(0, 0, 9, 9), NAN); }, "Condition \"std::isnan(p_weight_scale)\" is true.", "Can't set point's weight scale to NaN." },
		{ [&] { g->set_diagonal_mode(Grid::DiagonalMode(-1)); }, "Index (int)p_diagonal_mode = -1 is out of bounds ((int)DIAGONAL_MODE_MAX = 4).", "" },
		{ [&] { g->set_diagonal_mode(Grid::DIAGONAL_MODE_MAX); }, "Index (int)p_diagonal_mode = 4 is out of bounds ((int)DIAGONAL_MODE_MAX = 4).", "" },
		{ [&] { g->set_default_compute_heuristic(Grid::HEURISTIC_MAX); }, "Index (int)p_heuristic = 4 is out of bounds ((int)HEURISTIC_MAX = 4).", "" },
		{ [&] { g->set_default_estimate_heuristic(Grid::Heuristic(-3)); }, "Index (int)p_heuristic = -3 is out of bounds ((int)HEURISTIC_MAX = 4).", "" },
		{ [&] { g->set_cell_shape(Grid::CELL_SHAPE_MAX); }, "Index p_cell_shape = 3 is out of bounds (CellShape::CELL_SHAPE_MAX = 3).", "" },
		{ [&] { g->set_region(Rect2i(0, 0, -1, 2)); }, "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.", "" },
	};
	for (const Case &c : cases) {
		ReportRecorder rec;
		c.call();
		ASSERT_EQ(rec.reports.size(), 1u) << c.error;
		EXPECT_EQ(rec.reports[0].error, c.error);
		EXPECT_EQ(rec.reports[0].message, c.message);
	}
	// Refusals change nothing.
	EXPECT_FALSE(g->is_dirty());
	EXPECT_EQ(g->get_region(), Rect2i(1, 1, 3, 2));
	EXPECT_EQ(g->get_diagonal_mode(), Grid::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(1, 1)), 1.0f);
}

TEST(AStarGrid2DModel, DirtyGridRefusesEveryCellAccess) {
	Ref<Grid> g = make_grid(Rect2i(0, 0, 3, 3));
	g->set_region(Rect2i(0, 0, 4, 4));
	ReportRecorder rec;
	g->set_point_solid(Vector2i(1, 1));
	EXPECT_FALSE(g->is_point_solid(Vector2i(1, 1)));
	g->set_point_weight_scale(Vector2i(1, 1), 2);
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(1, 1)), 0.0f);
	g->fill_solid_region(Rect2i(0, 0, 2, 2));
	g->fill_weight_scale_region(Rect2i(0, 0, 2, 2), 2);
	EXPECT_TRUE(g->get_point_data_in_region(Rect2i(0, 0, 2, 2)).is_empty());
	EXPECT_TRUE(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).is_empty());
	EXPECT_TRUE(g->get_point_path(Vector2i(0, 0), Vector2i(1, 1)).is_empty());
	const char *errors[] = {
		"Condition \"dirty\" is true.",
		"Condition \"dirty\" is true. Returning: false",
		"Condition \"dirty\" is true.",
		"Condition \"dirty\" is true. Returning: 0",
		"Condition \"dirty\" is true.",
		"Condition \"dirty\" is true.",
		"Condition \"dirty\" is true. Returning: TypedArray<Dictionary>()",
		"Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()",
		"Condition \"dirty\" is true. Returning: Vector<Vector2>()",
	};
	ASSERT_EQ(rec.reports.size(), std::size(errors));
	for (size_t i = 0; i < std::size(errors); i++) {
		EXPECT_EQ(rec.reports[i].error, errors[i]);
		EXPECT_EQ(rec.reports[i].message, "Grid is not initialized. Call the update method.");
	}
	// Bounds queries work on the new region while dirty.
	EXPECT_TRUE(g->is_in_bounds(3, 3));
	EXPECT_FALSE(g->is_in_bounds(4, 3));
}

TEST(AStarGrid2DModel, FillsTouchOnlyTheOverlap) {
	ReportRecorder rec;
	Ref<Grid> g = make_grid(Rect2i(0, 0, 4, 4));
	g->fill_solid_region(Rect2i(-2, -2, 4, 3)); // covers (0..1, 0)
	g->fill_solid_region(Rect2i(4, 0, 3, 3));	// only touches the right edge
	g->fill_weight_scale_region(Rect2i(3, 3, 5, 5), 4);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(g->is_point_solid(Vector2i(x, y)), y == 0 && x < 2) << x << "," << y;
			EXPECT_EQ(g->get_point_weight_scale(Vector2i(x, y)), (x == 3 && y == 3) ? 4.0f : 1.0f);
		}
	}
	g->fill_solid_region(Rect2i(0, 0, 1, 1), false);
	EXPECT_FALSE(g->is_point_solid(Vector2i(0, 0)));
	EXPECT_TRUE(rec.reports.empty());
}

TEST(AStarGrid2DModel, PointDataInRegionRowByRow) {
	Ref<Grid> g = make_grid(Rect2i(0, 0, 4, 4));
	g->set_point_solid(Vector2i(3, 2));
	g->set_point_weight_scale(Vector2i(2, 3), 2.5f);
	const Array data = g->get_point_data_in_region(Rect2i(2, 2, 5, 5));
	ASSERT_EQ(data.size(), 4);
	const Vector2i order[] = { Vector2i(2, 2), Vector2i(3, 2), Vector2i(2, 3), Vector2i(3, 3) };
	for (int i = 0; i < 4; i++) {
		const Dictionary d = data[i];
		ASSERT_NE(d.getptr("id"), nullptr);
		EXPECT_EQ(Vector2i(*d.getptr("id")), order[i]);
		EXPECT_EQ(Vector2(*d.getptr("position")), Vector2(order[i]));
		EXPECT_EQ(bool(*d.getptr("solid")), order[i] == Vector2i(3, 2));
		EXPECT_EQ(float(*d.getptr("weight_scale")), order[i] == Vector2i(2, 3) ? 2.5f : 1.0f);
		// Keys in insertion order.
		const Variant *k = d.next();
		const char *keys[] = { "id", "position", "solid", "weight_scale" };
		for (const char *key : keys) {
			ASSERT_NE(k, nullptr);
			EXPECT_EQ(String(*k), String(key));
			k = d.next(k);
		}
	}
	EXPECT_TRUE(g->get_point_data_in_region(Rect2i(4, 4, 2, 2)).is_empty());
	// Results are typed arrays, also when empty.
	EXPECT_EQ(data.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(g->get_point_data_in_region(Rect2i(4, 4, 2, 2)).get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	g->set_point_solid(Vector2i(1, 1));
	EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	ReportRecorder rec;
	EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(9, 9)).get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	EXPECT_EQ(rec.reports.size(), 1u);
}

TEST(AStarGrid2DModel, DeprecatedSizeWarnsOnceAndClearEmptiesTheRegion) {
	ReportRecorder rec;
	Ref<Grid> g;
	g.instantiate();
	g->set_size(Vector2i(-1, 2));
	g->set_size(Vector2i(3, 2));
	ASSERT_EQ(rec.reports.size(), 2u);
	EXPECT_EQ(rec.reports[0].error, "This method has been deprecated and will be removed in the future.");
	EXPECT_EQ(rec.reports[0].message, "The \"size\" property is deprecated, use \"region\" instead.");
	EXPECT_EQ(rec.reports[1].error, "Condition \"p_size.x < 0 || p_size.y < 0\" is true.");
	EXPECT_EQ(g->get_size(), Vector2i(3, 2));
	EXPECT_TRUE(g->is_dirty());
	g->update();
	EXPECT_TRUE(g->is_in_boundsv(Vector2i(2, 1)));

	g->clear();
	EXPECT_EQ(g->get_region(), Rect2i());
	EXPECT_FALSE(g->is_dirty());
	g->update();
	EXPECT_FALSE(g->is_in_boundsv(Vector2i(0, 0)));
	EXPECT_EQ(rec.reports.size(), 2u);
}

TEST(AStarGrid2DModel, RegionsBeyondThirtyTwoBitIndexesAreRefused) {
	const Rect2i cases[] = {
		Rect2i(INT32_MAX - 5, 0, 10, 1), // far corner overflows
		Rect2i(0, 0, 70000, 70000),		 // bordered count beyond 2^32
		Rect2i(INT32_MIN, 0, 1, 1),		 // the border ring would sit below INT32_MIN
	};
	for (const Rect2i &r : cases) {
		ReportRecorder rec;
		Ref<Grid> g = make_grid(Rect2i(0, 0, 2, 2));
		g->set_region(r);
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_NE(rec.reports[0].message.find("is too large"), std::string::npos);
		EXPECT_EQ(g->get_region(), Rect2i(0, 0, 2, 2));
		EXPECT_FALSE(g->is_dirty());
	}
	ReportRecorder rec;
	Ref<Grid> g = make_grid(Rect2i(INT32_MAX - 5, 0, 1, 1));
	g->set_size(Vector2i(10, 1));
	EXPECT_EQ(g->get_size(), Vector2i(1, 1));
	// The largest corner that still leaves room for the border ring works.
	g->set_region(Rect2i(INT32_MAX - 4, INT32_MIN + 1, 3, 3));
	g->update();
	EXPECT_EQ(ids_of(g->get_id_path(Vector2i(INT32_MAX - 4, INT32_MIN + 1), Vector2i(INT32_MAX - 2, INT32_MIN + 3))).size(), 3u);
}

// --- Search ----------------------------------------------------------------------

TEST(AStarGrid2DSearch, BasicPaths) {
	ReportRecorder rec;
	Ref<Grid> g = make_grid(Rect2i(0, 0, 3, 3));
	EXPECT_EQ(ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 2))), (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2) }));
	EXPECT_EQ(ids_of(g->get_id_path(Vector2i(1, 2), Vector2i(1, 2))), (std::vector<Vector2i> { Vector2i(1, 2) }));
	g->set_diagonal_mode(Grid::DIAGONAL_MODE_NEVER);
	const std::vector<Vector2i> never = ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 2)));
	ASSERT_EQ(never.size(), 5u);
	for (size_t i = 1; i < never.size(); i++) {
		EXPECT_EQ(std::abs(never[i].x - never[i - 1].x) + std::abs(never[i].y - never[i - 1].y), 1);
	}
	g->set_point_solid(Vector2i(1, 1));
	EXPECT_TRUE(g->get_id_path(Vector2i(1, 1), Vector2i(1, 1)).is_empty());
	EXPECT_TRUE(g->get_id_path(Vector2i(1, 1), Vector2i(1, 1), true).is_empty());
	EXPECT_TRUE(g->get_id_path(Vector2i(1, 1), Vector2i(0, 0), true).is_empty());
	EXPECT_TRUE(rec.reports.empty());

	Ref<Grid> line = make_grid(Rect2i(0, 0, 3, 1));
	line->set_point_solid(Vector2i(2, 0));
	EXPECT_TRUE(line->get_id_path(Vector2i(0, 0), Vector2i(2, 0)).is_empty());
	EXPECT_EQ(ids_of(line->get_id_path(Vector2i(0, 0), Vector2i(2, 0), true)), (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(1, 0) }));
	EXPECT_TRUE(rec.reports.empty());
}

TEST(AStarGrid2DSearch, PointPathUsesCellPositions) {
	Ref<Grid> g;
	g.instantiate();
	g->set_region(Rect2i(0, 0, 4, 1));
	g->set_offset(Vector2(10, 20));
	g->set_cell_size(Vector2(2, 2));
	g->update();
	const Vector<Vector2> path = g->get_point_path(Vector2i(0, 0), Vector2i(3, 0));
	ASSERT_EQ(path.size(), 4);
	for (int x = 0; x < 4; x++) {
		EXPECT_EQ(path[x], Vector2(10 + 2 * x, 20));
	}
}

TEST(AStarGrid2DSearch, DiagonalModesAroundObstacles) {
	// . #
	// . .   a diagonal step from (0, 0) to (1, 1) passes the solid (1, 0).
	struct Case {
		Grid::DiagonalMode mode;
		size_t length;
	};
	const Case cases[] = {
		{ Grid::DIAGONAL_MODE_ALWAYS, 2 },
		{ Grid::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, 2 },
		{ Grid::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, 3 },
		{ Grid::DIAGONAL_MODE_NEVER, 3 },
	};
	for (const Case &c : cases) {
		Ref<Grid> g = make_grid(Rect2i(0, 0, 2, 2));
		g->set_diagonal_mode(c.mode);
		g->set_point_solid(Vector2i(1, 0));
		EXPECT_EQ(ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1))).size(), c.length) << int(c.mode);
		// Both orthogonal cells solid: only ALWAYS cuts the corner.
		g->set_point_solid(Vector2i(0, 1));
		EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).size(), c.mode == Grid::DIAGONAL_MODE_ALWAYS ? 2 : 0) << int(c.mode);
	}
}

TEST(AStarGrid2DSearch, JumpingAndWeights) {
	Ref<Grid> corridor = make_grid(Rect2i(0, 0, 6, 1));
	EXPECT_EQ(corridor->get_id_path(Vector2i(0, 0), Vector2i(5, 0)).size(), 6);
	corridor->set_jumping_enabled(true);
	EXPECT_EQ(ids_of(corridor->get_id_path(Vector2i(0, 0), Vector2i(5, 0))), (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(5, 0) }));

	// A heavy cell on the straight line is avoided without jumping only.
	Ref<Grid> g = make_grid(Rect2i(0, 0, 3, 3));
	g->set_diagonal_mode(Grid::DIAGONAL_MODE_NEVER);
	g->set_point_weight_scale(Vector2i(1, 0), 10);
	const std::vector<Vector2i> around = ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 0)));
	ASSERT_EQ(around.size(), 5u);
	EXPECT_EQ(around[2], Vector2i(1, 1));
	g->set_jumping_enabled(true);
	EXPECT_EQ(ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 0))), (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(2, 0) }));
}

class ZeroEstimateGrid : public AStarGrid2D {
public:
	mutable int estimates = 0;

protected:
	real_t _estimate_cost(const Vector2i &, const Vector2i &) const override {
		estimates++;
		return 0;
	}
};

TEST(AStarGrid2DSearch, OverriddenCostsSteerTheSearch) {
	Ref<ZeroEstimateGrid> g;
	g.instantiate();
	g->set_region(Rect2i(0, 0, 3, 3));
	g->update();
	EXPECT_EQ(ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 2))), (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2) }));
	EXPECT_GT(g->estimates, 0);
}

// --- Oracle comparison ----------------------------------------------------------

struct Board {
	int w = 0, h = 0;
	std::vector<uint8_t> solid;
	std::vector<float> weight;
	bool open(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && !solid[y * w + x]; }
};

// Whether one step from a to b (adjacent cells) is allowed in the mode.
bool step_allowed(const Board &p_b, Grid::DiagonalMode p_mode, Vector2i p_a, Vector2i p_to) {
	const int dx = p_to.x - p_a.x, dy = p_to.y - p_a.y;
	if (!p_b.open(p_to.x, p_to.y) || std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) {
		return false;
	}
	if (dx == 0 || dy == 0) {
		return true;
	}
	const bool s1 = p_b.open(p_a.x + dx, p_a.y);
	const bool s2 = p_b.open(p_a.x, p_a.y + dy);
	switch (p_mode) {
		case Grid::DIAGONAL_MODE_ALWAYS:
			return true;
		case Grid::DIAGONAL_MODE_NEVER:
			return false;
		case Grid::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
			return s1 || s2;
		default:
			return s1 && s2;
	}
}

// Dijkstra over the cells: the least total of weight(entered cell) x step
// length, in doubles; infinity where unreachable.
std::vector<double> dijkstra(const Board &p_b, Grid::DiagonalMode p_mode, Vector2i p_from, bool p_use_weights) {
	std::vector<double> dist(p_b.w * p_b.h, std::numeric_limits<double>::infinity());
	using Item = std::pair<double, int>;
	std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
	dist[p_from.y * p_b.w + p_from.x] = 0;
	q.push({ 0, p_from.y * p_b.w + p_from.x });
	while (!q.empty()) {
		const auto [d, i] = q.top();
		q.pop();
		if (d > dist[i]) {
			continue;
		}
		const Vector2i a(i % p_b.w, i / p_b.w);
		for (int dy = -1; dy <= 1; dy++) {
			for (int dx = -1; dx <= 1; dx++) {
				const Vector2i t(a.x + dx, a.y + dy);
				if (!step_allowed(p_b, p_mode, a, t)) {
					continue;
				}
				const int j = t.y * p_b.w + t.x;
				const double nd = d + (p_use_weights ? p_b.weight[j] : 1.0) * std::sqrt(double(dx * dx + dy * dy));
				if (nd < dist[j]) {
					dist[j] = nd;
					q.push({ nd, j });
				}
			}
		}
	}
	return dist;
}

Board random_board(std::mt19937 &r_rng, int p_w, int p_h, int p_solid_percent, bool p_weights) {
	Board b;
	b.w = p_w;
	b.h = p_h;
	b.solid.resize(p_w * p_h);
	b.weight.resize(p_w * p_h, 1.0f);
	for (int i = 0; i < p_w * p_h; i++) {
		b.solid[i] = int(r_rng() % 100) < p_solid_percent;
		if (p_weights) {
			// At least 1, so that the distance estimate stays a lower bound
			// and the search is exact.
			b.weight[i] = 1.0f + float(r_rng() % 4) * 0.5f;
		}
	}
	return b;
}

Ref<Grid> grid_of(const Board &p_b, const Vector2i &p_origin) {
	Ref<Grid> g = make_grid(Rect2i(p_origin, Vector2i(p_b.w, p_b.h)));
	for (int y = 0; y < p_b.h; y++) {
		for (int x = 0; x < p_b.w; x++) {
			const Vector2i id = p_origin + Vector2i(x, y);
			g->set_point_solid(id, p_b.solid[y * p_b.w + x] != 0);
			g->set_point_weight_scale(id, p_b.weight[y * p_b.w + x]);
		}
	}
	return g;
}

// Checks a jump path: consecutive entries lie on one straight or diagonal
// line whose every step is allowed. Returns its length (in cell units).
double walk_length(const Board &p_b, Grid::DiagonalMode p_mode, const std::vector<Vector2i> &p_path, bool p_use_weights, std::string &r_problem) {
	double total = 0;
	for (size_t i = 1; i < p_path.size(); i++) {
		Vector2i c = p_path[i - 1];
		const Vector2i d = p_path[i] - c;
		if (!(d.x == 0 || d.y == 0 || std::abs(d.x) == std::abs(d.y)) || (d.x == 0 && d.y == 0)) {
			r_problem = "not a line at " + std::to_string(i);
			return -1;
		}
		const Vector2i step(d.x > 0 ? 1 : (d.x < 0 ? -1 : 0), d.y > 0 ? 1 : (d.y < 0 ? -1 : 0));
		while (c != p_path[i]) {
			if (!step_allowed(p_b, p_mode, c, c + step)) {
				r_problem = "blocked step " + str(c) + "->" + str(c + step);
				return -1;
			}
			c += step;
			total += (p_use_weights ? p_b.weight[c.y * p_b.w + c.x] : 1.0) * std::sqrt(double(step.x * step.x + step.y * step.y));
		}
	}
	return total;
}

TEST(AStarGrid2DSearch, MatchesDijkstraOnRandomGrids) {
	const Grid::DiagonalMode modes[] = { Grid::DIAGONAL_MODE_ALWAYS, Grid::DIAGONAL_MODE_NEVER, Grid::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, Grid::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES };
	std::mt19937 rng(20240611);
	for (int round = 0; round < 120; round++) {
		const bool weights = round % 3 == 0;
		const Board b = random_board(rng, 4 + rng() % 12, 3 + rng() % 10, 10 + rng() % 30, weights);
		const Vector2i origin(int(rng() % 7) - 3, int(rng() % 7) - 3);
		Ref<Grid> g = grid_of(b, origin);
		for (const Grid::DiagonalMode mode : modes) {
			g->set_diagonal_mode(mode);
			for (int q = 0; q < 4; q++) {
				const Vector2i from(rng() % b.w, rng() % b.h);
				const Vector2i to(rng() % b.w, rng() % b.h);
				const std::vector<double> dist = dijkstra(b, mode, from, weights);
				const double best = dist[to.y * b.w + to.x];
				const bool reachable = b.open(from.x, from.y) && std::isfinite(best);

				g->set_jumping_enabled(false);
				std::vector<Vector2i> path = ids_of(g->get_id_path(origin + from, origin + to));
				for (Vector2i &p : path) {
					p -= origin;
				}
				const std::string where = "round " + std::to_string(round) + " mode " + std::to_string(int(mode)) + " " + str(from) + "->" + str(to) + ": " + str(path);
				ASSERT_EQ(!path.empty(), reachable) << where;
				if (reachable) {
					std::string problem;
					EXPECT_EQ(path.front(), from) << where;
					EXPECT_EQ(path.back(), to) << where;
					const double len = walk_length(b, mode, path, weights, problem);
					EXPECT_NEAR(len, best, 1e-3) << where << problem;
				}

				// Jump points ignore weights: compare with the unweighted
				// optimum where the plain search finds a route.
				g->set_jumping_enabled(true);
				std::vector<Vector2i> jumps = ids_of(g->get_id_path(origin + from, origin + to));
				for (Vector2i &p : jumps) {
					p -= origin;
				}
				ASSERT_EQ(!jumps.empty(), reachable) << where << " jumps " << str(jumps);
				if (reachable) {
					std::string problem;
					const double len = walk_length(b, mode, jumps, false, problem);
					EXPECT_GE(len, 0) << where << " jumps " << str(jumps) << problem;
					const double unweighted = dijkstra(b, mode, from, false)[to.y * b.w + to.x];
					EXPECT_NEAR(len, unweighted, 1e-3) << where << " jumps " << str(jumps);
				}
			}
		}
	}
}

TEST(AStarGrid2DSearch, PartialPathEndsAtTheReachableCellClosestToTheGoal) {
	std::mt19937 rng(777);
	for (int round = 0; round < 60; round++) {
		const Board b = random_board(rng, 5 + rng() % 10, 5 + rng() % 10, 30 + rng() % 25, false);
		Ref<Grid> g = grid_of(b, Vector2i());
		const Vector2i from(rng() % b.w, rng() % b.h);
		const Vector2i to(rng() % b.w, rng() % b.h);
		if (!b.open(from.x, from.y)) {
			continue;
		}
		const std::vector<double> dist = dijkstra(b, Grid::DIAGONAL_MODE_ALWAYS, from, false);
		const std::vector<Vector2i> path = ids_of(g->get_id_path(from, to, true));
		ASSERT_FALSE(path.empty());
		// The closest reachable estimate, by the same float heuristic.
		float best = std::numeric_limits<float>::infinity();
		for (int i = 0; i < b.w * b.h; i++) {
			if (std::isfinite(dist[i])) {
				best = std::min(best, Grid::euclidean_heuristic(Vector2i(i % b.w, i / b.w), to));
			}
		}
		EXPECT_EQ(Grid::euclidean_heuristic(path.back(), to), best) << round;
		std::string problem;
		EXPECT_GE(walk_length(b, Grid::DIAGONAL_MODE_ALWAYS, path, false, problem), 0) << problem;
	}
}

} // namespace

namespace {

TEST(AStarGrid2DClass, MethodsAreCallableByName) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AStarGrid2D>();
	EXPECT_TRUE(ClassDB::class_exists("AStarGrid2D"));
	EXPECT_EQ(ClassDB::get_parent_class("AStarGrid2D"), StringName("RefCounted"));
	const char *methods[] = { "set_region", "get_region", "set_size", "get_size", "set_offset", "get_offset", "set_cell_size", "get_cell_size", "set_cell_shape", "get_cell_shape", "is_in_bounds", "is_in_boundsv", "is_dirty", "update", "set_jumping_enabled", "is_jumping_enabled", "set_diagonal_mode", "get_diagonal_mode", "set_default_compute_heuristic", "get_default_compute_heuristic", "set_default_estimate_heuristic", "get_default_estimate_heuristic", "set_point_solid", "is_point_solid", "set_point_weight_scale", "get_point_weight_scale", "fill_solid_region", "fill_weight_scale_region", "clear", "get_point_position", "get_point_data_in_region", "get_point_path", "get_id_path" };
	for (const char *m : methods) {
		EXPECT_TRUE(ClassDB::has_method("AStarGrid2D", m)) << m;
	}
	EXPECT_EQ(ClassDB::get_method_argument_count("AStarGrid2D", "get_id_path"), 3);

	Ref<AStarGrid2D> g;
	g.instantiate();
	Callable::CallError ce;
	const Variant region = Rect2i(0, 0, 3, 3);
	const Variant *region_arg[] = { &region };
	g->callp("set_region", region_arg, 1, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	g->callp("update", nullptr, 0, ce);
	const Variant solid_id = Vector2i(1, 1);
	const Variant *solid_args[] = { &solid_id };
	// The solid flag defaults to true.
	g->callp("set_point_solid", solid_args, 1, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant from = Vector2i(0, 0), to = Vector2i(2, 2);
	const Variant *path_args[] = { &from, &to };
	const Variant path = g->callp("get_id_path", path_args, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const std::vector<Vector2i> ids = ids_of(Array(path));
	ASSERT_EQ(ids.size(), 4u);
	EXPECT_EQ(ids.front(), Vector2i(0, 0));
	EXPECT_EQ(ids.back(), Vector2i(2, 2));
}

TEST(AStarGrid2DClass, ConstantsHooksAndPropertiesAreRegistered) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AStarGrid2D>();
	struct Constant {
		const char *enumeration;
		const char *name;
		int64_t value;
	};
	const Constant constants[] = {
		{ "Heuristic", "HEURISTIC_EUCLIDEAN", 0 },
		{ "Heuristic", "HEURISTIC_CHEBYSHEV", 3 },
		{ "Heuristic", "HEURISTIC_MAX", 4 },
		{ "DiagonalMode", "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", 2 },
		{ "DiagonalMode", "DIAGONAL_MODE_MAX", 4 },
		{ "CellShape", "CELL_SHAPE_ISOMETRIC_DOWN", 2 },
		{ "CellShape", "CELL_SHAPE_MAX", 3 },
	};
	for (const Constant &c : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("AStarGrid2D", c.name), StringName(c.enumeration)) << c.name;
	}

	List<MethodInfo> hooks;
	ClassDB::get_virtual_methods("AStarGrid2D", &hooks, true);
	ASSERT_EQ(hooks.size(), 2);
	const char *hook_names[][2] = { { "_estimate_cost", "end_id" }, { "_compute_cost", "to_id" } };
	int i = 0;
	for (const List<MethodInfo>::Element *E = hooks.front(); E; E = E->next(), i++) {
		const MethodInfo &m = E->get();
		EXPECT_EQ(m.name, String(hook_names[i][0]));
		EXPECT_EQ(m.flags, uint32_t(METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL));
		EXPECT_EQ(m.return_info.type, Variant::FLOAT);
		ASSERT_EQ(m.arguments.size(), 2);
		EXPECT_EQ(m.arguments[0].name, String("from_id"));
		EXPECT_EQ(m.arguments[0].type, Variant::VECTOR2I);
		EXPECT_EQ(m.arguments[1].name, String(hook_names[i][1]));
	}

	struct Property {
		const char *name;
		Variant::Type type;
		const char *hint;
	};
	const Property properties[] = {
		{ "region", Variant::RECT2I, "" },
		{ "size", Variant::VECTOR2I, "" },
		{ "offset", Variant::VECTOR2, "" },
		{ "cell_size", Variant::VECTOR2, "" },
		{ "cell_shape", Variant::INT, "Square,IsometricRight,IsometricDown" },
		{ "jumping_enabled", Variant::BOOL, "" },
		{ "default_compute_heuristic", Variant::INT, "Euclidean,Manhattan,Octile,Chebyshev" },
		{ "default_estimate_heuristic", Variant::INT, "Euclidean,Manhattan,Octile,Chebyshev" },
		{ "diagonal_mode", Variant::INT, "Always,Never,At Least One Walkable,Only If No Obstacles" },
	};
	List<PropertyInfo> listed;
	ClassDB::get_property_list("AStarGrid2D", &listed, true);
	ASSERT_EQ(listed.size(), int(std::size(properties)));
	i = 0;
	for (const List<PropertyInfo>::Element *E = listed.front(); E; E = E->next(), i++) {
		const PropertyInfo &info = E->get();
		const Property &want = properties[i];
		EXPECT_EQ(info.name, String(want.name));
		EXPECT_EQ(info.type, want.type) << want.name;
		EXPECT_EQ(info.hint, *want.hint ? PROPERTY_HINT_ENUM : PROPERTY_HINT_NONE) << want.name;
		EXPECT_EQ(info.hint_string, String(want.hint)) << want.name;
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT)) << want.name;
	}

	Ref<AStarGrid2D> g;
	g.instantiate();
	bool valid = false;
	g->set("diagonal_mode", int64_t(AStarGrid2D::DIAGONAL_MODE_NEVER), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(g->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(Rect2i(g->get("region")), Rect2i());
}

// The grid's costs come from its script first; ids reach it as Vector2i.
TEST(AStarGrid2DClass, ScriptCostsSteerTheSearch) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AStarGrid2D>();
	Ref<AStarGrid2D> g = make_grid(Rect2i(0, 0, 3, 3));
	g->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	ScriptedInstance *si = memnew(ScriptedInstance);
	// The middle column is dear to enter except at the bottom row.
	si->methods["_compute_cost"] = [](const Variant **p_args, int, Callable::CallError &) -> Variant {
		const Vector2i to = *p_args[1];
		return to.x == 1 && to.y < 2 ? 100.0 : 1.0;
	};
	si->methods["_estimate_cost"] = [](const Variant **, int, Callable::CallError &) -> Variant {
		return 0;
	};
	g->set_script_instance(si);
	const std::vector<Vector2i> route = ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 0)));
	EXPECT_EQ(route, (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(0, 1), Vector2i(0, 2), Vector2i(1, 2), Vector2i(2, 2), Vector2i(2, 1), Vector2i(2, 0) })) << str(route);
	ASSERT_FALSE(si->received.empty());
	for (const ScriptedInstance::Received &r : si->received) {
		ASSERT_EQ(r.argcount, 2) << r.method;
		EXPECT_EQ(r.args[0].get_type(), Variant::VECTOR2I) << r.method;
		EXPECT_EQ(r.args[1].get_type(), Variant::VECTOR2I) << r.method;
	}
	g->set_script_instance(nullptr);
	EXPECT_EQ(ids_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 0))).size(), 3u);
}

} // namespace
