#include "thirdparty/misc/polypartition.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Pts = std::vector<Vector2>;
using PP = PolygonPartitioner;

PartitionPolygon make_poly(const Pts &p_points, bool p_hole = false) {
	PartitionPolygon poly;
	poly.ResetPoints(int32_t(p_points.size()));
	for (size_t i = 0; i < p_points.size(); i++) {
		poly.PointAt(int32_t(i)) = p_points[i];
	}
	poly.MarkHole(p_hole);
	return poly;
}

Pts points_of(const PartitionPolygon &p_poly) {
	Pts out;
	for (int32_t i = 0; i < p_poly.GetNumPoints(); i++) {
		out.push_back(p_poly.PointAt(i));
	}
	return out;
}

std::vector<Pts> to_vectors(const PartitionPolygonList &p_list) {
	std::vector<Pts> out;
	for (const PartitionPolygonList::Element *E = p_list.front(); E; E = E->next()) {
		out.push_back(points_of(E->get()));
	}
	return out;
}

double signed_area(const Pts &p_pts) {
	double a = 0;
	for (size_t i = 0; i < p_pts.size(); i++) {
		const Vector2 &p = p_pts[i];
		const Vector2 &q = p_pts[(i + 1) % p_pts.size()];
		a += double(p.x) * q.y - double(q.x) * p.y;
	}
	return a / 2;
}

bool is_convex_ccw(const Pts &p_pts) {
	for (size_t i = 0; i < p_pts.size(); i++) {
		const Vector2 &a = p_pts[(i + p_pts.size() - 1) % p_pts.size()];
		const Vector2 &b = p_pts[i];
		const Vector2 &c = p_pts[(i + 1) % p_pts.size()];
		if ((double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x) < 0) {
			return false;
		}
	}
	return true;
}

const Pts SQUARE = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
const Pts SQUARE_CW = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
const Pts L_SHAPE = { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } };

// A star-shaped (hence simple) counter-clockwise polygon with random radii.
Pts random_star(std::mt19937 &p_rng, int p_count) {
	std::uniform_real_distribution<float> radius(0.3f, 1.0f);
	Pts out;
	for (int i = 0; i < p_count; i++) {
		const double a = 2 * M_PI * i / p_count;
		const float r = radius(p_rng);
		out.push_back(Vector2(float(r * std::cos(a)), float(r * std::sin(a))));
	}
	return out;
}

} // namespace

TEST(PartitionPolygon, CopiesOwnTheirPointsAndWindingFollowsShoelace) {
	PartitionPolygon a = make_poly(SQUARE, true);
	PartitionPolygon b(a);
	a.PointAt(0) = Vector2(9, 9);
	EXPECT_EQ(points_of(b)[0], Vector2(0, 0));
	EXPECT_TRUE(b.HoleFlag());
	PartitionPolygon empty;
	b = empty;
	EXPECT_EQ(b.GetNumPoints(), 0);
	EXPECT_EQ(b.PointArray(), nullptr);

	EXPECT_EQ(make_poly(SQUARE).Winding(), WINDING_CCW);
	EXPECT_EQ(make_poly(SQUARE_CW).Winding(), WINDING_CW);
	EXPECT_EQ(make_poly({ { 0, 0 }, { 1, 1 }, { 2, 2 } }).Winding(), WINDING_NONE);
	EXPECT_EQ(PartitionPolygon().Winding(), WINDING_NONE);

	PartitionPolygon cw = make_poly(SQUARE_CW);
	cw.SetWinding(WINDING_CCW);
	EXPECT_EQ(points_of(cw), SQUARE);
	EXPECT_EQ(cw.Winding(), WINDING_CCW);
	PartitionPolygon flat = make_poly({ { 2, 2 }, { 1, 1 }, { 0, 0 } });
	flat.SetWinding(WINDING_CW);
	EXPECT_EQ(points_of(flat)[0], Vector2(2, 2));

	PartitionPolygon tri;
	tri.MarkHole(true);
	tri.MakeTriangle(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1));
	EXPECT_FALSE(tri.HoleFlag());
	EXPECT_EQ(tri.GetNumPoints(), 3);
}

