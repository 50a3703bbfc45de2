#include "servers/audio/audio_server.h"

#include "core/config/project_settings.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "servers/audio/audio_server_internal.h"

#include <cmath>

AudioServer *AudioServer::singleton = nullptr;

namespace {
// Full scale of the 21 bits a sample carries at the top of an int32.
constexpr float OUTPUT_SCALE = 1048575.0f;
constexpr float NO_SIGNAL_DB = -200.0f;

// NaN becomes silence and infinities clamp, so a broken gain or effect never
// reaches the float-to-integer conversion with a value it cannot take.
inline int32_t sample_to_output(float p_x) {
	if (std::isnan(p_x)) {
		return 0;
	}
	const float c = p_x < -1.0f ? -1.0f : (p_x > 1.0f ? 1.0f : p_x);
	return int32_t(c * OUTPUT_SCALE) * 2048;
}

uint64_t ticks_usec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}
} // namespace

AudioServer::AudioServer() {
	singleton = this;
}

AudioServer::~AudioServer() {
	// A sample playback and the stream playback standing for it hold each
	// other; unlink them so both can go.
	for (uint32_t i = 0; i < sample_playbacks.size(); i++) {
		const Ref<AudioStreamPlayback> source = sample_playbacks[i]->source_playback;
		sample_playbacks[i]->source_playback.unref();
		if (source.is_valid()) {
			source->set_sample_playback(Ref<AudioSamplePlayback>());
		}
	}
	sample_playbacks.clear();
	for (int i = 0; i < buses.size(); i++) {
		memdelete(buses[i]);
	}
	buses.clear();
	// Nodes still playing are ours to free; the mixer is gone by now.
	for (AudioStreamPlaybackListNode *node : playback_list) {
		playback_list.erase(node, &AudioServer::_free_playback_node);
	}
	playback_list.try_reclaim();
	for (AudioStreamPlaybackBusDetails *d : retired_bus_details) {
		retired_bus_details.erase(d, &AudioServer::_free_bus_details);
	}
	retired_bus_details.try_reclaim();
	for (AudioStreamPlaybackBusDetails *d : retired_bus_details_old) {
		retired_bus_details_old.erase(d, &AudioServer::_free_bus_details);
	}
	retired_bus_details_old.try_reclaim();
	for (SafeList<CallbackItem *> *list : { &update_callbacks, &mix_callbacks, &listener_changed_callbacks }) {
		for (CallbackItem *item : *list) {
			list->erase(item, &AudioServer::_free_callback);
		}
		list->try_reclaim();
	}
	singleton = nullptr;
}

// --- Lifecycle ---------------------------------------------------------------

void AudioServer::init() {
	channel_disable_threshold_db = GLOBAL_DEF_RST(PropertyInfo(Variant::FLOAT, "audio/buses/channel_disable_threshold_db", PROPERTY_HINT_RANGE, "-80,0,0.1,suffix:dB"), -60.0);
	const float disable_time = GLOBAL_DEF_RST(PropertyInfo(Variant::FLOAT, "audio/buses/channel_disable_time", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"), 2.0);
	channel_disable_frames = uint32_t(disable_time * get_mix_rate());
	buffer_size = 512;
	setup_channels_and_buffers();
	process_count = 0;
	set_bus_count(1);
	set_bus_name(0, "Master");
	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->start();
		AudioDriver::get_singleton()->sample_bus_set_count(1);
	}
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/video/video_delay_compensation_ms", PROPERTY_HINT_RANGE, "-1000,1000,1,suffix:ms"), 0);
}

void AudioServer::update() {
	for (int i = buses.size() - 1; i >= 0; i--) {
		if (buses[i]->bypass) {
			continue;
		}
		for (int j = 0; j < buses[i]->effects.size(); j++) {
			if (buses[i]->effects[j].enabled) {
				buses.write[i]->effects.write[j].prof_time = 0;
			}
		}
	}
	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->reset_process_time_usec();
	}
	process_time_usec.store(0);

	_call_list(update_callbacks);

	mix_callbacks.try_reclaim();
	update_callbacks.try_reclaim();
	listener_changed_callbacks.try_reclaim();
	playback_list.try_reclaim();

	for (AudioStreamPlaybackBusDetails *d : retired_bus_details_old) {
		retired_bus_details_old.erase(d, &AudioServer::_free_bus_details);
	}
	for (AudioStreamPlaybackBusDetails *d : retired_bus_details) {
		retired_bus_details_old.insert(d);
		retired_bus_details.erase(d);
	}
	retired_bus_details_old.try_reclaim();
	retired_bus_details.try_reclaim();
}

