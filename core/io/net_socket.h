// NetSocket: the engine's one road to operating-system sockets. The platform
// layer registers a factory at start-up; every user calls NetSocket::create.
// Sockets are reference-counted and closed by close() or their last
// reference; one thread at a time per socket.
//
// What callers rely on from every implementation: operations on a socket
// that is not open fail (ERR_UNCONFIGURED for listen, poll and the transfers,
// FAILED for get_socket_address, -1 for get_available_bytes); transfers give
// OK with the count, ERR_BUSY when a non-blocking socket would block,
// ERR_OUT_OF_MEMORY when a datagram does not fit, FAILED otherwise; poll
// gives OK when ready, ERR_BUSY on time-out, FAILED on a socket error.
#pragma once

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/object/ref_counted.h"

class NetSocket : public RefCounted {
	VXCLASS(NetSocket, RefCounted);

protected:
	static NetSocket *(*_create)();

public:
	enum class Family : int32_t {
		NONE,
		INET, // IP sockets
		UNIX, // local stream sockets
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

	struct Address {
		Family family = Family::NONE;
		String path; // empty for IP sockets
		IPAddress addr;
		uint16_t port = 0;

		bool is_inet() const { return family == Family::INET; }
		const IPAddress &ip() const { return addr; }

		Address() {}
		Address(const IPAddress &p_addr, uint16_t p_port) :
				family(Family::INET), addr(p_addr), port(p_port) {}
	};

	// A new socket of the platform, or null (reported) when none registered.
	static NetSocket *create();
	// Start-up and shutdown only (null removes the factory).
	static void set_create_func(NetSocket *(*p_create)()) { _create = p_create; }

	// p_ip_type is in-out: the platform may narrow IP::TYPE_ANY.
	virtual Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(Address p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	virtual Error connect_to_host(Address p_addr) = 0;
	// A negative timeout waits without limit.
	virtual Error poll(PollType p_type, int p_timeout) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	// p_peek leaves the datagram queued.
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) = 0;
	virtual Ref<NetSocket> accept(Address &r_addr) = 0;

	virtual bool is_open() const = 0;
	virtual int get_available_bytes() const = 0;
	virtual Error get_socket_address(Address *r_addr) const = 0;

	virtual void set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
};
