// The String and StringName method tables as registered at start-up.
#include "core/variant/variant_call.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef Callable::CallError CE;

// Every String method in registration order.
const std::vector<std::string> STRING_METHODS = {
	"casecmp_to", "nocasecmp_to", "naturalcasecmp_to", "naturalnocasecmp_to", "filecasecmp_to", "filenocasecmp_to",
	"length", "substr", "get_slice", "get_slicec", "get_slice_count", "find", "findn", "count", "countn", "rfind",
	"rfindn", "match", "matchn", "begins_with", "ends_with", "is_subsequence_of", "is_subsequence_ofn", "bigrams",
	"similarity", "format", "replace", "replacen", "replace_char", "replace_chars", "remove_char", "remove_chars",
	"repeat", "reverse", "insert", "erase", "capitalize", "to_camel_case", "to_pascal_case", "to_snake_case",
	"to_kebab_case", "split", "rsplit", "split_floats", "join", "to_upper", "to_lower", "left", "right", "strip_edges",
	"strip_escapes", "lstrip", "rstrip", "get_extension", "get_basename", "path_join", "unicode_at", "indent", "dedent",
	"hash", "md5_text", "sha1_text", "sha256_text", "md5_buffer", "sha1_buffer", "sha256_buffer", "is_empty",
	"contains", "containsn", "is_absolute_path", "is_relative_path", "simplify_path", "get_base_dir", "get_file",
	"xml_escape", "xml_unescape", "uri_encode", "uri_decode", "uri_file_decode", "c_escape", "c_unescape",
	"json_escape", "validate_node_name", "validate_filename", "is_valid_ascii_identifier",
	"is_valid_unicode_identifier", "is_valid_identifier", "is_valid_int", "is_valid_float", "is_valid_hex_number",
	"is_valid_html_color", "is_valid_ip_address", "is_valid_filename", "to_int", "to_float", "hex_to_int",
	"bin_to_int", "lpad", "rpad", "pad_decimals", "pad_zeros", "trim_prefix", "trim_suffix", "to_ascii_buffer",
	"to_utf8_buffer", "to_utf16_buffer", "to_utf32_buffer", "to_wchar_buffer", "to_multibyte_char_buffer",
	"hex_decode", "num_scientific", "num", "num_int64", "num_uint64", "chr", "humanize_size"
};

const std::vector<std::string> STATIC_METHODS = { "num_scientific", "num", "num_int64", "num_uint64", "chr", "humanize_size" };

bool listed(const std::vector<std::string> &p_list, const std::string &p_name) {
	return std::find(p_list.begin(), p_list.end(), p_name) != p_list.end();
}

std::vector<std::string> registered(Variant::Type p_type) {
	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	std::vector<std::string> out;
	for (const List<StringName>::Element *E = names.front(); E; E = E->next()) {
		out.push_back(String(E->get()).utf8().get_data());
	}
	return out;
}

Variant call(const Variant &p_base, const char *p_method, std::initializer_list<Variant> p_args, CE *r_error = nullptr) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant base = p_base;
	Variant ret;
	CE ce;
	base.call_named_method(p_method, ptrs.data(), int(ptrs.size()), ret, ce);
	if (r_error) {
		*r_error = ce;
	} else {
		EXPECT_EQ(ce.error, CE::CALL_OK) << p_method;
	}
	return ret;
}

Variant call_static(const char *p_method, std::initializer_list<Variant> p_args) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret;
	CE ce;
	Variant::call_static_named_method(Variant::STRING, p_method, ptrs.data(), int(ptrs.size()), ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK) << p_method;
	return ret;
}

} // namespace

TEST(StringMethods, RegistrationOrderAndFlags) {
	std::vector<std::string> want_string;
	std::vector<std::string> want_name;
	for (const std::string &name : STRING_METHODS) {
		want_string.push_back(name);
		if (name != "hash" && !listed(STATIC_METHODS, name)) {
			want_name.push_back(name);
		}
	}
	want_name.push_back("hash");
	EXPECT_EQ(registered(Variant::STRING), want_string);
	EXPECT_EQ(registered(Variant::STRING_NAME), want_name);

	for (const Variant::Type type : { Variant::STRING, Variant::STRING_NAME }) {
		for (const std::string &name : registered(type)) {
			const StringName method(name.c_str());
			const bool is_static = listed(STATIC_METHODS, name);
			EXPECT_TRUE(Variant::has_builtin_method_return_value(type, method)) << name;
			EXPECT_EQ(Variant::is_builtin_method_static(type, method), is_static) << name;
			EXPECT_EQ(Variant::is_builtin_method_const(type, method), !is_static) << name;
			EXPECT_FALSE(Variant::is_builtin_method_vararg(type, method)) << name;
		}
	}
}

