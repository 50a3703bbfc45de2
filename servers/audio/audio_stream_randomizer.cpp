#include "servers/audio/audio_stream_randomizer.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

// --- Playback ------------------------------------------------------------------

void AudioStreamPlaybackRandomizer::start(double p_from_pos) {
	current_playback = prepared_playback;
	const float r = randomizer->random_pitch;
	const float lo = std::log(1.0f / r);
	const float hi = std::log(r);
	applied_pitch_scale = std::exp(float(Math::rand()) * 0x1p-32f * (hi - lo) + lo);
	const float v = randomizer->random_volume_offset_db;
	applied_volume = std::exp((float(Math::rand()) * 0x1p-32f * (v + v) - v) * AUDIO_DB_TO_LINEAR);
	if (current_playback.is_valid()) {
		current_playback->start(p_from_pos);
	}
}

void AudioStreamPlaybackRandomizer::stop() {
	if (current_playback.is_valid()) {
		current_playback->stop();
	}
}

bool AudioStreamPlaybackRandomizer::is_playing() const {
	return current_playback.is_valid() && current_playback->is_playing();
}

int AudioStreamPlaybackRandomizer::get_loop_count() const {
	return current_playback.is_valid() ? current_playback->get_loop_count() : 0;
}

double AudioStreamPlaybackRandomizer::get_playback_position() const {
	return current_playback.is_valid() ? current_playback->get_playback_position() : 0.0;
}

void AudioStreamPlaybackRandomizer::seek(double p_time) {
	if (current_playback.is_valid()) {
		current_playback->seek(p_time);
	}
}

int AudioStreamPlaybackRandomizer::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	if (current_playback.is_null()) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		return p_frames;
	}
	const int mixed = current_playback->mix(p_buffer, p_rate_scale * applied_pitch_scale, p_frames);
	for (int i = 0; i < mixed; i++) {
		p_buffer[i].left *= applied_volume;
		p_buffer[i].right *= applied_volume;
	}
	return mixed;
}

void AudioStreamPlaybackRandomizer::tag_used_streams() {
	if (current_playback.is_valid()) {
		current_playback->tag_used_streams();
	}
	randomizer->tag_used(0);
}

AudioStreamPlaybackRandomizer::~AudioStreamPlaybackRandomizer() {
	current_playback.unref();
	prepared_playback.unref();
	randomizer.unref();
}

// --- Pool ------------------------------------------------------------------------

IndexedPropertyHelper AudioStreamRandomizer::base_property_helper;

AudioStreamRandomizer::AudioStreamRandomizer() {
	// The class-wide entry properties are filled by the first stream made
	// (and again after engine shutdown has cleared them).
	if (!base_property_helper.has_item_properties()) {
		base_property_helper.set_prefix("stream_");
		base_property_helper.set_count_getter(&AudioStreamRandomizer::get_streams_count);
		base_property_helper.add_item_property(PropertyInfo(Variant::OBJECT, "stream", PROPERTY_HINT_RESOURCE_TYPE, "AudioStream"), Variant(static_cast<Object *>(nullptr)), &AudioStreamRandomizer::set_stream, &AudioStreamRandomizer::get_stream);
		base_property_helper.add_item_property(PropertyInfo(Variant::FLOAT, "weight", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater"), 1.0, &AudioStreamRandomizer::set_stream_probability_weight, &AudioStreamRandomizer::get_stream_probability_weight);
		IndexedPropertyHelper::add_base_helper(&base_property_helper);
	}
	property_helper.copy_for_instance(base_property_helper, this);
}

void AudioStreamRandomizer::add_stream(int p_index, const Ref<AudioStream> &p_stream, float p_weight) {
	if (p_index < 0) {
		p_index = audio_stream_pool.size();
	}
	ERR_FAIL_COND(p_index > audio_stream_pool.size());
	audio_stream_pool.insert(p_index, PoolEntry { p_stream, p_weight });
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::move_stream(int p_index_from, int p_index_to) {
	ERR_FAIL_INDEX(p_index_from, audio_stream_pool.size());
	ERR_FAIL_COND(p_index_to < 0);
	ERR_FAIL_COND(p_index_to > audio_stream_pool.size());
	audio_stream_pool.insert(p_index_to, audio_stream_pool[p_index_from]);
	audio_stream_pool.remove_at(p_index_to < p_index_from ? p_index_from + 1 : p_index_from);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::remove_stream(int p_index) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.remove_at(p_index);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::set_stream(int p_index, const Ref<AudioStream> &p_stream) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.write[p_index].stream = p_stream;
	emit_changed();
}

Ref<AudioStream> AudioStreamRandomizer::get_stream(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, audio_stream_pool.size(), Ref<AudioStream>());
	return audio_stream_pool[p_index].stream;
}

void AudioStreamRandomizer::set_stream_probability_weight(int p_index, float p_weight) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.write[p_index].weight = p_weight;
	emit_changed();
}

float AudioStreamRandomizer::get_stream_probability_weight(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, audio_stream_pool.size(), 0);
	return audio_stream_pool[p_index].weight;
}

