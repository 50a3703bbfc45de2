#include "platform/windows/tts_windows.h"

#include "platform/windows/w32/w32_speech.h"
#include "servers/display/display_server_headless.h"
#include "tests/support/test_os.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Keeps the utterance events the speech object posts.
class EventServer : public DisplayServerHeadless {
public:
	struct Event {
		TTSUtteranceEvent event;
		int64_t id;
		int position;
		bool operator==(const Event &p_other) const { return event == p_other.event && id == p_other.id && position == p_other.position; }
	};
	std::vector<Event> events;

	void tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos) override { events.push_back({ p_event, p_id, p_pos }); }
};

using E = EventServer::Event;
constexpr DisplayServer::TTSUtteranceEvent STARTED = DisplayServer::TTS_UTTERANCE_STARTED;
constexpr DisplayServer::TTSUtteranceEvent ENDED = DisplayServer::TTS_UTTERANCE_ENDED;
constexpr DisplayServer::TTSUtteranceEvent CANCELED = DisplayServer::TTS_UTTERANCE_CANCELED;
constexpr DisplayServer::TTSUtteranceEvent BOUNDARY = DisplayServer::TTS_UTTERANCE_BOUNDARY;

// The voice's notifications arrive through the message pump.
void pump() {
	MSG msg;
	while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
		DispatchMessageW(&msg);
	}
}

String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

class TextToSpeechWindowsTest : public ::testing::Test {
protected:
	EventServer *server = nullptr;
	TextToSpeechWindows *tts = nullptr;

	void SetUp() override {
		server = memnew(EventServer);
		tts = memnew(TextToSpeechWindows);
	}
	void TearDown() override {
		memdelete(tts);
		memdelete(server);
	}

	// Hands the next utterance to the voice and lets it speak.
	void speak_next() {
		tts->process_events();
		pump();
	}
};

TEST_F(TextToSpeechWindowsTest, UtterancesAreSpokenOneAtATimeInOrder) {
	tts->speak("one two", "", 50, 1.f, 1.f, 7);
	tts->speak("three", "", 50, 1.f, 1.f, 8);
	EXPECT_FALSE(tts->is_speaking());
	tts->process_events();
	EXPECT_TRUE(tts->is_speaking());
	// The second waits while the first is spoken.
	tts->process_events();
	pump();
	// Words start at characters 0 and 4 of the caller's text.
	const std::vector<E> first = { { STARTED, 7, 0 }, { BOUNDARY, 7, 0 }, { BOUNDARY, 7, 4 }, { ENDED, 7, 0 } };
	EXPECT_EQ(server->events, first);
	EXPECT_FALSE(tts->is_speaking());
	speak_next();
	ASSERT_EQ(server->events.size(), 7u);
	EXPECT_EQ(server->events[4], (E{ STARTED, 8, 0 }));
	EXPECT_EQ(server->events[6], (E{ ENDED, 8, 0 }));
	// Nothing left: no further events.
	speak_next();
	EXPECT_EQ(server->events.size(), 7u);
}

TEST_F(TextToSpeechWindowsTest, EmptyTextIsCancelledAtOnce) {
	tts->speak("", "", 50, 1.f, 1.f, 3);
	EXPECT_EQ(server->events, (std::vector<E>{ { CANCELED, 3, 0 } }));
	speak_next();
	EXPECT_EQ(server->events.size(), 1u);
}

TEST_F(TextToSpeechWindowsTest, StopCancelsTheSpokenOneFirstThenTheQueuedInOrder) {
	tts->speak("first", "", 50, 1.f, 1.f, 1);
	tts->process_events();
	tts->speak("second", "", 50, 1.f, 1.f, 2);
	tts->speak("third", "", 50, 1.f, 1.f, 3);
	tts->stop();
	EXPECT_EQ(server->events, (std::vector<E>{ { CANCELED, 1, 0 }, { CANCELED, 2, 0 }, { CANCELED, 3, 0 } }));
	// The cancelled stream says nothing more.
	speak_next();
	EXPECT_EQ(server->events.size(), 3u);

	// Interrupting stops what was queued before speaking.
	tts->speak("fourth", "", 50, 1.f, 1.f, 4);
	tts->speak("fifth", "", 50, 1.f, 1.f, 5, true);
	EXPECT_EQ(server->events.back(), (E{ CANCELED, 4, 0 }));
	speak_next();
	EXPECT_EQ(server->events.back(), (E{ ENDED, 5, 0 }));
}

TEST_F(TextToSpeechWindowsTest, PauseHoldsTheEventsAndSpeakingResumes) {
	const int pauses_before = w32::last_voice_settings().pause_calls;
	tts->speak("held", "", 50, 1.f, 1.f, 9);
	tts->process_events();
	tts->pause();
	tts->pause();
	EXPECT_TRUE(tts->is_paused());
	EXPECT_EQ(w32::last_voice_settings().pause_calls, pauses_before + 1);
	pump();
	EXPECT_TRUE(server->events.empty());
	tts->resume();
	EXPECT_FALSE(tts->is_paused());
	pump();
	EXPECT_EQ(server->events.back(), (E{ ENDED, 9, 0 }));

	// A new utterance while paused resumes the voice.
	tts->pause();
	tts->speak("again", "", 50, 1.f, 1.f, 10);
	EXPECT_FALSE(tts->is_paused());
}

