// Input messages pumped into engine events against SDL's event queue carrying
// the same input. Names: "BM_Pump/Engine/N" and "BM_Pump/SDL/N" form one
// ratio row.
//   Engine: N messages (mouse moves, button presses and releases, key downs
//           with their characters and key ups, in turn) are posted to the
//           main window's queue and pumped by process_events every 256
//           messages, as frames would; each becomes an input event handed to
//           the window's input callback, which counts it.
//   SDL:    the same N events go through SDL_PushEvent and are drained with
//           SDL_PollEvent every 256 events, each counted by type.
// The display server needs an X display: a private Xvfb is started, and the
// engine side is skipped when it cannot run.
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "platform/windows/display_server_windows.h"
#include "platform/windows/os_windows.h"
#include "tests/support/xvfb_server.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int FRAME = 256;

class CountingCallable : public CallableCustom {
public:
	int64_t *count = nullptr;

	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 3; }
	String get_as_text() const override { return "counting"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "counting"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		(*count)++;
	}
};

struct EngineSide {
	XvfbServer xvfb;
	OS_Windows *os = nullptr;
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;
	DisplayServer *ds = nullptr;
	int64_t events = 0;

	EngineSide() {
		if (!xvfb.is_running()) {
			return;
		}
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		// The pump runs on the main thread only, as start-up arranges.
		Thread::claim_main_id();
		os = memnew(OS_Windows(nullptr));
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
		map = memnew(InputMap);
		input = memnew(Input);
		input->set_use_accumulated_input(false);
		Error err = FAILED;
		ds = DisplayServerWindows::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(640, 480), DisplayServer::SCREEN_PRIMARY, 0, 0, err);
		if (ds) {
			CountingCallable *counter = memnew(CountingCallable);
			counter->count = &events;
			ds->window_set_input_event_callback(Callable(counter));
		}
	}
	~EngineSide() {
		if (ds) {
			memdelete(ds);
		}
		if (input) {
			memdelete(input);
			memdelete(map);
			memdelete(settings);
			memdelete(engine);
			memdelete(os);
		}
	}
};

EngineSide &engine_side() {
	static EngineSide side;
	return side;
}

// The i-th message of the mix: (message, wParam, lParam).
void message_of(int p_i, UINT &r_message, WPARAM &r_wparam, LPARAM &r_lparam) {
	const int x = p_i % 600;
	switch (p_i % 6) {
		case 0:
			r_message = WM_MOUSEMOVE;
			r_wparam = 0;
			r_lparam = MAKELPARAM(x, 100);
			break;
		case 1:
			r_message = WM_LBUTTONDOWN;
			r_wparam = MK_LBUTTON;
			r_lparam = MAKELPARAM(x, 100);
			break;
		case 2:
			r_message = WM_LBUTTONUP;
			r_wparam = 0;
			r_lparam = MAKELPARAM(x, 100);
			break;
		case 3:
			r_message = WM_KEYDOWN;
			r_wparam = 'A' + WPARAM(p_i % 26);
			r_lparam = 1 | (LPARAM(0x1E) << 16);
			break;
		case 4:
			r_message = WM_CHAR;
			r_wparam = 'a' + WPARAM(p_i % 26);
			r_lparam = 1 | (LPARAM(0x1E) << 16);
			break;
		default:
			r_message = WM_KEYUP;
			r_wparam = 'A' + WPARAM(p_i % 26);
			r_lparam = 1 | (LPARAM(0x1E) << 16) | LPARAM(0xC0000000u);
			break;
	}
}

void BM_Pump_Engine(benchmark::State &p_state) {
	EngineSide &side = engine_side();
	if (!side.ds) {
		p_state.SkipWithError(side.xvfb.is_running() ? "the display server could not start" : side.xvfb.failure().c_str());
		return;
	}
	const int n = int(p_state.range(0));
	const HWND hwnd = dynamic_cast<DisplayServerWindows *>(side.ds)->window_get_hwnd(DisplayServer::MAIN_WINDOW_ID);
	// Settle the window's own start-up traffic (activation timer) first.
	for (int i = 0; i < 5; i++) {
		side.ds->process_events();
	}
	side.events = 0;
	for (auto _ : p_state) {
		for (int i = 0; i < n; i++) {
			UINT message;
			WPARAM wparam;
			LPARAM lparam;
			message_of(i, message, wparam, lparam);
			PostMessageW(hwnd, message, wparam, lparam);
			if ((i + 1) % FRAME == 0) {
				side.ds->process_events();
				// A new frame: the input singleton forgets the frame's events.
				side.input->clear_parsed_event_set();
			}
		}
		side.ds->process_events();
		side.input->clear_parsed_event_set();
	}
	benchmark::DoNotOptimize(side.events);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

struct SDLSide {
	SDLSide() { SDL_Init(SDL_INIT_EVENTS); }
	~SDLSide() { SDL_Quit(); }
};

void BM_Pump_SDL(benchmark::State &p_state) {
	static SDLSide sdl;
	(void)sdl;
	const int n = int(p_state.range(0));
	int64_t counts[4] = {};
	auto drain = [&counts]() {
		SDL_Event e;
		while (SDL_PollEvent(&e)) {
			switch (e.type) {
				case SDL_MOUSEMOTION:
					counts[0]++;
					break;
				case SDL_MOUSEBUTTONDOWN:
				case SDL_MOUSEBUTTONUP:
					counts[1]++;
					break;
				case SDL_KEYDOWN:
				case SDL_KEYUP:
					counts[2]++;
					break;
				default:
					counts[3]++;
					break;
			}
		}
	};
	for (auto _ : p_state) {
		for (int i = 0; i < n; i++) {
			SDL_Event e = {};
			const int x = i % 600;
			switch (i % 6) {
				case 0:
					e.type = SDL_MOUSEMOTION;
					e.motion.x = x;
					e.motion.y = 100;
					break;
				case 1:
				case 2:
					e.type = i % 6 == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
					e.button.button = SDL_BUTTON_LEFT;
					e.button.x = x;
					e.button.y = 100;
					break;
				case 3:
				case 5:
					e.type = i % 6 == 3 ? SDL_KEYDOWN : SDL_KEYUP;
					e.key.keysym.scancode = SDL_Scancode(SDL_SCANCODE_A + i % 26);
					e.key.keysym.sym = SDLK_a + i % 26;
					break;
				default:
					e.type = SDL_TEXTINPUT;
					e.text.text[0] = char('a' + i % 26);
					break;
			}
			SDL_PushEvent(&e);
			if ((i + 1) % FRAME == 0) {
				drain();
			}
		}
		drain();
	}
	benchmark::DoNotOptimize(counts);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

} // namespace

BENCHMARK(BM_Pump_Engine)->Name("BM_Pump/Engine")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pump_SDL)->Name("BM_Pump/SDL")->Arg(100000)->Unit(benchmark::kMillisecond);
