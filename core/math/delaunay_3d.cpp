#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"
#include "thirdparty/misc/fixed128.h"
#include "core/math/geometry_3d.h"
#include "core/os/memory.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <cmath>

namespace {

constexpr int GRID_SIZE = 16;
constexpr float SNAP_SCALE = 65536.0f;
constexpr float SNAP_STEP = 0.0000152587890625f; // 2^-16
constexpr float ENCLOSING_CENTER = 0.5f;
constexpr float ENCLOSING_FAR = 141.92136f;	  // 0.5 + 100 * sqrt(2)
constexpr float ENCLOSING_NEAR = -140.92136f; // 0.5 - 100 * sqrt(2)
constexpr double FLAT_DISTANCE = 0.001;
// A circumcentre this far from its first corner (in unit-box units) has a
// squared radius beyond the fixed-point range.
constexpr double MAX_CENTER_OFFSET = 1073741824.0; // 2^30

struct Tetrahedron;
typedef List<Tetrahedron *> TetraList;

struct CellRef {
	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	TetraList::Element *element = nullptr;
};

struct Tetrahedron {
	uint32_t points[4] = {};
	// Corners that are enclosing vertices. Such a tetrahedron is tested
	// against the limit of its sphere as those vertices move away without
	// bound (inside_limit), and listed in the cells its half-space reaches.
	int far_count = 0;
	uint32_t point_count = 0; // Input points; higher indices are enclosing corners.
	double anchor[3] = {};
	double normal[3] = {}; // Unit, for choosing cells.
	// Fixed-point circumsphere of a tetrahedron of input points; it only
	// chooses the cells the tetrahedron is listed in.
	Fixed128 center_x;
	Fixed128 center_y;
	Fixed128 center_z;
	Fixed128 radius_squared;
	// Four corners on a plane (in the snapped coordinates): no sphere, never
	// opened by the exact test, not output.
	bool flat = false;
	// A sphere beyond the fixed-point range: listed in every cell.
	bool everywhere = false;
	LocalVector<CellRef> cells;
	TetraList::Element *live = nullptr;
};

struct CavityFace {
	uint32_t points[3] = {};
	bool shared = false;
};

struct CavityFaceHasher {
	static uint32_t hash(const CavityFace &p_face) {
		uint32_t h = 5381;
		for (int k = 0; k < 3; k++) {
			h = (h * 33) ^ p_face.points[k];
		}
		h ^= h >> 16;
		h *= 0x85ebca6b;
		h ^= h >> 13;
		h *= 0xc2b2ae35;
		h ^= h >> 16;
		return h;
	}
};

struct CavityFaceEqual {
	static bool compare(const CavityFace &p_a, const CavityFace &p_b) {
		return p_a.points[0] == p_b.points[0] && p_a.points[1] == p_b.points[1] && p_a.points[2] == p_b.points[2];
	}
};

Fixed128 fx(float p_value) {
	return fixed_from_double(double(p_value));
}

Fixed128 mul(const Fixed128 &p_a, const Fixed128 &p_b) {
	return fixed_mul(p_a, p_b);
}

Fixed128 add(const Fixed128 &p_a, const Fixed128 &p_b) {
	return fixed_add(p_a, p_b);
}

Fixed128 sub(const Fixed128 &p_a, const Fixed128 &p_b) {
	return fixed_sub(p_a, p_b);
}

bool is_zero(const Fixed128 &p_a) {
	return p_a.whole == 0 && p_a.frac == 0;
}

void compute_circumsphere(Tetrahedron *p_tetra, const Vector3 *p_points) {
	const Vector3 &p0 = p_points[p_tetra->points[0]];
	const Vector3 &p1 = p_points[p_tetra->points[1]];
	const Vector3 &p2 = p_points[p_tetra->points[2]];
	const Vector3 &p3 = p_points[p_tetra->points[3]];
	const Fixed128 q0x = fx(p0.x), q0y = fx(p0.y), q0z = fx(p0.z);

	const Fixed128 r1x = sub(fx(p1.x), q0x), r1y = sub(fx(p1.y), q0y), r1z = sub(fx(p1.z), q0z);
	const Fixed128 r2x = sub(fx(p2.x), q0x), r2y = sub(fx(p2.y), q0y), r2z = sub(fx(p2.z), q0z);
	const Fixed128 r3x = sub(fx(p3.x), q0x), r3y = sub(fx(p3.y), q0y), r3z = sub(fx(p3.z), q0z);
	const Fixed128 s1 = add(add(mul(r1x, r1x), mul(r1y, r1y)), mul(r1z, r1z));
	const Fixed128 s2 = add(add(mul(r2x, r2x), mul(r2y, r2y)), mul(r2z, r2z));
	const Fixed128 s3 = add(add(mul(r3x, r3x), mul(r3y, r3y)), mul(r3z, r3z));

	const Fixed128 m23x = sub(mul(r2y, r3z), mul(r3y, r2z)); // r2y r3z - r3y r2z
	const Fixed128 m13x = sub(mul(r1y, r3z), mul(r3y, r1z));
	const Fixed128 m12x = sub(mul(r1y, r2z), mul(r2y, r1z));
	const Fixed128 det = add(sub(mul(r1x, m23x), mul(r2x, m13x)), mul(r3x, m12x));

	// Four coplanar corners: no sphere. Dividing by zero would saturate and
	// the products after it would wrap into a meaningless centre.
	if (is_zero(det)) {
		p_tetra->flat = true;
		return;
	}
	const Fixed128 volume = fixed_div(det, fixed_from_int(6));
	const Fixed128 k = fixed_div(fixed_from_int(1), mul(volume, fixed_from_int(12)));

	const Fixed128 nx = add(sub(mul(m23x, s1), mul(m13x, s2)), mul(m12x, s3));
	const Fixed128 ny = sub(add(mul(sub(mul(r3x, r2z), mul(r2x, r3z)), s1), mul(sub(mul(r1x, r3z), mul(r3x, r1z)), s2)),
		mul(sub(mul(r1x, r2z), mul(r2x, r1z)), s3));
	const Fixed128 nz = add(sub(mul(sub(mul(r2x, r3y), mul(r3x, r2y)), s1), mul(sub(mul(r1x, r3y), mul(r3x, r1y)), s2)),
		mul(sub(mul(r1x, r2y), mul(r2x, r1y)), s3));

	// A nearly flat tetrahedron has a centre beyond what fixed point holds;
	// checked in double before the fixed-point products could wrap.
	const double kd = fixed_to_double(k);
	if (!(std::fabs(kd * fixed_to_double(nx)) < MAX_CENTER_OFFSET && std::fabs(kd * fixed_to_double(ny)) < MAX_CENTER_OFFSET &&
			std::fabs(kd * fixed_to_double(nz)) < MAX_CENTER_OFFSET)) {
		p_tetra->everywhere = true;
		return;
	}
	const Fixed128 dx = mul(k, nx);
	const Fixed128 dy = mul(k, ny);
	const Fixed128 dz = mul(k, nz);
	p_tetra->center_x = add(q0x, dx);
	p_tetra->center_y = add(q0y, dy);
	p_tetra->center_z = add(q0z, dz);
	p_tetra->radius_squared = add(add(mul(dx, dx), mul(dy, dy)), mul(dz, dz));
}

// Directions of the enclosing vertices from the centre of the unit box.
double dot3(const double *p_a, const double *p_b) {
	return p_a[0] * p_b[0] + p_a[1] * p_b[1] + p_a[2] * p_b[2];
}

typedef __int128 i128;

// A working coordinate of an input point as its integer count of 1/65536
// steps (exact: snapping made it one).
int64_t grid_steps(float p_value) {
	return int64_t(p_value * SNAP_SCALE);
}

bool strictly_inside_grid(const int64_t (*p_corners)[3], const int64_t *p_point) {
	int64_t m[4][4];
	for (int k = 0; k < 4; k++) {
		m[k][0] = p_corners[k][0] - p_point[0];
		m[k][1] = p_corners[k][1] - p_point[1];
		m[k][2] = p_corners[k][2] - p_point[2];
		m[k][3] = m[k][0] * m[k][0] + m[k][1] * m[k][1] + m[k][2] * m[k][2];
	}
	auto minor = [&](int p_skip) -> i128 {
		const int64_t *r[3];
		int k = 0;
		for (int i = 0; i < 4; i++) {
			if (i != p_skip) {
				r[k++] = m[i];
			}
		}
		return i128(r[0][1]) * (i128(r[1][2]) * r[2][3] - i128(r[1][3]) * r[2][2]) -
			   i128(r[0][2]) * (i128(r[1][1]) * r[2][3] - i128(r[1][3]) * r[2][1]) +
			   i128(r[0][3]) * (i128(r[1][1]) * r[2][2] - i128(r[1][2]) * r[2][1]);
	};
	const i128 det = i128(m[0][0]) * minor(0) - i128(m[1][0]) * minor(1) + i128(m[2][0]) * minor(2) - i128(m[3][0]) * minor(3);
	int64_t e[3][3];
	for (int k = 0; k < 3; k++) {
		for (int a = 0; a < 3; a++) {
			e[k][a] = m[k + 1][a] - m[0][a];
		}
	}
	const i128 orientation = i128(e[0][0]) * (i128(e[1][1]) * e[2][2] - i128(e[1][2]) * e[2][1]) -
							 i128(e[0][1]) * (i128(e[1][0]) * e[2][2] - i128(e[1][2]) * e[2][0]) +
							 i128(e[0][2]) * (i128(e[1][0]) * e[2][1] - i128(e[1][1]) * e[2][0]);
	if (orientation == 0) {
		return false;
	}
	return orientation > 0 ? det < 0 : det > 0;
}

void to_grid(const Vector3 &p_v, int64_t *r_out) {
	r_out[0] = grid_steps(p_v.x);
	r_out[1] = grid_steps(p_v.y);
	r_out[2] = grid_steps(p_v.z);
}

// Exact sign test on the snapped integer coordinates: whether p lies
// strictly inside the sphere through the four corners. The fixed-point
// sphere rounds to 2^-64, which for corners a few grid steps apart is most
// of the quantities involved, and tetrahedra sharing a face then disagree
// about points on it; exact signs keep every cavity consistent.
bool strictly_inside(const Tetrahedron *p_tetra, const Vector3 *p_points, const Vector3 &p_point) {
	int64_t corners[4][3];
	for (int k = 0; k < 4; k++) {
		to_grid(p_points[p_tetra->points[k]], corners[k]);
	}
	int64_t p[3];
	to_grid(p_point, p);
	return strictly_inside_grid(corners, p);
}

// Directions of the enclosing vertices from the centre of the unit box.
const int64_t ENCLOSING_STEPS[4][3] = { { 0, 1, 0 }, { 0, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 } };

void cross_i(const int64_t *p_a, const int64_t *p_b, int64_t *r_out) {
	r_out[0] = p_a[1] * p_b[2] - p_a[2] * p_b[1];
	r_out[1] = p_a[2] * p_b[0] - p_a[0] * p_b[2];
	r_out[2] = p_a[0] * p_b[1] - p_a[1] * p_b[0];
}

int64_t dot_i(const int64_t *p_a, const int64_t *p_b) {
	return p_a[0] * p_b[0] + p_a[1] * p_b[1] + p_a[2] * p_b[2];
}

// For a tetrahedron with enclosing corners, the half-space that holds every
// point its limit sphere can contain (see inside_limit), used only to choose
// the cells it is listed in: (p - anchor) . normal >= 0. A zero normal lists
// it everywhere. Corners in grid steps; directions are small integers.
void setup_limit(Tetrahedron *p_tetra, const Vector3 *p_points, uint32_t p_n) {
	uint32_t real[4];
	uint32_t far[4];
	int real_count = 0;
	int far_count = 0;
	for (int k = 0; k < 4; k++) {
		if (p_tetra->points[k] < p_n) {
			real[real_count++] = p_tetra->points[k];
		} else {
			far[far_count++] = p_tetra->points[k] - p_n;
		}
	}
	p_tetra->far_count = far_count;
	p_tetra->point_count = p_n;
	if (far_count == 0 || far_count == 4) {
		return;
	}
	int64_t a[3];
	to_grid(p_points[real[0]], a);
	for (int k = 0; k < 3; k++) {
		p_tetra->anchor[k] = double(p_points[real[0]][k]);
	}
	double w[3] = {};
	if (far_count == 1) {
		// Beyond the input face, on the side its enclosing corner heads to.
		int64_t b[3], c[3], ab[3], ac[3], n[3];
		to_grid(p_points[real[1]], b);
		to_grid(p_points[real[2]], c);
		for (int k = 0; k < 3; k++) {
			ab[k] = b[k] - a[k];
			ac[k] = c[k] - a[k];
		}
		cross_i(ab, ac, n);
		int64_t side = dot_i(ENCLOSING_STEPS[far[0]], n);
		if (side == 0) {
			const int64_t to_center[3] = { 32768 - a[0], 32768 - a[1], 32768 - a[2] };
			side = dot_i(to_center, n);
		}
		for (int k = 0; k < 3; k++) {
			w[k] = side < 0 ? -double(n[k]) : (side > 0 ? double(n[k]) : 0.0);
		}
	} else if (far_count == 2) {
		// The centre heads to ((|u|^2 v - |v|^2 u) x n) / (2 |n|^2) + t n,
		// n = u x v, with t keeping it as far from a as from b.
		const int64_t *u = ENCLOSING_STEPS[far[0]];
		const int64_t *v = ENCLOSING_STEPS[far[1]];
		int64_t n[3], uv[3], num[3], b[3], ab[3];
		cross_i(u, v, n);
		const int64_t lu = dot_i(u, u);
		const int64_t lv = dot_i(v, v);
		for (int k = 0; k < 3; k++) {
			uv[k] = lu * v[k] - lv * u[k];
		}
		cross_i(uv, n, num);
		to_grid(p_points[real[1]], b);
		for (int k = 0; k < 3; k++) {
			ab[k] = b[k] - a[k];
		}
		const int64_t along = dot_i(n, ab);
		const int64_t num_ab = dot_i(num, ab);
		if (along != 0) {
			for (int k = 0; k < 3; k++) {
				w[k] = (double(along) * double(num[k]) - double(num_ab) * double(n[k])) * (along > 0 ? 1.0 : -1.0);
			}
		}
	} else {
		// The centre heads to the centre of the sphere through 0, u, v, x:
		// (|u|^2 (v x x) + |v|^2 (x x u) + |x|^2 (u x v)) / (2 u . (v x x)).
		const int64_t *u = ENCLOSING_STEPS[far[0]];
		const int64_t *v = ENCLOSING_STEPS[far[1]];
		const int64_t *x = ENCLOSING_STEPS[far[2]];
		int64_t vx[3], xu[3], uv[3];
		cross_i(v, x, vx);
		cross_i(x, u, xu);
		cross_i(u, v, uv);
		const int64_t det = dot_i(u, vx);
		const int64_t lu = dot_i(u, u), lv = dot_i(v, v), lx = dot_i(x, x);
		for (int k = 0; k < 3; k++) {
			w[k] = double(lu * vx[k] + lv * xu[k] + lx * uv[k]) * (det > 0 ? 1.0 : -1.0);
		}
	}
	const double length = std::sqrt(dot3(w, w));
	for (int k = 0; k < 3; k++) {
		p_tetra->normal[k] = length > 0 ? w[k] / length : 0.0;
	}
}

// Polynomial in M with exact integer coefficients, degree at most 4.
struct PolyM {
	i128 c[5] = {};
};

PolyM poly_add(const PolyM &p_a, const PolyM &p_b) {
	PolyM r;
	for (int k = 0; k < 5; k++) {
		r.c[k] = p_a.c[k] + p_b.c[k];
	}
	return r;
}

PolyM poly_sub(const PolyM &p_a, const PolyM &p_b) {
	PolyM r;
	for (int k = 0; k < 5; k++) {
		r.c[k] = p_a.c[k] - p_b.c[k];
	}
	return r;
}

// The degrees of the operands never sum past 4 here (see inside_limit).
PolyM poly_mul(const PolyM &p_a, const PolyM &p_b) {
	PolyM r;
	for (int i = 0; i < 5; i++) {
		if (p_a.c[i] == 0) {
			continue;
		}
		for (int j = 0; i + j < 5; j++) {
			r.c[i + j] += p_a.c[i] * p_b.c[j];
		}
	}
	return r;
}

// Sign of the polynomial as M grows without bound.
int poly_sign(const PolyM &p_a) {
	for (int k = 4; k >= 0; k--) {
		if (p_a.c[k] != 0) {
			return p_a.c[k] > 0 ? 1 : -1;
		}
	}
	return 0;
}

// Whether p lies strictly inside the sphere through the four corners, each
// at base + M dir (grid steps; dir is zero for input points), in the limit
// of M without bound. Exact: the sphere test is a polynomial in M (degree at
// most 4 with three moving corners) and its leading coefficient decides, so
// ties at any order are settled as the limit settles them.
bool inside_limit(const int64_t (*p_base)[3], const int64_t (*p_dir)[3], const int64_t *p_point) {
	PolyM m[4][4];
	for (int k = 0; k < 4; k++) {
		PolyM lift;
		for (int a = 0; a < 3; a++) {
			m[k][a].c[0] = p_base[k][a] - p_point[a];
			m[k][a].c[1] = p_dir[k][a];
			lift = poly_add(lift, poly_mul(m[k][a], m[k][a]));
		}
		m[k][3] = lift;
	}
	auto minor = [&](int p_skip) {
		const PolyM *r[3];
		int k = 0;
		for (int i = 0; i < 4; i++) {
			if (i != p_skip) {
				r[k++] = m[i];
			}
		}
		const PolyM t0 = poly_mul(r[0][1], poly_sub(poly_mul(r[1][2], r[2][3]), poly_mul(r[1][3], r[2][2])));
		const PolyM t1 = poly_mul(r[0][2], poly_sub(poly_mul(r[1][1], r[2][3]), poly_mul(r[1][3], r[2][1])));
		const PolyM t2 = poly_mul(r[0][3], poly_sub(poly_mul(r[1][1], r[2][2]), poly_mul(r[1][2], r[2][1])));
		return poly_add(poly_sub(t0, t1), t2);
	};
	PolyM det;
	for (int k = 0; k < 4; k++) {
		const PolyM term = poly_mul(m[k][0], minor(k));
		det = (k % 2) ? poly_sub(det, term) : poly_add(det, term);
	}
	PolyM e[3][3];
	for (int k = 0; k < 3; k++) {
		for (int a = 0; a < 3; a++) {
			e[k][a] = poly_sub(m[k + 1][a], m[0][a]);
		}
	}
	const PolyM orientation = poly_add(poly_sub(poly_mul(e[0][0], poly_sub(poly_mul(e[1][1], e[2][2]), poly_mul(e[1][2], e[2][1]))),
										   poly_mul(e[0][1], poly_sub(poly_mul(e[1][0], e[2][2]), poly_mul(e[1][2], e[2][0])))),
		poly_mul(e[0][2], poly_sub(poly_mul(e[1][0], e[2][1]), poly_mul(e[1][1], e[2][0]))));
	const int o = poly_sign(orientation);
	if (o == 0) {
		return false;
	}
	const int d = poly_sign(det);
	return o > 0 ? d < 0 : d > 0;
}

bool contains(const Tetrahedron *p_tetra, const Vector3 *p_points, const Vector3 &p_point) {
	if (p_tetra->flat) {
		return false;
	}
	if (p_tetra->far_count == 4) {
		return true;
	}
	if (p_tetra->far_count > 0) {
		int64_t p[3];
		to_grid(p_point, p);
		int64_t base[4][3];
		int64_t dir[4][3] = {};
		for (int k = 0; k < 4; k++) {
			const uint32_t index = p_tetra->points[k];
			if (index < p_tetra->point_count) {
				to_grid(p_points[index], base[k]);
			} else {
				for (int a = 0; a < 3; a++) {
					base[k][a] = 32768;
					dir[k][a] = ENCLOSING_STEPS[index - p_tetra->point_count][a];
				}
			}
		}
		return inside_limit(base, dir, p);
	}
	return strictly_inside(p_tetra, p_points, p_point);
}

// Cell index along one axis; values beyond the grid clamp to its edge cells
// and NaN gives cell 0.
int32_t cell_of(float p_value, float p_proportion) {
	const float v = (p_value * p_proportion) * float(GRID_SIZE);
	if (std::isnan(v) || v <= 0) {
		return 0;
	}
	if (v >= float(GRID_SIZE - 1)) {
		return GRID_SIZE - 1;
	}
	return int32_t(v);
}

struct Grid {
	TetraList *cells = nullptr;
	Vector3 proportions;

