#include "core/io/udp_server.h"

#include "core/io/packet_peer_udp.h"
#include "core/os/os.h"
#include "tests/support/net_socket_scope.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const IPAddress LOOPBACK("127.0.0.1");

class UDPServerTest : public testing::Test {
protected:
	NetSocketScope sockets;
	Ref<UDPServer> server;
	int port = 0;

	void SetUp() override {
		server.instantiate();
		ASSERT_EQ(server->listen(0, LOOPBACK), OK);
		port = server->get_local_port();
		ASSERT_GT(port, 0);
	}

	// A client peer aimed at the server.
	Ref<PacketPeerUDP> client() const {
		Ref<PacketPeerUDP> c;
		c.instantiate();
		c->set_dest_address(LOOPBACK, port);
		return c;
	}

	static void send(const Ref<PacketPeerUDP> &p_from, uint8_t p_tag, int p_size = 1) {
		std::vector<uint8_t> bytes(size_t(p_size), p_tag);
		ASSERT_EQ(p_from->put_packet(bytes.data(), p_size), OK);
	}

	// Polls the server until p_done holds; loopback delivery is quick but
	// not synchronous, so the wait is bounded rather than assumed.
	bool poll_until(const std::function<bool()> &p_done) {
		for (int i = 0; i < 2000; i++) {
			EXPECT_EQ(server->poll(), OK);
			if (p_done()) {
				return true;
			}
			OS::get_singleton()->delay_usec(1000);
		}
		return false;
	}

	// Gives datagrams that should be dropped time to arrive and be read.
	void settle() {
		for (int i = 0; i < 20; i++) {
			EXPECT_EQ(server->poll(), OK);
			OS::get_singleton()->delay_usec(1000);
		}
	}

	static bool wait_packets(const Ref<PacketPeerUDP> &p_peer, int p_count) {
		for (int i = 0; i < 2000; i++) {
			if (p_peer->get_available_packet_count() >= p_count) {
				return true;
			}
			OS::get_singleton()->delay_usec(1000);
		}
		return false;
	}

	static uint8_t first_byte(const Ref<PacketPeerUDP> &p_peer) {
		const uint8_t *buf = nullptr;
		int size = 0;
		EXPECT_EQ(p_peer->get_packet(&buf, size), OK);
		return size > 0 ? buf[0] : 0;
	}
};

TEST(UDPServerIdle, RefusesUseBeforeListen) {
	NetSocketScope sockets;
	Ref<UDPServer> server;
	server.instantiate();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	EXPECT_TRUE(server->take_connection().is_null());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(server->get_local_port(), 0);
	EXPECT_EQ(server->get_max_pending_connections(), 16);
	{
		ErrorCapture errors;
		EXPECT_EQ(server->call("listen", 4000, "not an address").operator int(), int(ERR_INVALID_PARAMETER));
	}
	EXPECT_FALSE(server->is_listening());
	{
		ErrorCapture errors;
		server->set_max_pending_connections(-1);
		EXPECT_TRUE(errors.contains("Max pending connections value must be a positive number (0 means refuse new connections)."));
	}
	EXPECT_EQ(server->get_max_pending_connections(), 16);
}

