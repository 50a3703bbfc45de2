#include "platform/windows/gl_manager_windows_native.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"
#include "platform/windows/os_windows.h"

#include <cstring>

namespace {

PFNWGLCREATECONTEXT gd_wglCreateContext = nullptr;
PFNWGLMAKECURRENT gd_wglMakeCurrent = nullptr;
PFNWGLDELETECONTEXT gd_wglDeleteContext = nullptr;
PFNWGLGETPROCADDRESS gd_wglGetProcAddress = nullptr;

constexpr int CONTEXT_ATTRIBUTES[] = {
	WGL_CONTEXT_MAJOR_VERSION_ARB, 3,
	WGL_CONTEXT_MINOR_VERSION_ARB, 3,
	WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
	WGL_CONTEXT_FLAGS_ARB, WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
	0
};

bool per_pixel_transparency_allowed() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_setting("display/window/per_pixel_transparency/allowed") && bool(settings->get_setting_with_override("display/window/per_pixel_transparency/allowed"));
}

bool load_wgl_entry_points() {
	const HMODULE module = LoadLibraryW(u"opengl32.dll");
	if (!module) {
		return false;
	}
	gd_wglCreateContext = (PFNWGLCREATECONTEXT)GetProcAddress(module, "wglCreateContext");
	gd_wglMakeCurrent = (PFNWGLMAKECURRENT)GetProcAddress(module, "wglMakeCurrent");
	gd_wglDeleteContext = (PFNWGLDELETECONTEXT)GetProcAddress(module, "wglDeleteContext");
	gd_wglGetProcAddress = (PFNWGLGETPROCADDRESS)GetProcAddress(module, "wglGetProcAddress");
	return gd_wglCreateContext && gd_wglMakeCurrent && gd_wglDeleteContext && gd_wglGetProcAddress;
}

} // namespace

const PIXELFORMATDESCRIPTOR &GLManagerNative_Windows::pixel_format_descriptor() {
	static const PIXELFORMATDESCRIPTOR descriptor = [] {
		const bool alpha = per_pixel_transparency_allowed();
		PIXELFORMATDESCRIPTOR d = {};
		d.nSize = sizeof(PIXELFORMATDESCRIPTOR);
		d.nVersion = 1;
		d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
		d.iPixelType = PFD_TYPE_RGBA;
		d.cColorBits = alpha ? 32 : 24;
		d.cAlphaBits = alpha ? 8 : 0;
		d.cDepthBits = 24;
		d.iLayerType = PFD_MAIN_PLANE;
		return d;
	}();
	return descriptor;
}

const int *GLManagerNative_Windows::core_context_attributes() {
	return CONTEXT_ATTRIBUTES;
}

String GLManagerNative_Windows::last_error_text() {
	return OS_Windows::format_error_message(GetLastError());
}

