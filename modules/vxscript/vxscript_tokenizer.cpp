#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/char_tables.h"
#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/variant/variant_glue.h"

namespace {

const char *token_names[] = {
	"Empty", // TK_EMPTY
	"Annotation",
	"Identifier",
	"Literal",
	"<",
	"<=",
	">",
	">=",
	"==",
	"!=",
	"and",
	"or",
	"not",
	"&&",
	"||",
	"!",
	"&",
	"|",
	"~",
	"^",
	"<<",
	">>",
	"+",
	"-",
	"*",
	"**",
	"/",
	"%",
	"=",
	"+=",
	"-=",
	"*=",
	"**=",
	"/=",
	"%=",
	"<<=",
	">>=",
	"&=",
	"|=",
	"^=",
	"if",
	"elif",
	"else",
	"for",
	"while",
	"break",
	"continue",
	"pass",
	"return",
	"match",
	"when",
	"as",
	"assert",
	"await",
	"breakpoint",
	"class",
	"class_name",
	"const",
	"enum",
	"extends",
	"func",
	"in",
	"is",
	"namespace",
	"preload",
	"self",
	"signal",
	"static",
	"super",
	"trait",
	"var",
	"void",
	"yield",
	"[",
	"]",
	"{",
	"}",
	"(",
	")",
	",",
	";",
	".",
	"..",
	"...",
	":",
	"$",
	"->",
	"_",
	"Newline",
	"Indent",
	"Dedent",
	"PI",
	"TAU",
	"INF",
	"NaN",
	"VCS conflict marker",
	"`",
	"?",
	"Error",
	"End of file",
};
static_assert(std::size(token_names) == VXScriptTokenizer::Token::TK_MAX, "One display name per token kind.");

using Token = VXScriptTokenizer::Token;

struct Keyword {
	const char *text;
	int length;
	Token::Type type;
};

// Every word of the language that scans as something other than an
// identifier, 2 to 10 ASCII characters each.
const Keyword keywords[] = {
	{ "and", 3, Token::TK_AND },
	{ "as", 2, Token::TK_AS },
	{ "assert", 6, Token::TK_ASSERT },
	{ "await", 5, Token::TK_AWAIT },
	{ "break", 5, Token::TK_BREAK },
	{ "breakpoint", 10, Token::TK_BREAKPOINT },
	{ "class", 5, Token::TK_CLASS },
	{ "class_name", 10, Token::TK_CLASS_NAME },
	{ "const", 5, Token::TK_CONST },
	{ "continue", 8, Token::TK_CONTINUE },
	{ "elif", 4, Token::TK_ELIF },
	{ "else", 4, Token::TK_ELSE },
	{ "enum", 4, Token::TK_ENUM },
	{ "extends", 7, Token::TK_EXTENDS },
	{ "for", 3, Token::TK_FOR },
	{ "func", 4, Token::TK_FUNC },
	{ "if", 2, Token::TK_IF },
	{ "in", 2, Token::TK_IN },
	{ "is", 2, Token::TK_IS },
	{ "match", 5, Token::TK_MATCH },
	{ "namespace", 9, Token::TK_NAMESPACE },
	{ "not", 3, Token::TK_NOT },
	{ "or", 2, Token::TK_OR },
	{ "pass", 4, Token::TK_PASS },
	{ "preload", 7, Token::TK_PRELOAD },
	{ "return", 6, Token::TK_RETURN },
	{ "self", 4, Token::TK_SELF },
	{ "signal", 6, Token::TK_SIGNAL },
	{ "static", 6, Token::TK_STATIC },
	{ "super", 5, Token::TK_SUPER },
	{ "trait", 5, Token::TK_TRAIT },
	{ "var", 3, Token::TK_VAR },
	{ "void", 4, Token::TK_VOID },
	{ "when", 4, Token::TK_WHEN },
	{ "while", 5, Token::TK_WHILE },
	{ "yield", 5, Token::TK_YIELD },
	{ "INF", 3, Token::TK_CONST_INF },
	{ "NAN", 3, Token::TK_CONST_NAN },
	{ "PI", 2, Token::TK_CONST_PI },
	{ "TAU", 3, Token::TK_CONST_TAU },
};

// The look-alike candidates, in the order the confusable test reports them.
const char *keyword_texts[] = {
	"as", "and", "assert", "await", "break", "breakpoint", "class", "class_name", "const", "continue",
	"elif", "else", "enum", "extends", "for", "func", "if", "in", "is", "match",
	"namespace", "not", "or", "pass", "preload", "return", "self", "signal", "static", "super",
	"trait", "var", "void", "while", "when", "yield", "INF", "NAN", "PI", "TAU"
};
static_assert(std::size(keyword_texts) == 40);

bool is_text_direction_control(char32_t p_c) {
	return p_c == 0x200E || p_c == 0x200F || (p_c >= 0x202A && p_c <= 0x202E) || (p_c >= 0x2066 && p_c <= 0x2069);
}

bool is_unicode_white_space(char32_t p_c) {
	return (p_c >= 0x09 && p_c <= 0x0D) || p_c == 0x20 || p_c == 0x85 || p_c == 0xA0 || p_c == 0x1680 ||
			(p_c >= 0x2000 && p_c <= 0x200B) || p_c == 0x2028 || p_c == 0x2029 || p_c == 0x202F ||
			p_c == 0x205F || p_c == 0x3000;
}

String hex4(char32_t p_c) {
	String digits = String::num_int64(int64_t(p_c), 16, true);
	while (digits.length() < 4) {
		digits = "0" + digits;
	}
	return digits;
}

String one_char(char32_t p_c) {
	String s;
	s += p_c;
	return s;
}

} // namespace

