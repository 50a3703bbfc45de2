#include "core/io/ip.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

void IP::_resolve_for_queue(void *p_self, List<IPAddress> &r_addresses, const String &p_hostname, ResolverState::Type p_type) {
	static_cast<const IP *>(p_self)->_resolve_hostname(r_addresses, p_hostname, Type(p_type));
}

bool IP::_check_id(ResolverID p_id) {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, false, vformat("Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.", p_id, IP::RESOLVER_MAX_QUERIES));
	return true;
}

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	const String key = ResolverState::get_cache_key(p_hostname, ResolverState::Type(p_type));
	List<IPAddress> res;
	resolver->mutex.lock();
	const List<IPAddress> *cached = resolver->cache.getptr(key);
	if (cached) {
		res = *cached;
		resolver->mutex.unlock();
	} else {
		// The look-up runs without the lock.
		resolver->mutex.unlock();
		_resolve_hostname(res, p_hostname, p_type);
		MutexLock lock(resolver->mutex);
		if (!res.is_empty()) {
			resolver->cache[key] = res;
		}
	}
	PackedStringArray result;
	for (const List<IPAddress>::Element *E = res.front(); E; E = E->next()) {
		result.push_back(String(E->get()));
	}
	return result;
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const PackedStringArray addresses = resolve_hostname_addresses(p_hostname, p_type);
	return addresses.is_empty() ? IPAddress() : IPAddress(addresses[0]);
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	return resolver->queue_item(p_hostname, ResolverState::Type(p_type));
}

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	if (!_check_id(p_id)) {
		return RESOLVER_STATUS_NONE;
	}
	const ResolverStatus status = ResolverStatus(resolver->get_status(p_id));
	ERR_FAIL_COND_V(status == IP::RESOLVER_STATUS_NONE, IP::RESOLVER_STATUS_NONE);
	return status;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	if (!_check_id(p_id)) {
		return IPAddress();
	}
	MutexLock lock(resolver->mutex);
	const ResolverState::Slot &slot = resolver->get_slot(p_id);
	ERR_FAIL_COND_V_MSG(slot.status.load() != ResolverState::STATUS_DONE, IPAddress(), vformat("Resolve of '%s' didn't complete yet.", slot.hostname));
	for (const List<IPAddress>::Element *E = slot.response.front(); E; E = E->next()) {
		if (E->get().is_valid()) {
			return E->get();
		}
	}
	return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	if (!_check_id(p_id)) {
		return Array();
	}
	MutexLock lock(resolver->mutex);
	const ResolverState::Slot &slot = resolver->get_slot(p_id);
	ERR_FAIL_COND_V_MSG(slot.status.load() != ResolverState::STATUS_DONE, Array(), vformat("Resolve of '%s' didn't complete yet.", slot.hostname));
	Array result;
	for (const List<IPAddress>::Element *E = slot.response.front(); E; E = E->next()) {
		if (E->get().is_valid()) {
			result.push_back(String(E->get()));
		}
	}
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	if (!_check_id(p_id)) {
		return;
	}
	resolver->erase_item(p_id);
}

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(resolver->mutex);
	if (p_hostname.is_empty()) {
		resolver->cache.clear();
		return;
	}
	for (int type = TYPE_NONE; type <= TYPE_ANY; type++) {
		resolver->cache.erase(ResolverState::get_cache_key(p_hostname, ResolverState::Type(type)));
	}
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, Interface_Info> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValuePair<String, Interface_Info> &kv : interfaces) {
		for (const List<IPAddress>::Element *E = kv.value.ip_addresses.front(); E; E = E->next()) {
			r_addresses->push_front(E->get());
		}
	}
}

PackedStringArray IP::_get_local_addresses() const {
	List<IPAddress> addresses;
	get_local_addresses(&addresses);
	PackedStringArray result;
	for (const List<IPAddress>::Element *E = addresses.front(); E; E = E->next()) {
		result.push_back(String(E->get()));
	}
	return result;
}

Array IP::_get_local_interfaces() const {
	Array results;
	results.set_typed(Variant::DICTIONARY, StringName(), Variant());
	HashMap<String, Interface_Info> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValuePair<String, Interface_Info> &kv : interfaces) {
		const Interface_Info &c = kv.value;
		Dictionary rc;
		rc["name"] = c.name;
		rc["friendly"] = c.name_friendly;
		rc["index"] = c.index;
		Array ips;
		for (const List<IPAddress>::Element *E = c.ip_addresses.front(); E; E = E->next()) {
			ips.push_front(String(E->get()));
		}
		rc["addresses"] = ips;
		results.push_front(rc);
	}
	return results;
}

void IP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resolve_hostname", "host", "ip_type"), &IP::resolve_hostname, TYPE_ANY);
	ClassDB::bind_method(D_METHOD("resolve_hostname_addresses", "host", "ip_type"), &IP::resolve_hostname_addresses, TYPE_ANY);
	ClassDB::bind_method(D_METHOD("resolve_hostname_queue_item", "host", "ip_type"), &IP::resolve_hostname_queue_item, TYPE_ANY);
	ClassDB::bind_method(D_METHOD("get_resolve_item_status", "id"), &IP::get_resolve_item_status);
	ClassDB::bind_method(D_METHOD("get_resolve_item_address", "id"), &IP::get_resolve_item_address);
	ClassDB::bind_method(D_METHOD("get_resolve_item_addresses", "id"), &IP::get_resolve_item_addresses);
	ClassDB::bind_method(D_METHOD("erase_resolve_item", "id"), &IP::erase_resolve_item);
	ClassDB::bind_method(D_METHOD("get_local_addresses"), &IP::_get_local_addresses);
	ClassDB::bind_method(D_METHOD("get_local_interfaces"), &IP::_get_local_interfaces);
	ClassDB::bind_method(D_METHOD("clear_cache", "hostname"), &IP::clear_cache, String());

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, StringName(), "RESOLVER_MAX_QUERIES", RESOLVER_MAX_QUERIES);
	ClassDB::bind_integer_constant(cls, StringName(), "RESOLVER_INVALID_ID", RESOLVER_INVALID_ID);
	ClassDB::bind_integer_constant(cls, "ResolverStatus", "RESOLVER_STATUS_NONE", RESOLVER_STATUS_NONE);
	ClassDB::bind_integer_constant(cls, "ResolverStatus", "RESOLVER_STATUS_WAITING", RESOLVER_STATUS_WAITING);
	ClassDB::bind_integer_constant(cls, "ResolverStatus", "RESOLVER_STATUS_DONE", RESOLVER_STATUS_DONE);
	ClassDB::bind_integer_constant(cls, "ResolverStatus", "RESOLVER_STATUS_ERROR", RESOLVER_STATUS_ERROR);
	ClassDB::bind_integer_constant(cls, "Type", "TYPE_NONE", TYPE_NONE);
	ClassDB::bind_integer_constant(cls, "Type", "TYPE_IPV4", TYPE_IPV4);
	ClassDB::bind_integer_constant(cls, "Type", "TYPE_IPV6", TYPE_IPV6);
	ClassDB::bind_integer_constant(cls, "Type", "TYPE_ANY", TYPE_ANY);
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

IP::IP() {
	singleton = this;
	resolver = memnew(ResolverState(&IP::_resolve_for_queue, this));
	resolver->start_worker();
}

void IP::_stop_resolver() {
	if (resolver) {
		// The worker's last pass still runs against this object's resolver.
		memdelete(resolver);
		resolver = nullptr;
	}
}

IP::~IP() {
	_stop_resolver();
	if (singleton == this) {
		singleton = nullptr;
	}
}
