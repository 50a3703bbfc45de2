#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/config/engine.h"
#include "drivers/png/resource_saver_png.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/io_test_dir.h"

#include <cstring>

namespace {

uint32_t le32(const std::vector<uint8_t> &p_b, size_t p_at) {
	return uint32_t(p_b[p_at]) | uint32_t(p_b[p_at + 1]) << 8 | uint32_t(p_b[p_at + 2]) << 16 | uint32_t(p_b[p_at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t> &p_b, size_t p_at) {
	return uint16_t(p_b[p_at] | p_b[p_at + 1] << 8);
}

// Records the images and audio it is handed.
class CapturingWriter : public MovieWriter {
public:
	uint32_t rate = 48000;
	std::vector<Ref<Image>> images;
	std::vector<std::vector<int32_t>> blocks;
	String claims = "png";
	int begins = 0;

	uint32_t get_audio_mix_rate() const override { return rate; }
	AudioServer::SpeakerMode get_audio_speaker_mode() const override { return AudioServer::SPEAKER_MODE_STEREO; }
	Error write_begin(const Vector2i &, uint32_t, const String &) override {
		begins++;
		return OK;
	}
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio) override {
		images.push_back(p_image);
		blocks.emplace_back(p_audio, p_audio + get_audio_frames_per_video_frame() * get_audio_channel_count());
		return OK;
	}
	void write_end() override {}
	bool handles_file(const String &p_path) const override { return p_path.get_extension() == claims; }
};

Ref<Image> solid(int p_w, int p_h, const Color &p_color) {
	Ref<Image> img = Image::create_empty(p_w, p_h, false, Image::FORMAT_RGBA8);
	img->fill(p_color);
	return img;
}

Ref<Image> next_frame;
MovieWriter::FrameCapture supply_frame() {
	MovieWriter::FrameCapture c;
	if (next_frame.is_valid()) {
		c.image = Image::create_from_data(next_frame->get_width(), next_frame->get_height(), false, next_frame->get_format(), next_frame->get_data());
	}
	return c;
}

} // namespace

class MovieWriterTest : public AudioServerTest {
protected:
	IoTestDir dir;
	SavePNGBufferFunc saved_saver = nullptr;
	Engine *engine = nullptr;

	void SetUp() override {
		AudioServerTest::SetUp();
		if (Engine::get_singleton() == nullptr) {
			engine = memnew(Engine);
		}
		ps->set_setting("editor/movie_writer/mix_rate", 48000);
		ps->set_setting("editor/movie_writer/speaker_mode", 0);
		saved_saver = Image::png_buffer_saver;
		Image::png_buffer_saver = &ResourceSaverPNG::save_image_to_buffer;
		MovieWriter::clear_writers();
		MovieWriter::set_frame_source(&supply_frame);
		next_frame = Ref<Image>();
	}
	void TearDown() override {
		MovieWriter::set_frame_source(nullptr);
		MovieWriter::clear_writers();
		next_frame = Ref<Image>();
		Image::png_buffer_saver = saved_saver;
		if (engine) {
			memdelete(engine);
		}
		AudioServerTest::TearDown();
	}
};

TEST_F(MovieWriterTest, PngWavRecordsFramesAndMixedAudio) {
	play([](int64_t) { return AudioFrame(0.25f, -0.5f); });
	next_frame = solid(4, 2, Color(1, 0, 0, 1));

	MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
	writer->begin(Vector2i(4, 2), 60, dir.path("shot.PNG"));
	writer->record_frame();
	writer->record_frame();
	writer->end_recording();
	memdelete(writer);

	const std::vector<uint8_t> wav = dir.read("shot.wav");
	ASSERT_EQ(wav.size(), 44u + 2 * 6400u);
	EXPECT_EQ(0, memcmp(wav.data(), "RIFF", 4));
	EXPECT_EQ(le32(wav, 4), 2 * 6400u + 36);
	EXPECT_EQ(0, memcmp(wav.data() + 8, "WAVEfmt ", 8));
	EXPECT_EQ(le32(wav, 16), 16u);
	EXPECT_EQ(le16(wav, 20), 1);
	EXPECT_EQ(le16(wav, 22), 2);
	EXPECT_EQ(le32(wav, 24), 48000u);
	EXPECT_EQ(le32(wav, 28), 384000u);
	EXPECT_EQ(le16(wav, 32), 8);
	EXPECT_EQ(le16(wav, 34), 32);
	EXPECT_EQ(0, memcmp(wav.data() + 36, "data", 4));
	EXPECT_EQ(le32(wav, 40), 2 * 6400u);
	// Every sample is the mixer's value, unchanged (the playback is heard
	// from the second block on).
	for (size_t i = 800; i < 2 * 800; i++) {
		ASSERT_EQ(int32_t(le32(wav, 44 + i * 8)), to_output(0.25f)) << i;
		ASSERT_EQ(int32_t(le32(wav, 48 + i * 8)), to_output(-0.5f)) << i;
	}

	for (const char *name : { "shot00000000.png", "shot00000001.png" }) {
		const std::vector<uint8_t> png = dir.read(name);
		ASSERT_GE(png.size(), 8u) << name;
		EXPECT_EQ(0, memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8)) << name;
	}
}

