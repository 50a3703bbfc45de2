#include "core/io/packet_peer_udp.h"

#include "tests/support/net_socket_scope.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

class UDPTest : public testing::Test {
protected:
	NetSocketScope sockets;

	// Waits for the datagrams sent on loopback to arrive.
	static void wait_for(const Ref<PacketPeerUDP> &p_peer, int p_count) {
		while (p_peer->get_available_packet_count() < p_count) {
			p_peer->wait();
		}
	}
};

TEST_F(UDPTest, DatagramsCarryTheirSenders) {
	Ref<PacketPeerUDP> server;
	server.instantiate();
	ASSERT_EQ(server->bind(0, IPAddress("127.0.0.1")), OK);
	const int port = server->get_local_port();
	ASSERT_GT(port, 0);
	EXPECT_TRUE(server->is_bound());
	EXPECT_EQ(server->get_max_packet_size(), 512);

	Ref<PacketPeerUDP> a;
	a.instantiate();
	Ref<PacketPeerUDP> b;
	b.instantiate();
	EXPECT_FALSE(a->is_bound());
	ASSERT_EQ(a->call("set_dest_address", "127.0.0.1", port).operator int(), int(OK));
	b->set_dest_address(IPAddress("127.0.0.1"), port);
	const uint8_t one[] = { 1 };
	const uint8_t two[] = { 2, 2 };
	ASSERT_EQ(a->put_packet(one, 1), OK);
	EXPECT_TRUE(a->is_bound());
	ASSERT_EQ(b->put_packet(two, 2), OK);

	wait_for(server, 2);
	const uint8_t *buf = nullptr;
	int size = 0;
	for (int i = 0; i < 2; i++) {
		ASSERT_EQ(server->get_packet(&buf, size), OK);
		EXPECT_EQ(str(server->call("get_packet_ip")), "127.0.0.1");
		const Ref<PacketPeerUDP> &from = size == 1 ? a : b;
		EXPECT_EQ(server->get_packet_port(), from->get_local_port());
	}
	EXPECT_EQ(server->get_packet(&buf, size), ERR_UNAVAILABLE);

	// Connected: earlier datagrams are dropped, replies arrive labelled.
	ASSERT_EQ(a->put_packet(one, 1), OK);
	wait_for(server, 1);
	ASSERT_EQ(server->connect_to_host(IPAddress("127.0.0.1"), a->get_local_port()), OK);
	EXPECT_EQ(server->get_available_packet_count(), 0);
	EXPECT_TRUE(server->is_socket_connected());
	{
		ErrorCapture errors;
		server->set_dest_address(IPAddress("127.0.0.1"), 9);
		EXPECT_TRUE(errors.contains("Destination address cannot be set for connected sockets"));
	}
	a->set_dest_address(IPAddress("127.0.0.1"), port);
	ASSERT_EQ(a->put_var(Vector2i(3, 4)), OK);
	wait_for(server, 1);
	Variant v;
	ASSERT_EQ(server->get_var(v), OK);
	EXPECT_EQ(Vector2i(v), Vector2i(3, 4));

	// Closing forgets everything queued.
	ASSERT_EQ(a->put_packet(one, 1), OK);
	wait_for(server, 1);
	server->close();
	EXPECT_FALSE(server->is_socket_connected());
	EXPECT_EQ(server->get_available_packet_count(), -1);
	EXPECT_EQ(server->get_packet(&buf, size), FAILED);
}

TEST_F(UDPTest, Refusals) {
	Ref<PacketPeerUDP> peer;
	peer.instantiate();
	ErrorCapture errors;
	for (int port : { -1, 65536 }) {
		EXPECT_EQ(peer->bind(port), ERR_INVALID_PARAMETER);
	}
	EXPECT_TRUE(errors.contains("The local port number must be between 0 and 65535 (inclusive)."));
	EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 0), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("The remote port number must be between 1 and 65535 (inclusive)."));
	EXPECT_EQ(peer->connect_to_host(IPAddress("*"), 80), ERR_INVALID_PARAMETER);
	const uint8_t one[] = { 1 };
	EXPECT_EQ(peer->put_packet(one, 1), ERR_UNCONFIGURED);
	ASSERT_EQ(peer->bind(0), OK);
	EXPECT_EQ(peer->bind(0), ERR_ALREADY_IN_USE);

	// The queue refuses what it cannot hold, and sizes beyond one datagram.
	EXPECT_EQ(peer->store_packet(IPAddress("10.0.0.1"), 5, one, 70000), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->store_packet(IPAddress("10.0.0.1"), 5, one, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->store_packet(IPAddress("10.0.0.1"), 5, one, 1), OK);
	const uint8_t *buf = nullptr;
	int size = 0;
	ASSERT_EQ(peer->get_packet(&buf, size), OK);
	EXPECT_EQ(str(String(peer->get_packet_address())), "10.0.0.1");
	EXPECT_EQ(peer->get_packet_port(), 5);
}

TEST(UDPWithoutSockets, EveryOperationIsUnavailable) {
	ErrorCapture errors;
	Ref<PacketPeerUDP> peer;
	peer.instantiate();
	EXPECT_TRUE(errors.contains("Unable to create network socket, platform not supported"));
	EXPECT_EQ(peer->bind(0), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->wait(), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->get_local_port(), 0);
	EXPECT_FALSE(peer->is_bound());
}

} // namespace

#include "core/io/packet_peer_dtls.h"

namespace {

// What a TLS module would install.
class FakeDTLS : public PacketPeerDTLS {
	VXCLASS(FakeDTLS, PacketPeerDTLS);

public:
	void poll() override {}
	Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &, Ref<TLSOptions>) override {
		return p_base.is_null() || !p_base->is_socket_connected() ? ERR_INVALID_PARAMETER : OK;
	}
	void disconnect_from_peer() override {}
	Status get_status() const override { return STATUS_DISCONNECTED; }
	int get_available_packet_count() const override { return 0; }
	Error get_packet(const uint8_t **, int &) override { return ERR_UNAVAILABLE; }
	Error put_packet(const uint8_t *, int) override { return ERR_UNAVAILABLE; }
	int get_max_packet_size() const override { return 0; }

	static PacketPeerDTLS *make(bool) { return memnew(FakeDTLS); }
};

TEST(PacketPeerDTLS, OnlyWithATLSModule) {
	EXPECT_EQ(PacketPeerDTLS::create(), nullptr);
	EXPECT_FALSE(PacketPeerDTLS::is_available());

	PacketPeerDTLS::set_create_func(&FakeDTLS::make, true);
	Ref<PacketPeerDTLS> peer = Ref<PacketPeerDTLS>(PacketPeerDTLS::create());
	ASSERT_TRUE(peer.is_valid());
	EXPECT_TRUE(PacketPeerDTLS::is_available());
	EXPECT_EQ(int(peer->call("get_status")), int(PacketPeerDTLS::STATUS_DISCONNECTED));
	EXPECT_EQ(peer->connect_to_peer(Ref<PacketPeerUDP>(), "host"), ERR_INVALID_PARAMETER);

	PacketPeerDTLS::set_create_func(nullptr, false);
	EXPECT_EQ(PacketPeerDTLS::create(), nullptr);
	EXPECT_FALSE(PacketPeerDTLS::is_available());
}

} // namespace
