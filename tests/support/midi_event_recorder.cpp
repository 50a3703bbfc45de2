// Stands in for core/input (see the header).
#include "tests/support/midi_event_recorder.h"

namespace {
MIDIEventRecorder *current = nullptr;

void record(const MIDIDriver::EventData &p_event) {
	if (current) {
		current->events.push_back(p_event);
	}
}
} // namespace

MIDIEventRecorder::MIDIEventRecorder() {
	current = this;
	MIDIDriver::_set_event_sink(&record);
}

MIDIEventRecorder::~MIDIEventRecorder() {
	MIDIDriver::_set_event_sink(nullptr);
	current = nullptr;
}
