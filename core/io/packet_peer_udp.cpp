#include "core/io/packet_peer_udp.h"

#include "core/io/marshalls.h"
#include "core/io/udp_server.h"
#include "core/object/class_db.h"

namespace {

constexpr int DEFAULT_RING_PO2 = 16;

// 2^(h + 1) for the highest set bit h among bits 0-30, else 1.
int ring_po2_for(int p_recv_buf_size) {
	for (int h = 30; h >= 0; h--) {
		if (p_recv_buf_size & (1 << h)) {
			return h + 1;
		}
	}
	return 0;
}

IP::Type ip_type_of(const IPAddress &p_ip) {
	return p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
}

} // namespace

void PacketPeerUDP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "port", "bind_address", "recv_buf_size"), &PacketPeerUDP::bind, IPAddress("*"), 65536);
	ClassDB::bind_method(D_METHOD("close"), &PacketPeerUDP::close);
	ClassDB::bind_method(D_METHOD("wait"), &PacketPeerUDP::wait);
	ClassDB::bind_method(D_METHOD("is_bound"), &PacketPeerUDP::is_bound);
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port"), &PacketPeerUDP::connect_to_host);
	ClassDB::bind_method(D_METHOD("is_socket_connected"), &PacketPeerUDP::is_socket_connected);
	ClassDB::bind_method(D_METHOD("get_packet_ip"), &PacketPeerUDP::_get_packet_ip);
	ClassDB::bind_method(D_METHOD("get_packet_port"), &PacketPeerUDP::get_packet_port);
	ClassDB::bind_method(D_METHOD("get_local_port"), &PacketPeerUDP::get_local_port);
	ClassDB::bind_method(D_METHOD("set_dest_address", "host", "port"), &PacketPeerUDP::_set_dest_address);
	ClassDB::bind_method(D_METHOD("set_broadcast_enabled", "enabled"), &PacketPeerUDP::set_broadcast_enabled);
	ClassDB::bind_method(D_METHOD("join_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::join_multicast_group);
	ClassDB::bind_method(D_METHOD("leave_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::leave_multicast_group);
}

Error PacketPeerUDP::_open_on_demand(const IPAddress &p_for, bool p_apply_broadcast) {
	IP::Type ip_type = ip_type_of(p_for);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
	ERR_FAIL_COND_V(err != OK, err);
	_sock->set_blocking_enabled(false);
	if (p_apply_broadcast) {
		_sock->set_broadcasting_enabled(broadcast);
	}
	return OK;
}

Error PacketPeerUDP::bind(int p_port, const IPAddress &p_bind_address, int p_recv_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");

	IP::Type ip_type = p_bind_address.is_wildcard() ? IP::TYPE_ANY : ip_type_of(p_bind_address);
	if (_sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type) != OK) {
		return ERR_CANT_CREATE;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_broadcasting_enabled(broadcast);
	const Error err = _sock->bind(NetSocket::Address(p_bind_address, uint16_t(p_port)));
	if (err != OK) {
		_sock->close();
		return err;
	}
	recv_ring.resize(ring_po2_for(p_recv_buffer_size));
	return OK;
}

void PacketPeerUDP::close() {
	if (udp_server) {
		// The socket stays open for the server; this peer gets its own.
		udp_server->drop_peer(peer_addr, uint16_t(peer_port));
		udp_server = nullptr;
		_sock = Ref<NetSocket>(NetSocket::create());
	} else if (_sock.is_valid()) {
		_sock->close();
	}
	recv_ring.clear();
	recv_ring.resize(DEFAULT_RING_PO2);
	connected = false;
	queue_count = 0;
}

Error PacketPeerUDP::wait() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	return _sock->poll(NetSocket::POLL_TYPE_IN, -1);
}

bool PacketPeerUDP::is_bound() const {
	return _sock.is_valid() && _sock->is_open();
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	if (!_sock->is_open()) {
		IP::Type ip_type = ip_type_of(p_host);
		const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);
		_sock->set_blocking_enabled(false);
	}
	const Error err = _sock->connect_to_host(NetSocket::Address(p_host, uint16_t(p_port)));
	if (err != OK) {
		close();
		ERR_FAIL_V_MSG(FAILED, "Unable to connect");
	}
	connected = true;
	peer_addr = p_host;
	peer_port = p_port;
	recv_ring.clear();
	queue_count = 0;
	return OK;
}

int PacketPeerUDP::get_local_port() const {
	NetSocket::Address addr;
	if (_sock.is_valid()) {
		_sock->get_socket_address(&addr);
	}
	return addr.port;
}

void PacketPeerUDP::set_dest_address(const IPAddress &p_address, int p_port) {
	ERR_FAIL_COND_MSG(connected, "Destination address cannot be set for connected sockets");
	peer_addr = p_address;
	peer_port = p_port;
}

Error PacketPeerUDP::_set_dest_address(const String &p_address, int p_port) {
	IPAddress ip;
	if (IPAddress::is_valid_ip_address(p_address)) {
		ip = IPAddress(p_address);
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(p_address);
	}
	if (!ip.is_valid()) {
		return ERR_CANT_RESOLVE;
	}
	set_dest_address(ip, p_port);
	return OK;
}

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
	ERR_FAIL_COND(udp_server);
	broadcast = p_enabled;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->set_broadcasting_enabled(p_enabled);
	}
}

