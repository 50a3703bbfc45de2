// OS_Windows: the platform's OS object, the only one of the process. The
// entry creates it on its stack; everything else reaches it as
// OS::get_singleton(). It owns the main loop once set, the table of started
// child processes (guarded by process_table_mutex; any thread) and the crash
// handler, and installs the console logger, the file and
// directory classes and the timer resolution.
//
// Life cycle: constructed -> initialize (first setup phase) -> run (after a
// successful start) -> delete_main_loop -> finalize -> finalize_core ->
// destroyed. Everything but the process operations and printing runs on the
// main thread.
//
// Sources: os_windows.cpp (life cycle, time, console, small services),
// os_windows_process.cpp (processes, environment), os_windows_paths.cpp
// (directories, command lines), os_windows_codepage.cpp (text encodings),
// os_windows_system.cpp (memory, embedded pack), os_windows_library.cpp
// (native libraries),
// crash_handler_windows.cpp.
#pragma once

#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"
#include "drivers/wasapi/audio_driver_wasapi.h"
#include "drivers/winmidi/midi_driver_winmidi.h"
#include "platform/windows/crash_handler_windows.h"
#include "platform/windows/w32/w32.h"

class MainLoop;
class IDWriteFactory;
class IDWriteFactory2;
class IDWriteFontCollection;
class IDWriteFontFallback;

// One started child: its process handle and id, whether an exit was seen
// and the code it ended with (0xFFFFFFFF until then).
struct ProcessInfo {
	HANDLE process = nullptr;
	DWORD process_id = 0;
	bool is_running = true;
	DWORD exit_code = 0xFFFFFFFFu;
};

class OS_Windows : public OS {
	uint64_t target_ticks = 0;
	int64_t ticks_start = 0;
	int64_t ticks_per_second = 0;
	uint64_t delay_resolution = 1000;
	HINSTANCE hInstance = nullptr;
	MainLoop *main_loop = nullptr;
	AudioDriverWASAPI driver_wasapi;
	MIDIDriverWinMidi driver_midi;
	CrashHandler crash_handler;
	// Encoding name (upper case) to Windows code page.
	HashMap<String, uint32_t> code_page_table;
	ErrorHandlerList error_handlers;
	HashMap<int64_t, ProcessInfo> *process_table = nullptr;
	// Libraries loaded from a temporary copy: handle to the copy's path.
	HashMap<void *, String> temporary_libraries;
	mutable Mutex process_table_mutex;

	// System fonts (os_windows_fonts.cpp): the font services, the system
	// collection and its fallback, made by initialize, released by finalize.
	IDWriteFactory *dwrite_factory = nullptr;
	IDWriteFactory2 *dwrite_factory2 = nullptr;
	IDWriteFontCollection *font_collection = nullptr;
	IDWriteFontFallback *system_font_fallback = nullptr;
	bool dwrite_init = false;
	bool dwrite2_init = false;
	void _initialize_fonts();
	void _finalize_fonts();

	void _fill_code_page_table();
	// Deletes the temporary copy a library was loaded from, if any.
	void _remove_temporary_library(void *p_library_handle);
	// Records the exit of an entry whose process has ended (closing its
	// handle); false while it still runs.
	static bool _update_exit(ProcessInfo &r_info);

public:
	void initialize() override;
	void input_created() override {}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	void delete_main_loop() override;
	MainLoop *get_main_loop() const override { return main_loop; }
	void finalize() override;
	void finalize_core() override;
	// The main loop: initialize, then pump and iterate until asked to quit,
	// then finalize. Returns at once without a main loop.
	void run();

	bool check_platform_feature(const String &p_feature) override;
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String get_name() const override { return "Windows"; }
	String get_distribution_name() const override { return get_name(); }
	String get_version() const override;

