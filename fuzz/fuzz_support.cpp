#include "fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/os/time.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_os.h"

#include <cstdlib>
#include <cstring>

namespace {

TestOS *os = nullptr;
Time *time_singleton = nullptr;

// At exit everything set up goes again, in shutdown order, so the leak
// checker sees only what an input really lost.
void fuzz_shutdown() {
	memdelete(time_singleton);
	test_engine_shutdown();
	delete os;
}

} // namespace

void fuzz_setup() {
	if (os) {
		return;
	}
	os = new TestOS;
	// Reports are expected by the million and only slow the search down.
	os->_set_logger(nullptr);
	test_engine_setup();
	time_singleton = memnew(Time);
	atexit(fuzz_shutdown);
}

uint8_t FuzzInput::byte() {
	if (left == 0) {
		return 0;
	}
	left--;
	return *data++;
}

uint32_t FuzzInput::u32() {
	uint32_t v = 0;
	for (int i = 0; i < 4; i++) {
		v |= uint32_t(byte()) << (8 * i);
	}
	return v;
}

String FuzzInput::short_text(size_t p_max) {
	size_t n = byte();
	n = n < p_max ? n : p_max;
	n = n < left ? n : left;
	String s;
	s.append_utf8(reinterpret_cast<const char *>(data), int(n));
	data += n;
	left -= n;
	return s;
}

String FuzzInput::rest_text() {
	String s;
	s.append_utf8(reinterpret_cast<const char *>(data), int(left));
	data += left;
	left = 0;
	return s;
}

Vector<uint8_t> FuzzInput::rest_bytes() {
	Vector<uint8_t> out;
	out.resize(int64_t(left));
	if (left > 0) {
		memcpy(out.ptrw(), data, left);
	}
	data += left;
	left = 0;
	return out;
}

Ref<FileAccess> fuzz_memory_file(Vector<uint8_t> &r_bytes) {
	if (r_bytes.is_empty()) {
		return Ref<FileAccess>();
	}
	Ref<FileAccessMemory> file;
	file.instantiate();
	if (file->open_buffer(r_bytes.ptrw(), uint64_t(r_bytes.size())) != OK) {
		return Ref<FileAccess>();
	}
	return file;
}
