#include "drivers/winmidi/midi_driver_winmidi.h"

#include "core/input/input.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Three devices; device 1 is held by another program.
struct FakeDevices {
	static inline std::vector<std::string> log;
	static inline MidiInCallback callback = nullptr;
	static inline std::vector<uintptr_t> instances;

	static uint32_t num_devs() { return 3; }
	static int open(void **r_handle, uint32_t p_device, MidiInCallback p_callback, uintptr_t p_instance) {
		if (p_device == 1) {
			return 4;
		}
		callback = p_callback;
		instances.push_back(p_instance);
		*r_handle = reinterpret_cast<void *>(uintptr_t(100 + p_device));
		return 0;
	}
	static bool dev_name(uint32_t p_device, String &r_name) {
		if (p_device == 2) {
			return false;
		}
		r_name = "Keys " + itos(p_device);
		return true;
	}
	static String error_text(int p_result) { return "busy " + itos(p_result); }
	static void start(void *p_handle) { log.push_back("start " + std::to_string(uintptr_t(p_handle))); }
	static void stop(void *p_handle) { log.push_back("stop " + std::to_string(uintptr_t(p_handle))); }
	static void close(void *p_handle) { log.push_back("close " + std::to_string(uintptr_t(p_handle))); }

	static const MidiInApi *api() {
		static MidiInApi a;
		a.get_num_devs = &num_devs;
		a.open = &open;
		a.get_dev_name = &dev_name;
		a.get_error_text = &error_text;
		a.start = &start;
		a.stop = &stop;
		a.close = &close;
		return &a;
	}
};

Ref<InputEventMIDI> last_event;
void record(const Ref<InputEvent> &p_event) {
	last_event = p_event;
}

TEST(MIDIDriverWinMidiTest, OpensWhatItCanAndNumbersTheOpenedInputs) {
	FakeDevices::log.clear();
	FakeDevices::instances.clear();
	MIDIDriverWinMidi driver(FakeDevices::api());
	ErrorCapture errors;
	EXPECT_EQ(driver.open(), OK);
	EXPECT_TRUE(errors.contains("midiInOpen error: busy 4"));
	EXPECT_TRUE(errors.contains("Can't open MIDI device \"Keys 1\", is it being used by another application?"));
	const Vector<String> names = driver.list_connected_inputs();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[0], String("Keys 0"));
	EXPECT_EQ(names[1], String("ERROR")); // capabilities unreadable
	ASSERT_EQ(FakeDevices::instances.size(), 2u);
	EXPECT_EQ(FakeDevices::instances[1], 1u); // the next free index, not the device id

	Input *input = memnew(Input);
	input->set_use_accumulated_input(false);
	input->set_event_dispatch_function(&record);
	// A note-on: status 0x91, key 60, velocity 100, on input 1.
	FakeDevices::callback(nullptr, MIM_DATA, 1, 0x91 | (60 << 8) | (100 << 16), 0);
	ASSERT_TRUE(last_event.is_valid());
	EXPECT_EQ(last_event->get_device(), 1);
	EXPECT_EQ(last_event->get_channel(), 1);
	EXPECT_EQ(last_event->get_pitch(), 60);
	EXPECT_EQ(last_event->get_velocity(), 100);
	last_event.unref();
	FakeDevices::callback(nullptr, 0x3C1, 0, 0x90, 0); // not a short message
	EXPECT_TRUE(last_event.is_null());
	memdelete(input);

	driver.close();
	EXPECT_EQ(driver.list_connected_inputs().size(), 0);
	const std::vector<std::string> expected = { "start 100", "start 102", "stop 100", "close 100", "stop 102", "close 102" };
	EXPECT_EQ(FakeDevices::log, expected);
	driver.close(); // nothing open: nothing happens
	EXPECT_EQ(FakeDevices::log.size(), expected.size());
}

TEST(MIDIDriverWinMidiTest, TheSystemDevicesOpenAndClose) {
	// Whatever sequencer ports this machine has (often none).
	MIDIDriverWinMidi driver;
	EXPECT_EQ(driver.open(), OK);
	driver.close();
	EXPECT_EQ(driver.list_connected_inputs().size(), 0);
}

} // namespace
