// UDSServer: listens on a Unix-domain path and turns waiting connections into
// connected StreamPeerUDS peers (which keep no remote path). Where the
// platform has no Unix-domain sockets, listen fails with ERR_CANT_CREATE.
#pragma once

#include "core/io/socket_server.h"
#include "core/io/stream_peer_uds.h"

class UDSServer : public SocketServer {
	VXCLASS(UDSServer, SocketServer);

protected:
	static void _bind_methods();

public:
	Error listen(const String &p_path);
	Ref<StreamPeerUDS> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override;
};
