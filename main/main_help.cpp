// The command-line help: header, usage, legend and four sections of options,
// with the registered audio drivers and display servers listed live.
#include "main/main.h"

#include "core/os/os.h"
#include "servers/audio/audio_driver.h"
#include "servers/display/display_server.h"

namespace {

enum Availability {
	AVAILABILITY_EDITOR,
	AVAILABILITY_TEMPLATE_DEBUG,
	AVAILABILITY_TEMPLATE_RELEASE,
	AVAILABILITY_EXPERIMENTAL,
	AVAILABILITY_NONE,
};

const char *availability_text(int p_code) {
	switch (p_code) {
		case AVAILABILITY_EDITOR:
			return "\033[1;91mE";
		case AVAILABILITY_TEMPLATE_DEBUG:
			return "\033[1;94mD";
		case AVAILABILITY_TEMPLATE_RELEASE:
			return "\033[1;92mR";
		case AVAILABILITY_EXPERIMENTAL:
			return "\033[1;93mX";
		case AVAILABILITY_NONE:
			return " ";
		default:
			return "";
	}
}

constexpr int R = AVAILABILITY_TEMPLATE_RELEASE;
constexpr int D = AVAILABILITY_TEMPLATE_DEBUG;

void help_print(const char *p_format, const String &p_a) {
	OS::get_singleton()->print(p_format, p_a.utf8().get_data());
}

void print_heading(const char *p_title) {
	OS::get_singleton()->print("\n\033[1;93m%s:\033[0m\n", p_title);
}

} // namespace

String format_help_entry(const String &p_option) {
	String padded = p_option;
	while (padded.length() < 32) {
		padded += " ";
	}
	return padded.replace("[", "\033[96m[").replace("]", "]\033[0m").replace("<", "\033[95m<").replace(">", ">\033[0m");
}

void print_help_entry(const String &p_option, const String &p_description, int p_availability) {
	OS *os = OS::get_singleton();
	if (p_option.is_empty()) {
		os->print("  \033[92m%s   \033[0m  \033[90m%s", String(" ").repeat(32).utf8().get_data(), p_description.utf8().get_data());
		return;
	}
	os->print("  \033[92m%s  %s\033[0m  %s", format_help_entry(p_option).utf8().get_data(), availability_text(p_availability), p_description.utf8().get_data());
}

