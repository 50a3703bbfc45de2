// The storages of the dummy renderer: they draw nothing and keep only what the
// engine reads back (the images of 2D textures, mesh surfaces and blend-shape
// settings, multimesh buffers, the records of shaders, materials, lightmaps
// and global shader parameters). Every other operation does nothing and
// answers the zero value of its result; lights, probes, decals, particles,
// skeletons, notifiers, voxel GI and fog volumes get empty RIDs.
//
// Sections: the generated defaults, then Utilities, LightStorage,
// MaterialStorage, MeshStorage, ParticlesStorage, TextureStorage, GI, Fog.
// Server thread only, except the allocation steps (owners with a lock).
#pragma once

#include "core/templates/hash_map.h"
#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/renderer_fog.h"
#include "servers/rendering/storage/renderer_gi.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/storage/utilities.h"

namespace RendererDummy {

#define RS_DUMMY_DEFAULT_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	m_ret m_name m_params m_const override { return m_ret(); }
#define RS_DUMMY_DEFAULT_INIT(m_owner, m_name, m_params, m_args, m_init, m_init_params, m_init_args) \
	void m_init m_init_params override {}
#define RS_DUMMY_DEFAULT_CREATE(m_owner, m_base, m_params, m_args) \
	RID m_base##_allocate() override { return RID(); }              \
	void m_base##_initialize(RID p_rid) override {}                 \
	void m_base##_free(RID p_rid) override {}                       \
	bool owns_##m_base(RID p_rid) const override { return false; }

// Every routed operation of each storage, answering zero values.
class LightStorageDefaults : public RendererLightStorage {
public:
	RENDERER_ROUTES_LIGHT(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)
};
class MaterialStorageDefaults : public RendererMaterialStorage {
public:
	RENDERER_ROUTES_MATERIAL(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)
};
class MeshStorageDefaults : public RendererMeshStorage {
public:
	RENDERER_ROUTES_MESH(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)

protected:
#define RS_DUMMY_DEFAULT_MULTIMESH_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	m_ret _##m_name m_params m_const override { return m_ret(); }
	RENDERER_MULTIMESH_OPS(RS_DUMMY_DEFAULT_MULTIMESH_OP)
#undef RS_DUMMY_DEFAULT_MULTIMESH_OP
	// No interpolation: every multimesh operation reaches the renderer.
	MultimeshInterpolationState *_multimesh_get_interpolator(RID p_multimesh) const override { return nullptr; }
};
class ParticlesStorageDefaults : public RendererParticlesStorage {
public:
	RENDERER_ROUTES_PARTICLES(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)
};
class TextureStorageDefaults : public RendererTextureStorage {
public:
	RENDERER_ROUTES_TEXTURE(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)
	RENDERER_ROUTES_TEXTURE_INIT(RS_DUMMY_DEFAULT_INIT)
};
class GIDefaults : public RendererGI {
public:
	RENDERER_ROUTES_GI(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)
};
class FogDefaults : public RendererFog {
public:
	RENDERER_ROUTES_FOG(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)
};
class UtilitiesDefaults : public RendererUtilities {
public:
	RENDERER_ROUTES_UTILITIES(RS_DUMMY_DEFAULT_OP, RS_DUMMY_DEFAULT_CREATE)
};

#undef RS_DUMMY_DEFAULT_OP
#undef RS_DUMMY_DEFAULT_CREATE
#undef RS_DUMMY_DEFAULT_INIT

// --- Utilities ---

class Utilities : public UtilitiesDefaults {
public:
	static Utilities *get_singleton() { return singleton; }

	// Asks the light, texture, mesh, multimesh, shader and material storages
	// in turn; the first owner frees it.
	bool free(RID p_rid) override;
	// Mesh, multimesh or lightmap; INSTANCE_NONE for anything else.
	RenderingServer::InstanceType get_base_type(RID p_rid) const override;
	// Only initialised meshes have a dependency to declare.
	void declare_base_dependency(RID p_base, DependencyListener *p_listener) override;

	void capture_timestamps_begin() override {}
	void capture_timestamp(const String &p_name) override {}
	uint32_t get_captured_timestamps_count() const override { return 0; }
	uint64_t get_captured_timestamps_frame() const override { return 0; }
	uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const override { return 0; }
	uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const override { return 0; }
	String get_captured_timestamp_name(uint32_t p_index) const override { return String(); }

