#include "drivers/windows/ip_windows.h"
#include "drivers/windows/net_socket_winsock.h"
#include "drivers/windows/thread_windows.h"

#include "core/os/thread.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace {

const IPAddress LOOPBACK("127.0.0.1");

Ref<NetSocketWinSock> open_socket(NetSocket::Type p_type, IP::Type p_ip_type = IP::TYPE_IPV4) {
	Ref<NetSocketWinSock> s;
	s.instantiate();
	IP::Type type = p_ip_type;
	EXPECT_EQ(s->open(NetSocket::Family::INET, p_type, type), OK);
	return s;
}

uint16_t bound_port(const Ref<NetSocketWinSock> &p_socket) {
	NetSocket::Address addr;
	EXPECT_EQ(p_socket->get_socket_address(&addr), OK);
	return addr.port;
}

TEST(NetSocketWinSockTest, DatagramsTravelOverLoopbackAndPeekLeavesThemQueued) {
	Ref<NetSocketWinSock> a = open_socket(NetSocket::TYPE_UDP);
	Ref<NetSocketWinSock> b = open_socket(NetSocket::TYPE_UDP);
	ASSERT_EQ(a->bind(NetSocket::Address(LOOPBACK, 0)), OK);
	const uint16_t port = bound_port(a);
	const uint8_t data[3] = { 1, 2, 3 };
	int sent = 0;
	ASSERT_EQ(b->sendto(data, 3, sent, LOOPBACK, port), OK);
	EXPECT_EQ(sent, 3);
	ASSERT_EQ(a->poll(NetSocket::POLL_TYPE_IN, 1000), OK);
	EXPECT_EQ(a->get_available_bytes(), 3);
	uint8_t buffer[8] = {};
	int got = 0;
	IPAddress from;
	uint16_t from_port = 0;
	ASSERT_EQ(a->recvfrom(buffer, 8, got, from, from_port, true), OK);
	ASSERT_EQ(a->recvfrom(buffer, 8, got, from, from_port), OK);
	EXPECT_EQ(got, 3);
	EXPECT_EQ(buffer[2], 3);
	EXPECT_EQ(from, LOOPBACK);
	EXPECT_EQ(from_port, bound_port(b));
	// Nothing left: a non-blocking read would block.
	a->set_blocking_enabled(false);
	EXPECT_EQ(a->recvfrom(buffer, 8, got, from, from_port), ERR_BUSY);
	EXPECT_EQ(a->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
}

TEST(NetSocketWinSockTest, StreamConnectAcceptAndSendToAClosedPeerFailsWithoutSignal) {
	Ref<NetSocketWinSock> server = open_socket(NetSocket::TYPE_TCP);
	ASSERT_EQ(server->bind(NetSocket::Address(LOOPBACK, 0)), OK);
	ASSERT_EQ(server->listen(4), OK);
	Ref<NetSocketWinSock> client = open_socket(NetSocket::TYPE_TCP);
	client->set_blocking_enabled(false);
	const Error err = client->connect_to_host(NetSocket::Address(LOOPBACK, bound_port(server)));
	EXPECT_TRUE(err == OK || err == ERR_BUSY);
	ASSERT_EQ(server->poll(NetSocket::POLL_TYPE_IN, 1000), OK);
	NetSocket::Address peer;
	Ref<NetSocket> accepted = server->accept(peer);
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(peer.addr, LOOPBACK);
	ASSERT_EQ(client->poll(NetSocket::POLL_TYPE_OUT, 1000), OK);
	EXPECT_EQ(client->connect_to_host(NetSocket::Address(LOOPBACK, bound_port(server))), OK); // already connected
	client->set_tcp_no_delay_enabled(true);

	const uint8_t data[4] = { 9, 8, 7, 6 };
	int sent = 0;
	ASSERT_EQ(client->send(data, 4, sent), OK);
	uint8_t buffer[4] = {};
	int got = 0;
	ASSERT_EQ(accepted->poll(NetSocket::POLL_TYPE_IN, 1000), OK);
	ASSERT_EQ(accepted->recv(buffer, 4, got), OK); // accepted sockets never block
	EXPECT_EQ(got, 4);

	accepted->close();
	// Writing into a closed connection fails; it must not raise SIGPIPE.
	Error last = OK;
	for (int i = 0; i < 20 && last == OK; i++) {
		last = client->send(data, 4, sent);
		if (last == OK) {
			OS::get_singleton()->delay_usec(10000);
		}
	}
	EXPECT_NE(last, OK);
}

TEST(NetSocketWinSockTest, RefusalsLeaveTheSocketAsItWas) {
	ErrorCapture errors;
	Ref<NetSocketWinSock> s;
	s.instantiate();
	IP::Type type = IP::TYPE_IPV4;
	EXPECT_EQ(s->open(NetSocket::Family::UNIX, NetSocket::TYPE_TCP, type), ERR_UNAVAILABLE);
	int sent = 0;
	EXPECT_EQ(s->send(nullptr, 0, sent), ERR_UNCONFIGURED);
	EXPECT_EQ(s->get_available_bytes(), -1);
	NetSocket::Address unused;
	EXPECT_TRUE(s->accept(unused).is_null());

	Ref<NetSocketWinSock> v6 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV6);
	// An IPv4 address on an IPv6-only socket: no address, the send fails.
	EXPECT_EQ(v6->sendto(reinterpret_cast<const uint8_t *>("x"), 1, sent, LOOPBACK, 9), FAILED);
	EXPECT_EQ(v6->bind(NetSocket::Address(LOOPBACK, 0)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(v6->is_open());
	IP::Type again = IP::TYPE_IPV4;
	EXPECT_EQ(v6->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, again), ERR_ALREADY_IN_USE);
}

TEST(NetSocketWinSockTest, FactoryInstallsOnce) {
	NetSocketWinSock::make_default();
	Ref<NetSocket> s = Ref<NetSocket>(NetSocket::create());
	EXPECT_NE(Object::cast_to<NetSocketWinSock>(s.ptr()), nullptr);
	ErrorCapture errors;
	NetSocketWinSock::make_default();
	EXPECT_GT(errors.count_reports(), 0u);
	NetSocketWinSock::cleanup();
	NetSocketWinSock::cleanup();
	EXPECT_GT(errors.count_reports(), 1u);
}

// Opens the resolver to the test.
class ResolvingIP : public IPWindows {
public:
	using IPWindows::_resolve_hostname;
};

class IPWindowsTest : public ::testing::Test {
protected:
	ResolvingIP ip;
};

TEST_F(IPWindowsTest, ResolvesLocalNamesWithoutDuplicates) {
	List<IPAddress> list;
	list.push_back(LOOPBACK);
	ip._resolve_hostname(list, "127.0.0.1", IP::TYPE_IPV4);
	EXPECT_EQ(list.size(), 1); // already there: not added again
	List<IPAddress> none;
	ip._resolve_hostname(none, "no-such-host.invalid", IP::TYPE_ANY);
	EXPECT_EQ(none.size(), 0);
}

TEST_F(IPWindowsTest, ListsTheLoopbackInterface) {
	HashMap<String, IP::Interface_Info> interfaces;
	ip.get_local_interfaces(&interfaces);
	const IP::Interface_Info *lo = interfaces.getptr("lo");
	ASSERT_NE(lo, nullptr);
	EXPECT_NE(lo->index.to_int(), 0);
	EXPECT_TRUE(lo->ip_addresses.find(LOOPBACK) != nullptr);
}

TEST(ThreadWindowsTest, NamesAreCutToTheSystemLimitAtACharacterBoundary) {
	install_thread_hooks();
	struct Case {
		const char *name;
		const char *expected;
	};
	const Case cases[] = {
		{ "short", "short" },
		{ "exactly15bytes!", "exactly15bytes!" },
		{ "sixteen_bytes_ab", "sixteen_bytes_a" },
		{ "fourteen_bytes\xc3\xa9", "fourteen_bytes" }, // é would straddle the limit
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Thread::set_name(c.name), OK) << c.name;
		char got[32] = {};
		pthread_getname_np(pthread_self(), got, sizeof(got));
		EXPECT_STREQ(got, c.expected);
	}
	Thread::_set_platform_functions(Thread::PlatformFunctions());
	EXPECT_EQ(Thread::set_name("x"), ERR_UNAVAILABLE);
}

} // namespace
