// StreamPeer: the abstract two-way byte stream. A concrete stream supplies
// five primitives (write all, write some, read all, read some, bytes readable
// now); StreamPeer builds the typed operations on them: integers of 8 to 64
// bits, half/single/double floats, length-prefixed Latin-1 and UTF-8 strings
// and whole values in the binary value encoding, in a per-stream byte order
// (little-endian unless big_endian is set; the value encoding keeps its own
// little-endian layout).
//
// Length prefixes come from outside: a string or value read grows its
// buffer as its bytes arrive, never by more than a chunk ahead of them.
//
// StreamPeerExtension: the five primitives are script or extension methods.
// StreamPeerBuffer: a stream over a growable byte array with one position
// shared by reads and writes; reads deliver what lies before the end.
//
// Threads: no locks and no per-thread state; one stream is used by one
// thread at a time.
#pragma once

#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/variant/array.h"

class StreamPeer : public RefCounted {
	VXCLASS(StreamPeer, RefCounted);

protected:
	static void _bind_methods();

	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);

	bool big_endian = false;

	// Reads exactly p_bytes bytes into r_data, growing it as they arrive.
	Error _read_counted(int p_bytes, Vector<uint8_t> &r_data);
	void _put_bits(uint64_t p_bits, int p_width);
	uint64_t _get_bits(int p_width);

public:
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }

	void put_8(int8_t p_val);
	void put_u8(uint8_t p_val);
	void put_16(int16_t p_val);
	void put_u16(uint16_t p_val);
	void put_32(int32_t p_val);
	void put_u32(uint32_t p_val);
	void put_64(int64_t p_val);
	void put_u64(uint64_t p_val);
	void put_half(float p_val);
	void put_float(float p_val);
	void put_double(double p_val);
	void put_string(const String &p_string);
	void put_utf8_string(const String &p_string);
	// Writes nothing (after a report) when the value cannot be encoded.
	void put_var(const Variant &p_variant, bool p_full_objects = false);

	int8_t get_8();
	uint8_t get_u8();
	int16_t get_16();
	uint16_t get_u16();
	int32_t get_32();
	uint32_t get_u32();
	int64_t get_64();
	uint64_t get_u64();
	float get_half();
	float get_float();
	double get_double();
	String get_string(int p_bytes = -1);
	String get_utf8_string(int p_bytes = -1);
	Variant get_var(bool p_allow_objects = false);

	// The binary16 pattern of a float (truncated; tiny values become +0) and back.
	static uint16_t float_to_half_bits(float p_value);
	static float half_bits_to_float(uint16_t p_half);

	StreamPeer() {}
};

class StreamPeerExtension : public StreamPeer {
	VXCLASS(StreamPeerExtension, StreamPeer);

protected:
	static void _bind_methods();

	VXVIRTUAL(Error, _get_data, VXExtensionMutablePtr<uint8_t>, int, VXExtensionMutablePtr<int>)
	VXVIRTUAL(Error, _get_partial_data, VXExtensionMutablePtr<uint8_t>, int, VXExtensionMutablePtr<int>)
	VXVIRTUAL(Error, _put_data, VXExtensionConstPtr<uint8_t>, int, VXExtensionMutablePtr<int>)
	VXVIRTUAL(Error, _put_partial_data, VXExtensionConstPtr<uint8_t>, int, VXExtensionMutablePtr<int>)
	VXVIRTUAL_REQUIRED_CONST(int, _get_available_bytes)

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *r_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *r_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;
};

class StreamPeerBuffer : public StreamPeer {
	VXCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	int pointer = 0;

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	// ERR_INVALID_PARAMETER when fewer bytes remained; those were consumed.
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	void seek(int p_pos);
	int get_size() const { return int(data.size()); }
	int get_position() const { return pointer; }
	// The position stays, possibly beyond a shrunken end.
	void resize(int p_size);

	void set_data_array(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data_array() const { return data; }
	void clear();
	Ref<StreamPeerBuffer> duplicate() const;

	StreamPeerBuffer() {}
};