void AudioServer::finish() {
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		AudioDriverManager::get_driver(i)->finish();
	}
	for (int i = 0; i < buses.size(); i++) {
		memdelete(buses[i]);
	}
	buses.clear();
	bus_map.clear();
}


void AudioServer::lock() {
	AudioDriver *driver = AudioDriver::get_singleton();
	if (driver) {
		driver->lock();
	}
}

void AudioServer::unlock() {
	AudioDriver *driver = AudioDriver::get_singleton();
	if (driver) {
		driver->unlock();
	}
}

AudioServer::SpeakerMode AudioServer::get_speaker_mode() const {
	AUDIO_DRIVER_OR_RETURN(SPEAKER_MODE_STEREO);
	return SpeakerMode(driver->get_speaker_mode());
}

float AudioServer::get_mix_rate() const {
	AUDIO_DRIVER_OR_RETURN(44100.0f);
	return float(driver->get_mix_rate());
}

float AudioServer::get_input_mix_rate() const {
	AUDIO_DRIVER_OR_RETURN(44100.0f);
	return float(driver->get_input_mix_rate());
}

double AudioServer::get_output_latency() const {
	AUDIO_DRIVER_OR_RETURN(0.0);
	return driver->get_latency();
}

double AudioServer::get_time_to_next_mix() const {
	AUDIO_DRIVER_OR_RETURN(0.0);
	return driver->get_time_to_next_mix();
}

double AudioServer::get_time_since_last_mix() const {
	AUDIO_DRIVER_OR_RETURN(0.0);
	return driver->get_time_since_last_mix();
}

String AudioServer::get_driver_name() const {
	AUDIO_DRIVER_OR_RETURN(String());
	return driver->get_name();
}

void AudioServer::set_playback_speed_scale(float p_scale) {
	ERR_FAIL_COND(p_scale <= 0);
	playback_speed_scale = p_scale;
}

// --- Callbacks ---------------------------------------------------------------

void AudioServer::_free_callback(CallbackItem *p_item) {
	memdelete(p_item);
}

void AudioServer::_call_list(SafeList<CallbackItem *> &p_list) {
	for (CallbackItem *item : p_list) {
		item->callback(item->userdata);
	}
}

void AudioServer::_add_callback(SafeList<CallbackItem *> &p_list, AudioCallback p_callback, void *p_userdata) {
	CallbackItem *item = memnew(CallbackItem);
	item->callback = p_callback;
	item->userdata = p_userdata;
	p_list.insert(item);
}

void AudioServer::_remove_callback(SafeList<CallbackItem *> &p_list, AudioCallback p_callback, void *p_userdata) {
	for (CallbackItem *item : p_list) {
		if (item->callback == p_callback && item->userdata == p_userdata) {
			p_list.erase(item, &AudioServer::_free_callback);
		}
	}
}

