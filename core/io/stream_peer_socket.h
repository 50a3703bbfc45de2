// StreamPeerSocket: the byte stream over one connected, non-blocking stream
// socket; StreamPeerTCP and StreamPeerUDS start connections, StreamPeerSocket
// moves the data. connect_to_host returns at once and poll() completes the
// connection, notices a remote close and socket errors. The blocking data
// forms wait on the socket until everything moved; the partial forms do what
// is possible now.
//
// Threads: no lock and no thread of its own; one peer is used by one thread
// at a time.
#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

class StreamPeerSocket : public StreamPeer {
	VXCLASS(StreamPeerSocket, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

protected:
	Ref<NetSocket> _sock;
	uint64_t timeout = 0;
	Status status = STATUS_NONE;
	NetSocket::Address peer_address;

	// Blocks until the socket is ready; false (disconnected) when it fails.
	bool _wait_or_drop(NetSocket::PollType p_type);
	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);
	// Starts a connection of an opened socket; the error when it fails at once.
	Error _start_connection(const NetSocket::Address &p_addr, uint64_t p_timeout_msec);

	static void _bind_methods();

public:
	virtual void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) = 0;

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	Error poll();
	Status get_status() const { return status; }
	void disconnect_from_host();
	Error wait(NetSocket::PollType p_type, int p_timeout = 0);

	StreamPeerSocket();
	~StreamPeerSocket() override;
};

VARIANT_ENUM_CAST(StreamPeerSocket::Status);

// The local port of a socket, 0 without one or when it cannot tell.
int net_socket_local_port(const Ref<NetSocket> &p_sock);
