// Translation catalogues from outside, text (PO) or compiled (MO): read as
// the catalogue loader reads a file, over the bytes in memory.
#include "fuzz/fuzz_support.h"

#include "core/io/translation_loader_po.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	Vector<uint8_t> bytes = FuzzInput(p_data, p_size).rest_bytes();
	Ref<FileAccess> file = fuzz_memory_file(bytes);
	if (file.is_null()) {
		return 0;
	}
	Error error = OK;
	TranslationLoaderPO::load_translation(file, &error);
	return 0;
}
