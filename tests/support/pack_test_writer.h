// Writes "VXPC" packs byte by byte for the pack reader's tests and
// benchmarks, with the header fields exposed so tests can build old format
// versions and broken packs that the engine's own PCKPacker never writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PackTestWriter {
	struct Entry {
		std::string path;
		std::vector<uint8_t> data;
		uint32_t flags = 0;
	};
	std::vector<Entry> entries;

public:
	uint32_t format_version = 3;
	uint32_t ver_major = 4;
	uint32_t ver_minor = 6;
	uint32_t ver_patch = 1;
	uint32_t pack_flags = 0;

	// Where the parts of the built pack lie, relative to its first byte.
	struct Layout {
		size_t file_base = 0;
		size_t dir_offset = 0; // the entry count
		size_t first_entry_size_at = 0; // the size field of entry 0
		std::vector<size_t> data_offsets; // per entry
	};

	void add(const std::string &p_path, const std::vector<uint8_t> &p_data);
	// A delta patch for the file an earlier pack holds at p_path.
	void add_delta(const std::string &p_path, const std::vector<uint8_t> &p_patch);
	// An entry withdrawing a path that an earlier pack registered.
	void remove(const std::string &p_path);

	// The pack; a version 2 pack records its file base as absolute, so it
	// needs the offset at which it will lie in its file.
	std::vector<uint8_t> build(uint64_t p_pack_offset = 0) const;
	Layout layout() const;

	static void append_trailer(std::vector<uint8_t> &r_file, uint64_t p_pack_size);
	static void put_u32(std::vector<uint8_t> &r_data, size_t p_at, uint32_t p_value);
	static void put_u64(std::vector<uint8_t> &r_data, size_t p_at, uint64_t p_value);
};
