#include "platform/windows/tts_windows.h"

#include "core/string/print_string.h"
#include "servers/display/display_server.h"

#include <cmath>

namespace {

constexpr char16_t VOICES_CATEGORY[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";
constexpr char TOKENS_PREFIX[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\";

void post_event(DisplayServer::TTSUtteranceEvent p_event, int64_t p_id, int p_pos = 0) {
	if (DisplayServer *ds = DisplayServer::get_singleton()) {
		ds->tts_post_utterance_event(p_event, p_id, p_pos);
	}
}

String from_wide(LPCWSTR p_text) {
	String s;
	if (p_text) {
		s.append_utf16(p_text);
	}
	return s;
}

// The first locale id of a voice's language list: hexadecimal digits up to
// the first other character ("409;9" gives 0x409).
DWORD locale_of_language_list(LPCWSTR p_list) {
	DWORD locale = 0;
	for (const WCHAR *c = p_list; c && *c; c++) {
		const int digit = (*c >= u'0' && *c <= u'9') ? *c - u'0' : (*c >= u'a' && *c <= u'f') ? *c - u'a' + 10 : (*c >= u'A' && *c <= u'F') ? *c - u'A' + 10 : -1;
		if (digit < 0) {
			break;
		}
		locale = locale * 16 + DWORD(digit);
	}
	return locale;
}

// One piece of a locale's information; empty when the system has none.
String locale_text(DWORD p_locale, DWORD p_type) {
	const int size = GetLocaleInfoW(p_locale, p_type, nullptr, 0);
	if (size <= 0) {
		return String();
	}
	Vector<WCHAR> buffer;
	buffer.resize(size);
	if (GetLocaleInfoW(p_locale, p_type, buffer.ptrw(), size) <= 0) {
		return String();
	}
	return from_wide(buffer.ptr());
}

// The installed voices' tokens, or null when the category cannot be read.
IEnumSpObjectTokens *enum_voice_tokens(ULONG &r_count) {
	r_count = 0;
	ISpObjectTokenCategory *category = nullptr;
	if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_INPROC_SERVER, IID_ISpObjectTokenCategory, reinterpret_cast<void **>(&category)))) {
		return nullptr;
	}
	IEnumSpObjectTokens *tokens = nullptr;
	if (FAILED(category->SetId(VOICES_CATEGORY, FALSE)) || FAILED(category->EnumTokens(nullptr, nullptr, &tokens)) || !tokens) {
		category->Release();
		return nullptr;
	}
	category->Release();
	if (FAILED(tokens->GetCount(&r_count))) {
		r_count = 0;
	}
	return tokens;
}

} // namespace

TextToSpeechWindows *TextToSpeechWindows::singleton = nullptr;

TextToSpeechWindows::TextToSpeechWindows() {
	singleton = this;
	if (SUCCEEDED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, reinterpret_cast<void **>(&synth))) && synth) {
		const ULONGLONG interest = SPFEI(SPEI_START_INPUT_STREAM) | SPFEI(SPEI_END_INPUT_STREAM) | SPFEI(SPEI_WORD_BOUNDARY);
		synth->SetInterest(interest, interest);
		synth->SetNotifyCallbackFunction(&speech_event_callback, reinterpret_cast<WPARAM>(this), 0);
		print_verbose("Text-to-Speech: SAPI initialized.");
	} else {
		synth = nullptr;
		print_verbose("Text-to-Speech: Cannot initialize ISpVoice!");
	}
}

TextToSpeechWindows::~TextToSpeechWindows() {
	if (synth) {
		synth->Release();
	}
	singleton = nullptr;
}

String TextToSpeechWindows::make_markup(const String &p_text, float p_pitch, int &r_offset) {
	const String opening = "<pitch absmiddle=\"" + itos(int(p_pitch * 10 - 10)) + "\">";
	r_offset = opening.utf16().length();
	// The text is data, not markup: its own markup characters are escaped.
	const String escaped = p_text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
	return opening + escaped + "</pitch>";
}

long TextToSpeechWindows::rate_for(float p_rate) {
	return long(10.f * std::log10(p_rate) / std::log10(3.f));
}

int TextToSpeechWindows::caller_position(const Char16String &p_marked_up, int p_offset, int64_t p_index) {
	const int64_t end = MIN(p_index, int64_t(p_marked_up.length()));
	const char16_t *text = p_marked_up.get_data();
	int count = 0;
	for (int64_t i = 0; i < end; i++) {
		const char16_t c = text[i];
		if (c >= 0xD800 && c < 0xDC00) {
			i++; // The pair's second unit.
		} else if (c == u'&' && i >= p_offset) {
			// An escape made by make_markup stands for one character.
			while (i < end && text[i] != u';') {
				i++;
			}
		}
		count++;
	}
	return count - p_offset;
}

void TextToSpeechWindows::speech_event_callback(WPARAM, LPARAM) {
	TextToSpeechWindows *tts = singleton;
	if (!tts || !tts->synth) {
		return;
	}
	SPEVENT event;
	while (tts->synth->GetEvents(1, &event, nullptr) == S_OK) {
		const uint32_t stream = event.ulStreamNum;
		if (!tts->ids.has(stream)) {
			continue;
		}
		switch (event.eEventId) {
			case SPEI_START_INPUT_STREAM:
				post_event(DisplayServer::TTS_UTTERANCE_STARTED, tts->ids[stream].id);
				break;
			case SPEI_END_INPUT_STREAM:
				post_event(DisplayServer::TTS_UTTERANCE_ENDED, tts->ids[stream].id);
				tts->ids.erase(stream);
				tts->update_requested = true;
				break;
			case SPEI_WORD_BOUNDARY: {
				const SpokenUtterance &u = tts->ids[stream];
				post_event(DisplayServer::TTS_UTTERANCE_BOUNDARY, u.id, caller_position(u.text, u.offset, int64_t(event.lParam)));
			} break;
			default:
				break;
		}
	}
}

