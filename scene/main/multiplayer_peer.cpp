#include "scene/main/multiplayer_peer.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/templates/hashfuncs.h"

#include <atomic>

// --- MultiplayerPeer -------------------------------------------------------------

void MultiplayerPeer::set_transfer_channel(int p_channel) {
	transfer_channel = p_channel;
}

int MultiplayerPeer::get_transfer_channel() const {
	return transfer_channel;
}

void MultiplayerPeer::set_transfer_mode(TransferMode p_mode) {
	transfer_mode = p_mode;
}

MultiplayerPeer::TransferMode MultiplayerPeer::get_transfer_mode() const {
	return transfer_mode;
}

void MultiplayerPeer::set_refuse_new_connections(bool p_enable) {
	refuse_new_connections = p_enable;
}

bool MultiplayerPeer::is_refusing_new_connections() const {
	return refuse_new_connections;
}

bool MultiplayerPeer::is_server_relay_supported() const {
	return false;
}

uint32_t MultiplayerPeer::generate_unique_id() const {
	uint32_t hash = 0;
	while (true) {
		const OS *os = OS::get_singleton();
		uint64_t dir_hash = 5381;
		const String dir = os ? os->get_user_data_dir() : String();
		for (int64_t i = 0; i < dir.length(); i++) {
			dir_hash = dir_hash * 33 + uint64_t(dir[i]);
		}
		const uint32_t local = 0;
		const uint32_t inputs[] = {
			uint32_t(os ? os->get_ticks_usec() : 0),
			uint32_t(int64_t(os ? os->get_unix_time() : 0.0)),
			uint32_t(dir_hash),
			uint32_t(reinterpret_cast<uintptr_t>(this)),
			uint32_t(reinterpret_cast<uintptr_t>(&local)),
		};
		hash = 0x7F07C65;
		for (uint32_t input : inputs) {
			hash = hash_murmur3_word(input, hash);
		}
		hash = hash_murmur3_finalize(hash);
		// Never 0 (broadcast) nor 1 (the server).
		if ((hash & 0x7FFFFFFE) != 0) {
			break;
		}
	}
	return hash & 0x7FFFFFFF;
}

void MultiplayerPeer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_transfer_channel", "channel"), &MultiplayerPeer::set_transfer_channel);
	ClassDB::bind_method(D_METHOD("get_transfer_channel"), &MultiplayerPeer::get_transfer_channel);
	ClassDB::bind_method(D_METHOD("set_transfer_mode", "mode"), &MultiplayerPeer::set_transfer_mode);
	ClassDB::bind_method(D_METHOD("get_transfer_mode"), &MultiplayerPeer::get_transfer_mode);
	ClassDB::bind_method(D_METHOD("set_target_peer", "id"), &MultiplayerPeer::set_target_peer);
	ClassDB::bind_method(D_METHOD("get_packet_peer"), &MultiplayerPeer::get_packet_peer);
	ClassDB::bind_method(D_METHOD("get_packet_channel"), &MultiplayerPeer::get_packet_channel);
	ClassDB::bind_method(D_METHOD("get_packet_mode"), &MultiplayerPeer::get_packet_mode);
	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerPeer::poll);
	ClassDB::bind_method(D_METHOD("close"), &MultiplayerPeer::close);
	ClassDB::bind_method(D_METHOD("disconnect_peer", "peer", "force"), &MultiplayerPeer::disconnect_peer, false);
	ClassDB::bind_method(D_METHOD("get_connection_status"), &MultiplayerPeer::get_connection_status);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerPeer::get_unique_id);
	ClassDB::bind_method(D_METHOD("generate_unique_id"), &MultiplayerPeer::generate_unique_id);
	ClassDB::bind_method(D_METHOD("set_refuse_new_connections", "enable"), &MultiplayerPeer::set_refuse_new_connections);
	ClassDB::bind_method(D_METHOD("is_refusing_new_connections"), &MultiplayerPeer::is_refusing_new_connections);
	ClassDB::bind_method(D_METHOD("is_server_relay_supported"), &MultiplayerPeer::is_server_relay_supported);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "refuse_new_connections"), "set_refuse_new_connections", "is_refusing_new_connections");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "transfer_mode", PROPERTY_HINT_ENUM, "Unreliable,Unreliable Ordered,Reliable"), "set_transfer_mode", "get_transfer_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "transfer_channel", PROPERTY_HINT_RANGE, "0,255,1"), "set_transfer_channel", "get_transfer_channel");

	ClassDB::bind_integer_constant(cls, "ConnectionStatus", "CONNECTION_DISCONNECTED", CONNECTION_DISCONNECTED);
	ClassDB::bind_integer_constant(cls, "ConnectionStatus", "CONNECTION_CONNECTING", CONNECTION_CONNECTING);
	ClassDB::bind_integer_constant(cls, "ConnectionStatus", "CONNECTION_CONNECTED", CONNECTION_CONNECTED);
	ClassDB::bind_integer_constant(cls, StringName(), "TARGET_PEER_BROADCAST", TARGET_PEER_BROADCAST);
	ClassDB::bind_integer_constant(cls, StringName(), "TARGET_PEER_SERVER", TARGET_PEER_SERVER);
	ClassDB::bind_integer_constant(cls, "TransferMode", "TRANSFER_MODE_UNRELIABLE", TRANSFER_MODE_UNRELIABLE);
	ClassDB::bind_integer_constant(cls, "TransferMode", "TRANSFER_MODE_UNRELIABLE_ORDERED", TRANSFER_MODE_UNRELIABLE_ORDERED);
	ClassDB::bind_integer_constant(cls, "TransferMode", "TRANSFER_MODE_RELIABLE", TRANSFER_MODE_RELIABLE);

	ClassDB::add_signal(cls, MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
}

