// MIDI input: every input device of the system is opened and started, and
// each short message it sends reaches MIDIDriver::send_event with the
// device's position among the opened inputs. The driver speaks to the
// devices through a small device API shaped like the system's MIDI input
// calls (MidiInApi); the default one reads ALSA sequencer ports. The
// callback runs on the device API's own thread.
#pragma once

#include "core/os/midi_driver.h"
#include "core/templates/vector.h"

// The message code of a short message in the input callback.
constexpr uint32_t MIM_DATA = 0x3C3;

// p_param1 holds the status byte in its lowest byte and the two data bytes
// in the next two.
typedef void (*MidiInCallback)(void *p_handle, uint32_t p_message, uintptr_t p_instance, uintptr_t p_param1, uintptr_t p_param2);

struct MidiInApi {
	// The number of input devices, asked again before each device.
	uint32_t (*get_num_devs)() = nullptr;
	// 0 on success, else an error code for get_error_text.
	int (*open)(void **r_handle, uint32_t p_device, MidiInCallback p_callback, uintptr_t p_instance) = nullptr;
	// False when the device's capabilities cannot be read.
	bool (*get_dev_name)(uint32_t p_device, String &r_name) = nullptr;
	String (*get_error_text)(int p_result) = nullptr;
	void (*start)(void *p_handle) = nullptr;
	void (*stop)(void *p_handle) = nullptr;
	void (*close)(void *p_handle) = nullptr;
};

// The ALSA sequencer's readable ports as devices.
const MidiInApi *midi_in_alsa_api();

class MIDIDriverWinMidi : public MIDIDriver {
	const MidiInApi *api = nullptr;
	Vector<void *> connected_sources;

	static void midi_in_callback(void *p_handle, uint32_t p_message, uintptr_t p_instance, uintptr_t p_param1, uintptr_t p_param2);

public:
	// Opens what it can; always OK. A second open adds to the lists.
	Error open() override;
	void close() override;

	explicit MIDIDriverWinMidi(const MidiInApi *p_api = midi_in_alsa_api());
	~MIDIDriverWinMidi() override;
};
