#pragma once

// Stand-in for the import tooling (not part of the engine): writes imported
// texture files (2D "VST2", layered and 3D "VSTL") and their image records,
// for the texture readers of scene/resources to load.

#include "core/io/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ctex_test {

inline void put32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

inline void put16(std::vector<uint8_t> &r_out, uint32_t p_value) {
	r_out.push_back(uint8_t(p_value));
	r_out.push_back(uint8_t(p_value >> 8));
}

inline void put_bytes(std::vector<uint8_t> &r_out, const Vector<uint8_t> &p_bytes) {
	r_out.insert(r_out.end(), p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

inline void record_header(std::vector<uint8_t> &r_out, uint32_t p_data_format, uint32_t p_w, uint32_t p_h, uint32_t p_mipmaps, uint32_t p_format) {
	put32(r_out, p_data_format);
	put16(r_out, p_w);
	put16(r_out, p_h);
	put32(r_out, p_mipmaps);
	put32(r_out, p_format);
}

// A raw record of the image as stored (mipmap count: its levels below the base).
inline std::vector<uint8_t> raw_record(const Ref<Image> &p_image) {
	std::vector<uint8_t> out;
	record_header(out, 0, p_image->get_width(), p_image->get_height(), p_image->has_mipmaps() ? p_image->get_mipmap_count() : 0, p_image->get_format());
	put_bytes(out, p_image->get_data());
	return out;
}

// A PNG (1) or WebP (2) record with one level file per given image.
inline std::vector<uint8_t> level_record(uint32_t p_data_format, const std::vector<Ref<Image>> &p_levels, Image::Format p_format) {
	std::vector<uint8_t> out;
	record_header(out, p_data_format, p_levels[0]->get_width(), p_levels[0]->get_height(), uint32_t(p_levels.size() - 1), p_format);
	for (const Ref<Image> &level : p_levels) {
		const Vector<uint8_t> bytes = p_data_format == 1 ? Image::png_lossless_packer(level) : level->save_webp_to_buffer(false, 1.0f);
		put32(out, uint32_t(bytes.size()));
		put_bytes(out, bytes);
	}
	return out;
}

inline std::vector<uint8_t> file_2d(int p_w, int p_h, const std::vector<uint8_t> &p_record, uint32_t p_version = 1, uint32_t p_flags = 0x0D000000) {
	std::vector<uint8_t> out = { 'V', 'S', 'T', '2' };
	put32(out, p_version);
	put32(out, uint32_t(p_w));
	put32(out, uint32_t(p_h));
	put32(out, p_flags);
	put32(out, 0xFFFFFFFF);
	put32(out, 0);
	put32(out, 0);
	put32(out, 0);
	out.insert(out.end(), p_record.begin(), p_record.end());
	return out;
}

inline std::vector<uint8_t> file_layered(uint32_t p_layers, uint32_t p_type, const std::vector<std::vector<uint8_t>> &p_records, uint32_t p_version = 1) {
	std::vector<uint8_t> out = { 'V', 'S', 'T', 'L' };
	put32(out, p_version);
	put32(out, p_layers);
	put32(out, p_type);
	put32(out, 0);
	put32(out, 0xFFFFFFFF);
	put32(out, 0);
	put32(out, 0);
	put32(out, 0);
	for (const std::vector<uint8_t> &r : p_records) {
		out.insert(out.end(), r.begin(), r.end());
	}
	return out;
}

inline std::vector<uint8_t> file_3d(int32_t p_depth, int32_t p_mipmap_images, const std::vector<std::vector<uint8_t>> &p_records, uint32_t p_version = 1) {
	std::vector<uint8_t> out = { 'V', 'S', 'T', 'L' };
	put32(out, p_version);
	put32(out, uint32_t(p_depth));
	put32(out, 0);
	put32(out, 0);
	put32(out, 0);
	put32(out, uint32_t(p_mipmap_images));
	put32(out, 0);
	put32(out, 0);
	for (const std::vector<uint8_t> &r : p_records) {
		out.insert(out.end(), r.begin(), r.end());
	}
	return out;
}

} // namespace ctex_test
