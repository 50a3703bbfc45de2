// InstanceUniforms: the per-instance shader parameters of one 3D instance or
// canvas item. Keeps every parameter the owner's materials export (with its
// index, current and default value and description), reserves the owner's
// location in the material storage's global parameter buffer and pushes
// values into it. A value set before any material exports its name is kept
// and uploaded once one does.
//
// Refilled on every material change: materials_begin, materials_append per
// material, materials_finish. The owner passes its own RID to every call and
// must call free before it goes away. Rendering thread only.
#pragma once

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/variant.h"

class InstanceUniforms {
public:
	struct Parameter {
		// -1 while no current material exports the parameter.
		int32_t index = -1;
		// Component count code of a FLAGS parameter (1 to 3), else 0.
		int32_t flags = 0;
		Variant value;
		Variant default_value;
		PropertyInfo info;
	};

private:
	int32_t location = -1;
	HashMap<StringName, Parameter> params;

	void _fill(Parameter &r_parameter, const PropertyInfo &p_info, int p_index, const Variant &p_default_value);

public:
	int32_t get_location() const { return location; }

	void materials_begin();
	void materials_append(RID p_material);
	// True when the location was newly reserved or released.
	bool materials_finish(RID p_self);
	void free(RID p_self);

	// Object values are refused.
	void set(RID p_self, const StringName &p_name, const Variant &p_value);
	Variant get(const StringName &p_name) const;
	Variant get_default_value(const StringName &p_name) const;
	// The exported parameters, sorted by name.
	void get_property_list(List<PropertyInfo> *r_parameters) const;
};
