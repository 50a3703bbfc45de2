#include "core/io/json.h"

#include "core/io/file_access.h"
#include "core/io/script_path_internal.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/char_utils.h"
#include "core/templates/list.h"
#include "core/templates/sort_array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_glue.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

const char *JSON::tk_name[TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

void JSON::_bind_methods() {
	ClassDB::bind_static_method(get_class_static(), D_METHOD("stringify", "data", "indent", "sort_keys", "full_precision"), &JSON::stringify, String(), Variant(true), Variant(false));
	ClassDB::bind_static_method(get_class_static(), D_METHOD("parse_string", "json_string"), &JSON::parse_string);
	ClassDB::bind_method(D_METHOD("parse", "json_text", "keep_text"), &JSON::parse, Variant(false));
	ClassDB::bind_method(D_METHOD("get_data"), &JSON::get_data);
	ClassDB::bind_method(D_METHOD("set_data", "data"), &JSON::set_data);
	ClassDB::bind_method(D_METHOD("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(D_METHOD("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(D_METHOD("get_error_message"), &JSON::get_error_message);
	ClassDB::bind_static_method(get_class_static(), D_METHOD("from_native", "variant", "full_objects"), &JSON::from_native, Variant(false));
	ClassDB::bind_static_method(get_class_static(), D_METHOD("to_native", "json", "allow_objects"), &JSON::to_native, Variant(false));
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

// --- Parsing ------------------------------------------------------------------

namespace {

bool is_ascii_letter(char32_t c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Four hex digits at p_str; stops at the terminating zero.
Error read_hex4(const char32_t *p_str, uint32_t &r_value, String &r_err_str) {
	r_value = 0;
	for (int j = 0; j < 4; j++) {
		const char32_t c = p_str[j];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (!is_hex_digit(c)) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		r_value = (r_value << 4) | uint32_t(hex_digit_value(c));
	}
	return OK;
}

} // namespace

Error JSON::_get_token(const char32_t *p_str, int &index, int p_len, Token &r_token, int &line, String &r_err_str) {
	while (p_len > 0) {
		const char32_t c = p_str[index];
		switch (c) {
			case 0:
				r_token.type = TOKEN_EOF;
				return OK;
			case '\n':
				line++;
				index++;
				break;
			case '{':
				r_token.type = TOKEN_BRACE_OPEN;
				index++;
				return OK;
			case '}':
				r_token.type = TOKEN_BRACE_CLOSE;
				index++;
				return OK;
			case '[':
				r_token.type = TOKEN_BRACKET_OPEN;
				index++;
				return OK;
			case ']':
				r_token.type = TOKEN_BRACKET_CLOSE;
				index++;
				return OK;
			case ':':
				r_token.type = TOKEN_COLON;
				index++;
				return OK;
			case ',':
				r_token.type = TOKEN_COMMA;
				index++;
				return OK;
			case '"': {
				index++;
				String str;
				while (true) {
					const char32_t ch = p_str[index];
					if (ch == 0) {
						r_err_str = "Unterminated string";
						return ERR_PARSE_ERROR;
					}
					if (ch == '"') {
						index++;
						break;
					}
					if (ch == '\\') {
						index++;
						const char32_t next = p_str[index];
						if (next == 0) {
							r_err_str = "Unterminated string";
							return ERR_PARSE_ERROR;
						}
						char32_t res = 0;
						switch (next) {
							case 'b':
								res = 8;
								break;
							case 't':
								res = 9;
								break;
							case 'n':
								res = 10;
								break;
							case 'f':
								res = 12;
								break;
							case 'r':
								res = 13;
								break;
							case '"':
							case '\\':
							case '/':
								res = next;
								break;
							case 'u': {
								uint32_t value;
								Error err = read_hex4(p_str + index + 1, value, r_err_str);
								if (err != OK) {
									return err;
								}
								index += 4;
								if (value >= 0xD800 && value <= 0xDBFF) {
									// A lead surrogate needs its trail escape at once.
									if (p_str[index + 1] != '\\' || p_str[index + 2] != 'u') {
										r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
										return ERR_PARSE_ERROR;
									}
									index += 2;
									uint32_t trail;
									err = read_hex4(p_str + index + 1, trail, r_err_str);
									if (err != OK) {
										return err;
									}
									index += 4;
									if (trail < 0xDC00 || trail > 0xDFFF) {
										r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
										return ERR_PARSE_ERROR;
									}
									value = 0x10000 + ((value - 0xD800) << 10) + (trail - 0xDC00);
								} else if (value >= 0xDC00 && value <= 0xDFFF) {
									r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
									return ERR_PARSE_ERROR;
								}
								res = value;
							} break;
							default:
								r_err_str = "Invalid escape sequence";
								return ERR_PARSE_ERROR;
						}
						str += res;
					} else {
						if (ch == '\n') {
							line++;
						}
						str += ch;
					}
					index++;
				}
				r_token.type = TOKEN_STRING;
				r_token.value = str;
				return OK;
			}
			default:
				if (c <= 32) {
					index++;
					break;
				}
				if (c == '-' || (c >= '0' && c <= '9')) {
					const char32_t *start = p_str + index;
					const char32_t *end = start;
					const double number = String::to_float(start, &end);
					index += int(end - start);
					r_token.type = TOKEN_NUMBER;
					r_token.value = number;
					return OK;
				}
				if (is_ascii_letter(c)) {
					String id;
					while (is_ascii_letter(p_str[index])) {
						id += p_str[index];
						index++;
					}
					r_token.type = TOKEN_IDENTIFIER;
					r_token.value = id;
					return OK;
				}
				r_err_str = "Unexpected character";
				return ERR_PARSE_ERROR;
		}
	}
	r_err_str = "Unknown error getting token";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_value(Variant &value, Token &token, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}
	switch (token.type) {
		case TOKEN_BRACE_OPEN: {
			Dictionary d;
			const Error err = _parse_object(d, p_str, index, p_len, line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			value = d;
			return OK;
		}
		case TOKEN_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array(a, p_str, index, p_len, line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			value = a;
			return OK;
		}
		case TOKEN_IDENTIFIER: {
			const String id = token.value;
			if (id == "true") {
				value = true;
			} else if (id == "false") {
				value = false;
			} else if (id == "null") {
				value = Variant();
			} else {
				r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_NUMBER:
			value = token.value;
			return OK;
		default:
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[token.type]));
			return ERR_PARSE_ERROR;
	}
}

Error JSON::_member_step(const char32_t *p_str, int &index, int p_len, int &line, TokenType p_close, const char *p_expected_comma, bool &need_comma, Token &r_token, bool &r_member, String &r_err_str) {
	r_member = false;
	const Error err = _get_token(p_str, index, p_len, r_token, line, r_err_str);
	if (err != OK || r_token.type == p_close) {
		return err;
	}
	if (need_comma) {
		if (r_token.type != TOKEN_COMMA) {
			r_err_str = p_expected_comma;
			return ERR_PARSE_ERROR;
		}
		need_comma = false;
		return OK;
	}
	r_member = true;
	return OK;
}

Error JSON::_parse_array(Array &array, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;
	while (index < p_len) {
		bool member;
		Error err = _member_step(p_str, index, p_len, line, TOKEN_BRACKET_CLOSE, "Expected ','", need_comma, token, member, r_err_str);
		if (err != OK || token.type == TOKEN_BRACKET_CLOSE) {
			return err;
		}
		if (!member) {
			continue;
		}
		Variant v;
		err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		array.push_back(v);
		need_comma = true;
	}
	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(Dictionary &object, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;
	while (index < p_len) {
		bool member;
		Error err = _member_step(p_str, index, p_len, line, TOKEN_BRACE_CLOSE, "Expected '}' or ','", need_comma, token, member, r_err_str);
		if (err != OK || token.type == TOKEN_BRACE_CLOSE) {
			return err;
		}
		if (!member) {
			continue;
		}
		if (token.type != TOKEN_STRING) {
			r_err_str = "Expected key";
			return ERR_PARSE_ERROR;
		}
		const String key = token.value;
		err = _get_token(p_str, index, p_len, token, line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type != TOKEN_COLON) {
			r_err_str = "Expected ':'";
			return ERR_PARSE_ERROR;
		}
		if (index >= p_len) {
			r_err_str = "Expected '}'";
			return ERR_PARSE_ERROR;
		}
		err = _get_token(p_str, index, p_len, token, line, r_err_str);
		if (err != OK) {
			return err;
		}
		Variant v;
		err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		object[key] = v;
		need_comma = true;
	}
	r_err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::parse_text(const String &p_json_string, Variant &r_data, String &r_err_str, int &r_err_line) {
	const char32_t *str = p_json_string.get_data();
	const int len = p_json_string.length();
	int idx = 0;
	r_err_line = 0;
	Token token;
	Error err = _get_token(str, idx, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return ERR_PARSE_ERROR;
	}
	err = _parse_value(r_data, token, str, idx, len, r_err_line, 0, r_err_str);
	if (err == OK && idx < len) {
		const Error tail = _get_token(str, idx, len, token, r_err_line, r_err_str);
		if (tail != OK || token.type != TOKEN_EOF) {
			r_err_str = "Expected 'EOF'";
			r_data = Variant();
			return ERR_PARSE_ERROR;
		}
	}
	return err;
}

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	const Error err = parse_text(p_json_string, data, err_str, err_line);
	if (err == OK) {
		err_line = 0;
	}
	if (p_keep_text) {
		text = p_json_string;
	}
	return err;
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	const Error error = parse_text(p_json_string, json->data, json->err_str, json->err_line);
	ERR_FAIL_COND_V_MSG(error != Error::OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->err_line, json->err_str));
	json->err_line = 0;
	return json->data;
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	text = String();
}

// --- Writing ------------------------------------------------------------------

namespace {

std::atomic<bool> nan_reported{ false };

// String-like keys compare by text (a prefix first); others by Variant order.
struct JSONKeyOrder {
	bool operator()(const Variant &p_a, const Variant &p_b) const {
		const bool a_text = p_a.get_type() == Variant::STRING || p_a.get_type() == Variant::STRING_NAME;
		const bool b_text = p_b.get_type() == Variant::STRING || p_b.get_type() == Variant::STRING_NAME;
		if (a_text && b_text) {
			return String(p_a) < String(p_b);
		}
		return p_a < p_b;
	}
};

String float_text(double p_value, bool p_full_precision) {
	if (std::isnan(p_value)) {
		if (!nan_reported.exchange(true)) {
			WARN_PRINT("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
		}
		return "null";
	}
	if (std::isinf(p_value)) {
		// Beyond any double: the parser reads it back as an infinity.
		return p_value > 0 ? "1e99999" : "-1e99999";
	}
	if (p_value == 0) {
		return "0.0";
	}
	if (p_full_precision) {
		String s = String::num_scientific(p_value);
		if (!s.contains(".") && !s.contains("e")) {
			s += ".0";
		}
		return s;
	}
	int decimals = 14 - int(std::floor(std::log10(std::fabs(p_value))));
	if (decimals < 1) {
		decimals = 1;
	}
	return String::num(p_value, decimals);
}

// Whether the String's JSON escaping would change the text: backslash,
// double quote, backspace, form feed, newline, carriage return or tab.
bool needs_json_escape(const String &p_text) {
	for (const char32_t *c = p_text.get_data(); *c; c++) {
		switch (*c) {
			case '\\':
			case '"':
			case '\b':
			case '\f':
			case '\n':
			case '\r':
			case '\t':
				return true;
			default:
				break;
		}
	}
	return false;
}

String repeat_indent(const String &p_indent, int p_count) {
	String out;
	for (int i = 0; i < p_count; i++) {
		out += p_indent;
	}
	return out;
}

} // namespace

void JSON::_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision) {
	if (p_cur_indent > Variant::MAX_RECURSION_DEPTH) {
		r_result += "...";
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}
	const char *colon = p_indent.is_empty() ? ":" : ": ";
	const char *end_statement = p_indent.is_empty() ? "" : "\n";

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_result += "null";
			return;
		case Variant::BOOL:
			r_result += bool(p_var) ? "true" : "false";
			return;
		case Variant::INT:
			r_result += String::num_int64(int64_t(p_var));
			return;
		case Variant::FLOAT:
			r_result += float_text(double(p_var), p_full_precision);
			return;
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::ARRAY: {
			const Array a = p_var;
			if (p_markers.has(a.id())) {
				r_result += "\"[...]\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (a.is_empty()) {
				r_result += "[]";
				return;
			}
			r_result += "[";
			r_result += end_statement;
			p_markers.insert(a.id());
			const String inner = repeat_indent(p_indent, p_cur_indent + 1);
			for (int i = 0; i < a.size(); i++) {
				if (i > 0) {
					r_result += ",";
					r_result += end_statement;
				}
				r_result += inner;
				_stringify(r_result, a[i], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}
			r_result += end_statement;
			r_result += repeat_indent(p_indent, p_cur_indent);
			r_result += "]";
			p_markers.erase(a.id());
			return;
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_var;
			if (p_markers.has(d.id())) {
				r_result += "\"{...}\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			r_result += "{";
			r_result += end_statement;
			p_markers.insert(d.id());

			LocalVector<Variant> keys = d.collect_keys();
			if (p_sort_keys && keys.size() > 1) {
				SortArray<Variant, JSONKeyOrder> sorter;
				sorter.sort(keys.ptr(), keys.size());
			}
			const String inner = repeat_indent(p_indent, p_cur_indent + 1);
			for (uint32_t i = 0; i < keys.size(); i++) {
				if (i > 0) {
					r_result += ",";
					r_result += end_statement;
				}
				r_result += inner;
				_stringify(r_result, String(keys[i]), p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
				r_result += colon;
				_stringify(r_result, d[keys[i]], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}
			r_result += end_statement;
			r_result += repeat_indent(p_indent, p_cur_indent);
			r_result += "}";
			p_markers.erase(d.id());
			return;
		}
		default: {
			const String text = p_var;
			r_result += "\"";
			r_result += needs_json_escape(text) ? text.json_escape() : text;
			r_result += "\"";
			return;
		}
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String result;
	HashSet<const void *> markers;
	_stringify(result, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return result;
}

// --- Native form --------------------------------------------------------------

namespace {

// The fixed-size math values as flat argument lists. Their storage is a run
// of 4-byte components in the tagged order, except the bases, which the
// tagged form lists column by column.
template <typename T>
constexpr bool has_int_components = std::is_same_v<T, Vector2i> || std::is_same_v<T, Vector3i> || std::is_same_v<T, Vector4i> || std::is_same_v<T, Rect2i>;

template <typename T>
constexpr int component_count = int(sizeof(T) / 4);

template <typename T>
T tagged_order(const T &p_value) {
	if constexpr (std::is_same_v<T, Basis>) {
		return p_value.transposed();
	} else if constexpr (std::is_same_v<T, Transform3D>) {
		return Transform3D(p_value.basis.transposed(), p_value.origin);
	} else {
		return p_value;
	}
}

template <typename T>
Array flat_args(const T &p_value) {
	const T ordered = tagged_order(p_value);
	Array args;
	if constexpr (has_int_components<T>) {
		int32_t c[component_count<T>];
		memcpy(c, &ordered, sizeof(T));
		for (int32_t v : c) {
			args.push_back(int64_t(v));
		}
	} else {
		float c[component_count<T>];
		memcpy(c, &ordered, sizeof(T));
		for (float v : c) {
			args.push_back(double(v));
		}
	}
	return args;
}

// Nil, with the size report, when the count is wrong.
template <typename T>
Variant from_flat_args(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() != component_count<T>, Variant());
	T value;
	if constexpr (has_int_components<T>) {
		int32_t c[component_count<T>];
		for (int i = 0; i < component_count<T>; i++) {
			c[i] = int32_t(p_args[i]);
		}
		memcpy(static_cast<void *>(&value), c, sizeof(T));
	} else {
		float c[component_count<T>];
		for (int i = 0; i < component_count<T>; i++) {
			c[i] = float(p_args[i]);
		}
		memcpy(static_cast<void *>(&value), c, sizeof(T));
	}
	return tagged_order(value);
}

template <typename T>
Array packed_args(const Variant &p_variant) {
	const Vector<T> arr = p_variant;
	Array args;
	for (int i = 0; i < arr.size(); i++) {
		if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
			args.push_back(int64_t(arr[i]));
		} else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, String>) {
			args.push_back(arr[i]);
		} else {
			const Array flat = flat_args(arr[i]);
			for (int j = 0; j < flat.size(); j++) {
				args.push_back(flat[j]);
			}
		}
	}
	return args;
}

template <typename T>
Variant packed_from_args(const Array &p_args) {
	Vector<T> arr;
	if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, String>) {
		arr.resize(p_args.size());
		for (int i = 0; i < p_args.size(); i++) {
			arr.write[i] = T(p_args[i]);
		}
	} else {
		constexpr int n = component_count<T>;
		ERR_FAIL_COND_V(p_args.size() % n != 0, Variant());
		arr.resize(p_args.size() / n);
		for (int i = 0; i < arr.size(); i++) {
			float c[n];
			for (int j = 0; j < n; j++) {
				c[j] = float(p_args[i * n + j]);
			}
			memcpy(static_cast<void *>(&arr.write[i]), c, sizeof(T));
		}
	}
	return arr;
}

// The prefixed string forms of numbers, strings, names and node paths.
Variant string_to_native(const String &s) {
	if (s.begins_with("i:")) {
		return s.substr(2).to_int();
	}
	if (s.begins_with("f:")) {
		const String rest = s.substr(2);
		if (rest == "inf") {
			return std::numeric_limits<double>::infinity();
		}
		if (rest == "-inf") {
			return -std::numeric_limits<double>::infinity();
		}
		if (rest == "nan") {
			return std::numeric_limits<double>::quiet_NaN();
		}
		return rest.to_float();
	}
	if (s.begins_with("s:")) {
		return s.substr(2);
	}
	if (s.begins_with("sn:")) {
		return StringName(s.substr(3));
	}
	if (s.begins_with("np:")) {
		return NodePath(s.substr(3));
	}
	ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
}

Variant tagged(Variant::Type p_type, const Array &p_args) {
	Dictionary d;
	d["type"] = Variant::get_type_name(p_type);
	d["args"] = p_args;
	return d;
}

} // namespace

bool JSON::_encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerElementType &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return true;
	}
	if (p_type.script.get_type() != Variant::NIL) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = script_resource_path(p_type.script);
		ERR_FAIL_COND_V_MSG(!is_resource_script_path(path), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
		return true;
	}
	if (p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dict[p_key] = String(p_type.class_name);
		return true;
	}
	r_dict[p_key] = Variant::get_type_name(p_type.type);
	return true;
}

bool JSON::_decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerElementType &r_type, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		return true;
	}
	const String type_name = p_dict[p_key];
	const Variant::Type builtin = Variant::get_type_by_name(type_name);
	if (builtin != Variant::VARIANT_MAX && builtin != Variant::OBJECT) {
		r_type.type = builtin;
		return true;
	}
	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}
	if (type_name.begins_with("res://")) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		Variant script;
		if (load_script_resource(type_name, script) != OK) {
			return false;
		}
		const Script *s = Object::cast_to<Script>(script.get_validated_object());
		r_type.type = Variant::OBJECT;
		r_type.class_name = s ? s->get_instance_base_type() : StringName();
		r_type.script = script;
		return true;
	}
	ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;
		case Variant::INT:
			return "i:" + String(p_variant);
		case Variant::FLOAT:
			return "f:" + String(p_variant);
		case Variant::STRING:
			return "s:" + String(p_variant);
		case Variant::STRING_NAME:
			return "sn:" + String(p_variant);
		case Variant::NODE_PATH:
			return "np:" + String(p_variant);
		case Variant::VECTOR2:
			return tagged(type, flat_args(Vector2(p_variant)));
		case Variant::VECTOR2I:
			return tagged(type, flat_args(Vector2i(p_variant)));
		case Variant::RECT2:
			return tagged(type, flat_args(Rect2(p_variant)));
		case Variant::RECT2I:
			return tagged(type, flat_args(Rect2i(p_variant)));
		case Variant::VECTOR3:
			return tagged(type, flat_args(Vector3(p_variant)));
		case Variant::VECTOR3I:
			return tagged(type, flat_args(Vector3i(p_variant)));
		case Variant::TRANSFORM2D:
			return tagged(type, flat_args(Transform2D(p_variant)));
		case Variant::VECTOR4:
			return tagged(type, flat_args(Vector4(p_variant)));
		case Variant::VECTOR4I:
			return tagged(type, flat_args(Vector4i(p_variant)));
		case Variant::PLANE:
			return tagged(type, flat_args(Plane(p_variant)));
		case Variant::QUATERNION:
			return tagged(type, flat_args(Quaternion(p_variant)));
		case Variant::AABB:
			return tagged(type, flat_args(::AABB(p_variant)));
		case Variant::BASIS:
			return tagged(type, flat_args(Basis(p_variant)));
		case Variant::TRANSFORM3D:
			return tagged(type, flat_args(Transform3D(p_variant)));
		case Variant::PROJECTION:
			return tagged(type, flat_args(Projection(p_variant)));
		case Variant::COLOR:
			return tagged(type, flat_args(Color(p_variant)));
		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL: {
			Dictionary d;
			d["type"] = Variant::get_type_name(type);
			return d;
		}
		case Variant::OBJECT: {
			ERR_FAIL_COND_V(!p_full_objects, Variant());
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				return Variant();
			}
			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());
			List<PropertyInfo> props;
			obj->get_property_list(&props);
			Array out_props;
			for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
				const PropertyInfo &pi = E->get();
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				Variant value;
				if (pi.name == "script") {
					const Variant script = obj->get_script();
					if (script.get_validated_object()) {
						const String path = script_resource_path(script);
						ERR_FAIL_COND_V_MSG(!is_resource_script_path(path), Variant(), "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(pi.name);
				}
				out_props.push_back(String(pi.name));
				out_props.push_back(_from_native(value, true, p_depth + 1));
			}
			Dictionary d;
			d["type"] = obj->get_class();
			d["props"] = out_props;
			return d;
		}
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			Dictionary d;
			d["type"] = Variant::get_type_name(type);
			if (!_encode_container_type(d, "key_type", ContainerElementType(Variant::Type(dict.get_typed_key_builtin()), dict.get_typed_key_class_name(), dict.get_typed_key_script()), p_full_objects)) {
				return Variant();
			}
			if (!_encode_container_type(d, "value_type", ContainerElementType(Variant::Type(dict.get_typed_value_builtin()), dict.get_typed_value_class_name(), dict.get_typed_value_script()), p_full_objects)) {
				return Variant();
			}
			Array args;
			d["args"] = args;
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, d, "Variant is too deep. Bailing.");
			for (const KeyValuePair<Variant, Variant> &kv : dict) {
				args.push_back(_from_native(kv.key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(kv.value, p_full_objects, p_depth + 1));
			}
			return d;
		}
		case Variant::ARRAY: {
			const Array arr = p_variant;
			Array args;
			Variant result = args;
			if (arr.is_typed()) {
				Dictionary d;
				d["type"] = Variant::get_type_name(type);
				if (!_encode_container_type(d, "elem_type", arr.get_element_type(), p_full_objects)) {
					return Variant();
				}
				d["args"] = args;
				result = d;
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, result, "Variant is too deep. Bailing.");
			for (int i = 0; i < arr.size(); i++) {
				args.push_back(_from_native(arr[i], p_full_objects, p_depth + 1));
			}
			return result;
		}
		case Variant::PACKED_BYTE_ARRAY:
			return tagged(type, packed_args<uint8_t>(p_variant));
		case Variant::PACKED_INT32_ARRAY:
			return tagged(type, packed_args<int32_t>(p_variant));
		case Variant::PACKED_INT64_ARRAY:
			return tagged(type, packed_args<int64_t>(p_variant));
		case Variant::PACKED_FLOAT32_ARRAY:
			return tagged(type, packed_args<float>(p_variant));
		case Variant::PACKED_FLOAT64_ARRAY:
			return tagged(type, packed_args<double>(p_variant));
		case Variant::PACKED_STRING_ARRAY:
			return tagged(type, packed_args<String>(p_variant));
		case Variant::PACKED_VECTOR2_ARRAY:
			return tagged(type, packed_args<Vector2>(p_variant));
		case Variant::PACKED_VECTOR3_ARRAY:
			return tagged(type, packed_args<Vector3>(p_variant));
		case Variant::PACKED_COLOR_ARRAY:
			return tagged(type, packed_args<Color>(p_variant));
		case Variant::PACKED_VECTOR4_ARRAY:
			return tagged(type, packed_args<Vector4>(p_variant));
		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
	}
}

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;
		case Variant::STRING:
			return string_to_native(p_json);
		case Variant::ARRAY: {
			const Array arr = p_json;
			Array result;
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, result, "Variant is too deep. Bailing.");
			result.resize(arr.size());
			for (int i = 0; i < arr.size(); i++) {
				result[i] = _to_native(arr[i], p_allow_objects, p_depth + 1);
			}
			return result;
		}
		case Variant::DICTIONARY:
			break;
		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
	}

	const Dictionary dict = p_json;
	ERR_FAIL_COND_V(!dict.has("type"), Variant());
	const String type_name = dict["type"];
	const Variant::Type type = Variant::get_type_by_name(type_name);

