#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_glue.h"
#include "servers/audio/audio_driver_dummy.h"

MovieWriter *MovieWriter::writers[MovieWriter::MAX_WRITERS] = {};
uint32_t MovieWriter::writer_count = 0;
MovieWriter::FrameSourceFunc MovieWriter::frame_source = nullptr;
MovieWriter::TitleSetterFunc MovieWriter::title_setter = nullptr;

uint32_t MovieWriter::get_audio_mix_rate() const {
	uint32_t ret = 48000;
	_vxvirtual__get_audio_mix_rate_call(ret);
	return ret;
}

AudioServer::SpeakerMode MovieWriter::get_audio_speaker_mode() const {
	int32_t ret = AudioServer::SPEAKER_MODE_STEREO;
	_vxvirtual__get_audio_speaker_mode_call(ret);
	return AudioServer::SpeakerMode(ret);
}

Error MovieWriter::write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	Error ret = ERR_UNCONFIGURED;
	_vxvirtual__write_begin_call(p_movie_size, int64_t(p_fps), p_base_path, ret);
	return ret;
}

Error MovieWriter::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	Error ret = ERR_UNCONFIGURED;
	_vxvirtual__write_frame_call(p_image, VXExtensionConstPtr<void>(p_audio_data), ret);
	return ret;
}

void MovieWriter::write_end() {
	_vxvirtual__write_end_call();
}

bool MovieWriter::handles_file(const String &p_path) const {
	bool ret = false;
	_vxvirtual__handles_file_call(p_path, ret);
	return ret;
}

void MovieWriter::get_supported_extensions(List<String> *r_extensions) const {
	PackedStringArray exts;
	if (_vxvirtual__get_supported_extensions_call(exts)) {
		for (int i = 0; i < exts.size(); i++) {
			r_extensions->push_back(exts[i]);
		}
	}
}

void MovieWriter::add_writer(MovieWriter *p_writer) {
	ERR_FAIL_COND(writer_count == MAX_WRITERS);
	writers[writer_count++] = p_writer;
}

MovieWriter *MovieWriter::writer_for_path(const String &p_path) {
	for (int i = int(writer_count) - 1; i >= 0; i--) {
		if (writers[i]->handles_file(p_path)) {
			return writers[i];
		}
	}
	return nullptr;
}

void MovieWriter::clear_writers() {
	for (uint32_t i = 0; i < writer_count; i++) {
		writers[i] = nullptr;
	}
	writer_count = 0;
}

void MovieWriter::update_movie_file_hint() {
	RBSet<String> found;
	for (uint32_t i = 0; i < writer_count; i++) {
		List<String> exts;
		writers[i]->get_supported_extensions(&exts);
		for (const List<String>::Element *e = exts.front(); e; e = e->next()) {
			found.insert(e->get());
		}
	}
	String hint;
	for (const RBSet<String>::Element *e = found.front(); e; e = e->next()) {
		if (!hint.is_empty()) {
			hint += ",";
		}
		hint += "*." + e->get();
	}
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, "editor/movie_writer/movie_file", PROPERTY_HINT_GLOBAL_SAVE_FILE, hint));
}

namespace {

String two_digits(int64_t p_value) {
	return String::num(double(p_value), 0).pad_zeros(2);
}

} // namespace

String MovieWriter::frame_time_code(uint64_t p_frames, uint64_t p_fps) {
	const int32_t seconds = int32_t(p_frames / p_fps);
	return vformat("%s:%s:%s:%s", two_digits(seconds / 3600), two_digits((seconds % 3600) / 60), two_digits(seconds % 60), two_digits(int64_t(p_frames % p_fps)));
}

