// MIDI from a device: a byte stream through the parser, and raw messages
// (status and data as a platform hands them over) straight to the driver.
#include "fuzz/fuzz_support.h"

#include "core/os/midi_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const uint8_t pick = in.byte();
	if (pick & 1) {
		MIDIDriver::Parser parser(int32_t(pick >> 1));
		while (in.remaining() > 0) {
			parser.feed_byte(in.byte());
		}
		return 0;
	}
	while (in.remaining() > 0) {
		const uint8_t status = in.byte();
		const uint8_t len = in.byte() & 3;
		const uint8_t *data = in.rest();
		const uint32_t available = uint32_t(in.remaining() < len ? in.remaining() : len);
		MIDIDriver::send_event(0, status, available ? data : nullptr, available);
		for (uint32_t i = 0; i < available; i++) {
			in.byte();
		}
	}
	return 0;
}
