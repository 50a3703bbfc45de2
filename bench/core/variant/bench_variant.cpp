// Variant construction and copy against std::variant and std::any holding the
// same values, for small inline values (an int, a Vector3), a string, a pooled
// matrix (Transform3D) and a packed array of 1024 ints.
//
// Each benchmark builds or copies 1024 values per iteration. The std baselines
// copy strings and arrays deeply (that is what they do); Variant shares a
// String's buffer and a packed array's record, and takes pooled blocks for the
// large matrices. Read each baseline's time as a ratio of the engine's.
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <any>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr int BATCH = 1024;
const char *const TEXT = "a text long enough to need a heap buffer in every string type";

using StdVariant = std::variant<std::monostate, bool, int64_t, double, std::string, Vector3, Transform3D, std::vector<int32_t>>;

struct Engine {
	using Value = Variant;
	static Value make_int(int64_t p_v) { return Value(p_v); }
	static Value make_vector3(const Vector3 &p_v) { return Value(p_v); }
	static Value make_string(const String &p_s, const std::string &) { return Value(p_s); }
	static Value make_transform(const Transform3D &p_t) { return Value(p_t); }
	static Value make_packed(const PackedInt32Array &p_a, const std::vector<int32_t> &) { return Value(p_a); }
};

struct StdVariantAdapter {
	using Value = StdVariant;
	static Value make_int(int64_t p_v) { return Value(p_v); }
	static Value make_vector3(const Vector3 &p_v) { return Value(p_v); }
	static Value make_string(const String &, const std::string &p_s) { return Value(p_s); }
	static Value make_transform(const Transform3D &p_t) { return Value(p_t); }
	static Value make_packed(const PackedInt32Array &, const std::vector<int32_t> &p_a) { return Value(p_a); }
};

struct StdAnyAdapter {
	using Value = std::any;
	static Value make_int(int64_t p_v) { return Value(p_v); }
	static Value make_vector3(const Vector3 &p_v) { return Value(p_v); }
	static Value make_string(const String &, const std::string &p_s) { return Value(p_s); }
	static Value make_transform(const Transform3D &p_t) { return Value(p_t); }
	static Value make_packed(const PackedInt32Array &, const std::vector<int32_t> &p_a) { return Value(p_a); }
};

struct Sources {
	String text = TEXT;
	std::string std_text = TEXT;
	Transform3D transform = Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));
	PackedInt32Array packed;
	std::vector<int32_t> std_packed;

	Sources() {
		packed.resize(1024);
		std_packed.resize(1024);
		for (int i = 0; i < 1024; i++) {
			packed.set(i, i);
			std_packed[i] = i;
		}
	}
};

const Sources &sources() {
	static const Sources s;
	return s;
}

template <typename A, typename F>
void construct_batch(benchmark::State &p_state, F p_make) {
	std::vector<typename A::Value> out(BATCH);
	for (auto _ : p_state) {
		for (int i = 0; i < BATCH; i++) {
			out[i] = p_make(i);
		}
		benchmark::ClobberMemory();
		for (int i = 0; i < BATCH; i++) {
			out[i] = typename A::Value();
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * BATCH);
}

template <typename A>
void copy_batch(benchmark::State &p_state, const typename A::Value &p_source) {
	std::vector<typename A::Value> out(BATCH);
	for (auto _ : p_state) {
		for (int i = 0; i < BATCH; i++) {
			out[i] = p_source;
		}
		benchmark::ClobberMemory();
		for (int i = 0; i < BATCH; i++) {
			out[i] = typename A::Value();
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * BATCH);
}

template <typename A>
void BM_ConstructInt(benchmark::State &p_state) {
	construct_batch<A>(p_state, [](int i) { return A::make_int(i); });
}

template <typename A>
void BM_ConstructVector3(benchmark::State &p_state) {
	construct_batch<A>(p_state, [](int i) { return A::make_vector3(Vector3(real_t(i), 1, 2)); });
}

template <typename A>
void BM_ConstructString(benchmark::State &p_state) {
	const Sources &s = sources();
	construct_batch<A>(p_state, [&](int) { return A::make_string(s.text, s.std_text); });
}

template <typename A>
void BM_ConstructTransform3D(benchmark::State &p_state) {
	const Sources &s = sources();
	construct_batch<A>(p_state, [&](int) { return A::make_transform(s.transform); });
}

template <typename A>
void BM_ConstructPackedInt32(benchmark::State &p_state) {
	const Sources &s = sources();
	construct_batch<A>(p_state, [&](int) { return A::make_packed(s.packed, s.std_packed); });
}

template <typename A>
void BM_CopyInt(benchmark::State &p_state) {
	copy_batch<A>(p_state, A::make_int(42));
}

template <typename A>
void BM_CopyVector3(benchmark::State &p_state) {
	copy_batch<A>(p_state, A::make_vector3(Vector3(1, 2, 3)));
}

template <typename A>
void BM_CopyString(benchmark::State &p_state) {
	const Sources &s = sources();
	copy_batch<A>(p_state, A::make_string(s.text, s.std_text));
}

template <typename A>
void BM_CopyTransform3D(benchmark::State &p_state) {
	copy_batch<A>(p_state, A::make_transform(sources().transform));
}

template <typename A>
void BM_CopyPackedInt32(benchmark::State &p_state) {
	const Sources &s = sources();
	copy_batch<A>(p_state, A::make_packed(s.packed, s.std_packed));
}

} // namespace

#define VARIANT_BENCH(m_name)                    \
	BENCHMARK_TEMPLATE(m_name, Engine);          \
	BENCHMARK_TEMPLATE(m_name, StdVariantAdapter); \
	BENCHMARK_TEMPLATE(m_name, StdAnyAdapter);

VARIANT_BENCH(BM_ConstructInt)
VARIANT_BENCH(BM_ConstructVector3)
VARIANT_BENCH(BM_ConstructString)
VARIANT_BENCH(BM_ConstructTransform3D)
VARIANT_BENCH(BM_ConstructPackedInt32)
VARIANT_BENCH(BM_CopyInt)
VARIANT_BENCH(BM_CopyVector3)
VARIANT_BENCH(BM_CopyString)
VARIANT_BENCH(BM_CopyTransform3D)
VARIANT_BENCH(BM_CopyPackedInt32)
