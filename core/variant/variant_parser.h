// The value text notation: a character stream abstraction, the tokenizer,
// the value parser, the tag and assignment reader (VariantParser) and the
// writer (VariantWriter).
//
// VariantParser keeps no state of its own: every call gets its stream, token,
// line counter and error text from the caller, so readers on different
// threads never meet. The one shared structure is the table of type names
// used by typed containers, built once on first use under the language's
// one-time initialisation and only read afterwards.
//
// Failures: the reader returns ERR_PARSE_ERROR for syntax errors,
// ERR_FILE_CORRUPT for input that ends inside a container, an Object form or
// a tag, and ERR_FILE_EOF for the normal end of input; the message goes to
// the caller's error String and carries no position (the caller's line
// counter tells where reading stopped).
//
// The writer hands its text piece by piece to a store callback, so writing a
// large value to a sink needs memory only for the current piece.
//
// Resource references: resources are reference-counted objects; the hooks
// and callbacks traffic in ResourceRef handles.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class VariantParser {
public:
	typedef Ref<RefCounted> ResourceRef;

	// A character source with a read-ahead block and one pushed-back
	// character. Subclasses deliver characters through _read_buffer.
	class Stream {
	public:
		static constexpr uint32_t READAHEAD_SIZE = 2048;

	private:
		char32_t readahead_buffer[READAHEAD_SIZE];
		uint32_t readahead_position = 0;
		uint32_t readahead_filled = 0;
		bool end_reached = false;

		// Reads the next block and returns its first character (0 at the end).
		char32_t _refill();

	protected:
		// Set by the creator: refills ask for READAHEAD_SIZE characters when
		// set, for one character otherwise.
		bool use_readahead = true;

		// Fills p_buffer with up to p_num_chars characters; returns how many.
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		virtual bool _at_end() const = 0;

	public:
		// One character given back by a reader; 0 means none. Readers take it
		// before calling read_char.
		char32_t pushed_back = 0;

		// The next character, or 0 at the end of input.
		_FORCE_INLINE_ char32_t read_char() {
			if (readahead_position < readahead_filled) {
				return readahead_buffer[readahead_position++];
			}
			return _refill();
		}
		bool at_end() const { return use_readahead ? end_reached : _at_end(); }
		// True when the characters are bytes of UTF-8 text.
		virtual bool is_utf8_source() const = 0;

		Stream() {}
		virtual ~Stream() {}
	};

	// Delivers the code points of a String.
	class StreamString : public Stream {
	public:
		String text;
		int32_t position = 0;

	protected:
		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		bool _at_end() const override;

	public:
		bool is_utf8_source() const override { return false; }
		explicit StreamString(const String &p_text = String(), bool p_use_readahead = true) :
			text(p_text) { use_readahead = p_use_readahead; }
	};

	// Delivers each byte of an open file as one character 0-255 (UTF-8 text
	// is decoded by the reader). The creator opens and positions the file;
	// without read-ahead the file position stays just past the last
	// character consumed.
	class StreamFile : public Stream {
	protected:
		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		bool _at_end() const override;

	public:
		Ref<FileAccess> file;

		bool is_utf8_source() const override { return true; }
		explicit StreamFile(bool p_use_readahead = true) { use_readahead = p_use_readahead; }
	};

	enum TokenKind {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_STRING_NAME,
		TK_NUMBER,
		TK_COLOR,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_EQUAL,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	static const char *token_names[TK_MAX];

	// Reader and writer share one nesting limit: the outermost value is at
	// depth 0, and a container or Object form at a depth above this one is
	// refused (the reader fails with ERR_PARSE_ERROR, the writer with
	// ERR_INVALID_DATA), so whatever is written reads back and deep input
	// cannot exhaust the stack.
	static constexpr int MAX_NESTING_DEPTH = 100;

	// value is written only for identifiers, strings, string names, numbers
	// and colours; other kinds leave the previous token's value in place, which
	// the typed-container rules rely on.
	struct Token {
		TokenKind kind = TK_EOF;
		Variant value;
	};

	// Hooks get the stream just after the '(' that follows the word, must
	// consume the rest of the form including its ')', and store the resolved
	// resource (or null) in r_res.
	typedef Error (*ParseResourceFunc)(void *p_context, Stream *p_stream, ResourceRef &r_res, int &r_line, String &r_err_str);

	struct ResourceHooks {
		void *context = nullptr;
		ParseResourceFunc resource_hook = nullptr;
		ParseResourceFunc ext_resource_hook = nullptr;
		ParseResourceFunc sub_resource_hook = nullptr;
		// False for text from outside the project (str_to_var): an Object()
		// form could create any exposed class and set any of its
		// properties, its script included, so it is refused.
		bool allow_objects = true;
	};

	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	// --- Tokens ---
	// OK with the kind set (TK_EOF at the end of input), or ERR_PARSE_ERROR
	// with TK_ERROR and the message in r_err_str. r_line advances at every
	// line feed consumed.
	static Error get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str);
	// inf, -inf, inf_neg and nan; -1.0 for any other text.
	static double special_word_to_real(const String &p_word);

	// --- Values ---
	// ERR_FILE_EOF, value untouched, when the input holds no token.
	static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceHooks *p_hooks = nullptr);
	// r_token holds the value's first token on entry, its last on return.
	// p_depth: the nesting depth of the value (0 for a document's own values).
	static Error parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks = nullptr, int p_depth = 0);

	// --- Tags and assignments ---
	// OK with a non-empty r_assign: an assignment, the value in r_value.
	// OK with an empty r_assign: a tag in r_tag. ERR_FILE_EOF at the end.
	static Error parse_tag_or_assignment(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceHooks *p_hooks = nullptr, bool p_simple_tag = false);
	static Error parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceHooks *p_hooks = nullptr, bool p_simple_tag = false);

