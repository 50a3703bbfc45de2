// Storage of camera attributes by RID: depth-of-field blur, exposure and
// auto-exposure values per RID, and the depth-of-field quality and bokeh shape
// for the whole storage. Shared by every renderer back end (the rendering
// server creates it itself). Created in two steps like every resource;
// server thread only except camera_attributes_allocate.
#pragma once

#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererCameraAttributes {
public:
	struct CameraAttributes {
		bool dof_blur_far_enabled = false;
		float dof_blur_far_distance = 10.0f;
		float dof_blur_far_transition = 5.0f;
		bool dof_blur_near_enabled = false;
		float dof_blur_near_distance = 2.0f;
		float dof_blur_near_transition = 1.0f;
		float dof_blur_amount = 0.1f;
		float exposure_multiplier = 1.0f;
		float exposure_normalization = 1.0f;
		bool use_auto_exposure = false;
		float auto_exposure_min_sensitivity = 50.0f;
		float auto_exposure_max_sensitivity = 800.0f;
		float auto_exposure_adjust_speed = 1.0f;
		float auto_exposure_scale = 1.0f;
		uint64_t auto_exposure_version = 0;
	};

	RenderingServer::DOFBlurQuality dof_blur_quality = RenderingServer::DOF_BLUR_QUALITY_MEDIUM;
	bool dof_blur_use_jitter = false;
	RenderingServer::DOFBokehShape dof_blur_bokeh_shape = RenderingServer::DOF_BOKEH_HEXAGON;

	// Multiplier times normalisation; 1.0 for a RID that names no set.
	float camera_attributes_get_exposure_normalization_factor(RID p_camera_attributes) const;
	bool camera_attributes_get_auto_exposure_enabled(RID p_camera_attributes) const;

	// Null for a RID that names no camera attributes.
	CameraAttributes *get_camera_attributes(RID p_rid) const { return camera_attributes_owner.get_or_null(p_rid); }

#define RS_CAMERA_ATTRIBUTES_DECLARE_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	m_ret m_name m_params m_const;
#define RS_CAMERA_ATTRIBUTES_DECLARE_CREATE(m_owner, m_base, m_params, m_args) \
	RID m_base##_allocate();                                                    \
	void m_base##_initialize(RID p_rid);                                        \
	void m_base##_free(RID p_rid);                                              \
	bool owns_##m_base(RID p_rid) const;
	RENDERER_ROUTES_CAMERA_ATTRIBUTES(RS_CAMERA_ATTRIBUTES_DECLARE_OP, RS_CAMERA_ATTRIBUTES_DECLARE_CREATE)
#undef RS_CAMERA_ATTRIBUTES_DECLARE_OP
#undef RS_CAMERA_ATTRIBUTES_DECLARE_CREATE

	static RendererCameraAttributes *get_singleton() { return singleton; }

	RendererCameraAttributes();
	~RendererCameraAttributes();
	RendererCameraAttributes(const RendererCameraAttributes &) = delete;
	RendererCameraAttributes &operator=(const RendererCameraAttributes &) = delete;

private:
	static RendererCameraAttributes *singleton;
	// Each switch-on of auto exposure takes the next value (the first is 3).
	static uint64_t auto_exposure_version_counter;
	mutable RID_Owner<CameraAttributes, true> camera_attributes_owner;
};
