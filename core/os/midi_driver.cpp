#include "core/os/midi_driver.h"

#include "core/error_reporting/error_macros.h"
#include "core/input/input.h"
#include "core/string/print_string.h"

MIDIDriver *MIDIDriver::singleton = nullptr;

void MIDIDriver::send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data, uint32_t p_data_len) {
	// Without a status byte there is no message: this entry keeps no running
	// status, so the bytes are dropped like any other stray data.
	if (p_status < 0x80) {
		print_verbose(String("MIDI: dropping a message without a status byte (0x") + String::num_uint64(p_status, 16) + ").");
		return;
	}
	const MIDIMessage msg = Parser::message_type_of(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));
	const uint32_t needed = Parser::expected_data(msg);
	if (needed > 0) {
		ERR_FAIL_NULL(p_data);
	}
	// A byte at 0x80 or above is a status byte: a message carrying one is
	// corrupt, and its values would fall outside every event field's range.
	for (uint32_t i = 0; i < needed; i++) {
		ERR_FAIL_COND_MSG(p_data[i] >= 0x80, "MIDI data bytes must be below 0x80.");
	}

	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_device_index);
	event->set_channel(Parser::channel_of(p_status));
	event->set_message(msg);
	switch (msg) {
		case MIDI_MESSAGE_NOTE_OFF:
		case MIDI_MESSAGE_NOTE_ON:
			event->set_pitch(p_data[0]);
			event->set_velocity(p_data[1]);
			break;
		case MIDI_MESSAGE_AFTERTOUCH:
			event->set_pitch(p_data[0]);
			event->set_pressure(p_data[1]);
			break;
		case MIDI_MESSAGE_CONTROL_CHANGE:
			event->set_controller_number(p_data[0]);
			event->set_controller_value(p_data[1]);
			break;
		case MIDI_MESSAGE_PROGRAM_CHANGE:
			event->set_instrument(p_data[0]);
			break;
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
			event->set_pressure(p_data[0]);
			break;
		case MIDI_MESSAGE_PITCH_BEND:
			// 14-bit bend value, 8192 is the centre.
			event->set_pitch(p_data[0] | (p_data[1] << 7));
			break;
		default:
			// Quarter frame, song position and song select data are not carried.
			break;
	}

	Input *input = Input::get_singleton();
	if (input) {
		input->parse_input_event(event);
	}
}

void MIDIDriver::Parser::feed_byte(uint8_t p_byte) {
	switch (byte_class(p_byte)) {
		case 5:
			// Real time: may sit between the bytes of another message without
			// disturbing it.
			send_event(device_index, p_byte);
			return;
		case 2:
			status = 0xF0;
			skipping_sys_ex = true;
			return;
		case 4:
			status = 0;
			skipping_sys_ex = false;
			return;
		case 1:
		case 3:
			skipping_sys_ex = false;
			received_data_len = 0;
			status = 0;
			if (expected_data_of_status(p_byte) != 0) {
				status = p_byte;
			} else {
				send_event(device_index, p_byte);
			}
			return;
		default:
			break;
	}

	if (skipping_sys_ex) {
		return;
	}
	const uint32_t needed = expected_data_of_status(status);
	if (received_data_len >= needed) {
		return;
	}
	data[received_data_len++] = p_byte;
	if (received_data_len == needed) {
		send_event(device_index, status, data, needed);
		received_data_len = 0;
		// A channel status stays as running status; system common messages
		// need their status byte again.
		if (byte_class(status) != 1) {
			status = 0;
		}
	}
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	// A later lookup must not reach a destroyed driver.
	if (singleton == this) {
		singleton = nullptr;
	}
}
