#include "core/string/print_string.h"

#include "core/math/color.h"
#include "core/os/os.h"

#include <cstdio>
#include <cstring>

bool _print_line_enabled = true;
bool _print_error_enabled = true;

namespace {

PrintHandlerList *print_handler_list = nullptr;

// Set while this thread is inside a print function.
thread_local bool printing = false;

void call_handlers(const String &p_string, bool p_error, bool p_rich) {
	_global_lock();
	for (PrintHandlerList *l = print_handler_list; l; l = l->next) {
		l->printfunc(l->userdata, p_string, p_error, p_rich);
	}
	_global_unlock();
}

} // namespace

void add_print_handler(PrintHandlerList *p_handler) {
	_global_lock();
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	_global_unlock();
}

void remove_print_handler(const PrintHandlerList *p_handler) {
	_global_lock();
	PrintHandlerList *prev = nullptr;
	PrintHandlerList *l = print_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	_global_unlock();
	ERR_FAIL_NULL(l);
}

void _print_message_reentrant(const String &p_string, bool p_error) {
	fprintf(p_error ? stderr : stdout, "While attempting to print a message, another message was printed:\n%s\n", p_string.utf8().get_data());
}

String stringify_variants(const Span<Variant> &p_values) {
	String text;
	for (uint64_t i = 0; i < p_values.size(); i++) {
		if (i > 0) {
			text += " ";
		}
		text += String(p_values[i]);
	}
	return text;
}

void __print_line(const String &p_string) {
	if (!_print_line_enabled) {
		return;
	}
	if (printing) {
		_print_message_reentrant(p_string, false);
		return;
	}
	printing = true;
	if (OS *os = OS::get_singleton()) {
		os->print("%s\n", p_string.utf8().get_data());
	}
	call_handlers(p_string, false, false);
	printing = false;
}

void print_raw(const String &p_string) {
	if (printing) {
		_print_message_reentrant(p_string, true);
		return;
	}
	printing = true;
	if (OS *os = OS::get_singleton()) {
		os->print("%s", p_string.utf8().get_data());
	}
	printing = false;
}

void print_error(const String &p_string) {
	if (!_print_error_enabled) {
		return;
	}
	if (printing) {
		_print_message_reentrant(p_string, true);
		return;
	}
	printing = true;
	if (OS *os = OS::get_singleton()) {
		os->printerr("%s\n", p_string.utf8().get_data());
	}
	call_handlers(p_string, true, false);
	printing = false;
}

bool is_print_verbose_enabled() {
	return OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
}

// --- Rich text --------------------------------------------------------------------