// --- Tokens ------------------------------------------------------------------

const char *VXScriptTokenizer::Token::get_name() const {
	ERR_FAIL_INDEX_V_MSG(type, TK_MAX, "<error>", "Using token type out of the enum.");
	return token_names[type];
}

String VXScriptTokenizer::get_token_name(Token::Type p_token_type) {
	ERR_FAIL_INDEX_V_MSG(p_token_type, Token::TK_MAX, "<error>", "Using token type out of the enum.");
	return token_names[p_token_type];
}

String VXScriptTokenizer::Token::get_debug_name() const {
	if (type == TK_IDENTIFIER) {
		return "identifier \"" + source + "\"";
	}
	return "\"" + String(get_name()) + "\"";
}

namespace {

bool is_named_constant(Token::Type p_type) {
	return p_type >= Token::TK_CONST_PI && p_type <= Token::TK_CONST_NAN;
}

} // namespace

bool VXScriptTokenizer::Token::can_precede_binary_operator() const {
	return type == TK_IDENTIFIER || type == TK_LITERAL || type == TK_SELF || type == TK_BRACKET_CLOSE ||
			type == TK_BRACE_CLOSE || type == TK_PARENTHESIS_CLOSE || is_named_constant(type);
}

bool VXScriptTokenizer::Token::can_be_identifier() const {
	return type == TK_IDENTIFIER || type == TK_MATCH || type == TK_WHEN || is_named_constant(type);
}

bool VXScriptTokenizer::Token::can_be_node_name() const {
	const bool keyword = type >= TK_IF && type <= TK_YIELD;
	return keyword || is_named_constant(type) || type == TK_IDENTIFIER || type == TK_AND || type == TK_OR ||
			type == TK_NOT || type == TK_UNDERSCORE;
}

// --- Text tokenizer: state and primitives ---------------------------------------

VXScriptTokenizerText::VXScriptTokenizerText() {
	build_keyword_list();
}

void VXScriptTokenizerText::build_keyword_list() {
	keyword_list.clear();
	for (const char *text : keyword_texts) {
		keyword_list.push_back(text);
	}
}

void VXScriptTokenizerText::set_source(const String &p_source_code) {
	source_text = p_source_code;
	text_begin = source_text.get_data();
	current = text_begin;
	token_start = text_begin;
	position = 0;
	length = source_text.length();
	line = 1;
	column = 1;
}

void VXScriptTokenizerText::set_cursor_position(int p_line, int p_column) {
	cursor_line = p_line;
	cursor_column = p_column;
}

bool VXScriptTokenizerText::is_past_cursor() const {
	if (line < cursor_line) {
		return false;
	}
	if (line > cursor_line) {
		return true;
	}
	return column >= cursor_column;
}

void VXScriptTokenizer::_pop_indent_stack(IndentStackStack &r_saved, IndentStack &r_indent_stack) {
	ERR_FAIL_COND(r_saved.is_empty());
	r_indent_stack = r_saved[r_saved.size() - 1];
	r_saved.remove_at(r_saved.size() - 1);
}

void VXScriptTokenizerText::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void VXScriptTokenizerText::pop_expression_indented_block() {
	_pop_indent_stack(indent_stack_stack, indent_stack);
}

char32_t VXScriptTokenizerText::_advance() {
	if (_is_at_end()) {
		return '\0';
	}
	column++;
	position++;
	current++;
	if (_is_at_end()) {
		// The parser always sees a final newline and the closing dedents.
		newline(true);
		check_indent();
	}
	return current[-1];
}

