#include "core/io/ip_address.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/char_utils.h"

#include <cstring>

namespace {

// Longest texts the two forms can have.
constexpr int IPV6_TEXT_MAX = 39;
constexpr int IPV4_TEXT_MAX = 15;

void store_group(uint8_t *r_bytes, int p_group, uint16_t p_value) {
	r_bytes[p_group * 2] = uint8_t(p_value >> 8);
	r_bytes[p_group * 2 + 1] = uint8_t(p_value & 0xFF);
}

} // namespace

bool IPAddress::_parse_ipv4(const String &p_string, int p_start, uint8_t *r_bytes) {
	const int len = p_string.length();
	if (p_start >= len) {
		return false;
	}
	const char32_t *s = p_string.get_data();
	int field = 0;
	int value = 0;
	int digits = 0;
	for (int i = p_start; i <= len; i++) {
		const char32_t c = i < len ? s[i] : 0;
		if (c >= '0' && c <= '9') {
			value = value * 10 + int(c - '0');
			if (value > 255) {
				return false;
			}
			digits++;
			continue;
		}
		// A field ends at '.' or at the end of the text.
		if ((c != '.' && c != 0) || digits == 0 || field > 3) {
			return false;
		}
		r_bytes[field++] = uint8_t(value);
		value = 0;
		digits = 0;
		if (c == '.' && field == 4) {
			return false;
		}
	}
	return field == 4;
}

bool IPAddress::_parse_ipv6(const String &p_string, uint8_t *r_bytes) {
	const int len = p_string.length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = p_string.get_data();
	uint16_t groups[8] = {};
	int count = 0; // groups read, the current one included once it has begun
	int gap = -1; // group position of "::"
	int group_start = 0;
	uint32_t value = 0;
	int digits = 0;
	bool in_group = false;

	for (int i = 0; i <= len; i++) {
		const char32_t c = i < len ? s[i] : 0;
		const int h = hex_digit_value(c);
		if (h >= 0) {
			if (!in_group) {
				if (count == 8) {
					return false;
				}
				in_group = true;
				group_start = i;
				count++;
			}
			if (++digits > 4) {
				return false;
			}
			value = (value << 4) | uint32_t(h);
			continue;
		}
		if (c == ':') {
			const bool double_colon = i + 1 < len && s[i + 1] == ':';
			if (double_colon) {
				if (gap >= 0) {
					return false;
				}
				if (i == 0) {
					// An empty first group (counted, value 0); the gap lies
					// at position 0.
					groups[0] = 0;
					count = 1;
					gap = 0;
				} else {
					if (!in_group) {
						return false;
					}
					groups[count - 1] = uint16_t(value);
					gap = count;
				}
				in_group = false;
				value = 0;
				digits = 0;
				i++; // past the second ':'
				continue;
			}
			// A single ':' must close a group and be followed by more text.
			if (!in_group || i + 1 >= len) {
				return false;
			}
			groups[count - 1] = uint16_t(value);
			in_group = false;
			value = 0;
			digits = 0;
			continue;
		}
		if (c == '.') {
			// Only the IPv4-mapped form may embed an IPv4 address.
			if (!in_group || count < 2 || groups[count - 2] != 0xFFFF) {
				return false;
			}
			if (gap < 0 && count != 7) {
				return false;
			}
			for (int g = 0; g < count - 2; g++) {
				if (groups[g] != 0) {
					return false;
				}
			}
			for (int g = 0; g < 5; g++) {
				store_group(r_bytes, g, 0);
			}
			store_group(r_bytes, 5, 0xFFFF);
			return _parse_ipv4(p_string, group_start, r_bytes + 12);
		}
		if (c == 0) {
			if (in_group) {
				groups[count - 1] = uint16_t(value);
			}
			break;
		}
		return false;
	}

	if (gap < 0) {
		if (count != 8) {
			return false;
		}
	} else {
		if (gap > 7) {
			return false;
		}
		// The groups after the gap move to the end; between them zeros.
		const int after = count - gap;
		uint16_t full[8] = {};
		for (int g = 0; g < gap; g++) {
			full[g] = groups[g];
		}
		for (int g = 0; g < after; g++) {
			full[8 - after + g] = groups[gap + g];
		}
		memcpy(groups, full, sizeof(groups));
	}
	for (int g = 0; g < 8; g++) {
		store_group(r_bytes, g, groups[g]);
	}
	return true;
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	if (!valid || !p_ip.valid) {
		return false;
	}
	return memcmp(field8, p_ip.field8, 16) == 0;
}

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	for (int i = 0; i < 10; i++) {
		if (field8[i] != 0) {
			return false;
		}
	}
	return field8[10] == 0xFF && field8[11] == 0xFF;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &field8[12], "IPv4 requested, but current IP is IPv6.");
	return &field8[12];
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	valid = true;
	field8[10] = 0xFF;
	field8[11] = 0xFF;
	memcpy(&field8[12], p_ip, 4);
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	clear();
	valid = true;
	memcpy(field8, p_buf, 16);
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	if (is_ipv4()) {
		return itos(field8[12]) + "." + itos(field8[13]) + "." + itos(field8[14]) + "." + itos(field8[15]);
	}
	String ret;
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			ret += ":";
		}
		const uint16_t group = uint16_t((field8[i * 2] << 8) | field8[i * 2 + 1]);
		ret += String::num_int64(group, 16);
	}
	return ret;
}

IPAddress::IPAddress(const String &p_string) {
	clear();
	if (p_string == "*") {
		wildcard = true;
		return;
	}
	if (p_string.length() > IPV6_TEXT_MAX) {
		ERR_PRINT("Invalid IP address.");
		return;
	}
	if (p_string.contains(":")) {
		valid = _parse_ipv6(p_string, field8);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv6 address: " + p_string);
		return;
	}
	if (p_string.length() > IPV4_TEXT_MAX) {
		ERR_PRINT("Invalid IP address.");
		return;
	}
	field8[10] = 0xFF;
	field8[11] = 0xFF;
	valid = _parse_ipv4(p_string, 0, &field8[12]);
	ERR_FAIL_COND_MSG(!valid, "Invalid IPv4 address: " + p_string);
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	clear();
	valid = true;
	if (!p_is_v6) {
		field8[10] = 0xFF;
		field8[11] = 0xFF;
		field8[12] = uint8_t(p_a);
		field8[13] = uint8_t(p_b);
		field8[14] = uint8_t(p_c);
		field8[15] = uint8_t(p_d);
		return;
	}
	const uint32_t words[4] = { p_a, p_b, p_c, p_d };
	for (int w = 0; w < 4; w++) {
		for (int b = 0; b < 4; b++) {
			field8[w * 4 + b] = uint8_t(words[w] >> (24 - 8 * b));
		}
	}
}

bool IPAddress::is_valid_ip_address(const String &p_string) {
	uint8_t scratch[16] = {};
	if (p_string.length() > IPV6_TEXT_MAX) {
		return false;
	}
	if (p_string.contains(":")) {
		return _parse_ipv6(p_string, scratch);
	}
	if (p_string.length() > IPV4_TEXT_MAX) {
		return false;
	}
	return _parse_ipv4(p_string, 0, scratch + 12);
}