	Grid() { cells = memnew_arr(TetraList, GRID_SIZE * GRID_SIZE * GRID_SIZE); }
	~Grid() { memdelete_arr(cells); }
	Grid(const Grid &) = delete;
	Grid &operator=(const Grid &) = delete;

	TetraList &at(int32_t p_x, int32_t p_y, int32_t p_z) { return cells[(p_x * GRID_SIZE + p_y) * GRID_SIZE + p_z]; }

	void add(Tetrahedron *p_tetra, int32_t p_x, int32_t p_y, int32_t p_z) {
		CellRef ref;
		ref.x = p_x;
		ref.y = p_y;
		ref.z = p_z;
		ref.element = at(p_x, p_y, p_z).push_back(p_tetra);
		p_tetra->cells.push_back(ref);
	}

	void register_tetra(Tetrahedron *p_tetra) {
		if (p_tetra->flat) {
			return;
		}
		if (p_tetra->everywhere) {
			for (int32_t x = 0; x < GRID_SIZE; x++) {
				for (int32_t y = 0; y < GRID_SIZE; y++) {
					for (int32_t z = 0; z < GRID_SIZE; z++) {
						add(p_tetra, x, y, z);
					}
				}
			}
			return;
		}
		if (p_tetra->far_count > 0) {
			register_half_space(p_tetra);
			return;
		}
		const Vector3 c(float(fixed_to_double(p_tetra->center_x)), float(fixed_to_double(p_tetra->center_y)), float(fixed_to_double(p_tetra->center_z)));
		const float r = float(std::sqrt(fixed_to_double(p_tetra->radius_squared)) + 0.0001);
		const int32_t from[3] = { cell_of(c.x - r, proportions.x), cell_of(c.y - r, proportions.y), cell_of(c.z - r, proportions.z) };
		const int32_t to[3] = { cell_of(c.x + r, proportions.x), cell_of(c.y + r, proportions.y), cell_of(c.z + r, proportions.z) };
		for (int32_t x = from[0]; x <= to[0]; x++) {
			for (int32_t y = from[1]; y <= to[1]; y++) {
				for (int32_t z = from[2]; z <= to[2]; z++) {
					add(p_tetra, x, y, z);
				}
			}
		}
	}