// --- OfflineMultiplayerPeer ----------------------------------------------------------

Error OfflineMultiplayerPeer::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	*r_buffer = nullptr;
	r_buffer_size = 0;
	return OK;
}

// --- MultiplayerPeerExtension --------------------------------------------------------

namespace {

std::atomic<bool> get_packet_reported{ false };
std::atomic<bool> put_packet_reported{ false };

} // namespace

void MultiplayerPeerExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_packet, "r_buffer", "r_buffer_size");
	VXVIRTUAL_BIND(_put_packet, "p_buffer", "p_buffer_size");
	VXVIRTUAL_BIND(_get_available_packet_count);
	VXVIRTUAL_BIND(_get_max_packet_size);
	VXVIRTUAL_BIND(_get_packet_script);
	VXVIRTUAL_BIND(_put_packet_script, "p_buffer");
	VXVIRTUAL_BIND(_get_packet_channel);
	VXVIRTUAL_BIND(_get_packet_mode);
	VXVIRTUAL_BIND(_set_transfer_channel, "p_channel");
	VXVIRTUAL_BIND(_get_transfer_channel);
	VXVIRTUAL_BIND(_set_transfer_mode, "p_mode");
	VXVIRTUAL_BIND(_get_transfer_mode);
	VXVIRTUAL_BIND(_set_target_peer, "p_peer");
	VXVIRTUAL_BIND(_get_packet_peer);
	VXVIRTUAL_BIND(_is_server);
	VXVIRTUAL_BIND(_poll);
	VXVIRTUAL_BIND(_close);
	VXVIRTUAL_BIND(_disconnect_peer, "p_peer", "p_force");
	VXVIRTUAL_BIND(_get_unique_id);
	VXVIRTUAL_BIND(_set_refuse_new_connections, "p_enable");
	VXVIRTUAL_BIND(_is_refusing_new_connections);
	VXVIRTUAL_BIND(_is_server_relay_supported);
	VXVIRTUAL_BIND(_get_connection_status);

	ClassDB::set_property_default_value(get_class_static(), "transfer_mode", int64_t(TRANSFER_MODE_RELIABLE));
	ClassDB::set_property_default_value(get_class_static(), "transfer_channel", 0);
}

