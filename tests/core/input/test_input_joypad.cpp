#include "core/input/input.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/variant/variant_glue.h"
#include "tests/core/input/input_test_fixture.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

// What the dispatch function saw, as "b<index><+|->" for buttons and
// "a<index>=<value>" for axes.
std::vector<std::string> joy_log(const std::vector<Ref<InputEvent>> &p_events) {
	std::vector<std::string> out;
	for (const Ref<InputEvent> &e : p_events) {
		Ref<InputEventJoypadButton> b = e;
		Ref<InputEventJoypadMotion> m = e;
		if (b.is_valid()) {
			out.push_back("b" + std::to_string(b->get_button_index()) + (b->is_pressed() ? "+" : "-"));
		} else if (m.is_valid()) {
			char buf[32];
			snprintf(buf, sizeof(buf), "a%d=%g", int(m->get_axis()), double(m->get_axis_value()));
			out.push_back(buf);
		}
	}
	return out;
}

typedef std::vector<std::string> Log;

class JoypadTest : public InputTest {
protected:
	int mapping_count_builtin = 0;

	void SetUp() override {
		InputTest::SetUp();
		mapping_count_builtin = input->get_controller_mapping_count();
	}

	Log take() {
		Log log = joy_log(dispatched);
		dispatched.clear();
		return log;
	}

	// A device on a mapping made of p_bindings only.
	void connect_mapped(int p_device, const char *p_bindings) {
		const String guid = vformat("test%d", p_device);
		input->parse_mapping(guid + ",Test Pad," + p_bindings);
		input->joy_connection_changed(p_device, true, "Driver Name", guid);
	}
};

TEST_F(JoypadTest, RawDeviceSendsRawIndicesOnce) {
	input->joy_connection_changed(0, true, "Pad");
	input->joy_button(0, JoyButton(3), true);
	input->joy_button(0, JoyButton(3), true);
	input->joy_axis(0, JoyAxis(1), 0.25f);
	input->joy_axis(0, JoyAxis(1), 0.25f);
	input->joy_button(0, JoyButton(4), false);
	EXPECT_EQ(take(), (Log{ "b3+", "a1=0.25" }));
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton(3)));
	EXPECT_EQ(input->get_joy_axis(0, JoyAxis(1)), 0.25f);
	EXPECT_EQ(str(input->get_joy_guid(0)), "506164");
	EXPECT_FALSE(input->is_joy_known(0));
	{
		ErrorCapture errors;
		input->joy_button(0, JoyButton(128), true);
		input->joy_axis(0, JoyAxis(10), 1.0f);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	EXPECT_TRUE(take().empty());
}

TEST_F(JoypadTest, MappedButtonsAxesAndHats) {
	connect_mapped(1, "a:b5,lefttrigger:a0,-lefty:b7,dpup:-a1,dpdown:+a1,dpleft:h0.8,dpright:h0.2,x:h0.1");
	EXPECT_TRUE(input->is_joy_known(1));
	EXPECT_EQ(str(input->get_joy_name(1)), "Test Pad");

	input->joy_button(1, JoyButton(5), true);
	input->joy_button(1, JoyButton(9), true); // Not in the mapping.
	input->joy_button(1, JoyButton(7), true);
	EXPECT_EQ(take(), (Log{ "b0+", "a1=-1" }));

	// A full-range source drives a 0..1 trigger.
	input->joy_axis(1, JoyAxis(0), -1.0f);
	input->joy_axis(1, JoyAxis(0), 0.0f);
	input->joy_axis(1, JoyAxis(0), 1.0f);
	EXPECT_EQ(take(), (Log{ "a4=0", "a4=0.5", "a4=1" }));

	// An axis driving both D-pad directions: the other one is let go.
	input->joy_axis(1, JoyAxis(1), -1.0f);
	input->joy_axis(1, JoyAxis(1), 1.0f);
	input->joy_axis(1, JoyAxis(1), 0.0f);
	EXPECT_EQ(take(), (Log{ "b11+", "b12+", "b11-", "b12-" }));

	input->joy_hat(1, Input::HAT_BIT_UP);
	input->joy_hat(1, Input::HAT_BIT_UP | Input::HAT_BIT_RIGHT);
	EXPECT_EQ(take(), (Log{ "b2+", "b14+" }));
}

TEST_F(JoypadTest, HatOfAnUnmappedDeviceIsTheDpad) {
	input->joy_connection_changed(0, true, "Pad", "raw");
	input->joy_hat(0, Input::HAT_BIT_LEFT);
	input->joy_hat(0, Input::HAT_BIT_CENTER);
	EXPECT_EQ(take(), (Log{ "b13+", "b13-" }));
}

