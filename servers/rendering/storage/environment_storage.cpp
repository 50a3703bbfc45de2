#include "servers/rendering/storage/environment_storage.h"

#include "core/error_reporting/error_macros.h"

#include <cmath>

RID RendererEnvironmentStorage::environment_allocate() {
	return environments.allocate_rid();
}

void RendererEnvironmentStorage::environment_initialize(RID p_rid) {
	environments.initialize_rid(p_rid);
}

void RendererEnvironmentStorage::environment_free(RID p_rid) {
	environments.free(p_rid);
}

#define RENDERER_ENVIRONMENT_GETTER(m_type, m_name, m_default, m_missing)     \
	m_type RendererEnvironmentStorage::environment_get_##m_name(RID p_env) const { \
		const Environment *env = environments.get_or_null(p_env);                 \
		ERR_FAIL_NULL_V(env, m_missing);                                          \
		return env->m_name;                                                       \
	}
RENDERER_ENVIRONMENT_FIELDS(RENDERER_ENVIRONMENT_GETTER)
#undef RENDERER_ENVIRONMENT_GETTER

// Looks the record up for a setter; an unknown RID is reported and ignored.
#define ENVIRONMENT_OR_RETURN(m_rid)                           \
	Environment *env = environments.get_or_null(m_rid); \
	ERR_FAIL_NULL(env)

void RendererEnvironmentStorage::environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->background = p_bg;
}

void RendererEnvironmentStorage::environment_set_sky(RID p_env, RID p_sky) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->sky = p_sky;
}

void RendererEnvironmentStorage::environment_set_sky_custom_fov(RID p_env, float p_scale) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->sky_custom_fov = p_scale;
}

void RendererEnvironmentStorage::environment_set_sky_orientation(RID p_env, const Basis &p_orientation) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->sky_orientation = p_orientation;
}

void RendererEnvironmentStorage::environment_set_bg_color(RID p_env, const Color &p_color) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->bg_color = p_color;
}

void RendererEnvironmentStorage::environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->bg_energy_multiplier = p_multiplier;
	env->bg_intensity = p_exposure_value;
}

void RendererEnvironmentStorage::environment_set_canvas_max_layer(RID p_env, int p_max_layer) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->canvas_max_layer = p_max_layer;
}

void RendererEnvironmentStorage::environment_set_ambient_light(RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient, float p_energy, float p_sky_contribution, RenderingServer::EnvironmentReflectionSource p_reflection_source) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->ambient_light = p_color;
	env->ambient_source = p_ambient;
	env->ambient_light_energy = p_energy;
	env->ambient_sky_contribution = p_sky_contribution;
	env->reflection_source = p_reflection_source;
}

void RendererEnvironmentStorage::environment_set_camera_feed_id(RID p_env, int p_id) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->camera_feed_id = p_id;
}

void RendererEnvironmentStorage::environment_set_glow(RID p_env, bool p_enable, const Vector<float> &p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map) {
	ENVIRONMENT_OR_RETURN(p_env);
	ERR_FAIL_COND_MSG(p_levels.size() != 7, "Size of array of glow levels must be 7");
	env->glow_enabled = p_enable;
	env->glow_levels = p_levels;
	env->glow_intensity = p_intensity;
	env->glow_strength = p_strength;
	env->glow_mix = p_mix;
	env->glow_bloom = p_bloom_threshold;
	env->glow_blend_mode = p_blend_mode;
	env->glow_hdr_bleed_threshold = p_hdr_bleed_threshold;
	env->glow_hdr_bleed_scale = p_hdr_bleed_scale;
	env->glow_hdr_luminance_cap = p_hdr_luminance_cap;
	env->glow_map_strength = p_glow_map_strength;
	env->glow_map = p_glow_map;
}

void RendererEnvironmentStorage::environment_set_tonemap(RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->tone_mapper = p_tone_mapper;
	env->exposure = p_exposure;
	env->white = p_white;
}

void RendererEnvironmentStorage::environment_set_tonemap_agx_contrast(RID p_env, float p_agx_contrast) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->tonemap_agx_contrast = p_agx_contrast;
}

void RendererEnvironmentStorage::environment_set_adjustment(RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->adjustments_enabled = p_enable;
	// Brightness is applied in linear space: the sRGB-encoded value is decoded.
	env->adjustments_brightness = p_brightness < 0.04045f ? p_brightness * 0.07739938f : std::pow((p_brightness + 0.055f) * 0.94786733f, 2.4f);
	env->adjustments_contrast = p_contrast;
	env->adjustments_saturation = p_saturation;
	env->use_1d_color_correction = p_use_1d_color_correction;
	env->color_correction = p_color_correction;
}

void RendererEnvironmentStorage::environment_set_ssr(RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->ssr_enabled = p_enable;
	env->ssr_max_steps = p_max_steps;
	env->ssr_fade_in = p_fade_in;
	env->ssr_fade_out = p_fade_out;
	env->ssr_depth_tolerance = p_depth_tolerance;
}

void RendererEnvironmentStorage::environment_set_ssao(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->ssao_enabled = p_enable;
	env->ssao_radius = p_radius;
	env->ssao_intensity = p_intensity;
	env->ssao_power = p_power;
	env->ssao_detail = p_detail;
	env->ssao_horizon = p_horizon;
	env->ssao_sharpness = p_sharpness;
	env->ssao_direct_light_affect = p_light_affect;
	env->ssao_ao_channel_affect = p_ao_channel_affect;
}

