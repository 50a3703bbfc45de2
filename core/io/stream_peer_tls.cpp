#include "core/io/stream_peer_tls.h"

#include "core/object/class_db.h"

StreamPeerTLS::CreateFunc StreamPeerTLS::_create = nullptr;

StreamPeerTLS *StreamPeerTLS::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void StreamPeerTLS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &StreamPeerTLS::poll);
	ClassDB::bind_method(D_METHOD("accept_stream", "stream", "server_options"), &StreamPeerTLS::accept_stream);
	ClassDB::bind_method(D_METHOD("connect_to_stream", "stream", "common_name", "client_options"), &StreamPeerTLS::connect_to_stream, Variant());
	ClassDB::bind_method(D_METHOD("get_status"), &StreamPeerTLS::get_status);
	ClassDB::bind_method(D_METHOD("get_stream"), &StreamPeerTLS::get_stream);
	ClassDB::bind_method(D_METHOD("disconnect_from_stream"), &StreamPeerTLS::disconnect_from_stream);
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_DISCONNECTED", STATUS_DISCONNECTED);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_HANDSHAKING", STATUS_HANDSHAKING);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_CONNECTED", STATUS_CONNECTED);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_ERROR", STATUS_ERROR);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_ERROR_HOSTNAME_MISMATCH", STATUS_ERROR_HOSTNAME_MISMATCH);
}
