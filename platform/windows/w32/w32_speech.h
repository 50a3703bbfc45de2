// The stand-in's speech components, shaped as the system's speech API. The
// voice is silent and there are no installed voice tokens. A spoken stream
// runs until the next message pump (PeekMessageW), which delivers its
// events to the notify callback: start, one word boundary per word of the
// text outside markup (lParam the word's UTF-16 index in the text handed to
// Speak, wParam its length), end. While paused nothing is delivered.
#pragma once

#include "platform/windows/w32/w32_com.h"

#include <string>

typedef uint64_t ULONGLONG;
typedef uint16_t USHORT;

enum : DWORD {
	SPF_ASYNC = 1,
	SPF_PURGEBEFORESPEAK = 2,
	SPF_IS_XML = 8,
	SPRS_DONE = 1,
	SPRS_IS_SPEAKING = 2,
};
enum SPEVENTENUM : WORD {
	SPEI_START_INPUT_STREAM = 1,
	SPEI_END_INPUT_STREAM = 2,
	SPEI_WORD_BOUNDARY = 5,
};
#define SPFEI(m_event) ((1ULL << (m_event)) | (1ULL << 30) | (1ULL << 31))

struct SPVOICESTATUS {
	ULONG ulCurrentStream;
	ULONG ulLastStreamQueued;
	HRESULT hrLastResult;
	DWORD dwRunningState;
	ULONG ulInputWordPos;
	ULONG ulInputWordLen;
	ULONG ulInputSentPos;
	ULONG ulInputSentLen;
	LONG lBookmarkId;
	WCHAR PhonemeId;
	WORD VisemeId;
	DWORD dwReserved1;
	DWORD dwReserved2;
};

struct SPEVENT {
	WORD eEventId;
	WORD elParamType;
	ULONG ulStreamNum;
	ULONGLONG ullAudioStreamOffset;
	WPARAM wParam;
	LPARAM lParam;
};

typedef void SPNOTIFYCALLBACK(WPARAM p_wparam, LPARAM p_lparam);

class ISpDataKey : public IUnknown {
public:
	// p_name null: the key's default value. The string is freed with
	// CoTaskMemFree.
	virtual HRESULT GetStringValue(LPCWSTR p_name, LPWSTR *r_value) = 0;
};

class ISpObjectToken : public IUnknown {
public:
	virtual HRESULT GetId(LPWSTR *r_id) = 0;
	virtual HRESULT OpenKey(LPCWSTR p_sub_key, ISpDataKey **r_key) = 0;
};

class IEnumSpObjectTokens : public IUnknown {
public:
	virtual HRESULT Next(ULONG p_count, ISpObjectToken **r_tokens, ULONG *r_fetched) = 0;
	virtual HRESULT GetCount(ULONG *r_count) = 0;
};

class ISpObjectTokenCategory : public IUnknown {
public:
	virtual HRESULT SetId(LPCWSTR p_category_id, BOOL p_create_if_not_exist) = 0;
	virtual HRESULT EnumTokens(LPCWSTR p_required, LPCWSTR p_optional, IEnumSpObjectTokens **r_enum) = 0;
};

class ISpVoice : public IUnknown {
public:
	virtual HRESULT SetInterest(ULONGLONG p_events, ULONGLONG p_queued) = 0;
	virtual HRESULT SetNotifyCallbackFunction(SPNOTIFYCALLBACK *p_callback, WPARAM p_wparam, LPARAM p_lparam) = 0;
	// Delivers one event at a time; S_FALSE when none is left.
	virtual HRESULT GetEvents(ULONG p_count, SPEVENT *r_events, ULONG *r_fetched) = 0;
	virtual HRESULT GetStatus(SPVOICESTATUS *r_status, LPWSTR *r_bookmark) = 0;
	virtual HRESULT Pause() = 0;
	virtual HRESULT Resume() = 0;
	virtual HRESULT SetVoice(ISpObjectToken *p_token) = 0;
	virtual HRESULT SetVolume(USHORT p_volume) = 0;
	virtual HRESULT SetRate(LONG p_rate) = 0;
	// Null text with SPF_PURGEBEFORESPEAK only purges. r_stream receives the
	// new stream's number (from 1).
	virtual HRESULT Speak(LPCWSTR p_text, DWORD p_flags, ULONG *r_stream) = 0;
};

extern const CLSID CLSID_SpVoice;
extern const IID IID_ISpVoice;
extern const CLSID CLSID_SpObjectTokenCategory;
extern const IID IID_ISpObjectTokenCategory;

namespace w32 {
// Runs pending speech notifications (called by PeekMessageW).
void deliver_speech_notifications();
// What the silent voice was last told, for tests.
struct VoiceSettings {
	int pause_calls = 0;
	USHORT volume = 100;
	LONG rate = 0;
	std::u16string last_text;
};
VoiceSettings last_voice_settings();
} // namespace w32
