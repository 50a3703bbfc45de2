#include "tests/servers/audio/audio_test_fixture.h"

#include "tests/support/test_os.h"

namespace {
struct FakeDriver : FakeAudioDriver {
	FakeDriver(const char *p_name, bool p_ok) {
		name = p_name;
		init_ok = p_ok;
	}
};

struct DriverTable : testing::Test {
	ProjectSettings *ps = nullptr;
	void SetUp() override {
		ps = memnew(ProjectSettings);
		AudioDriverManager::reset();
		AudioDriver::set_singleton(nullptr);
		AudioDriverDummy::get_dummy_instance()->set_use_threads(false);
	}
	void TearDown() override {
		AudioDriverManager::get_driver(AudioDriverManager::get_driver_count() - 1)->finish();
		AudioDriverManager::reset();
		AudioDriver::set_singleton(nullptr);
		memdelete(ps);
	}
};
} // namespace

TEST_F(DriverTable, DummyStaysLastAndTableHoldsNinePlatformDrivers) {
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 1);
	FakeDriver drivers[10] = { { "a", true }, { "b", true }, { "c", true }, { "d", true }, { "e", true }, { "f", true }, { "g", true }, { "h", true }, { "i", true }, { "j", true } };
	for (int i = 0; i < 3; i++) {
		AudioDriverManager::add_driver(&drivers[i]);
	}
	EXPECT_STREQ(AudioDriverManager::get_driver(0)->get_name(), "a");
	EXPECT_STREQ(AudioDriverManager::get_driver(2)->get_name(), "c");
	EXPECT_STREQ(AudioDriverManager::get_driver(3)->get_name(), "Dummy");
	for (int i = 3; i < 9; i++) {
		AudioDriverManager::add_driver(&drivers[i]);
	}
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 10);
	ErrorCapture errors;
	AudioDriverManager::add_driver(&drivers[9]);
	EXPECT_TRUE(errors.contains("driver_count >= MAX_DRIVERS"));
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 10);
	EXPECT_EQ(AudioDriverManager::get_driver(10), nullptr);
	EXPECT_STREQ(AudioDriverManager::get_driver(9)->get_name(), "Dummy");
}

TEST_F(DriverTable, InitializeFallsBackInTableOrder) {
	FakeDriver bad("bad", false), good("good", true);
	AudioDriverManager::add_driver(&bad);
	AudioDriverManager::add_driver(&good);
	{
		ErrorCapture errors;
		AudioDriverManager::initialize(0);
		EXPECT_EQ(AudioDriver::get_singleton(), &good);
		EXPECT_EQ(bad.init_calls, 1);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	good.init_ok = false;
	AudioDriver::set_singleton(nullptr);
	ErrorCapture errors;
	AudioDriverManager::initialize(-1);
	EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
	EXPECT_TRUE(errors.contains("All audio drivers failed, falling back to the dummy driver."));
}

TEST_F(DriverTable, DummyAloneOrChosenWarnsNothing) {
	ErrorCapture errors;
	AudioDriverManager::initialize(-1);
	EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(DriverTable, BadConfiguredMixRateFallsBackTo44100) {
	ps->set_setting("audio/driver/mix_rate", 0);
	AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_instance();
	dummy->set_mix_rate(-1);
	ErrorCapture errors;
	AudioDriverManager::initialize(-1);
	EXPECT_EQ(dummy->get_mix_rate(), 44100);
	EXPECT_TRUE(errors.contains("Invalid mix rate of 0, consider reassigning setting 'audio/driver/mix_rate'."));
}

TEST_F(AudioServerTest, ManualMixSplitsIntoDriverSizedCalls) {
	const uint64_t before = server->get_process_count();
	mix(10000);
	EXPECT_EQ(server->get_process_count() - before, 3u); // 4096 + 4096 + 1808
	EXPECT_EQ(server->get_mixed_frame_count(), 10240u); // 20 blocks of 512
	TestOS::get()->advance_ticks(50000);
	EXPECT_NEAR(server->get_time_to_next_mix(), 1808.0 / 44100.0 - 0.05, 1e-9);
}

TEST_F(AudioServerTest, SpeakerModeChangeResizesInterleave) {
	dummy->set_speaker_mode(AudioDriver::SPEAKER_SURROUND_51);
	play([](int64_t) { return AudioFrame(0.5f, 0.25f); });
	const std::vector<int32_t> out = mix(600);
	ASSERT_EQ(out.size(), 600u * 6);
	// Every pair of Master carries the playback; frame 580 is past the delay.
	for (int k = 0; k < 3; k++) {
		EXPECT_EQ(out[580 * 6 + k * 2], to_output(0.5f));
		EXPECT_EQ(out[580 * 6 + k * 2 + 1], to_output(0.25f));
	}
	EXPECT_TRUE(server->has_bus_channel(0, 2));
	EXPECT_FALSE(server->has_bus_channel(0, 3));
}

TEST_F(AudioServerTest, ManualMixRefusedWhileThreaded) {
	dummy->set_use_threads(true);
	ErrorCapture errors;
	int32_t buf[4] = { 7, 7, 7, 7 };
	dummy->mix_audio(2, buf);
	EXPECT_TRUE(errors.contains("use_threads == true"));
	EXPECT_EQ(buf[0], 7);
	dummy->set_use_threads(false);
}

TEST(AudioDriverInput, WriteOnEmptyRingWarnsAndStoresNothing) {
	FakeAudioDriver driver;
	ErrorCapture errors;
	driver.input_buffer_write(5);
	driver.input_buffer_write(5);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("input_buffer_write: Invalid input_position=0 input_buffer.size()=0"));
	driver.setup_input_buffer(1); // 8 samples
	for (int i = 0; i < 10; i++) {
		driver.input_buffer_write(i);
	}
	EXPECT_EQ(driver.get_input_position(), 2u);
	EXPECT_EQ(driver.get_input_size(), 8u);
	EXPECT_EQ(driver.get_input_buffer()[0], 8);
}

// With every driver failed none is current: the server's forwarders answer
// neutral values instead of reaching through a null driver.
TEST_F(AudioServerTest, NoCurrentDriverGivesNeutralAnswers) {
	AudioDriver::set_singleton(nullptr);
	ErrorCapture errors;
	server->lock();
	server->unlock();
	EXPECT_EQ(server->get_mix_rate(), 44100.0f);
	EXPECT_EQ(server->get_output_latency(), 0.0);
	EXPECT_EQ(server->get_driver_name(), String());
	EXPECT_EQ(server->set_input_device_active(true), FAILED);
	EXPECT_TRUE(server->get_input_frames(4).is_empty());
	EXPECT_TRUE(errors.contains("driver"));
	AudioDriver::set_singleton(dummy);
}
