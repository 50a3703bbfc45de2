// A pool of streams of which each new playback plays one, picked by weighted
// chance (optionally never the same twice in a row) or in turn, at a random
// pitch and volume within set ranges. The pool is edited as the indexed
// properties stream_<N>/stream and stream_<N>/weight.
#pragma once

#include "core/object/indexed_property_helper.h"
#include "core/variant/type_info.h"
#include "servers/audio/audio_stream.h"

class AudioStreamRandomizer;

class AudioStreamPlaybackRandomizer : public AudioStreamPlayback {
	VXCLASS(AudioStreamPlaybackRandomizer, AudioStreamPlayback);
	friend class AudioStreamRandomizer;

	Ref<AudioStreamRandomizer> randomizer;
	Ref<AudioStreamPlayback> prepared_playback;
	Ref<AudioStreamPlayback> current_playback;
	float applied_pitch_scale = 0.0f;
	float applied_volume = 0.0f;

public:
	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override;
	int get_loop_count() const override;
	double get_playback_position() const override;
	void seek(double p_time) override;
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override;
	void tag_used_streams() override;
	float get_applied_pitch_scale() const { return applied_pitch_scale; }
	float get_applied_volume() const { return applied_volume; }
	~AudioStreamPlaybackRandomizer() override;
};

class AudioStreamRandomizer : public AudioStream {
	VXCLASS(AudioStreamRandomizer, AudioStream);
	friend class AudioStreamPlaybackRandomizer;

public:
	enum PlaybackMode {
		PLAYBACK_RANDOM_NO_REPEATS,
		PLAYBACK_RANDOM,
		PLAYBACK_SEQUENTIAL,
	};

private:
	struct PoolEntry {
		Ref<AudioStream> stream;
		float weight = 1.0f;
	};

	static IndexedPropertyHelper base_property_helper;
	IndexedPropertyHelper property_helper;

	Vector<PoolEntry> audio_stream_pool;
	float random_pitch = 1.0f;
	float random_volume_offset_db = 0.0f;
	Ref<AudioStream> last_chosen_stream;
	PlaybackMode playback_mode = PLAYBACK_RANDOM_NO_REPEATS;

	Ref<AudioStreamPlaybackRandomizer> _new_playback();
	// Picks among the usable entries (stream set, weight above 0), leaving
	// out p_exclude; false when none is left.
	bool _choose_weighted(const Ref<AudioStreamPlaybackRandomizer> &p_playback, const AudioStream *p_exclude);
	Ref<AudioStreamPlayback> _instance_weighted();
	Ref<AudioStreamPlayback> _instance_weighted_no_repeat();
	Ref<AudioStreamPlayback> _instance_sequential();

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value) { return property_helper.set_item_value(p_name, p_value); }
	bool _get(const StringName &p_name, Variant &r_ret) const { return property_helper.get_item_value(p_name, r_ret); }
	void _get_property_list(List<PropertyInfo> *p_list) const { property_helper.list_item_properties(p_list); }
	bool _property_can_revert(const StringName &p_name) const { return property_helper.can_revert_item(p_name); }
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const { return property_helper.get_item_revert(p_name, r_property); }

public:
	void add_stream(int p_index, const Ref<AudioStream> &p_stream, float p_weight = 1.0f);
	void move_stream(int p_index_from, int p_index_to);
	void remove_stream(int p_index);
	void set_stream(int p_index, const Ref<AudioStream> &p_stream);
	Ref<AudioStream> get_stream(int p_index) const;
	void set_stream_probability_weight(int p_index, float p_weight);
	float get_stream_probability_weight(int p_index) const;
	void set_streams_count(int p_count);
	int get_streams_count() const { return audio_stream_pool.size(); }

	// Pitch is drawn log-uniformly between 1/scale and scale.
	void set_random_pitch(float p_scale);
	float get_random_pitch() const { return random_pitch; }
	void set_random_pitch_semitones(float p_semitones);
	float get_random_pitch_semitones() const;
	// Volume offset is drawn uniformly in [-db, +db].
	void set_random_volume_offset_db(float p_db);
	float get_random_volume_offset_db() const { return random_volume_offset_db; }
	void set_playback_mode(PlaybackMode p_mode) { playback_mode = p_mode; }
	PlaybackMode get_playback_mode() const { return playback_mode; }

	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override { return "Randomizer"; }
	double get_length() const override;
	bool is_monophonic() const override;
	bool is_meta_stream() const override { return true; }

	AudioStreamRandomizer();
};

VARIANT_ENUM_CAST(AudioStreamRandomizer::PlaybackMode)
