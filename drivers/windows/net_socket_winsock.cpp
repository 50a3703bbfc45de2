#include "drivers/windows/net_socket_winsock.h"

#include "core/string/print_string.h"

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

void read_address(const sockaddr_storage &p_addr, IPAddress &r_ip, uint16_t &r_port) {
	if (p_addr.ss_family == AF_INET) {
		const sockaddr_in *a = reinterpret_cast<const sockaddr_in *>(&p_addr);
		r_ip.set_ipv4(reinterpret_cast<const uint8_t *>(&a->sin_addr));
		r_port = ntohs(a->sin_port);
	} else if (p_addr.ss_family == AF_INET6) {
		const sockaddr_in6 *a = reinterpret_cast<const sockaddr_in6 *>(&p_addr);
		r_ip.set_ipv6(reinterpret_cast<const uint8_t *>(&a->sin6_addr));
		r_port = ntohs(a->sin6_port);
	} else {
		r_ip = IPAddress();
		r_port = 0;
	}
}

bool set_int_option(int p_sock, int p_level, int p_option, int p_value) {
	return setsockopt(p_sock, p_level, p_option, &p_value, sizeof(p_value)) == 0;
}

} // namespace

NetSocketWinSock::SocketErrorKind NetSocketWinSock::get_socket_error() {
	switch (errno) {
		case EACCES:
		case EPERM:
			return ERR_NET_UNAUTHORIZED;
		case EAGAIN:
#if EWOULDBLOCK != EAGAIN
		case EWOULDBLOCK:
#endif
			return ERR_NET_WOULD_BLOCK;
		case EINPROGRESS:
		case EALREADY:
			return ERR_NET_IN_PROGRESS;
		case EMSGSIZE:
		case ENOBUFS:
			return ERR_NET_BUFFER_TOO_SMALL;
		case EADDRINUSE:
		case EADDRNOTAVAIL:
			return ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE;
		case EISCONN:
			return ERR_NET_IS_CONNECTED;
		default:
			print_verbose("Socket error: " + itos(errno) + ".");
			return ERR_NET_OTHER;
	}
}

Error NetSocketWinSock::_transfer_error(SocketErrorKind p_kind) {
	if (p_kind == ERR_NET_WOULD_BLOCK) {
		return ERR_BUSY;
	}
	if (p_kind == ERR_NET_BUFFER_TOO_SMALL) {
		return ERR_OUT_OF_MEMORY;
	}
	return FAILED;
}

bool NetSocketWinSock::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	}
	if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return _ip_type == IP::TYPE_ANY || p_ip.is_wildcard() || type == _ip_type;
}

size_t NetSocketWinSock::_set_addr_storage(sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		ERR_FAIL_COND_V(!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);
		sockaddr_in6 *a = reinterpret_cast<sockaddr_in6 *>(p_addr);
		a->sin6_family = AF_INET6;
		a->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&a->sin6_addr, p_ip.get_ipv6(), 16);
		}
		return sizeof(sockaddr_in6);
	}
	ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);
	sockaddr_in *a = reinterpret_cast<sockaddr_in *>(p_addr);
	a->sin_family = AF_INET;
	a->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&a->sin_addr, p_ip.get_ipv4(), 4);
	}
	return sizeof(sockaddr_in);
}

NetSocketWinSock::~NetSocketWinSock() {
	close();
}

Error NetSocketWinSock::open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(p_family != Family::INET, ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);

	const int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
	const int protocol = p_sock_type == TYPE_TCP ? IPPROTO_TCP : IPPROTO_UDP;
	const int type = p_sock_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
	_sock = socket(family, type | SOCK_CLOEXEC, protocol);
	if (_sock < 0 && r_ip_type == IP::TYPE_ANY) {
		// No IPv6 here: the caller builds IPv4 addresses from now on.
		r_ip_type = IP::TYPE_IPV4;
		_sock = socket(AF_INET, type | SOCK_CLOEXEC, protocol);
	}
	ERR_FAIL_COND_V(_sock < 0, FAILED);
	_ip_type = r_ip_type;
	if (family == AF_INET6 && _ip_type != IP::TYPE_IPV4) {
		set_ipv6_only_enabled(_ip_type != IP::TYPE_ANY);
	}
	if (protocol == IPPROTO_UDP) {
		set_broadcasting_enabled(false);
	}
	_is_stream = p_sock_type == TYPE_TCP;
	return OK;
}

