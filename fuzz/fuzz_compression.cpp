// Compressed data and Base64 from outside: every codec decodes any bytes into
// bounded buffers; what is compressed must decompress to itself.
#include "fuzz/fuzz_support.h"

#include "core/crypto/crypto_core.h"
#include "core/io/compression.h"
#include "core/templates/vector.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const Compression::Mode mode = Compression::Mode(in.byte() % 5);
	const uint8_t *src = in.rest();
	const int64_t len = int64_t(in.remaining());

	std::vector<uint8_t> out(1 << 16);
	Compression::decompress(out.data(), int64_t(out.size()), src, len, mode);
	if (mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP || mode == Compression::MODE_BROTLI) {
		Vector<uint8_t> dynamic;
		Compression::decompress_dynamic(&dynamic, 1 << 20, src, len, mode);
	}

	if (mode != Compression::MODE_BROTLI) {
		const int64_t room = Compression::get_max_compressed_buffer_size(len, mode);
		if (room > 0) {
			std::vector<uint8_t> packed(size_t(room) + 1);
			const int64_t packed_len = Compression::compress(packed.data(), src, len, mode);
			if (packed_len >= 0) {
				std::vector<uint8_t> back(size_t(len) + 1);
				const int64_t back_len = Compression::decompress(back.data(), len, packed.data(), packed_len, mode);
				if (back_len != len || (len > 0 && memcmp(back.data(), src, size_t(len)) != 0)) {
					__builtin_trap(); // a round trip that does not return
				}
			}
		}
	}

	std::vector<uint8_t> decoded(size_t(len) / 4 * 3 + 4);
	size_t decoded_len = 0;
	CryptoCore::b64_decode(decoded.data(), decoded.size(), &decoded_len, src, size_t(len));
	const String encoded = CryptoCore::b64_encode_str(src, size_t(len));
	const CharString ascii = encoded.ascii();
	std::vector<uint8_t> round(size_t(len) + 4);
	size_t round_len = 0;
	if (CryptoCore::b64_decode(round.data(), round.size(), &round_len, reinterpret_cast<const uint8_t *>(ascii.get_data()), size_t(ascii.length())) != OK ||
			round_len != size_t(len) || (len > 0 && memcmp(round.data(), src, size_t(len)) != 0)) {
		__builtin_trap(); // Base64 that does not decode to what was encoded
	}
	return 0;
}
