#include "core/string/print_string.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Seen {
	std::string text;
	bool error;
	bool rich;
};

struct Recorder {
	std::vector<Seen> seen;
	PrintHandlerList handler;

	static void record(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		Recorder *r = static_cast<Recorder *>(p_userdata);
		r->seen.push_back({ p_string.utf8().get_data(), p_error, p_rich });
	}

	Recorder() {
		handler.printfunc = record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~Recorder() { remove_print_handler(&handler); }
};

// Restores the process-wide switches whatever a test does.
struct SwitchGuard {
	bool line = _print_line_enabled;
	bool error = _print_error_enabled;
	~SwitchGuard() {
		_print_line_enabled = line;
		_print_error_enabled = error;
	}
};

} // namespace

TEST(PrintString, LineGoesToOutputThenHandlers) {
	TestOS::get()->clear();
	Recorder rec;
	__print_line(U"h\u00e9llo");
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "h\xC3\xA9llo" });
	ASSERT_EQ(rec.seen.size(), 1u);
	EXPECT_EQ(rec.seen[0].text, "h\xC3\xA9llo");
	EXPECT_FALSE(rec.seen[0].error);
	EXPECT_FALSE(rec.seen[0].rich);
}

TEST(PrintString, ErrorGoesToErrorOutputWithErrorFlag) {
	ErrorCapture errors;
	Recorder rec;
	print_error("bad thing");
	EXPECT_EQ(errors.lines(), std::vector<std::string> { "bad thing" });
	ASSERT_EQ(rec.seen.size(), 1u);
	EXPECT_TRUE(rec.seen[0].error);
}

TEST(PrintString, RawHasNoNewlineAndNoHandlers) {
	TestOS::get()->clear();
	Recorder rec;
	print_raw("ab");
	print_raw("c\n");
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "abc" });
	EXPECT_TRUE(rec.seen.empty());
}

TEST(PrintString, EmptyTextPrintsEmptyLine) {
	TestOS::get()->clear();
	__print_line(String());
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "" });
}

TEST(PrintString, SwitchesGateTheirOwnOutputs) {
	SwitchGuard guard;
	TestOS::get()->clear();
	Recorder rec;
	_print_line_enabled = false;
	__print_line("no");
	print_line("no", 1);
	print_raw("raw\n");
	print_error("err");
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "raw" });
	EXPECT_EQ(TestOS::get()->take_err(), std::vector<std::string> { "err" });
	ASSERT_EQ(rec.seen.size(), 1u);
	EXPECT_TRUE(rec.seen[0].error);

	_print_line_enabled = true;
	_print_error_enabled = false;
	print_error("hidden");
	__print_line("shown");
	EXPECT_TRUE(TestOS::get()->take_err().empty());
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "shown" });
}

TEST(PrintString, HandlersRunNewestFirst) {
	std::vector<int> order;
	struct Tagged {
		std::vector<int> *order;
		int tag;
	};
	auto fn = [](void *p_ud, const String &, bool, bool) {
		Tagged *t = static_cast<Tagged *>(p_ud);
		t->order->push_back(t->tag);
	};
	Tagged a { &order, 1 }, b { &order, 2 };
	PrintHandlerList ha { fn, &a, nullptr }, hb { fn, &b, nullptr };
	add_print_handler(&ha);
	add_print_handler(&hb);
	__print_line("x");
	remove_print_handler(&hb);
	__print_line("y");
	remove_print_handler(&ha);
	__print_line("z");
	EXPECT_EQ(order, (std::vector<int> { 2, 1, 1 }));
}

TEST(PrintString, RemovingUnknownHandlerReports) {
	Recorder rec;
	PrintHandlerList stranger;
	ErrorCapture errors;
	remove_print_handler(&stranger);
	EXPECT_TRUE(errors.contains("Parameter \"l\" is null."));
	__print_line("still here");
	EXPECT_EQ(rec.seen.size(), 1u);
}

TEST(PrintString, NestedPrintFromHandlerFallsBackOnce) {
	int calls = 0;
	auto fn = [](void *p_ud, const String &, bool, bool) {
		(*static_cast<int *>(p_ud))++;
		__print_line("nested");
	};
	PrintHandlerList h { fn, &calls, nullptr };
	add_print_handler(&h);
	TestOS::get()->clear();
	testing::internal::CaptureStdout();
	__print_line("outer");
	const std::string direct = testing::internal::GetCapturedStdout();
	remove_print_handler(&h);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(direct, "While attempting to print a message, another message was printed:\nnested\n");
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "outer" });
}

TEST(PrintString, PrintLineJoinsWithSingleBlanks) {
	TestOS::get()->clear();
	print_line(42, "and", String("text"));
	print_line("n:", -7, "of", 3u, "ok", true);
	print_line(String("alone"));
	print_line(1.5, 2.0f);
	EXPECT_EQ(TestOS::get()->take_out(), (std::vector<std::string> { "42 and text", "n: -7 of 3 ok true", "alone", "1.5 2.0" }));
}

TEST(PrintString, PrintLineTakesValuesOfAnyType) {
	TestOS::get()->clear();
	print_line(Variant(5), Vector2i(1, 2), "at", Rect2i(0, 1, 2, 3));
	print_line(Variant(), Variant("v"));
	print_line();
	EXPECT_EQ(TestOS::get()->take_out(), (std::vector<std::string> { "5 (1, 2) at [P: (0, 1), S: (2, 3)]", "<null> v", "" }));

	EXPECT_EQ(stringify_variants(Span<Variant>()), String());
	const Variant values[] = { Variant(1), Variant(String("two")), Variant(3.5) };
	EXPECT_EQ(stringify_variants(Span<Variant>(values, 1)), String("1"));
	EXPECT_EQ(stringify_variants(Span<Variant>(values, 3)), String("1 two 3.5"));
}

TEST(PrintString, VerboseFollowsOsFlag) {
	OS *os = OS::get_singleton();
	const bool was = os->is_stdout_verbose();
	TestOS::get()->clear();
	os->set_verbose_stdout(false);
	EXPECT_FALSE(is_print_verbose_enabled());
	print_verbose("quiet");
	os->set_verbose_stdout(true);
	EXPECT_TRUE(is_print_verbose_enabled());
	print_verbose("loud", 1);
	os->set_verbose_stdout(was);
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "loud 1" });
}

TEST(PrintStringThreads, PrintingFromManyThreads) {
	Recorder rec;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([t]() {
			for (int i = 0; i < 200; i++) {
				__print_line(itos(t));
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(rec.seen.size(), 800u);
}
