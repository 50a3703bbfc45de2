#include "core/math/delaunay_3d.h"
#include "core/math/geometry_3d.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

Vector<Vector3> points_of(const std::vector<Vector3> &p_pts) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_pts) {
		v.push_back(p);
	}
	return v;
}

using D3 = std::array<double, 3>;

D3 sub(const D3 &a, const D3 &b) {
	return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}

double det3(const D3 &a, const D3 &b, const D3 &c) {
	return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double orient(const D3 &a, const D3 &b, const D3 &c, const D3 &d) {
	return det3(sub(b, a), sub(c, a), sub(d, a));
}

// Positive when e lies strictly inside the sphere through a, b, c, d.
double insphere(const D3 &a, const D3 &b, const D3 &c, const D3 &d, const D3 &e) {
	const D3 p[4] = { sub(a, e), sub(b, e), sub(c, e), sub(d, e) };
	double m[4][4];
	for (int i = 0; i < 4; i++) {
		m[i][0] = p[i][0];
		m[i][1] = p[i][1];
		m[i][2] = p[i][2];
		m[i][3] = p[i][0] * p[i][0] + p[i][1] * p[i][1] + p[i][2] * p[i][2];
	}
	auto minor = [&](int skip) {
		D3 r[3];
		int k = 0;
		for (int i = 0; i < 4; i++) {
			if (i == skip) {
				continue;
			}
			r[k++] = { m[i][1], m[i][2], m[i][3] };
		}
		return det3(r[0], r[1], r[2]);
	};
	const double det = m[0][0] * minor(0) - m[1][0] * minor(1) + m[2][0] * minor(2) - m[3][0] * minor(3);
	return orient(a, b, c, d) > 0 ? -det : det;
}

} // namespace

TEST(Delaunay3D, SmallAndDegenerateInputs) {
	const std::vector<Vector3> four = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
	for (size_t n = 0; n < 4; n++) {
		EXPECT_TRUE(BowyerWatson3D::build_tetrahedra(points_of(std::vector<Vector3>(four.begin(), four.begin() + n))).is_empty()) << n;
	}
	const Vector<int32_t> one = Geometry3D::tetrahedralize_delaunay(points_of(four));
	ASSERT_EQ(one.size(), 4);
	EXPECT_EQ(std::vector<int32_t>(one.ptr(), one.ptr() + 4), (std::vector<int32_t> { 0, 1, 2, 3 }));

	struct Case {
		const char *name;
		std::vector<Vector3> points;
	};
	const Case empty_cases[] = {
		{ "coplanar", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 0.5f, 0.3f, 0 } } },
		{ "all equal", { { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 } } },
		{ "tilted plane", { { 0, 0, 0 }, { 1, 0, 1 }, { 0, 1, 1 }, { 1, 1, 2 }, { 0.5f, 0.5f, 1 } } },
		{ "within 0.001", { { 0, 0, 0 }, { 0.0005f, 0, 0 }, { 0, 0.0005f, 0 }, { 0, 0, 0.0005f }, { 0.0004f, 0.0004f, 0.0004f } } },
	};
	for (const Case &c : empty_cases) {
		EXPECT_TRUE(BowyerWatson3D::build_tetrahedra(points_of(c.points)).is_empty()) << c.name;
	}

	// Of two equal points only the later one is used.
	std::vector<Vector3> dup = four;
	dup.push_back(four[0]);
	const Vector<BowyerWatson3D::TetraIndices> d = BowyerWatson3D::build_tetrahedra(points_of(dup));
	ASSERT_EQ(d.size(), 1);
	std::vector<uint32_t> idx(d[0].indices, d[0].indices + 4);
	std::sort(idx.begin(), idx.end());
	EXPECT_EQ(idx, (std::vector<uint32_t> { 1, 2, 3, 4 }));

	EXPECT_TRUE(BowyerWatson3D::is_flat(points_of({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0.0009f } }), BowyerWatson3D::TetraIndices { { 0, 1, 2, 3 } }));
	EXPECT_FALSE(BowyerWatson3D::is_flat(points_of(four), BowyerWatson3D::TetraIndices { { 0, 1, 2, 3 } }));
}

