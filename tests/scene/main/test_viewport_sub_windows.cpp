#include "scene/main/viewport.h"

#include "core/object/callable_method_pointer.h"
#include "scene/main/window.h"
#include "tests/scene/main/viewport_test_fixture.h"

namespace {

// Records the focus events a window receives.
class FocusLog : public Object {
public:
	std::vector<std::string> *log = nullptr;
	std::string name;
	void on_focus_entered() { log->push_back(name + ":in"); }
	void on_focus_exited() { log->push_back(name + ":out"); }
};

class SubWindowTest : public ViewportTest {
protected:
	void SetUp() override {
		ViewportTest::SetUp();
		host = add_sub_viewport("host", root);
		host->set_embedding_subwindows(true);
	}
	Window *embed(const char *p_name, bool p_always_on_top = false) {
		Window *w = memnew(Window);
		w->set_name(p_name);
		w->set_flag(Window::FLAG_ALWAYS_ON_TOP, p_always_on_top);
		host->add_child(w);
		return w;
	}
	std::vector<Window *> stack() const {
		std::vector<Window *> out;
		const Vector<Window *> windows = host->get_embedded_windows();
		for (int i = 0; i < windows.size(); i++) {
			out.push_back(windows[i]);
		}
		return out;
	}

	SubViewport *host = nullptr;
};

TEST_F(SubWindowTest, RegisteredWindowsStackTakeFocusAndShareOneCanvas) {
	Window *a = embed("a");
	ASSERT_EQ(host->find_embedded_window(a), 0);
	EXPECT_TRUE(host->get_sub_window_canvas().is_valid());
	EXPECT_EQ(host->get_focused_sub_window(), a);
	const std::string canvas = ViewportServerRecorder::id(host->get_sub_window_canvas());
	EXPECT_EQ(rs.entries("viewport_set_canvas_stacking " + canvas), std::vector<std::string>{ "viewport_set_canvas_stacking " + canvas + " 1024 0" });

	Window *b = embed("b");
	EXPECT_EQ(stack(), (std::vector<Window *>{ a, b }));
	EXPECT_EQ(host->get_focused_sub_window(), b);
	host->_sub_window_grab_focus(a);
	EXPECT_EQ(stack(), (std::vector<Window *>{ b, a }));
	EXPECT_EQ(host->get_embedded_subwindows().size(), 2);

	const RID canvas_rid = host->get_sub_window_canvas();
	host->remove_child(a);
	host->remove_child(b);
	EXPECT_FALSE(host->get_sub_window_canvas().is_valid());
	EXPECT_NE(std::find(rs.freed.begin(), rs.freed.end(), canvas_rid), rs.freed.end());
	EXPECT_EQ(host->get_focused_sub_window(), nullptr);
	memdelete(a);
	memdelete(b);
}

TEST_F(SubWindowTest, AlwaysOnTopWindowsStayAboveTheOthers) {
	Window *top = embed("top", true);
	Window *plain = embed("plain");
	EXPECT_EQ(stack(), (std::vector<Window *>{ plain, top }));
	host->_sub_window_grab_focus(plain);
	EXPECT_EQ(stack(), (std::vector<Window *>{ plain, top }));
	EXPECT_EQ(host->get_focused_sub_window(), plain);
}

TEST_F(SubWindowTest, FocusMovesWithFocusEvents) {
	std::vector<std::string> log;
	Window *a = embed("a");
	Window *b = embed("b");
	FocusLog la;
	la.log = &log;
	la.name = "a";
	FocusLog lb;
	lb.log = &log;
	lb.name = "b";
	a->connect("focus_entered", callable_mp(&la, &FocusLog::on_focus_entered));
	a->connect("focus_exited", callable_mp(&la, &FocusLog::on_focus_exited));
	b->connect("focus_entered", callable_mp(&lb, &FocusLog::on_focus_entered));
	b->connect("focus_exited", callable_mp(&lb, &FocusLog::on_focus_exited));
	host->_sub_window_grab_focus(a);
	EXPECT_EQ(log, (std::vector<std::string>{ "b:out", "a:in" }));
	log.clear();
	host->_sub_window_grab_focus(a);
	EXPECT_TRUE(log.empty());
	host->_sub_window_grab_focus(nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{ "a:out" }));
	EXPECT_EQ(host->get_focused_sub_window(), nullptr);
}

