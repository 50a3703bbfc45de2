// Stands in for servers/physics_2d and servers/physics_3d engines: the call
// log the fake physics servers keep, so tests see what reached the engine,
// on which thread and in which order.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakePhysicsLog {
public:
	mutable std::mutex log_lock;
	std::vector<std::string> log;
	std::vector<std::thread::id> threads; // the thread of each logged call

	void note(const char *p_what) const {
		std::lock_guard<std::mutex> guard(log_lock);
		const_cast<FakePhysicsLog *>(this)->log.push_back(p_what);
		const_cast<FakePhysicsLog *>(this)->threads.push_back(std::this_thread::get_id());
	}
	std::vector<std::string> take_log() {
		std::lock_guard<std::mutex> guard(log_lock);
		std::vector<std::string> out;
		out.swap(log);
		threads.clear();
		return out;
	}
};
