// Buses, effect chains, the stream playback registry and capture reads of
// AudioServer. Main thread; bus edits take the driver lock.
#include "servers/audio/audio_server.h"

#include "core/config/project_settings.h"
#include "core/math/vector2.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "servers/audio/effects/audio_effect_compressor.h"

#include <cmath>

namespace {
// The wanted name if free, else "name 2", "name 3", ... among p_count buses.
template <typename Buses>
String unique_bus_name(const Buses &p_buses, int p_count, const String &p_wanted) {
	String name = p_wanted;
	int attempt = 1;
	while (true) {
		bool taken = false;
		for (int i = 0; i < p_count; i++) {
			if (String(p_buses[i]->name) == name) {
				taken = true;
				break;
			}
		}
		if (!taken) {
			return name;
		}
		attempt++;
		name = p_wanted + " " + itos(attempt);
	}
}
} // namespace

void AudioServer::_update_bus_effects(int p_bus) {
	Bus *bus = buses[p_bus];
	for (int i = 0; i < bus->channels.size(); i++) {
		Bus::Channel &ch = bus->channels.write[i];
		ch.effect_instances.resize(bus->effects.size());
		for (int j = 0; j < bus->effects.size(); j++) {
			Ref<AudioEffectInstance> ins = bus->effects[j].effect->instantiate();
			// The compressor keys its sidechain on the matching channel pair.
			AudioEffectCompressorInstance *compressor = Object::cast_to<AudioEffectCompressorInstance>(ins.ptr());
			if (compressor) {
				compressor->set_current_channel(i);
			}
			ch.effect_instances.write[j] = ins;
		}
	}
}

AudioServer::Bus *AudioServer::_make_bus(const String &p_name) const {
	Bus *bus = memnew(Bus);
	bus->name = p_name;
	bus->cached_index = 0;
	bus->channels.resize(channel_count);
	for (int k = 0; k < channel_count; k++) {
		bus->channels.write[k].buffer.resize(buffer_size);
	}
	return bus;
}

void AudioServer::set_bus_count(int p_count) {
	ERR_FAIL_COND(p_count < 1);
	ERR_FAIL_INDEX(p_count, 256);
	lock();
	const int old = buses.size();
	for (int i = p_count; i < old; i++) {
		bus_map.erase(buses[i]->name);
		memdelete(buses[i]);
	}
	buses.resize(p_count);
	for (int i = old; i < p_count; i++) {
		Bus *bus = _make_bus(unique_bus_name(buses, i, "New Bus"));
		if (i > 0) {
			bus->send = "Master";
		}
		buses.write[i] = bus;
		bus_map[bus->name] = bus;
	}
	unlock();
	_driver_sample_bus(&AudioDriver::sample_bus_set_count, p_count);
	emit_signal("bus_layout_changed");
}

void AudioServer::add_bus(int p_at_pos) {
	if (p_at_pos >= buses.size()) {
		p_at_pos = -1;
	} else if (p_at_pos == 0) {
		p_at_pos = buses.size() > 1 ? 1 : -1;
	}
	// Refused before anything is created or named, so no map entry can outlive
	// a failed insertion.
	ERR_FAIL_COND(p_at_pos < -1);
	Bus *bus = _make_bus(unique_bus_name(buses, buses.size(), "New Bus"));
	lock();
	bus_map[bus->name] = bus;
	if (p_at_pos == -1) {
		buses.push_back(bus);
	} else {
		buses.insert(p_at_pos, bus);
	}
	unlock();
	_driver_sample_bus(&AudioDriver::sample_bus_add, p_at_pos);
	emit_signal("bus_layout_changed");
}

void AudioServer::remove_bus(int p_index) {
	ERR_FAIL_INDEX(p_index, buses.size());
	ERR_FAIL_COND(p_index == 0);
	lock();
	bus_map.erase(buses[p_index]->name);
	memdelete(buses[p_index]);
	buses.remove_at(p_index);
	unlock();
	_driver_sample_bus(&AudioDriver::sample_bus_remove, p_index);
	emit_signal("bus_layout_changed");
}

