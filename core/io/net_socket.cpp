#include "core/io/net_socket.h"

#include "core/error_reporting/error_macros.h"

NetSocket::CreateFunc NetSocket::_create = nullptr;

Ref<NetSocket> NetSocket::create() {
	ERR_FAIL_NULL_V_MSG(_create, Ref<NetSocket>(), "Unable to create network socket, platform not supported");
	return Ref<NetSocket>(_create());
}

int NetSocket::local_port_of(const Ref<NetSocket> &p_sock) {
	if (p_sock.is_null()) {
		return 0;
	}
	Address local;
	if (p_sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.port;
}
