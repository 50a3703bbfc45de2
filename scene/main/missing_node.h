// MissingNode: stands in a loaded scene for a node whose class or sub-scene
// is unavailable. It records every property the loader writes (while
// recording is on) and hands them back on save, so the scene round-trips
// unchanged; connections to signals it lacks declare them while signal
// recording is on. Main thread, like any node.
#pragma once

#include "scene/main/node.h"

class MissingNode : public Node {
	VXCLASS(MissingNode, Node);

	HashMap<StringName, Variant> recorded_properties;
	String original_class;
	String original_scene;
	bool recording_properties = false;
	bool recording_signals = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	void set_original_scene(const String &p_scene) { original_scene = p_scene; }
	String get_original_scene() const { return original_scene; }
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }
	void set_recording_signals(bool p_enable) { recording_signals = p_enable; }
	bool is_recording_signals() const { return recording_signals; }

	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0) override;
	PackedStringArray get_configuration_warnings() const override;
};
