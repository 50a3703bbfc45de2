// PackedDataContainer buffers from outside (as a stored resource holds
// them): the root is counted, read by index and key, and walked.
#include "fuzz/fuzz_support.h"

#include "core/io/packed_data_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	const Vector<uint8_t> bytes = FuzzInput(p_data, p_size).rest_bytes();
	Ref<PackedDataContainer> container;
	container.instantiate();
	container->_set_data(bytes);
	const int count = container->size();
	for (int i = 0; i < count && i < 64; i++) {
		bool valid = false;
		container->getvar(i, &valid);
	}
	bool valid = false;
	container->getvar("a", &valid);
	container->getvar(-1, &valid);
	return 0;
}
