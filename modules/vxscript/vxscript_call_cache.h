#pragma once

// Per-call-site cache of script-to-script calls by name.
//
// A call by name (OPCODE_CALL and its result/async forms) on a script class
// or on an object whose script instance belongs to this language normally
// walks Object::callp, the instance and the script chain's function tables.
// Each call site of a verified record remembers, per (script, epoch), the
// VXScriptFunction the walk found; the next call through that site with the
// same script goes straight to the record. Any compilation, clear or
// destruction of a script bumps the process-wide epoch, so no remembered
// record outlives the tables it came from.
//
// Sites are written by whichever thread misses; a sequence counter per site
// keeps a reader from ever seeing one writer's script with another's record.

#include "core/templates/local_vector.h"
#include "core/variant/callable.h"

#include <atomic>
#include <cstdint>

class Object;
class StringName;
class Variant;
class VXScriptFunction;
struct VXScriptCallSites;

namespace VXScriptCallCache {

// The current epoch (never 0, which marks an empty site).
uint32_t epoch();
// Forgets every remembered call target (scripts compiled, cleared or freed).
void invalidate();

// The call of p_method on the live object p_object through the site at code
// index p_ip of p_sites, made straight to the script function when the
// object is a script class with that static function or runs a script
// instance with that method (the object locked as callp locks it). False,
// with nothing done, when the call must take the general path.
bool try_call(VXScriptCallSites *p_sites, int p_ip, Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);

} // namespace VXScriptCallCache

struct VXScriptCallSite {
	enum Kind : uint8_t {
		// The base is the script class itself: a static function.
		KIND_STATIC = 0,
		// The base is an object whose script instance runs the script.
		KIND_INSTANCE = 1,
	};

	int32_t ip = 0;
	std::atomic<uint32_t> seq{ 0 };
	std::atomic<uint32_t> epoch{ 0 };
	std::atomic<const Object *> script{ nullptr };
	std::atomic<VXScriptFunction *> function{ nullptr };
	std::atomic<uint8_t> kind{ KIND_STATIC };

	// The remembered record for p_script reached as p_kind, or null.
	VXScriptFunction *lookup(const Object *p_script, Kind p_kind) const;
	// Remembers p_function for p_script reached as p_kind, found under
	// p_epoch; skipped when another thread is writing this site.
	void store(const Object *p_script, Kind p_kind, VXScriptFunction *p_function, uint32_t p_epoch);

	VXScriptCallSite() = default;
	VXScriptCallSite(const VXScriptCallSite &p_other) :
			ip(p_other.ip) {}
	VXScriptCallSite &operator=(const VXScriptCallSite &p_other) {
		ip = p_other.ip;
		return *this;
	}
};

// The call sites of one record, by ascending code index.
struct VXScriptCallSites {
	LocalVector<VXScriptCallSite> sites;

	// The site at code index p_ip, or null.
	VXScriptCallSite *find(int p_ip) {
		uint32_t lo = 0;
		uint32_t hi = sites.size();
		while (lo < hi) {
			const uint32_t mid = (lo + hi) / 2;
			if (sites[mid].ip < p_ip) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
		return lo < sites.size() && sites[lo].ip == p_ip ? &sites[lo] : nullptr;
	}
};