void AudioServer::add_update_callback(AudioCallback p_callback, void *p_userdata) { _add_callback(update_callbacks, p_callback, p_userdata); }
void AudioServer::remove_update_callback(AudioCallback p_callback, void *p_userdata) { _remove_callback(update_callbacks, p_callback, p_userdata); }
void AudioServer::add_mix_callback(AudioCallback p_callback, void *p_userdata) { _add_callback(mix_callbacks, p_callback, p_userdata); }
void AudioServer::remove_mix_callback(AudioCallback p_callback, void *p_userdata) { _remove_callback(mix_callbacks, p_callback, p_userdata); }
void AudioServer::add_listener_changed_callback(AudioCallback p_callback, void *p_userdata) { _add_callback(listener_changed_callbacks, p_callback, p_userdata); }
void AudioServer::remove_listener_changed_callback(AudioCallback p_callback, void *p_userdata) { _remove_callback(listener_changed_callbacks, p_callback, p_userdata); }
void AudioServer::call_listener_changed_callbacks() { _call_list(listener_changed_callbacks); }

// --- Mixing ------------------------------------------------------------------

int AudioServer::get_channel_count() const {
	switch (get_speaker_mode()) {
		case SPEAKER_MODE_STEREO:
			return 1;
		case SPEAKER_SURROUND_31:
			return 2;
		case SPEAKER_SURROUND_51:
			return 3;
		case SPEAKER_SURROUND_71:
			return 4;
	}
	ERR_FAIL_V(1);
}

void AudioServer::setup_channels_and_buffers() {
	channel_count = get_channel_count();
	temp_buffers.resize(channel_count);
	playback_mix_buffer.resize(buffer_size + LOOKAHEAD_FRAMES);
	for (int i = 0; i < temp_buffers.size(); i++) {
		temp_buffers.write[i].resize(buffer_size);
	}
	for (int i = 0; i < buses.size(); i++) {
		buses[i]->channels.resize(channel_count);
		for (int j = 0; j < channel_count; j++) {
			buses.write[i]->channels.write[j].buffer.resize(buffer_size);
		}
		_update_bus_effects(i);
	}
}

void AudioServer::_driver_process(int p_frames, int32_t *p_buffer) {
	process_count++;
	const uint64_t start = ticks_usec();

	if (get_channel_count() != channel_count) {
		setup_channels_and_buffers();
	}
	ERR_FAIL_COND_MSG(buses.is_empty() && p_frames, "AudioServer bus count is less than 1.");

	int todo = p_frames;
	while (todo > 0) {
		if (frames_left_in_block == 0) {
			_mix_step();
		}
		const int n = MIN(frames_left_in_block, todo);
		const int from = buffer_size - frames_left_in_block;
		const int to_frame = p_frames - todo;
		const Bus *master = buses[0];
		const int cs = master->channels.size();
		for (int k = 0; k < cs; k++) {
			const Bus::Channel &ch = master->channels[k];
			if (debug_mute || !ch.active) {
				for (int j = 0; j < n; j++) {
					p_buffer[(to_frame + j) * cs * 2 + k * 2 + 0] = 0;
					p_buffer[(to_frame + j) * cs * 2 + k * 2 + 1] = 0;
				}
			} else {
				const AudioFrame *buf = ch.buffer.ptr();
				for (int j = 0; j < n; j++) {
					p_buffer[(to_frame + j) * cs * 2 + k * 2 + 0] = sample_to_output(buf[from + j].left);
					p_buffer[(to_frame + j) * cs * 2 + k * 2 + 1] = sample_to_output(buf[from + j].right);
				}
			}
		}
		frames_left_in_block -= n;
		todo -= n;
	}
	process_time_usec.fetch_add(ticks_usec() - start);
}

int AudioServer::find_bus_index_for_mix(const StringName &p_name) const {
	Bus *const *bus = bus_map.getptr(p_name);
	return bus ? (*bus)->cached_index : 0;
}

