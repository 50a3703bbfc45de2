#include "core/math/convex_hull.h"
#include "core/math/convex_hull_internal.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

typedef __int128 i128;

template <typename T>
std::vector<T> all(const LocalVector<T> &p_v) {
	std::vector<T> r;
	for (uint32_t i = 0; i < p_v.size(); i++) {
		r.push_back(p_v[i]);
	}
	return r;
}

i128 to_i128(const Int128 &p_v) {
	return i128((unsigned __int128)p_v.high << 64 | p_v.low);
}

// --- Exact arithmetic ---------------------------------------------------------

TEST(ConvexHullArithmetic, Int128ProductsAgainstNativeWideIntegers) {
	const int64_t values[] = { 0, 1, -1, 7, -7, 10216, -10216, INT64_MAX, INT64_MIN + 1, INT64_MIN, int64_t(1) << 40, -(int64_t(1) << 40) };
	for (int64_t a : values) {
		for (int64_t b : values) {
			EXPECT_EQ(to_i128(Int128::mul(a, b)), i128(a) * i128(b)) << a << " * " << b;
			const i128 wide = (i128(a) << 20) + 12345;
			Int128 w = Int128::from_halves(uint64_t((unsigned __int128)wide >> 64), uint64_t(wide));
			EXPECT_EQ(to_i128(w * b), i128((unsigned __int128)wide * (unsigned __int128)i128(b))) << a << " " << b;
			EXPECT_EQ(to_i128(Int128(a) + Int128(b)), i128(a) + i128(b));
			EXPECT_EQ(to_i128(Int128(a) - Int128(b)), i128(a) - i128(b));
			EXPECT_EQ(to_i128(-Int128(a)), -i128(a));
			EXPECT_EQ(Int128(a).get_sign(), a < 0 ? -1 : (a > 0 ? 1 : 0));
		}
	}
	EXPECT_EQ(to_i128(Int128::mul(UINT64_MAX, UINT64_MAX)), i128((unsigned __int128)UINT64_MAX * UINT64_MAX));
	// Unsigned compare reads the sign bit as a magnitude bit.
	EXPECT_EQ(Int128(int64_t(-1)).ucmp(Int128(int64_t(1))), 1);
	EXPECT_EQ(Int128(int64_t(3)).ucmp(Int128(int64_t(3))), 0);
	EXPECT_EQ(Int128::from_halves(0, 5).ucmp(Int128::from_halves(1, 0)), -1);
}

TEST(ConvexHullArithmetic, FullProductOf128BitValues) {
	std::mt19937_64 rng(7);
	for (int i = 0; i < 200; i++) {
		// Split both factors into 64-bit halves and multiply by schoolbook in
		// 32-bit limbs as an independent reference.
		const Int128 a = Int128::from_halves(rng() >> 1, rng());
		const Int128 b = Int128::from_halves(rng() >> (i % 64), rng());
		uint32_t la[4] = { uint32_t(a.low), uint32_t(a.low >> 32), uint32_t(a.high), uint32_t(a.high >> 32) };
		uint32_t lb[4] = { uint32_t(b.low), uint32_t(b.low >> 32), uint32_t(b.high), uint32_t(b.high >> 32) };
		uint64_t acc[8] = {};
		for (int x = 0; x < 4; x++) {
			uint64_t carry = 0;
			for (int y = 0; y < 4; y++) {
				const uint64_t t = uint64_t(la[x]) * lb[y] + acc[x + y] + carry;
				acc[x + y] = uint32_t(t);
				carry = t >> 32;
			}
			acc[x + 4] += carry;
		}
		Int128 lo, hi;
		Int128::mul(a, b, lo, hi);
		EXPECT_EQ(lo.low, acc[0] | acc[1] << 32);
		EXPECT_EQ(lo.high, acc[2] | acc[3] << 32);
		EXPECT_EQ(hi.low, acc[4] | acc[5] << 32);
		EXPECT_EQ(hi.high, acc[6] | acc[7] << 32);
	}
}