void RendererEnvironmentStorage::environment_set_ssil(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->ssil_enabled = p_enable;
	env->ssil_radius = p_radius;
	env->ssil_intensity = p_intensity;
	env->ssil_sharpness = p_sharpness;
	env->ssil_normal_rejection = p_normal_rejection;
}

void RendererEnvironmentStorage::environment_set_sdfgi(RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->sdfgi_enabled = p_enable;
	env->sdfgi_cascades = p_cascades;
	env->sdfgi_min_cell_size = p_min_cell_size;
	env->sdfgi_y_scale = p_y_scale;
	env->sdfgi_use_occlusion = p_use_occlusion;
	env->sdfgi_bounce_feedback = p_bounce_feedback;
	env->sdfgi_read_sky_light = p_read_sky;
	env->sdfgi_energy = p_energy;
	env->sdfgi_normal_bias = p_normal_bias;
	env->sdfgi_probe_bias = p_probe_bias;
}

void RendererEnvironmentStorage::environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_fog_mode) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->fog_enabled = p_enable;
	env->fog_light_color = p_light_color;
	env->fog_light_energy = p_light_energy;
	env->fog_sun_scatter = p_sun_scatter;
	env->fog_density = p_density;
	env->fog_height = p_height;
	env->fog_height_density = p_height_density;
	env->fog_aerial_perspective = p_aerial_perspective;
	env->fog_sky_affect = p_sky_affect;
	env->fog_mode = p_fog_mode;
}

void RendererEnvironmentStorage::environment_set_fog_depth(RID p_env, float p_curve, float p_begin, float p_end) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->fog_depth_curve = p_curve;
	env->fog_depth_begin = p_begin;
	env->fog_depth_end = p_end;
}

void RendererEnvironmentStorage::environment_set_volumetric_fog(RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect) {
	ENVIRONMENT_OR_RETURN(p_env);
	env->volumetric_fog_enabled = p_enable;
	env->volumetric_fog_density = p_density;
	env->volumetric_fog_scattering = p_albedo;
	env->volumetric_fog_emission = p_emission;
	env->volumetric_fog_emission_energy = p_emission_energy;
	env->volumetric_fog_anisotropy = p_anisotropy;
	env->volumetric_fog_length = p_length;
	env->volumetric_fog_detail_spread = p_detail_spread;
	env->volumetric_fog_gi_inject = p_gi_inject;
	env->volumetric_fog_temporal_reprojection = p_temporal_reprojection;
	env->volumetric_fog_temporal_reprojection_amount = p_temporal_reprojection_amount;
	env->volumetric_fog_ambient_inject = p_ambient_inject;
	env->volumetric_fog_sky_affect = p_sky_affect;
}

float RendererEnvironmentStorage::environment_get_white(RID p_env, bool p_fixed_agx_white) const {
	const Environment *env = environments.get_or_null(p_env);
	ERR_FAIL_NULL_V(env, 1.0f);
	switch (env->tone_mapper) {
		case RenderingServer::ENV_TONE_MAPPER_LINEAR:
			return 1.0f;
		case RenderingServer::ENV_TONE_MAPPER_FILMIC:
		case RenderingServer::ENV_TONE_MAPPER_ACES:
			return env->white >= 1.0f ? env->white : 1.0f;
		case RenderingServer::ENV_TONE_MAPPER_AGX:
			if (p_fixed_agx_white) {
				return 2.0f;
			}
			return env->white >= 2.0f ? env->white : 2.0f;
		default:
			return MAX(1.0f, env->white);
	}
}

Vector4 RendererEnvironmentStorage::environment_get_tonemap_parameters(RID p_env, bool p_fixed_agx_white) const {
	const Environment *env = environments.get_or_null(p_env);
	ERR_FAIL_NULL_V(env, Vector4());
	const float white = environment_get_white(p_env, p_fixed_agx_white);
	switch (env->tone_mapper) {
		case RenderingServer::ENV_TONE_MAPPER_REINHARD:
			return Vector4(white * white, 0, 0, 0);
		case RenderingServer::ENV_TONE_MAPPER_FILMIC:
			return Vector4(((0.88f * white + 0.06f) * white + 0.002f) / ((0.88f * white + 0.6f) * white + 0.06f) - 0.03333333f, 0, 0, 0);
		case RenderingServer::ENV_TONE_MAPPER_ACES: {
			const float v = 1.8f * white;
			return Vector4(((v + 0.0245786f) * v - 0.000090537f) / ((0.983729f * v + 0.432951f) * v + 0.238081f), 0, 0, 0);
		}
		case RenderingServer::ENV_TONE_MAPPER_AGX: {
			const double contrast = env->tonemap_agx_contrast;
			const double pivot = double(0.18f);
			const double pivot_power = std::pow(pivot, contrast);
			const float s = float(pivot_power * 4.555555334797621);
			const float d = float(pivot_power + double(s));
			const float dd = d * d;
			const float k = float(contrast * std::pow(pivot, contrast - 1.0) * double(s) / double(dd));
			const float w = (white - 0.18f) * (white - 0.18f) / 0.82f * k;
			return Vector4(float(contrast), s, k, w);
		}
		default:
			return Vector4();
	}
}