	// Every cell whose box reaches the closed half-space of a limit test.
	void register_half_space(Tetrahedron *p_tetra) {
		const double *w = p_tetra->normal;
		const double offset = dot3(p_tetra->anchor, w);
		const double prop[3] = { proportions.x, proportions.y, proportions.z };
		// Per axis and cell, the largest value of p . w over the cell.
		double lo[3][GRID_SIZE];
		for (int a = 0; a < 3; a++) {
			for (int c = 0; c < GRID_SIZE; c++) {
				// An axis of zero extent has every point at 0.
				const double from = std::isfinite(prop[a]) ? c / (GRID_SIZE * prop[a]) : 0.0;
				const double to = std::isfinite(prop[a]) ? (c + 1) / (GRID_SIZE * prop[a]) : 0.0;
				lo[a][c] = MAX(from * w[a], to * w[a]);
			}
		}
		for (int32_t x = 0; x < GRID_SIZE; x++) {
			for (int32_t y = 0; y < GRID_SIZE; y++) {
				for (int32_t z = 0; z < GRID_SIZE; z++) {
					if (lo[0][x] + lo[1][y] + lo[2][z] - offset >= -1e-6) {
						add(p_tetra, x, y, z);
					}
				}
			}
		}
	}

	void unregister(Tetrahedron *p_tetra) {
		for (uint32_t i = 0; i < p_tetra->cells.size(); i++) {
			const CellRef &ref = p_tetra->cells[i];
			at(ref.x, ref.y, ref.z).erase(ref.element);
		}
		p_tetra->cells.clear();
	}
};

} // namespace