	void set_debug_generate_wireframes(bool p_generate) override {}
	// True for "rgtc", "bptc", "s3tc" and "etc2".
	bool has_os_feature(const String &p_feature) const override;
	void update_memory_info() override {}
	uint64_t get_rendering_info(RenderingServer::RenderingInfo p_info) override { return 0; }
	String get_video_adapter_name() const override { return String(); }
	String get_video_adapter_vendor() const override { return String(); }
	String get_video_adapter_api_version() const override { return String(); }
	Vector2i get_maximum_viewport_size() const override { return Vector2i(); }
	uint32_t get_maximum_shader_varyings() const override { return 31; }
	uint64_t get_maximum_uniform_buffer_size() const override { return 65536; }

	Utilities();
	~Utilities() override;

private:
	static Utilities *singleton;
};

// --- LightStorage ---

class LightStorage : public LightStorageDefaults {
public:
	struct Lightmap {};

	static LightStorage *get_singleton() { return singleton; }

	RID lightmap_allocate() override { return lightmap_owner.allocate_rid(); }
	void lightmap_initialize(RID p_rid) override { lightmap_owner.initialize_rid(p_rid, Lightmap()); }
	void lightmap_free(RID p_rid) override;
	bool owns_lightmap(RID p_rid) const override { return lightmap_owner.owns(p_rid); }

	// Lightmaps are the only light records kept; false for anything else.
	bool free(RID p_rid);

	LightStorage();
	~LightStorage() override;

private:
	static LightStorage *singleton;
	mutable RID_Owner<Lightmap, true> lightmap_owner;
};

// --- MaterialStorage ---

class MaterialStorage : public MaterialStorageDefaults {
public:
	struct DummyShader {
		String code;
		String path_hint;
	};
	struct DummyMaterial {
		RID shader;
		RID next_pass;
		int render_priority = 0;
	};

	static MaterialStorage *get_singleton() { return singleton; }

	RID shader_allocate() override { return shader_owner.allocate_rid(); }
	void shader_initialize(RID p_rid) override { shader_owner.initialize_rid(p_rid, DummyShader()); }
	void shader_free(RID p_rid) override;
	bool owns_shader(RID p_rid) const override { return shader_owner.owns(p_rid); }
	// Keeps the code; the uniforms it declares are not parsed here.
	void shader_set_code(RID p_shader, const String &p_code) override;
	void get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const override {}

	RID material_allocate() override { return material_owner.allocate_rid(); }
	void material_initialize(RID p_rid) override { material_owner.initialize_rid(p_rid, DummyMaterial()); }
	void material_free(RID p_rid) override;
	bool owns_material(RID p_rid) const override { return material_owner.owns(p_rid); }
	void material_set_shader(RID p_material, RID p_shader) override;
	void material_set_next_pass(RID p_material, RID p_next_material) override;

	// Names and types only; values are never kept.
	void global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_default_value) override;
	void global_shader_parameter_remove(const StringName &p_name) override;
	// Sorted by name.
	Vector<StringName> global_shader_parameter_get_list() const override;
	// GLOBAL_VAR_TYPE_MAX (with a printed line) for an unknown name.
	RenderingServer::GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const override;
	// Adds each "shader_globals/<name>" project setting (a dictionary with
	// "type" and "value") not declared yet; malformed ones are reported.
	void global_shader_parameters_load_settings(bool p_load_textures) override;
	void global_shader_parameters_clear() override { global_shader_variables.clear(); }

	const DummyMaterial *get_material(RID p_material) const { return material_owner.get_or_null(p_material); }

	MaterialStorage();
	~MaterialStorage() override;

private:
	static MaterialStorage *singleton;
	HashMap<StringName, RenderingServer::GlobalShaderParameterType> global_shader_variables;
	mutable RID_Owner<DummyShader, true> shader_owner;
	mutable RID_Owner<DummyMaterial, true> material_owner;
};

// --- MeshStorage ---

struct DummyMesh {
	Vector<RenderingServer::SurfaceData> surfaces;
	// The instances using the mesh, told of surface removal and deletion.
	Dependency dependency;
	int blend_shape_count = 0;
	RenderingServer::BlendShapeMode blend_shape_mode = RenderingServer::BLEND_SHAPE_MODE_NORMALIZED;
};

class MeshStorage : public MeshStorageDefaults {
public:
	struct DummyMultiMesh {
		Vector<float> buffer;
	};

	static MeshStorage *get_singleton() { return singleton; }

