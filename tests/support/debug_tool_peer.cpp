#include "tests/support/debug_tool_peer.h"

#include "core/io/marshalls.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool DebugToolPeer::accept(int p_timeout_msec) {
	pollfd p = { listener.fd, POLLIN, 0 };
	if (listener.fd < 0 || ::poll(&p, 1, p_timeout_msec) <= 0) {
		return false;
	}
	fd = listener.accept_one();
	return fd >= 0;
}

bool DebugToolPeer::send_raw(const std::vector<uint8_t> &p_bytes) {
	size_t done = 0;
	while (done < p_bytes.size()) {
		const ssize_t n = ::send(fd, p_bytes.data() + done, p_bytes.size() - done, MSG_NOSIGNAL);
		if (n <= 0) {
			return false;
		}
		done += size_t(n);
	}
	return true;
}

bool DebugToolPeer::send(const Variant &p_value) {
	int len = 0;
	if (encode_variant(p_value, nullptr, len, false) != OK) {
		return false;
	}
	std::vector<uint8_t> bytes(size_t(len) + 4);
	encode_uint32(uint32_t(len), bytes.data());
	encode_variant(p_value, bytes.data() + 4, len, false);
	return send_raw(bytes);
}

bool DebugToolPeer::_fill(size_t p_bytes, int p_timeout_msec) {
	while (pending.size() < p_bytes) {
		pollfd p = { fd, POLLIN, 0 };
		if (::poll(&p, 1, p_timeout_msec) <= 0) {
			return false;
		}
		uint8_t chunk[65536];
		const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
		if (n <= 0) {
			return false;
		}
		pending.insert(pending.end(), chunk, chunk + n);
	}
	return true;
}

bool DebugToolPeer::receive(Variant &r_value, int p_timeout_msec) {
	if (!_fill(4, p_timeout_msec)) {
		return false;
	}
	const uint32_t len = decode_uint32(pending.data());
	if (!_fill(size_t(len) + 4, p_timeout_msec)) {
		return false;
	}
	int used = 0;
	const Error err = decode_variant(r_value, pending.data() + 4, int(len), &used, false);
	pending.erase(pending.begin(), pending.begin() + 4 + len);
	return err == OK && used == int(len);
}

bool DebugToolPeer::wait_closed(int p_timeout_msec) {
	for (;;) {
		pollfd p = { fd, POLLIN, 0 };
		if (::poll(&p, 1, p_timeout_msec) <= 0) {
			return false;
		}
		uint8_t chunk[4096];
		const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
		if (n <= 0) {
			return true;
		}
	}
}

void DebugToolPeer::close() {
	if (fd >= 0) {
		::close(fd);
		fd = -1;
	}
}

DebugToolPeer::~DebugToolPeer() {
	close();
}
