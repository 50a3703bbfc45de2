// The display server's rendering surfaces (OpenGL contexts per window, V-Sync,
// presenting) and its drop targets.
#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"
#include "platform/windows/drop_target_windows.h"
#include "platform/windows/gl_manager_windows_angle.h"
#include "platform/windows/gl_manager_windows_native.h"

namespace {

Variant setting_or(const char *p_name, const Variant &p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting(p_name)) {
		return p_default;
	}
	return settings->get_setting_with_override(p_name);
}

// Vendor and device numbers of the adapter named p_name. The registry's
// display-adapter class key is not kept by the Win32 layer, so the
// management service answers; (0, 0) when neither can tell.
Vector2i device_ids_of(const String &p_name) {
	if (p_name.is_empty()) {
		return Vector2i();
	}
	return DisplayServerWindows::_get_device_ids_from_wmi(p_name);
}

// Whether a "force ANGLE" entry names the probed driver: its vendor inside
// the driver's vendor and its name "*" or inside the driver's name, both
// without regard to case; or, for an entry of "0x" numbers, the adapter's
// vendor and device numbers (read once, into r_ids).
bool angle_forced_by(const Dictionary &p_entry, const Dictionary &p_gl_info, Vector2i &r_ids) {
	if (!p_entry.has("vendor") || !p_entry.has("name")) {
		return false;
	}
	const String vendor = p_entry["vendor"];
	const String name = p_entry["name"];
	const String gl_vendor = p_gl_info["vendor"];
	const String gl_name = p_gl_info["name"];
	if (gl_vendor.containsn(vendor) && (name == "*" || gl_name.containsn(name))) {
		return true;
	}
	if (!vendor.begins_with("0x") || !name.begins_with("0x")) {
		return false;
	}
	if (r_ids == Vector2i(-1, -1)) {
		r_ids = device_ids_of(gl_name);
	}
	return r_ids.x == vendor.lstrip("0x").hex_to_int() && r_ids.y == name.lstrip("0x").hex_to_int();
}

} // namespace

Error DisplayServerWindows::_create_gl_manager() {
	bool gl_supported = true;
	if (rendering_driver == "opengl3" && bool(setting_or("rendering/gl_compatibility/fallback_to_angle", true))) {
		const Dictionary gl_info = detect_wgl_version();
		const int version = gl_info["version"];
		gl_supported = version > 30002;
		bool force = false;
		Vector2i device_ids(-1, -1);
		const Array devices = setting_or("rendering/gl_compatibility/force_angle_on_devices", Array());
		for (int i = 0; i < devices.size() && !force; i++) {
			if (devices[i].get_type() == Variant::DICTIONARY) {
				force = angle_forced_by(devices[i], gl_info, device_ids);
			}
		}
		if (force || version < 30003) {
			tested_drivers |= TESTED_OPENGL3;
			if (version > 30002) {
				WARN_PRINT("Your video card drivers are known to have low quality OpenGL 3.3 support, switching to ANGLE.");
			} else {
				WARN_PRINT("Your video card drivers seem not to support the required OpenGL 3.3 version, switching to ANGLE.");
			}
			rendering_driver = "opengl3_angle";
		}
	}

	if (rendering_driver == "opengl3_angle") {
		gl_angle_manager = memnew(GLManagerANGLE_Windows);
		tested_drivers |= TESTED_ANGLE_D3D11;
		if (gl_angle_manager->initialize() != OK) {
			memdelete(gl_angle_manager);
			gl_angle_manager = nullptr;
			if (bool(setting_or("rendering/gl_compatibility/fallback_to_native", true)) && gl_supported) {
				WARN_PRINT("Your video card drivers seem not to support GLES3 / ANGLE, switching to native OpenGL.");
				rendering_driver = "opengl3";
			} else {
				ERR_PRINT("Could not initialize ANGLE OpenGL.");
				return ERR_UNAVAILABLE;
			}
		}
	}

	if (rendering_driver == "opengl3") {
		gl_native_manager = memnew(GLManagerNative_Windows);
		tested_drivers |= TESTED_OPENGL3;
		if (gl_native_manager->initialize() != OK) {
			memdelete(gl_native_manager);
			gl_native_manager = nullptr;
			ERR_PRINT("Could not initialize native OpenGL.");
			return ERR_UNAVAILABLE;
		}
	}
	return OK;
}