TEST(ConvexHullArithmetic, Int128ToReal) {
	EXPECT_EQ(Int128(int64_t(0)).to_real(), 0.0f);
	EXPECT_EQ(Int128(int64_t(-3)).to_real(), -3.0f);
	EXPECT_EQ(Int128::from_halves(1, 0).to_real(), 18446744073709551616.0f);
	EXPECT_EQ((-Int128::from_halves(2, 0)).to_real(), -36893488147419103232.0f);
}

TEST(ConvexHullArithmetic, Rational64SignsInfinitiesAndNaN) {
	const Rational64 zero(0, 5);
	EXPECT_EQ(zero.sign, 0);
	EXPECT_EQ(zero.compare(Rational64(0, -2)), 0);
	EXPECT_EQ(zero.compare(Rational64(0, 0)), 0); // NaN equals any sign-0 value

	const Rational64 pos_inf(5, 0);
	EXPECT_GT(pos_inf.compare(Rational64(1000000, 1)), 0);
	EXPECT_EQ(pos_inf.compare(Rational64(1, 0)), 0);
	EXPECT_TRUE(Rational64(-5, 0).is_negative_infinity());
	EXPECT_LT(Rational64(-5, 0).compare(Rational64(-1000000, 1)), 0);
	EXPECT_TRUE(Rational64(0, 0).is_nan());
	EXPECT_FALSE(Rational64(0, 1).is_nan());

	const Rational64 r(3, -6);
	EXPECT_EQ(r.sign, -1);
	EXPECT_EQ(r.numerator, 3u);
	EXPECT_EQ(r.denominator, 6u);

	EXPECT_EQ(Rational64(-1, 2).compare(Rational64(1, 3)), -2);
	EXPECT_EQ(Rational64(1, 3).compare(Rational64(2, 6)), 0);
	EXPECT_EQ(Rational64(-1, 3).compare(Rational64(-1, 2)), 1);
	// Products past 64 bits.
	EXPECT_EQ(Rational64(INT64_MAX, INT64_MAX - 1).compare(Rational64(INT64_MAX - 1, INT64_MAX - 2)), -1);
}

TEST(ConvexHullArithmetic, Rational128Compare) {
	EXPECT_EQ(Rational128(int64_t(-4)).compare(int64_t(0)), -1);
	EXPECT_EQ(Rational128(Int128(int64_t(6)), Int128(int64_t(-4))).compare(int64_t(0)), -1);
	EXPECT_EQ(Rational128(Int128(int64_t(0)), Int128(int64_t(3))).compare(int64_t(0)), 0);

	const Rational128 three_halves(Int128(int64_t(3)), Int128(int64_t(2)));
	const Rational128 minus_three_halves(Int128(int64_t(3)), Int128(int64_t(-2)));
	struct Case {
		int64_t value;
		int want;
	};
	const Case cases[] = { { 1, 1 }, { 2, -1 }, { 0, 1 }, { -5, 1 } };
	for (const Case &c : cases) {
		EXPECT_EQ(three_halves.compare(c.value), c.want) << c.value;
		EXPECT_EQ(minus_three_halves.compare(-c.value), -c.want) << c.value;
	}
	EXPECT_EQ(three_halves.compare(Rational128(int64_t(1))), 1);
	EXPECT_EQ(Rational128(int64_t(2)).compare(three_halves), 1);
	EXPECT_EQ(three_halves.compare(Rational128(Int128(int64_t(-9)), Int128(int64_t(-6)))), 0);
	// Numerators and denominators near 2^100 need the 256-bit products.
	const Int128 big = Int128::from_halves(uint64_t(1) << 36, 0);
	const Rational128 a(big + Int128(int64_t(1)), big);
	const Rational128 b(big + Int128(int64_t(2)), big + Int128(int64_t(1)));
	EXPECT_EQ(a.compare(b), 1);
	EXPECT_EQ(b.compare(a), -1);
}

