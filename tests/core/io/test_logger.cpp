#include "core/io/logger.h"

#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Records what reaches log_message, formatted, with its error flag.
class RecordingLogger : public Logger {
public:
	struct Entry {
		std::string text;
		bool err;
	};
	std::vector<Entry> *entries;
	int *destroyed;

	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		char buf[512];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		entries->push_back({ buf, p_err });
	}

	RecordingLogger(std::vector<Entry> *p_entries, int *p_destroyed = nullptr) :
		entries(p_entries), destroyed(p_destroyed) {}
	~RecordingLogger() override {
		if (destroyed) {
			(*destroyed)++;
		}
	}
};

TEST(Logger, LogErrorPrintsTheTwoLineReportAsErrorOutput) {
	struct Case {
		int type;
		const char *code;
		const char *rationale;
		const char *first_line;
	};
	const Case cases[] = {
		{ ERROR_TYPE_ERROR, "Condition \"x\" is true.", "", "ERROR: Condition \"x\" is true.\n" },
		{ ERROR_TYPE_WARNING, "code", "Use the other one.", "WARNING: Use the other one.\n" },
		{ ERROR_TYPE_SCRIPT, "code", nullptr, "SCRIPT ERROR: code\n" },
		{ ERROR_TYPE_SHADER, "code", "", "SHADER ERROR: code\n" },
		{ 7, "code", "", "UNKNOWN ERROR: code\n" },
		// Report texts are printed as they are, never used as a format.
		{ ERROR_TYPE_ERROR, "100% %s %n done", "", "ERROR: 100% %s %n done\n" },
	};
	for (const Case &c : cases) {
		std::vector<RecordingLogger::Entry> entries;
		RecordingLogger logger(&entries);
		logger.log_error("load", "core/io/thing.cpp", 42, c.code, c.rationale, false, ErrorType(c.type));
		ASSERT_EQ(entries.size(), 2u) << c.first_line;
		EXPECT_EQ(entries[0].text, c.first_line);
		EXPECT_EQ(entries[1].text, "   at: load (core/io/thing.cpp:42)\n");
		EXPECT_TRUE(entries[0].err);
		EXPECT_TRUE(entries[1].err);
	}
}

TEST(StdLogger, WritesToTheMatchingStream) {
	StdLogger logger;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	auto log = [&](bool p_err, const char *p_format, ...) {
		va_list argp;
		va_start(argp, p_format);
		logger.log_message(p_format, argp, p_err);
		va_end(argp);
	};
	log(false, "out %d\n", 1);
	log(true, "err %s\n", "two");
	logger.log_error("f", "core/x.cpp", 3, "code", "");
	fflush(stdout);
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "out 1\n");
	EXPECT_EQ(err, "err two\nERROR: code\n   at: f (core/x.cpp:3)\n");
}

TEST(CompositeLogger, ForwardsToEveryLoggerAndOwnsThem) {
	std::vector<RecordingLogger::Entry> a, b, c;
	int destroyed = 0;
	CompositeLogger *chain = memnew(CompositeLogger({ memnew(RecordingLogger(&a, &destroyed)), memnew(RecordingLogger(&b, &destroyed)) }));
	chain->add_logger(memnew(RecordingLogger(&c, &destroyed)));

	// Every logger gets the whole argument list, not what the previous one
	// left of it.
	auto log = [&](bool p_err, const char *p_format, ...) {
		va_list argp;
		va_start(argp, p_format);
		chain->log_message(p_format, argp, p_err);
		va_end(argp);
	};
	log(false, "%s=%d", "n", 5);
	chain->log_error("f", "file", 1, "code", "why", false, ERROR_TYPE_WARNING);
	for (const auto *entries : { &a, &b, &c }) {
		ASSERT_EQ(entries->size(), 3u);
		EXPECT_EQ((*entries)[0].text, "n=5");
		EXPECT_FALSE((*entries)[0].err);
		EXPECT_EQ((*entries)[1].text, "WARNING: why\n");
		EXPECT_EQ((*entries)[2].text, "   at: f (file:1)\n");
	}

	{
		ErrorCapture errors;
		chain->add_logger(nullptr);
		EXPECT_TRUE(errors.contains("Parameter \"p_logger\" is null."));
	}
	memdelete(chain);
	EXPECT_EQ(destroyed, 3);
}

// Switches one kind of output off for a scope.
struct OutputOff {
	bool *flag;
	bool saved;
	explicit OutputOff(bool *p_flag) :
			flag(p_flag), saved(*p_flag) { *flag = false; }
	~OutputOff() { *flag = saved; }
};

void log_to(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	p_logger.log_message(p_format, argp, p_err);
	va_end(argp);
}

