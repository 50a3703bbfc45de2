#include "drivers/wasapi/audio_driver_wasapi.h"

#include "core/config/project_settings.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(AudioDriverWASAPITest, SampleConversionsFollowTheFormats) {
	uint8_t buffer[8] = {};
	struct Case {
		uint16_t tag;
		int bits;
		int32_t sample;
		int32_t read_back;
	};
	const Case cases[] = {
		{ 1, 8, int32_t(0x7F000000), int32_t(0x7F000000) },
		{ 1, 16, int32_t(0x12345678), int32_t(0x12340000) },
		{ 1, 24, int32_t(0x12345678), int32_t(0x12345600) },
		{ 1, 24, int32_t(-256), int32_t(-256) },
		{ 1, 32, int32_t(-5), int32_t(-5) },
		{ 3, 32, int32_t(0x40000000), int32_t(0x40000000) },
	};
	for (const Case &c : cases) {
		memset(buffer, 0, sizeof(buffer));
		AudioDriverWASAPI::write_sample(c.tag, c.bits, buffer, 1, c.sample);
		EXPECT_EQ(AudioDriverWASAPI::read_sample(c.tag, c.bits, buffer, 1), c.read_back) << c.tag << "/" << c.bits;
	}
	// Float output keeps the top 16 bits: full scale is 32767 / 32768.
	AudioDriverWASAPI::write_sample(3, 32, buffer, 0, 0x7FFFFFFF);
	float f;
	memcpy(&f, buffer, 4);
	EXPECT_FLOAT_EQ(f, 32767.0f / 32768.0f);
	// Captured +1.0 would overflow the sample range: clamped.
	const float one = 1.0f;
	memcpy(buffer, &one, 4);
	EXPECT_EQ(AudioDriverWASAPI::read_sample(3, 32, buffer, 0), int32_t(32767u << 16));
	ErrorCapture errors;
	AudioDriverWASAPI::write_sample(7, 32, buffer, 0, 1);
	EXPECT_TRUE(errors.contains("WASAPI: Unknown format tag"));
}

TEST(AudioDriverWASAPITest, ChannelMapping) {
	EXPECT_EQ(AudioDriverWASAPI::engine_channels_for(1), 2u);
	EXPECT_EQ(AudioDriverWASAPI::engine_channels_for(7), 8u);
	EXPECT_EQ(AudioDriverWASAPI::engine_channels_for(6), 6u);
	ErrorCapture errors;
	EXPECT_EQ(AudioDriverWASAPI::engine_channels_for(10), 2u);
	EXPECT_TRUE(errors.contains("WASAPI: Unsupported number of channels: 10"));

	AudioDriverWASAPI::WASAPIDevice device;
	device.format_tag = 1;
	device.bits_per_sample = 32;
	const int32_t in[4] = { 100, 301, -7, 8 };
	int32_t out[20] = {};
	// Mono endpoint: the average of the two engine channels.
	device.channels = 1;
	AudioDriverWASAPI::write_frames(device, 2, in, reinterpret_cast<uint8_t *>(out), 2);
	EXPECT_EQ(out[0], 200);
	EXPECT_EQ(out[1], 0); // (-7 + 8) / 2 truncates toward zero
	// Ten channels: stereo then silence.
	for (int32_t &v : out) {
		v = 99;
	}
	device.channels = 10;
	AudioDriverWASAPI::write_frames(device, 2, in, reinterpret_cast<uint8_t *>(out), 2);
	EXPECT_EQ(out[0], 100);
	EXPECT_EQ(out[1], 301);
	EXPECT_EQ(out[2], 0);
	EXPECT_EQ(out[10], -7);
	EXPECT_EQ(out[19], 0);
}

// A stereo float endpoint with a 64-frame buffer that plays 16 frames per
// padding query; it can be made to vanish.
class FakeEndpoint : public WASAPIEndpoint {
public:
	static inline int opened = 0;
	static inline bool lose_device = false;
	static inline bool refuse_open = false;
	static inline std::vector<float> written;
	uint32_t queued = 0;
	std::vector<uint8_t> staging;

