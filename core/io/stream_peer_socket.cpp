#include "core/io/stream_peer_socket.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

Error StreamPeerSocket::_start_connection(const NetSocket::Address &p_addr, uint64_t p_timeout_msec) {
	_sock->set_blocking_enabled(false);
	timeout = OS::get_singleton()->get_ticks_msec() + p_timeout_msec;
	const Error err = _sock->connect_to_host(p_addr);
	if (err == OK) {
		status = STATUS_CONNECTED;
	} else if (err == ERR_BUSY) {
		status = STATUS_CONNECTING;
	} else {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}
	peer_address = p_addr;
	return OK;
}

Error StreamPeerSocket::poll() {
	if (status == STATUS_CONNECTED) {
		Error err = _sock->poll(NetSocket::POLL_TYPE_IN, 0);
		if (err == OK) {
			// Readable with nothing to read: the remote side closed.
			if (_sock->get_available_bytes() == 0) {
				disconnect_from_host();
				return OK;
			}
		}
		err = _sock->poll(NetSocket::POLL_TYPE_IN_OUT, 0);
		if (err == OK || err == ERR_BUSY) {
			return OK;
		}
		disconnect_from_host();
		status = STATUS_ERROR;
		return err;
	}
	if (status != STATUS_CONNECTING) {
		return OK;
	}
	const Error err = _sock->connect_to_host(peer_address);
	if (err == OK) {
		status = STATUS_CONNECTED;
		return OK;
	}
	if (err == ERR_BUSY && OS::get_singleton()->get_ticks_msec() <= timeout) {
		return OK; // still connecting
	}
	disconnect_from_host();
	status = STATUS_ERROR;
	return ERR_CONNECTION_ERROR;
}

bool StreamPeerSocket::_wait_or_drop(NetSocket::PollType p_type) {
	if (_sock->poll(p_type, -1) != OK) {
		disconnect_from_host();
		return false;
	}
	return true;
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	int total_sent = 0;
	while (total_sent < p_bytes) {
		int sent = 0;
		const Error err = _sock->send(p_data + total_sent, p_bytes - total_sent, sent);
		if (err == ERR_BUSY) {
			if (!p_block) {
				break;
			}
			if (!_wait_or_drop(NetSocket::POLL_TYPE_OUT)) {
				return FAILED;
			}
			continue;
		}
		if (err != OK) {
			disconnect_from_host();
			return FAILED;
		}
		total_sent += sent;
	}
	r_sent = total_sent;
	return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	r_received = 0;
	int total_read = 0;
	while (total_read < p_bytes) {
		int read = 0;
		const Error err = _sock->recv(p_buffer + total_read, p_bytes - total_read, read);
		if (err == ERR_BUSY) {
			if (!p_block) {
				break;
			}
			if (!_wait_or_drop(NetSocket::POLL_TYPE_IN)) {
				return FAILED;
			}
			continue;
		}
		if (err != OK) {
			disconnect_from_host();
			return FAILED;
		}
		if (read == 0) {
			disconnect_from_host();
			r_received = total_read;
			return ERR_FILE_EOF;
		}
		total_read += read;
		if (!p_block) {
			break;
		}
	}
	r_received = total_read;
	return OK;
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	int total = 0;
	return write(p_data, p_bytes, total, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	int total = 0;
	return read(p_buffer, p_bytes, total, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	return read(p_buffer, p_bytes, r_received, false);
}

int StreamPeerSocket::get_available_bytes() const {
	ERR_FAIL_COND_V(_sock.is_null(), -1);
	return _sock->get_available_bytes();
}

void StreamPeerSocket::disconnect_from_host() {
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->close();
	}
	timeout = 0;
	status = STATUS_NONE;
	peer_address = NetSocket::Address();
}

Error StreamPeerSocket::wait(NetSocket::PollType p_type, int p_timeout) {
	ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
	return _sock->poll(p_type, p_timeout);
}

StreamPeerSocket::StreamPeerSocket() :
		_sock(NetSocket::create()) {
}

int net_socket_local_port(const Ref<NetSocket> &p_sock) {
	if (p_sock.is_null()) {
		return 0;
	}
	NetSocket::Address local;
	if (p_sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.port;
}

StreamPeerSocket::~StreamPeerSocket() {
	disconnect_from_host();
}

void StreamPeerSocket::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &StreamPeerSocket::poll);
	ClassDB::bind_method(D_METHOD("get_status"), &StreamPeerSocket::get_status);
	ClassDB::bind_method(D_METHOD("disconnect_from_host"), &StreamPeerSocket::disconnect_from_host);
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_NONE", STATUS_NONE);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_CONNECTING", STATUS_CONNECTING);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_CONNECTED", STATUS_CONNECTED);
	ClassDB::bind_integer_constant(cls, "Status", "STATUS_ERROR", STATUS_ERROR);
}
