// The platform's host-name resolver and local interface list behind the
// engine's IP singleton: getaddrinfo for names, getifaddrs for interfaces.
// IP adds caching, queued resolution and the script interface on top.
// Stateless; any thread.
#pragma once

#include "core/io/ip.h"

class IPWindows : public IP {
	VXCLASS(IPWindows, IP);

	static IP *_create_ip();

protected:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;

public:
	// Interfaces with at least one IPv4 or IPv6 address, by system name;
	// each lists its addresses in the reverse of the system's order.
	void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override;

	// Makes IPWindows the factory IP::create uses.
	static void make_default();

	// Pending look-ups end while this resolver still exists.
	~IPWindows() override { _stop_resolver(); }
};
