// MIDI input: the abstract driver a platform derives from, the message types,
// and the byte-stream parser.
//
// A platform makes at most one driver; it becomes the process-wide singleton
// for its lifetime. Raw messages become MIDI input events in send_event, which
// a platform calls directly for whole short messages, or through a Parser for
// a raw byte stream (running status, system-exclusive blocks and interleaved
// real-time bytes are handled there).
//
// Threads: send_event may run on any thread (platforms deliver MIDI on their
// own callback threads) and touches no driver state. A Parser holds one
// stream's state and is fed by one thread at a time. Every byte costs constant
// time and allocates nothing but the event.
//
// Finished events go to the input singleton's parse_input_event as
// InputEventMIDI; without an input singleton they are dropped.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

// The value of a channel message is the high nibble of its status byte; the
// value of a system message is the status byte itself. The undefined system
// bytes 0xF4, 0xF5, 0xF7, 0xF9 and 0xFD have no name and pass through as their
// own value.
enum MIDIMessage : int {
	MIDI_MESSAGE_NONE = 0,
	MIDI_MESSAGE_NOTE_OFF = 0x8,
	MIDI_MESSAGE_NOTE_ON = 0x9,
	MIDI_MESSAGE_AFTERTOUCH = 0xA,
	MIDI_MESSAGE_CONTROL_CHANGE = 0xB,
	MIDI_MESSAGE_PROGRAM_CHANGE = 0xC,
	MIDI_MESSAGE_CHANNEL_PRESSURE = 0xD,
	MIDI_MESSAGE_PITCH_BEND = 0xE,
	MIDI_MESSAGE_SYSTEM_EXCLUSIVE = 0xF0,
	MIDI_MESSAGE_QUARTER_FRAME = 0xF1,
	MIDI_MESSAGE_SONG_POSITION_POINTER = 0xF2,
	MIDI_MESSAGE_SONG_SELECT = 0xF3,
	MIDI_MESSAGE_TUNE_REQUEST = 0xF6,
	MIDI_MESSAGE_TIMING_CLOCK = 0xF8,
	MIDI_MESSAGE_START = 0xFA,
	MIDI_MESSAGE_CONTINUE = 0xFB,
	MIDI_MESSAGE_STOP = 0xFC,
	MIDI_MESSAGE_ACTIVE_SENSING = 0xFE,
	MIDI_MESSAGE_SYSTEM_RESET = 0xFF,
};

class MIDIDriver {
	static MIDIDriver *singleton;

protected:
	// Names of the opened inputs in opening order; an input's position is the
	// device number its events carry. Written only by open() and close().
	Vector<String> connected_input_names;

public:
	// Turns one byte stream into messages. Stray data bytes, surplus data
	// bytes and system-exclusive contents are dropped without a report.
	class Parser {
		int32_t device_index = 0;
		uint8_t status = 0; // Running status; 0 when there is none.
		uint8_t data[2] = {};
		uint32_t received_data_len = 0;
		bool skipping_sys_ex = false;

	public:
		static constexpr uint32_t expected_data(MIDIMessage p_msg_type);
		static constexpr uint32_t expected_data_of_status(uint8_t p_status_byte);
		static constexpr MIDIMessage message_type_of(uint8_t p_status_byte);
		static constexpr uint8_t channel_of(uint8_t p_status_byte);
		// 0 data, 1 channel status, 2 system-exclusive start, 3 system common,
		// 4 system-exclusive end, 5 real time.
		static constexpr int byte_class(uint8_t p_byte);

		void feed_byte(uint8_t p_byte);

		explicit Parser(int32_t p_device_index = 0) :
			device_index(p_device_index) {}
	};

	static MIDIDriver *get_singleton() { return singleton; }

	Vector<String> list_connected_inputs() const { return connected_input_names; }

	// Builds one event from a status byte and its data bytes. Too few data
	// bytes for the message type, or a data byte of 0x80 or above (which no
	// MIDI message carries), is reported and gives no event.
	static void send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, uint32_t p_data_len = 0);

	// Opens every input device of the platform; close() closes them.
	virtual Error open() = 0;
	virtual void close() = 0;

	MIDIDriver();
	virtual ~MIDIDriver();
};

constexpr uint32_t MIDIDriver::Parser::expected_data(MIDIMessage p_msg_type) {
	switch (p_msg_type) {
		case MIDI_MESSAGE_NOTE_OFF:
		case MIDI_MESSAGE_NOTE_ON:
		case MIDI_MESSAGE_AFTERTOUCH:
		case MIDI_MESSAGE_CONTROL_CHANGE:
		case MIDI_MESSAGE_PITCH_BEND:
		case MIDI_MESSAGE_SONG_POSITION_POINTER:
			return 2;
		case MIDI_MESSAGE_PROGRAM_CHANGE:
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
		case MIDI_MESSAGE_QUARTER_FRAME:
		case MIDI_MESSAGE_SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

constexpr MIDIMessage MIDIDriver::Parser::message_type_of(uint8_t p_status_byte) {
	if (p_status_byte < 0x80) {
		return MIDI_MESSAGE_NONE;
	}
	if (p_status_byte < 0xF0) {
		return MIDIMessage(p_status_byte >> 4);
	}
	return MIDIMessage(p_status_byte);
}

constexpr uint32_t MIDIDriver::Parser::expected_data_of_status(uint8_t p_status_byte) {
	return expected_data(message_type_of(p_status_byte));
}

constexpr uint8_t MIDIDriver::Parser::channel_of(uint8_t p_status_byte) {
	return (p_status_byte >= 0x80 && p_status_byte < 0xF0) ? (p_status_byte & 0x0F) : 0;
}

constexpr int MIDIDriver::Parser::byte_class(uint8_t p_byte) {
	if (p_byte < 0x80) {
		return 0;
	}
	if (p_byte < 0xF0) {
		return 1;
	}
	if (p_byte == 0xF0) {
		return 2;
	}
	if (p_byte < 0xF7) {
		return 3;
	}
	if (p_byte == 0xF7) {
		return 4;
	}
	return 5;
}
