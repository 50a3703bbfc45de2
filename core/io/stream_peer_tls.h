// StreamPeerTLS: the interface of a TLS connection run over another stream
// (normally a StreamPeerTCP). The core declares only the interface and a
// class-level creation hook; the TLS module installs the implementation at
// its start-up and removes it at its clean-up.
#pragma once

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"

class StreamPeerTLS : public StreamPeer {
	VXCLASS(StreamPeerTLS, StreamPeer);

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

	typedef StreamPeerTLS *(*CreateFunc)(bool p_notify_postinitialize);

protected:
	static CreateFunc _create;
	static void _bind_methods();

public:
	// Set by the TLS module; null removes the implementation.
	static void set_create_func(CreateFunc p_func) { _create = p_func; }
	// A new TLS stream, or null while no implementation is installed.
	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	static bool is_available() { return _create != nullptr; }

	virtual void poll() = 0;
	virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) = 0;
	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) = 0;
	virtual Status get_status() const = 0;
	virtual Ref<StreamPeer> get_stream() const = 0;
	virtual void disconnect_from_stream() = 0;
};

VARIANT_ENUM_CAST(StreamPeerTLS::Status);
