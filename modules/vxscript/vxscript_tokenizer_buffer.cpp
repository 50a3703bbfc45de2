#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/compression.h"
#include "core/io/marshalls.h"

namespace {

using Token = VXScriptTokenizer::Token;

constexpr uint32_t HEADER_SIZE = 12;
constexpr uint32_t MAX_TABLE_INDEX = (1u << 24) - 1;

void append_u32(Vector<uint8_t> &r_buffer, uint32_t p_value) {
	const int64_t at = r_buffer.size();
	r_buffer.resize(at + 4);
	encode_uint32(p_value, r_buffer.ptrw() + at);
}

bool has_identifier_index(Token::Type p_type) {
	return p_type == Token::TK_IDENTIFIER || p_type == Token::TK_ANNOTATION;
}

bool has_constant_index(Token::Type p_type) {
	return p_type == Token::TK_LITERAL || p_type == Token::TK_ERROR;
}

} // namespace

// --- Writing --------------------------------------------------------------------

Vector<uint8_t> VXScriptTokenizerBuffer::parse_code_string(const String &p_code, CompressMode p_compress_mode) {
	HashMap<StringName, uint32_t> identifier_map;
	HashMap<Variant, uint32_t> constant_map;
	HashMap<uint32_t, uint32_t> line_table;
	HashMap<uint32_t, uint32_t> column_table;
	// Line number to the token that starts it, to drop continued lines.
	HashMap<uint32_t, uint32_t> line_starts;
	Vector<uint8_t> token_bytes;

	VXScriptTokenizerText tokenizer;
	tokenizer.set_source(p_code);
	tokenizer.set_multiline_mode(true);

	uint32_t token_index = 0;
	int last_end_line = 0;
	for (Token token = tokenizer.scan(); token.type != Token::TK_EOF; token = tokenizer.scan()) {
		uint32_t word = uint32_t(token.type);
		if (has_identifier_index(token.type)) {
			const StringName name = token.literal;
			HashMap<StringName, uint32_t>::Iterator found = identifier_map.find(name);
			if (found == identifier_map.end()) {
				found = identifier_map.insert(name, identifier_map.size());
			}
			word |= found->value << TOKEN_BITS;
			ERR_FAIL_COND_V_MSG(found->value > MAX_TABLE_INDEX, Vector<uint8_t>(), "Too many identifiers for a VXScript token buffer.");
		} else if (has_constant_index(token.type)) {
			HashMap<Variant, uint32_t>::Iterator found = constant_map.find(token.literal);
			if (found == constant_map.end()) {
				found = constant_map.insert(token.literal, constant_map.size());
			}
			ERR_FAIL_COND_V_MSG(found->value > MAX_TABLE_INDEX, Vector<uint8_t>(), "Too many constants for a VXScript token buffer.");
			word |= found->value << TOKEN_BITS;
		}
		if (word & TOKEN_MASK) {
			append_u32(token_bytes, word | TOKEN_BYTE_MASK);
		} else {
			token_bytes.push_back(uint8_t(word));
		}
		append_u32(token_bytes, uint32_t(token.start_line));

		if (token_index > 0 && token.start_line > last_end_line) {
			line_table.insert(token_index, uint32_t(token.start_line));
			column_table.insert(token_index, uint32_t(token.start_column));
			line_starts.insert(uint32_t(token.start_line), token_index);
		}
		last_end_line = token.end_line;
		token_index++;
	}

	// Lines reached through a backslash continue the line before them.
	const Vector<int> &continued_lines = tokenizer.get_continuation_lines();
	for (int64_t i = 0; i < continued_lines.size(); i++) {
		const uint32_t *starter = line_starts.getptr(uint32_t(continued_lines[i]));
		if (starter) {
			line_table.erase(*starter);
			column_table.erase(*starter);
		}
	}

	Vector<uint8_t> body;
	append_u32(body, identifier_map.size());
	append_u32(body, constant_map.size());
	append_u32(body, line_table.size());
	append_u32(body, token_index);

	for (const KeyValuePair<StringName, uint32_t> &E : identifier_map) {
		const String name = E.key;
		append_u32(body, uint32_t(name.length()));
		for (int i = 0; i < name.length(); i++) {
			const uint32_t c = uint32_t(name[i]);
			for (int b = 0; b < 4; b++) {
				body.push_back(uint8_t((c >> (8 * b)) & 0xFF) ^ IDENTIFIER_MASK);
			}
		}
	}

	for (const KeyValuePair<Variant, uint32_t> &E : constant_map) {
		int size = 0;
		Error err = encode_variant(E.key, nullptr, size, false);
		ERR_FAIL_COND_V_MSG(err != OK, Vector<uint8_t>(), "Error when trying to encode Variant.");
		const int64_t at = body.size();
		body.resize(at + size);
		err = encode_variant(E.key, body.ptrw() + at, size, false);
		ERR_FAIL_COND_V_MSG(err != OK, Vector<uint8_t>(), "Error when trying to encode Variant.");
	}

	for (const KeyValuePair<uint32_t, uint32_t> &E : line_table) {
		append_u32(body, E.key);
		append_u32(body, E.value);
	}
	for (const KeyValuePair<uint32_t, uint32_t> &E : column_table) {
		append_u32(body, E.key);
		append_u32(body, E.value);
	}
	body.append_array(token_bytes);

	Vector<uint8_t> buffer;
	buffer.push_back('V');
	buffer.push_back('X');
	buffer.push_back('S');
	buffer.push_back('C');
	append_u32(buffer, TOKENIZER_VERSION);
	if (p_compress_mode == COMPRESS_NONE) {
		append_u32(buffer, 0);
		buffer.append_array(body);
		return buffer;
	}

	append_u32(buffer, uint32_t(body.size()));
	const int64_t max_size = Compression::get_max_compressed_buffer_size(body.size(), Compression::MODE_ZSTD);
	buffer.resize(HEADER_SIZE + max_size);
	const int64_t compressed = Compression::compress(buffer.ptrw() + HEADER_SIZE, body.ptr(), body.size(), Compression::MODE_ZSTD);
	ERR_FAIL_COND_V_MSG(compressed < 0, Vector<uint8_t>(), "Error compressing VXScript tokenizer buffer.");
	buffer.resize(HEADER_SIZE + compressed);
	return buffer;
}

