// RID: the opaque 64-bit handle through which the servers hand out the objects
// they own.
//
// Id 0 is the null RID. In an id issued by a RID_Alloc, bits 0-31 hold the slot
// index and bits 32-63 the validator (1 ... 0x7FFFFFFE), so bit 63 of an issued
// id is always 0. A RID is a plain value: copying it copies the id, nothing is
// owned, and any thread may hold one.
#pragma once

#include "core/typedefs.h"

class RID {
	uint64_t _id = 0;

public:
	_FORCE_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_FORCE_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }

	_FORCE_INLINE_ bool is_valid() const { return _id != 0; }
	_FORCE_INLINE_ uint64_t get_id() const { return _id; }
	_FORCE_INLINE_ uint32_t get_validator() const { return uint32_t(_id >> 32); }

	// Any raw id, including ones no allocator issued; allocators refuse those.
	static _FORCE_INLINE_ RID from_uint64(uint64_t p_id) {
		RID r;
		r._id = p_id;
		return r;
	}

	constexpr RID() = default;
};
