#include "servers/audio/effects/audio_effect_record.h"

#include "servers/audio/audio_ima_adpcm.h"
#include "servers/audio/effects/audio_effect_capture.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/test_os.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const Vector<uint8_t> &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

Vector<float> floats(std::initializer_list<float> p_values) {
	Vector<float> v;
	for (float f : p_values) {
		v.push_back(f);
	}
	return v;
}

// A distinct, non-periodic value per frame and side.
AudioFrame test_frame(int64_t p_index) {
	return AudioFrame(std::sin(float(p_index) * 0.01f) * 0.8f, std::cos(float(p_index) * 0.003f) * -0.6f);
}

} // namespace

TEST_F(AudioServerTest, RecordKeepsWhatTheBusMixesSampleForSample) {
	Ref<AudioEffectRecord> rec;
	rec.instantiate();
	{
		ErrorCapture errors;
		rec->set_recording_active(true);
		EXPECT_TRUE(errors.contains("Recording should not be set as active before Orvex has initialized."));
		EXPECT_FALSE(rec->is_recording_active());
	}
	// The capture behind the recorder sees the same frames the recorder got.
	Ref<AudioEffectCapture> cap;
	cap.instantiate();
	server->add_bus_effect(0, rec);
	server->add_bus_effect(0, cap);
	ASSERT_TRUE(rec->_get_current_instance().is_valid());
	EXPECT_EQ(rec->_get_current_instance()->_get_ring_length(), 131072u); // 1.5 s at 44100 Hz
	play(test_frame);
	mix(512);

	rec->set_recording_active(true);
	EXPECT_TRUE(rec->is_recording_active());
	cap->clear_buffer();
	mix(3072); // six whole mixing blocks
	rec->set_recording_active(false);
	EXPECT_FALSE(rec->is_recording_active());

	const Vector<float> data = rec->_get_current_instance()->_get_recording_data();
	const PackedVector2Array seen = cap->get_buffer(cap->get_frames_available());
	ASSERT_EQ(seen.size(), 3072);
	ASSERT_EQ(data.size(), seen.size() * 2);
	int mismatches = 0;
	for (int64_t i = 0; i < seen.size(); i++) {
		mismatches += data[2 * i] != seen[i].x || data[2 * i + 1] != seen[i].y;
	}
	EXPECT_EQ(mismatches, 0);
	EXPECT_NE(data[2 * 100], 0.0f);

	// Stopped, the data stays for later reads; a new start empties it.
	EXPECT_EQ(rec->_get_current_instance()->_get_recording_data().size(), data.size());
	rec->set_recording_active(true);
	rec->set_recording_active(true);
	mix(512);
	rec->set_recording_active(false);
	EXPECT_EQ(rec->_get_current_instance()->_get_recording_data().size(), 1024);
}

TEST_F(AudioServerTest, RecordCarriesAnActiveRecordingToANewInstance) {
	Ref<AudioEffectRecord> rec;
	rec.instantiate();
	Ref<AudioEffectInstance> first = rec->instantiate();
	rec->set_recording_active(true);
	std::vector<AudioFrame> in(64, AudioFrame(0.25f, -0.25f)), out(64);
	first->process(in.data(), out.data(), 64);
	EXPECT_EQ(out[63], in[63]);

	Ref<AudioEffectInstance> second = rec->instantiate();
	EXPECT_NE(second, first);
	EXPECT_TRUE(rec->is_recording_active());
	EXPECT_EQ(rec->_get_current_instance(), second);
	// The old instance stopped; the new buffer started empty.
	EXPECT_EQ(Object::cast_to<AudioEffectRecordInstance>(first.ptr())->_get_recording_data().size(), 128);
	second->process(in.data(), out.data(), 8);
	rec->set_recording_active(false);
	EXPECT_EQ(rec->_get_current_instance()->_get_recording_data().size(), 16);

	// Released while recording: the drain thread is joined, nothing leaks.
	rec->set_recording_active(true);
	rec.unref();
}

TEST_F(AudioServerTest, RecordReportsFramesLostToAFullRing) {
	dummy->set_mix_rate(1000); // a ring of 2048 frames
	Ref<AudioEffectRecord> rec;
	rec.instantiate();
	Ref<AudioEffectInstance> ins = rec->instantiate();
	ASSERT_EQ(rec->_get_current_instance()->_get_ring_length(), 2048u);
	std::vector<AudioFrame> in(4096), out(4096);
	for (int i = 0; i < 4096; i++) {
		in[size_t(i)] = AudioFrame(float(i), 0.0f);
	}
	ErrorCapture errors;
	rec->set_recording_active(true);
	// One block twice the ring's length: its first half is written over.
	ins->process(in.data(), out.data(), 4096);
	rec->set_recording_active(false);
	const Vector<float> data = rec->_get_current_instance()->_get_recording_data();
	ASSERT_EQ(data.size(), 4096);
	EXPECT_EQ(data[0], 2048.0f);
	EXPECT_EQ(data[4094], 4095.0f);
	EXPECT_TRUE(errors.contains("Recording fell behind: 2048 frames were lost."));
	dummy->set_mix_rate(44100);
}

