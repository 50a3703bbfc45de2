#pragma once

// Stands in for servers/rendering's default server in the profiler tests: a
// recording server whose last captured frame has the areas a test gives it.

#include "tests/support/rendering_server_recorder.h"

class FrameProfileServerRecorder : public RenderingServerRecorder {
public:
	uint64_t frame = 0;
	Vector<FrameProfileArea> areas;
	String adapter = "Test Adapter";

	Vector<FrameProfileArea> get_frame_profile() override { return areas; }
	uint64_t get_frame_profile_frame() override { return frame; }
	String get_video_adapter_name() const override { return adapter; }
};
