#include "servers/rendering/storage/render_scene_buffers_configuration.h"

#include "core/object/class_db.h"

void RenderSceneBuffersConfiguration::_bind_methods() {
	using C = RenderSceneBuffersConfiguration;
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_render_target"), &C::get_render_target);
	ClassDB::bind_method(D_METHOD("set_render_target", "render_target"), &C::set_render_target);
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "render_target"), "set_render_target", "get_render_target");

	ClassDB::bind_method(D_METHOD("get_internal_size"), &C::get_internal_size);
	ClassDB::bind_method(D_METHOD("set_internal_size", "internal_size"), &C::set_internal_size);
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "internal_size"), "set_internal_size", "get_internal_size");

	ClassDB::bind_method(D_METHOD("get_target_size"), &C::get_target_size);
	ClassDB::bind_method(D_METHOD("set_target_size", "target_size"), &C::set_target_size);
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "target_size"), "set_target_size", "get_target_size");

	ClassDB::bind_method(D_METHOD("get_view_count"), &C::get_view_count);
	ClassDB::bind_method(D_METHOD("set_view_count", "view_count"), &C::set_view_count);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "view_count"), "set_view_count", "get_view_count");

	ClassDB::bind_method(D_METHOD("get_scaling_3d_mode"), &C::get_scaling_3d_mode);
	ClassDB::bind_method(D_METHOD("set_scaling_3d_mode", "scaling_3d_mode"), &C::set_scaling_3d_mode);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "scaling_3d_mode", PROPERTY_HINT_ENUM, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)"), "set_scaling_3d_mode", "get_scaling_3d_mode");

	ClassDB::bind_method(D_METHOD("get_msaa_3d"), &C::get_msaa_3d);
	ClassDB::bind_method(D_METHOD("set_msaa_3d", "msaa_3d"), &C::set_msaa_3d);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "msaa_3d", PROPERTY_HINT_ENUM, "Disabled,2x,4x,8x"), "set_msaa_3d", "get_msaa_3d");

	ClassDB::bind_method(D_METHOD("get_screen_space_aa"), &C::get_screen_space_aa);
	ClassDB::bind_method(D_METHOD("set_screen_space_aa", "screen_space_aa"), &C::set_screen_space_aa);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "screen_space_aa", PROPERTY_HINT_ENUM, "Disabled,FXAA,SMAA"), "set_screen_space_aa", "get_screen_space_aa");

	ClassDB::bind_method(D_METHOD("get_fsr_sharpness"), &C::get_fsr_sharpness);
	ClassDB::bind_method(D_METHOD("set_fsr_sharpness", "fsr_sharpness"), &C::set_fsr_sharpness);
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "fsr_sharpness"), "set_fsr_sharpness", "get_fsr_sharpness");

	ClassDB::bind_method(D_METHOD("get_texture_mipmap_bias"), &C::get_texture_mipmap_bias);
	ClassDB::bind_method(D_METHOD("set_texture_mipmap_bias", "texture_mipmap_bias"), &C::set_texture_mipmap_bias);
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "texture_mipmap_bias"), "set_texture_mipmap_bias", "get_texture_mipmap_bias");

	ClassDB::bind_method(D_METHOD("get_anisotropic_filtering_level"), &C::get_anisotropic_filtering_level);
	ClassDB::bind_method(D_METHOD("set_anisotropic_filtering_level", "anisotropic_filtering_level"), &C::set_anisotropic_filtering_level);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "anisotropic_filtering_level"), "set_anisotropic_filtering_level", "get_anisotropic_filtering_level");
}
