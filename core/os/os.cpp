#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/logger.h"
#include "core/io/remote_filesystem_client.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"
#include "core/templates/cowdata.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <cstdio>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

OS *OS::singleton = nullptr;

namespace {
// Constant-initialised recursive lock: usable before any static constructor.
pthread_mutex_t global_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
} // namespace

bool cowdata_detail::verbose_enabled() {
	const OS *os = OS::get_singleton();
	return os != nullptr && os->is_stdout_verbose();
}

void _global_lock() {
	pthread_mutex_lock(&global_mutex);
}

void _global_unlock() {
	pthread_mutex_unlock(&global_mutex);
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	MutexLock lock(logger_lock);
	if (_logger) {
		_logger->log_message(p_format, p_list, p_err);
	}
}

void OS::_set_logger(CompositeLogger *p_logger) {
	CompositeLogger *old;
	{
		MutexLock lock(logger_lock);
		old = _logger;
		_logger = p_logger;
	}
	// No thread can reach the old chain any more; its loggers may even print
	// while they go, into the new one.
	if (old && old != p_logger) {
		memdelete(old);
	}
}

void OS::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	MutexLock lock(logger_lock);
	if (_logger) {
		_logger->add_logger(p_logger);
	} else {
		_logger = memnew(CompositeLogger({ p_logger }));
	}
}

void OS::print(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::print_rich(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	if (!_stderr_enabled) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logv(true, p_format, argp);
	va_end(argp);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!_stderr_enabled) {
		return;
	}
	MutexLock lock(logger_lock);
	if (_logger) {
		_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

OS::OS() {
	singleton = this;
	_set_logger(memnew(CompositeLogger({ memnew(StdLogger) })));
}

OS::~OS() {
	_set_logger(nullptr);
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- Services of the base ---------------------------------------------------

namespace {

// The pacing step's target time (microseconds of the tick clock). Touched by
// the main loop's thread only.
uint64_t frame_target_usec = 0;

// The engine's frame-rate options: no fixed delay and no cap before the
// engine object exists.
uint32_t engine_frame_delay_msec() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->get_frame_delay() : 0;
}

int32_t engine_max_fps() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->get_max_fps() : 0;
}

// Small text helpers over code points.

bool starts_with(const String &p_text, const char *p_prefix, int p_at = 0) {
	const int len = p_text.length();
	for (int i = 0; p_prefix[i]; i++) {
		if (p_at + i >= len || p_text[p_at + i] != char32_t(uint8_t(p_prefix[i]))) {
			return false;
		}
	}
	return true;
}

// Every non-overlapping occurrence of p_key, left to right, replaced.
String replace_all(const String &p_text, const char *p_key, const char *p_with) {
	const int key_len = int(strlen(p_key));
	const int len = p_text.length();
	String result;
	for (int i = 0; i < len;) {
		if (starts_with(p_text, p_key, i)) {
			result += p_with;
			i += key_len;
		} else {
			result += p_text[i];
			i++;
		}
	}
	return result;
}

// Without the code points up to 32 at both ends.
String strip_edges(const String &p_text) {
	int from = 0;
	int to = p_text.length();
	while (from < to && p_text[from] <= 32) {
		from++;
	}
	while (to > from && p_text[to - 1] <= 32) {
		to--;
	}
	return p_text.substr(from, to - from);
}

// Exactly one "/" between the parts.
String path_join(const String &p_base, const String &p_file) {
	if (p_base.is_empty()) {
		return p_file;
	}
	int base_end = p_base.length();
	while (base_end > 0 && p_base[base_end - 1] == '/') {
		base_end--;
	}
	int file_from = 0;
	while (file_from < p_file.length() && p_file[file_from] == '/') {
		file_from++;
	}
	return p_base.substr(0, base_end) + "/" + p_file.substr(file_from);
}

// The directory part of a path: up to its last "/", the root kept.
String base_dir(const String &p_path) {
	for (int i = p_path.length() - 1; i >= 0; i--) {
		if (p_path[i] == '/') {
			return p_path.substr(0, i == 0 ? 1 : i);
		}
	}
	return String();
}

bool dir_exists(const String &p_path) {
	struct stat st;
	return stat(p_path.utf8().get_data(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void OS::set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
	_execpath = String();
	if (p_execpath) {
		_execpath.append_utf8(p_execpath);
	}
	_cmdline = p_args;
	_user_args = p_user_args;
}

Vector<String> OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->list_connected_inputs();
	}
	Vector<String> list;
	ERR_FAIL_V_MSG(list, "MIDI input isn't supported on " + get_name() + ".");
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

OS::FittedRect OS::fit_centered_rect(float p_area_width, float p_area_height, float p_image_width, float p_image_height) const {
	FittedRect rect;
	// Written as "not greater" so that NaN sizes land here too.
	if (!(p_area_width > 0) || !(p_area_height > 0) || !(p_image_width > 0) || !(p_image_height > 0)) {
		rect.x = p_area_width > 0 ? p_area_width * 0.5f : 0;
		rect.y = p_area_height > 0 ? p_area_height * 0.5f : 0;
		return rect;
	}
	// Decided by the aspect ratios, not by the area's orientation alone: an
	// image relatively wider than the area fills its width.
	if (p_image_width * p_area_height > p_image_height * p_area_width) {
		rect.width = p_area_width;
		rect.height = p_image_height * p_area_width / p_image_width;
		rect.y = (p_area_height - rect.height) * 0.5f;
	} else {
		rect.width = p_image_width * p_area_height / p_image_height;
		rect.height = p_area_height;
		rect.x = (p_area_width - rect.width) * 0.5f;
	}
	return rect;
}

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return String();
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_text;
	(void)p_locale;
	(void)p_script;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return Vector<String>();
}

Error OS::create_instance(const List<String> &p_arguments, ProcessID *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id);
}

Error OS::open_with_program(const String &p_program_path, const List<String> &p_paths) {
	return create_process(p_program_path, p_paths, nullptr, false);
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	(void)p_open_folder;
	if (starts_with(p_path, "file://")) {
		p_path = p_path.substr(7);
	}
	if (!dir_exists(p_path)) {
		p_path = base_dir(p_path);
	}
	return shell_open("file://" + p_path);
}

String OS::get_identifier() const {
	// Platform names are ASCII.
	String name = get_name();
	const int len = name.length();
	for (int i = 0; i < len; i++) {
		const char32_t c = name[i];
		if (c >= 'A' && c <= 'Z') {
			name.set(i, c + ('a' - 'A'));
		}
	}
	return name;
}

uint64_t OS::compute_dynamic_delay_usec(bool p_low_processor_mode, int p_low_processor_sleep_usec, bool p_can_draw, int32_t p_max_fps) {
	uint64_t dynamic = 0;
	if (p_low_processor_mode || !p_can_draw) {
		dynamic = uint64_t(MAX(p_low_processor_sleep_usec, 0));
	}
	if (p_max_fps > 0) {
		dynamic = MAX(dynamic, uint64_t(1000000 / p_max_fps));
	}
	return dynamic;
}

uint64_t OS::next_frame_target_usec(uint64_t p_target, uint64_t p_now, uint64_t p_dynamic) {
	// Early in the run the clock can be below one delay.
	const uint64_t floor = p_now > p_dynamic ? p_now - p_dynamic : 0;
	return MIN(p_now + p_dynamic, MAX(p_target, floor));
}

uint64_t OS::get_frame_delay(bool p_can_draw) const {
	const uint64_t dynamic = compute_dynamic_delay_usec(is_in_low_processor_usage_mode(), get_low_processor_usage_mode_sleep_usec(), p_can_draw, engine_max_fps());
	return uint64_t(engine_frame_delay_msec()) * 1000 + dynamic;
}

void OS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	(void)p_wake_for_events;
	const uint32_t frame_delay_msec = engine_frame_delay_msec();
	if (frame_delay_msec) {
		delay_usec(uint32_t(MIN(uint64_t(frame_delay_msec) * 1000, uint64_t(UINT32_MAX))));
	}
	const uint64_t dynamic = compute_dynamic_delay_usec(is_in_low_processor_usage_mode(), get_low_processor_usage_mode_sleep_usec(), p_can_draw, engine_max_fps());
	if (dynamic == 0) {
		return;
	}
	frame_target_usec += dynamic;
	uint64_t now = get_ticks_usec();
	if (now < frame_target_usec) {
		delay_usec(uint32_t(MIN(frame_target_usec - now, uint64_t(UINT32_MAX))));
	}
	now = get_ticks_usec();
	frame_target_usec = next_frame_target_usec(frame_target_usec, now, dynamic);
}

