// The sound mixer.
//
// Sections: records shared with the mixer; lifecycle (init, update, finish);
// mixing (_driver_process, _mix_step); buses and their
// effect chains; the stream playback registry; capture reads.
//
// Threads: the main thread makes every configuration change and runs update.
// The driver's thread runs the whole mix with the driver lock held. Bus
// structures change only under that lock. Playback nodes, routing records and
// callbacks travel between the two threads through SafeLists and atomics: the
// mixer never allocates or frees, update frees what the mixer erased, and a
// replaced routing record lives on through two more updates.
//
// Output: Master (bus 0) becomes 32-bit integers carrying the sample in the top
// 21 bits, blocks of 512 frames, every playback heard 64 frames late so that a
// stream that ends gets a fade of its last 64 frames.
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/safe_list.h"
#include "core/templates/vector.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_biquad_filter.h"
#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/audio_frame.h"
#include "servers/audio/audio_stream.h"

#include <atomic>

class AudioServer : public Object {
	VXCLASS(AudioServer, Object);

public:
	enum SpeakerMode {
		SPEAKER_MODE_STEREO,
		SPEAKER_SURROUND_31,
		SPEAKER_SURROUND_51,
		SPEAKER_SURROUND_71,
	};

	enum {
		MAX_BUSES_PER_PLAYBACK = 6,
		MAX_CHANNELS_PER_BUS = 4,
		LOOKAHEAD_FRAMES = 64,
	};

	enum PlaybackType {
		PLAYBACK_TYPE_DEFAULT,
		PLAYBACK_TYPE_STREAM,
		PLAYBACK_TYPE_SAMPLE,
		PLAYBACK_TYPE_MAX,
	};

	enum PlaybackState {
		STATE_PAUSED,
		STATE_PLAYING,
		STATE_FADING_TO_PAUSE,
		STATE_FADING_TO_STOP,
		STATE_FINISHED,
	};

	typedef void (*AudioCallback)(void *p_userdata);

	struct AudioStreamPlaybackBusDetails {
		bool bus_active[MAX_BUSES_PER_PLAYBACK] = {};
		StringName bus[MAX_BUSES_PER_PLAYBACK];
		AudioFrame volume[MAX_BUSES_PER_PLAYBACK][MAX_CHANNELS_PER_BUS];
	};

	struct AudioStreamPlaybackListNode {
		std::atomic<float> seek_request { 0.0f };
		std::atomic<float> pitch_scale { 1.0f };
		std::atomic<float> highshelf_gain { 0.0f };
		std::atomic<float> attenuation_filter_cutoff_hz { 0.0f };
		AudioBiquadFilter::Processor filter_processors[MAX_CHANNELS_PER_BUS * 2];
		Ref<AudioStreamPlayback> playback;
		std::atomic<PlaybackState> state { STATE_FINISHED };
		std::atomic<AudioStreamPlaybackBusDetails *> bus_details { nullptr };
		AudioStreamPlaybackBusDetails *previous_bus_details = nullptr;
		AudioFrame lookahead[LOOKAHEAD_FRAMES];
	};

private:
	struct CallbackItem {
		AudioCallback callback = nullptr;
		void *userdata = nullptr;
	};

	struct Bus {
		StringName name;
		bool solo = false;
		bool mute = false;
		bool bypass = false;
		bool in_solo_chain = false;

		struct Channel {
			bool used = false;
			bool active = false;
			AudioFrame peak_volume = AudioFrame(-200.0f, -200.0f);
			Vector<AudioFrame> buffer;
			Vector<Ref<AudioEffectInstance>> effect_instances;
			uint64_t last_audible_frame = 0;
		};
		Vector<Channel> channels;

		struct Effect {
			Ref<AudioEffect> effect;
			bool enabled = true;
			uint64_t prof_time = 0;
		};
		Vector<Effect> effects;

		float volume_db = 0.0f;
		StringName send;
		int cached_index = -1;
	};

	static AudioServer *singleton;

	uint32_t buffer_size = 0;
	uint64_t process_count = 0;
	uint64_t mixed_frames = 0;
	std::atomic<uint64_t> process_time_usec { 0 };
	float channel_disable_threshold_db = 0.0f;
	uint32_t channel_disable_frames = 0;
	int channel_count = 0;
	int frames_left_in_block = 0;
	float playback_speed_scale = 1.0f;
	bool tag_used_streams = false;
	bool debug_mute = false;
	bool input_device_active = false;
	uint32_t input_read_position = 0;

	SafeList<AudioStreamPlaybackListNode *> playback_list;
	SafeList<AudioStreamPlaybackBusDetails *> retired_bus_details;
	SafeList<AudioStreamPlaybackBusDetails *> retired_bus_details_old;

	Vector<Vector<AudioFrame>> temp_buffers;
	Vector<AudioFrame> playback_mix_buffer;

	Vector<Bus *> buses;
	HashMap<StringName, Bus *> bus_map;