String VXScriptTokenizerText::get_indent_char_name(char32_t p_ch) {
	ERR_FAIL_COND_V(p_ch != ' ' && p_ch != '\t', one_char(p_ch).c_escape());
	return p_ch == ' ' ? "space" : "tab";
}

void VXScriptTokenizerText::newline(bool p_make_token) {
	if (p_make_token && !pending_newline && !line_continuation) {
		Token newline_token(Token::TK_NEWLINE);
		newline_token.start_line = line;
		newline_token.end_line = line;
		newline_token.start_column = column - 1;
		newline_token.end_column = column;
		pending_newline = true;
		last_token_type = Token::TK_NEWLINE;
		last_newline = newline_token;
	}
	line++;
	column = 1;
}

void VXScriptTokenizerText::_compute_cursor(Token &r_token) const {
	int last_column = column;
	for (int i = 0; ; i++) {
		const char32_t c = _peek(i);
		if (c == ' ') {
			last_column++;
		} else if (c == '\t') {
			last_column += tab_size;
		} else {
			break;
		}
	}
	const int start_line = r_token.start_line;
	const int start_column = r_token.start_column;
	if (start_line == line) {
		if (cursor_line == start_line && cursor_column >= start_column && cursor_column <= last_column) {
			r_token.cursor_position = cursor_column - start_column;
			if (cursor_column == start_column) {
				r_token.cursor_place = CURSOR_BEGIN;
			} else if (cursor_column < column) {
				r_token.cursor_place = CURSOR_MIDDLE;
			} else {
				r_token.cursor_place = CURSOR_END;
			}
		}
		return;
	}
	if (cursor_line == start_line) {
		if (cursor_column >= start_column) {
			r_token.cursor_position = cursor_column - start_column;
			r_token.cursor_place = cursor_column == start_column ? CURSOR_BEGIN : CURSOR_MIDDLE;
		}
	} else if (cursor_line == line) {
		if (cursor_column <= last_column) {
			r_token.cursor_position = cursor_column - start_column;
			r_token.cursor_place = cursor_column < column ? CURSOR_MIDDLE : CURSOR_END;
		}
	} else if (cursor_line > start_line && cursor_line < line) {
		r_token.cursor_place = CURSOR_MIDDLE;
	}
}

VXScriptTokenizer::Token VXScriptTokenizerText::make_token(Token::Type p_type) {
	Token token(p_type);
	token.start_line = token_start_line;
	token.end_line = line;
	token.start_column = token_start_column;
	token.end_column = column;
	token.source = source_text.substr(int(token_start - text_begin), int(current - token_start));
	if (p_type != Token::TK_ERROR && cursor_line > -1) {
		_compute_cursor(token);
	}
	last_token_type = token.type;
	return token;
}

VXScriptTokenizer::Token VXScriptTokenizerText::make_literal(const Variant &p_literal) {
	Token token = make_token(Token::TK_LITERAL);
	token.literal = p_literal;
	return token;
}

VXScriptTokenizer::Token VXScriptTokenizerText::make_identifier(const StringName &p_identifier) {
	Token token = make_token(Token::TK_IDENTIFIER);
	token.literal = p_identifier;
	return token;
}

VXScriptTokenizer::Token VXScriptTokenizerText::make_error(const String &p_message) {
	Token token = make_token(Token::TK_ERROR);
	token.literal = p_message;
	return token;
}

VXScriptTokenizer::Token VXScriptTokenizerText::make_error_at(const String &p_message, int p_start_column, int p_end_column) {
	Token error = make_error(p_message);
	error.start_column = p_start_column;
	error.end_column = p_end_column;
	return error;
}

void VXScriptTokenizerText::push_error(const String &p_message) {
	queued_errors.push_back(make_error(p_message));
}

void VXScriptTokenizerText::push_error(const Token &p_error) {
	queued_errors.push_back(p_error);
}

void VXScriptTokenizerText::push_error_at(const String &p_message, int p_start_column, int p_end_column) {
	push_error(make_error_at(p_message, p_start_column, p_end_column));
}

VXScriptTokenizer::Token VXScriptTokenizerText::pop_error() {
	Token error = queued_errors[queued_errors.size() - 1];
	queued_errors.remove_at(queued_errors.size() - 1);
	return error;
}

void VXScriptTokenizerText::push_paren(char32_t p_char) {
	bracket_stack.push_back(p_char);
}

VXScriptTokenizer::Token VXScriptTokenizerText::make_paren_error(char32_t p_paren) {
	if (bracket_stack.is_empty()) {
		return make_error("Closing \"" + one_char(p_paren) + "\" doesn't have an opening counterpart.");
	}
	const char32_t opening = bracket_stack[bracket_stack.size() - 1];
	bracket_stack.remove_at(bracket_stack.size() - 1);
	return make_error("Closing \"" + one_char(p_paren) + "\" doesn't match the opening \"" + one_char(opening) + "\".");
}

