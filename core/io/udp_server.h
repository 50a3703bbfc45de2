// UDPServer: a connection-like server over one UDP socket. Every remote
// endpoint (address and port) that sends to it becomes a PacketPeerUDP
// sharing the server's socket. New endpoints wait in a bounded pending list
// until take_connection; datagrams from known endpoints go into their peer's
// queue. All receiving happens in poll, which the user calls regularly; a
// taken peer receives only while its server is polled.
//
// Pending peers belong to the server; a taken peer belongs to the caller's
// references and removes its own record through drop_peer when closed.
//
// One thread at a time; nothing is locked.
#pragma once

#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class PacketPeerUDP;

class UDPServer : public RefCounted {
	VXCLASS(UDPServer, RefCounted);

	enum {
		PACKET_BUFFER_SIZE = 65536,
	};

	struct Peer {
		PacketPeerUDP *peer = nullptr;
		IPAddress ip;
		uint16_t port = 0;

		bool is_endpoint(const IPAddress &p_ip, uint16_t p_port) const;
	};

	uint8_t recv_buffer[PACKET_BUFFER_SIZE];
	LocalVector<Peer> peers;
	LocalVector<Peer> pending;
	int max_pending_connections = 16;
	Ref<NetSocket> _sock;

	// Index of the record for the endpoint in p_list, -1 when none.
	static int _find(const LocalVector<Peer> &p_list, const IPAddress &p_ip, uint16_t p_port);

protected:
	static void _bind_methods();

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	// Drains the socket, routing each datagram to its peer. ERR_UNCONFIGURED
	// before listen, FAILED on a receive error.
	Error poll();
	bool is_connection_available() const;
	// The oldest pending peer, now the caller's; null when none.
	Ref<PacketPeerUDP> take_connection();
	bool is_listening() const;
	// 0 when the socket cannot tell (or there is no socket).
	int get_local_port() const;
	// Closes the socket; taken peers are left closed, pending ones deleted.
	void stop();
	// Refuses negative values; lowering it deletes the newest pending peers.
	void set_max_pending_connections(int p_max);
	int get_max_pending_connections() const { return max_pending_connections; }

	// Called by a taken peer when it closes.
	void drop_peer(const IPAddress &p_peer_address, uint16_t p_peer_port);

	UDPServer();
	~UDPServer() override;
};
