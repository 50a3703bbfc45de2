#include "servers/rendering/dummy/renderer_dummy_storages.h"

#include "core/config/project_settings.h"
#include "core/string/print_string.h"

namespace RendererDummy {

// --- Utilities ---

Utilities *Utilities::singleton = nullptr;

Utilities::Utilities() {
	singleton = this;
}

Utilities::~Utilities() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

bool Utilities::free(RID p_rid) {
	LightStorage *lights = LightStorage::get_singleton();
	TextureStorage *textures = TextureStorage::get_singleton();
	MeshStorage *meshes = MeshStorage::get_singleton();
	MaterialStorage *materials = MaterialStorage::get_singleton();
	if (lights != nullptr && lights->free(p_rid)) {
		return true;
	}
	if (textures != nullptr && textures->owns_texture(p_rid)) {
		textures->texture_free(p_rid);
		return true;
	}
	if (meshes != nullptr && meshes->owns_mesh(p_rid)) {
		meshes->mesh_free(p_rid);
		return true;
	}
	if (meshes != nullptr && meshes->owns_multimesh(p_rid)) {
		meshes->multimesh_free(p_rid);
		return true;
	}
	if (materials != nullptr && materials->owns_shader(p_rid)) {
		materials->shader_free(p_rid);
		return true;
	}
	if (materials != nullptr && materials->owns_material(p_rid)) {
		materials->material_free(p_rid);
		return true;
	}
	return false;
}

RenderingServer::InstanceType Utilities::get_base_type(RID p_rid) const {
	const MeshStorage *meshes = MeshStorage::get_singleton();
	const LightStorage *lights = LightStorage::get_singleton();
	if (meshes != nullptr && meshes->owns_mesh(p_rid)) {
		return RenderingServer::INSTANCE_MESH;
	}
	if (meshes != nullptr && meshes->owns_multimesh(p_rid)) {
		return RenderingServer::INSTANCE_MULTIMESH;
	}
	if (lights != nullptr && lights->owns_lightmap(p_rid)) {
		return RenderingServer::INSTANCE_LIGHTMAP;
	}
	return RenderingServer::INSTANCE_NONE;
}

void Utilities::declare_base_dependency(RID p_base, DependencyListener *p_listener) {
	MeshStorage *meshes = MeshStorage::get_singleton();
	DummyMesh *mesh = meshes != nullptr ? meshes->get_mesh(p_base) : nullptr;
	if (mesh != nullptr) {
		p_listener->declare(&mesh->dependency);
	}
}

bool Utilities::has_os_feature(const String &p_feature) const {
	return p_feature == "rgtc" || p_feature == "bptc" || p_feature == "s3tc" || p_feature == "etc2";
}

// --- LightStorage ---

LightStorage *LightStorage::singleton = nullptr;

LightStorage::LightStorage() {
	singleton = this;
	lightmap_owner.set_description("Lightmap");
}

LightStorage::~LightStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void LightStorage::lightmap_free(RID p_rid) {
	lightmap_set_textures(p_rid, RID(), false);
	lightmap_owner.free(p_rid);
}

bool LightStorage::free(RID p_rid) {
	if (lightmap_owner.owns(p_rid)) {
		lightmap_free(p_rid);
		return true;
	}
	return false;
}

// --- MaterialStorage ---

MaterialStorage *MaterialStorage::singleton = nullptr;

MaterialStorage::MaterialStorage() {
	singleton = this;
	shader_owner.set_description("DummyShader");
	material_owner.set_description("DummyMaterial");
}

MaterialStorage::~MaterialStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void MaterialStorage::shader_free(RID p_rid) {
	ERR_FAIL_COND(!shader_owner.owns(p_rid));
	shader_owner.free(p_rid);
}

void MaterialStorage::shader_set_code(RID p_shader, const String &p_code) {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);
	shader->code = p_code;
}

void MaterialStorage::material_free(RID p_rid) {
	ERR_FAIL_COND(!material_owner.owns(p_rid));
	material_owner.free(p_rid);
}

void MaterialStorage::material_set_shader(RID p_material, RID p_shader) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	material->shader = p_shader;
}

void MaterialStorage::material_set_next_pass(RID p_material, RID p_next_material) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	material->next_pass = p_next_material;
}

void MaterialStorage::global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_default_value) {
	ERR_FAIL_COND(global_shader_variables.has(p_name));
	global_shader_variables.insert(p_name, p_type);
}

void MaterialStorage::global_shader_parameter_remove(const StringName &p_name) {
	global_shader_variables.erase(p_name);
}

Vector<StringName> MaterialStorage::global_shader_parameter_get_list() const {
	Vector<String> names;
	for (const KeyValuePair<StringName, RenderingServer::GlobalShaderParameterType> &entry : global_shader_variables) {
		names.push_back(String(entry.key));
	}
	names.sort();
	Vector<StringName> result;
	result.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		result.write[i] = StringName(names[i]);
	}
	return result;
}

RenderingServer::GlobalShaderParameterType MaterialStorage::global_shader_parameter_get_type(const StringName &p_name) const {
	const RenderingServer::GlobalShaderParameterType *type = global_shader_variables.getptr(p_name);
	if (type == nullptr) {
		print_line("don't have name, sorry");
		return RenderingServer::GLOBAL_VAR_TYPE_MAX;
	}
	return *type;
}

