// The multiplayer layer's compact value encoding against msgpack-c on the
// same 10^5 mixed values (booleans, integers of every width, floats, short
// strings): encoding a list (measure, then write) vs packing the equal native
// values, and decoding the list vs unpacking every msgpack object. Ratio rows:
// "BM_CompactEncode/Engine" against "BM_CompactEncode/msgpack", and the same
// for BM_CompactDecode.
#include "bench/core/io/bench_msgpack_pack.h"
#include "scene/main/multiplayer_api.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int VALUE_COUNT = 100000;


struct Dataset {
	Vector<Variant> values;
	Vector<const Variant *> pointers;
	std::vector<NativeNode> native;
	std::vector<uint8_t> encoded;
	msgpack_sbuffer packed;

	Dataset() {
		values.resize(VALUE_COUNT);
		native.resize(VALUE_COUNT);
		uint32_t seed = 12345;
		for (int i = 0; i < VALUE_COUNT; i++) {
			seed = seed * 1664525u + 1013904223u;
			NativeNode &n = native[size_t(i)];
			switch (seed >> 29) {
				case 0:
				case 1:
					n.kind = NativeNode::BOOL;
					n.b = (seed & 0x100) != 0;
					values.write[i] = n.b;
					break;
				case 2:
				case 3:
					n.kind = NativeNode::INT;
					n.i = int64_t(int32_t(seed)) >> (seed & 31); // every width
					values.write[i] = n.i;
					break;
				case 4:
					n.kind = NativeNode::INT;
					n.i = int64_t(seed) << 20;
					values.write[i] = n.i;
					break;
				case 5:
				case 6:
					n.kind = NativeNode::FLOAT;
					n.f = double(seed) / 1000.0;
					values.write[i] = n.f;
					break;
				default:
					n.kind = NativeNode::STRING;
					n.s = "name_" + std::to_string(seed % 1000);
					values.write[i] = String(n.s.c_str());
					break;
			}
		}
		pointers.resize(VALUE_COUNT);
		for (int i = 0; i < VALUE_COUNT; i++) {
			pointers.write[i] = &values[i];
		}
		int len = 0;
		MultiplayerAPI::encode_and_compress_variants(pointers.ptrw(), VALUE_COUNT, nullptr, len);
		encoded.resize(size_t(len));
		MultiplayerAPI::encode_and_compress_variants(pointers.ptrw(), VALUE_COUNT, encoded.data(), len);
		msgpack_sbuffer_init(&packed);
		msgpack_packer pk;
		msgpack_packer_init(&pk, &packed, msgpack_sbuffer_write);
		pack_all(&pk);
	}

	void pack_all(msgpack_packer *p_pk) const {
		for (const NativeNode &n : native) {
			pack_native_node(p_pk, n);
		}
	}
};

Dataset &dataset() {
	static Dataset d;
	return d;
}

void BM_CompactEncode_Engine(benchmark::State &state) {
	Dataset &d = dataset();
	std::vector<uint8_t> out;
	for (auto _ : state) {
		int len = 0;
		MultiplayerAPI::encode_and_compress_variants(d.pointers.ptrw(), VALUE_COUNT, nullptr, len);
		out.resize(size_t(len));
		MultiplayerAPI::encode_and_compress_variants(d.pointers.ptrw(), VALUE_COUNT, out.data(), len);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * VALUE_COUNT);
	state.counters["bytes"] = double(out.size());
}

void BM_CompactEncode_msgpack(benchmark::State &state) {
	const Dataset &d = dataset();
	msgpack_sbuffer sbuf;
	msgpack_sbuffer_init(&sbuf);
	size_t size = 0;
	for (auto _ : state) {
		msgpack_sbuffer_clear(&sbuf);
		msgpack_packer pk;
		msgpack_packer_init(&pk, &sbuf, msgpack_sbuffer_write);
		d.pack_all(&pk);
		size = sbuf.size;
		benchmark::DoNotOptimize(sbuf.data);
	}
	msgpack_sbuffer_destroy(&sbuf);
	state.SetItemsProcessed(int64_t(state.iterations()) * VALUE_COUNT);
	state.counters["bytes"] = double(size);
}

void BM_CompactDecode_Engine(benchmark::State &state) {
	const Dataset &d = dataset();
	Vector<Variant> out;
	out.resize(VALUE_COUNT);
	for (auto _ : state) {
		int used = 0;
		MultiplayerAPI::decode_and_decompress_variants(out, d.encoded.data(), int(d.encoded.size()), used);
		benchmark::DoNotOptimize(out.ptr());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * VALUE_COUNT);
}

void BM_CompactDecode_msgpack(benchmark::State &state) {
	const Dataset &d = dataset();
	msgpack_unpacked result;
	msgpack_unpacked_init(&result);
	for (auto _ : state) {
		size_t offset = 0;
		int count = 0;
		while (msgpack_unpack_next(&result, d.packed.data, d.packed.size, &offset) == MSGPACK_UNPACK_SUCCESS) {
			benchmark::DoNotOptimize(result.data);
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	msgpack_unpacked_destroy(&result);
	state.SetItemsProcessed(int64_t(state.iterations()) * VALUE_COUNT);
}

} // namespace

BENCHMARK(BM_CompactEncode_Engine)->Name("BM_CompactEncode/Engine");
BENCHMARK(BM_CompactEncode_msgpack)->Name("BM_CompactEncode/msgpack");
BENCHMARK(BM_CompactDecode_Engine)->Name("BM_CompactDecode/Engine");
BENCHMARK(BM_CompactDecode_msgpack)->Name("BM_CompactDecode/msgpack");
