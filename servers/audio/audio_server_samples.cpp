// The sample path of AudioServer: whole sounds handed to a driver that plays
// them itself. Main thread only; the mixer never reads sample_playbacks.
#include "servers/audio/audio_server.h"

#include "core/config/project_settings.h"
#include "core/variant/variant_glue.h"
#include "servers/audio/audio_server_internal.h"


bool AudioServer::is_stream_registered_as_sample(const Ref<AudioStream> &p_stream) {
	ERR_FAIL_COND_V_MSG(p_stream.is_null(), false, "Parameter p_stream is null.");
	AUDIO_DRIVER_OR_RETURN(false);
	return driver->is_stream_registered_as_sample(p_stream);
}

void AudioServer::register_stream_as_sample(const Ref<AudioStream> &p_stream) {
	ERR_FAIL_COND_MSG(p_stream.is_null(), "Parameter p_stream is null.");
	ERR_FAIL_COND_MSG(!(p_stream->can_be_sampled()), "Parameter p_stream cannot be sampled.");
	register_sample(p_stream->generate_sample());
}

void AudioServer::unregister_stream_as_sample(const Ref<AudioStream> &p_stream) {
	ERR_FAIL_COND_MSG(p_stream.is_null(), "Parameter p_stream is null.");
	ERR_FAIL_COND_MSG(!(p_stream->can_be_sampled()), "Parameter p_stream cannot be sampled.");
	unregister_sample(p_stream->generate_sample());
}

void AudioServer::register_sample(const Ref<AudioSample> &p_sample) {
	ERR_FAIL_COND_MSG(p_sample.is_null(), "Parameter p_sample is null.");
	ERR_FAIL_COND_MSG(p_sample->stream.is_null(), "Parameter p_sample->stream is null.");
	ERR_FAIL_COND_MSG(!(p_sample->stream->can_be_sampled()), "Parameter p_stream cannot be sampled.");
	AUDIO_DRIVER_OR_RETURN_VOID;
	driver->register_sample(p_sample);
}

void AudioServer::unregister_sample(const Ref<AudioSample> &p_sample) {
	ERR_FAIL_COND_MSG(p_sample.is_null(), "Parameter p_sample is null.");
	ERR_FAIL_COND_MSG(p_sample->stream.is_null(), "Parameter p_sample->stream is null.");
	AUDIO_DRIVER_OR_RETURN_VOID;
	driver->unregister_sample(p_sample);
}

void AudioServer::start_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	AUDIO_DRIVER_OR_RETURN_VOID;
	driver->start_sample_playback(p_playback);
	sample_playbacks.push_back(p_playback);
}

void AudioServer::stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	const int64_t at = sample_playbacks.find(p_playback);
	if (at < 0) {
		return;
	}
	sample_playbacks.remove_at(at);
	AudioDriver *driver = AudioDriver::get_singleton();
	if (driver) {
		driver->stop_sample_playback(p_playback);
	}
	if (p_playback->source_playback.is_valid()) {
		// Break the link both ways, so neither keeps the other alive.
		const Ref<AudioStreamPlayback> source = p_playback->source_playback;
		p_playback->source_playback.unref();
		source->set_sample_playback(Ref<AudioSamplePlayback>());
		stop_playback_stream(source);
	}
}

void AudioServer::set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	AUDIO_DRIVER_OR_RETURN_VOID;
	driver->set_sample_playback_pause(p_playback, p_paused);
}

bool AudioServer::is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_V_MSG(p_playback.is_null(), false, "Parameter p_playback is null.");
	return sample_playbacks.find(p_playback) >= 0;
}

double AudioServer::get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_V_MSG(p_playback.is_null(), 0, "Parameter p_playback is null.");
	AUDIO_DRIVER_OR_RETURN(0.0);
	return driver->get_sample_playback_position(p_playback);
}

void AudioServer::update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	AUDIO_DRIVER_OR_RETURN_VOID;
	driver->update_sample_playback_pitch_scale(p_playback, p_pitch_scale);
}

AudioServer::PlaybackType AudioServer::get_default_playback_type() const {
	const int playback_type = GLOBAL_GET_CACHED(int, "audio/general/default_playback_type");
	ERR_FAIL_COND_V_MSG(playback_type < 0 || playback_type >= PlaybackType::PLAYBACK_TYPE_MAX, PlaybackType::PLAYBACK_TYPE_STREAM,
			vformat("Project settings value (%s) for \"audio/general/default_playback_type\" is not supported", playback_type));
	return playback_type == 1 ? PLAYBACK_TYPE_SAMPLE : PLAYBACK_TYPE_STREAM;
}
