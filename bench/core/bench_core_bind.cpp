// Base64 of the script-facing Marshalls against Mbed TLS's base64 called
// directly on the same bytes. Names: "BM_x/Engine/N" and "BM_x/mbedtls/N"
// form one ratio row.
//   Encode: N bytes to Base64 text (raw_to_base64 / mbedtls_base64_encode
//           into a caller buffer).
//   Decode: that text back to N bytes (base64_to_raw /
//           mbedtls_base64_decode).
#include "core/core_bind.h"

#include <benchmark/benchmark.h>
#include <mbedtls/base64.h>

#include <string>
#include <vector>

namespace {

Vector<uint8_t> payload(int p_size) {
	Vector<uint8_t> v;
	v.resize(p_size);
	for (int i = 0; i < p_size; i++) {
		v.write[i] = uint8_t(i * 131 + 7);
	}
	return v;
}

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		return true;
	}();
	(void)ready;
}

void BM_Encode_Engine(benchmark::State &p_state) {
	ensure_setup();
	CoreBind::Marshalls m;
	const Vector<uint8_t> data = payload(int(p_state.range(0)));
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(m.raw_to_base64(data));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * p_state.range(0));
}

void BM_Encode_mbedtls(benchmark::State &p_state) {
	const Vector<uint8_t> data = payload(int(p_state.range(0)));
	std::vector<unsigned char> out(size_t(p_state.range(0)) / 3 * 4 + 8);
	for (auto _ : p_state) {
		size_t olen = 0;
		mbedtls_base64_encode(out.data(), out.size(), &olen, data.ptr(), size_t(data.size()));
		benchmark::DoNotOptimize(olen);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * p_state.range(0));
}

void BM_Decode_Engine(benchmark::State &p_state) {
	ensure_setup();
	CoreBind::Marshalls m;
	const String text = m.raw_to_base64(payload(int(p_state.range(0))));
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(m.base64_to_raw(text));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * p_state.range(0));
}

void BM_Decode_mbedtls(benchmark::State &p_state) {
	const Vector<uint8_t> data = payload(int(p_state.range(0)));
	std::vector<unsigned char> text(size_t(data.size()) / 3 * 4 + 8);
	size_t text_len = 0;
	mbedtls_base64_encode(text.data(), text.size(), &text_len, data.ptr(), size_t(data.size()));
	std::vector<unsigned char> out(size_t(data.size()) + 4);
	for (auto _ : p_state) {
		size_t olen = 0;
		mbedtls_base64_decode(out.data(), out.size(), &olen, text.data(), text_len);
		benchmark::DoNotOptimize(olen);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * p_state.range(0));
}

BENCHMARK(BM_Encode_Engine)->Name("BM_Encode/Engine")->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_Encode_mbedtls)->Name("BM_Encode/mbedtls")->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_Decode_Engine)->Name("BM_Decode/Engine")->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_Decode_mbedtls)->Name("BM_Decode/mbedtls")->Arg(64)->Arg(4096)->Arg(262144);

} // namespace
