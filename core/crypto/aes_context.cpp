#include "core/crypto/aes_context.h"

#include "core/object/class_db.h"

Error AESContext::start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv) {
	ERR_FAIL_COND_V_MSG(mode != MODE_MAX, ERR_ALREADY_IN_USE, "AESContext already started. Call 'finish' before starting a new one.");
	ERR_FAIL_COND_V_MSG(p_mode < 0 || p_mode >= MODE_MAX, ERR_INVALID_PARAMETER, "Invalid mode requested.");
	const int key_bits = int(p_key.size()) * 8;
	ERR_FAIL_COND_V_MSG(key_bits != 128 && key_bits != 256, ERR_INVALID_PARAMETER, "AES key must be either 16 or 32 bytes");
	if (p_mode == MODE_CBC_ENCRYPT || p_mode == MODE_CBC_DECRYPT) {
		ERR_FAIL_COND_V_MSG(p_iv.size() != 16, ERR_INVALID_PARAMETER, "The initialization vector (IV) must be exactly 16 bytes.");
		// Copy-on-write: the chaining value written in place never touches the caller's array.
		iv = p_iv;
	}
	// The key size was checked above, so installing the schedule cannot fail.
	if (p_mode == MODE_ECB_DECRYPT || p_mode == MODE_CBC_DECRYPT) {
		ctx.set_decode_key(p_key.ptr(), size_t(key_bits));
	} else {
		ctx.set_encode_key(p_key.ptr(), size_t(key_bits));
	}
	mode = p_mode;
	return OK;
}

PackedByteArray AESContext::update(const PackedByteArray &p_src) {
	ERR_FAIL_COND_V_MSG(mode < 0 || mode >= MODE_MAX, PackedByteArray(), "AESContext not started. Call 'start' before calling 'update'.");
	const int64_t len = p_src.size();
	ERR_FAIL_COND_V_MSG(len % 16, PackedByteArray(), "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
	PackedByteArray out;
	if (len == 0) {
		return out;
	}
	out.resize(len);
	const uint8_t *src = p_src.ptr();
	uint8_t *dst = out.ptrw();
	switch (mode) {
		case MODE_ECB_ENCRYPT:
		case MODE_ECB_DECRYPT: {
			for (int64_t i = 0; i < len; i += 16) {
				const Error err = mode == MODE_ECB_ENCRYPT ? ctx.encrypt_ecb(src + i, dst + i) : ctx.decrypt_ecb(src + i, dst + i);
				ERR_FAIL_COND_V(err != OK, PackedByteArray());
			}
		} break;
		case MODE_CBC_ENCRYPT: {
			const Error err = ctx.encrypt_cbc(size_t(len), iv.ptrw(), src, dst);
			ERR_FAIL_COND_V(err != OK, PackedByteArray());
		} break;
		case MODE_CBC_DECRYPT: {
			const Error err = ctx.decrypt_cbc(size_t(len), iv.ptrw(), src, dst);
			ERR_FAIL_COND_V(err != OK, PackedByteArray());
		} break;
		default:
			break;
	}
	return out;
}

PackedByteArray AESContext::get_iv_state() {
	ERR_FAIL_COND_V_MSG(mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT, PackedByteArray(), "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
	return iv;
}

void AESContext::finish() {
	mode = MODE_MAX;
	iv.clear();
}

void AESContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "mode", "key", "iv"), &AESContext::start, PackedByteArray());
	ClassDB::bind_method(D_METHOD("update", "src"), &AESContext::update);
	ClassDB::bind_method(D_METHOD("get_iv_state"), &AESContext::get_iv_state);
	ClassDB::bind_method(D_METHOD("finish"), &AESContext::finish);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_ECB_ENCRYPT", MODE_ECB_ENCRYPT);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_ECB_DECRYPT", MODE_ECB_DECRYPT);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_CBC_ENCRYPT", MODE_CBC_ENCRYPT);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_CBC_DECRYPT", MODE_CBC_DECRYPT);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_MAX", MODE_MAX);
}
