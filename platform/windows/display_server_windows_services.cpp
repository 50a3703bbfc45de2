// Speech, native menus, embedded processes, the system theme and the
// accessibility queries of the Windows display server.
#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "platform/windows/native_menu_windows.h"
#include "platform/windows/tts_windows.h"
#include "platform/windows/w32/w32_com.h"
#include "platform/windows/w32/w32_services.h"
#include "platform/windows/windows_callbacks.h"

namespace {

constexpr char16_t TEMP_WINDOW_CLASS_NAME[] = u"Engine temp window";

// Dark mode needs undocumented theme-library exports that this system does
// not have; every theme query takes its "unavailable" answer.
constexpr bool dark_mode_api_available = false;

struct ChildSearch {
	DWORD pid = 0;
	HWND parent = nullptr;
	HWND found = nullptr;
};

BOOL find_child_of_process(HWND p_hwnd, LPARAM p_data) {
	ChildSearch *search = reinterpret_cast<ChildSearch *>(p_data);
	DWORD pid = 0;
	GetWindowThreadProcessId(p_hwnd, &pid);
	if (pid == search->pid && GetParent(p_hwnd) == search->parent) {
		search->found = p_hwnd;
		SetLastError(0);
		return FALSE;
	}
	return TRUE;
}

// A window of the process whose parent is p_parent; null when none.
HWND find_child_window_of_process(int64_t p_pid, HWND p_parent) {
	ChildSearch search;
	search.pid = DWORD(p_pid);
	search.parent = p_parent;
	if (!EnumChildWindows(p_parent, find_child_of_process, LPARAM(&search)) && search.found) {
		return search.found;
	}
	if (!EnumWindows(find_child_of_process, LPARAM(&search))) {
		return search.found;
	}
	return nullptr;
}

} // namespace

void DisplayServerWindows::_create_services() {
	native_menu = memnew(NativeMenuWindows);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("audio/general/text_to_speech") && bool(settings->get_setting_with_override("audio/general/text_to_speech"))) {
		tts = memnew(TextToSpeechWindows);
	}
}

void DisplayServerWindows::_destroy_services() {
	_close_file_dialogs();
	for (auto &E : embedded_process_table) {
		memdelete(E.value);
	}
	embedded_process_table.clear();
	if (native_menu) {
		memdelete(native_menu);
		native_menu = nullptr;
	}
	if (tts) {
		memdelete(tts);
		tts = nullptr;
	}
}

void DisplayServerWindows::_service_message(UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	if (p_message == WM_MENUCOMMAND) {
		if (native_menu) {
			native_menu->_menu_activate(reinterpret_cast<HMENU>(p_lparam), int(p_wparam));
		}
		return;
	}
	// System colours or settings changed.
	call_reporting_failure(system_theme_changed_callback, nullptr, 0, "Failed to execute system theme changed callback: %s.");
}

void DisplayServerWindows::_process_speech_events() {
	if (tts) {
		tts->process_events();
	}
}

// --- Speech -----------------------------------------------------------------------------------

TextToSpeechWindows *DisplayServerWindows::_tts() {
	if (!tts) {
		tts = memnew(TextToSpeechWindows);
	}
	return tts;
}

bool DisplayServerWindows::tts_is_speaking() const {
	return const_cast<DisplayServerWindows *>(this)->_tts()->is_speaking();
}

bool DisplayServerWindows::tts_is_paused() const {
	return const_cast<DisplayServerWindows *>(this)->_tts()->is_paused();
}

VXTypedArray<Dictionary> DisplayServerWindows::tts_get_voices() const {
	VXTypedArray<Dictionary> voices;
	const Array list = const_cast<DisplayServerWindows *>(this)->_tts()->get_voices();
	for (int i = 0; i < list.size(); i++) {
		voices.push_back(list[i]);
	}
	return voices;
}

void DisplayServerWindows::tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt) {
	_tts()->speak(p_text, p_voice, p_volume, p_pitch, p_rate, p_utterance_id, p_interrupt);
}

void DisplayServerWindows::tts_pause() {
	_tts()->pause();
}

void DisplayServerWindows::tts_resume() {
	_tts()->resume();
}

void DisplayServerWindows::tts_stop() {
	_tts()->stop();
}

// --- Embedded processes -----------------------------------------------------------------------

Error DisplayServerWindows::embed_process(WindowID p_window, int64_t p_pid, const Rect2i &p_rect, bool p_visible, bool p_grab_focus) {
	MutexLock lock(server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), FAILED);
	EmbeddedProcessRecord *record = nullptr;
	if (EmbeddedProcessRecord **existing = embedded_process_table.getptr(p_pid)) {
		record = *existing;
	} else {
		HWND found = find_child_window_of_process(p_pid, windows[p_window].hWnd);
		if (!found) {
			return ERR_DOES_NOT_EXIST;
		}
		record = memnew(EmbeddedProcessRecord);
		record->window = found;
		record->parent_window = windows[p_window].hWnd;
		record->visible = (GetWindowLongA(found, GWL_STYLE) & LONG(WS_VISIBLE)) != 0;
		embedded_process_table[p_pid] = record;
	}
	const bool show = p_visible && p_rect.size.x > 100 && p_rect.size.y > 100;
	const Vector2i origin = _get_screens_origin();
	SetWindowPos(record->window, reinterpret_cast<HWND>(intptr_t(1)), origin.x + p_rect.position.x, origin.y + p_rect.position.y, p_rect.size.x, p_rect.size.y, SWP_NOZORDER | SWP_NOACTIVATE | 0x4000 /* SWP_ASYNCWINDOWPOS */);
	if (show != record->visible) {
		ShowWindow(record->window, show ? SW_SHOWNA : SW_HIDE);
		record->visible = show;
	}
	if (p_grab_focus) {
		SetForegroundWindow(record->window);
		SetFocus(record->window);
	}
	return OK;
}

