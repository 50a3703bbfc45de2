// The binary token format of exported scripts ("VXSC", version 101) and the
// tokenizer that replays it.
//
// Layout (all integers u32 little-endian): magic "VXSC", version, decompressed
// body size (0: the body follows as is; otherwise a Zstandard stream of that
// many bytes, at most MAX_DECOMPRESSED_SIZE). Body: identifier, constant, line
// entry and token counts; identifiers as a length and 32-bit characters whose
// bytes are each masked with IDENTIFIER_MASK; constants in the binary value
// encoding (no objects); line and column tables as (token index, value)
// pairs; then the tokens, each a type word (kind in bits 0-6, long-form flag
// in bit 7, table index in bits 8-31) and its line.
//
// Newline, indent and dedent tokens are not stored: scan() rebuilds them from
// the first column of each line-starting token. Reading checks every length
// against the bytes left before using it, and reserves nothing on a count's
// word; an index past its table becomes an error token the parser reports.
// set_code_buffer decodes the whole stream once; scan() copies prepared
// tokens. One parse on one thread; no locks.
#pragma once

#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

class VXScriptTokenizerBuffer : public VXScriptTokenizer {
public:
	enum CompressMode {
		COMPRESS_NONE,
		COMPRESS_ZSTD,
	};

	static constexpr uint32_t TOKENIZER_VERSION = 101;
	static constexpr uint32_t TOKEN_BYTE_MASK = 0x80;
	static constexpr uint32_t TOKEN_BITS = 8;
	static constexpr uint32_t TOKEN_MASK = (1 << (TOKEN_BITS - 1)) - 1;
	// Each byte of an identifier's characters is stored xor this.
	static constexpr uint8_t IDENTIFIER_MASK = 0xB6;
	// The largest body a compressed buffer may declare.
	static constexpr uint32_t MAX_DECOMPRESSED_SIZE = 64u * 1024u * 1024u;

private:
	Vector<StringName> identifiers;
	Vector<Variant> constants;
	HashMap<uint32_t, uint32_t> token_lines;
	HashMap<uint32_t, uint32_t> token_columns;
	LocalVector<Token> tokens;
	int current_token = 0;
	int current_line = 1;
	bool multiline_mode = false;
	IndentStack indent_stack;
	IndentStackStack indent_stack_stack;
	int pending_indents = 0;
	bool last_token_was_newline = false;
	// The literal of each kind that carries no value ("NAN" for TK_CONST_NAN).
	Variant display_names[Token::TK_MAX];

	// p_buffer holds at least 5 bytes (short form) or 8 (long form).
	Token _binary_to_token(const uint8_t *p_buffer);
	Error _read_body(const uint8_t *p_buf, uint64_t p_len);

public:
	// The buffer of p_code's tokens; empty on failure (reported).
	static Vector<uint8_t> parse_code_string(const String &p_code, CompressMode p_compress_mode);

	// OK, or ERR_INVALID_DATA (or the value decoder's error) for a buffer
	// that is not a complete, well-formed token file.
	Error set_code_buffer(const Vector<uint8_t> &p_buffer);

	int get_cursor_line() const override { return 0; }
	int get_cursor_column() const override { return 0; }
	void set_cursor_position(int p_line, int p_column) override {}
	void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	bool is_past_cursor() const override { return false; }
	void push_expression_indented_block() override;
	void pop_expression_indented_block() override;
	bool is_text() override { return false; }
	Token scan() override;

	VXScriptTokenizerBuffer();
};