TEST_F(MovieWriterTest, HeaderFollowsSpeakerModeAndRate) {
	struct Case {
		int mode;
		int rate;
		uint32_t fps;
		uint16_t channels;
		uint32_t block_bytes;
	};
	const Case cases[] = {
		{ 2, 44100, 30, 6, 35280 }, // 5.1
		{ 3, 48000, 60, 8, 800 * 32 }, // 7.1
		{ 7, 44100, 144, 2, 306 * 8 }, // unknown mode falls back to stereo
	};
	for (const Case &c : cases) {
		ps->set_setting("editor/movie_writer/mix_rate", c.rate);
		ps->set_setting("editor/movie_writer/speaker_mode", c.mode);
		MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
		ASSERT_EQ(writer->write_begin(Vector2i(2, 2), c.fps, dir.path("m.png")), OK);
		std::vector<int32_t> audio(c.block_bytes / 4, 7);
		ASSERT_EQ(writer->write_frame(solid(2, 2, Color(0, 0, 1, 1)), audio.data()), OK);
		writer->write_end();
		memdelete(writer);

		const std::vector<uint8_t> wav = dir.read("m.wav");
		ASSERT_EQ(wav.size(), 44u + c.block_bytes) << c.mode;
		EXPECT_EQ(le16(wav, 22), c.channels) << c.mode;
		EXPECT_EQ(le32(wav, 28), uint32_t(c.rate) * 4 * c.channels) << c.mode;
		EXPECT_EQ(le16(wav, 32), 4 * c.channels) << c.mode;
		EXPECT_EQ(le32(wav, 40), c.block_bytes) << c.mode;
	}
}

TEST_F(MovieWriterTest, BeginRemovesEarlierFramesUpToFirstGap) {
	for (int n = 0; n < 10; n++) {
		dir.write("shot0000000" + std::to_string(n) + ".png", std::string("old"));
	}
	dir.write("shot00000011.png", std::string("old"));

	MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
	ASSERT_EQ(writer->write_begin(Vector2i(2, 2), 60, dir.path("shot.png")), OK);
	memdelete(writer);

	for (int n = 0; n < 10; n++) {
		EXPECT_FALSE(std::filesystem::exists(dir.host("shot0000000" + std::to_string(n) + ".png"))) << n;
	}
	EXPECT_TRUE(std::filesystem::exists(dir.host("shot00000011.png")));
}

TEST_F(MovieWriterTest, FailedStartsLeaveEarlierFilesAndRefuseFrames) {
	dir.write("shot00000000.png", std::string("old"));
	std::filesystem::create_directory(dir.host("shot.wav")); // the WAV cannot be created

	MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
	EXPECT_EQ(writer->write_begin(Vector2i(2, 2), 60, dir.path("shot.png")), ERR_CANT_OPEN);
	EXPECT_TRUE(std::filesystem::exists(dir.host("shot00000000.png")));
	EXPECT_EQ(writer->write_begin(Vector2i(2, 2), 60, dir.path("missing/shot.png")), FAILED);

	std::vector<int32_t> audio(1600, 0);
	EXPECT_EQ(writer->write_frame(solid(2, 2, Color()), audio.data()), ERR_UNCONFIGURED);
	writer->write_end(); // nothing open: no effect
	memdelete(writer);
	EXPECT_FALSE(std::filesystem::exists(dir.host("missing")));
}

