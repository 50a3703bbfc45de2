#include "servers/audio/effects/audio_effect_record.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"
#include "servers/audio/audio_ima_adpcm.h"
#include "servers/audio/audio_server.h"

#include <algorithm>

namespace {

// p_sample × p_scale truncated toward zero into [p_min, p_max]; NaN is 0.
int32_t quantize(float p_sample, float p_scale, int32_t p_min, int32_t p_max) {
	const float v = p_sample * p_scale;
	if (!(v == v)) {
		return 0;
	}
	if (v < float(p_min)) {
		return p_min;
	}
	return int32_t(std::min(v, float(p_max)));
}

} // namespace

// --- Instance ------------------------------------------------------------------------

void AudioEffectRecordInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	if (!recording_active.load(std::memory_order_acquire)) {
		return;
	}
	const uint32_t w = write_count.load(std::memory_order_relaxed);
	for (int i = 0; i < p_frame_count; i++) {
		ring_frames[(w + uint32_t(i)) & ring_mask] = p_src_frames[i];
	}
	write_count.store(w + uint32_t(p_frame_count), std::memory_order_release);
}

void AudioEffectRecordInstance::_drain() {
	const uint32_t w = write_count.load(std::memory_order_acquire);
	uint32_t r = read_count.load(std::memory_order_relaxed);
	uint32_t n = w - r;
	if (n == 0) {
		return;
	}
	const uint32_t length = ring_mask + 1;
	if (n > length) {
		// The oldest frames were written over before they could be moved.
		WARN_PRINT(vformat("Recording fell behind: %d frames were lost.", int64_t(n - length)));
		r = w - length;
		n = length;
	}
	MutexLock lock(data_mutex);
	const int64_t at = recording_data.size();
	recording_data.resize(at + int64_t(n) * 2);
	float *dst = recording_data.ptrw() + at;
	for (uint32_t k = 0; k < n; k++) {
		const AudioFrame &f = ring_frames[(r + k) & ring_mask];
		dst[2 * k] = f.left;
		dst[2 * k + 1] = f.right;
	}
	read_count.store(r + n, std::memory_order_relaxed);
}

void AudioEffectRecordInstance::_thread_func(void *p_instance) {
	AudioEffectRecordInstance *self = static_cast<AudioEffectRecordInstance *>(p_instance);
	while (self->recording_active.load(std::memory_order_acquire)) {
		self->_drain();
		OS::get_singleton()->delay_usec(500);
	}
	// What the mixer wrote before the stop belongs to the recording.
	self->_drain();
}

void AudioEffectRecordInstance::_start_recording() {
	_stop_and_wait();
	write_count.store(0);
	read_count.store(0);
	{
		MutexLock lock(data_mutex);
		recording_data.clear();
	}
	recording_active.store(true, std::memory_order_release);
	io_thread.start(&AudioEffectRecordInstance::_thread_func, this);
}

void AudioEffectRecordInstance::_stop_and_wait() {
	recording_active.store(false, std::memory_order_release);
	if (io_thread.is_started()) {
		io_thread.wait_to_finish();
	}
}

Vector<float> AudioEffectRecordInstance::_get_recording_data() {
	// A stopped recording's last pass must be in before the data is read.
	if (!recording_active.load(std::memory_order_acquire) && io_thread.is_started()) {
		io_thread.wait_to_finish();
	}
	MutexLock lock(data_mutex);
	return recording_data;
}

AudioEffectRecordInstance::~AudioEffectRecordInstance() {
	_stop_and_wait();
}

// --- Effect --------------------------------------------------------------------------

Ref<AudioEffectInstance> AudioEffectRecord::instantiate() {
	Ref<AudioEffectRecordInstance> ins;
	ins.instantiate();

	// About 1.5 seconds, rounded up to a power of two.
	const int frames = int(AudioServer::get_singleton()->get_mix_rate() * 1.5f);
	const uint32_t bits = frames > 0 ? audio_significant_bits(uint32_t(frames)) : 0;
	ins->ring.resize(int64_t(1) << bits);
	ins->ring.fill(AudioFrame(0.0f, 0.0f));
	ins->ring_frames = ins->ring.ptrw();
	ins->ring_mask = (uint32_t(1) << bits) - 1;

	bool was_recording = false;
	if (current_instance.is_valid()) {
		was_recording = current_instance->recording_active.load();
		current_instance->_stop_and_wait();
	}
	if (was_recording) {
		ins->_start_recording();
	}
	current_instance = ins;
	return ins;
}