Error DisplayServerWindows::_create_gl_window(WindowID p_window) {
	ERR_FAIL_COND_V(!windows.has(p_window), ERR_INVALID_PARAMETER);
	WindowData &wd = windows[p_window];
	if (gl_native_manager) {
		const Error err = gl_native_manager->window_create(p_window, wd.hWnd, nullptr, wd.width, wd.height);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to create native OpenGL window.");
		wd.gl_native_window_created = true;
	}
	if (gl_angle_manager) {
		const Error err = gl_angle_manager->window_create(p_window, nullptr, wd.hWnd, wd.width, wd.height);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to create ANGLE OpenGL window.");
		wd.gl_angle_window_created = true;
	}
	return OK;
}

void DisplayServerWindows::_destroy_gl_windows(WindowID p_window) {
	if (!windows.has(p_window)) {
		return;
	}
	WindowData &wd = windows[p_window];
	if (gl_angle_manager && wd.gl_angle_window_created) {
		gl_angle_manager->window_destroy(p_window);
	}
	if (gl_native_manager) {
		gl_native_manager->window_destroy(p_window);
	}
	wd.gl_angle_window_created = false;
	wd.gl_native_window_created = false;
}

void DisplayServerWindows::_resize_gl_window(const WindowData &p_window) {
	if (!p_window.creation_completed || !gl_angle_manager || !p_window.gl_angle_window_created) {
		return;
	}
	Vector2i offset;
	if (p_window.non_exclusive_fullscreen || (!p_window.fullscreen && p_window.borderless && p_window.maximized)) {
		offset = _get_screen_expand_offset(window_get_current_screen(p_window.id));
	}
	gl_angle_manager->window_resize(p_window.id, p_window.width + offset.x, p_window.height + offset.y);
}

void DisplayServerWindows::_delete_gl_managers() {
	if (gl_angle_manager) {
		memdelete(gl_angle_manager);
		gl_angle_manager = nullptr;
	}
	if (gl_native_manager) {
		memdelete(gl_native_manager);
		gl_native_manager = nullptr;
	}
}

void DisplayServerWindows::gl_window_make_current(WindowID p_window) {
	if (gl_angle_manager) {
		gl_angle_manager->window_make_current(p_window);
	}
	if (gl_native_manager) {
		gl_native_manager->window_make_current(p_window);
	}
}

void DisplayServerWindows::release_rendering_thread() {
	if (gl_angle_manager) {
		gl_angle_manager->release_current();
	}
	if (gl_native_manager) {
		gl_native_manager->release_current();
	}
}

void DisplayServerWindows::swap_buffers() {
	if (gl_angle_manager) {
		gl_angle_manager->swap_buffers();
	}
	if (gl_native_manager) {
		gl_native_manager->swap_buffers();
	}
}

void DisplayServerWindows::window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window) {
	MutexLock lock(server_lock);
	if (gl_native_manager) {
		gl_native_manager->set_use_vsync(p_window, p_vsync_mode != VSYNC_DISABLED);
	}
	if (gl_angle_manager) {
		gl_angle_manager->set_use_vsync(p_vsync_mode != VSYNC_DISABLED);
	}
}

DisplayServer::VSyncMode DisplayServerWindows::window_get_vsync_mode(WindowID p_window) const {
	MutexLock lock(server_lock);
	if (gl_native_manager) {
		return gl_native_manager->is_using_vsync(p_window) ? VSYNC_ENABLED : VSYNC_DISABLED;
	}
	if (gl_angle_manager) {
		return gl_angle_manager->is_using_vsync() ? VSYNC_ENABLED : VSYNC_DISABLED;
	}
	return VSYNC_ENABLED;
}

bool DisplayServerWindows::is_window_transparency_available() const {
	return bool(setting_or("display/window/per_pixel_transparency/allowed", false));
}

// --- Drop targets ---------------------------------------------------------------------------

void DisplayServerWindows::window_set_drop_files_callback(const Callable &p_callable, WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	wd.drop_files_callback = p_callable;
	if (!wd.drop_target) {
		wd.drop_target = memnew(DropTargetWindows(&wd));
		ERR_FAIL_COND(RegisterDragDrop(wd.hWnd, wd.drop_target) != ((HRESULT)0x00000000));
	}
}

void DisplayServerWindows::_release_drop_target(WindowData &p_window) {
	if (p_window.drop_target) {
		RevokeDragDrop(p_window.hWnd);
		p_window.drop_target->Release();
		p_window.drop_target = nullptr;
	}
}
