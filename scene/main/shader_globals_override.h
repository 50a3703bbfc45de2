// ShaderGlobalsOverride: overrides values of the rendering server's global
// shader parameters while it is in the tree, one property "params/<name>"
// per parameter; a checked property overrides its parameter. At most one such
// node is active at a time (the first in); when it leaves, the others are
// asked, deferred, to take over. Main thread only.
#pragma once

#include "core/templates/hash_map.h"
#include "scene/main/node.h"

class ShaderGlobalsOverride : public Node {
	VXCLASS(ShaderGlobalsOverride, Node);

	struct Override {
		bool in_use = false;
		Variant value;
	};

	bool active = false;
	HashMap<StringName, Override> overrides;

	// The parameter a "params/" property names; false for other names.
	static bool _resolve(const StringName &p_property, StringName &r_param);
	void _send_override(const StringName &p_param, const Variant &p_value);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _notification(int p_what);
	static void _bind_methods();

public:
	void _activate();
	bool is_active() const { return active; }
	PackedStringArray get_configuration_warnings() const override;
};