TEST_F(MovieWriterTest, FramesAreFittedToTheMovieSize) {
	CapturingWriter *writer = memnew(CapturingWriter);
	writer->begin(Vector2i(2, 2), 60, dir.path("a.png"));

	// A 4x2 capture for a square movie keeps its middle two columns.
	Ref<Image> wide = solid(4, 2, Color(1, 0, 0, 1));
	for (int y = 0; y < 2; y++) {
		wide->set_pixel(1, y, Color(0, 1, 0, 1));
		wide->set_pixel(2, y, Color(0, 1, 0, 1));
	}
	next_frame = wide;
	writer->record_frame();
	// A 2x4 capture keeps its middle two rows.
	Ref<Image> tall = solid(2, 4, Color(1, 0, 0, 1));
	for (int x = 0; x < 2; x++) {
		tall->set_pixel(x, 1, Color(0, 0, 1, 1));
		tall->set_pixel(x, 2, Color(0, 0, 1, 1));
	}
	next_frame = tall;
	writer->record_frame();
	// Same aspect: resized only.
	next_frame = solid(8, 8, Color(0, 1, 0, 1));
	writer->record_frame();

	ASSERT_EQ(writer->images.size(), 3u);
	const Color expected[] = { Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(0, 1, 0, 1) };
	for (size_t i = 0; i < 3; i++) {
		ASSERT_EQ(writer->images[i]->get_size(), Vector2i(2, 2)) << i;
		for (int y = 0; y < 2; y++) {
			for (int x = 0; x < 2; x++) {
				EXPECT_TRUE(writer->images[i]->get_pixel(x, y).is_equal_approx(expected[i])) << i << " " << x << "," << y;
			}
		}
	}
	memdelete(writer);
}

TEST_F(MovieWriterTest, MissingImageBecomesBlackFrameAndAudioStaysInStep) {
	play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	CapturingWriter *writer = memnew(CapturingWriter);
	writer->rate = 44100;
	writer->begin(Vector2i(3, 2), 60, dir.path("a.png"));
	writer->record_frame();
	writer->record_frame();

	ASSERT_EQ(writer->images.size(), 2u);
	for (const Ref<Image> &img : writer->images) {
		ASSERT_TRUE(img.is_valid());
		EXPECT_EQ(img->get_size(), Vector2i(3, 2));
		EXPECT_TRUE(img->get_pixel(1, 1).is_equal_approx(Color(0, 0, 0, 0)));
	}
	ASSERT_EQ(writer->blocks[1].size(), 735u * 2);
	EXPECT_EQ(writer->blocks[1][0], to_output(0.5f));
	memdelete(writer);
}

TEST_F(MovieWriterTest, ZeroFrameRateIsRefused) {
	CapturingWriter *writer = memnew(CapturingWriter);
	writer->begin(Vector2i(2, 2), 0, dir.path("a.png"));
	EXPECT_EQ(writer->begins, 0);
	writer->record_frame();
	EXPECT_TRUE(writer->images.empty());
	memdelete(writer);
}

TEST(MovieWriterTable, LaterWriterWinsAndTableIsBounded) {
	MovieWriter::clear_writers();
	CapturingWriter a, b, other;
	other.claims = "avi";
	MovieWriter::add_writer(&a);
	MovieWriter::add_writer(&other);
	MovieWriter::add_writer(&b);
	EXPECT_EQ(MovieWriter::writer_for_path("x/clip.png"), &b);
	EXPECT_EQ(MovieWriter::writer_for_path("x/clip.avi"), &other);
	EXPECT_EQ(MovieWriter::writer_for_path("x/clip.ogv"), nullptr);

	CapturingWriter extra[5];
	for (CapturingWriter &w : extra) {
		w.claims = "none";
		MovieWriter::add_writer(&w);
	}
	CapturingWriter ninth; // refused: the table holds eight
	ninth.claims = "mkv";
	MovieWriter::add_writer(&ninth);
	EXPECT_EQ(MovieWriter::writer_for_path("clip.mkv"), nullptr);
	MovieWriter::clear_writers();
}

