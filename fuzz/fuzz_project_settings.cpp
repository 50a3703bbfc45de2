// Project settings files from outside, binary ("ECFG") or text: loaded into
// a fresh settings object as a project start loads them.
#include "fuzz/fuzz_support.h"

#include "core/config/project_settings.h"

#include <cstdio>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	if (p_size == 0) {
		return 0;
	}
	static const String base = String("/tmp/orvex-fuzz-settings-") + itos(getpid());
	const String path = base + ((p_data[0] & 1) ? ".binary" : ".orvex");
	FILE *out = fopen(path.utf8().get_data(), "wb");
	if (!out) {
		return 0;
	}
	fwrite(p_data + 1, 1, p_size - 1, out);
	fclose(out);
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->load_settings_file(path);
	memdelete(settings);
	remove(path.utf8().get_data());
	return 0;
}
