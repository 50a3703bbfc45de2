#include "core/math/color.h"
#include "core/string/print_string.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RichRecorder {
	std::vector<std::string> texts;
	std::vector<bool> rich;
	PrintHandlerList handler;

	static void record(void *p_userdata, const String &p_string, bool, bool p_rich) {
		RichRecorder *r = static_cast<RichRecorder *>(p_userdata);
		r->texts.push_back(p_string.utf8().get_data());
		r->rich.push_back(p_rich);
	}

	RichRecorder() {
		handler.printfunc = record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~RichRecorder() { remove_print_handler(&handler); }
};

// The converted line as printed, line breaks rejoined.
std::string printed_rich(const String &p_text) {
	TestOS::get()->clear();
	__print_line_rich(p_text);
	std::string joined;
	const std::vector<std::string> lines = TestOS::get()->take_out();
	for (size_t i = 0; i < lines.size(); i++) {
		joined += (i ? "\n" : "") + lines[i];
	}
	return joined;
}

} // namespace

TEST(PrintRich, BoldTagsBecomeTerminalCodes) {
	RichRecorder rec;
	EXPECT_EQ(printed_rich("[b]bold[/b]"), "\033[1mbold\033[22m\033[0m");
	// Handlers get the text as written, flagged rich.
	ASSERT_EQ(rec.texts.size(), 1u);
	EXPECT_EQ(rec.texts[0], "[b]bold[/b]");
	EXPECT_TRUE(rec.rich[0]);
}

TEST(PrintRich, TagTable) {
	const std::pair<const char *, const char *> cases[] = {
		{ "[i]x[/i]", "\033[3mx\033[23m" },
		{ "[u]x[/u]", "\033[4mx\033[24m" },
		{ "[s]x[/s]", "\033[9mx\033[29m" },
		{ "[code]x[/code]", "\033[2mx\033[22m" },
		{ "[indent]x[/indent]", "    x" },
		{ "[url]x[/url]", "x" },
		{ "[center]x[/center]", "\n\t\t\tx" },
		{ "[right]x[/right]", "\n\t\t\t\t\t\tx" },
		{ "[color=red]x[/color]", "\033[91mx\033[39m" },
		{ "[bgcolor=lime]x[/bgcolor]", "\033[102mx\033[49m" },
		{ "[fgcolor=purple]x[/fgcolor]", "\033[38;5;98;48;5;98mx\033[39;49m" },
		{ "[color=orange]", "\033[38;5;208m" },
		{ "[bgcolor=gray]", "\033[100m" },
		{ "[color=#ff0000]", "\033[38;2;255;0;0m" },
		{ "[bgcolor=#00ff00]", "\033[48;2;0;255;0m" },
		{ "[fgcolor=#0000ff]", "\033[38;2;0;0;255;48;2;0;0;255m" },
		// Not understood: opaque black.
		{ "[color=nonsense]", "\033[38;2;0;0;0m" },
		{ "[B]x", "[B]x" },
		{ "[nosuchtag]x", "[nosuchtag]x" },
		{ "a[b", "a[b" },
		{ "a]b", "a]b" },
		{ "[]x", "[]x" },
		{ "[[b]]", "[\033[1m]" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(printed_rich(c.first), std::string(c.second) + "\033[0m") << c.first;
	}
}

TEST(PrintRich, OtherColoursGoThroughTheColourTextForm) {
	// A colour name the engine knows but the tag table does not: each channel
	// times 255 as a float, truncated.
	const Color navy = Color::named("navy_blue");
	const std::string expected = "\033[38;2;" + std::to_string(int(navy.r * 255.0f)) + ";" + std::to_string(int(navy.g * 255.0f)) + ";" + std::to_string(int(navy.b * 255.0f)) + "m\033[0m";
	EXPECT_EQ(printed_rich("[color=navy_blue]"), expected);
	EXPECT_NE(navy.b, 0.0f);
	// Four-digit code with alpha: alpha plays no part.
	EXPECT_EQ(printed_rich("[bgcolor=f0f8]"), "\033[48;2;255;0;255m\033[0m");
}

TEST(PrintRich, SwitchedOffPrintsNothing) {
	RichRecorder rec;
	const bool before = _print_line_enabled;
	_print_line_enabled = false;
	TestOS::get()->clear();
	__print_line_rich("[b]x[/b]");
	_print_line_enabled = before;
	EXPECT_TRUE(TestOS::get()->take_out().empty());
	EXPECT_TRUE(rec.texts.empty());
}

TEST(PrintRich, PrintFromAHandlerIsDivertedWithTheConvertedText) {
	struct Nested {
		PrintHandlerList handler;
		int calls = 0;
		static void print_again(void *p_userdata, const String &, bool, bool) {
			Nested *n = static_cast<Nested *>(p_userdata);
			n->calls++;
			__print_line_rich("[b]nested[/b]");
		}
	} nested;
	nested.handler.printfunc = Nested::print_again;
	nested.handler.userdata = &nested;
	add_print_handler(&nested.handler);
	testing::internal::CaptureStdout();
	TestOS::get()->clear();
	__print_line_rich("outer");
	const std::string raw = testing::internal::GetCapturedStdout();
	remove_print_handler(&nested.handler);

	EXPECT_EQ(nested.calls, 1);
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "outer\033[0m" });
	EXPECT_NE(raw.find("While attempting to print a message, another message was printed:\n\033[1mnested\033[22m\033[0m\n"), std::string::npos);
}
