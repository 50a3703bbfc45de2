#include "servers/rendering/rendering_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"

Array RenderingServer::_global_shader_parameter_get_list() const {
	const Vector<StringName> names = global_shader_parameter_get_list();
	Array result;
	result.set_typed(Variant::STRING_NAME, StringName(), Variant());
	result.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		result[i] = names[i];
	}
	return result;
}

namespace {

// One dictionary per property, in an array typed as Dictionary.
Array property_list_to_dictionaries(const List<PropertyInfo> &p_list) {
	Array result;
	result.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const List<PropertyInfo>::Element *e = p_list.front(); e; e = e->next()) {
		result.push_back(e->get().to_dictionary());
	}
	return result;
}

PackedInt64Array object_ids_to_int64_array(const Vector<ObjectID> &p_ids) {
	PackedInt64Array result;
	result.resize(p_ids.size());
	for (int i = 0; i < p_ids.size(); i++) {
		result.write[i] = int64_t(uint64_t(p_ids[i]));
	}
	return result;
}

} // namespace

Array RenderingServer::_get_shader_parameter_list_bind(RID p_shader) const {
	List<PropertyInfo> params;
	get_shader_parameter_list(p_shader, &params);
	return property_list_to_dictionaries(params);
}

Array RenderingServer::_instance_geometry_get_shader_parameter_list_bind(RID p_instance) const {
	List<PropertyInfo> params;
	instance_geometry_get_shader_parameter_list(p_instance, &params);
	return property_list_to_dictionaries(params);
}

Array RenderingServer::_canvas_item_get_instance_shader_parameter_list_bind(RID p_item) const {
	List<PropertyInfo> params;
	canvas_item_get_instance_shader_parameter_list(p_item, &params);
	return property_list_to_dictionaries(params);
}

PackedInt64Array RenderingServer::_instances_cull_aabb_bind(const AABB &p_aabb, RID p_scenario) const {
	return object_ids_to_int64_array(instances_cull_aabb(p_aabb, p_scenario));
}

PackedInt64Array RenderingServer::_instances_cull_ray_bind(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) const {
	return object_ids_to_int64_array(instances_cull_ray(p_from, p_to, p_scenario));
}

PackedInt64Array RenderingServer::_instances_cull_convex_bind(const Array &p_convex, RID p_scenario) const {
	Vector<Plane> planes;
	for (int i = 0; i < p_convex.size(); i++) {
		const Variant v = p_convex[i];
		ERR_FAIL_COND_V(v.get_type() != Variant::PLANE, PackedInt64Array());
		planes.push_back(v);
	}
	return object_ids_to_int64_array(instances_cull_convex(planes, p_scenario));
}

Vector<Ref<Image>> RenderingServer::_images_from_array(const Array &p_images) {
	Vector<Ref<Image>> images;
	images.resize(p_images.size());
	for (int i = 0; i < p_images.size(); i++) {
		Image *image = Object::cast_to<Image>(p_images[i].get_validated_object());
		if (image != nullptr) {
			images.write[i] = Ref<Image>(image);
		}
	}
	return images;
}

RID RenderingServer::_texture_2d_layered_create_bind(const Array &p_layers, TextureLayeredType p_layered_type) {
	return texture_2d_layered_create(_images_from_array(p_layers), p_layered_type);
}

RID RenderingServer::_texture_3d_create_bind(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Array &p_data) {
	return texture_3d_create(p_format, p_width, p_height, p_depth, p_mipmaps, _images_from_array(p_data));
}

void RenderingServer::_texture_3d_update_bind(RID p_texture, const Array &p_data) {
	texture_3d_update(p_texture, _images_from_array(p_data));
}

Array RenderingServer::_texture_3d_get_bind(RID p_texture) const {
	const Vector<Ref<Image>> images = texture_3d_get(p_texture);
	Array result;
	result.resize(images.size());
	for (int i = 0; i < images.size(); i++) {
		result[i] = Variant(images[i].ptr());
	}
	return result;
}

Array RenderingServer::_texture_list_usage_bind() {
	Array result;
	List<TextureInfo> infos;
	texture_list_usage(&infos);
	for (const List<TextureInfo>::Element *it = infos.front(); it; it = it->next()) {
		const TextureInfo &info = it->get();
		Dictionary entry;
		entry["texture"] = info.texture;
		entry["width"] = int64_t(info.width);
		entry["height"] = int64_t(info.height);
		entry["depth"] = int64_t(info.depth);
		entry["format"] = int64_t(info.format);
		entry["bytes"] = info.bytes;
		entry["path"] = info.path;
		result.push_back(entry);
	}
	return result;
}

void RenderingServer::_particles_set_trail_bind_poses_bind(RID p_particles, const Array &p_bind_poses) {
	Vector<Transform3D> poses;
	poses.resize(p_bind_poses.size());
	for (int i = 0; i < p_bind_poses.size(); i++) {
		poses.write[i] = p_bind_poses[i];
	}
	particles_set_trail_bind_poses(p_particles, poses);
}

void RenderingServer::free_internal_rids() {
	for (const RID &rid : { test_texture, white_texture, test_material }) {
		if (rid.is_valid()) {
			free(rid);
		}
	}
}

namespace {

void bind_enum(const StringName &p_class, const char *p_enum, std::initializer_list<const char *> p_names) {
	int64_t value = 0;
	for (const char *name : p_names) {
		ClassDB::bind_integer_constant(p_class, p_enum, name, value++);
	}
}

} // namespace

#define RS_BIND(m_name, ...) ClassDB::bind_method(D_METHOD(#m_name __VA_OPT__(, ) __VA_ARGS__), &RenderingServer::m_name)

