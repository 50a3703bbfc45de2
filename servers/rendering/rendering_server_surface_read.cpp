// Reading packed mesh surfaces back into script-style arrays.

#include "servers/rendering/rendering_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/variant/variant_glue.h"

#include <cmath>
#include <cstring>

namespace {

uint16_t read_u16(const uint8_t *p_src) {
	uint16_t v;
	memcpy(&v, p_src, 2);
	return v;
}

uint32_t read_u32(const uint8_t *p_src) {
	uint32_t v;
	memcpy(&v, p_src, 4);
	return v;
}

float read_f32(const uint8_t *p_src) {
	float v;
	memcpy(&v, p_src, 4);
	return v;
}

// The two unorm16 halves of a 32-bit octahedral code, in [0, 1].
Vector2 oct_pair(uint32_t p_code) {
	return Vector2(float(double(p_code & 0xFFFF) / 65535.0), float(double(p_code >> 16) / 65535.0));
}

// True when a stream of p_size bytes holds p_count elements of p_element
// bytes at p_offset with stride p_stride.
bool stream_covers(int64_t p_size, uint32_t p_offset, uint32_t p_stride, uint32_t p_element, int p_count) {
	if (p_count <= 0) {
		return true;
	}
	return int64_t(p_offset) + int64_t(p_count - 1) * p_stride + p_element <= p_size;
}

PackedInt32Array widen_indices(const uint8_t *p_src, int p_count, bool p_16bit) {
	PackedInt32Array out;
	out.resize(p_count);
	int32_t *w = out.ptrw();
	for (int i = 0; i < p_count; i++) {
		w[i] = p_16bit ? int32_t(read_u16(p_src + i * 2)) : int32_t(read_u32(p_src + i * 4));
	}
	return out;
}

} // namespace

