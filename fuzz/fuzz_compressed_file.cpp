// Block-compressed ("VCPF") and encrypted ("VXEC") files from outside: the
// bytes are opened as one or the other over a file in memory and read to
// the end, in pieces and with seeks.
#include "fuzz/fuzz_support.h"

#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"

namespace {

void read_all(const Ref<FileAccess> &p_file, uint8_t p_step) {
	const uint64_t length = p_file->get_length();
	if (length > 1 << 22) {
		return;
	}
	uint8_t chunk[257];
	const uint64_t step = uint64_t(p_step) + 1;
	while (!p_file->eof_reached() && p_file->get_position() < length) {
		if (p_file->get_buffer(chunk, step) == 0) {
			break;
		}
	}
	p_file->seek(length / 2);
	p_file->get_buffer(chunk, step);
	p_file->seek_end();
	p_file->get_8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const uint8_t options = in.byte();
	const uint8_t step = in.byte();
	Vector<uint8_t> bytes = in.rest_bytes();
	Ref<FileAccess> base = fuzz_memory_file(bytes);
	if (base.is_null()) {
		return 0;
	}
	if (options & 1) {
		Vector<uint8_t> key;
		key.resize(32);
		for (int i = 0; i < 32; i++) {
			key.write[i] = uint8_t(i);
		}
		Ref<FileAccessEncrypted> file;
		file.instantiate();
		if (file->open_and_parse(base, key, FileAccessEncrypted::MODE_READ) == OK) {
			read_all(file, step);
		}
	} else {
		if (base->get_32() != 0x46504356) { // "VCPF"
			return 0;
		}
		// A header may rightly claim a block of gigabytes (a failed buffer is
		// refused cleanly); the search keeps to blocks of a megabyte.
		const uint8_t *header = bytes.ptr();
		const auto word = [header](int p_at) { return uint32_t(header[p_at]) | uint32_t(header[p_at + 1]) << 8 | uint32_t(header[p_at + 2]) << 16 | uint32_t(header[p_at + 3]) << 24; };
		if (bytes.size() < 16 || MIN(word(8), word(12)) > (1u << 20)) {
			return 0;
		}
		Ref<FileAccessCompressed> file;
		file.instantiate();
		file->configure("VCPF", Compression::Mode((options >> 1) % 5));
		if (file->open_after_magic(base) == OK) {
			read_all(file, step);
		}
	}
	return 0;
}
