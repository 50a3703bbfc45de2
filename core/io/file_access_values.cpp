// FileAccess value reads and writes, all built on get_buffer/store_buffer:
// integers in the handle's byte order, halves, reals, lines, words, CSV
// records, pascal strings, whole-file text and encoded values.
#include "core/error_reporting/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/templates/local_vector.h"

#include <bit>

namespace {

template <typename T>
T swap_bytes(T p_value) {
	if constexpr (sizeof(T) == 2) {
		return T(__builtin_bswap16(p_value));
	} else if constexpr (sizeof(T) == 4) {
		return T(__builtin_bswap32(p_value));
	} else {
		return T(__builtin_bswap64(p_value));
	}
}

template <typename T>
T read_int(const FileAccess *p_f, bool p_big_endian) {
	uint8_t bytes[sizeof(T)] = {};
	p_f->get_buffer(bytes, sizeof(T));
	T value;
	memcpy(&value, bytes, sizeof(T));
	return p_big_endian ? swap_bytes(value) : value;
}

template <typename T>
bool write_int(FileAccess *p_f, T p_value, bool p_big_endian) {
	if (p_big_endian) {
		p_value = swap_bytes(p_value);
	}
	uint8_t bytes[sizeof(T)];
	memcpy(bytes, &p_value, sizeof(T));
	return p_f->store_buffer(bytes, sizeof(T));
}

float half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1F;
	const uint32_t mantissa = p_half & 0x3FF;
	if (exponent == 31) {
		return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
	}
	if (exponent == 0) {
		// Zero or subnormal: mantissa * 2^-24, exact in a single.
		const float magnitude = float(mantissa) * 5.9604644775390625e-8f;
		return sign ? -magnitude : magnitude;
	}
	return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

uint16_t float_to_half(float p_value) {
	const uint32_t bits = std::bit_cast<uint32_t>(p_value);
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent == 255 && mantissa != 0) {
		return uint16_t(sign | 0x7C00 | 0x03FF);
	}
	if (exponent >= 143) {
		return uint16_t(sign | 0x7C00);
	}
	if (exponent <= 112) {
		// Below the normal half range: written as positive zero.
		return 0;
	}
	return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

// Bytes of a line: 256 in place, then a heap buffer doubling from 512.
class LineBuffer {
	uint8_t local[256];
	LocalVector<uint8_t> heap;
	uint8_t *data = local;
	int64_t capacity = 256;
	int64_t written = 0;

	bool grow() {
		int64_t size = 1;
		while (size <= written) {
			size <<= 1;
		}
		heap.resize(uint32_t(size));
		if (data == local) {
			memcpy(heap.ptr(), local, size_t(written));
		}
		data = heap.ptr();
		capacity = size;
		ERR_FAIL_COND_V(written >= capacity, false);
		return true;
	}

public:
	void push_back(uint8_t p_byte) {
		if (written >= capacity) {
			ERR_FAIL_COND(!grow());
		}
		data[written++] = p_byte;
	}
	String decode() const {
		String s;
		s.append_utf8((const char *)data, int(written));
		return s;
	}
};

} // namespace

// --- Fixed-width values -------------------------------------------------------

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, sizeof(uint8_t));
	return data;
}

uint16_t FileAccess::get_16() const {
	return read_int<uint16_t>(this, big_endian);
}

uint32_t FileAccess::get_32() const {
	return read_int<uint32_t>(this, big_endian);
}

uint64_t FileAccess::get_64() const {
	return read_int<uint64_t>(this, big_endian);
}

float FileAccess::get_half() const {
	return half_to_float(get_16());
}

float FileAccess::get_float() const {
	return std::bit_cast<float>(get_32());
}

double FileAccess::get_double() const {
	return std::bit_cast<double>(get_64());
}

real_t FileAccess::get_real() const {
	if (reals_are_double) {
		return real_t(get_double());
	}
	return get_float();
}

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, sizeof(uint8_t));
}

bool FileAccess::store_16(uint16_t p_dest) {
	return write_int(this, p_dest, big_endian);
}

bool FileAccess::store_32(uint32_t p_dest) {
	return write_int(this, p_dest, big_endian);
}

bool FileAccess::store_64(uint64_t p_dest) {
	return write_int(this, p_dest, big_endian);
}

bool FileAccess::store_half(float p_dest) {
	return store_16(float_to_half(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	return store_32(std::bit_cast<uint32_t>(p_dest));
}

bool FileAccess::store_double(double p_dest) {
	return store_64(std::bit_cast<uint64_t>(p_dest));
}

bool FileAccess::store_real(real_t p_real) {
	return store_float(float(p_real));
}

// --- Byte vectors -----------------------------------------------------------------

PackedByteArray FileAccess::get_buffer(int64_t p_length) const {
	PackedByteArray data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}
	const Error err = data.resize(p_length);
	ERR_FAIL_COND_V_MSG(err != OK, data, "Can't resize data to " + itos(p_length) + " elements.");
	const uint64_t len = get_buffer(data.ptrw(), uint64_t(p_length));
	if (len < uint64_t(p_length)) {
		data.resize(int64_t(len));
	}
	return data;
}

bool FileAccess::store_buffer(const PackedByteArray &p_buffer) {
	const int64_t len = p_buffer.size();
	if (len == 0) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), uint64_t(len));
}

