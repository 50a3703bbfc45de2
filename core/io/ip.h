// IP: the process-wide host name resolver and network interface list.
//
// Abstract: the platform subclass resolves names (_resolve_hostname) and
// lists interfaces (get_local_interfaces); the platform installs its factory
// and start-up calls IP::create once. Here: blocking look-ups, a queue of 256
// background requests served by one worker thread, and a cache of every
// look-up that found an address (no expiry; clear_cache empties it).
//
// Threads: any thread may call. Slot statuses are atomic; texts, answers and
// the cache change under one recursive mutex, never held while a name is
// resolved. A slot erased and queued again never receives the earlier
// request's answer.
#pragma once

#include "core/io/ip_address.h"
#include "core/io/ip_resolver_queue.h"
#include "core/object/bind_traits.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/type_info.h"

// Scripts see an address as its text.
template <>
struct BindTraits<IPAddress> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::STRING;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::STRING, String()); }
	static IPAddress from_variant(const Variant &p_v, int, Callable::CallError &) { return IPAddress(p_v); }
	static Variant to_variant(const IPAddress &p_v) { return Variant(p_v); }
	static IPAddress from_ptr(const void *p_ptr) { return IPAddress(*static_cast<const String *>(p_ptr)); }
	static void to_ptr(const IPAddress &p_v, void *p_ptr) { *static_cast<String *>(p_ptr) = String(p_v); }
};

class IP : public Object {
	VXCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	enum Type {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum {
		RESOLVER_MAX_QUERIES = 256,
		RESOLVER_INVALID_ID = -1
	};

	typedef int ResolverID;

	struct Interface_Info {
		String name;
		String name_friendly;
		String index;
		List<IPAddress> ip_addresses;
	};

private:
	typedef IPResolverQueue<IPAddress> ResolverState;
	static_assert(int(ResolverState::MAX_QUERIES) == int(RESOLVER_MAX_QUERIES));
	static_assert(int(ResolverState::STATUS_DONE) == int(RESOLVER_STATUS_DONE) && int(ResolverState::TYPE_ANY) == int(TYPE_ANY));

	ResolverState *resolver = nullptr;

	static IP *singleton;
	static void _resolve_for_queue(void *p_self, List<IPAddress> &r_addresses, const String &p_hostname, ResolverState::Type p_type);

	PackedStringArray _get_local_addresses() const;
	// An array typed as dictionaries.
	Array _get_local_interfaces() const;
	// Reports and returns false for ids outside the slot table.
	static bool _check_id(ResolverID p_id);

protected:
	static IP *(*_create)();
	static void _bind_methods();

	virtual void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;
	// Ends the resolver worker (its last pass included). A platform class
	// calls it from its own destructor, while its resolve function still
	// exists; the base calls it again, which then does nothing.
	void _stop_resolver();

public:
	// Blocking; through the cache. Every address's text, valid or not.
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	// The first address found; the empty address when none.
	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	// A slot id, or RESOLVER_INVALID_ID (with a warning) when all are busy.
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	// The first valid address of a DONE slot; else the empty address.
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	// The texts of the valid addresses of a DONE slot.
	Array get_resolve_item_addresses(ResolverID p_id) const;
	void erase_resolve_item(ResolverID p_id);
	// One host name's entries, or all of them for "".
	void clear_cache(const String &p_hostname = "");

	// Every address of every interface, the last one enumerated first.
	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
	virtual void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const = 0;

	static IP *get_singleton() { return singleton; }
	// Null (reported) when the object exists or no platform factory is set.
	static IP *create();
	// The platform's factory, installed at start-up.
	static void set_create_func(IP *(*p_create)()) { _create = p_create; }

	IP();
	~IP() override;
};

VARIANT_ENUM_CAST(IP::ResolverStatus)
VARIANT_ENUM_CAST(IP::Type)