void NetSocketWinSock::close() {
	if (_sock >= 0) {
		::close(_sock);
	}
	_sock = -1;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

Error NetSocketWinSock::bind(Address p_addr) {
	ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), true), ERR_INVALID_PARAMETER);
	sockaddr_storage addr;
	const size_t len = _set_addr_storage(&addr, p_addr.ip(), p_addr.port, _ip_type);
	if (::bind(_sock, reinterpret_cast<sockaddr *>(&addr), socklen_t(len)) != 0) {
		const SocketErrorKind kind = get_socket_error();
		print_verbose("Failed to bind socket. Error: " + itos(kind) + ".");
		close();
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketWinSock::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (::listen(_sock, p_max_pending) != 0) {
		get_socket_error();
		print_verbose("Failed to listen from socket.");
		close();
		return FAILED;
	}
	return OK;
}

Error NetSocketWinSock::connect_to_host(Address p_addr) {
	ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), false), ERR_INVALID_PARAMETER);
	sockaddr_storage addr;
	const size_t len = _set_addr_storage(&addr, p_addr.ip(), p_addr.port, _ip_type);
	if (::connect(_sock, reinterpret_cast<sockaddr *>(&addr), socklen_t(len)) != 0) {
		const SocketErrorKind kind = get_socket_error();
		switch (kind) {
			case ERR_NET_IS_CONNECTED:
				return OK;
			case ERR_NET_WOULD_BLOCK:
			case ERR_NET_IN_PROGRESS:
				return ERR_BUSY;
			default:
				print_verbose("Connection to remote host failed.");
				close();
				return FAILED;
		}
	}
	return OK;
}

Error NetSocketWinSock::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	pollfd pfd = {};
	pfd.fd = _sock;
	if (p_type == POLL_TYPE_IN) {
		pfd.events = POLLIN;
	} else if (p_type == POLL_TYPE_OUT) {
		pfd.events = POLLOUT;
	} else if (p_type == POLL_TYPE_IN_OUT) {
		pfd.events = POLLIN | POLLOUT;
	}
	const int ret = ::poll(&pfd, 1, p_timeout < 0 ? -1 : p_timeout);
	if (ret < 0) {
		return FAILED;
	}
	if (ret == 0) {
		return ERR_BUSY;
	}
	if (pfd.revents & (POLLERR | POLLNVAL)) {
		get_socket_error();
		print_verbose("Exception when polling socket.");
		return FAILED;
	}
	// A closed peer reads as ready: the read then returns 0 bytes.
	if (pfd.revents & (pfd.events | POLLHUP)) {
		return OK;
	}
	return ERR_BUSY;
}

Error NetSocketWinSock::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t got = ::recv(_sock, p_buffer, size_t(MAX(p_len, 0)), 0);
	r_read = int(got);
	if (got < 0) {
		return _transfer_error(get_socket_error());
	}
	return OK;
}

Error NetSocketWinSock::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage from;
	socklen_t len = sizeof(from);
	memset(&from, 0, sizeof(from));
	const ssize_t got = ::recvfrom(_sock, p_buffer, size_t(MAX(p_len, 0)), p_peek ? MSG_PEEK : 0, reinterpret_cast<sockaddr *>(&from), &len);
	r_read = int(got);
	if (got < 0) {
		return _transfer_error(get_socket_error());
	}
	ERR_FAIL_COND_V(from.ss_family != AF_INET && from.ss_family != AF_INET6, FAILED);
	read_address(from, r_ip, r_port);
	return OK;
}

Error NetSocketWinSock::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// A closed peer must not kill the process with SIGPIPE.
	const ssize_t sent = ::send(_sock, p_buffer, size_t(MAX(p_len, 0)), MSG_NOSIGNAL);
	r_sent = int(sent);
	if (sent < 0) {
		return _transfer_error(get_socket_error());
	}
	return OK;
}

Error NetSocketWinSock::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const size_t len = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
	const ssize_t sent = ::sendto(_sock, p_buffer, size_t(MAX(p_len, 0)), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&addr), socklen_t(len));
	r_sent = int(sent);
	if (sent < 0) {
		return _transfer_error(get_socket_error());
	}
	return OK;
}

