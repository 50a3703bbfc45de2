#pragma once

// Stands in for main/ (the engine's performance monitors): the script-visible
// members the debugger reads by name. Built-in monitor i answers i * 10;
// custom monitors answer whatever the test stored.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

class PerformanceStandIn : public Object {
	VXCLASS(PerformanceStandIn, Object)

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("get_custom_monitor_names"), &PerformanceStandIn::get_custom_monitor_names);
		ClassDB::bind_method(D_METHOD("get_custom_monitor_types"), &PerformanceStandIn::get_custom_monitor_types);
		ClassDB::bind_method(D_METHOD("get_monitor_modification_time"), &PerformanceStandIn::get_monitor_modification_time);
		ClassDB::bind_method(D_METHOD("get_monitor", "monitor"), &PerformanceStandIn::get_monitor);
		ClassDB::bind_method(D_METHOD("get_custom_monitor", "id"), &PerformanceStandIn::get_custom_monitor);
		ClassDB::bind_integer_constant(get_class_static(), "Monitor", "MONITOR_MAX", 59);
	}

public:
	Array names;
	Array types;
	Dictionary values;
	int64_t modification_time = 0;

	void add_custom(const String &p_name, const Variant &p_value) {
		names.push_back(p_name);
		types.push_back(0);
		values[p_name] = p_value;
		modification_time++;
	}

	Array get_custom_monitor_names() const { return names; }
	Array get_custom_monitor_types() const { return types; }
	int64_t get_monitor_modification_time() const { return modification_time; }
	double get_monitor(int p_monitor) const { return p_monitor * 10.0; }
	Variant get_custom_monitor(const StringName &p_id) const { return values.get(String(p_id), Variant()); }
};
