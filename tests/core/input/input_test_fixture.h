// The input tests' fixture: an engine (for the frame counters), a settings
// store, the action map and the input singleton, with the event classes
// registered once per process and a dispatch function that records what it
// is handed.
#pragma once

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"

#include <gtest/gtest.h>

#include <vector>

void register_input_classes_once();

class InputTest : public testing::Test {
protected:
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;

	static std::vector<Ref<InputEvent>> dispatched;
	static void record_dispatch(const Ref<InputEvent> &p_event) { dispatched.push_back(p_event); }

	void SetUp() override;
	void TearDown() override;

	// Advances the process-frame count by one, as the main iteration does.
	void next_frame() { engine->process_frames++; }
	void begin_physics_step() {
		engine->increment_physics_frames();
		engine->in_physics_frame = true;
	}
	void end_physics_step() { engine->in_physics_frame = false; }
};

Ref<InputEventKey> make_key(Key p_keycode, bool p_pressed, int p_device = 0);