TEST_F(TextToSpeechWindowsTest, VolumePitchAndRateAreLimitedAndConverted) {
	tts->speak("x", "", 150, -1.f, 20.f, 1);
	tts->process_events();
	const w32::VoiceSettings settings = w32::last_voice_settings();
	EXPECT_EQ(settings.volume, 100);
	EXPECT_EQ(settings.rate, 20); // 10 log3(10): the voice limits it.
	String text;
	text.append_utf16(settings.last_text.c_str());
	EXPECT_EQ(text, "<pitch absmiddle=\"-10\">x</pitch>");

	struct Case {
		float pitch;
		const char *opening;
	};
	for (const Case c : { Case{ 1.f, "<pitch absmiddle=\"0\">" }, Case{ 1.25f, "<pitch absmiddle=\"2\">" }, Case{ 0.55f, "<pitch absmiddle=\"-4\">" } }) {
		int offset = 0;
		const String marked = TextToSpeechWindows::make_markup("a", c.pitch, offset);
		EXPECT_TRUE(marked.begins_with(c.opening)) << c.pitch;
		EXPECT_EQ(offset, int(std::string(c.opening).size())) << c.pitch;
	}
	EXPECT_EQ(TextToSpeechWindows::rate_for(3.f), 10);
	EXPECT_EQ(TextToSpeechWindows::rate_for(1.f), 0);
	EXPECT_EQ(TextToSpeechWindows::rate_for(1.f / 3.f), -10);
}

TEST_F(TextToSpeechWindowsTest, BoundariesCountTheCallersCharacters) {
	// A character outside the basic plane takes two UTF-16 units; the
	// word after it still starts at character 6.
	tts->speak(from_utf8("abcd\xF0\x9F\x98\x80 word"), "", 50, 1.f, 1.f, 4);
	speak_next();
	ASSERT_EQ(server->events.size(), 4u);
	EXPECT_EQ(server->events[2], (E{ BOUNDARY, 4, 6 }));

	// Markup characters in the text are spoken as text, not taken as
	// markup, and still count as one character each.
	server->events.clear();
	tts->speak("a<b & c>d e", "", 50, 1.f, 1.f, 5);
	speak_next();
	String spoken;
	spoken.append_utf16(w32::last_voice_settings().last_text.c_str());
	EXPECT_EQ(spoken, "<pitch absmiddle=\"0\">a&lt;b &amp; c&gt;d e</pitch>");
	std::vector<int> positions;
	for (const E &e : server->events) {
		if (e.event == BOUNDARY) {
			positions.push_back(e.position);
		}
	}
	EXPECT_EQ(positions, (std::vector<int>{ 0, 4, 6, 10 }));
}

TEST(TextToSpeechWindowsNoVoiceTest, WithoutAVoiceEveryOperationReportsAndDoesNothing) {
	setenv("ORVEX_W32_ADAPTERS", "none", 1);
	EventServer *server = memnew(EventServer);
	TextToSpeechWindows *tts = memnew(TextToSpeechWindows);
	unsetenv("ORVEX_W32_ADAPTERS");
	{
		ErrorCapture capture;
		EXPECT_FALSE(tts->is_speaking());
		tts->speak("text", "", 50, 1.f, 1.f, 1);
		tts->stop();
		EXPECT_EQ(capture.count_reports(), 3u);
		EXPECT_TRUE(capture.contains("Parameter \"synth\" is null."));
	}
	tts->process_events();
	EXPECT_TRUE(server->events.empty());
	EXPECT_TRUE(tts->get_voices().is_empty());
	memdelete(tts);
	memdelete(server);
}

TEST(VoiceLanguageTest, LocaleIdsGiveLanguageAndCountryCodes) {
	struct Case {
		DWORD locale;
		const char16_t *language; // Null: unknown.
		const char16_t *country;
	};
	const Case cases[] = {
		{ 0x0409, u"en", u"US" },
		{ 0x0c07, u"de", u"AT" },
		{ 0x081a, u"sr", nullptr }, // A language without a country row.
		{ 0x7777, nullptr, nullptr },
	};
	for (const Case &c : cases) {
		WCHAR buffer[16];
		for (const std::pair<DWORD, const char16_t *> &want : { std::make_pair(DWORD(LOCALE_SISO639LANGNAME), c.language), std::make_pair(DWORD(LOCALE_SISO3166CTRYNAME), c.country) }) {
			const int size = GetLocaleInfoW(c.locale, want.first, nullptr, 0);
			if (!want.second) {
				EXPECT_EQ(size, 0) << c.locale;
				continue;
			}
			ASSERT_EQ(size, int(std::u16string(want.second).size() + 1)) << c.locale;
			EXPECT_EQ(GetLocaleInfoW(c.locale, want.first, buffer, size), size);
			EXPECT_EQ(std::u16string(buffer), want.second);
			EXPECT_EQ(GetLocaleInfoW(c.locale, want.first, buffer, size - 1), 0) << "too small";
		}
	}
}

} // namespace