TEST_F(AudioServerTest, RecordingNeedsAnInstanceDataAndTheStreamResource) {
	Ref<AudioEffectRecord> rec;
	rec.instantiate();
	EXPECT_EQ(rec->get_format(), int(AudioEffectRecord::FORMAT_16_BITS));
	ErrorCapture errors;
	EXPECT_TRUE(rec->get_recording().is_null());
	EXPECT_TRUE(errors.contains("Condition \"current_instance.is_null()\" is true. Returning: nullptr"));
	Ref<AudioEffectInstance> ins = rec->instantiate();
	EXPECT_TRUE(rec->get_recording().is_null());
	EXPECT_TRUE(errors.contains("is_empty()\" is true. Returning: nullptr"));
	rec->set_recording_active(true);
	std::vector<AudioFrame> in(4, AudioFrame(0.5f, 0.5f)), out(4);
	ins->process(in.data(), out.data(), 4);
	rec->set_recording_active(false);
	EXPECT_TRUE(rec->get_recording().is_null());
	EXPECT_TRUE(errors.contains("(AudioStreamWAV) is not available in this build."));
}

TEST(AudioEffectRecordEncoding, LinearFormatsTruncateTowardZeroAndClamp) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Vector<float> samples = floats({ 1.0f, -1.0f, 0.5f, -0.3f, 1.5f, -1.5f, nan, 0.0f });
	EXPECT_EQ(bytes_of(AudioEffectRecord::encode_recording(samples, AudioEffectRecord::FORMAT_8_BITS)),
			std::vector<uint8_t>({ 127, 0x80, 64, uint8_t(-38), 127, 0x80, 0, 0 }));
	const std::vector<int16_t> expected16 = { 32767, -32768, 16384, -9830, 32767, -32768, 0, 0 };
	const std::vector<uint8_t> got16 = bytes_of(AudioEffectRecord::encode_recording(samples, AudioEffectRecord::FORMAT_16_BITS));
	ASSERT_EQ(got16.size(), expected16.size() * 2);
	for (size_t i = 0; i < expected16.size(); i++) {
		EXPECT_EQ(int16_t(got16[2 * i] | (got16[2 * i + 1] << 8)), expected16[i]) << i; // low byte first
	}
	// One second of stereo at 44100 Hz is 176400 bytes of 16-bit data.
	Vector<float> second;
	second.resize(44100 * 2);
	second.fill(0.1f);
	EXPECT_EQ(AudioEffectRecord::encode_recording(second, AudioEffectRecord::FORMAT_16_BITS).size(), 176400);
}

// The code bytes were worked out by an independent script following the
// IMA ADPCM steps (the standard step and index tables, predictor and index
// starting at 0).
TEST(AudioEffectRecordEncoding, ImaAdpcmCodesEachChannelAndInterleavesBytes) {
	Vector<uint8_t> out;
	encode_ima_adpcm(Vector<float>(), out);
	EXPECT_EQ(bytes_of(out), std::vector<uint8_t>({ 0, 0, 0, 0 }));
	encode_ima_adpcm(floats({ 0.5f, 0.5f, 0.5f }), out);
	EXPECT_EQ(bytes_of(out), std::vector<uint8_t>({ 0, 0, 0, 0, 0x77, 0xd7 })); // the pad sample is coded too
	encode_ima_adpcm(floats({ 1.0f, -1.0f, 0.25f, -0.3f, 0.0f }), out);
	EXPECT_EQ(bytes_of(out), std::vector<uint8_t>({ 0, 0, 0, 0, 247, 247, 130 }));

	// Left 0.5, 0.5, 0.5 and right 1, -1, 0.25, interleaved.
	const Vector<float> stereo = floats({ 0.5f, 1.0f, 0.5f, -1.0f, 0.5f, 0.25f });
	EXPECT_EQ(bytes_of(AudioEffectRecord::encode_recording(stereo, AudioEffectRecord::FORMAT_IMA_ADPCM)),
			std::vector<uint8_t>({ 0, 0, 0, 0, 0, 0, 0, 0, 119, 247, 215, 167 }));
}

TEST(AudioEffectRecordEncoding, FormatsWithoutAnEncoderGiveNothing) {
	const Vector<float> samples = floats({ 0.5f, 0.5f });
	struct Case {
		int format;
		const char *report;
	};
	const Case cases[] = {
		{ AudioEffectRecord::FORMAT_QOA, "Quite OK Audio encoding is not available in this build." },
		{ 4, "Format not implemented." },
		{ -1, "Format not implemented." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_TRUE(AudioEffectRecord::encode_recording(samples, c.format).is_empty()) << c.format;
		EXPECT_TRUE(errors.contains(c.report)) << c.format;
	}
}
