#include "tests/servers/audio/audio_test_fixture.h"

#include "core/object/class_db.h"
#include "servers/audio/effects/audio_effect_amplify.h"
#include "tests/support/test_os.h"

namespace {
struct LayoutProperties : testing::Test {
	static void SetUpTestSuite() {
		ClassDB::register_class<AudioBusLayout>();
		ClassDB::register_class<AudioEffect>();
		ClassDB::register_class<AudioEffectAmplify>();
	}
};

std::vector<std::string> property_names(const Ref<AudioBusLayout> &p_layout) {
	List<PropertyInfo> list;
	p_layout->get_property_list(&list);
	std::vector<std::string> names;
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		const PropertyInfo &pi = E->get();
		if (String(pi.name).begins_with("bus/")) {
			names.push_back(String(pi.name).utf8().get_data());
			EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
	}
	return names;
}
} // namespace

TEST_F(LayoutProperties, NewLayoutHoldsMaster) {
	Ref<AudioBusLayout> layout;
	layout.instantiate();
	EXPECT_EQ(property_names(layout), (std::vector<std::string> { "bus/0/name", "bus/0/solo", "bus/0/mute", "bus/0/bypass_fx", "bus/0/volume_db", "bus/0/send" }));
	EXPECT_EQ(String(layout->get("bus/0/name")), "Master");
	bool valid = true;
	layout->get("bus/5/name", &valid);
	EXPECT_FALSE(valid);
	layout->get("bus/0/effect/0/effect", &valid);
	EXPECT_FALSE(valid);
}

// Keys grow the lists one entry at a time, as savers write them; a key further
// out is refused instead of allocating up to its number.
TEST_F(LayoutProperties, KeysGrowListsByOneAtMost) {
	Ref<AudioBusLayout> layout;
	layout.instantiate();
	bool valid = false;
	layout->set("bus/1/volume_db", -3.0, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(layout->get_bus_count(), 2);
	layout->set("bus/3/volume_db", -3.0, &valid);
	EXPECT_FALSE(valid);
	layout->set("bus/2000000000/name", "Huge", &valid);
	EXPECT_FALSE(valid);
	layout->set("bus/-1/name", "Neg", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(layout->get_bus_count(), 2);
	layout->set("bus/1/effect/0/enabled", true, &valid);
	EXPECT_TRUE(valid);
	layout->set("bus/1/effect/5/enabled", true, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(property_names(layout).size(), 6u * 2 + 2);
	// An unhandled field still adds its entry.
	layout->set("bus/2/colour", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(layout->get_bus_count(), 3);
}

TEST_F(AudioServerTest, LayoutRoundTripsThroughServer) {
	ClassDB::register_class<AudioBusLayout>();
	server->set_bus_count(3);
	server->set_bus_name(1, "Music");
	server->set_bus_send(2, "Music");
	server->set_bus_volume_db(1, -4.0f);
	server->set_bus_mute(2, true);
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	server->add_bus_effect(2, amp);
	server->set_bus_effect_enabled(2, 0, false);

	const Ref<AudioBusLayout> layout = server->generate_bus_layout();
	server->set_bus_count(1);
	server->set_bus_layout(layout);
	ASSERT_EQ(server->get_bus_count(), 3);
	EXPECT_EQ(server->get_bus_name(1), String("Music"));
	EXPECT_EQ(server->get_bus_send(2), StringName("Music"));
	EXPECT_EQ(server->get_bus_volume_db(1), -4.0f);
	EXPECT_TRUE(server->is_bus_mute(2));
	EXPECT_EQ(server->get_bus_effect(2, 0), Ref<AudioEffect>(amp));
	EXPECT_FALSE(server->is_bus_effect_enabled(2, 0));
	EXPECT_TRUE(server->get_bus_effect_instance(2, 0).is_valid());

	// Entry 0 is always Master without a send; null slots are dropped; the
	// names are used as stored.
	Ref<AudioBusLayout> odd;
	odd.instantiate();
	odd->set("bus/0/name", "Main");
	odd->set("bus/0/send", "Elsewhere");
	odd->set("bus/0/effect/0/effect", Variant(amp.ptr()));
	odd->set("bus/0/effect/1/enabled", true);
	odd->set("bus/0/effect/2/effect", Variant(amp.ptr()));
	odd->set("bus/1/name", "Twin");
	odd->set("bus/2/name", "Twin");
	server->set_bus_layout(odd);
	EXPECT_EQ(server->get_bus_name(0), String("Master"));
	EXPECT_EQ(server->get_bus_send(0), StringName());
	EXPECT_EQ(server->get_bus_effect_count(0), 2);
	EXPECT_EQ(server->get_bus_name(2), String("Twin"));

	ErrorCapture errors;
	server->set_bus_layout(Ref<AudioBusLayout>());
	EXPECT_EQ(server->get_bus_count(), 3);
	// A missing default layout file leaves the buses alone.
	ps->set_setting("audio/buses/default_bus_layout", "res://nothing_here.tres");
	server->apply_default_bus_layout();
	EXPECT_EQ(server->get_bus_count(), 3);
}