	// Console and standard streams.
	void attach_parent_console();
	StdHandleType get_stdin_type() const override;
	StdHandleType get_stdout_type() const override;
	StdHandleType get_stderr_type() const override;
	String read_string_from_stdin(int64_t p_buffer_size) override;
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size) override;
	void alert(const String &p_alert, const String &p_title) override;
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;
	String get_executable_path() const override;
	Error set_cwd(const String &p_cwd) override;
	String get_cwd() const override;
	void initialize_debugging() override;
	// "Error <code>: <system text>" on one line.
	static String format_error_message(DWORD p_id);

	// Time.
	uint64_t get_ticks_usec() const override;
	DateTime get_datetime(bool p_utc = false) const override;
	TimeZoneInfo get_time_zone_info() const override;
	double get_unix_time() const override;
	void delay_usec(uint32_t p_usec) const override;
	void add_frame_delay(bool p_can_draw, bool p_wake_for_events) override;

	// Processes and environment.
	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	Error kill(const ProcessID &p_pid) override;
	int get_process_id() const override;
	bool is_process_running(const ProcessID &p_pid) const override;
	int get_process_exit_code(const ProcessID &p_pid) const override;
	bool has_environment(const String &p_var) const override;
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) const override;
	void unset_environment(const String &p_var) const override;

	// Directories.
	String get_config_dir() const override;
	String get_data_dir() const override { return get_config_dir(); }
	String get_cache_dir() const override;
	String get_temp_dir() const override;
	String get_user_data_dir(const String &p_user_dir) const override;
	using OS::get_user_data_dir;
	String get_engine_dir_name() const override;
	// The user's well-known folders (desktop, pictures, ...); empty on failure.
	String get_system_dir(int p_dir, bool p_shared_storage = true) const override;

	// Shell: open a file or address with its handler; show a file selected
	// in its folder (or open a folder).
	Error shell_open(const String &p_uri) override;
	Error shell_show_in_file_manager(String p_path, bool p_open_folder) override;
	// Into the desktop's trash, restorable from there.
	Error move_to_trash(const String &p_path) override;


	// System information. Memory: "physical", "free", "available" (the commit
	// limit) and "stack" in bytes, -1 where unknown.
	Dictionary get_memory_info() const override;
	// The user's interface language as a locale code ("en_US", "fr", ...);
	// "en" when the language has no row.
	String get_locale() const override;
	// The machine's hardware profile identifier (a braced GUID text).
	String get_unique_id() const override;
	// The system's trusted root certificates as concatenated PEM.
	String get_system_ca_certificates() override;
	// File offset of the "pck" section of the executable; 0 when none.
	uint64_t get_embedded_pack_offset() const override;

	// System fonts. Generic CSS families ("sans-serif", "monospace", ...)
	// stand for fixed families; paths use "/"; empty when not found.
	Vector<String> get_system_fonts() const override;
	String get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const override;
	// The files of the font the system falls back to for the start of
	// p_text when p_font_name lacks it (p_script is not used).
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const override;
	// The font services' weight (100 .. 950) and stretch (1 .. 9) for the
	// engine's weight and stretch (percent of normal width).
	static int font_weight_to_dwrite(int p_weight);
	static int font_stretch_to_dwrite(int p_stretch);

	// Native libraries; a temporary copy ("~" + name beside the library) is
	// deleted when the library is closed or at shutdown.
	Error open_dynamic_library(const String &p_path, void *&r_library_handle, DynamicLibraryOptions *p_options = nullptr) override;
	Error close_dynamic_library(void *p_library_handle) override;
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional = false) override;

	// Text encodings (code pages by name, case-insensitive).
	String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const override;
	Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override;

	// Crash handler.
	void disable_crash_handler() override { crash_handler.disable(); }
	bool is_disable_crash_handler() const override { return crash_handler.is_disabled(); }

	explicit OS_Windows(HINSTANCE p_hInstance);
	~OS_Windows() override;
};

// The path in native form for Win32 calls: absolute, simplified, backslashed,
// with "\\?\" when 259 characters or longer (network shares excepted).
String to_native_long_path(const String &p_path);
// The file offset of the section named "pck" of an executable (ELF, 64-bit
// little-endian here); 0 when there is none or the file is no such image.
uint64_t find_pack_section_offset(const String &p_executable);
// p_arg made one argument of a command line: between double quotes when it
// holds a blank or a shell-special character, with quotes and the
// backslashes before them escaped so the split gives it back unchanged.
String quote_argument_if_needed(const String &p_arg);
