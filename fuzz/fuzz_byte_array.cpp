// Byte arrays from outside: every built-in method of PackedByteArray (decode,
// encode, text decoding, search, compression) called with arguments drawn
// from the input, on the rest of the input as the array.
#include "fuzz/fuzz_support.h"

#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cstring>

namespace {

const LocalVector<StringName> &methods() {
	static LocalVector<StringName> names;
	if (names.is_empty()) {
		List<StringName> list;
		Variant::get_builtin_method_list(Variant::PACKED_BYTE_ARRAY, &list);
		for (const List<StringName>::Element *e = list.front(); e; e = e->next()) {
			names.push_back(e->get());
		}
	}
	return names;
}

// Small numbers mostly, so offsets and sizes land near the array's bounds,
// and now and then the extremes.
Variant argument(Variant::Type p_type, FuzzInput &r_in) {
	switch (p_type) {
		case Variant::BOOL:
			return bool(r_in.byte() & 1);
		case Variant::INT: {
			const uint8_t kind = r_in.byte();
			if (kind == 0xFF) {
				return int64_t(INT64_MIN);
			}
			if (kind == 0xFE) {
				return int64_t(INT64_MAX);
			}
			return int64_t(int16_t(uint16_t(r_in.byte()) | (uint16_t(kind & 0x7F) << 8))) >> (kind & 0x80 ? 0 : 7);
		}
		case Variant::FLOAT: {
			const uint32_t bits = r_in.u32();
			float f;
			memcpy(&f, &bits, sizeof(f));
			return double(f);
		}
		case Variant::STRING:
			return r_in.short_text(16);
		case Variant::STRING_NAME:
			return StringName(r_in.short_text(16));
		case Variant::PACKED_BYTE_ARRAY: {
			PackedByteArray bytes;
			const uint8_t n = r_in.byte() & 15;
			for (uint8_t i = 0; i < n; i++) {
				bytes.push_back(r_in.byte());
			}
			return bytes;
		}
		default: {
			Variant value;
			Callable::CallError error;
			Variant::construct(p_type, value, nullptr, 0, error);
			return value;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const LocalVector<StringName> &names = methods();
	if (names.is_empty()) {
		return 0;
	}
	const StringName &method = names[in.byte() % names.size()];
	const int count = Variant::get_builtin_method_argument_count(Variant::PACKED_BYTE_ARRAY, method);
	Variant args[8];
	const Variant *arg_ptrs[8];
	for (int i = 0; i < count && i < 8; i++) {
		args[i] = argument(Variant::get_builtin_method_argument_type(Variant::PACKED_BYTE_ARRAY, method, i), in);
		arg_ptrs[i] = &args[i];
	}
	PackedByteArray bytes;
	bytes.resize(int64_t(in.remaining()));
	if (in.remaining() > 0) {
		memcpy(bytes.ptrw(), in.rest(), in.remaining());
	}
	if (count > 8) {
		return 0;
	}
	// The output bound of decompression is the caller's choice: a script that
	// allows gigabytes gets them, so the harness allows a megabyte.
	if (String(method).begins_with("decompress")) {
		for (int i = 0; i < count; i++) {
			if (args[i].get_type() == Variant::INT && int64_t(args[i]) > (1 << 20)) {
				args[i] = int64_t(1 << 20);
			}
		}
	}
	// As a script calls it: by name, arguments checked.
	Variant base = bytes;
	Variant result;
	Callable::CallError error;
	base.call_named_method(method, arg_ptrs, count, result, error);
	return 0;
}
