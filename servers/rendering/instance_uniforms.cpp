#include "servers/rendering/instance_uniforms.h"

#include "core/error_reporting/error_macros.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/material_storage.h"

#include <algorithm>
#include <vector>

// The report names the RID test the way callers know it.
#define FAIL_IF_NULL_RID(m_rid, m_text, ...)                                                    \
	if (unlikely(!(m_rid).is_valid())) {                                                        \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_text);                               \
		return __VA_ARGS__;                                                                     \
	} else                                                                                      \
		((void)0)

void InstanceUniforms::_fill(Parameter &r_parameter, const PropertyInfo &p_info, int p_index, const Variant &p_default_value) {
	r_parameter.index = p_index;
	r_parameter.flags = 0;
	r_parameter.info = p_info;
	r_parameter.default_value = p_default_value;
	if (r_parameter.default_value.get_type() == Variant::NIL) {
		Callable::CallError error;
		Variant::construct(p_info.type, r_parameter.default_value, nullptr, 0, error);
	}
	if (r_parameter.value.get_type() == Variant::NIL) {
		r_parameter.value = r_parameter.default_value;
	}
	if (p_info.hint == PROPERTY_HINT_FLAGS) {
		switch (p_info.hint_string.length()) {
			case 3:
				r_parameter.flags = 1;
				break;
			case 5:
				r_parameter.flags = 2;
				break;
			case 7:
				r_parameter.flags = 3;
				break;
			default:
				break;
		}
	}
}

void InstanceUniforms::materials_begin() {
	for (KeyValuePair<StringName, Parameter> &E : params) {
		E.value.index = -1;
	}
}

void InstanceUniforms::materials_append(RID p_material) {
	FAIL_IF_NULL_RID(p_material, "Condition \"p_material.is_null()\" is true.");
	List<RendererMaterialStorage::InstanceShaderParam> exported;
	RSG::material_storage->material_get_instance_shader_parameters(p_material, &exported);
	for (const List<RendererMaterialStorage::InstanceShaderParam>::Element *E = exported.front(); E != nullptr; E = E->next()) {
		const RendererMaterialStorage::InstanceShaderParam &P = E->get();
		const StringName name = P.info.name;
		Parameter *existing = params.getptr(name);
		if (existing == nullptr) {
			_fill(params[name], P.info, P.index, P.default_value);
		} else if (existing->index == -1) {
			_fill(*existing, P.info, P.index, P.default_value);
		} else if (existing->index == P.index && existing->info.type != P.info.type) {
			WARN_PRINT("More than one material in instance export the same instance shader uniform '" + String(name) + "', but they do it with different data types. Only the first one (in order) will display correctly.");
		} else if (existing->index != P.index) {
			WARN_PRINT("More than one material in instance export the same instance shader uniform '" + String(name) + "', but they do it with different indices. Only the first one (in order) will display correctly.");
		}
	}
}

bool InstanceUniforms::materials_finish(RID p_self) {
	FAIL_IF_NULL_RID(p_self, "Condition \"p_self.is_null()\" is true. Returning: false", false);
	if (params.is_empty()) {
		if (location == -1) {
			return false;
		}
		free(p_self);
		return true;
	}
	bool reserved = false;
	if (location == -1) {
		location = RSG::material_storage->global_shader_parameters_instance_allocate(p_self);
		reserved = location != -1;
	}
	for (const KeyValuePair<StringName, Parameter> &E : params) {
		if (E.value.index != -1) {
			RSG::material_storage->global_shader_parameters_instance_update(p_self, E.value.index, E.value.value, E.value.flags);
		}
	}
	return reserved;
}

void InstanceUniforms::free(RID p_self) {
	if (location != -1) {
		RSG::material_storage->global_shader_parameters_instance_free(p_self);
		location = -1;
	}
	for (KeyValuePair<StringName, Parameter> &E : params) {
		E.value.index = -1;
	}
}

void InstanceUniforms::set(RID p_self, const StringName &p_name, const Variant &p_value) {
	FAIL_IF_NULL_RID(p_self, "Condition \"p_self.is_null()\" is true.");
	ERR_FAIL_COND(p_value.get_type() == Variant::OBJECT);
	Parameter *existing = params.getptr(p_name);
	if (existing == nullptr) {
		params[p_name].value = p_value;
		return;
	}
	existing->value = p_value;
	if (existing->index != -1) {
		RSG::material_storage->global_shader_parameters_instance_update(p_self, existing->index, p_value, existing->flags);
	}
}

Variant InstanceUniforms::get(const StringName &p_name) const {
	const Parameter *parameter = params.getptr(p_name);
	return parameter ? parameter->value : Variant();
}

Variant InstanceUniforms::get_default_value(const StringName &p_name) const {
	const Parameter *parameter = params.getptr(p_name);
	return parameter ? parameter->default_value : Variant();
}

void InstanceUniforms::get_property_list(List<PropertyInfo> *r_parameters) const {
	std::vector<const Parameter *> exported;
	for (const KeyValuePair<StringName, Parameter> &E : params) {
		if (E.value.index != -1) {
			exported.push_back(&E.value);
		}
	}
	std::sort(exported.begin(), exported.end(), [](const Parameter *a, const Parameter *b) { return String(a->info.name) < String(b->info.name); });
	for (const Parameter *parameter : exported) {
		r_parameters->push_back(parameter->info);
	}
}
