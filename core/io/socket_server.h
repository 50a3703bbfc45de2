// SocketServer: the base of the stream socket servers (TCPServer in
// tcp_server.h, UDSServer in uds_server.h). It owns the listening socket; users poll it. An open socket is
// a listening one: a failed bind or listen closes it again.
//
// Threads: no lock; a server is used by one thread at a time.
#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer_socket.h"

class SocketServer : public RefCounted {
	VXCLASS(SocketServer, RefCounted);

protected:
	Ref<NetSocket> _sock;

	static void _bind_methods();
	// For the derived listen operations, once they opened _sock: binds and
	// listens with a backlog of 8; ERR_ALREADY_IN_USE for any bind failure.
	Error bind_and_listen(const NetSocket::Address &p_addr);

	// Accepts one waiting connection into a new peer of type T; null when
	// none is waiting or the accept fails.
	template <typename T>
	Ref<T> _accept_into() {
		if (!is_connection_available()) {
			return Ref<T>();
		}
		NetSocket::Address addr;
		Ref<NetSocket> accepted = _sock->accept(addr);
		if (accepted.is_null()) {
			return Ref<T>();
		}
		Ref<T> peer;
		peer.instantiate();
		peer->accept_socket(accepted, addr);
		return peer;
	}

public:
	bool is_listening() const;
	bool is_connection_available() const;
	void stop();
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	SocketServer();
	~SocketServer() override;
};
