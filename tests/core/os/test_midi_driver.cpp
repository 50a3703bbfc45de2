#include "core/os/midi_driver.h"

#include "core/input/input.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The fields of one MIDI input event as the input singleton receives it.
struct Event {
	int32_t device = 0;
	int32_t channel = 0;
	int32_t message = 0;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;
};

// An input singleton, for as long as it lives, whose dispatch records the MIDI
// events the driver hands it; one at a time.
class MIDIEventRecorder {
	static MIDIEventRecorder *current;
	Input *input = nullptr;

	static void record(const Ref<InputEvent> &p_event) {
		Ref<InputEventMIDI> midi = p_event;
		if (!current || midi.is_null()) {
			return;
		}
		Event e;
		e.device = midi->get_device();
		e.channel = midi->get_channel();
		e.message = midi->get_message();
		e.pitch = midi->get_pitch();
		e.velocity = midi->get_velocity();
		e.instrument = midi->get_instrument();
		e.pressure = midi->get_pressure();
		e.controller_number = midi->get_controller_number();
		e.controller_value = midi->get_controller_value();
		current->events.push_back(e);
	}

public:
	std::vector<Event> events;

	MIDIEventRecorder() {
		input = memnew(Input);
		// Processed at once, as with accumulation and agile flushing off.
		input->set_use_accumulated_input(false);
		input->set_event_dispatch_function(&record);
		current = this;
	}
	~MIDIEventRecorder() {
		current = nullptr;
		memdelete(input);
	}
};

MIDIEventRecorder *MIDIEventRecorder::current = nullptr;

Event make_event(int p_message, int p_channel = 0) {
	Event e;
	e.message = p_message;
	e.channel = p_channel;
	return e;
}

void expect_same(const Event &p_got, const Event &p_want) {
	EXPECT_EQ(p_got.device, p_want.device);
	EXPECT_EQ(p_got.channel, p_want.channel);
	EXPECT_EQ(p_got.message, p_want.message);
	EXPECT_EQ(p_got.pitch, p_want.pitch);
	EXPECT_EQ(p_got.velocity, p_want.velocity);
	EXPECT_EQ(p_got.instrument, p_want.instrument);
	EXPECT_EQ(p_got.pressure, p_want.pressure);
	EXPECT_EQ(p_got.controller_number, p_want.controller_number);
	EXPECT_EQ(p_got.controller_value, p_want.controller_value);
}

class TestDriver : public MIDIDriver {
public:
	Error open() override {
		connected_input_names.push_back(String("Keys"));
		connected_input_names.push_back(String("Pads"));
		return OK;
	}
	void close() override { connected_input_names.clear(); }
};

TEST(MIDIDriver, NoteOnSetsPitchVelocityChannelAndDevice) {
	MIDIEventRecorder rec;
	const uint8_t data[2] = { 60, 100 };
	MIDIDriver::send_event(3, 0x9F, data, 2);
	ASSERT_EQ(rec.events.size(), 1u);
	Event want = make_event(MIDI_MESSAGE_NOTE_ON, 15);
	want.device = 3;
	want.pitch = 60;
	want.velocity = 100;
	expect_same(rec.events[0], want);
}

