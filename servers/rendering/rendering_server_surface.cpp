// The packed mesh surface: offsets and strides of the stream layout, the
// element encodings, and the conversion from script-style arrays.

#include "servers/rendering/rendering_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/rect2.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

#include <cmath>
#include <cstring>

namespace {

// v x 65535 in single precision, clamped to [0, 65535], truncated. NaN gives 0.
uint16_t unorm16(float p_value) {
	const float f = p_value * 65535.0f;
	if (!(f > 0.0f)) {
		return 0;
	}
	return f >= 65535.0f ? 65535 : uint16_t(f);
}

uint16_t unorm16(double p_value) {
	const double f = p_value * 65535.0;
	if (!(f > 0.0)) {
		return 0;
	}
	return f >= 65535.0 ? 65535 : uint16_t(f);
}

// v x 255 in double precision, clamped to [0, 255], truncated.
uint8_t unorm8(double p_value) {
	const double f = p_value * 255.0;
	if (!(f > 0.0)) {
		return 0;
	}
	return f >= 255.0 ? 255 : uint8_t(f);
}

uint32_t custom_format_size(uint64_t p_format, int p_channel) {
	const uint32_t fmt = uint32_t((p_format >> (RenderingServer::ARRAY_FORMAT_CUSTOM_BASE + RenderingServer::ARRAY_FORMAT_CUSTOM_BITS * p_channel)) & RenderingServer::ARRAY_FORMAT_CUSTOM_MASK);
	switch (fmt) {
		case RenderingServer::ARRAY_CUSTOM_RGBA_HALF:
		case RenderingServer::ARRAY_CUSTOM_RG_FLOAT:
			return 8;
		case RenderingServer::ARRAY_CUSTOM_RGB_FLOAT:
			return 12;
		case RenderingServer::ARRAY_CUSTOM_RGBA_FLOAT:
			return 16;
		default:
			return 4;
	}
}

// 16-bit indices when 1 <= vertex count <= 65536.
uint32_t index_element_size(int64_t p_vertex_len) {
	return (p_vertex_len >= 1 && p_vertex_len <= 65536) ? 2 : 4;
}

void write_u16x2(uint8_t *r_dst, uint16_t p_a, uint16_t p_b) {
	const uint16_t v[2] = { p_a, p_b };
	memcpy(r_dst, v, sizeof(v));
}

// The octahedral code of a normal as two unorm16 values.
void write_normal(uint8_t *r_dst, const Vector3 &p_normal) {
	const Vector2 res = p_normal.octahedron_encode();
	write_u16x2(r_dst, unorm16(float(res.x)), unorm16(float(res.y)));
}

void write_tangent(uint8_t *r_dst, const Vector4 &p_tangent) {
	const Vector2 res = Vector3(p_tangent.x, p_tangent.y, p_tangent.z).octahedron_tangent_encode(float(p_tangent.w));
	uint16_t a = unorm16(float(res.x));
	const uint16_t b = unorm16(float(res.y));
	if (a == 0 && b == 65535) {
		// (0, 65535) and (65535, 65535) decode to the same direction; the
		// latter keeps the code off the octahedron's seam.
		a = 65535;
	}
	write_u16x2(r_dst, a, b);
}

// The tangent made up for a vertex that only has a normal, sign +1.
Vector4 tangent_from_normal(const Vector3 &p_normal) {
	const Vector3 m = p_normal.normalized();
	const Vector3 t = Vector3(p_normal.z, -p_normal.x, p_normal.y).cross(m).normalized();
	return Vector4(t.x, t.y, t.z, 1.0f);
}

// The tangent of vertex i from a PackedFloat32Array, PackedFloat64Array or
// (null) made up from the normal. The array size is checked by the caller.
struct TangentSource {
	PackedFloat32Array f32;
	PackedFloat64Array f64;
	const PackedVector3Array *normals = nullptr;
	Variant::Type type = Variant::NIL;

	Vector4 get(int i) const {
		if (type == Variant::PACKED_FLOAT32_ARRAY) {
			const float *p = f32.ptr() + i * 4;
			return Vector4(p[0], p[1], p[2], p[3]);
		}
		if (type == Variant::PACKED_FLOAT64_ARRAY) {
			const double *p = f64.ptr() + i * 4;
			return Vector4(float(p[0]), float(p[1]), float(p[2]), float(p[3]));
		}
		return tangent_from_normal(normals->ptr()[i]);
	}
};

bool uv_scale_is_zero(const Vector4 &p_scale) {
	return std::fabs(p_scale.x) < 0.00001f && std::fabs(p_scale.y) < 0.00001f && std::fabs(p_scale.z) < 0.00001f && std::fabs(p_scale.w) < 0.00001f;
}

uint16_t compress_uv_component(float p_value, float p_scale, bool p_scaled) {
	if (!p_scaled) {
		return unorm16(p_value);
	}
	if (p_scale == 0.0f) {
		return 0;
	}
	return unorm16(p_value / p_scale + 0.5f);
}

// Weights as unorm16, bone_count per vertex, one element per stride.
template <typename T>
void pack_weights(const T *p_src, uint32_t p_bone_count, int p_vertex_len, uint8_t *r_dst, uint32_t p_stride) {
	for (int i = 0; i < p_vertex_len; i++) {
		uint16_t data[8];
		for (uint32_t j = 0; j < p_bone_count; j++) {
			data[j] = unorm16(p_src[i * p_bone_count + j]);
		}
		memcpy(r_dst + size_t(i) * p_stride, data, 2 * p_bone_count);
	}
}

struct LodKeyLess {
	bool operator()(const Variant &p_a, const Variant &p_b) const {
		if (p_a.get_type() != p_b.get_type()) {
			return p_a.get_type() < p_b.get_type();
		}
		bool valid = false;
		Variant ret;
		Variant::evaluate(Variant::OP_LESS, p_a, p_b, ret, valid);
		return valid && ret.booleanize();
	}
};

} // namespace

