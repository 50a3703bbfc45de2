// Built-in methods of String and StringName. Every StringName method except
// hash runs the String operation of the same name on a String copy of the
// name's text, so its text results are Strings. No method changes its
// receiver; the static ones build text from numbers and code points.
//
// Registration order is part of the contract (listings enumerate it): each
// String method is followed by its StringName twin, then the static String
// methods, then StringName's own hash.

#include "core/math/color.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_bind.h"

namespace {

bool func_String_is_valid_html_color(const String *p_self) {
	return Color::html_is_valid(*p_self);
}

bool func_StringName_is_valid_html_color(const StringName *p_self) {
	return Color::html_is_valid(String(*p_self));
}

// One code point, the low 32 bits of p_code, through the validating append:
// NUL, surrogates and values above U+10FFFF are reported and stored as
// U+FFFD.
String func_String_chr(int64_t p_code) {
	String text;
	text += char32_t(uint32_t(p_code));
	return text;
}

String func_String_num_scientific(double p_number) {
	return String::num_scientific(p_number);
}

String func_String_num(double p_number, int32_t p_decimals) {
	return String::num(p_number, p_decimals);
}

} // namespace

// String operations whose name is overloaded (text or C-string arguments);
// the bound one takes Strings.
#define TEXT_OP(m_ret, m_name, m_args) static_cast<m_ret(String::*) m_args const>(&String::m_name)

// A String method and its StringName twin, with the same names and defaults.
#define BIND_TEXT(m_name, m_member, m_names, m_defaults)                  \
	{                                                                     \
		const Vector<String> names = m_names;                             \
		const Vector<Variant> defaults = m_defaults;                      \
		bind_method<m_member>(m_name, names, defaults);                   \
		bind_converted<m_member, StringName>(m_name, names, defaults);    \
	}

