#include "tests/support/stream_peer_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

Ref<StreamPeerSocket> StreamPeerSocket::connect_loopback(int p_port) {
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	if (fd < 0) {
		return Ref<StreamPeerSocket>();
	}
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_port = htons(uint16_t(p_port));
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
		::close(fd);
		return Ref<StreamPeerSocket>();
	}
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	Ref<StreamPeerSocket> s;
	s.instantiate();
	s->fd = fd;
	return s;
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	while (p_bytes > 0) {
		int sent = 0;
		const Error err = put_partial_data(p_data, p_bytes, sent);
		if (err != OK) {
			return err;
		}
		p_data += sent;
		p_bytes -= sent;
	}
	return OK;
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = 0;
	const ssize_t n = send(fd, p_data, size_t(p_bytes), MSG_NOSIGNAL);
	if (n < 0) {
		return errno == EAGAIN || errno == EWOULDBLOCK ? OK : FAILED;
	}
	r_sent = int(n);
	return OK;
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	while (p_bytes > 0) {
		int rec = 0;
		const Error err = get_partial_data(p_buffer, p_bytes, rec);
		if (err != OK) {
			return err;
		}
		p_buffer += rec;
		p_bytes -= rec;
	}
	return OK;
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	r_received = 0;
	const ssize_t n = recv(fd, p_buffer, size_t(p_bytes), 0);
	if (n == 0) {
		return ERR_FILE_EOF;
	}
	if (n < 0) {
		return errno == EAGAIN || errno == EWOULDBLOCK ? OK : FAILED;
	}
	r_received = int(n);
	return OK;
}

int StreamPeerSocket::get_available_bytes() const {
	int n = 0;
	ioctl(fd, FIONREAD, &n);
	return n;
}

StreamPeerSocket::~StreamPeerSocket() {
	if (fd >= 0) {
		::close(fd);
	}
}

LoopbackListener::LoopbackListener() {
	fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_port = 0;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || listen(fd, 4) != 0) {
		::close(fd);
		fd = -1;
		return;
	}
	socklen_t len = sizeof(addr);
	getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
	port = ntohs(addr.sin_port);
}

LoopbackListener::~LoopbackListener() {
	if (fd >= 0) {
		::close(fd);
	}
}

int LoopbackListener::accept_one() const {
	return accept(fd, nullptr, nullptr);
}
