// Stands in for platform/windows (the platform's socket class): NetSocket
// over POSIX sockets, so tests can exchange datagrams and stream connections
// on 127.0.0.1. As on the platform it stands in for, only the INET family
// opens: a Unix-domain socket is refused with ERR_UNAVAILABLE. Install
// it for a scope with NetSocketPosixScope.
#pragma once

#include "core/io/net_socket.h"

class NetSocketPosix : public NetSocket {
	VXCLASS(NetSocketPosix, NetSocket);

	int fd = -1;
	IP::Type ip_type = IP::TYPE_NONE;

public:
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
	bool is_open() const override { return fd >= 0; }
	int get_available_bytes() const override;
	Error get_socket_address(Address *r_addr) const override;
	void set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	~NetSocketPosix() override { close(); }
};

struct NetSocketPosixScope {
	NetSocketPosixScope();
	~NetSocketPosixScope();
};
