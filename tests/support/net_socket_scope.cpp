#include "tests/support/net_socket_scope.h"

#include "drivers/windows/net_socket_winsock.h"

namespace {

NetSocket *create_socket() {
	return memnew(NetSocketWinSock);
}

} // namespace

NetSocketScope::NetSocketScope() {
	NetSocket::set_create_func(&create_socket);
}

NetSocketScope::~NetSocketScope() {
	NetSocket::set_create_func(nullptr);
}
