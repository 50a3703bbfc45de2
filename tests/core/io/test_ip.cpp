#include "core/io/ip.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

// Stands in for the platform: a fixed table of names and interfaces.
class TableIP : public IP {
	VXCLASS(TableIP, IP);

public:
	mutable std::atomic<int> lookups{ 0 };

	~TableIP() override { _stop_resolver(); }

	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		lookups++;
		if (p_hostname == "one.test") {
			r_addresses.push_back(IPAddress(10, 0, 0, 1));
		} else if (p_hostname == "mixed.test") {
			r_addresses.push_back(IPAddress());
			r_addresses.push_back(IPAddress("::1"));
		} else if (p_hostname == "v4.test" && p_type != TYPE_IPV6) {
			r_addresses.push_back(IPAddress(10, 0, 0, 4));
		}
	}

	void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override {
		Interface_Info lo;
		lo.name = "lo";
		lo.name_friendly = "Loopback";
		lo.index = "1";
		lo.ip_addresses.push_back(IPAddress("127.0.0.1"));
		lo.ip_addresses.push_back(IPAddress("::1"));
		(*r_interfaces)["lo"] = lo;
		Interface_Info eth;
		eth.name = "eth0";
		eth.index = "2";
		eth.ip_addresses.push_back(IPAddress("192.168.1.2"));
		(*r_interfaces)["eth0"] = eth;
	}

	static IP *create_table() { return memnew(TableIP); }
};

class IPTest : public testing::Test {
protected:
	TableIP *ip = nullptr;

	void SetUp() override {
		IP::set_create_func(&TableIP::create_table);
		ip = static_cast<TableIP *>(IP::create());
		ASSERT_NE(ip, nullptr);
	}
	void TearDown() override {
		memdelete(ip);
		IP::set_create_func(nullptr);
	}

	// Waits (without a deadline of its own) until the worker has served p_id.
	IP::ResolverStatus finished(IP::ResolverID p_id) {
		while (ip->get_resolve_item_status(p_id) == IP::RESOLVER_STATUS_WAITING) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return ip->get_resolve_item_status(p_id);
	}
};

TEST_F(IPTest, BlockingLookupsUseTheCache) {
	EXPECT_EQ(str(String(ip->resolve_hostname("one.test"))), "10.0.0.1");
	EXPECT_EQ(str(String(ip->resolve_hostname("one.test"))), "10.0.0.1");
	EXPECT_EQ(ip->lookups.load(), 1);
	// Names without addresses are asked again every time.
	EXPECT_FALSE(ip->resolve_hostname("none.test").is_valid());
	EXPECT_FALSE(ip->resolve_hostname("none.test").is_valid());
	EXPECT_EQ(ip->lookups.load(), 3);
	// Invalid addresses keep their place as "".
	const PackedStringArray mixed = ip->resolve_hostname_addresses("mixed.test");
	ASSERT_EQ(mixed.size(), 2);
	EXPECT_EQ(str(mixed[0]), "");
	EXPECT_EQ(str(mixed[1]), "0:0:0:0:0:0:0:1");

	ip->clear_cache("other.test");
	ip->resolve_hostname("one.test");
	EXPECT_EQ(ip->lookups.load(), 4);
	ip->clear_cache("one.test");
	ip->resolve_hostname("one.test");
	EXPECT_EQ(ip->lookups.load(), 5);
	ip->clear_cache();
	ip->resolve_hostname("mixed.test");
	EXPECT_EQ(ip->lookups.load(), 6);

	ErrorCapture errors;
	EXPECT_EQ(IP::create(), nullptr);
	EXPECT_TRUE(errors.contains("IP singleton already exists."));
}