	Format get_mix_format() const override { return Format(); }
	Result initialize(uint32_t p_rate) override { return RESULT_OK; }
	uint32_t get_buffer_size() const override { return 64; }
	float get_latency() const override { return 0.01f; }
	Result start() override { return RESULT_OK; }
	Result stop() override { return RESULT_OK; }
	Result get_current_padding(uint32_t &r_padding) override {
		if (lose_device) {
			return RESULT_DEVICE_INVALIDATED;
		}
		queued = queued > 16 ? queued - 16 : 0;
		r_padding = queued;
		return RESULT_OK;
	}
	uint8_t *get_buffer(uint32_t p_frames, Result &r_result) override {
		staging.assign(p_frames * 8, 0);
		r_result = RESULT_OK;
		return staging.data();
	}
	Result release_buffer(uint32_t p_frames) override {
		const float *f = reinterpret_cast<const float *>(staging.data());
		written.insert(written.end(), f, f + p_frames * 2);
		queued += p_frames;
		return RESULT_OK;
	}
	Result get_next_packet_size(uint32_t &r_frames) override {
		r_frames = 0;
		return RESULT_OK;
	}
	const uint8_t *get_capture_buffer(uint32_t &r_frames, bool &r_silent, Result &r_result) override { return nullptr; }
	Result release_capture_buffer(uint32_t p_frames) override { return RESULT_OK; }

	static PackedStringArray names(bool p_input) {
		PackedStringArray list;
		list.push_back("Fake");
		return list;
	}
	static WASAPIEndpoint *open(const String &p_name, bool p_input) {
		if (refuse_open) {
			return nullptr;
		}
		opened++;
		return memnew(FakeEndpoint);
	}
	static const WASAPIEndpointApi *api() {
		static WASAPIEndpointApi a;
		a.get_device_names = &names;
		a.open = &open;
		return &a;
	}
};

// The driver reads its mix rate from the project settings.
class WASAPIDriverTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	void SetUp() override { settings = memnew(ProjectSettings); }
	void TearDown() override { memdelete(settings); }
};

TEST_F(WASAPIDriverTest, PassesWriteWhatFitsAndReopenALostDevice) {
	FakeEndpoint::opened = 0;
	FakeEndpoint::lose_device = false;
	FakeEndpoint::refuse_open = false;
	FakeEndpoint::written.clear();
	AudioDriverWASAPI driver(FakeEndpoint::api());
	ASSERT_EQ(driver.init(), OK);
	// The mixing thread is stopped and the endpoints closed; the passes below
	// run on this thread, one at a time.
	driver.finish();
	ASSERT_EQ(FakeEndpoint::opened, 1);
	const PackedStringArray devices = driver.get_output_device_list();
	ASSERT_EQ(devices.size(), 2);
	EXPECT_EQ(devices[0], String("Default"));

	uint32_t avail = 0;
	uint32_t offset = 0;
	driver.process_pass(avail, offset); // no endpoint: reopened and started
	EXPECT_EQ(FakeEndpoint::opened, 2);
	EXPECT_EQ(avail, 0u);
	driver.process_pass(avail, offset); // a whole block fits
	EXPECT_EQ(FakeEndpoint::written.size(), 128u);
	driver.process_pass(avail, offset); // 16 frames were played: room for 16
	EXPECT_EQ(FakeEndpoint::written.size(), 160u);
	EXPECT_EQ(avail, 48u);
	EXPECT_EQ(offset, 32u);

	ErrorCapture errors;
	FakeEndpoint::lose_device = true;
	driver.process_pass(avail, offset); // lost: closed and reopened at once
	EXPECT_TRUE(errors.contains("WASAPI: Current output_device invalidated, closing output_device"));
	EXPECT_EQ(FakeEndpoint::opened, 3);
	FakeEndpoint::refuse_open = true;
	driver.process_pass(avail, offset); // lost again, the reopen fails
	driver.process_pass(avail, offset); // waits out the countdown
	EXPECT_EQ(FakeEndpoint::opened, 3);

	driver.set_output_device("Fake");
	EXPECT_EQ(driver.get_output_device(), String("Default")); // applied by the next pass
	driver.finish();
}

TEST_F(WASAPIDriverTest, RunsOnTheAlsaNullDevice) {
	struct NullDevice {
		static WASAPIEndpoint *open(const String &p_name, bool p_input) {
			return wasapi_alsa_api()->open("null", p_input);
		}
		static const WASAPIEndpointApi *api() {
			static WASAPIEndpointApi a = *wasapi_alsa_api();
			a.open = &open;
			return &a;
		}
	};
	AudioDriverWASAPI driver(NullDevice::api());
	if (driver.init() != OK) {
		GTEST_SKIP() << "no ALSA null device here";
	}
	driver.start();
	OS::get_singleton()->delay_usec(20000);
	EXPECT_GT(driver.get_mix_rate(), 0);
	driver.finish();
}

} // namespace