namespace {

struct RichColor {
	const char *name;
	const char *fg;
	const char *bg;
	const char *both;
};

// Terminal colour codes of the names the tags accept as they are.
const RichColor RICH_COLORS[] = {
	{ "black", "\033[30m", "\033[40m", "\033[30;40m" },
	{ "red", "\033[91m", "\033[101m", "\033[91;101m" },
	{ "green", "\033[92m", "\033[102m", "\033[92;102m" },
	{ "lime", "\033[92m", "\033[102m", "\033[92;102m" },
	{ "yellow", "\033[93m", "\033[103m", "\033[93;103m" },
	{ "blue", "\033[94m", "\033[104m", "\033[94;104m" },
	{ "magenta", "\033[95m", "\033[105m", "\033[95;105m" },
	{ "pink", "\033[38;5;218m", "\033[48;5;218m", "\033[38;5;218;48;5;218m" },
	{ "purple", "\033[38;5;98m", "\033[48;5;98m", "\033[38;5;98;48;5;98m" },
	{ "cyan", "\033[96m", "\033[106m", "\033[96;106m" },
	{ "white", "\033[97m", "\033[107m", "\033[97;107m" },
	{ "orange", "\033[38;5;208m", "\033[48;5;208m", "\033[38;5;208;48;5;208m" },
	{ "gray", "\033[90m", "\033[100m", "\033[90;100m" },
};

struct RichTag {
	const char *tag;
	const char *code;
};

const RichTag RICH_TAGS[] = {
	{ "b", "\033[1m" },
	{ "/b", "\033[22m" },
	{ "i", "\033[3m" },
	{ "/i", "\033[23m" },
	{ "u", "\033[4m" },
	{ "/u", "\033[24m" },
	{ "s", "\033[9m" },
	{ "/s", "\033[29m" },
	{ "indent", "    " },
	{ "/indent", "" },
	{ "code", "\033[2m" },
	{ "/code", "\033[22m" },
	{ "url", "" },
	{ "/url", "" },
	{ "center", "\n\t\t\t" },
	{ "/center", "" },
	{ "right", "\n\t\t\t\t\t\t" },
	{ "/right", "" },
	{ "/color", "\033[39m" },
	{ "/bgcolor", "\033[49m" },
	{ "/fgcolor", "\033[39;49m" },
};

enum RichColorTarget {
	RICH_FG,
	RICH_BG,
	RICH_BOTH,
};

// True when p_text (of p_len code points) starts with the ASCII p_prefix.
bool starts_with(const char32_t *p_text, int p_len, const char *p_prefix) {
	int i = 0;
	for (; p_prefix[i]; i++) {
		if (i >= p_len || p_text[i] != char32_t(uint8_t(p_prefix[i]))) {
			return false;
		}
	}
	return true;
}

String channel_text(float p_channel) {
	return itos(float_to_int<int64_t>(p_channel * 255.0f));
}

String rich_color_code(const String &p_value, RichColorTarget p_target) {
	for (const RichColor &c : RICH_COLORS) {
		if (p_value == c.name) {
			return p_target == RICH_FG ? c.fg : (p_target == RICH_BG ? c.bg : c.both);
		}
	}
	const Color color = Color::from_string(p_value, Color());
	const String rgb = channel_text(color.r) + ";" + channel_text(color.g) + ";" + channel_text(color.b);
	switch (p_target) {
		case RICH_FG:
			return "\033[38;2;" + rgb + "m";
		case RICH_BG:
			return "\033[48;2;" + rgb + "m";
		case RICH_BOTH:
			break;
	}
	return "\033[38;2;" + rgb + ";48;2;" + rgb + "m";
}

// Appends the code of a recognised tag; false for any other tag.
bool append_rich_tag(String &r_output, const String &p_tag) {
	for (const RichTag &t : RICH_TAGS) {
		if (p_tag == t.tag) {
			r_output += t.code;
			return true;
		}
	}
	const char32_t *tag = p_tag.get_data();
	const int len = p_tag.length();
	const struct {
		const char *prefix;
		RichColorTarget target;
	} color_tags[] = { { "color=", RICH_FG }, { "bgcolor=", RICH_BG }, { "fgcolor=", RICH_BOTH } };
	for (const auto &ct : color_tags) {
		const int prefix_len = int(strlen(ct.prefix));
		if (starts_with(tag, len, ct.prefix)) {
			r_output += rich_color_code(p_tag.substr(prefix_len), ct.target);
			return true;
		}
	}
	return false;
}

int find_char(const char32_t *p_text, int p_len, char32_t p_char, int p_from) {
	for (int i = p_from; i < p_len; i++) {
		if (p_text[i] == p_char) {
			return i;
		}
	}
	return -1;
}

String rich_text_to_ansi(const String &p_string) {
	const char32_t *text = p_string.get_data();
	const int len = p_string.length();
	String output;
	int pos = 0;
	while (pos <= len) {
		int b = find_char(text, len, '[', pos);
		if (b < 0) {
			b = len;
		}
		const String t = b > pos ? p_string.substr(pos, b - pos) : String();
		if (b == len) {
			output += t;
			break;
		}
		const int e = find_char(text, len, ']', b + 1);
		if (e < 0) {
			output += t;
			output += p_string.substr(b);
			break;
		}
		output += t;
		const String tag = e > b + 1 ? p_string.substr(b + 1, e - b - 1) : String();
		pos = e + 1;
		if (!append_rich_tag(output, tag)) {
			output += "[";
			pos = b + 1;
		}
	}
	output += "\033[0m";
	return output;
}

} // namespace

void __print_line_rich(const String &p_string) {
	if (!_print_line_enabled) {
		return;
	}
	const String converted = rich_text_to_ansi(p_string);
	if (printing) {
		_print_message_reentrant(converted, false);
		return;
	}
	printing = true;
	if (OS *os = OS::get_singleton()) {
		os->print_rich("%s\n", converted.utf8().get_data());
	}
	call_handlers(p_string, false, true);
	printing = false;
}
