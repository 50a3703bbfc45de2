// Speech synthesis of the Windows display server: one system voice, a queue
// of utterances spoken one at a time, and the utterance events (started,
// word boundary, ended, cancelled) posted to the display server, which
// defers them to the engine's utterance callbacks.
//
// An utterance goes: queue (speak) -> ids (process_events hands it to the
// voice) -> gone (its end event, or stop). Texts are handed to the voice as
// markup with the pitch around them; the caller's text is escaped in it, and
// boundary positions are counted in the caller's characters.
//
// Main thread only: the voice's notifications arrive through the message
// pump of the thread that made the instance. Without a voice object every
// operation reports "synth" as null and does nothing.
#pragma once

#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "platform/windows/w32/w32_speech.h"

class TextToSpeechWindows {
	struct Utterance {
		String text;
		String voice;
		int volume = 50;
		float pitch = 1.0f;
		float rate = 1.0f;
		int64_t id = 0;
	};

	struct SpokenUtterance {
		Char16String text;
		int offset = 0;
		int64_t id = 0;
	};

	static TextToSpeechWindows *singleton;

	List<Utterance> queue;
	ISpVoice *synth = nullptr;
	bool paused = false;
	HashMap<uint32_t, SpokenUtterance> ids;
	bool update_requested = false;

	static void speech_event_callback(WPARAM p_wparam, LPARAM p_lparam);

public:
	static TextToSpeechWindows *get_singleton() { return singleton; }

	// The marked-up form of a text: pitch markup around the escaped text;
	// r_offset receives the markup's length in UTF-16 units.
	static String make_markup(const String &p_text, float p_pitch, int &r_offset);
	// The voice's rate for a speed factor (1/3 .. 3 -> -10 .. 10).
	static long rate_for(float p_rate);
	// The position in the caller's text of a UTF-16 index in the marked-up
	// text (surrogate pairs and escapes count as one character).
	static int caller_position(const Char16String &p_marked_up, int p_offset, int64_t p_index);

	bool is_speaking() const;
	bool is_paused() const;
	Array get_voices() const;

	void speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.f, float p_rate = 1.f, int64_t p_utterance_id = 0, bool p_interrupt = false);
	void pause();
	void resume();
	void stop();

	// Starts the next queued utterance once the previous one has ended.
	void process_events();

	TextToSpeechWindows();
	~TextToSpeechWindows();
};
