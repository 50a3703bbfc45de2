// Stands in for platform/windows: see net_socket_posix.h.
#include "tests/support/net_socket_posix.h"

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

NetSocket *create_posix() {
	return memnew(NetSocketPosix);
}

// Always an IPv6 socket address (IPv4 as mapped) for dual sockets, else IPv4.
socklen_t to_sockaddr(const IPAddress &p_ip, uint16_t p_port, IP::Type p_type, sockaddr_storage &r_addr) {
	memset(&r_addr, 0, sizeof(r_addr));
	if (p_type == IP::TYPE_IPV4) {
		sockaddr_in *a = reinterpret_cast<sockaddr_in *>(&r_addr);
		a->sin_family = AF_INET;
		a->sin_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&a->sin_addr, p_ip.get_ipv4(), 4);
		}
		return sizeof(sockaddr_in);
	}
	sockaddr_in6 *a = reinterpret_cast<sockaddr_in6 *>(&r_addr);
	a->sin6_family = AF_INET6;
	a->sin6_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&a->sin6_addr, p_ip.get_ipv6(), 16);
	}
	return sizeof(sockaddr_in6);
}

void from_sockaddr(const sockaddr_storage &p_addr, IPAddress &r_ip, uint16_t &r_port) {
	if (p_addr.ss_family == AF_INET) {
		const sockaddr_in *a = reinterpret_cast<const sockaddr_in *>(&p_addr);
		r_ip.set_ipv4(reinterpret_cast<const uint8_t *>(&a->sin_addr));
		r_port = ntohs(a->sin_port);
	} else {
		const sockaddr_in6 *a = reinterpret_cast<const sockaddr_in6 *>(&p_addr);
		r_ip.set_ipv6(reinterpret_cast<const uint8_t *>(&a->sin6_addr));
		r_port = ntohs(a->sin6_port);
	}
}

Error transfer_error() {
	if (errno == EAGAIN || errno == EWOULDBLOCK) {
		return ERR_BUSY;
	}
	if (errno == EMSGSIZE || errno == ENOBUFS) {
		return ERR_OUT_OF_MEMORY;
	}
	return FAILED;
}

} // namespace

Error NetSocketPosix::open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(r_ip_type < IP::TYPE_NONE || r_ip_type > IP::TYPE_ANY, ERR_INVALID_PARAMETER);
	if (p_family != Family::INET) {
		return ERR_UNAVAILABLE;
	}
	const int type = p_sock_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
	if (r_ip_type == IP::TYPE_IPV4) {
		fd = socket(AF_INET, type, 0);
	} else {
		fd = socket(AF_INET6, type, 0);
		if (fd >= 0 && r_ip_type == IP::TYPE_ANY) {
			int off = 0;
			setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
		}
	}
	if (fd < 0) {
		return FAILED;
	}
	ip_type = r_ip_type;
	return OK;
}

void NetSocketPosix::close() {
	if (fd >= 0) {
		::close(fd);
	}
	fd = -1;
	ip_type = IP::TYPE_NONE;
}

Error NetSocketPosix::bind(Address p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const socklen_t len = to_sockaddr(p_addr.addr, p_addr.port, ip_type, addr);
	if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
		close();
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketPosix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	return ::listen(fd, p_max_pending) == 0 ? OK : FAILED;
}

Error NetSocketPosix::connect_to_host(Address p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const socklen_t len = to_sockaddr(p_addr.addr, p_addr.port, ip_type, addr);
	if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0 || errno == EISCONN) {
		return OK;
	}
	if (errno == EINPROGRESS || errno == EALREADY) {
		return ERR_BUSY;
	}
	close();
	return FAILED;
}

Error NetSocketPosix::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	pollfd pfd = { fd, short(p_type == POLL_TYPE_IN ? POLLIN : p_type == POLL_TYPE_OUT ? POLLOUT : (POLLIN | POLLOUT)), 0 };
	const int ret = ::poll(&pfd, 1, p_timeout);
	if (ret < 0 || (pfd.revents & (POLLERR | POLLNVAL))) {
		return FAILED;
	}
	return ret == 0 ? ERR_BUSY : OK;
}

Error NetSocketPosix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t got = ::recv(fd, p_buffer, size_t(p_len), 0);
	if (got < 0) {
		return transfer_error();
	}
	r_read = int(got);
	return OK;
}

Error NetSocketPosix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage from;
	socklen_t len = sizeof(from);
	const ssize_t got = ::recvfrom(fd, p_buffer, size_t(p_len), p_peek ? MSG_PEEK : 0, reinterpret_cast<sockaddr *>(&from), &len);
	if (got < 0) {
		return transfer_error();
	}
	r_read = int(got);
	from_sockaddr(from, r_ip, r_port);
	return OK;
}

Error NetSocketPosix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t sent = ::send(fd, p_buffer, size_t(p_len), MSG_NOSIGNAL);
	if (sent < 0) {
		return transfer_error();
	}
	r_sent = int(sent);
	return OK;
}

Error NetSocketPosix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const socklen_t len = to_sockaddr(p_ip, p_port, ip_type, addr);
	const ssize_t sent = ::sendto(fd, p_buffer, size_t(p_len), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&addr), len);
	if (sent < 0) {
		return transfer_error();
	}
	r_sent = int(sent);
	return OK;
}

Ref<NetSocket> NetSocketPosix::accept(Address &r_addr) {
	ERR_FAIL_COND_V(!is_open(), Ref<NetSocket>());
	sockaddr_storage addr;
	socklen_t len = sizeof(addr);
	const int client = ::accept(fd, reinterpret_cast<sockaddr *>(&addr), &len);
	ERR_FAIL_COND_V_MSG(client < 0, Ref<NetSocket>(), "Error when accepting socket connection.");
	r_addr.family = Family::INET;
	from_sockaddr(addr, r_addr.addr, r_addr.port);
	NetSocketPosix *sock = memnew(NetSocketPosix);
	sock->fd = client;
	sock->ip_type = ip_type;
	return Ref<NetSocket>(sock);
}

int NetSocketPosix::get_available_bytes() const {
	if (!is_open()) {
		return -1;
	}
	int n = 0;
	return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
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
	IPAddress ip;
	uint16_t port = 0;
	from_sockaddr(addr, ip, port);
	*r_addr = Address(ip, port);
	return OK;
}

void NetSocketPosix::set_broadcasting_enabled(bool p_enabled) {
	const int v = p_enabled;
	setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &v, sizeof(v));
}

void NetSocketPosix::set_blocking_enabled(bool p_enabled) {
	const int flags = fcntl(fd, F_GETFL, 0);
	fcntl(fd, F_SETFL, p_enabled ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

void NetSocketPosix::set_ipv6_only_enabled(bool p_enabled) {
	const int v = p_enabled;
	setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v, sizeof(v));
}

void NetSocketPosix::set_tcp_no_delay_enabled(bool p_enabled) {
	const int v = p_enabled;
	setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof(v));
}

void NetSocketPosix::set_reuse_address_enabled(bool p_enabled) {
	const int v = p_enabled;
	setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &v, sizeof(v));
}

Error NetSocketPosix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	(void)p_multi_address;
	(void)p_if_name;
	return ERR_UNAVAILABLE;
}

Error NetSocketPosix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	(void)p_multi_address;
	(void)p_if_name;
	return ERR_UNAVAILABLE;
}

NetSocketPosixScope::NetSocketPosixScope() {
	NetSocket::set_create_func(&create_posix);
}

NetSocketPosixScope::~NetSocketPosixScope() {
	NetSocket::set_create_func(nullptr);
}
