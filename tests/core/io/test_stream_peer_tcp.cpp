#include "core/io/tcp_server.h"
#include "core/io/uds_server.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/stream_peer_uds.h"
#include "core/object/class_db.h"
#include "tests/support/net_socket_scope.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// A socket whose connection attempt never completes.
class StuckSocket : public NetSocket {
	VXCLASS(StuckSocket, NetSocket);
	bool open_flag = false;

public:
	static NetSocket *create_stuck() { return memnew(StuckSocket); }
	Error open(Family, Type, IP::Type &) override {
		open_flag = true;
		return OK;
	}
	void close() override { open_flag = false; }
	Error bind(Address) override { return OK; }
	Error listen(int) override { return OK; }
	Error connect_to_host(Address) override { return ERR_BUSY; }
	Error poll(PollType, int) const override { return ERR_BUSY; }
	Error recv(uint8_t *, int, int &) override { return ERR_BUSY; }
	Error send(const uint8_t *, int, int &) override { return ERR_BUSY; }
	Error recvfrom(uint8_t *, int, int &, IPAddress &, uint16_t &, bool) override { return ERR_BUSY; }
	Error sendto(const uint8_t *, int, int &, IPAddress, uint16_t) override { return ERR_BUSY; }
	void set_broadcasting_enabled(bool) override {}
	void set_ipv6_only_enabled(bool) override {}
	Error join_multicast_group(const IPAddress &, const String &) override { return ERR_UNAVAILABLE; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return ERR_UNAVAILABLE; }
	Ref<NetSocket> accept(Address &) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return 0; }
	Error get_socket_address(Address *) const override { return FAILED; }
	void set_blocking_enabled(bool) override {}
	void set_tcp_no_delay_enabled(bool) override {}
	void set_reuse_address_enabled(bool) override {}
};

class SocketTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<StreamPeerTCP>();
		ClassDB::register_class<StreamPeerUDS>();
		ClassDB::register_class<TCPServer>();
		ClassDB::register_class<UDSServer>();
		sockets = memnew(NetSocketScope);
	}
	void TearDown() override { memdelete(sockets); }

	NetSocketScope *sockets = nullptr;

	// Polls the client until it leaves STATUS_CONNECTING (bounded).
	static void settle(const Ref<StreamPeerTCP> &p_peer) {
		for (int i = 0; i < 2000 && p_peer->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
			p_peer->poll();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}

	// A connected pair over loopback: the client and the accepted peer.
	static void connect_pair(const Ref<TCPServer> &p_server, Ref<StreamPeerTCP> &r_client, Ref<StreamPeerTCP> &r_accepted) {
		ASSERT_EQ(p_server->listen(0, IPAddress("127.0.0.1")), OK);
		r_client.instantiate();
		ASSERT_EQ(r_client->connect_to_host(IPAddress("127.0.0.1"), p_server->get_local_port()), OK);
		for (int i = 0; i < 2000 && r_accepted.is_null(); i++) {
			r_accepted = p_server->take_connection();
			if (r_accepted.is_null()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		ASSERT_TRUE(r_accepted.is_valid());
		settle(r_client);
		ASSERT_EQ(r_client->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	}
};

} // namespace

TEST_F(SocketTest, LoopbackConnectionCarriesDataBothWays) {
	Ref<TCPServer> server;
	server.instantiate();
	EXPECT_TRUE(server->take_connection().is_null());
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(server, client, accepted);
	EXPECT_GT(server->get_local_port(), 0);
	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(String(accepted->get_connected_host()), "127.0.0.1");
	EXPECT_EQ(client->get_connected_port(), server->get_local_port());

	client->put_32(0x12345678);
	client->put_utf8_string("hello");
	EXPECT_EQ(accepted->get_32(), 0x12345678);
	EXPECT_EQ(accepted->get_utf8_string(), "hello");

	// A partial read returns after the first receive.
	const uint8_t forty[40] = {};
	ASSERT_EQ(accepted->put_data(forty, 40), OK);
	uint8_t buf[100];
	int got = 0;
	for (int i = 0; i < 2000 && got == 0; i++) {
		ASSERT_EQ(client->get_partial_data(buf, 100, got), OK);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(got, 40);
	EXPECT_EQ(client->put_data(buf, 0), OK);

	// The remote side closes: poll goes back to no connection, not an error.
	accepted->disconnect_from_host();
	for (int i = 0; i < 2000 && client->get_status() == StreamPeerSocket::STATUS_CONNECTED; i++) {
		EXPECT_EQ(client->poll(), OK);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_EQ(client->get_connected_port(), 0);
	EXPECT_EQ(client->get_partial_data(buf, 1, got), FAILED);
}

TEST_F(SocketTest, BlockingReadMeetsTheRemoteClose) {
	Ref<TCPServer> server;
	server.instantiate();
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(server, client, accepted);
	const uint8_t ten[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
	ASSERT_EQ(accepted->put_data(ten, 10), OK);
	accepted->disconnect_from_host();
	uint8_t buf[100];
	EXPECT_EQ(client->get_data(buf, 100), ERR_FILE_EOF);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_EQ(buf[9], 10);
}

TEST_F(SocketTest, ArgumentChecksTable) {
	ErrorCapture errors;
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 65536), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("The remote port number must be between 1 and 65535 (inclusive)."));
	EXPECT_EQ(peer->connect_to_host(IPAddress(), 80), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->bind(65536, IPAddress("*")), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("The local port number must be between 0 and 65535 (inclusive)."));
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_EQ(peer->put_data(nullptr, 0), FAILED);
	EXPECT_EQ(peer->get_local_port(), 0);

	Ref<TCPServer> server;
	server.instantiate();
	EXPECT_EQ(server->call("listen", 0, "not an address").operator int64_t(), int64_t(ERR_INVALID_PARAMETER));
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	EXPECT_EQ(server->listen(0, IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(server->is_listening());

	// A port another socket holds.
	Ref<TCPServer> second;
	second.instantiate();
	EXPECT_EQ(second->listen(uint16_t(server->get_local_port()), IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(second->is_listening());

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(server->listen(0), OK);

	Ref<StreamPeerTCP> connected, accepted;
	Ref<TCPServer> third;
	third.instantiate();
	connect_pair(third, connected, accepted);
	EXPECT_EQ(connected->connect_to_host(IPAddress("127.0.0.1"), 80), ERR_ALREADY_IN_USE);
}

TEST_F(SocketTest, ConnectionAttemptTimesOutAfterItsDeadline) {
	NetSocket::set_create_func(&StuckSocket::create_stuck);
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 9), OK);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	// 30 s of the fake tick clock: at the deadline it is still connecting.
	TestOS::get()->advance_ticks(30000 * 1000);
	EXPECT_EQ(peer->poll(), OK);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	TestOS::get()->advance_ticks(1000);
	EXPECT_EQ(peer->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_ERROR);
	EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 9), ERR_ALREADY_IN_USE);
}

TEST_F(SocketTest, UnixDomainSocketsAreRefusedOnThisPlatform) {
	ErrorCapture errors;
	Ref<StreamPeerUDS> peer;
	peer.instantiate();
	EXPECT_EQ(peer->connect_to_host(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->connect_to_host("/tmp/orvex.sock"), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->bind("/tmp/orvex.sock"), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_EQ(peer->get_connected_path(), "");

	Ref<UDSServer> server;
	server.instantiate();
	EXPECT_EQ(server->listen(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(server->listen("/tmp/orvex.sock"), ERR_CANT_CREATE);
	EXPECT_TRUE(errors.contains("err != OK"));
	EXPECT_TRUE(server->take_connection().is_null());
}

TEST_F(SocketTest, WithoutPlatformSocketsEverythingRefuses) {
	NetSocket::set_create_func(nullptr);
	ErrorCapture errors;
	Ref<TCPServer> server;
	server.instantiate();
	EXPECT_TRUE(errors.contains("Unable to create network socket, platform not supported"));
	EXPECT_FALSE(server->is_listening());
	EXPECT_TRUE(errors.contains("_sock.is_null()"));
	EXPECT_EQ(server->listen(0), ERR_UNAVAILABLE);
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	EXPECT_EQ(peer->put_data(nullptr, 1), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->get_available_bytes(), -1);
}

TEST(StreamPeerTLS, NoImplementationInstalled) {
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_EQ(StreamPeerTLS::create(), nullptr);
}
