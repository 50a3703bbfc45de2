// VXScript tokens and the two tokenizers behind one interface.
//
// VXScriptTokenizer is what the parser reads: a stream of Token values ending
// in TK_EOF for ever. VXScriptTokenizerText scans source text; it decides
// where logical lines end and blocks open and close, handing out explicit
// TK_NEWLINE, TK_INDENT and TK_DEDENT tokens (none while the parser has set
// multiline mode). VXScriptTokenizerBuffer (vxscript_tokenizer_buffer.h)
// replays the binary token format of exported scripts.
//
// Token kind numbers are stored in the binary token format: never renumber
// them. Lexical problems never stop a scan: each becomes a TK_ERROR token
// whose literal is the message; errors found while finishing another token
// are queued and handed out by the following scan calls, newest first.
//
// A tokenizer belongs to one parse on one thread and takes no locks. Scanning
// reads the source's characters in place: a token costs one copy of its own
// text (its source) and its literal.
#pragma once

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class VXScriptTokenizer {
public:
	enum CursorPlace {
		CURSOR_NONE,
		CURSOR_BEGIN,
		CURSOR_MIDDLE,
		CURSOR_END,
	};

	struct Token {
		// Stored in compiled token files: numbers are fixed.
		enum Type {
			TK_EMPTY, // 0
			TK_ANNOTATION,
			TK_IDENTIFIER,
			TK_LITERAL,
			// Comparison.
			TK_LESS, // 4
			TK_LESS_EQUAL,
			TK_GREATER,
			TK_GREATER_EQUAL,
			TK_EQUAL_EQUAL,
			TK_BANG_EQUAL,
			// Logical.
			TK_AND, // 10
			TK_OR,
			TK_NOT,
			TK_AMPERSAND_AMPERSAND,
			TK_PIPE_PIPE,
			TK_BANG,
			// Bitwise.
			TK_AMPERSAND, // 16
			TK_PIPE,
			TK_TILDE,
			TK_CARET,
			TK_LESS_LESS,
			TK_GREATER_GREATER,
			// Arithmetic.
			TK_PLUS, // 22
			TK_MINUS,
			TK_STAR,
			TK_STAR_STAR,
			TK_SLASH,
			TK_PERCENT,
			// Assignment.
			TK_EQUAL, // 28
			TK_PLUS_EQUAL,
			TK_MINUS_EQUAL,
			TK_STAR_EQUAL,
			TK_STAR_STAR_EQUAL,
			TK_SLASH_EQUAL,
			TK_PERCENT_EQUAL,
			TK_LESS_LESS_EQUAL,
			TK_GREATER_GREATER_EQUAL,
			TK_AMPERSAND_EQUAL,
			TK_PIPE_EQUAL,
			TK_CARET_EQUAL,
			// Control flow.
			TK_IF, // 40
			TK_ELIF,
			TK_ELSE,
			TK_FOR,
			TK_WHILE,
			TK_BREAK,
			TK_CONTINUE,
			TK_PASS,
			TK_RETURN,
			TK_MATCH,
			TK_WHEN,
			// Other keywords.
			TK_AS, // 51
			TK_ASSERT,
			TK_AWAIT,
			TK_BREAKPOINT,
			TK_CLASS,
			TK_CLASS_NAME,
			TK_CONST,
			TK_ENUM,
			TK_EXTENDS,
			TK_FUNC,
			TK_IN,
			TK_IS,
			TK_NAMESPACE,
			TK_PRELOAD,
			TK_SELF,
			TK_SIGNAL,
			TK_STATIC,
			TK_SUPER,
			TK_TRAIT,
			TK_VAR,
			TK_VOID,
			TK_YIELD,
			// Punctuation.
			TK_BRACKET_OPEN, // 73
			TK_BRACKET_CLOSE,
			TK_BRACE_OPEN,
			TK_BRACE_CLOSE,
			TK_PARENTHESIS_OPEN,
			TK_PARENTHESIS_CLOSE,
			TK_COMMA,
			TK_SEMICOLON,
			TK_PERIOD,
			TK_PERIOD_PERIOD,
			TK_PERIOD_PERIOD_PERIOD,
			TK_COLON,
			TK_DOLLAR,
			TK_FORWARD_ARROW,
			TK_UNDERSCORE,
			// Whitespace.
			TK_NEWLINE, // 88
			TK_INDENT,
			TK_DEDENT,
			// Constants.
			TK_CONST_PI, // 91
			TK_CONST_TAU,
			TK_CONST_INF,
			TK_CONST_NAN,
			// Other.
			TK_VCS_CONFLICT_MARKER, // 95
			TK_BACKTICK,
			TK_QUESTION_MARK,
			// Error and end.
			TK_ERROR, // 98
			TK_EOF,
			TK_MAX
		};

		Type type = TK_EMPTY;
		Variant literal;
		int start_line = 0, end_line = 0, start_column = 0, end_column = 0;
		int cursor_position = -1;
		CursorPlace cursor_place = CURSOR_NONE;
		String source;

		// Display name of the token's kind; "<error>" (reported) out of range.
		const char *get_name() const;
		// How parser messages name the token: identifier "x", or "name".
		String get_debug_name() const;
		bool can_precede_binary_operator() const;
		// The keywords the parser also takes as plain names.
		bool can_be_identifier() const;
		// The kinds that may name a node or an attribute.
		bool can_be_node_name() const;

		Token() {}
		Token(Type p_type) :
				type(p_type) {}
	};

	static String get_token_name(Token::Type p_token_type);

protected:
	// Indentation widths of the open blocks, innermost last, and the copies
	// saved around expression-indented blocks (lambda bodies).
	using IndentStack = LocalVector<int>;
	using IndentStackStack = LocalVector<IndentStack>;
	// Restores the last saved copy; reports and changes nothing when none is saved.
	static void _pop_indent_stack(IndentStackStack &r_saved, IndentStack &r_indent_stack);

public:

	virtual int get_cursor_line() const = 0;
	virtual int get_cursor_column() const = 0;
	virtual void set_cursor_position(int p_line, int p_column) = 0;
	virtual void set_multiline_mode(bool p_state) = 0;
	virtual bool is_past_cursor() const = 0;
	virtual void push_expression_indented_block() = 0;
	virtual void pop_expression_indented_block() = 0;
	virtual bool is_text() = 0;
	virtual Token scan() = 0;

	virtual ~VXScriptTokenizer() {}
};

