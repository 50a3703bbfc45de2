// PacketPeerDTLS: the packet peer of a DTLS client connection carried over a
// connected UDP peer. The TLS module supplies the implementation through a
// factory; without it the class cannot be created (create gives null and
// is_available false). Creating the class by name goes through create.
#pragma once

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_udp.h"

class PacketPeerDTLS : public PacketPeer {
	VXCLASS(PacketPeerDTLS, PacketPeer);

protected:
	static PacketPeerDTLS *(*_create)(bool p_notify_postinitialize);
	static bool available;

	static void _bind_methods();

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

	// Advances the handshake and reads incoming records.
	virtual void poll() = 0;
	// A null or unconnected UDP peer is refused with ERR_INVALID_PARAMETER.
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;

	// A new peer of the TLS module, or null (silently) without one.
	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	static bool is_available() { return available; }
	// The TLS module's initialisation (and, with nulls, its shutdown).
	static void set_create_func(PacketPeerDTLS *(*p_create)(bool), bool p_available) {
		_create = p_create;
		available = p_available;
	}
};

VARIANT_ENUM_CAST(PacketPeerDTLS::Status)