TEST(StringMethods, SignaturesOfSelectedRows) {
	struct Case {
		const char *name;
		Variant::Type ret;
		std::vector<Variant::Type> args;
		std::vector<Variant> defaults;
	};
	const Case cases[] = {
		{ "casecmp_to", Variant::INT, { Variant::STRING }, {} },
		{ "substr", Variant::STRING, { Variant::INT, Variant::INT }, { -1 } },
		{ "get_slicec", Variant::STRING, { Variant::INT, Variant::INT }, {} },
		{ "count", Variant::INT, { Variant::STRING, Variant::INT, Variant::INT }, { 0, 0 } },
		{ "similarity", Variant::FLOAT, { Variant::STRING }, {} },
		{ "format", Variant::STRING, { Variant::NIL, Variant::STRING }, { "{_}" } },
		{ "split", Variant::PACKED_STRING_ARRAY, { Variant::STRING, Variant::BOOL, Variant::INT }, { "", true, 0 } },
		{ "split_floats", Variant::PACKED_FLOAT64_ARRAY, { Variant::STRING, Variant::BOOL }, { true } },
		{ "join", Variant::STRING, { Variant::PACKED_STRING_ARRAY }, {} },
		{ "strip_edges", Variant::STRING, { Variant::BOOL, Variant::BOOL }, { true, true } },
		{ "unicode_at", Variant::INT, { Variant::INT }, {} },
		{ "to_float", Variant::FLOAT, {}, {} },
		{ "lpad", Variant::STRING, { Variant::INT, Variant::STRING }, { " " } },
		{ "to_multibyte_char_buffer", Variant::PACKED_BYTE_ARRAY, { Variant::STRING }, { "" } },
		{ "num", Variant::STRING, { Variant::FLOAT, Variant::INT }, { -1 } },
		{ "num_int64", Variant::STRING, { Variant::INT, Variant::INT, Variant::BOOL }, { 10, false } },
		{ "chr", Variant::STRING, { Variant::INT }, {} },
	};
	for (const Case &c : cases) {
		const MethodInfo info = Variant::get_builtin_method_info(Variant::STRING, c.name);
		EXPECT_EQ(info.return_info.type, c.ret) << c.name;
		ASSERT_EQ(info.arguments.size(), int64_t(c.args.size())) << c.name;
		for (size_t i = 0; i < c.args.size(); i++) {
			EXPECT_EQ(info.arguments[i].type, c.args[i]) << c.name << " " << i;
		}
		ASSERT_EQ(info.default_args.size(), int64_t(c.defaults.size())) << c.name;
		for (size_t i = 0; i < c.defaults.size(); i++) {
			EXPECT_EQ(info.default_args[i], c.defaults[i]) << c.name << " " << i;
			EXPECT_EQ(info.default_args[i].get_type(), c.defaults[i].get_type()) << c.name << " " << i;
		}
		if (!listed(STATIC_METHODS, c.name)) {
			// The twin has the same signature, so the same hash.
			EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING_NAME, c.name), Variant::get_builtin_method_hash(Variant::STRING, c.name)) << c.name;
		}
	}
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"), 2920860731u);
	EXPECT_EQ(Variant::get_builtin_method_argument_name(Variant::STRING, "substr", 1), "len");
}

TEST(StringMethods, DefaultsFillOmittedArguments) {
	const Variant text = "abcabc";
	EXPECT_EQ(call(text, "find", { "b" }), Variant(1));
	EXPECT_EQ(call(text, "rfind", { "b" }), Variant(4));
	EXPECT_EQ(call(text, "count", { "bc" }), Variant(2));
	EXPECT_EQ(call(text, "substr", { 2 }), Variant("cabc"));
	EXPECT_EQ(call(text, "erase", { 0 }), Variant("bcabc"));
	EXPECT_EQ(call("x", "lpad", { 3 }), Variant("  x"));
	EXPECT_EQ(PackedStringArray(call("a,b", "split", { "," })).size(), 2);
	EXPECT_EQ(call("  a  ", "strip_edges", {}), Variant("a"));
}

TEST(StringMethods, StringNameRunsOnItsText) {
	const Variant empty = StringName();
	EXPECT_EQ(call(empty, "length", {}), Variant(0));
	EXPECT_EQ(call(empty, "is_empty", {}), Variant(true));
	const Variant upper = call(empty, "to_upper", {});
	EXPECT_EQ(upper.get_type(), Variant::STRING);
	EXPECT_EQ(upper, Variant(""));
	const Variant empty_hash = call(empty, "hash", {});
	EXPECT_EQ(empty_hash, Variant(int64_t(String().hash())));
	EXPECT_EQ(call(empty, "hash", {}), empty_hash);

	const Variant name = StringName("node_path");
	const Variant pascal = call(name, "to_pascal_case", {});
	EXPECT_EQ(pascal.get_type(), Variant::STRING);
	EXPECT_EQ(pascal, Variant("NodePath"));
	EXPECT_EQ(call(name, "hash", {}), Variant(int64_t(StringName("node_path").hash())));
	EXPECT_EQ(call(name, "is_valid_html_color", {}), Variant(false));
	EXPECT_EQ(call(StringName("#ff0000"), "is_valid_html_color", {}), Variant(true));
}