// --- Offsets and strides ---

void RenderingServer::mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len, uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size, uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size) const {
	r_vertex_element_size = 0;
	r_normal_element_size = 0;
	r_attrib_element_size = 0;
	r_skin_element_size = 0;

	const bool compressed = (p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) != 0;
	uint32_t *size_ptr = nullptr;

	for (int i = 0; i < ARRAY_MAX; i++) {
		r_offsets[i] = 0;
		if (i == ARRAY_VERTEX) {
			size_ptr = &r_vertex_element_size;
		} else if (i == ARRAY_NORMAL) {
			size_ptr = &r_normal_element_size;
		} else if (i == ARRAY_COLOR) {
			size_ptr = &r_attrib_element_size;
		} else if (i == ARRAY_BONES) {
			size_ptr = &r_skin_element_size;
		}

		if (!(p_format & (1ULL << i))) {
			continue;
		}

		uint32_t elem_size = 0;
		switch (i) {
			case ARRAY_VERTEX:
				elem_size = (p_format & (ARRAY_FLAG_USE_2D_VERTICES | ARRAY_FLAG_COMPRESS_ATTRIBUTES)) ? 8 : 12;
				break;
			case ARRAY_NORMAL:
				elem_size = 4;
				break;
			case ARRAY_TANGENT:
				elem_size = compressed ? 0 : 4;
				break;
			case ARRAY_COLOR:
				elem_size = 4;
				break;
			case ARRAY_TEX_UV:
			case ARRAY_TEX_UV2:
				elem_size = compressed ? 4 : 8;
				break;
			case ARRAY_CUSTOM0:
			case ARRAY_CUSTOM1:
			case ARRAY_CUSTOM2:
			case ARRAY_CUSTOM3:
				elem_size = custom_format_size(p_format, i - ARRAY_CUSTOM0);
				break;
			case ARRAY_BONES:
			case ARRAY_WEIGHTS:
				elem_size = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 16 : 8;
				break;
			case ARRAY_INDEX:
				if (p_index_len <= 0) {
					ERR_PRINT("index_array_len==NO_INDEX_ARRAY");
					continue;
				}
				r_offsets[i] = index_element_size(p_vertex_len);
				continue;
			default:
				break;
		}

		r_offsets[i] = *size_ptr;
		*size_ptr += elem_size;
	}

	// The normal/tangent block follows every position.
	const uint32_t block = uint32_t(p_vertex_len) * r_vertex_element_size;
	if (p_format & ARRAY_FORMAT_NORMAL) {
		r_offsets[ARRAY_NORMAL] += block;
	}
	if (p_format & ARRAY_FORMAT_TANGENT) {
		r_offsets[ARRAY_TANGENT] += block;
	}
}

namespace {

// The offsets and the vertex, normal, attribute and skin strides of a format,
// without its index slot (so no index report).
struct FormatLayout {
	uint32_t offsets[RenderingServer::ARRAY_MAX];
	uint32_t size[4];
};

FormatLayout format_strides(const RenderingServer &p_server, uint64_t p_format, int p_vertex_len) {
	FormatLayout l;
	p_server.mesh_surface_make_offsets_from_format(p_format & ~uint64_t(RenderingServer::ARRAY_FORMAT_INDEX), p_vertex_len, 0, l.offsets, l.size[0], l.size[1], l.size[2], l.size[3]);
	return l;
}

} // namespace

uint32_t RenderingServer::mesh_surface_get_format_offset(BitField<ArrayFormat> p_format, int p_vertex_len, int p_array_index) const {
	ERR_FAIL_INDEX_V(p_array_index, ARRAY_MAX, 0);
	return format_strides(*this, p_format, p_vertex_len).offsets[p_array_index];
}

uint32_t RenderingServer::mesh_surface_get_format_vertex_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
	return format_strides(*this, p_format, p_vertex_len).size[0];
}

uint32_t RenderingServer::mesh_surface_get_format_normal_tangent_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
	return format_strides(*this, p_format, p_vertex_len).size[1];
}

uint32_t RenderingServer::mesh_surface_get_format_attribute_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
	return format_strides(*this, p_format, p_vertex_len).size[2];
}

uint32_t RenderingServer::mesh_surface_get_format_skin_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
	return format_strides(*this, p_format, p_vertex_len).size[3];
}

uint32_t RenderingServer::mesh_surface_get_format_index_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
	if (!p_format.has_flag(ARRAY_FORMAT_INDEX)) {
		return 0;
	}
	return index_element_size(p_vertex_len);
}

// --- Tangent frames of compressed vertices ---

