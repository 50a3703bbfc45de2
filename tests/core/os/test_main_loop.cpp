#include "core/os/main_loop.h"

#include "core/object/class_db.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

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
