#include "tests/servers/audio/audio_test_fixture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/audio/effects/audio_effect_amplify.h"
#include "tests/support/test_os.h"

#include <string>

namespace {
class BusListener : public Object {
	VXCLASS(BusListener, Object);

public:
	std::vector<std::string> log;
	void layout_changed() { log.push_back("layout"); }
	void renamed(int64_t p_bus, const StringName &p_old, const StringName &p_new) {
		log.push_back("renamed:" + std::to_string(p_bus) + ":" + String(p_old).utf8().get_data() + ":" + String(p_new).utf8().get_data());
	}
};

std::vector<std::string> bus_names(AudioServer *p_server) {
	std::vector<std::string> names;
	for (int i = 0; i < p_server->get_bus_count(); i++) {
		names.push_back(p_server->get_bus_name(i).utf8().get_data());
	}
	return names;
}
} // namespace

class AudioBusTest : public AudioServerTest {
protected:
	BusListener *listener = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_class<AudioServer>();
		ClassDB::register_class<BusListener>();
	}

	void SetUp() override {
		AudioServerTest::SetUp();
		listener = memnew(BusListener);
		server->connect("bus_layout_changed", callable_mp(listener, &BusListener::layout_changed));
		server->connect("bus_renamed", callable_mp(listener, &BusListener::renamed));
	}
	void TearDown() override {
		memdelete(listener);
		AudioServerTest::TearDown();
	}
};

TEST_F(AudioBusTest, AddBusPlacesAfterMasterAndNamesUniquely) {
	server->add_bus(0); // only Master: appends
	server->add_bus(10); // past the end: appends
	server->add_bus(0); // inserts at 1
	EXPECT_EQ(bus_names(server), (std::vector<std::string> { "Master", "New Bus 3", "New Bus", "New Bus 2" }));
	EXPECT_EQ(server->get_bus_send(1), StringName());
	EXPECT_EQ(listener->log.size(), 3u);
	server->set_bus_name(1, "New Bus");
	EXPECT_EQ(server->get_bus_name(1), String("New Bus 4"));
	EXPECT_EQ(listener->log.back(), "renamed:1:New Bus 3:New Bus 4");
	listener->log.clear();
	server->set_bus_name(1, "New Bus 4");
	server->set_bus_name(0, "Main");
	EXPECT_TRUE(listener->log.empty());
}

// A bad position is refused before the bus is named or entered anywhere, so
// no stale name entry is left behind.
TEST_F(AudioBusTest, AddBusRefusesNegativePositionCleanly) {
	server->add_bus(-1);
	ErrorCapture errors;
	server->add_bus(-5);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_EQ(server->get_bus_count(), 2);
	// "New Bus 2" was never taken: the next bus gets it and plays normally.
	server->add_bus(-1);
	EXPECT_EQ(server->get_bus_name(2), String("New Bus 2"));
	play([](int64_t) { return AudioFrame(0.25f, 0.25f); }, "New Bus 2");
	const std::vector<int32_t> out = mix(600);
	EXPECT_EQ(out[580 * 2], to_output(0.25f));
}

TEST_F(AudioBusTest, MoveAndRemoveBus) {
	server->set_bus_count(4); // Master, New Bus, New Bus 2, New Bus 3
	server->move_bus(1, 3);
	EXPECT_EQ(bus_names(server), (std::vector<std::string> { "Master", "New Bus 2", "New Bus", "New Bus 3" }));
	server->move_bus(3, 1);
	EXPECT_EQ(bus_names(server), (std::vector<std::string> { "Master", "New Bus 3", "New Bus 2", "New Bus" }));
	listener->log.clear();
	server->move_bus(2, 2);
	EXPECT_TRUE(listener->log.empty());
	ErrorCapture errors;
	server->move_bus(0, 1);
	server->remove_bus(0);
	EXPECT_TRUE(errors.contains("p_bus < 1 || p_bus >= buses.size()"));
	EXPECT_TRUE(errors.contains("p_index == 0"));
	server->remove_bus(2);
	EXPECT_EQ(bus_names(server), (std::vector<std::string> { "Master", "New Bus 3", "New Bus" }));
	EXPECT_EQ(server->get_bus_index("New Bus 2"), -1);
	// A send to the removed bus now goes to Master.
	play([](int64_t) { return AudioFrame(0.25f, 0.25f); }, "New Bus");
	EXPECT_EQ(mix(600)[580 * 2], to_output(0.25f));
}

