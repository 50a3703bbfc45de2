#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/camera_attributes_storage.h"

RenderGeometryInstance *RasterizerSceneDummy::geometry_instance_create(RID p_base) {
	const RendererDummy::Utilities *utilities = RendererDummy::Utilities::get_singleton();
	const RenderingServer::InstanceType type = utilities != nullptr ? utilities->get_base_type(p_base) : RenderingServer::INSTANCE_NONE;
	ERR_FAIL_COND_V(!((1 << type) & RenderingServer::INSTANCE_GEOMETRY_MASK), nullptr);
	instances_in_use++;
	return geometry_instance_alloc.alloc();
}

void RasterizerSceneDummy::geometry_instance_free(RenderGeometryInstance *p_geometry_instance) {
	GeometryInstanceDummy *ginstance = static_cast<GeometryInstanceDummy *>(p_geometry_instance);
	ERR_FAIL_NULL(ginstance);
	instances_in_use--;
	geometry_instance_alloc.free(ginstance);
}

bool RasterizerSceneDummy::free(RID p_rid) {
	if (is_environment(p_rid)) {
		environment_storage.environment_free(p_rid);
		return true;
	}
	if (is_compositor(p_rid)) {
		compositor_storage.compositor_free(p_rid);
		return true;
	}
	if (is_compositor_effect(p_rid)) {
		compositor_storage.compositor_effect_free(p_rid);
		return true;
	}
	RendererCameraAttributes *camera_attributes = RSG::camera_attributes;
	if (camera_attributes != nullptr && camera_attributes->owns_camera_attributes(p_rid)) {
		camera_attributes->camera_attributes_free(p_rid);
		return true;
	}
	return false;
}

RendererCompositor *RasterizerDummy::create_dummy() {
	return memnew(RasterizerDummy);
}

void RasterizerDummy::make_current() {
	RendererCompositor::renderer_factory = create_dummy;
	RendererCompositor::gl_compatibility_mode = false;
}

void RasterizerDummy::begin_frame(double p_frame_step) {
	frame_number++;
	frame_delta_time = p_frame_step;
	total_time += p_frame_step;
}

void RasterizerDummy::end_frame(bool p_present) {
	if (p_present && DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->swap_buffers();
	}
}