Error PacketPeerUDP::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);
	if (!_sock->is_open()) {
		const Error err = _open_on_demand(p_multi_address, true);
		if (err != OK) {
			return err;
		}
	}
	return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
	return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::store_packet(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_buf, int p_buf_size) {
	// Callers outside this class (a server sharing the socket) hand in
	// sizes of their own: never more than one datagram buffer.
	ERR_FAIL_COND_V(p_buf_size < 0 || p_buf_size > PACKET_BUFFER_SIZE, ERR_INVALID_PARAMETER);
	if (recv_ring.space_left() < p_buf_size + ENTRY_HEADER_SIZE) {
		return ERR_OUT_OF_MEMORY;
	}
	uint8_t header[ENTRY_HEADER_SIZE];
	memcpy(header, p_ip.get_ipv6(), 16);
	encode_uint32(p_port, header + 16);
	encode_uint32(uint32_t(p_buf_size), header + 20);
	recv_ring.write(header, ENTRY_HEADER_SIZE);
	recv_ring.write(p_buf, p_buf_size);
	++queue_count;
	return OK;
}

Error PacketPeerUDP::_poll() const {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return FAILED;
	}
	if (udp_server) {
		// The server fills the queue from its own poll.
		return OK;
	}
	PacketPeerUDP *self = const_cast<PacketPeerUDP *>(this);
	while (true) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		Error err;
		if (connected) {
			err = _sock->recv(recv_buffer, PACKET_BUFFER_SIZE, read);
			ip = peer_addr;
			port = uint16_t(peer_port);
		} else {
			err = _sock->recvfrom(recv_buffer, PACKET_BUFFER_SIZE, read, ip, port);
		}
		if (err == ERR_BUSY) {
			return OK;
		}
		if (err != OK) {
			return FAILED;
		}
		// A datagram that does not fit is dropped.
		self->store_packet(ip, port, recv_buffer, read);
	}
}

int PacketPeerUDP::get_available_packet_count() const {
	if (_poll() != OK) {
		return -1;
	}
	return queue_count;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	const Error err = _poll();
	if (err != OK) {
		return err;
	}
	if (queue_count == 0) {
		return ERR_UNAVAILABLE;
	}
	uint8_t header[ENTRY_HEADER_SIZE];
	recv_ring.read(header, ENTRY_HEADER_SIZE);
	packet_ip.set_ipv6(header);
	packet_port = int(decode_uint32(header + 16));
	const uint32_t size = decode_uint32(header + 20);
	recv_ring.read(packet_buffer, int32_t(size));
	--queue_count;
	*r_buffer = packet_buffer;
	r_buffer_size = int(size);
	return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);
	if (!_sock->is_open()) {
		const Error err = _open_on_demand(peer_addr, true);
		if (err != OK) {
			return err;
		}
	}
	while (true) {
		int sent = 0;
		const Error err = (connected && !udp_server) ? _sock->send(p_buffer, p_buffer_size, sent) : _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, uint16_t(peer_port));
		if (err == OK) {
			return OK;
		}
		if (err != ERR_BUSY) {
			return FAILED;
		}
		if (!blocking) {
			return ERR_BUSY;
		}
		// Wait for room instead of spinning.
		_sock->poll(NetSocket::POLL_TYPE_OUT, -1);
	}
}

Error PacketPeerUDP::connect_shared_socket(Ref<NetSocket> p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server) {
	udp_server = p_server;
	connected = true;
	_sock = p_sock;
	peer_addr = p_ip;
	peer_port = p_port;
	packet_ip = peer_addr;
	packet_port = peer_port;
	return OK;
}

void PacketPeerUDP::disconnect_shared_socket() {
	udp_server = nullptr;
	_sock = Ref<NetSocket>(NetSocket::create());
	close();
}

PacketPeerUDP::PacketPeerUDP() :
		_sock(Ref<NetSocket>(NetSocket::create())) {
	recv_ring.resize(DEFAULT_RING_PO2);
}

PacketPeerUDP::~PacketPeerUDP() {
	close();
}
