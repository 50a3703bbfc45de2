#include "platform/windows/w32/w32_speech.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

const CLSID CLSID_SpVoice = { 0x96749377, 0x3391, 0x11D2, { 0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96 } };
const IID IID_ISpVoice = { 0x6C44DF74, 0x72B9, 0x4992, { 0xA1, 0xEC, 0xEF, 0x99, 0x6E, 0x04, 0x22, 0xD4 } };
const CLSID CLSID_SpObjectTokenCategory = { 0xA910187F, 0x0C7A, 0x45AC, { 0x92, 0xCC, 0x59, 0xED, 0xAF, 0xB7, 0x7B, 0x53 } };
const IID IID_ISpObjectTokenCategory = { 0x2D3D3845, 0x39AF, 0x4850, { 0xBB, 0xF9, 0x40, 0xB4, 0x97, 0x80, 0x01, 0x1D } };

using w32::ComObject;

namespace {

std::recursive_mutex speech_lock;
w32::VoiceSettings settings_seen;


class EmptyTokens : public ComObject<IEnumSpObjectTokens> {
public:
	HRESULT QueryInterface(const IID &, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	HRESULT Next(ULONG, ISpObjectToken **r_tokens, ULONG *r_fetched) override {
		if (r_tokens) {
			*r_tokens = nullptr;
		}
		if (r_fetched) {
			*r_fetched = 0;
		}
		return S_FALSE;
	}
	HRESULT GetCount(ULONG *r_count) override {
		*r_count = 0;
		return S_OK;
	}
};

// The voice registry holds no voices here.
class TokenCategory : public ComObject<ISpObjectTokenCategory> {
public:
	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {
		if (p_iid == IID_ISpObjectTokenCategory || p_iid == IID_IUnknown) {
			AddRef();
			*r_object = static_cast<ISpObjectTokenCategory *>(this);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	HRESULT SetId(LPCWSTR, BOOL) override { return S_OK; }
	HRESULT EnumTokens(LPCWSTR, LPCWSTR, IEnumSpObjectTokens **r_enum) override {
		*r_enum = new EmptyTokens;
		return S_OK;
	}
};

class SilentVoice;
std::vector<SilentVoice *> voices;

class SilentVoice : public ComObject<ISpVoice> {
public:
	SPNOTIFYCALLBACK *callback = nullptr;
	WPARAM callback_wparam = 0;
	LPARAM callback_lparam = 0;
	bool paused = false;
	ULONG next_stream = 0;
	ULONG current_stream = 0;
	// Events of the running stream, delivered at the next pump.
	std::vector<SPEVENT> running;
	// Delivered events not yet read with GetEvents.
	std::deque<SPEVENT> ready;

	SilentVoice() {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		voices.push_back(this);
	}
	~SilentVoice() override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		voices.erase(std::find(voices.begin(), voices.end(), this));
	}

	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {
		if (p_iid == IID_ISpVoice || p_iid == IID_IUnknown) {
			AddRef();
			*r_object = static_cast<ISpVoice *>(this);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	HRESULT SetInterest(ULONGLONG, ULONGLONG) override { return S_OK; }
	HRESULT SetNotifyCallbackFunction(SPNOTIFYCALLBACK *p_callback, WPARAM p_wparam, LPARAM p_lparam) override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		callback = p_callback;
		callback_wparam = p_wparam;
		callback_lparam = p_lparam;
		return S_OK;
	}
	HRESULT GetEvents(ULONG p_count, SPEVENT *r_events, ULONG *r_fetched) override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		ULONG n = 0;
		while (n < p_count && !ready.empty()) {
			r_events[n++] = ready.front();
			ready.pop_front();
		}
		if (r_fetched) {
			*r_fetched = n;
		}
		return n == p_count ? S_OK : S_FALSE;
	}
	HRESULT GetStatus(SPVOICESTATUS *r_status, LPWSTR *) override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		*r_status = {};
		r_status->ulCurrentStream = current_stream;
		r_status->ulLastStreamQueued = next_stream;
		r_status->dwRunningState = current_stream ? SPRS_IS_SPEAKING : SPRS_DONE;
		return S_OK;
	}
	HRESULT Pause() override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		settings_seen.pause_calls++;
		paused = true;
		return S_OK;
	}
	HRESULT Resume() override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		paused = false;
		return S_OK;
	}
	HRESULT SetVoice(ISpObjectToken *) override { return S_OK; }
	HRESULT SetVolume(USHORT p_volume) override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		settings_seen.volume = p_volume;
		return p_volume <= 100 ? S_OK : E_INVALIDARG;
	}
	HRESULT SetRate(LONG p_rate) override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		settings_seen.rate = p_rate;
		return S_OK;
	}
	HRESULT Speak(LPCWSTR p_text, DWORD p_flags, ULONG *r_stream) override {
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		if (p_flags & SPF_PURGEBEFORESPEAK) {
			current_stream = 0;
			running.clear();
		}
		if (!p_text) {
			return S_OK;
		}
		const std::u16string text(p_text);
		settings_seen.last_text = text;
		current_stream = ++next_stream;
		if (r_stream) {
			*r_stream = current_stream;
		}
		running.clear();
		running.push_back(event(SPEI_START_INPUT_STREAM, 0, 0));
		// Words: runs of non-blank text outside markup.
		bool in_tag = false;
		size_t start = std::u16string::npos;
		for (size_t i = 0; i <= text.size(); i++) {
			const char16_t c = i < text.size() ? text[i] : u' ';
			const bool tag_edge = c == u'<' || c == u'>';
			const bool blank = c <= u' ' || tag_edge || in_tag;
			if (blank && start != std::u16string::npos) {
				running.push_back(event(SPEI_WORD_BOUNDARY, i - start, start));
				start = std::u16string::npos;
			}
			if (c == u'<') {
				in_tag = true;
			} else if (c == u'>') {
				in_tag = false;
			} else if (!blank && start == std::u16string::npos) {
				start = i;
			}
		}
		running.push_back(event(SPEI_END_INPUT_STREAM, 0, 0));
		return S_OK;
	}

	SPEVENT event(WORD p_id, size_t p_wparam, size_t p_lparam) const {
		SPEVENT e = {};
		e.eEventId = p_id;
		e.ulStreamNum = current_stream;
		e.wParam = WPARAM(p_wparam);
		e.lParam = LPARAM(p_lparam);
		return e;
	}
};

w32::ComClass voice_class(CLSID_SpVoice, [] () -> IUnknown * { return new SilentVoice; }, true);
w32::ComClass category_class(CLSID_SpObjectTokenCategory, [] () -> IUnknown * { return new TokenCategory; }, true);

} // namespace

namespace w32 {

void deliver_speech_notifications() {
	std::vector<std::pair<SPNOTIFYCALLBACK *, std::pair<WPARAM, LPARAM>>> calls;
	{
		std::lock_guard<std::recursive_mutex> guard(speech_lock);
		for (SilentVoice *v : voices) {
			if (v->paused || v->running.empty()) {
				continue;
			}
			v->ready.insert(v->ready.end(), v->running.begin(), v->running.end());
			v->running.clear();
			v->current_stream = 0;
			if (v->callback) {
				calls.push_back({ v->callback, { v->callback_wparam, v->callback_lparam } });
			}
		}
	}
	for (const auto &c : calls) {
		c.first(c.second.first, c.second.second);
	}
}

VoiceSettings last_voice_settings() {
	std::lock_guard<std::recursive_mutex> guard(speech_lock);
	return settings_seen;
}

} // namespace w32
