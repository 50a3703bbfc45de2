// Byte-array helpers for tests: hexadecimal text to bytes and back, and text
// to bytes, so expected values can be written as the published vectors are.
#pragma once

#include "core/templates/vector.h"

#include <cstdint>
#include <string>

inline Vector<uint8_t> hex_bytes(const std::string &p_hex) {
	Vector<uint8_t> out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return out;
}

inline std::string hex_text(const uint8_t *p_bytes, size_t p_len) {
	static const char *DIGITS = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < p_len; i++) {
		out += DIGITS[p_bytes[i] >> 4];
		out += DIGITS[p_bytes[i] & 0xF];
	}
	return out;
}

inline std::string hex_text(const Vector<uint8_t> &p_bytes) {
	return hex_text(p_bytes.ptr(), size_t(p_bytes.size()));
}

inline Vector<uint8_t> text_bytes(const std::string &p_text) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_text.size()));
	for (size_t i = 0; i < p_text.size(); i++) {
		out.write[int64_t(i)] = uint8_t(p_text[i]);
	}
	return out;
}
