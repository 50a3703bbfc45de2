#include "drivers/winmidi/midi_driver_winmidi.h"

#include "core/error_reporting/error_macros.h"

void MIDIDriverWinMidi::midi_in_callback(void *p_handle, uint32_t p_message, uintptr_t p_instance, uintptr_t p_param1, uintptr_t p_param2) {
	(void)p_handle;
	(void)p_param2;
	if (p_message != MIM_DATA) {
		return;
	}
	const uint8_t status = uint8_t(p_param1 & 0xFF);
	const uint8_t data[2] = { uint8_t((p_param1 >> 8) & 0xFF), uint8_t((p_param1 >> 16) & 0xFF) };
	send_event(int32_t(p_instance), status, data, 2);
}

Error MIDIDriverWinMidi::open() {
	for (uint32_t i = 0; i < api->get_num_devs(); i++) {
		void *handle = nullptr;
		const int res = api->open(&handle, i, &MIDIDriverWinMidi::midi_in_callback, uintptr_t(connected_sources.size()));
		String name;
		const bool has_caps = api->get_dev_name(i, name);
		if (res != 0) {
			ERR_PRINT("midiInOpen error: " + api->get_error_text(res));
			if (has_caps) {
				ERR_PRINT("Can't open MIDI device \"" + name + "\", is it being used by another application?");
			}
			continue;
		}
		api->start(handle);
		connected_sources.push_back(handle);
		connected_input_names.push_back(has_caps ? name : String("ERROR"));
	}
	return OK;
}

void MIDIDriverWinMidi::close() {
	for (int i = 0; i < connected_sources.size(); i++) {
		api->stop(connected_sources[i]);
		api->close(connected_sources[i]);
	}
	connected_sources.clear();
	connected_input_names.clear();
}

MIDIDriverWinMidi::MIDIDriverWinMidi(const MidiInApi *p_api) :
		api(p_api) {
}

MIDIDriverWinMidi::~MIDIDriverWinMidi() {
	close();
}
