#include "core/math/geometry_2d.h"

#include "core/math/delaunay_2d.h"

// ---- Polygon sets, decomposition, packing, Delaunay ----

Vector<int> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	const Vector<BowyerWatson2D::CircumTriangle> triangles = BowyerWatson2D::build_triangles(p_points);
	Vector<int> indices;
	indices.resize(triangles.size() * 3);
	int *w = indices.ptrw();
	for (int64_t t = 0; t < triangles.size(); t++) {
		w[3 * t] = triangles[t].points[0];
		w[3 * t + 1] = triangles[t].points[1];
		w[3 * t + 2] = triangles[t].points[2];
	}
	return indices;
}