void AudioStreamRandomizer::set_streams_count(int p_count) {
	audio_stream_pool.resize(p_count);
}

void AudioStreamRandomizer::set_random_pitch(float p_scale) {
	random_pitch = p_scale <= 1.0f ? 1.0f : p_scale;
}

void AudioStreamRandomizer::set_random_pitch_semitones(float p_semitones) {
	random_pitch = float(std::pow(2.0, double(p_semitones * (1.0f / 12.0f))));
}

float AudioStreamRandomizer::get_random_pitch_semitones() const {
	return 12.0f * std::log2(MAX(1.0f, random_pitch));
}

void AudioStreamRandomizer::set_random_volume_offset_db(float p_db) {
	random_volume_offset_db = p_db < 0.0f ? 0.0f : p_db;
}

double AudioStreamRandomizer::get_length() const {
	return last_chosen_stream.is_valid() ? last_chosen_stream->get_length() : 0.0;
}

bool AudioStreamRandomizer::is_monophonic() const {
	for (int i = 0; i < audio_stream_pool.size(); i++) {
		const PoolEntry &entry = audio_stream_pool[i];
		if (entry.stream.is_valid() && entry.stream->is_monophonic()) {
			return true;
		}
	}
	return false;
}

// --- Choosing ---------------------------------------------------------------------

Ref<AudioStreamPlaybackRandomizer> AudioStreamRandomizer::_new_playback() {
	Ref<AudioStreamPlaybackRandomizer> playback;
	playback.instantiate();
	playback->randomizer = Ref<AudioStreamRandomizer>(this);
	return playback;
}