bool VXScriptTokenizerText::pop_paren(char32_t p_expected) {
	if (bracket_stack.is_empty() || bracket_stack[bracket_stack.size() - 1] != p_expected) {
		return false;
	}
	bracket_stack.remove_at(bracket_stack.size() - 1);
	return true;
}

// --- Indentation and whitespace -------------------------------------------------

void VXScriptTokenizerText::_close_all_blocks() {
	pending_indents -= int(indent_stack.size());
	indent_stack.clear();
}

void VXScriptTokenizerText::_skip_comment_to_line_end() {
	while (!_is_at_end() && _peek() != '\n') {
		_advance();
	}
}

bool VXScriptTokenizerText::_skip_line_end() {
	if (_peek() == '\r') {
		_advance();
		if (_peek() != '\n') {
			push_error("Stray carriage return character in source code.");
		}
	}
	if (_peek() != '\n') {
		return false;
	}
	_advance();
	newline(false);
	return true;
}

void VXScriptTokenizerText::check_indent() {
	ERR_FAIL_COND_MSG(column != 1, "Checking tokenizer indentation in the middle of a line.");

	if (_is_at_end()) {
		_close_all_blocks();
		return;
	}

	for (;;) {
		const char32_t first = _peek();
		if (first != '\t' && first != '\n' && first != '\r' && first != ' ' && first != '#') {
			// Code at the first column.
			if (line_continuation || multiline_mode) {
				return;
			}
			_close_all_blocks();
			return;
		}
		if (_skip_line_end()) {
			// An empty line.
			continue;
		}

		int count = 0;
		bool mixed = false;
		while (!_is_at_end()) {
			const char32_t space = _peek();
			if (space == '\t') {
				count += tab_size;
				column += tab_size - 1;
			} else if (space == ' ') {
				count += 1;
			} else {
				break;
			}
			mixed = mixed || space != first;
			_advance();
		}

		if (_is_at_end()) {
			_close_all_blocks();
			return;
		}
		if (_skip_line_end()) {
			// A line of whitespace only.
			continue;
		}
		if (_peek() == '#') {
			_skip_comment_to_line_end();
			if (_is_at_end()) {
				_close_all_blocks();
				return;
			}
			_advance();
			newline(false);
			continue;
		}

		if (mixed && !line_continuation && !multiline_mode) {
			Token error = make_error("Mixed use of tabs and spaces for indentation.");
			error.start_line = line;
			error.start_column = 1;
			push_error(error);
		}
		if (line_continuation || multiline_mode) {
			return;
		}

		if (indent_char == '\0') {
			indent_char = first;
		} else if (first != indent_char) {
			Token error = make_error(vformat("Used %s character for indentation instead of %s as used before in the file.",
					get_indent_char_name(first), get_indent_char_name(indent_char)));
			error.start_line = line;
			error.start_column = 1;
			push_error(error);
		}

		const int previous = indent_stack.is_empty() ? 0 : indent_stack[indent_stack.size() - 1];
		if (count == previous) {
			return;
		}
		if (count > previous) {
			indent_stack.push_back(count);
			pending_indents++;
			return;
		}
		while (!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] > count) {
			indent_stack.remove_at(indent_stack.size() - 1);
			pending_indents--;
		}
		if ((!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] != count) || (indent_stack.is_empty() && count != 0)) {
			Token error = make_error("Unindent doesn't match the previous indentation level.");
			error.start_line = line;
			error.start_column = 1;
			error.end_column = column + 1;
			push_error(error);
			// The odd width becomes a level of its own, with no indent token.
			indent_stack.push_back(count);
		}
		return;
	}
}

void VXScriptTokenizerText::_skip_whitespace() {
	for (;;) {
		const char32_t c = _peek();
		switch (c) {
			case ' ':
				_advance();
				break;
			case '\t':
				column += tab_size - 1;
				_advance();
				break;
			case '\r':
				_advance();
				if (_peek() != '\n') {
					push_error("Stray carriage return character in source code.");
					return;
				}
				break;
			case '#':
				_skip_comment_to_line_end();
				if (_is_at_end()) {
					return;
				}
				[[fallthrough]];
			case '\n':
				_advance();
				newline(true);
				check_indent();
				break;
			default:
				return;
		}
	}
}

// --- Scanning -------------------------------------------------------------------

VXScriptTokenizer::Token VXScriptTokenizerText::_pick(char32_t p_next, Token::Type p_with, Token::Type p_plain) {
	if (_peek() == p_next) {
		_advance();
		return make_token(p_with);
	}
	return make_token(p_plain);
}