void RenderingServer::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_integer_constant(cls, StringName(), "NO_INDEX_ARRAY", NO_INDEX_ARRAY);
	ClassDB::bind_integer_constant(cls, StringName(), "ARRAY_WEIGHTS_SIZE", ARRAY_WEIGHTS_SIZE);
	ClassDB::bind_integer_constant(cls, StringName(), "CANVAS_ITEM_Z_MIN", CANVAS_ITEM_Z_MIN);
	ClassDB::bind_integer_constant(cls, StringName(), "CANVAS_ITEM_Z_MAX", CANVAS_ITEM_Z_MAX);
	ClassDB::bind_integer_constant(cls, StringName(), "CANVAS_LAYER_MIN", CANVAS_LAYER_MIN);
	ClassDB::bind_integer_constant(cls, StringName(), "CANVAS_LAYER_MAX", CANVAS_LAYER_MAX);
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_GLOW_LEVELS", MAX_GLOW_LEVELS);
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_CURSORS", MAX_CURSORS);
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_2D_DIRECTIONAL_LIGHTS", MAX_2D_DIRECTIONAL_LIGHTS);
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_MESH_SURFACES", MAX_MESH_SURFACES);

	RS_BIND(texture_2d_create, "image");
	ClassDB::bind_method(D_METHOD("texture_2d_layered_create", "layers", "layered_type"), &RenderingServer::_texture_2d_layered_create_bind);
	ClassDB::bind_method(D_METHOD("texture_3d_create", "format", "width", "height", "depth", "mipmaps", "data"), &RenderingServer::_texture_3d_create_bind);
	RS_BIND(texture_proxy_create, "base");
	ClassDB::bind_method(D_METHOD("texture_create_from_native_handle", "type", "format", "native_handle", "width", "height", "depth", "layers", "layered_type"), &RenderingServer::texture_create_from_native_handle, 1, int64_t(TEXTURE_LAYERED_2D_ARRAY));
	RS_BIND(texture_2d_update, "texture", "image", "layer");
	ClassDB::bind_method(D_METHOD("texture_3d_update", "texture", "data"), &RenderingServer::_texture_3d_update_bind);
	RS_BIND(texture_proxy_update, "texture", "proxy_to");
	RS_BIND(texture_2d_placeholder_create);
	RS_BIND(texture_2d_layered_placeholder_create, "layered_type");
	RS_BIND(texture_3d_placeholder_create);
	RS_BIND(texture_2d_get, "texture");
	RS_BIND(texture_2d_layer_get, "texture", "layer");
	ClassDB::bind_method(D_METHOD("texture_3d_get", "texture"), &RenderingServer::_texture_3d_get_bind);
	RS_BIND(texture_replace, "texture", "by_texture");
	RS_BIND(texture_set_size_override, "texture", "width", "height");
	RS_BIND(texture_set_path, "texture", "path");
	RS_BIND(texture_get_path, "texture");
	RS_BIND(texture_get_format, "texture");
	RS_BIND(texture_set_force_redraw_if_visible, "texture", "enable");
	ClassDB::bind_method(D_METHOD("texture_rd_create", "rd_texture", "layer_type"), &RenderingServer::texture_rd_create, int64_t(TEXTURE_LAYERED_2D_ARRAY));
	ClassDB::bind_method(D_METHOD("texture_get_rd_texture", "texture", "srgb"), &RenderingServer::texture_get_rd_texture, false);
	ClassDB::bind_method(D_METHOD("texture_get_native_handle", "texture", "srgb"), &RenderingServer::texture_get_native_handle, false);
	bind_enum(cls, "TextureType", { "TEXTURE_TYPE_2D", "TEXTURE_TYPE_LAYERED", "TEXTURE_TYPE_3D" });
	bind_enum(cls, "TextureLayeredType", { "TEXTURE_LAYERED_2D_ARRAY", "TEXTURE_LAYERED_CUBEMAP", "TEXTURE_LAYERED_CUBEMAP_ARRAY" });
	bind_enum(cls, "CubeMapLayer", { "CUBEMAP_LAYER_LEFT", "CUBEMAP_LAYER_RIGHT", "CUBEMAP_LAYER_BOTTOM", "CUBEMAP_LAYER_TOP", "CUBEMAP_LAYER_FRONT", "CUBEMAP_LAYER_BACK" });

	RS_BIND(shader_create);
	RS_BIND(shader_set_code, "shader", "code");
	RS_BIND(shader_set_path_hint, "shader", "path");
	RS_BIND(shader_get_code, "shader");
	ClassDB::bind_method(D_METHOD("get_shader_parameter_list", "shader"), &RenderingServer::_get_shader_parameter_list_bind);
	RS_BIND(shader_get_parameter_default, "shader", "name");
	ClassDB::bind_method(D_METHOD("shader_set_default_texture_parameter", "shader", "name", "texture", "index"), &RenderingServer::shader_set_default_texture_parameter, 0);
	ClassDB::bind_method(D_METHOD("shader_get_default_texture_parameter", "shader", "name", "index"), &RenderingServer::shader_get_default_texture_parameter, 0);
	bind_enum(cls, "ShaderMode", { "SHADER_SPATIAL", "SHADER_CANVAS_ITEM", "SHADER_PARTICLES", "SHADER_SKY", "SHADER_FOG", "SHADER_MAX" });

	RS_BIND(material_create);
	RS_BIND(material_set_shader, "shader_material", "shader");
	RS_BIND(material_set_param, "material", "parameter", "value");
	RS_BIND(material_get_param, "material", "parameter");
	RS_BIND(material_set_render_priority, "material", "priority");
	RS_BIND(material_set_next_pass, "material", "next_material");
	RS_BIND(material_set_use_debanding, "enable");
	ClassDB::bind_integer_constant(cls, StringName(), "MATERIAL_RENDER_PRIORITY_MIN", MATERIAL_RENDER_PRIORITY_MIN);
	ClassDB::bind_integer_constant(cls, StringName(), "MATERIAL_RENDER_PRIORITY_MAX", MATERIAL_RENDER_PRIORITY_MAX);

	ClassDB::bind_method(D_METHOD("mesh_create_from_surfaces", "surfaces", "blend_shape_count"), &RenderingServer::_mesh_create_from_surfaces_bind, 0);
	RS_BIND(mesh_create);
	RS_BIND(mesh_surface_get_format_offset, "format", "vertex_count", "array_index");
	RS_BIND(mesh_surface_get_format_vertex_stride, "format", "vertex_count");
	RS_BIND(mesh_surface_get_format_normal_tangent_stride, "format", "vertex_count");
	RS_BIND(mesh_surface_get_format_attribute_stride, "format", "vertex_count");
	RS_BIND(mesh_surface_get_format_skin_stride, "format", "vertex_count");
	RS_BIND(mesh_surface_get_format_index_stride, "format", "vertex_count");
	ClassDB::bind_method(D_METHOD("mesh_add_surface", "mesh", "surface"), &RenderingServer::_mesh_add_surface_bind);
	ClassDB::bind_method(D_METHOD("mesh_add_surface_from_arrays", "mesh", "primitive", "arrays", "blend_shapes", "lods", "compress_format"), &RenderingServer::mesh_add_surface_from_arrays, Array(), Dictionary(), 0);
	RS_BIND(mesh_get_blend_shape_count, "mesh");
	RS_BIND(mesh_set_blend_shape_mode, "mesh", "mode");
	RS_BIND(mesh_get_blend_shape_mode, "mesh");
	RS_BIND(mesh_surface_set_material, "mesh", "surface", "material");
	RS_BIND(mesh_surface_get_material, "mesh", "surface");
	ClassDB::bind_method(D_METHOD("mesh_get_surface", "mesh", "surface"), &RenderingServer::_mesh_get_surface_bind);
	RS_BIND(mesh_surface_get_arrays, "mesh", "surface");
	RS_BIND(mesh_surface_get_blend_shape_arrays, "mesh", "surface");
	RS_BIND(mesh_get_surface_count, "mesh");
	RS_BIND(mesh_set_custom_aabb, "mesh", "aabb");
	RS_BIND(mesh_get_custom_aabb, "mesh");
	RS_BIND(mesh_surface_remove, "mesh", "surface");
	RS_BIND(mesh_clear, "mesh");
	RS_BIND(mesh_surface_update_vertex_region, "mesh", "surface", "offset", "data");
	RS_BIND(mesh_surface_update_attribute_region, "mesh", "surface", "offset", "data");
	RS_BIND(mesh_surface_update_skin_region, "mesh", "surface", "offset", "data");
	RS_BIND(mesh_surface_update_index_region, "mesh", "surface", "offset", "data");
	RS_BIND(mesh_set_shadow_mesh, "mesh", "shadow_mesh");
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_VERTEX", int64_t(ARRAY_VERTEX));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_NORMAL", int64_t(ARRAY_NORMAL));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_TANGENT", int64_t(ARRAY_TANGENT));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_COLOR", int64_t(ARRAY_COLOR));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_TEX_UV", int64_t(ARRAY_TEX_UV));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_TEX_UV2", int64_t(ARRAY_TEX_UV2));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_CUSTOM0", int64_t(ARRAY_CUSTOM0));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_CUSTOM1", int64_t(ARRAY_CUSTOM1));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_CUSTOM2", int64_t(ARRAY_CUSTOM2));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_CUSTOM3", int64_t(ARRAY_CUSTOM3));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_BONES", int64_t(ARRAY_BONES));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_WEIGHTS", int64_t(ARRAY_WEIGHTS));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_INDEX", int64_t(ARRAY_INDEX));
	ClassDB::bind_integer_constant(cls, "ArrayType", "ARRAY_MAX", int64_t(ARRAY_MAX));
	ClassDB::bind_integer_constant(cls, StringName(), "ARRAY_CUSTOM_COUNT", ARRAY_CUSTOM_COUNT);
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_RGBA8_UNORM", int64_t(ARRAY_CUSTOM_RGBA8_UNORM));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_RGBA8_SNORM", int64_t(ARRAY_CUSTOM_RGBA8_SNORM));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_RG_HALF", int64_t(ARRAY_CUSTOM_RG_HALF));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_RGBA_HALF", int64_t(ARRAY_CUSTOM_RGBA_HALF));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_R_FLOAT", int64_t(ARRAY_CUSTOM_R_FLOAT));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_RG_FLOAT", int64_t(ARRAY_CUSTOM_RG_FLOAT));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_RGB_FLOAT", int64_t(ARRAY_CUSTOM_RGB_FLOAT));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_RGBA_FLOAT", int64_t(ARRAY_CUSTOM_RGBA_FLOAT));
	ClassDB::bind_integer_constant(cls, "ArrayCustomFormat", "ARRAY_CUSTOM_MAX", int64_t(ARRAY_CUSTOM_MAX));
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_VERTEX", int64_t(ARRAY_FORMAT_VERTEX), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_NORMAL", int64_t(ARRAY_FORMAT_NORMAL), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_TANGENT", int64_t(ARRAY_FORMAT_TANGENT), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_COLOR", int64_t(ARRAY_FORMAT_COLOR), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_TEX_UV", int64_t(ARRAY_FORMAT_TEX_UV), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_TEX_UV2", int64_t(ARRAY_FORMAT_TEX_UV2), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM0", int64_t(ARRAY_FORMAT_CUSTOM0), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM1", int64_t(ARRAY_FORMAT_CUSTOM1), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM2", int64_t(ARRAY_FORMAT_CUSTOM2), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM3", int64_t(ARRAY_FORMAT_CUSTOM3), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_BONES", int64_t(ARRAY_FORMAT_BONES), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_WEIGHTS", int64_t(ARRAY_FORMAT_WEIGHTS), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_INDEX", int64_t(ARRAY_FORMAT_INDEX), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_BLEND_SHAPE_MASK", int64_t(ARRAY_FORMAT_BLEND_SHAPE_MASK), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM_BASE", int64_t(ARRAY_FORMAT_CUSTOM_BASE), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM_BITS", int64_t(ARRAY_FORMAT_CUSTOM_BITS), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM0_SHIFT", int64_t(ARRAY_FORMAT_CUSTOM0_SHIFT), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM1_SHIFT", int64_t(ARRAY_FORMAT_CUSTOM1_SHIFT), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM2_SHIFT", int64_t(ARRAY_FORMAT_CUSTOM2_SHIFT), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM3_SHIFT", int64_t(ARRAY_FORMAT_CUSTOM3_SHIFT), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FORMAT_CUSTOM_MASK", int64_t(ARRAY_FORMAT_CUSTOM_MASK), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_COMPRESS_FLAGS_BASE", int64_t(ARRAY_COMPRESS_FLAGS_BASE), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_USE_2D_VERTICES", int64_t(ARRAY_FLAG_USE_2D_VERTICES), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_USE_DYNAMIC_UPDATE", int64_t(ARRAY_FLAG_USE_DYNAMIC_UPDATE), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_USE_8_BONE_WEIGHTS", int64_t(ARRAY_FLAG_USE_8_BONE_WEIGHTS), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY", int64_t(ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_COMPRESS_ATTRIBUTES", int64_t(ARRAY_FLAG_COMPRESS_ATTRIBUTES), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_FORMAT_VERSION_BASE", int64_t(ARRAY_FLAG_FORMAT_VERSION_BASE), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_FORMAT_VERSION_SHIFT", int64_t(ARRAY_FLAG_FORMAT_VERSION_SHIFT), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_FORMAT_VERSION_1", int64_t(ARRAY_FLAG_FORMAT_VERSION_1), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_FORMAT_VERSION_2", int64_t(ARRAY_FLAG_FORMAT_VERSION_2), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_FORMAT_CURRENT_VERSION", int64_t(ARRAY_FLAG_FORMAT_CURRENT_VERSION), true);
	ClassDB::bind_integer_constant(cls, "ArrayFormat", "ARRAY_FLAG_FORMAT_VERSION_MASK", int64_t(ARRAY_FLAG_FORMAT_VERSION_MASK), true);
	ClassDB::bind_integer_constant(cls, "PrimitiveType", "PRIMITIVE_POINTS", int64_t(PRIMITIVE_POINTS));
	ClassDB::bind_integer_constant(cls, "PrimitiveType", "PRIMITIVE_LINES", int64_t(PRIMITIVE_LINES));
	ClassDB::bind_integer_constant(cls, "PrimitiveType", "PRIMITIVE_LINE_STRIP", int64_t(PRIMITIVE_LINE_STRIP));
	ClassDB::bind_integer_constant(cls, "PrimitiveType", "PRIMITIVE_TRIANGLES", int64_t(PRIMITIVE_TRIANGLES));
	ClassDB::bind_integer_constant(cls, "PrimitiveType", "PRIMITIVE_TRIANGLE_STRIP", int64_t(PRIMITIVE_TRIANGLE_STRIP));
	ClassDB::bind_integer_constant(cls, "PrimitiveType", "PRIMITIVE_MAX", int64_t(PRIMITIVE_MAX));
	bind_enum(cls, "BlendShapeMode", { "BLEND_SHAPE_MODE_NORMALIZED", "BLEND_SHAPE_MODE_RELATIVE" });

	RS_BIND(multimesh_create);
	ClassDB::bind_method(D_METHOD("multimesh_allocate_data", "multimesh", "instances", "transform_format", "color_format", "custom_data_format", "use_indirect"), &RenderingServer::multimesh_allocate_data, false, false, false);
	RS_BIND(multimesh_get_instance_count, "multimesh");
	RS_BIND(multimesh_set_mesh, "multimesh", "mesh");
	RS_BIND(multimesh_instance_set_transform, "multimesh", "index", "transform");
	RS_BIND(multimesh_instance_set_transform_2d, "multimesh", "index", "transform");
	RS_BIND(multimesh_instance_set_color, "multimesh", "index", "color");
	RS_BIND(multimesh_instance_set_custom_data, "multimesh", "index", "custom_data");
	RS_BIND(multimesh_get_mesh, "multimesh");
	RS_BIND(multimesh_get_aabb, "multimesh");
	RS_BIND(multimesh_set_custom_aabb, "multimesh", "aabb");
	RS_BIND(multimesh_get_custom_aabb, "multimesh");
	RS_BIND(multimesh_instance_get_transform, "multimesh", "index");
	RS_BIND(multimesh_instance_get_transform_2d, "multimesh", "index");
	RS_BIND(multimesh_instance_get_color, "multimesh", "index");
	RS_BIND(multimesh_instance_get_custom_data, "multimesh", "index");
	RS_BIND(multimesh_set_visible_instances, "multimesh", "visible");
	RS_BIND(multimesh_get_visible_instances, "multimesh");
	RS_BIND(multimesh_set_buffer, "multimesh", "buffer");
	RS_BIND(multimesh_get_command_buffer_rd_rid, "multimesh");
	RS_BIND(multimesh_get_buffer_rd_rid, "multimesh");
	RS_BIND(multimesh_get_buffer, "multimesh");
	RS_BIND(multimesh_set_buffer_interpolated, "multimesh", "buffer", "buffer_previous");
	RS_BIND(multimesh_set_physics_interpolated, "multimesh", "interpolated");
	RS_BIND(multimesh_set_physics_interpolation_quality, "multimesh", "quality");
	RS_BIND(multimesh_instance_reset_physics_interpolation, "multimesh", "index");
	RS_BIND(multimesh_instances_reset_physics_interpolation, "multimesh");
	bind_enum(cls, "MultimeshTransformFormat", { "MULTIMESH_TRANSFORM_2D", "MULTIMESH_TRANSFORM_3D" });
	bind_enum(cls, "MultimeshPhysicsInterpolationQuality", { "MULTIMESH_INTERP_QUALITY_FAST", "MULTIMESH_INTERP_QUALITY_HIGH" });

	RS_BIND(skeleton_create);
	ClassDB::bind_method(D_METHOD("skeleton_allocate_data", "skeleton", "bones", "is_2d_skeleton"), &RenderingServer::skeleton_allocate_data, false);
	RS_BIND(skeleton_get_bone_count, "skeleton");
	RS_BIND(skeleton_bone_set_transform, "skeleton", "bone", "transform");
	RS_BIND(skeleton_bone_get_transform, "skeleton", "bone");
	RS_BIND(skeleton_bone_set_transform_2d, "skeleton", "bone", "transform");
	RS_BIND(skeleton_bone_get_transform_2d, "skeleton", "bone");
	RS_BIND(skeleton_set_base_transform_2d, "skeleton", "base_transform");

	RS_BIND(directional_light_create);
	RS_BIND(omni_light_create);
	RS_BIND(spot_light_create);
	RS_BIND(light_set_color, "light", "color");
	RS_BIND(light_set_param, "light", "param", "value");
	RS_BIND(light_set_shadow, "light", "enabled");
	RS_BIND(light_set_projector, "light", "texture");
	RS_BIND(light_set_negative, "light", "enable");
	RS_BIND(light_set_cull_mask, "light", "mask");
	RS_BIND(light_set_distance_fade, "light", "enabled", "begin", "shadow", "length");
	RS_BIND(light_set_reverse_cull_face_mode, "light", "enabled");
	RS_BIND(light_set_shadow_caster_mask, "light", "mask");
	RS_BIND(light_set_bake_mode, "light", "bake_mode");
	RS_BIND(light_set_max_sdfgi_cascade, "light", "cascade");
	RS_BIND(light_omni_set_shadow_mode, "light", "mode");
	RS_BIND(light_directional_set_shadow_mode, "light", "mode");
	RS_BIND(light_directional_set_blend_splits, "light", "enable");
	RS_BIND(light_directional_set_sky_mode, "light", "mode");
	RS_BIND(light_projectors_set_filter, "filter");
	RS_BIND(lightmaps_set_bicubic_filter, "enable");
	bind_enum(cls, "LightProjectorFilter", { "LIGHT_PROJECTOR_FILTER_NEAREST", "LIGHT_PROJECTOR_FILTER_LINEAR", "LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS", "LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS", "LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS_ANISOTROPIC", "LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS_ANISOTROPIC" });
	bind_enum(cls, "LightType", { "LIGHT_DIRECTIONAL", "LIGHT_OMNI", "LIGHT_SPOT" });
	bind_enum(cls, "LightParam", { "LIGHT_PARAM_ENERGY", "LIGHT_PARAM_INDIRECT_ENERGY", "LIGHT_PARAM_VOLUMETRIC_FOG_ENERGY", "LIGHT_PARAM_SPECULAR", "LIGHT_PARAM_RANGE", "LIGHT_PARAM_SIZE", "LIGHT_PARAM_ATTENUATION", "LIGHT_PARAM_SPOT_ANGLE", "LIGHT_PARAM_SPOT_ATTENUATION", "LIGHT_PARAM_SHADOW_MAX_DISTANCE", "LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET", "LIGHT_PARAM_SHADOW_SPLIT_2_OFFSET", "LIGHT_PARAM_SHADOW_SPLIT_3_OFFSET", "LIGHT_PARAM_SHADOW_FADE_START", "LIGHT_PARAM_SHADOW_NORMAL_BIAS", "LIGHT_PARAM_SHADOW_BIAS", "LIGHT_PARAM_SHADOW_PANCAKE_SIZE", "LIGHT_PARAM_SHADOW_OPACITY", "LIGHT_PARAM_SHADOW_BLUR", "LIGHT_PARAM_TRANSMITTANCE_BIAS", "LIGHT_PARAM_INTENSITY", "LIGHT_PARAM_MAX" });
	bind_enum(cls, "LightBakeMode", { "LIGHT_BAKE_DISABLED", "LIGHT_BAKE_STATIC", "LIGHT_BAKE_DYNAMIC" });
	bind_enum(cls, "LightOmniShadowMode", { "LIGHT_OMNI_SHADOW_DUAL_PARABOLOID", "LIGHT_OMNI_SHADOW_CUBE" });
	bind_enum(cls, "LightDirectionalShadowMode", { "LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL", "LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS", "LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS" });
	bind_enum(cls, "LightDirectionalSkyMode", { "LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY", "LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_ONLY", "LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY" });
	RS_BIND(positional_soft_shadow_filter_set_quality, "quality");
	RS_BIND(directional_soft_shadow_filter_set_quality, "quality");
	RS_BIND(directional_shadow_atlas_set_size, "size", "is_16bits");
	bind_enum(cls, "ShadowQuality", { "SHADOW_QUALITY_HARD", "SHADOW_QUALITY_SOFT_VERY_LOW", "SHADOW_QUALITY_SOFT_LOW", "SHADOW_QUALITY_SOFT_MEDIUM", "SHADOW_QUALITY_SOFT_HIGH", "SHADOW_QUALITY_SOFT_ULTRA", "SHADOW_QUALITY_MAX" });
	RS_BIND(reflection_probe_create);
	RS_BIND(reflection_probe_set_update_mode, "probe", "mode");
	RS_BIND(reflection_probe_set_intensity, "probe", "intensity");
	RS_BIND(reflection_probe_set_blend_distance, "probe", "blend_distance");
	RS_BIND(reflection_probe_set_ambient_mode, "probe", "mode");
	RS_BIND(reflection_probe_set_ambient_color, "probe", "color");
	RS_BIND(reflection_probe_set_ambient_energy, "probe", "energy");
	RS_BIND(reflection_probe_set_max_distance, "probe", "distance");
	RS_BIND(reflection_probe_set_size, "probe", "size");
	RS_BIND(reflection_probe_set_origin_offset, "probe", "offset");
	RS_BIND(reflection_probe_set_as_interior, "probe", "enable");
	RS_BIND(reflection_probe_set_enable_box_projection, "probe", "enable");
	RS_BIND(reflection_probe_set_enable_shadows, "probe", "enable");
	RS_BIND(reflection_probe_set_cull_mask, "probe", "layers");
	RS_BIND(reflection_probe_set_reflection_mask, "probe", "layers");
	RS_BIND(reflection_probe_set_resolution, "probe", "resolution");
	RS_BIND(reflection_probe_set_mesh_lod_threshold, "probe", "pixels");
	bind_enum(cls, "ReflectionProbeUpdateMode", { "REFLECTION_PROBE_UPDATE_ONCE", "REFLECTION_PROBE_UPDATE_ALWAYS" });
	bind_enum(cls, "ReflectionProbeAmbientMode", { "REFLECTION_PROBE_AMBIENT_DISABLED", "REFLECTION_PROBE_AMBIENT_ENVIRONMENT", "REFLECTION_PROBE_AMBIENT_COLOR" });
	RS_BIND(decal_create);
	RS_BIND(decal_set_size, "decal", "size");
	RS_BIND(decal_set_texture, "decal", "type", "texture");
	RS_BIND(decal_set_emission_energy, "decal", "energy");
	RS_BIND(decal_set_albedo_mix, "decal", "albedo_mix");
	RS_BIND(decal_set_modulate, "decal", "color");
	RS_BIND(decal_set_cull_mask, "decal", "mask");
	RS_BIND(decal_set_distance_fade, "decal", "enabled", "begin", "length");
	RS_BIND(decal_set_fade, "decal", "above", "below");
	RS_BIND(decal_set_normal_fade, "decal", "fade");
	RS_BIND(decals_set_filter, "filter");
	bind_enum(cls, "DecalTexture", { "DECAL_TEXTURE_ALBEDO", "DECAL_TEXTURE_NORMAL", "DECAL_TEXTURE_ORM", "DECAL_TEXTURE_EMISSION", "DECAL_TEXTURE_MAX" });
	bind_enum(cls, "DecalFilter", { "DECAL_FILTER_NEAREST", "DECAL_FILTER_LINEAR", "DECAL_FILTER_NEAREST_MIPMAPS", "DECAL_FILTER_LINEAR_MIPMAPS", "DECAL_FILTER_NEAREST_MIPMAPS_ANISOTROPIC", "DECAL_FILTER_LINEAR_MIPMAPS_ANISOTROPIC" });
	RS_BIND(gi_set_use_half_resolution, "half_resolution");
	RS_BIND(voxel_gi_create);
	RS_BIND(voxel_gi_allocate_data, "voxel_gi", "to_cell_xform", "aabb", "octree_size", "octree_cells", "data_cells", "distance_field", "level_counts");
	RS_BIND(voxel_gi_get_octree_size, "voxel_gi");
	RS_BIND(voxel_gi_get_octree_cells, "voxel_gi");
	RS_BIND(voxel_gi_get_data_cells, "voxel_gi");
	RS_BIND(voxel_gi_get_distance_field, "voxel_gi");
	RS_BIND(voxel_gi_get_level_counts, "voxel_gi");
	RS_BIND(voxel_gi_get_to_cell_xform, "voxel_gi");
	RS_BIND(voxel_gi_set_dynamic_range, "voxel_gi", "range");
	RS_BIND(voxel_gi_set_propagation, "voxel_gi", "amount");
	RS_BIND(voxel_gi_set_energy, "voxel_gi", "energy");
	RS_BIND(voxel_gi_set_baked_exposure_normalization, "voxel_gi", "baked_exposure");
	RS_BIND(voxel_gi_set_bias, "voxel_gi", "bias");
	RS_BIND(voxel_gi_set_normal_bias, "voxel_gi", "bias");
	RS_BIND(voxel_gi_set_interior, "voxel_gi", "enable");
	RS_BIND(voxel_gi_set_use_two_bounces, "voxel_gi", "enable");
	RS_BIND(voxel_gi_set_quality, "quality");
	bind_enum(cls, "VoxelGIQuality", { "VOXEL_GI_QUALITY_LOW", "VOXEL_GI_QUALITY_HIGH" });
	RS_BIND(lightmap_create);
	RS_BIND(lightmap_set_textures, "lightmap", "light", "uses_sh");
	RS_BIND(lightmap_set_probe_bounds, "lightmap", "bounds");
	RS_BIND(lightmap_set_probe_interior, "lightmap", "interior");
	RS_BIND(lightmap_set_probe_capture_data, "lightmap", "points", "point_sh", "tetrahedra", "bsp_tree");
	RS_BIND(lightmap_get_probe_capture_points, "lightmap");
	RS_BIND(lightmap_get_probe_capture_sh, "lightmap");
	RS_BIND(lightmap_get_probe_capture_tetrahedra, "lightmap");
	RS_BIND(lightmap_get_probe_capture_bsp_tree, "lightmap");
	RS_BIND(lightmap_set_baked_exposure_normalization, "lightmap", "baked_exposure");
	RS_BIND(lightmap_set_probe_capture_update_speed, "speed");

	RS_BIND(particles_create);
	RS_BIND(particles_set_mode, "particles", "mode");
	RS_BIND(particles_set_emitting, "particles", "emitting");
	RS_BIND(particles_get_emitting, "particles");
	RS_BIND(particles_set_amount, "particles", "amount");
	RS_BIND(particles_set_amount_ratio, "particles", "ratio");
	RS_BIND(particles_set_lifetime, "particles", "lifetime");
	RS_BIND(particles_set_one_shot, "particles", "one_shot");
	RS_BIND(particles_set_pre_process_time, "particles", "time");
	RS_BIND(particles_request_process_time, "particles", "time");
	RS_BIND(particles_set_explosiveness_ratio, "particles", "ratio");
	RS_BIND(particles_set_randomness_ratio, "particles", "ratio");
	RS_BIND(particles_set_interp_to_end, "particles", "factor");
	RS_BIND(particles_set_emitter_velocity, "particles", "velocity");
	RS_BIND(particles_set_custom_aabb, "particles", "aabb");
	RS_BIND(particles_set_speed_scale, "particles", "scale");
	RS_BIND(particles_set_use_local_coordinates, "particles", "enable");
	RS_BIND(particles_set_process_material, "particles", "material");
	RS_BIND(particles_set_fixed_fps, "particles", "fps");
	RS_BIND(particles_set_interpolate, "particles", "enable");
	RS_BIND(particles_set_fractional_delta, "particles", "enable");
	RS_BIND(particles_set_collision_base_size, "particles", "size");
	RS_BIND(particles_set_transform_align, "particles", "align");
	RS_BIND(particles_set_trails, "particles", "enable", "length_sec");
	ClassDB::bind_method(D_METHOD("particles_set_trail_bind_poses", "particles", "bind_poses"), &RenderingServer::_particles_set_trail_bind_poses_bind);
	RS_BIND(particles_is_inactive, "particles");
	RS_BIND(particles_request_process, "particles");
	RS_BIND(particles_restart, "particles");
	RS_BIND(particles_set_subemitter, "particles", "subemitter_particles");
	RS_BIND(particles_emit, "particles", "transform", "velocity", "color", "custom", "emit_flags");
	RS_BIND(particles_set_draw_order, "particles", "order");
	RS_BIND(particles_set_draw_passes, "particles", "count");
	RS_BIND(particles_set_draw_pass_mesh, "particles", "pass", "mesh");
	RS_BIND(particles_get_current_aabb, "particles");
	RS_BIND(particles_set_emission_transform, "particles", "transform");
	bind_enum(cls, "ParticlesMode", { "PARTICLES_MODE_2D", "PARTICLES_MODE_3D" });
	bind_enum(cls, "ParticlesTransformAlign", { "PARTICLES_TRANSFORM_ALIGN_DISABLED", "PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD", "PARTICLES_TRANSFORM_ALIGN_Y_TO_VELOCITY", "PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY" });
	ClassDB::bind_integer_constant(cls, StringName(), "PARTICLES_EMIT_FLAG_POSITION", PARTICLES_EMIT_FLAG_POSITION);
	ClassDB::bind_integer_constant(cls, StringName(), "PARTICLES_EMIT_FLAG_ROTATION_SCALE", PARTICLES_EMIT_FLAG_ROTATION_SCALE);
	ClassDB::bind_integer_constant(cls, StringName(), "PARTICLES_EMIT_FLAG_VELOCITY", PARTICLES_EMIT_FLAG_VELOCITY);
	ClassDB::bind_integer_constant(cls, StringName(), "PARTICLES_EMIT_FLAG_COLOR", PARTICLES_EMIT_FLAG_COLOR);
	ClassDB::bind_integer_constant(cls, StringName(), "PARTICLES_EMIT_FLAG_CUSTOM", PARTICLES_EMIT_FLAG_CUSTOM);
	bind_enum(cls, "ParticlesDrawOrder", { "PARTICLES_DRAW_ORDER_INDEX", "PARTICLES_DRAW_ORDER_LIFETIME", "PARTICLES_DRAW_ORDER_REVERSE_LIFETIME", "PARTICLES_DRAW_ORDER_VIEW_DEPTH" });
	RS_BIND(particles_collision_create);
	RS_BIND(particles_collision_set_collision_type, "particles_collision", "type");
	RS_BIND(particles_collision_set_cull_mask, "particles_collision", "mask");
	RS_BIND(particles_collision_set_sphere_radius, "particles_collision", "radius");
	RS_BIND(particles_collision_set_box_extents, "particles_collision", "extents");
	RS_BIND(particles_collision_set_attractor_strength, "particles_collision", "strength");
	RS_BIND(particles_collision_set_attractor_directionality, "particles_collision", "amount");
	RS_BIND(particles_collision_set_attractor_attenuation, "particles_collision", "curve");
	RS_BIND(particles_collision_set_field_texture, "particles_collision", "texture");
	RS_BIND(particles_collision_height_field_update, "particles_collision");
	RS_BIND(particles_collision_set_height_field_resolution, "particles_collision", "resolution");
	RS_BIND(particles_collision_set_height_field_mask, "particles_collision", "mask");
	bind_enum(cls, "ParticlesCollisionType", { "PARTICLES_COLLISION_TYPE_SPHERE_ATTRACT", "PARTICLES_COLLISION_TYPE_BOX_ATTRACT", "PARTICLES_COLLISION_TYPE_VECTOR_FIELD_ATTRACT", "PARTICLES_COLLISION_TYPE_SPHERE_COLLIDE", "PARTICLES_COLLISION_TYPE_BOX_COLLIDE", "PARTICLES_COLLISION_TYPE_SDF_COLLIDE", "PARTICLES_COLLISION_TYPE_HEIGHTFIELD_COLLIDE" });
	bind_enum(cls, "ParticlesCollisionHeightfieldResolution", { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_256", "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_512", "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_1024", "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_2048", "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_4096", "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_8192", "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX" });
	RS_BIND(fog_volume_create);
	RS_BIND(fog_volume_set_shape, "fog_volume", "shape");
	RS_BIND(fog_volume_set_size, "fog_volume", "size");
	RS_BIND(fog_volume_set_material, "fog_volume", "material");
	bind_enum(cls, "FogVolumeShape", { "FOG_VOLUME_SHAPE_ELLIPSOID", "FOG_VOLUME_SHAPE_CONE", "FOG_VOLUME_SHAPE_CYLINDER", "FOG_VOLUME_SHAPE_BOX", "FOG_VOLUME_SHAPE_WORLD", "FOG_VOLUME_SHAPE_MAX" });
	RS_BIND(visibility_notifier_create);
	RS_BIND(visibility_notifier_set_aabb, "notifier", "aabb");
	RS_BIND(visibility_notifier_set_callbacks, "notifier", "enter_callable", "exit_callable");
	RS_BIND(occluder_create);
	RS_BIND(occluder_set_mesh, "occluder", "vertices", "indices");
	RS_BIND(camera_create);
	RS_BIND(camera_set_perspective, "camera", "fovy_degrees", "z_near", "z_far");
	RS_BIND(camera_set_orthogonal, "camera", "size", "z_near", "z_far");
	RS_BIND(camera_set_frustum, "camera", "size", "offset", "z_near", "z_far");
	RS_BIND(camera_set_transform, "camera", "transform");
	RS_BIND(camera_set_cull_mask, "camera", "layers");
	RS_BIND(camera_set_environment, "camera", "env");
	RS_BIND(camera_set_camera_attributes, "camera", "effects");
	RS_BIND(camera_set_compositor, "camera", "compositor");
	RS_BIND(camera_set_use_vertical_aspect, "camera", "enable");

	RS_BIND(viewport_create);
	RS_BIND(viewport_set_use_xr, "viewport", "use_xr");
	RS_BIND(viewport_set_size, "viewport", "width", "height");
	RS_BIND(viewport_set_active, "viewport", "active");
	RS_BIND(viewport_set_parent_viewport, "viewport", "parent_viewport");
	ClassDB::bind_method(D_METHOD("viewport_attach_to_screen", "viewport", "rect", "screen"), &RenderingServer::viewport_attach_to_screen, Rect2(), 0);
	RS_BIND(viewport_set_render_direct_to_screen, "viewport", "enabled");
	RS_BIND(viewport_set_canvas_cull_mask, "viewport", "canvas_cull_mask");
	RS_BIND(viewport_set_scaling_3d_mode, "viewport", "scaling_3d_mode");
	RS_BIND(viewport_set_scaling_3d_scale, "viewport", "scale");
	RS_BIND(viewport_set_fsr_sharpness, "viewport", "sharpness");
	RS_BIND(viewport_set_texture_mipmap_bias, "viewport", "mipmap_bias");
	RS_BIND(viewport_set_anisotropic_filtering_level, "viewport", "anisotropic_filtering_level");
	RS_BIND(viewport_set_update_mode, "viewport", "update_mode");
	RS_BIND(viewport_get_update_mode, "viewport");
	RS_BIND(viewport_set_clear_mode, "viewport", "clear_mode");
	RS_BIND(viewport_get_render_target, "viewport");
	RS_BIND(viewport_get_texture, "viewport");
	RS_BIND(viewport_set_disable_3d, "viewport", "disable");
	RS_BIND(viewport_set_disable_2d, "viewport", "disable");
	RS_BIND(viewport_set_environment_mode, "viewport", "mode");
	RS_BIND(viewport_attach_camera, "viewport", "camera");
	RS_BIND(viewport_set_scenario, "viewport", "scenario");
	RS_BIND(viewport_attach_canvas, "viewport", "canvas");
	RS_BIND(viewport_remove_canvas, "viewport", "canvas");
	RS_BIND(viewport_set_snap_2d_transforms_to_pixel, "viewport", "enabled");
	RS_BIND(viewport_set_snap_2d_vertices_to_pixel, "viewport", "enabled");
	RS_BIND(viewport_set_default_canvas_item_texture_filter, "viewport", "filter");
	RS_BIND(viewport_set_default_canvas_item_texture_repeat, "viewport", "repeat");
	RS_BIND(viewport_set_canvas_transform, "viewport", "canvas", "offset");
	RS_BIND(viewport_set_canvas_stacking, "viewport", "canvas", "layer", "sublayer");
	RS_BIND(viewport_set_transparent_background, "viewport", "enabled");
	RS_BIND(viewport_set_global_canvas_transform, "viewport", "transform");
	RS_BIND(viewport_set_sdf_oversize_and_scale, "viewport", "oversize", "scale");
	ClassDB::bind_method(D_METHOD("viewport_set_positional_shadow_atlas_size", "viewport", "size", "use_16_bits"), &RenderingServer::viewport_set_positional_shadow_atlas_size, false);
	RS_BIND(viewport_set_positional_shadow_atlas_quadrant_subdivision, "viewport", "quadrant", "subdivision");
	RS_BIND(viewport_set_msaa_3d, "viewport", "msaa");
	RS_BIND(viewport_set_msaa_2d, "viewport", "msaa");
	RS_BIND(viewport_set_use_hdr_2d, "viewport", "enabled");
	RS_BIND(viewport_set_screen_space_aa, "viewport", "mode");
	RS_BIND(viewport_set_use_taa, "viewport", "enable");
	RS_BIND(viewport_set_use_debanding, "viewport", "enable");
	RS_BIND(viewport_set_use_occlusion_culling, "viewport", "enable");
	RS_BIND(viewport_set_occlusion_rays_per_thread, "rays_per_thread");
	RS_BIND(viewport_set_occlusion_culling_build_quality, "quality");
	RS_BIND(viewport_get_render_info, "viewport", "type", "info");
	RS_BIND(viewport_set_debug_draw, "viewport", "draw");
	RS_BIND(viewport_set_measure_render_time, "viewport", "enable");
	RS_BIND(viewport_get_measured_render_time_cpu, "viewport");
	RS_BIND(viewport_get_measured_render_time_gpu, "viewport");
	RS_BIND(viewport_set_vrs_mode, "viewport", "mode");
	RS_BIND(viewport_set_vrs_update_mode, "viewport", "mode");
	RS_BIND(viewport_set_vrs_texture, "viewport", "texture");
	bind_enum(cls, "ViewportScaling3DMode", { "VIEWPORT_SCALING_3D_MODE_BILINEAR", "VIEWPORT_SCALING_3D_MODE_FSR", "VIEWPORT_SCALING_3D_MODE_FSR2", "VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL", "VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL", "VIEWPORT_SCALING_3D_MODE_MAX" });
	bind_enum(cls, "ViewportUpdateMode", { "VIEWPORT_UPDATE_DISABLED", "VIEWPORT_UPDATE_ONCE", "VIEWPORT_UPDATE_WHEN_VISIBLE", "VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE", "VIEWPORT_UPDATE_ALWAYS" });
	bind_enum(cls, "ViewportClearMode", { "VIEWPORT_CLEAR_ALWAYS", "VIEWPORT_CLEAR_NEVER", "VIEWPORT_CLEAR_ONLY_NEXT_FRAME" });
	bind_enum(cls, "ViewportEnvironmentMode", { "VIEWPORT_ENVIRONMENT_DISABLED", "VIEWPORT_ENVIRONMENT_ENABLED", "VIEWPORT_ENVIRONMENT_INHERIT", "VIEWPORT_ENVIRONMENT_MAX" });
	bind_enum(cls, "ViewportSDFOversize", { "VIEWPORT_SDF_OVERSIZE_100_PERCENT", "VIEWPORT_SDF_OVERSIZE_120_PERCENT", "VIEWPORT_SDF_OVERSIZE_150_PERCENT", "VIEWPORT_SDF_OVERSIZE_200_PERCENT", "VIEWPORT_SDF_OVERSIZE_MAX" });
	bind_enum(cls, "ViewportSDFScale", { "VIEWPORT_SDF_SCALE_100_PERCENT", "VIEWPORT_SDF_SCALE_50_PERCENT", "VIEWPORT_SDF_SCALE_25_PERCENT", "VIEWPORT_SDF_SCALE_MAX" });
	bind_enum(cls, "ViewportMSAA", { "VIEWPORT_MSAA_DISABLED", "VIEWPORT_MSAA_2X", "VIEWPORT_MSAA_4X", "VIEWPORT_MSAA_8X", "VIEWPORT_MSAA_MAX" });
	bind_enum(cls, "ViewportAnisotropicFiltering", { "VIEWPORT_ANISOTROPY_DISABLED", "VIEWPORT_ANISOTROPY_2X", "VIEWPORT_ANISOTROPY_4X", "VIEWPORT_ANISOTROPY_8X", "VIEWPORT_ANISOTROPY_16X", "VIEWPORT_ANISOTROPY_MAX" });
	bind_enum(cls, "ViewportScreenSpaceAA", { "VIEWPORT_SCREEN_SPACE_AA_DISABLED", "VIEWPORT_SCREEN_SPACE_AA_FXAA", "VIEWPORT_SCREEN_SPACE_AA_SMAA", "VIEWPORT_SCREEN_SPACE_AA_MAX" });
	bind_enum(cls, "ViewportOcclusionCullingBuildQuality", { "VIEWPORT_OCCLUSION_BUILD_QUALITY_LOW", "VIEWPORT_OCCLUSION_BUILD_QUALITY_MEDIUM", "VIEWPORT_OCCLUSION_BUILD_QUALITY_HIGH" });
	bind_enum(cls, "ViewportRenderInfo", { "VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME", "VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME", "VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME", "VIEWPORT_RENDER_INFO_MAX" });
	bind_enum(cls, "ViewportRenderInfoType", { "VIEWPORT_RENDER_INFO_TYPE_VISIBLE", "VIEWPORT_RENDER_INFO_TYPE_SHADOW", "VIEWPORT_RENDER_INFO_TYPE_CANVAS", "VIEWPORT_RENDER_INFO_TYPE_MAX" });
	bind_enum(cls, "ViewportDebugDraw", { "VIEWPORT_DEBUG_DRAW_DISABLED", "VIEWPORT_DEBUG_DRAW_UNSHADED", "VIEWPORT_DEBUG_DRAW_LIGHTING", "VIEWPORT_DEBUG_DRAW_OVERDRAW", "VIEWPORT_DEBUG_DRAW_WIREFRAME", "VIEWPORT_DEBUG_DRAW_NORMAL_BUFFER", "VIEWPORT_DEBUG_DRAW_VOXEL_GI_ALBEDO", "VIEWPORT_DEBUG_DRAW_VOXEL_GI_LIGHTING", "VIEWPORT_DEBUG_DRAW_VOXEL_GI_EMISSION", "VIEWPORT_DEBUG_DRAW_SHADOW_ATLAS", "VIEWPORT_DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS", "VIEWPORT_DEBUG_DRAW_SCENE_LUMINANCE", "VIEWPORT_DEBUG_DRAW_SSAO", "VIEWPORT_DEBUG_DRAW_SSIL", "VIEWPORT_DEBUG_DRAW_PSSM_SPLITS", "VIEWPORT_DEBUG_DRAW_DECAL_ATLAS", "VIEWPORT_DEBUG_DRAW_SDFGI", "VIEWPORT_DEBUG_DRAW_SDFGI_PROBES", "VIEWPORT_DEBUG_DRAW_GI_BUFFER", "VIEWPORT_DEBUG_DRAW_DISABLE_LOD", "VIEWPORT_DEBUG_DRAW_CLUSTER_OMNI_LIGHTS", "VIEWPORT_DEBUG_DRAW_CLUSTER_SPOT_LIGHTS", "VIEWPORT_DEBUG_DRAW_CLUSTER_DECALS", "VIEWPORT_DEBUG_DRAW_CLUSTER_REFLECTION_PROBES", "VIEWPORT_DEBUG_DRAW_OCCLUDERS", "VIEWPORT_DEBUG_DRAW_MOTION_VECTORS", "VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER" });
	bind_enum(cls, "ViewportVRSMode", { "VIEWPORT_VRS_DISABLED", "VIEWPORT_VRS_TEXTURE", "VIEWPORT_VRS_XR", "VIEWPORT_VRS_MAX" });
	bind_enum(cls, "ViewportVRSUpdateMode", { "VIEWPORT_VRS_UPDATE_DISABLED", "VIEWPORT_VRS_UPDATE_ONCE", "VIEWPORT_VRS_UPDATE_ALWAYS", "VIEWPORT_VRS_UPDATE_MAX" });

	RS_BIND(sky_create);
	RS_BIND(sky_set_radiance_size, "sky", "radiance_size");
	RS_BIND(sky_set_mode, "sky", "mode");
	RS_BIND(sky_set_material, "sky", "material");
	bind_enum(cls, "SkyMode", { "SKY_MODE_AUTOMATIC", "SKY_MODE_QUALITY", "SKY_MODE_INCREMENTAL", "SKY_MODE_REALTIME" });
	RS_BIND(compositor_effect_create);
	RS_BIND(compositor_effect_set_enabled, "effect", "enabled");
	RS_BIND(compositor_effect_set_callback, "effect", "callback_type", "callback");
	RS_BIND(compositor_effect_set_flag, "effect", "flag", "set");
	ClassDB::bind_integer_constant(cls, "CompositorEffectFlags", "COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR", COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR);
	ClassDB::bind_integer_constant(cls, "CompositorEffectFlags", "COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_DEPTH", COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_DEPTH);
	ClassDB::bind_integer_constant(cls, "CompositorEffectFlags", "COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS", COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS);
	ClassDB::bind_integer_constant(cls, "CompositorEffectFlags", "COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS", COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS);
	ClassDB::bind_integer_constant(cls, "CompositorEffectFlags", "COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR", COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR);
	ClassDB::bind_integer_constant(cls, "CompositorEffectCallbackType", "COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE", COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE);
	ClassDB::bind_integer_constant(cls, "CompositorEffectCallbackType", "COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_OPAQUE", COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_OPAQUE);
	ClassDB::bind_integer_constant(cls, "CompositorEffectCallbackType", "COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY", COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY);
	ClassDB::bind_integer_constant(cls, "CompositorEffectCallbackType", "COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT", COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT);
	ClassDB::bind_integer_constant(cls, "CompositorEffectCallbackType", "COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT", COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT);
	ClassDB::bind_integer_constant(cls, "CompositorEffectCallbackType", "COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY", COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY);
	RS_BIND(compositor_create);
	RS_BIND(compositor_set_compositor_effects, "compositor", "effects");
	RS_BIND(environment_create);
	RS_BIND(environment_set_background, "env", "bg");
	RS_BIND(environment_set_camera_id, "env", "id");
	RS_BIND(environment_set_sky, "env", "sky");
	RS_BIND(environment_set_sky_custom_fov, "env", "scale");
	RS_BIND(environment_set_sky_orientation, "env", "orientation");
	RS_BIND(environment_set_bg_color, "env", "color");
	RS_BIND(environment_set_bg_energy, "env", "multiplier", "exposure_value");
	RS_BIND(environment_set_canvas_max_layer, "env", "max_layer");
	ClassDB::bind_method(D_METHOD("environment_set_ambient_light", "env", "color", "ambient", "energy", "sky_contribution", "reflection_source"), &RenderingServer::environment_set_ambient_light, int(ENV_AMBIENT_SOURCE_BG), 1.0, 0.0, int(ENV_REFLECTION_SOURCE_BG));
	RS_BIND(environment_set_glow, "env", "enable", "levels", "intensity", "strength", "mix", "bloom_threshold", "blend_mode", "hdr_bleed_threshold", "hdr_bleed_scale", "hdr_luminance_cap", "glow_map_strength", "glow_map");
	RS_BIND(environment_set_tonemap, "env", "tone_mapper", "exposure", "white");
	RS_BIND(environment_set_tonemap_agx_contrast, "env", "agx_contrast");
	RS_BIND(environment_set_adjustment, "env", "enable", "brightness", "contrast", "saturation", "use_1d_color_correction", "color_correction");
	RS_BIND(environment_set_ssr, "env", "enable", "max_steps", "fade_in", "fade_out", "depth_tolerance");
	RS_BIND(environment_set_ssao, "env", "enable", "radius", "intensity", "power", "detail", "horizon", "sharpness", "light_affect", "ao_channel_affect");
	ClassDB::bind_method(D_METHOD("environment_set_fog", "env", "enable", "light_color", "light_energy", "sun_scatter", "density", "height", "height_density", "aerial_perspective", "sky_affect", "fog_mode"), &RenderingServer::environment_set_fog, int(ENV_FOG_MODE_EXPONENTIAL));
	RS_BIND(environment_set_fog_depth, "env", "curve", "begin", "end");
	RS_BIND(environment_set_sdfgi, "env", "enable", "cascades", "min_cell_size", "y_scale", "use_occlusion", "bounce_feedback", "read_sky", "energy", "normal_bias", "probe_bias");
	RS_BIND(environment_set_volumetric_fog, "env", "enable", "density", "albedo", "emission", "emission_energy", "anisotropy", "length", "p_detail_spread", "gi_inject", "temporal_reprojection", "temporal_reprojection_amount", "ambient_inject", "sky_affect");
	RS_BIND(environment_glow_set_use_bicubic_upscale, "enable");
	RS_BIND(environment_set_ssr_half_size, "half_size");
	RS_BIND(environment_set_ssr_roughness_quality, "quality");
	RS_BIND(environment_set_ssao_quality, "quality", "half_size", "adaptive_target", "blur_passes", "fadeout_from", "fadeout_to");
	RS_BIND(environment_set_ssil_quality, "quality", "half_size", "adaptive_target", "blur_passes", "fadeout_from", "fadeout_to");
	RS_BIND(environment_set_sdfgi_ray_count, "ray_count");
	RS_BIND(environment_set_sdfgi_frames_to_converge, "frames");
	RS_BIND(environment_set_sdfgi_frames_to_update_light, "frames");
	RS_BIND(environment_set_volumetric_fog_volume_size, "size", "depth");
	RS_BIND(environment_set_volumetric_fog_filter_active, "active");
	RS_BIND(screen_space_roughness_limiter_set_active, "enable", "amount", "limit");
	RS_BIND(sub_surface_scattering_set_quality, "quality");
	RS_BIND(sub_surface_scattering_set_scale, "scale", "depth_scale");
	bind_enum(cls, "EnvironmentBG", { "ENV_BG_CLEAR_COLOR", "ENV_BG_COLOR", "ENV_BG_SKY", "ENV_BG_CANVAS", "ENV_BG_KEEP", "ENV_BG_CAMERA_FEED", "ENV_BG_MAX" });
	bind_enum(cls, "EnvironmentAmbientSource", { "ENV_AMBIENT_SOURCE_BG", "ENV_AMBIENT_SOURCE_DISABLED", "ENV_AMBIENT_SOURCE_COLOR", "ENV_AMBIENT_SOURCE_SKY" });
	bind_enum(cls, "EnvironmentReflectionSource", { "ENV_REFLECTION_SOURCE_BG", "ENV_REFLECTION_SOURCE_DISABLED", "ENV_REFLECTION_SOURCE_SKY" });
	bind_enum(cls, "EnvironmentGlowBlendMode", { "ENV_GLOW_BLEND_MODE_ADDITIVE", "ENV_GLOW_BLEND_MODE_SCREEN", "ENV_GLOW_BLEND_MODE_SOFTLIGHT", "ENV_GLOW_BLEND_MODE_REPLACE", "ENV_GLOW_BLEND_MODE_MIX" });
	bind_enum(cls, "EnvironmentFogMode", { "ENV_FOG_MODE_EXPONENTIAL", "ENV_FOG_MODE_DEPTH" });
	bind_enum(cls, "EnvironmentToneMapper", { "ENV_TONE_MAPPER_LINEAR", "ENV_TONE_MAPPER_REINHARD", "ENV_TONE_MAPPER_FILMIC", "ENV_TONE_MAPPER_ACES", "ENV_TONE_MAPPER_AGX" });
	bind_enum(cls, "EnvironmentSSRRoughnessQuality", { "ENV_SSR_ROUGHNESS_QUALITY_DISABLED", "ENV_SSR_ROUGHNESS_QUALITY_LOW", "ENV_SSR_ROUGHNESS_QUALITY_MEDIUM", "ENV_SSR_ROUGHNESS_QUALITY_HIGH" });
	bind_enum(cls, "EnvironmentSSAOQuality", { "ENV_SSAO_QUALITY_VERY_LOW", "ENV_SSAO_QUALITY_LOW", "ENV_SSAO_QUALITY_MEDIUM", "ENV_SSAO_QUALITY_HIGH", "ENV_SSAO_QUALITY_ULTRA" });
	bind_enum(cls, "EnvironmentSSILQuality", { "ENV_SSIL_QUALITY_VERY_LOW", "ENV_SSIL_QUALITY_LOW", "ENV_SSIL_QUALITY_MEDIUM", "ENV_SSIL_QUALITY_HIGH", "ENV_SSIL_QUALITY_ULTRA" });
	bind_enum(cls, "EnvironmentSDFGIYScale", { "ENV_SDFGI_Y_SCALE_50_PERCENT", "ENV_SDFGI_Y_SCALE_75_PERCENT", "ENV_SDFGI_Y_SCALE_100_PERCENT" });
	bind_enum(cls, "EnvironmentSDFGIRayCount", { "ENV_SDFGI_RAY_COUNT_4", "ENV_SDFGI_RAY_COUNT_8", "ENV_SDFGI_RAY_COUNT_16", "ENV_SDFGI_RAY_COUNT_32", "ENV_SDFGI_RAY_COUNT_64", "ENV_SDFGI_RAY_COUNT_96", "ENV_SDFGI_RAY_COUNT_128", "ENV_SDFGI_RAY_COUNT_MAX" });
	bind_enum(cls, "EnvironmentSDFGIFramesToConverge", { "ENV_SDFGI_CONVERGE_IN_5_FRAMES", "ENV_SDFGI_CONVERGE_IN_10_FRAMES", "ENV_SDFGI_CONVERGE_IN_15_FRAMES", "ENV_SDFGI_CONVERGE_IN_20_FRAMES", "ENV_SDFGI_CONVERGE_IN_25_FRAMES", "ENV_SDFGI_CONVERGE_IN_30_FRAMES", "ENV_SDFGI_CONVERGE_MAX" });
	bind_enum(cls, "EnvironmentSDFGIFramesToUpdateLight", { "ENV_SDFGI_UPDATE_LIGHT_IN_1_FRAME", "ENV_SDFGI_UPDATE_LIGHT_IN_2_FRAMES", "ENV_SDFGI_UPDATE_LIGHT_IN_4_FRAMES", "ENV_SDFGI_UPDATE_LIGHT_IN_8_FRAMES", "ENV_SDFGI_UPDATE_LIGHT_IN_16_FRAMES", "ENV_SDFGI_UPDATE_LIGHT_MAX" });
	bind_enum(cls, "SubSurfaceScatteringQuality", { "SUB_SURFACE_SCATTERING_QUALITY_DISABLED", "SUB_SURFACE_SCATTERING_QUALITY_LOW", "SUB_SURFACE_SCATTERING_QUALITY_MEDIUM", "SUB_SURFACE_SCATTERING_QUALITY_HIGH" });
	RS_BIND(camera_attributes_create);
	RS_BIND(camera_attributes_set_dof_blur_quality, "quality", "use_jitter");
	RS_BIND(camera_attributes_set_dof_blur_bokeh_shape, "shape");
	RS_BIND(camera_attributes_set_dof_blur, "camera_attributes", "far_enable", "far_distance", "far_transition", "near_enable", "near_distance", "near_transition", "amount");
	RS_BIND(camera_attributes_set_exposure, "camera_attributes", "multiplier", "normalization");
	RS_BIND(camera_attributes_set_auto_exposure, "camera_attributes", "enable", "min_sensitivity", "max_sensitivity", "speed", "scale");
	bind_enum(cls, "DOFBokehShape", { "DOF_BOKEH_BOX", "DOF_BOKEH_HEXAGON", "DOF_BOKEH_CIRCLE" });
	bind_enum(cls, "DOFBlurQuality", { "DOF_BLUR_QUALITY_VERY_LOW", "DOF_BLUR_QUALITY_LOW", "DOF_BLUR_QUALITY_MEDIUM", "DOF_BLUR_QUALITY_HIGH" });

	RS_BIND(scenario_create);
	RS_BIND(scenario_set_environment, "scenario", "environment");
	RS_BIND(scenario_set_fallback_environment, "scenario", "environment");
	RS_BIND(scenario_set_camera_attributes, "scenario", "effects");
	RS_BIND(scenario_set_compositor, "scenario", "compositor");

	RS_BIND(instance_create2, "base", "scenario");
	RS_BIND(instance_create);
	RS_BIND(instance_set_base, "instance", "base");
	RS_BIND(instance_set_scenario, "instance", "scenario");
	RS_BIND(instance_set_layer_mask, "instance", "mask");
	RS_BIND(instance_set_pivot_data, "instance", "sorting_offset", "use_aabb_center");
	RS_BIND(instance_set_transform, "instance", "transform");
	RS_BIND(instance_attach_object_instance_id, "instance", "id");
	RS_BIND(instance_set_blend_shape_weight, "instance", "shape", "weight");
	RS_BIND(instance_set_surface_override_material, "instance", "surface", "material");
	RS_BIND(instance_set_visible, "instance", "visible");
	RS_BIND(instance_geometry_set_transparency, "instance", "transparency");
	RS_BIND(instance_teleport, "instance");
	RS_BIND(instance_set_custom_aabb, "instance", "aabb");
	RS_BIND(instance_attach_skeleton, "instance", "skeleton");
	RS_BIND(instance_set_extra_visibility_margin, "instance", "margin");
	RS_BIND(instance_set_visibility_parent, "instance", "parent");
	RS_BIND(instance_set_ignore_culling, "instance", "enabled");
	RS_BIND(instance_geometry_set_flag, "instance", "flag", "enabled");
	RS_BIND(instance_geometry_set_cast_shadows_setting, "instance", "shadow_casting_setting");
	RS_BIND(instance_geometry_set_material_override, "instance", "material");
	RS_BIND(instance_geometry_set_material_overlay, "instance", "material");
	RS_BIND(instance_geometry_set_visibility_range, "instance", "min", "max", "min_margin", "max_margin", "fade_mode");
	RS_BIND(instance_geometry_set_lightmap, "instance", "lightmap", "lightmap_uv_scale", "lightmap_slice");
	RS_BIND(instance_geometry_set_lod_bias, "instance", "lod_bias");
	RS_BIND(instance_geometry_set_shader_parameter, "instance", "parameter", "value");
	RS_BIND(instance_geometry_get_shader_parameter, "instance", "parameter");
	RS_BIND(instance_geometry_get_shader_parameter_default_value, "instance", "parameter");
	ClassDB::bind_method(D_METHOD("instance_geometry_get_shader_parameter_list", "instance"), &RenderingServer::_instance_geometry_get_shader_parameter_list_bind);
	ClassDB::bind_method(D_METHOD("instances_cull_aabb", "aabb", "scenario"), &RenderingServer::_instances_cull_aabb_bind, RID());
	ClassDB::bind_method(D_METHOD("instances_cull_ray", "from", "to", "scenario"), &RenderingServer::_instances_cull_ray_bind, RID());
	ClassDB::bind_method(D_METHOD("instances_cull_convex", "convex", "scenario"), &RenderingServer::_instances_cull_convex_bind, RID());
	bind_enum(cls, "InstanceType", { "INSTANCE_NONE", "INSTANCE_MESH", "INSTANCE_MULTIMESH", "INSTANCE_PARTICLES", "INSTANCE_PARTICLES_COLLISION", "INSTANCE_LIGHT", "INSTANCE_REFLECTION_PROBE", "INSTANCE_DECAL", "INSTANCE_VOXEL_GI", "INSTANCE_LIGHTMAP", "INSTANCE_OCCLUDER", "INSTANCE_VISIBLITY_NOTIFIER", "INSTANCE_FOG_VOLUME", "INSTANCE_MAX" });
	ClassDB::bind_integer_constant(cls, "InstanceType", "INSTANCE_GEOMETRY_MASK", INSTANCE_GEOMETRY_MASK);
	bind_enum(cls, "InstanceFlags", { "INSTANCE_FLAG_USE_BAKED_LIGHT", "INSTANCE_FLAG_USE_DYNAMIC_GI", "INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE", "INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING", "INSTANCE_FLAG_MAX" });
	bind_enum(cls, "ShadowCastingSetting", { "SHADOW_CASTING_SETTING_OFF", "SHADOW_CASTING_SETTING_ON", "SHADOW_CASTING_SETTING_DOUBLE_SIDED", "SHADOW_CASTING_SETTING_SHADOWS_ONLY" });
	bind_enum(cls, "VisibilityRangeFadeMode", { "VISIBILITY_RANGE_FADE_DISABLED", "VISIBILITY_RANGE_FADE_SELF", "VISIBILITY_RANGE_FADE_DEPENDENCIES" });
	bind_enum(cls, "BakeChannels", { "BAKE_CHANNEL_ALBEDO_ALPHA", "BAKE_CHANNEL_NORMAL", "BAKE_CHANNEL_ORM", "BAKE_CHANNEL_EMISSION" });

	RS_BIND(canvas_create);
	RS_BIND(canvas_set_item_mirroring, "canvas", "item", "mirroring");
	RS_BIND(canvas_set_item_repeat, "item", "repeat_size", "repeat_times");
	RS_BIND(canvas_set_modulate, "canvas", "color");
	RS_BIND(canvas_set_disable_scale, "disable");
	RS_BIND(canvas_texture_create);
	RS_BIND(canvas_texture_set_channel, "canvas_texture", "channel", "texture");
	RS_BIND(canvas_texture_set_shading_parameters, "canvas_texture", "base_color", "shininess");
	RS_BIND(canvas_texture_set_texture_filter, "canvas_texture", "filter");
	RS_BIND(canvas_texture_set_texture_repeat, "canvas_texture", "repeat");
	RS_BIND(canvas_item_create);
	RS_BIND(canvas_item_set_parent, "item", "parent");
	RS_BIND(canvas_item_set_default_texture_filter, "item", "filter");
	RS_BIND(canvas_item_set_default_texture_repeat, "item", "repeat");
	RS_BIND(canvas_item_set_visible, "item", "visible");
	RS_BIND(canvas_item_set_light_mask, "item", "mask");
	RS_BIND(canvas_item_set_visibility_layer, "item", "visibility_layer");
	RS_BIND(canvas_item_set_transform, "item", "transform");
	RS_BIND(canvas_item_set_clip, "item", "clip");
	RS_BIND(canvas_item_set_distance_field_mode, "item", "enabled");
	ClassDB::bind_method(D_METHOD("canvas_item_set_custom_rect", "item", "use_custom_rect", "rect"), &RenderingServer::canvas_item_set_custom_rect, Rect2());
	RS_BIND(canvas_item_set_modulate, "item", "color");
	RS_BIND(canvas_item_set_self_modulate, "item", "color");
	RS_BIND(canvas_item_set_draw_behind_parent, "item", "enabled");
	RS_BIND(canvas_item_set_interpolated, "item", "interpolated");
	RS_BIND(canvas_item_reset_physics_interpolation, "item");
	RS_BIND(canvas_item_transform_physics_interpolation, "item", "transform");
	ClassDB::bind_method(D_METHOD("canvas_item_add_line", "item", "from", "to", "color", "width", "antialiased"), &RenderingServer::canvas_item_add_line, -1.0, false);
	ClassDB::bind_method(D_METHOD("canvas_item_add_polyline", "item", "points", "colors", "width", "antialiased"), &RenderingServer::canvas_item_add_polyline, -1.0, false);
	ClassDB::bind_method(D_METHOD("canvas_item_add_multiline", "item", "points", "colors", "width", "antialiased"), &RenderingServer::canvas_item_add_multiline, -1.0, false);
	ClassDB::bind_method(D_METHOD("canvas_item_add_rect", "item", "rect", "color", "antialiased"), &RenderingServer::canvas_item_add_rect, false);
	ClassDB::bind_method(D_METHOD("canvas_item_add_circle", "item", "pos", "radius", "color", "antialiased"), &RenderingServer::canvas_item_add_circle, false);
	ClassDB::bind_method(D_METHOD("canvas_item_add_ellipse", "item", "pos", "major", "minor", "color", "antialiased"), &RenderingServer::canvas_item_add_ellipse, false);
	ClassDB::bind_method(D_METHOD("canvas_item_add_texture_rect", "item", "rect", "texture", "tile", "modulate", "transpose"), &RenderingServer::canvas_item_add_texture_rect, false, Color(1.0f, 1.0f, 1.0f, 1.0f), false);
	ClassDB::bind_method(D_METHOD("canvas_item_add_msdf_texture_rect_region", "item", "rect", "texture", "src_rect", "modulate", "outline_size", "px_range", "scale"), &RenderingServer::canvas_item_add_msdf_texture_rect_region, Color(1.0f, 1.0f, 1.0f, 1.0f), 0, 1.0, 1.0);
	RS_BIND(canvas_item_add_lcd_texture_rect_region, "item", "rect", "texture", "src_rect", "modulate");
	ClassDB::bind_method(D_METHOD("canvas_item_add_texture_rect_region", "item", "rect", "texture", "src_rect", "modulate", "transpose", "clip_uv"), &RenderingServer::canvas_item_add_texture_rect_region, Color(1.0f, 1.0f, 1.0f, 1.0f), false, true);
	ClassDB::bind_method(D_METHOD("canvas_item_add_nine_patch", "item", "rect", "source", "texture", "topleft", "bottomright", "x_axis_mode", "y_axis_mode", "draw_center", "modulate"), &RenderingServer::canvas_item_add_nine_patch, int(NINE_PATCH_STRETCH), int(NINE_PATCH_STRETCH), true, Color(1.0f, 1.0f, 1.0f, 1.0f));
	RS_BIND(canvas_item_add_primitive, "item", "points", "colors", "uvs", "texture");
	ClassDB::bind_method(D_METHOD("canvas_item_add_polygon", "item", "points", "colors", "uvs", "texture"), &RenderingServer::canvas_item_add_polygon, PackedVector2Array(), RID());
	ClassDB::bind_method(D_METHOD("canvas_item_add_triangle_array", "item", "indices", "points", "colors", "uvs", "bones", "weights", "texture", "count"), &RenderingServer::canvas_item_add_triangle_array, PackedVector2Array(), PackedInt32Array(), PackedFloat32Array(), RID(), -1);
	ClassDB::bind_method(D_METHOD("canvas_item_add_mesh", "item", "mesh", "transform", "modulate", "texture"), &RenderingServer::canvas_item_add_mesh, Transform2D(), Color(1.0f, 1.0f, 1.0f, 1.0f), RID());
	ClassDB::bind_method(D_METHOD("canvas_item_add_multimesh", "item", "mesh", "texture"), &RenderingServer::canvas_item_add_multimesh, RID());
	RS_BIND(canvas_item_add_particles, "item", "particles", "texture");
	RS_BIND(canvas_item_add_set_transform, "item", "transform");
	RS_BIND(canvas_item_add_clip_ignore, "item", "ignore");
	ClassDB::bind_method(D_METHOD("canvas_item_add_animation_slice", "item", "animation_length", "slice_begin", "slice_end", "offset"), &RenderingServer::canvas_item_add_animation_slice, 0.0);
	RS_BIND(canvas_item_set_sort_children_by_y, "item", "enabled");
	RS_BIND(canvas_item_set_z_index, "item", "z_index");
	RS_BIND(canvas_item_set_z_as_relative_to_parent, "item", "enabled");
	RS_BIND(canvas_item_set_copy_to_backbuffer, "item", "enabled", "rect");
	RS_BIND(canvas_item_attach_skeleton, "item", "skeleton");
	RS_BIND(canvas_item_clear, "item");
	RS_BIND(canvas_item_set_draw_index, "item", "index");
	RS_BIND(canvas_item_set_material, "item", "material");
	RS_BIND(canvas_item_set_use_parent_material, "item", "enabled");
	RS_BIND(canvas_item_set_instance_shader_parameter, "instance", "parameter", "value");
	RS_BIND(canvas_item_get_instance_shader_parameter, "instance", "parameter");
	RS_BIND(canvas_item_get_instance_shader_parameter_default_value, "instance", "parameter");
	ClassDB::bind_method(D_METHOD("canvas_item_get_instance_shader_parameter_list", "instance"), &RenderingServer::_canvas_item_get_instance_shader_parameter_list_bind);
	RS_BIND(canvas_item_set_visibility_notifier, "item", "enable", "area", "enter_callable", "exit_callable");
	ClassDB::bind_method(D_METHOD("canvas_item_set_canvas_group_mode", "item", "mode", "clear_margin", "fit_empty", "fit_margin", "blur_mipmaps"), &RenderingServer::canvas_item_set_canvas_group_mode, 5.0, false, 0.0, false);
	RS_BIND(debug_canvas_item_get_rect, "item");
	bind_enum(cls, "CanvasTextureChannel", { "CANVAS_TEXTURE_CHANNEL_DIFFUSE", "CANVAS_TEXTURE_CHANNEL_NORMAL", "CANVAS_TEXTURE_CHANNEL_SPECULAR" });
	bind_enum(cls, "NinePatchAxisMode", { "NINE_PATCH_STRETCH", "NINE_PATCH_TILE", "NINE_PATCH_TILE_FIT" });
	bind_enum(cls, "CanvasItemTextureFilter", { "CANVAS_ITEM_TEXTURE_FILTER_DEFAULT", "CANVAS_ITEM_TEXTURE_FILTER_NEAREST", "CANVAS_ITEM_TEXTURE_FILTER_LINEAR", "CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS", "CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS", "CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC", "CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC", "CANVAS_ITEM_TEXTURE_FILTER_MAX" });
	bind_enum(cls, "CanvasItemTextureRepeat", { "CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT", "CANVAS_ITEM_TEXTURE_REPEAT_DISABLED", "CANVAS_ITEM_TEXTURE_REPEAT_ENABLED", "CANVAS_ITEM_TEXTURE_REPEAT_MIRROR", "CANVAS_ITEM_TEXTURE_REPEAT_MAX" });
	bind_enum(cls, "CanvasGroupMode", { "CANVAS_GROUP_MODE_DISABLED", "CANVAS_GROUP_MODE_CLIP_ONLY", "CANVAS_GROUP_MODE_CLIP_AND_DRAW", "CANVAS_GROUP_MODE_TRANSPARENT" });

	// Canvas lights: registered in this order, not their declaration order.
	RS_BIND(canvas_light_create);
	RS_BIND(canvas_light_attach_to_canvas, "light", "canvas");
	RS_BIND(canvas_light_set_enabled, "light", "enabled");
	RS_BIND(canvas_light_set_texture_scale, "light", "scale");
	RS_BIND(canvas_light_set_transform, "light", "transform");
	RS_BIND(canvas_light_set_texture, "light", "texture");
	RS_BIND(canvas_light_set_texture_offset, "light", "offset");
	RS_BIND(canvas_light_set_color, "light", "color");
	RS_BIND(canvas_light_set_height, "light", "height");
	RS_BIND(canvas_light_set_energy, "light", "energy");
	RS_BIND(canvas_light_set_z_range, "light", "min_z", "max_z");
	RS_BIND(canvas_light_set_layer_range, "light", "min_layer", "max_layer");
	RS_BIND(canvas_light_set_item_cull_mask, "light", "mask");
	RS_BIND(canvas_light_set_item_shadow_cull_mask, "light", "mask");
	RS_BIND(canvas_light_set_mode, "light", "mode");
	RS_BIND(canvas_light_set_shadow_enabled, "light", "enabled");
	RS_BIND(canvas_light_set_shadow_filter, "light", "filter");
	RS_BIND(canvas_light_set_shadow_color, "light", "color");
	RS_BIND(canvas_light_set_shadow_smooth, "light", "smooth");
	RS_BIND(canvas_light_set_blend_mode, "light", "mode");
	RS_BIND(canvas_light_set_interpolated, "light", "interpolated");
	RS_BIND(canvas_light_reset_physics_interpolation, "light");
	RS_BIND(canvas_light_transform_physics_interpolation, "light", "transform");
	bind_enum(cls, "CanvasLightMode", { "CANVAS_LIGHT_MODE_POINT", "CANVAS_LIGHT_MODE_DIRECTIONAL" });
	bind_enum(cls, "CanvasLightBlendMode", { "CANVAS_LIGHT_BLEND_MODE_ADD", "CANVAS_LIGHT_BLEND_MODE_SUB", "CANVAS_LIGHT_BLEND_MODE_MIX" });
	bind_enum(cls, "CanvasLightShadowFilter", { "CANVAS_LIGHT_FILTER_NONE", "CANVAS_LIGHT_FILTER_PCF5", "CANVAS_LIGHT_FILTER_PCF13", "CANVAS_LIGHT_FILTER_MAX" });

	RS_BIND(canvas_light_occluder_create);
	RS_BIND(canvas_light_occluder_attach_to_canvas, "occluder", "canvas");
	RS_BIND(canvas_light_occluder_set_enabled, "occluder", "enabled");
	RS_BIND(canvas_light_occluder_set_polygon, "occluder", "polygon");
	RS_BIND(canvas_light_occluder_set_as_sdf_collision, "occluder", "enable");
	RS_BIND(canvas_light_occluder_set_transform, "occluder", "transform");
	RS_BIND(canvas_light_occluder_set_light_mask, "occluder", "mask");
	RS_BIND(canvas_light_occluder_set_interpolated, "occluder", "interpolated");
	RS_BIND(canvas_light_occluder_reset_physics_interpolation, "occluder");
	RS_BIND(canvas_light_occluder_transform_physics_interpolation, "occluder", "transform");

	RS_BIND(canvas_occluder_polygon_create);
	RS_BIND(canvas_occluder_polygon_set_shape, "occluder_polygon", "shape", "closed");
	RS_BIND(canvas_occluder_polygon_set_cull_mode, "occluder_polygon", "mode");
	RS_BIND(canvas_set_shadow_texture_size, "size");
	bind_enum(cls, "CanvasOccluderPolygonCullMode", { "CANVAS_OCCLUDER_POLYGON_CULL_DISABLED", "CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE", "CANVAS_OCCLUDER_POLYGON_CULL_COUNTER_CLOCKWISE" });

	RS_BIND(global_shader_parameter_add, "name", "type", "default_value");
	RS_BIND(global_shader_parameter_remove, "name");
	ClassDB::bind_method(D_METHOD("global_shader_parameter_get_list"), &RenderingServer::_global_shader_parameter_get_list);
	RS_BIND(global_shader_parameter_set, "name", "value");
	RS_BIND(global_shader_parameter_set_override, "name", "value");
	RS_BIND(global_shader_parameter_get, "name");
	RS_BIND(global_shader_parameter_get_type, "name");
	bind_enum(cls, "GlobalShaderParameterType", { "GLOBAL_VAR_TYPE_BOOL", "GLOBAL_VAR_TYPE_BVEC2", "GLOBAL_VAR_TYPE_BVEC3", "GLOBAL_VAR_TYPE_BVEC4", "GLOBAL_VAR_TYPE_INT", "GLOBAL_VAR_TYPE_IVEC2", "GLOBAL_VAR_TYPE_IVEC3", "GLOBAL_VAR_TYPE_IVEC4", "GLOBAL_VAR_TYPE_RECT2I", "GLOBAL_VAR_TYPE_UINT", "GLOBAL_VAR_TYPE_UVEC2", "GLOBAL_VAR_TYPE_UVEC3", "GLOBAL_VAR_TYPE_UVEC4", "GLOBAL_VAR_TYPE_FLOAT", "GLOBAL_VAR_TYPE_VEC2", "GLOBAL_VAR_TYPE_VEC3", "GLOBAL_VAR_TYPE_VEC4", "GLOBAL_VAR_TYPE_COLOR", "GLOBAL_VAR_TYPE_RECT2", "GLOBAL_VAR_TYPE_MAT2", "GLOBAL_VAR_TYPE_MAT3", "GLOBAL_VAR_TYPE_MAT4", "GLOBAL_VAR_TYPE_TRANSFORM_2D", "GLOBAL_VAR_TYPE_TRANSFORM", "GLOBAL_VAR_TYPE_SAMPLER2D", "GLOBAL_VAR_TYPE_SAMPLER2DARRAY", "GLOBAL_VAR_TYPE_SAMPLER3D", "GLOBAL_VAR_TYPE_SAMPLERCUBE", "GLOBAL_VAR_TYPE_SAMPLEREXT", "GLOBAL_VAR_TYPE_MAX" });

	ClassDB::bind_method(D_METHOD("free_rid", "rid"), &RenderingServer::free);
	RS_BIND(request_frame_drawn_callback, "callable");
	RS_BIND(has_changed);
	RS_BIND(get_rendering_info, "info");
	RS_BIND(get_video_adapter_name);
	RS_BIND(get_video_adapter_vendor);
	RS_BIND(get_video_adapter_api_version);
	RS_BIND(get_current_rendering_driver_name);
	RS_BIND(get_current_rendering_method);
	RS_BIND(make_sphere_mesh, "latitudes", "longitudes", "radius");
	RS_BIND(get_test_cube);
	RS_BIND(get_test_texture);
	RS_BIND(get_white_texture);
	RS_BIND(get_default_clear_color);
	RS_BIND(set_default_clear_color, "color");
	RS_BIND(has_os_feature, "feature");
	RS_BIND(set_debug_generate_wireframes, "generate");
	RS_BIND(is_render_loop_enabled);
	RS_BIND(set_render_loop_enabled, "enabled");
	RS_BIND(get_frame_setup_time_cpu);
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "render_loop_enabled"), "set_render_loop_enabled", "is_render_loop_enabled");
	bind_enum(cls, "RenderingInfo", { "RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME", "RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME", "RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME", "RENDERING_INFO_TEXTURE_MEM_USED", "RENDERING_INFO_BUFFER_MEM_USED", "RENDERING_INFO_VIDEO_MEM_USED", "RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS", "RENDERING_INFO_PIPELINE_COMPILATIONS_MESH", "RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE", "RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW", "RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION" });
	bind_enum(cls, "PipelineSource", { "PIPELINE_SOURCE_CANVAS", "PIPELINE_SOURCE_MESH", "PIPELINE_SOURCE_SURFACE", "PIPELINE_SOURCE_DRAW", "PIPELINE_SOURCE_SPECIALIZATION", "PIPELINE_SOURCE_MAX" });
	bind_enum(cls, "SplashStretchMode", { "SPLASH_STRETCH_MODE_DISABLED", "SPLASH_STRETCH_MODE_KEEP", "SPLASH_STRETCH_MODE_KEEP_WIDTH", "SPLASH_STRETCH_MODE_KEEP_HEIGHT", "SPLASH_STRETCH_MODE_COVER", "SPLASH_STRETCH_MODE_IGNORE" });

	ClassDB::add_signal(cls, MethodInfo("frame_pre_draw"));
	ClassDB::add_signal(cls, MethodInfo("frame_post_draw"));

	ClassDB::bind_method(D_METHOD("force_sync"), &RenderingServer::sync);
	ClassDB::bind_method(D_METHOD("force_draw", "swap_buffers", "frame_step"), &RenderingServer::draw, true, 0.0);
	RS_BIND(is_on_render_thread);
	RS_BIND(call_on_render_thread, "callable");
	RS_BIND(has_feature, "feature");
	bind_enum(cls, "Features", { "FEATURE_SHADERS", "FEATURE_MULTITHREADED" });
}

#undef RS_BIND
