#include "tests/support/pack_test_writer.h"

#include "core/crypto/crypto_core.h"

namespace {

void push_u32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

void push_u64(std::vector<uint8_t> &r_out, uint64_t p_value) {
	for (int i = 0; i < 8; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

constexpr uint32_t MAGIC = 0x43505856; // "VXPC"
constexpr size_t V3_HEADER = 40;
constexpr size_t V2_HEADER = 96;

size_t padded(size_t p_len) {
	return (p_len + 3) & ~size_t(3);
}

} // namespace

void PackTestWriter::add(const std::string &p_path, const std::vector<uint8_t> &p_data) {
	entries.push_back({ p_path, p_data, 0 });
}

void PackTestWriter::add_delta(const std::string &p_path, const std::vector<uint8_t> &p_patch) {
	entries.push_back({ p_path, p_patch, 4 });
}

void PackTestWriter::remove(const std::string &p_path) {
	entries.push_back({ p_path, {}, 2 });
}

PackTestWriter::Layout PackTestWriter::layout() const {
	Layout l;
	if (format_version == 2) {
		// Header, directory, then the data.
		l.dir_offset = V2_HEADER;
		size_t at = l.dir_offset + 4;
		l.first_entry_size_at = at + 4 + (entries.empty() ? 0 : padded(entries[0].path.size())) + 8;
		for (const Entry &e : entries) {
			at += 4 + padded(e.path.size()) + 8 + 8 + 16 + 4;
		}
		l.file_base = at;
	} else {
		// Header, data, then the directory.
		l.file_base = V3_HEADER;
		size_t at = l.file_base;
		for (const Entry &e : entries) {
			at += e.data.size();
		}
		l.dir_offset = at;
		l.first_entry_size_at = l.dir_offset + 4 + 4 + (entries.empty() ? 0 : padded(entries[0].path.size())) + 8;
	}
	size_t data = l.file_base;
	for (const Entry &e : entries) {
		l.data_offsets.push_back(data);
		data += e.data.size();
	}
	return l;
}

std::vector<uint8_t> PackTestWriter::build(uint64_t p_pack_offset) const {
	const Layout l = layout();
	std::vector<uint8_t> dir;
	push_u32(dir, uint32_t(entries.size()));
	uint64_t rel = 0;
	for (const Entry &e : entries) {
		push_u32(dir, uint32_t(padded(e.path.size())));
		dir.insert(dir.end(), e.path.begin(), e.path.end());
		dir.insert(dir.end(), padded(e.path.size()) - e.path.size(), 0);
		push_u64(dir, rel);
		push_u64(dir, e.data.size());
		uint8_t md5[16];
		CryptoCore::md5(e.data.data(), e.data.size(), md5);
		dir.insert(dir.end(), md5, md5 + 16);
		push_u32(dir, e.flags);
		rel += e.data.size();
	}
	std::vector<uint8_t> data;
	for (const Entry &e : entries) {
		data.insert(data.end(), e.data.begin(), e.data.end());
	}

	std::vector<uint8_t> out;
	push_u32(out, MAGIC);
	push_u32(out, format_version);
	push_u32(out, ver_major);
	push_u32(out, ver_minor);
	push_u32(out, ver_patch);
	push_u32(out, pack_flags);
	if (format_version == 2) {
		push_u64(out, p_pack_offset + l.file_base);
		out.resize(V2_HEADER, 0);
		out.insert(out.end(), dir.begin(), dir.end());
		out.insert(out.end(), data.begin(), data.end());
	} else {
		push_u64(out, l.file_base);
		push_u64(out, l.dir_offset);
		out.insert(out.end(), data.begin(), data.end());
		out.insert(out.end(), dir.begin(), dir.end());
	}
	return out;
}

void PackTestWriter::append_trailer(std::vector<uint8_t> &r_file, uint64_t p_pack_size) {
	push_u64(r_file, p_pack_size);
	push_u32(r_file, MAGIC);
}

void PackTestWriter::put_u32(std::vector<uint8_t> &r_data, size_t p_at, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_data[p_at + size_t(i)] = uint8_t(p_value >> (8 * i));
	}
}

void PackTestWriter::put_u64(std::vector<uint8_t> &r_data, size_t p_at, uint64_t p_value) {
	for (int i = 0; i < 8; i++) {
		r_data[p_at + size_t(i)] = uint8_t(p_value >> (8 * i));
	}
}
