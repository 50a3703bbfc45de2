// Strings: the decoders on raw bytes, then formatting, escapes and paths on
// the decoded text. A simplified path must be simplified already.
#include "fuzz/fuzz_support.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const uint8_t pick = in.byte();
	const char *bytes = reinterpret_cast<const char *>(in.rest());
	const int len = int(in.remaining());

	String decoded;
	switch (pick % 4) {
		case 0:
			decoded.append_utf8(bytes, len);
			break;
		case 1: {
			// Units as a file's bytes hold them, copied to an aligned buffer.
			Vector<char16_t> units;
			units.resize(len / 2);
			if (len >= 2) {
				memcpy(units.ptrw(), bytes, size_t(len / 2) * sizeof(char16_t));
				decoded.append_utf16(units.ptr(), len / 2, pick & 4);
			}
		} break;
		case 2:
			decoded.append_ascii(Span<char>(bytes, size_t(len)));
			break;
		default:
			decoded.append_latin1(Span<char>(bytes, size_t(len)));
			break;
	}
	decoded.utf8();
	decoded.utf16();

	// The text as a format, with one value of each common kind.
	const Variant values[] = { Variant(7), Variant(-2.5), Variant(String("s")), Variant(Vector2(1, 2)), Variant(Vector3i(1, 2, 3)) };
	bool error = false;
	decoded.sprintf(Span<Variant>(values, 1 + (pick >> 5) % 5), &error);
	Array format_values;
	format_values.push_back(1);
	format_values.push_back("two");
	decoded.format(format_values);
	Dictionary named;
	named["a"] = 1;
	decoded.format(named);

	decoded.c_unescape();
	decoded.c_escape().c_unescape();
	decoded.json_escape();
	decoded.xml_unescape();
	decoded.uri_decode();
	const String simplified = decoded.simplify_path();
	if (simplified.simplify_path() != simplified) {
		__builtin_trap(); // simplifying is not idempotent
	}
	return 0;
}
