// The OS used by every test run: a logger in its chain captures printed lines
// so tests can check the engine's report texts. Error output is echoed to the
// real stderr (death tests match on it), standard output only when
// ORVEX_TEST_ECHO is set. Any thread may print. As start-up does, it makes the
// thread that creates it (the one running the tests) the main thread.
#pragma once

#include "core/os/os.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TestOS : public OS {
	std::mutex lock;
	std::vector<std::string> out_lines;
	std::vector<std::string> err_lines;
	std::string out_partial, err_partial;
	bool echo = false;

	class CaptureLogger;
	void _capture(bool p_err, const char *p_text);

public:
	// --- Stands in for platform/ (the platform OS class) ----------------------
	// Deterministic answers for the operations a platform must supply. The
	// tick clock is fake: it moves only by delay_usec() and advance_ticks().
	mutable std::atomic<uint64_t> ticks_usec { 1000000 };
	mutable std::atomic<uint64_t> total_delay_usec { 0 };
	DateTime datetime_local;
	DateTime datetime_utc;
	TimeZoneInfo time_zone;
	double unix_time = 0.0;
	// When not empty, get_user_data_dir(name) gives this root joined with name.
	String user_data_root;
	// File offset of the data pack in the executable's "pck" section; 0: none.
	uint64_t embedded_pack_offset = 0;
	// When not empty, the answer of get_temp_dir().
	String temp_dir;
	String locale = "en";
	MainLoop *main_loop = nullptr;
	// What shell_open was last asked to open.
	String shell_opened;
	// get_entropy fills the buffer with a fixed byte pattern, or fails with
	// ERR_UNAVAILABLE while this is set.
	std::atomic<bool> entropy_fails { false };

	void advance_ticks(uint64_t p_usec) { ticks_usec += p_usec; }

	void initialize() override {}
	void input_created() override {}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	// Set by tests that run start-up, which leaves the main loop to the OS
	// layer to free, as the platform layer does.
	bool owns_main_loop = false;
	void delete_main_loop() override;
	void finalize() override {}
	void finalize_core() override {}
	// As the platform layer answers it.
	bool check_platform_feature(const String &p_feature) override { return p_feature == "pc"; }
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	// Lines standard input hands out, oldest first; then end of input ("").
	std::vector<std::string> stdin_lines;
	String read_string_from_stdin(int64_t) override {
		if (stdin_lines.empty()) {
			return String();
		}
		String line;
		line.append_utf8(stdin_lines.front().c_str());
		stdin_lines.erase(stdin_lines.begin());
		return line;
	}
	Vector<uint8_t> read_buffer_from_stdin(int64_t) override { return Vector<uint8_t>(); }
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;
	// No child is ever started: execute() records what it was asked to run
	// and fails with ERR_UNAVAILABLE.
	int execute_count = 0;
	String executed_path;
	List<String> executed_arguments;
	Error execute(const String &p_path, const List<String> &p_arguments, String *, int *, bool, Mutex *, bool) override {
		execute_count++;
		executed_path = p_path;
		executed_arguments = p_arguments;
		return ERR_UNAVAILABLE;
	}
	Error create_process(const String &, const List<String> &, ProcessID *, bool) override { return ERR_UNAVAILABLE; }
	Error kill(const ProcessID &) override { return ERR_UNAVAILABLE; }
	bool is_process_running(const ProcessID &) const override { return false; }
	int get_process_exit_code(const ProcessID &) const override { return -1; }
	// A private environment, empty at start: the host's is never read.
	mutable std::map<std::string, std::string> environment;
	bool has_environment(const String &p_var) const override { return environment.count(p_var.utf8().get_data()) != 0; }
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) const override { environment[p_var.utf8().get_data()] = p_value.utf8().get_data(); }
	void unset_environment(const String &p_var) const override { environment.erase(p_var.utf8().get_data()); }
	String get_name() const override { return "Windows"; }
	String get_distribution_name() const override { return String(); }
	String get_version() const override { return String(); }
	MainLoop *get_main_loop() const override { return main_loop; }
	DateTime get_datetime(bool p_utc) const override { return p_utc ? datetime_utc : datetime_local; }
	TimeZoneInfo get_time_zone_info() const override { return time_zone; }
	double get_unix_time() const override { return unix_time; }
	void delay_usec(uint32_t p_usec) const override;
	uint64_t get_ticks_usec() const override { return ticks_usec; }
	String get_locale() const override { return locale; }
	Error shell_open(const String &p_uri) override {
		shell_opened = p_uri;
		return OK;
	}
	// Dynamic libraries through dlopen: a missing file is ERR_FILE_NOT_FOUND,
	// a file that does not load ERR_CANT_OPEN (reported with dlerror's text),
	// dependencies are loaded first with global symbols.
	Error open_dynamic_library(const String &p_path, void *&r_library_handle, DynamicLibraryOptions *p_options = nullptr) override;
	Error close_dynamic_library(void *p_library_handle) override;
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional = false) override;
	String get_user_data_dir(const String &p_user_dir) const override;
	uint64_t get_embedded_pack_offset() const override { return embedded_pack_offset; }
	String get_temp_dir() const override { return temp_dir.is_empty() ? OS::get_temp_dir() : temp_dir; }
	using OS::get_user_data_dir;

	static TestOS *get() { return static_cast<TestOS *>(OS::get_singleton()); }
	// Makes this the OS singleton again, after a test built and destroyed a
	// platform OS object.
	void make_current() { _set_singleton(this); }

	// Puts back a chain holding only the capturing logger, for tests that
	// replaced the chain.
	void reset_logger();

	// Lines printed since the last clear(), without their line breaks.
	std::vector<std::string> take_out();
	std::vector<std::string> take_err();
	void clear();

	TestOS();
};

// Captures the error reports made while it lives; report texts are the
// engine's own (error text or message, as the logger prints them).
class ErrorCapture {
	std::vector<std::string> before;

public:
	ErrorCapture();
	// The stderr lines printed since construction.
	std::vector<std::string> lines();
	// True when some stderr line contains p_text.
	bool contains(const std::string &p_text);
	size_t count_reports();
};
