#include "servers/audio/audio_bus_layout.h"

AudioBusLayout::AudioBusLayout() {
	buses.resize(1);
	buses.write[0].name = "Master";
}

bool AudioBusLayout::_set(const StringName &p_name, const Variant &p_value) {
	const String s = p_name;
	if (!s.begins_with("bus/")) {
		return false;
	}
	const int64_t index = s.get_slice("/", 1).to_int();
	// Growing by more than one entry would let a single key allocate without
	// bound.
	if (index < 0 || index > buses.size()) {
		return false;
	}
	if (index == buses.size()) {
		buses.push_back(LayoutBus());
	}
	LayoutBus &bus = buses.write[index];
	const String what = s.get_slice("/", 2);
	if (what == "name") {
		bus.name = p_value;
	} else if (what == "solo") {
		bus.solo = p_value;
	} else if (what == "mute") {
		bus.mute = p_value;
	} else if (what == "bypass_fx") {
		bus.bypass = p_value;
	} else if (what == "volume_db") {
		bus.volume_db = p_value;
	} else if (what == "send") {
		bus.send = p_value;
	} else if (what == "effect") {
		const int64_t which = s.get_slice("/", 3).to_int();
		if (which < 0 || which > bus.effects.size()) {
			return false;
		}
		if (which == bus.effects.size()) {
			bus.effects.push_back(LayoutEffect());
		}
		LayoutEffect &fx = bus.effects.write[which];
		const String fxwhat = s.get_slice("/", 4);
		if (fxwhat == "effect") {
			fx.effect = Ref<AudioEffect>(Object::cast_to<AudioEffect>(p_value.operator Object *()));
		} else if (fxwhat == "enabled") {
			fx.enabled = p_value;
		} else {
			return false;
		}
	} else {
		return false;
	}
	return true;
}

bool AudioBusLayout::_get(const StringName &p_name, Variant &r_ret) const {
	const String s = p_name;
	if (!s.begins_with("bus/")) {
		return false;
	}
	const int64_t index = s.get_slice("/", 1).to_int();
	if (index < 0 || index >= buses.size()) {
		return false;
	}
	const LayoutBus &bus = buses[index];
	const String what = s.get_slice("/", 2);
	if (what == "name") {
		r_ret = bus.name;
	} else if (what == "solo") {
		r_ret = bus.solo;
	} else if (what == "mute") {
		r_ret = bus.mute;
	} else if (what == "bypass_fx") {
		r_ret = bus.bypass;
	} else if (what == "volume_db") {
		r_ret = bus.volume_db;
	} else if (what == "send") {
		r_ret = bus.send;
	} else if (what == "effect") {
		const int64_t which = s.get_slice("/", 3).to_int();
		if (which < 0 || which >= bus.effects.size()) {
			return false;
		}
		const LayoutEffect &fx = bus.effects[which];
		const String fxwhat = s.get_slice("/", 4);
		if (fxwhat == "effect") {
			r_ret = Variant(fx.effect.ptr());
		} else if (fxwhat == "enabled") {
			r_ret = fx.enabled;
		} else {
			return false;
		}
	} else {
		return false;
	}
	return true;
}

void AudioBusLayout::_get_property_list(List<PropertyInfo> *p_list) const {
	const uint32_t usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
	for (int i = 0; i < buses.size(); i++) {
		const String prefix = "bus/" + itos(i) + "/";
		p_list->push_back(PropertyInfo(Variant::STRING, prefix + "name", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "solo", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "mute", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "bypass_fx", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::FLOAT, prefix + "volume_db", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::STRING, prefix + "send", PROPERTY_HINT_NONE, "", usage));
		for (int j = 0; j < buses[i].effects.size(); j++) {
			const String fx = prefix + "effect/" + itos(j) + "/";
			p_list->push_back(PropertyInfo(Variant::OBJECT, fx + "effect", PROPERTY_HINT_NONE, "", usage));
			p_list->push_back(PropertyInfo(Variant::BOOL, fx + "enabled", PROPERTY_HINT_NONE, "", usage));
		}
	}
}
