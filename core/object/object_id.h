// ObjectID: the 64-bit identity an object receives from the object database.
//
// Bit layout: bits 0-23 the slot index in the database's table, bits 24-62 the
// validator issued to the object in that slot, bit 63 set when the object is
// reference-counted. 0 is the null id; no live object has it, because
// validators are never 0. A plain value: any thread, no allocation.
#pragma once

#include "core/typedefs.h"

class ObjectID {
	uint64_t id = 0;

public:
	static constexpr uint64_t SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr uint64_t VALIDATOR_BITS = 39;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << VALIDATOR_BITS) - 1;
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	_FORCE_INLINE_ bool is_ref_counted() const { return (id & REF_COUNTED_BIT) != 0; }
	_FORCE_INLINE_ bool is_valid() const { return id != 0; }
	_FORCE_INLINE_ bool is_null() const { return id == 0; }

	_FORCE_INLINE_ uint32_t get_slot() const { return uint32_t(id & SLOT_MASK); }
	_FORCE_INLINE_ uint64_t get_validator() const { return (id >> SLOT_BITS) & VALIDATOR_MASK; }

	_FORCE_INLINE_ operator uint64_t() const { return id; }

	_FORCE_INLINE_ bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
	_FORCE_INLINE_ bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
	_FORCE_INLINE_ bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

	// The id of the object in p_slot with p_validator (cut to 39 bits).
	static constexpr ObjectID make(uint32_t p_slot, uint64_t p_validator, bool p_ref_counted) {
		ObjectID r;
		r.id = (uint64_t(p_slot) & SLOT_MASK) | ((p_validator & VALIDATOR_MASK) << SLOT_BITS) | (p_ref_counted ? REF_COUNTED_BIT : 0);
		return r;
	}

	constexpr ObjectID() = default;
	explicit constexpr ObjectID(uint64_t p_id) :
			id(p_id) {}
	explicit constexpr ObjectID(int64_t p_id) :
			id(uint64_t(p_id)) {}
};

static_assert(sizeof(ObjectID) == 8);
