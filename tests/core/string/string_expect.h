// Test helpers for String: conversions of results to std types, so that
// tables of cases compare in one EXPECT and failures print readable text.
#pragma once

#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <string>
#include <vector>

namespace string_expect {

// UTF-8 text of a String.
inline std::string u8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// A String from UTF-8 text.
inline String s8(const char *p_utf8) {
	String s;
	s.append_utf8(p_utf8);
	return s;
}

inline std::vector<std::string> u8(const Vector<String> &p_list) {
	std::vector<std::string> out;
	for (int64_t i = 0; i < p_list.size(); i++) {
		out.push_back(u8(p_list[i]));
	}
	return out;
}

template <typename T>
std::vector<T> to_std(const Vector<T> &p_list) {
	std::vector<T> out;
	for (int64_t i = 0; i < p_list.size(); i++) {
		out.push_back(p_list[i]);
	}
	return out;
}

inline Vector<String> strings(std::initializer_list<const char *> p_list) {
	Vector<String> out;
	for (const char *s : p_list) {
		out.push_back(String(s));
	}
	return out;
}

} // namespace string_expect
