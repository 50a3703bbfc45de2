// RendererEnvironmentStorage: environments, the look-and-light parameters a
// 3D view is rendered with (background and sky, ambient light, tone mapping,
// fog, volumetric fog, glow, SSR, SSAO, SSIL, SDFGI, colour adjustments), by
// RID. The scene renderer base owns the one instance.
//
// Records are plain values; setters store what they are given (the glow
// level array must hold 7 entries), getters answer a fixed value for an RID
// that names no environment. Allocation, freeing and the ownership test take
// the record owner's lock; everything else runs on the thread executing the
// rendering commands.
#pragma once

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/vector4.h"
#include "core/templates/rid_owner.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

// Every field of an environment: X(type, name, default, getter's answer for
// an RID that names no environment).
#define RENDERER_ENVIRONMENT_FIELDS(X) \
	X(RenderingServer::EnvironmentBG, background, RenderingServer::EnvironmentBG(0), RenderingServer::EnvironmentBG(0)) \
	X(RID, sky, RID(), RID()) \
	X(float, sky_custom_fov, 0.0f, 0.0f) \
	X(Basis, sky_orientation, Basis(), Basis()) \
	X(Color, bg_color, Color(0, 0, 0, 1), Color(0, 0, 0, 1)) \
	X(float, bg_energy_multiplier, 1.0f, 1.0f) \
	X(float, bg_intensity, 1.0f, 1.0f) \
	X(int32_t, canvas_max_layer, 0, 0) \
	X(RenderingServer::EnvironmentAmbientSource, ambient_source, RenderingServer::EnvironmentAmbientSource(0), RenderingServer::EnvironmentAmbientSource(0)) \
	X(Color, ambient_light, Color(0, 0, 0, 1), Color(0, 0, 0, 1)) \
	X(float, ambient_light_energy, 1.0f, 1.0f) \
	X(float, ambient_sky_contribution, 1.0f, 1.0f) \
	X(RenderingServer::EnvironmentReflectionSource, reflection_source, RenderingServer::EnvironmentReflectionSource(0), RenderingServer::EnvironmentReflectionSource(0)) \
	X(int32_t, camera_feed_id, 0, -1) \
	X(RenderingServer::EnvironmentToneMapper, tone_mapper, RenderingServer::EnvironmentToneMapper(0), RenderingServer::EnvironmentToneMapper(0)) \
	X(float, exposure, 1.0f, 1.0f) \
	X(float, white, 1.0f, 1.0f) \
	X(float, tonemap_agx_contrast, 1.25f, 1.0f) \
	X(bool, fog_enabled, false, false) \
	X(RenderingServer::EnvironmentFogMode, fog_mode, RenderingServer::EnvironmentFogMode(0), RenderingServer::EnvironmentFogMode(0)) \
	X(Color, fog_light_color, Color(0.518, 0.553, 0.608, 1.0), Color(0.5, 0.6, 0.7, 1.0)) \
	X(float, fog_light_energy, 1.0f, 1.0f) \
	X(float, fog_sun_scatter, 0.0f, 0.0f) \
	X(float, fog_density, 0.01f, 0.001f) \
	X(float, fog_sky_affect, 1.0f, 0.0f) \
	X(float, fog_height, 0.0f, 0.0f) \
	X(float, fog_height_density, 0.0f, 0.0f) \
	X(float, fog_aerial_perspective, 0.0f, 0.0f) \
	X(float, fog_depth_curve, 1.0f, 0.0f) \
	X(float, fog_depth_begin, 10.0f, 0.0f) \
	X(float, fog_depth_end, 100.0f, 0.0f) \
	X(bool, volumetric_fog_enabled, false, false) \
	X(float, volumetric_fog_density, 0.01f, 0.01f) \
	X(Color, volumetric_fog_scattering, Color(1, 1, 1, 1), Color(1, 1, 1, 1)) \
	X(Color, volumetric_fog_emission, Color(0, 0, 0, 1), Color(0, 0, 0, 1)) \
	X(float, volumetric_fog_emission_energy, 0.0f, 0.0f) \
	X(float, volumetric_fog_anisotropy, 0.2f, 0.2f) \
	X(float, volumetric_fog_length, 64.0f, 64.0f) \
	X(float, volumetric_fog_detail_spread, 2.0f, 2.0f) \
	X(float, volumetric_fog_gi_inject, 1.0f, 0.0f) \
	X(float, volumetric_fog_ambient_inject, 0.0f, 0.0f) \
	X(float, volumetric_fog_sky_affect, 1.0f, 0.0f) \
	X(bool, volumetric_fog_temporal_reprojection, true, true) \
	X(float, volumetric_fog_temporal_reprojection_amount, 0.9f, 0.9f) \
	X(bool, glow_enabled, false, false) \
	X(Vector<float>, glow_levels, Vector<float>(), Vector<float>()) \
	X(float, glow_intensity, 0.3f, 0.3f) \
	X(float, glow_strength, 1.0f, 1.0f) \
	X(float, glow_bloom, 0.0f, 0.0f) \
	X(float, glow_mix, 0.01f, 0.01f) \
	X(RenderingServer::EnvironmentGlowBlendMode, glow_blend_mode, RenderingServer::EnvironmentGlowBlendMode(1), RenderingServer::EnvironmentGlowBlendMode(1)) \
	X(float, glow_hdr_bleed_threshold, 1.0f, 1.0f) \
	X(float, glow_hdr_luminance_cap, 12.0f, 12.0f) \
	X(float, glow_hdr_bleed_scale, 2.0f, 2.0f) \
	X(float, glow_map_strength, 0.0f, 0.0f) \
	X(RID, glow_map, RID(), RID()) \
	X(bool, ssr_enabled, false, false) \
	X(int32_t, ssr_max_steps, 64, 64) \
	X(float, ssr_fade_in, 0.15f, 0.15f) \
	X(float, ssr_fade_out, 2.0f, 2.0f) \
	X(float, ssr_depth_tolerance, 0.5f, 0.5f) \
	X(bool, ssao_enabled, false, false) \
	X(float, ssao_radius, 1.0f, 1.0f) \
	X(float, ssao_intensity, 2.0f, 2.0f) \
	X(float, ssao_power, 1.5f, 1.5f) \
	X(float, ssao_detail, 0.5f, 0.5f) \
	X(float, ssao_horizon, 0.06f, 0.06f) \
	X(float, ssao_sharpness, 0.98f, 0.98f) \
	X(float, ssao_direct_light_affect, 0.0f, 0.0f) \
	X(float, ssao_ao_channel_affect, 0.0f, 0.0f) \
	X(bool, ssil_enabled, false, false) \
	X(float, ssil_radius, 5.0f, 5.0f) \
	X(float, ssil_intensity, 1.0f, 1.0f) \
	X(float, ssil_sharpness, 0.98f, 0.98f) \
	X(float, ssil_normal_rejection, 1.0f, 1.0f) \
	X(bool, sdfgi_enabled, false, false) \
	X(int32_t, sdfgi_cascades, 4, 4) \
	X(float, sdfgi_min_cell_size, 0.2f, 0.2f) \
	X(bool, sdfgi_use_occlusion, false, false) \
	X(float, sdfgi_bounce_feedback, 0.5f, 0.5f) \
	X(bool, sdfgi_read_sky_light, true, true) \
	X(float, sdfgi_energy, 1.0f, 1.0f) \
	X(float, sdfgi_normal_bias, 1.1f, 1.1f) \
	X(float, sdfgi_probe_bias, 1.1f, 1.1f) \
	X(RenderingServer::EnvironmentSDFGIYScale, sdfgi_y_scale, RenderingServer::EnvironmentSDFGIYScale(1), RenderingServer::EnvironmentSDFGIYScale(1)) \
	X(bool, adjustments_enabled, false, false) \
	X(float, adjustments_brightness, 1.0f, 1.0f) \
	X(float, adjustments_contrast, 1.0f, 1.0f) \
	X(float, adjustments_saturation, 1.0f, 1.0f) \
	X(bool, use_1d_color_correction, false, false) \
	X(RID, color_correction, RID(), RID())