TEST_F(AudioBusTest, EffectChainEditsRebuildEveryInstance) {
	Ref<AudioEffectAmplify> a, b;
	a.instantiate();
	b.instantiate();
	b->set_volume_db(-6.0206f);
	server->add_bus_effect(0, a);
	const Ref<AudioEffectInstance> first = server->get_bus_effect_instance(0, 0);
	server->add_bus_effect(0, b, -5); // appends
	EXPECT_EQ(server->get_bus_effect(0, 1), Ref<AudioEffect>(b));
	EXPECT_NE(server->get_bus_effect_instance(0, 0), first);
	EXPECT_TRUE(server->is_bus_effect_enabled(0, 1));
	server->swap_bus_effects(0, 0, 1);
	EXPECT_EQ(server->get_bus_effect(0, 0), Ref<AudioEffect>(b));

	ErrorCapture errors;
	EXPECT_TRUE(server->get_bus_effect_instance(0, 0, 1).is_null());
	EXPECT_TRUE(errors.contains("p_channel"));
	server->remove_bus_effect(0, 7);
	EXPECT_EQ(server->get_bus_effect_count(0), 2);

	// Disabled slots are skipped by the mixer.
	server->set_bus_effect_enabled(0, 0, false);
	play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	EXPECT_EQ(mix(600)[580 * 2], to_output(0.5f));
	server->set_bus_bypass_effects(0, true);
	server->set_bus_effect_enabled(0, 0, true);
	EXPECT_EQ(mix(600)[580 * 2], to_output(0.5f));
	server->set_bus_bypass_effects(0, false);
	mix(512); // the amplify instance holds its gain from creation: no ramp
	EXPECT_EQ(mix(600)[580 * 2], to_output(0.25f));
}

TEST_F(AudioBusTest, BusVolumeLinearAndMute) {
	server->set_bus_volume_linear(0, 0.5f);
	EXPECT_NEAR(server->get_bus_volume_db(0), -6.0206f, 1e-4f);
	play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	EXPECT_NEAR(mix(600)[580 * 2], to_output(0.25f), 4096);
	server->set_bus_mute(0, true);
	EXPECT_EQ(mix(600)[580 * 2], 0);
	server->set_bus_mute(0, false);
	// A negative gain is NaN dB, heard as silence rather than garbage.
	server->set_bus_volume_linear(0, -1.0f);
	EXPECT_EQ(mix(600)[580 * 2], 0);
	EXPECT_EQ(server->get_bus_channels(0), 1);
}

TEST_F(AudioBusTest, ScriptsReachTheServerWithDefaults) {
	server->call("add_bus");
	EXPECT_EQ(server->get_bus_count(), 2);
	EXPECT_EQ(int64_t(server->get("bus_count")), 2);
	EXPECT_EQ(String(server->get("input_device")), "Default");
	EXPECT_EQ(ClassDB::class_get_default_property_value("AudioServer", "input_device"), Variant("Default"));
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	server->call("add_bus_effect", 1, Variant(amp.ptr()));
	const Variant ins = server->call("get_bus_effect_instance", 1, 0);
	EXPECT_EQ(Object::cast_to<AudioEffectInstance>(ins.operator Object *()), server->get_bus_effect_instance(1, 0).ptr());
	ErrorCapture errors;
	EXPECT_EQ(float(server->call("get_bus_volume_linear", 9)), 1.0f);
	EXPECT_TRUE(errors.contains("p_bus"));
	EXPECT_EQ(int64_t(ClassDB::get_integer_constant("AudioServer", "SPEAKER_SURROUND_71")), 3);
	EXPECT_EQ(String(server->call("get_driver_name")), "Dummy");
}

// An effect with no native, script or extension implementation gives no
// instance, reports once, and its slot is skipped by the mixer.
TEST_F(AudioBusTest, BareEffectReportsOnceAndIsSkipped) {
	ClassDB::register_class<AudioEffect>();
	ClassDB::register_class<AudioEffectInstance>();
	Ref<AudioEffect> bare;
	bare.instantiate();
	ErrorCapture errors;
	server->add_bus_effect(0, bare);
	EXPECT_TRUE(errors.contains("Required virtual method AudioEffect::_instantiate must be overridden before calling."));
	EXPECT_TRUE(server->get_bus_effect_instance(0, 0).is_null());
	const size_t reports = errors.count_reports();
	EXPECT_TRUE(bare->instantiate().is_null());
	EXPECT_EQ(errors.count_reports(), reports);
	play([](int64_t) { return AudioFrame(0.5f, 0.5f); });
	EXPECT_EQ(mix(600)[580 * 2], to_output(0.5f));

	Ref<AudioEffectInstance> plain;
	plain.instantiate();
	EXPECT_FALSE(plain->process_silence());
}
