// TCPServer: listens on a TCP port and turns waiting connections into
// connected StreamPeerTCP peers; users poll. No locks.
#pragma once

#include "core/io/socket_server.h"
#include "core/io/stream_peer_tcp.h"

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