Array RenderingServer::_surface_streams_to_arrays(uint64_t p_format, const Vector<uint8_t> &p_vertex_data, const Vector<uint8_t> &p_attrib_data, const Vector<uint8_t> &p_skin_data, int p_vertex_count, const Vector<uint8_t> &p_index_data, int p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale) const {
	uint32_t offsets[ARRAY_MAX];
	uint32_t vertex_elem_size;
	uint32_t normal_elem_size;
	uint32_t attrib_elem_size;
	uint32_t skin_elem_size;
	mesh_surface_make_offsets_from_format(p_format, p_vertex_count, p_index_len, offsets, vertex_elem_size, normal_elem_size, attrib_elem_size, skin_elem_size);

	const bool compressed = (p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) != 0;
	const bool use_2d = (p_format & ARRAY_FLAG_USE_2D_VERTICES) != 0;
	const uint32_t bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
	const bool index_16 = p_vertex_count >= 1 && p_vertex_count <= 65536;

	// Records come from scripts and files: check every stream reaches as far
	// as the format and counts say before reading any of it.
	ERR_FAIL_COND_V_MSG(p_vertex_count < 0 || p_index_len < 0, Array(), "Surface counts are negative.");
	for (int ai = 0; ai < ARRAY_MAX; ai++) {
		if (!(p_format & (1ULL << ai))) {
			continue;
		}
		bool ok = true;
		switch (ai) {
			case ARRAY_VERTEX:
				ok = stream_covers(p_vertex_data.size(), offsets[ai], vertex_elem_size, use_2d ? 8 : (compressed ? 8 : 12), p_vertex_count);
				if (ok && compressed && !use_2d && (p_format & ARRAY_FORMAT_NORMAL)) {
					ok = stream_covers(p_vertex_data.size(), offsets[ARRAY_NORMAL], normal_elem_size, 4, p_vertex_count);
				}
				break;
			case ARRAY_NORMAL:
			case ARRAY_TANGENT:
				ok = compressed || stream_covers(p_vertex_data.size(), offsets[ai], normal_elem_size, 4, p_vertex_count);
				break;
			case ARRAY_INDEX:
				ok = int64_t(p_index_len) * (index_16 ? 2 : 4) <= p_index_data.size();
				break;
			case ARRAY_BONES:
			case ARRAY_WEIGHTS:
				ok = stream_covers(p_skin_data.size(), offsets[ai], skin_elem_size, bone_count * 2, p_vertex_count);
				break;
			default: {
				uint32_t size = compressed && (ai == ARRAY_TEX_UV || ai == ARRAY_TEX_UV2) ? 4 : 8;
				if (ai == ARRAY_COLOR) {
					size = 4;
				} else if (ai >= ARRAY_CUSTOM0 && ai <= ARRAY_CUSTOM3) {
					const uint32_t c = uint32_t((p_format >> (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * (ai - ARRAY_CUSTOM0))) & ARRAY_FORMAT_CUSTOM_MASK);
					size = c >= ARRAY_CUSTOM_R_FLOAT ? 4 * (c - 3) : (c == ARRAY_CUSTOM_RGBA_HALF ? 8 : 4);
				}
				ok = stream_covers(p_attrib_data.size(), offsets[ai], attrib_elem_size, size, p_vertex_count);
			} break;
		}
		ERR_FAIL_COND_V_MSG(!ok, Array(), vformat("Surface stream is too short for array %d of its format.", ai));
	}

	const uint8_t *r = p_vertex_data.ptr();
	const uint8_t *ar = p_attrib_data.ptr();
	const uint8_t *sr = p_skin_data.ptr();

	Array ret;
	ret.resize(ARRAY_MAX);

	for (int i = 0; i < ARRAY_MAX; i++) {
		if (!(p_format & (1ULL << i))) {
			continue;
		}

		switch (i) {
			case ARRAY_VERTEX: {
				if (use_2d) {
					PackedVector2Array arr;
					arr.resize(p_vertex_count);
					Vector2 *w = arr.ptrw();
					for (int j = 0; j < p_vertex_count; j++) {
						const uint8_t *v = &r[j * vertex_elem_size + offsets[i]];
						w[j] = Vector2(read_f32(v), read_f32(v + 4));
					}
					ret[i] = arr;
					break;
				}
				PackedVector3Array arr;
				arr.resize(p_vertex_count);
				Vector3 *w = arr.ptrw();
				if (!compressed) {
					for (int j = 0; j < p_vertex_count; j++) {
						const uint8_t *v = &r[j * vertex_elem_size + offsets[i]];
						w[j] = Vector3(read_f32(v), read_f32(v + 4), read_f32(v + 8));
					}
					ret[i] = arr;
					break;
				}
				const bool with_normals = (p_format & ARRAY_FORMAT_NORMAL) != 0;
				PackedVector3Array normals;
				PackedFloat32Array tangents;
				if (with_normals) {
					normals.resize(p_vertex_count);
					tangents.resize(p_vertex_count * 4);
				}
				for (int j = 0; j < p_vertex_count; j++) {
					const uint8_t *v = &r[j * vertex_elem_size + offsets[i]];
					const uint16_t q[4] = { read_u16(v), read_u16(v + 2), read_u16(v + 4), read_u16(v + 6) };
					w[j] = Vector3(q[0] / 65535.0f * p_aabb.size.x + p_aabb.position.x, q[1] / 65535.0f * p_aabb.size.y + p_aabb.position.y, q[2] / 65535.0f * p_aabb.size.z + p_aabb.position.z);
					if (!with_normals) {
						continue;
					}
					const Vector3 axis = Vector3::octahedron_decode(oct_pair(read_u32(&r[j * normal_elem_size + offsets[ARRAY_NORMAL]])));
					Vector3 normal;
					Vector4 tangent;
					axis_angle_to_tangent_frame(axis, q[3] / 65535.0f, normal, tangent);
					normals.set(j, normal);
					float *tw = tangents.ptrw() + j * 4;
					tw[0] = tangent.x;
					tw[1] = tangent.y;
					tw[2] = tangent.z;
					tw[3] = tangent.w;
				}
				ret[i] = arr;
				if (with_normals) {
					ret[ARRAY_NORMAL] = normals;
					ret[ARRAY_TANGENT] = tangents;
				}
			} break;

			case ARRAY_NORMAL: {
				if (compressed) {
					break;
				}
				PackedVector3Array arr;
				arr.resize(p_vertex_count);
				Vector3 *w = arr.ptrw();
				for (int j = 0; j < p_vertex_count; j++) {
					w[j] = Vector3::octahedron_decode(oct_pair(read_u32(&r[j * normal_elem_size + offsets[i]])));
				}
				ret[i] = arr;
			} break;

			case ARRAY_TANGENT: {
				if (compressed) {
					break;
				}
				PackedFloat32Array arr;
				arr.resize(p_vertex_count * 4);
				float *w = arr.ptrw();
				for (int j = 0; j < p_vertex_count; j++) {
					float sign = 0;
					const Vector3 t = Vector3::octahedron_tangent_decode(oct_pair(read_u32(&r[j * normal_elem_size + offsets[i]])), &sign);
					w[j * 4 + 0] = t.x;
					w[j * 4 + 1] = t.y;
					w[j * 4 + 2] = t.z;
					w[j * 4 + 3] = sign;
				}
				ret[i] = arr;
			} break;

			case ARRAY_COLOR: {
				PackedColorArray arr;
				arr.resize(p_vertex_count);
				Color *w = arr.ptrw();
				for (int j = 0; j < p_vertex_count; j++) {
					const uint8_t *v = &ar[j * attrib_elem_size + offsets[i]];
					w[j] = Color(float(v[0] / 255.0), float(v[1] / 255.0), float(v[2] / 255.0), float(v[3] / 255.0));
				}
				ret[i] = arr;
			} break;

			case ARRAY_TEX_UV:
			case ARRAY_TEX_UV2: {
				PackedVector2Array arr;
				arr.resize(p_vertex_count);
				Vector2 *w = arr.ptrw();
				const bool scaled = !p_uv_scale.is_zero_approx();
				const float s1 = i == ARRAY_TEX_UV ? float(p_uv_scale.x) : float(p_uv_scale.z);
				const float s2 = i == ARRAY_TEX_UV ? float(p_uv_scale.y) : float(p_uv_scale.w);
				for (int j = 0; j < p_vertex_count; j++) {
					const uint8_t *v = &ar[j * attrib_elem_size + offsets[i]];
					if (!compressed) {
						w[j] = Vector2(read_f32(v), read_f32(v + 4));
						continue;
					}
					float u = read_u16(v) / 65535.0f;
					float vv = read_u16(v + 2) / 65535.0f;
					if (scaled) {
						u = (u - 0.5f) * s1;
						vv = (vv - 0.5f) * s2;
					}
					w[j] = Vector2(u, vv);
				}
				ret[i] = arr;
			} break;

			case ARRAY_CUSTOM0:
			case ARRAY_CUSTOM1:
			case ARRAY_CUSTOM2:
			case ARRAY_CUSTOM3: {
				const uint32_t type = uint32_t((p_format >> (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * (i - ARRAY_CUSTOM0))) & ARRAY_FORMAT_CUSTOM_MASK);
				if (type >= ARRAY_CUSTOM_R_FLOAT) {
					const int s = int(type) - 3;
					PackedFloat32Array arr;
					arr.resize(p_vertex_count * s);
					for (int j = 0; j < p_vertex_count; j++) {
						memcpy(arr.ptrw() + j * s, &ar[j * attrib_elem_size + offsets[i]], sizeof(float) * s);
					}
					ret[i] = arr;
				} else {
					const int s = type == ARRAY_CUSTOM_RGBA_HALF ? 8 : 4;
					PackedByteArray arr;
					arr.resize(p_vertex_count * s);
					for (int j = 0; j < p_vertex_count; j++) {
						memcpy(arr.ptrw() + j * s, &ar[j * attrib_elem_size + offsets[i]], s);
					}
					ret[i] = arr;
				}
			} break;

			case ARRAY_BONES: {
				PackedInt32Array arr;
				arr.resize(p_vertex_count * bone_count);
				int32_t *w = arr.ptrw();
				for (int j = 0; j < p_vertex_count; j++) {
					for (uint32_t k = 0; k < bone_count; k++) {
						w[j * bone_count + k] = read_u16(&sr[j * skin_elem_size + offsets[i] + k * 2]);
					}
				}
				ret[i] = arr;
			} break;

			case ARRAY_WEIGHTS: {
				PackedFloat32Array arr;
				arr.resize(p_vertex_count * bone_count);
				float *w = arr.ptrw();
				for (int j = 0; j < p_vertex_count; j++) {
					for (uint32_t k = 0; k < bone_count; k++) {
						w[j * bone_count + k] = float(read_u16(&sr[j * skin_elem_size + offsets[i] + k * 2]) / 65535.0);
					}
				}
				ret[i] = arr;
			} break;

			case ARRAY_INDEX: {
				ret[i] = widen_indices(p_index_data.ptr(), p_index_len, index_16);
			} break;

			default:
				break;
		}
	}

	return ret;
}