Error GLManagerNative_Windows::_configure_pixel_format(HDC p_dc) {
	const PIXELFORMATDESCRIPTOR &descriptor = pixel_format_descriptor();
	const int format = ChoosePixelFormat(p_dc, &descriptor);
	if (!format || !SetPixelFormat(p_dc, format, &descriptor)) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Error GLManagerNative_Windows::_create_context(GLWindow &p_window, GLDisplay &p_display) {
	if (_configure_pixel_format(p_window.hDC) != OK) {
		return ERR_CANT_CREATE;
	}
	if (!load_wgl_entry_points()) {
		return ERR_CANT_CREATE;
	}
	p_display.hRC = gd_wglCreateContext(p_window.hDC);
	if (!p_display.hRC) {
		return ERR_CANT_CREATE;
	}
	if (!gd_wglMakeCurrent(p_window.hDC, p_display.hRC)) {
		ERR_PRINT("Could not attach OpenGL context to newly created window: " + last_error_text());
	}

	// Only a 3.3 core context will do: no other version or profile is tried.
	const PFNWGLCREATECONTEXTATTRIBSARB create_context_attribs = (PFNWGLCREATECONTEXTATTRIBSARB)gd_wglGetProcAddress("wglCreateContextAttribsARB");
	const HGLRC new_context = create_context_attribs ? create_context_attribs(p_window.hDC, nullptr, CONTEXT_ATTRIBUTES) : nullptr;
	if (!new_context) {
		gd_wglMakeCurrent(p_window.hDC, nullptr);
		gd_wglDeleteContext(p_display.hRC);
		p_display.hRC = nullptr;
		return ERR_CANT_CREATE;
	}
	if (!gd_wglMakeCurrent(p_window.hDC, nullptr)) {
		ERR_PRINT("Could not detach OpenGL context from newly created window: " + last_error_text());
	}
	gd_wglDeleteContext(p_display.hRC);
	p_display.hRC = new_context;

	if (!gd_wglMakeCurrent(p_window.hDC, p_display.hRC)) {
		ERR_PRINT("Could not attach OpenGL context to newly created window with replaced OpenGL context: " + last_error_text());
		gd_wglDeleteContext(p_display.hRC);
		p_display.hRC = nullptr;
		return ERR_CANT_CREATE;
	}
	if (!wglSwapIntervalEXT) {
		wglSwapIntervalEXT = (PFNWGLSWAPINTERVALEXT)gd_wglGetProcAddress("wglSwapIntervalEXT");
	}
	return OK;
}

// --- NVIDIA driver profile -------------------------------------------------------------------
// Shapes of NVIDIA's driver settings interface, as its published headers
// give them; entry points come from nvapi_QueryInterface by id.

namespace {

typedef int NvAPI_Status;
typedef void *NvDRSSessionHandle;
typedef void *NvDRSProfileHandle;
typedef uint16_t NvAPI_UnicodeString[2048];

struct NVDRS_PROFILE {
	uint32_t version;
	NvAPI_UnicodeString profileName;
	uint32_t gpuSupport;
	uint32_t isPredefined;
	uint32_t numOfApps;
	uint32_t numOfSettings;
};
static_assert(sizeof(NVDRS_PROFILE) == 0x1014, "profile record, version 1");

struct NVDRS_APPLICATION {
	uint32_t version;
	uint32_t isPredefined;
	NvAPI_UnicodeString appName;
	NvAPI_UnicodeString userFriendlyName;
	NvAPI_UnicodeString launcher;
	NvAPI_UnicodeString fileInFolder;
	uint32_t flags;
	NvAPI_UnicodeString commandLine;
};
static_assert(sizeof(NVDRS_APPLICATION) == 0x500C, "application record, version 4");

struct NVDRS_BINARY_SETTING {
	uint32_t valueLength;
	uint8_t valueData[4096];
};

struct NVDRS_SETTING {
	uint32_t version;
	NvAPI_UnicodeString settingName;
	uint32_t settingId;
	uint32_t settingType;
	uint32_t settingLocation;
	uint32_t isCurrentPredefined;
	uint32_t isPredefinedValid;
	union {
		uint32_t u32PredefinedValue;
		NVDRS_BINARY_SETTING binaryPredefinedValue;
	};
	union {
		uint32_t u32CurrentValue;
		NVDRS_BINARY_SETTING binaryCurrentValue;
	};
};
static_assert(sizeof(NVDRS_SETTING) == 0x3020, "setting record, version 1");

constexpr uint32_t NVDRS_PROFILE_VER = 0x11014;
constexpr uint32_t NVDRS_APPLICATION_VER = 0x4500C;
constexpr uint32_t NVDRS_SETTING_VER = 0x13020;
constexpr uint32_t OGL_THREAD_CONTROL_ID = 0x20C1221E;
constexpr uint32_t OGL_THREAD_CONTROL_ENABLE = 1;
constexpr uint32_t OGL_THREAD_CONTROL_DISABLE = 2;
constexpr uint32_t VRR_MODE_ID = 0x1194F158;
constexpr uint32_t VRR_MODE_FULLSCREEN_ONLY = 1;
constexpr NvAPI_Status NVAPI_OK = 0;

typedef void *(*NvAPI_QueryInterface_t)(unsigned int);
typedef NvAPI_Status (*NvAPI_Initialize_t)();
typedef NvAPI_Status (*NvAPI_GetErrorMessage_t)(NvAPI_Status, char *);
typedef NvAPI_Status (*NvAPI_DRS_CreateSession_t)(NvDRSSessionHandle *);
typedef NvAPI_Status (*NvAPI_DRS_DestroySession_t)(NvDRSSessionHandle);
typedef NvAPI_Status (*NvAPI_Unload_t)();
typedef NvAPI_Status (*NvAPI_DRS_LoadSettings_t)(NvDRSSessionHandle);
typedef NvAPI_Status (*NvAPI_DRS_CreateProfile_t)(NvDRSSessionHandle, NVDRS_PROFILE *, NvDRSProfileHandle *);
typedef NvAPI_Status (*NvAPI_DRS_CreateApplication_t)(NvDRSSessionHandle, NvDRSProfileHandle, NVDRS_APPLICATION *);
typedef NvAPI_Status (*NvAPI_DRS_SaveSettings_t)(NvDRSSessionHandle);
typedef NvAPI_Status (*NvAPI_DRS_SetSetting_t)(NvDRSSessionHandle, NvDRSProfileHandle, NVDRS_SETTING *);
typedef NvAPI_Status (*NvAPI_DRS_FindProfileByName_t)(NvDRSSessionHandle, uint16_t *, NvDRSProfileHandle *);
typedef NvAPI_Status (*NvAPI_DRS_GetApplicationInfo_t)(NvDRSSessionHandle, NvDRSProfileHandle, uint16_t *, NVDRS_APPLICATION *);
typedef NvAPI_Status (*NvAPI_DRS_DeleteProfile_t)(NvDRSSessionHandle, NvDRSProfileHandle);

struct NvAPI {
	NvAPI_GetErrorMessage_t GetErrorMessage = nullptr;
	NvAPI_DRS_DestroySession_t DestroySession = nullptr;
	NvAPI_Unload_t Unload = nullptr;
	NvDRSSessionHandle session = nullptr;

	// "<message>: <driver text>(code <status>)", verbose only.
	void report(const char *p_message, NvAPI_Status p_status) const {
		if (!OS::get_singleton() || !OS::get_singleton()->is_stdout_verbose()) {
			return;
		}
		char text[64] = {};
		if (GetErrorMessage) {
			GetErrorMessage(p_status, text);
		}
		text[63] = 0;
		print_verbose(vformat("%s: %s(code %d)", p_message, text, p_status));
	}

	void clean_up() const {
		if (DestroySession) {
			DestroySession(session);
		}
		if (Unload) {
			Unload();
		}
	}
};

void to_unicode_string(const String &p_text, NvAPI_UnicodeString r_out) {
	memset(r_out, 0, sizeof(NvAPI_UnicodeString));
	const Char16String text = p_text.utf16();
	const int length = MIN(int(text.length()), 2047);
	memcpy(r_out, text.get_data(), size_t(length) * sizeof(uint16_t));
}

} // namespace

void GLManagerNative_Windows::_nvapi_setup_profile() {
	const HMODULE nvapi = LoadLibraryA("nvapi.dll");
	if (!nvapi) {
		return;
	}
	const NvAPI_QueryInterface_t query = (NvAPI_QueryInterface_t)GetProcAddress(nvapi, "nvapi_QueryInterface");
	if (!query) {
		print_verbose("Error getting NVAPI NvAPI_QueryInterface");
		return;
	}
	NvAPI api;
	const NvAPI_Initialize_t Initialize = (NvAPI_Initialize_t)query(0x0150E828);
	api.GetErrorMessage = (NvAPI_GetErrorMessage_t)query(0x6C2D048C);
	const NvAPI_DRS_CreateSession_t CreateSession = (NvAPI_DRS_CreateSession_t)query(0x0694D52E);
	api.DestroySession = (NvAPI_DRS_DestroySession_t)query(0xDAD9CFF8);
	api.Unload = (NvAPI_Unload_t)query(0xD22BDD7E);
	const NvAPI_DRS_LoadSettings_t LoadSettings = (NvAPI_DRS_LoadSettings_t)query(0x375DBD6B);
	const NvAPI_DRS_CreateProfile_t CreateProfile = (NvAPI_DRS_CreateProfile_t)query(0xCC176068);
	const NvAPI_DRS_CreateApplication_t CreateApplication = (NvAPI_DRS_CreateApplication_t)query(0x4347A9DE);
	const NvAPI_DRS_SaveSettings_t SaveSettings = (NvAPI_DRS_SaveSettings_t)query(0xFCBC7E14);
	const NvAPI_DRS_SetSetting_t SetSetting = (NvAPI_DRS_SetSetting_t)query(0x577DD202);
	const NvAPI_DRS_FindProfileByName_t FindProfileByName = (NvAPI_DRS_FindProfileByName_t)query(0x7E4A9A0B);
	const NvAPI_DRS_GetApplicationInfo_t GetApplicationInfo = (NvAPI_DRS_GetApplicationInfo_t)query(0xED1F8C69);
	const NvAPI_DRS_DeleteProfile_t DeleteProfile = (NvAPI_DRS_DeleteProfile_t)query(0x17093206);
	if (!Initialize || !LoadSettings || !CreateProfile || !CreateApplication || !SaveSettings || !SetSetting || !FindProfileByName || !GetApplicationInfo || !DeleteProfile) {
		return;
	}

	const NvAPI_Status init = Initialize();
	if (init != NVAPI_OK) {
		api.report("NVAPI: Init failed", init);
		return;
	}
	print_verbose("NVAPI: Init OK!");
	if (!CreateSession) {
		return;
	}
	NvAPI_Status status = CreateSession(&api.session);
	if (status != NVAPI_OK) {
		api.report("NVAPI: Error creating DRS session", status);
		if (api.Unload) {
			api.Unload();
		}
		return;
	}
	status = LoadSettings(api.session);
	if (status != NVAPI_OK) {
		api.report("NVAPI: Error loading DRS settings", status);
		api.clean_up();
		return;
	}

	const String executable = OS::get_singleton() ? OS::get_singleton()->get_executable_path().get_file() : String();
	String profile_name;
	if (ProjectSettings::get_singleton() && ProjectSettings::get_singleton()->has_setting("application/config/name")) {
		profile_name = ProjectSettings::get_singleton()->get_setting_with_override("application/config/name");
	}
	if (profile_name.is_empty()) {
		profile_name = "Orvex Engine";
	}
	NvAPI_UnicodeString app_name;
	NvAPI_UnicodeString profile;
	NvAPI_UnicodeString old_profile;
	to_unicode_string(executable, app_name);
	to_unicode_string(profile_name, profile);
	to_unicode_string(profile_name + " Nvidia Profile", old_profile);

	NvDRSProfileHandle profile_handle = nullptr;
	if (FindProfileByName(api.session, old_profile, &profile_handle) == NVAPI_OK) {
		print_verbose("NVAPI: Deleting old profile...");
		status = DeleteProfile(api.session, profile_handle);
		if (status == NVAPI_OK) {
			status = SaveSettings(api.session);
		}
		if (status != NVAPI_OK) {
			api.report("NVAPI: Error deleting old profile", status);
			api.clean_up();
			return;
		}
	}

	profile_handle = nullptr;
	if (FindProfileByName(api.session, profile, &profile_handle) != NVAPI_OK) {
		print_verbose("NVAPI: Profile not found, creating...");
		NVDRS_PROFILE record = {};
		record.version = NVDRS_PROFILE_VER;
		record.isPredefined = 0;
		memcpy(record.profileName, profile, sizeof(NvAPI_UnicodeString));
		status = CreateProfile(api.session, &record, &profile_handle);
		if (status != NVAPI_OK) {
			api.report("NVAPI: Error creating profile", status);
			api.clean_up();
			return;
		}
	}

	NVDRS_APPLICATION *application = memnew(NVDRS_APPLICATION);
	*application = {};
	application->version = NVDRS_APPLICATION_VER;
	if (GetApplicationInfo(api.session, profile_handle, app_name, application) != NVAPI_OK) {
		print_verbose("NVAPI: Application not found in profile, creating...");
		*application = {};
		application->version = NVDRS_APPLICATION_VER;
		application->isPredefined = 0;
		memcpy(application->appName, app_name, sizeof(NvAPI_UnicodeString));
		status = CreateApplication(api.session, profile_handle, application);
		if (status != NVAPI_OK) {
			memdelete(application);
			api.report("NVAPI: Error creating application", status);
			api.clean_up();
			return;
		}
	}
	memdelete(application);

	const bool disable_threading = !ProjectSettings::get_singleton() || !ProjectSettings::get_singleton()->has_setting("rendering/gl_compatibility/nvidia_disable_threaded_optimization") || bool(ProjectSettings::get_singleton()->get_setting_with_override("rendering/gl_compatibility/nvidia_disable_threaded_optimization"));
	const uint32_t thread_control = disable_threading ? OGL_THREAD_CONTROL_DISABLE : OGL_THREAD_CONTROL_ENABLE;
	NVDRS_SETTING *setting = memnew(NVDRS_SETTING);
	*setting = {};
	setting->version = NVDRS_SETTING_VER;
	setting->settingId = OGL_THREAD_CONTROL_ID;
	setting->u32CurrentValue = thread_control;
	status = SetSetting(api.session, profile_handle, setting);
	if (status == NVAPI_OK) {
		*setting = {};
		setting->version = NVDRS_SETTING_VER;
		setting->settingId = VRR_MODE_ID;
		setting->u32CurrentValue = VRR_MODE_FULLSCREEN_ONLY;
		status = SetSetting(api.session, profile_handle, setting);
	}
	memdelete(setting);
	if (status != NVAPI_OK) {
		api.report("NVAPI: Error calling NvAPI_DRS_SetSetting", status);
		api.clean_up();
		return;
	}

	status = SaveSettings(api.session);
	if (status != NVAPI_OK) {
		api.report("NVAPI: Error saving settings", status);
		api.clean_up();
		return;
	}
	print_verbose(thread_control == OGL_THREAD_CONTROL_DISABLE ? "NVAPI: Disabled OpenGL threaded optimization successfully" : "NVAPI: Enabled OpenGL threaded optimization successfully");
	print_verbose("NVAPI: Disabled G-SYNC for windowed mode successfully");
	if (api.DestroySession) {
		api.DestroySession(api.session);
	}
}

Error GLManagerNative_Windows::initialize() {
	_nvapi_setup_profile();
	return OK;
}

Error GLManagerNative_Windows::window_create(int p_window_id, HWND p_hwnd, HINSTANCE p_instance, int p_width, int p_height) {
	(void)p_instance;
	(void)p_width;
	(void)p_height;
	const HDC dc = GetDC(p_hwnd);
	if (!dc) {
		return ERR_CANT_CREATE;
	}
	if (_configure_pixel_format(dc) != OK) {
		return ERR_CANT_CREATE;
	}
	GLWindow window;
	window.hDC = dc;
	window.hwnd = p_hwnd;
	if (_displays.is_empty()) {
		_displays.push_back(GLDisplay());
		if (_create_context(window, _displays[0]) != OK) {
			_displays.clear();
			return FAILED;
		}
	}
	window.gldisplay_id = 0;
	// A replaced record may have been the current one.
	if (_current_window && _windows.has(p_window_id) && _current_window == &_windows[p_window_id]) {
		_current_window = nullptr;
	}
	_windows[p_window_id] = window;
	window_make_current(p_window_id);
	return OK;
}

void GLManagerNative_Windows::window_destroy(int p_window_id) {
	RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	if (!e) {
		return;
	}
	if (_current_window == &e->value()) {
		_current_window = nullptr;
	}
	_windows.erase(p_window_id);
}

void GLManagerNative_Windows::window_make_current(int p_window_id) {
	if (p_window_id == -1) {
		return;
	}
	RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL(e);
	GLWindow &window = e->value();
	if (&window == _current_window) {
		return;
	}
	if (!gd_wglMakeCurrent(window.hDC, _displays[window.gldisplay_id].hRC)) {
		ERR_PRINT("Could not switch OpenGL context to other window: " + last_error_text());
	}
	_current_window = &window;
}

void GLManagerNative_Windows::release_current() {
	if (!_current_window) {
		return;
	}
	if (!gd_wglMakeCurrent(_current_window->hDC, nullptr)) {
		ERR_PRINT("Could not detach OpenGL context from window marked current: " + last_error_text());
	}
	_current_window = nullptr;
}

void GLManagerNative_Windows::swap_buffers() {
	// The renderer presents only with a window current.
	ERR_FAIL_NULL(_current_window);
	SwapBuffers(_current_window->hDC);
}

void GLManagerNative_Windows::set_use_vsync(int p_window_id, bool p_use) {
	RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL(e);
	GLWindow &window = e->value();
	if (&window != _current_window) {
		window_make_current(p_window_id);
	}
	if (wglSwapIntervalEXT) {
		window.use_vsync = p_use;
		if (!wglSwapIntervalEXT(p_use ? 1 : 0) && !vsync_refused_warned) {
			vsync_refused_warned = true;
			WARN_PRINT("Could not set V-Sync mode, as changing V-Sync mode is not supported by the graphics driver.");
		}
	} else if (!vsync_missing_warned) {
		vsync_missing_warned = true;
		WARN_PRINT("Could not set V-Sync mode, as changing V-Sync mode is not supported by the graphics driver.");
	}
}

bool GLManagerNative_Windows::is_using_vsync(int p_window_id) const {
	const RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL_V(e, false);
	return e->value().use_vsync;
}

HDC GLManagerNative_Windows::get_hdc(int p_window_id) const {
	const RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL_V(e, nullptr);
	return e->value().hDC;
}

HGLRC GLManagerNative_Windows::get_hglrc(int p_window_id) const {
	const RBMap<int, GLWindow>::Element *e = _windows.find(p_window_id);
	ERR_FAIL_NULL_V(e, nullptr);
	return _displays[e->value().gldisplay_id].hRC;
}

GLManagerNative_Windows::~GLManagerNative_Windows() {
	release_current();
}
