// DTLSServer: the front through which game code accepts DTLS connections.
// The core defines the interface only: the TLS module installs its server
// class in the create hook (and sets the availability flag) when it starts,
// and empties both when it stops; before and after that create gives null.
//
// The hook and flag are written during start-up and shutdown only.
#pragma once

#include "core/crypto/crypto.h"
#include "core/object/ref_counted.h"

class PacketPeerUDP;
class PacketPeerDTLS;

class DTLSServer : public RefCounted {
	VXCLASS(DTLSServer, RefCounted);

protected:
	static void _bind_methods();

public:
	// Installed by the TLS module at its start, emptied at its end.
	static DTLSServer *(*_create)(bool p_notify_postinitialize);
	static bool available;

	// A new server, or null when no implementation is installed.
	static DTLSServer *create(bool p_notify_postinitialize = true);
	static bool is_available();

	virtual Error setup(Ref<TLSOptions> p_options) = 0;
	virtual void stop() = 0;
	virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) = 0;

	DTLSServer() {}
};
