// Ready-made meshes built on the CPU and handed to the server's ordinary
// mesh operations: the test cube, spheres, and convex shapes.

#include "servers/rendering/rendering_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/math_funcs.h"

#include <cmath>
#include <cstring>

RID RenderingServer::get_test_texture() {
	if (test_texture.is_valid()) {
		return test_texture;
	}
	constexpr int SIZE = 256;
	Vector<uint8_t> pixels;
	pixels.resize(SIZE * SIZE * 3);
	uint8_t *w = pixels.ptrw();
	for (int y = 0; y < SIZE; y++) {
		for (int x = 0; x < SIZE; x++) {
			const int c = 255 - (x + y) / 2;
			uint8_t *p = w + 3 * (y * SIZE + x);
			if ((x & 30) == 0 || (y & 30) == 0) {
				p[0] = uint8_t(y);
				p[1] = uint8_t(c);
				p[2] = uint8_t(x);
			} else {
				p[0] = uint8_t(c);
				p[1] = uint8_t(x);
				p[2] = uint8_t(y);
			}
		}
	}
	test_texture = texture_2d_create(Image::create_from_data(SIZE, SIZE, false, Image::FORMAT_RGB8, pixels));
	return test_texture;
}

RID RenderingServer::get_white_texture() {
	if (white_texture.is_valid()) {
		return white_texture;
	}
	Vector<uint8_t> pixels;
	pixels.resize(4 * 4 * 3);
	memset(pixels.ptrw(), 255, size_t(pixels.size()));
	white_texture = texture_2d_create(Image::create_from_data(4, 4, false, Image::FORMAT_RGB8, pixels));
	return white_texture;
}

RID RenderingServer::build_test_cube() {
	PackedVector3Array vertices;
	PackedVector3Array normals;
	PackedFloat32Array tangents;
	PackedVector3Array uvs;

	for (int face = 0; face < 6; face++) {
		Vector3 corners[4];
		for (int j = 0; j < 4; j++) {
			const real_t s = real_t(1 - 2 * ((j >> 1) & 1));
			const real_t t = real_t(1 - 2 * (j & 1));
			const real_t v[3] = { 1, s, s * t };
			Vector3 p;
			for (int k = 0; k < 3; k++) {
				if (face < 3) {
					p[(face + k) % 3] = v[k];
				} else {
					p[(face + k) % 3] = -v[k];
				}
			}
			// Mirrored faces list their corners in reverse to keep the winding.
			corners[face < 3 ? j : 3 - j] = p;
		}
		Vector3 normal;
		normal[face % 3] = face < 3 ? 1 : -1;
		const Vector3 face_uvs[4] = { Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0) };
		for (int j : { 0, 1, 2, 2, 3, 0 }) {
			vertices.push_back(corners[j]);
			normals.push_back(normal);
			tangents.push_back(normal.y);
			tangents.push_back(normal.z);
			tangents.push_back(normal.x);
			tangents.push_back(1.0f);
			uvs.push_back(face_uvs[j]);
		}
	}

	const RID mesh = mesh_create();
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_NORMAL] = normals;
	arrays[ARRAY_TANGENT] = tangents;
	arrays[ARRAY_TEX_UV] = uvs;
	arrays[ARRAY_VERTEX] = vertices;
	PackedInt32Array indices;
	for (int i = 0; i < vertices.size(); i++) {
		indices.push_back(i);
	}
	arrays[ARRAY_INDEX] = indices;
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, arrays);
	mesh_surface_set_material(mesh, 0, test_material);
	return mesh;
}

RID RenderingServer::make_sphere_mesh(int p_lats, int p_lons, real_t p_radius) {
	// Script input sizes the allocation: bound it before multiplying.
	constexpr int64_t MAX_VERTICES = int64_t(1) << 24;
	ERR_FAIL_COND_V_MSG(p_lats > 0 && p_lons > 0 && int64_t(6) * p_lats * p_lons > MAX_VERTICES, RID(), "Sphere mesh would have more than 2^24 vertices.");

	PackedVector3Array vertices;
	PackedVector3Array normals;
	if (p_lats > 0 && p_lons > 0) {
		vertices.resize(6 * p_lats * p_lons);
		normals.resize(6 * p_lats * p_lons);
	}
	Vector3 *vw = vertices.ptrw();
	Vector3 *nw = normals.ptrw();
	int n = 0;

	const double lat_step = p_lats > 0 ? Math_TAU / p_lats : 0.0;
	const double lon_step = p_lons > 0 ? Math_TAU / p_lons : 0.0;
	for (int i = 1; i <= p_lats && p_lons > 0; i++) {
		const double lat0 = lat_step * (i - 1) - Math_TAU / 4;
		const double z0 = std::sin(lat0);
		const double zr0 = std::cos(lat0);
		const double lat1 = lat_step * i - Math_TAU / 4;
		const double z1 = std::sin(lat1);
		const double zr1 = std::cos(lat1);

		for (int j = p_lons; j >= 1; j--) {
			const double lng0 = lon_step * (j - 1);
			const double x0 = std::cos(lng0);
			const double y0 = std::sin(lng0);
			const double lng1 = lon_step * j;
			const double x1 = std::cos(lng1);
			const double y1 = std::sin(lng1);

			const Vector3 v[4] = {
				Vector3(float(x1 * zr0), float(z0), float(y1 * zr0)),
				Vector3(float(x1 * zr1), float(z1), float(y1 * zr1)),
				Vector3(float(x0 * zr1), float(z1), float(y0 * zr1)),
				Vector3(float(x0 * zr0), float(z0), float(y0 * zr0)),
			};
			for (int k : { 0, 1, 2, 2, 3, 0 }) {
				nw[n] = v[k];
				vw[n] = v[k] * p_radius;
				n++;
			}
		}
	}

	const RID mesh = mesh_create();
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = vertices;
	arrays[ARRAY_NORMAL] = normals;
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, arrays);
	return mesh;
}

void RenderingServer::mesh_add_surface_from_convex_mesh(RID p_mesh, const Geometry3D::MeshData &p_mesh_data) {
	PackedVector3Array vertices;
	PackedVector3Array normals;
	const int vertex_count = int(p_mesh_data.vertices.size());

	for (uint32_t i = 0; i < p_mesh_data.faces.size(); i++) {
		const Geometry3D::MeshData::Face &f = p_mesh_data.faces[i];
		if (f.indices.size() <= 2) {
			continue;
		}
		bool in_range = true;
		for (uint32_t k = 0; k < f.indices.size(); k++) {
			in_range = in_range && f.indices[k] >= 0 && f.indices[k] < vertex_count;
		}
		ERR_CONTINUE_MSG(!in_range, "Convex mesh face names a vertex outside its vertex list; face skipped.");
		for (uint32_t k = 1; k + 1 < f.indices.size(); k++) {
			for (int corner : { f.indices[0], f.indices[k], f.indices[k + 1] }) {
				vertices.push_back(p_mesh_data.vertices[corner]);
				normals.push_back(f.plane.normal);
			}
		}
	}

	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = vertices;
	arrays[ARRAY_NORMAL] = normals;
	mesh_add_surface_from_arrays(p_mesh, PRIMITIVE_TRIANGLES, arrays);
}

void RenderingServer::mesh_add_surface_from_plane_set(RID p_mesh, const Vector<Plane> &p_planes) {
	const Geometry3D::MeshData mdata = Geometry3D::build_convex_mesh_from_planes(p_planes);
	mesh_add_surface_from_convex_mesh(p_mesh, mdata);
}
