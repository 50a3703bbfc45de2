#include "core/io/socket_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"

// --- SocketServer ----------------------------------------------------------------

SocketServer::SocketServer() :
		_sock(NetSocket::create()) {
}

SocketServer::~SocketServer() {
	stop();
}

bool SocketServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

bool SocketServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	if (!_sock->is_open()) {
		return false;
	}
	return _sock->poll(NetSocket::POLL_TYPE_IN, 0) == OK;
}

void SocketServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
}

Error SocketServer::bind_and_listen(const NetSocket::Address &p_addr) {
	_sock->set_blocking_enabled(false);
	if (_sock->bind(p_addr) != OK) {
		_sock->close();
		return ERR_ALREADY_IN_USE;
	}
	if (_sock->listen(8) != OK) {
		_sock->close();
		return FAILED;
	}
	return OK;
}

void SocketServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_connection_available"), &SocketServer::is_connection_available);
	ClassDB::bind_method(D_METHOD("is_listening"), &SocketServer::is_listening);
	ClassDB::bind_method(D_METHOD("stop"), &SocketServer::stop);
	ClassDB::bind_method(D_METHOD("take_socket_connection"), &SocketServer::take_socket_connection);
}

// --- TCPServer -------------------------------------------------------------------

Error TCPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	IP::Type ip_type = IP::TYPE_ANY;
	if (p_bind_address.is_valid()) {
		ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
	_sock->set_reuse_address_enabled(true);
	return bind_and_listen(NetSocket::Address(p_bind_address, p_port));
}

int TCPServer::get_local_port() const {
	return NetSocket::local_port_of(_sock);
}

namespace {

// Accepts one waiting connection into a new peer of type T.
template <typename T>
Ref<T> accept_into(const SocketServer &p_server, const Ref<NetSocket> &p_sock) {
	if (!p_server.is_connection_available()) {
		return Ref<T>();
	}
	NetSocket::Address addr;
	Ref<NetSocket> accepted = p_sock->accept(addr);
	if (accepted.is_null()) {
		return Ref<T>();
	}
	Ref<T> peer;
	peer.instantiate();
	peer->accept_socket(accepted, addr);
	return peer;
}

} // namespace

Ref<StreamPeerTCP> TCPServer::take_connection() {
	return accept_into<StreamPeerTCP>(*this, _sock);
}

Ref<StreamPeerSocket> TCPServer::take_socket_connection() {
	return take_connection();
}

void TCPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &TCPServer::_listen_text, String("*"));
	ClassDB::bind_method(D_METHOD("get_local_port"), &TCPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("take_connection"), &TCPServer::take_connection);
}

// --- UDSServer -------------------------------------------------------------------

Error UDSServer::listen(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);
	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
	return bind_and_listen(NetSocket::Address(p_path.utf8()));
}

Ref<StreamPeerUDS> UDSServer::take_connection() {
	return accept_into<StreamPeerUDS>(*this, _sock);
}

Ref<StreamPeerSocket> UDSServer::take_socket_connection() {
	return take_connection();
}

void UDSServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "path"), &UDSServer::listen);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDSServer::take_connection);
}
