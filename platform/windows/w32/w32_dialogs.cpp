#include "platform/windows/w32/w32_dialogs.h"

#include "platform/windows/w32/w32_answers.h"
#include "platform/windows/w32/w32_com.h"
#include "platform/windows/w32/w32_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

using namespace w32;

namespace {

constexpr int GLYPH_WIDTH = 7;
constexpr int GLYPH_LINE_HEIGHT = 13;

struct DialogWindow {
	HWND dialog = nullptr; // The dialog a control belongs to (itself for the dialog).
	int id = 0;
	std::u16string window_class;
	std::u16string text;
	DWORD style = 0;
	RECT rect = {};
	LONG_PTR user_data = 0;
	DLGPROC proc = nullptr;
	bool ended = false;
	INT_PTR result = 0;
};

std::recursive_mutex dialog_lock;
std::map<HWND, DialogWindow> dialog_windows;
uintptr_t next_dialog_handle = 0x7d000000;
DialogRecord last_dialog_record;
TaskDialogRecord last_task_record;

DialogWindow *find(HWND p_hwnd) {
	std::map<HWND, DialogWindow>::iterator it = dialog_windows.find(p_hwnd);
	return it == dialog_windows.end() ? nullptr : &it->second;
}

HWND add_window(const DialogWindow &p_window) {
	HWND h = reinterpret_cast<HWND>(next_dialog_handle++);
	dialog_windows[h] = p_window;
	if (!dialog_windows[h].dialog) {
		dialog_windows[h].dialog = h;
	}
	return h;
}

// Reads a template's text or ordinal field (0: none; 0xFFFF: an ordinal,
// answered as "#n"). False past the end.
bool read_sz_or_ord(const uint8_t *p_base, size_t p_limit, size_t &r_pos, std::u16string &r_text) {
	auto word = [&](size_t p_at) -> uint16_t {
		uint16_t w;
		memcpy(&w, p_base + p_at, 2);
		return w;
	};
	if (r_pos + 2 > p_limit) {
		return false;
	}
	const uint16_t first = word(r_pos);
	if (first == 0xFFFF) {
		if (r_pos + 4 > p_limit) {
			return false;
		}
		r_text = u"#" + to_utf16(std::to_string(word(r_pos + 2)));
		r_pos += 4;
		return true;
	}
	r_text.clear();
	while (true) {
		if (r_pos + 2 > p_limit) {
			return false;
		}
		const uint16_t c = word(r_pos);
		r_pos += 2;
		if (!c) {
			return true;
		}
		r_text.push_back(char16_t(c));
	}
}

// Templates are read up to this size; real ones are far smaller.
constexpr size_t TEMPLATE_LIMIT = 65536;

struct Parsed {
	DialogWindow dialog;
	std::u16string font;
	std::vector<DialogWindow> controls;
	size_t size = 0;
};

bool parse_template(const void *p_template, Parsed &r_parsed) {
	const uint8_t *base = static_cast<const uint8_t *>(p_template);
	size_t pos = 0;
	auto u16 = [&](uint16_t &r_value) {
		memcpy(&r_value, base + pos, 2);
		pos += 2;
	};
	auto u32 = [&](uint32_t &r_value) {
		memcpy(&r_value, base + pos, 4);
		pos += 4;
	};
	uint16_t version = 0, signature = 0, count = 0, coord = 0;
	uint32_t help = 0, ex_style = 0, style = 0;
	u16(version);
	u16(signature);
	if (version != 1 || signature != 0xFFFF) {
		return false;
	}
	u32(help);
	u32(ex_style);
	u32(style);
	u16(count);
	for (int i = 0; i < 4; i++) {
		u16(coord);
	}
	std::u16string menu;
	if (!read_sz_or_ord(base, TEMPLATE_LIMIT, pos, menu) || !read_sz_or_ord(base, TEMPLATE_LIMIT, pos, r_parsed.dialog.window_class) || !read_sz_or_ord(base, TEMPLATE_LIMIT, pos, r_parsed.dialog.text)) {
		return false;
	}
	r_parsed.dialog.style = style;
	if (style & 0x40) { // DS_SETFONT
		pos += 6; // Point size, weight, italic, character set.
		if (!read_sz_or_ord(base, TEMPLATE_LIMIT, pos, r_parsed.font)) {
			return false;
		}
	}
	for (uint16_t i = 0; i < count; i++) {
		pos = (pos + 3) & ~size_t(3);
		DialogWindow control;
		uint32_t id = 0;
		uint16_t x = 0, y = 0, cx = 0, cy = 0, extra = 0;
		u32(help);
		u32(ex_style);
		u32(control.style);
		u16(x);
		u16(y);
		u16(cx);
		u16(cy);
		u32(id);
		control.id = int(id);
		control.rect = { LONG(x), LONG(y), LONG(x + cx), LONG(y + cy) };
		if (!read_sz_or_ord(base, TEMPLATE_LIMIT, pos, control.window_class) || !read_sz_or_ord(base, TEMPLATE_LIMIT, pos, control.text)) {
			return false;
		}
		u16(extra);
		pos += extra;
		r_parsed.controls.push_back(control);
	}
	r_parsed.size = pos;
	return true;
}

void record_dialog(HWND p_dialog, size_t p_size) {
	DialogRecord record;
	const DialogWindow *d = find(p_dialog);
	record.style = d->style;
	record.window_class = d->window_class;
	record.title = d->text;
	record.rect = d->rect;
	record.result = d->result;
	record.template_size = p_size;
	for (const std::pair<const HWND, DialogWindow> &w : dialog_windows) {
		if (w.second.dialog == p_dialog && w.first != p_dialog) {
			record.controls.push_back({ w.second.id, w.second.window_class, w.second.text, w.second.style, w.second.rect });
		}
	}
	std::sort(record.controls.begin(), record.controls.end(), [](const DialogControlRecord &a, const DialogControlRecord &b) { return a.id < b.id; });
	last_dialog_record = record;
}

void destroy_dialog(HWND p_dialog) {
	for (std::map<HWND, DialogWindow>::iterator it = dialog_windows.begin(); it != dialog_windows.end();) {
		if (it->second.dialog == p_dialog) {
			it = dialog_windows.erase(it);
		} else {
			++it;
		}
	}
}

bool dialog_ended(HWND p_dialog) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	const DialogWindow *d = find(p_dialog);
	return !d || d->ended;
}

} // namespace

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG *p_config, int *r_button, int *r_radio_button, BOOL *r_verification) {
	if (!p_config || p_config->cbSize != sizeof(TASKDIALOGCONFIG)) {
		return E_INVALIDARG;
	}
	if (adapters() == Adapters::NONE) {
		return REGDB_E_CLASSNOTREG;
	}
	TaskDialogRecord record;
	record.title = p_config->pszWindowTitle ? p_config->pszWindowTitle : u"";
	record.content = p_config->pszContent ? p_config->pszContent : u"";
	record.has_parent = p_config->hwndParent != nullptr;
	for (UINT i = 0; i < p_config->cButtons; i++) {
		record.buttons.push_back({ p_config->pButtons[i].nButtonID, p_config->pButtons[i].pszButtonText ? p_config->pButtons[i].pszButtonText : u"" });
	}
	{
		std::lock_guard<std::recursive_mutex> guard(dialog_lock);
		last_task_record = record;
	}
	HWND dialog = nullptr;
	{
		std::lock_guard<std::recursive_mutex> guard(dialog_lock);
		DialogWindow w;
		w.text = record.title;
		dialog = add_window(w);
	}
	if (p_config->pfCallback) {
		p_config->pfCallback(dialog, TDN_CREATED, 0, 0, p_config->lpCallbackData);
	}
	{
		std::lock_guard<std::recursive_mutex> guard(dialog_lock);
		destroy_dialog(dialog);
	}
	const Answer answer = next_answer();
	if (!answer.accept) {
		return HRESULT_FROM_WIN32_CANCELLED;
	}
	if (r_button) {
		*r_button = p_config->cButtons ? answer.choice : IDOK;
	}
	if (r_radio_button) {
		*r_radio_button = 0;
	}
	if (r_verification) {
		*r_verification = FALSE;
	}
	return S_OK;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE, const void *p_template, HWND, DLGPROC p_proc, LPARAM p_param) {
	if (!p_template || !p_proc) {
		fail(ERROR_INVALID_PARAMETER);
		return -1;
	}
	if (adapters() == Adapters::NONE) {
		fail(ERROR_CLASS_DOES_NOT_EXIST);
		return -1;
	}
	Parsed parsed;
	if (!parse_template(p_template, parsed)) {
		fail(ERROR_INVALID_PARAMETER);
		return -1;
	}
	HWND dialog = nullptr;
	{
		std::lock_guard<std::recursive_mutex> guard(dialog_lock);
		parsed.dialog.proc = p_proc;
		dialog = add_window(parsed.dialog);
		for (DialogWindow &c : parsed.controls) {
			c.dialog = dialog;
			add_window(c);
		}
	}
	p_proc(dialog, WM_INITDIALOG, 0, p_param);
	const Answer answer = next_answer();
	if (!dialog_ended(dialog)) {
		if (answer.accept) {
			HWND edit = nullptr;
			{
				std::lock_guard<std::recursive_mutex> guard(dialog_lock);
				for (std::pair<const HWND, DialogWindow> &w : dialog_windows) {
					if (w.second.dialog == dialog && w.second.window_class == u"Edit" && (!edit || w.second.id < find(edit)->id)) {
						edit = w.first;
					}
				}
				if (edit) {
					find(edit)->text = answer.text;
				}
			}
			p_proc(dialog, WM_COMMAND, IDOK, 0);
		} else {
			p_proc(dialog, WM_COMMAND, IDCANCEL, 0);
		}
	}
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	DialogWindow *d = find(dialog);
	if (!d->ended) {
		d->ended = true;
		d->result = IDCANCEL;
	}
	const INT_PTR result = d->result;
	record_dialog(dialog, parsed.size);
	destroy_dialog(dialog);
	return result;
}