String OS::multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const {
	(void)p_encoding;
	(void)p_array;
	return String();
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	(void)p_encoding;
	(void)p_string;
	return Vector<uint8_t>();
}

uint64_t OS::get_static_memory_usage() const {
	return Memory::get_mem_usage();
}

Dictionary OS::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	(void)p_path;
	(void)p_arguments;
	(void)p_blocking;
	return Dictionary();
}

Dictionary OS::get_memory_info() const {
	Dictionary info;
	info["physical"] = -1;
	info["free"] = -1;
	info["available"] = -1;
	info["stack"] = -1;
	return info;
}

uint64_t OS::get_static_memory_peak_usage() const {
	return Memory::get_mem_max_usage();
}

String OS::get_user_data_dir(const String &p_user_dir) const {
	(void)p_user_dir;
	return ".";
}

String OS::user_data_dir_from_settings(const String &p_app_name, bool p_use_custom_dir, const String &p_custom_dir_name) const {
	const String appname = get_safe_dir_name(p_app_name);
	if (appname.is_empty()) {
		return get_user_data_dir(path_join(path_join(get_engine_dir_name(), "app_userdata"), "[unnamed project]"));
	}
	if (p_use_custom_dir) {
		String custom_dir = get_safe_dir_name(p_custom_dir_name, true);
		if (custom_dir.is_empty()) {
			custom_dir = appname;
		}
		return get_user_data_dir(custom_dir);
	}
	return get_user_data_dir(path_join(path_join(get_engine_dir_name(), "app_userdata"), appname));
}

