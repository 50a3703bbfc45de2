#include "scene/main/timer.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "tests/scene/main/scene_test_nodes.h"

namespace {

// Counts timeouts; may restart a timer from inside its timeout.
class TimeoutCounter : public Object {
public:
	int count = 0;
	Timer *restart = nullptr;
	void on_timeout() {
		count++;
		if (restart) {
			restart->start();
		}
	}
};

class TimerTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_class<Timer>();
	}
	void SetUp() override {
		engine = memnew(Engine);
		SceneTreeTest::SetUp();
	}
	void TearDown() override {
		SceneTreeTest::TearDown();
		memdelete(engine);
	}
	Timer *add_timer(double p_wait, bool p_one_shot = false) {
		Timer *timer = memnew(Timer);
		timer->set_wait_time(p_wait);
		timer->set_one_shot(p_one_shot);
		timer->connect("timeout", callable_mp(&counter, &TimeoutCounter::on_timeout));
		root->add_child(timer);
		return timer;
	}
	Engine *engine = nullptr;
	TimeoutCounter counter;
	int &timeouts = counter.count;
	Timer *&restart_on_timeout = counter.restart;
};

TEST_F(TimerTest, NewTimerIsStoppedAndStartTakesOnlyPositiveTimes) {
	Timer *timer = memnew(Timer);
	EXPECT_EQ(timer->get_time_left(), 0.0);
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_EQ(timer->get_wait_time(), 1.0);
	EXPECT_EQ(timer->get_timer_process_callback(), Timer::TIMER_PROCESS_IDLE);
	{
		ErrorCapture errors;
		timer->start();
		EXPECT_TRUE(errors.contains("not inside the scene tree"));
	}
	EXPECT_TRUE(timer->is_stopped());
	root->add_child(timer);
	for (double t : { 0.0, -5.0 }) {
		timer->start(t);
		EXPECT_EQ(timer->get_wait_time(), 1.0);
		EXPECT_EQ(timer->get_time_left(), 1.0);
	}
	timer->start(2.5);
	EXPECT_EQ(timer->get_wait_time(), 2.5);
	EXPECT_TRUE(timer->is_processing_internal());
}

TEST_F(TimerTest, BadWaitTimesAreRefused) {
	Timer *timer = add_timer(2.0);
	for (double bad : { 0.0, -1.0, std::nan("") }) {
		ErrorCapture errors;
		timer->set_wait_time(bad);
		EXPECT_TRUE(errors.contains("Time should be greater than zero.")) << bad;
		EXPECT_EQ(timer->get_wait_time(), 2.0);
	}
	EXPECT_EQ(timer->get_configuration_warnings().size(), 0);
	timer->set_wait_time(0.01);
	EXPECT_EQ(timer->get_configuration_warnings().size(), 1);
	timer->set_wait_time(0.05);
	EXPECT_EQ(timer->get_configuration_warnings().size(), 0);
}

TEST_F(TimerTest, RepeatingTimerCarriesTheOvershootAndFiresOncePerFrame) {
	Timer *timer = add_timer(0.1);
	timer->start();
	// Exactly zero left is not yet a timeout.
	tree->process(0.1);
	EXPECT_EQ(timeouts, 0);
	tree->process(0.05);
	EXPECT_EQ(timeouts, 1);
	EXPECT_NEAR(timer->get_time_left(), 0.05, 1e-9);

	// Frames longer than the period: one timeout per frame, and the timer
	// reads stopped between frames while it still runs.
	timeouts = 0;
	timer->start();
	for (int i = 0; i < 3; i++) {
		tree->process(0.3);
	}
	EXPECT_EQ(timeouts, 3);
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_TRUE(timer->is_processing_internal());
}

TEST_F(TimerTest, OneShotStopsBeforeItsTimeoutAndMayBeRestartedThere) {
	Timer *timer = add_timer(0.5, true);
	timer->start();
	tree->process(0.6);
	EXPECT_EQ(timeouts, 1);
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_FALSE(timer->is_processing_internal());
	tree->process(1.0);
	EXPECT_EQ(timeouts, 1);

	restart_on_timeout = timer;
	timer->start();
	tree->process(0.6);
	EXPECT_EQ(timeouts, 2);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.5);
	restart_on_timeout = nullptr;
}

TEST_F(TimerTest, PauseKeepsTheCountAndStopWins) {
	Timer *timer = add_timer(1.0);
	timer->start();
	tree->process(0.25);
	timer->set_paused(true);
	tree->process(5.0);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.75);
	EXPECT_FALSE(timer->is_stopped());
	timer->stop();
	timer->set_paused(false);
	EXPECT_FALSE(timer->is_processing_internal());
	EXPECT_TRUE(timer->is_stopped());

	// Paused while stopped: starts paused with the full time.
	timer->set_paused(true);
	timer->start();
	EXPECT_FALSE(timer->is_processing_internal());
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 1.0);
}

TEST_F(TimerTest, SwitchingTheKindMovesACountingTimer) {
	Timer *timer = add_timer(1.0);
	timer->start();
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	EXPECT_FALSE(timer->is_processing_internal());
	EXPECT_TRUE(timer->is_physics_processing_internal());
	tree->process(0.5);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 1.0);
	tree->physics_process(0.25);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.75);

	// A stopped timer switches nothing on.
	timer->stop();
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_IDLE);
	EXPECT_FALSE(timer->is_processing_internal());
	EXPECT_FALSE(timer->is_physics_processing_internal());
}

TEST_F(TimerTest, IgnoringTimeScaleCountsTheUnscaledFrameStep) {
	Timer *idle = add_timer(1.0);
	Timer *physics = add_timer(1.0);
	physics->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	idle->set_ignore_time_scale(true);
	physics->set_ignore_time_scale(true);
	idle->start();
	physics->start();
	// A frame at time scale 0.5: the tree gets the scaled step, the engine
	// keeps the unscaled one.
	engine->set_process_step(0.2);
	tree->physics_process(0.05);
	tree->process(0.1);
	EXPECT_DOUBLE_EQ(idle->get_time_left(), 0.8);
	EXPECT_DOUBLE_EQ(physics->get_time_left(), 0.8);
}

TEST_F(TimerTest, AutostartFiresOnceAndLeavingTheTreeKeepsTheCount) {
	Timer *timer = memnew(Timer);
	timer->set_autostart(true);
	root->add_child(timer);
	EXPECT_FALSE(timer->is_stopped());
	EXPECT_FALSE(timer->has_autostart());
	tree->process(0.4);
	root->remove_child(timer);
	root->add_child(timer);
	tree->process(0.4);
	EXPECT_NEAR(timer->get_time_left(), 0.2, 1e-9);
	timer->stop();
	timer->request_ready();
	root->remove_child(timer);
	root->add_child(timer);
	EXPECT_TRUE(timer->is_stopped());
}

} // namespace
