// StreamPeerGZIP: a stream that compresses or decompresses what is written to
// it (gzip, or the zlib format with use_deflate) and holds the result in a
// ring for reading. Start one direction, write input, read output; when
// compressing, finish() ends the compressed stream. Writes stop while the
// ring has 1024 bytes of room or less, so a caller reads before writing more.
//
// finish() may need several rounds when the rest of the stream does not fit
// the ring: it then fails with ERR_OUT_OF_MEMORY after writing what fits,
// and a later finish() (after reading) goes on where it stopped.
//
// Threads: no locks; a peer is used by one thread at a time.
#pragma once

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

class StreamPeerGZIP : public StreamPeer {
	VXCLASS(StreamPeerGZIP, StreamPeer);

	void *ctx = nullptr; // z_stream, owned
	bool compressing = true;
	RingBuffer<uint8_t> rb;
	Vector<uint8_t> buffer;

	Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close, bool *r_ended = nullptr);
	void _close();
	Error _start(bool p_compress, bool p_is_deflate, int p_buffer_size);

protected:
	static void _bind_methods();

public:
	Error start_compression(bool p_is_deflate = false, int p_buffer_size = 65535);
	Error start_decompression(bool p_is_deflate = false, int p_buffer_size = 65535);
	Error finish();
	void clear();

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerGZIP() {}
	~StreamPeerGZIP() override;
};
