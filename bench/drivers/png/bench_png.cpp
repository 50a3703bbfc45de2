// PNG decoding and encoding through the engine's driver against libpng's
// simplified API called directly on the same 512x512 RGBA picture (smooth
// gradients with some noise, so the compressor has real work). Rows
// "BM_PNGDecode/Engine" and "BM_PNGDecode/libpng" form one ratio.
#include "drivers/png/png_driver_common.h"

#include "core/object/class_db.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int SIDE = 512;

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

const Vector<uint8_t> &picture() {
	static const Vector<uint8_t> data = [] {
		Vector<uint8_t> d;
		d.resize(SIDE * SIDE * 4);
		uint8_t *w = d.ptrw();
		std::mt19937 rng(7);
		for (int y = 0; y < SIDE; y++) {
			for (int x = 0; x < SIDE; x++) {
				uint8_t *px = w + (y * SIDE + x) * 4;
				px[0] = uint8_t(x / 2);
				px[1] = uint8_t(y / 2);
				px[2] = uint8_t((x + y) / 4 + (rng() & 7));
				px[3] = uint8_t(255 - (rng() & 3));
			}
		}
		return d;
	}();
	return data;
}

Ref<Image> picture_image() {
	ensure_setup();
	return Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_RGBA8, picture());
}

std::vector<uint8_t> libpng_encode(const uint8_t *p_pixels) {
	png_image img;
	memset(&img, 0, sizeof(img));
	img.version = PNG_IMAGE_VERSION;
	img.width = SIDE;
	img.height = SIDE;
	img.format = PNG_FORMAT_RGBA;
	png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
	std::vector<uint8_t> out(size);
	png_image_write_to_memory(&img, out.data(), &size, 0, p_pixels, 0, nullptr);
	out.resize(size);
	return out;
}

const std::vector<uint8_t> &encoded() {
	static const std::vector<uint8_t> png = libpng_encode(picture().ptr());
	return png;
}

void BM_PNGDecode_Engine(benchmark::State &p_state) {
	ensure_setup();
	const std::vector<uint8_t> &png = encoded();
	for (auto _ : p_state) {
		Ref<Image> img;
		img.instantiate();
		PNGDriverCommon::png_to_image(png.data(), png.size(), false, img);
		benchmark::DoNotOptimize(img->ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * SIDE * SIDE * 4);
}
BENCHMARK(BM_PNGDecode_Engine)->Name("BM_PNGDecode/Engine");

void BM_PNGDecode_libpng(benchmark::State &p_state) {
	const std::vector<uint8_t> &png = encoded();
	for (auto _ : p_state) {
		png_image img;
		memset(&img, 0, sizeof(img));
		img.version = PNG_IMAGE_VERSION;
		png_image_begin_read_from_memory(&img, png.data(), png.size());
		img.format = PNG_FORMAT_RGBA;
		img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
		std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
		png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * SIDE * SIDE * 4);
}
BENCHMARK(BM_PNGDecode_libpng)->Name("BM_PNGDecode/libpng");

void BM_PNGEncode_Engine(benchmark::State &p_state) {
	const Ref<Image> img = picture_image();
	for (auto _ : p_state) {
		Vector<uint8_t> out;
		PNGDriverCommon::image_to_png(img, out);
		benchmark::DoNotOptimize(out.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * SIDE * SIDE * 4);
}
BENCHMARK(BM_PNGEncode_Engine)->Name("BM_PNGEncode/Engine");

void BM_PNGEncode_libpng(benchmark::State &p_state) {
	const uint8_t *pixels = picture().ptr();
	for (auto _ : p_state) {
		std::vector<uint8_t> out = libpng_encode(pixels);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * SIDE * SIDE * 4);
}
BENCHMARK(BM_PNGEncode_libpng)->Name("BM_PNGEncode/libpng");

} // namespace