void AudioServer::move_bus(int p_bus, int p_to_pos) {
	ERR_FAIL_COND(p_bus < 1 || p_bus >= buses.size());
	ERR_FAIL_COND(p_to_pos != -1 && (p_to_pos < 1 || p_to_pos > buses.size()));
	if (p_bus == p_to_pos) {
		return;
	}
	lock();
	Bus *bus = buses[p_bus];
	buses.remove_at(p_bus);
	if (p_to_pos == -1) {
		buses.push_back(bus);
	} else if (p_to_pos < p_bus) {
		buses.insert(p_to_pos, bus);
	} else {
		buses.insert(p_to_pos - 1, bus);
	}
	unlock();
	_driver_sample_bus(&AudioDriver::sample_bus_move, p_bus, p_to_pos);
	emit_signal("bus_layout_changed");
}

int AudioServer::get_bus_channels(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	return buses[p_bus]->channels.size();
}

void AudioServer::set_bus_volume_linear(int p_bus, float p_volume_linear) {
	set_bus_volume_db(p_bus, std::log(p_volume_linear) * AUDIO_LINEAR_TO_DB);
}

void AudioServer::set_bus_name(int p_bus, const String &p_name) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	if (p_bus == 0 && p_name != "Master") {
		return;
	}
	lock();
	Bus *bus = buses[p_bus];
	if (String(bus->name) == p_name) {
		unlock();
		return;
	}
	const String name = unique_bus_name(buses, buses.size(), p_name);
	const StringName old_name = bus->name;
	bus_map.erase(old_name);
	bus->name = name;
	bus_map[bus->name] = bus;
	unlock();
	emit_signal("bus_renamed", p_bus, old_name, StringName(name));
}

String AudioServer::get_bus_name(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), String());
	return buses[p_bus]->name;
}

int AudioServer::get_bus_index(const StringName &p_bus_name) const {
	for (int i = 0; i < buses.size(); i++) {
		if (buses[i]->name == p_bus_name) {
			return i;
		}
	}
	return -1;
}

void AudioServer::set_bus_volume_db(int p_bus, float p_volume_db) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->volume_db = p_volume_db;
	_driver_sample_bus(&AudioDriver::sample_bus_set_volume_db, p_bus, p_volume_db);
}

float AudioServer::get_bus_volume_db(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	return buses[p_bus]->volume_db;
}

void AudioServer::set_bus_send(int p_bus, const StringName &p_send) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	lock();
	buses[p_bus]->send = p_send;
	unlock();
	_driver_sample_bus(&AudioDriver::sample_bus_set_send, p_bus, p_send);
}

StringName AudioServer::get_bus_send(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), StringName());
	return buses[p_bus]->send;
}

void AudioServer::set_bus_solo(int p_bus, bool p_enable) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->solo = p_enable;
	_driver_sample_bus(&AudioDriver::sample_bus_set_solo, p_bus, p_enable);
}

bool AudioServer::is_bus_solo(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	return buses[p_bus]->solo;
}

void AudioServer::set_bus_mute(int p_bus, bool p_enable) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->mute = p_enable;
	_driver_sample_bus(&AudioDriver::sample_bus_set_mute, p_bus, p_enable);
}

bool AudioServer::is_bus_mute(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	return buses[p_bus]->mute;
}

void AudioServer::set_bus_bypass_effects(int p_bus, bool p_enable) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	buses[p_bus]->bypass = p_enable;
}

bool AudioServer::is_bus_bypassing_effects(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	return buses[p_bus]->bypass;
}

void AudioServer::add_bus_effect(int p_bus, const Ref<AudioEffect> &p_effect, int p_at_pos) {
	ERR_FAIL_COND(p_effect.is_null());
	ERR_FAIL_INDEX(p_bus, buses.size());
	lock();
	Bus::Effect fx;
	fx.effect = p_effect;
	Bus *bus = buses[p_bus];
	if (p_at_pos >= 0 && p_at_pos < bus->effects.size()) {
		bus->effects.insert(p_at_pos, fx);
	} else {
		bus->effects.push_back(fx);
	}
	_update_bus_effects(p_bus);
	unlock();
}

void AudioServer::remove_bus_effect(int p_bus, int p_effect) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	lock();
	buses[p_bus]->effects.remove_at(p_effect);
	_update_bus_effects(p_bus);
	unlock();
}

int AudioServer::get_bus_effect_count(int p_bus) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	return buses[p_bus]->effects.size();
}

void AudioServer::set_bus_effect_enabled(int p_bus, int p_effect, bool p_enabled) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	ERR_FAIL_INDEX(p_effect, buses[p_bus]->effects.size());
	buses[p_bus]->effects.write[p_effect].enabled = p_enabled;
}

bool AudioServer::is_bus_effect_enabled(int p_bus, int p_effect) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), false);
	return buses[p_bus]->effects[p_effect].enabled;
}