Error DisplayServerWindows::request_close_embedded_process(int64_t p_pid) {
	MutexLock lock(server_lock);
	EmbeddedProcessRecord **record = embedded_process_table.getptr(p_pid);
	if (!record) {
		return ERR_DOES_NOT_EXIST;
	}
	PostMessageW((*record)->window, WM_CLOSE, 0, 0);
	return OK;
}

Error DisplayServerWindows::remove_embedded_process(int64_t p_pid) {
	MutexLock lock(server_lock);
	EmbeddedProcessRecord **found = embedded_process_table.getptr(p_pid);
	if (!found) {
		return ERR_DOES_NOT_EXIST;
	}
	EmbeddedProcessRecord *record = *found;
	request_close_embedded_process(p_pid);

	// A short-lived topmost window of ours lets the foreground go back to
	// the parent window.
	WNDCLASSEXW wc = {};
	wc.cbSize = sizeof(WNDCLASSEXW);
	wc.lpfnWndProc = DefWindowProcW;
	wc.lpszClassName = TEMP_WINDOW_CLASS_NAME;
	RegisterClassExW(&wc);
	HWND temporary = CreateWindowExW(WS_EX_TOPMOST, TEMP_WINDOW_CLASS_NAME, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, record->parent_window, nullptr, nullptr, nullptr);
	if (temporary) {
		SetWindowPos(temporary, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
		DestroyWindow(temporary);
	}
	UnregisterClassW(TEMP_WINDOW_CLASS_NAME, nullptr);
	SetForegroundWindow(record->parent_window);

	embedded_process_table.erase(p_pid);
	memdelete(record);
	return OK;
}

// --- Theme --------------------------------------------------------------------------------------

bool DisplayServerWindows::is_dark_mode_supported() const {
	return dark_mode_api_available;
}

bool DisplayServerWindows::is_dark_mode() const {
	return false;
}

Color DisplayServerWindows::get_accent_color() const {
	return Color(0, 0, 0, 0);
}

Color DisplayServerWindows::get_base_color() const {
	return Color(0, 0, 0, 0);
}

// --- Accessibility queries ------------------------------------------------------------------

int DisplayServerWindows::accessibility_should_increase_contrast() const {
	HIGHCONTRASTA info = {};
	info.cbSize = sizeof(HIGHCONTRASTA);
	if (!SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(HIGHCONTRASTA), &info, 0)) {
		return -1;
	}
	return (info.dwFlags & HCF_HIGHCONTRASTON) ? 1 : 0;
}

int DisplayServerWindows::accessibility_should_reduce_animation() const {
	BOOL enabled = TRUE;
	if (!SystemParametersInfoA(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0)) {
		return -1;
	}
	return enabled ? 0 : 1;
}

int DisplayServerWindows::accessibility_should_reduce_transparency() const {
	BOOL disabled = FALSE;
	if (!SystemParametersInfoA(SPI_GETDISABLEOVERLAPPEDCONTENT, 0, &disabled, 0)) {
		return -1;
	}
	return disabled ? 1 : 0;
}

int DisplayServerWindows::accessibility_screen_reader_active() const {
	BOOL on = FALSE;
	if (SystemParametersInfoA(SPI_GETSCREENREADER, 0, &on, 0) && on) {
		return 1;
	}
	HANDLE narrator = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"NarratorRunning");
	if (narrator) {
		CloseMutex(narrator);
		return 1;
	}
	return 0;
}

// --- Device identifiers -------------------------------------------------------------------------

Vector2i DisplayServerWindows::parse_pnp_device_id(const String &p_device_id) {
	const Vector<String> parts = p_device_id.split("&");
	if (parts.size() < 2) {
		return Vector2i();
	}
	const String vendor = parts[0].trim_prefix("PCI\\VEN_");
	const String device = parts[1].trim_prefix("DEV_");
	// Whole hexadecimal numbers: a device id beginning with D or E is not
	// taken for an exponent or anything else.
	if (!vendor.is_valid_hex_number(false) || !device.is_valid_hex_number(false)) {
		return Vector2i();
	}
	return Vector2i(int(vendor.hex_to_int()), int(device.hex_to_int()));
}

Vector2i DisplayServerWindows::_get_device_ids_from_wmi(const String &p_device_name) {
	// The management service is not on this system: its locator cannot be
	// made, so no query is run.
	IUnknown *locator = nullptr;
	static const CLSID CLSID_WbemLocator = { 0x4590F811, 0x1D3A, 0x11D0, { 0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24 } };
	if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void **>(&locator))) || !locator) {
		return Vector2i();
	}
	locator->Release();
	return Vector2i();
}