void MaterialStorage::global_shader_parameters_load_settings(bool p_load_textures) {
	static const char *const type_names[RenderingServer::GLOBAL_VAR_TYPE_MAX] = {
		"bool", "bvec2", "bvec3", "bvec4", "int", "ivec2", "ivec3", "ivec4", "rect2i", "uint", "uvec2", "uvec3", "uvec4",
		"float", "vec2", "vec3", "vec4", "color", "rect2", "mat2", "mat3", "mat4", "transform_2d", "transform",
		"sampler2D", "sampler2DArray", "sampler3D", "samplerCube", "samplerExternalOES"
	};
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	for (const List<PropertyInfo>::Element *it = properties.front(); it; it = it->next()) {
		const String setting = it->get().name;
		if (!setting.begins_with("shader_globals/")) {
			continue;
		}
		const StringName name = setting.get_slicec('/', 1);
		const Dictionary d = settings->get_setting_with_override(setting);
		ERR_CONTINUE(!d.has("type"));
		ERR_CONTINUE(!d.has("value"));
		const String type = d["type"];
		RenderingServer::GlobalShaderParameterType gvtype = RenderingServer::GLOBAL_VAR_TYPE_MAX;
		for (int i = 0; i < RenderingServer::GLOBAL_VAR_TYPE_MAX; i++) {
			if (type == type_names[i]) {
				gvtype = RenderingServer::GlobalShaderParameterType(i);
				break;
			}
		}
		ERR_CONTINUE(gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX);
		if (!global_shader_variables.has(name)) {
			global_shader_parameter_add(name, gvtype, Variant());
		}
	}
}

// --- MeshStorage ---

MeshStorage *MeshStorage::singleton = nullptr;

MeshStorage::MeshStorage() {
	singleton = this;
	mesh_owner.set_description("DummyMesh");
	multimesh_owner.set_description("DummyMultiMesh");
}

MeshStorage::~MeshStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void MeshStorage::mesh_free(RID p_rid) {
	DummyMesh *mesh = mesh_owner.get_or_null(p_rid);
	ERR_FAIL_NULL_MSG(mesh, "Parameter \"mesh\" is null.");
	mesh->dependency.notify_deleted(p_rid);
	mesh_owner.free(p_rid);
}

void MeshStorage::mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->surfaces.push_back(p_surface);
}

RenderingServer::SurfaceData MeshStorage::mesh_get_surface(RID p_mesh, int p_surface) const {
	const DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, RenderingServer::SurfaceData());
	ERR_FAIL_INDEX_V(p_surface, m->surfaces.size(), RenderingServer::SurfaceData());
	return m->surfaces[p_surface];
}

int MeshStorage::mesh_get_surface_count(RID p_mesh) const {
	const DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, 0);
	return m->surfaces.size();
}

void MeshStorage::mesh_set_blend_shape_count(RID p_mesh, int p_blend_shape_count) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->blend_shape_count = p_blend_shape_count;
}

int MeshStorage::mesh_get_blend_shape_count(RID p_mesh) const {
	const DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, 0);
	return m->blend_shape_count;
}

void MeshStorage::mesh_set_blend_shape_mode(RID p_mesh, RenderingServer::BlendShapeMode p_mode) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->blend_shape_mode = p_mode;
}

RenderingServer::BlendShapeMode MeshStorage::mesh_get_blend_shape_mode(RID p_mesh) const {
	const DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, RenderingServer::BLEND_SHAPE_MODE_NORMALIZED);
	return m->blend_shape_mode;
}

void MeshStorage::mesh_surface_remove(RID p_mesh, int p_surface) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_MSG(m, "Parameter \"m\" is null.");
	m->dependency.notify_changed(CHANGE_MESH);
	ERR_FAIL_INDEX(p_surface, m->surfaces.size());
	m->surfaces.remove_at(p_surface);
}

void MeshStorage::mesh_clear(RID p_mesh) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_MSG(m, "Parameter \"m\" is null.");
	m->surfaces.clear();
}

void MeshStorage::_multimesh_free(RID p_rid) {
	ERR_FAIL_NULL_MSG(multimesh_owner.get_or_null(p_rid), "Parameter \"multimesh\" is null.");
	multimesh_interpolation_lists.erase_multimesh(p_rid);
	multimesh_owner.free(p_rid);
}

void MeshStorage::_multimesh_set_buffer(RID p_multimesh, const PackedFloat32Array &p_buffer) {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL_MSG(multimesh, "Parameter \"multimesh\" is null.");
	multimesh->buffer.resize(p_buffer.size());
	float *dst = multimesh->buffer.ptrw();
	for (int i = 0; i < p_buffer.size(); i++) {
		dst[i] = p_buffer[i];
	}
}

PackedFloat32Array MeshStorage::_multimesh_get_buffer(RID p_multimesh) const {
	const DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL_V_MSG(multimesh, PackedFloat32Array(), "Parameter \"multimesh\" is null.");
	return multimesh->buffer;
}

// --- TextureStorage ---

TextureStorage *TextureStorage::singleton = nullptr;

TextureStorage::TextureStorage() {
	singleton = this;
	texture_owner.set_description("DummyTexture");
}

TextureStorage::~TextureStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

RID TextureStorage::texture_allocate() {
	return texture_owner.make_rid(memnew(DummyTexture));
}

void TextureStorage::texture_free(RID p_texture) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	texture_owner.free(p_texture);
	memdelete(texture);
}

bool TextureStorage::owns_texture(RID p_rid) const {
	return texture_owner.owns(p_rid);
}

void TextureStorage::texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	ERR_FAIL_COND(p_image.is_null());
	texture->image = p_image->duplicate();
}

void TextureStorage::texture_2d_placeholder_initialize(RID p_texture) {
	ERR_FAIL_NULL(texture_owner.get_or_null(p_texture));
}

Ref<Image> TextureStorage::texture_2d_get(RID p_texture) const {
	const DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL_V(texture, Ref<Image>());
	return texture->image;
}

void TextureStorage::texture_replace(RID p_texture, RID p_by_texture) {
	texture_free(p_by_texture);
}

} // namespace RendererDummy
