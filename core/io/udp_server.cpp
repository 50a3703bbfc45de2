#include "core/io/udp_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/stream_peer_socket.h"
#include "core/object/class_db.h"

bool UDPServer::Peer::is_endpoint(const IPAddress &p_ip, uint16_t p_port) const {
	return ip.is_valid() && p_ip.is_valid() && memcmp(ip.get_ipv6(), p_ip.get_ipv6(), 16) == 0 && port == p_port;
}

int UDPServer::_find(const LocalVector<Peer> &p_list, const IPAddress &p_ip, uint16_t p_port) {
	for (uint32_t i = 0; i < p_list.size(); i++) {
		if (p_list[i].is_endpoint(p_ip, p_port)) {
			return int(i);
		}
	}
	return -1;
}

void UDPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &UDPServer::listen, IPAddress("*"));
	ClassDB::bind_method(D_METHOD("poll"), &UDPServer::poll);
	ClassDB::bind_method(D_METHOD("is_connection_available"), &UDPServer::is_connection_available);
	ClassDB::bind_method(D_METHOD("get_local_port"), &UDPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("is_listening"), &UDPServer::is_listening);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDPServer::take_connection);
	ClassDB::bind_method(D_METHOD("stop"), &UDPServer::stop);
	ClassDB::bind_method(D_METHOD("set_max_pending_connections", "max_pending_connections"), &UDPServer::set_max_pending_connections);
	ClassDB::bind_method(D_METHOD("get_max_pending_connections"), &UDPServer::get_max_pending_connections);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"), "set_max_pending_connections", "get_max_pending_connections");
}

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_ANY;
	if (p_bind_address.is_valid()) {
		ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}
	if (_sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type) != OK) {
		return ERR_CANT_CREATE;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_reuse_address_enabled(true);
	const Error err = _sock->bind(NetSocket::Address(p_bind_address, p_port));
	if (err != OK) {
		stop();
		return err;
	}
	return OK;
}

Error UDPServer::poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return ERR_UNCONFIGURED;
	}
	while (true) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		const Error err = _sock->recvfrom(recv_buffer, PACKET_BUFFER_SIZE, read, ip, port);
		if (err == ERR_BUSY) {
			return OK;
		}
		if (err != OK) {
			return FAILED;
		}
		int idx = _find(peers, ip, port);
		if (idx >= 0) {
			// A full queue loses the datagram.
			peers[idx].peer->store_packet(ip, port, recv_buffer, read);
			continue;
		}
		idx = _find(pending, ip, port);
		if (idx >= 0) {
			pending[idx].peer->store_packet(ip, port, recv_buffer, read);
			continue;
		}
		if (int(pending.size()) >= max_pending_connections) {
			continue;
		}
		Peer p;
		p.peer = memnew(PacketPeerUDP);
		p.peer->connect_shared_socket(_sock, ip, port, this);
		p.peer->store_packet(ip, port, recv_buffer, read);
		p.ip = ip;
		p.port = port;
		pending.push_back(p);
	}
}

bool UDPServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	if (!_sock->is_open()) {
		return false;
	}
	return pending.size() > 0;
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<PacketPeerUDP>();
	}
	const Peer p = pending[0];
	pending.remove_at(0);
	peers.push_back(p);
	return Ref<PacketPeerUDP>(p.peer);
}

bool UDPServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

int UDPServer::get_local_port() const {
	return net_socket_local_port(_sock);
}

void UDPServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
	// Detaching clears the peer's link first, so its close does not call
	// back into drop_peer while the lists are walked.
	for (uint32_t i = 0; i < peers.size(); i++) {
		peers[i].peer->disconnect_shared_socket();
	}
	for (uint32_t i = 0; i < pending.size(); i++) {
		pending[i].peer->disconnect_shared_socket();
		memdelete(pending[i].peer);
	}
	peers.clear();
	pending.clear();
}

void UDPServer::set_max_pending_connections(int p_max) {
	ERR_FAIL_COND_MSG(p_max < 0, "Max pending connections value must be a positive number (0 means refuse new connections).");
	max_pending_connections = p_max;
	while (int(pending.size()) > max_pending_connections) {
		const uint32_t last = pending.size() - 1;
		PacketPeerUDP *peer = pending[last].peer;
		pending.remove_at(last);
		// Removed first: its close asks drop_peer, which searches only the
		// taken peers anyway.
		peer->disconnect_shared_socket();
		memdelete(peer);
	}
}

void UDPServer::drop_peer(const IPAddress &p_peer_address, uint16_t p_peer_port) {
	const int idx = _find(peers, p_peer_address, p_peer_port);
	if (idx >= 0) {
		peers.remove_at(uint32_t(idx));
	}
}

UDPServer::UDPServer() :
		_sock(NetSocket::create()) {
}

UDPServer::~UDPServer() {
	stop();
}
