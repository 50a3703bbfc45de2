// JSON text for engine values: a parser, a writer and the tagged native form.
//
// Parsing (parse, parse_string, parse_text) turns JSON text into values: an
// object becomes a Dictionary in text order, an array an Array, and every
// number a 64-bit float. The parser is lenient in fixed places (a comma may
// close a container, code points 1-32 are whitespace, raw control characters
// may stand in strings), stops at Variant::MAX_RECURSION_DEPTH nested
// containers, and counts 0-based lines for its error reports.
//
// Writing (stringify) gives JSON text for any value: containers and numbers
// as JSON, every other type as a quoted string of its text form; cycles are
// cut with a report, infinities are written as 1e99999, NaN as null.
//
// The native form (from_native, to_native) keeps exact types across a trip
// through JSON text: numbers and strings as prefixed strings ("i:", "f:",
// "s:", "sn:", "np:"), the other types as {"type", "args"} dictionaries.
// Objects travel only when the caller asks for them on both sides.
//
// A JSON object holds the data of its last parse or set_data, the text kept
// by parse, and the error of its last failed parse. It takes no locks: one
// object must not be used by two threads at once; the static functions may
// run on any thread. Every operation is linear in the text or the value.
#pragma once

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant.h"

struct ContainerElementType;

// A resource: files with the extension "json" load as JSON objects holding
// their parsed data (ResourceFormatLoaderJSON) and save as JSON text
// (ResourceFormatSaverJSON).
class JSON : public Resource {
	VXCLASS(JSON, Resource);

	friend class ResourceFormatLoaderJSON;

public:
	enum TokenType {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_NUMBER,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_EOF,
		TOKEN_MAX
	};

	struct Token {
		TokenType type = TOKEN_EOF;
		Variant value;
	};

private:
	String text;
	Variant data;
	String err_str;
	int err_line = 0;

	static const char *tk_name[TOKEN_MAX];

	// The parser reads from a zero-terminated code point buffer and never
	// compares the position with the length inside a token.
	static Error _get_token(const char32_t *p_str, int &index, int p_len, Token &r_token, int &line, String &r_err_str);
	static Error _parse_value(Variant &value, Token &token, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str);
	// Reads the next token of a container: its closing token, a comma (after
	// a member; anything else then fails with p_expected_comma) or the start
	// of a member (r_member).
	static Error _member_step(const char32_t *p_str, int &index, int p_len, int &line, TokenType p_close, const char *p_expected_comma, bool &need_comma, Token &r_token, bool &r_member, String &r_err_str);
	static Error _parse_array(Array &array, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str);
	static Error _parse_object(Dictionary &object, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str);

	static void _stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision);

	static bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerElementType &p_type, bool p_full_objects);
	static bool _decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerElementType &r_type, bool p_allow_objects);
	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);

protected:
	static void _bind_methods();

public:
	// Parses into this object. On failure the error line and message
	// describe it and the data keeps its earlier value (except after trailing
	// text, which leaves it nil). keep_text stores the text either way.
	Error parse(const String &p_json_string, bool p_keep_text = false);
	// The whole-text parse behind parse, parse_string and the file loader.
	static Error parse_text(const String &p_json_string, Variant &r_data, String &r_err_str, int &r_err_line);
	// Nil, with a report, when the text does not parse.
	static Variant parse_string(const String &p_json_string);

	// Always gives a text; "..." stands for values nested too deep.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);

	// Nil, with a report, for what has no tagged form (objects unless
	// p_full_objects, scripts without a "res://" path).
	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	// Nil, with a report, for malformed tagged forms and for objects unless
	// p_allow_objects.
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);

	Variant get_data() const { return data; }
	// Also forgets the kept text, so that it no longer stands for the data.
	void set_data(const Variant &p_data);
	String get_parsed_text() const { return text; }
	int get_error_line() const { return err_line; }
	String get_error_message() const { return err_str; }
};

// Loads "json" files: the data of the new JSON object is the parsed text
// (which is not kept). A parse error is reported with the file and line.
class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// JSON files carry no unique id.
	ResourceUID::ID get_resource_uid(const String &p_path) const override;
};

// Saves JSON objects as their kept text, or as their data written with tabs,
// in insertion order and with full precision.
class ResourceFormatSaverJSON : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverJSON, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