// --- Reading --------------------------------------------------------------------

VXScriptTokenizerBuffer::VXScriptTokenizerBuffer() {
	// Shared by every token of one kind.
	for (int i = 0; i < Token::TK_MAX; i++) {
		display_names[i] = i == Token::TK_CONST_NAN ? String("NAN") : get_token_name(Token::Type(i));
	}
}

Token VXScriptTokenizerBuffer::_binary_to_token(const uint8_t *p_buffer) {
	const uint32_t word = decode_uint32(p_buffer);
	Token token;
	token.type = Token::Type(word & TOKEN_MASK);
	const uint8_t *line_at = p_buffer + ((word & TOKEN_BYTE_MASK) ? 4 : 1);
	token.start_line = token.end_line = int(decode_uint32(line_at));
	const uint32_t index = word >> TOKEN_BITS;

	if (has_identifier_index(token.type)) {
		if (index < uint32_t(identifiers.size())) {
			token.literal = identifiers[index];
		} else {
			token = Token(Token::TK_ERROR);
			token.literal = "Identifier index out of bounds.";
		}
	} else if (has_constant_index(token.type)) {
		if (index < uint32_t(constants.size())) {
			token.literal = constants[index];
		} else {
			token = Token(Token::TK_ERROR);
			token.literal = "Constant index out of bounds.";
		}
	} else if (token.type < Token::TK_MAX) {
		token.literal = display_names[token.type];
	}
	return token;
}

Error VXScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t> &p_buffer) {
	const uint8_t *buf = p_buffer.ptr();
	ERR_FAIL_COND_V(p_buffer.size() < int64_t(HEADER_SIZE) || memcmp(buf, "VXSC", 4) != 0, ERR_INVALID_DATA);

	const uint32_t version = decode_uint32(buf + 4);
	ERR_FAIL_COND_V_MSG(version != TOKENIZER_VERSION, ERR_INVALID_DATA, "Binary VXScript is not compatible with this engine version.");

	const uint32_t decompressed_size = decode_uint32(buf + 8);
	if (decompressed_size == 0) {
		return _read_body(buf + HEADER_SIZE, uint64_t(p_buffer.size()) - HEADER_SIZE);
	}
	// The size is the file's word: bound it before allocating.
	ERR_FAIL_COND_V_MSG(decompressed_size > MAX_DECOMPRESSED_SIZE, ERR_INVALID_DATA, "Error decompressing VXScript tokenizer buffer.");
	Vector<uint8_t> body;
	ERR_FAIL_COND_V(body.resize(decompressed_size) != OK, ERR_OUT_OF_MEMORY);
	const int64_t result = Compression::decompress(body.ptrw(), decompressed_size, buf + HEADER_SIZE, p_buffer.size() - HEADER_SIZE, Compression::MODE_ZSTD);
	ERR_FAIL_COND_V_MSG(result != int64_t(decompressed_size), ERR_INVALID_DATA, "Error decompressing VXScript tokenizer buffer.");
	return _read_body(body.ptr(), uint64_t(body.size()));
}