TEST(PolygonPartitioner, Predicates) {
	EXPECT_TRUE(PP::TurnsLeft(Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)));
	EXPECT_TRUE(PP::TurnsRight(Vector2(0, 0), Vector2(1, 0), Vector2(1, -1)));
	EXPECT_FALSE(PP::TurnsLeft(Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)));
	EXPECT_FALSE(PP::TurnsRight(Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)));

	const Vector2 a(0, 0), b(2, 0), c(0, 2);
	EXPECT_TRUE(PP::InTriangle(a, b, c, Vector2(0.5f, 0.5f)));
	EXPECT_TRUE(PP::InTriangle(a, b, c, Vector2(1, 0)));
	EXPECT_TRUE(PP::InTriangle(a, b, c, a));
	EXPECT_FALSE(PP::InTriangle(a, b, c, Vector2(2, 2)));

	struct Case {
		Vector2 a1, a2, b1, b2;
		bool cross;
	};
	const Case cases[] = {
		{ { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }, true },	// proper crossing
		{ { 0, 0 }, { 1, 1 }, { 1, 1 }, { 2, 0 }, false },	// shared end point
		{ { 0, 0 }, { 2, 0 }, { 1, 0 }, { 1, 1 }, true },	// end touches interior
		{ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, false },	// parallel
		{ { 0, 0 }, { 2, 0 }, { 1, 0 }, { 3, 0 }, true },	// collinear overlap
		{ { 0, 0 }, { 1, 0 }, { 2, 1 }, { 2, -1 }, false }, // would cross on the extension
	};
	for (const Case &t : cases) {
		EXPECT_EQ(PP::SegmentsCross(t.a1, t.a2, t.b1, t.b2), t.cross) << t.a1.x << "," << t.a1.y << " " << t.b1.x << "," << t.b1.y;
	}
	EXPECT_EQ(PP::UnitDirection(Vector2(0, 0)), Vector2(0, 0));
	EXPECT_EQ(PP::UnitDirection(Vector2(3, 4)), Vector2(0.6f, 0.8f));
	EXPECT_DOUBLE_EQ(PP::PointDistance(Vector2(0, 0), Vector2(3, 4)), 5.0);
	// Convex corner: the cone is the quadrant between the edges; reflex
	// corner: everything but that quadrant.
	EXPECT_TRUE(PP::InsideCone(Vector2(0, 1), Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)));
	EXPECT_FALSE(PP::InsideCone(Vector2(0, 1), Vector2(0, 0), Vector2(1, 0), Vector2(-1, -1)));
	EXPECT_TRUE(PP::InsideCone(Vector2(1, 0), Vector2(0, 0), Vector2(0, 1), Vector2(-1, -1)));
	EXPECT_FALSE(PP::InsideCone(Vector2(1, 0), Vector2(0, 0), Vector2(0, 1), Vector2(1, 1)));
}

TEST(PolygonPartitioner, EarClippingSquareAndFailures) {
	PolygonPartitioner pp;
	PartitionPolygonList out;
	ASSERT_EQ(pp.TriangulateEarClipping(make_poly(SQUARE), out), 1);
	const std::vector<Pts> expected = { { { 0, 1 }, { 0, 0 }, { 1, 0 } }, { { 0, 1 }, { 1, 0 }, { 1, 1 } } };
	EXPECT_EQ(to_vectors(out), expected);

	PartitionPolygonList cw_out;
	EXPECT_EQ(pp.TriangulateEarClipping(make_poly(SQUARE_CW), cw_out), 0);
	EXPECT_TRUE(cw_out.is_empty());

	PartitionPolygonList few;
	EXPECT_EQ(pp.TriangulateEarClipping(make_poly({ { 0, 0 }, { 1, 0 } }), few), 0);

	// A triangle comes back as it is, winding and hole flag included.
	PartitionPolygonList tri_out;
	const Pts cw_tri = { { 0, 0 }, { 0, 1 }, { 1, 0 } };
	ASSERT_EQ(pp.TriangulateEarClipping(make_poly(cw_tri, true), tri_out), 1);
	EXPECT_EQ(points_of(tri_out.front()->get()), cw_tri);
	EXPECT_TRUE(tri_out.front()->get().HoleFlag());

	// Output lists are appended to, never cleared.
	EXPECT_EQ(pp.TriangulateEarClipping(make_poly(SQUARE), tri_out), 1);
	EXPECT_EQ(tri_out.size(), 3);
}