class RendererEnvironmentStorage {
public:
	struct Environment {
#define RENDERER_ENVIRONMENT_FIELD(m_type, m_name, m_default, m_missing) m_type m_name = m_default;
		RENDERER_ENVIRONMENT_FIELDS(RENDERER_ENVIRONMENT_FIELD)
#undef RENDERER_ENVIRONMENT_FIELD
	};

private:
	mutable RID_Owner<Environment, true> environments;

public:
	RID environment_allocate();
	void environment_initialize(RID p_rid);
	void environment_free(RID p_rid);
	bool is_environment(RID p_rid) const { return environments.owns(p_rid); }

	// One getter per field, environment_get_<field>; the white point's is the
	// effective one below.
#define RENDERER_ENVIRONMENT_GETTER(m_type, m_name, m_default, m_missing) m_type environment_get_##m_name(RID p_env) const;
	RENDERER_ENVIRONMENT_FIELDS(RENDERER_ENVIRONMENT_GETTER)
#undef RENDERER_ENVIRONMENT_GETTER

	void environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg);
	void environment_set_sky(RID p_env, RID p_sky);
	void environment_set_sky_custom_fov(RID p_env, float p_scale);
	void environment_set_sky_orientation(RID p_env, const Basis &p_orientation);
	void environment_set_bg_color(RID p_env, const Color &p_color);
	void environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value);
	void environment_set_canvas_max_layer(RID p_env, int p_max_layer);
	void environment_set_ambient_light(RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient, float p_energy, float p_sky_contribution, RenderingServer::EnvironmentReflectionSource p_reflection_source);
	void environment_set_camera_feed_id(RID p_env, int p_id);
	// Refused (nothing written) unless the levels hold 7 entries.
	void environment_set_glow(RID p_env, bool p_enable, const Vector<float> &p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map);
	void environment_set_tonemap(RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white);
	void environment_set_tonemap_agx_contrast(RID p_env, float p_agx_contrast);
	// The brightness is stored linearised.
	void environment_set_adjustment(RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction);
	void environment_set_ssr(RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance);
	void environment_set_ssao(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect);
	void environment_set_ssil(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection);
	void environment_set_sdfgi(RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias);
	void environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_fog_mode);
	void environment_set_fog_depth(RID p_env, float p_curve, float p_begin, float p_end);
	void environment_set_volumetric_fog(RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect);

	// The effective white point of the tone mapper.
	float environment_get_white(RID p_env, bool p_fixed_agx_white) const;
	// The tone mapper's four shader parameters; zeros for an unknown RID.
	Vector4 environment_get_tonemap_parameters(RID p_env, bool p_fixed_agx_white) const;

	RendererEnvironmentStorage() = default;
	RendererEnvironmentStorage(const RendererEnvironmentStorage &) = delete;
	RendererEnvironmentStorage &operator=(const RendererEnvironmentStorage &) = delete;
	virtual ~RendererEnvironmentStorage() = default;
};
