#include "platform/windows/display_server_windows.h"

#include "core/object/callable_method_pointer.h"
#include "drivers/accessibility/accessibility_tree_adapter.h"
#include "tests/support/test_os.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

namespace {

class AccessibilityUpdateBody : public Object {
	VXCLASS(AccessibilityUpdateBody, Object);

public:
	DisplayServer *ds = nullptr;
	RID element;
	void run(int64_t p_window) {
		if (p_window == DisplayServer::MAIN_WINDOW_ID) {
			ds->accessibility_update_set_name(element, "OK");
			ds->accessibility_update_set_name(ds->accessibility_get_window_root(DisplayServer::MAIN_WINDOW_ID), "Main");
		}
	}
};

class DisplayServerWindowsAccessibilityTest : public ::testing::Test {
protected:
	static inline XvfbServer *xvfb = nullptr;
	DisplayServerWindows *ds = nullptr;
	int saved_mode = 0;

	static void SetUpTestSuite() { xvfb = new XvfbServer(); }
	static void TearDownTestSuite() {
		delete xvfb;
		xvfb = nullptr;
	}
	void SetUp() override {
		if (!xvfb->is_running()) {
			GTEST_SKIP() << "No private X server for window tests: " << xvfb->failure();
		}
		saved_mode = DisplayServer::accessibility_mode;
	}
	void TearDown() override {
		if (ds) {
			memdelete(ds);
		}
		DisplayServer::accessibility_mode = saved_mode;
	}
	void open(int p_mode) {
		DisplayServer::accessibility_mode = p_mode;
		Error err = FAILED;
		ds = dynamic_cast<DisplayServerWindows *>(DisplayServerWindows::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(320, 240), DisplayServer::SCREEN_PRIMARY, 0, 0, err));
		ASSERT_NE(ds, nullptr);
		ASSERT_EQ(err, OK);
	}
	AccessibilityAdapter *adapter(DisplayServer::WindowID p_window) {
		return AccessibilityAdapter::find(reinterpret_cast<void *>(ds->window_get_hwnd(p_window)));
	}
};

TEST_F(DisplayServerWindowsAccessibilityTest, EveryWindowCarriesAnAdapterWhileItLives) {
	open(0);
	AccessibilityAdapter *main = adapter(DisplayServer::MAIN_WINDOW_ID);
	ASSERT_NE(main, nullptr);
	const RID main_root = ds->accessibility_get_window_root(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_TRUE(ds->accessibility_has_element(main_root));

	const DisplayServer::WindowID sub = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(10, 10, 100, 80));
	ASSERT_NE(adapter(sub), nullptr);
	const RID sub_root = ds->accessibility_get_window_root(sub);
	const RID sub_child = ds->accessibility_create_sub_element(sub_root, DisplayServer::ROLE_BUTTON);
	void *sub_handle = reinterpret_cast<void *>(ds->window_get_hwnd(sub));
	ds->delete_sub_window(sub);
	EXPECT_EQ(AccessibilityAdapter::find(sub_handle), nullptr);
	EXPECT_FALSE(ds->accessibility_has_element(sub_root));
	EXPECT_FALSE(ds->accessibility_has_element(sub_child));

	// The display server's operations reach the driver.
	AccessibilityUpdateBody body;
	body.ds = ds;
	body.element = ds->accessibility_create_sub_element(main_root, DisplayServer::ROLE_BUTTON);
	main->set_client_active(true);
	ds->_accessibility_update_if_active(callable_mp(&body, &AccessibilityUpdateBody::run));
	const AccessibilityNode *node = main->get_node(body.element.get_id());
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->role, AccessibilityAdapterRole::BUTTON);
	EXPECT_EQ(node->get_text(AccessibilityText::LABEL), "OK ");
}

TEST_F(DisplayServerWindowsAccessibilityTest, TurnedOffMeansNoDriverAndEmptyAnswers) {
	open(2);
	EXPECT_EQ(adapter(DisplayServer::MAIN_WINDOW_ID), nullptr);
	ErrorCapture errors;
	EXPECT_FALSE(ds->accessibility_get_window_root(DisplayServer::MAIN_WINDOW_ID).is_valid());
	EXPECT_FALSE(ds->accessibility_create_element(DisplayServer::MAIN_WINDOW_ID, DisplayServer::ROLE_BUTTON).is_valid());
	EXPECT_EQ(errors.count_reports(), 0u);
}

} // namespace