TEST(PolygonPartitioner, EarClippingRandomStarsCoverTheirArea) {
	std::mt19937 rng(1234);
	PolygonPartitioner pp;
	for (int round = 0; round < 50; round++) {
		const Pts star = random_star(rng, 4 + round % 20);
		PartitionPolygonList out;
		ASSERT_EQ(pp.TriangulateEarClipping(make_poly(star), out), 1) << round;
		ASSERT_EQ(out.size(), int(star.size()) - 2);
		double sum = 0;
		for (const Pts &t : to_vectors(out)) {
			const double a = signed_area(t);
			EXPECT_GE(a, -1e-6);
			sum += a;
		}
		EXPECT_NEAR(sum, signed_area(star), 1e-4) << round;
	}
}

TEST(PolygonPartitioner, MergeHolesBridgesToTheRight) {
	PolygonPartitioner pp;
	PartitionPolygonList in;
	in.push_back(make_poly({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }));
	in.push_back(make_poly({ { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } }, true));
	PartitionPolygonList merged;
	ASSERT_EQ(pp.MergeHoles(in, merged), 1);
	const Pts expected = { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 3, 3 }, { 3, 1 }, { 1, 1 }, { 1, 3 }, { 3, 3 }, { 4, 4 }, { 0, 4 } };
	ASSERT_EQ(merged.size(), 1);
	EXPECT_EQ(points_of(merged.front()->get()), expected);
	EXPECT_FALSE(merged.front()->get().HoleFlag());

	PartitionPolygonList triangles;
	ASSERT_EQ(pp.TriangulateEarClipping(in, triangles), 1);
	EXPECT_EQ(triangles.size(), 8);
	double sum = 0;
	for (const Pts &t : to_vectors(triangles)) {
		sum += signed_area(t);
	}
	EXPECT_DOUBLE_EQ(sum, 16.0 - 4.0);
}

TEST(PolygonPartitioner, MergeHolesFailuresAndDegenerateHoles) {
	PolygonPartitioner pp;
	// Hole reaching right of every outer vertex: no bridge.
	PartitionPolygonList in;
	in.push_back(make_poly({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }));
	in.push_back(make_poly({ { 1, 1 }, { 1, 3 }, { 5, 3 }, { 5, 1 } }, true));
	PartitionPolygonList out;
	EXPECT_EQ(pp.MergeHoles(in, out), 0);
	EXPECT_TRUE(out.is_empty());
	EXPECT_EQ(pp.TriangulateEarClipping(in, out), 0);
	EXPECT_TRUE(out.is_empty());

	// Without holes the input is passed through in order.
	PartitionPolygonList plain;
	plain.push_back(make_poly(SQUARE));
	plain.push_back(make_poly(L_SHAPE));
	ASSERT_EQ(pp.MergeHoles(plain, out), 1);
	EXPECT_EQ(to_vectors(out), (std::vector<Pts> { SQUARE, L_SHAPE }));

	// Holes of no, one or two points cover nothing and are left out rather
	// than read past their end.
	for (int count = 0; count < 3; count++) {
		PartitionPolygonList with_empty;
		with_empty.push_back(make_poly(SQUARE));
		with_empty.push_back(make_poly(Pts(SQUARE_CW.begin(), SQUARE_CW.begin() + count), true));
		PartitionPolygonList result;
		ASSERT_EQ(pp.MergeHoles(with_empty, result), 1) << count;
		EXPECT_EQ(to_vectors(result), (std::vector<Pts> { SQUARE })) << count;
	}
}

TEST(PolygonPartitioner, ConvexPartitionByDiagonals) {
	PolygonPartitioner pp;
	PartitionPolygonList out;
	ASSERT_EQ(pp.ConvexPartitionByDiagonals(make_poly(SQUARE, true), out), 1);
	ASSERT_EQ(out.size(), 1);
	EXPECT_EQ(points_of(out.front()->get()), SQUARE);
	EXPECT_TRUE(out.front()->get().HoleFlag());

	PartitionPolygonList l_out;
	ASSERT_EQ(pp.ConvexPartitionByDiagonals(make_poly(L_SHAPE), l_out), 1);
	const std::vector<Pts> expected = {
		{ { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 } },
		{ { 0, 2 }, { 0, 0 }, { 1, 1 }, { 1, 2 } },
	};
	EXPECT_EQ(to_vectors(l_out), expected);

	PartitionPolygonList fail;
	EXPECT_EQ(pp.ConvexPartitionByDiagonals(make_poly(SQUARE_CW), fail), 0);
	EXPECT_TRUE(fail.is_empty());
	EXPECT_EQ(pp.ConvexPartitionByDiagonals(make_poly({ { 0, 0 }, { 1, 1 } }), fail), 0);

	// Random stars: convex parts that add up to the polygon's area.
	std::mt19937 rng(99);
	for (int round = 0; round < 40; round++) {
		const Pts star = random_star(rng, 5 + round % 25);
		PartitionPolygonList parts;
		ASSERT_EQ(pp.ConvexPartitionByDiagonals(make_poly(star), parts), 1) << round;
		double sum = 0;
		for (const Pts &part : to_vectors(parts)) {
			EXPECT_TRUE(is_convex_ccw(part)) << round;
			sum += signed_area(part);
		}
		EXPECT_NEAR(sum, signed_area(star), 1e-4) << round;
		EXPECT_LE(parts.size(), int(star.size()) - 2);
	}
}