TEST(ConvexHullArithmetic, Point32OrderIgnoresIndex) {
	EXPECT_EQ(Point32(1, 2, 3, 0), Point32(1, 2, 3, 9));
	EXPECT_TRUE(Point32(5, 1, 9) < Point32(0, 2, 0)); // y first
	EXPECT_TRUE(Point32(1, 2, 9) < Point32(2, 2, 0)); // then x
	EXPECT_TRUE(Point32(1, 2, 3) < Point32(1, 2, 4)); // then z
	const Point64 c = Point32(1, 0, 0).cross(Point32(0, 1, 0));
	EXPECT_EQ(c.z, 1);
	EXPECT_EQ(Point32(10216, 10216, 10216).dot(Point32(-10216, 10216, 10216)), int64_t(10216) * 10216);
}

// --- Quantisation ---------------------------------------------------------------

TEST(ConvexHullQuantisation, AxisChoiceAndHandedness) {
	struct Case {
		Vector3 size;
		int max_axis, min_axis, med_axis;
		bool negated;
	};
	const Case cases[] = {
		{ Vector3(4, 4, 4), 0, 2, 1, true },
		{ Vector3(1, 2, 3), 2, 0, 1, false },
		{ Vector3(3, 1, 2), 0, 1, 2, false },
		{ Vector3(2, 3, 1), 1, 2, 0, false },
		{ Vector3(1, 3, 2), 1, 0, 2, true },
	};
	for (const Case &c : cases) {
		const Vector3 pts[2] = { Vector3(1, 1, 1), Vector3(1, 1, 1) + c.size };
		ConvexHullInternal hull;
		hull.compute(pts, 2);
		EXPECT_EQ(hull.max_axis, c.max_axis);
		EXPECT_EQ(hull.min_axis, c.min_axis);
		EXPECT_EQ(hull.med_axis, c.med_axis);
		EXPECT_EQ(hull.scaling.x < 0, c.negated);
		EXPECT_FLOAT_EQ(std::fabs(hull.scaling.x), c.size.x / 10216.0f);
		EXPECT_EQ(hull.offset, Vector3(1, 1, 1));
		// Lattice y is the longest extent and spans 10216 steps.
		const ConvexHullInternal::Vertex *far = hull.sorted_vertices[0]->point.index == 1 ? hull.sorted_vertices[0] : hull.sorted_vertices[1];
		EXPECT_EQ(std::abs(far->point.y), 10216);
		EXPECT_EQ(far->point.y < 0, c.negated);
		EXPECT_TRUE(hull.get_coordinates(far).is_equal_approx(pts[1]));
	}
}

TEST(ConvexHullQuantisation, DegenerateExtents) {
	{
		const Vector3 pts[3] = { Vector3(2, -3, 4), Vector3(2, -3, 4), Vector3(2, -3, 4) };
		ConvexHullInternal hull;
		hull.compute(pts, 3);
		EXPECT_EQ(hull.scaling, Vector3());
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(hull.sorted_vertices[i]->point, Point32(0, 0, 0));
		}
		EXPECT_EQ(hull.get_coordinates(hull.vertex_list), pts[0]);
		EXPECT_EQ(hull.vertex_list->edges, nullptr);
	}
	{
		// Extent along x only: the other axes map to 0 and come back exactly.
		const Vector3 pts[3] = { Vector3(0, 5, 7), Vector3(10, 5, 7), Vector3(3, 5, 7) };
		ConvexHullInternal hull;
		hull.compute(pts, 3);
		for (int i = 0; i < 3; i++) {
			const Vector3 back = hull.get_coordinates(hull.sorted_vertices[i]);
			EXPECT_EQ(back.y, 5.0f);
			EXPECT_EQ(back.z, 7.0f);
		}
	}
}

// --- Structure of the build -----------------------------------------------------

// Every half-edge's twin points back and rings are circular over the part
// reached from vertex_list (regions hidden by a merge are cut off, not
// emptied).
void check_structure(ConvexHullInternal &p_hull) {
	std::set<const ConvexHullInternal::Vertex *> reached;
	std::vector<const ConvexHullInternal::Vertex *> stack = { p_hull.vertex_list };
	reached.insert(p_hull.vertex_list);
	while (!stack.empty()) {
		const ConvexHullInternal::Vertex *v = stack.back();
		stack.pop_back();
		const ConvexHullInternal::Edge *e = v->edges;
		if (!e) {
			continue;
		}
		int guard = 0;
		do {
			ASSERT_EQ(e->reverse->reverse, e);
			ASSERT_EQ(e->reverse->target, v);
			ASSERT_EQ(e->next->prev, e);
			if (reached.insert(e->target).second) {
				stack.push_back(e->target);
			}
			e = e->next;
			ASSERT_LT(++guard, 100000);
		} while (e != v->edges);
	}
}