Error VXScriptTokenizerBuffer::_read_body(const uint8_t *p_buf, uint64_t p_len) {
	const uint8_t *buf = p_buf;
	uint64_t total_len = p_len;
	ERR_FAIL_COND_V(total_len < 16, ERR_INVALID_DATA);

	const uint32_t identifier_count = decode_uint32(buf);
	const uint32_t constant_count = decode_uint32(buf + 4);
	const uint32_t token_line_count = decode_uint32(buf + 8);
	const uint32_t token_count = decode_uint32(buf + 12);
	buf += 16;
	total_len -= 16;

	// No table is reserved from its count: each entry proves its bytes first.
	for (uint32_t i = 0; i < identifier_count; i++) {
		ERR_FAIL_COND_V(total_len < 4, ERR_INVALID_DATA);
		const uint32_t len = decode_uint32(buf);
		buf += 4;
		total_len -= 4;
		ERR_FAIL_COND_V(uint64_t(len) * 4u > total_len, ERR_INVALID_DATA);
		LocalVector<char32_t> chars;
		chars.resize(len);
		for (uint32_t j = 0; j < len; j++) {
			uint8_t bytes[4];
			for (int b = 0; b < 4; b++) {
				bytes[b] = buf[b] ^ IDENTIFIER_MASK;
			}
			chars[j] = char32_t(decode_uint32(bytes));
			buf += 4;
		}
		total_len -= uint64_t(len) * 4u;
		String name;
		name.append_utf32(Span<char32_t>(chars.ptr(), chars.size()));
		identifiers.push_back(StringName(name));
	}

	for (uint32_t i = 0; i < constant_count; i++) {
		Variant value;
		int read = 0;
		const int available = total_len > uint64_t(INT32_MAX) ? INT32_MAX : int(total_len);
		const Error err = decode_variant(value, buf, available, &read, false);
		if (err != OK) {
			return err;
		}
		ERR_FAIL_COND_V(read < 0 || uint64_t(read) > total_len, ERR_INVALID_DATA);
		buf += read;
		total_len -= uint64_t(read);
		constants.push_back(value);
	}

	for (int table = 0; table < 2; table++) {
		HashMap<uint32_t, uint32_t> &entries = table == 0 ? token_lines : token_columns;
		for (uint32_t i = 0; i < token_line_count; i++) {
			ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
			entries[decode_uint32(buf)] = decode_uint32(buf + 4);
			buf += 8;
			total_len -= 8;
		}
	}

	for (uint32_t i = 0; i < token_count; i++) {
		ERR_FAIL_COND_V(total_len < 1, ERR_INVALID_DATA);
		const uint64_t token_len = (*buf & TOKEN_BYTE_MASK) ? 8 : 5;
		ERR_FAIL_COND_V(total_len < token_len, ERR_INVALID_DATA);
		const Token token = _binary_to_token(buf);
		ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
		tokens.push_back(token);
		buf += token_len;
		total_len -= token_len;
	}

	ERR_FAIL_COND_V(total_len > 0, ERR_INVALID_DATA);
	return OK;
}

// --- Replaying ------------------------------------------------------------------

void VXScriptTokenizerBuffer::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void VXScriptTokenizerBuffer::pop_expression_indented_block() {
	_pop_indent_stack(indent_stack_stack, indent_stack);
}

Token VXScriptTokenizerBuffer::scan() {
	auto at_line = [this](Token::Type p_type) {
		Token token(p_type);
		token.start_line = token.end_line = current_line;
		return token;
	};

	if (current_token >= int(tokens.size())) {
		if (!last_token_was_newline) {
			last_token_was_newline = true;
			return at_line(Token::TK_NEWLINE);
		}
		if (pending_indents == 0 && !indent_stack.is_empty()) {
			pending_indents = -int(indent_stack.size());
			indent_stack.clear();
		}
		if (pending_indents == 0) {
			return Token(Token::TK_EOF);
		}
	}

	if (pending_indents != 0) {
		const bool indent = pending_indents > 0;
		pending_indents += indent ? -1 : 1;
		return at_line(indent ? Token::TK_INDENT : Token::TK_DEDENT);
	}

	if (!last_token_was_newline) {
		const uint32_t *starts_line = token_lines.getptr(uint32_t(current_token));
		if (starts_line) {
			current_line = int(*starts_line);
			const uint32_t *column = token_columns.getptr(uint32_t(current_token));
			const int token_column = column ? int(*column) : 1;
			if (!multiline_mode) {
				const int indent = token_column - 1;
				const int previous = indent_stack.is_empty() ? 0 : indent_stack[indent_stack.size() - 1];
				if (indent > previous) {
					indent_stack.push_back(indent);
					pending_indents++;
				} else {
					while (!indent_stack.is_empty() && indent < indent_stack[indent_stack.size() - 1]) {
						indent_stack.remove_at(indent_stack.size() - 1);
						pending_indents--;
					}
				}
			}
			last_token_was_newline = true;
			return at_line(Token::TK_NEWLINE);
		}
	}

	last_token_was_newline = false;
	// Each token is handed out once.
	return std::move(tokens[current_token++]);
}