#define LOAD_ARGS()                                     \
	ERR_FAIL_COND_V(!dict.has("args"), Variant());      \
	const Array args = dict["args"]

	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_name));
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_name));
		case Variant::VECTOR2: {
			LOAD_ARGS();
			return from_flat_args<Vector2>(args);
		}
		case Variant::VECTOR2I: {
			LOAD_ARGS();
			return from_flat_args<Vector2i>(args);
		}
		case Variant::RECT2: {
			LOAD_ARGS();
			return from_flat_args<Rect2>(args);
		}
		case Variant::RECT2I: {
			LOAD_ARGS();
			return from_flat_args<Rect2i>(args);
		}
		case Variant::VECTOR3: {
			LOAD_ARGS();
			return from_flat_args<Vector3>(args);
		}
		case Variant::VECTOR3I: {
			LOAD_ARGS();
			return from_flat_args<Vector3i>(args);
		}
		case Variant::TRANSFORM2D: {
			LOAD_ARGS();
			return from_flat_args<Transform2D>(args);
		}
		case Variant::VECTOR4: {
			LOAD_ARGS();
			return from_flat_args<Vector4>(args);
		}
		case Variant::VECTOR4I: {
			LOAD_ARGS();
			return from_flat_args<Vector4i>(args);
		}
		case Variant::PLANE: {
			LOAD_ARGS();
			return from_flat_args<Plane>(args);
		}
		case Variant::QUATERNION: {
			LOAD_ARGS();
			return from_flat_args<Quaternion>(args);
		}
		case Variant::AABB: {
			LOAD_ARGS();
			return from_flat_args<::AABB>(args);
		}
		case Variant::BASIS: {
			LOAD_ARGS();
			return from_flat_args<Basis>(args);
		}
		case Variant::TRANSFORM3D: {
			LOAD_ARGS();
			return from_flat_args<Transform3D>(args);
		}
		case Variant::PROJECTION: {
			LOAD_ARGS();
			return from_flat_args<Projection>(args);
		}
		case Variant::COLOR: {
			LOAD_ARGS();
			return from_flat_args<Color>(args);
		}
		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();
		case Variant::DICTIONARY: {
			LOAD_ARGS();
			ERR_FAIL_COND_V(args.size() % 2 != 0, Variant());
			ContainerElementType key_type;
			ContainerElementType value_type;
			if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects) || !_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
				return Variant();
			}
			Dictionary result;
			if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
				result.set_typed(key_type, value_type);
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, result, "Variant is too deep. Bailing.");
			for (int i = 0; i < args.size() / 2; i++) {
				const Variant value = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
				const Variant key = _to_native(args[i * 2], p_allow_objects, p_depth + 1);
				result[key] = value;
			}
			return result;
		}
		case Variant::ARRAY: {
			LOAD_ARGS();
			ContainerElementType elem_type;
			if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
				return Variant();
			}
			Array result;
			if (elem_type.type != Variant::NIL) {
				result.set_typed(elem_type);
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, result, "Variant is too deep. Bailing.");
			result.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				result[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
			}
			return result;
		}
		case Variant::PACKED_BYTE_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<uint8_t>(args);
		}
		case Variant::PACKED_INT32_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<int32_t>(args);
		}
		case Variant::PACKED_INT64_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<int64_t>(args);
		}
		case Variant::PACKED_FLOAT32_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<float>(args);
		}
		case Variant::PACKED_FLOAT64_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<double>(args);
		}
		case Variant::PACKED_STRING_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<String>(args);
		}
		case Variant::PACKED_VECTOR2_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<Vector2>(args);
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<Vector3>(args);
		}
		case Variant::PACKED_COLOR_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<Color>(args);
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			LOAD_ARGS();
			return packed_from_args<Vector4>(args);
		}
		case Variant::OBJECT:
		case Variant::VARIANT_MAX:
			break;
	}