BOOL EndDialog(HWND p_dialog, INT_PTR p_result) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	DialogWindow *d = find(p_dialog);
	if (!d || d->dialog != p_dialog) {
		return fail(1400);
	}
	d->ended = true;
	d->result = p_result;
	return TRUE;
}

HWND GetDlgItem(HWND p_dialog, int p_id) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	for (std::pair<const HWND, DialogWindow> &w : dialog_windows) {
		if (w.second.dialog == p_dialog && w.first != p_dialog && w.second.id == p_id) {
			return w.first;
		}
	}
	fail(1421); // ERROR_CONTROL_ID_NOT_FOUND
	return nullptr;
}

int GetWindowTextLengthW(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	const DialogWindow *w = find(p_hwnd);
	return w ? int(w->text.size()) : 0;
}

int GetWindowTextW(HWND p_hwnd, LPWSTR r_text, int p_size) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	const DialogWindow *w = find(p_hwnd);
	if (!w || !r_text || p_size <= 0) {
		return 0;
	}
	const size_t n = std::min<size_t>(w->text.size(), size_t(p_size - 1));
	std::copy(w->text.begin(), w->text.begin() + n, r_text);
	r_text[n] = 0;
	return int(n);
}

int DrawTextW(HDC, LPCWSTR p_text, int p_length, RECT *r_rect, UINT p_format) {
	if (!p_text || !r_rect) {
		return 0;
	}
	const size_t length = p_length < 0 ? std::u16string(p_text).size() : size_t(p_length);
	const int per_line = std::max(1, int((r_rect->right - r_rect->left) / GLYPH_WIDTH));
	int lines = 1;
	if (p_format & DT_WORDBREAK) {
		int column = 0;
		for (size_t i = 0; i < length; i++) {
			if (p_text[i] == u'\n' || column == per_line) {
				lines++;
				column = 0;
				if (p_text[i] == u'\n') {
					continue;
				}
			}
			column++;
		}
	}
	const int height = lines * GLYPH_LINE_HEIGHT;
	if (p_format & DT_CALCRECT) {
		r_rect->bottom = r_rect->top + height;
	}
	return height;
}

