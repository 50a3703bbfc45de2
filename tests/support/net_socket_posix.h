// Stands in for platform/windows (the platform's socket class): NetSocket over
// POSIX sockets, for tests that talk to themselves on the loopback address.
// As on the platform it stands in for, only the INET family opens: a
// Unix-domain socket is refused with ERR_UNAVAILABLE.
#pragma once

#include "core/io/net_socket.h"

class NetSocketPosix : public NetSocket {
	VXCLASS(NetSocketPosix, NetSocket);

	int fd = -1;
	IP::Type ip_type = IP::TYPE_NONE;

public:
	static NetSocket *create_posix();
	// Makes NetSocket::create give POSIX sockets.
	static void install() { set_create_func(&create_posix); }

	Error open(Family p_family, Type p_type, IP::Type &r_ip_type) override;
	void close() override;
	Error bind(const Address &p_addr) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(const Address &p_addr) override;
	Error poll(PollType p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Ref<NetSocket> accept(Address &r_addr) override;
	bool is_open() const override { return fd >= 0; }
	int get_available_bytes() const override;
	Error get_socket_address(Address *r_addr) const override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;

	~NetSocketPosix() override { close(); }
};