TEST_F(SubWindowTest, PopupSafeRectsAreKeptPerWindow) {
	Window *a = embed("a");
	host->subwindow_set_popup_safe_rect(a, Rect2i(1, 2, 3, 4));
	EXPECT_EQ(host->subwindow_fetch_popup_safe_rect(a), Rect2i(1, 2, 3, 4));
	ErrorCapture errors;
	EXPECT_EQ(host->subwindow_fetch_popup_safe_rect(nullptr), Rect2i());
	EXPECT_EQ(errors.count_reports(), 1u);
}

} // namespace

namespace {

Ref<InputEventMouseButton> left_press(const Vector2 &p_position, bool p_pressed = true) {
	Ref<InputEventMouseButton> press;
	press.instantiate();
	press->set_button_index(MOUSE_BUTTON_LEFT);
	press->set_pressed(p_pressed);
	press->set_position(p_position);
	return press;
}

Ref<InputEventMouseMotion> motion_to(const Vector2 &p_position) {
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_position(p_position);
	return motion;
}

TEST_F(SubWindowTest, PressesMoveTheFocusAndOutsidePressesReleaseIt) {
	Window *a = embed("a");
	a->set_position(Vector2i(10, 10));
	a->set_size(Vector2i(100, 100));
	Window *b = embed("b");
	b->set_position(Vector2i(300, 10));
	b->set_size(Vector2i(100, 100));
	EXPECT_EQ(host->get_focused_sub_window(), b);

	host->push_input(left_press(Vector2(50, 50)));
	EXPECT_EQ(host->get_focused_sub_window(), a);
	EXPECT_TRUE(host->is_input_handled());
	EXPECT_EQ(stack().back(), a);

	host->push_input(left_press(Vector2(250, 300)));
	EXPECT_EQ(host->get_focused_sub_window(), nullptr);
	EXPECT_FALSE(host->is_input_handled());
}

TEST_F(SubWindowTest, ResizingHonoursTheMinimumAndTreatsAZeroMaximumAsNoLimit) {
	Window *a = embed("a");
	a->set_position(Vector2i(0, 0));
	a->set_size(Vector2i(100, 100));
	a->set_max_size(Vector2i(300, 0));
	const Vector2i start = a->get_size();
	host->_window_start_resize(8, a, Vector2(100, 100)); // bottom-right corner
	host->push_input(motion_to(Vector2(600, 700)));
	// x stops at the maximum; the zero y maximum does not cap y.
	EXPECT_EQ(a->get_size(), Vector2i(300, start.y + 600));
	// Dragging past the opposite edge stops at the smallest size.
	host->push_input(motion_to(Vector2(-500, -500)));
	EXPECT_GE(a->get_size().x, 1);
	EXPECT_GE(a->get_size().y, 1);
	EXPECT_EQ(a->get_position(), Vector2i(0, 0));
	host->push_input(left_press(Vector2(0, 0), false));
	// The drag is over: motions go to the focused window again.
	host->push_input(motion_to(Vector2(900, 900)));
	EXPECT_GE(a->get_size().x, 1);
	EXPECT_LE(a->get_size().x, 300);
}

} // namespace

namespace {

TEST_F(SubWindowTest, AWindowStartedDragFollowsTheMouse) {
	Window *a = embed("a");
	a->set_position(Vector2i(10, 20));
	a->set_size(Vector2i(100, 100));
	host->push_input(motion_to(Vector2(50, 50)));
	EXPECT_EQ(host->get_mouse_position(), Vector2(50, 50));
	host->_window_start_drag(a);
	host->push_input(motion_to(Vector2(80, 60)));
	EXPECT_EQ(a->get_position(), Vector2i(40, 30));
	host->push_input(left_press(Vector2(80, 60), false));
	host->push_input(motion_to(Vector2(200, 200)));
	EXPECT_EQ(a->get_position(), Vector2i(40, 30));
}

} // namespace

