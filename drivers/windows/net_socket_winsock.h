// The platform's socket: NetSocket over the system's BSD sockets, IPv4,
// IPv6 or dual-stack, stream or datagram. System errors reach callers only
// through seven kinds (would block, already connected, in progress, address
// unavailable, unauthorized, buffer too small, other). Sends never raise
// SIGPIPE (MSG_NOSIGNAL), and waiting uses poll, so descriptors above 1023
// work. Only the INET family opens. One socket is used by one thread at a
// time; make_default/cleanup run on the thread that starts the OS layer.
#pragma once

#include "core/io/net_socket.h"

class NetSocketWinSock : public NetSocket {
	VXCLASS(NetSocketWinSock, NetSocket);

public:
	enum SocketErrorKind {
		ERR_NET_WOULD_BLOCK,
		ERR_NET_IS_CONNECTED,
		ERR_NET_IN_PROGRESS,
		ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE,
		ERR_NET_UNAUTHORIZED,
		ERR_NET_BUFFER_TOO_SMALL,
		ERR_NET_OTHER,
	};

private:
	int _sock = -1;
	IP::Type _ip_type = IP::TYPE_NONE;
	bool _is_stream = false;

	static NetSocket *_create_func();
	// The kind of the calling thread's last socket error.
	static SocketErrorKind get_socket_error();
	static Error _transfer_error(SocketErrorKind p_kind);
	bool _can_use_ip(const IPAddress &p_ip, bool p_for_bind) const;
	Error _change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add);

public:
	// Fills p_addr for p_ip_type; the address length, 0 (reported) when
	// the address cannot be used with that type.
	static size_t _set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type);

	Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) override;
	void close() override;
	Error bind(Address p_addr) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(Address p_addr) override;
	Error poll(PollType p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) override;
	Ref<NetSocket> accept(Address &r_addr) override;
	bool is_open() const override { return _sock >= 0; }
	int get_available_bytes() const override;
	Error get_socket_address(Address *r_addr) const override;
	void set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	// Installs and removes the socket factory.
	static void make_default();
	static void cleanup();

	NetSocketWinSock() {}
	~NetSocketWinSock() override;
};
