#include "core/io/logger.h"

#include "core/os/memory.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Records what reaches logv, formatted, with its error flag.
class RecordingLogger : public Logger {
public:
	struct Entry {
		std::string text;
		bool err;
	};
	std::vector<Entry> *entries;
	int *destroyed;

	void logv(const char *p_format, va_list p_list, bool p_err) override {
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
		logger.logv(p_format, argp, p_err);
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
		chain->logv(p_format, argp, p_err);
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

} // namespace
