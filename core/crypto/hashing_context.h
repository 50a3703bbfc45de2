// HashingContext: script-facing MD5, SHA-1 or SHA-256 over data fed in chunks.
// HashType is also the digest selector of the crypto API.
//
// Life: idle (no core context) -> start -> update... -> finish -> idle; finish
// always returns to idle, so the object can be started anew. Destroying a
// running context frees its core context.
//
// One thread at a time. One output allocation per finish; chunks are hashed in
// place.
#pragma once

#include "core/object/ref_counted.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"

class HashingContext : public RefCounted {
	VXCLASS(HashingContext, RefCounted);

public:
	enum HashType {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256
	};

private:
	void *ctx = nullptr;
	HashType type = HASH_MD5;

	// Null for a type outside the three; the type is recorded either way.
	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	// ERR_ALREADY_IN_USE while running; ERR_UNAVAILABLE (reported) for an
	// unknown type.
	Error start(HashType p_type);
	// ERR_UNCONFIGURED when not started; FAILED (reported) for an empty chunk,
	// which leaves the running hash as it was.
	Error update(const PackedByteArray &p_chunk);
	// The digest (16, 20 or 32 bytes), or an empty array (reported) when not
	// started or when the hash fails.
	PackedByteArray finish();

	HashingContext() {}
	~HashingContext() override;
};

VARIANT_ENUM_CAST(HashingContext::HashType)
