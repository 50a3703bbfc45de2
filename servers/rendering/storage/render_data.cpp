#include "servers/rendering/storage/render_data.h"

#include "core/object/class_db.h"
#include "servers/rendering/storage/render_scene_buffers_configuration.h"

void RenderSceneData::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_cam_transform"), &RenderSceneData::get_cam_transform);
	ClassDB::bind_method(D_METHOD("get_cam_projection"), &RenderSceneData::get_cam_projection);
	ClassDB::bind_method(D_METHOD("get_view_count"), &RenderSceneData::get_view_count);
	ClassDB::bind_method(D_METHOD("get_view_eye_offset", "view"), &RenderSceneData::get_view_eye_offset);
	ClassDB::bind_method(D_METHOD("get_view_projection", "view"), &RenderSceneData::get_view_projection);
	ClassDB::bind_method(D_METHOD("get_uniform_buffer"), &RenderSceneData::get_uniform_buffer);
}

void RenderData::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_render_scene_buffers"), &RenderData::get_render_scene_buffers);
	ClassDB::bind_method(D_METHOD("get_render_scene_data"), &RenderData::get_render_scene_data);
	ClassDB::bind_method(D_METHOD("get_environment"), &RenderData::get_environment);
	ClassDB::bind_method(D_METHOD("get_camera_attributes"), &RenderData::get_camera_attributes);
}

Transform3D RenderSceneDataExtension::get_cam_transform() const {
	Transform3D ret;
	_vxvirtual__get_cam_transform_call(ret);
	return ret;
}

Projection RenderSceneDataExtension::get_cam_projection() const {
	Projection ret;
	_vxvirtual__get_cam_projection_call(ret);
	return ret;
}

uint32_t RenderSceneDataExtension::get_view_count() const {
	uint32_t ret = 0;
	_vxvirtual__get_view_count_call(ret);
	return ret;
}

Vector3 RenderSceneDataExtension::get_view_eye_offset(uint32_t p_view) const {
	Vector3 ret;
	_vxvirtual__get_view_eye_offset_call(p_view, ret);
	return ret;
}

Projection RenderSceneDataExtension::get_view_projection(uint32_t p_view) const {
	Projection ret;
	_vxvirtual__get_view_projection_call(p_view, ret);
	return ret;
}

RID RenderSceneDataExtension::get_uniform_buffer() const {
	RID ret;
	_vxvirtual__get_uniform_buffer_call(ret);
	return ret;
}

void RenderSceneDataExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_cam_transform);
	VXVIRTUAL_BIND(_get_cam_projection);
	VXVIRTUAL_BIND(_get_view_count);
	VXVIRTUAL_BIND(_get_view_eye_offset, "view");
	VXVIRTUAL_BIND(_get_view_projection, "view");
	VXVIRTUAL_BIND(_get_uniform_buffer);
}

Ref<RenderSceneBuffers> RenderDataExtension::get_render_scene_buffers() const {
	Ref<RenderSceneBuffers> ret;
	_vxvirtual__get_render_scene_buffers_call(ret);
	return ret;
}

RenderSceneData *RenderDataExtension::get_render_scene_data() const {
	RenderSceneData *ret = nullptr;
	_vxvirtual__get_render_scene_data_call(ret);
	return ret;
}

RID RenderDataExtension::get_environment() const {
	RID ret;
	_vxvirtual__get_environment_call(ret);
	return ret;
}

RID RenderDataExtension::get_camera_attributes() const {
	RID ret;
	_vxvirtual__get_camera_attributes_call(ret);
	return ret;
}

void RenderDataExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_render_scene_buffers);
	VXVIRTUAL_BIND(_get_render_scene_data);
	VXVIRTUAL_BIND(_get_environment);
	VXVIRTUAL_BIND(_get_camera_attributes);
}

void RenderSceneBuffersExtension::configure(const RenderSceneBuffersConfiguration *p_config) {
	_vxvirtual__configure_call(p_config);
}

void RenderSceneBuffersExtension::set_fsr_sharpness(float p_fsr_sharpness) {
	_vxvirtual__set_fsr_sharpness_call(p_fsr_sharpness);
}

void RenderSceneBuffersExtension::set_texture_mipmap_bias(float p_texture_mipmap_bias) {
	_vxvirtual__set_texture_mipmap_bias_call(p_texture_mipmap_bias);
}

void RenderSceneBuffersExtension::set_anisotropic_filtering_level(RenderingServer::ViewportAnisotropicFiltering p_level) {
	_vxvirtual__set_anisotropic_filtering_level_call(int(p_level));
}

void RenderSceneBuffersExtension::set_use_debanding(bool p_use_debanding) {
	_vxvirtual__set_use_debanding_call(p_use_debanding);
}

void RenderSceneBuffersExtension::_bind_methods() {
	VXVIRTUAL_BIND(_configure, "config");
	VXVIRTUAL_BIND(_set_fsr_sharpness, "fsr_sharpness");
	VXVIRTUAL_BIND(_set_texture_mipmap_bias, "texture_mipmap_bias");
	VXVIRTUAL_BIND(_set_anisotropic_filtering_level, "anisotropic_filtering_level");
	VXVIRTUAL_BIND(_set_use_debanding, "use_debanding");
}
