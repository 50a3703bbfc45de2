#include "tests/support/test_os.h"

#include "core/os/main_loop.h"

#include "core/variant/variant_glue.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/os/thread.h"

#include <cstdio>
#include <cstdlib>

namespace {
void split_into(std::string &partial, std::vector<std::string> &lines, const char *p_text) {
	partial += p_text;
	size_t pos;
	while ((pos = partial.find('\n')) != std::string::npos) {
		lines.push_back(partial.substr(0, pos));
		partial.erase(0, pos + 1);
	}
}
} // namespace

class TestOS::CaptureLogger : public Logger {
	TestOS *os;

public:
	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		va_list copy;
		va_copy(copy, p_list);
		const int len = vsnprintf(nullptr, 0, p_format, copy);
		va_end(copy);
		if (len < 0) {
			return;
		}
		std::string text(size_t(len), '\0');
		vsnprintf(text.data(), text.size() + 1, p_format, p_list);
		os->_capture(p_err, text.c_str());
	}

	explicit CaptureLogger(TestOS *p_os) :
		os(p_os) {}
};

TestOS::TestOS() {
	echo = getenv("ORVEX_TEST_ECHO") != nullptr;
	reset_logger();
	// Like start-up, the thread that runs the tests is the main thread.
	Thread::claim_main_id();
}

Error TestOS::get_entropy(uint8_t *r_buffer, int p_bytes) {
	if (entropy_fails) {
		return ERR_UNAVAILABLE;
	}
	for (int i = 0; i < p_bytes; i++) {
		r_buffer[i] = uint8_t(i * 131 + 7);
	}
	return OK;
}

void TestOS::delay_usec(uint32_t p_usec) const {
	ticks_usec += p_usec;
	total_delay_usec += p_usec;
}

String TestOS::get_user_data_dir(const String &p_user_dir) const {
	if (user_data_root.is_empty()) {
		return OS::get_user_data_dir(p_user_dir);
	}
	return user_data_root + "/" + p_user_dir;
}

void TestOS::reset_logger() {
	_set_logger(memnew(CompositeLogger({ memnew(CaptureLogger(this)) })));
}

void TestOS::_capture(bool p_err, const char *p_text) {
	std::lock_guard<std::mutex> guard(lock);
	split_into(p_err ? err_partial : out_partial, p_err ? err_lines : out_lines, p_text);
	// Errors always reach the real stderr too (death tests match on it).
	if (p_err || echo) {
		fputs(p_text, p_err ? stderr : stdout);
	}
}

std::vector<std::string> TestOS::take_out() {
	std::lock_guard<std::mutex> guard(lock);
	std::vector<std::string> r;
	r.swap(out_lines);
	return r;
}

std::vector<std::string> TestOS::take_err() {
	std::lock_guard<std::mutex> guard(lock);
	std::vector<std::string> r;
	r.swap(err_lines);
	return r;
}

void TestOS::clear() {
	std::lock_guard<std::mutex> guard(lock);
	out_lines.clear();
	err_lines.clear();
	out_partial.clear();
	err_partial.clear();
}

ErrorCapture::ErrorCapture() {
	TestOS::get()->clear();
}

std::vector<std::string> ErrorCapture::lines() {
	std::vector<std::string> l = TestOS::get()->take_err();
	before.insert(before.end(), l.begin(), l.end());
	return before;
}

bool ErrorCapture::contains(const std::string &p_text) {
	for (const std::string &l : lines()) {
		if (l.find(p_text) != std::string::npos) {
			return true;
		}
	}
	return false;
}

size_t ErrorCapture::count_reports() {
	size_t n = 0;
	for (const std::string &l : lines()) {
		if (l.rfind("   at: ", 0) == 0) {
			n++;
		}
	}
	return n;
}

Error TestOS::open_dynamic_library(const String &p_path, void *&r_library_handle, DynamicLibraryOptions *p_options) {
	const CharString path = p_path.utf8();
	struct stat info;
	ERR_FAIL_COND_V(p_path.is_empty() || stat(path.get_data(), &info) != 0 || S_ISDIR(info.st_mode), ERR_FILE_NOT_FOUND);
	if (p_options) {
		for (int i = 0; i < p_options->library_dependencies.size(); i++) {
			dlopen(p_options->library_dependencies[i].utf8().get_data(), RTLD_NOW | RTLD_GLOBAL);
		}
	}
	r_library_handle = dlopen(path.get_data(), RTLD_NOW);
	if (!r_library_handle) {
		ERR_FAIL_V_MSG(ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, String(dlerror())));
	}
	if (p_options && p_options->resolved_path) {
		*p_options->resolved_path = p_path;
	}
	return OK;
}

Error TestOS::close_dynamic_library(void *p_library_handle) {
	return dlclose(p_library_handle) == 0 ? OK : FAILED;
}

Error TestOS::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional) {
	dlerror();
	r_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
	if (!r_symbol_handle) {
		if (!p_optional) {
			ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, vformat("Can't resolve symbol %s, error: \"%s\".", p_name, String(dlerror())));
		}
		return ERR_CANT_RESOLVE;
	}
	return OK;
}

String TestOS::get_environment(const String &p_var) const {
	const auto it = environment.find(p_var.utf8().get_data());
	String value;
	if (it != environment.end()) {
		value.append_utf8(it->second.c_str());
	}
	return value;
}

void TestOS::delete_main_loop() {
	if (owns_main_loop && main_loop) {
		memdelete(main_loop);
	}
	main_loop = nullptr;
}
