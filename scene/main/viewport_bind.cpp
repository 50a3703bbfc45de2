// The script interface of Viewport.
#include "scene/main/viewport.h"

#include "core/object/class_db.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/world_2d.h"

#define VP_METHOD(m_name, ...) ClassDB::bind_method(D_METHOD(#m_name, ##__VA_ARGS__), &Viewport::m_name)

void Viewport::_bind_methods() {
	const StringName cls = get_class_static();

	VP_METHOD(set_world_2d, "world_2d");
	VP_METHOD(get_world_2d);
	VP_METHOD(find_world_2d);
	VP_METHOD(set_canvas_transform, "xform");
	VP_METHOD(get_canvas_transform);
	VP_METHOD(set_global_canvas_transform, "xform");
	VP_METHOD(get_global_canvas_transform);
	VP_METHOD(get_stretch_transform);
	VP_METHOD(get_final_transform);
	VP_METHOD(get_screen_transform);
	VP_METHOD(get_visible_rect);
	VP_METHOD(set_transparent_background, "enable");
	VP_METHOD(has_transparent_background);
	VP_METHOD(set_use_hdr_2d, "enable");
	VP_METHOD(is_using_hdr_2d);
	VP_METHOD(set_msaa_2d, "msaa");
	VP_METHOD(get_msaa_2d);
	VP_METHOD(set_msaa_3d, "msaa");
	VP_METHOD(get_msaa_3d);
	VP_METHOD(set_screen_space_aa, "screen_space_aa");
	VP_METHOD(get_screen_space_aa);
	VP_METHOD(set_use_taa, "enable");
	VP_METHOD(is_using_taa);
	VP_METHOD(set_use_debanding, "enable");
	VP_METHOD(is_using_debanding);
	VP_METHOD(set_use_occlusion_culling, "enable");
	VP_METHOD(is_using_occlusion_culling);
	VP_METHOD(set_debug_draw, "debug_draw");
	VP_METHOD(get_debug_draw);
	VP_METHOD(set_use_oversampling, "enable");
	VP_METHOD(is_using_oversampling);
	VP_METHOD(set_oversampling_override, "oversampling");
	VP_METHOD(get_oversampling_override);
	VP_METHOD(get_oversampling);
	VP_METHOD(get_render_info, "type", "info");
	VP_METHOD(get_texture);
	VP_METHOD(set_physics_object_picking, "enable");
	VP_METHOD(get_physics_object_picking);
	VP_METHOD(set_physics_object_picking_sort, "enable");
	VP_METHOD(get_physics_object_picking_sort);
	VP_METHOD(set_physics_object_picking_first_only, "enable");
	VP_METHOD(get_physics_object_picking_first_only);
	VP_METHOD(get_viewport_rid);
	VP_METHOD(push_text_input, "text");
	ClassDB::bind_method(D_METHOD("push_input", "event", "in_local_coords"), &Viewport::push_input, false);
	ClassDB::bind_method(D_METHOD("push_unhandled_input", "event", "in_local_coords"), &Viewport::push_unhandled_input, false);
	VP_METHOD(notify_mouse_entered);
	VP_METHOD(notify_mouse_exited);
	VP_METHOD(get_mouse_position);
	VP_METHOD(warp_mouse, "position");
	VP_METHOD(update_mouse_cursor_state);
	VP_METHOD(set_disable_input, "disable");
	VP_METHOD(is_input_disabled);
	VP_METHOD(set_positional_shadow_atlas_size, "size");
	VP_METHOD(get_positional_shadow_atlas_size);
	VP_METHOD(set_positional_shadow_atlas_16_bits, "enable");
	VP_METHOD(get_positional_shadow_atlas_16_bits);
	VP_METHOD(set_snap_controls_to_pixels, "enabled");
	VP_METHOD(is_snap_controls_to_pixels_enabled);
	VP_METHOD(set_snap_2d_transforms_to_pixel, "enabled");
	VP_METHOD(is_snap_2d_transforms_to_pixel_enabled);
	VP_METHOD(set_snap_2d_vertices_to_pixel, "enabled");
	VP_METHOD(is_snap_2d_vertices_to_pixel_enabled);
	VP_METHOD(set_positional_shadow_atlas_quadrant_subdiv, "quadrant", "subdiv");
	VP_METHOD(get_positional_shadow_atlas_quadrant_subdiv, "quadrant");
	VP_METHOD(set_input_as_handled);
	VP_METHOD(is_input_handled);
	VP_METHOD(set_handle_input_locally, "enable");
	VP_METHOD(is_handling_input_locally);
	VP_METHOD(set_default_canvas_item_texture_filter, "mode");
	VP_METHOD(get_default_canvas_item_texture_filter);
	VP_METHOD(set_embedding_subwindows, "enable");
	VP_METHOD(is_embedding_subwindows);
	VP_METHOD(get_embedded_subwindows);
	VP_METHOD(set_drag_threshold, "threshold");
	VP_METHOD(get_drag_threshold);
	VP_METHOD(set_canvas_cull_mask, "mask");
	VP_METHOD(get_canvas_cull_mask);
	VP_METHOD(set_canvas_cull_mask_bit, "layer", "enable");
	VP_METHOD(get_canvas_cull_mask_bit, "layer");
	VP_METHOD(set_default_canvas_item_texture_repeat, "mode");
	VP_METHOD(get_default_canvas_item_texture_repeat);
	VP_METHOD(set_sdf_oversize, "oversize");
	VP_METHOD(get_sdf_oversize);
	VP_METHOD(set_sdf_scale, "scale");
	VP_METHOD(get_sdf_scale);
	VP_METHOD(set_mesh_lod_threshold, "pixels");
	VP_METHOD(get_mesh_lod_threshold);
	VP_METHOD(_process_picking);
	VP_METHOD(set_as_audio_listener_2d, "enable");
	VP_METHOD(is_audio_listener_2d);
	VP_METHOD(set_world_3d, "world_3d");
	VP_METHOD(get_world_3d);
	VP_METHOD(find_world_3d);
	VP_METHOD(set_use_own_world_3d, "enable");
	VP_METHOD(is_using_own_world_3d);
	VP_METHOD(set_as_audio_listener_3d, "enable");
	VP_METHOD(is_audio_listener_3d);
	VP_METHOD(set_disable_3d, "disable");
	VP_METHOD(is_3d_disabled);
	VP_METHOD(set_use_xr, "use");
	VP_METHOD(is_using_xr);
	VP_METHOD(set_scaling_3d_mode, "scaling_3d_mode");
	VP_METHOD(get_scaling_3d_mode);
	VP_METHOD(set_scaling_3d_scale, "scale");
	VP_METHOD(get_scaling_3d_scale);
	VP_METHOD(set_fsr_sharpness, "fsr_sharpness");
	VP_METHOD(get_fsr_sharpness);
	VP_METHOD(set_texture_mipmap_bias, "texture_mipmap_bias");
	VP_METHOD(get_texture_mipmap_bias);
	VP_METHOD(set_anisotropic_filtering_level, "anisotropic_filtering_level");
	VP_METHOD(get_anisotropic_filtering_level);
	VP_METHOD(set_vrs_mode, "mode");
	VP_METHOD(get_vrs_mode);
	VP_METHOD(set_vrs_update_mode, "mode");
	VP_METHOD(get_vrs_update_mode);
	VP_METHOD(set_vrs_texture, "texture");
	VP_METHOD(get_vrs_texture);

	const auto prop = [&](Variant::Type p_type, const char *p_name, const char *p_setter, const char *p_getter, PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT, int p_index = -1) {
		ClassDB::add_property(cls, PropertyInfo(p_type, p_name, p_hint, p_hint_string, p_usage), p_setter, p_getter, p_index);
	};
	prop(Variant::BOOL, "disable_3d", "set_disable_3d", "is_3d_disabled");
	prop(Variant::BOOL, "use_xr", "set_use_xr", "is_using_xr");
	prop(Variant::BOOL, "own_world_3d", "set_use_own_world_3d", "is_using_own_world_3d");
	prop(Variant::OBJECT, "world_3d", "set_world_3d", "get_world_3d", PROPERTY_HINT_RESOURCE_TYPE, "World3D");
	prop(Variant::OBJECT, "world_2d", "set_world_2d", "get_world_2d", PROPERTY_HINT_RESOURCE_TYPE, "World2D", PROPERTY_USAGE_NONE);
	prop(Variant::BOOL, "transparent_bg", "set_transparent_background", "has_transparent_background");
	prop(Variant::BOOL, "handle_input_locally", "set_handle_input_locally", "is_handling_input_locally");
	prop(Variant::BOOL, "snap_2d_transforms_to_pixel", "set_snap_2d_transforms_to_pixel", "is_snap_2d_transforms_to_pixel_enabled");
	prop(Variant::BOOL, "snap_2d_vertices_to_pixel", "set_snap_2d_vertices_to_pixel", "is_snap_2d_vertices_to_pixel_enabled");
	ClassDB::add_property_group(cls, "Rendering", "");
	const String msaa_labels = String(U"Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)");
	prop(Variant::INT, "msaa_2d", "set_msaa_2d", "get_msaa_2d", PROPERTY_HINT_ENUM, msaa_labels);
	prop(Variant::INT, "msaa_3d", "set_msaa_3d", "get_msaa_3d", PROPERTY_HINT_ENUM, msaa_labels);
	prop(Variant::INT, "screen_space_aa", "set_screen_space_aa", "get_screen_space_aa", PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast),SMAA (Average)");
	prop(Variant::BOOL, "use_taa", "set_use_taa", "is_using_taa");
	prop(Variant::BOOL, "use_debanding", "set_use_debanding", "is_using_debanding");
	prop(Variant::BOOL, "use_occlusion_culling", "set_use_occlusion_culling", "is_using_occlusion_culling");
	prop(Variant::FLOAT, "mesh_lod_threshold", "set_mesh_lod_threshold", "get_mesh_lod_threshold", PROPERTY_HINT_RANGE, "0,1024,0.1");
	prop(Variant::INT, "debug_draw", "set_debug_draw", "get_debug_draw", PROPERTY_HINT_ENUM, "Disabled,Unshaded,Lighting,Overdraw,Wireframe,Normal Buffer,VoxelGI Albedo,VoxelGI Lighting,VoxelGI Emission,Shadow Atlas,Directional Shadow Map,Scene Luminance,SSAO,SSIL,Directional Shadow Splits,Decal Atlas,SDFGI Cascades,SDFGI Probes,VoxelGI/SDFGI Buffer,Disable Mesh LOD,OmniLight3D Cluster,SpotLight3D Cluster,Decal Cluster,ReflectionProbe Cluster,Occlusion Culling Buffer,Motion Vectors,Internal Buffer");
	prop(Variant::BOOL, "use_hdr_2d", "set_use_hdr_2d", "is_using_hdr_2d");
	ClassDB::add_property_group(cls, "Scaling 3D", "");
	prop(Variant::INT, "scaling_3d_mode", "set_scaling_3d_mode", "get_scaling_3d_mode", PROPERTY_HINT_ENUM, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)");
	prop(Variant::FLOAT, "scaling_3d_scale", "set_scaling_3d_scale", "get_scaling_3d_scale", PROPERTY_HINT_RANGE, "0.25,2.0,0.01");
	prop(Variant::FLOAT, "texture_mipmap_bias", "set_texture_mipmap_bias", "get_texture_mipmap_bias", PROPERTY_HINT_RANGE, "-2,2,0.001");
	prop(Variant::INT, "anisotropic_filtering_level", "set_anisotropic_filtering_level", "get_anisotropic_filtering_level", PROPERTY_HINT_ENUM, String(U"Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16x (Slow)"));
	prop(Variant::FLOAT, "fsr_sharpness", "set_fsr_sharpness", "get_fsr_sharpness", PROPERTY_HINT_RANGE, "0,2,0.1");
	ClassDB::add_property_group(cls, "Variable Rate Shading", "vrs_");
	prop(Variant::INT, "vrs_mode", "set_vrs_mode", "get_vrs_mode", PROPERTY_HINT_ENUM, "Disabled,Texture,XR");
	prop(Variant::INT, "vrs_update_mode", "set_vrs_update_mode", "get_vrs_update_mode", PROPERTY_HINT_ENUM, "Disabled,Once,Always");
	prop(Variant::OBJECT, "vrs_texture", "set_vrs_texture", "get_vrs_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D");
	ClassDB::add_property_group(cls, "Canvas Items", "canvas_item_");
	prop(Variant::INT, "canvas_item_default_texture_filter", "set_default_canvas_item_texture_filter", "get_default_canvas_item_texture_filter", PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap");
	prop(Variant::INT, "canvas_item_default_texture_repeat", "set_default_canvas_item_texture_repeat", "get_default_canvas_item_texture_repeat", PROPERTY_HINT_ENUM, "Disabled,Enabled,Mirror");
	ClassDB::add_property_group(cls, "Audio Listener", "audio_listener_");
	prop(Variant::BOOL, "audio_listener_enable_2d", "set_as_audio_listener_2d", "is_audio_listener_2d");
	prop(Variant::BOOL, "audio_listener_enable_3d", "set_as_audio_listener_3d", "is_audio_listener_3d");
	ClassDB::add_property_group(cls, "Physics", "physics_");
	prop(Variant::BOOL, "physics_object_picking", "set_physics_object_picking", "get_physics_object_picking");
	prop(Variant::BOOL, "physics_object_picking_sort", "set_physics_object_picking_sort", "get_physics_object_picking_sort");
	prop(Variant::BOOL, "physics_object_picking_first_only", "set_physics_object_picking_first_only", "get_physics_object_picking_first_only");
	ClassDB::add_property_group(cls, "GUI", "gui_");
	prop(Variant::BOOL, "gui_disable_input", "set_disable_input", "is_input_disabled");
	prop(Variant::BOOL, "gui_snap_controls_to_pixels", "set_snap_controls_to_pixels", "is_snap_controls_to_pixels_enabled");
	prop(Variant::BOOL, "gui_embed_subwindows", "set_embedding_subwindows", "is_embedding_subwindows");
	prop(Variant::INT, "gui_drag_threshold", "set_drag_threshold", "get_drag_threshold");
	ClassDB::add_property_group(cls, "SDF", "sdf_");
	prop(Variant::INT, "sdf_oversize", "set_sdf_oversize", "get_sdf_oversize", PROPERTY_HINT_ENUM, "100%,120%,150%,200%");
	prop(Variant::INT, "sdf_scale", "set_sdf_scale", "get_sdf_scale", PROPERTY_HINT_ENUM, "100%,50%,25%");
	ClassDB::add_property_group(cls, "Positional Shadow Atlas", "positional_shadow_atlas_");
	prop(Variant::INT, "positional_shadow_atlas_size", "set_positional_shadow_atlas_size", "get_positional_shadow_atlas_size");
	prop(Variant::BOOL, "positional_shadow_atlas_16_bits", "set_positional_shadow_atlas_16_bits", "get_positional_shadow_atlas_16_bits");
	for (int i = 0; i < 4; i++) {
		prop(Variant::INT, ("positional_shadow_atlas_quad_" + std::to_string(i)).c_str(), "set_positional_shadow_atlas_quadrant_subdiv", "get_positional_shadow_atlas_quadrant_subdiv", PROPERTY_HINT_ENUM, "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows", PROPERTY_USAGE_DEFAULT, i);
	}
	prop(Variant::TRANSFORM2D, "canvas_transform", "set_canvas_transform", "get_canvas_transform", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE);
	prop(Variant::TRANSFORM2D, "global_canvas_transform", "set_global_canvas_transform", "get_global_canvas_transform", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE);
	prop(Variant::INT, "canvas_cull_mask", "set_canvas_cull_mask", "get_canvas_cull_mask", PROPERTY_HINT_LAYERS_2D_RENDER);
	prop(Variant::BOOL, "oversampling", "set_use_oversampling", "is_using_oversampling");
	prop(Variant::FLOAT, "oversampling_override", "set_oversampling_override", "get_oversampling_override", PROPERTY_HINT_RANGE, "0,16,0.0001,or_greater");

	ClassDB::add_signal(cls, MethodInfo("size_changed"));
	ClassDB::add_signal(cls, MethodInfo("gui_focus_changed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Control")));

	const auto constants = [&](const char *p_enum, std::initializer_list<std::pair<const char *, int>> p_values) {
		for (const std::pair<const char *, int> &value : p_values) {
			ClassDB::bind_integer_constant(cls, p_enum, value.first, value.second);
		}
	};
#define VP_CONSTANT(m_name) { #m_name, m_name }
	constants("PositionalShadowAtlasQuadrantSubdiv", { VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED), VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_1), VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_4), VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_16), VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_64), VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_256), VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_1024), VP_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_MAX) });
	constants("Scaling3DMode", { VP_CONSTANT(SCALING_3D_MODE_BILINEAR), VP_CONSTANT(SCALING_3D_MODE_FSR), VP_CONSTANT(SCALING_3D_MODE_FSR2), VP_CONSTANT(SCALING_3D_MODE_METALFX_SPATIAL), VP_CONSTANT(SCALING_3D_MODE_METALFX_TEMPORAL), VP_CONSTANT(SCALING_3D_MODE_MAX) });
	constants("MSAA", { VP_CONSTANT(MSAA_DISABLED), VP_CONSTANT(MSAA_2X), VP_CONSTANT(MSAA_4X), VP_CONSTANT(MSAA_8X), VP_CONSTANT(MSAA_MAX) });
	constants("AnisotropicFiltering", { VP_CONSTANT(ANISOTROPY_DISABLED), VP_CONSTANT(ANISOTROPY_2X), VP_CONSTANT(ANISOTROPY_4X), VP_CONSTANT(ANISOTROPY_8X), VP_CONSTANT(ANISOTROPY_16X), VP_CONSTANT(ANISOTROPY_MAX) });
	constants("ScreenSpaceAA", { VP_CONSTANT(SCREEN_SPACE_AA_DISABLED), VP_CONSTANT(SCREEN_SPACE_AA_FXAA), VP_CONSTANT(SCREEN_SPACE_AA_SMAA), VP_CONSTANT(SCREEN_SPACE_AA_MAX) });
	constants("RenderInfo", { VP_CONSTANT(RENDER_INFO_OBJECTS_IN_FRAME), VP_CONSTANT(RENDER_INFO_PRIMITIVES_IN_FRAME), VP_CONSTANT(RENDER_INFO_DRAW_CALLS_IN_FRAME), VP_CONSTANT(RENDER_INFO_MAX) });
	constants("RenderInfoType", { VP_CONSTANT(RENDER_INFO_TYPE_VISIBLE), VP_CONSTANT(RENDER_INFO_TYPE_SHADOW), VP_CONSTANT(RENDER_INFO_TYPE_CANVAS), VP_CONSTANT(RENDER_INFO_TYPE_MAX) });
	constants("DebugDraw", { VP_CONSTANT(DEBUG_DRAW_DISABLED), VP_CONSTANT(DEBUG_DRAW_UNSHADED), VP_CONSTANT(DEBUG_DRAW_LIGHTING), VP_CONSTANT(DEBUG_DRAW_OVERDRAW), VP_CONSTANT(DEBUG_DRAW_WIREFRAME), VP_CONSTANT(DEBUG_DRAW_NORMAL_BUFFER), VP_CONSTANT(DEBUG_DRAW_VOXEL_GI_ALBEDO), VP_CONSTANT(DEBUG_DRAW_VOXEL_GI_LIGHTING), VP_CONSTANT(DEBUG_DRAW_VOXEL_GI_EMISSION), VP_CONSTANT(DEBUG_DRAW_SHADOW_ATLAS), VP_CONSTANT(DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS), VP_CONSTANT(DEBUG_DRAW_SCENE_LUMINANCE), VP_CONSTANT(DEBUG_DRAW_SSAO), VP_CONSTANT(DEBUG_DRAW_SSIL), VP_CONSTANT(DEBUG_DRAW_PSSM_SPLITS), VP_CONSTANT(DEBUG_DRAW_DECAL_ATLAS), VP_CONSTANT(DEBUG_DRAW_SDFGI), VP_CONSTANT(DEBUG_DRAW_SDFGI_PROBES), VP_CONSTANT(DEBUG_DRAW_GI_BUFFER), VP_CONSTANT(DEBUG_DRAW_DISABLE_LOD), VP_CONSTANT(DEBUG_DRAW_CLUSTER_OMNI_LIGHTS), VP_CONSTANT(DEBUG_DRAW_CLUSTER_SPOT_LIGHTS), VP_CONSTANT(DEBUG_DRAW_CLUSTER_DECALS), VP_CONSTANT(DEBUG_DRAW_CLUSTER_REFLECTION_PROBES), VP_CONSTANT(DEBUG_DRAW_OCCLUDERS), VP_CONSTANT(DEBUG_DRAW_MOTION_VECTORS), VP_CONSTANT(DEBUG_DRAW_INTERNAL_BUFFER) });
	constants("DefaultCanvasItemTextureFilter", { VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST), VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR), VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS), VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS), VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX) });
	constants("DefaultCanvasItemTextureRepeat", { VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED), VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED), VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR), VP_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX) });
	constants("SDFOversize", { VP_CONSTANT(SDF_OVERSIZE_100_PERCENT), VP_CONSTANT(SDF_OVERSIZE_120_PERCENT), VP_CONSTANT(SDF_OVERSIZE_150_PERCENT), VP_CONSTANT(SDF_OVERSIZE_200_PERCENT), VP_CONSTANT(SDF_OVERSIZE_MAX) });
	constants("SDFScale", { VP_CONSTANT(SDF_SCALE_100_PERCENT), VP_CONSTANT(SDF_SCALE_50_PERCENT), VP_CONSTANT(SDF_SCALE_25_PERCENT), VP_CONSTANT(SDF_SCALE_MAX) });
	constants("VRSMode", { VP_CONSTANT(VRS_DISABLED), VP_CONSTANT(VRS_TEXTURE), VP_CONSTANT(VRS_XR), VP_CONSTANT(VRS_MAX) });
	constants("VRSUpdateMode", { VP_CONSTANT(VRS_UPDATE_DISABLED), VP_CONSTANT(VRS_UPDATE_ONCE), VP_CONSTANT(VRS_UPDATE_ALWAYS), VP_CONSTANT(VRS_UPDATE_MAX) });
#undef VP_CONSTANT
}
