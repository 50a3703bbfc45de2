// AESContext: script-facing AES in ECB or CBC mode over byte arrays whose size
// is a multiple of 16. In CBC the chaining value carries across update calls,
// so a message fed in consecutive parts gives the bytes of one whole call.
//
// Life: not started (MODE_MAX) -> start -> update... -> finish -> not started.
// A second start without finish is refused; a failed start leaves the context
// not started. The key schedule stays in the core context until the next
// start replaces it.
//
// One thread at a time. One output allocation per update.
#pragma once

#include "core/crypto/crypto_core.h"
#include "core/object/ref_counted.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"

class AESContext : public RefCounted {
	VXCLASS(AESContext, RefCounted);

public:
	enum Mode {
		MODE_ECB_ENCRYPT,
		MODE_ECB_DECRYPT,
		MODE_CBC_ENCRYPT,
		MODE_CBC_DECRYPT,
		MODE_MAX
	};

private:
	Mode mode = MODE_MAX;
	CryptoCore::AESContext ctx;
	PackedByteArray iv;

protected:
	static void _bind_methods();

public:
	// ERR_ALREADY_IN_USE when started; ERR_INVALID_PARAMETER for a bad mode,
	// a key that is not 16 or 32 bytes, or a CBC IV that is not 16 bytes.
	Error start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv = PackedByteArray());
	// Empty array (reported) when not started, when the size is not a
	// multiple of 16 or when the cipher fails; an empty source gives an
	// empty array without a report.
	PackedByteArray update(const PackedByteArray &p_src);
	// CBC only: the chaining value for the next update.
	PackedByteArray get_iv_state();
	void finish();

	AESContext() {}
};

VARIANT_ENUM_CAST(AESContext::Mode)