TEST_F(JoypadTest, DisconnectDropsStateAndActionSlots) {
	map->add_action("fire");
	map->action_add_event("fire", InputEventJoypadButton::create_reference(JOY_BUTTON_A));
	input->joy_connection_changed(2, true, "Pad", "raw");
	input->joy_button(2, JOY_BUTTON_A, true);
	input->joy_axis(2, JOY_AXIS_LEFT_X, 0.7f);
	ASSERT_TRUE(input->is_action_pressed("fire"));

	input->joy_connection_changed(2, false, "");
	EXPECT_FALSE(input->is_joy_button_pressed(2, JOY_BUTTON_A));
	EXPECT_EQ(input->get_joy_axis(2, JOY_AXIS_LEFT_X), 0.0f);
	EXPECT_FALSE(input->is_action_pressed("fire"));
	ErrorCapture errors;
	EXPECT_EQ(str(input->get_joy_guid(2)), "");
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_TRUE(input->get_connected_joypads().is_empty());
}

TEST_F(JoypadTest, FreeIdsAndDriverHandledMappings) {
	for (int i = 0; i < Input::JOYPAD_ID_LIMIT; i++) {
		EXPECT_EQ(input->find_free_joy_id(), i);
		Dictionary info;
		info["mapping_handled"] = true;
		input->joy_connection_changed(i, true, "Pad", "raw", info);
	}
	EXPECT_EQ(input->find_free_joy_id(), -1);
	EXPECT_TRUE(input->is_joy_known(3));
	EXPECT_FALSE(input->get_joy_info(3).has("mapping_handled"));
	input->joy_connection_changed(5, false, "");
	EXPECT_EQ(input->find_free_joy_id(), 5);
}

std::vector<int> connection_changes;

void record_connection(int p_device, bool p_connected) {
	connection_changes.push_back(p_device * 10 + (p_connected ? 1 : 0));
}

TEST_F(JoypadTest, ConnectionSignalIsQueued) {
	MessageQueue queue;
	connection_changes.clear();
	input->connect("joy_connection_changed", callable_mp_static(&record_connection));
	input->joy_connection_changed(4, true, "Pad");
	input->joy_connection_changed(4, false, "");
	EXPECT_TRUE(connection_changes.empty()) << "never emitted inside the driver's call";
	queue.flush();
	EXPECT_EQ(connection_changes, (std::vector<int>{ 41, 40 }));
}

TEST_F(JoypadTest, XInputDevicesKeepTheDriverName) {
	input->joy_connection_changed(0, true, "Xbox Controller", "__XINPUT_DEVICE__");
	EXPECT_EQ(input->get_joy_mapping_index(0), mapping_count_builtin - 1);
	EXPECT_EQ(str(input->get_joy_name(0)), "Xbox Controller");
	input->joy_button(0, JoyButton(12), true);
	EXPECT_EQ(take(), (Log{ "b0+" }));
}

} // namespace