VXScriptTokenizer::Token VXScriptTokenizerText::_shift_or_compare(char32_t p_first, Token::Type p_compare_equal, Token::Type p_shift_equal, Token::Type p_shift, Token::Type p_compare) {
	if (_peek() == '=') {
		_advance();
		return make_token(p_compare_equal);
	}
	if (_peek() == p_first) {
		if (_peek(1) == '=') {
			_advance();
			_advance();
			return make_token(p_shift_equal);
		}
		return check_vcs_marker(p_first, p_shift);
	}
	return make_token(p_compare);
}

VXScriptTokenizer::Token VXScriptTokenizerText::check_vcs_marker(char32_t p_test, Token::Type p_double_type) {
	// The first character is consumed and the next one repeats it.
	int run = 2;
	while (_peek(run - 1) == p_test) {
		run++;
	}
	if (run >= 7) {
		for (int i = 1; i < run; i++) {
			_advance();
		}
		return make_token(Token::TK_VCS_CONFLICT_MARKER);
	}
	_advance();
	return make_token(p_double_type);
}

VXScriptTokenizer::Token VXScriptTokenizerText::scan() {
	// A loop rather than recursion: a run of continued empty lines must not
	// grow the stack.
	for (;;) {
		if (has_error()) {
			return pop_error();
		}
		if (pending_indents == 0) {
			if (column == 1) {
				check_indent();
			} else {
				_skip_whitespace();
			}
		}
		if (pending_newline) {
			pending_newline = false;
			if (!multiline_mode) {
				return last_newline;
			}
		}
		if (has_error()) {
			return pop_error();
		}

		token_start = current;
		token_start_line = line;
		token_start_column = column;

		if (pending_indents != 0) {
			// Indent and dedent tokens cover the line's leading whitespace.
			while (token_start > text_begin && token_start[-1] != '\n') {
				token_start--;
			}
			token_start_column = 1;
			if (pending_indents > 0) {
				pending_indents--;
				return make_token(Token::TK_INDENT);
			}
			pending_indents++;
			Token dedent = make_token(Token::TK_DEDENT);
			dedent.end_column += 1;
			return dedent;
		}

		if (_is_at_end()) {
			return make_token(Token::TK_EOF);
		}

		const char32_t c = _advance();

		if (c == '\\') {
			if (_peek() == '\r') {
				if (_peek(1) != '\n') {
					return make_error("Unexpected carriage return character.");
				}
				_advance();
			}
			if (_peek() != '\n') {
				return make_error("Expected new line after \"\\\".");
			}
			_advance();
			newline(false);
			line_continuation = true;
			if (column == 1) {
				check_indent();
			} else {
				_skip_whitespace();
			}
			continuation_lines.push_back(line);
			continue;
		}

		line_continuation = false;

		if (is_digit(c)) {
			return number();
		}
		if (c == 'r' && (_peek() == '"' || _peek() == '\'')) {
			return string();
		}
		if (is_unicode_identifier_start(c)) {
			return potential_identifier();
		}

		switch (c) {
			case '"':
			case '\'':
				return string();
			case '@':
				return annotation();
			case '~':
				return make_token(Token::TK_TILDE);
			case ',':
				return make_token(Token::TK_COMMA);
			case ':':
				return make_token(Token::TK_COLON);
			case ';':
				return make_token(Token::TK_SEMICOLON);
			case '$':
				return make_token(Token::TK_DOLLAR);
			case '?':
				return make_token(Token::TK_QUESTION_MARK);
			case '`':
				return make_token(Token::TK_BACKTICK);
			case '(':
				push_paren('(');
				return make_token(Token::TK_PARENTHESIS_OPEN);
			case '[':
				push_paren('[');
				return make_token(Token::TK_BRACKET_OPEN);
			case '{':
				push_paren('{');
				return make_token(Token::TK_BRACE_OPEN);
			case ')':
				if (!pop_paren('(')) {
					return make_paren_error(c);
				}
				return make_token(Token::TK_PARENTHESIS_CLOSE);
			case ']':
				if (!pop_paren('[')) {
					return make_paren_error(c);
				}
				return make_token(Token::TK_BRACKET_CLOSE);
			case '}':
				if (!pop_paren('{')) {
					return make_paren_error(c);
				}
				return make_token(Token::TK_BRACE_CLOSE);
			case '!':
				return _pick('=', Token::TK_BANG_EQUAL, Token::TK_BANG);
			case '.':
				if (_peek() == '.') {
					_advance();
					return _pick('.', Token::TK_PERIOD_PERIOD_PERIOD, Token::TK_PERIOD_PERIOD);
				}
				if (is_digit(_peek())) {
					return number();
				}
				return make_token(Token::TK_PERIOD);
			case '+':
			case '-':
				if (_peek() == '=') {
					_advance();
					return make_token(c == '+' ? Token::TK_PLUS_EQUAL : Token::TK_MINUS_EQUAL);
				}
				if (is_digit(_peek()) && !Token(last_token_type).can_precede_binary_operator()) {
					return number();
				}
				if (c == '-') {
					return _pick('>', Token::TK_FORWARD_ARROW, Token::TK_MINUS);
				}
				return make_token(Token::TK_PLUS);
			case '*':
				if (_peek() == '*') {
					_advance();
					return _pick('=', Token::TK_STAR_STAR_EQUAL, Token::TK_STAR_STAR);
				}
				return _pick('=', Token::TK_STAR_EQUAL, Token::TK_STAR);
			case '/':
				return _pick('=', Token::TK_SLASH_EQUAL, Token::TK_SLASH);
			case '%':
				return _pick('=', Token::TK_PERCENT_EQUAL, Token::TK_PERCENT);
			case '^':
			case '&':
				if (_peek() == '"' || _peek() == '\'') {
					return string();
				}
				if (c == '^') {
					return _pick('=', Token::TK_CARET_EQUAL, Token::TK_CARET);
				}
				if (_peek() == '&') {
					_advance();
					return make_token(Token::TK_AMPERSAND_AMPERSAND);
				}
				return _pick('=', Token::TK_AMPERSAND_EQUAL, Token::TK_AMPERSAND);
			case '|':
				if (_peek() == '|') {
					_advance();
					return make_token(Token::TK_PIPE_PIPE);
				}
				return _pick('=', Token::TK_PIPE_EQUAL, Token::TK_PIPE);
			case '=':
				if (_peek() == '=') {
					return check_vcs_marker('=', Token::TK_EQUAL_EQUAL);
				}
				return make_token(Token::TK_EQUAL);
			case '<':
				return _shift_or_compare(c, Token::TK_LESS_EQUAL, Token::TK_LESS_LESS_EQUAL, Token::TK_LESS_LESS, Token::TK_LESS);
			case '>':
				return _shift_or_compare(c, Token::TK_GREATER_EQUAL, Token::TK_GREATER_GREATER_EQUAL, Token::TK_GREATER_GREATER, Token::TK_GREATER);
			default:
				if (is_unicode_white_space(c)) {
					return make_error("Invalid white space character U+" + hex4(c) + ".");
				}
				return make_error("Invalid character \"" + one_char(c) + "\" (U+" + hex4(c) + ").");
		}
	}
}

