#include "servers/audio/audio_stream.h"

#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "servers/audio/audio_server.h"

#include <cmath>

// --- Overridable bodies ------------------------------------------------------

#define VX_FORWARD_VOID(m_class, m_name, m_vx, ...) \
	void m_class::m_name {                          \
		_vxvirtual_##m_vx##_call(__VA_ARGS__);      \
	}
#define VX_FORWARD(m_class, m_ret, m_name, m_default, m_vx, ...) \
	m_ret m_class::m_name {                                      \
		m_ret ret = m_default;                                   \
		_vxvirtual_##m_vx##_call(__VA_ARGS__ ret);               \
		return ret;                                              \
	}

VX_FORWARD_VOID(AudioStreamPlayback, start(double p_from_pos), _start, p_from_pos)
VX_FORWARD_VOID(AudioStreamPlayback, stop(), _stop)
VX_FORWARD(AudioStreamPlayback, bool, is_playing() const, false, _is_playing)
VX_FORWARD(AudioStreamPlayback, int, get_loop_count() const, 0, _get_loop_count)
VX_FORWARD(AudioStreamPlayback, double, get_playback_position() const, 0.0, _get_playback_position)
VX_FORWARD_VOID(AudioStreamPlayback, seek(double p_time), _seek, p_time)
VX_FORWARD_VOID(AudioStreamPlayback, tag_used_streams(), _tag_used_streams)
VX_FORWARD_VOID(AudioStreamPlayback, set_parameter(const StringName &p_name, const Variant &p_value), _set_parameter, p_name, p_value)
VX_FORWARD(AudioStreamPlayback, Variant, get_parameter(const StringName &p_name) const, Variant(), _get_parameter, p_name, )
VX_FORWARD(AudioStreamPlayback, int, mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames), 0, _mix, VXExtensionMutablePtr<AudioFrame>(p_buffer), p_rate_scale, p_frames, )
VX_FORWARD(AudioStreamPlaybackResampled, int, _mix_internal(AudioFrame *p_buffer, int p_frames), 0, _mix_resampled, VXExtensionMutablePtr<AudioFrame>(p_buffer), p_frames, )
VX_FORWARD(AudioStreamPlaybackResampled, float, get_stream_sampling_rate(), 0.0f, _get_stream_sampling_rate)
VX_FORWARD(AudioStream, Ref<AudioStreamPlayback>, instantiate_playback(), Ref<AudioStreamPlayback>(), _instantiate_playback)
VX_FORWARD(AudioStream, String, get_stream_name() const, String(), _get_stream_name)
VX_FORWARD(AudioStream, double, get_bpm() const, 0.0, _get_bpm)
VX_FORWARD(AudioStream, bool, has_loop() const, false, _has_loop)
VX_FORWARD(AudioStream, int, get_bar_beats() const, 0, _get_bar_beats)
VX_FORWARD(AudioStream, int, get_beat_count() const, 0, _get_beat_count)
VX_FORWARD(AudioStream, Dictionary, get_tags() const, Dictionary(), _get_tags)
VX_FORWARD(AudioStream, double, get_length() const, 0.0, _get_length)
VX_FORWARD(AudioStream, bool, is_monophonic() const, true, _is_monophonic)
#undef VX_FORWARD
#undef VX_FORWARD_VOID

void AudioStreamPlayback::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "from_pos"), &AudioStreamPlayback::start, 0.0);
	ClassDB::bind_method(D_METHOD("seek", "time"), &AudioStreamPlayback::seek, 0.0);
	ClassDB::bind_method(D_METHOD("stop"), &AudioStreamPlayback::stop);
	ClassDB::bind_method(D_METHOD("get_loop_count"), &AudioStreamPlayback::get_loop_count);
	ClassDB::bind_method(D_METHOD("get_playback_position"), &AudioStreamPlayback::get_playback_position);
	ClassDB::bind_method(D_METHOD("is_playing"), &AudioStreamPlayback::is_playing);
	ClassDB::bind_method(D_METHOD("set_sample_playback", "playback_sample"), &AudioStreamPlayback::set_sample_playback);
	ClassDB::bind_method(D_METHOD("get_sample_playback"), &AudioStreamPlayback::get_sample_playback);
	ClassDB::bind_method(D_METHOD("mix_audio", "rate_scale", "frames"), &AudioStreamPlayback::mix_audio);
	VXVIRTUAL_BIND(_start, "from_pos");
	VXVIRTUAL_BIND(_stop);
	VXVIRTUAL_BIND(_is_playing);
	VXVIRTUAL_BIND(_get_loop_count);
	VXVIRTUAL_BIND(_get_playback_position);
	VXVIRTUAL_BIND(_seek, "position");
	VXVIRTUAL_BIND(_mix, "buffer", "rate_scale", "frames");
	VXVIRTUAL_BIND(_tag_used_streams);
	VXVIRTUAL_BIND(_set_parameter, "name", "value");
	VXVIRTUAL_BIND(_get_parameter, "name");
}