namespace {

class MappingDatabaseTest : public JoypadTest {
protected:
	const Input::MappingBinding &last_binding(int p_from_end = 0) {
		const Input::ControllerMapping &m = input->get_controller_mapping(input->get_controller_mapping_count() - 1);
		return m.bindings[m.bindings.size() - 1 - p_from_end];
	}
	int last_binding_count() {
		return input->get_controller_mapping(input->get_controller_mapping_count() - 1).bindings.size();
	}
};

TEST_F(MappingDatabaseTest, BuiltinTableComesFirstWithXInputLast) {
	ASSERT_EQ(mapping_count_builtin, 7);
	EXPECT_EQ(str(input->get_controller_mapping(0).name), "3 In 1 Conversion Box");
	EXPECT_EQ(str(input->get_controller_mapping(mapping_count_builtin - 1).guid), "__XINPUT_DEVICE__");
	const Input::ControllerMapping &cyber = input->get_controller_mapping(3);
	bool inverted = false;
	for (int i = 0; i < cyber.bindings.size(); i++) {
		inverted |= cyber.bindings[i].invert && cyber.bindings[i].target_index == JOY_AXIS_RIGHT_Y;
	}
	EXPECT_TRUE(inverted);
}

TEST_F(MappingDatabaseTest, ParsingPieces) {
	input->parse_mapping("onlyguid");
	EXPECT_EQ(input->get_controller_mapping_count(), mapping_count_builtin);
	input->parse_mapping("g,Name");
	EXPECT_EQ(last_binding_count(), 0);

	input->parse_mapping("g, Name , a : b 1 ,dpup:h0.1,-leftx:a0,righty:a3~,dpdown:+a2,misc2:b5,platform:Windows,");
	ASSERT_EQ(last_binding_count(), 5);
	EXPECT_EQ(str(input->get_controller_mapping(input->get_controller_mapping_count() - 1).name), " Name ");
	const Input::MappingBinding &a = last_binding(4);
	EXPECT_EQ(a.source_kind, Input::MAPPING_KIND_BUTTON);
	EXPECT_EQ(a.source_index, 1);
	EXPECT_EQ(a.target_index, JOY_BUTTON_A);
	const Input::MappingBinding &hat = last_binding(3);
	EXPECT_EQ(hat.source_kind, Input::MAPPING_KIND_HAT);
	EXPECT_EQ(hat.source_range, Input::HAT_BIT_UP);
	const Input::MappingBinding &half = last_binding(2);
	EXPECT_EQ(half.target_kind, Input::MAPPING_KIND_AXIS);
	EXPECT_EQ(half.target_range, Input::AXIS_RANGE_NEGATIVE_HALF);
	EXPECT_TRUE(last_binding(1).invert);
	EXPECT_EQ(last_binding(0).source_range, Input::AXIS_RANGE_POSITIVE_HALF);

	struct Case {
		const char *piece;
		const char *error;
	};
	const Case bad[] = {
		{ "dpup:h0.10", "Invalid had input \"h0.10\"" },
		{ "dpup:h01", "Invalid had input \"h01\"" },
		{ "+:b1", "Invalid output entry \"+:b1\"" },
		{ "a:x1", "Unrecognized input string \"x1\"" },
	};
	for (const Case &c : bad) {
		ErrorCapture errors;
		input->parse_mapping(String("g,Bad,") + c.piece);
		EXPECT_TRUE(errors.contains(c.error)) << c.piece;
		EXPECT_EQ(last_binding_count(), 0) << c.piece;
	}
}

TEST_F(MappingDatabaseTest, AddingAndUpdatingExistingDevices) {
	input->parse_mapping("g1,First,a:b1");
	input->joy_connection_changed(0, true, "Driver", "g1");
	const int first = input->get_joy_mapping_index(0);
	input->add_joy_mapping("g1,Second,a:b2");
	EXPECT_EQ(input->get_joy_mapping_index(0), first);
	input->joy_connection_changed(1, true, "Driver", "g1");
	EXPECT_EQ(input->get_joy_mapping_index(1), first) << "the earlier mapping keeps winning";
	input->add_joy_mapping("g1,Third,a:b3", true);
	EXPECT_EQ(input->get_joy_mapping_index(0), input->get_controller_mapping_count() - 1);
	EXPECT_EQ(str(input->get_joy_name(1)), "Third");
}

TEST_F(MappingDatabaseTest, RemovingReindexesDevices) {
	// Ten mappings after the built-in ones; "x" at relative 3 and 7.
	const char *guids[10] = { "m0", "m1", "m2", "x", "m4", "m5", "m6", "x", "m8", "m9" };
	for (const char *g : guids) {
		input->parse_mapping(String(g) + ",Pad,a:b0");
	}
	const int base = mapping_count_builtin;
	const struct {
		int device;
		int relative;
		int want;
	} cases[] = {
		{ 0, 9, base + 7 },
		{ 1, 5, base + 4 },
		{ 2, 3, -1 },
		{ 4, 2, base + 2 },
	};
	for (const auto &c : cases) {
		input->joy_connection_changed(c.device, true, "Pad", guids[c.relative]);
	}
	input->remove_joy_mapping("x");
	for (const auto &c : cases) {
		EXPECT_EQ(input->get_joy_mapping_index(c.device), c.want) << "device " << c.device;
	}
	EXPECT_EQ(input->get_controller_mapping_count(), base + 8);
}

TEST_F(MappingDatabaseTest, RemovingTheDefaultWarnsOnce) {
	input->parse_mapping("fallback,Pad,a:b0");
	input->set_default_joy_mapping("fallback");
	input->joy_connection_changed(0, true, "Pad", "unknown");
	EXPECT_EQ(input->get_joy_mapping_index(0), input->get_controller_mapping_count() - 1);
	EXPECT_FALSE(input->is_joy_known(0));
	ErrorCapture errors;
	input->remove_joy_mapping("fallback");
	EXPECT_TRUE(errors.contains("Removed fallback joypad input mapping \"fallback\". This could lead to joypads not working as intended."));
	EXPECT_EQ(input->get_joy_mapping_index(0), -1);
}

TEST_F(MappingDatabaseTest, EnvironmentAddsMappingsAndIgnoredDevices) {
	TestOS *os = TestOS::get();
	os->set_environment("SDL_GAMECONTROLLERCONFIG", "e1,One,a:b0\n\ne2,Two,a:b1");
	os->set_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES", "045e/028e,word,12/34");
	memdelete(input);
	input = memnew(Input);
	os->unset_environment("SDL_GAMECONTROLLERCONFIG");
	os->unset_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES");
	EXPECT_EQ(input->get_controller_mapping_count(), mapping_count_builtin + 2);
	EXPECT_EQ(str(input->get_controller_mapping(mapping_count_builtin + 1).guid), "e2");
	EXPECT_TRUE(input->should_ignore_device(0x5e04, 0x8e02));
	EXPECT_FALSE(input->should_ignore_device(0x045e, 0x028e));
	EXPECT_TRUE(input->should_ignore_device(0x1200, 0x3400));
}

class VibrationTest : public JoypadTest {};

class TestFeatures : public Input::JoypadFeatures {
public:
	bool light = true;
	Color last;
	bool has_joy_light() const override { return light; }
	void set_joy_light(const Color &p_color) override { last = p_color; }
};

TEST_F(VibrationTest, RequestsAreStampedAndRangeChecked) {
	TestOS *os = TestOS::get();
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());
	input->start_joy_vibration(0, 1.0f, 0.0f);
	const uint64_t first = input->get_joy_vibration_timestamp(0);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(1, 0));
	os->advance_ticks(10);
	input->start_joy_vibration(0, 1.01f, 0.0f);
	input->start_joy_vibration(0, -0.1f, 0.0f);
	input->start_joy_vibration(0, NAN, 0.0f);
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), first);
	input->start_joy_vibration(0, 0.5f, 0.5f, 2.0f);
	EXPECT_GT(input->get_joy_vibration_timestamp(0), first);
	EXPECT_EQ(input->get_joy_vibration_duration(0), 2.0f);
	os->advance_ticks(10);
	const uint64_t before_stop = input->get_joy_vibration_timestamp(0);
	input->stop_joy_vibration(0);
	EXPECT_GT(input->get_joy_vibration_timestamp(0), before_stop);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());
}

