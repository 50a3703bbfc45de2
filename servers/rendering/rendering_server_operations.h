#pragma once

// The server's abstract operations, one row each, in declaration order:
//   RS_OP(return type, name, const-ness, (parameters), (argument names))
// rendering_server.h expands the rows into pure virtual declarations; test
// doubles expand them into recording overrides. Script registration, which
// has its own order and names, lives in rendering_server_binds.cpp.
//
// Families so far: textures, shaders, materials, meshes, multimeshes, skeletons, lights to lightmaps, particles
// to cameras, viewports, skies to camera
// attributes, scenarios, instances, canvases, canvas
// textures, canvas items, canvas lights, canvas light occluders, canvas occluder
// polygons, global shader parameters and the server-wide operations.

#define RS_NOCONST
#define RS_CONST const

#define RENDERING_SERVER_TEXTURE_OPERATIONS(RS_OP) \
	RS_OP(RID, texture_2d_create, RS_NOCONST, (const Ref<Image> &p_image), (p_image)) \
	RS_OP(RID, texture_2d_layered_create, RS_NOCONST, (const Vector<Ref<Image>> &p_layers, TextureLayeredType p_layered_type), (p_layers, p_layered_type)) \
	RS_OP(RID, texture_3d_create, RS_NOCONST, (Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_data), (p_format, p_width, p_height, p_depth, p_mipmaps, p_data)) \
	RS_OP(RID, texture_external_create, RS_NOCONST, (int p_width, int p_height, uint64_t p_external_buffer), (p_width, p_height, p_external_buffer)) \
	RS_OP(RID, texture_proxy_create, RS_NOCONST, (RID p_base), (p_base)) \
	RS_OP(RID, texture_create_from_native_handle, RS_NOCONST, (TextureType p_type, Image::Format p_format, uint64_t p_native_handle, int p_width, int p_height, int p_depth, int p_layers, TextureLayeredType p_layered_type), (p_type, p_format, p_native_handle, p_width, p_height, p_depth, p_layers, p_layered_type)) \
	RS_OP(void, texture_2d_update, RS_NOCONST, (RID p_texture, const Ref<Image> &p_image, int p_layer), (p_texture, p_image, p_layer)) \
	RS_OP(void, texture_3d_update, RS_NOCONST, (RID p_texture, const Vector<Ref<Image>> &p_data), (p_texture, p_data)) \
	RS_OP(void, texture_external_update, RS_NOCONST, (RID p_texture, int p_width, int p_height, uint64_t p_external_buffer), (p_texture, p_width, p_height, p_external_buffer)) \
	RS_OP(void, texture_proxy_update, RS_NOCONST, (RID p_texture, RID p_proxy_to), (p_texture, p_proxy_to)) \
	RS_OP(RID, texture_2d_placeholder_create, RS_NOCONST, (), ()) \
	RS_OP(RID, texture_2d_layered_placeholder_create, RS_NOCONST, (TextureLayeredType p_layered_type), (p_layered_type)) \
	RS_OP(RID, texture_3d_placeholder_create, RS_NOCONST, (), ()) \
	RS_OP(Ref<Image>, texture_2d_get, RS_CONST, (RID p_texture), (p_texture)) \
	RS_OP(Ref<Image>, texture_2d_layer_get, RS_CONST, (RID p_texture, int p_layer), (p_texture, p_layer)) \
	RS_OP(Vector<Ref<Image>>, texture_3d_get, RS_CONST, (RID p_texture), (p_texture)) \
	RS_OP(void, texture_replace, RS_NOCONST, (RID p_texture, RID p_by_texture), (p_texture, p_by_texture)) \
	RS_OP(void, texture_set_size_override, RS_NOCONST, (RID p_texture, int p_width, int p_height), (p_texture, p_width, p_height)) \
	RS_OP(void, texture_set_path, RS_NOCONST, (RID p_texture, const String &p_path), (p_texture, p_path)) \
	RS_OP(String, texture_get_path, RS_CONST, (RID p_texture), (p_texture)) \
	RS_OP(Image::Format, texture_get_format, RS_CONST, (RID p_texture), (p_texture)) \
	RS_OP(void, texture_set_detect_3d_callback, RS_NOCONST, (RID p_texture, TextureDetectCallback p_callback, void *p_userdata), (p_texture, p_callback, p_userdata)) \
	RS_OP(void, texture_set_detect_normal_callback, RS_NOCONST, (RID p_texture, TextureDetectCallback p_callback, void *p_userdata), (p_texture, p_callback, p_userdata)) \
	RS_OP(void, texture_set_detect_roughness_callback, RS_NOCONST, (RID p_texture, TextureDetectRoughnessCallback p_callback, void *p_userdata), (p_texture, p_callback, p_userdata)) \
	RS_OP(void, texture_list_usage, RS_NOCONST, (List<TextureInfo> *r_info), (r_info)) \
	RS_OP(void, texture_set_force_redraw_if_visible, RS_NOCONST, (RID p_texture, bool p_enable), (p_texture, p_enable)) \
	RS_OP(RID, texture_rd_create, RS_NOCONST, (RID p_rd_texture, TextureLayeredType p_layer_type), (p_rd_texture, p_layer_type)) \
	RS_OP(RID, texture_get_rd_texture, RS_CONST, (RID p_texture, bool p_srgb), (p_texture, p_srgb)) \
	RS_OP(uint64_t, texture_get_native_handle, RS_CONST, (RID p_texture, bool p_srgb), (p_texture, p_srgb))

#define RENDERING_SERVER_SHADER_MATERIAL_OPERATIONS(RS_OP) \
	RS_OP(RID, shader_create, RS_NOCONST, (), ()) \
	RS_OP(RID, shader_create_from_code, RS_NOCONST, (const String &p_code, const String &p_path_hint), (p_code, p_path_hint)) \
	RS_OP(void, shader_set_code, RS_NOCONST, (RID p_shader, const String &p_code), (p_shader, p_code)) \
	RS_OP(void, shader_set_path_hint, RS_NOCONST, (RID p_shader, const String &p_path), (p_shader, p_path)) \
	RS_OP(String, shader_get_code, RS_CONST, (RID p_shader), (p_shader)) \
	RS_OP(void, get_shader_parameter_list, RS_CONST, (RID p_shader, List<PropertyInfo> *p_param_list), (p_shader, p_param_list)) \
	RS_OP(Variant, shader_get_parameter_default, RS_CONST, (RID p_shader, const StringName &p_name), (p_shader, p_name)) \
	RS_OP(void, shader_set_default_texture_parameter, RS_NOCONST, (RID p_shader, const StringName &p_name, RID p_texture, int p_index), (p_shader, p_name, p_texture, p_index)) \
	RS_OP(RID, shader_get_default_texture_parameter, RS_CONST, (RID p_shader, const StringName &p_name, int p_index), (p_shader, p_name, p_index)) \
	RS_OP(ShaderNativeSourceCode, shader_get_native_source_code, RS_CONST, (RID p_shader), (p_shader)) \
	RS_OP(RID, material_create, RS_NOCONST, (), ()) \
	RS_OP(RID, material_create_from_shader, RS_NOCONST, (RID p_next_pass, int p_render_priority, RID p_shader), (p_next_pass, p_render_priority, p_shader)) \
	RS_OP(void, material_set_shader, RS_NOCONST, (RID p_shader_material, RID p_shader), (p_shader_material, p_shader)) \
	RS_OP(void, material_set_param, RS_NOCONST, (RID p_material, const StringName &p_parameter, const Variant &p_value), (p_material, p_parameter, p_value)) \
	RS_OP(Variant, material_get_param, RS_CONST, (RID p_material, const StringName &p_parameter), (p_material, p_parameter)) \
	RS_OP(void, material_set_render_priority, RS_NOCONST, (RID p_material, int p_priority), (p_material, p_priority)) \
	RS_OP(void, material_set_next_pass, RS_NOCONST, (RID p_material, RID p_next_material), (p_material, p_next_material)) \
	RS_OP(void, material_set_use_debanding, RS_NOCONST, (bool p_enable), (p_enable))

// Mesh operations besides those declared beside the surface format code
// (creation, surfaces, materials and blend-shape counts).
#define RENDERING_SERVER_MESH_OPERATIONS(RS_OP) \
	RS_OP(void, mesh_set_blend_shape_count, RS_NOCONST, (RID p_mesh, int p_blend_shape_count), (p_mesh, p_blend_shape_count)) \
	RS_OP(void, mesh_set_blend_shape_mode, RS_NOCONST, (RID p_mesh, BlendShapeMode p_mode), (p_mesh, p_mode)) \
	RS_OP(BlendShapeMode, mesh_get_blend_shape_mode, RS_CONST, (RID p_mesh), (p_mesh)) \
	RS_OP(void, mesh_surface_update_vertex_region, RS_NOCONST, (RID p_mesh, int p_surface, int p_offset, const PackedByteArray &p_data), (p_mesh, p_surface, p_offset, p_data)) \
	RS_OP(void, mesh_surface_update_attribute_region, RS_NOCONST, (RID p_mesh, int p_surface, int p_offset, const PackedByteArray &p_data), (p_mesh, p_surface, p_offset, p_data)) \
	RS_OP(void, mesh_surface_update_skin_region, RS_NOCONST, (RID p_mesh, int p_surface, int p_offset, const PackedByteArray &p_data), (p_mesh, p_surface, p_offset, p_data)) \
	RS_OP(void, mesh_surface_update_index_region, RS_NOCONST, (RID p_mesh, int p_surface, int p_offset, const PackedByteArray &p_data), (p_mesh, p_surface, p_offset, p_data)) \
	RS_OP(RID, mesh_surface_get_material, RS_CONST, (RID p_mesh, int p_surface), (p_mesh, p_surface)) \
	RS_OP(int, mesh_get_surface_count, RS_CONST, (RID p_mesh), (p_mesh)) \
	RS_OP(void, mesh_set_custom_aabb, RS_NOCONST, (RID p_mesh, const AABB &p_aabb), (p_mesh, p_aabb)) \
	RS_OP(AABB, mesh_get_custom_aabb, RS_CONST, (RID p_mesh), (p_mesh)) \
	RS_OP(void, mesh_set_path, RS_NOCONST, (RID p_mesh, const String &p_path), (p_mesh, p_path)) \
	RS_OP(String, mesh_get_path, RS_CONST, (RID p_mesh), (p_mesh)) \
	RS_OP(void, mesh_set_shadow_mesh, RS_NOCONST, (RID p_mesh, RID p_shadow_mesh), (p_mesh, p_shadow_mesh)) \
	RS_OP(void, mesh_surface_remove, RS_NOCONST, (RID p_mesh, int p_surface), (p_mesh, p_surface)) \
	RS_OP(void, mesh_clear, RS_NOCONST, (RID p_mesh), (p_mesh)) \
	RS_OP(void, mesh_list_usage, RS_NOCONST, (List<MeshInfo> *r_info), (r_info))