TEST(CompositeLogger, OutputSwitchesSilenceEachKind) {
	std::vector<RecordingLogger::Entry> entries;
	CompositeLogger chain({ memnew(RecordingLogger(&entries)) });
	{
		OutputOff off(&_print_error_enabled);
		chain.log_error("f", "file", 1, "code", "why");
		log_to(chain, true, "err\n");
		chain.log_printf_error("err\n");
		EXPECT_TRUE(entries.empty());
		log_to(chain, false, "out\n");
		EXPECT_EQ(entries.size(), 1u);
	}
	entries.clear();
	{
		// The print functions gate normal output themselves (print_raw
		// writes regardless); log_printf checks the switch.
		OutputOff off(&_print_line_enabled);
		chain.log_printf("out\n");
		EXPECT_TRUE(entries.empty());
		chain.log_error("f", "file", 1, "code", "");
		EXPECT_EQ(entries.size(), 2u);
	}
}

class RotatedFileLoggerTest : public testing::Test {
protected:
	IoTestDir dir;

	std::filesystem::path logs() const { return dir.user_dir() / "logs"; }

	std::set<std::string> names() const {
		std::set<std::string> out;
		for (const auto &e : std::filesystem::directory_iterator(logs())) {
			out.insert(e.path().filename().string());
		}
		return out;
	}

	std::string read(const std::string &p_name) const {
		std::ifstream in(logs() / p_name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	void write(const std::string &p_name, const std::string &p_text) const {
		std::filesystem::create_directories(logs());
		std::ofstream(logs() / p_name, std::ios::binary) << p_text;
	}
};

TEST_F(RotatedFileLoggerTest, WritesWholeMessagesAndFlushesErrors) {
	RotatedFileLogger *logger = memnew(RotatedFileLogger("user://logs/./orvex.log", 5));
	EXPECT_EQ(names(), std::set<std::string>({ "orvex.log" }));
	const std::string long_text(600, 'x');
	log_to(*logger, false, "%s|", long_text.c_str());
	logger->log_error("f", "file.cpp", 7, "code", "");
	// Errors flush: everything so far is on disk already.
	EXPECT_EQ(read("orvex.log"), long_text + "|ERROR: code\n   at: f (file.cpp:7)\n");
	// Without the pattern class the text reaches the file as it is.
	log_to(*logger, false, "\x1b[1;31mred\x1b[0m\n");
	memdelete(logger);
	EXPECT_EQ(read("orvex.log"), long_text + "|ERROR: code\n   at: f (file.cpp:7)\n\x1b[1;31mred\x1b[0m\n");
}

TEST_F(RotatedFileLoggerTest, KeepsTheNewestBackups) {
	write("orvex.log", "previous run");
	write("orvex2020-01-01T00.00.00.log", "a");
	write("orvex2021-01-01T00.00.00.log", "b");
	write("orvex2022-01-01T00.00.00.log", "c");
	write("orvex2019-01-01T00.00.00.txt", "other extension");
	std::filesystem::create_directories(logs() / "orvex2018.log");

	memdelete(memnew(RotatedFileLogger("user://logs/orvex.log", 3)));
	std::set<std::string> left = names();
	// The two oldest backups went; the new one holds the previous run.
	EXPECT_EQ(left.count("orvex2020-01-01T00.00.00.log"), 0u);
	EXPECT_EQ(left.count("orvex2021-01-01T00.00.00.log"), 0u);
	EXPECT_EQ(left.count("orvex2022-01-01T00.00.00.log"), 1u);
	EXPECT_EQ(left.count("orvex2019-01-01T00.00.00.txt"), 1u);
	EXPECT_EQ(left.count("orvex2018.log"), 1u);
	ASSERT_EQ(left.size(), 5u);
	std::string backup;
	for (const std::string &n : left) {
		if (n > "orvex2022-01-01T00.00.00.log" && n.substr(n.size() - 4) == ".log") {
			backup = n;
		}
	}
	EXPECT_EQ(read(backup), "previous run");
	EXPECT_EQ(read("orvex.log"), "");

	// A second run within the same second keeps both backups.
	write("orvex.log", "second run");
	memdelete(memnew(RotatedFileLogger("user://logs/orvex.log", 10)));
	int holding_second = 0;
	for (const std::string &n : names()) {
		holding_second += n != "orvex.log" && std::filesystem::is_regular_file(logs() / n) && read(n) == "second run";
	}
	EXPECT_EQ(holding_second, 1);
}

TEST_F(RotatedFileLoggerTest, OneFileMeansNoBackups) {
	for (int max_files : { 1, 0, -3 }) {
		write("orvex.log", "old");
		memdelete(memnew(RotatedFileLogger("user://logs/orvex.log", max_files)));
		EXPECT_EQ(names(), std::set<std::string>({ "orvex.log" })) << max_files;
		EXPECT_EQ(read("orvex.log"), "");
	}
	// Without an extension, backups carry none either.
	write("plain", "old");
	memdelete(memnew(RotatedFileLogger("user://logs/plain", 2)));
	int backups = 0;
	for (const std::string &n : names()) {
		backups += n.rfind("plain20", 0) == 0;
	}
	EXPECT_EQ(backups, 1);
}

} // namespace
