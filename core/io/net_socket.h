// NetSocket: the platform's socket as the stream peers and servers use it.
// The platform layer registers a factory (NetSocket::create gives null with a
// report while none is registered). Every operation of a closed socket that
// needs it answers ERR_UNCONFIGURED; a non-blocking socket answers ERR_BUSY
// where it would wait.
//
// Threads: a socket is used by one thread at a time; the factory is set once
// at start-up.
#pragma once

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

class NetSocket : public RefCounted {
	VXCLASS(NetSocket, RefCounted);

public:
	enum class Family {
		NONE,
		INET,
		UNIX,
	};

	enum PollType {
		POLL_TYPE_IN,
		POLL_TYPE_OUT,
		POLL_TYPE_IN_OUT,
	};

	enum Type {
		TYPE_NONE,
		TYPE_TCP,
		TYPE_UDP,
	};

	// A socket endpoint: an IP address and port, or a Unix-domain path.
	struct Address {
		Family family = Family::NONE;
		CharString path;
		IPAddress ip;
		uint16_t port = 0;

		Address() {}
		Address(const IPAddress &p_ip, uint16_t p_port) :
				family(Family::INET), ip(p_ip), port(p_port) {}
		explicit Address(const CharString &p_path) :
				family(Family::UNIX), path(p_path) {}
	};

	typedef NetSocket *(*CreateFunc)();

protected:
	static CreateFunc _create;

public:
	static Ref<NetSocket> create();
	// The local port of p_sock, 0 without a socket or when it cannot tell.
	static int local_port_of(const Ref<NetSocket> &p_sock);
	static void set_create_func(CreateFunc p_func) { _create = p_func; }

	virtual Error open(Family p_family, Type p_type, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(const Address &p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	virtual Error connect_to_host(const Address &p_addr) = 0;
	virtual Error poll(PollType p_type, int p_timeout) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	// The new socket and its remote address, or null with a report.
	virtual Ref<NetSocket> accept(Address &r_addr) = 0;
	virtual bool is_open() const = 0;
	virtual int get_available_bytes() const = 0;
	virtual Error get_socket_address(Address *r_addr) const = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
};
