// The OS used by every test run: a logger in its chain captures printed lines
// so tests can check the engine's report texts. Error output is echoed to the
// real stderr (death tests match on it), standard output only when
// ORVEX_TEST_ECHO is set. Any thread may print. As start-up does, it makes the
// thread that creates it (the one running the tests) the main thread.
#pragma once

#include "core/os/os.h"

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
	static TestOS *get() { return static_cast<TestOS *>(OS::get_singleton()); }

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
