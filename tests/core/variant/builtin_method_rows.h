// Test helpers for the built-in method tables: a registered method rendered
// as one signature line, "name(arg: Type, arg: Type = default) -> Type", and a
// check of a whole type's table (names in registration order, signatures,
// flags) against the list the table is meant to hold.
#pragma once

#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace builtin_rows {

inline std::string std_string(const String &p_text) {
	return p_text.utf8().get_data();
}

inline std::string type_text(Variant::Type p_type) {
	return p_type == Variant::NIL ? "Variant" : std_string(Variant::get_type_name(p_type));
}

inline std::string real_text(double p_value) {
	char buf[64];
	snprintf(buf, sizeof(buf), "%g", p_value);
	return buf;
}

inline std::string default_text(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::NIL:
			return "null";
		case Variant::BOOL:
			return bool(p_value) ? "true" : "false";
		case Variant::INT:
			return std::to_string(int64_t(p_value));
		case Variant::FLOAT:
			return real_text(double(p_value));
		case Variant::STRING:
			return "\"" + std_string(String(p_value)) + "\"";
		case Variant::VECTOR2: {
			const Vector2 v = p_value;
			return "Vector2(" + real_text(v.x) + ", " + real_text(v.y) + ")";
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_value;
			return "Vector3(" + real_text(v.x) + ", " + real_text(v.y) + ", " + real_text(v.z) + ")";
		}
		default:
			return "<" + type_text(p_value.get_type()) + ">";
	}
}

// The registered signature of one method; defaults belong to the last
// arguments.
inline std::string signature(Variant::Type p_type, const StringName &p_method) {
	const int argc = Variant::get_builtin_method_argument_count(p_type, p_method);
	const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(p_type, p_method);
	const int first_default = argc - int(defaults.size());
	std::string out = std_string(p_method) + "(";
	for (int i = 0; i < argc; i++) {
		if (i > 0) {
			out += ", ";
		}
		out += std_string(Variant::get_builtin_method_argument_name(p_type, p_method, i)) + ": " + type_text(Variant::get_builtin_method_argument_type(p_type, p_method, i));
		if (i >= first_default) {
			out += " = " + default_text(defaults[i - first_default]);
		}
	}
	out += ")";
	if (Variant::has_builtin_method_return_value(p_type, p_method)) {
		out += " -> " + type_text(Variant::get_builtin_method_return_type(p_type, p_method));
	}
	return out;
}

inline std::string name_of(const std::string &p_signature) {
	return p_signature.substr(0, p_signature.find('('));
}

inline std::vector<std::string> registered_names(Variant::Type p_type) {
	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	std::vector<std::string> out;
	for (const List<StringName>::Element *e = names.front(); e; e = e->next()) {
		out.push_back(std_string(e->get()));
	}
	return out;
}

struct TypeTable {
	Variant::Type type;
	std::vector<std::string> signatures;
	std::set<std::string> static_methods;
	std::set<std::string> vararg_methods;
	std::set<std::string> not_const_methods;
};

// Names in order, each signature, and the three flags; static methods are
// never const, and methods outside the not-const and static sets are const.
inline void expect_table(const TypeTable &p_table) {
	SCOPED_TRACE(type_text(p_table.type));
	std::vector<std::string> expected_names;
	for (const std::string &s : p_table.signatures) {
		expected_names.push_back(name_of(s));
	}
	EXPECT_EQ(registered_names(p_table.type), expected_names);
	EXPECT_EQ(Variant::get_builtin_method_count(p_table.type), int(p_table.signatures.size()));
	for (const std::string &s : p_table.signatures) {
		const StringName name(name_of(s).c_str());
		SCOPED_TRACE(s);
		EXPECT_EQ(signature(p_table.type, name), s);
		const bool is_static = p_table.static_methods.count(name_of(s)) > 0;
		EXPECT_EQ(Variant::is_builtin_method_static(p_table.type, name), is_static);
		EXPECT_EQ(Variant::is_builtin_method_vararg(p_table.type, name), p_table.vararg_methods.count(name_of(s)) > 0);
		EXPECT_EQ(Variant::is_builtin_method_const(p_table.type, name), !is_static && p_table.not_const_methods.count(name_of(s)) == 0);
	}
}

} // namespace builtin_rows