void MovieWriter::begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	// Every per-frame division is by the frame rate.
	ERR_FAIL_COND_MSG(p_fps == 0, "Movie recording needs a frame rate of 1 or more.");

	project_name = GLOBAL_GET("application/config/name");
	movie_size = p_movie_size;

	print_line(vformat(U"Movie Maker mode enabled, recording movie in %s\u00D7%s @ %d FPS...", movie_size.x, movie_size.y, p_fps));

	String dir_path = p_base_path.get_base_dir();
	if (dir_path.is_relative_path()) {
		dir_path = "res://" + dir_path;
	}
	Ref<DirAccess> dir = DirAccess::open(dir_path);
	if (dir.is_valid()) {
		const uint64_t space = dir->get_space_left();
		if (double(space) < 10737418240.0) {
			WARN_PRINT(vformat("Current available space on disk is low (%s). MovieWriter will fail during movie recording if the disk runs out of available space.", String::humanize_size(space)));
		}
	}

	cpu_render_time = 0.0f;
	gpu_render_time = 0.0f;
	encoding_time_usec = 0;
	missing_image_reported = false;

	mix_rate = get_audio_mix_rate();
	AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_instance();
	if (dummy) {
		dummy->set_mix_rate(int(mix_rate));
		dummy->set_speaker_mode(AudioDriver::SpeakerMode(get_audio_speaker_mode()));
	}
	fps = p_fps;
	if ((mix_rate % fps) != 0) {
		WARN_PRINT("MovieWriter's audio mix rate (" + itos(int64_t(mix_rate)) + ") can not be divided by the recording FPS (" + itos(int64_t(fps)) + "). Audio may go out of sync over time.");
	}
	audio_channel_count = dummy ? uint32_t(dummy->get_channels()) : uint32_t(AudioDriver::get_total_channels_by_speaker_mode(AudioDriver::SpeakerMode(get_audio_speaker_mode())));
	audio_frame_block.resize(uint32_t(uint64_t(audio_channel_count) * mix_rate / fps));

	write_begin(movie_size, p_fps, p_base_path);
}

Ref<Image> MovieWriter::_fit_frame(const FrameCapture &p_capture) const {
	Ref<Image> image = p_capture.image;
	if (image.is_null() || image->is_empty()) {
		return Image::create_empty(movie_size.x, movie_size.y, false, Image::FORMAT_RGBA8);
	}
	if (image->get_size() != movie_size) {
		const float src_aspect = float(image->get_width()) / float(image->get_height());
		const float dst_aspect = float(movie_size.x) / float(movie_size.y);
		if (src_aspect > dst_aspect) {
			const int w = int(float(image->get_height()) * dst_aspect);
			image->crop_from_point((image->get_width() - w) / 2, 0, w, image->get_height());
		} else if (dst_aspect > src_aspect) {
			const int h = int(float(image->get_width()) / dst_aspect);
			image->crop_from_point(0, (image->get_height() - h) / 2, image->get_width(), h);
		}
		image->resize(movie_size.x, movie_size.y, Image::INTERPOLATE_BILINEAR);
	}
	if (p_capture.hdr_2d) {
		image->convert(Image::FORMAT_RGBA8);
		image->linear_to_srgb();
	}
	return image;
}

void MovieWriter::record_frame() {
	ERR_FAIL_COND_MSG(fps == 0, "Movie recording was not started.");

	const uint64_t frames = Engine::get_singleton()->get_frames_drawn();
	if (title_setter) {
		title_setter(vformat("MovieWriter: Frame %d (time: %s) - %s", frames, frame_time_code(frames, fps), project_name));
	}

	FrameCapture capture;
	if (frame_source) {
		capture = frame_source();
	}
	if ((capture.image.is_null() || capture.image->is_empty()) && !missing_image_reported) {
		// A black frame keeps the video as long as the audio.
		ERR_PRINT("The renderer gave no image for this frame; writing black frames instead.");
		missing_image_reported = true;
	}
	Ref<Image> image = _fit_frame(capture);
	cpu_render_time = float(double(cpu_render_time) + capture.cpu_render_time_ms);
	gpu_render_time = float(double(gpu_render_time) + capture.gpu_render_time_ms);

	AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_instance();
	if (dummy) {
		dummy->mix_audio(int(mix_rate / fps), audio_frame_block.ptr());
	}

	const uint64_t t0 = Time::get_singleton()->get_ticks_usec();
	write_frame(image, audio_frame_block.ptr());
	encoding_time_usec += Time::get_singleton()->get_ticks_usec() - t0;
}