// --- Words ----------------------------------------------------------------------

VXScriptTokenizer::Token VXScriptTokenizerText::potential_identifier() {
	bool only_ascii = current[-1] < 128;
	while (is_unicode_identifier_continue(_peek())) {
		only_ascii = only_ascii && _peek() < 128;
		_advance();
	}
	const int len = int(current - token_start);
	// The token's source is the word: one copy serves as both.
	Token token = make_token(Token::TK_IDENTIFIER);
	if (len == 1 && token_start[0] == '_') {
		token.type = Token::TK_UNDERSCORE;
		token.literal = token.source;
		last_token_type = token.type;
		return token;
	}
	if (len >= 2 && len <= 10 && only_ascii) {
		for (const Keyword &keyword : keywords) {
			if (keyword.length != len || char32_t(keyword.text[0]) != token_start[0]) {
				continue;
			}
			bool same = true;
			for (int i = 1; i < len; i++) {
				if (char32_t(keyword.text[i]) != token_start[i]) {
					same = false;
					break;
				}
			}
			if (same) {
				token.type = keyword.type;
				token.literal = token.source;
				last_token_type = token.type;
				return token;
			}
		}
		const String &word = token.source;
		if (word == "true" || word == "false" || word == "null") {
			token.type = Token::TK_LITERAL;
			token.literal = word == "null" ? Variant() : Variant(word == "true");
			last_token_type = token.type;
			return token;
		}
	}
	// Non-ASCII words would also get the look-alike test against
	// keyword_list; it needs the text server's confusable check, which only
	// an advanced text server offers.
	token.literal = StringName(token.source);
	return token;
}

VXScriptTokenizer::Token VXScriptTokenizerText::annotation() {
	if (is_unicode_identifier_start(_peek())) {
		_advance();
	} else {
		push_error("Expected annotation identifier after \"@\".");
	}
	while (is_unicode_identifier_continue(_peek())) {
		_advance();
	}
	Token annotation_token = make_token(Token::TK_ANNOTATION);
	annotation_token.literal = StringName(annotation_token.source);
	return annotation_token;
}