void AudioServer::_mix_step() {
	bool solo_mode = false;
	for (int i = 0; i < buses.size(); i++) {
		Bus *bus = buses[i];
		bus->cached_index = i;
		for (int k = 0; k < bus->channels.size(); k++) {
			bus->channels.write[k].used = false;
		}
		if (bus->solo) {
			solo_mode = true;
			bus->in_solo_chain = true;
			// Mark the path to Master; sends only go to lower indices.
			Bus *cur = bus;
			while (cur != buses[0]) {
				Bus *const *next = bus_map.getptr(cur->send);
				Bus *target = (next && (*next)->cached_index >= 0 && (*next)->cached_index < cur->cached_index) ? *next : buses[0];
				target->in_solo_chain = true;
				cur = target;
			}
		} else {
			bus->in_solo_chain = false;
		}
	}

	_call_list(mix_callbacks);

	AudioFrame *render = playback_mix_buffer.ptrw();
	for (AudioStreamPlaybackListNode *node : playback_list) {
		const PlaybackState state = node->state.load();
		if (state == STATE_PAUSED || node->playback->is_played_as_sample()) {
			continue;
		}
		const bool fading_out = state == STATE_FADING_TO_STOP || state == STATE_FADING_TO_PAUSE;

		for (int i = 0; i < LOOKAHEAD_FRAMES; i++) {
			render[i] = node->lookahead[i];
		}
		const int mixed = node->playback->mix(render + LOOKAHEAD_FRAMES, node->pitch_scale.load(), buffer_size);
		if (tag_used_streams && node->playback->is_playing()) {
			node->playback->tag_used_streams();
		}
		if (mixed == int(buffer_size)) {
			for (int i = 0; i < LOOKAHEAD_FRAMES; i++) {
				node->lookahead[i] = render[buffer_size + i];
			}
		} else {
			// The stream ended. Frames past what it wrote hold whatever the
			// previous playback left in the shared render buffer: silence them
			// before the tail fade reads them.
			if (mixed >= 0 && mixed < int(buffer_size)) {
				for (int i = LOOKAHEAD_FRAMES + mixed; i < int(buffer_size) + LOOKAHEAD_FRAMES; i++) {
					render[i] = AudioFrame();
				}
				float coeff = 1.0f;
				for (int i = mixed; i < int(buffer_size); i++) {
					coeff *= 0.94f;
					render[i] *= coeff;
				}
			}
			node->state.exchange(STATE_FINISHED);
		}

		AudioStreamPlaybackBusDetails *details_ptr = node->bus_details.load();
		if (!details_ptr) {
			ERR_PRINT("Parameter \"bus_details_ptr\" is null.");
			continue;
		}
		AudioStreamPlaybackBusDetails details = *details_ptr;
		const AudioStreamPlaybackBusDetails *prev = node->previous_bus_details;
		const float cutoff = node->attenuation_filter_cutoff_hz.load();
		const float highshelf = node->highshelf_gain.load();

		for (int i = 0; i < MAX_BUSES_PER_PLAYBACK; i++) {
			if (!details.bus_active[i]) {
				continue;
			}
			const int bus_idx = find_bus_index_for_mix(details.bus[i]);
			int prev_slot = -1;
			for (int j = 0; j < MAX_BUSES_PER_PLAYBACK; j++) {
				if (prev->bus_active[j] && prev->bus[j].hash() == details.bus[i].hash()) {
					prev_slot = j;
					break;
				}
			}
			for (int k = 0; k < channel_count; k++) {
				AudioFrame *out = thread_get_channel_mix_buffer(bus_idx, k);
				if (fading_out) {
					details.volume[i][k] = AudioFrame();
				}
				const AudioFrame vol_final = details.volume[i][k];
				const AudioFrame vol_start = prev_slot >= 0 ? prev->volume[prev_slot][k] : vol_final;
				_mix_step_for_channel(out, render, vol_start, vol_final, cutoff, highshelf, &node->filter_processors[k * 2], &node->filter_processors[k * 2 + 1]);
			}
		}

		for (int j = 0; j < MAX_BUSES_PER_PLAYBACK; j++) {
			if (!prev->bus_active[j]) {
				continue;
			}
			bool kept = false;
			for (int i = 0; i < MAX_BUSES_PER_PLAYBACK; i++) {
				if (details.bus[i] == prev->bus[j]) {
					kept = true;
					break;
				}
			}
			if (kept) {
				continue;
			}
			const int bus_idx = find_bus_index_for_mix(prev->bus[j]);
			for (int k = 0; k < channel_count; k++) {
				AudioFrame *out = thread_get_channel_mix_buffer(bus_idx, k);
				_mix_step_for_channel(out, render, prev->volume[j][k], AudioFrame(), cutoff, highshelf, &node->filter_processors[k * 2], &node->filter_processors[k * 2 + 1]);
			}
		}

		*node->previous_bus_details = details;

		switch (node->state.load()) {
			case STATE_FADING_TO_PAUSE:
				node->state.exchange(STATE_PAUSED);
				break;
			case STATE_FADING_TO_STOP:
			case STATE_FINISHED:
				_delete_stream_playback_list_node(node);
				break;
			default:
				break;
		}
	}

	for (int i = buses.size() - 1; i >= 0; i--) {
		Bus *bus = buses[i];
		for (int k = 0; k < bus->channels.size(); k++) {
			Bus::Channel &ch = bus->channels.write[k];
			if (ch.active && !ch.used) {
				AudioFrame *buf = ch.buffer.ptrw();
				for (uint32_t j = 0; j < buffer_size; j++) {
					buf[j] = AudioFrame();
				}
			}
		}

		if (!bus->bypass) {
			for (int j = 0; j < bus->effects.size(); j++) {
				if (!bus->effects[j].enabled) {
					continue;
				}
				const uint64_t effect_start = ticks_usec();
				auto runs = [&](int k) {
					const Bus::Channel &ch = bus->channels[k];
					return j < ch.effect_instances.size() && ch.effect_instances[j].is_valid() && (ch.active || ch.effect_instances[j]->process_silence());
				};
				for (int k = 0; k < bus->channels.size(); k++) {
					if (runs(k)) {
						bus->channels.write[k].effect_instances.write[j]->process(bus->channels[k].buffer.ptr(), temp_buffers.write[k].ptrw(), buffer_size);
					}
				}
				for (int k = 0; k < bus->channels.size(); k++) {
					if (runs(k)) {
						SWAP(bus->channels.write[k].buffer, temp_buffers.write[k]);
					}
				}
				bus->effects.write[j].prof_time += ticks_usec() - effect_start;
			}
		}

		Bus *send = nullptr;
		if (i > 0) {
			Bus *const *target = bus_map.getptr(bus->send);
			send = (target && (*target)->cached_index < bus->cached_index) ? *target : buses[0];
		}

		for (int k = 0; k < bus->channels.size(); k++) {
			Bus::Channel &ch = bus->channels.write[k];
			if (!ch.active) {
				ch.peak_volume = AudioFrame(NO_SIGNAL_DB, NO_SIGNAL_DB);
				continue;
			}
			float gain = std::exp(bus->volume_db * AUDIO_DB_TO_LINEAR);
			if (solo_mode) {
				if (!bus->in_solo_chain) {
					gain = 0.0f;
				}
			} else if (bus->mute) {
				gain = 0.0f;
			}
			AudioFrame *buf = ch.buffer.ptrw();
			AudioFrame peak;
			for (uint32_t j = 0; j < buffer_size; j++) {
				buf[j] *= gain;
				peak.left = MAX(peak.left, std::fabs(buf[j].left));
				peak.right = MAX(peak.right, std::fabs(buf[j].right));
			}
			ch.peak_volume = AudioFrame(std::log(peak.left + 1e-10f) * AUDIO_LINEAR_TO_DB, std::log(peak.right + 1e-10f) * AUDIO_LINEAR_TO_DB);

			if (!ch.used) {
				if (MAX(peak.left, peak.right) > std::exp(channel_disable_threshold_db * AUDIO_DB_TO_LINEAR)) {
					ch.last_audible_frame = mixed_frames;
				} else if (mixed_frames - ch.last_audible_frame > channel_disable_frames) {
					ch.active = false;
					continue;
				}
			}

			if (send) {
				AudioFrame *target_buf = thread_get_channel_mix_buffer(send->cached_index, k);
				if (target_buf) {
					for (uint32_t j = 0; j < buffer_size; j++) {
						target_buf[j] += buf[j];
					}
				}
			}
		}
	}

	mixed_frames += buffer_size;
	frames_left_in_block = buffer_size;
}