TEST(PolygonPartitioner, ConvexPartitionWithHole) {
	PolygonPartitioner pp;
	PartitionPolygonList in;
	in.push_back(make_poly({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }));
	in.push_back(make_poly({ { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } }, true));
	PartitionPolygonList parts;
	ASSERT_EQ(pp.ConvexPartitionByDiagonals(in, parts), 1);
	double sum = 0;
	for (const Pts &part : to_vectors(parts)) {
		EXPECT_TRUE(is_convex_ccw(part));
		sum += signed_area(part);
	}
	EXPECT_DOUBLE_EQ(sum, 12.0);
}

TEST(PolygonPartitioner, TriangulateOptimal) {
	PolygonPartitioner pp;
	PartitionPolygonList out;
	ASSERT_EQ(pp.TriangulateOptimal(make_poly(SQUARE), out), 1);
	const std::vector<Pts> expected = { { { 0, 0 }, { 1, 0 }, { 0, 1 } }, { { 1, 0 }, { 1, 1 }, { 0, 1 } } };
	EXPECT_EQ(to_vectors(out), expected);

	PartitionPolygonList fail;
	EXPECT_EQ(pp.TriangulateOptimal(make_poly(SQUARE_CW), fail), 0);
	EXPECT_TRUE(fail.is_empty());
	EXPECT_EQ(pp.TriangulateOptimal(make_poly({ { 0, 0 }, { 1, 1 } }), fail), 0);

	PartitionPolygonList tri;
	ASSERT_EQ(pp.TriangulateOptimal(make_poly({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), tri), 1);
	EXPECT_EQ(tri.size(), 1);

	// A long thin hexagon: the short diagonals must win over the long ones.
	const Pts hexagon = { { 0, 0 }, { 10, 0 }, { 11, 1 }, { 10, 2 }, { 0, 2 }, { -1, 1 } };
	PartitionPolygonList hex_out;
	ASSERT_EQ(pp.TriangulateOptimal(make_poly(hexagon), hex_out), 1);
	ASSERT_EQ(hex_out.size(), 4);
	double sum = 0;
	for (const Pts &t : to_vectors(hex_out)) {
		EXPECT_GT(signed_area(t), 0);
		sum += signed_area(t);
	}
	EXPECT_DOUBLE_EQ(sum, signed_area(hexagon));
	// Best set: (0,0)-(10,2) or (10,0)-(0,2), about 10.2 long, plus the two
	// end diagonals of length 2; any other set is longer.
	double inner = 0;
	for (const Pts &t : to_vectors(hex_out)) {
		for (int e = 0; e < 3; e++) {
			const Vector2 a = t[e], b = t[(e + 1) % 3];
			bool boundary = false;
			for (size_t k = 0; k < hexagon.size(); k++) {
				const Vector2 p = hexagon[k], q = hexagon[(k + 1) % hexagon.size()];
				boundary |= (a == p && b == q) || (a == q && b == p);
			}
			if (!boundary) {
				inner += std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y));
			}
		}
	}
	EXPECT_NEAR(inner / 2, std::sqrt(104.0) + 4, 1e-4);
}

