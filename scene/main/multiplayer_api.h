// MultiplayerAPI: the high-level multiplayer interface a scene tree holds.
// It owns a multiplayer peer (the transport), polls it, sends remote calls,
// keeps per-object replication configurations and reports peers through
// signals. This class fixes the contract: nine operations an implementation
// supplies, a few built on them, a process-wide name of the class that
// create_default_interface instantiates (MultiplayerAPIExtension while none
// is set), and the compact value encoding of the multiplayer layer.
//
// Compact values: a boolean is one byte (type number, bit 7 the value); an
// integer is a header byte (type number, bits 6-7 the width code) followed by
// the smallest little-endian signed form of 1, 2, 4 or 8 bytes that holds it;
// every other value is the wire encoding of encode_variant, whose first byte
// is the same header. A list is the concatenation of its values; a list of
// exactly one byte array may instead travel as its bare bytes (the raw form).
// Each encoder measures only when given no buffer, so callers size a packet
// first and write it second.
//
// MultiplayerAPIExtension forwards the nine operations to overridables of a
// script or extension class; none is required, missing ones give an
// interface without a peer whose id is 1.
//
// The default interface name is set on the main thread during start-up,
// before scene trees exist; nothing here is locked.
#pragma once

#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "scene/main/multiplayer_peer.h"

class MultiplayerAPI : public RefCounted {
	VXCLASS(MultiplayerAPI, RefCounted);

	// Kept as a String: a StringName held past the name table's shutdown
	// would be reported as leaked.
	static inline String default_interface;

	Error _rpc_bind(int p_peer, Object *p_object, const StringName &p_method, const Array &p_args = Array());
	PackedInt32Array _get_peers_bind();

protected:
	static void _bind_methods();

public:
	enum RPCMode {
		RPC_MODE_DISABLED,
		RPC_MODE_ANY_PEER,
		RPC_MODE_AUTHORITY,
	};

	// Refuses (reported) a name that is not MultiplayerAPI or a class derived
	// from it, keeping the previous one.
	static void set_default_interface(const StringName &p_interface);
	static StringName get_default_interface();
	// An instance of the default interface class; null when that class cannot
	// be instantiated; a MultiplayerAPIExtension when no default is set.
	static Ref<MultiplayerAPI> create_default_interface();

	static Error encode_and_compress_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_allow_object_decoding);
	// r_len (may be null) gets the bytes consumed.
	static Error decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding);
	// A non-null r_raw asks for the raw form and tells whether it was used.
	static Error encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int &r_len, bool *r_raw = nullptr, bool p_allow_object_decoding = false);
	// Decodes as many values as r_variants holds; r_len gets the bytes used.
	static Error decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw = false, bool p_allow_object_decoding = false);

	virtual Error poll() = 0;
	virtual void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) = 0;
	virtual Ref<MultiplayerPeer> get_multiplayer_peer() = 0;
	virtual int get_unique_id() = 0;
	virtual Vector<int> get_peer_ids() = 0;
	virtual Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) = 0;
	virtual int get_remote_sender_id() = 0;
	virtual Error object_configuration_add(Object *p_obj, Variant p_config) = 0;
	virtual Error object_configuration_remove(Object *p_obj, Variant p_config) = 0;

	bool has_multiplayer_peer() { return get_multiplayer_peer().is_valid(); }
	bool is_server() { return get_unique_id() == MultiplayerPeer::TARGET_PEER_SERVER; }
};

VARIANT_ENUM_CAST(MultiplayerAPI::RPCMode)

class MultiplayerAPIExtension : public MultiplayerAPI {
	VXCLASS(MultiplayerAPIExtension, MultiplayerAPI);

protected:
	static void _bind_methods();

public:
	Error poll() override;
	void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) override;
	Ref<MultiplayerPeer> get_multiplayer_peer() override;
	int get_unique_id() override;
	Vector<int> get_peer_ids() override;
	// ERR_UNAVAILABLE, arguments untouched, while _rpc is not supplied.
	Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) override;
	int get_remote_sender_id() override;
	Error object_configuration_add(Object *p_obj, Variant p_config) override;
	Error object_configuration_remove(Object *p_obj, Variant p_config) override;

	// The overridables (each macro leaves the access protected).
	VXVIRTUAL(Error, _poll);
	VXVIRTUAL(void, _set_multiplayer_peer, Ref<MultiplayerPeer>);
	VXVIRTUAL(Ref<MultiplayerPeer>, _get_multiplayer_peer);
	VXVIRTUAL_CONST(int, _get_unique_id);
	VXVIRTUAL_CONST(PackedInt32Array, _get_peer_ids);
	VXVIRTUAL(Error, _rpc, int, Object *, StringName, Array);
	VXVIRTUAL_CONST(int, _get_remote_sender_id);
	VXVIRTUAL(Error, _object_configuration_add, Object *, Variant);
	VXVIRTUAL(Error, _object_configuration_remove, Object *, Variant);
};