bool TextToSpeechWindows::is_speaking() const {
	ERR_FAIL_NULL_V(synth, false);
	SPVOICESTATUS status;
	synth->GetStatus(&status, nullptr);
	return status.dwRunningState == SPRS_IS_SPEAKING || status.dwRunningState == 0;
}

bool TextToSpeechWindows::is_paused() const {
	ERR_FAIL_NULL_V(synth, false);
	return paused;
}

Array TextToSpeechWindows::get_voices() const {
	Array list;
	ULONG count = 0;
	IEnumSpObjectTokens *tokens = enum_voice_tokens(count);
	if (!tokens) {
		return list;
	}
	for (ULONG i = 0; i < count; i++) {
		ISpObjectToken *token = nullptr;
		if (FAILED(tokens->Next(1, &token, nullptr)) || !token) {
			break;
		}
		ISpDataKey *attributes = nullptr;
		if (SUCCEEDED(token->OpenKey(u"Attributes", &attributes)) && attributes) {
			LPWSTR id = nullptr;
			LPWSTR language = nullptr;
			LPWSTR name = nullptr;
			token->GetId(&id);
			attributes->GetStringValue(u"Language", &language);
			attributes->GetStringValue(nullptr, &name);
			const String id_text = from_wide(id);
			const DWORD locale = locale_of_language_list(language);
			Dictionary voice;
			voice["id"] = id_text;
			voice["name"] = name ? from_wide(name) : id_text.replace(TOKENS_PREFIX, "");
			voice["language"] = locale_text(locale, LOCALE_SISO639LANGNAME) + "_" + locale_text(locale, LOCALE_SISO3166CTRYNAME);
			list.push_back(voice);
			CoTaskMemFree(id);
			CoTaskMemFree(language);
			CoTaskMemFree(name);
			attributes->Release();
		}
		token->Release();
	}
	tokens->Release();
	return list;
}

void TextToSpeechWindows::speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt) {
	ERR_FAIL_NULL(synth);
	if (p_interrupt) {
		stop();
	}
	if (p_text.is_empty()) {
		post_event(DisplayServer::TTS_UTTERANCE_CANCELED, p_utterance_id);
		return;
	}
	Utterance u;
	u.text = p_text;
	u.voice = p_voice;
	u.volume = CLAMP(p_volume, 0, 100);
	u.pitch = CLAMP(p_pitch, 0.f, 2.f);
	u.rate = CLAMP(p_rate, 0.1f, 10.f);
	u.id = p_utterance_id;
	queue.push_back(u);
	if (paused) {
		synth->Resume();
		paused = false;
	} else {
		update_requested = true;
	}
}

void TextToSpeechWindows::pause() {
	ERR_FAIL_NULL(synth);
	if (!paused && synth->Pause() == S_OK) {
		paused = true;
	}
}

void TextToSpeechWindows::resume() {
	ERR_FAIL_NULL(synth);
	synth->Resume();
	paused = false;
}

void TextToSpeechWindows::stop() {
	ERR_FAIL_NULL(synth);
	SPVOICESTATUS status;
	synth->GetStatus(&status, nullptr);
	if (ids.has(status.ulCurrentStream)) {
		post_event(DisplayServer::TTS_UTTERANCE_CANCELED, ids[status.ulCurrentStream].id);
		ids.erase(status.ulCurrentStream);
	}
	for (const List<Utterance>::Element *E = queue.front(); E; E = E->next()) {
		post_event(DisplayServer::TTS_UTTERANCE_CANCELED, E->get().id);
	}
	queue.clear();
	synth->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
	synth->Resume();
	paused = false;
}

void TextToSpeechWindows::process_events() {
	if (!update_requested || paused || !synth) {
		return;
	}
	if (queue.is_empty() || is_speaking()) {
		return;
	}
	const Utterance u = queue.front()->get();
	int offset = 0;
	const String marked_up = make_markup(u.text, u.pitch, offset);

	// The voice: the installed token whose id is the one asked for.
	ULONG count = 0;
	if (IEnumSpObjectTokens *tokens = enum_voice_tokens(count)) {
		for (ULONG i = 0; i < count; i++) {
			ISpObjectToken *token = nullptr;
			if (FAILED(tokens->Next(1, &token, nullptr)) || !token) {
				break;
			}
			LPWSTR token_id = nullptr;
			token->GetId(&token_id);
			const bool match = from_wide(token_id) == u.voice;
			CoTaskMemFree(token_id);
			if (match) {
				synth->SetVoice(token);
			}
			token->Release();
			if (match) {
				break;
			}
		}
		tokens->Release();
	}
	synth->SetVolume(USHORT(u.volume));
	synth->SetRate(rate_for(u.rate));

	SpokenUtterance spoken;
	spoken.text = marked_up.utf16();
	spoken.offset = offset;
	spoken.id = u.id;
	ULONG stream = 0;
	synth->Speak(reinterpret_cast<LPCWSTR>(spoken.text.get_data()), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_XML, &stream);
	ids[stream] = spoken;
	queue.erase(queue.front());
	update_requested = false;
}
