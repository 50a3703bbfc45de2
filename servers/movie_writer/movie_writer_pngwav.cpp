#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"

namespace {

// Channels of the WAV for a speaker mode; unknown modes fall back to stereo.
uint32_t wav_channels(AudioServer::SpeakerMode p_mode) {
	switch (p_mode) {
		case AudioServer::SPEAKER_SURROUND_31:
			return 4;
		case AudioServer::SPEAKER_SURROUND_51:
			return 6;
		case AudioServer::SPEAKER_SURROUND_71:
			return 8;
		default:
			return 2;
	}
}

constexpr uint32_t WAV_HEADER_TAIL = 36; // RIFF size = data size + 36
constexpr uint64_t RIFF_SIZE_MAX = 0xFFFFFFFFu;

} // namespace

MovieWriterPNGWAV::MovieWriterPNGWAV() {
	mix_rate = uint32_t(int64_t(GLOBAL_GET("editor/movie_writer/mix_rate")));
	// A stored mode outside the known ones records stereo.
	const int64_t mode = GLOBAL_GET("editor/movie_writer/speaker_mode");
	speaker_mode = (mode >= AudioServer::SPEAKER_MODE_STEREO && mode <= AudioServer::SPEAKER_SURROUND_71) ? AudioServer::SpeakerMode(mode) : AudioServer::SPEAKER_MODE_STEREO;
}

bool MovieWriterPNGWAV::wav_block_fits(uint64_t p_data_size, uint32_t p_block_size) {
	return p_data_size + p_block_size + WAV_HEADER_TAIL <= RIFF_SIZE_MAX;
}

String MovieWriterPNGWAV::frame_number_text(uint32_t p_frame) {
	char32_t digits[9] = {};
	uint32_t value = p_frame;
	for (int i = 7; i >= 0; i--) {
		digits[i] = U'0' + char32_t(value % 10);
		value /= 10;
	}
	return String(digits);
}

Error MovieWriterPNGWAV::write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	ERR_FAIL_COND_V(p_fps == 0, ERR_INVALID_PARAMETER);
	base_path = p_base_path.get_basename();
	if (base_path.is_relative_path()) {
		base_path = "res://" + base_path;
	}

	Ref<DirAccess> d = DirAccess::open(base_path.get_base_dir());
	ERR_FAIL_COND_V(d.is_null(), FAILED);

	// The WAV is opened first: when it cannot be created the frames of an
	// earlier recording are still there.
	Ref<FileAccess> wav = FileAccess::open(base_path + ".wav", FileAccess::WRITE_READ);
	ERR_FAIL_COND_V_MSG(wav.is_null(), ERR_CANT_OPEN, "Condition \"f_wav.is_null()\" is true.");
	f_wav = wav;

	const String name = base_path.get_file();
	for (uint32_t n = 0;; n++) {
		if (d->remove(name + frame_number_text(n) + ".png") != OK) {
			break;
		}
	}
	d.unref();

	fps = p_fps;
	const uint32_t channels = wav_channels(speaker_mode);
	const uint32_t block_align = 4 * channels;

	f_wav->store_buffer((const uint8_t *)"RIFF", 4);
	f_wav->store_32(WAV_HEADER_TAIL);
	f_wav->store_buffer((const uint8_t *)"WAVE", 4);
	f_wav->store_buffer((const uint8_t *)"fmt ", 4);
	f_wav->store_32(16);
	f_wav->store_16(1);
	f_wav->store_16(uint16_t(channels));
	f_wav->store_32(mix_rate);
	f_wav->store_32(mix_rate * block_align);
	f_wav->store_16(uint16_t(block_align));
	f_wav->store_16(32);
	f_wav->store_buffer((const uint8_t *)"data", 4);
	f_wav->store_32(0);

	audio_block_size = (mix_rate / fps) * block_align;
	wav_data_start = uint32_t(f_wav->get_position());
	return OK;
}

Error MovieWriterPNGWAV::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);

	// Past this the RIFF size fields would wrap and the file would lie about
	// its length; the recording stops growing instead.
	ERR_FAIL_COND_V_MSG(!wav_block_fits(f_wav->get_position() - wav_data_start, audio_block_size), ERR_OUT_OF_MEMORY, "The WAV file of the movie is full (4 GiB); the recording stops here.");

	const Vector<uint8_t> png = p_image->save_png_to_buffer();
	{
		Ref<FileAccess> fi = FileAccess::open(base_path + frame_number_text(frame_count) + ".png", FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(fi.is_null(), ERR_CANT_CREATE, "Can't create the movie frame file.");
		fi->store_buffer(png.ptr(), uint64_t(png.size()));
	}

	// The mixer's 32-bit values are little-endian on every target we build.
	f_wav->store_buffer((const uint8_t *)p_audio_data, audio_block_size);
	frame_count++;
	return OK;
}

void MovieWriterPNGWAV::write_end() {
	if (f_wav.is_null()) {
		return;
	}
	const uint32_t data_size = uint32_t(f_wav->get_position() - wav_data_start);
	f_wav->seek(4);
	f_wav->store_32(data_size + WAV_HEADER_TAIL);
	f_wav->seek(40);
	f_wav->store_32(data_size);
	f_wav->seek(wav_data_start);
	f_wav->flush();
}

bool MovieWriterPNGWAV::handles_file(const String &p_path) const {
	return p_path.get_extension().to_lower() == "png";
}

void MovieWriterPNGWAV::get_supported_extensions(List<String> *r_extensions) const {
	r_extensions->push_back("png");
}