Ref<AudioEffect> AudioServer::get_bus_effect(int p_bus, int p_effect) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), Ref<AudioEffect>());
	ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), Ref<AudioEffect>());
	return buses[p_bus]->effects[p_effect].effect;
}

Ref<AudioEffectInstance> AudioServer::get_bus_effect_instance(int p_bus, int p_effect, int p_channel) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), Ref<AudioEffectInstance>());
	ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), Ref<AudioEffectInstance>());
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), Ref<AudioEffectInstance>());
	return buses[p_bus]->channels[p_channel].effect_instances[p_effect];
}

void AudioServer::swap_bus_effects(int p_bus, int p_effect, int p_by_effect) {
	ERR_FAIL_INDEX(p_bus, buses.size());
	ERR_FAIL_INDEX(p_effect, buses[p_bus]->effects.size());
	ERR_FAIL_INDEX(p_by_effect, buses[p_bus]->effects.size());
	lock();
	SWAP(buses[p_bus]->effects.write[p_effect], buses[p_bus]->effects.write[p_by_effect]);
	_update_bus_effects(p_bus);
	unlock();
}

void AudioServer::set_bus_layout(const Ref<AudioBusLayout> &p_bus_layout) {
	ERR_FAIL_COND(p_bus_layout.is_null() || p_bus_layout->buses.is_empty());
	lock();
	for (int i = 0; i < buses.size(); i++) {
		memdelete(buses[i]);
	}
	buses.resize(p_bus_layout->buses.size());
	bus_map.clear();
	_driver_sample_bus(&AudioDriver::sample_bus_set_count, int(p_bus_layout->buses.size()));
	for (int i = 0; i < p_bus_layout->buses.size(); i++) {
		const AudioBusLayout::LayoutBus &src = p_bus_layout->buses[i];
		Bus *bus = _make_bus(i == 0 ? String("Master") : String(src.name));
		if (i > 0) {
			bus->send = src.send;
			_driver_sample_bus(&AudioDriver::sample_bus_set_send, i, bus->send);
		}
		bus->solo = src.solo;
		bus->mute = src.mute;
		bus->bypass = src.bypass;
		bus->volume_db = src.volume_db;
		_driver_sample_bus(&AudioDriver::sample_bus_set_solo, i, bus->solo);
		_driver_sample_bus(&AudioDriver::sample_bus_set_mute, i, bus->mute);
		_driver_sample_bus(&AudioDriver::sample_bus_set_volume_db, i, bus->volume_db);
		for (int j = 0; j < src.effects.size(); j++) {
			if (src.effects[j].effect.is_valid()) {
				Bus::Effect fx;
				fx.effect = src.effects[j].effect;
				fx.enabled = src.effects[j].enabled;
				bus->effects.push_back(fx);
			}
		}
		bus_map[bus->name] = bus;
		buses.write[i] = bus;
		_update_bus_effects(i);
	}
	unlock();
}

Ref<AudioBusLayout> AudioServer::generate_bus_layout() const {
	Ref<AudioBusLayout> layout;
	layout.instantiate();
	layout->buses.resize(buses.size());
	for (int i = 0; i < buses.size(); i++) {
		AudioBusLayout::LayoutBus &dst = layout->buses.write[i];
		const Bus *bus = buses[i];
		dst.name = bus->name;
		dst.send = bus->send;
		dst.mute = bus->mute;
		dst.solo = bus->solo;
		dst.bypass = bus->bypass;
		dst.volume_db = bus->volume_db;
		for (int j = 0; j < bus->effects.size(); j++) {
			AudioBusLayout::LayoutEffect fx;
			fx.effect = bus->effects[j].effect;
			fx.enabled = bus->effects[j].enabled;
			dst.effects.push_back(fx);
		}
	}
	return layout;
}

void AudioServer::apply_default_bus_layout() {
	const String path = GLOBAL_GET("audio/buses/default_bus_layout");
	if (ResourceLoader::exists(path)) {
		Ref<AudioBusLayout> layout = ResourceLoader::load(path);
		if (layout.is_valid()) {
			set_bus_layout(layout);
		}
	}
}

// --- Stream playbacks --------------------------------------------------------

void AudioServer::_free_bus_details(AudioStreamPlaybackBusDetails *p_details) {
	memdelete(p_details);
}

void AudioServer::_free_playback_node(AudioStreamPlaybackListNode *p_node) {
	if (p_node->previous_bus_details) {
		memdelete(p_node->previous_bus_details);
	}
	AudioStreamPlaybackBusDetails *details = p_node->bus_details.load();
	if (details) {
		memdelete(details);
	}
	memdelete(p_node);
}

