#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/os.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

int fail_cond_v(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return 0;
}

int fail_index(int p_index, int p_size) {
	ERR_FAIL_INDEX_V(p_index, p_size, -1);
	return p_index;
}

void fail_null_msg(void *p_ptr) {
	ERR_FAIL_NULL_MSG(p_ptr, "Custom message.");
}

TEST(ErrorMacros, CheckTexts) {
	{
		ErrorCapture errors;
		EXPECT_EQ(fail_cond_v(-1), ERR_INVALID_PARAMETER);
		auto l = errors.lines();
		ASSERT_EQ(l.size(), 2u);
		EXPECT_EQ(l[0], "ERROR: Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(l[1].rfind("   at: fail_cond_v (tests/core/error_reporting/test_error_macros.cpp:", 0), 0u) << l[1];
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(fail_index(5, 3), -1);
		EXPECT_EQ(errors.lines()[0], "ERROR: Index p_index = 5 is out of bounds (p_size = 3).");
	}
	{
		ErrorCapture errors;
		fail_null_msg(nullptr);
		EXPECT_EQ(errors.lines()[0], "ERROR: Custom message.");
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(fail_cond_v(3), 0);
		EXPECT_TRUE(errors.lines().empty());
	}
}

TEST(ErrorMacros, IndexTextFatalForm) {
	ErrorCapture errors;
	_err_print_index_error("f", "file", 1, -1, 0, "p_index", "size()", "", false, true);
	EXPECT_EQ(errors.lines()[0], "ERROR: FATAL: Index p_index = -1 is out of bounds (size() = 0).");
}

TEST(ErrorMacros, TypeLabels) {
	EXPECT_STREQ(_error_type_label(ERROR_TYPE_ERROR), "ERROR");
	EXPECT_STREQ(_error_type_label(ERROR_TYPE_WARNING), "WARNING");
	EXPECT_STREQ(_error_type_label(ERROR_TYPE_SCRIPT), "SCRIPT ERROR");
	EXPECT_STREQ(_error_type_label(ERROR_TYPE_SHADER), "SHADER ERROR");
	EXPECT_STREQ(_error_type_label(7), "UNKNOWN ERROR");
}

TEST(ErrorList, NamesTable) {
	EXPECT_EQ(ERR_PRINTER_ON_FIRE, 48);
	EXPECT_STREQ(error_names[OK], "OK");
	EXPECT_STREQ(error_names[ERR_PARAMETER_RANGE_ERROR], "Parameter out of range");
	EXPECT_STREQ(error_names[ERR_FILE_BAD_DRIVE], "File: Bad drive");
	EXPECT_STREQ(error_names[ERR_CYCLIC_LINK], "Cyclic link detected");
	EXPECT_STREQ(error_names[ERR_PRINTER_ON_FIRE], "Printer on fire");
}

struct Calls {
	std::vector<std::string> seen;
};

void record(void *p_userdata, const char *, const char *, int, const char *p_error, const char *, bool, ErrorType) {
	static_cast<Calls *>(p_userdata)->seen.push_back(p_error);
}

void record_b(void *p_userdata, const char *, const char *, int, const char *, const char *, bool, ErrorType) {
	static_cast<Calls *>(p_userdata)->seen.push_back("B");
}

TEST(ErrorMacros, HandlersOrderAndDuplicates) {
	ErrorCapture errors;
	Calls calls;
	ErrorHandlerList a { record, &calls };
	ErrorHandlerList b { record_b, &calls };
	add_error_handler(&a);
	add_error_handler(&a);
	add_error_handler(&b);
	ERR_PRINT("x");
	EXPECT_EQ(calls.seen, (std::vector<std::string> { "B", "x" }));
	remove_error_handler(&a);
	remove_error_handler(&a);
	remove_error_handler(&b);
	calls.seen.clear();
	ERR_PRINT("y");
	EXPECT_TRUE(calls.seen.empty());
}

void reenter(void *, const char *, const char *, int, const char *, const char *, bool, ErrorType) {
	ERR_PRINT("inner");
}

TEST(ErrorMacros, ReentryPrintsFallbackOnly) {
	ErrorCapture errors;
	ErrorHandlerList h { reenter, nullptr };
	add_error_handler(&h);
	testing::internal::CaptureStderr();
	ERR_PRINT("outer");
	std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&h);
	EXPECT_NE(err.find("While attempting to print an error, another error was printed:\nERROR: inner\n   at: reenter ("), std::string::npos) << err;
	EXPECT_EQ(errors.lines()[0], "ERROR: outer");
}

TEST(ErrorMacros, StderrDisabledStillCallsHandlers) {
	ErrorCapture errors;
	Calls calls;
	ErrorHandlerList a { record, &calls };
	add_error_handler(&a);
	OS::get_singleton()->set_stderr_enabled(false);
	ERR_PRINT("quiet");
	OS::get_singleton()->set_stderr_enabled(true);
	remove_error_handler(&a);
	EXPECT_TRUE(errors.lines().empty());
	EXPECT_EQ(calls.seen.size(), 1u);
}

TEST(ErrorMacros, ReportTextsAreNeverUsedAsFormats) {
	ErrorCapture errors;
	ERR_PRINT("50% %s %n");
	_err_print_error_message_only("done 100% %d");
	const std::vector<std::string> l = errors.lines();
	ASSERT_EQ(l.size(), 3u);
	EXPECT_EQ(l[0], "ERROR: 50% %s %n");
	EXPECT_EQ(l[2], "ERROR: done 100% %d");
}

struct Seen {
	std::string function, file, error, message;
	int line = -1;
	bool editor_notify = true;
	ErrorType type = ERROR_TYPE_ERROR;
};

void record_all(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorType p_type) {
	Seen *s = static_cast<Seen *>(p_userdata);
	auto text = [](const char *p_text) { return std::string(p_text ? p_text : "(null)"); };
	*s = { text(p_function), text(p_file), text(p_error), text(p_message), p_line, p_editor_notify, p_type };
}

TEST(ErrorMacros, MessageOnlyReportPrintsOneLineAndCallsHandlers) {
	ErrorCapture errors;
	Seen seen;
	ErrorHandlerList h { record_all, &seen };
	add_error_handler(&h);
	_err_print_error_message_only("Device lost.", ERROR_TYPE_WARNING);
	remove_error_handler(&h);
	EXPECT_EQ(errors.lines(), std::vector<std::string> { "WARNING: Device lost." });
	EXPECT_EQ(seen.function, "");
	EXPECT_EQ(seen.file, "");
	EXPECT_EQ(seen.line, 0);
	EXPECT_EQ(seen.error, "Device lost.");
	EXPECT_EQ(seen.message, "");
	EXPECT_FALSE(seen.editor_notify);
	EXPECT_EQ(seen.type, ERROR_TYPE_WARNING);
}

void reenter_message_only(void *, const char *, const char *, int, const char *, const char *, bool, ErrorType) {
	_err_print_error_message_only("inner");
}

TEST(ErrorMacros, MessageOnlyReentryPrintsFallbackWithoutLocation) {
	ErrorCapture errors;
	ErrorHandlerList h { reenter_message_only, nullptr };
	add_error_handler(&h);
	testing::internal::CaptureStderr();
	ERR_PRINT("outer");
	const std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&h);
	EXPECT_NE(err.find("While attempting to print an error, another error was printed:\nERROR: inner\n"), std::string::npos) << err;
	EXPECT_EQ(err.find("   at: reenter"), std::string::npos) << err;
}