void RenderingServer::tangent_frame_to_axis_angle(const Vector3 &p_normal, const Vector4 &p_tangent, Vector3 &r_axis, float &r_angle) {
	const Vector3 normal = p_normal.normalized();
	const Vector3 tangent = Vector3(p_tangent.x, p_tangent.y, p_tangent.z).normalized();
	const Vector3 bitangent = normal.cross(tangent).normalized();

	Basis frame;
	frame.rows[0] = tangent;
	frame.rows[1] = bitangent;
	frame.rows[2] = normal;
	real_t angle = 0;
	frame.get_rotation_axis_angle(r_axis, angle);

	const double a = double(angle) / Math_PI;
	if (p_tangent.w < 0) {
		r_angle = float(CLAMP((1.0 - a) * 0.5, 0.0, 0.49999));
	} else {
		r_angle = float(CLAMP(a * 0.5 + 0.5, 0.500008, 1.0));
	}
}

void RenderingServer::axis_angle_to_tangent_frame(const Vector3 &p_axis, float p_angle, Vector3 &r_normal, Vector4 &r_tangent) {
	const float sign = p_angle > 0.5f ? 1.0f : -1.0f;
	const double angle = std::fabs(double(p_angle) * 2.0 - 1.0) * Math_PI;
	Basis frame;
	frame.set_axis_angle(p_axis, real_t(angle));
	const Vector3 t = frame.rows[0];
	r_tangent = Vector4(t.x, t.y, t.z, sign);
	r_normal = frame.rows[2];
}

// --- Packing ---

