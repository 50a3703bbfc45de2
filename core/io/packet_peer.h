// PacketPeer: the base of every message-oriented transport. A packet is put
// whole and arrives whole, or not at all.
//
// Subclasses implement the four transport operations (get_packet,
// put_packet, get_available_packet_count, get_max_packet_size); this base
// builds on them the byte-array forms and the exchange of whole values
// through the binary value encoding. Values are sent with full objects off
// and read with objects disallowed unless the caller asks otherwise.
// put_var encodes into one reused buffer that grows in powers of two up to
// encode_buffer_max_size (8 MiB by default).
//
// PacketPeerExtension takes its transport operations from a script or an
// extension class. PacketPeerStream frames packets over a byte stream.
//
// One thread at a time per peer; nothing is locked.
#pragma once

#include "core/io/stream_peer.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/ring_buffer.h"
#include "core/templates/vector.h"

class PacketPeer : public RefCounted {
	VXCLASS(PacketPeer, RefCounted);

	Error last_get_error = OK;
	int encode_buffer_max_size = 8 * 1024 * 1024;
	Vector<uint8_t> encode_buffer;

	Variant _bnd_get_var(bool p_allow_objects = false);
	Error _put_packet(const Vector<uint8_t> &p_buffer);
	Vector<uint8_t> _get_packet();
	Error _get_packet_error() const { return last_get_error; }

protected:
	static void _bind_methods();

public:
	virtual int get_available_packet_count() const = 0;
	// On OK r_buffer points at bytes the peer owns, valid until the next
	// operation on the peer.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
	virtual int get_max_packet_size() const = 0;

	// Leaves r_buffer untouched on failure.
	virtual Error get_packet_buffer(Vector<uint8_t> &r_buffer);
	// An empty buffer sends nothing and succeeds.
	virtual Error put_packet_buffer(const Vector<uint8_t> &p_buffer);

	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	// ERR_OUT_OF_MEMORY (nothing sent) when the encoding is larger than the
	// encode buffer limit.
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	// Rounded up to a power of two; 1024 to 256 MiB, else reported and kept.
	void set_encode_buffer_max_size(int p_max_size);
	int get_encode_buffer_max_size() const { return encode_buffer_max_size; }
	Error get_packet_error() const { return last_get_error; }

	PacketPeer() {}
	~PacketPeer() override {}
};

VX_EXTENSION_PTR_NAME(const uint8_t *, "const uint8_t*")

class PacketPeerExtension : public PacketPeer {
	VXCLASS(PacketPeerExtension, PacketPeer);

protected:
	static void _bind_methods();

public:
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_available_packet_count() const override;
	int get_max_packet_size() const override;

	// The overridable transport (each macro leaves the access protected).
	VXVIRTUAL(Error, _get_packet, VXExtensionMutablePtr<const uint8_t *>, VXExtensionMutablePtr<int32_t>);
	VXVIRTUAL(Error, _put_packet, VXExtensionConstPtr<uint8_t>, int);
	VXVIRTUAL_REQUIRED_CONST(int, _get_available_packet_count);
	VXVIRTUAL_REQUIRED_CONST(int, _get_max_packet_size);
};

// Packets over a byte stream: each packet is a u32 little-endian length and
// its bytes. Received bytes gather in a ring; a packet is handed out only
// once all of it has arrived. The ring and both buffers are powers of two
// (2^network/limits/packet_peer_stream/max_buffer_po2 bytes by default, kept
// within 2^8 ... 2^30); the largest packet received is the ring size minus 5,
// the largest sent the output buffer size minus 4.
class PacketPeerStream : public PacketPeer {
	VXCLASS(PacketPeerStream, PacketPeer);

	Ref<StreamPeer> peer;
	// Received bytes are gathered by every transport operation, the
	// counting one included.
	mutable RingBuffer<uint8_t> ring_buffer;
	mutable Vector<uint8_t> input_buffer;
	Vector<uint8_t> output_buffer;

	Error _poll_buffer() const;

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	// The whole output buffer, prefix included.
	int get_max_packet_size() const override;

	// A different stream drops the bytes not yet taken as packets.
	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const { return peer; }

	// Refused (reported) while received bytes wait, or beyond 2^30 bytes.
	void set_input_buffer_max_size(int p_max_size);
	int get_input_buffer_max_size() const;
	// 0 or less leaves room for no payload.
	void set_output_buffer_max_size(int p_max_size);
	int get_output_buffer_max_size() const;

	PacketPeerStream();
};
