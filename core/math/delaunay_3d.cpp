#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"
#include "core/math/fixed128.h"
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
constexpr float ENCLOSING_FAR = 141.92136f; // 0.5 + 100 * sqrt(2)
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
	// bound: a half-space (p - anchor) . normal > 0, plus, with one enclosing
	// corner, the open disc of the input face's circumcircle on its plane.
	int far_count = 0;
	double anchor[3] = {};
	double normal[3] = {};
	double disc_center[3] = {};
	double disc_radius_squared = 0.0;
	Fixed128 center_x;
	Fixed128 center_y;
	Fixed128 center_z;
	Fixed128 radius_squared;
	// No usable circumsphere (flat, or one too large for fixed point): it
	// opens for no point, sits in no cell and is not output.
	bool degenerate = false;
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
		p_tetra->degenerate = true;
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
		p_tetra->degenerate = true;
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
const double ENCLOSING_DIRECTIONS[4][3] = { { 0, 1, 0 }, { 0, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 } };

void cross3(const double *p_a, const double *p_b, double *r_out) {
	r_out[0] = p_a[1] * p_b[2] - p_a[2] * p_b[1];
	r_out[1] = p_a[2] * p_b[0] - p_a[0] * p_b[2];
	r_out[2] = p_a[0] * p_b[1] - p_a[1] * p_b[0];
}

double dot3(const double *p_a, const double *p_b) {
	return p_a[0] * p_b[0] + p_a[1] * p_b[1] + p_a[2] * p_b[2];
}

void to_double(const Vector3 &p_v, double *r_out) {
	r_out[0] = p_v.x;
	r_out[1] = p_v.y;
	r_out[2] = p_v.z;
}

// Sets up the limit test of a tetrahedron with enclosing corners (p_n is the
// input point count). A finite enclosing tetrahedron has spheres that reach
// past it, which made tetrahedra on the hull of nearly flat faces go missing.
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
	if (far_count == 0 || far_count == 4) {
		return;
	}
	double a[3];
	to_double(p_points[real[0]], a);
	for (int k = 0; k < 3; k++) {
		p_tetra->anchor[k] = a[k];
	}
	double w[3] = {};
	if (far_count == 1) {
		double b[3], c[3], ab[3], ac[3];
		to_double(p_points[real[1]], b);
		to_double(p_points[real[2]], c);
		for (int k = 0; k < 3; k++) {
			ab[k] = b[k] - a[k];
			ac[k] = c[k] - a[k];
		}
		cross3(ab, ac, w);
		const double w2 = dot3(w, w);
		if (w2 == 0) {
			p_tetra->degenerate = true;
			return;
		}
		// Circumcentre of the face: a + (|ac|^2 (n x ab) + |ab|^2 (ac x n)) / (2 |n|^2).
		double n_ab[3], ac_n[3];
		cross3(w, ab, n_ab);
		cross3(ac, w, ac_n);
		const double lab = dot3(ab, ab);
		const double lac = dot3(ac, ac);
		for (int k = 0; k < 3; k++) {
			p_tetra->disc_center[k] = a[k] + (lac * n_ab[k] + lab * ac_n[k]) / (2 * w2);
		}
		const double d[3] = { p_tetra->disc_center[0] - a[0], p_tetra->disc_center[1] - a[1], p_tetra->disc_center[2] - a[2] };
		p_tetra->disc_radius_squared = dot3(d, d);
		// The half-space lies on the side the enclosing vertex heads to.
		double side = dot3(ENCLOSING_DIRECTIONS[far[0]], w);
		if (side == 0) {
			const double to_center[3] = { 0.5 - a[0], 0.5 - a[1], 0.5 - a[2] };
			side = dot3(to_center, w);
		}
		if (side == 0) {
			p_tetra->degenerate = true;
			return;
		}
		if (side < 0) {
			for (double &x : w) {
				x = -x;
			}
		}
	} else if (far_count == 2) {
		const double *u = ENCLOSING_DIRECTIONS[far[0]];
		const double *v = ENCLOSING_DIRECTIONS[far[1]];
		double n[3], uv[3];
		cross3(u, v, n);
		const double n2 = dot3(n, n);
		// Circumcentre of (0, u, v): ((|u|^2 v - |v|^2 u) x (u x v)) / (2 |u x v|^2).
		const double lu = dot3(u, u);
		const double lv = dot3(v, v);
		for (int k = 0; k < 3; k++) {
			uv[k] = lu * v[k] - lv * u[k];
		}
		double cc[3];
		cross3(uv, n, cc);
		for (double &x : cc) {
			x /= 2 * n2;
		}
		double b[3], ab[3];
		to_double(p_points[real[1]], b);
		for (int k = 0; k < 3; k++) {
			ab[k] = b[k] - a[k];
		}
		const double along = dot3(n, ab);
		if (along == 0) {
			p_tetra->degenerate = true;
			return;
		}
		const double t = -dot3(cc, ab) / along;
		for (int k = 0; k < 3; k++) {
			w[k] = cc[k] + t * n[k];
		}
	} else {
		// Circumcentre of (0, u, v, x): solves 2 w . d = |d|^2 for d = u, v, x.
		const double *u = ENCLOSING_DIRECTIONS[far[0]];
		const double *v = ENCLOSING_DIRECTIONS[far[1]];
		const double *x = ENCLOSING_DIRECTIONS[far[2]];
		double vx[3], xu[3], uv[3];
		cross3(v, x, vx);
		cross3(x, u, xu);
		cross3(u, v, uv);
		const double det = dot3(u, vx);
		const double lu = dot3(u, u), lv = dot3(v, v), lx = dot3(x, x);
		for (int k = 0; k < 3; k++) {
			w[k] = (lu * vx[k] + lv * xu[k] + lx * uv[k]) / (2 * det);
		}
	}
	for (int k = 0; k < 3; k++) {
		p_tetra->normal[k] = w[k];
	}
}

bool contains(const Tetrahedron *p_tetra, const Vector3 &p_point, const Fixed128 &p_margin) {
	if (p_tetra->degenerate) {
		return false;
	}
	if (p_tetra->far_count == 4) {
		return true;
	}
	if (p_tetra->far_count > 0) {
		const double rel[3] = { p_point.x - p_tetra->anchor[0], p_point.y - p_tetra->anchor[1], p_point.z - p_tetra->anchor[2] };
		const double side = dot3(rel, p_tetra->normal);
		if (side != 0 || p_tetra->far_count != 1) {
			return side > 0;
		}
		const double d[3] = { p_point.x - p_tetra->disc_center[0], p_point.y - p_tetra->disc_center[1], p_point.z - p_tetra->disc_center[2] };
		return dot3(d, d) < p_tetra->disc_radius_squared;
	}
	const Fixed128 dx = sub(p_tetra->center_x, fx(p_point.x));
	const Fixed128 dy = sub(p_tetra->center_y, fx(p_point.y));
	const Fixed128 dz = sub(p_tetra->center_z, fx(p_point.z));
	const Fixed128 d2 = add(add(mul(dx, dx), mul(dy, dy)), mul(dz, dz));
	return fixed_compare(d2, sub(p_tetra->radius_squared, p_margin)) < 0;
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
		if (p_tetra->degenerate) {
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
					if (lo[0][x] + lo[1][y] + lo[2][z] - offset >= -1e-9) {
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

	const Fixed128 margin = fixed_from_double(1e-10);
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
			if (contains(tetra, p, margin)) {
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
		bool keep = !tetra->degenerate;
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