namespace {

class IconTexture : public Texture2D {
	VXCLASS(IconTexture, Texture2D);

public:
	int get_width() const override { return 10; }
	int get_height() const override { return 10; }
};

class SubWindowDecorationTest : public SubWindowTest {
protected:
	static void SetUpTestSuite() {
		SubWindowTest::SetUpTestSuite();
		ClassDB::register_class<IconTexture>();
	}
	Window *decorated(const char *p_name) {
		Window *w = embed(p_name);
		w->add_theme_constant_override("title_height", 20);
		w->add_theme_constant_override("resize_margin", 4);
		w->add_theme_constant_override("close_h_offset", 18);
		w->add_theme_constant_override("close_v_offset", 18);
		Ref<IconTexture> icon;
		icon.instantiate();
		w->add_theme_icon_override("close", icon);
		w->set_position(Vector2i(100, 100));
		w->set_size(Vector2i(200, 100));
		return w;
	}
};

TEST_F(SubWindowDecorationTest, TitleBarDragsMoveAndTheCloseButtonAsksToClose) {
	Window *w = decorated("w");
	host->push_input(left_press(Vector2(150, 90)));
	host->push_input(motion_to(Vector2(170, 95)));
	EXPECT_EQ(w->get_position(), Vector2i(120, 105));
	host->push_input(left_press(Vector2(170, 95), false));

	int close_requests = 0;
	struct Counter : public Object {
		int *count = nullptr;
		void on_close() { (*count)++; }
	} counter;
	counter.count = &close_requests;
	w->connect("close_requested", callable_mp(&counter, &Counter::on_close));
	// The close icon sits at (x + w - 18, y - 18), 10 x 10.
	const Vector2 close = Vector2(w->get_position()) + Vector2(200 - 18 + 5, -18 + 5);
	host->push_input(left_press(close));
	host->push_input(left_press(close, false));
	EXPECT_EQ(close_requests, 1);
	// Released outside the button: no request.
	host->push_input(left_press(close));
	host->push_input(motion_to(close + Vector2(-50, 0)));
	host->push_input(left_press(close + Vector2(-50, 0), false));
	EXPECT_EQ(close_requests, 1);
}

TEST_F(SubWindowDecorationTest, ResizeMarginsGiveTheirZones) {
	Window *w = decorated("w");
	EXPECT_EQ(host->_sub_window_resize_zone_at(w, Vector2(98, 150)), 4); // left
	EXPECT_EQ(host->_sub_window_resize_zone_at(w, Vector2(302, 202)), 8); // bottom right
	EXPECT_EQ(host->_sub_window_resize_zone_at(w, Vector2(150, 78)), 2); // above the title bar
	EXPECT_EQ(host->_sub_window_resize_zone_at(w, Vector2(150, 150)), 0); // inside
	EXPECT_EQ(host->_sub_window_resize_zone_at(w, Vector2(90, 150)), 0); // beyond the margin
	w->set_flag(Window::FLAG_RESIZE_DISABLED, true);
	EXPECT_EQ(host->_sub_window_resize_zone_at(w, Vector2(98, 150)), 0);
}

} // namespace

namespace {

TEST_F(SubWindowDecorationTest, TheMouseOverAWindowIsTrackedInItsCoordinates) {
	Window *w = decorated("w");
	host->push_input(motion_to(Vector2(150, 130)));
	EXPECT_EQ(host->get_hovered_sub_window(), w);
	EXPECT_EQ(w->get_mouse_position(), Vector2(50, 30));
	// On the title bar the window is no longer under the mouse.
	host->push_input(motion_to(Vector2(150, 90)));
	EXPECT_EQ(host->get_hovered_sub_window(), nullptr);
	host->push_input(motion_to(Vector2(150, 130)));
	host->push_input(motion_to(Vector2(450, 450)));
	EXPECT_EQ(host->get_hovered_sub_window(), nullptr);
}

} // namespace

namespace {

TEST_F(SubWindowTest, ShrinkingTheEmbedderKeepsItsWindowsInside) {
	Window *a = embed("a");
	a->set_position(Vector2i(400, 400));
	a->set_size(Vector2i(100, 100));
	host->set_size(Vector2i(300, 300));
	const Rect2i r(a->get_position(), a->get_size());
	EXPECT_TRUE(Rect2i(0, 0, 300, 300).encloses(r)) << r.position.x << "," << r.position.y << " " << r.size.x << "x" << r.size.y;
}

} // namespace