bool AudioStreamRandomizer::_choose_weighted(const Ref<AudioStreamPlaybackRandomizer> &p_playback, const AudioStream *p_exclude) {
	LocalVector<const PoolEntry *> candidates;
	double total = 0.0;
	for (int i = 0; i < audio_stream_pool.size(); i++) {
		const PoolEntry &entry = audio_stream_pool[i];
		if (entry.stream.is_valid() && entry.weight > 0 && entry.stream.ptr() != p_exclude) {
			candidates.push_back(&entry);
			total += entry.weight;
		}
	}
	if (candidates.is_empty()) {
		return false;
	}
	const double chosen = Math::random(0.0, total);
	double sum = 0.0;
	for (uint32_t i = 0; i < candidates.size(); i++) {
		const PoolEntry *entry = candidates[i];
		sum += entry->weight;
		if (chosen < sum) {
			p_playback->prepared_playback = entry->stream->instantiate_playback();
			last_chosen_stream = entry->stream;
			break;
		}
	}
	if (p_playback->prepared_playback.is_null()) {
		last_chosen_stream = candidates[candidates.size() - 1]->stream;
		p_playback->prepared_playback = last_chosen_stream->instantiate_playback();
	}
	return true;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::_instance_weighted() {
	Ref<AudioStreamPlaybackRandomizer> playback = _new_playback();
	_choose_weighted(playback, nullptr);
	return playback;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::_instance_weighted_no_repeat() {
	Ref<AudioStreamPlaybackRandomizer> playback = _new_playback();
	if (!_choose_weighted(playback, last_chosen_stream.ptr())) {
		return _instance_weighted();
	}
	return playback;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::_instance_sequential() {
	Ref<AudioStreamPlaybackRandomizer> playback = _new_playback();
	LocalVector<Ref<AudioStream>> candidates;
	for (int i = 0; i < audio_stream_pool.size(); i++) {
		const PoolEntry &entry = audio_stream_pool[i];
		if (entry.stream.is_null()) {
			continue;
		}
		if (candidates.has(entry.stream)) {
			WARN_PRINT("Duplicate stream in sequential playback pool");
			continue;
		}
		candidates.push_back(entry.stream);
	}
	if (candidates.is_empty()) {
		return playback;
	}
	const Ref<AudioStream> previous = last_chosen_stream;
	for (uint32_t i = 0; i + 1 < candidates.size(); i++) {
		if (candidates[i] == previous) {
			last_chosen_stream = candidates[i + 1];
			playback->prepared_playback = last_chosen_stream->instantiate_playback();
			break;
		}
	}
	if (playback->prepared_playback.is_null()) {
		last_chosen_stream = candidates[0];
		playback->prepared_playback = last_chosen_stream->instantiate_playback();
	}
	return playback;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instantiate_playback() {
	switch (playback_mode) {
		case PLAYBACK_RANDOM_NO_REPEATS:
			return _instance_weighted_no_repeat();
		case PLAYBACK_RANDOM:
			return _instance_weighted();
		case PLAYBACK_SEQUENTIAL:
			return _instance_sequential();
	}
	ERR_FAIL_V_MSG(Ref<AudioStreamPlayback>(), "Unhandled playback mode.");
}

void AudioStreamRandomizer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("add_stream", "index", "stream", "weight"), &AudioStreamRandomizer::add_stream, 1.0);
	ClassDB::bind_method(D_METHOD("move_stream", "index_from", "index_to"), &AudioStreamRandomizer::move_stream);
	ClassDB::bind_method(D_METHOD("remove_stream", "index"), &AudioStreamRandomizer::remove_stream);
	ClassDB::bind_method(D_METHOD("set_stream", "index", "stream"), &AudioStreamRandomizer::set_stream);
	ClassDB::bind_method(D_METHOD("get_stream", "index"), &AudioStreamRandomizer::get_stream);
	ClassDB::bind_method(D_METHOD("set_stream_probability_weight", "index", "weight"), &AudioStreamRandomizer::set_stream_probability_weight);
	ClassDB::bind_method(D_METHOD("get_stream_probability_weight", "index"), &AudioStreamRandomizer::get_stream_probability_weight);
	ClassDB::bind_method(D_METHOD("set_streams_count", "count"), &AudioStreamRandomizer::set_streams_count);
	ClassDB::bind_method(D_METHOD("get_streams_count"), &AudioStreamRandomizer::get_streams_count);
	ClassDB::bind_method(D_METHOD("set_random_pitch", "scale"), &AudioStreamRandomizer::set_random_pitch);
	ClassDB::bind_method(D_METHOD("get_random_pitch"), &AudioStreamRandomizer::get_random_pitch);
	ClassDB::bind_method(D_METHOD("set_random_pitch_semitones", "semitones"), &AudioStreamRandomizer::set_random_pitch_semitones);
	ClassDB::bind_method(D_METHOD("get_random_pitch_semitones"), &AudioStreamRandomizer::get_random_pitch_semitones);
	ClassDB::bind_method(D_METHOD("set_random_volume_offset_db", "db_offset"), &AudioStreamRandomizer::set_random_volume_offset_db);
	ClassDB::bind_method(D_METHOD("get_random_volume_offset_db"), &AudioStreamRandomizer::get_random_volume_offset_db);
	ClassDB::bind_method(D_METHOD("set_playback_mode", "mode"), &AudioStreamRandomizer::set_playback_mode);
	ClassDB::bind_method(D_METHOD("get_playback_mode"), &AudioStreamRandomizer::get_playback_mode);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "playback_mode", PROPERTY_HINT_ENUM, "Random (Avoid Repeats),Random,Sequential"), "set_playback_mode", "get_playback_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "random_pitch", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_random_pitch", "get_random_pitch");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "random_pitch_semitones", PROPERTY_HINT_RANGE, "0,24,0.001,or_greater,suffix:Semitones", PROPERTY_USAGE_EDITOR), "set_random_pitch_semitones", "get_random_pitch_semitones");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "random_volume_offset_db", PROPERTY_HINT_RANGE, "0,40,0.01,suffix:dB"), "set_random_volume_offset_db", "get_random_volume_offset_db");
	ClassDB::add_property_array_count(cls, "Streams", "streams_count", "set_streams_count", "get_streams_count", "stream_", PROPERTY_USAGE_STORAGE);

	ClassDB::bind_integer_constant(cls, "PlaybackMode", "PLAYBACK_RANDOM_NO_REPEATS", PLAYBACK_RANDOM_NO_REPEATS);
	ClassDB::bind_integer_constant(cls, "PlaybackMode", "PLAYBACK_RANDOM", PLAYBACK_RANDOM);
	ClassDB::bind_integer_constant(cls, "PlaybackMode", "PLAYBACK_SEQUENTIAL", PLAYBACK_SEQUENTIAL);
}
