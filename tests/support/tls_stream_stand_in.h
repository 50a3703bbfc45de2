// Stands in for modules/ (the TLS module): a "TLS" stream that moves bytes
// through its base stream unchanged, so HTTPS paths (proxy tunnels, the
// handshake states) can run over loopback TCP. The handshake completes on
// the first poll, or fails there when `fail_handshake` is set. Every stream
// made records the server name it was asked for.
#pragma once

#include "core/io/stream_peer_tls.h"

#include <string>
#include <vector>

class TLSStreamStandIn : public StreamPeerTLS {
	VXCLASS(TLSStreamStandIn, StreamPeerTLS);

	Ref<StreamPeer> base;
	Status status = STATUS_DISCONNECTED;

public:
	static inline bool fail_handshake = false;
	static inline std::vector<std::string> server_names;

	static StreamPeerTLS *make(bool) { return memnew(TLSStreamStandIn); }

	void poll() override {
		if (status == STATUS_HANDSHAKING) {
			status = fail_handshake ? STATUS_ERROR : STATUS_CONNECTED;
		}
	}
	Error accept_stream(Ref<StreamPeer>, Ref<TLSOptions>) override { return ERR_UNAVAILABLE; }
	Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions>) override {
		base = p_base;
		server_names.push_back(p_common_name.utf8().get_data());
		status = STATUS_HANDSHAKING;
		return OK;
	}
	Status get_status() const override { return status; }
	Ref<StreamPeer> get_stream() const override { return base; }
	void disconnect_from_stream() override {
		base.unref();
		status = STATUS_DISCONNECTED;
	}

	Error put_data(const uint8_t *p_data, int p_bytes) override { return base->put_data(p_data, p_bytes); }
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override { return base->put_partial_data(p_data, p_bytes, r_sent); }
	Error get_data(uint8_t *p_buffer, int p_bytes) override { return base->get_data(p_buffer, p_bytes); }
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override { return base->get_partial_data(p_buffer, p_bytes, r_received); }
	int get_available_bytes() const override { return base->get_available_bytes(); }
};