// --- Numbers --------------------------------------------------------------------

VXScriptTokenizer::Token VXScriptTokenizerText::number() {
	int base = 10;
	bool has_decimal = false;
	bool has_exponent = false;
	bool has_error = false;
	bool need_digits = false;
	bool (*digit_check)(char32_t) = &is_digit;

	if ((current[-1] == '+' || current[-1] == '-') && _peek() == '0') {
		_advance();
	}
	if (current[-1] == '.') {
		has_decimal = true;
	} else if (current[-1] == '0') {
		if (_peek() == 'x' || _peek() == 'X') {
			_advance();
			base = 16;
			digit_check = &is_hex_digit;
			need_digits = true;
		} else if (_peek() == 'b' || _peek() == 'B') {
			_advance();
			base = 2;
			digit_check = &is_binary_digit;
			need_digits = true;
		}
	}

	if (base != 10 && _peek() == '_') {
		push_error_at("Unexpected underscore after \"0" + one_char(current[-1]) + "\".", column, column + 1);
		has_error = true;
	}

	bool previous_was_underscore = false;
	auto digit_run = [&]() {
		while (digit_check(_peek()) || _peek() == '_') {
			if (_peek() == '_') {
				if (previous_was_underscore) {
					push_error_at("Multiple underscores cannot be adjacent in a numeric literal.", column, column + 1);
				}
				previous_was_underscore = true;
			} else {
				need_digits = false;
				previous_was_underscore = false;
			}
			_advance();
		}
	};
	digit_run();

	if (_peek() == '.' && _peek(1) != '.') {
		if (base == 10 && !has_decimal) {
			has_decimal = true;
			_advance();
			if (_peek() == '_') {
				push_error_at("Unexpected underscore after decimal point.", column, column + 1);
				has_error = true;
			}
			previous_was_underscore = false;
			digit_run();
		} else {
			const char *message = base == 10 ? "Cannot use a decimal point twice in a number." : (base == 16 ? "Cannot use a decimal point in a hexadecimal number." : "Cannot use a decimal point in a binary number.");
			push_error_at(message, column, column + 1);
			has_error = true;
		}
	}

	if (base == 10 && (_peek() == 'e' || _peek() == 'E')) {
		has_exponent = true;
		_advance();
		if (_peek() == '+' || _peek() == '-') {
			_advance();
		}
		if (!is_digit(_peek())) {
			push_error_at("Expected exponent value after \"e\".", column, column + 1);
		}
		previous_was_underscore = false;
		digit_run();
	}

	if (need_digits) {
		return make_error_at(base == 16 ? "Expected hexadecimal digit after \"0x\"." : "Expected binary digit after \"0b\".", column, column + 1);
	}

	if (!has_error && has_decimal && _peek() == '.' && _peek(1) != '.') {
		push_error_at("Cannot use a decimal point twice in a number.", column, column + 1);
	} else if (is_unicode_identifier_start(_peek()) || is_unicode_identifier_continue(_peek())) {
		push_error_at("Invalid numeric notation.", token_start_column, column);
	}

	String text = source_text.substr(int(token_start - text_begin), int(current - token_start)).replace("_", "");
	// A leading '+' only says the number is positive.
	if (text.begins_with("+")) {
		text = text.substr(1);
	}
	Variant value;
	if (base == 16) {
		value = text.hex_to_int();
	} else if (base == 2) {
		value = text.bin_to_int();
	} else if (has_decimal || has_exponent) {
		value = text.to_float();
	} else {
		value = text.to_int();
	}
	return make_literal(value);
}

// --- Strings --------------------------------------------------------------------

