// PacketPeerUDP: a packet peer over one UDP socket. It binds to a local port
// and receives from anyone, sends to a destination set beforehand, or
// connects to one remote address. Received datagrams queue in a ring, each
// with its source address and port, until get_packet takes them; a datagram
// that does not fit the free space is dropped. No allocation per datagram.
//
// A UDPServer can hand out peers that share its socket: the server reads
// the socket and pushes each datagram into the matching peer's queue, and
// the peer sends through the shared socket to its endpoint. Such a peer
// refuses connect, multicast and broadcast changes.
//
// One thread at a time; nothing is locked.
#pragma once

#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"

class UDPServer;

class PacketPeerUDP : public PacketPeer {
	VXCLASS(PacketPeerUDP, PacketPeer);

	enum {
		PACKET_BUFFER_SIZE = 65536,
		// Address (16), port (4) and size (4) before each queued payload.
		ENTRY_HEADER_SIZE = 24,
	};

	mutable RingBuffer<uint8_t> recv_ring;
	mutable uint8_t recv_buffer[PACKET_BUFFER_SIZE];
	uint8_t packet_buffer[PACKET_BUFFER_SIZE];
	IPAddress packet_ip;
	int packet_port = 0;
	mutable int queue_count = 0;

	IPAddress peer_addr;
	int peer_port = 0;
	bool connected = false;
	bool blocking = true;
	bool broadcast = false;
	// The server whose socket this peer shares; not owned.
	UDPServer *udp_server = nullptr;
	Ref<NetSocket> _sock;

	// Drains the socket into the queue.
	Error _poll() const;
	// Opens the socket for p_for's family, non-blocking.
	Error _open_on_demand(const IPAddress &p_for, bool p_apply_broadcast);

	Error _set_dest_address(const String &p_address, int p_port);
	String _get_packet_ip() const { return String(packet_ip); }

protected:
	static void _bind_methods();

public:
	// ERR_INVALID_PARAMETER for a port outside 0..65535 or a bad address;
	// ERR_ALREADY_IN_USE when already open.
	Error bind(int p_port, const IPAddress &p_bind_address = IPAddress("*"), int p_recv_buffer_size = 65536);
	void close();
	// Blocks until a datagram can be read.
	Error wait();
	bool is_bound() const;

	// Also drops what was queued before.
	Error connect_to_host(const IPAddress &p_host, int p_port);
	bool is_socket_connected() const { return connected; }

	IPAddress get_packet_address() const { return packet_ip; }
	int get_packet_port() const { return packet_port; }
	int get_local_port() const;
	// Refused (reported) while connected.
	void set_dest_address(const IPAddress &p_address, int p_port);
	void set_broadcast_enabled(bool p_enabled);
	// put_packet retries while the socket would block.
	void set_blocking_mode(bool p_enable) { blocking = p_enable; }

	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);

	// Queues one datagram; ERR_OUT_OF_MEMORY (nothing written) when it does
	// not fit, ERR_INVALID_PARAMETER for a size outside 0..65536.
	Error store_packet(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_buf, int p_buf_size);

	// For UDPServer: makes this peer the endpoint p_ip:p_port of the
	// server's socket p_sock.
	Error connect_shared_socket(Ref<NetSocket> p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server);
	// For UDPServer when it stops: leaves the server's socket to it and
	// closes this peer.
	void disconnect_shared_socket();

	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override { return 512; }

	PacketPeerUDP();
	~PacketPeerUDP() override;
};
