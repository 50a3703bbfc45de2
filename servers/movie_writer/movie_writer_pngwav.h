// Movie back end with no video encoder: each frame becomes a numbered PNG
// (<base>00000000.png, <base>00000001.png, ...) and the whole sound track one
// RIFF WAV of 32-bit integer PCM (<base>.wav), the mixer's values copied
// unchanged. The WAV header is written with placeholder sizes and patched by
// write_end, so audio streams out without knowing its final length. A RIFF
// size field is 32 bits: a frame that would push the data past it is refused
// with an error and written to neither file.
//
// Main thread only; the WAV stays open until the next write_begin or the
// writer's destruction.
#pragma once

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

class MovieWriterPNGWAV : public MovieWriter {
	VXCLASS(MovieWriterPNGWAV, MovieWriter);

	uint32_t mix_rate = 48000;
	AudioServer::SpeakerMode speaker_mode = AudioServer::SPEAKER_MODE_STEREO;
	String base_path;
	uint32_t frame_count = 0;
	uint32_t fps = 0;
	uint32_t audio_block_size = 0;
	Ref<FileAccess> f_wav;
	uint32_t wav_data_start = 0;

public:
	// Whether p_block_size more bytes of samples still fit the 32-bit RIFF
	// size fields after p_data_size bytes.
	static bool wav_block_fits(uint64_t p_data_size, uint32_t p_block_size);

	// Eight decimal digits, most significant first.
	static String frame_number_text(uint32_t p_frame);

	uint32_t get_audio_mix_rate() const override { return mix_rate; }
	AudioServer::SpeakerMode get_audio_speaker_mode() const override { return speaker_mode; }
	Error write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
	void write_end() override;
	bool handles_file(const String &p_path) const override;
	void get_supported_extensions(List<String> *r_extensions) const override;

	MovieWriterPNGWAV();
};
