#include "core/os/main_loop.h"

#include "core/object/class_db.h"

#include "tests/core/object/script_test_fakes.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(MainLoop, NotificationNumbers) {
	const int expected[] = {
		MainLoop::NOTIFICATION_OS_MEMORY_WARNING,
		MainLoop::NOTIFICATION_TRANSLATION_CHANGED,
		MainLoop::NOTIFICATION_WM_ABOUT,
		MainLoop::NOTIFICATION_CRASH,
		MainLoop::NOTIFICATION_OS_IME_UPDATE,
		MainLoop::NOTIFICATION_APPLICATION_RESUMED,
		MainLoop::NOTIFICATION_APPLICATION_PAUSED,
		MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN,
		MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT,
		MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED,
	};
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(expected[i], 2009 + i);
	}
}

TEST(MainLoop, BaseStepsNeverAskToQuit) {
	MainLoop loop;
	loop.initialize();
	loop.iteration_prepare();
	EXPECT_FALSE(loop.physics_process(1.0 / 60.0));
	loop.iteration_end();
	EXPECT_FALSE(loop.process(1.0 / 60.0));
	loop.finalize();
}

// A loop that overrides only the process step keeps the base's answer for the
// physics step, and its own result reaches the caller through the base type.
TEST(MainLoop, SubclassDrivenThroughBase) {
	struct ProcessOnly : MainLoop {
		int frames = 0;
		bool process(double) override { return ++frames == 3; }
	};
	ProcessOnly impl;
	MainLoop *loop = &impl;
	loop->initialize();
	int frames = 0;
	bool quit = false;
	while (!quit && frames < 10) {
		loop->iteration_prepare();
		quit = loop->physics_process(0.016);
		loop->iteration_end();
		quit = loop->process(0.016) || quit;
		frames++;
	}
	loop->finalize();
	EXPECT_EQ(frames, 3);
}

} // namespace

TEST(MainLoop, IsAnObjectOfItsOwnClass) {
	ClassDB::register_class<MainLoop>();
	EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_CRASH"), 2012);
	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
	ASSERT_EQ(signal.arguments.size(), 2);
	EXPECT_EQ(signal.arguments[1].type, Variant::BOOL);
	MainLoop *loop = memnew(MainLoop);
	EXPECT_EQ(loop->get_class(), "MainLoop");
	EXPECT_TRUE(loop->is_class("Object"));
	memdelete(loop);
}

// A game's loop written as a script: the base operations call the script's
// methods and read their results as truth values.
class MainLoopScripted : public testing::Test {
protected:
	MainLoop *loop = nullptr;
	ScriptedInstance *si = nullptr;
	bool instance_destroyed = false;
	Ref<TestScript> script;

	void SetUp() override {
		ClassDB::register_class<MainLoop>();
		loop = memnew(MainLoop);
		script.instantiate();
		si = memnew(ScriptedInstance);
		si->script = script;
		si->owner = loop;
		si->destroyed = &instance_destroyed;
		loop->set_script_instance(si);
	}
	void TearDown() override { memdelete(loop); }

	static ScriptedInstance::Handler answer(const Variant &p_value) {
		return [p_value](const Variant **, int, Callable::CallError &) { return p_value; };
	}
};

TEST_F(MainLoopScripted, ProcessResultIsReadAsTruthValue) {
	struct {
		Variant result;
		bool quit;
	} cases[] = {
		{ Variant(true), true },
		{ Variant(false), false },
		{ Variant("done"), true },
		{ Variant(""), false },
		{ Variant(int64_t(0)), false },
		{ Variant(int64_t(3)), true },
		{ Variant(), false },
	};
	for (const auto &c : cases) {
		si->methods["_process"] = answer(c.result);
		EXPECT_EQ(loop->process(0.5), c.quit) << c.result.stringify().utf8().get_data();
	}
	ASSERT_FALSE(si->received.empty());
	ASSERT_EQ(si->received.back().method, "_process");
	ASSERT_EQ(si->received.back().argcount, 1);
	EXPECT_EQ(si->received.back().args[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(si->received.back().args[0]), 0.5);
}

TEST_F(MainLoopScripted, OnlyProcessImplementedLeavesPhysicsStepAtFalse) {
	si->methods["_process"] = answer(Variant("quit"));
	ErrorCapture errors;
	EXPECT_FALSE(loop->physics_process(0.016));
	EXPECT_TRUE(loop->process(0.016));
	EXPECT_EQ(errors.count_reports(), 0);

	// The loop ends after the frame whose process step answers true.
	int frames = 0;
	int calls = 0;
	si->methods["_process"] = [&](const Variant **, int, Callable::CallError &) { return Variant(++calls == 2); };
	bool quit = false;
	while (!quit && frames < 10) {
		loop->iteration_prepare();
		quit = loop->physics_process(0.016);
		loop->iteration_end();
		quit = loop->process(0.016) || quit;
		frames++;
	}
	EXPECT_EQ(frames, 2);
}

TEST_F(MainLoopScripted, InitializeAndFinalizeCallTheScriptThenDropIt) {
	int initialized = 0;
	int finalized = 0;
	si->methods["_initialize"] = [&](const Variant **, int p_argcount, Callable::CallError &) {
		EXPECT_EQ(p_argcount, 0);
		initialized++;
		return Variant();
	};
	si->methods["_finalize"] = [&](const Variant **, int, Callable::CallError &) {
		finalized++;
		return Variant();
	};
	loop->initialize();
	EXPECT_EQ(initialized, 1);
	EXPECT_EQ(finalized, 0);
	EXPECT_EQ(loop->get_script().get_type(), Variant::OBJECT);

	loop->finalize();
	EXPECT_EQ(finalized, 1);
	EXPECT_TRUE(instance_destroyed);
	EXPECT_EQ(loop->get_script_instance(), nullptr);
	EXPECT_EQ(loop->get_script().get_type(), Variant::NIL);
	// Without a script the operations fall back to the base answers.
	EXPECT_FALSE(loop->process(0.016));
	loop->finalize();
}

TEST_F(MainLoopScripted, FinalizeDropsAScriptThatLacksTheMethod) {
	loop->initialize();
	loop->finalize();
	EXPECT_TRUE(instance_destroyed);
	EXPECT_EQ(loop->get_script_instance(), nullptr);
}

TEST(MainLoop, OverridableMethodsAreDescribed) {
	ClassDB::register_class<MainLoop>();
	List<MethodInfo> methods;
	ClassDB::get_virtual_methods("MainLoop", &methods, true);
	std::map<std::string, MethodInfo> by_name;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		by_name[String(e->get().name).utf8().get_data()] = e->get();
	}
	ASSERT_EQ(by_name.size(), 4u);
	EXPECT_EQ(by_name["_process"].return_info.type, Variant::BOOL);
	ASSERT_EQ(by_name["_physics_process"].arguments.size(), 1);
	EXPECT_EQ(by_name["_physics_process"].arguments[0].name, "delta");
	EXPECT_EQ(by_name["_physics_process"].arguments[0].type, Variant::FLOAT);
	EXPECT_EQ(by_name["_initialize"].arguments.size(), 0);
	EXPECT_EQ(by_name["_finalize"].return_info.type, Variant::NIL);
}