// --- Text -------------------------------------------------------------------------

String FileAccess::get_line() const {
	LineBuffer line;
	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c == '\n' || c == '\0' || get_error() != OK) {
			break;
		}
		if (c == '\r') {
			// "\r\n" and a lone "\r" both end the line; the byte after a
			// lone "\r" belongs to the next line.
			const uint64_t prev_pos = get_position();
			const uint8_t next = get_8();
			if (next != '\n') {
				const_cast<FileAccess *>(this)->seek(prev_pos);
			}
			break;
		}
		line.push_back(c);
		c = get_8();
	}
	return line.decode();
}

String FileAccess::get_word() const {
	LineBuffer word;
	bool started = false;
	while (true) {
		const uint8_t c = get_8();
		if (eof_reached()) {
			break;
		}
		if (c <= ' ') {
			if (started) {
				break;
			}
			continue;
		}
		started = true;
		word.push_back(c);
	}
	return word.decode();
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	String line;
	// A quoted field may run over several lines: read until the quotes pair up.
	int64_t qc = 0;
	do {
		if (eof_reached()) {
			break;
		}
		const String l = get_line() + "\n";
		for (int i = 0; i < l.length(); i++) {
			if (l[i] == '"') {
				qc++;
			}
		}
		line += l;
	} while (qc % 2);
	line = line.substr(0, line.length() - 1);

	Vector<String> strings;
	bool in_quote = false;
	String current;
	const char32_t delim = p_delim[0];
	for (int i = 0; i < line.length(); i++) {
		const char32_t c = line[i];
		if (!in_quote && c == delim) {
			strings.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < line.length() && line[i + 1] == '"') {
				current += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += c;
		}
	}
	if (in_quote) {
		ERR_PRINT("Reached end of file before closing '\"' in CSV file '" + get_path() + "'.");
	}
	strings.push_back(current);
	return strings;
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	for (int i = 0; i < p_values.size(); i++) {
		String value = p_values[i];
		if (value.contains("\"") || value.contains(p_delim) || value.contains("\n")) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		if (i < p_values.size() - 1) {
			value += p_delim;
		}
		line += value;
	}
	return store_line(line);
}

String FileAccess::get_as_utf8_string() const {
	PackedByteArray buf;
	const uint64_t len = get_length();
	ERR_FAIL_COND_V(buf.resize(int64_t(len) + 1) != OK, String());
	const uint64_t r = get_buffer(buf.ptrw(), len);
	ERR_FAIL_COND_V(r != len, String());
	String s;
	s.append_utf8((const char *)buf.ptr(), int(len));
	return s;
}

String FileAccess::get_as_text() const {
	const uint64_t original_pos = get_position();
	FileAccess *self = const_cast<FileAccess *>(this);
	self->seek(0);
	const String text = get_as_utf8_string();
	self->seek(original_pos);
	return text;
}

String FileAccess::_get_as_text_compat(bool p_skip_cr) const {
	const String text = get_as_text();
	return p_skip_cr ? text.remove_char('\r') : text;
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString cs = p_string.utf8();
	return store_buffer((const uint8_t *)cs.ptr(), uint64_t(cs.length()));
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	return store_32(uint32_t(cs.length())) && store_buffer((const uint8_t *)cs.ptr(), uint64_t(cs.length()));
}

String FileAccess::get_pascal_string() {
	const uint32_t sl = get_32();
	// The length comes from the file: never believe more than is left.
	const uint64_t left = get_length() > get_position() ? get_length() - get_position() : 0;
	ERR_FAIL_COND_V_MSG(sl > left, String(), "Pascal string length " + itos(sl) + " runs past the end of the file.");
	LocalVector<uint8_t> buf;
	buf.resize(sl + 1);
	const uint64_t got = get_buffer(buf.ptr(), sl);
	String s;
	s.append_utf8((const char *)buf.ptr(), int(got));
	return s;
}

// --- Encoded values -----------------------------------------------------------------

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t len = get_32();
	const uint64_t left = get_length() > get_position() ? get_length() - get_position() : 0;
	ERR_FAIL_COND_V_MSG(len > left, Variant(), "Encoded value length " + itos(len) + " runs past the end of the file.");
	const PackedByteArray buff = get_buffer(int64_t(len));
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

	Variant v;
	const Error err = decode_variant(v, buff.ptr(), int(len), nullptr, p_allow_objects, 0);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to encode Variant.");
	return v;
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects, 0);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	PackedByteArray buff;
	ERR_FAIL_COND_V(buff.resize(len) != OK, false);
	err = encode_variant(p_var, buff.ptrw(), len, p_full_objects, 0);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	return store_32(uint32_t(len)) && store_buffer(buff);
}
