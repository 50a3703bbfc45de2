// Image::resize against stb_image_resize on the same 1024x1024 RGBA8 picture
// scaled to 640x640. Peers: the triangle filter for bilinear, Catmull-Rom
// (the same cubic as ours) for cubic, and Mitchell for Lanczos, the nearest
// wide filter that library has. "BM_Resize/Engine/bilinear" and
// "BM_Resize/stb/bilinear" form one ratio row.
#include "core/io/image.h"
#include "core/object/class_db.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image_resize.h>

#include <random>
#include <vector>

namespace {

constexpr int SRC = 1024;
constexpr int DST = 640;

const Vector<uint8_t> &source() {
	static const Vector<uint8_t> data = [] {
		Vector<uint8_t> d;
		d.resize(SRC * SRC * 4);
		uint8_t *w = d.ptrw();
		std::mt19937 rng(11);
		for (int i = 0; i < SRC * SRC * 4; i++) {
			w[i] = uint8_t((i / 4) % SRC / 4 + (rng() & 15));
		}
		return d;
	}();
	return data;
}

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<Image>();
		return true;
	}();
	(void)ready;
}

void run_engine(benchmark::State &p_state, Image::Interpolation p_mode) {
	ensure_setup();
	const Ref<Image> original = Image::create_from_data(SRC, SRC, false, Image::FORMAT_RGBA8, source());
	for (auto _ : p_state) {
		Ref<Image> img = original->duplicate();
		img->resize(DST, DST, p_mode);
		benchmark::DoNotOptimize(img->ptr());
	}
}

void run_stb(benchmark::State &p_state, stbir_filter p_filter) {
	const uint8_t *src = source().ptr();
	std::vector<uint8_t> out(DST * DST * 4);
	for (auto _ : p_state) {
		stbir_resize_uint8_generic(src, SRC, SRC, 0, out.data(), DST, DST, 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
				STBIR_EDGE_CLAMP, p_filter, STBIR_COLORSPACE_LINEAR, nullptr);
		benchmark::DoNotOptimize(out.data());
	}
}

void BM_Resize_Engine_Bilinear(benchmark::State &p_state) { run_engine(p_state, Image::INTERPOLATE_BILINEAR); }
void BM_Resize_Stb_Bilinear(benchmark::State &p_state) { run_stb(p_state, STBIR_FILTER_TRIANGLE); }
void BM_Resize_Engine_Cubic(benchmark::State &p_state) { run_engine(p_state, Image::INTERPOLATE_CUBIC); }
void BM_Resize_Stb_Cubic(benchmark::State &p_state) { run_stb(p_state, STBIR_FILTER_CATMULLROM); }
void BM_Resize_Engine_Lanczos(benchmark::State &p_state) { run_engine(p_state, Image::INTERPOLATE_LANCZOS); }
void BM_Resize_Stb_Lanczos(benchmark::State &p_state) { run_stb(p_state, STBIR_FILTER_MITCHELL); }

BENCHMARK(BM_Resize_Engine_Bilinear)->Name("BM_Resize/Engine/bilinear");
BENCHMARK(BM_Resize_Stb_Bilinear)->Name("BM_Resize/stb/bilinear");
BENCHMARK(BM_Resize_Engine_Cubic)->Name("BM_Resize/Engine/cubic");
BENCHMARK(BM_Resize_Stb_Cubic)->Name("BM_Resize/stb/cubic");
BENCHMARK(BM_Resize_Engine_Lanczos)->Name("BM_Resize/Engine/lanczos");
BENCHMARK(BM_Resize_Stb_Lanczos)->Name("BM_Resize/stb/lanczos");

} // namespace