void MovieWriter::end_recording() {
	ERR_FAIL_COND_MSG(fps == 0, "Movie recording was not started.");

	const uint64_t t0 = Time::get_singleton()->get_ticks_usec();
	write_end();
	encoding_time_usec += Time::get_singleton()->get_ticks_usec() - t0;

	const String rule = String("-").repeat(80);
	print_line(rule);
	String path = Engine::get_singleton()->get_write_movie_path();
	if (path.is_relative_path()) {
		path = ProjectSettings::get_singleton()->globalize_path("res://").path_join(path);
	}
	print_line(vformat("Done recording movie at path: %s", path));

	const uint64_t frames = Engine::get_singleton()->get_frames_drawn();
	const String movie_time = frame_time_code(frames, fps);
	const int32_t movie_seconds = int32_t(frames / fps);
	const int32_t real_seconds = int32_t(Time::get_singleton()->get_ticks_msec() / 1000);
	const String real_time = vformat("%s:%s:%s", two_digits(real_seconds / 3600), two_digits((real_seconds % 3600) / 60), two_digits(real_seconds % 60));
	const float speed = float(MAX(movie_seconds, 1)) / float(MAX(real_seconds, 1)) * 100.0f;
	print_line(vformat("%d frames at %d FPS (movie length: %s), recorded in %s (%d%% of real-time speed).", frames, fps, movie_time, real_time, speed));

	const float frame_count = float(frames);
	print_line(vformat("CPU render time: %.2f seconds (average: %.2f ms/frame)", cpu_render_time / 1000.0f, cpu_render_time / frame_count));
	print_line(vformat("GPU render time: %.2f seconds (average: %.2f ms/frame)", gpu_render_time / 1000.0f, gpu_render_time / frame_count));
	print_line(vformat("Encoding time: %.2f seconds (average: %.2f ms/frame)", float(encoding_time_usec) / 1000000.0f, (float(encoding_time_usec) / 1000.0f) / frame_count));
	print_line(rule);
}

void MovieWriter::_bind_methods() {
	ClassDB::bind_static_method("MovieWriter", D_METHOD("add_writer", "writer"), &MovieWriter::add_writer);

	VXVIRTUAL_BIND(_get_audio_mix_rate);
	VXVIRTUAL_BIND(_get_audio_speaker_mode);
	VXVIRTUAL_BIND(_handles_file, "path");
	VXVIRTUAL_BIND(_write_begin, "movie_size", "fps", "base_path");
	VXVIRTUAL_BIND(_write_frame, "frame_image", "audio_frame_block");
	VXVIRTUAL_BIND(_write_end);

	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/mix_rate", PROPERTY_HINT_RANGE, "8000,192000,1,suffix:Hz"), 48000);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/speaker_mode", PROPERTY_HINT_ENUM, "Stereo,3.1,5.1,7.1"), 0);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/video_quality", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"), 0.75);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/audio_bit_depth", PROPERTY_HINT_ENUM, "16:16,32:32"), 16);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/ogv/audio_quality", PROPERTY_HINT_RANGE, "-0.1,1.0,0.01"), 0.5);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/encoding_speed", PROPERTY_HINT_ENUM, "Fastest (Lowest Efficiency):4,Fast (Low Efficiency):3,Slow (High Efficiency):2,Slowest (Highest Efficiency):1"), 4);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/keyframe_interval", PROPERTY_HINT_RANGE, "1,1024,1"), 64);
	GLOBAL_DEF_BASIC("editor/movie_writer/movie_file", "");
	GLOBAL_DEF_BASIC("editor/movie_writer/disable_vsync", false);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "editor/movie_writer/fps", PROPERTY_HINT_RANGE, "1,300,1,suffix:FPS"), 60);
}