Error RenderingServer::_surface_set_data(const Array &p_arrays, uint64_t p_format, const uint32_t *p_offsets, uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride, Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array, int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len, AABB &r_aabb, Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale, const AABB *p_extra_bounds) {
	uint8_t *vw = r_vertex_array.ptrw();
	uint8_t *aw = r_attrib_array.ptrw();
	uint8_t *sw = r_skin_array.ptrw();
	uint8_t *iw = r_index_array.is_empty() ? nullptr : r_index_array.ptrw();

	const bool compressed = (p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) != 0;
	int max_bone = 0;

	if (compressed && (p_format & (ARRAY_FORMAT_TEX_UV | ARRAY_FORMAT_TEX_UV2))) {
		Vector2 max_val[2];
		Vector2 min_val[2];
		for (int k = 0; k < 2; k++) {
			const int slot = ARRAY_TEX_UV + k;
			if (!(p_format & (1ULL << slot))) {
				continue;
			}
			const PackedVector2Array uvs = p_arrays[slot];
			if (uvs.size() != p_vertex_array_len) {
				continue;
			}
			for (int i = 0; i < uvs.size(); i++) {
				const Vector2 &uv = uvs[i];
				max_val[k] = Vector2(MAX(max_val[k].x, uv.x), MAX(max_val[k].y, uv.y));
				min_val[k] = Vector2(MIN(min_val[k].x, uv.x), MIN(min_val[k].y, uv.y));
			}
		}
		Vector2 mag[2];
		bool within_unit = true;
		for (int k = 0; k < 2; k++) {
			mag[k] = Vector2(MAX(std::fabs(max_val[k].x), std::fabs(min_val[k].x)), MAX(std::fabs(max_val[k].y), std::fabs(min_val[k].y)));
			if (min_val[k].x < 0 || min_val[k].y < 0 || mag[k].x > 1 || mag[k].y > 1) {
				within_unit = false;
			}
		}
		if (within_unit || p_vertex_array_len < 1) {
			r_uv_scale = Vector4(0, 0, 0, 0);
		} else {
			r_uv_scale = Vector4(mag[0].x * 2, mag[0].y * 2, mag[1].x * 2, mag[1].y * 2);
		}
	}

	for (int ai = 0; ai < ARRAY_MAX; ai++) {
		if (!(p_format & (1ULL << ai))) {
			continue;
		}

		switch (ai) {
			case ARRAY_VERTEX: {
				if (p_format & ARRAY_FLAG_USE_2D_VERTICES) {
					const PackedVector2Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					const Vector2 *src = array.ptr();
					Rect2 aabb;
					for (int i = 0; i < p_vertex_array_len; i++) {
						const float vector[2] = { float(src[i].x), float(src[i].y) };
						memcpy(&vw[p_offsets[ai] + i * p_vertex_stride], vector, sizeof(vector));
						if (i == 0) {
							aabb = Rect2(src[i], min_extent_2d);
						} else {
							aabb.expand_to(src[i]);
						}
					}
					r_aabb = AABB(Vector3(aabb.position.x, aabb.position.y, 0), Vector3(aabb.size.x, aabb.size.y, 0));
					break;
				}

				const PackedVector3Array array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				const Vector3 *src = array.ptr();

				AABB aabb;
				if (p_vertex_array_len > 0) {
					Vector3 lo = src[0];
					Vector3 hi = src[0];
					for (int i = 1; i < p_vertex_array_len; i++) {
						lo = lo.min(src[i]);
						hi = hi.max(src[i]);
					}
					aabb = AABB(lo, hi - lo);
				}
				aabb.size = aabb.size.max(min_extent_3d);
				if (p_extra_bounds) {
					// Compressed positions are relative to the stored box, so
					// the blend shapes' extent must be in it before quantising.
					aabb.merge_with(*p_extra_bounds);
				}
				r_aabb = aabb;

				if (!compressed) {
					for (int i = 0; i < p_vertex_array_len; i++) {
						const float vector[3] = { float(src[i].x), float(src[i].y), float(src[i].z) };
						memcpy(&vw[p_offsets[ai] + i * p_vertex_stride], vector, sizeof(vector));
					}
					break;
				}

				if (p_format & ARRAY_FORMAT_NORMAL) {
					ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
					const PackedVector3Array normal_array = p_arrays[ARRAY_NORMAL];
					ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					const Variant::Type tangent_type = p_arrays[ARRAY_TANGENT].get_type();
					ERR_FAIL_COND_V(tangent_type != Variant::PACKED_FLOAT32_ARRAY && tangent_type != Variant::PACKED_FLOAT64_ARRAY && tangent_type != Variant::NIL, ERR_INVALID_PARAMETER);

					TangentSource tangents;
					tangents.type = tangent_type;
					tangents.normals = &normal_array;
					if (tangent_type == Variant::PACKED_FLOAT32_ARRAY) {
						tangents.f32 = p_arrays[ARRAY_TANGENT];
						const PackedFloat32Array &tangent_array = tangents.f32;
						ERR_FAIL_COND_V(tangent_array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
					} else if (tangent_type == Variant::PACKED_FLOAT64_ARRAY) {
						tangents.f64 = p_arrays[ARRAY_TANGENT];
						const PackedFloat64Array &tangent_array = tangents.f64;
						ERR_FAIL_COND_V(tangent_array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
					}

					const Vector3 *normals = normal_array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						Vector3 axis;
						float angle = 0;
						tangent_frame_to_axis_angle(normals[i], tangents.get(i), axis, angle);

						const Vector3 pos = (src[i] - aabb.position) / aabb.size;
						const uint16_t vector[4] = { unorm16(float(pos.x)), unorm16(float(pos.y)), unorm16(float(pos.z)), unorm16(angle) };
						memcpy(&vw[p_offsets[ai] + i * p_vertex_stride], vector, sizeof(vector));
						write_normal(&vw[p_offsets[ARRAY_NORMAL] + i * p_normal_stride], axis);
					}
				} else {
					for (int i = 0; i < p_vertex_array_len; i++) {
						const Vector3 pos = (src[i] - aabb.position) / aabb.size;
						const uint16_t vector[4] = { unorm16(float(pos.x)), unorm16(float(pos.y)), unorm16(float(pos.z)), 0 };
						memcpy(&vw[p_offsets[ai] + i * p_vertex_stride], vector, sizeof(vector));
					}
				}
			} break;

			case ARRAY_NORMAL: {
				if (compressed) {
					break; // Written with the positions.
				}
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
				const PackedVector3Array array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				const Vector3 *src = array.ptr();
				for (int i = 0; i < p_vertex_array_len; i++) {
					write_normal(&vw[p_offsets[ai] + i * p_normal_stride], src[i]);
				}
			} break;

			case ARRAY_TANGENT: {
				if (compressed) {
					break; // Carried by the position's angle code and the axis.
				}
				const Variant::Type type = p_arrays[ai].get_type();
				ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY && type != Variant::NIL, ERR_INVALID_PARAMETER);
				TangentSource tangents;
				tangents.type = type;
				PackedVector3Array normal_array;
				if (type == Variant::PACKED_FLOAT32_ARRAY) {
					tangents.f32 = p_arrays[ai];
					const PackedFloat32Array &array = tangents.f32;
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
				} else if (type == Variant::PACKED_FLOAT64_ARRAY) {
					tangents.f64 = p_arrays[ai];
					const PackedFloat64Array &array = tangents.f64;
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
				} else {
					ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
					normal_array = p_arrays[ARRAY_NORMAL];
					ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					tangents.normals = &normal_array;
				}
				for (int i = 0; i < p_vertex_array_len; i++) {
					write_tangent(&vw[p_offsets[ai] + i * p_normal_stride], tangents.get(i));
				}
			} break;

			case ARRAY_COLOR: {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_COLOR_ARRAY, ERR_INVALID_PARAMETER);
				const PackedColorArray array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				const Color *src = array.ptr();
				for (int i = 0; i < p_vertex_array_len; i++) {
					const uint8_t color8[4] = { unorm8(src[i].r), unorm8(src[i].g), unorm8(src[i].b), unorm8(src[i].a) };
					memcpy(&aw[p_offsets[ai] + i * p_attrib_stride], color8, sizeof(color8));
				}
			} break;

			case ARRAY_TEX_UV:
			case ARRAY_TEX_UV2: {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY && p_arrays[ai].get_type() != Variant::PACKED_VECTOR2_ARRAY, ERR_INVALID_PARAMETER);
				const PackedVector2Array array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				const Vector2 *src = array.ptr();
				if (!compressed) {
					for (int i = 0; i < p_vertex_array_len; i++) {
						const float uv[2] = { float(src[i].x), float(src[i].y) };
						memcpy(&aw[p_offsets[ai] + i * p_attrib_stride], uv, sizeof(uv));
					}
					break;
				}
				const bool scaled = !uv_scale_is_zero(r_uv_scale);
				const float su = ai == ARRAY_TEX_UV ? float(r_uv_scale.x) : float(r_uv_scale.z);
				const float sv = ai == ARRAY_TEX_UV ? float(r_uv_scale.y) : float(r_uv_scale.w);
				for (int i = 0; i < p_vertex_array_len; i++) {
					write_u16x2(&aw[p_offsets[ai] + i * p_attrib_stride], compress_uv_component(float(src[i].x), su, scaled), compress_uv_component(float(src[i].y), sv, scaled));
				}
			} break;

			case ARRAY_CUSTOM0:
			case ARRAY_CUSTOM1:
			case ARRAY_CUSTOM2:
			case ARRAY_CUSTOM3: {
				const uint32_t type = uint32_t((p_format >> (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * (ai - ARRAY_CUSTOM0))) & ARRAY_FORMAT_CUSTOM_MASK);
				if (type <= ARRAY_CUSTOM_RGBA_HALF) {
					ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_BYTE_ARRAY, ERR_INVALID_PARAMETER);
					const PackedByteArray array = p_arrays[ai];
					const int s = type == ARRAY_CUSTOM_RGBA_HALF ? 8 : 4;
					if (s == 8) {
						ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 8, ERR_INVALID_PARAMETER);
					} else {
						ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
					}
					const uint8_t *src = array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						memcpy(&aw[p_offsets[ai] + i * p_attrib_stride], &src[i * s], s);
					}
				} else {
					ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
					const PackedFloat32Array array = p_arrays[ai];
					const int s = int(type) - ARRAY_CUSTOM_R_FLOAT + 1;
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * s, ERR_INVALID_PARAMETER);
					const float *src = array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						memcpy(&aw[p_offsets[ai] + i * p_attrib_stride], &src[i * s], sizeof(float) * s);
					}
				}
			} break;

			case ARRAY_BONES:
			case ARRAY_WEIGHTS: {
				const uint32_t bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
				if (ai == ARRAY_BONES) {
					ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY && p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
					const PackedInt32Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
					const int32_t *src = array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						uint16_t data[8];
						for (uint32_t j = 0; j < bone_count; j++) {
							data[j] = uint16_t(src[i * bone_count + j]);
							max_bone = MAX(max_bone, int(data[j]));
						}
						memcpy(&sw[p_offsets[ai] + i * p_skin_stride], data, 2 * bone_count);
					}
					break;
				}
				const Variant::Type type = p_arrays[ai].get_type();
				ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY, ERR_INVALID_PARAMETER);
				// Double-precision weights quantise in double precision.
				if (type == Variant::PACKED_FLOAT32_ARRAY) {
					const PackedFloat32Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
					pack_weights(array.ptr(), bone_count, p_vertex_array_len, &sw[p_offsets[ai]], p_skin_stride);
				} else {
					const PackedFloat64Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
					pack_weights(array.ptr(), bone_count, p_vertex_array_len, &sw[p_offsets[ai]], p_skin_stride);
				}
			} break;

			case ARRAY_INDEX: {
				ERR_FAIL_NULL_V(iw, ERR_INVALID_DATA);
				ERR_FAIL_COND_V(p_index_array_len <= 0, ERR_INVALID_DATA);
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY, ERR_INVALID_PARAMETER);
				const PackedInt32Array indices = p_arrays[ai];
				ERR_FAIL_COND_V(indices.is_empty(), ERR_INVALID_PARAMETER);
				ERR_FAIL_COND_V(indices.size() != p_index_array_len, ERR_INVALID_PARAMETER);
				const int32_t *src = indices.ptr();
				if (index_element_size(p_vertex_array_len) == 2) {
					for (int i = 0; i < p_index_array_len; i++) {
						const uint16_t v = uint16_t(src[i]);
						memcpy(&iw[i * 2], &v, 2);
					}
				} else {
					memcpy(iw, src, sizeof(int32_t) * size_t(p_index_array_len));
				}
			} break;

			default:
				break;
		}
	}

	if (p_format & ARRAY_FORMAT_BONES) {
		const int total_bones = max_bone + 1;
		const bool first = r_bone_aabb.is_empty();
		r_bone_aabb.resize(total_bones);
		int used = 0;
		if (first) {
			AABB *bw = r_bone_aabb.ptrw();
			for (int i = 0; i < total_bones; i++) {
				bw[i] = AABB(Vector3(), Vector3(-1, -1, -1));
			}
		}

		const PackedVector3Array vertices = p_arrays[ARRAY_VERTEX];
		const PackedInt32Array bones = p_arrays[ARRAY_BONES];
		const PackedFloat32Array weights = p_arrays[ARRAY_WEIGHTS];
		const int bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
		if (!vertices.is_empty() && bones.size() == vertices.size() * bone_count && weights.size() == bones.size()) {
			AABB *bptr = r_bone_aabb.ptrw();
			for (int i = 0; i < vertices.size(); i++) {
				const Vector3 &v = vertices[i];
				for (int j = 0; j < bone_count; j++) {
					const int idx = bones[i * bone_count + j];
					const float w = weights[i * bone_count + j];
					if (w == 0) {
						continue;
					}
					ERR_FAIL_INDEX_V(idx, total_bones, ERR_INVALID_DATA);
					if (bptr[idx].size.x < 0) {
						bptr[idx] = AABB(v, min_extent_3d);
						used++;
					} else {
						bptr[idx].expand_to(v);
					}
				}
			}
		}
		if (first && used == 0) {
			r_bone_aabb.clear();
		}
	}

	return OK;
}

