// SocketServer: the base of the stream socket servers (TCPServer,
// UDSServer). It owns the listening socket; users poll it. An open socket is
// a listening one: a failed bind or listen closes it again.
//
// Threads: no lock; a server is used by one thread at a time.
#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_uds.h"

class SocketServer : public RefCounted {
	VXCLASS(SocketServer, RefCounted);

protected:
	Ref<NetSocket> _sock;

	static void _bind_methods();
	// For the derived listen operations, once they opened _sock: binds and
	// listens with a backlog of 8; ERR_ALREADY_IN_USE for any bind failure.
	Error bind_and_listen(const NetSocket::Address &p_addr);

public:
	bool is_listening() const;
	bool is_connection_available() const;
	void stop();
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	SocketServer();
	~SocketServer() override;
};

class TCPServer : public SocketServer {
	VXCLASS(TCPServer, SocketServer);

protected:
	static void _bind_methods();
	Error _listen_text(int p_port, const String &p_bind_address) { return listen(uint16_t(p_port), IPAddress(p_bind_address)); }

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	int get_local_port() const;
	Ref<StreamPeerTCP> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override;
};

class UDSServer : public SocketServer {
	VXCLASS(UDSServer, SocketServer);

protected:
	static void _bind_methods();

public:
	Error listen(const String &p_path);
	Ref<StreamPeerUDS> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override;
};
