// Stands in for core/input: records the MIDI input events the driver hands on,
// in place of entering them into the input system. Delete with the arrival of
// core/input.
#pragma once

#include "core/os/midi_driver.h"

#include <vector>

// Installs itself as the MIDI event sink while it lives; one at a time.
class MIDIEventRecorder {
public:
	std::vector<MIDIDriver::EventData> events;

	MIDIEventRecorder();
	~MIDIEventRecorder();
};
