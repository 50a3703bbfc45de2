// CoreBind: the script-facing wrappers of the core services, each reached by
// scripts under its plain class name.
//
// Marshalls: conversions between values, bytes, UTF-8 text and Base64 text
// (RFC 4648, "=" padding, no line breaks). The Base64 of a value holds the
// engine's binary value encoding. No state; any thread.
//
// Untrusted Base64 must be decoded with allow_objects false: with true, the
// data names the classes that get instantiated.
#pragma once

#include "core/object/object.h"
#include "core/variant/variant.h"

namespace CoreBind {

class Marshalls : public Object {
	VXCLASS(Marshalls, Object);

	static Marshalls *singleton;

protected:
	static void _bind_methods();

public:
	static Marshalls *get_singleton() { return singleton; }

	// "" with a report when the value cannot be encoded.
	String variant_to_base64(const Variant &p_var, bool p_full_objects = false);
	// Null with a report for bad Base64 or bad encoded data. Bytes after the
	// first value are ignored.
	Variant base64_to_variant(const String &p_str, bool p_allow_objects = false);

	String raw_to_base64(const Vector<uint8_t> &p_arr);
	Vector<uint8_t> base64_to_raw(const String &p_str);

	String utf8_to_base64(const String &p_str);
	// The text ends at the first zero byte of the decoded data.
	String base64_to_utf8(const String &p_str);

	// The first instance is the singleton.
	Marshalls() {
		if (!singleton) {
			singleton = this;
		}
	}
	~Marshalls() override {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};

} // namespace CoreBind
