// The upgrade of surfaces stored in the old interleaved layout, and the
// dictionary form of surfaces that scripts pass.

#include "servers/rendering/rendering_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

#include <cstring>

namespace {

// One stream or blend-shape block from the interleaved layout (position,
// normal, tangent per vertex, p_old_stride apart) to positions first, then
// normal/tangent elements. Bytes the old layout does not fill stay zero.
Vector<uint8_t> convert_interleaved(uint64_t p_format, const Vector<uint8_t> &p_src, uint32_t p_vertex_count, uint64_t p_old_stride, uint32_t p_position_size, uint32_t p_normal_size, uint32_t p_normal_tangent_stride) {
	Vector<uint8_t> out;
	out.resize(p_src.size());
	if (out.is_empty()) {
		return out;
	}
	uint8_t *w = out.ptrw();
	memset(w, 0, out.size());
	const uint8_t *r = p_src.ptr();
	const uint64_t block = uint64_t(p_vertex_count) * p_position_size;
	for (uint32_t j = 0; j < p_vertex_count; j++) {
		const uint64_t src = j * p_old_stride;
		if (p_format & RenderingServer::ARRAY_FORMAT_VERTEX) {
			memcpy(w + uint64_t(j) * p_position_size, r + src, p_position_size);
		}
		if (p_format & RenderingServer::ARRAY_FORMAT_NORMAL) {
			memcpy(w + block + uint64_t(j) * p_normal_tangent_stride, r + src + p_position_size, 4);
		}
		if (p_format & RenderingServer::ARRAY_FORMAT_TANGENT) {
			memcpy(w + block + p_normal_size + uint64_t(j) * p_normal_tangent_stride, r + src + p_position_size + p_normal_size, 4);
		}
	}
	return out;
}

} // namespace

void RenderingServer::fix_surface_compatibility(SurfaceData &p_surface, const String &p_path) {
	(void)p_path;
	// The version field in place, comparable with the version constants.
	const uint64_t surface_version = p_surface.format & (uint64_t(ARRAY_FLAG_FORMAT_VERSION_MASK) << ARRAY_FLAG_FORMAT_VERSION_SHIFT);
	ERR_FAIL_COND_MSG(surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION, "Cannot convert surface with version provided (" + itos(int64_t(surface_version >> ARRAY_FLAG_FORMAT_VERSION_SHIFT)) + ") to current version (" + itos(int64_t(ARRAY_FLAG_FORMAT_CURRENT_VERSION >> ARRAY_FLAG_FORMAT_VERSION_SHIFT)) + ")");

	if (surface_version == ARRAY_FLAG_FORMAT_VERSION_1 && !p_surface.vertex_data.is_empty() && p_surface.vertex_count != 0) {
		const uint64_t format = p_surface.format;
		const uint32_t position_size = (format & ARRAY_FORMAT_VERTEX) ? ((format & ARRAY_FLAG_USE_2D_VERTICES) ? 8 : 12) : 0;
		const uint32_t normal_size = (format & ARRAY_FORMAT_NORMAL) ? 4 : 0;
		const uint32_t tangent_size = (format & ARRAY_FORMAT_TANGENT) ? 4 : 0;
		const uint32_t element_size = position_size + normal_size + tangent_size;
		const uint64_t old_stride = uint64_t(p_surface.vertex_data.size()) / p_surface.vertex_count;

		// Every check comes before any change, so a refused record stays as
		// it was and a later upgrade does not convert it twice.
		ERR_FAIL_COND_MSG(old_stride < element_size, "Surface vertex stream is too short for its vertex count and format; not converted.");
		const int64_t divisor = int64_t(element_size) * p_surface.vertex_count;
		if (!p_surface.blend_shape_data.is_empty()) {
			ERR_FAIL_COND_MSG(divisor == 0, "Surface has blend shape data but no vertex, normal or tangent array; not converted.");
			ERR_FAIL_COND((p_surface.blend_shape_data.size() % divisor) != 0);
			ERR_FAIL_COND_MSG(old_stride != uint64_t(element_size), "Surface vertex stride does not match its blend shape data; not converted.");
		}

		const Vector<uint8_t> new_vertex_data = convert_interleaved(format, p_surface.vertex_data, p_surface.vertex_count, old_stride, position_size, normal_size, normal_size + tangent_size);
		Vector<uint8_t> new_blend_shape_data;
		if (!p_surface.blend_shape_data.is_empty()) {
			const int64_t shapes = p_surface.blend_shape_data.size() / divisor;
			new_blend_shape_data.resize(p_surface.blend_shape_data.size());
			for (int64_t i = 0; i < shapes; i++) {
				const Vector<uint8_t> block = p_surface.blend_shape_data.slice(i * divisor, (i + 1) * divisor);
				const Vector<uint8_t> converted = convert_interleaved(format, block, p_surface.vertex_count, element_size, position_size, normal_size, normal_size + tangent_size);
				memcpy(new_blend_shape_data.ptrw() + i * divisor, converted.ptr(), size_t(divisor));
			}
			p_surface.blend_shape_data = new_blend_shape_data;
		}
		p_surface.vertex_data = new_vertex_data;
	}

	const uint64_t version_field = uint64_t(ARRAY_FLAG_FORMAT_VERSION_MASK) << ARRAY_FLAG_FORMAT_VERSION_SHIFT;
	p_surface.format = (p_surface.format & ~version_field) | ARRAY_FLAG_FORMAT_CURRENT_VERSION;
}