TEST_F(IPTest, QueuedLookups) {
	const IP::ResolverID id = ip->resolve_hostname_queue_item("v4.test");
	ASSERT_NE(id, IP::RESOLVER_INVALID_ID);
	EXPECT_EQ(finished(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(str(String(ip->get_resolve_item_address(id))), "10.0.0.4");
	ip->erase_resolve_item(id);

	// Cached for TYPE_ANY: done at once. Another type goes to the worker.
	const int before = ip->lookups.load();
	const IP::ResolverID cached = ip->resolve_hostname_queue_item("v4.test");
	EXPECT_EQ(ip->get_resolve_item_status(cached), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip->lookups.load(), before);
	const IP::ResolverID v6 = ip->resolve_hostname_queue_item("v4.test", IP::TYPE_IPV6);
	EXPECT_EQ(finished(v6), IP::RESOLVER_STATUS_ERROR);
	EXPECT_EQ(ip->lookups.load(), before + 1);
	{
		ErrorCapture errors;
		EXPECT_FALSE(ip->get_resolve_item_address(v6).is_valid());
		EXPECT_TRUE(errors.contains("Resolve of 'v4.test' didn't complete yet."));
		EXPECT_TRUE(ip->get_resolve_item_addresses(v6).is_empty());
	}

	// Only valid addresses come out of a slot.
	const IP::ResolverID mixed = ip->resolve_hostname_queue_item("mixed.test");
	EXPECT_EQ(finished(mixed), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(str(String(ip->get_resolve_item_address(mixed))), "0:0:0:0:0:0:0:1");
	EXPECT_EQ(ip->get_resolve_item_addresses(mixed).size(), 1);
}

TEST_F(IPTest, SlotTableLimits) {
	ip->resolve_hostname("one.test"); // cached: every slot is DONE at once
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ASSERT_EQ(ip->resolve_hostname_queue_item("one.test"), i);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), IP::RESOLVER_INVALID_ID);
		EXPECT_TRUE(errors.contains("Out of resolver queries"));
	}
	ip->erase_resolve_item(5);
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), 5);

	ErrorCapture errors;
	for (IP::ResolverID bad : { -1, 256 }) {
		EXPECT_EQ(ip->get_resolve_item_status(bad), IP::RESOLVER_STATUS_NONE);
		EXPECT_FALSE(ip->get_resolve_item_address(bad).is_valid());
		EXPECT_TRUE(ip->get_resolve_item_addresses(bad).is_empty());
		ip->erase_resolve_item(bad);
	}
	EXPECT_TRUE(errors.contains("Too many concurrent DNS resolver queries (256, but should be 256 at most)."));
	EXPECT_TRUE(errors.contains("Too many concurrent DNS resolver queries (-1, but should be 256 at most)."));
	ip->erase_resolve_item(7);
	EXPECT_EQ(ip->get_resolve_item_status(7), IP::RESOLVER_STATUS_NONE);
	EXPECT_TRUE(errors.contains("Condition \"status == IP::RESOLVER_STATUS_NONE\" is true."));
}

TEST_F(IPTest, LocalAddressesComeLastFirst) {
	List<IPAddress> addresses;
	ip->get_local_addresses(&addresses);
	ASSERT_EQ(addresses.size(), 3);
	EXPECT_EQ(str(String(addresses.front()->get())), "192.168.1.2");
	EXPECT_EQ(str(String(addresses.back()->get())), "127.0.0.1");

	const Array interfaces = ip->call("get_local_interfaces");
	ASSERT_EQ(interfaces.size(), 2);
	const Dictionary first = interfaces[0];
	EXPECT_EQ(str(first["name"]), "eth0");
	const Dictionary lo = interfaces[1];
	EXPECT_EQ(str(lo["friendly"]), "Loopback");
	EXPECT_EQ(str(lo["index"]), "1");
	EXPECT_EQ(str(Array(lo["addresses"])[0]), "0:0:0:0:0:0:0:1");
	const PackedStringArray texts = ip->call("get_local_addresses");
	EXPECT_EQ(str(texts[0]), "192.168.1.2");
}

} // namespace

#include "core/io/net_socket.h"

namespace {

TEST(NetSocket, CreateNeedsThePlatformFactory) {
	NetSocket::set_create_func(nullptr);
	for (int i = 0; i < 2; i++) {
		ErrorCapture errors;
		EXPECT_EQ(NetSocket::create(), nullptr);
		EXPECT_TRUE(errors.contains("Unable to create network socket, platform not supported"));
	}
	const NetSocket::Address addr(IPAddress("127.0.0.1"), 6007);
	EXPECT_TRUE(addr.is_inet());
	EXPECT_EQ(str(String(addr.ip())), "127.0.0.1");
	EXPECT_FALSE(NetSocket::Address().is_inet());
}

} // namespace
