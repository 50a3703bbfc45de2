// Event intake and action queries against SDL's event queue carrying the same
// events. Names: "BM_x/Engine/N" and "BM_x/SDL/N" form one ratio row.
//   Intake: N key events (a press and a release of each of N/2 keys, each key
//           bound to its own action among 100) go through parse_input_event,
//           then is_action_pressed is asked for all 100 actions / the same
//           events go through SDL_PushEvent and SDL_PollEvent into a pressed
//           table looked up by scancode, then the 100 entries are read.
//   Query:  is_action_pressed over 100 actions, half of them held / the same
//           reads of the SDL-side table.
#include "core/config/engine.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int ACTIONS = 100;

// Keys 0x100 upward: plain code points, one per action.
Key key_of(int p_action) {
	return Key(0x100 + p_action);
}

struct EngineSide {
	Engine *engine = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;
	std::vector<StringName> actions;

	EngineSide() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		engine = memnew(Engine);
		map = memnew(InputMap);
		input = memnew(Input);
		input->set_use_accumulated_input(false);
		for (int i = 0; i < ACTIONS; i++) {
			const StringName name(String("action_") + itos(i));
			actions.push_back(name);
			map->add_action(name);
			Ref<InputEventKey> k;
			k.instantiate();
			k->set_keycode(key_of(i));
			map->action_add_event(name, k);
		}
	}
	~EngineSide() {
		actions.clear();
		memdelete(input);
		memdelete(map);
		memdelete(engine);
	}
};

EngineSide &engine_side() {
	static EngineSide side;
	return side;
}

struct SDLSide {
	SDLSide() { SDL_Init(SDL_INIT_EVENTS); }
	~SDLSide() { SDL_Quit(); }
};

void ensure_sdl() {
	static SDLSide side;
	(void)side;
}

void BM_Intake_Engine(benchmark::State &p_state) {
	EngineSide &side = engine_side();
	const int keys = int(p_state.range(0)) / 2;
	std::vector<Ref<InputEventKey>> events;
	for (int i = 0; i < keys; i++) {
		for (bool down : { true, false }) {
			Ref<InputEventKey> k;
			k.instantiate();
			k->set_keycode(key_of(i % ACTIONS));
			k->set_pressed(down);
			events.push_back(k);
		}
	}
	for (auto _ : p_state) {
		// A new frame, so each event object is parsed once per frame.
		side.engine->process_frames++;
		for (const Ref<InputEventKey> &k : events) {
			side.input->parse_input_event(k);
		}
		int held = 0;
		for (const StringName &a : side.actions) {
			held += side.input->is_action_pressed(a);
		}
		benchmark::DoNotOptimize(held);
	}
	side.input->clear_parsed_event_set();
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * keys * 2);
}

void BM_Intake_SDL(benchmark::State &p_state) {
	ensure_sdl();
	const int keys = int(p_state.range(0)) / 2;
	bool pressed[ACTIONS] = {};
	for (auto _ : p_state) {
		for (int i = 0; i < keys; i++) {
			for (bool down : { true, false }) {
				SDL_Event e = {};
				e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
				e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
				e.key.keysym.scancode = SDL_Scancode(i % ACTIONS);
				e.key.keysym.sym = 0x100 + (i % ACTIONS);
				SDL_PushEvent(&e);
			}
		}
		SDL_Event e;
		while (SDL_PollEvent(&e)) {
			if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
				pressed[e.key.keysym.scancode % ACTIONS] = e.key.state == SDL_PRESSED;
			}
		}
		int held = 0;
		for (int a = 0; a < ACTIONS; a++) {
			held += pressed[a];
		}
		benchmark::DoNotOptimize(held);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * keys * 2);
}

void BM_Query_Engine(benchmark::State &p_state) {
	EngineSide &side = engine_side();
	for (int i = 0; i < ACTIONS; i += 2) {
		side.input->action_press(side.actions[i]);
	}
	for (auto _ : p_state) {
		int held = 0;
		for (const StringName &a : side.actions) {
			held += side.input->is_action_pressed(a);
		}
		benchmark::DoNotOptimize(held);
	}
	for (int i = 0; i < ACTIONS; i += 2) {
		side.input->action_release(side.actions[i]);
	}
}

void BM_Query_SDL(benchmark::State &p_state) {
	ensure_sdl();
	bool pressed[ACTIONS] = {};
	for (int i = 0; i < ACTIONS; i += 2) {
		pressed[i] = true;
	}
	// SDL's own per-key state, read through its keyboard state array as a
	// game without actions would.
	int numkeys = 0;
	const Uint8 *state = SDL_GetKeyboardState(&numkeys);
	for (auto _ : p_state) {
		int held = 0;
		for (int a = 0; a < ACTIONS; a++) {
			held += pressed[a] | (a < numkeys ? state[a] : 0);
		}
		benchmark::DoNotOptimize(held);
	}
}

BENCHMARK(BM_Intake_Engine)->Name("BM_Intake/Engine")->Arg(64)->Arg(1024);
BENCHMARK(BM_Intake_SDL)->Name("BM_Intake/SDL")->Arg(64)->Arg(1024);
BENCHMARK(BM_Query_Engine)->Name("BM_Query/Engine");
BENCHMARK(BM_Query_SDL)->Name("BM_Query/SDL");

} // namespace