namespace {

bool y_monotone(const Pts &p_pts) {
	// Exactly one local maximum and one local minimum in the y-then-x order.
	auto below = [](const Vector2 &a, const Vector2 &b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
	int turns = 0;
	const size_t n = p_pts.size();
	for (size_t i = 0; i < n; i++) {
		const Vector2 &a = p_pts[(i + n - 1) % n], &b = p_pts[i], &c = p_pts[(i + 1) % n];
		if ((below(a, b) && below(c, b)) || (below(b, a) && below(b, c))) {
			turns++;
		}
	}
	return turns == 2;
}

double total_area(const PartitionPolygonList &p_list) {
	double sum = 0;
	for (const Pts &p : to_vectors(p_list)) {
		sum += signed_area(p);
	}
	return sum;
}

} // namespace

TEST(PolygonPartitionerMonotone, PartitionsIntoMonotonePieces) {
	PolygonPartitioner pp;
	PartitionPolygonList in, out;
	in.push_back(make_poly(SQUARE));
	ASSERT_EQ(pp.PartitionMonotone(in, out), 1);
	EXPECT_EQ(to_vectors(out), (std::vector<Pts> { SQUARE }));

	// (1, 1) is a split vertex: it gets a diagonal up to the top.
	const Pts notch = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 2, 2 }, { 0, 2 } };
	PartitionPolygonList notch_in, notch_out;
	notch_in.push_back(make_poly(notch));
	ASSERT_EQ(pp.PartitionMonotone(notch_in, notch_out), 1);
	EXPECT_EQ(notch_out.size(), 2);
	for (const Pts &piece : to_vectors(notch_out)) {
		EXPECT_TRUE(y_monotone(piece));
		EXPECT_GT(signed_area(piece), 0);
	}
	EXPECT_DOUBLE_EQ(total_area(notch_out), signed_area(notch));

	// A clockwise outline fails at once.
	PartitionPolygonList cw_in, cw_out;
	cw_in.push_back(make_poly(SQUARE_CW));
	EXPECT_EQ(pp.PartitionMonotone(cw_in, cw_out), 0);
	EXPECT_TRUE(cw_out.is_empty());
}

TEST(PolygonPartitionerMonotone, TriangulatesPiecesAndHoles) {
	PolygonPartitioner pp;
	PartitionPolygonList in;
	in.push_back(make_poly({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }));
	in.push_back(make_poly({ { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } }, true));
	PartitionPolygonList triangles;
	ASSERT_EQ(pp.TriangulateMonotoneList(in, triangles), 1);
	EXPECT_EQ(triangles.size(), 8);
	for (const Pts &t : to_vectors(triangles)) {
		EXPECT_GT(signed_area(t), 0);
	}
	EXPECT_DOUBLE_EQ(total_area(triangles), 12.0);

	// Random stars, some with a square hole in the middle.
	std::mt19937 rng(77);
	for (int round = 0; round < 60; round++) {
		const Pts star = random_star(rng, 4 + round % 30);
		PartitionPolygonList list;
		list.push_back(make_poly(star));
		double expected = signed_area(star);
		if (round % 2) {
			list.push_back(make_poly({ { -0.1f, -0.1f }, { -0.1f, 0.1f }, { 0.1f, 0.1f }, { 0.1f, -0.1f } }, true));
			expected -= 0.04;
		}
		PartitionPolygonList tris;
		ASSERT_EQ(pp.TriangulateMonotoneList(list, tris), 1) << round;
		for (const Pts &t : to_vectors(tris)) {
			EXPECT_GE(signed_area(t), -1e-7) << round;
		}
		EXPECT_NEAR(total_area(tris), expected, 1e-4) << round;
	}
}

TEST(PolygonPartitionerMonotone, PieceChecks) {
	PolygonPartitioner pp;
	PartitionPolygonList out;
	EXPECT_EQ(pp.TriangulateMonotonePiece(make_poly({ { 0, 0 }, { 1, 1 } }), out), 0);
	// Down, up and down again along one chain: not monotone.
	EXPECT_EQ(pp.TriangulateMonotonePiece(make_poly({ { 0, 0 }, { 2, 0 }, { 2, 3 }, { 1, 1 }, { 0.5f, 2 }, { 0, 3 } }), out), 0);
	EXPECT_TRUE(out.is_empty());
	const Pts hexagon = { { 0, 0 }, { 2, -1 }, { 4, 0 }, { 4, 2 }, { 2, 3 }, { 0, 2 } };
	ASSERT_EQ(pp.TriangulateMonotonePiece(make_poly(hexagon), out), 1);
	EXPECT_EQ(out.size(), 4);
	EXPECT_DOUBLE_EQ(total_area(out), signed_area(hexagon));
	PartitionPolygonList one;
	ASSERT_EQ(pp.TriangulateMonotoneList(make_poly(hexagon), one), 1);
	EXPECT_DOUBLE_EQ(total_area(one), signed_area(hexagon));
}

