#include "tests/support/net_socket_posix.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

socklen_t to_sockaddr(const IPAddress &p_ip, uint16_t p_port, IP::Type p_type, sockaddr_storage &r_addr) {
	memset(&r_addr, 0, sizeof(r_addr));
	if (p_type == IP::TYPE_IPV4) {
		sockaddr_in *a = reinterpret_cast<sockaddr_in *>(&r_addr);
		a->sin_family = AF_INET;
		a->sin_port = htons(p_port);
		if (p_ip.is_wildcard()) {
			a->sin_addr.s_addr = htonl(INADDR_ANY);
		} else {
			memcpy(&a->sin_addr, p_ip.get_ipv4(), 4);
		}
		return sizeof(sockaddr_in);
	}
	sockaddr_in6 *a = reinterpret_cast<sockaddr_in6 *>(&r_addr);
	a->sin6_family = AF_INET6;
	a->sin6_port = htons(p_port);
	if (p_ip.is_wildcard()) {
		a->sin6_addr = in6addr_any;
	} else {
		memcpy(&a->sin6_addr, p_ip.get_ipv6(), 16);
	}
	return sizeof(sockaddr_in6);
}

void from_sockaddr(const sockaddr_storage &p_addr, NetSocket::Address &r_addr) {
	r_addr.family = NetSocket::Family::INET;
	if (p_addr.ss_family == AF_INET) {
		const sockaddr_in *a = reinterpret_cast<const sockaddr_in *>(&p_addr);
		r_addr.ip.set_ipv4(reinterpret_cast<const uint8_t *>(&a->sin_addr));
		r_addr.port = ntohs(a->sin_port);
	} else {
		const sockaddr_in6 *a = reinterpret_cast<const sockaddr_in6 *>(&p_addr);
		r_addr.ip.set_ipv6(reinterpret_cast<const uint8_t *>(&a->sin6_addr));
		r_addr.port = ntohs(a->sin6_port);
	}
}

Error would_block_or(Error p_other) {
	return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == EALREADY) ? ERR_BUSY : p_other;
}

} // namespace

NetSocket *NetSocketPosix::create_posix() {
	return memnew(NetSocketPosix);
}

Error NetSocketPosix::open(Family p_family, Type p_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_family != Family::INET, ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(int(r_ip_type) < IP::TYPE_NONE || int(r_ip_type) > IP::TYPE_ANY, ERR_INVALID_PARAMETER);
	const int type = p_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
	if (r_ip_type == IP::TYPE_IPV4) {
		fd = ::socket(AF_INET, type, 0);
	} else {
		fd = ::socket(AF_INET6, type, 0);
		if (fd >= 0 && r_ip_type == IP::TYPE_ANY) {
			const int off = 0;
			setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
		}
	}
	if (fd < 0) {
		return FAILED;
	}
	ip_type = r_ip_type == IP::TYPE_IPV4 ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return OK;
}

void NetSocketPosix::close() {
	if (fd >= 0) {
		::close(fd);
	}
	fd = -1;
}

Error NetSocketPosix::bind(const Address &p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const socklen_t len = to_sockaddr(p_addr.ip, p_addr.port, ip_type, addr);
	if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
		close();
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketPosix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (::listen(fd, p_max_pending) != 0) {
		close();
		return FAILED;
	}
	return OK;
}

Error NetSocketPosix::connect_to_host(const Address &p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const socklen_t len = to_sockaddr(p_addr.ip, p_addr.port, ip_type, addr);
	if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
		if (errno == EISCONN) {
			return OK;
		}
		const Error err = would_block_or(FAILED);
		if (err != ERR_BUSY) {
			close();
		}
		return err;
	}
	return OK;
}

Error NetSocketPosix::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	pollfd pfd;
	pfd.fd = fd;
	pfd.events = p_type == POLL_TYPE_IN ? POLLIN : (p_type == POLL_TYPE_OUT ? POLLOUT : (POLLIN | POLLOUT));
	pfd.revents = 0;
	const int ret = ::poll(&pfd, 1, p_timeout);
	if (ret < 0 || (pfd.revents & (POLLERR | POLLNVAL))) {
		return FAILED;
	}
	return ret == 0 ? ERR_BUSY : OK;
}

Error NetSocketPosix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t n = ::recv(fd, p_buffer, size_t(p_len), 0);
	if (n < 0) {
		return would_block_or(FAILED);
	}
	r_read = int(n);
	return OK;
}

Error NetSocketPosix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t n = ::send(fd, p_buffer, size_t(p_len), MSG_NOSIGNAL);
	if (n < 0) {
		return would_block_or(FAILED);
	}
	r_sent = int(n);
	return OK;
}

Ref<NetSocket> NetSocketPosix::accept(Address &r_addr) {
	ERR_FAIL_COND_V(!is_open(), Ref<NetSocket>());
	sockaddr_storage addr;
	socklen_t len = sizeof(addr);
	const int client = ::accept(fd, reinterpret_cast<sockaddr *>(&addr), &len);
	ERR_FAIL_COND_V_MSG(client < 0, Ref<NetSocket>(), "Error when accepting socket connection.");
	from_sockaddr(addr, r_addr);
	Ref<NetSocketPosix> sock = Ref<NetSocketPosix>(memnew(NetSocketPosix));
	sock->fd = client;
	sock->ip_type = ip_type;
	return sock;
}

int NetSocketPosix::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);
	int len = 0;
	if (ioctl(fd, FIONREAD, &len) != 0) {
		return -1;
	}
	return len;
}

Error NetSocketPosix::get_socket_address(Address *r_addr) const {
	if (!is_open()) {
		return FAILED;
	}
	sockaddr_storage addr;
	socklen_t len = sizeof(addr);
	if (getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
		return FAILED;
	}
	from_sockaddr(addr, *r_addr);
	return OK;
}

void NetSocketPosix::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	const int flags = fcntl(fd, F_GETFL, 0);
	fcntl(fd, F_SETFL, p_enabled ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

void NetSocketPosix::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	const int v = p_enabled ? 1 : 0;
	ERR_FAIL_COND_MSG(setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof(v)) != 0, "Unable to set TCP no delay option.");
}

void NetSocketPosix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	const int v = p_enabled ? 1 : 0;
	setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &v, sizeof(v));
}
