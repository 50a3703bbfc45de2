// The accessibility driver's test fixture: a driver with two windows (ids 0
// and 1) attached to fake native handles, their adapters with a client
// attached, a message queue for deferred action calls, and pass() to run one
// update pass with a test body.
#pragma once

#include "drivers/accessibility/accessibility_driver_uia.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <functional>

// Runs the test's body as the GUI's update callback.
class AccessibilityPassBody : public Object {
	VXCLASS(AccessibilityPassBody, Object);

public:
	std::function<void(int64_t)> body;
	std::vector<int64_t> windows_seen;
	void run(int64_t p_window_id) {
		windows_seen.push_back(p_window_id);
		if (body) {
			body(p_window_id);
		}
	}
};

// Records what an action callable received.
class AccessibilityActionSink : public Object {
	VXCLASS(AccessibilityActionSink, Object);

public:
	std::vector<Variant> received;
	void receive(const Variant &p_data) { received.push_back(p_data); }
	Callable callable() { return callable_mp(this, &AccessibilityActionSink::receive); }
};

class AccessibilityDriverTest : public ::testing::Test {
protected:
	MessageQueue queue;
	AccessibilityDriverUIA *driver = nullptr;
	int native_windows[2] = {};
	AccessibilityPassBody pass_body;

	void SetUp() override {
		driver = memnew(AccessibilityDriverUIA);
		ASSERT_EQ(driver->init(), OK);
		for (int i = 0; i < 2; i++) {
			ASSERT_TRUE(driver->window_create(i, &native_windows[i]));
			adapter(i)->set_client_active(true);
		}
	}
	void TearDown() override {
		for (int i = 0; i < 2; i++) {
			if (driver->accessibility_get_window_root(i).is_valid()) {
				driver->window_destroy(i);
			}
		}
		memdelete(driver);
		queue.clear();
	}

	AccessibilityAdapter *adapter(int p_window) { return AccessibilityAdapter::find(&native_windows[p_window]); }
	RID root(int p_window = 0) { return driver->accessibility_get_window_root(p_window); }
	// The node a client of the window sees for the element; null when none.
	const AccessibilityNode *seen(const RID &p_id, int p_window = 0) { return adapter(p_window)->get_node(p_id.get_id()); }

	// One update pass; p_body runs once per window with an attached client.
	void pass(std::function<void(int64_t)> p_body = nullptr) {
		pass_body.body = std::move(p_body);
		driver->accessibility_update_if_active(callable_mp(&pass_body, &AccessibilityPassBody::run));
		pass_body.body = nullptr;
	}
	// One pass whose body runs for window 0 only.
	void pass0(std::function<void()> p_body) {
		pass([&](int64_t p_window) {
			if (p_window == 0) {
				p_body();
			}
		});
	}
	// A sub-element of window 0's root, sent to the client (with the root,
	// so the client's tree lists it).
	RID make_child(DisplayServer::AccessibilityRole p_role = DisplayServer::ROLE_BUTTON) {
		const RID id = driver->accessibility_create_sub_element(root(), p_role, -1);
		pass0([&] { driver->accessibility_update_set_name(root(), "Window"); });
		return id;
	}
};