void AudioStreamPlaybackResampled::_bind_methods() {
	ClassDB::bind_method(D_METHOD("begin_resample"), &AudioStreamPlaybackResampled::begin_resample);
	VXVIRTUAL_BIND(_mix_resampled, "dst_buffer", "frame_count");
	VXVIRTUAL_BIND(_get_stream_sampling_rate);
}

void AudioStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_length"), &AudioStream::get_length);
	ClassDB::bind_method(D_METHOD("is_monophonic"), &AudioStream::is_monophonic);
	ClassDB::bind_method(D_METHOD("instantiate_playback"), &AudioStream::instantiate_playback);
	ClassDB::bind_method(D_METHOD("can_be_sampled"), &AudioStream::can_be_sampled);
	ClassDB::bind_method(D_METHOD("generate_sample"), &AudioStream::generate_sample);
	ClassDB::bind_method(D_METHOD("is_meta_stream"), &AudioStream::is_meta_stream);
	VXVIRTUAL_BIND(_instantiate_playback);
	VXVIRTUAL_BIND(_get_stream_name);
	VXVIRTUAL_BIND(_get_length);
	VXVIRTUAL_BIND(_is_monophonic);
	VXVIRTUAL_BIND(_get_bpm);
	VXVIRTUAL_BIND(_get_beat_count);
	VXVIRTUAL_BIND(_get_tags);
	VXVIRTUAL_BIND(_get_parameter_list);
	VXVIRTUAL_BIND(_has_loop);
	VXVIRTUAL_BIND(_get_bar_beats);
	ClassDB::add_signal(get_class_static(), MethodInfo("parameter_list_changed"));
}

void AudioStream::get_parameter_list(List<Parameter> *r_parameters) const {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__get_parameter_list_call(ret);
	for (int64_t i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("default_value"));
		r_parameters->push_back({ PropertyInfo::from_dictionary(d), d["default_value"] });
	}
}

void AudioStream::tag_used(float p_offset) {
	const AudioServer *server = AudioServer::get_singleton();
	const uint64_t now = server ? server->get_mixed_frame_count() : 0;
	if (now != tagged_frame) {
		tagged_offset_count = 0;
		tagged_frame = now;
	}
	if (tagged_offset_count < MAX_TAGGED_OFFSETS) {
		tagged_offsets[tagged_offset_count++] = p_offset;
	}
}

float AudioStream::get_tagged_frame_offset(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, MAX_TAGGED_OFFSETS, 0);
	return tagged_offsets[p_index];
}

PackedVector2Array AudioStreamPlayback::mix_audio(float p_rate_scale, int p_frames) {
	Vector<AudioFrame> frames;
	if (frames.resize(p_frames) != OK) {
		return PackedVector2Array();
	}
	frames.fill(AudioFrame());
	const int mixed = p_frames > 0 ? mix(frames.ptrw(), p_rate_scale, p_frames) : 0;
	PackedVector2Array ret;
	for (int i = 0; i < MAX(mixed, 0) && i < p_frames; i++) {
		ret.push_back(Vector2(frames[i].left, frames[i].right));
	}
	return ret;
}

Ref<AudioSamplePlayback> AudioStreamPlayback::get_sample_playback() const {
	return Ref<AudioSamplePlayback>();
}

Ref<AudioSample> AudioStream::generate_sample() const {
	ERR_FAIL_COND_V_MSG(!can_be_sampled(), Ref<AudioSample>(), "Cannot generate a sample for a stream that cannot be sampled.");
	Ref<AudioSample> sample;
	sample.instantiate();
	sample->stream = Ref<AudioStream>(const_cast<AudioStream *>(this));
	return sample;
}

void AudioStreamPlaybackResampled::begin_resample() {
	for (int i = 0; i < RESAMPLE_HISTORY_FRAMES; i++) {
		resample_buffer[i] = AudioFrame();
	}
	_mix_internal(resample_buffer + RESAMPLE_HISTORY_FRAMES, RESAMPLE_BLOCK_FRAMES);
	resample_position = 0;
}