Ref<NetSocket> NetSocketWinSock::accept(Address &r_addr) {
	ERR_FAIL_COND_V(!is_open(), Ref<NetSocket>());
	sockaddr_storage addr;
	socklen_t len = sizeof(addr);
	const int fd = ::accept4(_sock, reinterpret_cast<sockaddr *>(&addr), &len, SOCK_CLOEXEC);
	if (fd < 0) {
		get_socket_error();
		print_verbose("Error when accepting socket connection.");
		return Ref<NetSocket>();
	}
	read_address(addr, r_addr.addr, r_addr.port);
	r_addr.family = Family::INET;
	NetSocketWinSock *ns = memnew(NetSocketWinSock);
	ns->_sock = fd;
	ns->_ip_type = _ip_type;
	ns->_is_stream = _is_stream;
	ns->set_blocking_enabled(false);
	return Ref<NetSocket>(ns);
}

int NetSocketWinSock::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);
	int len = 0;
	if (ioctl(_sock, FIONREAD, &len) != 0) {
		get_socket_error();
		print_verbose("Error when checking available bytes on socket.");
		return -1;
	}
	return len;
}

Error NetSocketWinSock::get_socket_address(Address *r_addr) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);
	sockaddr_storage saddr;
	socklen_t len = sizeof(saddr);
	if (getsockname(_sock, reinterpret_cast<sockaddr *>(&saddr), &len) != 0) {
		get_socket_error();
		print_verbose("Error when reading local socket address.");
		return FAILED;
	}
	IPAddress ip;
	uint16_t port = 0;
	read_address(saddr, ip, port);
	if (r_addr) {
		*r_addr = Address(ip, port);
	}
	return OK;
}

void NetSocketWinSock::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	if (_ip_type == IP::TYPE_IPV6) {
		return; // No broadcast on IPv6-only sockets.
	}
	if (!set_int_option(_sock, SOL_SOCKET, SO_BROADCAST, p_enabled)) {
		WARN_PRINT("Unable to change broadcast setting.");
	}
}

void NetSocketWinSock::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	const int flags = fcntl(_sock, F_GETFL, 0);
	if (flags < 0 || fcntl(_sock, F_SETFL, p_enabled ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) != 0) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketWinSock::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);
	if (!set_int_option(_sock, IPPROTO_IPV6, IPV6_V6ONLY, p_enabled)) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketWinSock::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream);
	if (!set_int_option(_sock, IPPROTO_TCP, TCP_NODELAY, p_enabled)) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketWinSock::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	(void)p_enabled; // Not set on this platform.
}

Error NetSocketWinSock::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);
	const IP::Type type = _ip_type == IP::TYPE_ANY && p_ip.is_ipv4() ? IP::TYPE_IPV4 : _ip_type;
	IPAddress if_ip;
	uint32_t if_index = 0;
	HashMap<String, IP::Interface_Info> interfaces;
	if (IP::get_singleton()) {
		IP::get_singleton()->get_local_interfaces(&interfaces);
	}
	for (const KeyValuePair<String, IP::Interface_Info> &e : interfaces) {
		if (e.value.name != p_if_name) {
			continue;
		}
		if_index = uint32_t(e.value.index.to_int());
		if (type == IP::TYPE_IPV4) {
			for (const List<IPAddress>::Element *a = e.value.ip_addresses.front(); a; a = a->next()) {
				if (a->get().is_ipv4()) {
					if_ip = a->get();
					break;
				}
			}
		}
		break;
	}
	int ret = 0;
	if (type == IP::TYPE_IPV4) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		ip_mreq req;
		memcpy(&req.imr_multiaddr, p_ip.get_ipv4(), 4);
		memcpy(&req.imr_interface, if_ip.get_ipv4(), 4);
		ret = setsockopt(_sock, IPPROTO_IP, p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &req, sizeof(req));
	} else {
		ipv6_mreq req;
		memcpy(&req.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
		req.ipv6mr_interface = if_index;
		ret = setsockopt(_sock, IPPROTO_IPV6, p_add ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP, &req, sizeof(req));
	}
	ERR_FAIL_COND_V(ret != 0, FAILED);
	return OK;
}

Error NetSocketWinSock::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketWinSock::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}

NetSocket *NetSocketWinSock::_create_func() {
	return memnew(NetSocketWinSock);
}

void NetSocketWinSock::make_default() {
	ERR_FAIL_COND(_create != nullptr);
	NetSocket::set_create_func(&NetSocketWinSock::_create_func);
}

void NetSocketWinSock::cleanup() {
	ERR_FAIL_COND(_create == nullptr);
	NetSocket::set_create_func(nullptr);
}