#undef LOAD_ARGS

	// An object form: the type names its class.
	ERR_FAIL_COND_V_MSG(!ClassDB::class_exists(type_name), Variant(), vformat("Invalid type \"%s\".", type_name));
	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
	ERR_FAIL_COND_V(!dict.has("props"), Variant());
	const Array props = dict["props"];
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(type_name), Variant());
	Object *obj = ClassDB::instantiate(type_name);
	ERR_FAIL_NULL_V(obj, Variant());

	// A counted object dies with this value on failure; a plain one is
	// deleted, since the caller never receives it.
	Variant result(obj);
	const bool counted = obj->is_ref_counted();
	for (int i = 0; i < props.size() / 2; i++) {
		const StringName name = String(props[i * 2]);
		const Variant value = _to_native(props[i * 2 + 1], true, p_depth + 1);
		if (name == StringName("script") && value.get_type() != Variant::NIL) {
			Variant script;
			if (load_script_resource(value, script) != OK) {
				if (!counted) {
					memdelete(obj);
				}
				return Variant();
			}
			obj->set_script(script);
		} else {
			obj->set(name, value);
		}
	}
	return result;
}

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}

// --- Resource files -------------------------------------------------------------

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	if (!FileAccess::exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json;
	json.instantiate();
	const String text = FileAccess::get_file_as_string(p_path);
	const Error err = JSON::parse_text(text, json->data, json->err_str, json->err_line);
	if (err != OK) {
		const String message = "Error parsing JSON file at '" + p_path + "', on line " + itos(json->get_error_line()) + ": " + json->get_error_message();
		if (r_error) {
			*r_error = err;
		}
		ERR_PRINT(message);
		return Ref<Resource>();
	}
	json->err_line = 0;
	if (r_error) {
		*r_error = OK;
	}
	return json;
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "json" ? String("JSON") : String();
}

ResourceUID::ID ResourceFormatLoaderJSON::get_resource_uid(const String &p_path) const {
	(void)p_path;
	return ResourceUID::INVALID_ID;
}

Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	(void)p_flags;
	const Ref<JSON> json = p_resource;
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);

	String source = json->get_parsed_text();
	if (source.is_empty()) {
		source = JSON::stringify(json->get_data(), "\t", false, true);
	}
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot save json '%s'.", p_path));

	file->store_string(source);
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->get_class_name() == StringName("JSON");
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<JSON>(*p_resource)) {
		p_extensions->push_back("json");
	}
}