int lstrlenW(LPCWSTR p_text) {
	return p_text ? int(std::u16string(p_text).size()) : 0;
}

BOOL IsProcessDPIAware() {
	return FALSE;
}

namespace w32 {

bool is_dialog_window(HWND p_hwnd) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	return find(p_hwnd) != nullptr;
}

BOOL dialog_set_text(HWND p_hwnd, LPCWSTR p_text) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	DialogWindow *w = find(p_hwnd);
	if (!w) {
		return fail(1400);
	}
	w->text = p_text ? p_text : u"";
	return TRUE;
}

BOOL dialog_move(HWND p_hwnd, int p_x, int p_y, int p_width, int p_height) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	DialogWindow *w = find(p_hwnd);
	if (!w) {
		return fail(1400);
	}
	w->rect = { p_x, p_y, p_x + p_width, p_y + p_height };
	return TRUE;
}

BOOL dialog_rect(HWND p_hwnd, RECT *r_rect, bool p_client) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	DialogWindow *w = find(p_hwnd);
	if (!w || !r_rect) {
		return fail(1400);
	}
	*r_rect = w->rect;
	if (p_client) {
		*r_rect = { 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top };
	}
	return TRUE;
}

LONG_PTR dialog_user_data(HWND p_hwnd, const LONG_PTR *p_new_value) {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	DialogWindow *w = find(p_hwnd);
	if (!w) {
		return 0;
	}
	const LONG_PTR old = w->user_data;
	if (p_new_value) {
		w->user_data = *p_new_value;
	}
	return old;
}

LRESULT dialog_send(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	DLGPROC proc = nullptr;
	{
		std::lock_guard<std::recursive_mutex> guard(dialog_lock);
		DialogWindow *w = find(p_hwnd);
		if (!w || p_message == WM_GETFONT) {
			return 0; // The system font.
		}
		proc = w->proc;
	}
	return proc ? LRESULT(proc(p_hwnd, p_message, p_wparam, p_lparam)) : 0;
}

DialogRecord last_dialog() {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	return last_dialog_record;
}

TaskDialogRecord last_task_dialog() {
	std::lock_guard<std::recursive_mutex> guard(dialog_lock);
	return last_task_record;
}

} // namespace w32
