// IPAddress: an IPv4 or IPv6 network address as one plain value.
//
// The 16 bytes hold the address in network order, always as IPv6: an IPv4
// address a.b.c.d is stored IPv4-mapped (::ffff:a.b.c.d). `valid` says the
// bytes hold an address; `wildcard` stands for any address (the text "*")
// and is never valid. Text forms: dotted decimal for IPv4, eight lower-case
// hexadecimal groups without "::" shortening for IPv6, "*" for the wildcard,
// "" for nothing. Copied by value; no shared state.
#pragma once

#include "core/string/ustring.h"

#include <cstdint>

struct IPAddress {
private:
	union {
		uint8_t field8[16];
		uint16_t field16[8];
		uint32_t field32[4];
	};

	bool valid = false;
	bool wildcard = false;

	static bool _parse_ipv6(const String &p_string, uint8_t *r_bytes);
	static bool _parse_ipv4(const String &p_string, int p_start, uint8_t *r_bytes);

public:
	// Equal only when both are valid and hold the same bytes: an address
	// that is not valid equals nothing, itself included.
	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	void clear();
	bool is_wildcard() const { return wildcard; }
	bool is_valid() const { return valid; }
	bool is_ipv4() const;
	// Bytes 12-15; reported (and returned all the same) for an IPv6 address.
	const uint8_t *get_ipv4() const;
	void set_ipv4(const uint8_t *p_ip);
	const uint8_t *get_ipv6() const { return field8; }
	void set_ipv6(const uint8_t *p_buf);

	operator String() const;
	// Parses p_string; on failure reports it and stays not valid.
	IPAddress(const String &p_string);
	// Without p_is_v6 the low bytes of a, b, c, d make an IPv4 address; with
	// it they are the four big-endian 32-bit words of an IPv6 address.
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);
	IPAddress() { clear(); }

	// What the text constructor would accept, without any report; "*" is
	// not an address here.
	static bool is_valid_ip_address(const String &p_string);
};