// --- Surface from arrays ---

Error RenderingServer::mesh_create_surface_data_from_arrays(SurfaceData *r_surface_data, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, BitField<ArrayFormat> p_compress_format) {
	ERR_FAIL_INDEX_V(p_primitive, RenderingServer::PRIMITIVE_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_arrays.size() != RenderingServer::ARRAY_MAX, ERR_INVALID_PARAMETER);

	uint64_t format = 0;
	int array_len = 0;
	int index_array_len = 0;

	for (int i = 0; i < p_arrays.size(); i++) {
		if (p_arrays[i].get_type() == Variant::NIL) {
			continue;
		}
		format |= (1ULL << i);

		if (i == ARRAY_VERTEX) {
			switch (p_arrays[i].get_type()) {
				case Variant::PACKED_VECTOR2_ARRAY: {
					const PackedVector2Array v2 = p_arrays[i];
					array_len = v2.size();
					format |= ARRAY_FLAG_USE_2D_VERTICES;
				} break;
				case Variant::PACKED_VECTOR3_ARRAY: {
					ERR_FAIL_COND_V(p_compress_format.has_flag(ARRAY_FLAG_USE_2D_VERTICES), ERR_INVALID_PARAMETER);
					const PackedVector3Array v3 = p_arrays[i];
					array_len = v3.size();
				} break;
				default: {
					ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Vertex array must be a PackedVector2Array or PackedVector3Array.");
				} break;
			}
			ERR_FAIL_COND_V(array_len == 0, ERR_INVALID_DATA);
		} else if (i == ARRAY_NORMAL) {
			if (p_arrays[ARRAY_TANGENT].get_type() == Variant::NIL) {
				// Normals always come with tangents, made up when not given.
				format |= (1ULL << ARRAY_TANGENT);
			}
		} else if (i == ARRAY_BONES) {
			switch (p_arrays[i].get_type()) {
				case Variant::PACKED_INT32_ARRAY: {
					const PackedVector3Array vertices = p_arrays[ARRAY_VERTEX];
					const PackedInt32Array bones = p_arrays[i];
					if (bones.size() / 8 == vertices.size()) {
						format |= ARRAY_FLAG_USE_8_BONE_WEIGHTS;
					}
				} break;
				default: {
					ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Bones array must be a PackedInt32Array.");
				} break;
			}
		} else if (i == ARRAY_INDEX) {
			const PackedInt32Array indices = p_arrays[i];
			index_array_len = indices.size();
		}
	}

	for (int i = 0; i < p_blend_shapes.size(); i++) {
		const Array arr = p_blend_shapes[i];
		uint64_t bsformat = 0;
		for (int j = 0; j < arr.size() && j <= ARRAY_TANGENT; j++) {
			if (arr[j].get_type() != Variant::NIL) {
				bsformat |= (1ULL << j);
			}
		}
		if (bsformat & ARRAY_FORMAT_NORMAL) {
			bsformat |= ARRAY_FORMAT_TANGENT;
		}
		ERR_FAIL_COND_V_MSG(bsformat != (format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK), ERR_INVALID_PARAMETER, "Blend shape format must match the main array format for Vertex, Normal and Tangent arrays.");
	}

	const uint64_t version_field = uint64_t(ARRAY_FLAG_FORMAT_VERSION_MASK) << ARRAY_FLAG_FORMAT_VERSION_SHIFT;
	uint64_t mask = (1ULL << ARRAY_MAX) - 1;
	format |= (~mask) & p_compress_format;
	format = (format & ~version_field) | ARRAY_FLAG_FORMAT_CURRENT_VERSION;

	uint32_t offsets[ARRAY_MAX];
	uint32_t vertex_element_size;
	uint32_t normal_element_size;
	uint32_t attrib_element_size;
	uint32_t skin_element_size;
	mesh_surface_make_offsets_from_format(format, array_len, index_array_len, offsets, vertex_element_size, normal_element_size, attrib_element_size, skin_element_size);

	if (!(format & (ARRAY_FORMAT_VERTEX | ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY))) {
		ERR_PRINT("Mesh created without vertex array. This mesh will not be visible with the default shader. If using an empty vertex array is intentional, create the mesh with the ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY flag to silence this error.");
		format |= ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY;
	}

	if ((format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) && (format & (RenderingServer::ARRAY_FORMAT_NORMAL | RenderingServer::ARRAY_FORMAT_TANGENT))) {
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_VERTEX), ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using normals or tangents without vertex array.");
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_NORMAL), ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without normal array.");
	}

	Vector<uint8_t> vertex_array;
	vertex_array.resize((vertex_element_size + normal_element_size) * array_len);
	Vector<uint8_t> attrib_array;
	attrib_array.resize(attrib_element_size * array_len);
	Vector<uint8_t> skin_array;
	skin_array.resize(skin_element_size * array_len);
	Vector<uint8_t> index_array;
	index_array.resize(index_array_len * offsets[ARRAY_INDEX]);
	// Unset bytes (the normal block of compressed 2D surfaces) read as zero.
	if (!vertex_array.is_empty()) {
		memset(vertex_array.ptrw(), 0, vertex_array.size());
	}

	AABB aabb;
	Vector<AABB> bone_aabb;
	Vector4 uv_scale;

	// Blend shapes keep the uncompressed 3D layout of the blend-shape format,
	// whatever the surface's own flags, so each block has its own offsets.
	const uint64_t bs_format = format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK;
	uint32_t bs_offsets[ARRAY_MAX];
	uint32_t bs_vertex_size;
	uint32_t bs_normal_size;
	uint32_t bs_attrib_size;
	uint32_t bs_skin_size;
	mesh_surface_make_offsets_from_format(bs_format, array_len, 0, bs_offsets, bs_vertex_size, bs_normal_size, bs_attrib_size, bs_skin_size);
	const int bs_block = int((bs_vertex_size + bs_normal_size) * array_len);

	Vector<uint8_t> blend_shape_data;
	AABB shapes_aabb;
	bool has_shapes_aabb = false;
	auto pack_blend_shapes = [&]() -> Error {
		blend_shape_data.resize(bs_block * p_blend_shapes.size());
		for (int i = 0; i < p_blend_shapes.size(); i++) {
			// Every slot readable: shapes may list only their first entries.
			Array shape = p_blend_shapes[i];
			shape = shape.duplicate();
			shape.resize(ARRAY_MAX);
			Vector<uint8_t> vertex_array_shape;
			vertex_array_shape.resize(bs_block);
			Vector<uint8_t> noattrib;
			Vector<uint8_t> noindex;
			AABB bs_aabb;
			Vector4 bs_uv_scale;
			const Error err2 = _surface_set_data(shape, bs_format, bs_offsets, bs_vertex_size, bs_normal_size, 0, 0, vertex_array_shape, noattrib, noattrib, array_len, noindex, 0, bs_aabb, bone_aabb, bs_uv_scale);
			if (has_shapes_aabb) {
				shapes_aabb.merge_with(bs_aabb);
			} else {
				shapes_aabb = bs_aabb;
				has_shapes_aabb = true;
			}
			ERR_FAIL_COND_V_MSG(err2 != OK, ERR_INVALID_DATA, "Invalid blend shape array format for surface.");
			if (bs_block > 0) {
				memcpy(blend_shape_data.ptrw() + i * bs_block, vertex_array_shape.ptr(), bs_block);
			}
		}
		return OK;
	};

	// Compressed 3D positions are quantised in the stored box, so the shapes
	// are packed first and their extent bounds the positions.
	const bool shapes_first = (format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) && !(format & ARRAY_FLAG_USE_2D_VERTICES) && !p_blend_shapes.is_empty();
	if (shapes_first) {
		const Error err2 = pack_blend_shapes();
		if (err2 != OK) {
			return err2;
		}
	}

	const Error err = _surface_set_data(p_arrays, format, offsets, vertex_element_size, normal_element_size, attrib_element_size, skin_element_size, vertex_array, attrib_array, skin_array, array_len, index_array, index_array_len, aabb, bone_aabb, uv_scale, shapes_first ? &shapes_aabb : nullptr);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Invalid array format for surface.");

	if (!shapes_first) {
		const Error err2 = pack_blend_shapes();
		if (err2 != OK) {
			return err2;
		}
		if (has_shapes_aabb) {
			aabb.merge_with(shapes_aabb);
		}
	}

	Vector<SurfaceData::LOD> lods;
	if (index_array_len) {
		LocalVector<Variant> keys = p_lods.collect_keys();
		// Keys of different types sort by type first (so an int key precedes
		// every float key), then by value; stored meshes rely on this order.
		SortArray<Variant, LodKeyLess> sorter;
		sorter.sort(keys.ptr(), keys.size());
		for (uint32_t i = 0; i < keys.size(); i++) {
			const float distance = keys[i];
			ERR_CONTINUE(distance <= 0.0);
			const PackedInt32Array indices = p_lods[keys[i]];
			ERR_CONTINUE(indices.is_empty());
			const uint32_t index_count = indices.size();
			ERR_CONTINUE(index_count >= (uint32_t)index_array_len);

			SurfaceData::LOD lod;
			lod.edge_length = distance;
			const int32_t *src = indices.ptr();
			if (array_len <= 65536) {
				lod.index_data.resize(index_count * 2);
				uint8_t *w = lod.index_data.ptrw();
				for (uint32_t j = 0; j < index_count; j++) {
					const uint16_t v = uint16_t(src[j]);
					memcpy(&w[j * 2], &v, 2);
				}
			} else {
				lod.index_data.resize(index_count * 4);
				memcpy(lod.index_data.ptrw(), src, index_count * 4);
			}
			lods.push_back(lod);
		}
	}

	SurfaceData &surface_data = *r_surface_data;
	surface_data.format = format;
	surface_data.primitive = p_primitive;
	surface_data.aabb = aabb;
	surface_data.vertex_data = vertex_array;
	surface_data.attribute_data = attrib_array;
	surface_data.skin_data = skin_array;
	surface_data.vertex_count = array_len;
	surface_data.index_data = index_array;
	surface_data.index_count = index_array_len;
	surface_data.blend_shape_data = blend_shape_data;
	surface_data.bone_aabbs = bone_aabb;
	surface_data.lods = lods;
	surface_data.uv_scale = uv_scale;

	return OK;
}

