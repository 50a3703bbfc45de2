// What scripts see of AudioServer: methods, properties, signals and constants.
#include "servers/audio/audio_server.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server_internal.h"

#include <cmath>

float AudioServer::get_bus_volume_linear(int p_bus) const {
	return std::exp(get_bus_volume_db(p_bus) * AUDIO_DB_TO_LINEAR);
}

#define AUDIO_DEVICE_FORWARD(m_ret, m_name, m_fallback) \
	m_ret AudioServer::m_name() {                     \
		AUDIO_DRIVER_OR_RETURN(m_fallback);           \
		return driver->m_name();                      \
	}
AUDIO_DEVICE_FORWARD(PackedStringArray, get_output_device_list, PackedStringArray())
AUDIO_DEVICE_FORWARD(String, get_output_device, String())
AUDIO_DEVICE_FORWARD(PackedStringArray, get_input_device_list, PackedStringArray())
AUDIO_DEVICE_FORWARD(String, get_input_device, String())
#undef AUDIO_DEVICE_FORWARD

void AudioServer::set_output_device(const String &p_name) {
	AUDIO_DRIVER_OR_RETURN_VOID;
	driver->set_output_device(p_name);
}

void AudioServer::set_input_device(const String &p_name) {
	AUDIO_DRIVER_OR_RETURN_VOID;
	driver->set_input_device(p_name);
}

void AudioServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_bus_count", "amount"), &AudioServer::set_bus_count);
	ClassDB::bind_method(D_METHOD("get_bus_count"), &AudioServer::get_bus_count);
	ClassDB::bind_method(D_METHOD("remove_bus", "index"), &AudioServer::remove_bus);
	ClassDB::bind_method(D_METHOD("add_bus", "at_position"), &AudioServer::add_bus, -1);
	ClassDB::bind_method(D_METHOD("move_bus", "index", "to_index"), &AudioServer::move_bus);
	ClassDB::bind_method(D_METHOD("set_bus_name", "bus_idx", "name"), &AudioServer::set_bus_name);
	ClassDB::bind_method(D_METHOD("get_bus_name", "bus_idx"), &AudioServer::get_bus_name);
	ClassDB::bind_method(D_METHOD("get_bus_index", "bus_name"), &AudioServer::get_bus_index);
	ClassDB::bind_method(D_METHOD("get_bus_channels", "bus_idx"), &AudioServer::get_bus_channels);
	ClassDB::bind_method(D_METHOD("set_bus_volume_db", "bus_idx", "volume_db"), &AudioServer::set_bus_volume_db);
	ClassDB::bind_method(D_METHOD("get_bus_volume_db", "bus_idx"), &AudioServer::get_bus_volume_db);
	ClassDB::bind_method(D_METHOD("set_bus_volume_linear", "bus_idx", "volume_linear"), &AudioServer::set_bus_volume_linear);
	ClassDB::bind_method(D_METHOD("get_bus_volume_linear", "bus_idx"), &AudioServer::get_bus_volume_linear);
	ClassDB::bind_method(D_METHOD("set_bus_send", "bus_idx", "send"), &AudioServer::set_bus_send);
	ClassDB::bind_method(D_METHOD("get_bus_send", "bus_idx"), &AudioServer::get_bus_send);
	ClassDB::bind_method(D_METHOD("set_bus_solo", "bus_idx", "enable"), &AudioServer::set_bus_solo);
	ClassDB::bind_method(D_METHOD("is_bus_solo", "bus_idx"), &AudioServer::is_bus_solo);
	ClassDB::bind_method(D_METHOD("set_bus_mute", "bus_idx", "enable"), &AudioServer::set_bus_mute);
	ClassDB::bind_method(D_METHOD("is_bus_mute", "bus_idx"), &AudioServer::is_bus_mute);
	ClassDB::bind_method(D_METHOD("set_bus_bypass_effects", "bus_idx", "enable"), &AudioServer::set_bus_bypass_effects);
	ClassDB::bind_method(D_METHOD("is_bus_bypassing_effects", "bus_idx"), &AudioServer::is_bus_bypassing_effects);

	ClassDB::bind_method(D_METHOD("add_bus_effect", "bus_idx", "effect", "at_position"), &AudioServer::add_bus_effect, -1);
	ClassDB::bind_method(D_METHOD("remove_bus_effect", "bus_idx", "effect_idx"), &AudioServer::remove_bus_effect);
	ClassDB::bind_method(D_METHOD("get_bus_effect_count", "bus_idx"), &AudioServer::get_bus_effect_count);
	ClassDB::bind_method(D_METHOD("get_bus_effect", "bus_idx", "effect_idx"), &AudioServer::get_bus_effect);
	ClassDB::bind_method(D_METHOD("get_bus_effect_instance", "bus_idx", "effect_idx", "channel"), &AudioServer::get_bus_effect_instance, 0);
	ClassDB::bind_method(D_METHOD("swap_bus_effects", "bus_idx", "effect_idx", "by_effect_idx"), &AudioServer::swap_bus_effects);
	ClassDB::bind_method(D_METHOD("set_bus_effect_enabled", "bus_idx", "effect_idx", "enabled"), &AudioServer::set_bus_effect_enabled);
	ClassDB::bind_method(D_METHOD("is_bus_effect_enabled", "bus_idx", "effect_idx"), &AudioServer::is_bus_effect_enabled);
	ClassDB::bind_method(D_METHOD("get_bus_peak_volume_left_db", "bus_idx", "channel"), &AudioServer::get_bus_peak_volume_left_db);
	ClassDB::bind_method(D_METHOD("get_bus_peak_volume_right_db", "bus_idx", "channel"), &AudioServer::get_bus_peak_volume_right_db);

	ClassDB::bind_method(D_METHOD("set_playback_speed_scale", "scale"), &AudioServer::set_playback_speed_scale);
	ClassDB::bind_method(D_METHOD("get_playback_speed_scale"), &AudioServer::get_playback_speed_scale);
	ClassDB::bind_method(D_METHOD("lock"), &AudioServer::lock);
	ClassDB::bind_method(D_METHOD("unlock"), &AudioServer::unlock);
	ClassDB::bind_method(D_METHOD("get_speaker_mode"), &AudioServer::get_speaker_mode);
	ClassDB::bind_method(D_METHOD("get_mix_rate"), &AudioServer::get_mix_rate);
	ClassDB::bind_method(D_METHOD("get_input_mix_rate"), &AudioServer::get_input_mix_rate);
	ClassDB::bind_method(D_METHOD("get_driver_name"), &AudioServer::get_driver_name);
	ClassDB::bind_method(D_METHOD("get_output_device_list"), &AudioServer::get_output_device_list);
	ClassDB::bind_method(D_METHOD("get_output_device"), &AudioServer::get_output_device);
	ClassDB::bind_method(D_METHOD("set_output_device", "name"), &AudioServer::set_output_device);
	ClassDB::bind_method(D_METHOD("get_time_to_next_mix"), &AudioServer::get_time_to_next_mix);
	ClassDB::bind_method(D_METHOD("get_time_since_last_mix"), &AudioServer::get_time_since_last_mix);
	ClassDB::bind_method(D_METHOD("get_output_latency"), &AudioServer::get_output_latency);
	ClassDB::bind_method(D_METHOD("get_input_device_list"), &AudioServer::get_input_device_list);
	ClassDB::bind_method(D_METHOD("get_input_device"), &AudioServer::get_input_device);
	ClassDB::bind_method(D_METHOD("set_input_device", "name"), &AudioServer::set_input_device);

	ClassDB::bind_method(D_METHOD("set_input_device_active", "active"), &AudioServer::set_input_device_active);
	ClassDB::bind_method(D_METHOD("get_input_frames_available"), &AudioServer::get_input_frames_available);
	ClassDB::bind_method(D_METHOD("get_input_buffer_length_frames"), &AudioServer::get_input_buffer_length_frames);
	ClassDB::bind_method(D_METHOD("get_input_frames", "frames"), &AudioServer::get_input_frames);
	ClassDB::bind_method(D_METHOD("set_bus_layout", "bus_layout"), &AudioServer::set_bus_layout);
	ClassDB::bind_method(D_METHOD("generate_bus_layout"), &AudioServer::generate_bus_layout);
	ClassDB::bind_method(D_METHOD("set_enable_tagging_used_audio_streams", "enable"), &AudioServer::set_enable_tagging_used_audio_streams);
	ClassDB::bind_method(D_METHOD("is_stream_registered_as_sample", "stream"), &AudioServer::is_stream_registered_as_sample);
	ClassDB::bind_method(D_METHOD("register_stream_as_sample", "stream"), &AudioServer::register_stream_as_sample);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "bus_count"), "set_bus_count", "get_bus_count");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "output_device"), "set_output_device", "get_output_device");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "input_device"), "set_input_device", "get_input_device");
	ClassDB::set_property_default_value(cls, "input_device", "Default");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "playback_speed_scale"), "set_playback_speed_scale", "get_playback_speed_scale");

	ClassDB::add_signal(cls, MethodInfo("bus_layout_changed"));
	ClassDB::add_signal(cls, MethodInfo("bus_renamed", PropertyInfo(Variant::INT, "bus_index"), PropertyInfo(Variant::STRING_NAME, "old_name"), PropertyInfo(Variant::STRING_NAME, "new_name")));

	ClassDB::bind_integer_constant(cls, "SpeakerMode", "SPEAKER_MODE_STEREO", SPEAKER_MODE_STEREO);
	ClassDB::bind_integer_constant(cls, "SpeakerMode", "SPEAKER_SURROUND_31", SPEAKER_SURROUND_31);
	ClassDB::bind_integer_constant(cls, "SpeakerMode", "SPEAKER_SURROUND_51", SPEAKER_SURROUND_51);
	ClassDB::bind_integer_constant(cls, "SpeakerMode", "SPEAKER_SURROUND_71", SPEAKER_SURROUND_71);
	ClassDB::bind_integer_constant(cls, "PlaybackType", "PLAYBACK_TYPE_DEFAULT", PLAYBACK_TYPE_DEFAULT);
	ClassDB::bind_integer_constant(cls, "PlaybackType", "PLAYBACK_TYPE_STREAM", PLAYBACK_TYPE_STREAM);
	ClassDB::bind_integer_constant(cls, "PlaybackType", "PLAYBACK_TYPE_SAMPLE", PLAYBACK_TYPE_SAMPLE);
	ClassDB::bind_integer_constant(cls, "PlaybackType", "PLAYBACK_TYPE_MAX", PLAYBACK_TYPE_MAX);
}
