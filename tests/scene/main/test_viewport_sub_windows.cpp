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
