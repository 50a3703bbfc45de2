#include "core/config/engine.h"

#include "core/object/ref_counted.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

TEST(Engine, ConstructionMakesTheSingletonAndDestructionClearsIt) {
	{
		Engine engine;
		EXPECT_EQ(Engine::get_singleton(), &engine);
		EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
		EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
		EXPECT_DOUBLE_EQ(engine.get_time_scale(), 1.0);
		EXPECT_EQ(engine.get_gpu_index(), -1);
		EXPECT_TRUE(engine.is_print_header_enabled());
	}
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST(Engine, EffectiveValuesFollowTheSpeedMultiplier) {
	struct Case {
		double multiplier;
		int32_t ticks;
		int32_t steps;
	};
	// 0.6 ticks are raised to 1 before truncation; the step cap never drops.
	const Case cases[] = { { 0.5, 30, 8 }, { 2.5, 150, 20 }, { 0.01, 1, 8 }, { 1.0, 60, 8 } };
	for (const Case &c : cases) {
		Engine engine;
		engine.set_speed_multiplier(c.multiplier);
		EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), c.ticks) << c.multiplier;
		EXPECT_EQ(engine.get_effective_max_physics_steps_per_frame(), c.steps) << c.multiplier;
		// The requested values are untouched.
		EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
		EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
	}

	Engine engine;
	engine.set_time_scale(0.5);
	engine.set_speed_multiplier(2.0);
	EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), 1.0);
	EXPECT_DOUBLE_EQ(engine.get_time_scale(), 0.5);
}

TEST(Engine, FreezingReadsZeroAndKeepsTheStoredScale) {
	Engine engine;
	engine.set_time_scale(0.5);
	engine.set_speed_multiplier(3.0);
	engine.set_time_frozen(true);
	EXPECT_DOUBLE_EQ(engine.get_time_scale(), 0.0);
	EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), 0.0);
	EXPECT_DOUBLE_EQ(engine.get_time_scale_ignoring_freeze(), 1.5);
	engine.set_time_frozen(false);
	EXPECT_DOUBLE_EQ(engine.get_time_scale(), 0.5);
	EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), 1.5);
}

TEST(Engine, RateSettersRefuseNonPositiveValues) {
	Engine engine;
	engine.set_physics_ticks_per_second(120);
	{
		ErrorCapture errors;
		engine.set_physics_ticks_per_second(0);
		engine.set_physics_ticks_per_second(-3);
		EXPECT_TRUE(errors.contains("Engine iterations per second must be greater than 0."));
	}
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 120);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 120);
	{
		ErrorCapture errors;
		engine.set_max_physics_steps_per_frame(0);
		EXPECT_TRUE(errors.contains("Maximum number of physics steps per frame must be greater than 0."));
	}
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
}

TEST(Engine, ClampingSetters) {
	Engine engine;
	engine.set_max_fps(-5);
	EXPECT_EQ(engine.get_max_fps(), 0);
	engine.set_max_fps(144);
	EXPECT_EQ(engine.get_max_fps(), 144);
	engine.set_audio_output_latency(0);
	EXPECT_EQ(engine.get_audio_output_latency(), 1);
	engine.set_audio_output_latency(-3);
	EXPECT_EQ(engine.get_audio_output_latency(), 1);
	engine.set_audio_output_latency(15);
	EXPECT_EQ(engine.get_audio_output_latency(), 15);
	engine.set_physics_jitter_fix(-0.1);
	EXPECT_DOUBLE_EQ(engine.get_physics_jitter_fix(), 0.0);
}

TEST(Engine, ServerSyncStreakWarnsAfterSixFramesAndResets) {
	Engine engine;
	for (int i = 0; i < 6; i++) {
		EXPECT_FALSE(engine.notify_frame_server_synced()) << i;
		engine.increment_frames_drawn();
	}
	EXPECT_TRUE(engine.notify_frame_server_synced());
	engine.increment_frames_drawn();
	// A frame without synchronisation ends the streak.
	engine.increment_frames_drawn();
	EXPECT_FALSE(engine.notify_frame_server_synced());
	EXPECT_EQ(engine.get_frames_drawn(), 8u);
}

TEST(Engine, CountersCarryIntoTheUpperBits) {
	Engine engine;
	engine.process_frames = 0xFFFFFFFFull;
	engine.process_frames++;
	EXPECT_EQ(engine.get_process_frames(), 0x100000000ull);
}

