// Start-up state of main control: one static instance (main_startup_state())
// written by the command-line scan and the first setup phase, read by the
// second phase, the start of the game, the iteration and the shutdown.
// Main thread only. Internal to main/ and its tests.
#pragma once

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/os/memory.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

#include <cstdint>

class Engine;
class ProjectSettings;
class InputMap;
class TranslationServer;
class Performance;
class PackedData;
class ZipArchive;
class MessageQueue;
class MovieWriter;
class TextServerManager;
class PhysicsServer2DManager;
class XRServer;
class PhysicsServer3D;
class PhysicsServer3DManager;
class PhysicsServer2D;
class Input;
class DisplayServer;
class RenderingServer;
class AudioServer;
class CameraServer;

struct MainStartupState {
	static constexpr const char *NULL_AUDIO_DRIVER = "Dummy";
	static constexpr const char *NULL_DISPLAY_DRIVER = "headless";

	String display_driver;
	String rendering_method;
	String rendering_driver;
	String text_driver;
	String tablet_driver;
	int32_t audio_driver_index = -1;
	int32_t audio_output_latency = 0;
	String locale;
	String log_file;
	int64_t quit_after = 0;
	int32_t fixed_fps = -1;
	int32_t max_fps = -1;
	int32_t frame_delay = 0;
	bool print_fps = false;
	bool gpu_profile = false;
	bool use_profiler = false;
	bool disable_vsync = false;
	bool disable_render_loop = false;
	bool debug_collisions = false;
	bool debug_paths = false;
	bool debug_navigation = false;
	bool debug_avoidance = false;
	bool debug_canvas_item_redraw = false;
	bool debug_mute_audio = false;
	int64_t editor_pid = 0;
	int64_t parent_window_id = 0;
	Vector2i window_size = Vector2i(1152, 648);
	bool resolution_forced = false;
	int32_t window_mode = 0;
	uint32_t window_flags = 0;
	int32_t window_orientation = 0;
	int32_t vsync_mode = 1;
	Vector2 initial_position;
	bool has_initial_position = false;
	int32_t initial_screen = -2;
	bool has_initial_screen = false;
	bool request_fullscreen = false;
	bool request_maximized = false;
	bool request_windowed = false;
	bool request_always_on_top = false;
	bool single_window = false;
	int32_t accessibility_mode = 0;
	bool accessibility_mode_forced = false;
	bool help_requested = false;
	// Rendering on a thread of its own ("--render-thread separate" or the
	// project's thread model 2); the rendering server is made with it.
	bool separate_render_thread = false;

	Engine *engine = nullptr;
	ProjectSettings *project_settings = nullptr;
	InputMap *input_map = nullptr;
	TranslationServer *translation_server = nullptr;
	Performance *performance = nullptr;
	PackedData *packed_data = nullptr;
	ZipArchive *zip_archive = nullptr;
	MessageQueue *message_queue = nullptr;
	// Made by the second setup phase and freed by the shutdown.
	int32_t text_driver_index = -1;
	TextServerManager *text_server_manager = nullptr;
	PhysicsServer3DManager *physics_server_3d_manager = nullptr;
	PhysicsServer2DManager *physics_server_2d_manager = nullptr;
	PhysicsServer3D *physics_server_3d = nullptr;
	PhysicsServer2D *physics_server_2d = nullptr;
	Input *input = nullptr;
	DisplayServer *display_server = nullptr;
	RenderingServer *rendering_server = nullptr;
	XRServer *xr_server = nullptr;
	AudioServer *audio_server = nullptr;
	CameraServer *camera_server = nullptr;
	// Set by the second setup phase when a movie is being written; owned by
	// the movie writer registry.
	MovieWriter *movie_writer = nullptr;
	// False until the last step of the second setup phase.
	bool start_success = false;
};

// The boot splash: the project's image (its path may be a "uid://" text),
// else the built-in one, handed to the rendering server; then the default
// clear colour. A splash that does not load is reported and replaced.
void setup_boot_logo();
// The physics servers named by the project settings, else the managers'
// defaults, else a warning; initialised here and finished by
// finalize_physics. The 3D server comes first once this build has one.
void initialize_physics();
void finalize_physics();

// The file log installed by setup: a logger in the OS layer's chain that
// forwards to a rotating file logger until it is closed. The shutdown and
// the failure path close it before the core is unregistered, so its open
// file is not left behind as a live object. Any thread may log through it.
class MainLogFile;
// Installs a file log at p_path with at most p_max_files files.
void main_open_log_file(const String &p_path, int p_max_files);
void main_close_log_file();

MainStartupState &main_startup_state();

// The locals of the first setup phase that the scan fills besides the state.
struct MainScanLocals {
	static constexpr int REMOTE_FS_DEFAULT_PORT = 6010;

	String audio_driver;
	String debug_uri;
	List<String> breakpoints;
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;
	bool quiet_output = false;
	bool delta_smoothing_forced = false;
	int32_t render_thread_mode = -1;
	String remote_fs_address;
	String remote_fs_password;
	String remote_fs_host;
	int remote_fs_port = REMOTE_FS_DEFAULT_PORT;
	String project_path = ".";

	List<String> main_arguments;
	List<String> user_arguments;
};

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'": the driver and method lists of
// the start-up messages.
String main_quoted_list(const Vector<String> &p_names);
// Ordinary output through the OS layer's loggers (not a format).
void main_print(const String &p_text);

// Deletes an engine object when there is one and forgets it.
template <typename T>
void main_delete(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

enum class MainScanResult : int {
	DONE,
	HELP, // help or version: setup fails with ERR_HELP
	REJECTED, // a message was printed: setup fails with ERR_INVALID_PARAMETER
};