Error MultiplayerPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err = FAILED;
	int32_t size = 0;
	if (_vxvirtual__get_packet_call(r_buffer, &size, err)) {
		r_buffer_size = size;
		return err;
	}
	if (!_vxvirtual__get_packet_script_overridden()) {
		if (!get_packet_reported.exchange(true)) {
			ERR_PRINT("MultiplayerPeerExtension::_get_packet_native is unimplemented!");
		}
		return FAILED;
	}
	PackedByteArray packet;
	if (!_vxvirtual__get_packet_script_call(packet)) {
		return FAILED;
	}
	script_buffer = packet;
	if (script_buffer.is_empty()) {
		return ERR_UNAVAILABLE;
	}
	*r_buffer = script_buffer.ptr();
	r_buffer_size = int(script_buffer.size());
	return OK;
}

Error MultiplayerPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	Error err = FAILED;
	if (_vxvirtual__put_packet_call(p_buffer, p_buffer_size, err)) {
		return err;
	}
	if (!_vxvirtual__put_packet_script_overridden()) {
		if (!put_packet_reported.exchange(true)) {
			ERR_PRINT("MultiplayerPeerExtension::_put_packet_native is unimplemented!");
		}
		return FAILED;
	}
	PackedByteArray packet;
	packet.resize(p_buffer_size);
	if (p_buffer_size > 0) {
		memcpy(packet.ptrw(), p_buffer, size_t(p_buffer_size));
	}
	err = FAILED;
	_vxvirtual__put_packet_script_call(packet, err);
	return err;
}

// Required overridables: their zero value when nobody supplies them.
#define MP_FORWARD_GET(m_type, m_name, m_zero) \
	m_type MultiplayerPeerExtension::m_name() const { \
		m_type ret = m_zero;                              \
		_vxvirtual__##m_name##_call(ret);                 \
		return ret;                                       \
	}
MP_FORWARD_GET(int, get_available_packet_count, 0)
MP_FORWARD_GET(int, get_max_packet_size, 0)
MP_FORWARD_GET(int, get_packet_channel, 0)
MP_FORWARD_GET(MultiplayerPeer::TransferMode, get_packet_mode, TRANSFER_MODE_UNRELIABLE)
MP_FORWARD_GET(int, get_transfer_channel, 0)
MP_FORWARD_GET(MultiplayerPeer::TransferMode, get_transfer_mode, TRANSFER_MODE_UNRELIABLE)
MP_FORWARD_GET(int, get_packet_peer, 0)
MP_FORWARD_GET(bool, is_server, false)
MP_FORWARD_GET(int, get_unique_id, 0)
MP_FORWARD_GET(MultiplayerPeer::ConnectionStatus, get_connection_status, CONNECTION_DISCONNECTED)
#undef MP_FORWARD_GET

void MultiplayerPeerExtension::set_transfer_channel(int p_channel) {
	_vxvirtual__set_transfer_channel_call(p_channel);
}

void MultiplayerPeerExtension::set_transfer_mode(TransferMode p_mode) {
	_vxvirtual__set_transfer_mode_call(p_mode);
}

void MultiplayerPeerExtension::set_target_peer(int p_peer_id) {
	_vxvirtual__set_target_peer_call(p_peer_id);
}

void MultiplayerPeerExtension::disconnect_peer(int p_peer, bool p_force) {
	_vxvirtual__disconnect_peer_call(p_peer, p_force);
}

void MultiplayerPeerExtension::poll() {
	_vxvirtual__poll_call();
}

void MultiplayerPeerExtension::close() {
	_vxvirtual__close_call();
}

void MultiplayerPeerExtension::set_refuse_new_connections(bool p_enable) {
	if (_vxvirtual__set_refuse_new_connections_call(p_enable)) {
		return;
	}
	MultiplayerPeer::set_refuse_new_connections(p_enable);
}

bool MultiplayerPeerExtension::is_refusing_new_connections() const {
	bool ret = false;
	if (_vxvirtual__is_refusing_new_connections_call(ret)) {
		return ret;
	}
	return MultiplayerPeer::is_refusing_new_connections();
}

bool MultiplayerPeerExtension::is_server_relay_supported() const {
	bool ret = false;
	_vxvirtual__is_server_relay_supported_call(ret);
	return ret;
}
