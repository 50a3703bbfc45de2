// A stored bus setup: names, flags, gains, sends and effect chains. Its
// content is seen only as "bus/<n>/..." properties, so savers and loaders read
// and write it like any resource. AudioServer::set_bus_layout copies it into
// the live buses; the effect resources themselves are shared.
//
// Keys may grow the lists by one entry at a time (savers write them in
// order); a key further out is refused, so a crafted file cannot make the
// lists huge.
#pragma once

#include "core/io/resource.h"
#include "servers/audio/audio_effect.h"

class AudioBusLayout : public Resource {
	VXCLASS(AudioBusLayout, Resource);
	friend class AudioServer;

	struct LayoutEffect {
		Ref<AudioEffect> effect;
		bool enabled = false;
	};

	struct LayoutBus {
		StringName name;
		bool solo = false;
		bool mute = false;
		bool bypass = false;
		Vector<LayoutEffect> effects;
		float volume_db = 0.0f;
		StringName send;
	};

	Vector<LayoutBus> buses;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	int get_bus_count() const { return buses.size(); }

	AudioBusLayout();
};
