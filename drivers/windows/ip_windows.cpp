#include "drivers/windows/ip_windows.h"

#include "core/string/print_string.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// An IPAddress from a system address; invalid for other families.
IPAddress address_from(const sockaddr *p_addr) {
	IPAddress ip;
	if (!p_addr) {
		return ip;
	}
	if (p_addr->sa_family == AF_INET) {
		ip.set_ipv4(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in *>(p_addr)->sin_addr));
	} else if (p_addr->sa_family == AF_INET6) {
		ip.set_ipv6(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in6 *>(p_addr)->sin6_addr));
	}
	return ip;
}

} // namespace

IP *IPWindows::_create_ip() {
	return memnew(IPWindows);
}

void IPWindows::make_default() {
	set_create_func(&IPWindows::_create_ip);
}

void IPWindows::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	addrinfo hints = {};
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6;
	} else {
		hints.ai_family = AF_UNSPEC;
		hints.ai_flags = AI_ADDRCONFIG;
	}
	addrinfo *result = nullptr;
	if (getaddrinfo(p_hostname.utf8().get_data(), nullptr, &hints, &result) != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}
	if (!result || !result->ai_addr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (result) {
			freeaddrinfo(result);
		}
		return;
	}
	for (const addrinfo *next = result; next; next = next->ai_next) {
		if (!next->ai_addr) {
			continue;
		}
		const IPAddress ip = address_from(next->ai_addr);
		if (ip.is_valid() && !r_addresses.find(ip)) {
			r_addresses.push_back(ip);
		}
	}
	freeaddrinfo(result);
}

void IPWindows::get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const {
	ifaddrs *ifaddr = nullptr;
	if (getifaddrs(&ifaddr) != 0) {
		ERR_FAIL_MSG("Call to getifaddrs failed with error " + itos(errno) + ".");
	}
	// Records are built in the system's order of interfaces; addresses are
	// put at the front of their record's list.
	HashMap<String, Interface_Info> found;
	for (const ifaddrs *ifa = ifaddr; ifa; ifa = ifa->ifa_next) {
		const IPAddress ip = address_from(ifa->ifa_addr);
		if (!ip.is_valid()) {
			continue;
		}
		String name;
		name.append_utf8(ifa->ifa_name);
		Interface_Info *info = found.getptr(name);
		if (!info) {
			Interface_Info new_info;
			new_info.name = name;
			new_info.name_friendly = name;
			new_info.index = itos(if_nametoindex(ifa->ifa_name));
			info = &found.insert(name, new_info)->value;
		}
		info->ip_addresses.push_front(ip);
	}
	freeifaddrs(ifaddr);
	for (const KeyValuePair<String, Interface_Info> &e : found) {
		r_interfaces->insert(e.key, e.value);
	}
}
