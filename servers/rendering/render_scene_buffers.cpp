#include "servers/rendering/render_scene_buffers.h"

#include "core/object/class_db.h"
#include "servers/rendering/storage/render_scene_buffers_configuration.h"

void RenderSceneBuffers::_configure_from_script(const Ref<RenderSceneBuffersConfiguration> &p_config) {
	configure(p_config.ptr());
}

void RenderSceneBuffers::_bind_methods() {
	ClassDB::bind_method(D_METHOD("configure", "config"), &RenderSceneBuffers::_configure_from_script);
}
