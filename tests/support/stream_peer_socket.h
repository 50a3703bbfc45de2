// Stands in for core/io (the TCP stream peer, not built yet): a StreamPeer
// over a connected non-blocking POSIX socket, for tests that talk to a
// loopback server of their own. Partial reads answer OK with 0 bytes when
// nothing is waiting and ERR_FILE_EOF once the peer closed.
#pragma once

#include "core/io/stream_peer.h"

class StreamPeerSocket : public StreamPeer {
	VXCLASS(StreamPeerSocket, StreamPeer);

	int fd = -1;

public:
	// Connects to 127.0.0.1:p_port; null when that fails.
	static Ref<StreamPeerSocket> connect_loopback(int p_port);

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	~StreamPeerSocket() override;
};

// A listening socket on 127.0.0.1 with a port the system chose.
struct LoopbackListener {
	int fd = -1;
	int port = 0;

	LoopbackListener();
	~LoopbackListener();
	// The next connection (blocking), or -1.
	int accept_one() const;
};
