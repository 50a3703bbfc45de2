// Main control: version text, the entry services and the per-process state.
// The setup phases live in main_setup.cpp, the command-line scan in
// main_command_line.cpp, the frame loop in main_iteration.cpp.
#include "main/main.h"

#include "core/config/engine.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/logger.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/version.h"
#include "main/main_startup_state.h"

#include <cstring>

namespace {
// The engine's display name and web address, shown in the start-up header.
constexpr const char *ENGINE_NAME = "Orvex Engine";
constexpr const char *ENGINE_WEBSITE = "https://orvex.example";
} // namespace

MainStartupState &main_startup_state() {
	static MainStartupState state;
	return state;
}

String main_quoted_list(const Vector<String> &p_names) {
	String list;
	for (int i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			list += (i == p_names.size() - 1) ? " and " : ", ";
		}
		list += "'" + p_names[i] + "'";
	}
	return list;
}

void main_print(const String &p_text) {
	OS::get_singleton()->print("%s", p_text.utf8().get_data());
}

class MainLogFile : public Logger {
	Mutex lock;
	RotatedFileLogger *file = nullptr;

public:
	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		MutexLock guard(lock);
		if (file) {
			file->log_message(p_format, p_list, p_err);
		}
	}
	void close() {
		MutexLock guard(lock);
		if (file) {
			memdelete(file);
			file = nullptr;
		}
	}
	explicit MainLogFile(RotatedFileLogger *p_file) :
			file(p_file) {}
	~MainLogFile() override { close(); }
};

static MainLogFile *main_log_file = nullptr;

void main_open_log_file(const String &p_path, int p_max_files) {
	main_log_file = memnew(MainLogFile(memnew(RotatedFileLogger(p_path, p_max_files))));
	OS::get_singleton()->add_logger(main_log_file);
}

void main_close_log_file() {
	// The OS layer's chain owns the (now empty) forwarder.
	if (main_log_file) {
		main_log_file->close();
		main_log_file = nullptr;
	}
}

String Main::version_text() {
	String text = String::num_int64(ORVEX_VERSION_MAJOR) + "." + String::num_int64(ORVEX_VERSION_MINOR) + "." + String::num_int64(ORVEX_VERSION_PATCH) + "." + ORVEX_VERSION_STATUS + "." + ORVEX_VERSION_BUILD;
	const String hash = ORVEX_VERSION_HASH;
	if (!hash.is_empty()) {
		text += "." + hash.left(9);
	}
	return text;
}

void Main::print_start_header(bool p_rich) {
	Engine *engine = Engine::get_singleton();
	if (!engine) {
		return;
	}
	if (p_rich) {
		const String esc = String("\x1b");
		engine->print_header_rich(esc + "[38;5;39m" + ENGINE_NAME + esc + "[0m v" + version_text() + " - " + esc + "[4m" + ENGINE_WEBSITE);
	} else {
		engine->print_header(String(ENGINE_NAME) + " v" + version_text() + " - " + ENGINE_WEBSITE);
	}
}

int Main::test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run) {
	for (int i = 0; i < p_argc; i++) {
		const char *arg = p_argv[i];
		const size_t len = std::strlen(arg);
		if (len == 2 && (std::strcmp(arg, "--") == 0 || std::strcmp(arg, "++") == 0)) {
			break;
		}
		if (len == 6 && std::strcmp(arg, "--test") == 0) {
			r_tests_need_run = true;
			_err_print_error("test_entrypoint", "main/main", __LINE__,
					"`--test` was specified on the command line, but this Orvex binary was compiled without support for unit tests. Aborting.\n"
					"To be able to run unit tests, use the `tests=yes` SCons option when compiling Orvex.\n");
			return 1;
		}
	}
	r_tests_need_run = false;
	return 0;
}

String Main::get_rendering_driver_name() {
	return main_startup_state().rendering_driver;
}

String Main::get_locale_override() {
	return main_startup_state().locale;
}