// Self-intersecting, duplicated and wrongly wound input must fail or
// succeed without touching freed sweep state (run under the sanitizers).
TEST(PolygonPartitionerMonotone, MalformedInputIsSurvived) {
	PolygonPartitioner pp;
	std::mt19937 rng(3);
	std::uniform_int_distribution<int> coord(0, 6);
	for (int round = 0; round < 400; round++) {
		PartitionPolygonList in;
		const int polys = 1 + round % 3;
		for (int k = 0; k < polys; k++) {
			Pts pts;
			const int n = 3 + int(rng() % 6);
			for (int i = 0; i < n; i++) {
				pts.push_back(Vector2(float(coord(rng)), float(coord(rng))));
			}
			in.push_back(make_poly(pts, k > 0));
		}
		PartitionPolygonList out;
		pp.TriangulateMonotoneList(in, out);
	}
}

TEST(PolygonPartitionerOptimal, ConvexPartitionOptimal) {
	PolygonPartitioner pp;
	PartitionPolygonList square;
	ASSERT_EQ(pp.ConvexPartitionOptimal(make_poly(SQUARE), square), 1);
	EXPECT_EQ(to_vectors(square), (std::vector<Pts> { SQUARE }));

	PartitionPolygonList l_out;
	ASSERT_EQ(pp.ConvexPartitionOptimal(make_poly(L_SHAPE), l_out), 1);
	const std::vector<Pts> expected = {
		{ { 0, 0 }, { 1, 1 }, { 1, 2 }, { 0, 2 } },
		{ { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 } },
	};
	EXPECT_EQ(to_vectors(l_out), expected);

	PartitionPolygonList fail;
	EXPECT_EQ(pp.ConvexPartitionOptimal(make_poly(SQUARE_CW), fail), 0);
	EXPECT_EQ(pp.ConvexPartitionOptimal(make_poly({ { 0, 0 }, { 0, 1 }, { 1, 0 } }), fail), 0);
	EXPECT_EQ(pp.ConvexPartitionOptimal(make_poly({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), fail), 0);
	EXPECT_EQ(pp.ConvexPartitionOptimal(make_poly({ { 0, 0 }, { 1, 0 } }), fail), 0);
	EXPECT_TRUE(fail.is_empty());

	// A counter-clockwise triangle is its own single part.
	const Pts triangle = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
	PartitionPolygonList tri_out;
	ASSERT_EQ(pp.ConvexPartitionOptimal(make_poly(triangle), tri_out), 1);
	EXPECT_EQ(to_vectors(tri_out), (std::vector<Pts> { triangle }));

	// A star whose pair lists lead the reconstruction to a part with the
	// reflex corner (0.138812, 0.42722) inside it: reported as a failure
	// rather than returned as convex.
	const Pts star6 = { { 0.663311f, 0 }, { 0.476303f, 0.346054f }, { 0.138812f, 0.42722f }, { -0.225976f, 0.695484f }, { -0.641805f, 0.466299f },
		{ -0.524992f, 0 }, { -0.604279f, -0.439035f }, { -0.218354f, -0.672025f }, { 0.248335f, -0.764296f }, { 0.467312f, -0.339522f } };
	PartitionPolygonList star6_parts;
	EXPECT_EQ(pp.ConvexPartitionOptimal(make_poly(star6), star6_parts), 0);
	EXPECT_TRUE(star6_parts.is_empty());

	// Random stars: whenever it succeeds, convex parts covering the polygon,
	// never more than the diagonal-removal partition gives.
	std::mt19937 rng(555);
	for (int round = 0; round < 40; round++) {
		const Pts star = random_star(rng, 4 + round % 16);
		PartitionPolygonList parts;
		if (!pp.ConvexPartitionOptimal(make_poly(star), parts)) {
			EXPECT_TRUE(parts.is_empty());
			continue;
		}
		for (const Pts &part : to_vectors(parts)) {
			EXPECT_TRUE(is_convex_ccw(part)) << round;
		}
		EXPECT_NEAR(total_area(parts), signed_area(star), 1e-4) << round;
		PartitionPolygonList by_diagonals;
		ASSERT_EQ(pp.ConvexPartitionByDiagonals(make_poly(star), by_diagonals), 1);
		EXPECT_LE(parts.size(), by_diagonals.size()) << round;
	}
}
