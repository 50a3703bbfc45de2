#include "core/string/string_builder.h"

#include <cstring>

namespace {
// The longest text a String holds.
constexpr int64_t MAX_TEXT_LENGTH = INT32_MAX - 1;
} // namespace

bool StringBuilder::_fits(int64_t p_length) const {
	return int64_t(total_length) + p_length <= MAX_TEXT_LENGTH;
}

void StringBuilder::append(const String &p_string) {
	const int len = p_string.length();
	if (len == 0) {
		return;
	}
	ERR_FAIL_COND_MSG(!_fits(len), "Text too long for a String.");
	strings.push_back(p_string);
	piece_order.push_back(-1);
	total_length += uint32_t(len);
}

void StringBuilder::append(const char *p_cstring) {
	ERR_FAIL_NULL(p_cstring);
	const size_t len = strlen(p_cstring);
	ERR_FAIL_COND_MSG(len > size_t(MAX_TEXT_LENGTH) || !_fits(int64_t(len)), "Text too long for a String.");
	c_strings.push_back(p_cstring);
	piece_order.push_back(int32_t(len));
	total_length += uint32_t(len);
}

String StringBuilder::as_string() const {
	if (total_length == 0) {
		return String();
	}
	String result;
	ERR_FAIL_COND_V(result.resize(int64_t(total_length) + 1) != OK, String());
	char32_t *w = result.ptrw();
	uint32_t string_idx = 0;
	uint32_t c_string_idx = 0;
	for (uint32_t i = 0; i < piece_order.size(); i++) {
		const int32_t piece = piece_order[i];
		if (piece == -1) {
			const String &s = strings[string_idx++];
			const int len = s.length();
			memcpy(w, s.ptr(), size_t(len) * sizeof(char32_t));
			w += len;
		} else {
			const uint8_t *c = reinterpret_cast<const uint8_t *>(c_strings[c_string_idx++]);
			for (int32_t k = 0; k < piece; k++) {
				*w++ = char32_t(c[k]);
			}
		}
	}
	*w = 0;
	return result;
}

// --- StringAccumulator ----------------------------------------------------------

void StringAccumulator::_reserve(int64_t p_size) {
	if (p_size <= INLINE_SIZE) {
		return;
	}
	if (_heap.size() < p_size) {
		const bool was_inline = !_on_heap();
		ERR_FAIL_COND(_heap.resize(int64_t(next_power_of_2_64(uint64_t(p_size)))) != OK);
		if (was_inline) {
			memcpy(_heap.ptrw(), _inline, size_t(_length) * sizeof(char32_t));
		}
	}
}

void StringAccumulator::append(char32_t p_char) {
	ERR_FAIL_COND_MSG(_length >= MAX_TEXT_LENGTH, "Text too long for a String.");
	_reserve(int64_t(_length) + 2);
	if (_on_heap()) {
		if (_heap.size() < int64_t(_length) + 2) {
			// Growing the heap buffer failed (reported); drop the code point.
			return;
		}
		_heap.ptrw()[_length] = p_char;
	} else if (_length + 2 <= INLINE_SIZE) {
		_inline[_length] = p_char;
	} else {
		return;
	}
	_length++;
}

String StringAccumulator::as_string() {
	if (_on_heap()) {
		_heap.ptrw()[_length] = 0;
		if (_heap.resize(int64_t(_length) + 1) != OK) {
			return String();
		}
		return _heap;
	}
	_inline[_length] = 0;
	String result;
	result.append_utf32(Span<char32_t>(_inline, uint64_t(_length)));
	return result;
}

int64_t StringAccumulator::as_int() {
	if (_on_heap()) {
		_heap.ptrw()[_length] = 0;
		return String::to_int(_heap.ptr(), -1, false);
	}
	_inline[_length] = 0;
	return String::to_int(_inline, -1, false);
}