TEST(Engine, SingletonRegistry) {
	Engine engine;
	Object a;
	Object b;
	engine.add_singleton(Engine::Singleton("A", &a));
	engine.add_singleton(Engine::Singleton("B", &b, "BClass"));
	{
		ErrorCapture errors;
		engine.add_singleton(Engine::Singleton("A", &b));
		EXPECT_TRUE(errors.contains("Can't register singleton 'A' because it already exists."));
	}
	EXPECT_EQ(engine.get_singleton_object("A"), &a);
	EXPECT_TRUE(engine.has_singleton("B"));

	// Removing and adding again moves the name last.
	engine.remove_singleton("A");
	EXPECT_FALSE(engine.has_singleton("A"));
	Engine::Singleton user("A", &a);
	user.user_created = true;
	engine.add_singleton(user);

	List<Engine::Singleton> listed;
	listed.push_back(Engine::Singleton("kept"));
	engine.get_singletons(&listed);
	ASSERT_EQ(listed.size(), 3);
	const List<Engine::Singleton>::Element *e = listed.front();
	EXPECT_EQ(e->get().name, StringName("kept"));
	e = e->next();
	EXPECT_EQ(e->get().name, StringName("B"));
	EXPECT_EQ(e->get().class_name, StringName("BClass"));
	e = e->next();
	EXPECT_EQ(e->get().name, StringName("A"));
	EXPECT_TRUE(engine.is_singleton_user_created("A"));
	EXPECT_FALSE(engine.is_singleton_user_created("B"));
	EXPECT_FALSE(engine.is_singleton_editor_only("A"));
}

TEST(Engine, SingletonRegistryRefusesUnknownNames) {
	Engine engine;
	ErrorCapture errors;
	EXPECT_FALSE(engine.has_singleton("Missing"));
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_EQ(engine.get_singleton_object("Missing"), nullptr);
	EXPECT_TRUE(errors.contains("Failed to retrieve non-existent singleton 'Missing'."));
	EXPECT_FALSE(engine.is_singleton_user_created("Missing"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Missing"));
	engine.remove_singleton("Missing");
	EXPECT_TRUE(errors.contains("Condition \"!singleton_ptrs.has(p_name)\" is true."));
}

TEST(Engine, SingletonRecordWarnsForAnUnheldRefCounted) {
	RefCounted *rc = memnew(RefCounted);
	{
		ErrorCapture errors;
		Engine::Singleton record("Loose", rc);
		EXPECT_TRUE(errors.contains("You must use Ref<> to ensure the lifetime of a RefCounted object intended to be used as a singleton."));
		EXPECT_EQ(record.ptr, rc);
	}
	Ref<RefCounted> held(rc);
	ErrorCapture errors;
	Engine::Singleton record("Held", rc);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(Engine, VersionInfo) {
	Engine engine;
	const Dictionary info = engine.get_version_info();
	EXPECT_EQ(int64_t(info["major"]), 4);
	EXPECT_EQ(int64_t(info["minor"]), 6);
	EXPECT_EQ(int64_t(info["patch"]), 1);
	EXPECT_EQ(int64_t(info["hex"]), 0x40601);
	EXPECT_EQ(String(info["string"]), String("4.6.1-stable (official)"));
	EXPECT_EQ(String(info["hash"]), String("unknown"));
	const Array keys = info.keys();
	const char *expected[] = { "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" };
	ASSERT_EQ(keys.size(), 9);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(String(keys[i]), String(expected[i]));
	}
}

TEST(Engine, IdentityTablesHaveTheirKeys) {
	Engine engine;
	const Dictionary authors = engine.get_author_info();
	EXPECT_EQ(authors.size(), 4);
	EXPECT_EQ(String(authors.keys()[0]), String("lead_developers"));
	const Dictionary donors = engine.get_donor_info();
	EXPECT_EQ(donors.size(), 8);
	EXPECT_EQ(String(donors.keys()[7]), String("gold_members"));
	const Array copyright = engine.get_copyright_info();
	ASSERT_GE(copyright.size(), 1);
	const Dictionary first = copyright[0];
	EXPECT_TRUE(first.has("name"));
	EXPECT_TRUE(first.has("parts"));
	EXPECT_EQ(engine.get_architecture_name(), String("x86_64"));
	EXPECT_FALSE(engine.get_license_text().is_empty());
}

TEST(Engine, PrintHeaderFollowsItsSwitch) {
	Engine engine;
	TestOS::get()->clear();
	engine.print_header("banner");
	engine.set_print_header(false);
	engine.print_header("hidden");
	const std::vector<std::string> out = TestOS::get()->take_out();
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0], "banner");
}

} // namespace