namespace {
// Null, with the report, when a gain vector does not hold four pairs.
AudioServer::AudioStreamPlaybackBusDetails *make_bus_details(const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes) {
	AudioServer::AudioStreamPlaybackBusDetails *details = memnew(AudioServer::AudioStreamPlaybackBusDetails);
	int idx = 0;
	for (const KeyValuePair<StringName, Vector<AudioFrame>> &kv : p_bus_volumes) {
		if (kv.value.size() != AudioServer::MAX_CHANNELS_PER_BUS) {
			memdelete(details);
			ERR_FAIL_V(nullptr);
		}
		details->bus_active[idx] = true;
		details->bus[idx] = kv.key;
		for (int k = 0; k < AudioServer::MAX_CHANNELS_PER_BUS; k++) {
			details->volume[idx][k] = kv.value[k];
		}
		idx++;
	}
	return details;
}
} // namespace

void AudioServer::start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, float p_start_time, float p_pitch_scale, float p_highshelf_gain, float p_attenuation_cutoff_hz) {
	ERR_FAIL_COND(p_playback.is_null());
	ERR_FAIL_COND(p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK);

	AudioStreamPlaybackListNode *node = memnew(AudioStreamPlaybackListNode);
	node->playback = p_playback;
	node->playback->start(p_start_time);

	AudioStreamPlaybackBusDetails *details = make_bus_details(p_bus_volumes);
	if (!details) {
		memdelete(node);
		return;
	}
	node->bus_details.store(details);
	node->previous_bus_details = memnew(AudioStreamPlaybackBusDetails);
	node->pitch_scale.store(p_pitch_scale);
	node->highshelf_gain.store(p_highshelf_gain);
	node->attenuation_filter_cutoff_hz.store(p_attenuation_cutoff_hz);
	node->state.store(STATE_PLAYING);
	playback_list.insert(node);
}

void AudioServer::start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, const Vector<AudioFrame> &p_volume_db_vector, float p_start_time, float p_pitch_scale) {
	ERR_FAIL_COND(p_playback.is_null());
	HashMap<StringName, Vector<AudioFrame>> map;
	map[p_bus] = p_volume_db_vector;
	start_playback_stream(p_playback, map, p_start_time, p_pitch_scale);
}

AudioServer::AudioStreamPlaybackListNode *AudioServer::find_playback_node(const Ref<AudioStreamPlayback> &p_playback) {
	for (AudioStreamPlaybackListNode *node : playback_list) {
		if (node->playback == p_playback) {
			return node;
		}
	}
	return nullptr;
}

void AudioServer::_delete_stream_playback_list_node(AudioStreamPlaybackListNode *p_node) {
	playback_list.erase(p_node, &AudioServer::_free_playback_node);
}

void AudioServer::stop_playback_stream(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND(p_playback.is_null());
	// A playing stream is faded out and removed by the mixer; stopping it here
	// would race the block in progress.
	if (!p_playback->is_playing()) {
		p_playback->stop();
	}
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	if (!node) {
		return;
	}
	PlaybackState state = node->state.load();
	while (state != STATE_FINISHED && !node->state.compare_exchange_weak(state, STATE_FADING_TO_STOP)) {
	}
}

void AudioServer::_set_playback_bus_details(AudioStreamPlaybackListNode *p_node, AudioStreamPlaybackBusDetails *p_details) {
	AudioStreamPlaybackBusDetails *old = p_node->bus_details.exchange(p_details);
	if (old) {
		retired_bus_details.insert(old);
	}
}

void AudioServer::set_playback_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes) {
	ERR_FAIL_COND(p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK);
	ERR_FAIL_COND(p_playback.is_null());
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	if (!node) {
		return;
	}
	AudioStreamPlaybackBusDetails *details = make_bus_details(p_bus_volumes);
	if (details) {
		_set_playback_bus_details(node, details);
	}
}

void AudioServer::set_playback_bus_exclusive(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, const Vector<AudioFrame> &p_volumes) {
	ERR_FAIL_COND(p_volumes.size() != MAX_CHANNELS_PER_BUS);
	HashMap<StringName, Vector<AudioFrame>> map;
	map[p_bus] = p_volumes;
	set_playback_bus_volumes_linear(p_playback, map);
}