void RenderingServer::mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, BitField<ArrayFormat> p_compress_format) {
	SurfaceData sd;
	const Error err = mesh_create_surface_data_from_arrays(&sd, p_primitive, p_arrays, p_blend_shapes, p_lods, p_compress_format);
	if (err != OK) {
		return;
	}
	if (surface_data_validate(sd) != OK) {
		return;
	}
	mesh_add_surface(p_mesh, sd);
}

// --- Validation ---

namespace {

// True when every index of the stream is below p_vertex_count.
bool indices_below(const Vector<uint8_t> &p_data, uint32_t p_element_size, uint32_t p_vertex_count) {
	const uint8_t *r = p_data.ptr();
	const int64_t count = p_data.size() / p_element_size;
	for (int64_t i = 0; i < count; i++) {
		uint32_t v = 0;
		if (p_element_size == 2) {
			uint16_t h;
			memcpy(&h, r + i * 2, 2);
			v = h;
		} else {
			memcpy(&v, r + i * 4, 4);
		}
		if (v >= p_vertex_count) {
			return false;
		}
	}
	return true;
}

} // namespace

Error RenderingServer::surface_data_validate(const SurfaceData &p_surface) const {
	ERR_FAIL_INDEX_V(int(p_surface.primitive), int(PRIMITIVE_MAX), ERR_INVALID_DATA);
	const uint64_t format = p_surface.format;
	ERR_FAIL_COND_V_MSG(((format >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) & ARRAY_FLAG_FORMAT_VERSION_MASK) != 1, ERR_INVALID_DATA, "Surface is not in the current format version.");
	ERR_FAIL_COND_V_MSG(p_surface.vertex_count > (1u << 30), ERR_INVALID_DATA, "Surface vertex count is out of range.");

	ERR_FAIL_COND_V_MSG((format & ARRAY_FORMAT_VERTEX) && p_surface.vertex_count == 0, ERR_INVALID_DATA, "Surface declares a vertex array but has no vertices.");
	const int vc = int(p_surface.vertex_count);
	const FormatLayout layout = format_strides(*this, format, vc);
	const uint32_t vs = layout.size[0], ns = layout.size[1], as = layout.size[2], ss = layout.size[3];
	ERR_FAIL_COND_V_MSG(int64_t(p_surface.vertex_data.size()) != int64_t(vs + ns) * vc, ERR_INVALID_DATA, "Vertex stream size does not match the format and vertex count.");
	ERR_FAIL_COND_V_MSG(int64_t(p_surface.attribute_data.size()) != int64_t(as) * vc, ERR_INVALID_DATA, "Attribute stream size does not match the format and vertex count.");
	ERR_FAIL_COND_V_MSG(int64_t(p_surface.skin_data.size()) != int64_t(ss) * vc, ERR_INVALID_DATA, "Skin stream size does not match the format and vertex count.");

	const uint32_t index_size = mesh_surface_get_format_index_stride(format, vc);
	if (p_surface.index_count > 0) {
		ERR_FAIL_COND_V_MSG(index_size == 0, ERR_INVALID_DATA, "Surface has indices but no index array in its format.");
	}
	ERR_FAIL_COND_V_MSG(int64_t(p_surface.index_data.size()) != int64_t(p_surface.index_count) * index_size, ERR_INVALID_DATA, "Index stream size does not match the index count.");

	const uint64_t bs_format = format & ARRAY_FORMAT_BLEND_SHAPE_MASK;
	const int64_t bs_block = int64_t(mesh_surface_get_format_vertex_stride(bs_format, vc) + mesh_surface_get_format_normal_tangent_stride(bs_format, vc)) * vc;
	if (bs_block == 0) {
		ERR_FAIL_COND_V_MSG(!p_surface.blend_shape_data.is_empty(), ERR_INVALID_DATA, "Blend shape data given for a surface without vertices.");
	} else {
		ERR_FAIL_COND_V_MSG(p_surface.blend_shape_data.size() % bs_block != 0, ERR_INVALID_DATA, "Blend shape data size is not a whole number of shapes.");
	}

	// Surfaces declared without vertices draw vertices a shader makes up, so
	// their indices are not bounded by the stored vertex count.
	const bool bounded = !(vc == 0 && (format & ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY));
	if (bounded && index_size) {
		ERR_FAIL_COND_V_MSG(!indices_below(p_surface.index_data, index_size, p_surface.vertex_count), ERR_INVALID_DATA, "Surface index is not below the vertex count.");
	}
	const uint32_t lod_size = p_surface.vertex_count <= 65536 ? 2 : 4;
	for (int i = 0; i < p_surface.lods.size(); i++) {
		const SurfaceData::LOD &lod = p_surface.lods[i];
		ERR_FAIL_COND_V_MSG(lod.index_data.size() % lod_size != 0, ERR_INVALID_DATA, "LOD index stream size is not a whole number of indices.");
		if (bounded) {
			ERR_FAIL_COND_V_MSG(!indices_below(lod.index_data, lod_size, p_surface.vertex_count), ERR_INVALID_DATA, "LOD index is not below the vertex count.");
		}
	}
	return OK;
}