private:
	template <typename T>
	static Error parse_number_list(Stream *p_stream, Vector<T> &r_list, int &r_line, String &r_err_str);
	static Error parse_byte_list(Stream *p_stream, Vector<uint8_t> &r_list, int &r_line, String &r_err_str);
	static Error parse_string_list(Stream *p_stream, Vector<String> &r_list, int &r_line, String &r_err_str);
	static Error parse_array_body(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth);
	static Error parse_dictionary_body(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth);
	static Error parse_object(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth);
	static Error parse_resource_reference(const String &p_word, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks);
	struct TypePosition;
	static Error parse_type_position(Token &r_token, TokenKind p_closing, TypePosition &r_position, bool &r_closing_consumed, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth);
	static Error parse_typed_array(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth);
	static Error parse_typed_dictionary(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceHooks *p_hooks, int p_depth);
	static Error parse_tag_body(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceHooks *p_hooks, bool p_simple_tag);
};

class VariantWriter {
public:
	// Receives one piece of text; an error stops the writer, which returns it.
	typedef Error (*StoreStringFunc)(void *p_userdata, const String &p_string);
	// The text that refers to a resource in the caller's document, or empty.
	typedef String (*EncodeResourceFunc)(void *p_userdata, const VariantParser::ResourceRef &p_resource);

	// OK, ERR_BUG for a type code outside the 39 types (nothing written),
	// ERR_INVALID_DATA for a value nested beyond MAX_NESTING_DEPTH (the pieces
	// stored before it stay stored: the caller discards them), or the first
	// error the store callback returned.
	static Error write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count = 0, bool p_compat = true);
	// r_string is empty on failure.
	static Error write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr, bool p_compat = true);
	// The text of a real that is exactly a 32-bit float: the float's shortest
	// digits. A value that is not is written with a double's digits.
	static String real_to_text(double p_value, bool p_compat);
	// The reference text of a resource file path: Resource("path"), or
	// Resource("uid://...", "path") when the path has a unique id.
	static String resource_path_text(const String &p_path);

private:
	static Error append_to_string(void *p_userdata, const String &p_string);
};
