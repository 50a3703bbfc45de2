// The binary value encoding against msgpack-c on the same nested value (see
// bench_value_dataset.h): encoding a Variant tree (measure, then write) vs
// packing the equal native tree, and decoding into a Variant tree vs
// unpacking into msgpack objects. Ratio rows: "BM_Encode/Engine" against
// "BM_Encode/msgpack", and the same for BM_Decode.
#include "bench/core/io/bench_msgpack_pack.h"
#include "bench/core/io/bench_value_dataset.h"
#include "core/io/marshalls.h"

#include <benchmark/benchmark.h>

#include <msgpack.h>

#include <vector>

namespace {

struct Dataset {
	Variant variant;
	NativeNode native;
	std::vector<uint8_t> encoded;
	msgpack_sbuffer packed;

	Dataset() {
		make_value_dataset(variant, native);
		int len = 0;
		encode_variant(variant, nullptr, len);
		encoded.resize(size_t(len));
		encode_variant(variant, encoded.data(), len);
		msgpack_sbuffer_init(&packed);
	}
};

Dataset &dataset() {
	static Dataset d;
	return d;
}


void BM_Encode_Engine(benchmark::State &state) {
	const Variant &v = dataset().variant;
	std::vector<uint8_t> out;
	for (auto _ : state) {
		int len = 0;
		encode_variant(v, nullptr, len);
		out.resize(size_t(len));
		encode_variant(v, out.data(), len);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_Encode_msgpack(benchmark::State &state) {
	const NativeNode &n = dataset().native;
	msgpack_sbuffer sbuf;
	msgpack_sbuffer_init(&sbuf);
	size_t size = 0;
	for (auto _ : state) {
		msgpack_sbuffer_clear(&sbuf);
		msgpack_packer pk;
		msgpack_packer_init(&pk, &sbuf, msgpack_sbuffer_write);
		pack_native_node(&pk, n);
		size = sbuf.size;
		benchmark::DoNotOptimize(sbuf.data);
	}
	msgpack_sbuffer_destroy(&sbuf);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_Decode_Engine(benchmark::State &state) {
	const std::vector<uint8_t> &bytes = dataset().encoded;
	for (auto _ : state) {
		Variant v;
		decode_variant(v, bytes.data(), int(bytes.size()));
		benchmark::DoNotOptimize(v);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Decode_msgpack(benchmark::State &state) {
	msgpack_sbuffer sbuf;
	msgpack_sbuffer_init(&sbuf);
	msgpack_packer pk;
	msgpack_packer_init(&pk, &sbuf, msgpack_sbuffer_write);
	pack_native_node(&pk, dataset().native);
	for (auto _ : state) {
		msgpack_unpacked result;
		msgpack_unpacked_init(&result);
		size_t off = 0;
		msgpack_unpack_next(&result, sbuf.data, sbuf.size, &off);
		benchmark::DoNotOptimize(result.data);
		msgpack_unpacked_destroy(&result);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sbuf.size));
	msgpack_sbuffer_destroy(&sbuf);
}

} // namespace

BENCHMARK(BM_Encode_Engine)->Name("BM_Encode/Engine");
BENCHMARK(BM_Encode_msgpack)->Name("BM_Encode/msgpack");
BENCHMARK(BM_Decode_Engine)->Name("BM_Decode/Engine");
BENCHMARK(BM_Decode_msgpack)->Name("BM_Decode/msgpack");
