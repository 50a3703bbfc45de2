// The stand-in's modal dialogs: task dialogs (message boxes with custom
// buttons) and dialog boxes built from in-memory templates. No dialog is
// drawn: the user's answer comes from w32_answers.h (cancel when none).
// - TaskDialogIndirect: an accepted answer presses the button whose id is
//   the answer's choice (IDOK when the dialog has no buttons of its own); a
//   cancelled one closes the dialog, which fails with ERROR_CANCELLED.
// - DialogBoxIndirectParamW: the dialog and its controls are made from the
//   template (DLGTEMPLATEEX only) as windows of this module, the procedure
//   gets WM_INITDIALOG; an accepted answer types its text into the first
//   edit control and presses IDOK, a cancelled one presses IDCANCEL. When the
//   procedure does not end the dialog after that, nobody is left to answer
//   it: the dialog ends with IDCANCEL.
// Dialog windows have no frame (window and client rectangles agree); text
// is measured in a fixed font of 7 x 13 pixels.
#pragma once

#include "platform/windows/w32/w32.h"

#include <string>
#include <vector>

typedef intptr_t INT_PTR;
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef HRESULT (*PFTASKDIALOGCALLBACK)(HWND, UINT, WPARAM, LPARAM, LONG_PTR);

enum : UINT {
	WM_GETFONT = 0x0031,
	WM_INITDIALOG = 0x0110,
	WM_COMMAND = 0x0111,
	DT_WORDBREAK = 0x0010,
	DT_CALCRECT = 0x0400,
	TDN_CREATED = 0,
};
enum : int {
	IDOK = 1,
	IDCANCEL = 2,
};

struct TASKDIALOG_BUTTON {
	int nButtonID;
	LPCWSTR pszButtonText;
};

struct TASKDIALOGCONFIG {
	UINT cbSize;
	HWND hwndParent;
	HINSTANCE hInstance;
	DWORD dwFlags;
	DWORD dwCommonButtons;
	LPCWSTR pszWindowTitle;
	LPCWSTR pszMainIcon;
	LPCWSTR pszMainInstruction;
	LPCWSTR pszContent;
	UINT cButtons;
	const TASKDIALOG_BUTTON *pButtons;
	int nDefaultButton;
	UINT cRadioButtons;
	const TASKDIALOG_BUTTON *pRadioButtons;
	int nDefaultRadioButton;
	LPCWSTR pszVerificationText;
	LPCWSTR pszExpandedInformation;
	LPCWSTR pszExpandedControlText;
	LPCWSTR pszCollapsedControlText;
	LPCWSTR pszFooterIcon;
	LPCWSTR pszFooter;
	PFTASKDIALOGCALLBACK pfCallback;
	LONG_PTR lpCallbackData;
	UINT cxWidth;
};

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG *p_config, int *r_button, int *r_radio_button, BOOL *r_verification);
// -1 when the template cannot be read.
INT_PTR DialogBoxIndirectParamW(HINSTANCE p_instance, const void *p_template, HWND p_owner, DLGPROC p_proc, LPARAM p_param);
BOOL EndDialog(HWND p_dialog, INT_PTR p_result);
HWND GetDlgItem(HWND p_dialog, int p_id);
int GetWindowTextLengthW(HWND p_hwnd);
int GetWindowTextW(HWND p_hwnd, LPWSTR r_text, int p_size);
// The text's height; with DT_CALCRECT the rectangle's bottom is moved to fit.
int DrawTextW(HDC p_dc, LPCWSTR p_text, int p_length, RECT *r_rect, UINT p_format);
int lstrlenW(LPCWSTR p_text);
// The process is not DPI-aware here.
BOOL IsProcessDPIAware();

namespace w32 {

// Dialog windows: the window calls (text, position, user data, messages)
// reach them through these when the handle is one of theirs.
bool is_dialog_window(HWND p_hwnd);
BOOL dialog_set_text(HWND p_hwnd, LPCWSTR p_text);
BOOL dialog_move(HWND p_hwnd, int p_x, int p_y, int p_width, int p_height);
BOOL dialog_rect(HWND p_hwnd, RECT *r_rect, bool p_client);
LONG_PTR dialog_user_data(HWND p_hwnd, const LONG_PTR *p_new_value);
LRESULT dialog_send(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);

// The last dialog box as it stood when it ended, for tests.
struct DialogControlRecord {
	int id = 0;
	std::u16string window_class;
	std::u16string text;
	DWORD style = 0;
	RECT rect = {};
};
struct DialogRecord {
	DWORD style = 0;
	std::u16string window_class;
	std::u16string font;
	std::u16string title;
	RECT rect = {};
	std::vector<DialogControlRecord> controls;
	INT_PTR result = 0;
	size_t template_size = 0;
};
DialogRecord last_dialog();
// The last task dialog's configuration (title, content, buttons), for tests.
struct TaskDialogRecord {
	std::u16string title;
	std::u16string content;
	std::vector<std::pair<int, std::u16string>> buttons;
	bool has_parent = false;
};
TaskDialogRecord last_task_dialog();

} // namespace w32