TEST_F(UDPServerTest, ListenTwiceIsRefused) {
	EXPECT_TRUE(server->is_listening());
	ErrorCapture errors;
	EXPECT_EQ(server->listen(0, LOOPBACK), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(server->is_listening());
}

TEST_F(UDPServerTest, EndpointsBecomePeersAndRouteBothWays) {
	Ref<PacketPeerUDP> a = client();
	for (uint8_t i = 1; i <= 3; i++) {
		send(a, i);
	}
	Ref<PacketPeerUDP> pending_a;
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	pending_a = server->take_connection();
	ASSERT_TRUE(pending_a.is_valid());
	EXPECT_FALSE(server->is_connection_available());
	// All three datagrams landed in one peer.
	ASSERT_TRUE(poll_until([&] { return pending_a->get_available_packet_count() == 3; }));
	EXPECT_EQ(pending_a->get_packet_port(), a->get_local_port());
	for (uint8_t i = 1; i <= 3; i++) {
		EXPECT_EQ(first_byte(pending_a), i);
		EXPECT_EQ(pending_a->get_packet_address(), LOOPBACK);
	}

	// The taken peer receives later datagrams; no new pending peer.
	send(a, 9, 1000);
	ASSERT_TRUE(poll_until([&] { return pending_a->get_available_packet_count() == 1; }));
	EXPECT_FALSE(server->is_connection_available());
	const uint8_t *buf = nullptr;
	int size = 0;
	ASSERT_EQ(pending_a->get_packet(&buf, size), OK);
	EXPECT_EQ(size, 1000);

	// Its replies leave through the server's socket.
	send(pending_a, 42);
	ASSERT_TRUE(wait_packets(a, 1));
	EXPECT_EQ(first_byte(a), 42);
	EXPECT_EQ(a->get_packet_port(), port);

	// A shared peer cannot be re-aimed or bound elsewhere.
	{
		ErrorCapture errors;
		EXPECT_EQ(pending_a->connect_to_host(LOOPBACK, 9), ERR_LOCKED);
		EXPECT_EQ(pending_a->join_multicast_group(IPAddress("224.0.0.1"), ""), ERR_LOCKED);
		EXPECT_EQ(pending_a->leave_multicast_group(IPAddress("224.0.0.1"), ""), ERR_LOCKED);
		EXPECT_EQ(pending_a->bind(0), ERR_ALREADY_IN_USE);
	}

	// Closing it releases the endpoint; the server keeps listening.
	pending_a->close();
	EXPECT_FALSE(pending_a->is_socket_connected());
	EXPECT_TRUE(server->is_listening());
	send(a, 7);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> again = server->take_connection();
	ASSERT_TRUE(again.is_valid());
	EXPECT_EQ(again->get_available_packet_count(), 1);
	EXPECT_EQ(first_byte(again), 7);
	EXPECT_EQ(pending_a->get_available_packet_count(), -1);
}

TEST_F(UDPServerTest, ZeroLimitRefusesNewSourcesButFeedsTakenPeers) {
	Ref<PacketPeerUDP> a = client();
	send(a, 1);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> taken = server->take_connection();
	EXPECT_EQ(first_byte(taken), 1);

	server->set_max_pending_connections(0);
	Ref<PacketPeerUDP> b = client();
	send(b, 2);
	send(a, 3);
	ASSERT_TRUE(poll_until([&] { return taken->get_available_packet_count() == 1; }));
	settle();
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(first_byte(taken), 3);
}

TEST_F(UDPServerTest, PendingListIsBounded) {
	std::vector<Ref<PacketPeerUDP>> clients;
	for (int i = 0; i < 17; i++) {
		clients.push_back(client());
		send(clients.back(), uint8_t(i));
	}
	// Datagrams of one socket arrive in order on loopback: the 17th source
	// comes last and finds the list full.
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	settle();
	// Taking one makes room; the 17th must send again to be seen.
	Ref<PacketPeerUDP> first = server->take_connection();
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first_byte(first), 0);
	send(clients[16], 16);
	settle();
	int taken = 1;
	Ref<PacketPeerUDP> last;
	while (server->is_connection_available()) {
		last = server->take_connection();
		taken++;
	}
	EXPECT_EQ(taken, 17);
	ASSERT_TRUE(last.is_valid());
	EXPECT_EQ(last->get_packet_port(), clients[16]->get_local_port());
	EXPECT_EQ(last->get_available_packet_count(), 1);
	EXPECT_EQ(first_byte(last), 16);
}

TEST_F(UDPServerTest, LoweringTheLimitDeletesTheNewestPending) {
	std::vector<Ref<PacketPeerUDP>> clients;
	for (int i = 0; i < 5; i++) {
		clients.push_back(client());
		send(clients.back(), uint8_t(i));
	}
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	settle();
	server->set_max_pending_connections(8);
	server->set_max_pending_connections(2);
	EXPECT_EQ(server->get_max_pending_connections(), 2);
	std::vector<int> ports;
	while (server->is_connection_available()) {
		Ref<PacketPeerUDP> p = server->take_connection();
		ports.push_back(p->get_packet_port());
	}
	ASSERT_EQ(ports.size(), 2u);
	EXPECT_EQ(ports[0], clients[0]->get_local_port());
	EXPECT_EQ(ports[1], clients[1]->get_local_port());
}

TEST_F(UDPServerTest, StopClosesTakenPeersAndAllowsListeningAgain) {
	Ref<PacketPeerUDP> a = client();
	Ref<PacketPeerUDP> b = client();
	send(a, 1);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> taken = server->take_connection();
	send(b, 2);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_FALSE(taken->is_bound());
	EXPECT_FALSE(taken->is_socket_connected());
	EXPECT_EQ(taken->get_available_packet_count(), -1);
	// Closing it again must not reach back into the server.
	taken->close();

	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_EQ(server->poll(), OK);
}

TEST_F(UDPServerTest, ReleasingATakenPeerForgetsItsEndpoint) {
	Ref<PacketPeerUDP> a = client();
	send(a, 1);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	server->take_connection().unref();
	// The record of the released peer is gone: the endpoint is new again.
	send(a, 2);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> again = server->take_connection();
	EXPECT_EQ(first_byte(again), 2);
}

TEST(UDPServerLifetime, PeerOutlivesItsServer) {
	NetSocketScope sockets;
	Ref<PacketPeerUDP> taken;
	Ref<PacketPeerUDP> a;
	a.instantiate();
	{
		Ref<UDPServer> server;
		server.instantiate();
		ASSERT_EQ(server->listen(0, LOOPBACK), OK);
		a->set_dest_address(LOOPBACK, server->get_local_port());
		const uint8_t one = 1;
		ASSERT_EQ(a->put_packet(&one, 1), OK);
		for (int i = 0; i < 2000 && !server->is_connection_available(); i++) {
			server->poll();
			OS::get_singleton()->delay_usec(1000);
		}
		taken = server->take_connection();
		ASSERT_TRUE(taken.is_valid());
	}
	// The server is gone; the peer was detached and closes on its own.
	EXPECT_FALSE(taken->is_bound());
	taken.unref();
}

} // namespace
