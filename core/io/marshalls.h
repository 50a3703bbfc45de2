// The engine's binary value encoding: the one byte form of a Variant used on
// the wire (debugger, packet peers), in files (the binary settings file,
// store_var) and by the byte-array and Base64 value functions.
//
// Layout: little-endian on every host, each value a multiple of 4 bytes. A
// u32 header word carries the type number in bits 0-7 and flags in bits
// 16-19 (64-bit int/float payload, f64 reals when reading, object sent as its
// id, the typing kinds of arrays and dictionaries); the payload follows.
// Strings are a u32 byte length, the UTF-8 bytes and zero padding to 4.
//
// Trust: encode with full objects off and decode with objects disallowed for
// anything that crosses a process boundary. An object then travels as its
// instance id and comes back as an EncodedObjectAsID; full objects
// instantiate the class the data names and run its property setters.
//
// Decoding checks every count and length against the bytes left before it
// reads or allocates anything, so truncated or hostile input fails with a
// report instead of reading past the buffer or reserving huge arrays.
//
// Both functions keep no state and may run on any thread.
#pragma once

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

#include <cstring>

// --- Little-endian fields, assembled byte by byte ---------------------------
// Each writer returns the field's size and writes nothing for a null p_arr.

inline unsigned int encode_uint16(uint16_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 2; i++) {
		p_arr[i] = uint8_t(p_uint >> (8 * i));
	}
	return 2;
}

inline unsigned int encode_uint32(uint32_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		p_arr[i] = uint8_t(p_uint >> (8 * i));
	}
	return 4;
}

inline unsigned int encode_uint64(uint64_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 8; i++) {
		p_arr[i] = uint8_t(p_uint >> (8 * i));
	}
	return 8;
}

inline unsigned int encode_float(float p_float, uint8_t *p_arr) {
	uint32_t bits;
	memcpy(&bits, &p_float, 4);
	return encode_uint32(bits, p_arr);
}

inline unsigned int encode_double(double p_double, uint8_t *p_arr) {
	uint64_t bits;
	memcpy(&bits, &p_double, 8);
	return encode_uint64(bits, p_arr);
}

inline uint16_t decode_uint16(const uint8_t *p_arr) {
	return uint16_t(p_arr[0] | (p_arr[1] << 8));
}

inline uint32_t decode_uint32(const uint8_t *p_arr) {
	uint32_t u = 0;
	for (int i = 3; i >= 0; i--) {
		u = (u << 8) | p_arr[i];
	}
	return u;
}

inline uint64_t decode_uint64(const uint8_t *p_arr) {
	uint64_t u = 0;
	for (int i = 7; i >= 0; i--) {
		u = (u << 8) | p_arr[i];
	}
	return u;
}

inline float decode_float(const uint8_t *p_arr) {
	const uint32_t bits = decode_uint32(p_arr);
	float f;
	memcpy(&f, &bits, 4);
	return f;
}

inline double decode_double(const uint8_t *p_arr) {
	const uint64_t bits = decode_uint64(p_arr);
	double d;
	memcpy(&d, &bits, 8);
	return d;
}

// What the decoder hands out for an object that arrived as its bare instance
// id. It never looks the id up and holds no reference to that object. Its
// class name also stands for the class of typed containers whose classes may
// not travel.
class EncodedObjectAsID : public RefCounted {
	VXCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }

	EncodedObjectAsID() {}
};

// Encodes p_variant at r_buffer, or only measures it when r_buffer is null
// (both passes run the same checks and give the same r_len). r_len is set to
// the bytes of the value. On failure the buffer holds a partial encoding.
// ERR_OUT_OF_MEMORY: nested deeper than Variant::MAX_RECURSION_DEPTH (or
// larger than an int can count); ERR_INVALID_PARAMETER: a full object whose
// class cannot be instantiated; ERR_UNAVAILABLE: a script (of an object or a
// container typing) without a "res://" path while full objects are on.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);

// Decodes one value from the p_len bytes at p_buffer. r_variant is assigned
// only on success; r_len (may be null) gets the bytes the value occupies,
// which for a byte array at the very end may count padding past p_len.
// ERR_INVALID_DATA: short or malformed data; ERR_FILE_EOF: a string longer
// than the data; ERR_UNAUTHORIZED: a full object while p_allow_objects is
// off; ERR_OUT_OF_MEMORY: nested too deep.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);