String OS::get_user_data_dir() const {
	// Before the settings store exists the name settings read as their
	// defaults: no name, no custom directory.
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings) {
		return user_data_dir_from_settings(String(), false, String());
	}
	return user_data_dir_from_settings(settings->get_setting_with_override("application/config/name"), settings->get_setting_with_override("application/config/use_custom_user_dir"), settings->get_setting_with_override("application/config/custom_user_dir_name"));
}

String OS::get_resource_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_path() : String();
}

String OS::get_system_dir(int p_dir, bool p_shared_storage) const {
	(void)p_dir;
	(void)p_shared_storage;
	return ".";
}

int OS::get_processor_count() const {
	// Thread-safe one-time initialisation.
	static const int count = [] {
		const long n = sysconf(_SC_NPROCESSORS_ONLN);
		return n > 0 ? int(MIN(n, long(INT32_MAX))) : 1;
	}();
	return count;
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
	_restart_on_exit = p_restart;
	_restart_commandline.clear();
	for (const List<String>::Element *e = p_restart_arguments.front(); e; e = e->next()) {
		_restart_commandline.push_back(e->get());
	}
}

String OS::get_locale_language() const {
	// The language subtag: up to three letters, ended by "_" or "-".
	const String locale = get_locale();
	int end = 0;
	while (end < 3 && end < locale.length() && locale[end] != '_' && locale[end] != '-') {
		end++;
	}
	return locale.substr(0, end);
}

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}
	if (p_feature == "movie") {
		return _writing_movie;
	}
	// Tags of the build itself. The platform identity above stays as the
	// platform layer answers it; the architecture tags tell the truth.
	static const char *const BUILD_FEATURES[] = {
		"debug",
		"template",
		"template_debug",
		"single",
		"threads",
#if defined(__x86_64__)
		"x86_64",
		"64",
#elif defined(__i386__)
		"x86_32",
		"x86",
		"32",
#elif defined(__aarch64__)
		"arm64",
		"64",
#endif
	};
	for (const char *feature : BUILD_FEATURES) {
		if (p_feature == feature) {
			return true;
		}
	}
	if (p_feature == "nothreads") {
		return false;
	}
	if (check_platform_feature(p_feature)) {
		return true;
	}
	if (_has_server_feature_callback && _has_server_feature_callback(p_feature)) {
		return true;
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_custom_feature(p_feature);
}

String OS::get_safe_dir_name(const String &p_dir_name, bool p_allow_paths) {
	static const char *const INVALID_CHARS[] = { ":", "*", "?", "\"", "<", ">", "|" };
	String safe_dir_name;
	const char *extra_invalid[2] = { nullptr, nullptr };
	if (p_allow_paths) {
		extra_invalid[0] = "..";
		safe_dir_name = replace_all(p_dir_name, "\\", "/");
		safe_dir_name = replace_all(safe_dir_name, "//", "/");
		safe_dir_name = strip_edges(safe_dir_name);
	} else {
		extra_invalid[0] = "/";
		extra_invalid[1] = "\\";
		safe_dir_name = strip_edges(p_dir_name);
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}
	for (const char *invalid : INVALID_CHARS) {
		safe_dir_name = replace_all(safe_dir_name, invalid, "-");
	}
	for (const char *invalid : extra_invalid) {
		if (invalid) {
			safe_dir_name = replace_all(safe_dir_name, invalid, "-");
		}
	}
	int end = safe_dir_name.length();
	while (end > 0 && safe_dir_name[end - 1] == '.') {
		end--;
	}
	return safe_dir_name.substr(0, end);
}

Error OS::ensure_user_data_dir() {
	const String dd = get_user_data_dir();
	if (DirAccess::exists(dd)) {
		return OK;
	}
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	const Error err = da.is_valid() ? da->make_dir_recursive(dd) : ERR_CANT_CREATE;
	if (err != OK) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err != OK\" is true.", "Error attempting to create data dir: " + dd + ".");
	}
	return err;
}

Error OS::create_lock_file() {
	const String lock_path = path_join(get_user_data_dir(), ".recovery_mode_lock");
	Ref<FileAccess> f = FileAccess::open(lock_path, FileAccess::WRITE);
	// Without the file a crash is not recognised on the next start.
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, "Cannot create the recovery-mode lock file: " + lock_path + ".");
	return OK;
}

Error OS::remove_lock_file() {
	const String lock_path = path_join(get_user_data_dir(), ".recovery_mode_lock");
	// A file that is already gone is what removal wants.
	if (!FileAccess::exists(lock_path)) {
		return OK;
	}
	ERR_FAIL_COND_V_MSG(DirAccess::remove_absolute(lock_path) != OK, FAILED, "Cannot remove the recovery-mode lock file: " + lock_path + ".");
	return OK;
}

Error OS::setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path) {
	RemoteFilesystemClient client;
	return client.synchronize_with_server(p_server_host, p_port, p_password, r_project_path);
}