class VXScriptTokenizerText : public VXScriptTokenizer {
	String source_text;
	const char32_t *text_begin = nullptr;
	const char32_t *current = nullptr;
	int line = -1, column = -1;
	int cursor_line = -1, cursor_column = -1;
	int tab_size = 4;

	const char32_t *token_start = nullptr;
	int token_start_line = -1, token_start_column = -1;
	bool line_continuation = false;
	bool multiline_mode = false;
	LocalVector<Token> queued_errors;
	bool pending_newline = false;
	// Only its type decides whether a sign starts a number.
	Token::Type last_token_type = Token::TK_EMPTY;
	Token last_newline;
	int pending_indents = 0;
	IndentStack indent_stack;
	IndentStackStack indent_stack_stack;
	LocalVector<char32_t> bracket_stack;
	char32_t indent_char = '\0';
	int position = 0;
	int length = 0;
	Vector<int> continuation_lines;
	Vector<String> keyword_list;

	_FORCE_INLINE_ bool _is_at_end() const { return position >= length; }
	_FORCE_INLINE_ char32_t _peek(int p_offset = 0) const {
		const int index = position + p_offset;
		return (index >= 0 && index < length) ? text_begin[index] : U'\0';
	}
	bool has_error() const { return !queued_errors.is_empty(); }
	Token pop_error();
	char32_t _advance();
	void newline(bool p_make_token);
	void check_indent();
	// Consumes a line end (a stray carriage return is queued as an error);
	// true when a line feed was consumed.
	bool _skip_line_end();
	void _close_all_blocks();
	void _skip_whitespace();
	void _skip_comment_to_line_end();
	void build_keyword_list();
	void _compute_cursor(Token &r_token) const;

	Token make_token(Token::Type p_type);
	Token make_literal(const Variant &p_literal);
	Token make_identifier(const StringName &p_identifier);
	Token make_error(const String &p_message);
	Token make_error_at(const String &p_message, int p_start_column, int p_end_column);
	void push_error(const String &p_message);
	void push_error(const Token &p_error);
	void push_error_at(const String &p_message, int p_start_column, int p_end_column);

	void push_paren(char32_t p_char);
	bool pop_paren(char32_t p_expected);
	Token make_paren_error(char32_t p_paren);

	Token potential_identifier();
	Token annotation();
	Token number();
	Token string();
	Token check_vcs_marker(char32_t p_test, Token::Type p_double_type);
	// p_with when the next character is p_next (consumed), else p_plain.
	Token _pick(char32_t p_next, Token::Type p_with, Token::Type p_plain);
	// The operators of '<' and '>': "<=", "<<=", "<<" (or a conflict marker), "<".
	Token _shift_or_compare(char32_t p_first, Token::Type p_compare_equal, Token::Type p_shift_equal, Token::Type p_shift, Token::Type p_compare);


public:
	void set_source(const String &p_source_code);
	const Vector<int> &get_continuation_lines() const { return continuation_lines; }

	int get_cursor_line() const override { return cursor_line; }
	int get_cursor_column() const override { return cursor_column; }
	void set_cursor_position(int p_line, int p_column) override;
	void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	bool is_past_cursor() const override;
	void push_expression_indented_block() override;
	void pop_expression_indented_block() override;
	bool is_text() override { return true; }
	Token scan() override;

	// The name of an indentation character in messages ("space", "tab").
	static String get_indent_char_name(char32_t p_ch);

	VXScriptTokenizerText();
};
