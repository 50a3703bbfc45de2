#include "scene/main/shader_globals_override.h"

#include "core/object/class_db.h"
#include "scene/main/scene_tree.h"
#include "servers/rendering/rendering_server.h"

// Resolved each time: property names are chosen by scripts, and a cache of
// them would grow with every distinct name.
bool ShaderGlobalsOverride::_resolve(const StringName &p_property, StringName &r_param) {
	const String text = p_property;
	if (!text.begins_with("params/")) {
		return false;
	}
	r_param = text.substr(7);
	return true;
}

void ShaderGlobalsOverride::_send_override(const StringName &p_param, const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT) {
		const RID rid = p_value;
		RenderingServer::get_singleton()->global_shader_parameter_set_override(p_param, rid);
	} else {
		RenderingServer::get_singleton()->global_shader_parameter_set_override(p_param, p_value);
	}
}

bool ShaderGlobalsOverride::_set(const StringName &p_name, const Variant &p_value) {
	StringName param;
	if (!_resolve(p_name, param)) {
		return false;
	}
	Override *o = overrides.getptr(param);
	if (!o) {
		o = &overrides.insert(param, Override())->value;
	}
	o->value = p_value;
	if (active) {
		_send_override(param, p_value);
	}
	o->in_use = p_value.get_type() != Variant::NIL;
	return true;
}

bool ShaderGlobalsOverride::_get(const StringName &p_name, Variant &r_ret) const {
	StringName param;
	if (!_resolve(p_name, param)) {
		return false;
	}
	const Override *o = overrides.getptr(param);
	if (!o) {
		return false;
	}
	r_ret = o->value;
	return true;
}

static PropertyInfo _property_for(RenderingServer::GlobalShaderParameterType p_type, const String &p_name) {
	PropertyInfo pinfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE);
	switch (p_type) {
		case RenderingServer::GLOBAL_VAR_TYPE_BOOL:
			pinfo.type = Variant::BOOL;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_BVEC2:
			pinfo.type = Variant::INT;
			pinfo.hint = PROPERTY_HINT_FLAGS;
			pinfo.hint_string = "x,y";
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_BVEC3:
			pinfo.type = Variant::INT;
			pinfo.hint = PROPERTY_HINT_FLAGS;
			pinfo.hint_string = "x,y,z";
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_BVEC4:
			pinfo.type = Variant::INT;
			pinfo.hint = PROPERTY_HINT_FLAGS;
			pinfo.hint_string = "x,y,z,w";
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_INT:
		case RenderingServer::GLOBAL_VAR_TYPE_UINT:
			pinfo.type = Variant::INT;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_IVEC2:
		case RenderingServer::GLOBAL_VAR_TYPE_UVEC2:
			pinfo.type = Variant::VECTOR2I;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_IVEC3:
		case RenderingServer::GLOBAL_VAR_TYPE_UVEC3:
			pinfo.type = Variant::VECTOR3I;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_IVEC4:
		case RenderingServer::GLOBAL_VAR_TYPE_UVEC4:
			pinfo.type = Variant::VECTOR4I;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_RECT2I:
			pinfo.type = Variant::RECT2I;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_FLOAT:
			pinfo.type = Variant::FLOAT;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_VEC2:
			pinfo.type = Variant::VECTOR2;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_VEC3:
			pinfo.type = Variant::VECTOR3;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_VEC4:
			pinfo.type = Variant::VECTOR4;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_COLOR:
			pinfo.type = Variant::COLOR;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_RECT2:
			pinfo.type = Variant::RECT2;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_MAT2:
			pinfo.type = Variant::PACKED_FLOAT32_ARRAY;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_MAT3:
			pinfo.type = Variant::BASIS;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_MAT4:
			pinfo.type = Variant::PROJECTION;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM_2D:
			pinfo.type = Variant::TRANSFORM2D;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM:
			pinfo.type = Variant::TRANSFORM3D;
			break;
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2D:
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2DARRAY:
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLER3D:
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLERCUBE:
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLEREXT: {
			static const char *const texture_types[] = { "Texture2D", "Texture2DArray", "Texture3D", "Cubemap", "ExternalTexture" };
			pinfo.type = Variant::OBJECT;
			pinfo.hint = PROPERTY_HINT_RESOURCE_TYPE;
			pinfo.hint_string = texture_types[p_type - RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2D];
		} break;
		default:
			break;
	}
	return pinfo;
}

void ShaderGlobalsOverride::_get_property_list(List<PropertyInfo> *p_list) const {
	const RenderingServer *rs = RenderingServer::get_singleton();
	const Vector<StringName> names = rs->global_shader_parameter_get_list();
	for (int i = 0; i < names.size(); i++) {
		const StringName &name = names[i];
		PropertyInfo pinfo = _property_for(rs->global_shader_parameter_get_type(name), "params/" + String(name));
		// The list is where entries come into being for the editor.
		HashMap<StringName, Override> &entries = const_cast<ShaderGlobalsOverride *>(this)->overrides;
		Override *o = entries.getptr(name);
		if (!o) {
			Override fresh;
			if (pinfo.type != Variant::NIL) {
				Callable::CallError error;
				Variant::construct(pinfo.type, fresh.value, nullptr, 0, error);
			}
			o = &entries.insert(name, fresh)->value;
		}
		if (o->in_use && o->value.get_type() != Variant::NIL) {
			pinfo.usage |= PROPERTY_USAGE_CHECKED | PROPERTY_USAGE_STORAGE;
		}
		p_list->push_back(pinfo);
	}
}

void ShaderGlobalsOverride::_activate() {
	ERR_FAIL_NULL(get_tree());
	if (get_tree()->get_node_count_in_group("_shader_overrides_group_active_") > 0) {
		return;
	}
	active = true;
	add_to_group("_shader_overrides_group_active_");
	for (const KeyValuePair<StringName, Override> &kv : overrides) {
		if (kv.value.in_use && kv.value.value.get_type() != Variant::NIL) {
			_send_override(kv.key, kv.value.value);
		}
		update_configuration_warnings();
	}
}

void ShaderGlobalsOverride::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			add_to_group("_shader_overrides_group_");
			_activate();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (active) {
				for (const KeyValuePair<StringName, Override> &kv : overrides) {
					if (kv.value.in_use) {
						RenderingServer::get_singleton()->global_shader_parameter_set_override(kv.key, Variant());
					}
				}
			}
			remove_from_group("_shader_overrides_group_active_");
			remove_from_group("_shader_overrides_group_");
			get_tree()->call_group_flagsp(SceneTree::GROUP_CALL_DEFERRED, "_shader_overrides_group_", "_activate", nullptr, 0);
			active = false;
		} break;
	}
}

PackedStringArray ShaderGlobalsOverride::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (!active) {
		warnings.push_back("ShaderGlobalsOverride is not active because another node of the same type is in the scene.");
	}
	return warnings;
}

void ShaderGlobalsOverride::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_activate"), &ShaderGlobalsOverride::_activate);
}
