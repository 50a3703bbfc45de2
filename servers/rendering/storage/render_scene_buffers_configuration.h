// RenderSceneBuffersConfiguration: the settings a viewport's 3D render buffers
// are built from. The viewport fills one per rebuild and hands it to the
// buffers' configure, which copies what it needs; scripts may build one too.
// A plain value holder: setters store what they are given, unchecked.
#pragma once

#include "core/object/ref_counted.h"
#include "servers/rendering/rendering_server.h"

class RenderSceneBuffersConfiguration : public RefCounted {
	VXCLASS(RenderSceneBuffersConfiguration, RefCounted);

	RID render_target;
	Vector2i internal_size;
	Vector2i target_size;
	uint32_t view_count = 1;
	// 255: no scaling method chosen (outside the bound modes).
	RenderingServer::ViewportScaling3DMode scaling_3d_mode = RenderingServer::ViewportScaling3DMode(255);
	RenderingServer::ViewportMSAA msaa_3d = RenderingServer::VIEWPORT_MSAA_DISABLED;
	RenderingServer::ViewportScreenSpaceAA screen_space_aa = RenderingServer::VIEWPORT_SCREEN_SPACE_AA_DISABLED;
	RenderingServer::ViewportAnisotropicFiltering anisotropic_filtering_level = RenderingServer::VIEWPORT_ANISOTROPY_4X;
	float fsr_sharpness = 0.0f;
	float texture_mipmap_bias = 0.0f;
	bool use_taa = false;
	bool use_debanding = false;

protected:
	static void _bind_methods();

public:
	RID get_render_target() const { return render_target; }
	void set_render_target(RID p_render_target) { render_target = p_render_target; }
	Vector2i get_internal_size() const { return internal_size; }
	void set_internal_size(const Vector2i &p_internal_size) { internal_size = p_internal_size; }
	Vector2i get_target_size() const { return target_size; }
	void set_target_size(const Vector2i &p_target_size) { target_size = p_target_size; }
	uint32_t get_view_count() const { return view_count; }
	void set_view_count(uint32_t p_view_count) { view_count = p_view_count; }
	RenderingServer::ViewportScaling3DMode get_scaling_3d_mode() const { return scaling_3d_mode; }
	void set_scaling_3d_mode(RenderingServer::ViewportScaling3DMode p_scaling_3d_mode) { scaling_3d_mode = p_scaling_3d_mode; }
	RenderingServer::ViewportMSAA get_msaa_3d() const { return msaa_3d; }
	void set_msaa_3d(RenderingServer::ViewportMSAA p_msaa_3d) { msaa_3d = p_msaa_3d; }
	RenderingServer::ViewportScreenSpaceAA get_screen_space_aa() const { return screen_space_aa; }
	void set_screen_space_aa(RenderingServer::ViewportScreenSpaceAA p_screen_space_aa) { screen_space_aa = p_screen_space_aa; }
	float get_fsr_sharpness() const { return fsr_sharpness; }
	void set_fsr_sharpness(float p_fsr_sharpness) { fsr_sharpness = p_fsr_sharpness; }
	float get_texture_mipmap_bias() const { return texture_mipmap_bias; }
	void set_texture_mipmap_bias(float p_texture_mipmap_bias) { texture_mipmap_bias = p_texture_mipmap_bias; }
	RenderingServer::ViewportAnisotropicFiltering get_anisotropic_filtering_level() const { return anisotropic_filtering_level; }
	void set_anisotropic_filtering_level(RenderingServer::ViewportAnisotropicFiltering p_level) { anisotropic_filtering_level = p_level; }
	// Native code only.
	bool get_use_taa() const { return use_taa; }
	void set_use_taa(bool p_use_taa) { use_taa = p_use_taa; }
	bool get_use_debanding() const { return use_debanding; }
	void set_use_debanding(bool p_use_debanding) { use_debanding = p_use_debanding; }
};