bool BowyerWatson3D::is_flat(const Vector<Vector3> &p_points, const TetraIndices &p_tetra) {
	const Vector3 p[4] = { p_points[p_tetra.indices[0]], p_points[p_tetra.indices[1]], p_points[p_tetra.indices[2]], p_points[p_tetra.indices[3]] };
	for (int r = 0; r < 4; r++) {
		const Vector3 &a = p[r];
		const Vector3 &b = p[(r + 1) % 4];
		const Vector3 &c = p[(r + 2) % 4];
		const Vector3 &d = p[(r + 3) % 4];
		Vector3 normal = (a - c).cross(a - b);
		const real_t length_squared = normal.length_squared();
		if (length_squared != 0) {
			normal /= std::sqrt(length_squared);
		} else {
			normal = Vector3();
		}
		const real_t offset = normal.dot(a);
		if (std::fabs(double(normal.dot(d) - offset)) < FLAT_DISTANCE) {
			return true;
		}
	}
	return false;
}

Vector<BowyerWatson3D::TetraIndices> BowyerWatson3D::build_tetrahedra(const Vector<Vector3> &p_points) {
	Vector<TetraIndices> result;
	const int64_t count = p_points.size();
	if (count == 0) {
		return result;
	}
	ERR_FAIL_COND_V_MSG(count > int64_t(UINT32_MAX) - 4, result, "Too many points to tetrahedralize.");
	const uint32_t n = uint32_t(count);

	AABB bounds(p_points[0], Vector3());
	for (uint32_t i = 1; i < n; i++) {
		bounds.expand_to(p_points[i]);
	}
	const Vector3 size = bounds.size;
	float longest = size.x;
	if (size.z > size.x && size.z > size.y) {
		longest = size.z;
	} else if (size.y > size.x) {
		longest = size.y;
	}

	Grid grid;
	grid.proportions = Vector3(longest / size.x, longest / size.y, longest / size.z);

	LocalVector<Vector3> points;
	points.resize(n + 4);
	for (uint32_t i = 0; i < n; i++) {
		const Vector3 unit = (p_points[i] - bounds.position) / longest;
		for (int axis = 0; axis < 3; axis++) {
			const float scaled = unit[axis] * SNAP_SCALE;
			// All points equal: 0 / 0. Such a coordinate snaps to 0.
			const int32_t snapped = std::isnan(scaled) ? 0 : float_to_int<int32_t>(scaled);
			points[i][axis] = float(snapped) * SNAP_STEP;
		}
	}
	points[n] = Vector3(ENCLOSING_CENTER, ENCLOSING_FAR, ENCLOSING_CENTER);
	points[n + 1] = Vector3(ENCLOSING_CENTER, ENCLOSING_NEAR, ENCLOSING_FAR);
	points[n + 2] = Vector3(ENCLOSING_FAR, ENCLOSING_NEAR, ENCLOSING_NEAR);
	points[n + 3] = Vector3(ENCLOSING_NEAR, ENCLOSING_NEAR, ENCLOSING_NEAR);

	TetraList live;
	Tetrahedron *root = memnew(Tetrahedron);
	for (uint32_t k = 0; k < 4; k++) {
		root->points[k] = n + k;
	}
	root->live = live.push_back(root);
	for (int32_t x = 0; x < GRID_SIZE; x++) {
		for (int32_t y = 0; y < GRID_SIZE; y++) {
			for (int32_t z = 0; z < GRID_SIZE; z++) {
				grid.add(root, x, y, z);
			}
		}
	}
	compute_circumsphere(root, points.ptr());
	root->far_count = 4;

	static const int FACES[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
	LocalVector<CavityFace> faces;
	AHashMap<CavityFace, uint32_t, CavityFaceHasher, CavityFaceEqual> face_map;

	for (uint32_t i = 0; i < n; i++) {
		const Vector3 &p = points[i];
		bool repeated = false;
		for (uint32_t j = i + 1; j < n; j++) {
			if (points[j] == p) {
				repeated = true;
				break;
			}
		}
		if (repeated) {
			continue;
		}

		TetraList &cell = grid.at(cell_of(p.x, grid.proportions.x), cell_of(p.y, grid.proportions.y), cell_of(p.z, grid.proportions.z));
		TetraList::Element *E = cell.front();
		while (E) {
			TetraList::Element *next = E->next();
			Tetrahedron *tetra = E->get();
			if (contains(tetra, points.ptr(), p)) {
				for (int f = 0; f < 4; f++) {
					CavityFace face;
					uint32_t a = tetra->points[FACES[f][0]];
					uint32_t b = tetra->points[FACES[f][1]];
					uint32_t c = tetra->points[FACES[f][2]];
					if (a > b) {
						SWAP(a, b);
					}
					if (b > c) {
						SWAP(b, c);
					}
					if (a > b) {
						SWAP(a, b);
					}
					face.points[0] = a;
					face.points[1] = b;
					face.points[2] = c;
					const uint32_t *existing = face_map.getptr(face);
					if (existing) {
						faces[*existing].shared = true;
					} else {
						face_map.insert(face, faces.size());
						faces.push_back(face);
					}
				}
				live.erase(tetra->live);
				grid.unregister(tetra);
				memdelete(tetra);
			}
			E = next;
		}

		for (uint32_t f = 0; f < faces.size(); f++) {
			if (faces[f].shared) {
				continue;
			}
			Tetrahedron *tetra = memnew(Tetrahedron);
			tetra->points[0] = faces[f].points[0];
			tetra->points[1] = faces[f].points[1];
			tetra->points[2] = faces[f].points[2];
			tetra->points[3] = i;
			setup_limit(tetra, points.ptr(), n);
			if (tetra->far_count == 0) {
				compute_circumsphere(tetra, points.ptr());
			}
			tetra->live = live.push_back(tetra);
			grid.register_tetra(tetra);
		}
		faces.clear();
		face_map.clear();
	}

	result.resize(live.size());
	TetraIndices *w = result.ptrw();
	int64_t written = 0;
	while (TetraList::Element *E = live.front()) {
		Tetrahedron *tetra = E->get();
		TetraIndices out;
		bool keep = !tetra->flat;
		for (int k = 0; k < 4; k++) {
			out.indices[k] = tetra->points[k];
			keep = keep && tetra->points[k] < n;
		}
		if (keep && !is_flat(p_points, out)) {
			w[written++] = out;
		}
		grid.unregister(tetra);
		live.erase(E);
		memdelete(tetra);
	}
	result.resize(written);
	return result;
}

Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
	const Vector<BowyerWatson3D::TetraIndices> tetras = BowyerWatson3D::build_tetrahedra(p_points);
	Vector<int32_t> out;
	out.resize(tetras.size() * 4);
	int32_t *w = out.ptrw();
	for (int64_t t = 0; t < tetras.size(); t++) {
		for (int k = 0; k < 4; k++) {
			w[4 * t + k] = int32_t(tetras[t].indices[k]);
		}
	}
	return out;
}