// Runs in a child process: with no OS object, p_body must write exactly
// p_expected to stderr and still call the handlers.
template <typename F>
[[noreturn]] void run_without_os(F p_body, const std::string &p_expected) {
	{
		// A second OS takes the singleton and clears it when it ends.
		TestOS gone;
	}
	if (OS::get_singleton() != nullptr) {
		_exit(2);
	}
	Seen seen;
	ErrorHandlerList h { record_all, &seen };
	add_error_handler(&h);
	testing::internal::CaptureStderr();
	p_body();
	const std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&h);
	fputs(err.c_str(), stderr);
	_exit(err == p_expected && !seen.error.empty() ? 0 : 1);
}

template <typename F>
void expect_without_os(F p_body, const std::string &p_expected) {
	EXPECT_EXIT(run_without_os(p_body, p_expected), testing::ExitedWithCode(0), "") << p_expected;
}

TEST(ErrorMacrosDeathTest, WithoutAnOSReportsGoToStderr) {
	expect_without_os([] { _err_print_error("load", "core/io/x.cpp", 12, "Condition \"a\" is true.", "Bad a."); },
		"ERROR: Bad a.\n   at: load (core/io/x.cpp:12)\n");
	expect_without_os([] { _err_print_error("load", "core/io/x.cpp", 12, "Condition \"a\" is true.", false, ERROR_TYPE_SHADER); },
		"SHADER ERROR: Condition \"a\" is true.\n   at: load (core/io/x.cpp:12)\n");
	// No location line without both function and file.
	expect_without_os([] { _err_print_error(nullptr, "core/io/x.cpp", 12, "no function"); }, "ERROR: no function\n");
	expect_without_os([] { _err_print_error("load", nullptr, 12, "no file"); }, "ERROR: no file\n");
	expect_without_os([] { _err_print_error_message_only("alone 100%"); }, "ERROR: alone 100%\n");
}

void count_call(void *p_userdata, const char *, const char *, int, const char *, const char *, bool, ErrorType) {
	(*static_cast<std::atomic<int> *>(p_userdata))++;
}

TEST(ErrorReportingThreads, SimultaneousReportsAreNotReentry) {
	ErrorCapture errors;
	std::atomic<int> calls { 0 };
	ErrorHandlerList h { count_call, &calls };
	add_error_handler(&h);
	constexpr int THREADS = 4, EACH = 200;
	std::vector<std::thread> threads;
	for (int i = 0; i < THREADS; i++) {
		threads.emplace_back([] {
			for (int j = 0; j < EACH; j++) {
				ERR_PRINT("busy");
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	remove_error_handler(&h);
	EXPECT_EQ(calls, THREADS * EACH);
	EXPECT_EQ(errors.count_reports(), size_t(THREADS * EACH));
	EXPECT_FALSE(errors.contains("While attempting to print an error"));
}

void crash_index(int i) {
	CRASH_BAD_INDEX(i, 2);
}

TEST(ErrorMacrosDeathTest, FatalChecksStop) {
	EXPECT_DEATH(crash_index(2), "FATAL: Index i = 2 is out of bounds \\(2 = 2\\)");
	EXPECT_DEATH({ CRASH_COND(1 + 1 == 2); }, "FATAL: Condition \"1 \\+ 1 == 2\" is true.");
}

} // namespace
