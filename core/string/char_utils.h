// Small character classes shared by the number parsers, the encoders and the
// code highlighter. All take a code point and are pure and constexpr.
#pragma once

#include "core/typedefs.h"

constexpr bool is_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

constexpr bool is_hex_digit(char32_t c) {
	return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 0-15 for a hexadecimal digit of either case, -1 for anything else.
constexpr int hex_digit_value(char32_t c) {
	if (is_digit(c)) {
		return int(c - '0');
	}
	if (c >= 'a' && c <= 'f') {
		return int(c - 'a' + 10);
	}
	if (c >= 'A' && c <= 'F') {
		return int(c - 'A' + 10);
	}
	return -1;
}

constexpr bool is_binary_digit(char32_t c) {
	return c == '0' || c == '1';
}

// ASCII punctuation (the underscore excepted), tab and space.
constexpr bool is_symbol(char32_t c) {
	return c != '_' && ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E) || c == '\t' || c == ' ');
}