int AudioStreamPlaybackResampled::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	const AudioServer *server = AudioServer::get_singleton();
	const float mix_rate = server ? server->get_mix_rate() : 44100.0f;
	const float speed = server ? server->get_playback_speed_scale() : 1.0f;
	const float stream_rate = get_stream_sampling_rate();

	if (p_frames == 0) {
		return 0;
	}
	if (p_frames < 0) {
		return -1;
	}

	const float a = p_rate_scale * stream_rate;
	const float b = a * speed;
	const double step_d = double(b) / double(mix_rate) * 65536.0;
	// A negative, NaN or endless step (a script's rate scale) holds the
	// position instead of refilling without bound.
	const uint64_t step = (std::isfinite(step_d) && step_d > 0.0 && step_d < 1e15) ? uint64_t(step_d) : 0;

	int total = -1;
	for (int i = 0; i < p_frames; i++) {
		const uint32_t k = uint32_t(resample_position >> RESAMPLE_FRACTION_BITS);
		const float mu = float(resample_position & 0xFFFF) / 65536.0f;
		const uint32_t idx = k + RESAMPLE_HISTORY_FRAMES;
		if (idx >= resample_valid_frames && total == -1) {
			total = i;
		}
		const AudioFrame &y0 = resample_buffer[k + 1];
		const AudioFrame &y1 = resample_buffer[k + 2];
		const AudioFrame &y2 = resample_buffer[k + 3];
		const AudioFrame &y3 = resample_buffer[k + 4];
		const float mu2 = mu * mu;
		const float h11 = mu2 * (mu - 1.0f);
		const float z = mu2 - h11;
		const float h01 = z - h11;
		const float h10 = mu - z;
		p_buffer[i].left = ((y2.left - y0.left) * h10 + (y3.left - y1.left) * h11) * 0.5f + ((y2.left - y1.left) * h01 + y1.left);
		p_buffer[i].right = ((y2.right - y0.right) * h10 + (y3.right - y1.right) * h11) * 0.5f + ((y2.right - y1.right) * h01 + y1.right);

		resample_position += step;
		while ((resample_position >> RESAMPLE_FRACTION_BITS) >= RESAMPLE_BLOCK_FRAMES) {
			for (int j = 0; j < RESAMPLE_HISTORY_FRAMES; j++) {
				resample_buffer[j] = resample_buffer[RESAMPLE_BLOCK_FRAMES + j];
			}
			const int n = _mix_internal(resample_buffer + RESAMPLE_HISTORY_FRAMES, RESAMPLE_BLOCK_FRAMES);
			resample_valid_frames = n == RESAMPLE_BLOCK_FRAMES ? 0xFFFFFFFF : uint32_t(n);
			resample_position -= uint64_t(RESAMPLE_BLOCK_FRAMES) << RESAMPLE_FRACTION_BITS;
		}
	}
	if (total == -1) {
		total = p_frames;
	}
	return total;
}

// --- Microphone --------------------------------------------------------------

std::atomic<int> AudioStreamPlaybackMicrophone::capturing_count { 0 };

Ref<AudioStreamPlayback> AudioStreamMicrophone::instantiate_playback() {
	Ref<AudioStreamPlaybackMicrophone> playback;
	playback.instantiate();
	playback->microphone = Ref<AudioStreamMicrophone>(this);
	return playback;
}

void AudioStreamPlaybackMicrophone::start(double p_from_pos) {
	if (capturing) {
		return;
	}
	input_ofs = 0;
	if (AudioServer::get_singleton()->set_input_device_active(true) != OK) {
		return;
	}
	capturing = true;
	capturing_count.fetch_add(1);
	begin_resample();
}

void AudioStreamPlaybackMicrophone::stop() {
	if (capturing) {
		capturing = false;
		// Another microphone may still be listening.
		if (capturing_count.fetch_sub(1) == 1 && AudioServer::get_singleton()) {
			AudioServer::get_singleton()->set_input_device_active(false);
		}
	}
}

AudioStreamPlaybackMicrophone::~AudioStreamPlaybackMicrophone() {
	stop();
}

float AudioStreamPlaybackMicrophone::get_stream_sampling_rate() {
	AudioDriver *driver = AudioDriver::get_singleton();
	return driver ? float(driver->get_input_mix_rate()) : 0.0f;
}

int AudioStreamPlaybackMicrophone::_mix_internal(AudioFrame *p_buffer, int p_frames) {
	AudioDriver *driver = AudioDriver::get_singleton();
	if (!driver) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		return p_frames;
	}
	driver->lock();
	const Vector<int32_t> buf = driver->get_input_buffer();
	const uint32_t size = uint32_t(buf.size());
	const uint32_t input_size = driver->get_input_size();
	const int rate = driver->get_input_mix_rate();
	uint32_t delay = uint32_t(rate / 20) * 2;
	if (size / 2 < delay) {
		delay = size / 2;
	}
	if (input_size < delay) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame();
		}
		input_ofs = 0;
	} else {
		const uint32_t input_position = driver->get_input_position();
		const int32_t *data = buf.ptr();
		for (int i = 0; i < p_frames; i++) {
			// Both samples of the frame must have been captured: a ring that
			// is not yet full holds only its first input_size samples.
			const bool both = input_size == size || input_ofs + 1 < input_size;
			if (input_ofs < input_size && input_ofs < size && both) {
				float side[2];
				for (float &s : side) {
					s = float(data[input_ofs] >> 16) / 32768.0f;
					input_ofs++;
					if (input_ofs >= size) {
						input_ofs = 0;
					}
				}
				p_buffer[i] = AudioFrame(side[0], side[1]);
			} else {
				p_buffer[i] = AudioFrame();
			}
		}
		if (input_position < input_ofs && int64_t(input_ofs) - int64_t(input_position) < 2 * int64_t(p_frames)) {
			print_verbose(String(get_class_static()) + " buffer underrun: input_position=" + itos(input_position) + " input_ofs=" + itos(input_ofs) + " input_size=" + itos(input_size));
		}
	}
	driver->unlock();
	return p_frames;
}
