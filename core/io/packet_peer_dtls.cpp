#include "core/io/packet_peer_dtls.h"

#include "core/object/class_db.h"

PacketPeerDTLS *(*PacketPeerDTLS::_create)(bool p_notify_postinitialize) = nullptr;
bool PacketPeerDTLS::available = false;

PacketPeerDTLS *PacketPeerDTLS::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void PacketPeerDTLS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &PacketPeerDTLS::poll);
	ClassDB::bind_method(D_METHOD("connect_to_peer", "packet_peer", "hostname", "client_options"), &PacketPeerDTLS::connect_to_peer, Variant());
	ClassDB::bind_method(D_METHOD("get_status"), &PacketPeerDTLS::get_status);
	ClassDB::bind_method(D_METHOD("disconnect_from_peer"), &PacketPeerDTLS::disconnect_from_peer);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_DISCONNECTED", STATUS_DISCONNECTED);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_HANDSHAKING", STATUS_HANDSHAKING);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_CONNECTED", STATUS_CONNECTED);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_ERROR", STATUS_ERROR);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_ERROR_HOSTNAME_MISMATCH", STATUS_ERROR_HOSTNAME_MISMATCH);
}
