// The script-visible views of one render while it happens: RenderData (what
// the render works on) and RenderSceneData (its camera and views), with the
// extension forms through which a script or native extension supplies them,
// and the extension form of RenderSceneBuffers.
//
// The bases hold no data: renderers derive their own kinds. RenderData and
// RenderSceneData live for one render call and are not reference counted;
// the scene data pointer a RenderData hands out belongs to the renderer.
#pragma once

#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/vx_virtual_method.h"
#include "servers/rendering/render_scene_buffers.h"
#include "servers/rendering/rendering_server.h"

class RenderSceneData : public Object {
	VXCLASS(RenderSceneData, Object);

protected:
	static void _bind_methods();

public:
	virtual Transform3D get_cam_transform() const = 0;
	virtual Projection get_cam_projection() const = 0;
	virtual uint32_t get_view_count() const = 0;
	virtual Vector3 get_view_eye_offset(uint32_t p_view) const = 0;
	virtual Projection get_view_projection(uint32_t p_view) const = 0;
	virtual RID get_uniform_buffer() const = 0;
};

class RenderData : public Object {
	VXCLASS(RenderData, Object);

protected:
	static void _bind_methods();

public:
	virtual Ref<RenderSceneBuffers> get_render_scene_buffers() const = 0;
	virtual RenderSceneData *get_render_scene_data() const = 0;
	virtual RID get_environment() const = 0;
	virtual RID get_camera_attributes() const = 0;
};

class RenderSceneDataExtension : public RenderSceneData {
	VXCLASS(RenderSceneDataExtension, RenderSceneData);

protected:
	VXVIRTUAL_CONST(Transform3D, _get_cam_transform)
	VXVIRTUAL_CONST(Projection, _get_cam_projection)
	VXVIRTUAL_CONST(uint32_t, _get_view_count)
	VXVIRTUAL_CONST(Vector3, _get_view_eye_offset, uint32_t)
	VXVIRTUAL_CONST(Projection, _get_view_projection, uint32_t)
	VXVIRTUAL_CONST(RID, _get_uniform_buffer)

	static void _bind_methods();

public:
	Transform3D get_cam_transform() const override;
	Projection get_cam_projection() const override;
	uint32_t get_view_count() const override;
	Vector3 get_view_eye_offset(uint32_t p_view) const override;
	Projection get_view_projection(uint32_t p_view) const override;
	RID get_uniform_buffer() const override;
};

class RenderDataExtension : public RenderData {
	VXCLASS(RenderDataExtension, RenderData);

protected:
	VXVIRTUAL_CONST(Ref<RenderSceneBuffers>, _get_render_scene_buffers)
	VXVIRTUAL_CONST(RenderSceneData *, _get_render_scene_data)
	VXVIRTUAL_CONST(RID, _get_environment)
	VXVIRTUAL_CONST(RID, _get_camera_attributes)

	static void _bind_methods();

public:
	Ref<RenderSceneBuffers> get_render_scene_buffers() const override;
	RenderSceneData *get_render_scene_data() const override;
	RID get_environment() const override;
	RID get_camera_attributes() const override;
};

class RenderSceneBuffersExtension : public RenderSceneBuffers {
	VXCLASS(RenderSceneBuffersExtension, RenderSceneBuffers);

protected:
	VXVIRTUAL(void, _configure, const RenderSceneBuffersConfiguration *)
	VXVIRTUAL(void, _set_fsr_sharpness, float)
	VXVIRTUAL(void, _set_texture_mipmap_bias, float)
	VXVIRTUAL(void, _set_anisotropic_filtering_level, int)
	VXVIRTUAL(void, _set_use_debanding, bool)

	static void _bind_methods();

public:
	void configure(const RenderSceneBuffersConfiguration *p_config) override;
	void set_fsr_sharpness(float p_fsr_sharpness) override;
	void set_texture_mipmap_bias(float p_texture_mipmap_bias) override;
	void set_anisotropic_filtering_level(RenderingServer::ViewportAnisotropicFiltering p_level) override;
	void set_use_debanding(bool p_use_debanding) override;
};
