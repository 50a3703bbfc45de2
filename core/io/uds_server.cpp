#include "core/io/uds_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"

// --- UDSServer -------------------------------------------------------------------

Error UDSServer::listen(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);
	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
	return bind_and_listen(StreamPeerUDS::_unix_address(p_path));
}

Ref<StreamPeerUDS> UDSServer::take_connection() {
	return _accept_into<StreamPeerUDS>();
}

Ref<StreamPeerSocket> UDSServer::take_socket_connection() {
	return take_connection();
}

void UDSServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "path"), &UDSServer::listen);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDSServer::take_connection);
}