void Main::print_help(const char *p_binary) {
	OS *os = OS::get_singleton();
	print_start_header(true);
	help_print("\033[90m%s\033[0m\n", "Free and open source software under the terms of the MIT license.");
	help_print("\033[90m%s\033[0m\n", "(c) the Orvex Engine contributors.");

	print_heading("Usage");
	String binary;
	binary.append_utf8(p_binary ? p_binary : "");
	help_print("  %s \033[96m[options] [path to \"project.orvex\" file]\033[0m\n", binary);

	print_heading("Option legend (this build = debug export template)");
	os->print("  \033[1;92mR\033[0m  Available in editor builds, debug export templates and release export templates.\n");
	os->print("  \033[1;94mD\033[0m  Available in editor builds and debug export templates only.\n");

	print_heading("General options");
	print_help_entry("-h, --help", "Display this help message.\n", R);
	print_help_entry("--version", "Display the version string.\n", R);
	print_help_entry("-v, --verbose", "Use verbose stdout mode.\n", R);
	print_help_entry("--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.\n", R);
	print_help_entry("--no-header", "Do not print engine version and rendering driver/method header on startup.\n", R);

	print_heading("Run options");
	print_help_entry("--, ++", "Separator for user-provided arguments. Following arguments are not used by the engine, but can be read from `OS.get_cmdline_user_args()`.\n", R);
	print_help_entry("--quit", "Quit after the first iteration.\n", R);
	print_help_entry("--quit-after <int>", "Quit after the given number of iterations. Set to 0 to disable.\n", R);
	print_help_entry("-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).\n", R);
	print_help_entry("--render-thread <mode>", "Render thread mode (\"unsafe\" [deprecated], \"safe\", \"separate\").\n", R);
	print_help_entry("--remote-fs <address>", "Remote filesystem (<host/IP>[:<port>] address).\n", D);
	print_help_entry("--remote-fs-password <password>", "Password for remote filesystem.\n", D);

	print_help_entry("--audio-driver <driver>", "Audio driver [", R);
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		if (i > 0) {
			os->print(", ");
		}
		os->print("\"%s\"", AudioDriverManager::get_driver(i)->get_name());
	}
	os->print("].\n");

	print_help_entry("--display-driver <driver>", "Display driver (and rendering driver) [", R);
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (i > 0) {
			os->print(", ");
		}
		os->print("\"%s\" (", DisplayServer::get_create_function_name(i));
		const Vector<String> drivers = DisplayServer::get_create_function_rendering_drivers(i);
		for (int k = 0; k < drivers.size(); k++) {
			if (k > 0) {
				os->print(", ");
			}
			help_print("\"%s\"", drivers[k]);
		}
		os->print(")");
	}
	os->print("].\n");

	print_help_entry("--audio-output-latency <ms>", "Override audio output latency in milliseconds (default is 15 ms).\n", R);
	print_help_entry("", "Lower values make sound playback more reactive but increase CPU usage, and may result in audio cracking if the CPU can't keep up.\n", R);
	print_help_entry("--rendering-method <renderer>", "Renderer name. Requires driver support.\n", R);
	print_help_entry("--rendering-driver <driver>", "Rendering driver (depends on display driver).\n", R);
	print_help_entry("--gpu-index <device_index>", "Use a specific GPU (run with --verbose to get a list of available devices).\n", R);
	print_help_entry("--text-driver <driver>", "Text driver (used for font rendering, bidirectional support and shaping).\n", R);
	print_help_entry("--tablet-driver <driver>", "Pen tablet input driver.\n", R);
	print_help_entry("--headless", "Enable headless mode (--display-driver headless --audio-driver Dummy). Useful for servers and with --script.\n", R);
	print_help_entry("--log-file <file>", "Write output/error log to the specified path instead of the default location defined by the project.\n", R);
	print_help_entry("", "<file> path should be absolute or relative to the project directory.\n", R);
	print_help_entry("--write-movie <file>", "Write a video to the specified path (usually with .avi or .png extension).\n", R);
	print_help_entry("", "--fixed-fps is forced when enabled, but it can be used to change movie FPS.\n", R);
	print_help_entry("", "--disable-vsync can speed up movie writing but makes interaction more difficult.\n", R);
	print_help_entry("", "--quit-after can be used to specify the number of frames to write.\n", R);

	print_heading("Display options");
	print_help_entry("-f, --fullscreen", "Request fullscreen mode.\n", R);
	print_help_entry("-m, --maximized", "Request a maximized window.\n", R);
	print_help_entry("-w, --windowed", "Request windowed mode.\n", R);
	print_help_entry("-t, --always-on-top", "Request an always-on-top window.\n", R);
	print_help_entry("--resolution <W>x<H>", "Request window resolution.\n", R);
	print_help_entry("--position <X>,<Y>", "Request window position.\n", R);
	print_help_entry("--screen <N>", "Request window screen.\n", R);
	print_help_entry("--single-window", "Use a single window (no separate subwindows).\n", R);
	print_help_entry("--xr-mode <mode>", "Select XR (Extended Reality) mode [\"default\", \"off\", \"on\"].\n", R);
	print_help_entry("--wid <window_id>", "Request parented to window.\n", R);
	print_help_entry("--accessibility <mode>", "Select accessibility mode ['auto' (when screen reader is running, default), 'always', 'disabled'].\n", R);

	print_heading("Debug options");
	print_help_entry("-d, --debug", "Debug (local stdout debugger).\n", R);
	print_help_entry("-b, --breakpoints", "Breakpoint list as source::line comma-separated pairs, no spaces (use %%20 instead).\n", R);
	print_help_entry("--ignore-error-breaks", "If debugger is connected, prevents sending error breakpoints.\n", R);
	print_help_entry("--profiling", "Enable profiling in the script debugger.\n", R);
	print_help_entry("--gpu-profile", "Show a GPU profile of the tasks that took the most time during frame rendering.\n", R);
	print_help_entry("--gpu-validation", "Enable graphics API validation layers for debugging.\n", R);
	print_help_entry("--gpu-abort", "Abort on graphics API usage errors (usually validation layer errors). May help see the problem if your system freezes.\n", D);
	print_help_entry("--generate-spirv-debug-info", "Generate SPIR-V debug information (Vulkan only). This allows source-level shader debugging with RenderDoc.\n", R);
	print_help_entry("--extra-gpu-memory-tracking", "Enables additional memory tracking (see class reference for `RenderingDevice.get_driver_and_device_memory_report()` and linked methods). Currently only implemented for Vulkan. Enabling this feature may cause crashes on some systems due to buggy drivers or bugs in the Vulkan Loader. See the engine's issue tracker for known reports.\n", R);
	print_help_entry("--accurate-breadcrumbs", "Force barriers between breadcrumbs. Useful for narrowing down a command causing GPU resets. Currently only implemented for Vulkan.\n", R);
	print_help_entry("--remote-debug <uri>", "Remote debug (<protocol>://<host/IP>[:<port>], e.g. tcp://127.0.0.1:6007).\n", R);
	print_help_entry("--single-threaded-scene", "Force scene tree to run in single-threaded mode. Sub-thread groups are disabled and run on the main thread.\n", R);
	print_help_entry("--debug-collisions", "Show collision shapes when running the scene.\n", D);
	print_help_entry("--debug-paths", "Show path lines when running the scene.\n", D);
	print_help_entry("--debug-navigation", "Show navigation polygons when running the scene.\n", D);
	print_help_entry("--debug-avoidance", "Show navigation avoidance debug visuals when running the scene.\n", D);
	print_help_entry("--debug-stringnames", "Print all StringName allocations to stdout when the engine quits.\n", D);
	print_help_entry("--debug-canvas-item-redraw", "Display a rectangle each time a canvas item requests a redraw (useful to troubleshoot low processor mode).\n", D);
	print_help_entry("--max-fps <fps>", "Set a maximum number of frames per second rendered (can be used to limit power usage). A value of 0 results in unlimited framerate.\n", R);
	print_help_entry("--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds). Do not use as a FPS limiter; use --max-fps instead.\n", R);
	print_help_entry("--time-scale <scale>", "Force time scale (higher values are faster, 1.0 is normal speed).\n", R);
	print_help_entry("--disable-vsync", "Forces disabling of vertical synchronization, even if enabled in the project settings. Does not override driver-level V-Sync enforcement.\n", R);
	print_help_entry("--disable-render-loop", "Disable render loop so rendering only occurs when called explicitly from script.\n", R);
	print_help_entry("--disable-crash-handler", "Disable crash handler when supported by the platform code.\n", R);
	print_help_entry("--fixed-fps <fps>", "Force a fixed number of frames per second. This setting disables real-time synchronization.\n", R);
	print_help_entry("--delta-smoothing <enable>", "Enable or disable frame delta smoothing [\"enable\", \"disable\"].\n", R);
	print_help_entry("--print-fps", "Print the frames per second to the stdout.\n", R);
	os->print("\n");
}