Array RenderingServer::mesh_create_arrays_from_surface_data(const SurfaceData &p_data) const {
	const Vector<uint8_t> &vertex_data = p_data.vertex_data;
	ERR_FAIL_COND_V(vertex_data.is_empty() && (p_data.format & RenderingServer::ARRAY_FORMAT_VERTEX), Array());
	return _surface_streams_to_arrays(p_data.format, p_data.vertex_data, p_data.attribute_data, p_data.skin_data, int(p_data.vertex_count), p_data.index_data, int(p_data.index_count), p_data.aabb, p_data.uv_scale);
}

Array RenderingServer::mesh_surface_get_arrays(RID p_mesh, int p_surface) const {
	return mesh_create_arrays_from_surface_data(mesh_get_surface(p_mesh, p_surface));
}

Array RenderingServer::mesh_surface_get_blend_shape_arrays(RID p_mesh, int p_surface) const {
	Array blend_shape_array;
	blend_shape_array.set_typed(Variant::ARRAY, StringName(), Variant());

	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	ERR_FAIL_COND_V(sd.vertex_count == 0, blend_shape_array);

	const Vector<uint8_t> &blend_shape_data = sd.blend_shape_data;
	if (blend_shape_data.is_empty()) {
		return blend_shape_array;
	}

	const uint64_t format = sd.format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK;
	uint32_t bs_offsets[ARRAY_MAX];
	uint32_t vertex_elem_size;
	uint32_t normal_elem_size;
	uint32_t attrib_elem_size;
	uint32_t skin_elem_size;
	mesh_surface_make_offsets_from_format(format, int(sd.vertex_count), 0, bs_offsets, vertex_elem_size, normal_elem_size, attrib_elem_size, skin_elem_size);

	const uint64_t divisor = uint64_t(vertex_elem_size + normal_elem_size) * sd.vertex_count;
	// A shape of no bytes cannot be counted.
	ERR_FAIL_COND_V_MSG(divisor == 0, blend_shape_array, "Blend shape data given for a surface without vertex, normal or tangent arrays.");
	ERR_FAIL_COND_V((blend_shape_data.size() % divisor) != 0, blend_shape_array);

	const uint32_t blend_shape_count = uint32_t(blend_shape_data.size() / divisor);
	ERR_FAIL_COND_V(blend_shape_count != (uint32_t)mesh_get_blend_shape_count(p_mesh), blend_shape_array);

	blend_shape_array.resize(mesh_get_blend_shape_count(p_mesh));
	for (uint32_t i = 0; i < blend_shape_count; i++) {
		const Vector<uint8_t> bs_data = blend_shape_data.slice(int64_t(i * divisor), int64_t((i + 1) * divisor));
		const Vector<uint8_t> unused;
		blend_shape_array.set(i, _surface_streams_to_arrays(format, bs_data, unused, unused, int(sd.vertex_count), unused, 0, sd.aabb, sd.uv_scale));
	}
	return blend_shape_array;
}

Dictionary RenderingServer::mesh_surface_get_lods(RID p_mesh, int p_surface) const {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	ERR_FAIL_COND_V(sd.vertex_count == 0, Dictionary());

	Dictionary ret;
	const bool wide = sd.vertex_count > 65536;
	for (int i = 0; i < sd.lods.size(); i++) {
		const Vector<uint8_t> &data = sd.lods[i].index_data;
		const int count = wide ? data.size() / 4 : data.size() / 2;
		ret[sd.lods[i].edge_length] = widen_indices(data.ptr(), count, !wide);
	}
	return ret;
}