TEST(MIDIDriver, SendEventMapsEveryMessageType) {
	struct Case {
		uint8_t status;
		std::vector<uint8_t> data;
		Event want;
	};
	auto ev = [](int p_msg, int p_ch, auto p_fill) {
		Event e = make_event(p_msg, p_ch);
		p_fill(e);
		return e;
	};
	const Case cases[] = {
		{ 0x80, { 60, 0 }, ev(MIDI_MESSAGE_NOTE_OFF, 0, [](Event &e) { e.pitch = 60; e.velocity = 0; }) },
		// Velocity 0 stays a note-on.
		{ 0x90, { 60, 0 }, ev(MIDI_MESSAGE_NOTE_ON, 0, [](Event &e) { e.pitch = 60; }) },
		{ 0xA2, { 61, 33 }, ev(MIDI_MESSAGE_AFTERTOUCH, 2, [](Event &e) { e.pitch = 61; e.pressure = 33; }) },
		{ 0xB1, { 7, 127 }, ev(MIDI_MESSAGE_CONTROL_CHANGE, 1, [](Event &e) { e.controller_number = 7; e.controller_value = 127; }) },
		{ 0xC5, { 12 }, ev(MIDI_MESSAGE_PROGRAM_CHANGE, 5, [](Event &e) { e.instrument = 12; }) },
		{ 0xD4, { 90 }, ev(MIDI_MESSAGE_CHANNEL_PRESSURE, 4, [](Event &e) { e.pressure = 90; }) },
		{ 0xE3, { 0x00, 0x40 }, ev(MIDI_MESSAGE_PITCH_BEND, 3, [](Event &e) { e.pitch = 8192; }) },
		{ 0xE3, { 0x7F, 0x7F }, ev(MIDI_MESSAGE_PITCH_BEND, 3, [](Event &e) { e.pitch = 16383; }) },
		{ 0xF8, {}, make_event(MIDI_MESSAGE_TIMING_CLOCK) },
		{ 0xF2, { 0x10, 0x20 }, make_event(MIDI_MESSAGE_SONG_POSITION_POINTER) },
		{ 0xF1, { 0x33 }, make_event(MIDI_MESSAGE_QUARTER_FRAME) },
		{ 0xF0, {}, make_event(MIDI_MESSAGE_SYSTEM_EXCLUSIVE) },
		{ 0xF5, {}, make_event(0xF5) },
		// Extra bytes beyond what the type needs are ignored, checked or not.
		{ 0xC0, { 5, 0xFF }, ev(MIDI_MESSAGE_PROGRAM_CHANGE, 0, [](Event &e) { e.instrument = 5; }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << int(c.status));
		MIDIEventRecorder rec;
		ErrorCapture errors;
		MIDIDriver::send_event(0, c.status, c.data.data(), uint32_t(c.data.size()));
		ASSERT_EQ(rec.events.size(), 1u);
		expect_same(rec.events[0], c.want);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
}

TEST(MIDIDriver, TooFewDataBytesIsReportedAndGivesNoEvent) {
	MIDIEventRecorder rec;
	ErrorCapture errors;
	const uint8_t data[1] = { 60 };
	MIDIDriver::send_event(0, 0x90, data, 1);
	EXPECT_TRUE(rec.events.empty());
	EXPECT_TRUE(errors.contains("Condition \"p_data_len < Parser::expected_data(msg)\" is true."));
	EXPECT_TRUE(errors.contains("send_event (core/os/midi_driver"));
}

TEST(MIDIDriver, DataBytesWithTheTopBitSetAreRefused) {
	const std::vector<std::vector<uint8_t>> messages = {
		{ 0x90, 0x80, 100 },
		{ 0x90, 60, 0xFF },
		{ 0xE0, 0x7F, 0xC0 },
		{ 0xC0, 0x90 },
		{ 0xF2, 0x10, 0x80 },
	};
	for (const std::vector<uint8_t> &m : messages) {
		MIDIEventRecorder rec;
		ErrorCapture errors;
		MIDIDriver::send_event(0, m[0], m.data() + 1, uint32_t(m.size() - 1));
		EXPECT_TRUE(rec.events.empty());
		EXPECT_TRUE(errors.contains("MIDI data bytes must be below 0x80."));
	}
}

TEST(MIDIDriver, StatusBelow0x80IsDroppedAndReportedWhenVerbose) {
	TestOS *os = TestOS::get();
	const uint8_t data[2] = { 60, 100 };
	for (const bool verbose : { false, true }) {
		os->set_verbose_stdout(verbose);
		os->clear();
		MIDIEventRecorder rec;
		ErrorCapture errors;
		for (const uint8_t status : { uint8_t(0x00), uint8_t(0x3C), uint8_t(0x7F) }) {
			MIDIDriver::send_event(0, status, data, 2);
		}
		EXPECT_TRUE(rec.events.empty());
		EXPECT_EQ(errors.count_reports(), 0u);
		const std::vector<std::string> out = os->take_out();
		EXPECT_EQ(out.size(), verbose ? 3u : 0u);
		if (verbose) {
			EXPECT_EQ(out[1], "MIDI: dropping a message without a status byte (0x3c).");
		}
	}
	os->set_verbose_stdout(false);
}

TEST(MIDIDriver, NullDataWithALengthIsRefused) {
	MIDIEventRecorder rec;
	ErrorCapture errors;
	MIDIDriver::send_event(0, 0x90, nullptr, 2);
	EXPECT_TRUE(rec.events.empty());
	EXPECT_TRUE(errors.contains("Parameter \"p_data\" is null."));
}

TEST(MIDIDriver, ClassificationTables) {
	typedef MIDIDriver::Parser P;
	for (int b = 0; b < 256; b++) {
		SCOPED_TRACE(b);
		const uint8_t s = uint8_t(b);
		uint32_t want_len = 0;
		if ((b >= 0x80 && b <= 0xBF) || (b >= 0xE0 && b <= 0xEF) || b == 0xF2) {
			want_len = 2;
		} else if ((b >= 0xC0 && b <= 0xDF) || b == 0xF1 || b == 0xF3) {
			want_len = 1;
		}
		EXPECT_EQ(P::expected_data_of_status(s), want_len);
		EXPECT_EQ(P::message_type_of(s), b < 0x80 ? 0 : (b < 0xF0 ? b >> 4 : b));
		EXPECT_EQ(P::channel_of(s), (b >= 0x80 && b < 0xF0) ? b & 0xF : 0);
		const int want_class = b < 0x80 ? 0 : b < 0xF0 ? 1
										  : b == 0xF0  ? 2
										  : b < 0xF7   ? 3
										  : b == 0xF7  ? 4
													   : 5;
		EXPECT_EQ(P::byte_class(s), want_class);
	}
}

std::vector<Event> parse(std::initializer_list<uint8_t> p_bytes, int32_t p_device = 0) {
	MIDIEventRecorder rec;
	MIDIDriver::Parser parser(p_device);
	for (uint8_t b : p_bytes) {
		parser.feed_byte(b);
	}
	return rec.events;
}

TEST(MIDIParser, RunningStatusRepeatsTheChannelMessage) {
	const std::vector<Event> ev = parse({ 0x90, 0x3C, 0x64, 0x3E, 0x64 }, 2);
	ASSERT_EQ(ev.size(), 2u);
	EXPECT_EQ(ev[0].message, MIDI_MESSAGE_NOTE_ON);
	EXPECT_EQ(ev[0].pitch, 60);
	EXPECT_EQ(ev[1].pitch, 62);
	EXPECT_EQ(ev[1].velocity, 100);
	EXPECT_EQ(ev[1].device, 2);
}

TEST(MIDIParser, RealTimeByteInsideAMessageDoesNotDisturbIt) {
	const std::vector<Event> ev = parse({ 0x90, 0x3C, 0xF8, 0x64 });
	ASSERT_EQ(ev.size(), 2u);
	EXPECT_EQ(ev[0].message, MIDI_MESSAGE_TIMING_CLOCK);
	EXPECT_EQ(ev[1].message, MIDI_MESSAGE_NOTE_ON);
	EXPECT_EQ(ev[1].pitch, 60);
	EXPECT_EQ(ev[1].velocity, 100);
}

TEST(MIDIParser, DroppedBytes) {
	// System-exclusive contents, data after it (no running status), stray
	// data without status, and surplus data after a system common message.
	EXPECT_TRUE(parse({ 0xF0, 0x7E, 0x7F, 0xF7, 0x3C, 0x64 }).empty());
	EXPECT_TRUE(parse({ 0x3C, 0x64 }).empty());
	const std::vector<Event> ev = parse({ 0xF2, 0x10, 0x20, 0x30 });
	ASSERT_EQ(ev.size(), 1u);
	EXPECT_EQ(ev[0].message, MIDI_MESSAGE_SONG_POSITION_POINTER);
}

TEST(MIDIParser, StatusWithoutDataIsSentAtOnce) {
	const std::vector<Event> ev = parse({ 0xF6, 0xF4 });
	ASSERT_EQ(ev.size(), 2u);
	EXPECT_EQ(ev[0].message, MIDI_MESSAGE_TUNE_REQUEST);
	EXPECT_EQ(ev[1].message, 0xF4);
}

TEST(MIDIParser, NewStatusDiscardsAHalfReceivedMessage) {
	const std::vector<Event> ev = parse({ 0x90, 0x3C, 0xC1, 0x05 });
	ASSERT_EQ(ev.size(), 1u);
	EXPECT_EQ(ev[0].message, MIDI_MESSAGE_PROGRAM_CHANGE);
	EXPECT_EQ(ev[0].channel, 1);
	EXPECT_EQ(ev[0].instrument, 5);
}

TEST(MIDIParser, StatusByteEndsSystemExclusive) {
	const std::vector<Event> ev = parse({ 0xF0, 0x01, 0x02, 0x91, 0x40, 0x10 });
	ASSERT_EQ(ev.size(), 1u);
	EXPECT_EQ(ev[0].channel, 1);
	EXPECT_EQ(ev[0].pitch, 0x40);
}

TEST(MIDIDriver, ConnectedInputsInOpeningOrder) {
	TestDriver driver;
	EXPECT_EQ(driver.list_connected_inputs().size(), 0);
	driver.open();
	const Vector<String> names = driver.list_connected_inputs();
	ASSERT_EQ(names.size(), 2);
	EXPECT_TRUE(names[0] == String("Keys"));
	EXPECT_TRUE(names[1] == String("Pads"));
	driver.close();
	EXPECT_EQ(driver.list_connected_inputs().size(), 0);
	EXPECT_EQ(names.size(), 2); // The copy stays.
}

TEST(MIDIDriver, SingletonLivesWithTheDriver) {
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
	{
		TestDriver driver;
		EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
	}
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}

} // namespace
