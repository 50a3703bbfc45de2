// Movie recording: the base of every writer back end, the process-wide table
// of registered back ends, and the fixed-rate recording flow.
//
// Flow (main thread only): begin() once, record_frame() once per main-loop
// iteration after drawing, end_recording() once at shutdown. Each frame hands
// the back end the main window's image fitted to the movie size and exactly
// floor(mix_rate / fps) audio frames, mixed on the spot by the dummy audio
// driver (whose mixing thread is off in movie mode).
//
// The writer table is not owned: whoever registers a writer deletes it. It
// only grows and has no lock (registration happens during start-up).
//
// The frame read-back and the window title come through the hooks below; with
// no frame source every frame is written black at the movie size, so video
// and audio stay in step.
#pragma once

#include "core/io/image.h"
#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "servers/audio/audio_server.h"

class MovieWriter : public Object {
	VXCLASS(MovieWriter, Object);

public:
	// What the rendering side gives for the frame just drawn in the main window.
	struct FrameCapture {
		Ref<Image> image; // null when the renderer has no pixels to give
		bool hdr_2d = false; // image is linear and needs RGBA8 + sRGB
		double cpu_render_time_ms = 0.0; // viewport CPU time + frame setup time
		double gpu_render_time_ms = 0.0;
	};
	typedef FrameCapture (*FrameSourceFunc)();
	typedef void (*TitleSetterFunc)(const String &p_title);

	static constexpr uint32_t MAX_WRITERS = 8;

private:
	static MovieWriter *writers[MAX_WRITERS];
	static uint32_t writer_count;
	static FrameSourceFunc frame_source;
	static TitleSetterFunc title_setter;

	uint64_t fps = 0;
	uint64_t mix_rate = 0;
	uint32_t audio_channel_count = 0;
	Vector2i movie_size;
	float cpu_render_time = 0.0f;
	float gpu_render_time = 0.0f;
	uint64_t encoding_time_usec = 0;
	String project_name;
	LocalVector<int32_t> audio_frame_block;
	bool missing_image_reported = false;

	Ref<Image> _fit_frame(const FrameCapture &p_capture) const;

protected:
	VXVIRTUAL_REQUIRED_CONST(uint32_t, _get_audio_mix_rate)
	VXVIRTUAL_REQUIRED_CONST(int32_t, _get_audio_speaker_mode)
	VXVIRTUAL_REQUIRED(Error, _write_begin, const Vector2i &, int64_t, const String &)
	VXVIRTUAL_REQUIRED(Error, _write_frame, const Ref<Image> &, VXExtensionConstPtr<void>)
	VXVIRTUAL_REQUIRED(void, _write_end)
	VXVIRTUAL_REQUIRED_CONST(bool, _handles_file, const String &)
	VXVIRTUAL_CONST(PackedStringArray, _get_supported_extensions)

	static void _bind_methods();

public:
	virtual uint32_t get_audio_mix_rate() const;
	virtual AudioServer::SpeakerMode get_audio_speaker_mode() const;
	virtual Error write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	virtual Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data);
	virtual void write_end();
	virtual bool handles_file(const String &p_path) const;
	virtual void get_supported_extensions(List<String> *r_extensions) const;

	static void add_writer(MovieWriter *p_writer);
	// Later registrations win when two writers claim the same path.
	static MovieWriter *writer_for_path(const String &p_path);
	static void update_movie_file_hint();
	// Forgets every registered writer (shutdown and tests); deletes none.
	static void clear_writers();

	static void set_frame_source(FrameSourceFunc p_func) { frame_source = p_func; }
	static void set_title_setter(TitleSetterFunc p_func) { title_setter = p_func; }

	// "HH:MM:SS:FF"; p_fps must be 1 or more.
	static String frame_time_code(uint64_t p_frames, uint64_t p_fps);

	// Refuses an fps of 0 (nothing is started; record_frame then does nothing).
	void begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	void record_frame();
	void end_recording();

	uint32_t get_audio_frames_per_video_frame() const { return fps ? uint32_t(mix_rate / fps) : 0; }
	uint32_t get_audio_channel_count() const { return audio_channel_count; }
};