TEST_F(VibrationTest, SensorsAndLights) {
	input->set_gyroscope(Vector3(1, 2, 3));
	EXPECT_EQ(input->get_gyroscope(), Vector3(1, 2, 3));
	EXPECT_EQ(input->get_gravity(), Vector3());

	TestFeatures features;
	EXPECT_FALSE(input->has_joy_light(0));
	input->attach_joy_features(0, &features);
	EXPECT_FALSE(input->has_joy_light(0)) << "no record, nothing attached";
	input->joy_connection_changed(0, true, "Pad", "raw");
	input->attach_joy_features(0, &features);
	ASSERT_TRUE(input->has_joy_light(0));
	input->set_joy_light(0, Color(0.5f, 0.5f, 0.5f, 1.0f));
	EXPECT_NEAR(features.last.r, 0.214f, 1e-3);
	EXPECT_EQ(features.last.a, 1.0f);
	input->set_joy_light(0, Color(0.04f, 0.0f, 1.0f, 0.3f));
	EXPECT_NEAR(features.last.r, 0.04f / 12.92f, 1e-7);
	EXPECT_NEAR(features.last.b, 1.0f, 1e-6);
	EXPECT_NEAR(features.last.a, 0.3f, 1e-6);
}

TEST_F(VibrationTest, ConstructionDefinesTheSensorSettings) {
	EXPECT_TRUE(settings->has_setting("input_devices/sensors/enable_gyroscope"));
	EXPECT_FALSE(bool(settings->get_setting("input_devices/sensors/enable_gravity")));
	input->set_disable_input(true);
	input->joy_connection_changed(0, true, "Pad", "raw");
	input->joy_button(0, JOY_BUTTON_A, true);
	input->joy_axis(0, JOY_AXIS_LEFT_X, 0.5f);
	EXPECT_FALSE(input->is_joy_button_pressed(0, JOY_BUTTON_A));
	EXPECT_EQ(input->get_joy_axis(0, JOY_AXIS_LEFT_X), 0.0f);
	input->set_disable_input(false);
	EXPECT_TRUE(input->is_joy_button_pressed(0, JOY_BUTTON_A));
}

} // namespace
