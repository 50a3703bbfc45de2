// The windows' accessibility: the display server owns the accessibility
// driver, attaches it to every native window before the window is first
// shown, detaches it when the window goes, and tells it about activation.
// Any failure gives accessibility up for the whole server.
#include "platform/windows/display_server_windows.h"

#include "core/string/print_string.h"
#include "drivers/accessibility/accessibility_driver_uia.h"

void DisplayServerWindows::_accessibility_start() {
	// Mode 2: turned off by the project or the command line.
	if (accessibility_mode == 2) {
		return;
	}
	AccessibilityDriverUIA *driver = memnew(AccessibilityDriverUIA);
	if (driver->init() != OK) {
		print_verbose("Can't create an accessibility driver, accessibility support disabled!");
		memdelete(driver);
		return;
	}
	accessibility_driver = driver;
}

void DisplayServerWindows::_accessibility_window_created(WindowID p_window, HWND p_hwnd) {
	if (!accessibility_driver) {
		return;
	}
	if (accessibility_driver->window_create(p_window, reinterpret_cast<void *>(p_hwnd))) {
		return;
	}
	print_verbose("Can't create an accessibility adapter for window, accessibility support disabled!");
	// Every other window was attached when it was made: detach them first,
	// so no adapter outlives the driver.
	for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		if (E->key() != p_window) {
			accessibility_driver->window_destroy(E->key());
		}
	}
	memdelete(accessibility_driver);
	accessibility_driver = nullptr;
}

void DisplayServerWindows::_accessibility_window_destroyed(WindowID p_window) {
	if (accessibility_driver) {
		accessibility_driver->window_destroy(p_window);
	}
}

void DisplayServerWindows::_accessibility_window_focused(WindowID p_window, bool p_focused) {
	if (accessibility_driver) {
		accessibility_driver->accessibility_set_window_focused(p_window, p_focused);
	}
}

void DisplayServerWindows::_accessibility_stop() {
	if (accessibility_driver) {
		memdelete(accessibility_driver);
		accessibility_driver = nullptr;
	}
}
