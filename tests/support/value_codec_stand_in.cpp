#include "tests/support/value_codec_stand_in.h"

#include <cstring>

namespace {

Error stand_in_encode(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool, int) {
	const uint32_t type = uint32_t(p_variant.get_type());
	if (type != Variant::NIL && type != Variant::INT) {
		return ERR_UNAVAILABLE;
	}
	r_len = type == Variant::INT ? 12 : 4;
	if (r_buffer) {
		memcpy(r_buffer, &type, 4);
		if (type == Variant::INT) {
			const int64_t v = int64_t(p_variant);
			memcpy(r_buffer + 4, &v, 8);
		}
	}
	return OK;
}

Error stand_in_decode(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool, int) {
	const int len = p_len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	uint32_t type;
	memcpy(&type, p_buffer, 4);
	if (type == Variant::NIL) {
		r_variant = Variant();
		if (r_len) {
			*r_len = 4;
		}
		return OK;
	}
	if (type != Variant::INT || len < 12) {
		return ERR_INVALID_DATA;
	}
	int64_t v;
	memcpy(&v, p_buffer + 4, 8);
	r_variant = v;
	if (r_len) {
		*r_len = 12;
	}
	return OK;
}

} // namespace

ValueCodecScope::ValueCodecScope() :
		previous(get_variant_byte_codec()) {
	VariantByteCodec codec;
	codec.encode = stand_in_encode;
	codec.decode = stand_in_decode;
	set_variant_byte_codec(codec);
}

ValueCodecScope::~ValueCodecScope() {
	set_variant_byte_codec(previous);
}
