// StreamPeerUDS: a Unix-domain stream connection to a file-system path. The
// attempt may take "network/limits/unix/connect_timeout_seconds" (default
// 30). Where the platform's socket layer has no Unix-domain family, bind and
// connect_to_host pass its refusal on.
#pragma once

#include "core/io/stream_peer_socket.h"

class StreamPeerUDS : public StreamPeerSocket {
	VXCLASS(StreamPeerUDS, StreamPeerSocket);

	Error _open_unix();

protected:
	static void _bind_methods();

public:
	// The address of a Unix-domain path.
	static NetSocket::Address _unix_address(const String &p_path);
	void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	Error bind(const String &p_path);
	Error connect_to_host(const String &p_path);
	String get_connected_path() const;
};