void AudioEffectRecord::set_recording_active(bool p_record) {
	if (!p_record) {
		if (current_instance.is_valid()) {
			current_instance->recording_active.store(false, std::memory_order_release);
		}
		return;
	}
	if (current_instance.is_null()) {
		WARN_PRINT("Recording should not be set as active before Orvex has initialized.");
		return;
	}
	current_instance->_start_recording();
}

bool AudioEffectRecord::is_recording_active() const {
	return current_instance.is_valid() && current_instance->recording_active.load();
}

Vector<uint8_t> AudioEffectRecord::encode_recording(const Vector<float> &p_data, int p_format) {
	Vector<uint8_t> out;
	const int64_t samples = p_data.size();
	const float *src = p_data.ptr();
	switch (p_format) {
		case FORMAT_8_BITS: {
			out.resize(samples);
			uint8_t *w = out.ptrw();
			for (int64_t i = 0; i < samples; i++) {
				w[i] = uint8_t(int8_t(quantize(src[i], 128.0f, -128, 127)));
			}
		} break;
		case FORMAT_16_BITS: {
			out.resize(samples * 2);
			uint8_t *w = out.ptrw();
			for (int64_t i = 0; i < samples; i++) {
				const uint16_t v = uint16_t(int16_t(quantize(src[i], 32768.0f, -32768, 32767)));
				w[2 * i] = uint8_t(v & 0xff);
				w[2 * i + 1] = uint8_t(v >> 8);
			}
		} break;
		case FORMAT_IMA_ADPCM: {
			const int64_t frames = samples / 2;
			Vector<float> left, right;
			left.resize(frames);
			right.resize(frames);
			for (int64_t i = 0; i < frames; i++) {
				left.write[i] = src[2 * i];
				right.write[i] = src[2 * i + 1];
			}
			Vector<uint8_t> left_codes, right_codes;
			encode_ima_adpcm(left, left_codes);
			encode_ima_adpcm(right, right_codes);
			const int64_t length = left_codes.size();
			out.resize(length * 2);
			uint8_t *w = out.ptrw();
			for (int64_t i = 0; i < length; i++) {
				w[2 * i] = left_codes[i];
				w[2 * i + 1] = right_codes[i];
			}
		} break;
		case FORMAT_QOA:
			ERR_PRINT("Quite OK Audio encoding is not available in this build.");
			break;
		default:
			ERR_PRINT("Format not implemented.");
			break;
	}
	return out;
}

Ref<Resource> AudioEffectRecord::get_recording() {
	ERR_FAIL_COND_V(current_instance.is_null(), nullptr);
	const Vector<float> data = current_instance->_get_recording_data();
	ERR_FAIL_COND_V(data.is_empty(), nullptr);
	const Vector<uint8_t> bytes = encode_recording(data, format);
	// The stream is made from bytes, format, mix rate, no loop and stereo
	// once the sampled stream resource is part of the engine.
	(void)bytes;
	ERR_FAIL_V_MSG(nullptr, "The sampled stream resource (AudioStreamWAV) is not available in this build.");
}

AudioEffectRecord::~AudioEffectRecord() {
	if (current_instance.is_valid()) {
		current_instance->_stop_and_wait();
		current_instance.unref();
	}
}

void AudioEffectRecord::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_recording_active", "record"), &AudioEffectRecord::set_recording_active);
	ClassDB::bind_method(D_METHOD("is_recording_active"), &AudioEffectRecord::is_recording_active);
	ClassDB::bind_method(D_METHOD("set_format", "format"), &AudioEffectRecord::set_format);
	ClassDB::bind_method(D_METHOD("get_format"), &AudioEffectRecord::get_format);
	ClassDB::bind_method(D_METHOD("get_recording"), &AudioEffectRecord::get_recording);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "format", PROPERTY_HINT_ENUM, "8-Bit,16-Bit,IMA ADPCM,Quite OK Audio"), "set_format", "get_format");
}