AudioFrame *AudioServer::thread_get_channel_mix_buffer(int p_bus, int p_buffer) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), nullptr);
	ERR_FAIL_INDEX_V(p_buffer, buses[p_bus]->channels.size(), nullptr);
	Bus::Channel &ch = buses.write[p_bus]->channels.write[p_buffer];
	AudioFrame *data = ch.buffer.ptrw();
	if (!ch.used) {
		ch.used = true;
		ch.active = true;
		ch.last_audible_frame = mixed_frames;
		for (uint32_t i = 0; i < buffer_size; i++) {
			data[i] = AudioFrame();
		}
	}
	return data;
}

void AudioServer::_mix_step_for_channel(AudioFrame *p_out_buf, AudioFrame *p_source_buf, AudioFrame p_vol_start, AudioFrame p_vol_final, float p_attenuation_filter_cutoff_hz, float p_highshelf_gain, AudioBiquadFilter::Processor *p_processor_l, AudioBiquadFilter::Processor *p_processor_r) {
	if (!p_out_buf) {
		return;
	}
	if (p_highshelf_gain == 0.0f) {
		for (uint32_t i = 0; i < buffer_size; i++) {
			const float t = float(i) / float(buffer_size);
			const float gl = t * p_vol_final.left + (1.0f - t) * p_vol_start.left;
			const float gr = t * p_vol_final.right + (1.0f - t) * p_vol_start.right;
			p_out_buf[i].left += gl * p_source_buf[i].left;
			p_out_buf[i].right += gr * p_source_buf[i].right;
		}
		return;
	}

	AudioBiquadFilter filter;
	filter.set_mode(AudioBiquadFilter::MODE_HIGHSHELF);
	filter.set_sampling_rate(get_mix_rate());
	filter.set_cutoff(p_attenuation_filter_cutoff_hz);
	filter.set_resonance(1.0f);
	filter.set_stages(1);
	filter.set_gain(p_highshelf_gain);

	ERR_FAIL_NULL(p_processor_l);
	ERR_FAIL_NULL(p_processor_r);
	const bool clear_history = p_vol_start == AudioFrame();
	p_processor_l->attach(&filter, clear_history);
	p_processor_r->attach(&filter, clear_history);
	p_processor_l->pull_coefficients(buffer_size);
	p_processor_r->pull_coefficients(buffer_size);

	for (uint32_t i = 0; i < buffer_size; i++) {
		const float t = float(i) / float(buffer_size);
		const float gl = t * p_vol_final.left + (1.0f - t) * p_vol_start.left;
		const float gr = t * p_vol_final.right + (1.0f - t) * p_vol_start.right;
		p_out_buf[i].left += p_processor_l->process_one(gl * p_source_buf[i].left, true);
		p_out_buf[i].right += p_processor_r->process_one(gr * p_source_buf[i].right, true);
	}
}

float AudioServer::get_bus_peak_volume_left_db(int p_bus, int p_channel) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), 0);
	return buses[p_bus]->channels[p_channel].peak_volume.left;
}

float AudioServer::get_bus_peak_volume_right_db(int p_bus, int p_channel) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), 0);
	return buses[p_bus]->channels[p_channel].peak_volume.right;
}

bool AudioServer::is_bus_channel_active(int p_bus, int p_channel) const {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
	ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), false);
	return buses[p_bus]->channels[p_channel].active;
}

bool AudioServer::has_bus_channel(int p_bus, int p_channel) const {
	return p_bus >= 0 && p_bus < buses.size() && p_channel >= 0 && p_channel < buses[p_bus]->channels.size();
}
