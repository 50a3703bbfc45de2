// StreamPeerTCP: a TCP/IP connection to an address and port. The connection
// attempt may take "network/limits/tcp/connect_timeout_seconds" (default 30).
#pragma once

#include "core/io/stream_peer_socket.h"

class StreamPeerTCP : public StreamPeerSocket {
	VXCLASS(StreamPeerTCP, StreamPeerSocket);

protected:
	static void _bind_methods();
	// The script form: address text or a host name (resolved, blocking).
	Error _connect(const String &p_address, int p_port);
	// Addresses cross the script boundary as text ("*" is the wildcard).
	Error _bind_text(int p_port, const String &p_host) { return bind(p_port, IPAddress(p_host)); }
	String _get_connected_host_text() const { return String(peer_address.addr); }

public:
	void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	Error bind(int p_port, const IPAddress &p_host);
	Error connect_to_host(const IPAddress &p_host, int p_port);
	IPAddress get_connected_host() const { return peer_address.addr; }
	int get_connected_port() const { return peer_address.port; }
	int get_local_port() const;
	void set_no_delay(bool p_enabled);
};
