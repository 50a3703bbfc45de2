// Loading an imported 1024x1024 lossless 2D texture file (one PNG level
// record, read from memory through the engine's file access and record
// reader) against libpng's simplified API decoding the same PNG. Rows
// "BM_CtexLoad/Engine" and "BM_CtexLoad/libpng" form one ratio.
#include "scene/resources/compressed_texture.h"

#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "drivers/png/image_loader_png.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int SIDE = 1024;

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<Image>();
		memnew(ImageLoaderPNG); // installs the PNG hooks for the run
		return true;
	}();
	(void)ready;
}

// Smooth gradients with some noise, so the decompressor has real work.
std::vector<uint8_t> pixels() {
	std::vector<uint8_t> d(size_t(SIDE) * SIDE * 4);
	std::mt19937 rng(7);
	for (int y = 0; y < SIDE; y++) {
		for (int x = 0; x < SIDE; x++) {
			uint8_t *px = &d[(size_t(y) * SIDE + x) * 4];
			px[0] = uint8_t(x / 4);
			px[1] = uint8_t(y / 4);
			px[2] = uint8_t((x + y) / 8 + (rng() & 7));
			px[3] = uint8_t(255 - (rng() & 3));
		}
	}
	return d;
}

const std::vector<uint8_t> &png_file() {
	static const std::vector<uint8_t> png = [] {
		const std::vector<uint8_t> px = pixels();
		png_image img;
		memset(&img, 0, sizeof(img));
		img.version = PNG_IMAGE_VERSION;
		img.width = SIDE;
		img.height = SIDE;
		img.format = PNG_FORMAT_RGBA;
		png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
		std::vector<uint8_t> out(size);
		png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
		out.resize(size);
		return out;
	}();
	return png;
}

void put32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

// A "VST2" file with one PNG record of one level, as the importer writes it.
const std::vector<uint8_t> &ctex_file() {
	static const std::vector<uint8_t> file = [] {
		std::vector<uint8_t> out = { 'V', 'S', 'T', '2' };
		for (uint32_t v : { 1u, uint32_t(SIDE), uint32_t(SIDE), 0x0D000000u, 0xFFFFFFFFu, 0u, 0u, 0u }) {
			put32(out, v);
		}
		put32(out, CompressedTexture2D::DATA_FORMAT_PNG);
		out.push_back(uint8_t(SIDE & 0xFF));
		out.push_back(uint8_t(SIDE >> 8));
		out.push_back(uint8_t(SIDE & 0xFF));
		out.push_back(uint8_t(SIDE >> 8));
		put32(out, 0);
		put32(out, Image::FORMAT_RGBA8);
		const std::vector<uint8_t> &png = png_file();
		put32(out, uint32_t(png.size() + 4));
		out.insert(out.end(), { 'P', 'N', 'G', ' ' });
		out.insert(out.end(), png.begin(), png.end());
		return out;
	}();
	return file;
}

void BM_CtexLoad_Engine(benchmark::State &p_state) {
	ensure_setup();
	std::vector<uint8_t> file = ctex_file();
	for (auto _ : p_state) {
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_buffer(file.data(), file.size());
		int w = 0;
		int h = 0;
		int limit = 0;
		bool r3d = false;
		bool rn = false;
		bool rr = false;
		Ref<Image> img;
		img.instantiate();
		const Error err = CompressedTexture2D::load_data_from_file(f, w, h, img, r3d, rn, rr, limit);
		if (err != OK) {
			p_state.SkipWithError("load failed");
			break;
		}
		benchmark::DoNotOptimize(img->ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * SIDE * SIDE * 4);
}
BENCHMARK(BM_CtexLoad_Engine)->Name("BM_CtexLoad/Engine")->Unit(benchmark::kMillisecond);

void BM_CtexLoad_libpng(benchmark::State &p_state) {
	const std::vector<uint8_t> &png = png_file();
	for (auto _ : p_state) {
		png_image img;
		memset(&img, 0, sizeof(img));
		img.version = PNG_IMAGE_VERSION;
		png_image_begin_read_from_memory(&img, png.data(), png.size());
		img.format = PNG_FORMAT_RGBA;
		std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
		png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * SIDE * SIDE * 4);
}
BENCHMARK(BM_CtexLoad_libpng)->Name("BM_CtexLoad/libpng")->Unit(benchmark::kMillisecond);

} // namespace
