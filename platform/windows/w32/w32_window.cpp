// The stand-in's window classes over an X11 display connection.
#include "platform/windows/w32/w32_internal.h"

#include <X11/Xlib.h>
#include <mutex>

using namespace w32;

namespace {

std::mutex window_lock;
Display *display = nullptr;
std::vector<std::u16string> classes;

} // namespace

ATOM RegisterClassExW(const WNDCLASSEXW *p_class) {
	if (!p_class || p_class->cbSize != sizeof(WNDCLASSEXW) || !p_class->lpszClassName || !p_class->lpfnWndProc) {
		fail(ERROR_INVALID_PARAMETER);
		return 0;
	}
	std::lock_guard<std::mutex> guard(window_lock);
	if (!display) {
		display = XOpenDisplay(nullptr);
		if (!display) {
			fail(ERROR_NOT_SUPPORTED);
			return 0;
		}
	}
	const std::u16string name = p_class->lpszClassName;
	for (const std::u16string &c : classes) {
		if (c == name) {
			fail(1410); // ERROR_CLASS_ALREADY_EXISTS
			return 0;
		}
	}
	classes.push_back(name);
	return ATOM(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR p_class_name, HINSTANCE) {
	std::lock_guard<std::mutex> guard(window_lock);
	const std::u16string name = p_class_name ? p_class_name : u"";
	for (size_t i = 0; i < classes.size(); i++) {
		if (classes[i] == name) {
			classes.erase(classes.begin() + long(i));
			return TRUE;
		}
	}
	return fail(ERROR_CLASS_DOES_NOT_EXIST);
}