namespace {

RenderingServer::SurfaceData _dict_to_surf(const Dictionary &p_dictionary) {
	ERR_FAIL_COND_V(!p_dictionary.has("primitive"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("format"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("vertex_data"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("vertex_count"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("aabb"), RenderingServer::SurfaceData());

	RenderingServer::SurfaceData sd;
	sd.primitive = RenderingServer::PrimitiveType(int32_t(p_dictionary["primitive"]));
	sd.format = uint64_t(int64_t(p_dictionary["format"]));
	sd.vertex_data = p_dictionary["vertex_data"];
	if (p_dictionary.has("attribute_data")) {
		sd.attribute_data = p_dictionary["attribute_data"];
	}
	if (p_dictionary.has("skin_data")) {
		sd.skin_data = p_dictionary["skin_data"];
	}
	sd.vertex_count = uint32_t(int64_t(p_dictionary["vertex_count"]));
	if (p_dictionary.has("index_data")) {
		sd.index_data = p_dictionary["index_data"];
		ERR_FAIL_COND_V(!p_dictionary.has("index_count"), RenderingServer::SurfaceData());
		sd.index_count = uint32_t(int64_t(p_dictionary["index_count"]));
	}
	sd.aabb = p_dictionary["aabb"];
	if (p_dictionary.has("uv_scale")) {
		sd.uv_scale = p_dictionary["uv_scale"];
	}
	if (p_dictionary.has("lods")) {
		const Array lods = p_dictionary["lods"];
		for (int i = 0; i < lods.size(); i++) {
			const Dictionary lod = lods[i];
			ERR_CONTINUE(!lod.has("edge_length"));
			ERR_CONTINUE(!lod.has("index_data"));
			RenderingServer::SurfaceData::LOD l;
			l.edge_length = lod["edge_length"];
			l.index_data = lod["index_data"];
			sd.lods.push_back(l);
		}
	}
	if (p_dictionary.has("bone_aabbs")) {
		const Array aabbs = p_dictionary["bone_aabbs"];
		for (int i = 0; i < aabbs.size(); i++) {
			sd.bone_aabbs.push_back(aabbs[i]);
		}
	}
	if (p_dictionary.has("blend_shape_data")) {
		sd.blend_shape_data = p_dictionary["blend_shape_data"];
	}
	if (p_dictionary.has("material")) {
		sd.material = p_dictionary["material"];
	}
	return sd;
}

} // namespace

Dictionary RenderingServer::_mesh_get_surface_bind(RID p_mesh, int p_surface) {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	Dictionary d;
	d["primitive"] = int64_t(sd.primitive);
	d["format"] = int64_t(sd.format);
	d["vertex_data"] = sd.vertex_data;
	if (!sd.attribute_data.is_empty()) {
		d["attribute_data"] = sd.attribute_data;
	}
	if (!sd.skin_data.is_empty()) {
		d["skin_data"] = sd.skin_data;
	}
	d["vertex_count"] = int64_t(sd.vertex_count);
	if (sd.index_count) {
		d["index_data"] = sd.index_data;
		d["index_count"] = int64_t(sd.index_count);
	}
	d["aabb"] = sd.aabb;
	d["uv_scale"] = sd.uv_scale;
	if (!sd.lods.is_empty()) {
		Array lods;
		for (int i = 0; i < sd.lods.size(); i++) {
			Dictionary ld;
			ld["edge_length"] = sd.lods[i].edge_length;
			ld["index_data"] = sd.lods[i].index_data;
			lods.push_back(ld);
		}
		d["lods"] = lods;
	}
	if (!sd.bone_aabbs.is_empty()) {
		Array aabbs;
		for (int i = 0; i < sd.bone_aabbs.size(); i++) {
			aabbs.push_back(sd.bone_aabbs[i]);
		}
		d["bone_aabbs"] = aabbs;
	}
	if (!sd.blend_shape_data.is_empty()) {
		d["blend_shape_data"] = sd.blend_shape_data;
	}
	if (sd.material.is_valid()) {
		d["material"] = sd.material;
	}
	return d;
}

void RenderingServer::_mesh_add_surface_bind(RID p_mesh, const Dictionary &p_surface) {
	SurfaceData sd = _dict_to_surf(p_surface);
	// Script records reach the renderer only once they are consistent.
	if (((sd.format >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) & ARRAY_FLAG_FORMAT_VERSION_MASK) != 1) {
		fix_surface_compatibility(sd);
	}
	if (surface_data_validate(sd) != OK) {
		return;
	}
	mesh_add_surface(p_mesh, sd);
}

RID RenderingServer::_mesh_create_from_surfaces_bind(const Array &p_surfaces, int p_blend_shape_count) {
	Vector<SurfaceData> surfaces;
	for (int i = 0; i < p_surfaces.size(); i++) {
		surfaces.push_back(_dict_to_surf(p_surfaces[i]));
	}
	return mesh_create_from_surfaces(surfaces, p_blend_shape_count);
}