void register_string_methods() {
	create_builtin_method_tables();

	BIND_TEXT("casecmp_to", &String::casecmp_to, sarray("to"), varray());
	BIND_TEXT("nocasecmp_to", &String::nocasecmp_to, sarray("to"), varray());
	BIND_TEXT("naturalcasecmp_to", &String::naturalcasecmp_to, sarray("to"), varray());
	BIND_TEXT("naturalnocasecmp_to", &String::naturalnocasecmp_to, sarray("to"), varray());
	BIND_TEXT("filecasecmp_to", &String::filecasecmp_to, sarray("to"), varray());
	BIND_TEXT("filenocasecmp_to", &String::filenocasecmp_to, sarray("to"), varray());
	BIND_TEXT("length", &String::length, sarray(), varray());
	BIND_TEXT("substr", &String::substr, sarray("from", "len"), varray(-1));
	BIND_TEXT("get_slice", TEXT_OP(String, get_slice, (const String &, int)), sarray("delimiter", "slice"), varray());
	BIND_TEXT("get_slicec", &String::get_slicec, sarray("delimiter", "slice"), varray());
	BIND_TEXT("get_slice_count", TEXT_OP(int, get_slice_count, (const String &)), sarray("delimiter"), varray());
	BIND_TEXT("find", TEXT_OP(int, find, (const String &, int)), sarray("what", "from"), varray(0));
	BIND_TEXT("findn", TEXT_OP(int, findn, (const String &, int)), sarray("what", "from"), varray(0));
	BIND_TEXT("count", TEXT_OP(int, count, (const String &, int, int)), sarray("what", "from", "to"), varray(0, 0));
	BIND_TEXT("countn", TEXT_OP(int, countn, (const String &, int, int)), sarray("what", "from", "to"), varray(0, 0));
	BIND_TEXT("rfind", TEXT_OP(int, rfind, (const String &, int)), sarray("what", "from"), varray(-1));
	BIND_TEXT("rfindn", TEXT_OP(int, rfindn, (const String &, int)), sarray("what", "from"), varray(-1));
	BIND_TEXT("match", &String::match, sarray("expr"), varray());
	BIND_TEXT("matchn", &String::matchn, sarray("expr"), varray());
	BIND_TEXT("begins_with", TEXT_OP(bool, begins_with, (const String &)), sarray("text"), varray());
	BIND_TEXT("ends_with", TEXT_OP(bool, ends_with, (const String &)), sarray("text"), varray());
	BIND_TEXT("is_subsequence_of", &String::is_subsequence_of, sarray("text"), varray());
	BIND_TEXT("is_subsequence_ofn", &String::is_subsequence_ofn, sarray("text"), varray());
	BIND_TEXT("bigrams", &String::bigrams, sarray(), varray());
	BIND_TEXT("similarity", &String::similarity, sarray("text"), varray());
	BIND_TEXT("format", &String::format, sarray("values", "placeholder"), varray("{_}"));
	BIND_TEXT("replace", TEXT_OP(String, replace, (const String &, const String &)), sarray("what", "forwhat"), varray());
	BIND_TEXT("replacen", TEXT_OP(String, replacen, (const String &, const String &)), sarray("what", "forwhat"), varray());
	BIND_TEXT("replace_char", &String::replace_char, sarray("key", "with"), varray());
	BIND_TEXT("replace_chars", TEXT_OP(String, replace_chars, (const String &, char32_t)), sarray("keys", "with"), varray());
	BIND_TEXT("remove_char", &String::remove_char, sarray("what"), varray());
	BIND_TEXT("remove_chars", TEXT_OP(String, remove_chars, (const String &)), sarray("chars"), varray());
	BIND_TEXT("repeat", &String::repeat, sarray("count"), varray());
	BIND_TEXT("reverse", &String::reverse, sarray(), varray());
	BIND_TEXT("insert", &String::insert, sarray("position", "what"), varray());
	BIND_TEXT("erase", &String::erase, sarray("position", "chars"), varray(1));
	BIND_TEXT("capitalize", &String::capitalize, sarray(), varray());
	BIND_TEXT("to_camel_case", &String::to_camel_case, sarray(), varray());
	BIND_TEXT("to_pascal_case", &String::to_pascal_case, sarray(), varray());
	BIND_TEXT("to_snake_case", &String::to_snake_case, sarray(), varray());
	BIND_TEXT("to_kebab_case", &String::to_kebab_case, sarray(), varray());
	BIND_TEXT("split", TEXT_OP(Vector<String>, split, (const String &, bool, int)), sarray("delimiter", "allow_empty", "maxsplit"), varray("", true, 0));
	BIND_TEXT("rsplit", TEXT_OP(Vector<String>, rsplit, (const String &, bool, int)), sarray("delimiter", "allow_empty", "maxsplit"), varray("", true, 0));
	BIND_TEXT("split_floats", &String::split_floats, sarray("delimiter", "allow_empty"), varray(true));
	BIND_TEXT("join", &String::join, sarray("parts"), varray());
	BIND_TEXT("to_upper", &String::to_upper, sarray(), varray());
	BIND_TEXT("to_lower", &String::to_lower, sarray(), varray());
	BIND_TEXT("left", &String::left, sarray("length"), varray());
	BIND_TEXT("right", &String::right, sarray("length"), varray());
	BIND_TEXT("strip_edges", &String::strip_edges, sarray("left", "right"), varray(true, true));
	BIND_TEXT("strip_escapes", &String::strip_escapes, sarray(), varray());
	BIND_TEXT("lstrip", &String::lstrip, sarray("chars"), varray());
	BIND_TEXT("rstrip", &String::rstrip, sarray("chars"), varray());
	BIND_TEXT("get_extension", &String::get_extension, sarray(), varray());
	BIND_TEXT("get_basename", &String::get_basename, sarray(), varray());
	BIND_TEXT("path_join", &String::path_join, sarray("path"), varray());
	BIND_TEXT("unicode_at", &String::unicode_at, sarray("at"), varray());
	BIND_TEXT("indent", &String::indent, sarray("prefix"), varray());
	BIND_TEXT("dedent", &String::dedent, sarray(), varray());
	bind_method<static_cast<uint32_t (String::*)() const>(&String::hash)>("hash", sarray(), varray());
	BIND_TEXT("md5_text", &String::md5_text, sarray(), varray());
	BIND_TEXT("sha1_text", &String::sha1_text, sarray(), varray());
	BIND_TEXT("sha256_text", &String::sha256_text, sarray(), varray());
	BIND_TEXT("md5_buffer", &String::md5_buffer, sarray(), varray());
	BIND_TEXT("sha1_buffer", &String::sha1_buffer, sarray(), varray());
	BIND_TEXT("sha256_buffer", &String::sha256_buffer, sarray(), varray());
	BIND_TEXT("is_empty", &String::is_empty, sarray(), varray());
	BIND_TEXT("contains", &String::contains, sarray("what"), varray());
	BIND_TEXT("containsn", &String::containsn, sarray("what"), varray());
	BIND_TEXT("is_absolute_path", &String::is_absolute_path, sarray(), varray());
	BIND_TEXT("is_relative_path", &String::is_relative_path, sarray(), varray());
	BIND_TEXT("simplify_path", &String::simplify_path, sarray(), varray());
	BIND_TEXT("get_base_dir", &String::get_base_dir, sarray(), varray());
	BIND_TEXT("get_file", &String::get_file, sarray(), varray());
	BIND_TEXT("xml_escape", &String::xml_escape, sarray("escape_quotes"), varray(false));
	BIND_TEXT("xml_unescape", &String::xml_unescape, sarray(), varray());
	BIND_TEXT("uri_encode", &String::uri_encode, sarray(), varray());
	BIND_TEXT("uri_decode", &String::uri_decode, sarray(), varray());
	BIND_TEXT("uri_file_decode", &String::uri_file_decode, sarray(), varray());
	BIND_TEXT("c_escape", &String::c_escape, sarray(), varray());
	BIND_TEXT("c_unescape", &String::c_unescape, sarray(), varray());
	BIND_TEXT("json_escape", &String::json_escape, sarray(), varray());
	BIND_TEXT("validate_node_name", &String::validate_node_name, sarray(), varray());
	BIND_TEXT("validate_filename", &String::validate_filename, sarray(), varray());
	BIND_TEXT("is_valid_ascii_identifier", &String::is_valid_ascii_identifier, sarray(), varray());
	BIND_TEXT("is_valid_unicode_identifier", &String::is_valid_unicode_identifier, sarray(), varray());
	// Deliberately the ASCII test: the two methods always agree.
	BIND_TEXT("is_valid_identifier", &String::is_valid_ascii_identifier, sarray(), varray());
	BIND_TEXT("is_valid_int", &String::is_valid_int, sarray(), varray());
	BIND_TEXT("is_valid_float", &String::is_valid_float, sarray(), varray());
	BIND_TEXT("is_valid_hex_number", &String::is_valid_hex_number, sarray("with_prefix"), varray(false));
	bind_function<&func_String_is_valid_html_color>("is_valid_html_color", true, sarray(), varray());
	bind_function<&func_StringName_is_valid_html_color>("is_valid_html_color", true, sarray(), varray());
	BIND_TEXT("is_valid_ip_address", &String::is_valid_ip_address, sarray(), varray());
	BIND_TEXT("is_valid_filename", &String::is_valid_filename, sarray(), varray());
	BIND_TEXT("to_int", static_cast<int64_t (String::*)() const>(&String::to_int), sarray(), varray());
	BIND_TEXT("to_float", static_cast<double (String::*)() const>(&String::to_float), sarray(), varray());
	BIND_TEXT("hex_to_int", &String::hex_to_int, sarray(), varray());
	BIND_TEXT("bin_to_int", &String::bin_to_int, sarray(), varray());
	BIND_TEXT("lpad", &String::lpad, sarray("min_length", "character"), varray(" "));
	BIND_TEXT("rpad", &String::rpad, sarray("min_length", "character"), varray(" "));
	BIND_TEXT("pad_decimals", &String::pad_decimals, sarray("digits"), varray());
	BIND_TEXT("pad_zeros", &String::pad_zeros, sarray("digits"), varray());
	BIND_TEXT("trim_prefix", TEXT_OP(String, trim_prefix, (const String &)), sarray("prefix"), varray());
	BIND_TEXT("trim_suffix", TEXT_OP(String, trim_suffix, (const String &)), sarray("suffix"), varray());
	BIND_TEXT("to_ascii_buffer", &String::to_ascii_buffer, sarray(), varray());
	BIND_TEXT("to_utf8_buffer", &String::to_utf8_buffer, sarray(), varray());
	BIND_TEXT("to_utf16_buffer", &String::to_utf16_buffer, sarray(), varray());
	BIND_TEXT("to_utf32_buffer", &String::to_utf32_buffer, sarray(), varray());
	BIND_TEXT("to_wchar_buffer", &String::to_wchar_buffer, sarray(), varray());
	BIND_TEXT("to_multibyte_char_buffer", &String::to_multibyte_char_buffer, sarray("encoding"), varray(String()));
	BIND_TEXT("hex_decode", &String::hex_decode, sarray(), varray());

	bind_static<&func_String_num_scientific>(Variant::STRING, "num_scientific", sarray("number"), varray());
	bind_static<&func_String_num>(Variant::STRING, "num", sarray("number", "decimals"), varray(-1));
	bind_static<&String::num_int64>(Variant::STRING, "num_int64", sarray("number", "base", "capitalize_hex"), varray(10, false));
	bind_static<&String::num_uint64>(Variant::STRING, "num_uint64", sarray("number", "base", "capitalize_hex"), varray(10, false));
	bind_static<&func_String_chr>(Variant::STRING, "chr", sarray("code"), varray());
	bind_static<&String::humanize_size>(Variant::STRING, "humanize_size", sarray("size"), varray());

	bind_method<&StringName::hash>("hash", sarray(), varray());
}