void AudioServer::set_playback_all_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const Vector<AudioFrame> &p_volumes) {
	ERR_FAIL_COND(p_playback.is_null());
	ERR_FAIL_COND(p_volumes.size() != MAX_CHANNELS_PER_BUS);
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	if (!node) {
		return;
	}
	HashMap<StringName, Vector<AudioFrame>> map;
	const AudioStreamPlaybackBusDetails *current = node->bus_details.load();
	for (int i = 0; i < MAX_BUSES_PER_PLAYBACK; i++) {
		if (current->bus_active[i]) {
			map[current->bus[i]] = p_volumes;
		}
	}
	set_playback_bus_volumes_linear(p_playback, map);
}

void AudioServer::set_playback_pitch_scale(const Ref<AudioStreamPlayback> &p_playback, float p_pitch_scale) {
	ERR_FAIL_COND(p_playback.is_null());
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	if (node) {
		node->pitch_scale.store(p_pitch_scale);
	}
}

void AudioServer::set_playback_paused(const Ref<AudioStreamPlayback> &p_playback, bool p_paused) {
	ERR_FAIL_COND(p_playback.is_null());
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	if (!node) {
		return;
	}
	PlaybackState state = node->state.load();
	while (true) {
		PlaybackState next;
		if (p_paused) {
			if (state == STATE_PAUSED || state == STATE_FADING_TO_PAUSE) {
				return;
			}
			next = STATE_FADING_TO_PAUSE;
		} else {
			if (state == STATE_PLAYING) {
				return;
			}
			next = STATE_PLAYING;
		}
		if (node->state.compare_exchange_weak(state, next)) {
			return;
		}
	}
}

void AudioServer::set_playback_highshelf_params(const Ref<AudioStreamPlayback> &p_playback, float p_gain, float p_attenuation_cutoff_hz) {
	ERR_FAIL_COND(p_playback.is_null());
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	if (node) {
		node->highshelf_gain.store(p_gain);
		node->attenuation_filter_cutoff_hz.store(p_attenuation_cutoff_hz);
	}
}

bool AudioServer::is_playback_active(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), false);
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	return node && node->state.load() == STATE_PLAYING;
}

bool AudioServer::is_playback_paused(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), false);
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	if (!node) {
		return false;
	}
	const PlaybackState state = node->state.load();
	return state == STATE_PAUSED || state == STATE_FADING_TO_PAUSE;
}

float AudioServer::get_playback_position(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), 0);
	AudioStreamPlaybackListNode *node = find_playback_node(p_playback);
	return node ? float(node->playback->get_playback_position()) : 0.0f;
}

// --- Capture -----------------------------------------------------------------

Error AudioServer::set_input_device_active(bool p_active) {
	if (p_active == input_device_active) {
		return OK;
	}
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, FAILED);
	if (!p_active) {
		input_device_active = false;
		return driver->input_stop();
	}
	if (!bool(GLOBAL_GET("audio/driver/enable_input"))) {
		WARN_PRINT("You must enable the project setting \"audio/driver/enable_input\" to use audio capture.");
		return FAILED;
	}
	input_device_active = true;
	input_read_position = 0;
	return driver->input_start();
}

int AudioServer::get_input_frames_available() {
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, 0);
	lock();
	uint32_t position = driver->get_input_position();
	if (position < input_read_position) {
		position += driver->get_input_buffer().size();
	}
	unlock();
	return int((position - input_read_position) / 2);
}

int AudioServer::get_input_buffer_length_frames() {
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, 0);
	lock();
	const int len = driver->get_input_buffer().size() / 2;
	unlock();
	return len;
}

PackedVector2Array AudioServer::get_input_frames(int p_frames) {
	PackedVector2Array ret;
	AudioDriver *driver = AudioDriver::get_singleton();
	ERR_FAIL_NULL_V(driver, ret);
	lock();
	const Vector<int32_t> buf = driver->get_input_buffer();
	uint32_t position = driver->get_input_position();
	if (position < input_read_position) {
		position += buf.size();
	}
	if (p_frames >= 0 && input_read_position + 2 * uint32_t(p_frames) <= position) {
		ret.resize(p_frames);
		for (int i = 0; i < p_frames; i++) {
			float side[2];
			for (float &s : side) {
				s = float(buf[input_read_position] >> 16) / 32768.0f;
				input_read_position++;
				if (int(input_read_position) >= buf.size()) {
					input_read_position = 0;
				}
			}
			ret.write[i] = Vector2(side[0], side[1]);
		}
	}
	unlock();
	return ret;
}
