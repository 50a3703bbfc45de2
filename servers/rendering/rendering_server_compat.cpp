// Older signatures kept callable for extensions built against them: each
// forwards to the current operation with the argument added since, or warns
// once where the method no longer does anything.

#include "servers/rendering/rendering_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"

#include <atomic>

namespace {

void warn_deprecated_once(std::atomic<bool> &r_warned, const char *p_function, const char *p_message) {
	if (!r_warned.exchange(true)) {
		_err_print_error(p_function, __FILE__, __LINE__, p_message, false, ERROR_TYPE_WARNING);
	}
}

} // namespace

void RenderingServer::_multimesh_allocate_data_bind_compat(RID p_multimesh, int p_instances, MultimeshTransformFormat p_transform_format, bool p_color_format, bool p_custom_data_format) {
	multimesh_allocate_data(p_multimesh, p_instances, p_transform_format, p_color_format, p_custom_data_format, false);
}

void RenderingServer::_environment_set_fog_bind_compat(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect) {
	environment_set_fog(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, ENV_FOG_MODE_EXPONENTIAL);
}

void RenderingServer::_canvas_item_add_multiline_bind_compat(RID p_item, const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width) {
	canvas_item_add_multiline(p_item, p_points, p_colors, p_width, false);
}

void RenderingServer::_canvas_item_add_rect_bind_compat(RID p_item, const Rect2 &p_rect, const Color &p_color) {
	canvas_item_add_rect(p_item, p_rect, p_color, false);
}

void RenderingServer::_canvas_item_add_circle_bind_compat(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color) {
	canvas_item_add_circle(p_item, p_pos, p_radius, p_color, false);
}

void RenderingServer::_instance_set_interpolated_bind_compat_104269(RID p_instance, bool p_interpolated) {
	(void)p_instance;
	(void)p_interpolated;
	static std::atomic<bool> warned = false;
	warn_deprecated_once(warned, __FUNCTION__, "instance_set_interpolated() is deprecated.");
}

void RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269(RID p_instance) {
	(void)p_instance;
	static std::atomic<bool> warned = false;
	warn_deprecated_once(warned, __FUNCTION__, "instance_reset_physics_interpolation() is deprecated.");
}

void RenderingServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("multimesh_allocate_data", "multimesh", "instances", "transform_format", "color_format", "custom_data_format"), &RenderingServer::_multimesh_allocate_data_bind_compat, false, false);
	ClassDB::bind_compatibility_method(D_METHOD("environment_set_fog", "env", "enable", "light_color", "light_energy", "sun_scatter", "density", "height", "height_density", "aerial_perspective", "sky_affect"), &RenderingServer::_environment_set_fog_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("canvas_item_add_multiline", "item", "points", "colors", "width"), &RenderingServer::_canvas_item_add_multiline_bind_compat, -1.0);
	ClassDB::bind_compatibility_method(D_METHOD("canvas_item_add_rect", "item", "rect", "color"), &RenderingServer::_canvas_item_add_rect_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("canvas_item_add_circle", "item", "pos", "radius", "color"), &RenderingServer::_canvas_item_add_circle_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("instance_set_interpolated", "instance", "interpolated"), &RenderingServer::_instance_set_interpolated_bind_compat_104269);
	ClassDB::bind_compatibility_method(D_METHOD("instance_reset_physics_interpolation", "instance"), &RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269);
}
