// Timer: a node that counts a wait time down per frame or per physics tick
// and emits "timeout" when it runs out; a one-shot timer then stops, a
// repeating one re-arms by adding one period, so an overshoot carries into
// the next period and the count does not drift. Counting uses only the
// node's internal processing, which is on exactly while the timer runs and is
// not paused. Main thread (the node's thread rule applies).
#pragma once

#include "core/variant/type_info.h"
#include "scene/main/node.h"

class Timer : public Node {
	VXCLASS(Timer, Node);

public:
	enum TimerProcessCallback {
		TIMER_PROCESS_PHYSICS,
		TIMER_PROCESS_IDLE,
	};

private:
	double wait_time = 1.0;
	bool one_shot = false;
	bool autostart = false;
	bool running = false;
	bool paused = false;
	bool ignore_time_scale = false;
	// -1 while stopped; negative after an overshoot until the next tick.
	double time_left = -1.0;
	TimerProcessCallback process_callback = TIMER_PROCESS_IDLE;

	void _set_running(bool p_process);
	void _count(double p_step);

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	// Zero, negative and NaN times are refused; the old time stays.
	void set_wait_time(double p_time);
	double get_wait_time() const { return wait_time; }
	void set_one_shot(bool p_one_shot) { one_shot = p_one_shot; }
	bool is_one_shot() const { return one_shot; }
	void set_autostart(bool p_start) { autostart = p_start; }
	bool has_autostart() const { return autostart; }

	// Needs the tree. A positive time becomes the wait time first.
	void start(double p_time = -1);
	void stop();
	void set_paused(bool p_paused);
	bool is_paused() const { return paused; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }

	bool is_stopped() const { return get_time_left() <= 0; }
	double get_time_left() const { return time_left > 0 ? time_left : 0; }

	void set_timer_process_callback(TimerProcessCallback p_callback);
	TimerProcessCallback get_timer_process_callback() const { return process_callback; }

	PackedStringArray get_configuration_warnings() const override;
};

VARIANT_ENUM_CAST(Timer::TimerProcessCallback)
