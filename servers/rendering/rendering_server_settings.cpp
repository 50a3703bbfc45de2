// The project settings of rendering, texture compression, shader compilation
// and shader warnings: names, defaults, editor hints and flags. Registering
// only declares them; a project's stored values replace the defaults.

#include "servers/rendering/rendering_server.h"

#include "core/config/project_settings.h"

namespace {

// The shading language's warning codes, in code order, as their settings
// name them.
const char *const SHADER_WARNING_SETTING_NAMES[] = {
	"float_comparison",
	"unused_constant",
	"unused_function",
	"unused_struct",
	"unused_uniform",
	"unused_varying",
	"unused_local_variable",
	"formatting_error",
	"device_limit_exceeded",
	"magic_position_write",
};

} // namespace

void RenderingServer::init() {
	// Four integer defaults carry float hints (webp lossless factor, time
	// rollover, probe capture speed, clustered elements): the stored default
	// stays an integer until a project sets its own value.
	_GLOBAL_DEF("rendering/textures/vram_compression/import_s3tc_bptc", Variant(false), true);
	_GLOBAL_DEF("rendering/textures/vram_compression/import_etc2_astc", Variant(false), true);
	_GLOBAL_DEF("rendering/textures/vram_compression/compress_with_gpu", Variant(true));
	_GLOBAL_DEF("rendering/textures/vram_compression/cache_gpu_compressor", Variant(true));
	_GLOBAL_DEF("rendering/textures/lossless_compression/force_png", Variant(false));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/textures/webp_compression/compression_method", PROPERTY_HINT_RANGE, U"0,6,1"), Variant(int64_t(2)));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/textures/webp_compression/lossless_compression_factor", PROPERTY_HINT_RANGE, U"0,100,1"), Variant(int64_t(25)));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/limits/time/time_rollover_secs", PROPERTY_HINT_RANGE, U"1,10000,1,or_greater,suffix:s"), Variant(int64_t(3600)));
	_GLOBAL_DEF("rendering/lights_and_shadows/use_physical_light_units", Variant(false), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/directional_shadow/size", PROPERTY_HINT_RANGE, U"256,16384"), Variant(int64_t(4096)));
	_GLOBAL_DEF("rendering/lights_and_shadows/directional_shadow/size.mobile", Variant(int64_t(2048)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality", PROPERTY_HINT_ENUM, U"Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)"), Variant(int64_t(2)));
	_GLOBAL_DEF("rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality.mobile", Variant(int64_t(0)));
	_GLOBAL_DEF("rendering/lights_and_shadows/directional_shadow/16_bits", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality", PROPERTY_HINT_ENUM, U"Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)"), Variant(int64_t(2)));
	_GLOBAL_DEF("rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality.mobile", Variant(int64_t(0)));
	_GLOBAL_DEF("rendering/lights_and_shadows/positional_shadow/atlas_16_bits", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/2d/shadow_atlas/size", PROPERTY_HINT_RANGE, U"128,16384"), Variant(int64_t(2048)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/2d/batching/item_buffer_size", PROPERTY_HINT_RANGE, U"128,1048576,1"), Variant(int64_t(16384)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/2d/batching/uniform_set_cache_size", PROPERTY_HINT_RANGE, U"256,1048576,1"), Variant(int64_t(4096)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/gl_compatibility/item_buffer_size", PROPERTY_HINT_RANGE, U"128,1048576,1"), Variant(int64_t(16384)), true);
	_GLOBAL_DEF("rendering/shader_compiler/shader_cache/enabled", Variant(true));
	_GLOBAL_DEF("rendering/shader_compiler/shader_cache/compress", Variant(true));
	_GLOBAL_DEF("rendering/shader_compiler/shader_cache/use_zstd_compression", Variant(true));
	_GLOBAL_DEF("rendering/shader_compiler/shader_cache/strip_debug", Variant(false));
	_GLOBAL_DEF("rendering/shader_compiler/shader_cache/strip_debug.release", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/reflections/sky_reflections/roughness_layers", PROPERTY_HINT_RANGE, U"1,32,1"), Variant(int64_t(7)), true);
	_GLOBAL_DEF("rendering/reflections/sky_reflections/texture_array_reflections", Variant(true), true);
	_GLOBAL_DEF("rendering/reflections/sky_reflections/texture_array_reflections.mobile", Variant(false));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/reflections/sky_reflections/ggx_samples", PROPERTY_HINT_RANGE, U"0,256,1"), Variant(int64_t(32)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/reflections/sky_reflections/ggx_samples.mobile", PROPERTY_HINT_RANGE, U"0,128,1"), Variant(int64_t(16)));
	_GLOBAL_DEF("rendering/reflections/sky_reflections/fast_filter_high_quality", Variant(false));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/reflections/reflection_atlas/reflection_size", PROPERTY_HINT_RANGE, U"4,4096,1"), Variant(int64_t(256)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/reflections/reflection_atlas/reflection_size.mobile", PROPERTY_HINT_RANGE, U"4,2048,1"), Variant(int64_t(128)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/reflections/reflection_atlas/reflection_count", PROPERTY_HINT_RANGE, U"1,256,1"), Variant(int64_t(64)));
	_GLOBAL_DEF("rendering/reflections/specular_occlusion/enabled", Variant(true), true);
	_GLOBAL_DEF("rendering/global_illumination/gi/use_half_resolution", Variant(false));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/global_illumination/voxel_gi/quality", PROPERTY_HINT_ENUM, U"Low (4 Cones - Fast),High (6 Cones - Slow)"), Variant(int64_t(0)));
	_GLOBAL_DEF("rendering/shading/overrides/force_vertex_shading", Variant(false), true);
	_GLOBAL_DEF("rendering/shading/overrides/force_lambert_over_burley", Variant(false));
	_GLOBAL_DEF("rendering/shading/overrides/force_lambert_over_burley.mobile", Variant(true));
	_GLOBAL_DEF("rendering/driver/depth_prepass/enable", Variant(true), true);
	_GLOBAL_DEF("rendering/driver/depth_prepass/disable_for_vendors", String("PowerVR,Mali,Adreno,Apple"), true);
	_GLOBAL_DEF("rendering/textures/default_filters/use_nearest_mipmap_filter", Variant(false), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/textures/default_filters/anisotropic_filtering_level", PROPERTY_HINT_ENUM, U"Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16× (Slow)"), Variant(int64_t(2)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/camera/depth_of_field/depth_of_field_bokeh_shape", PROPERTY_HINT_ENUM, U"Box (Fast),Hexagon (Average),Circle (Slowest)"), Variant(int64_t(1)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/camera/depth_of_field/depth_of_field_bokeh_quality", PROPERTY_HINT_ENUM, U"Very Low (Fastest),Low (Fast),Medium (Average),High (Slow)"), Variant(int64_t(1)));
	_GLOBAL_DEF("rendering/camera/depth_of_field/depth_of_field_use_jitter", Variant(false));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/ssao/quality", PROPERTY_HINT_ENUM, U"Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)"), Variant(int64_t(2)));
	_GLOBAL_DEF("rendering/environment/ssao/half_size", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/ssao/adaptive_target", PROPERTY_HINT_RANGE, U"0.0,1.0,0.01"), Variant(0.5));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/ssao/blur_passes", PROPERTY_HINT_RANGE, U"0,6"), Variant(int64_t(2)));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/ssao/fadeout_from", PROPERTY_HINT_RANGE, U"0.0,512,0.1,or_greater"), Variant(50.0));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/ssao/fadeout_to", PROPERTY_HINT_RANGE, U"64,65536,0.1,or_greater"), Variant(300.0));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/ssil/quality", PROPERTY_HINT_ENUM, U"Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)"), Variant(int64_t(2)));
	_GLOBAL_DEF("rendering/environment/ssil/half_size", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/ssil/adaptive_target", PROPERTY_HINT_RANGE, U"0.0,1.0,0.01"), Variant(0.5));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/ssil/blur_passes", PROPERTY_HINT_RANGE, U"0,6"), Variant(int64_t(4)));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/ssil/fadeout_from", PROPERTY_HINT_RANGE, U"0.0,512,0.1,or_greater"), Variant(50.0));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/ssil/fadeout_to", PROPERTY_HINT_RANGE, U"64,65536,0.1,or_greater"), Variant(300.0));
	_GLOBAL_DEF("rendering/viewport/hdr_2d", Variant(false), false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/anti_aliasing/quality/msaa_2d", PROPERTY_HINT_ENUM, U"Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)"), Variant(int64_t(0)), false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/anti_aliasing/quality/msaa_3d", PROPERTY_HINT_ENUM, U"Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)"), Variant(int64_t(0)), false, false, true);
	_GLOBAL_DEF("rendering/anti_aliasing/screen_space_roughness_limiter/enabled", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/anti_aliasing/screen_space_roughness_limiter/amount", PROPERTY_HINT_RANGE, U"0.01,4.0,0.01"), Variant(0.25));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/anti_aliasing/screen_space_roughness_limiter/limit", PROPERTY_HINT_RANGE, U"0.01,1.0,0.01"), Variant(0.18));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/anti_aliasing/quality/smaa_edge_detection_threshold", PROPERTY_HINT_RANGE, U"0.01,0.2,0.01"), Variant(0.05), true);
	_GLOBAL_DEF("rendering/anti_aliasing/quality/use_debanding", Variant(false));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/scaling_3d/mode", PROPERTY_HINT_ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow)"), Variant(int64_t(0)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/scaling_3d/mode.ios", PROPERTY_HINT_ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)"), Variant(int64_t(0)), false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/scaling_3d/mode.macos", PROPERTY_HINT_ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)"), Variant(int64_t(0)), false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/scaling_3d/scale", PROPERTY_HINT_RANGE, U"0.25,2.0,0.01"), Variant(1.0));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/scaling_3d/fsr_sharpness", PROPERTY_HINT_RANGE, U"0,2,0.1"), Variant(0.2f));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/textures/default_filters/texture_mipmap_bias", PROPERTY_HINT_RANGE, U"-2,2,0.001"), Variant(0.0));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/textures/decals/filter", PROPERTY_HINT_ENUM, U"Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)"), Variant(int64_t(3)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/textures/light_projectors/filter", PROPERTY_HINT_ENUM, U"Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)"), Variant(int64_t(3)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/occlusion_culling/occlusion_rays_per_thread", PROPERTY_HINT_RANGE, U"1,2048,1,or_greater"), Variant(int64_t(512)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/glow/upscale_mode", PROPERTY_HINT_ENUM, U"Linear (Fast),Bicubic (Slow)"), Variant(int64_t(1)));
	_GLOBAL_DEF("rendering/environment/glow/upscale_mode.mobile", Variant(int64_t(0)));
	_GLOBAL_DEF("rendering/environment/screen_space_reflection/half_size", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/subsurface_scattering/subsurface_scattering_quality", PROPERTY_HINT_ENUM, U"Disabled (Fastest),Low (Fast),Medium (Average),High (Slow)"), Variant(int64_t(1)));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/subsurface_scattering/subsurface_scattering_scale", PROPERTY_HINT_RANGE, U"0.001,1,0.001"), Variant(0.05));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/environment/subsurface_scattering/subsurface_scattering_depth_scale", PROPERTY_HINT_RANGE, U"0.001,1,0.001"), Variant(0.01));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/limits/global_shader_variables/buffer_size", PROPERTY_HINT_RANGE, U"16,1048576,1"), Variant(int64_t(65536)));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/lightmapping/probe_capture/update_speed", PROPERTY_HINT_RANGE, U"0.001,256,0.001"), Variant(int64_t(15)));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/lightmapping/primitive_meshes/texel_size", PROPERTY_HINT_RANGE, U"0.001,100,0.001"), Variant(0.2));
	_GLOBAL_DEF("rendering/lightmapping/lightmap_gi/use_bicubic_filter", Variant(true));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/global_illumination/sdfgi/probe_ray_count", PROPERTY_HINT_ENUM, U"8 (Fastest),16,32,64,96,128 (Slowest)"), Variant(int64_t(1)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/global_illumination/sdfgi/frames_to_converge", PROPERTY_HINT_ENUM, U"5 (Less Latency but Lower Quality),10,15,20,25,30 (More Latency but Higher Quality)"), Variant(int64_t(5)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/global_illumination/sdfgi/frames_to_update_lights", PROPERTY_HINT_ENUM, U"1 (Slower),2,4,8,16 (Faster)"), Variant(int64_t(2)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/volumetric_fog/volume_size", PROPERTY_HINT_RANGE, U"16,512,1"), Variant(int64_t(64)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/volumetric_fog/volume_depth", PROPERTY_HINT_RANGE, U"16,512,1"), Variant(int64_t(64)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/environment/volumetric_fog/use_filter", PROPERTY_HINT_ENUM, U"No (Faster),Yes (Higher Quality)"), Variant(int64_t(1)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/limits/spatial_indexer/update_iterations_per_frame", PROPERTY_HINT_RANGE, U"0,1024,1"), Variant(int64_t(10)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/limits/spatial_indexer/threaded_cull_minimum_instances", PROPERTY_HINT_RANGE, U"32,65536,1"), Variant(int64_t(1000)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/limits/cluster_builder/max_clustered_elements", PROPERTY_HINT_RANGE, U"32,8192,1"), Variant(int64_t(512)));
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/limits/opengl/max_renderable_elements", PROPERTY_HINT_RANGE, U"1024,65536,1"), Variant(int64_t(65536)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/limits/opengl/max_renderable_lights", PROPERTY_HINT_RANGE, U"2,256,1"), Variant(int64_t(32)), true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/limits/opengl/max_lights_per_object", PROPERTY_HINT_RANGE, U"2,1024,1"), Variant(int64_t(8)), true);
	_GLOBAL_DEF("xr/shaders/enabled", Variant(false), true, false, true);
	_GLOBAL_DEF("debug/shader_language/warnings/enable", Variant(true));
	_GLOBAL_DEF("debug/shader_language/warnings/treat_warnings_as_errors", Variant(false));

	for (const char *name : SHADER_WARNING_SETTING_NAMES) {
		_GLOBAL_DEF(String("debug/shader_language/warnings/") + name, true);
	}
}