	SafeList<CallbackItem *> update_callbacks;
	SafeList<CallbackItem *> mix_callbacks;
	SafeList<CallbackItem *> listener_changed_callbacks;

	LocalVector<Ref<AudioSamplePlayback>> sample_playbacks;

	// Mixing.
	void _mix_step();
	void _mix_step_for_channel(AudioFrame *p_out_buf, AudioFrame *p_source_buf, AudioFrame p_vol_start, AudioFrame p_vol_final, float p_attenuation_filter_cutoff_hz, float p_highshelf_gain, AudioBiquadFilter::Processor *p_processor_l, AudioBiquadFilter::Processor *p_processor_r);
	void _update_bus_effects(int p_bus);
	Bus *_make_bus(const String &p_name) const;
	// Tells the current driver's sample player about a bus change, if any
	// driver is current.
	template <typename... Args, typename... Values>
	static void _driver_sample_bus(void (AudioDriver::*p_hook)(Args...), Values... p_values) {
		if (AudioDriver *driver = AudioDriver::get_singleton()) {
			(driver->*p_hook)(p_values...);
		}
	}
	void _delete_stream_playback_list_node(AudioStreamPlaybackListNode *p_node);
	void _set_playback_bus_details(AudioStreamPlaybackListNode *p_node, AudioStreamPlaybackBusDetails *p_details);
	static void _free_bus_details(AudioStreamPlaybackBusDetails *p_details);
	static void _free_playback_node(AudioStreamPlaybackListNode *p_node);
	static void _free_callback(CallbackItem *p_item);
	static void _call_list(SafeList<CallbackItem *> &p_list);
	static void _add_callback(SafeList<CallbackItem *> &p_list, AudioCallback p_callback, void *p_userdata);
	static void _remove_callback(SafeList<CallbackItem *> &p_list, AudioCallback p_callback, void *p_userdata);

protected:
	static void _bind_methods();

public:
	static AudioServer *get_singleton() { return singleton; }

	// --- Lifecycle ---------------------------------------------------------
	virtual void init();
	virtual void finish();
	virtual void update();

	virtual void lock();
	virtual void unlock();

	virtual SpeakerMode get_speaker_mode() const;
	virtual float get_mix_rate() const;
	virtual float get_input_mix_rate() const;
	virtual float get_output_peak_db() const { return 0.0f; }
	virtual double get_output_latency() const;
	virtual double get_time_to_next_mix() const;
	virtual double get_time_since_last_mix() const;

	String get_driver_name() const;
	PackedStringArray get_output_device_list();
	String get_output_device();
	void set_output_device(const String &p_name);
	PackedStringArray get_input_device_list();
	String get_input_device();
	void set_input_device(const String &p_name);

	// --- Mixing (driver thread) -------------------------------------------
	// Fills p_frames frames of the driver's interleaved 32-bit buffer from
	// Master; called by the driver with its lock held.
	void _driver_process(int p_frames, int32_t *p_buffer);
	// Claims channel pair p_buffer of bus p_bus for this block (cleared on the
	// first claim) and returns its frames; null for an index out of range.
	AudioFrame *thread_get_channel_mix_buffer(int p_bus, int p_buffer);
	// Index of the named bus as of this block; Master for an unknown name.
	// Mixing thread only.
	int find_bus_index_for_mix(const StringName &p_name) const;
	int get_channel_count() const;
	void setup_channels_and_buffers();

	float get_bus_peak_volume_left_db(int p_bus, int p_channel) const;
	float get_bus_peak_volume_right_db(int p_bus, int p_channel) const;
	bool is_bus_channel_active(int p_bus, int p_channel) const;
	bool has_bus_channel(int p_bus, int p_channel) const;

	uint64_t get_process_count() const { return process_count; }
	uint64_t get_mixed_frame_count() const { return mixed_frames; }
	uint32_t get_mix_buffer_size() const { return buffer_size; }
	float get_playback_speed_scale() const { return playback_speed_scale; }
	void set_playback_speed_scale(float p_scale);
	void set_enable_tagging_used_audio_streams(bool p_enable) { tag_used_streams = p_enable; }
	void set_debug_mute(bool p_mute) { debug_mute = p_mute; }
	bool get_debug_mute() const { return debug_mute; }

	// --- Callbacks ---------------------------------------------------------
	// Removing erases every item with the same callback and userdata.
	void add_update_callback(AudioCallback p_callback, void *p_userdata);
	void remove_update_callback(AudioCallback p_callback, void *p_userdata);
	void add_mix_callback(AudioCallback p_callback, void *p_userdata);
	void remove_mix_callback(AudioCallback p_callback, void *p_userdata);
	void add_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void remove_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void call_listener_changed_callbacks();