#define RENDERING_SERVER_MULTIMESH_SKELETON_OPERATIONS(RS_OP) \
	RS_OP(RID, multimesh_create, RS_NOCONST, (), ()) \
	RS_OP(void, multimesh_allocate_data, RS_NOCONST, (RID p_multimesh, int p_instances, MultimeshTransformFormat p_transform_format, bool p_color_format, bool p_custom_data_format, bool p_use_indirect), (p_multimesh, p_instances, p_transform_format, p_color_format, p_custom_data_format, p_use_indirect)) \
	RS_OP(int, multimesh_get_instance_count, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(void, multimesh_set_mesh, RS_NOCONST, (RID p_multimesh, RID p_mesh), (p_multimesh, p_mesh)) \
	RS_OP(void, multimesh_instance_set_transform, RS_NOCONST, (RID p_multimesh, int p_index, const Transform3D &p_transform), (p_multimesh, p_index, p_transform)) \
	RS_OP(void, multimesh_instance_set_transform_2d, RS_NOCONST, (RID p_multimesh, int p_index, const Transform2D &p_transform), (p_multimesh, p_index, p_transform)) \
	RS_OP(void, multimesh_instance_set_color, RS_NOCONST, (RID p_multimesh, int p_index, const Color &p_color), (p_multimesh, p_index, p_color)) \
	RS_OP(void, multimesh_instance_set_custom_data, RS_NOCONST, (RID p_multimesh, int p_index, const Color &p_custom_data), (p_multimesh, p_index, p_custom_data)) \
	RS_OP(RID, multimesh_get_mesh, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(AABB, multimesh_get_aabb, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(void, multimesh_set_custom_aabb, RS_NOCONST, (RID p_multimesh, const AABB &p_aabb), (p_multimesh, p_aabb)) \
	RS_OP(AABB, multimesh_get_custom_aabb, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(Transform3D, multimesh_instance_get_transform, RS_CONST, (RID p_multimesh, int p_index), (p_multimesh, p_index)) \
	RS_OP(Transform2D, multimesh_instance_get_transform_2d, RS_CONST, (RID p_multimesh, int p_index), (p_multimesh, p_index)) \
	RS_OP(Color, multimesh_instance_get_color, RS_CONST, (RID p_multimesh, int p_index), (p_multimesh, p_index)) \
	RS_OP(Color, multimesh_instance_get_custom_data, RS_CONST, (RID p_multimesh, int p_index), (p_multimesh, p_index)) \
	RS_OP(void, multimesh_set_buffer, RS_NOCONST, (RID p_multimesh, const PackedFloat32Array &p_buffer), (p_multimesh, p_buffer)) \
	RS_OP(RID, multimesh_get_command_buffer_rd_rid, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(RID, multimesh_get_buffer_rd_rid, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(PackedFloat32Array, multimesh_get_buffer, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(void, multimesh_set_buffer_interpolated, RS_NOCONST, (RID p_multimesh, const PackedFloat32Array &p_buffer, const PackedFloat32Array &p_buffer_previous), (p_multimesh, p_buffer, p_buffer_previous)) \
	RS_OP(void, multimesh_set_physics_interpolated, RS_NOCONST, (RID p_multimesh, bool p_interpolated), (p_multimesh, p_interpolated)) \
	RS_OP(void, multimesh_set_physics_interpolation_quality, RS_NOCONST, (RID p_multimesh, MultimeshPhysicsInterpolationQuality p_quality), (p_multimesh, p_quality)) \
	RS_OP(void, multimesh_instance_reset_physics_interpolation, RS_NOCONST, (RID p_multimesh, int p_index), (p_multimesh, p_index)) \
	RS_OP(void, multimesh_instances_reset_physics_interpolation, RS_NOCONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(void, multimesh_set_visible_instances, RS_NOCONST, (RID p_multimesh, int p_visible), (p_multimesh, p_visible)) \
	RS_OP(int, multimesh_get_visible_instances, RS_CONST, (RID p_multimesh), (p_multimesh)) \
	RS_OP(RID, skeleton_create, RS_NOCONST, (), ()) \
	RS_OP(void, skeleton_allocate_data, RS_NOCONST, (RID p_skeleton, int p_bones, bool p_is_2d_skeleton), (p_skeleton, p_bones, p_is_2d_skeleton)) \
	RS_OP(int, skeleton_get_bone_count, RS_CONST, (RID p_skeleton), (p_skeleton)) \
	RS_OP(void, skeleton_bone_set_transform, RS_NOCONST, (RID p_skeleton, int p_bone, const Transform3D &p_transform), (p_skeleton, p_bone, p_transform)) \
	RS_OP(Transform3D, skeleton_bone_get_transform, RS_CONST, (RID p_skeleton, int p_bone), (p_skeleton, p_bone)) \
	RS_OP(void, skeleton_bone_set_transform_2d, RS_NOCONST, (RID p_skeleton, int p_bone, const Transform2D &p_transform), (p_skeleton, p_bone, p_transform)) \
	RS_OP(Transform2D, skeleton_bone_get_transform_2d, RS_CONST, (RID p_skeleton, int p_bone), (p_skeleton, p_bone)) \
	RS_OP(void, skeleton_set_base_transform_2d, RS_NOCONST, (RID p_skeleton, const Transform2D &p_base_transform), (p_skeleton, p_base_transform))

// Lights, shadow atlases and soft shadows, light projectors, reflection
// probes, decals, voxel global illumination and lightmaps.
#define RENDERING_SERVER_LIGHT_OPERATIONS(RS_OP) \
	RS_OP(RID, directional_light_create, RS_NOCONST, (), ()) \
	RS_OP(RID, omni_light_create, RS_NOCONST, (), ()) \
	RS_OP(RID, spot_light_create, RS_NOCONST, (), ()) \
	RS_OP(void, light_set_color, RS_NOCONST, (RID p_light, const Color &p_color), (p_light, p_color)) \
	RS_OP(void, light_set_param, RS_NOCONST, (RID p_light, LightParam p_param, float p_value), (p_light, p_param, p_value)) \
	RS_OP(void, light_set_shadow, RS_NOCONST, (RID p_light, bool p_enabled), (p_light, p_enabled)) \
	RS_OP(void, light_set_projector, RS_NOCONST, (RID p_light, RID p_texture), (p_light, p_texture)) \
	RS_OP(void, light_set_negative, RS_NOCONST, (RID p_light, bool p_enable), (p_light, p_enable)) \
	RS_OP(void, light_set_cull_mask, RS_NOCONST, (RID p_light, uint32_t p_mask), (p_light, p_mask)) \
	RS_OP(void, light_set_distance_fade, RS_NOCONST, (RID p_light, bool p_enabled, float p_begin, float p_shadow, float p_length), (p_light, p_enabled, p_begin, p_shadow, p_length)) \
	RS_OP(void, light_set_reverse_cull_face_mode, RS_NOCONST, (RID p_light, bool p_enabled), (p_light, p_enabled)) \
	RS_OP(void, light_set_shadow_caster_mask, RS_NOCONST, (RID p_light, uint32_t p_mask), (p_light, p_mask)) \
	RS_OP(void, light_set_bake_mode, RS_NOCONST, (RID p_light, LightBakeMode p_bake_mode), (p_light, p_bake_mode)) \
	RS_OP(void, light_set_max_sdfgi_cascade, RS_NOCONST, (RID p_light, uint32_t p_cascade), (p_light, p_cascade)) \
	RS_OP(void, light_omni_set_shadow_mode, RS_NOCONST, (RID p_light, LightOmniShadowMode p_mode), (p_light, p_mode)) \
	RS_OP(void, light_directional_set_shadow_mode, RS_NOCONST, (RID p_light, LightDirectionalShadowMode p_mode), (p_light, p_mode)) \
	RS_OP(void, light_directional_set_blend_splits, RS_NOCONST, (RID p_light, bool p_enable), (p_light, p_enable)) \
	RS_OP(void, light_directional_set_sky_mode, RS_NOCONST, (RID p_light, LightDirectionalSkyMode p_mode), (p_light, p_mode)) \
	RS_OP(RID, shadow_atlas_create, RS_NOCONST, (), ()) \
	RS_OP(void, shadow_atlas_set_size, RS_NOCONST, (RID p_atlas, int p_size, bool p_use_16_bits), (p_atlas, p_size, p_use_16_bits)) \
	RS_OP(void, shadow_atlas_set_quadrant_subdivision, RS_NOCONST, (RID p_atlas, int p_quadrant, int p_subdivision), (p_atlas, p_quadrant, p_subdivision)) \
	RS_OP(void, directional_shadow_atlas_set_size, RS_NOCONST, (int p_size, bool p_is_16bits), (p_size, p_is_16bits)) \
	RS_OP(void, positional_soft_shadow_filter_set_quality, RS_NOCONST, (ShadowQuality p_quality), (p_quality)) \
	RS_OP(void, directional_soft_shadow_filter_set_quality, RS_NOCONST, (ShadowQuality p_quality), (p_quality)) \
	RS_OP(void, light_projectors_set_filter, RS_NOCONST, (LightProjectorFilter p_filter), (p_filter)) \
	RS_OP(RID, reflection_probe_create, RS_NOCONST, (), ()) \
	RS_OP(void, reflection_probe_set_update_mode, RS_NOCONST, (RID p_probe, ReflectionProbeUpdateMode p_mode), (p_probe, p_mode)) \
	RS_OP(void, reflection_probe_set_intensity, RS_NOCONST, (RID p_probe, float p_intensity), (p_probe, p_intensity)) \
	RS_OP(void, reflection_probe_set_blend_distance, RS_NOCONST, (RID p_probe, float p_blend_distance), (p_probe, p_blend_distance)) \
	RS_OP(void, reflection_probe_set_ambient_mode, RS_NOCONST, (RID p_probe, ReflectionProbeAmbientMode p_mode), (p_probe, p_mode)) \
	RS_OP(void, reflection_probe_set_ambient_color, RS_NOCONST, (RID p_probe, const Color &p_color), (p_probe, p_color)) \
	RS_OP(void, reflection_probe_set_ambient_energy, RS_NOCONST, (RID p_probe, float p_energy), (p_probe, p_energy)) \
	RS_OP(void, reflection_probe_set_max_distance, RS_NOCONST, (RID p_probe, float p_distance), (p_probe, p_distance)) \
	RS_OP(void, reflection_probe_set_size, RS_NOCONST, (RID p_probe, const Vector3 &p_size), (p_probe, p_size)) \
	RS_OP(void, reflection_probe_set_origin_offset, RS_NOCONST, (RID p_probe, const Vector3 &p_offset), (p_probe, p_offset)) \
	RS_OP(void, reflection_probe_set_as_interior, RS_NOCONST, (RID p_probe, bool p_enable), (p_probe, p_enable)) \
	RS_OP(void, reflection_probe_set_enable_box_projection, RS_NOCONST, (RID p_probe, bool p_enable), (p_probe, p_enable)) \
	RS_OP(void, reflection_probe_set_enable_shadows, RS_NOCONST, (RID p_probe, bool p_enable), (p_probe, p_enable)) \
	RS_OP(void, reflection_probe_set_cull_mask, RS_NOCONST, (RID p_probe, uint32_t p_layers), (p_probe, p_layers)) \
	RS_OP(void, reflection_probe_set_reflection_mask, RS_NOCONST, (RID p_probe, uint32_t p_layers), (p_probe, p_layers)) \
	RS_OP(void, reflection_probe_set_resolution, RS_NOCONST, (RID p_probe, int p_resolution), (p_probe, p_resolution)) \
	RS_OP(void, reflection_probe_set_mesh_lod_threshold, RS_NOCONST, (RID p_probe, float p_pixels), (p_probe, p_pixels)) \
	RS_OP(RID, decal_create, RS_NOCONST, (), ()) \
	RS_OP(void, decal_set_size, RS_NOCONST, (RID p_decal, const Vector3 &p_size), (p_decal, p_size)) \
	RS_OP(void, decal_set_texture, RS_NOCONST, (RID p_decal, DecalTexture p_type, RID p_texture), (p_decal, p_type, p_texture)) \
	RS_OP(void, decal_set_emission_energy, RS_NOCONST, (RID p_decal, float p_energy), (p_decal, p_energy)) \
	RS_OP(void, decal_set_albedo_mix, RS_NOCONST, (RID p_decal, float p_albedo_mix), (p_decal, p_albedo_mix)) \
	RS_OP(void, decal_set_modulate, RS_NOCONST, (RID p_decal, const Color &p_color), (p_decal, p_color)) \
	RS_OP(void, decal_set_cull_mask, RS_NOCONST, (RID p_decal, uint32_t p_mask), (p_decal, p_mask)) \
	RS_OP(void, decal_set_distance_fade, RS_NOCONST, (RID p_decal, bool p_enabled, float p_begin, float p_length), (p_decal, p_enabled, p_begin, p_length)) \
	RS_OP(void, decal_set_fade, RS_NOCONST, (RID p_decal, float p_above, float p_below), (p_decal, p_above, p_below)) \
	RS_OP(void, decal_set_normal_fade, RS_NOCONST, (RID p_decal, float p_fade), (p_decal, p_fade)) \
	RS_OP(void, decals_set_filter, RS_NOCONST, (DecalFilter p_filter), (p_filter)) \
	RS_OP(RID, voxel_gi_create, RS_NOCONST, (), ()) \
	RS_OP(void, voxel_gi_allocate_data, RS_NOCONST, (RID p_voxel_gi, const Transform3D &p_to_cell_xform, const AABB &p_aabb, const Vector3i &p_octree_size, const PackedByteArray &p_octree_cells, const PackedByteArray &p_data_cells, const PackedByteArray &p_distance_field, const PackedInt32Array &p_level_counts), (p_voxel_gi, p_to_cell_xform, p_aabb, p_octree_size, p_octree_cells, p_data_cells, p_distance_field, p_level_counts)) \
	RS_OP(AABB, voxel_gi_get_bounds, RS_CONST, (RID p_voxel_gi), (p_voxel_gi)) \
	RS_OP(Vector3i, voxel_gi_get_octree_size, RS_CONST, (RID p_voxel_gi), (p_voxel_gi)) \
	RS_OP(PackedByteArray, voxel_gi_get_octree_cells, RS_CONST, (RID p_voxel_gi), (p_voxel_gi)) \
	RS_OP(PackedByteArray, voxel_gi_get_data_cells, RS_CONST, (RID p_voxel_gi), (p_voxel_gi)) \
	RS_OP(PackedByteArray, voxel_gi_get_distance_field, RS_CONST, (RID p_voxel_gi), (p_voxel_gi)) \
	RS_OP(PackedInt32Array, voxel_gi_get_level_counts, RS_CONST, (RID p_voxel_gi), (p_voxel_gi)) \
	RS_OP(Transform3D, voxel_gi_get_to_cell_xform, RS_CONST, (RID p_voxel_gi), (p_voxel_gi)) \
	RS_OP(void, voxel_gi_set_dynamic_range, RS_NOCONST, (RID p_voxel_gi, float p_range), (p_voxel_gi, p_range)) \
	RS_OP(void, voxel_gi_set_propagation, RS_NOCONST, (RID p_voxel_gi, float p_amount), (p_voxel_gi, p_amount)) \
	RS_OP(void, voxel_gi_set_energy, RS_NOCONST, (RID p_voxel_gi, float p_energy), (p_voxel_gi, p_energy)) \
	RS_OP(void, voxel_gi_set_baked_exposure_normalization, RS_NOCONST, (RID p_voxel_gi, float p_baked_exposure), (p_voxel_gi, p_baked_exposure)) \
	RS_OP(void, voxel_gi_set_bias, RS_NOCONST, (RID p_voxel_gi, float p_bias), (p_voxel_gi, p_bias)) \
	RS_OP(void, voxel_gi_set_normal_bias, RS_NOCONST, (RID p_voxel_gi, float p_bias), (p_voxel_gi, p_bias)) \
	RS_OP(void, voxel_gi_set_interior, RS_NOCONST, (RID p_voxel_gi, bool p_enable), (p_voxel_gi, p_enable)) \
	RS_OP(void, voxel_gi_set_use_two_bounces, RS_NOCONST, (RID p_voxel_gi, bool p_enable), (p_voxel_gi, p_enable)) \
	RS_OP(void, voxel_gi_set_quality, RS_NOCONST, (VoxelGIQuality p_quality), (p_quality)) \
	RS_OP(void, sdfgi_invalidate, RS_NOCONST, (), ()) \
	RS_OP(RID, lightmap_create, RS_NOCONST, (), ()) \
	RS_OP(void, lightmap_set_textures, RS_NOCONST, (RID p_lightmap, RID p_light, bool p_uses_sh), (p_lightmap, p_light, p_uses_sh)) \
	RS_OP(void, lightmap_set_probe_bounds, RS_NOCONST, (RID p_lightmap, const AABB &p_bounds), (p_lightmap, p_bounds)) \
	RS_OP(void, lightmap_set_probe_interior, RS_NOCONST, (RID p_lightmap, bool p_interior), (p_lightmap, p_interior)) \
	RS_OP(void, lightmap_set_probe_capture_data, RS_NOCONST, (RID p_lightmap, const PackedVector3Array &p_points, const PackedColorArray &p_point_sh, const PackedInt32Array &p_tetrahedra, const PackedInt32Array &p_bsp_tree), (p_lightmap, p_points, p_point_sh, p_tetrahedra, p_bsp_tree)) \
	RS_OP(void, lightmap_set_baked_exposure_normalization, RS_NOCONST, (RID p_lightmap, float p_baked_exposure), (p_lightmap, p_baked_exposure)) \
	RS_OP(PackedVector3Array, lightmap_get_probe_capture_points, RS_CONST, (RID p_lightmap), (p_lightmap)) \
	RS_OP(PackedColorArray, lightmap_get_probe_capture_sh, RS_CONST, (RID p_lightmap), (p_lightmap)) \
	RS_OP(PackedInt32Array, lightmap_get_probe_capture_tetrahedra, RS_CONST, (RID p_lightmap), (p_lightmap)) \
	RS_OP(PackedInt32Array, lightmap_get_probe_capture_bsp_tree, RS_CONST, (RID p_lightmap), (p_lightmap)) \
	RS_OP(void, lightmap_set_probe_capture_update_speed, RS_NOCONST, (float p_speed), (p_speed)) \
	RS_OP(void, lightmaps_set_bicubic_filter, RS_NOCONST, (bool p_enable), (p_enable)) \
	RS_OP(void, lightmap_set_shadowmask_textures, RS_NOCONST, (RID p_lightmap, RID p_shadow), (p_lightmap, p_shadow)) \
	RS_OP(ShadowmaskMode, lightmap_get_shadowmask_mode, RS_NOCONST, (RID p_lightmap), (p_lightmap)) \
	RS_OP(void, lightmap_set_shadowmask_mode, RS_NOCONST, (RID p_lightmap, ShadowmaskMode p_mode), (p_lightmap, p_mode))

// Particles, particle collisions, fog volumes, visibility notifiers,
// occluders and cameras.
#define RENDERING_SERVER_PARTICLE_CAMERA_OPERATIONS(RS_OP) \
	RS_OP(RID, particles_create, RS_NOCONST, (), ()) \
	RS_OP(void, particles_set_mode, RS_NOCONST, (RID p_particles, ParticlesMode p_mode), (p_particles, p_mode)) \
	RS_OP(void, particles_set_emitting, RS_NOCONST, (RID p_particles, bool p_emitting), (p_particles, p_emitting)) \
	RS_OP(bool, particles_get_emitting, RS_NOCONST, (RID p_particles), (p_particles)) \
	RS_OP(void, particles_set_amount, RS_NOCONST, (RID p_particles, int p_amount), (p_particles, p_amount)) \
	RS_OP(void, particles_set_amount_ratio, RS_NOCONST, (RID p_particles, float p_ratio), (p_particles, p_ratio)) \
	RS_OP(void, particles_set_lifetime, RS_NOCONST, (RID p_particles, double p_lifetime), (p_particles, p_lifetime)) \
	RS_OP(void, particles_set_one_shot, RS_NOCONST, (RID p_particles, bool p_one_shot), (p_particles, p_one_shot)) \
	RS_OP(void, particles_set_pre_process_time, RS_NOCONST, (RID p_particles, double p_time), (p_particles, p_time)) \
	RS_OP(void, particles_request_process_time, RS_NOCONST, (RID p_particles, float p_time), (p_particles, p_time)) \
	RS_OP(void, particles_set_explosiveness_ratio, RS_NOCONST, (RID p_particles, float p_ratio), (p_particles, p_ratio)) \
	RS_OP(void, particles_set_randomness_ratio, RS_NOCONST, (RID p_particles, float p_ratio), (p_particles, p_ratio)) \
	RS_OP(void, particles_set_custom_aabb, RS_NOCONST, (RID p_particles, const AABB &p_aabb), (p_particles, p_aabb)) \
	RS_OP(void, particles_set_speed_scale, RS_NOCONST, (RID p_particles, double p_scale), (p_particles, p_scale)) \
	RS_OP(void, particles_set_use_local_coordinates, RS_NOCONST, (RID p_particles, bool p_enable), (p_particles, p_enable)) \
	RS_OP(void, particles_set_process_material, RS_NOCONST, (RID p_particles, RID p_material), (p_particles, p_material)) \
	RS_OP(void, particles_set_fixed_fps, RS_NOCONST, (RID p_particles, int p_fps), (p_particles, p_fps)) \
	RS_OP(void, particles_set_interpolate, RS_NOCONST, (RID p_particles, bool p_enable), (p_particles, p_enable)) \
	RS_OP(void, particles_set_fractional_delta, RS_NOCONST, (RID p_particles, bool p_enable), (p_particles, p_enable)) \
	RS_OP(void, particles_set_collision_base_size, RS_NOCONST, (RID p_particles, float p_size), (p_particles, p_size)) \
	RS_OP(void, particles_set_seed, RS_NOCONST, (RID p_particles, uint32_t p_seed), (p_particles, p_seed)) \
	RS_OP(void, particles_set_transform_align, RS_NOCONST, (RID p_particles, ParticlesTransformAlign p_align), (p_particles, p_align)) \
	RS_OP(void, particles_set_trails, RS_NOCONST, (RID p_particles, bool p_enable, float p_length_sec), (p_particles, p_enable, p_length_sec)) \
	RS_OP(void, particles_set_trail_bind_poses, RS_NOCONST, (RID p_particles, const Vector<Transform3D> &p_bind_poses), (p_particles, p_bind_poses)) \
	RS_OP(bool, particles_is_inactive, RS_NOCONST, (RID p_particles), (p_particles)) \
	RS_OP(void, particles_request_process, RS_NOCONST, (RID p_particles), (p_particles)) \
	RS_OP(void, particles_restart, RS_NOCONST, (RID p_particles), (p_particles)) \
	RS_OP(void, particles_set_subemitter, RS_NOCONST, (RID p_particles, RID p_subemitter_particles), (p_particles, p_subemitter_particles)) \
	RS_OP(void, particles_emit, RS_NOCONST, (RID p_particles, const Transform3D &p_transform, const Vector3 &p_velocity, const Color &p_color, const Color &p_custom, uint32_t p_emit_flags), (p_particles, p_transform, p_velocity, p_color, p_custom, p_emit_flags)) \
	RS_OP(void, particles_set_draw_order, RS_NOCONST, (RID p_particles, ParticlesDrawOrder p_order), (p_particles, p_order)) \
	RS_OP(void, particles_set_draw_passes, RS_NOCONST, (RID p_particles, int p_count), (p_particles, p_count)) \
	RS_OP(void, particles_set_draw_pass_mesh, RS_NOCONST, (RID p_particles, int p_pass, RID p_mesh), (p_particles, p_pass, p_mesh)) \
	RS_OP(AABB, particles_get_current_aabb, RS_NOCONST, (RID p_particles), (p_particles)) \
	RS_OP(void, particles_set_emission_transform, RS_NOCONST, (RID p_particles, const Transform3D &p_transform), (p_particles, p_transform)) \
	RS_OP(void, particles_set_emitter_velocity, RS_NOCONST, (RID p_particles, const Vector3 &p_velocity), (p_particles, p_velocity)) \
	RS_OP(void, particles_set_interp_to_end, RS_NOCONST, (RID p_particles, float p_factor), (p_particles, p_factor)) \
	RS_OP(RID, particles_collision_create, RS_NOCONST, (), ()) \
	RS_OP(void, particles_collision_set_collision_type, RS_NOCONST, (RID p_particles_collision, ParticlesCollisionType p_type), (p_particles_collision, p_type)) \
	RS_OP(void, particles_collision_set_cull_mask, RS_NOCONST, (RID p_particles_collision, uint32_t p_mask), (p_particles_collision, p_mask)) \
	RS_OP(void, particles_collision_set_sphere_radius, RS_NOCONST, (RID p_particles_collision, float p_radius), (p_particles_collision, p_radius)) \
	RS_OP(void, particles_collision_set_box_extents, RS_NOCONST, (RID p_particles_collision, const Vector3 &p_extents), (p_particles_collision, p_extents)) \
	RS_OP(void, particles_collision_set_attractor_strength, RS_NOCONST, (RID p_particles_collision, float p_strength), (p_particles_collision, p_strength)) \
	RS_OP(void, particles_collision_set_attractor_directionality, RS_NOCONST, (RID p_particles_collision, float p_amount), (p_particles_collision, p_amount)) \
	RS_OP(void, particles_collision_set_attractor_attenuation, RS_NOCONST, (RID p_particles_collision, float p_curve), (p_particles_collision, p_curve)) \
	RS_OP(void, particles_collision_set_field_texture, RS_NOCONST, (RID p_particles_collision, RID p_texture), (p_particles_collision, p_texture)) \
	RS_OP(void, particles_collision_height_field_update, RS_NOCONST, (RID p_particles_collision), (p_particles_collision)) \
	RS_OP(void, particles_collision_set_height_field_resolution, RS_NOCONST, (RID p_particles_collision, ParticlesCollisionHeightfieldResolution p_resolution), (p_particles_collision, p_resolution)) \
	RS_OP(void, particles_collision_set_height_field_mask, RS_NOCONST, (RID p_particles_collision, uint32_t p_mask), (p_particles_collision, p_mask)) \
	RS_OP(RID, fog_volume_create, RS_NOCONST, (), ()) \
	RS_OP(void, fog_volume_set_shape, RS_NOCONST, (RID p_fog_volume, FogVolumeShape p_shape), (p_fog_volume, p_shape)) \
	RS_OP(void, fog_volume_set_size, RS_NOCONST, (RID p_fog_volume, const Vector3 &p_size), (p_fog_volume, p_size)) \
	RS_OP(void, fog_volume_set_material, RS_NOCONST, (RID p_fog_volume, RID p_material), (p_fog_volume, p_material)) \
	RS_OP(RID, visibility_notifier_create, RS_NOCONST, (), ()) \
	RS_OP(void, visibility_notifier_set_aabb, RS_NOCONST, (RID p_notifier, const AABB &p_aabb), (p_notifier, p_aabb)) \
	RS_OP(void, visibility_notifier_set_callbacks, RS_NOCONST, (RID p_notifier, const Callable &p_enter_callable, const Callable &p_exit_callable), (p_notifier, p_enter_callable, p_exit_callable)) \
	RS_OP(RID, occluder_create, RS_NOCONST, (), ()) \
	RS_OP(void, occluder_set_mesh, RS_NOCONST, (RID p_occluder, const PackedVector3Array &p_vertices, const PackedInt32Array &p_indices), (p_occluder, p_vertices, p_indices)) \
	RS_OP(RID, camera_create, RS_NOCONST, (), ()) \
	RS_OP(void, camera_set_perspective, RS_NOCONST, (RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far), (p_camera, p_fovy_degrees, p_z_near, p_z_far)) \
	RS_OP(void, camera_set_orthogonal, RS_NOCONST, (RID p_camera, float p_size, float p_z_near, float p_z_far), (p_camera, p_size, p_z_near, p_z_far)) \
	RS_OP(void, camera_set_frustum, RS_NOCONST, (RID p_camera, float p_size, const Vector2 &p_offset, float p_z_near, float p_z_far), (p_camera, p_size, p_offset, p_z_near, p_z_far)) \
	RS_OP(void, camera_set_transform, RS_NOCONST, (RID p_camera, const Transform3D &p_transform), (p_camera, p_transform)) \
	RS_OP(void, camera_set_cull_mask, RS_NOCONST, (RID p_camera, uint32_t p_layers), (p_camera, p_layers)) \
	RS_OP(void, camera_set_environment, RS_NOCONST, (RID p_camera, RID p_env), (p_camera, p_env)) \
	RS_OP(void, camera_set_camera_attributes, RS_NOCONST, (RID p_camera, RID p_effects), (p_camera, p_effects)) \
	RS_OP(void, camera_set_compositor, RS_NOCONST, (RID p_camera, RID p_compositor), (p_camera, p_compositor)) \
	RS_OP(void, camera_set_use_vertical_aspect, RS_NOCONST, (RID p_camera, bool p_enable), (p_camera, p_enable))

#define RENDERING_SERVER_VIEWPORT_OPERATIONS(RS_OP) \
	RS_OP(RID, viewport_create, RS_NOCONST, (), ()) \
	RS_OP(void, viewport_set_use_xr, RS_NOCONST, (RID p_viewport, bool p_use_xr), (p_viewport, p_use_xr)) \
	RS_OP(void, viewport_set_size, RS_NOCONST, (RID p_viewport, int p_width, int p_height), (p_viewport, p_width, p_height)) \
	RS_OP(void, viewport_set_active, RS_NOCONST, (RID p_viewport, bool p_active), (p_viewport, p_active)) \
	RS_OP(void, viewport_set_parent_viewport, RS_NOCONST, (RID p_viewport, RID p_parent_viewport), (p_viewport, p_parent_viewport)) \
	RS_OP(void, viewport_set_canvas_cull_mask, RS_NOCONST, (RID p_viewport, uint32_t p_canvas_cull_mask), (p_viewport, p_canvas_cull_mask)) \
	RS_OP(void, viewport_attach_to_screen, RS_NOCONST, (RID p_viewport, const Rect2 &p_rect, int p_screen), (p_viewport, p_rect, p_screen)) \
	RS_OP(void, viewport_set_render_direct_to_screen, RS_NOCONST, (RID p_viewport, bool p_enabled), (p_viewport, p_enabled)) \
	RS_OP(void, viewport_set_scaling_3d_mode, RS_NOCONST, (RID p_viewport, ViewportScaling3DMode p_scaling_3d_mode), (p_viewport, p_scaling_3d_mode)) \
	RS_OP(void, viewport_set_scaling_3d_scale, RS_NOCONST, (RID p_viewport, float p_scale), (p_viewport, p_scale)) \
	RS_OP(void, viewport_set_fsr_sharpness, RS_NOCONST, (RID p_viewport, float p_sharpness), (p_viewport, p_sharpness)) \
	RS_OP(void, viewport_set_texture_mipmap_bias, RS_NOCONST, (RID p_viewport, float p_mipmap_bias), (p_viewport, p_mipmap_bias)) \
	RS_OP(void, viewport_set_anisotropic_filtering_level, RS_NOCONST, (RID p_viewport, ViewportAnisotropicFiltering p_anisotropic_filtering_level), (p_viewport, p_anisotropic_filtering_level)) \
	RS_OP(void, viewport_set_update_mode, RS_NOCONST, (RID p_viewport, ViewportUpdateMode p_update_mode), (p_viewport, p_update_mode)) \
	RS_OP(ViewportUpdateMode, viewport_get_update_mode, RS_CONST, (RID p_viewport), (p_viewport)) \
	RS_OP(void, viewport_set_clear_mode, RS_NOCONST, (RID p_viewport, ViewportClearMode p_clear_mode), (p_viewport, p_clear_mode)) \
	RS_OP(RID, viewport_get_render_target, RS_CONST, (RID p_viewport), (p_viewport)) \
	RS_OP(RID, viewport_get_texture, RS_CONST, (RID p_viewport), (p_viewport)) \
	RS_OP(void, viewport_set_environment_mode, RS_NOCONST, (RID p_viewport, ViewportEnvironmentMode p_mode), (p_viewport, p_mode)) \
	RS_OP(void, viewport_set_disable_3d, RS_NOCONST, (RID p_viewport, bool p_disable), (p_viewport, p_disable)) \
	RS_OP(void, viewport_set_disable_2d, RS_NOCONST, (RID p_viewport, bool p_disable), (p_viewport, p_disable)) \
	RS_OP(void, viewport_attach_camera, RS_NOCONST, (RID p_viewport, RID p_camera), (p_viewport, p_camera)) \
	RS_OP(void, viewport_set_scenario, RS_NOCONST, (RID p_viewport, RID p_scenario), (p_viewport, p_scenario)) \
	RS_OP(void, viewport_attach_canvas, RS_NOCONST, (RID p_viewport, RID p_canvas), (p_viewport, p_canvas)) \
	RS_OP(void, viewport_remove_canvas, RS_NOCONST, (RID p_viewport, RID p_canvas), (p_viewport, p_canvas)) \
	RS_OP(void, viewport_set_canvas_transform, RS_NOCONST, (RID p_viewport, RID p_canvas, const Transform2D &p_offset), (p_viewport, p_canvas, p_offset)) \
	RS_OP(void, viewport_set_transparent_background, RS_NOCONST, (RID p_viewport, bool p_enabled), (p_viewport, p_enabled)) \
	RS_OP(void, viewport_set_use_hdr_2d, RS_NOCONST, (RID p_viewport, bool p_enabled), (p_viewport, p_enabled)) \
	RS_OP(bool, viewport_is_using_hdr_2d, RS_NOCONST, (RID p_viewport), (p_viewport)) \
	RS_OP(void, viewport_set_snap_2d_transforms_to_pixel, RS_NOCONST, (RID p_viewport, bool p_enabled), (p_viewport, p_enabled)) \
	RS_OP(void, viewport_set_snap_2d_vertices_to_pixel, RS_NOCONST, (RID p_viewport, bool p_enabled), (p_viewport, p_enabled)) \
	RS_OP(void, viewport_set_default_canvas_item_texture_filter, RS_NOCONST, (RID p_viewport, CanvasItemTextureFilter p_filter), (p_viewport, p_filter)) \
	RS_OP(void, viewport_set_default_canvas_item_texture_repeat, RS_NOCONST, (RID p_viewport, CanvasItemTextureRepeat p_repeat), (p_viewport, p_repeat)) \
	RS_OP(void, viewport_set_global_canvas_transform, RS_NOCONST, (RID p_viewport, const Transform2D &p_transform), (p_viewport, p_transform)) \
	RS_OP(void, viewport_set_canvas_stacking, RS_NOCONST, (RID p_viewport, RID p_canvas, int p_layer, int p_sublayer), (p_viewport, p_canvas, p_layer, p_sublayer)) \
	RS_OP(void, viewport_set_sdf_oversize_and_scale, RS_NOCONST, (RID p_viewport, ViewportSDFOversize p_oversize, ViewportSDFScale p_scale), (p_viewport, p_oversize, p_scale)) \
	RS_OP(void, viewport_set_positional_shadow_atlas_size, RS_NOCONST, (RID p_viewport, int p_size, bool p_use_16_bits), (p_viewport, p_size, p_use_16_bits)) \
	RS_OP(void, viewport_set_positional_shadow_atlas_quadrant_subdivision, RS_NOCONST, (RID p_viewport, int p_quadrant, int p_subdivision), (p_viewport, p_quadrant, p_subdivision)) \
	RS_OP(void, viewport_set_msaa_3d, RS_NOCONST, (RID p_viewport, ViewportMSAA p_msaa), (p_viewport, p_msaa)) \
	RS_OP(void, viewport_set_msaa_2d, RS_NOCONST, (RID p_viewport, ViewportMSAA p_msaa), (p_viewport, p_msaa)) \
	RS_OP(void, viewport_set_screen_space_aa, RS_NOCONST, (RID p_viewport, ViewportScreenSpaceAA p_mode), (p_viewport, p_mode)) \
	RS_OP(void, viewport_set_use_taa, RS_NOCONST, (RID p_viewport, bool p_enable), (p_viewport, p_enable)) \
	RS_OP(void, viewport_set_use_debanding, RS_NOCONST, (RID p_viewport, bool p_enable), (p_viewport, p_enable)) \
	RS_OP(void, viewport_set_force_motion_vectors, RS_NOCONST, (RID p_viewport, bool p_enable), (p_viewport, p_enable)) \
	RS_OP(void, viewport_set_mesh_lod_threshold, RS_NOCONST, (RID p_viewport, float p_pixels), (p_viewport, p_pixels)) \
	RS_OP(void, viewport_set_use_occlusion_culling, RS_NOCONST, (RID p_viewport, bool p_enable), (p_viewport, p_enable)) \
	RS_OP(void, viewport_set_occlusion_rays_per_thread, RS_NOCONST, (int p_rays_per_thread), (p_rays_per_thread)) \
	RS_OP(void, viewport_set_occlusion_culling_build_quality, RS_NOCONST, (ViewportOcclusionCullingBuildQuality p_quality), (p_quality)) \
	RS_OP(int, viewport_get_render_info, RS_NOCONST, (RID p_viewport, ViewportRenderInfoType p_type, ViewportRenderInfo p_info), (p_viewport, p_type, p_info)) \
	RS_OP(void, viewport_set_debug_draw, RS_NOCONST, (RID p_viewport, ViewportDebugDraw p_draw), (p_viewport, p_draw)) \
	RS_OP(void, viewport_set_measure_render_time, RS_NOCONST, (RID p_viewport, bool p_enable), (p_viewport, p_enable)) \
	RS_OP(double, viewport_get_measured_render_time_cpu, RS_CONST, (RID p_viewport), (p_viewport)) \
	RS_OP(double, viewport_get_measured_render_time_gpu, RS_CONST, (RID p_viewport), (p_viewport)) \
	RS_OP(RID, viewport_find_from_screen_attachment, RS_CONST, (int p_screen), (p_screen)) \
	RS_OP(void, viewport_set_vrs_mode, RS_NOCONST, (RID p_viewport, ViewportVRSMode p_mode), (p_viewport, p_mode)) \
	RS_OP(void, viewport_set_vrs_update_mode, RS_NOCONST, (RID p_viewport, ViewportVRSUpdateMode p_mode), (p_viewport, p_mode)) \
	RS_OP(void, viewport_set_vrs_texture, RS_NOCONST, (RID p_viewport, RID p_texture), (p_viewport, p_texture))

// Skies, compositor effects, compositors, environments (with the screen-space
// roughness limiter and sub-surface scattering) and camera attributes. The
// sky and environment panorama bakes wait for the image class.
#define RENDERING_SERVER_ENVIRONMENT_OPERATIONS(RS_OP) \
	RS_OP(RID, sky_create, RS_NOCONST, (), ()) \
	RS_OP(void, sky_set_radiance_size, RS_NOCONST, (RID p_sky, int p_radiance_size), (p_sky, p_radiance_size)) \
	RS_OP(void, sky_set_mode, RS_NOCONST, (RID p_sky, SkyMode p_mode), (p_sky, p_mode)) \
	RS_OP(void, sky_set_material, RS_NOCONST, (RID p_sky, RID p_material), (p_sky, p_material)) \
	RS_OP(RID, compositor_effect_create, RS_NOCONST, (), ()) \
	RS_OP(void, compositor_effect_set_enabled, RS_NOCONST, (RID p_effect, bool p_enabled), (p_effect, p_enabled)) \
	RS_OP(void, compositor_effect_set_callback, RS_NOCONST, (RID p_effect, CompositorEffectCallbackType p_callback_type, const Callable &p_callback), (p_effect, p_callback_type, p_callback)) \
	RS_OP(void, compositor_effect_set_flag, RS_NOCONST, (RID p_effect, CompositorEffectFlags p_flag, bool p_set), (p_effect, p_flag, p_set)) \
	RS_OP(RID, compositor_create, RS_NOCONST, (), ()) \
	RS_OP(void, compositor_set_compositor_effects, RS_NOCONST, (RID p_compositor, const Array &p_effects), (p_compositor, p_effects)) \
	RS_OP(RID, environment_create, RS_NOCONST, (), ()) \
	RS_OP(void, environment_set_background, RS_NOCONST, (RID p_env, EnvironmentBG p_bg), (p_env, p_bg)) \
	RS_OP(void, environment_set_sky, RS_NOCONST, (RID p_env, RID p_sky), (p_env, p_sky)) \
	RS_OP(void, environment_set_sky_custom_fov, RS_NOCONST, (RID p_env, float p_scale), (p_env, p_scale)) \
	RS_OP(void, environment_set_sky_orientation, RS_NOCONST, (RID p_env, const Basis &p_orientation), (p_env, p_orientation)) \
	RS_OP(void, environment_set_bg_color, RS_NOCONST, (RID p_env, const Color &p_color), (p_env, p_color)) \
	RS_OP(void, environment_set_bg_energy, RS_NOCONST, (RID p_env, float p_multiplier, float p_exposure_value), (p_env, p_multiplier, p_exposure_value)) \
	RS_OP(void, environment_set_canvas_max_layer, RS_NOCONST, (RID p_env, int p_max_layer), (p_env, p_max_layer)) \
	RS_OP(void, environment_set_ambient_light, RS_NOCONST, (RID p_env, const Color &p_color, EnvironmentAmbientSource p_ambient, float p_energy, float p_sky_contribution, EnvironmentReflectionSource p_reflection_source), (p_env, p_color, p_ambient, p_energy, p_sky_contribution, p_reflection_source)) \
	RS_OP(void, environment_set_camera_id, RS_NOCONST, (RID p_env, int p_id), (p_env, p_id)) \
	RS_OP(void, environment_set_glow, RS_NOCONST, (RID p_env, bool p_enable, const PackedFloat32Array &p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map), (p_env, p_enable, p_levels, p_intensity, p_strength, p_mix, p_bloom_threshold, p_blend_mode, p_hdr_bleed_threshold, p_hdr_bleed_scale, p_hdr_luminance_cap, p_glow_map_strength, p_glow_map)) \
	RS_OP(void, environment_glow_set_use_bicubic_upscale, RS_NOCONST, (bool p_enable), (p_enable)) \
	RS_OP(void, environment_set_tonemap, RS_NOCONST, (RID p_env, EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white), (p_env, p_tone_mapper, p_exposure, p_white)) \
	RS_OP(void, environment_set_tonemap_agx_contrast, RS_NOCONST, (RID p_env, float p_agx_contrast), (p_env, p_agx_contrast)) \
	RS_OP(void, environment_set_adjustment, RS_NOCONST, (RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction), (p_env, p_enable, p_brightness, p_contrast, p_saturation, p_use_1d_color_correction, p_color_correction)) \
	RS_OP(void, environment_set_ssr, RS_NOCONST, (RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance), (p_env, p_enable, p_max_steps, p_fade_in, p_fade_out, p_depth_tolerance)) \
	RS_OP(void, environment_set_ssr_half_size, RS_NOCONST, (bool p_half_size), (p_half_size)) \
	RS_OP(void, environment_set_ssr_roughness_quality, RS_NOCONST, (EnvironmentSSRRoughnessQuality p_quality), (p_quality)) \
	RS_OP(void, environment_set_ssao, RS_NOCONST, (RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect), (p_env, p_enable, p_radius, p_intensity, p_power, p_detail, p_horizon, p_sharpness, p_light_affect, p_ao_channel_affect)) \
	RS_OP(void, environment_set_ssao_quality, RS_NOCONST, (EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to), (p_quality, p_half_size, p_adaptive_target, p_blur_passes, p_fadeout_from, p_fadeout_to)) \
	RS_OP(void, environment_set_ssil, RS_NOCONST, (RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection), (p_env, p_enable, p_radius, p_intensity, p_sharpness, p_normal_rejection)) \
	RS_OP(void, environment_set_ssil_quality, RS_NOCONST, (EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to), (p_quality, p_half_size, p_adaptive_target, p_blur_passes, p_fadeout_from, p_fadeout_to)) \
	RS_OP(void, environment_set_sdfgi, RS_NOCONST, (RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias), (p_env, p_enable, p_cascades, p_min_cell_size, p_y_scale, p_use_occlusion, p_bounce_feedback, p_read_sky, p_energy, p_normal_bias, p_probe_bias)) \
	RS_OP(void, environment_set_sdfgi_ray_count, RS_NOCONST, (EnvironmentSDFGIRayCount p_ray_count), (p_ray_count)) \
	RS_OP(void, environment_set_sdfgi_frames_to_converge, RS_NOCONST, (EnvironmentSDFGIFramesToConverge p_frames), (p_frames)) \
	RS_OP(void, environment_set_sdfgi_frames_to_update_light, RS_NOCONST, (EnvironmentSDFGIFramesToUpdateLight p_frames), (p_frames)) \
	RS_OP(void, environment_set_fog, RS_NOCONST, (RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, EnvironmentFogMode p_fog_mode), (p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, p_fog_mode)) \
	RS_OP(void, environment_set_fog_depth, RS_NOCONST, (RID p_env, float p_curve, float p_begin, float p_end), (p_env, p_curve, p_begin, p_end)) \
	RS_OP(void, environment_set_volumetric_fog, RS_NOCONST, (RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect), (p_env, p_enable, p_density, p_albedo, p_emission, p_emission_energy, p_anisotropy, p_length, p_p_detail_spread, p_gi_inject, p_temporal_reprojection, p_temporal_reprojection_amount, p_ambient_inject, p_sky_affect)) \
	RS_OP(void, environment_set_volumetric_fog_volume_size, RS_NOCONST, (int p_size, int p_depth), (p_size, p_depth)) \
	RS_OP(void, environment_set_volumetric_fog_filter_active, RS_NOCONST, (bool p_active), (p_active)) \
	RS_OP(void, screen_space_roughness_limiter_set_active, RS_NOCONST, (bool p_enable, float p_amount, float p_limit), (p_enable, p_amount, p_limit)) \
	RS_OP(void, sub_surface_scattering_set_quality, RS_NOCONST, (SubSurfaceScatteringQuality p_quality), (p_quality)) \
	RS_OP(void, sub_surface_scattering_set_scale, RS_NOCONST, (float p_scale, float p_depth_scale), (p_scale, p_depth_scale)) \
	RS_OP(RID, camera_attributes_create, RS_NOCONST, (), ()) \
	RS_OP(void, camera_attributes_set_dof_blur_quality, RS_NOCONST, (DOFBlurQuality p_quality, bool p_use_jitter), (p_quality, p_use_jitter)) \
	RS_OP(void, camera_attributes_set_dof_blur_bokeh_shape, RS_NOCONST, (DOFBokehShape p_shape), (p_shape)) \
	RS_OP(void, camera_attributes_set_dof_blur, RS_NOCONST, (RID p_camera_attributes, bool p_far_enable, float p_far_distance, float p_far_transition, bool p_near_enable, float p_near_distance, float p_near_transition, float p_amount), (p_camera_attributes, p_far_enable, p_far_distance, p_far_transition, p_near_enable, p_near_distance, p_near_transition, p_amount)) \
	RS_OP(void, camera_attributes_set_exposure, RS_NOCONST, (RID p_camera_attributes, float p_multiplier, float p_normalization), (p_camera_attributes, p_multiplier, p_normalization)) \
	RS_OP(void, camera_attributes_set_auto_exposure, RS_NOCONST, (RID p_camera_attributes, bool p_enable, float p_min_sensitivity, float p_max_sensitivity, float p_speed, float p_scale), (p_camera_attributes, p_enable, p_min_sensitivity, p_max_sensitivity, p_speed, p_scale))

// instance_create, instance_set_base and instance_set_scenario are declared
// beside instance_create2, which the server implements from them.
#define RENDERING_SERVER_SCENARIO_INSTANCE_OPERATIONS(RS_OP) \
	RS_OP(RID, scenario_create, RS_NOCONST, (), ()) \
	RS_OP(void, scenario_set_environment, RS_NOCONST, (RID p_scenario, RID p_environment), (p_scenario, p_environment)) \
	RS_OP(void, scenario_set_fallback_environment, RS_NOCONST, (RID p_scenario, RID p_environment), (p_scenario, p_environment)) \
	RS_OP(void, scenario_set_camera_attributes, RS_NOCONST, (RID p_scenario, RID p_effects), (p_scenario, p_effects)) \
	RS_OP(void, scenario_set_compositor, RS_NOCONST, (RID p_scenario, RID p_compositor), (p_scenario, p_compositor)) \
	RS_OP(void, instance_set_layer_mask, RS_NOCONST, (RID p_instance, uint32_t p_mask), (p_instance, p_mask)) \
	RS_OP(void, instance_set_pivot_data, RS_NOCONST, (RID p_instance, float p_sorting_offset, bool p_use_aabb_center), (p_instance, p_sorting_offset, p_use_aabb_center)) \
	RS_OP(void, instance_set_transform, RS_NOCONST, (RID p_instance, const Transform3D &p_transform), (p_instance, p_transform)) \
	RS_OP(void, instance_attach_object_instance_id, RS_NOCONST, (RID p_instance, uint64_t p_id), (p_instance, p_id)) \
	RS_OP(void, instance_set_blend_shape_weight, RS_NOCONST, (RID p_instance, int p_shape, float p_weight), (p_instance, p_shape, p_weight)) \
	RS_OP(void, instance_set_surface_override_material, RS_NOCONST, (RID p_instance, int p_surface, RID p_material), (p_instance, p_surface, p_material)) \
	RS_OP(void, instance_set_visible, RS_NOCONST, (RID p_instance, bool p_visible), (p_instance, p_visible)) \
	RS_OP(void, instance_teleport, RS_NOCONST, (RID p_instance), (p_instance)) \
	RS_OP(void, instance_set_custom_aabb, RS_NOCONST, (RID p_instance, AABB p_aabb), (p_instance, p_aabb)) \
	RS_OP(void, instance_attach_skeleton, RS_NOCONST, (RID p_instance, RID p_skeleton), (p_instance, p_skeleton)) \
	RS_OP(void, instance_set_extra_visibility_margin, RS_NOCONST, (RID p_instance, float p_margin), (p_instance, p_margin)) \
	RS_OP(void, instance_set_visibility_parent, RS_NOCONST, (RID p_instance, RID p_parent), (p_instance, p_parent)) \
	RS_OP(void, instance_set_ignore_culling, RS_NOCONST, (RID p_instance, bool p_enabled), (p_instance, p_enabled)) \
	RS_OP(Vector<ObjectID>, instances_cull_aabb, RS_CONST, (const AABB &p_aabb, RID p_scenario), (p_aabb, p_scenario)) \
	RS_OP(Vector<ObjectID>, instances_cull_ray, RS_CONST, (const Vector3 &p_from, const Vector3 &p_to, RID p_scenario), (p_from, p_to, p_scenario)) \
	RS_OP(Vector<ObjectID>, instances_cull_convex, RS_CONST, (const Vector<Plane> &p_convex, RID p_scenario), (p_convex, p_scenario)) \
	RS_OP(void, instance_geometry_set_flag, RS_NOCONST, (RID p_instance, InstanceFlags p_flag, bool p_enabled), (p_instance, p_flag, p_enabled)) \
	RS_OP(void, instance_geometry_set_cast_shadows_setting, RS_NOCONST, (RID p_instance, ShadowCastingSetting p_shadow_casting_setting), (p_instance, p_shadow_casting_setting)) \
	RS_OP(void, instance_geometry_set_material_override, RS_NOCONST, (RID p_instance, RID p_material), (p_instance, p_material)) \
	RS_OP(void, instance_geometry_set_material_overlay, RS_NOCONST, (RID p_instance, RID p_material), (p_instance, p_material)) \
	RS_OP(void, instance_geometry_set_visibility_range, RS_NOCONST, (RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, VisibilityRangeFadeMode p_fade_mode), (p_instance, p_min, p_max, p_min_margin, p_max_margin, p_fade_mode)) \
	RS_OP(void, instance_geometry_set_lightmap, RS_NOCONST, (RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice), (p_instance, p_lightmap, p_lightmap_uv_scale, p_lightmap_slice)) \
	RS_OP(void, instance_geometry_set_lod_bias, RS_NOCONST, (RID p_instance, float p_lod_bias), (p_instance, p_lod_bias)) \
	RS_OP(void, instance_geometry_set_transparency, RS_NOCONST, (RID p_instance, float p_transparency), (p_instance, p_transparency)) \
	RS_OP(void, instance_geometry_set_shader_parameter, RS_NOCONST, (RID p_instance, const StringName &p_parameter, const Variant &p_value), (p_instance, p_parameter, p_value)) \
	RS_OP(Variant, instance_geometry_get_shader_parameter, RS_CONST, (RID p_instance, const StringName &p_parameter), (p_instance, p_parameter)) \
	RS_OP(Variant, instance_geometry_get_shader_parameter_default_value, RS_CONST, (RID p_instance, const StringName &p_parameter), (p_instance, p_parameter)) \
	RS_OP(void, instance_geometry_get_shader_parameter_list, RS_CONST, (RID p_instance, List<PropertyInfo> *p_parameters), (p_instance, p_parameters))

#define RENDERING_SERVER_CANVAS_OPERATIONS(RS_OP) \
	RS_OP(RID, canvas_create, RS_NOCONST, (), ()) \
	RS_OP(void, canvas_set_item_mirroring, RS_NOCONST, (RID p_canvas, RID p_item, const Vector2 &p_mirroring), (p_canvas, p_item, p_mirroring)) \
	RS_OP(void, canvas_set_item_repeat, RS_NOCONST, (RID p_item, const Vector2 &p_repeat_size, int p_repeat_times), (p_item, p_repeat_size, p_repeat_times)) \
	RS_OP(void, canvas_set_modulate, RS_NOCONST, (RID p_canvas, const Color &p_color), (p_canvas, p_color)) \
	RS_OP(void, canvas_set_parent, RS_NOCONST, (RID p_canvas, RID p_parent, float p_scale), (p_canvas, p_parent, p_scale)) \
	RS_OP(void, canvas_set_disable_scale, RS_NOCONST, (bool p_disable), (p_disable)) \
	RS_OP(RID, canvas_texture_create, RS_NOCONST, (), ()) \
	RS_OP(void, canvas_texture_set_channel, RS_NOCONST, (RID p_canvas_texture, CanvasTextureChannel p_channel, RID p_texture), (p_canvas_texture, p_channel, p_texture)) \
	RS_OP(void, canvas_texture_set_shading_parameters, RS_NOCONST, (RID p_canvas_texture, const Color &p_base_color, float p_shininess), (p_canvas_texture, p_base_color, p_shininess)) \
	RS_OP(void, canvas_texture_set_texture_filter, RS_NOCONST, (RID p_canvas_texture, CanvasItemTextureFilter p_filter), (p_canvas_texture, p_filter)) \
	RS_OP(void, canvas_texture_set_texture_repeat, RS_NOCONST, (RID p_canvas_texture, CanvasItemTextureRepeat p_repeat), (p_canvas_texture, p_repeat)) \
	RS_OP(RID, canvas_item_create, RS_NOCONST, (), ()) \
	RS_OP(void, canvas_item_set_parent, RS_NOCONST, (RID p_item, RID p_parent), (p_item, p_parent)) \
	RS_OP(void, canvas_item_set_default_texture_filter, RS_NOCONST, (RID p_item, CanvasItemTextureFilter p_filter), (p_item, p_filter)) \
	RS_OP(void, canvas_item_set_default_texture_repeat, RS_NOCONST, (RID p_item, CanvasItemTextureRepeat p_repeat), (p_item, p_repeat)) \
	RS_OP(void, canvas_item_set_visible, RS_NOCONST, (RID p_item, bool p_visible), (p_item, p_visible)) \
	RS_OP(void, canvas_item_set_light_mask, RS_NOCONST, (RID p_item, int p_mask), (p_item, p_mask)) \
	RS_OP(void, canvas_item_set_update_when_visible, RS_NOCONST, (RID p_item, bool p_update), (p_item, p_update)) \
	RS_OP(void, canvas_item_set_transform, RS_NOCONST, (RID p_item, const Transform2D &p_transform), (p_item, p_transform)) \
	RS_OP(void, canvas_item_set_clip, RS_NOCONST, (RID p_item, bool p_clip), (p_item, p_clip)) \
	RS_OP(void, canvas_item_set_distance_field_mode, RS_NOCONST, (RID p_item, bool p_enabled), (p_item, p_enabled)) \
	RS_OP(void, canvas_item_set_custom_rect, RS_NOCONST, (RID p_item, bool p_use_custom_rect, const Rect2 &p_rect), (p_item, p_use_custom_rect, p_rect)) \
	RS_OP(void, canvas_item_set_modulate, RS_NOCONST, (RID p_item, const Color &p_color), (p_item, p_color)) \
	RS_OP(void, canvas_item_set_self_modulate, RS_NOCONST, (RID p_item, const Color &p_color), (p_item, p_color)) \
	RS_OP(void, canvas_item_set_visibility_layer, RS_NOCONST, (RID p_item, uint32_t p_visibility_layer), (p_item, p_visibility_layer)) \
	RS_OP(void, canvas_item_set_draw_behind_parent, RS_NOCONST, (RID p_item, bool p_enabled), (p_item, p_enabled)) \
	RS_OP(void, canvas_item_set_use_identity_transform, RS_NOCONST, (RID p_item, bool p_enabled), (p_item, p_enabled)) \
	RS_OP(void, canvas_item_add_line, RS_NOCONST, (RID p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width, bool p_antialiased), (p_item, p_from, p_to, p_color, p_width, p_antialiased)) \
	RS_OP(void, canvas_item_add_polyline, RS_NOCONST, (RID p_item, const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width, bool p_antialiased), (p_item, p_points, p_colors, p_width, p_antialiased)) \
	RS_OP(void, canvas_item_add_multiline, RS_NOCONST, (RID p_item, const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width, bool p_antialiased), (p_item, p_points, p_colors, p_width, p_antialiased)) \
	RS_OP(void, canvas_item_add_rect, RS_NOCONST, (RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased), (p_item, p_rect, p_color, p_antialiased)) \
	RS_OP(void, canvas_item_add_ellipse, RS_NOCONST, (RID p_item, const Vector2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_antialiased), (p_item, p_pos, p_major, p_minor, p_color, p_antialiased)) \
	RS_OP(void, canvas_item_add_circle, RS_NOCONST, (RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color, bool p_antialiased), (p_item, p_pos, p_radius, p_color, p_antialiased)) \
	RS_OP(void, canvas_item_add_texture_rect, RS_NOCONST, (RID p_item, const Rect2 &p_rect, RID p_texture, bool p_tile, const Color &p_modulate, bool p_transpose), (p_item, p_rect, p_texture, p_tile, p_modulate, p_transpose)) \
	RS_OP(void, canvas_item_add_texture_rect_region, RS_NOCONST, (RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv), (p_item, p_rect, p_texture, p_src_rect, p_modulate, p_transpose, p_clip_uv)) \
	RS_OP(void, canvas_item_add_msdf_texture_rect_region, RS_NOCONST, (RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, int p_outline_size, float p_px_range, float p_scale), (p_item, p_rect, p_texture, p_src_rect, p_modulate, p_outline_size, p_px_range, p_scale)) \
	RS_OP(void, canvas_item_add_lcd_texture_rect_region, RS_NOCONST, (RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate), (p_item, p_rect, p_texture, p_src_rect, p_modulate)) \
	RS_OP(void, canvas_item_add_nine_patch, RS_NOCONST, (RID p_item, const Rect2 &p_rect, const Rect2 &p_source, RID p_texture, const Vector2 &p_topleft, const Vector2 &p_bottomright, NinePatchAxisMode p_x_axis_mode, NinePatchAxisMode p_y_axis_mode, bool p_draw_center, const Color &p_modulate), (p_item, p_rect, p_source, p_texture, p_topleft, p_bottomright, p_x_axis_mode, p_y_axis_mode, p_draw_center, p_modulate)) \
	RS_OP(void, canvas_item_add_primitive, RS_NOCONST, (RID p_item, const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, RID p_texture), (p_item, p_points, p_colors, p_uvs, p_texture)) \
	RS_OP(void, canvas_item_add_polygon, RS_NOCONST, (RID p_item, const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, RID p_texture), (p_item, p_points, p_colors, p_uvs, p_texture)) \
	RS_OP(void, canvas_item_add_triangle_array, RS_NOCONST, (RID p_item, const PackedInt32Array &p_indices, const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, const PackedInt32Array &p_bones, const PackedFloat32Array &p_weights, RID p_texture, int p_count), (p_item, p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, p_texture, p_count)) \
	RS_OP(void, canvas_item_add_mesh, RS_NOCONST, (RID p_item, RID p_mesh, const Transform2D &p_transform, const Color &p_modulate, RID p_texture), (p_item, p_mesh, p_transform, p_modulate, p_texture)) \
	RS_OP(void, canvas_item_add_multimesh, RS_NOCONST, (RID p_item, RID p_mesh, RID p_texture), (p_item, p_mesh, p_texture)) \
	RS_OP(void, canvas_item_add_particles, RS_NOCONST, (RID p_item, RID p_particles, RID p_texture), (p_item, p_particles, p_texture)) \
	RS_OP(void, canvas_item_add_set_transform, RS_NOCONST, (RID p_item, const Transform2D &p_transform), (p_item, p_transform)) \
	RS_OP(void, canvas_item_add_clip_ignore, RS_NOCONST, (RID p_item, bool p_ignore), (p_item, p_ignore)) \
	RS_OP(void, canvas_item_add_animation_slice, RS_NOCONST, (RID p_item, double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset), (p_item, p_animation_length, p_slice_begin, p_slice_end, p_offset)) \
	RS_OP(void, canvas_item_set_sort_children_by_y, RS_NOCONST, (RID p_item, bool p_enabled), (p_item, p_enabled)) \
	RS_OP(void, canvas_item_set_z_index, RS_NOCONST, (RID p_item, int p_z_index), (p_item, p_z_index)) \
	RS_OP(void, canvas_item_set_z_as_relative_to_parent, RS_NOCONST, (RID p_item, bool p_enabled), (p_item, p_enabled)) \
	RS_OP(void, canvas_item_set_copy_to_backbuffer, RS_NOCONST, (RID p_item, bool p_enabled, const Rect2 &p_rect), (p_item, p_enabled, p_rect)) \
	RS_OP(void, canvas_item_attach_skeleton, RS_NOCONST, (RID p_item, RID p_skeleton), (p_item, p_skeleton)) \
	RS_OP(void, canvas_item_clear, RS_NOCONST, (RID p_item), (p_item)) \
	RS_OP(void, canvas_item_set_draw_index, RS_NOCONST, (RID p_item, int p_index), (p_item, p_index)) \
	RS_OP(void, canvas_item_set_material, RS_NOCONST, (RID p_item, RID p_material), (p_item, p_material)) \
	RS_OP(void, canvas_item_set_use_parent_material, RS_NOCONST, (RID p_item, bool p_enabled), (p_item, p_enabled)) \
	RS_OP(void, canvas_item_set_instance_shader_parameter, RS_NOCONST, (RID p_instance, const StringName &p_parameter, const Variant &p_value), (p_instance, p_parameter, p_value)) \
	RS_OP(Variant, canvas_item_get_instance_shader_parameter, RS_CONST, (RID p_instance, const StringName &p_parameter), (p_instance, p_parameter)) \
	RS_OP(Variant, canvas_item_get_instance_shader_parameter_default_value, RS_CONST, (RID p_instance, const StringName &p_parameter), (p_instance, p_parameter)) \
	RS_OP(void, canvas_item_get_instance_shader_parameter_list, RS_CONST, (RID p_item, List<PropertyInfo> *p_parameters), (p_item, p_parameters)) \
	RS_OP(void, canvas_item_set_visibility_notifier, RS_NOCONST, (RID p_item, bool p_enable, const Rect2 &p_area, const Callable &p_enter_callable, const Callable &p_exit_callable), (p_item, p_enable, p_area, p_enter_callable, p_exit_callable)) \
	RS_OP(void, canvas_item_set_canvas_group_mode, RS_NOCONST, (RID p_item, CanvasGroupMode p_mode, float p_clear_margin, bool p_fit_empty, float p_fit_margin, bool p_blur_mipmaps), (p_item, p_mode, p_clear_margin, p_fit_empty, p_fit_margin, p_blur_mipmaps)) \
	RS_OP(void, canvas_item_set_debug_redraw, RS_NOCONST, (bool p_enabled), (p_enabled)) \
	RS_OP(bool, canvas_item_get_debug_redraw, RS_CONST, (), ()) \
	RS_OP(bool, canvas_item_get_debug_redraw, RS_NOCONST, (), ()) \
	RS_OP(void, canvas_item_set_interpolated, RS_NOCONST, (RID p_item, bool p_interpolated), (p_item, p_interpolated)) \
	RS_OP(void, canvas_item_reset_physics_interpolation, RS_NOCONST, (RID p_item), (p_item)) \
	RS_OP(void, canvas_item_transform_physics_interpolation, RS_NOCONST, (RID p_item, const Transform2D &p_transform), (p_item, p_transform))

#define RENDERING_SERVER_CANVAS_LIGHT_OPERATIONS(RS_OP)                                                                   \
	RS_OP(RID, canvas_light_create, RS_NOCONST, (), ())                                                                   \
	RS_OP(void, canvas_light_set_mode, RS_NOCONST, (RID p_light, CanvasLightMode p_mode), (p_light, p_mode))              \
	RS_OP(void, canvas_light_attach_to_canvas, RS_NOCONST, (RID p_light, RID p_canvas), (p_light, p_canvas))              \
	RS_OP(void, canvas_light_set_enabled, RS_NOCONST, (RID p_light, bool p_enabled), (p_light, p_enabled))                \
	RS_OP(void, canvas_light_set_transform, RS_NOCONST, (RID p_light, const Transform2D &p_transform), (p_light, p_transform)) \
	RS_OP(void, canvas_light_set_color, RS_NOCONST, (RID p_light, const Color &p_color), (p_light, p_color))             \
	RS_OP(void, canvas_light_set_height, RS_NOCONST, (RID p_light, float p_height), (p_light, p_height))                  \
	RS_OP(void, canvas_light_set_energy, RS_NOCONST, (RID p_light, float p_energy), (p_light, p_energy))                  \
	RS_OP(void, canvas_light_set_z_range, RS_NOCONST, (RID p_light, int p_min_z, int p_max_z), (p_light, p_min_z, p_max_z)) \
	RS_OP(void, canvas_light_set_layer_range, RS_NOCONST, (RID p_light, int p_min_layer, int p_max_layer), (p_light, p_min_layer, p_max_layer)) \
	RS_OP(void, canvas_light_set_item_cull_mask, RS_NOCONST, (RID p_light, int p_mask), (p_light, p_mask))               \
	RS_OP(void, canvas_light_set_item_shadow_cull_mask, RS_NOCONST, (RID p_light, int p_mask), (p_light, p_mask))        \
	RS_OP(void, canvas_light_set_directional_distance, RS_NOCONST, (RID p_light, float p_distance), (p_light, p_distance)) \
	RS_OP(void, canvas_light_set_texture_scale, RS_NOCONST, (RID p_light, float p_scale), (p_light, p_scale))             \
	RS_OP(void, canvas_light_set_texture, RS_NOCONST, (RID p_light, RID p_texture), (p_light, p_texture))                 \
	RS_OP(void, canvas_light_set_texture_offset, RS_NOCONST, (RID p_light, const Vector2 &p_offset), (p_light, p_offset)) \
	RS_OP(void, canvas_light_set_blend_mode, RS_NOCONST, (RID p_light, CanvasLightBlendMode p_mode), (p_light, p_mode))   \
	RS_OP(void, canvas_light_set_shadow_enabled, RS_NOCONST, (RID p_light, bool p_enabled), (p_light, p_enabled))         \
	RS_OP(void, canvas_light_set_shadow_filter, RS_NOCONST, (RID p_light, CanvasLightShadowFilter p_filter), (p_light, p_filter)) \
	RS_OP(void, canvas_light_set_shadow_color, RS_NOCONST, (RID p_light, const Color &p_color), (p_light, p_color))      \
	RS_OP(void, canvas_light_set_shadow_smooth, RS_NOCONST, (RID p_light, float p_smooth), (p_light, p_smooth))           \
	RS_OP(void, canvas_light_set_interpolated, RS_NOCONST, (RID p_light, bool p_interpolated), (p_light, p_interpolated)) \
	RS_OP(void, canvas_light_reset_physics_interpolation, RS_NOCONST, (RID p_light), (p_light))                           \
	RS_OP(void, canvas_light_transform_physics_interpolation, RS_NOCONST, (RID p_light, const Transform2D &p_transform), (p_light, p_transform)) \
	RS_OP(RID, canvas_light_occluder_create, RS_NOCONST, (), ())                                                          \
	RS_OP(void, canvas_light_occluder_attach_to_canvas, RS_NOCONST, (RID p_occluder, RID p_canvas), (p_occluder, p_canvas)) \
	RS_OP(void, canvas_light_occluder_set_enabled, RS_NOCONST, (RID p_occluder, bool p_enabled), (p_occluder, p_enabled)) \
	RS_OP(void, canvas_light_occluder_set_polygon, RS_NOCONST, (RID p_occluder, RID p_polygon), (p_occluder, p_polygon))  \
	RS_OP(void, canvas_light_occluder_set_as_sdf_collision, RS_NOCONST, (RID p_occluder, bool p_enable), (p_occluder, p_enable)) \
	RS_OP(void, canvas_light_occluder_set_transform, RS_NOCONST, (RID p_occluder, const Transform2D &p_transform), (p_occluder, p_transform)) \
	RS_OP(void, canvas_light_occluder_set_light_mask, RS_NOCONST, (RID p_occluder, int p_mask), (p_occluder, p_mask))     \
	RS_OP(void, canvas_light_occluder_set_interpolated, RS_NOCONST, (RID p_occluder, bool p_interpolated), (p_occluder, p_interpolated)) \
	RS_OP(void, canvas_light_occluder_reset_physics_interpolation, RS_NOCONST, (RID p_occluder), (p_occluder))            \
	RS_OP(void, canvas_light_occluder_transform_physics_interpolation, RS_NOCONST, (RID p_occluder, const Transform2D &p_transform), (p_occluder, p_transform)) \
	RS_OP(RID, canvas_occluder_polygon_create, RS_NOCONST, (), ())                                                        \
	RS_OP(void, canvas_occluder_polygon_set_shape, RS_NOCONST, (RID p_occluder_polygon, const PackedVector2Array &p_shape, bool p_closed), (p_occluder_polygon, p_shape, p_closed)) \
	RS_OP(void, canvas_occluder_polygon_set_cull_mode, RS_NOCONST, (RID p_occluder_polygon, CanvasOccluderPolygonCullMode p_mode), (p_occluder_polygon, p_mode)) \
	RS_OP(void, canvas_set_shadow_texture_size, RS_NOCONST, (int p_size), (p_size))                                       \
	RS_OP(Rect2, _debug_canvas_item_get_rect, RS_NOCONST, (RID p_item), (p_item))

#define RENDERING_SERVER_GLOBAL_SHADER_PARAMETER_OPERATIONS(RS_OP)                                                        \
	RS_OP(void, global_shader_parameter_add, RS_NOCONST, (const StringName &p_name, GlobalShaderParameterType p_type, const Variant &p_default_value), (p_name, p_type, p_default_value)) \
	RS_OP(void, global_shader_parameter_remove, RS_NOCONST, (const StringName &p_name), (p_name))                         \
	RS_OP(Vector<StringName>, global_shader_parameter_get_list, RS_CONST, (), ())                                         \
	RS_OP(void, global_shader_parameter_set, RS_NOCONST, (const StringName &p_name, const Variant &p_value), (p_name, p_value)) \
	RS_OP(void, global_shader_parameter_set_override, RS_NOCONST, (const StringName &p_name, const Variant &p_value), (p_name, p_value)) \
	RS_OP(Variant, global_shader_parameter_get, RS_CONST, (const StringName &p_name), (p_name))                           \
	RS_OP(GlobalShaderParameterType, global_shader_parameter_get_type, RS_CONST, (const StringName &p_name), (p_name))    \
	RS_OP(void, global_shader_parameters_load_settings, RS_NOCONST, (bool p_load_textures), (p_load_textures))            \
	RS_OP(void, global_shader_parameters_clear, RS_NOCONST, (), ())

// init, the test texture getters, make_sphere_mesh and the two surface
// builders of this family are implemented by RenderingServer itself and are
// declared beside their code.
#define RENDERING_SERVER_SERVER_WIDE_OPERATIONS(RS_OP)                                                                    \
	RS_OP(void, free, RS_NOCONST, (RID p_rid), (p_rid))                                                                   \
	RS_OP(void, physics_interpolation_set_enabled, RS_NOCONST, (bool p_enabled), (p_enabled))                             \
	RS_OP(void, request_frame_drawn_callback, RS_NOCONST, (const Callable &p_callable), (p_callable))                     \
	RS_OP(void, draw, RS_NOCONST, (bool p_swap_buffers, double p_frame_step), (p_swap_buffers, p_frame_step))             \
	RS_OP(void, sync, RS_NOCONST, (), ())                                                                                 \
	RS_OP(bool, has_changed, RS_CONST, (), ())                                                                            \
	RS_OP(void, finish, RS_NOCONST, (), ())                                                                               \
	RS_OP(void, physics_interpolation_tick, RS_NOCONST, (), ())                                                           \
	RS_OP(void, physics_interpolation_pre_draw, RS_NOCONST, (bool p_will_draw), (p_will_draw))                            \
	RS_OP(uint64_t, get_rendering_info, RS_NOCONST, (RenderingInfo p_info), (p_info))                                     \
	RS_OP(String, get_video_adapter_name, RS_CONST, (), ())                                                               \
	RS_OP(String, get_video_adapter_vendor, RS_CONST, (), ())                                                             \
	RS_OP(String, get_video_adapter_api_version, RS_CONST, (), ())                                                        \
	RS_OP(void, set_frame_profiling_enabled, RS_NOCONST, (bool p_enabled), (p_enabled))                                   \
	RS_OP(Vector<FrameProfileArea>, get_frame_profile, RS_NOCONST, (), ())                                                \
	RS_OP(uint64_t, get_frame_profile_frame, RS_NOCONST, (), ())                                                          \
	RS_OP(double, get_frame_setup_time_cpu, RS_CONST, (), ())                                                             \
	RS_OP(void, gi_set_use_half_resolution, RS_NOCONST, (bool p_half_resolution), (p_half_resolution))                    \
	RS_OP(RID, get_test_cube, RS_NOCONST, (), ())                                                                         \
	RS_OP(void, set_sdfgi_debug_probe_ray, RS_NOCONST, (const Vector3 &p_position, const Vector3 &p_direction), (p_position, p_direction)) \
	RS_OP(Color, get_default_clear_color, RS_NOCONST, (), ())                                                             \
	RS_OP(void, set_default_clear_color, RS_NOCONST, (const Color &p_color), (p_color))                                   \
	RS_OP(bool, has_feature, RS_CONST, (Features p_feature), (p_feature))                                                 \
	RS_OP(bool, has_os_feature, RS_CONST, (const String &p_feature), (p_feature))                                         \
	RS_OP(void, set_debug_generate_wireframes, RS_NOCONST, (bool p_generate), (p_generate))                               \
	RS_OP(bool, is_low_end_renderer, RS_NOCONST, (), ())                                                                  \
	RS_OP(void, set_print_gpu_profile, RS_NOCONST, (bool p_enabled), (p_enabled))                                         \
	RS_OP(Vector2i, get_maximum_viewport_size, RS_NOCONST, (), ())                                                        \
	RS_OP(bool, is_on_render_thread, RS_NOCONST, (), ())                                                                  \
	RS_OP(void, call_on_render_thread, RS_NOCONST, (const Callable &p_callable), (p_callable))

#define RENDERING_SERVER_OPERATIONS(RS_OP)                  \
	RENDERING_SERVER_TEXTURE_OPERATIONS(RS_OP)              \
	RENDERING_SERVER_SHADER_MATERIAL_OPERATIONS(RS_OP)      \
	RENDERING_SERVER_MESH_OPERATIONS(RS_OP)                 \
	RENDERING_SERVER_MULTIMESH_SKELETON_OPERATIONS(RS_OP)   \
	RENDERING_SERVER_LIGHT_OPERATIONS(RS_OP)                \
	RENDERING_SERVER_PARTICLE_CAMERA_OPERATIONS(RS_OP)      \
	RENDERING_SERVER_VIEWPORT_OPERATIONS(RS_OP)             \
	RENDERING_SERVER_ENVIRONMENT_OPERATIONS(RS_OP)          \
	RENDERING_SERVER_SCENARIO_INSTANCE_OPERATIONS(RS_OP)    \
	RENDERING_SERVER_CANVAS_OPERATIONS(RS_OP)               \
	RENDERING_SERVER_CANVAS_LIGHT_OPERATIONS(RS_OP)         \
	RENDERING_SERVER_GLOBAL_SHADER_PARAMETER_OPERATIONS(RS_OP) \
	RENDERING_SERVER_SERVER_WIDE_OPERATIONS(RS_OP)