TEST(MovieWriterNames, TimeCodesFrameNumbersAndExtensions) {
	EXPECT_EQ(MovieWriter::frame_time_code(3912, 60), "00:01:05:12");
	EXPECT_EQ(MovieWriter::frame_time_code(3725 * 30 + 7, 30), "01:02:05:07");
	EXPECT_EQ(MovieWriter::frame_time_code(0, 1), "00:00:00:00");

	EXPECT_EQ(MovieWriterPNGWAV::frame_number_text(0), "00000000");
	EXPECT_EQ(MovieWriterPNGWAV::frame_number_text(1234567), "01234567");
	EXPECT_EQ(MovieWriterPNGWAV::frame_number_text(99999999), "99999999");

}

TEST(MovieWriterNames, WavStopsGrowingBeforeItsSizeFieldsWrap) {
	const uint64_t last = 0xFFFFFFFFull - 36;
	EXPECT_TRUE(MovieWriterPNGWAV::wav_block_fits(0, 6400));
	EXPECT_TRUE(MovieWriterPNGWAV::wav_block_fits(last - 6400, 6400));
	EXPECT_FALSE(MovieWriterPNGWAV::wav_block_fits(last - 6399, 6400));
	EXPECT_FALSE(MovieWriterPNGWAV::wav_block_fits(last, 8));
}

TEST_F(MovieWriterTest, FileHintListsEachExtensionOnceInOrder) {
	ps->set_setting("editor/movie_writer/movie_file", "");
	CapturingWriter a;
	MovieWriterPNGWAV *png = memnew(MovieWriterPNGWAV);
	MovieWriter::add_writer(png);
	MovieWriter::add_writer(&a); // adds nothing of its own
	MovieWriter::add_writer(png);
	MovieWriter::update_movie_file_hint();
	const PropertyInfo *info = ps->get_custom_property_info().getptr("editor/movie_writer/movie_file");
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->hint, PROPERTY_HINT_GLOBAL_SAVE_FILE);
	EXPECT_EQ(info->hint_string, "*.png");
	MovieWriter::clear_writers();
	memdelete(png);
}

TEST_F(MovieWriterTest, PngWavClaimsPngPathsInAnyCase) {
	MovieWriterPNGWAV writer;
	EXPECT_TRUE(writer.handles_file("C:/rec/shot.PNG"));
	EXPECT_TRUE(writer.handles_file("shot.png"));
	EXPECT_FALSE(writer.handles_file("shot.png.avi"));
	EXPECT_FALSE(writer.handles_file("png"));
}

namespace {
String last_title;
void remember_title(const String &p_title) {
	last_title = p_title;
}
} // namespace

TEST_F(MovieWriterTest, TitleAndSummaryReportFramesAndTimes) {
	ASSERT_NE(engine, nullptr); // a fresh engine: the frame count starts at 0
	ps->set_setting("application/config/name", "Demo");
	engine->set_write_movie_path("clip.png");
	MovieWriter::set_title_setter(&remember_title);

	CapturingWriter *writer = memnew(CapturingWriter);
	writer->begin(Vector2i(2, 2), 60, dir.path("clip.png"));
	for (int i = 0; i < 3912; i++) {
		engine->increment_frames_drawn();
	}
	writer->record_frame();
	EXPECT_EQ(last_title, "MovieWriter: Frame 3912 (time: 00:01:05:12) - Demo");

	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	TestOS::get()->advance_ticks(130000000 - now % 1000000); // 130 s and a fraction since start-up
	TestOS::get()->take_out();
	writer->end_recording();
	std::string out;
	for (const std::string &line : TestOS::get()->take_out()) {
		out += line + "\n";
	}
	EXPECT_NE(out.find("Done recording movie at path: "), std::string::npos) << out;
	EXPECT_NE(out.find("clip.png\n"), std::string::npos) << out;
	const int64_t real_seconds = int64_t(OS::get_singleton()->get_ticks_usec() / 1000000);
	const std::string real = "00:0" + std::to_string(real_seconds / 60) + ":" + (real_seconds % 60 < 10 ? "0" : "") + std::to_string(real_seconds % 60);
	const int speed = int(65.0f / float(real_seconds) * 100.0f);
	EXPECT_NE(out.find("3912 frames at 60 FPS (movie length: 00:01:05:12), recorded in " + real + " (" + std::to_string(speed) + "% of real-time speed)."), std::string::npos) << out;
	EXPECT_NE(out.find(std::string(80, '-')), std::string::npos) << out;

	MovieWriter::set_title_setter(nullptr);
	memdelete(writer);
}
