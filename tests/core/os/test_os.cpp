#include "core/os/os.h"

#include "core/io/logger.h"
#include "core/os/memory.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts lines and remembers the last text; notes its own destruction.
class CountingLogger : public Logger {
public:
	std::atomic<int> *lines;
	std::atomic<int> *destroyed;
	std::string last;

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		(void)p_err;
		char buf[256];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		last = buf;
		(*lines)++;
	}
	CountingLogger(std::atomic<int> *p_lines, std::atomic<int> *p_destroyed) :
		lines(p_lines), destroyed(p_destroyed) {}
	~CountingLogger() override { (*destroyed)++; }
};

// Puts the capturing chain and the switches back whatever a test did.
class OSPrinting : public testing::Test {
protected:
	OS *os = OS::get_singleton();
	void TearDown() override {
		os->set_stdout_enabled(true);
		os->set_stderr_enabled(true);
		TestOS::get()->reset_logger();
		TestOS::get()->clear();
	}
};

TEST_F(OSPrinting, PrintsThroughTheChain) {
	ASSERT_EQ(os, TestOS::get());
	TestOS::get()->clear();
	os->print("out %d\n", 1);
	os->print_rich("rich %s\n", "two");
	os->printerr("err %s\n", "three");
	os->print_error("f", "core/x.cpp", 9, "code", "why", false, ERROR_TYPE_WARNING);
	EXPECT_EQ(TestOS::get()->take_out(), (std::vector<std::string> { "out 1", "rich two" }));
	EXPECT_EQ(TestOS::get()->take_err(), (std::vector<std::string> { "err three", "WARNING: why", "   at: f (core/x.cpp:9)" }));
}

TEST_F(OSPrinting, SwitchesDropTheirOutput) {
	TestOS::get()->clear();
	os->set_stdout_enabled(false);
	os->print("hidden\n");
	os->print_rich("hidden\n");
	os->printerr("shown\n");
	EXPECT_TRUE(TestOS::get()->take_out().empty());
	EXPECT_EQ(TestOS::get()->take_err(), std::vector<std::string> { "shown" });

	os->set_stdout_enabled(true);
	os->set_stderr_enabled(false);
	os->printerr("hidden\n");
	os->print_error("f", "file", 1, "code", "");
	os->print("shown\n");
	EXPECT_TRUE(TestOS::get()->take_err().empty());
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "shown" });

	EXPECT_TRUE(os->is_stdout_enabled());
	EXPECT_FALSE(os->is_stderr_enabled());
	os->set_verbose_stdout(true);
	EXPECT_TRUE(os->is_stdout_verbose());
	os->set_verbose_stdout(false);
	EXPECT_FALSE(os->is_stdout_verbose());
	EXPECT_FALSE(os->is_stdout_debug_enabled());
}

TEST_F(OSPrinting, AddLoggerAppendsToTheChain) {
	std::atomic<int> lines { 0 }, destroyed { 0 };
	CountingLogger *counting = memnew(CountingLogger(&lines, &destroyed));
	TestOS::get()->clear();
	os->add_logger(counting);
	os->print("both %d\n", 7);
	EXPECT_EQ(lines, 1);
	EXPECT_EQ(counting->last, "both 7\n");
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "both 7" });
	// Resetting the chain deletes the appended logger with it.
	TestOS::get()->reset_logger();
	EXPECT_EQ(destroyed, 1);
}

TEST_F(OSPrinting, SetLoggerDeletesThePreviousChain) {
	std::atomic<int> lines { 0 }, destroyed { 0 };
	os->_set_logger(memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)), memnew(CountingLogger(&lines, &destroyed)) })));
	os->print("x\n");
	EXPECT_EQ(lines, 2);
	os->_set_logger(nullptr);
	EXPECT_EQ(destroyed, 2);

	// Without a chain output is dropped; add_logger makes a chain of one.
	os->print("dropped\n");
	os->printerr("dropped\n");
	os->print_error("f", "file", 1, "code", "");
	EXPECT_EQ(lines, 2);
	CountingLogger *only = memnew(CountingLogger(&lines, &destroyed));
	os->add_logger(only);
	os->print("alone\n");
	EXPECT_EQ(lines, 3);
	EXPECT_EQ(only->last, "alone\n");
	TestOS::get()->clear();
	EXPECT_TRUE(TestOS::get()->take_out().empty());

	// Installing the current chain again keeps it alive.
	CompositeLogger *chain = memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)) }));
	os->_set_logger(chain); // Deletes the chain holding "only".
	EXPECT_EQ(destroyed, 3);
	os->_set_logger(chain);
	EXPECT_EQ(destroyed, 3);
	os->print("still here\n");
	EXPECT_EQ(lines, 4);
	TestOS::get()->reset_logger();
	EXPECT_EQ(destroyed, 4);
}

TEST_F(OSPrinting, AddingANullLoggerIsRefused) {
	ErrorCapture errors;
	os->add_logger(nullptr);
	EXPECT_TRUE(errors.contains("Parameter \"p_logger\" is null."));
}

class OSPrintingThreads : public OSPrinting {};

// Owned by a chain; only counts its destruction.
class SilentLogger : public Logger {
	std::atomic<int> *destroyed;

public:
	void logv(const char *, va_list, bool) override {}
	explicit SilentLogger(std::atomic<int> *p_destroyed) :
		destroyed(p_destroyed) {}
	~SilentLogger() override { (*destroyed)++; }
};

TEST_F(OSPrintingThreads, ChainChangesWhileOtherThreadsPrint) {
	// Every chain holds exactly one counting logger, so every printed line is
	// counted exactly once; no printing thread may use a chain after it was
	// deleted (the sanitizers see that).
	std::atomic<int> lines { 0 }, destroyed { 0 }, created { 0 };
	os->_set_logger(memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)) })));
	created++;
	constexpr int PRINTERS = 4, EACH = 2000;
	std::atomic<bool> stop { false };
	std::vector<std::thread> printers;
	for (int i = 0; i < PRINTERS; i++) {
		printers.emplace_back([&, i] {
			for (int j = 0; j < EACH; j++) {
				if (j % 2) {
					os->print("%d %d\n", i, j);
				} else {
					os->printerr("%d %d\n", i, j);
				}
			}
		});
	}
	std::thread changer([&] {
		int n = 0;
		while (!stop) {
			if (n++ % 2) {
				os->_set_logger(memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)) })));
			} else {
				os->add_logger(memnew(SilentLogger(&destroyed)));
			}
			created++;
			std::this_thread::yield();
		}
	});
	for (std::thread &t : printers) {
		t.join();
	}
	stop = true;
	changer.join();
	TestOS::get()->reset_logger();
	EXPECT_EQ(destroyed, created);
	EXPECT_EQ(lines, PRINTERS * EACH);
}

} // namespace