	// --- Buses -------------------------------------------------------------
	void set_bus_count(int p_count);
	// p_at_pos -1 (or past the end) appends; 0 places the bus after Master;
	// other negative positions are refused and nothing changes.
	void add_bus(int p_at_pos = -1);
	void remove_bus(int p_index);
	// p_to_pos counts positions before the removal; -1 moves to the end.
	void move_bus(int p_bus, int p_to_pos);
	int get_bus_channels(int p_bus) const;
	// No check: 0 gives minus infinity dB, a negative gain NaN (heard as
	// silence at the output).
	void set_bus_volume_linear(int p_bus, float p_volume_linear);
	int get_bus_count() const { return buses.size(); }
	void set_bus_name(int p_bus, const String &p_name);
	String get_bus_name(int p_bus) const;
	int get_bus_index(const StringName &p_bus_name) const;
	void set_bus_volume_db(int p_bus, float p_volume_db);
	float get_bus_volume_db(int p_bus) const;
	float get_bus_volume_linear(int p_bus) const;
	void set_bus_send(int p_bus, const StringName &p_send);
	StringName get_bus_send(int p_bus) const;
	void set_bus_solo(int p_bus, bool p_enable);
	bool is_bus_solo(int p_bus) const;
	void set_bus_mute(int p_bus, bool p_enable);
	bool is_bus_mute(int p_bus) const;
	void set_bus_bypass_effects(int p_bus, bool p_enable);
	bool is_bus_bypassing_effects(int p_bus) const;
	// p_at_pos -1 appends.
	void add_bus_effect(int p_bus, const Ref<AudioEffect> &p_effect, int p_at_pos = -1);
	void remove_bus_effect(int p_bus, int p_effect);
	int get_bus_effect_count(int p_bus) const;
	void set_bus_effect_enabled(int p_bus, int p_effect, bool p_enabled);
	bool is_bus_effect_enabled(int p_bus, int p_effect) const;
	Ref<AudioEffect> get_bus_effect(int p_bus, int p_effect);
	Ref<AudioEffectInstance> get_bus_effect_instance(int p_bus, int p_effect, int p_channel = 0);
	void swap_bus_effects(int p_bus, int p_effect, int p_by_effect);

	// Replaces every bus with the layout's, names used as stored; null effect
	// slots are dropped.
	void set_bus_layout(const Ref<AudioBusLayout> &p_bus_layout);
	Ref<AudioBusLayout> generate_bus_layout() const;
	// The layout named by audio/buses/default_bus_layout, when it loads.
	virtual void apply_default_bus_layout();

	// --- Stream playbacks --------------------------------------------------
	// Starts mixing p_playback into the buses named by p_bus_volumes (bus name
	// -> up to four channel-pair gains). Main thread.
	void start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, float p_start_time = 0.0f, float p_pitch_scale = 1.0f, float p_highshelf_gain = 0.0f, float p_attenuation_cutoff_hz = 0.0f);
	void start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, const Vector<AudioFrame> &p_volume_db_vector, float p_start_time = 0.0f, float p_pitch_scale = 1.0f);
	void stop_playback_stream(const Ref<AudioStreamPlayback> &p_playback);
	// Replaces the routing; the mixer ramps from the old gains next block.
	void set_playback_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes);
	void set_playback_bus_exclusive(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, const Vector<AudioFrame> &p_volumes);
	void set_playback_all_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const Vector<AudioFrame> &p_volumes);
	void set_playback_pitch_scale(const Ref<AudioStreamPlayback> &p_playback, float p_pitch_scale);
	void set_playback_paused(const Ref<AudioStreamPlayback> &p_playback, bool p_paused);
	void set_playback_highshelf_params(const Ref<AudioStreamPlayback> &p_playback, float p_gain, float p_attenuation_cutoff_hz);
	bool is_playback_active(const Ref<AudioStreamPlayback> &p_playback);
	float get_playback_position(const Ref<AudioStreamPlayback> &p_playback);
	bool is_playback_paused(const Ref<AudioStreamPlayback> &p_playback);
	AudioStreamPlaybackListNode *find_playback_node(const Ref<AudioStreamPlayback> &p_playback);

	// --- Samples (played by the driver itself) ------------------------------
	bool is_stream_registered_as_sample(const Ref<AudioStream> &p_stream);
	void register_stream_as_sample(const Ref<AudioStream> &p_stream);
	void unregister_stream_as_sample(const Ref<AudioStream> &p_stream);
	void register_sample(const Ref<AudioSample> &p_sample);
	void unregister_sample(const Ref<AudioSample> &p_sample);
	void start_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	// Unlinks the stream playback that stood for it and stops that too.
	void stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	void set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused);
	// Listed since started and not yet stopped; the driver is not asked.
	bool is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback);
	double get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback);
	void update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale = 0.0f);
	// audio/general/default_playback_type: Sample or Stream.
	PlaybackType get_default_playback_type() const;

	// --- Capture -----------------------------------------------------------
	Error set_input_device_active(bool p_active);
	int get_input_frames_available();
	int get_input_buffer_length_frames();
	PackedVector2Array get_input_frames(int p_frames);

	AudioServer();
	~AudioServer() override;
};

VARIANT_ENUM_CAST(AudioServer::SpeakerMode)
VARIANT_ENUM_CAST(AudioServer::PlaybackType)
