// MultiplayerPeer: the transport under a multiplayer interface. A packet peer
// that knows peers by 32-bit ids (1 is always the server): each outgoing
// packet goes to the target peer with the current transfer mode on the
// current channel; each incoming one tells its sender, mode and channel.
// Transports announce peers through "peer_connected" / "peer_disconnected".
//
// OfflineMultiplayerPeer is the transport of an interface without a network:
// always connected, always the server (id 1), dropping what it is sent.
//
// MultiplayerPeerExtension takes every operation from a script or an
// extension class (overridables named like the operations with a leading
// underscore). Packets cross as native pointers (_get_packet, _put_packet,
// extension libraries) or as byte arrays (_get_packet_script,
// _put_packet_script): the peer keeps the last received array alive, so the
// bytes get_packet hands out stay valid until its next call.
//
// One thread at a time per peer; nothing is locked.
#pragma once

#include "core/io/packet_peer.h"
#include "core/object/vx_virtual_method.h"
#include "core/variant/type_info.h"

class MultiplayerPeer : public PacketPeer {
	VXCLASS(MultiplayerPeer, PacketPeer);

public:
	enum TransferMode {
		TRANSFER_MODE_UNRELIABLE,
		TRANSFER_MODE_UNRELIABLE_ORDERED,
		TRANSFER_MODE_RELIABLE,
	};

	enum ConnectionStatus {
		CONNECTION_DISCONNECTED,
		CONNECTION_CONNECTING,
		CONNECTION_CONNECTED,
	};

	enum {
		TARGET_PEER_BROADCAST = 0,
		TARGET_PEER_SERVER = 1,
	};

private:
	int transfer_channel = 0;
	TransferMode transfer_mode = TRANSFER_MODE_RELIABLE;
	bool refuse_new_connections = false;

protected:
	static void _bind_methods();

public:
	virtual void set_transfer_channel(int p_channel);
	virtual int get_transfer_channel() const;
	virtual void set_transfer_mode(TransferMode p_mode);
	virtual TransferMode get_transfer_mode() const;
	virtual void set_refuse_new_connections(bool p_enable);
	virtual bool is_refusing_new_connections() const;
	virtual bool is_server_relay_supported() const;

	virtual void set_target_peer(int p_peer_id) = 0;
	// Sender, mode and channel of the next packet get_packet returns.
	virtual int get_packet_peer() const = 0;
	virtual TransferMode get_packet_mode() const = 0;
	virtual int get_packet_channel() const = 0;
	virtual void disconnect_peer(int p_peer, bool p_force = false) = 0;
	virtual bool is_server() const = 0;
	virtual void poll() = 0;
	virtual void close() = 0;
	virtual int get_unique_id() const = 0;
	virtual ConnectionStatus get_connection_status() const = 0;

	// A random peer id in 2..2^31-1: never broadcast, never the server, always
	// a positive signed 32-bit value. Mixes the clock, the wall time, the user
	// data folder and two addresses.
	uint32_t generate_unique_id() const;
};

VARIANT_ENUM_CAST(MultiplayerPeer::ConnectionStatus)
VARIANT_ENUM_CAST(MultiplayerPeer::TransferMode)
VX_ENUM_TYPE_NAME(MultiplayerPeer::ConnectionStatus)
VX_ENUM_TYPE_NAME(MultiplayerPeer::TransferMode)

class OfflineMultiplayerPeer : public MultiplayerPeer {
	VXCLASS(OfflineMultiplayerPeer, MultiplayerPeer);

protected:
	static void _bind_methods() {}

public:
	int get_available_packet_count() const override { return 0; }
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *, int) override { return OK; }
	int get_max_packet_size() const override { return 0; }

	void set_target_peer(int) override {}
	int get_packet_peer() const override { return 0; }
	TransferMode get_packet_mode() const override { return TRANSFER_MODE_RELIABLE; }
	int get_packet_channel() const override { return 0; }
	void disconnect_peer(int, bool = false) override {}
	bool is_server() const override { return true; }
	void poll() override {}
	void close() override {}
	int get_unique_id() const override { return TARGET_PEER_SERVER; }
	ConnectionStatus get_connection_status() const override { return CONNECTION_CONNECTED; }
};

class MultiplayerPeerExtension : public MultiplayerPeer {
	VXCLASS(MultiplayerPeerExtension, MultiplayerPeer);

	PackedByteArray script_buffer;

protected:
	static void _bind_methods();

public:
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_available_packet_count() const override;
	int get_max_packet_size() const override;

	void set_transfer_channel(int p_channel) override;
	int get_transfer_channel() const override;
	void set_transfer_mode(TransferMode p_mode) override;
	TransferMode get_transfer_mode() const override;
	void set_refuse_new_connections(bool p_enable) override;
	bool is_refusing_new_connections() const override;
	bool is_server_relay_supported() const override;
	void set_target_peer(int p_peer_id) override;
	int get_packet_peer() const override;
	TransferMode get_packet_mode() const override;
	int get_packet_channel() const override;
	void disconnect_peer(int p_peer, bool p_force = false) override;
	bool is_server() const override;
	void poll() override;
	void close() override;
	int get_unique_id() const override;
	ConnectionStatus get_connection_status() const override;

	// The overridables (each macro leaves the access protected).
	VXVIRTUAL(Error, _get_packet, VXExtensionMutablePtr<const uint8_t *>, VXExtensionMutablePtr<int32_t>);
	VXVIRTUAL(Error, _put_packet, VXExtensionConstPtr<uint8_t>, int);
	VXVIRTUAL_REQUIRED_CONST(int, _get_available_packet_count);
	VXVIRTUAL_REQUIRED_CONST(int, _get_max_packet_size);
	VXVIRTUAL(PackedByteArray, _get_packet_script);
	VXVIRTUAL(Error, _put_packet_script, PackedByteArray);
	VXVIRTUAL_REQUIRED_CONST(int, _get_packet_channel);
	VXVIRTUAL_REQUIRED_CONST(TransferMode, _get_packet_mode);
	VXVIRTUAL_REQUIRED(void, _set_transfer_channel, int);
	VXVIRTUAL_REQUIRED_CONST(int, _get_transfer_channel);
	VXVIRTUAL_REQUIRED(void, _set_transfer_mode, TransferMode);
	VXVIRTUAL_REQUIRED_CONST(TransferMode, _get_transfer_mode);
	VXVIRTUAL_REQUIRED(void, _set_target_peer, int);
	VXVIRTUAL_REQUIRED_CONST(int, _get_packet_peer);
	VXVIRTUAL_REQUIRED_CONST(bool, _is_server);
	VXVIRTUAL_REQUIRED(void, _poll);
	VXVIRTUAL_REQUIRED(void, _close);
	VXVIRTUAL_REQUIRED(void, _disconnect_peer, int, bool);
	VXVIRTUAL_REQUIRED_CONST(int, _get_unique_id);
	VXVIRTUAL(void, _set_refuse_new_connections, bool);
	VXVIRTUAL_CONST(bool, _is_refusing_new_connections);
	VXVIRTUAL_CONST(bool, _is_server_relay_supported);
	VXVIRTUAL_REQUIRED_CONST(ConnectionStatus, _get_connection_status);
};
