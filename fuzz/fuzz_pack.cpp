// Data packs ("VXPC") from outside: the bytes are mounted as a pack and its
// files are opened and read, plain and encrypted ones alike.
#include "fuzz/fuzz_support.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"

#include <cstdio>
#include <unistd.h>

namespace {

const String &pack_path() {
	static const String path = String("/tmp/orvex-fuzz-pack-") + itos(getpid()) + ".pck";
	return path;
}

void read_tree(const String &p_dir, int p_depth) {
	Ref<DirAccess> d = DirAccess::open(p_dir);
	if (d.is_null() || p_depth > 8) {
		return;
	}
	const PackedStringArray files = d->get_files();
	for (int i = 0; i < files.size(); i++) {
		Ref<FileAccess> f = FileAccess::open(p_dir.path_join(files[i]), FileAccess::READ);
		if (f.is_valid()) {
			uint8_t chunk[512];
			while (f->get_buffer(chunk, sizeof(chunk)) == sizeof(chunk)) {
			}
		}
	}
	const PackedStringArray dirs = d->get_directories();
	for (int i = 0; i < dirs.size(); i++) {
		read_tree(p_dir.path_join(dirs[i]), p_depth + 1);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FILE *out = fopen(pack_path().utf8().get_data(), "wb");
	if (!out) {
		return 0;
	}
	fwrite(p_data, 1, p_size, out);
	fclose(out);
	PackedData *packs = memnew(PackedData);
	if (packs->mount_pack(pack_path()) == OK) {
		read_tree("res://", 0);
	}
	memdelete(packs);
	remove(pack_path().utf8().get_data());
	return 0;
}
