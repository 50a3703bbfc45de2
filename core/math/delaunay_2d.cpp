#include "core/math/delaunay_2d.h"

#include "core/math/rect2.h"

#include <cmath>

namespace {

// Directions of the three enclosing vertices from the centre of the points,
// in units of the points' extent.
const double ENCLOSING_DIRECTIONS[3][2] = { { -16, -1 }, { 0, 16 }, { 16, -1 } };

double orient(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_p) {
	return (double(p_b.x) - p_a.x) * (double(p_p.y) - p_a.y) - (double(p_b.y) - p_a.y) * (double(p_p.x) - p_a.x);
}

// Whether inserting p_p opens p_tri. A triangle of input points uses its
// float circumcircle. A triangle touching the enclosing vertices uses the
// limit its circle tends to as those vertices move away without bound: a
// finite enclosing triangle has circles that reach beyond it, which made
// triangles on the hull of nearly collinear points go missing. With one
// enclosing vertex the limit is the half-plane beyond the input edge on that
// vertex's side (plus the edge's open interior); with two it is the
// half-plane beyond the input corner facing the circle's centre; the root
// triangle contains everything.
bool opens(const BowyerWatson2D::CircumTriangle &p_tri, const Vector2 &p_p, const Vector<Vector2> &p_points, int32_t p_n) {
	int32_t real[3];
	int32_t far[3];
	int real_count = 0;
	int far_count = 0;
	for (int k = 0; k < 3; k++) {
		if (p_tri.points[k] < p_n) {
			real[real_count++] = p_tri.points[k];
		} else {
			far[far_count++] = p_tri.points[k] - p_n;
		}
	}
	if (far_count == 0) {
		return p_tri.circumradius_squared > p_tri.circumcenter.distance_squared_to(p_p);
	}
	if (far_count == 3) {
		return true;
	}
	if (far_count == 1) {
		const Vector2 &a = p_points[real[0]];
		const Vector2 &b = p_points[real[1]];
		const double side = orient(a, b, p_points[p_n + far[0]]);
		const double o = orient(a, b, p_p);
		if (side == 0) {
			return p_tri.circumradius_squared > p_tri.circumcenter.distance_squared_to(p_p);
		}
		if (o == 0) {
			const double t = (double(p_p.x) - a.x) * (double(b.x) - a.x) + (double(p_p.y) - a.y) * (double(b.y) - a.y);
			const double len = (double(b.x) - a.x) * (double(b.x) - a.x) + (double(b.y) - a.y) * (double(b.y) - a.y);
			return t > 0 && t < len;
		}
		return (o > 0) == (side > 0);
	}
	// Two enclosing vertices: the circle's centre lies in the direction of the
	// circumcentre of (0, u_i, u_j), u being their directions.
	const double *u = ENCLOSING_DIRECTIONS[far[0]];
	const double *v = ENCLOSING_DIRECTIONS[far[1]];
	const double cross = u[0] * v[1] - u[1] * v[0];
	const double lu = u[0] * u[0] + u[1] * u[1];
	const double lv = v[0] * v[0] + v[1] * v[1];
	const double wx = (v[1] * lu - u[1] * lv) / (2 * cross);
	const double wy = (u[0] * lv - v[0] * lu) / (2 * cross);
	const Vector2 &a = p_points[real[0]];
	return (double(p_p.x) - a.x) * wx + (double(p_p.y) - a.y) * wy > 0;
}

} // namespace

BowyerWatson2D::CircumTriangle BowyerWatson2D::make_triangle(const Vector<Vector2> &p_points, int32_t p_a, int32_t p_b, int32_t p_c) {
	CircumTriangle triangle;
	triangle.points[0] = p_a;
	triangle.points[1] = p_b;
	triangle.points[2] = p_c;

	const Vector2 &a = p_points[p_a];
	const Vector2 u = p_points[p_b] - a;
	const Vector2 v = p_points[p_c] - a;
	const float cross = u.x * v.y - u.y * v.x;
	const float lu = u.x * u.x + u.y * u.y;
	const float lv = v.x * v.x + v.y * v.y;
	const Vector2 d(v.x * lu - u.x * lv, v.y * lu - u.y * lv);
	const Vector2 o(d.y / (2 * cross), -d.x / (2 * cross));
	triangle.circumradius_squared = o.x * o.x + o.y * o.y;
	triangle.circumcenter = o + a;
	return triangle;
}

Vector<BowyerWatson2D::CircumTriangle> BowyerWatson2D::build_triangles(const Vector<Vector2> &p_points) {
	Vector<CircumTriangle> triangles;
	const int64_t n64 = p_points.size();
	if (n64 <= 2) {
		return triangles;
	}
	ERR_FAIL_COND_V_MSG(n64 > INT32_MAX - 3, triangles, "Too many points to triangulate.");
	const int32_t n = int32_t(n64);

	Rect2 bounds(p_points[0], Vector2());
	for (int32_t i = 1; i < n; i++) {
		bounds.expand_to(p_points[i]);
	}
	const float extent = MAX(bounds.size.x, bounds.size.y);
	const Vector2 center = bounds.get_center();

	Vector<Vector2> points = p_points;
	points.push_back(Vector2(center.x - 16 * extent, center.y - extent));
	points.push_back(Vector2(center.x, center.y + 16 * extent));
	points.push_back(Vector2(center.x + 16 * extent, center.y - extent));

	triangles.push_back(make_triangle(points, n, n + 1, n + 2));

	Vector<BoundaryEdge> edges;
	for (int32_t i = 0; i < n; i++) {
		const Vector2 &p = points[i];
		edges.clear();
		for (int64_t t = triangles.size() - 1; t >= 0; t--) {
			const CircumTriangle &tri = triangles[t];
			if (opens(tri, p, points, n)) {
				edges.push_back(BoundaryEdge(tri.points[0], tri.points[1]));
				edges.push_back(BoundaryEdge(tri.points[1], tri.points[2]));
				edges.push_back(BoundaryEdge(tri.points[2], tri.points[0]));
				triangles.remove_at(t);
			}
		}
		BoundaryEdge *e = edges.ptrw();
		const int64_t edge_count = edges.size();
		for (int64_t j = 0; j < edge_count; j++) {
			if (e[j].duplicate) {
				continue;
			}
			for (int64_t k = j + 1; k < edge_count; k++) {
				if (e[j].points[0] == e[k].points[0] && e[j].points[1] == e[k].points[1]) {
					e[j].duplicate = true;
					e[k].duplicate = true;
					break;
				}
			}
			if (!e[j].duplicate) {
				triangles.push_back(make_triangle(points, e[j].points[0], e[j].points[1], i));
			}
		}
	}

	// A flat triangle (collinear corners) has no finite circle, so no later
	// insertion ever opens it; it covers nothing and would give callers a zero
	// area to divide by, so it is not returned.
	Vector<CircumTriangle> result;
	for (int64_t t = 0; t < triangles.size(); t++) {
		const CircumTriangle &tri = triangles[t];
		if (tri.points[0] >= n || tri.points[1] >= n || tri.points[2] >= n) {
			continue;
		}
		if (!std::isfinite(tri.circumradius_squared) || !std::isfinite(tri.circumcenter.x) || !std::isfinite(tri.circumcenter.y)) {
			continue;
		}
		result.push_back(tri);
	}
	return result;
}
