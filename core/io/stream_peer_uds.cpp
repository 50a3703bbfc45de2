#include "core/io/stream_peer_uds.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"

Error StreamPeerUDS::_open_unix() {
	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	if (err == OK) {
		_sock->set_blocking_enabled(false);
	}
	return err;
}

void StreamPeerUDS::accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) {
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	timeout = 0;
	status = STATUS_CONNECTED;
	// Accepted Unix-domain peers have no remote path.
	peer_address = NetSocket::Address();
}

Error StreamPeerUDS::bind(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	const Error err = _open_unix();
	if (err != OK) {
		return err;
	}
	return _sock->bind(_unix_address(p_path));
}

Error StreamPeerUDS::connect_to_host(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);
	const Error err = _open_unix();
	if (err != OK) {
		return err;
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const int64_t seconds = settings ? int64_t(settings->get_setting_with_override("network/limits/unix/connect_timeout_seconds")) : 30;
	return _start_connection(_unix_address(p_path), uint64_t(seconds) * 1000);
}

String StreamPeerUDS::get_connected_path() const {
	return peer_address.path;
}

NetSocket::Address StreamPeerUDS::_unix_address(const String &p_path) {
	NetSocket::Address addr;
	addr.family = NetSocket::Family::UNIX;
	addr.path = p_path;
	return addr;
}

void StreamPeerUDS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "path"), &StreamPeerUDS::bind);
	ClassDB::bind_method(D_METHOD("connect_to_host", "path"), &StreamPeerUDS::connect_to_host);
	ClassDB::bind_method(D_METHOD("get_connected_path"), &StreamPeerUDS::get_connected_path);
}
