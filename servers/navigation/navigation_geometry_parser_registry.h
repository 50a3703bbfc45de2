// The class-wide registry of source geometry parsers that each navigation
// server class (2D and 3D) keeps: records owned by an unlocked RID allocator,
// listed in creation order, every access guarded by one reader-writer lock.
//
// Invariant outside the lock: every record the allocator holds is listed
// once, and every listed pointer names a live record. The navigation
// implementation reads `parsers` holding `lock` for reading and calls the
// callbacks in list order.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/rw_lock.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid_owner.h"
#include "core/variant/callable.h"

template <typename Record>
struct NavigationGeometryParserRegistry {
	RID_Alloc<Record, false> owner;
	LocalVector<Record *> parsers;
	RWLock lock;

	RID create() {
		RWLockWrite write(lock);
		const RID rid = owner.make_rid();
		Record *record = owner.get_or_null(rid);
		record->self = rid;
		parsers.push_back(record);
		return rid;
	}

	void set_callback(RID p_parser, const Callable &p_callback) {
		RWLockWrite write(lock);
		Record *parser = owner.get_or_null(p_parser);
		if (!parser) {
			_err_print_error("source_geometry_parser_set_callback", __FILE__, __LINE__, "Parameter \"parser\" is null.");
			return;
		}
		parser->callback = p_callback;
	}

	// Silent for RIDs of other kinds, so one free path can be offered every
	// navigation RID. The ownership test is made under the lock: the
	// allocator does not lock, and a creation may be growing it meanwhile.
	void free(RID p_rid) {
		RWLockWrite write(lock);
		if (!owner.owns(p_rid)) {
			return;
		}
		Record *parser = owner.get_or_null(p_rid);
		if (!parser) {
			_err_print_error("free_rid", __FILE__, __LINE__, "Parameter \"parser\" is null.");
			return;
		}
		for (uint32_t i = 0; i < parsers.size(); i++) {
			if (parsers[i] == parser) {
				parsers.remove_at(i);
				break;
			}
		}
		owner.free(p_rid);
	}

	// Unregisters every parser, whoever created it.
	void clear() {
		RWLockWrite write(lock);
		for (uint32_t i = 0; i < parsers.size(); i++) {
			owner.free(parsers[i]->self);
		}
		parsers.clear();
	}

	uint32_t count() {
		RWLockRead read(lock);
		return parsers.size();
	}
};