	RID mesh_allocate() override { return mesh_owner.allocate_rid(); }
	void mesh_initialize(RID p_rid) override { mesh_owner.initialize_rid(p_rid); }
	void mesh_free(RID p_rid) override;
	bool owns_mesh(RID p_rid) const override { return mesh_owner.owns(p_rid); }
	void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) override;
	// A copy of the surface; an empty one (reported) for a bad mesh or index.
	RenderingServer::SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const override;
	int mesh_get_surface_count(RID p_mesh) const override;
	void mesh_set_blend_shape_count(RID p_mesh, int p_blend_shape_count) override;
	int mesh_get_blend_shape_count(RID p_mesh) const override;
	void mesh_set_blend_shape_mode(RID p_mesh, RenderingServer::BlendShapeMode p_mode) override;
	RenderingServer::BlendShapeMode mesh_get_blend_shape_mode(RID p_mesh) const override;
	void mesh_surface_remove(RID p_mesh, int p_surface) override;
	void mesh_clear(RID p_mesh) override;
	void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) override {}
	AABB mesh_get_aabb(RID p_mesh, RID p_skeleton = RID()) override { return AABB(); }
	bool owns_multimesh(RID p_rid) const override { return multimesh_owner.owns(p_rid); }

	DummyMesh *get_mesh(RID p_mesh) const { return mesh_owner.get_or_null(p_mesh); }

	MeshStorage();
	~MeshStorage() override;

protected:
	RID _multimesh_allocate() override { return multimesh_owner.allocate_rid(); }
	void _multimesh_initialize(RID p_rid) override { multimesh_owner.initialize_rid(p_rid, DummyMultiMesh()); }
	void _multimesh_free(RID p_rid) override;
	// The record's buffer becomes a copy of the given one.
	void _multimesh_set_buffer(RID p_multimesh, const PackedFloat32Array &p_buffer) override;
	PackedFloat32Array _multimesh_get_buffer(RID p_multimesh) const override;

private:
	static MeshStorage *singleton;
	mutable RID_Owner<DummyMesh, true> mesh_owner;
	mutable RID_Owner<DummyMultiMesh, true> multimesh_owner;
};

// --- ParticlesStorage ---

class ParticlesStorage : public ParticlesStorageDefaults {
public:
	void update_particles() override {}
};

// --- TextureStorage ---

class TextureStorage : public TextureStorageDefaults {
public:
	struct DummyTexture {
		Ref<Image> image;
	};

	static TextureStorage *get_singleton() { return singleton; }

	RID texture_allocate() override;
	void texture_free(RID p_texture) override;
	bool owns_texture(RID p_rid) const override;
	// Keeps a copy of the image.
	void texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) override;
	void texture_2d_placeholder_initialize(RID p_texture) override;
	Ref<Image> texture_2d_get(RID p_texture) const override;
	void texture_replace(RID p_texture, RID p_by_texture) override;
	void texture_set_path(RID p_texture, const String &p_path) override {}
	String texture_get_path(RID p_texture) const override { return String(); }
	Vector2 texture_size_with_proxy(RID p_proxy) override { return Vector2(); }
	// No format is known without an image kept.
	Image::Format texture_get_format(RID p_texture) const override { return Image::FORMAT_MAX; }

	RID render_target_create() override { return RID(); }
	void render_target_free(RID p_rid) override {}
	void render_target_set_position(RID p_render_target, int p_x, int p_y) override {}
	Vector2i render_target_get_position(RID p_render_target) const override { return Vector2i(); }
	void render_target_set_size(RID p_render_target, int p_width, int p_height, uint32_t p_view_count) override {}
	Vector2i render_target_get_size(RID p_render_target) const override { return Vector2i(); }
	RID render_target_get_texture(RID p_render_target) override { return RID(); }
	void render_target_set_transparent(RID p_render_target, bool p_is_transparent) override {}
	bool render_target_get_transparent(RID p_render_target) const override { return false; }
	void render_target_set_direct_to_screen(RID p_render_target, bool p_direct_to_screen) override {}
	bool render_target_get_direct_to_screen(RID p_render_target) const override { return false; }
	bool render_target_was_used(RID p_render_target) const override { return false; }
	void render_target_set_as_unused(RID p_render_target) override {}
	void render_target_request_clear(RID p_render_target, const Color &p_clear_color) override {}
	bool render_target_is_clear_requested(RID p_render_target) override { return false; }
	Color render_target_get_clear_request_color(RID p_render_target) override { return Color(0, 0, 0, 1); }
	void render_target_disable_clear_request(RID p_render_target) override {}
	void render_target_do_clear_request(RID p_render_target) override {}
	Rect2i render_target_get_sdf_rect(RID p_render_target) const override { return Rect2i(); }
	void render_target_mark_sdf_enabled(RID p_render_target, bool p_enabled) override {}

	TextureStorage();
	~TextureStorage() override;

private:
	static TextureStorage *singleton;
	mutable RID_PtrOwner<DummyTexture, true> texture_owner;
};

// --- GI and Fog ---

class GI : public GIDefaults {};
class Fog : public FogDefaults {};

} // namespace RendererDummy
