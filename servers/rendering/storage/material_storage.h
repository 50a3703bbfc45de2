// The renderer's shaders, materials and global shader parameters. Shaders and
// materials are created in two steps (allocate on any thread, initialise on
// the server thread); the composite creators of the server are built from
// these steps and the setters.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererMaterialStorage {
public:
	RENDERER_ROUTES_MATERIAL(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	// A per-instance uniform a material's shader declares: its description,
	// its index inside an instance's location and its default value.
	struct InstanceShaderParam {
		PropertyInfo info;
		int index = -1;
		Variant default_value;
	};
	// Per-instance uniforms and their locations in the global parameter
	// buffer; by default no shader declares any and no location exists (-1).
	virtual void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) {}
	virtual int32_t global_shader_parameters_instance_allocate(RID p_instance) { return -1; }
	virtual void global_shader_parameters_instance_free(RID p_instance) {}
	virtual void global_shader_parameters_instance_update(RID p_instance, int p_index, const Variant &p_value, int p_flags_count) {}


	RendererMaterialStorage() = default;
	RendererMaterialStorage(const RendererMaterialStorage &) = delete;
	RendererMaterialStorage &operator=(const RendererMaterialStorage &) = delete;
	virtual ~RendererMaterialStorage() = default;
};
