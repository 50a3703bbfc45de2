#include "core/crypto/hashing_context.h"

#include "core/crypto/crypto_core.h"
#include "core/object/class_db.h"

namespace {

constexpr int digest_size(HashingContext::HashType p_type) {
	switch (p_type) {
		case HashingContext::HASH_MD5:
			return 16;
		case HashingContext::HASH_SHA1:
			return 20;
		case HashingContext::HASH_SHA256:
			return 32;
	}
	return 0;
}

// Calls p_func with the core context of the recorded type; p_fallback for a
// type outside the three (which never has a context).
template <typename R, typename F>
R with_context(HashingContext::HashType p_type, void *p_ctx, R p_fallback, F &&p_func) {
	switch (p_type) {
		case HashingContext::HASH_MD5:
			return p_func(static_cast<CryptoCore::MD5Context *>(p_ctx));
		case HashingContext::HASH_SHA1:
			return p_func(static_cast<CryptoCore::SHA1Context *>(p_ctx));
		case HashingContext::HASH_SHA256:
			return p_func(static_cast<CryptoCore::SHA256Context *>(p_ctx));
	}
	return p_fallback;
}

} // namespace

void HashingContext::_create_ctx(HashType p_type) {
	type = p_type;
	ctx = with_context<void *>(p_type, nullptr, nullptr, [](auto *p_null) -> void * {
		return memnew(std::remove_pointer_t<decltype(p_null)>);
	});
}

void HashingContext::_delete_ctx() {
	with_context<bool>(type, ctx, false, [](auto *p_ctx) {
		memdelete(p_ctx);
		return true;
	});
	ctx = nullptr;
}

Error HashingContext::start(HashType p_type) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	_create_ctx(p_type);
	ERR_FAIL_NULL_V(ctx, ERR_UNAVAILABLE);
	return with_context<Error>(type, ctx, ERR_UNAVAILABLE, [](auto *p_ctx) { return p_ctx->start(); });
}

Error HashingContext::update(const PackedByteArray &p_chunk) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const size_t len = size_t(p_chunk.size());
	ERR_FAIL_COND_V(len == 0, FAILED);
	const uint8_t *r = p_chunk.ptr();
	return with_context<Error>(type, ctx, ERR_UNAVAILABLE, [&](auto *p_ctx) { return p_ctx->update(r, len); });
}

PackedByteArray HashingContext::finish() {
	ERR_FAIL_NULL_V(ctx, PackedByteArray());
	PackedByteArray out;
	out.resize(digest_size(type));
	uint8_t *w = out.ptrw();
	const Error err = with_context<Error>(type, ctx, FAILED, [&](auto *p_ctx) { return p_ctx->finish(w); });
	_delete_ctx();
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return out;
}

HashingContext::~HashingContext() {
	if (ctx) {
		_delete_ctx();
	}
}

void HashingContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "type"), &HashingContext::start);
	ClassDB::bind_method(D_METHOD("update", "chunk"), &HashingContext::update);
	ClassDB::bind_method(D_METHOD("finish"), &HashingContext::finish);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "HashType", "HASH_MD5", HASH_MD5);
	ClassDB::bind_integer_constant(cls, "HashType", "HASH_SHA1", HASH_SHA1);
	ClassDB::bind_integer_constant(cls, "HashType", "HASH_SHA256", HASH_SHA256);
}
