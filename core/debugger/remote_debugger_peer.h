// The transport between the running game and the debugging tool: whole
// messages (one Array each) in, whole messages out.
//
// RemoteDebuggerPeerTCP works over one connected stream socket (TCP for
// "tcp://host[:port]", port 6007 by default; a Unix-domain stream for
// "unix://path", which no scheme registers). Each message is one frame:
//   u32 payload length N (little-endian) | N bytes: the Array, value-encoded
// Outgoing values are encoded without full objects (objects go as ids);
// incoming ones are decoded without objects and must use exactly N bytes.
// A length prefix above the 8 MiB + 4 input buffer cannot be trusted to find
// the next frame, so it closes the connection.
//
// Limits: outgoing payloads up to 8,388,604 bytes, incoming up to 8,388,612;
// get_max_message_size() reports 8,388,608. At most
// "network/limits/debugger/max_queued_messages" messages wait to be sent;
// reading pauses once more than that many wait to be taken.
//
// Threads: the peer's own thread does all socket work, encoding and
// decoding, in passes of at least 6.9 ms. Any thread may call put_message,
// has_message and get_message; the mutex guards the two queues and is held
// only to add or take one message. close() joins the thread before the
// buffers go.
#pragma once

#include "core/io/stream_peer_socket.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include <atomic>

class RemoteDebuggerPeer : public RefCounted {
	VXCLASS(RemoteDebuggerPeer, RefCounted);

protected:
	int max_queued_messages = 4096;

public:
	virtual bool is_peer_connected() = 0;
	virtual int get_max_message_size() const = 0;
	virtual bool has_message() = 0;
	// ERR_OUT_OF_MEMORY when the out queue is full.
	virtual Error put_message(const Array &p_arr) = 0;
	// Reports and returns an empty Array when nothing is queued.
	virtual Array get_message() = 0;
	virtual void close() = 0;
	virtual void poll() = 0;
	virtual bool can_block() const { return true; }

	RemoteDebuggerPeer();
};

class RemoteDebuggerPeerTCP : public RemoteDebuggerPeer {
	VXCLASS(RemoteDebuggerPeerTCP, RemoteDebuggerPeer);

public:
	static constexpr int MAX_MESSAGE_SIZE = 8 << 20;
	static constexpr int OUT_BUFFER_SIZE = 8 << 20;
	static constexpr int IN_BUFFER_SIZE = (8 << 20) + 4;
	static constexpr int DEFAULT_PORT = 6007;

private:
	Ref<StreamPeerSocket> tcp_client;
	Mutex mutex;
	Thread thread;
	List<Array> in_queue;
	List<Array> out_queue;
	// Read by has_message without the mutex.
	std::atomic<int> in_queue_size{ 0 };
	int out_left = 0;
	int out_pos = 0;
	Vector<uint8_t> out_buf;
	int in_left = 0;
	int in_pos = 0;
	Vector<uint8_t> in_buf;
	std::atomic<bool> connected{ false };
	std::atomic<bool> running{ false };

	static void _thread_func(void *p_ud);
	void _poll();
	void _write_out();
	void _read_in();

public:
	static RemoteDebuggerPeer *create_tcp(const String &p_uri);
	static RemoteDebuggerPeer *create_unix(const String &p_uri);
	// Waits for p_stream to connect (six polls over about 3.1 s); FAILED,
	// reported, when it does not.
	static Error _try_connect(Ref<StreamPeerSocket> p_stream);

	bool is_peer_connected() override { return connected; }
	int get_max_message_size() const override { return MAX_MESSAGE_SIZE; }
	bool has_message() override { return in_queue_size > 0; }
	Error put_message(const Array &p_arr) override;
	Array get_message() override;
	void close() override;
	void poll() override {}

	// p_stream must be connected; the peer thread starts at once.
	RemoteDebuggerPeerTCP(Ref<StreamPeerSocket> p_stream);
	~RemoteDebuggerPeerTCP() override;
};
