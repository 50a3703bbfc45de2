#include "core/io/ip_address.h"

#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

TEST(IPAddress, ParsesAndPrints) {
	struct Case {
		const char *text;
		const char *printed; // null: refused
		bool ipv4;
	} cases[] = {
		{ "192.168.0.1", "192.168.0.1", true },
		{ "255.255.255.255", "255.255.255.255", true },
		{ "1.2.3.04", "1.2.3.4", true },
		{ "001.002.003.004", "1.2.3.4", true },
		{ "256.1.1.1", nullptr, false },
		{ "1.2.3", nullptr, false },
		{ "1.2.3.4.", nullptr, false },
		{ "1..2.3", nullptr, false },
		{ ".1.2.3", nullptr, false },
		{ "1.2.3.4a", nullptr, false },
		{ "1.2.3.4.5", nullptr, false },
		{ "-1.2.3.4", nullptr, false },
		{ "", nullptr, false },
		{ "0000000001.2.3.4", nullptr, false },
		{ "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8", false },
		{ "ABCD::ef", "abcd:0:0:0:0:0:0:ef", false },
		{ "1::2", "1:0:0:0:0:0:0:2", false },
		{ "1:2::3:4", "1:2:0:0:0:0:3:4", false },
		{ "::1", "0:0:0:0:0:0:0:1", false },
		{ "::", "0:0:0:0:0:0:0:0", false },
		{ "1::", "1:0:0:0:0:0:0:0", false },
		{ "1:2:3:4:5:6:7::8", "1:2:3:4:5:6:7:8", false },
		{ "::1:2:3:4:5:6:7", "0:1:2:3:4:5:6:7", false },
		{ "::ffff:1.2.3.4", "1.2.3.4", true },
		{ "0:0:0:0:0:ffff:1.2.3.4", "1.2.3.4", true },
		{ "::1.2.3.4", nullptr, false },
		{ "1::ffff:1.2.3.4", nullptr, false },
		{ "0:0:0:0:ffff:1.2.3.4", nullptr, false },
		{ "12345::", nullptr, false },
		{ ":1::", nullptr, false },
		{ "1:::2", nullptr, false },
		{ "1::2::3", nullptr, false },
		{ "1:2:3:4:5:6:7:8:9", nullptr, false },
		{ "::1:2:3:4:5:6:7:8", nullptr, false },
		{ "1:2:3:4:5:6:7:8::", nullptr, false },
		{ "1:2:3:4:5:6:7", nullptr, false },
		{ ":", nullptr, false },
		{ "1:", nullptr, false },
		{ "g::", nullptr, false },
		{ "0000:0000:0000:0000:0000:0000:0000:00001", nullptr, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(IPAddress::is_valid_ip_address(c.text), c.printed != nullptr);
		ErrorCapture errors;
		const IPAddress ip(c.text);
		EXPECT_EQ(ip.is_valid(), c.printed != nullptr);
		EXPECT_FALSE(ip.is_wildcard());
		if (c.printed) {
			EXPECT_EQ(str(String(ip)), c.printed);
			EXPECT_EQ(ip.is_ipv4(), c.ipv4);
			EXPECT_EQ(errors.count_reports(), 0u);
		} else {
			EXPECT_EQ(str(String(ip)), "");
			EXPECT_GT(errors.count_reports(), 0u);
		}
	}
}

TEST(IPAddress, RefusalReports) {
	ErrorCapture errors;
	IPAddress("1.2.3");
	EXPECT_TRUE(errors.contains("Invalid IPv4 address: 1.2.3"));
	IPAddress("1::2::3");
	EXPECT_TRUE(errors.contains("Invalid IPv6 address: 1::2::3"));
	IPAddress("0000000001.2.3.4");
	EXPECT_TRUE(errors.contains("Invalid IP address."));
	// 40 characters that would otherwise parse.
	IPAddress("0000:0000:0000:0000:0000:0000:0000:0001 ");
	EXPECT_TRUE(errors.contains("Invalid IP address."));
}

TEST(IPAddress, WildcardEqualityAndBytes) {
	const IPAddress any("*");
	EXPECT_TRUE(any.is_wildcard());
	EXPECT_FALSE(any.is_valid());
	EXPECT_EQ(str(String(any)), "*");
	EXPECT_FALSE(IPAddress::is_valid_ip_address("*"));

	EXPECT_FALSE(IPAddress() == IPAddress());
	EXPECT_FALSE(any == any);
	EXPECT_TRUE(IPAddress("10.0.0.1") == IPAddress(10, 0, 0, 1));
	EXPECT_TRUE(IPAddress("::ffff:10.0.0.1") == IPAddress("10.0.0.1"));
	EXPECT_TRUE(IPAddress("10.0.0.1") != IPAddress("10.0.0.2"));

	EXPECT_EQ(str(String(IPAddress(192, 168, 0, 1))), "192.168.0.1");
	EXPECT_EQ(str(String(IPAddress(0, 0, 0, 1, true))), "0:0:0:0:0:0:0:1");
	EXPECT_EQ(str(String(IPAddress(0x20010db8, 0, 0, 0xff, true))), "2001:db8:0:0:0:0:0:ff");

	IPAddress ip;
	const uint8_t v4[4] = { 127, 0, 0, 1 };
	ip.set_ipv4(v4);
	EXPECT_EQ(str(String(ip)), "127.0.0.1");
	EXPECT_EQ(ip.get_ipv4()[0], 127);
	uint8_t v6[16] = {};
	v6[15] = 1;
	ip.set_ipv6(v6);
	EXPECT_FALSE(ip.is_ipv4());
	ErrorCapture errors;
	EXPECT_EQ(ip.get_ipv4(), ip.get_ipv6() + 12);
	EXPECT_TRUE(errors.contains("IPv4 requested, but current IP is IPv6."));
}

TEST(IPAddress, VariantConversions) {
	EXPECT_EQ(Variant(IPAddress("1.2.3.4")).get_type(), Variant::STRING);
	EXPECT_EQ(str(String(Variant(IPAddress("::1")))), "0:0:0:0:0:0:0:1");
	EXPECT_TRUE(IPAddress(Variant("10.1.2.3")) == IPAddress(10, 1, 2, 3));
	EXPECT_TRUE(IPAddress(Variant(PackedInt32Array({ 10, 1, 2, 3 }))) == IPAddress(10, 1, 2, 3));
	EXPECT_TRUE(IPAddress(Variant(PackedByteArray({ 192, 168, 1, 1 }))) == IPAddress(192, 168, 1, 1));
	EXPECT_TRUE(IPAddress(Variant(PackedFloat64Array({ 1.9, 2, 3, 4 }))) == IPAddress(1, 2, 3, 4));
	ErrorCapture errors;
	EXPECT_FALSE(IPAddress(Variant(PackedInt32Array({ 1, 2, 3 }))).is_valid());
}

} // namespace
