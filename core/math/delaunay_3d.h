// BowyerWatson3D: Delaunay tetrahedralization of a 3D point set. Points are
// normalised into the unit box and snapped to a 1/65536 grid, inserted one at
// a time into a large enclosing tetrahedron, and each insertion re-fills the
// cavity of tetrahedra whose circumsphere holds the point. Circumspheres are
// computed in 128-bit fixed point; a 16x16x16 grid lists, per
// cell, the tetrahedra whose sphere may reach it, so an insertion tests only
// its cell's list. Which tetrahedra an insertion opens is decided with exact
// integer signs on the snapped coordinates (the fixed-point spheres only
// choose the cells), so neighbours never disagree about a point on their
// common face. A tetrahedron with enclosing corners is tested against the
// limit of its sphere as those corners move away without bound, exactly (as
// the leading sign of a polynomial in their distance), so thin tetrahedra on
// the hull are not lost to the finite enclosing tetrahedron. Flat
// tetrahedra open for no point and are not output.
//
// Stateless; any thread. Working records are allocated per call and freed
// before it returns. The duplicate scan is quadratic in the point count.
#pragma once

#include "core/math/vector3.h"
#include "core/templates/vector.h"

class BowyerWatson3D {
public:
	struct TetraIndices {
		uint32_t indices[4] = {};
	};

	// Tetrahedra of input points only, none of them flat (every vertex at
	// least 0.001 from the plane of the other three, in input units). Of a
	// group of equal (after snapping) points only the last can appear.
	static Vector<TetraIndices> build_tetrahedra(const Vector<Vector3> &p_points);

	// Whether the four points (indices into p_points) lie within 0.001 of a
	// plane through three of them.
	static bool is_flat(const Vector<Vector3> &p_points, const TetraIndices &p_tetra);
};