TEST(ConvexHullBuild, SmallInputs) {
	ErrorCapture errors;
	{
		// Two points with equal lattice x and y: one edge pair, each half alone
		// in its ring.
		const Vector3 pts[2] = { Vector3(0, 0, 0), Vector3(0, 0, 1) };
		ConvexHullInternal hull;
		hull.compute(pts, 2);
		ASSERT_NE(hull.vertex_list->edges, nullptr);
		EXPECT_EQ(hull.vertex_list->edges->next, hull.vertex_list->edges);
		check_structure(hull);
	}
	{
		// A, B, B, C: the duplicate never enters the hull.
		const Vector3 pts[4] = { Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(1, 1, 0), Vector3(2, 3, 0) };
		ConvexHullInternal hull;
		hull.compute(pts, 4);
		check_structure(hull);
		int unlinked = 0;
		for (auto *v : all(hull.sorted_vertices)) {
			unlinked += v->edges == nullptr;
		}
		EXPECT_EQ(unlinked, 1);
	}
	{
		const Vector3 pts[5] = { Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3) };
		ConvexHullInternal hull;
		hull.compute(pts, 5);
		EXPECT_EQ(hull.vertex_list->edges, nullptr);
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(ConvexHullBuild, RandomCloudsAreConsistent) {
	ErrorCapture errors;
	std::mt19937 rng(1234);
	for (int round = 0; round < 20; round++) {
		std::uniform_real_distribution<float> d(-10, 10);
		std::vector<Vector3> pts(4 + round * 37);
		for (Vector3 &p : pts) {
			p = Vector3(d(rng), d(rng), d(rng));
		}
		ConvexHullInternal hull;
		hull.compute(pts.data(), int32_t(pts.size()));
		check_structure(hull);
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

// --- Mesh output, checked against a brute-force reading of the points ----------

struct HullCheck {
	int vertices = 0;
	int edges = 0;
	int faces = 0;
};

// Independent checks of a mesh against the input: every input point is
// behind or on every face plane (within the lattice step), face vertices lie
// on their plane and turn consistently (convex, clockwise from outside),
// edges agree with the faces beside them, V - E + F = 2, and in every
// direction the hull reaches as far as the input does.
void check_mesh(const std::vector<Vector3> &p_points, const Geometry3D::MeshData &p_mesh, bool p_flat = false) {
	Vector3 lo = p_points[0], hi = p_points[0];
	for (const Vector3 &p : p_points) {
		lo = lo.min(p);
		hi = hi.max(p);
	}
	const float step = (hi - lo).length() / 10216.0f * 3.0f + 1e-6f;
	const float tol = step + (hi - lo).length() * 1e-5f;

	const int v = int(p_mesh.vertices.size());
	const int e = int(p_mesh.edges.size());
	const int f = int(p_mesh.faces.size());
	ASSERT_EQ(v - e + f, 2) << "V " << v << " E " << e << " F " << f;

	for (int i = 0; i < f; i++) {
		const Geometry3D::MeshData::Face &face = p_mesh.faces[i];
		ASSERT_GE(face.indices.size(), 3u);
		EXPECT_NEAR(face.plane.normal.length(), 1.0f, 1e-4f);
		for (const Vector3 &p : p_points) {
			ASSERT_LE(face.plane.distance_to(p), tol) << "face " << i;
		}
		const uint32_t n = face.indices.size();
		for (uint32_t k = 0; k < n; k++) {
			const Vector3 &a = p_mesh.vertices[face.indices[k]];
			const Vector3 &b = p_mesh.vertices[face.indices[(k + 1) % n]];
			const Vector3 &c = p_mesh.vertices[face.indices[(k + 2) % n]];
			EXPECT_LE(std::fabs(face.plane.distance_to(a)), tol);
			// Clockwise seen from outside: (b - a) x (c - b) points inward.
			if (!p_flat) {
				EXPECT_LE((b - a).cross(c - b).dot(face.plane.normal), tol * (hi - lo).length()) << "face " << i << " corner " << k;
			}
		}
	}

	std::map<std::pair<int, int>, int> edge_of;
	for (int i = 0; i < e; i++) {
		const Geometry3D::MeshData::Edge &edge = p_mesh.edges[i];
		EXPECT_LT(edge.vertex_a, edge.vertex_b);
		EXPECT_TRUE(edge_of.emplace(std::make_pair(edge.vertex_a, edge.vertex_b), i).second) << "duplicate edge";
		ASSERT_GE(edge.face_a, 0);
		ASSERT_GE(edge.face_b, 0);
		EXPECT_NE(edge.face_a, edge.face_b);
	}
	// Each face side appears in exactly the two faces the edge names.
	std::map<int, std::set<int>> faces_of_edge;
	for (int i = 0; i < f; i++) {
		const auto &idx = p_mesh.faces[i].indices;
		for (uint32_t k = 0; k < idx.size(); k++) {
			int a = idx[k], b = idx[(k + 1) % idx.size()];
			auto it = edge_of.find(std::make_pair(std::min(a, b), std::max(a, b)));
			ASSERT_NE(it, edge_of.end()) << "face side without an edge";
			faces_of_edge[it->second].insert(i);
		}
	}
	for (int i = 0; i < e; i++) {
		EXPECT_EQ(faces_of_edge[i], (std::set<int>{ p_mesh.edges[i].face_a, p_mesh.edges[i].face_b })) << "edge " << i;
	}

	// Every hull vertex is one of the input points, up to the lattice step.
	for (int i = 0; i < v; i++) {
		float best = 1e30f;
		for (const Vector3 &p : p_points) {
			best = std::min(best, (p - p_mesh.vertices[i]).length());
		}
		EXPECT_LE(best, tol) << "vertex " << i;
	}

	// Support in fixed directions matches the input.
	std::mt19937 rng(99);
	std::normal_distribution<float> nd;
	for (int k = 0; k < 64; k++) {
		const Vector3 dir = Vector3(nd(rng), nd(rng), nd(rng)).normalized();
		float want = -1e30f, got = -1e30f;
		for (const Vector3 &p : p_points) {
			want = std::max(want, p.dot(dir));
		}
		for (int i = 0; i < v; i++) {
			got = std::max(got, p_mesh.vertices[i].dot(dir));
		}
		EXPECT_NEAR(got, want, tol) << "direction " << k;
	}
}

Vector<Vector3> to_vector(const std::vector<Vector3> &p_points) {
	Vector<Vector3> r;
	for (const Vector3 &p : p_points) {
		r.push_back(p);
	}
	return r;
}

TEST(ConvexHullMesh, CubeCornersInAnyOrder) {
	ErrorCapture errors;
	std::vector<Vector3> pts;
	for (int i = 0; i < 8; i++) {
		pts.push_back(Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
	}
	std::mt19937 rng(5);
	for (int round = 0; round < 6; round++) {
		std::shuffle(pts.begin(), pts.end(), rng);
		Geometry3D::MeshData mesh;
		ASSERT_EQ(ConvexHull::convex_hull(to_vector(pts), mesh), OK);
		EXPECT_EQ(mesh.vertices.size(), 8u);
		EXPECT_EQ(mesh.edges.size(), 12u);
		ASSERT_EQ(mesh.faces.size(), 6u);
		std::set<std::tuple<float, float, float>> normals;
		for (const auto &face : all(mesh.faces)) {
			EXPECT_EQ(face.indices.size(), 4u);
			const Vector3 n = face.plane.normal;
			EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f, 1e-5f);
			EXPECT_NEAR(face.plane.d, 1.0f, 1e-4f);
			normals.emplace(std::round(n.x), std::round(n.y), std::round(n.z));
		}
		EXPECT_EQ(normals.size(), 6u);
		check_mesh(pts, mesh);
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(ConvexHullMesh, GridTetrahedronAndSmallCounts) {
	ErrorCapture errors;
	struct Case {
		std::vector<Vector3> points;
		int vertices, edges, faces;
	};
	std::vector<Vector3> grid;
	for (int x = 0; x < 3; x++) {
		for (int y = 0; y < 3; y++) {
			for (int z = 0; z < 3; z++) {
				grid.push_back(Vector3(x, y, z));
			}
		}
	}
	const std::vector<Case> cases = {
		{ grid, 8, 12, 6 },
		{ { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }, 4, 6, 4 },
		// Tetrahedron with duplicates and an inner point.
		{ { Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 0, 0), Vector3(0, 4, 0), Vector3(1, 1, 1), Vector3(0, 0, 4), Vector3(4, 0, 0) }, 4, 6, 4 },
		// A triangle: two faces with opposite normals.
		{ { Vector3(0, 0, 0), Vector3(3, 0, 1), Vector3(0, 2, 0) }, 3, 3, 2 },
	};
	for (const Case &c : cases) {
		Geometry3D::MeshData mesh;
		ASSERT_EQ(ConvexHull::convex_hull(to_vector(c.points), mesh), OK);
		EXPECT_EQ(int(mesh.vertices.size()), c.vertices);
		EXPECT_EQ(int(mesh.edges.size()), c.edges);
		EXPECT_EQ(int(mesh.faces.size()), c.faces);
		check_mesh(c.points, mesh, c.faces == 2);
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(ConvexHullMesh, CoplanarPointsGiveTwoOppositeFaces) {
	ErrorCapture errors;
	std::mt19937 rng(77);
	std::uniform_real_distribution<float> d(-5, 5);
	std::vector<Vector3> pts;
	for (int i = 0; i < 200; i++) {
		pts.push_back(Vector3(d(rng), d(rng), 2.5f));
	}
	Geometry3D::MeshData mesh;
	ASSERT_EQ(ConvexHull::convex_hull(to_vector(pts), mesh), OK);
	ASSERT_EQ(mesh.faces.size(), 2u);
	EXPECT_TRUE(mesh.faces[0].plane.normal.is_equal_approx(-mesh.faces[1].plane.normal));
	EXPECT_NEAR(std::fabs(mesh.faces[0].plane.normal.z), 1.0f, 1e-5f);
	std::set<int> a, b;
	for (uint32_t i = 0; i < mesh.faces[0].indices.size(); i++) {
		a.insert(mesh.faces[0].indices[i]);
	}
	for (uint32_t i = 0; i < mesh.faces[1].indices.size(); i++) {
		b.insert(mesh.faces[1].indices[i]);
	}
	EXPECT_EQ(a, b);
	EXPECT_EQ(int(a.size()), int(mesh.vertices.size()));
	check_mesh(pts, mesh, true);
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(ConvexHullMesh, RandomCloudsAgainstBruteForce) {
	ErrorCapture errors;
	const unsigned seeds[] = { 1, 2, 3, 42, 1000 };
	for (unsigned seed : seeds) {
		std::mt19937 rng(seed);
		std::uniform_real_distribution<float> d(-100, 100);
		std::normal_distribution<float> nd;
		for (int n : { 4, 5, 9, 50, 400, 3000 }) {
			std::vector<Vector3> pts;
			for (int i = 0; i < n; i++) {
				if (seed % 2) {
					pts.push_back(Vector3(d(rng), d(rng), d(rng) * 0.01f));
				} else {
					// Points on a sphere: most are hull vertices.
					pts.push_back(Vector3(nd(rng), nd(rng), nd(rng)).normalized() * 50.0f);
				}
			}
			Geometry3D::MeshData mesh;
			ASSERT_EQ(ConvexHull::convex_hull(to_vector(pts), mesh), OK) << seed << " " << n;
			check_mesh(pts, mesh);
		}
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(ConvexHullMesh, IntegerLatticeCloudsWithManyCoplanarAndDuplicatePoints) {
	ErrorCapture errors;
	for (unsigned seed : { 11u, 12u, 13u, 14u }) {
		std::mt19937 rng(seed);
		std::uniform_int_distribution<int> d(0, 4);
		std::vector<Vector3> pts;
		for (int i = 0; i < 300; i++) {
			pts.push_back(Vector3(d(rng), d(rng), d(rng) % 3));
		}
		Geometry3D::MeshData mesh;
		ASSERT_EQ(ConvexHull::convex_hull(to_vector(pts), mesh), OK);
		check_mesh(pts, mesh);
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(ConvexHullMesh, RefusedAndDegenerateInput) {
	struct Case {
		const char *name;
		std::vector<Vector3> points;
		Error want;
		int vertices;
		const char *report;
	};
	const float nan = std::nanf("");
	const float inf = INFINITY;
	const std::vector<Case> cases = {
		{ "empty", {}, FAILED, 0, nullptr },
		{ "one point", { Vector3(1, 2, 3) }, OK, 1, nullptr },
		{ "two equal points", { Vector3(1, 2, 3), Vector3(1, 2, 3) }, OK, 1, nullptr },
		{ "two points", { Vector3(1, 2, 3), Vector3(4, 2, 3) }, FAILED, 0, "on one line" },
		{ "collinear", { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3), Vector3(2, 2, 2) }, FAILED, 0, "on one line" },
		{ "NaN", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, nan, 0), Vector3(0, 0, 1) }, FAILED, 0, "must be finite" },
		{ "infinity", { Vector3(0, 0, 0), Vector3(inf, 0, 0), Vector3(0, 1, 0) }, FAILED, 0, "must be finite" },
		{ "overflowing extent", { Vector3(-3e38f, 0, 0), Vector3(3e38f, 0, 0), Vector3(0, 1, 0) }, FAILED, 0, "too far apart" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		Geometry3D::MeshData mesh;
		// Stale content is always replaced.
		mesh.vertices.push_back(Vector3(9, 9, 9));
		mesh.faces.resize(3);
		EXPECT_EQ(ConvexHull::convex_hull(to_vector(c.points), mesh), c.want) << c.name;
		EXPECT_EQ(int(mesh.vertices.size()), c.vertices) << c.name;
		EXPECT_EQ(mesh.edges.size(), 0u) << c.name;
		EXPECT_EQ(mesh.faces.size(), 0u) << c.name;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.name;
		} else {
			EXPECT_EQ(errors.count_reports(), 0) << c.name;
		}
	}
}

// --- Half-edge arrays and shrinking -----------------------------------------------

int count_faces_euler(const HalfEdgeHull &p_hull) {
	return int(p_hull.vertices.size()) - int(p_hull.edges.size() / 2) + int(p_hull.faces.size());
}

TEST(ConvexHullHalfEdges, LinksAreConsistent) {
	std::vector<Vector3> pts;
	std::mt19937 rng(3);
	std::uniform_real_distribution<float> d(-1, 1);
	for (int i = 0; i < 100; i++) {
		pts.push_back(Vector3(d(rng), d(rng), d(rng)));
	}
	HalfEdgeHull hull;
	EXPECT_EQ(hull.compute(pts.data(), int32_t(pts.size()), -1, -1), 0.0f);
	EXPECT_EQ(count_faces_euler(hull), 2);
	for (uint32_t i = 0; i < hull.edges.size(); i++) {
		const HalfEdgeHull::Edge &e = hull.edges[i];
		EXPECT_EQ(e.reverse, (i % 2) ? -1 : 1);
		EXPECT_EQ(e.get_reverse_edge()->get_reverse_edge(), &e);
		// The next edge around a vertex leaves the same vertex.
		EXPECT_EQ(e.get_next_edge_of_vertex()->get_source_vertex(), e.get_source_vertex());
	}
}

TEST(ConvexHullShrink, MovesFacesInward) {
	ErrorCapture errors;
	std::vector<Vector3> pts;
	for (int i = 0; i < 8; i++) {
		pts.push_back(Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
	}
	pts.push_back(Vector3(0, 0, 1.5f)); // a roof on top

	struct Case {
		float amount, clamp, want;
	};
	const Case cases[] = {
		{ 0.25f, -1, 0.25f },
		// Limited to half the distance from the volume centre to the nearest
		// face.
		{ 0.9f, 0.5f, -1 },
		// Below one lattice step nothing moves.
		{ 1e-7f, -1, 1e-7f },
	};
	for (const Case &c : cases) {
		HalfEdgeHull hull;
		const real_t used = hull.compute(pts.data(), int32_t(pts.size()), c.amount, c.clamp);
		if (c.want >= 0) {
			EXPECT_EQ(used, c.want);
		} else {
			EXPECT_GT(used, 0.0f);
			EXPECT_LT(used, 0.5f);
		}
		EXPECT_EQ(count_faces_euler(hull), 2);
		// Every vertex moved inside the box by about the amount used.
		const float lattice = 3.0f / 10216.0f * 2.0f;
		for (const Vector3 &v : all(hull.vertices)) {
			EXPECT_LE(std::fabs(v.x), 1 - used + lattice);
			EXPECT_LE(std::fabs(v.y), 1 - used + lattice);
			EXPECT_GE(v.z, -1 + used - lattice);
		}
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(ConvexHullShrink, ClampOnACubeIsHalfTheCentreDistance) {
	std::vector<Vector3> pts;
	for (int i = 0; i < 8; i++) {
		pts.push_back(Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
	}
	HalfEdgeHull hull;
	EXPECT_FLOAT_EQ(hull.compute(pts.data(), 8, 0.9f, 0.5f), 0.5f);
	ASSERT_EQ(hull.vertices.size(), 8u);
	for (const Vector3 &v : all(hull.vertices)) {
		EXPECT_NEAR(std::fabs(v.x), 0.5f, 2e-3f);
		EXPECT_NEAR(std::fabs(v.y), 0.5f, 2e-3f);
		EXPECT_NEAR(std::fabs(v.z), 0.5f, 2e-3f);
	}
	// Without a clamp the amount is taken as given.
	HalfEdgeHull unclamped;
	EXPECT_EQ(unclamped.compute(pts.data(), 8, 0.9f, 0), 0.9f);
}

TEST(ConvexHullShrink, FlatHullIsLeftAlone) {
	const Vector3 pts[4] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0) };
	HalfEdgeHull hull;
	EXPECT_EQ(hull.compute(pts, 4, 0.1f, -1), 0.0f);
	EXPECT_EQ(hull.vertices.size(), 4u);
	EXPECT_EQ(hull.faces.size(), 2u);
}

TEST(ConvexHullShrink, RandomCloudsStayClosed) {
	ErrorCapture errors;
	std::mt19937 rng(8);
	std::normal_distribution<float> nd;
	for (int round = 0; round < 5; round++) {
		std::vector<Vector3> pts;
		for (int i = 0; i < 60; i++) {
			pts.push_back(Vector3(nd(rng), nd(rng), nd(rng)).normalized() * 3.0f);
		}
		HalfEdgeHull before;
		before.compute(pts.data(), int32_t(pts.size()), -1, -1);
		HalfEdgeHull after;
		const real_t used = after.compute(pts.data(), int32_t(pts.size()), 0.2f, -1);
		ASSERT_EQ(used, 0.2f);
		EXPECT_EQ(count_faces_euler(after), 2);
		// The shrunk hull lies inside the original one, by about the amount.
		std::vector<Vector3> bpts(before.vertices.ptr(), before.vertices.ptr() + before.vertices.size());
		Geometry3D::MeshData mesh;
		ASSERT_EQ(ConvexHull::convex_hull(to_vector(bpts), mesh), OK);
		for (const Vector3 &v : all(after.vertices)) {
			for (const auto &face : all(mesh.faces)) {
				EXPECT_LE(face.plane.distance_to(v), -0.2f + 0.01f);
			}
		}
	}
	EXPECT_EQ(errors.count_reports(), 0);
}

} // namespace