VXScriptTokenizer::Token VXScriptTokenizerText::string() {
	enum StringType {
		STRING_REGULAR,
		STRING_NAME,
		STRING_NODEPATH,
	};

	bool is_raw = false;
	StringType type = STRING_REGULAR;
	if (current[-1] == 'r') {
		is_raw = true;
		_advance();
	} else if (current[-1] == '&') {
		type = STRING_NAME;
		_advance();
	} else if (current[-1] == '^') {
		type = STRING_NODEPATH;
		_advance();
	}
	const char32_t quote_char = current[-1];
	bool is_multiline = false;
	if (_peek() == quote_char && _peek(1) == quote_char) {
		is_multiline = true;
		_advance();
		_advance();
	}

	String result;
	char32_t prev_lead = 0;
	int prev_lead_column = 0;
	static const char *unpaired_lead_after_escape = "Invalid UTF-16 sequence in string, unpaired lead surrogate.";
	static const char *unpaired_lead = "Invalid UTF-16 sequence in string, unpaired lead surrogate";

	for (;;) {
		if (_is_at_end()) {
			return make_error("Unterminated string.");
		}
		const char32_t ch = _peek();

		if (is_text_direction_control(ch)) {
			if (is_raw) {
				push_error_at("Invisible text direction control character present in the string, use regular string literal instead of r-string.", column, column + 1);
			} else {
				push_error_at("Invisible text direction control character present in the string, escape it (\"\\u" + String::num_int64(int64_t(ch), 16) + "\") to avoid confusion.", column, column + 1);
			}
		}

		if (ch == '\\') {
			_advance();
			if (_is_at_end()) {
				return make_error("Unterminated string.");
			}
			if (is_raw) {
				if (_peek() == quote_char) {
					_advance();
					result += '\\';
					result += quote_char;
				} else if (_peek() == '\\') {
					_advance();
					result += '\\';
					result += '\\';
				} else {
					result += '\\';
				}
				continue;
			}

			const char32_t code = _peek();
			_advance();
			if (_is_at_end() && (code == 'u' || code == 'U')) {
				return make_error("Unterminated string.");
			}

			char32_t escaped = 0;
			bool valid = true;
			switch (code) {
				case 'a':
					escaped = '\a';
					break;
				case 'b':
					escaped = '\b';
					break;
				case 'f':
					escaped = '\f';
					break;
				case 'n':
					escaped = '\n';
					break;
				case 'r':
					escaped = '\r';
					break;
				case 't':
					escaped = '\t';
					break;
				case 'v':
					escaped = '\v';
					break;
				case '\'':
				case '"':
				case '\\':
					escaped = code;
					break;
				case 'u':
				case 'U': {
					const int digits = code == 'U' ? 6 : 4;
					uint32_t value = 0;
					for (int i = 0; i < digits; i++) {
						if (_is_at_end()) {
							return make_error("Unterminated string.");
						}
						const char32_t digit = _peek();
						if (!is_hex_digit(digit)) {
							push_error_at("Invalid hexadecimal digit in unicode escape sequence.", column, column + 1);
							valid = false;
							break;
						}
						value = (value << 4) | uint32_t(hex_digit_value(digit));
						_advance();
					}
					if (valid && value > 0x10FFFF) {
						// Past the last code point: no String may hold it.
						push_error_at("Invalid Unicode code point in string.", column - 2, column - 1);
						valid = false;
					}
					escaped = char32_t(value);
				} break;
				case '\r':
					if (_peek() == '\n') {
						_advance();
						newline(false);
					} else {
						// A lone carriage return is dropped; the backslash stays.
						result += '\\';
					}
					valid = false;
					break;
				case '\n':
					newline(false);
					valid = false;
					break;
				default:
					push_error_at("Invalid escape in string.", column - 2, column);
					valid = false;
					break;
			}

			if (valid) {
				if (escaped >= 0xD800 && escaped <= 0xDBFF) {
					if (prev_lead == 0) {
						prev_lead = escaped;
						prev_lead_column = column - 2;
					} else {
						push_error_at(unpaired_lead_after_escape, column - 2, column - 1);
						prev_lead = 0;
					}
				} else if (escaped >= 0xDC00 && escaped <= 0xDFFF) {
					if (prev_lead != 0) {
						result += char32_t(0x10000 + ((prev_lead - 0xD800) << 10) + (escaped - 0xDC00));
						prev_lead = 0;
					} else {
						push_error_at("Invalid UTF-16 sequence in string, unpaired trail surrogate.", column - 2, column - 1);
					}
				} else {
					if (prev_lead != 0) {
						push_error_at(unpaired_lead_after_escape, prev_lead_column, prev_lead_column + 1);
						prev_lead = 0;
					}
					result += escaped;
				}
			}
			continue;
		}

		if (ch == quote_char) {
			if (prev_lead != 0) {
				push_error_at(unpaired_lead, prev_lead_column, prev_lead_column + 1);
				prev_lead = 0;
			}
			_advance();
			if (!is_multiline) {
				break;
			}
			if (_peek() == quote_char && _peek(1) == quote_char) {
				_advance();
				_advance();
				break;
			}
			result += quote_char;
			continue;
		}

		if (prev_lead != 0) {
			push_error_at(unpaired_lead, prev_lead_column, prev_lead_column + 1);
			prev_lead = 0;
		}
		result += ch;
		_advance();
		if (ch == '\n') {
			newline(false);
		}
	}

	if (type == STRING_NAME) {
		return make_literal(StringName(result));
	}
	if (type == STRING_NODEPATH) {
		return make_literal(NodePath(result));
	}
	return make_literal(result);
}