// Random sets: every tetrahedron has volume and an empty circumsphere (on
// the snapped points), and together they fill the hull once, thin
// tetrahedra on the hull included, apart from those left out as flat.
TEST(Delaunay3D, RandomSetsAreDelaunayTetrahedralizations) {
	std::mt19937 rng(90210);
	std::uniform_real_distribution<float> coord(-5.0f, 5.0f);
	for (int round = 0; round < 12; round++) {
		std::vector<Vector3> pts;
		const int n = 8 + round * 8;
		for (int i = 0; i < n; i++) {
			pts.push_back(Vector3(coord(rng), coord(rng), coord(rng)));
		}
		// The snapped working points the builder uses.
		Vector3 lo = pts[0], hi = pts[0];
		for (const Vector3 &p : pts) {
			lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
			hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
		}
		const Vector3 size = hi - lo;
		const float longest = size.z > size.x && size.z > size.y ? size.z : (size.y > size.x ? size.y : size.x);
		std::vector<D3> w;
		for (const Vector3 &p : pts) {
			D3 q;
			for (int a = 0; a < 3; a++) {
				q[a] = double(int32_t(((p[a] - lo[a]) / longest) * 65536.0f)) / 65536.0;
			}
			w.push_back(q);
		}

		const Vector<BowyerWatson3D::TetraIndices> tets = BowyerWatson3D::build_tetrahedra(points_of(pts));
		ASSERT_FALSE(tets.is_empty());
		std::map<std::array<uint32_t, 3>, int> face_count;
		for (int64_t t = 0; t < tets.size(); t++) {
			const uint32_t *ix = tets[t].indices;
			ASSERT_LT(ix[0], uint32_t(n));
			ASSERT_LT(ix[3], uint32_t(n));
			EXPECT_NE(orient(w[ix[0]], w[ix[1]], w[ix[2]], w[ix[3]]), 0.0);
			for (int p = 0; p < n; p++) {
				if (uint32_t(p) == ix[0] || uint32_t(p) == ix[1] || uint32_t(p) == ix[2] || uint32_t(p) == ix[3]) {
					continue;
				}
				EXPECT_LE(insphere(w[ix[0]], w[ix[1]], w[ix[2]], w[ix[3]], w[p]), 1e-9) << round << " t" << t << " p" << p;
			}
			static const int F[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
			for (const auto &f : F) {
				std::array<uint32_t, 3> key = { ix[f[0]], ix[f[1]], ix[f[2]] };
				std::sort(key.begin(), key.end());
				face_count[key]++;
			}
		}
		// No face is shared by more than two tetrahedra, and a face used once
		// lies on the hull (all points on one side of it) or borders a
		// tetrahedron left out as flat (within 0.001 of a plane).
		const Vector<Vector3> input = points_of(pts);
		for (const auto &[face, count] : face_count) {
			ASSERT_LE(count, 2);
			if (count == 2) {
				continue;
			}
			int above = 0, below = 0;
			bool flat_neighbour = false;
			for (int p = 0; p < n; p++) {
				const double o = orient(w[face[0]], w[face[1]], w[face[2]], w[p]);
				above += o > 0;
				below += o < 0;
				if (o != 0) {
					flat_neighbour |= BowyerWatson3D::is_flat(input, BowyerWatson3D::TetraIndices { { face[0], face[1], face[2], uint32_t(p) } });
				}
			}
			EXPECT_TRUE(above == 0 || below == 0 || flat_neighbour) << round << ": open face " << face[0] << " " << face[1] << " " << face[2];
		}
	}
}

// A plane of grid points between two apexes: cavity faces in the plane plus
// a new point in the same plane make flat tetrahedra, whose circumsphere
// does not exist. They must neither open for later points nor be output;
// the result fills the double pyramid exactly once.
TEST(Delaunay3D, CoplanarGridBetweenApexes) {
	std::vector<Vector3> pts;
	for (int x = 0; x < 4; x++) {
		for (int y = 0; y < 4; y++) {
			pts.push_back(Vector3(float(x), float(y), 0));
		}
	}
	pts.push_back(Vector3(1.5f, 1.5f, 3));
	pts.push_back(Vector3(1.5f, 1.5f, -3));
	const Vector<BowyerWatson3D::TetraIndices> tets = BowyerWatson3D::build_tetrahedra(points_of(pts));
	ASSERT_FALSE(tets.is_empty());
	double volume = 0;
	std::map<std::array<uint32_t, 3>, int> face_count;
	for (int64_t t = 0; t < tets.size(); t++) {
		const uint32_t *ix = tets[t].indices;
		D3 q[4];
		for (int k = 0; k < 4; k++) {
			q[k] = { pts[ix[k]].x, pts[ix[k]].y, pts[ix[k]].z };
		}
		const double v = std::fabs(orient(q[0], q[1], q[2], q[3])) / 6;
		EXPECT_GT(v, 0);
		volume += v;
		static const int F[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
		for (const auto &f : F) {
			std::array<uint32_t, 3> key = { ix[f[0]], ix[f[1]], ix[f[2]] };
			std::sort(key.begin(), key.end());
			face_count[key]++;
		}
	}
	for (const auto &[face, count] : face_count) {
		EXPECT_LE(count, 2);
	}
	// Two pyramids of base 3 x 3 and height 3.
	EXPECT_NEAR(volume, 2 * 9.0 * 3.0 / 3.0, 1e-6);
}

// A cluster far smaller than the whole set's extent: snapping to 1/65536 of
// the extent leaves its points a few grid steps apart, on common planes and
// spheres. Sphere tests rounded to 2^-64 disagree there between neighbours
// and the cavities overlap; the result must stay non-overlapping, with no
// flat tetrahedron.
TEST(Delaunay3D, SnappedClusterKeepsTetrahedraApart) {
	std::mt19937 rng(1);
	std::uniform_real_distribution<float> small(0.0f, 40.0f);
	for (int round = 0; round < 10; round++) {
		std::vector<Vector3> pts = { { 0, 0, 0 }, { 1e6f, 1e6f, 1e6f } };
		for (int i = 0; i < 60; i++) {
			pts.push_back(Vector3(5e5f + small(rng), 5e5f + small(rng), 5e5f + small(rng)));
		}
		const Vector<Vector3> input = points_of(pts);
		const Vector<BowyerWatson3D::TetraIndices> tets = BowyerWatson3D::build_tetrahedra(input);
		std::map<std::array<uint32_t, 3>, int> face_count;
		for (int64_t t = 0; t < tets.size(); t++) {
			const uint32_t *ix = tets[t].indices;
			for (int k = 0; k < 4; k++) {
				ASSERT_LT(ix[k], uint32_t(pts.size()));
			}
			EXPECT_FALSE(BowyerWatson3D::is_flat(input, tets[t])) << round;
			static const int F[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
			for (const auto &f : F) {
				std::array<uint32_t, 3> key = { ix[f[0]], ix[f[1]], ix[f[2]] };
				std::sort(key.begin(), key.end());
				face_count[key]++;
			}
		}
		for (const auto &[face, count] : face_count) {
			EXPECT_LE(count, 2) << round << ": face " << face[0] << " " << face[1] << " " << face[2];
		}
	}
}

// A box lattice: eight cospherical corners per cell, points on the limit
// planes of tetrahedra with enclosing corners. The cells are filled once.
TEST(Delaunay3D, LatticeIsFilledOnce) {
	for (int size = 2; size <= 5; size++) {
		std::vector<Vector3> pts;
		for (int x = 0; x < size; x++) {
			for (int y = 0; y < size; y++) {
				for (int z = 0; z < size; z++) {
					pts.push_back(Vector3(x * 0.5f, y * 0.25f, z * 0.75f));
				}
			}
		}
		const Vector<BowyerWatson3D::TetraIndices> tets = BowyerWatson3D::build_tetrahedra(points_of(pts));
		double volume = 0;
		std::map<std::array<uint32_t, 3>, int> face_count;
		for (int64_t t = 0; t < tets.size(); t++) {
			const uint32_t *ix = tets[t].indices;
			D3 q[4];
			for (int k = 0; k < 4; k++) {
				q[k] = { pts[ix[k]].x, pts[ix[k]].y, pts[ix[k]].z };
			}
			volume += std::fabs(orient(q[0], q[1], q[2], q[3])) / 6;
			static const int F[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
			for (const auto &f : F) {
				std::array<uint32_t, 3> key = { ix[f[0]], ix[f[1]], ix[f[2]] };
				std::sort(key.begin(), key.end());
				face_count[key]++;
			}
		}
		for (const auto &[face, count] : face_count) {
			EXPECT_LE(count, 2) << size;
		}
		const double cells = double((size - 1) * (size - 1) * (size - 1));
		EXPECT_NEAR(volume, cells * 0.5 * 0.25 * 0.75, 1e-9) << size;
	}
}

namespace {

void expect_no_overlap(const std::vector<Vector3> &p_pts, const char *p_what) {
	const Vector<BowyerWatson3D::TetraIndices> tets = BowyerWatson3D::build_tetrahedra(points_of(p_pts));
	std::map<std::array<uint32_t, 3>, int> face_count;
	for (int64_t t = 0; t < tets.size(); t++) {
		const uint32_t *ix = tets[t].indices;
		static const int F[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
		for (const auto &f : F) {
			std::array<uint32_t, 3> key = { ix[f[0]], ix[f[1]], ix[f[2]] };
			std::sort(key.begin(), key.end());
			face_count[key]++;
		}
	}
	for (const auto &[face, count] : face_count) {
		EXPECT_LE(count, 2) << p_what << ": face " << face[0] << " " << face[1] << " " << face[2];
	}
}

} // namespace

// Subsets of a lattice in shuffled order: exact ties everywhere, including
// on the limit planes of tetrahedra with enclosing corners, where only the
// next order of the limit decides. No two tetrahedra may overlap.
TEST(Delaunay3D, LatticeSubsetsDoNotOverlap) {
	// A subset where a point on the limit plane of a tetrahedron with two
	// enclosing corners, but off its edge, lies inside the limit sphere.
	const std::vector<Vector3> tie = { { 0, 3, 4 }, { 0, 1, 1 }, { 4, 0, 2 }, { 1, 2, 4 }, { 3, 0, 2 }, { 2, 2, 0 }, { 4, 0, 1 }, { 2, 2, 3 },
		{ 2, 4, 3 }, { 1, 1, 2 }, { 0, 3, 3 }, { 4, 1, 4 }, { 1, 2, 3 }, { 4, 3, 1 }, { 4, 4, 4 }, { 3, 2, 1 }, { 4, 2, 3 }, { 0, 1, 3 },
		{ 2, 0, 4 }, { 4, 1, 0 }, { 1, 4, 1 }, { 2, 4, 0 }, { 4, 2, 0 }, { 4, 1, 3 }, { 3, 0, 3 }, { 1, 1, 0 }, { 3, 3, 2 }, { 3, 1, 3 },
		{ 0, 3, 2 }, { 4, 4, 1 }, { 3, 1, 4 } };
	expect_no_overlap(tie, "fixed subset");

	std::mt19937 rng(6);
	for (int round = 0; round < 40; round++) {
		std::vector<Vector3> pts;
		for (int x = 0; x < 5; x++) {
			for (int y = 0; y < 5; y++) {
				for (int z = 0; z < 5; z++) {
					if (rng() % 4 == 0) {
						pts.push_back(Vector3(float(x), float(y), float(z)));
					}
				}
			}
		}
		std::shuffle(pts.begin(), pts.end(), rng);
		expect_no_overlap(pts, "random subset");
	}
}