TEST(StringMethods, DigestsOnStringAndStringName) {
	const char *abc_md5 = "900150983cd24fb0d6963f7d28e17f72";
	const char *abc_sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
	const char *abc_sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
	for (const Variant &base : { Variant("abc"), Variant(StringName("abc")) }) {
		SCOPED_TRACE(Variant::get_type_name(base.get_type()).utf8().get_data());
		EXPECT_EQ(call(base, "md5_text", {}), Variant(abc_md5));
		EXPECT_EQ(call(base, "sha1_text", {}), Variant(abc_sha1));
		EXPECT_EQ(call(base, "sha256_text", {}), Variant(abc_sha256));
		const struct {
			const char *method, *hex;
		} buffers[] = { { "md5_buffer", abc_md5 }, { "sha1_buffer", abc_sha1 }, { "sha256_buffer", abc_sha256 } };
		for (const auto &b : buffers) {
			const Variant bytes = call(base, b.method, {});
			ASSERT_EQ(bytes.get_type(), Variant::PACKED_BYTE_ARRAY) << b.method;
			const PackedByteArray array = bytes;
			EXPECT_EQ(String::hex_encode_buffer(array.ptr(), int(array.size())), String(b.hex)) << b.method;
			EXPECT_EQ(Variant::get_builtin_method_return_type(base.get_type(), b.method), Variant::PACKED_BYTE_ARRAY);
		}
		EXPECT_EQ(Variant::get_builtin_method_return_type(base.get_type(), "sha1_text"), Variant::STRING);
	}
	// The empty name digests no bytes, as the empty String does.
	EXPECT_EQ(call(StringName(), "md5_text", {}), Variant("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(StringMethods, StaticMethods) {
	EXPECT_EQ(call_static("chr", { 65 }), Variant("A"));
	{
		ErrorCapture errors;
		const String replaced = call_static("chr", { 0 });
		EXPECT_TRUE(errors.contains("Unexpected NUL character"));
		ASSERT_EQ(replaced.length(), 1);
		EXPECT_EQ(replaced[0], char32_t(0xFFFD));
	}
	EXPECT_EQ(call_static("num_uint64", { -1 }), Variant("18446744073709551615"));
	EXPECT_EQ(call_static("num_int64", { -1 }), Variant("-1"));
	EXPECT_EQ(call_static("num_int64", { 255, 16, true }), Variant("FF"));
	EXPECT_EQ(call_static("num", { 1.5 }), Variant(String::num(1.5)));
	EXPECT_EQ(call_static("num_scientific", { 1.5 }), Variant(String::num_scientific(1.5)));
}

TEST(StringMethods, UnsignedResultsAreNeverNegative) {
	// A text whose 32-bit hash has the top bit set.
	String text;
	for (int i = 0; i < 1000; i++) {
		text = itos(i * 7919) + String(" and some text");
		if (text.hash() & 0x80000000u) {
			break;
		}
	}
	ASSERT_TRUE(text.hash() & 0x80000000u);
	EXPECT_EQ(int64_t(call(text, "hash", {})), int64_t(text.hash()));
	// The validated and pointer forms widen with zeros as well.
	Variant base = text;
	Variant validated = int64_t(-1);
	Variant::get_validated_builtin_method(Variant::STRING, "hash")(&base, nullptr, 0, &validated);
	EXPECT_EQ(int64_t(validated), int64_t(text.hash()));
	int64_t pointer = -1;
	Variant::get_ptr_builtin_method(Variant::STRING, "hash")(&text, nullptr, &pointer, 0);
	EXPECT_EQ(pointer, int64_t(text.hash()));
	EXPECT_GT(int64_t(call(StringName(text), "hash", {})), 0);
	String top;
	top += char32_t(0x10FFFF);
	EXPECT_EQ(int64_t(call(top, "unicode_at", { 0 })), 0x10FFFF);
}

TEST(StringMethods, IdentifierTestsAgree) {
	for (const char *text : { "abc", "_a1", "1abc", "h\xC3\xA9llo", "", "a b" }) {
		String s;
		s.append_utf8(text);
		EXPECT_EQ(call(s, "is_valid_identifier", {}), call(s, "is_valid_ascii_identifier", {})) << text;
	}
}

TEST(StringMethods, FormatTakesAnyValueAtTheRecord) {
	Array values;
	values.push_back("x");
	EXPECT_EQ(call("a{0}", "format", { values }), Variant("ax"));
	ErrorCapture errors;
	CE ce;
	call("a{0}", "format", { 5 }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_TRUE(errors.contains("Invalid type: use Array, Dictionary or Object."));
}

TEST(StringMethods, ValidatedAndPointerCallsOfConvertedMethods) {
	Variant name = StringName("abc");
	const Variant what = "b";
	const Variant from = 0;
	const Variant *args[] = { &what, &from };
	Variant ret = 0;
	Variant::get_validated_builtin_method(Variant::STRING_NAME, "find")(&name, args, 2, &ret);
	EXPECT_EQ(ret, Variant(1));

	StringName native("abc");
	String upper;
	Variant::get_ptr_builtin_method(Variant::STRING_NAME, "to_upper")(&native, nullptr, &upper, 0);
	EXPECT_EQ(upper, "ABC");
	EXPECT_EQ(native, StringName("abc"));
}
