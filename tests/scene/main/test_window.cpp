#include "scene/main/window.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "tests/support/signal_counter.h"
#include "core/object/message_queue.h"
#include "core/variant/variant_glue.h"
#include "core/config/project_settings.h"
#include "core/string/translation_server.h"
#include "scene/resources/style_box.h"
#include "scene/resources/world_2d.h"
#include "servers/text/text_server_dummy.h"
#include "tests/support/test_os.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/canvas_server_recorder.h"
#include "tests/support/display_server_fake.h"

#include <thread>

namespace {

// A theme database with its default theme, for the theme tests.
struct TestThemeDB : ThemeDB {
	TestThemeDB() {
		ClassDB::register_class<Theme>();
		initialize_theme_without_project();
	}
};

class WindowTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<SubViewport>();
		ClassDB::register_class<Window>();
	}
	void SetUp() override {
		rs.maximum_viewport_size = Vector2i(16384, 16384);
		engine = memnew(Engine);
		SceneTreeTest::SetUp();
		// The tree's root window talked to the display server already.
		ds.take_log();
	}
	void TearDown() override {
		queue.flush();
		SceneTreeTest::TearDown();
		memdelete(engine);
	}

	Window *window(Node *p_parent, bool p_visible = true) {
		Window *w = memnew(Window);
		w->set_visible(p_visible);
		if (p_parent) {
			p_parent->add_child(w);
		}
		return w;
	}

	Engine *engine = nullptr;
	MessageQueue queue;
	CanvasServerRecorder rs;
	DisplayServerFake ds;
};

TEST_F(WindowTest, ANewWindowHasItsDefaultsAndTheRendererLimit) {
	Window *w = window(nullptr);
	EXPECT_EQ(w->get_size(), Vector2i(100, 100));
	EXPECT_TRUE(w->is_visible());
	EXPECT_EQ(w->get_mode(), Window::MODE_WINDOWED);
	EXPECT_EQ(w->get_flag_mask(), 0u);
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(w->get_max_size(), Vector2i(16384, 16384));
	EXPECT_EQ(w->get_effective_max_size(), Vector2i(16384, 16384));
	memdelete(w);
}

TEST_F(WindowTest, LimitsAreClampedToTheRendererAndAnUnusableMaximumFallsBack) {
	EXPECT_EQ(Window::_clamp_to_render_limit(Vector2i(-5, 20000)), Vector2i(0, 16384));
	rs.maximum_viewport_size = Vector2i();
	EXPECT_EQ(Window::_clamp_to_render_limit(Vector2i(-5, 20000)), Vector2i(0, 20000));
	rs.maximum_viewport_size = Vector2i(16384, 16384);

	Window *w = window(nullptr);
	w->set_min_size(Vector2i(50, 0));
	w->set_max_size(Vector2i(100, 0));
	EXPECT_EQ(w->get_effective_max_size(), Vector2i(100, 0));
	w->set_min_size(Vector2i(50, 60));
	w->set_max_size(Vector2i(100, 50));
	EXPECT_EQ(w->get_effective_max_size(), Vector2i(16384, 16384));

	w->set_max_size(Vector2i());
	w->set_min_size(Vector2i(200, 100));
	w->reset_size();
	EXPECT_EQ(w->get_size(), Vector2i(200, 100));
	memdelete(w);
}

TEST_F(WindowTest, AWindowUnderAPlainNodeIsNativeWhileShown) {
	Window *w = window(nullptr);
	w->set_title("Tools");
	root->add_child(w);
	const DisplayServer::WindowID id = w->get_window_id();
	ASSERT_NE(id, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(Window::find_by_window_id(id), w);
	EXPECT_EQ(ds.windows[id].title, String("Tools"));
	const std::vector<std::string> log = ds.take_log();
	ASSERT_GE(log.size(), 2u);
	EXPECT_EQ(log.front(), "create " + std::to_string(id));
	EXPECT_EQ(log.back(), "show " + std::to_string(id));

	SignalCounter visibility;
	w->connect("visibility_changed", callable_mp(&visibility, &SignalCounter::hit));
	w->hide();
	w->hide();
	EXPECT_EQ(visibility.count, 1);
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(ds.windows.count(id), 0u);
	w->show();
	EXPECT_NE(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	const DisplayServer::WindowID second = w->get_window_id();
	root->remove_child(w);
	EXPECT_EQ(ds.windows.count(second), 0u);
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	memdelete(w);
}

TEST_F(WindowTest, OutsideTheTreeVisibilityIsOnlyStored) {
	Window *w = window(nullptr);
	SignalCounter visibility;
	w->connect("visibility_changed", callable_mp(&visibility, &SignalCounter::hit));
	w->hide();
	w->show();
	EXPECT_EQ(visibility.count, 0);
	EXPECT_TRUE(ds.take_log().empty());
	memdelete(w);
}

TEST_F(WindowTest, CentredNativeWindowsRoundTowardZero) {
	Window *w = window(nullptr);
	w->set_initial_position(Window::WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN);
	w->set_current_screen(1);
	w->set_size(Vector2i(301, 201));
	root->add_child(w);
	EXPECT_EQ(ds.windows[w->get_window_id()].rect, Rect2i(1920 + 809, 439, 301, 201));
}

TEST_F(WindowTest, NativeSizeLimitsReachTheDisplayServerInOrder) {
	Window *w = window(root);
	const std::string id = std::to_string(w->get_window_id());
	ds.take_log();
	w->set_max_size(Vector2i(300, 300));
	w->set_min_size(Vector2i(120, 110));
	EXPECT_EQ(w->get_size(), Vector2i(120, 110));
	const std::vector<std::string> expected = {
		"max " + id + " 300x300", "min " + id + " 0x0", "size " + id + " 100x100",
		"max " + id + " 300x300", "min " + id + " 120x110", "size " + id + " 120x110"
	};
	EXPECT_EQ(ds.take_log(), expected);
}

TEST_F(WindowTest, AWindowUnderAnEmbeddingViewportIsEmbeddedAndCentred) {
	SubViewport *vp = memnew(SubViewport);
	vp->set_size(Vector2i(1000, 700));
	vp->set_embedding_subwindows(true);
	root->add_child(vp);
	Window *w = window(nullptr);
	w->set_initial_position(Window::WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN);
	w->set_size(Vector2i(200, 100));
	vp->add_child(w);
	EXPECT_TRUE(w->is_embedded());
	EXPECT_EQ(w->get_embedder(), vp);
	EXPECT_EQ(w->get_position(), Vector2i(400, 300));
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	EXPECT_TRUE(vp->get_embedded_windows().has(w));
	EXPECT_TRUE(ds.take_log().empty());
	// An embedded window is shown by its parent viewport's window.
	EXPECT_EQ(w->get_window_id(), vp->get_window_id());
	Transform2D expected;
	expected.translate_local(Vector2(400, 300));
	EXPECT_EQ(w->get_screen_transform_internal(false), vp->get_screen_transform_internal(false) * expected * w->get_final_transform());
	w->hide();
	EXPECT_FALSE(vp->get_embedded_windows().has(w));

	// Forced native windows skip the embedder where sub-windows exist.
	Window *native = window(nullptr);
	native->set_force_native(true);
	vp->add_child(native);
	EXPECT_FALSE(native->is_embedded());
	EXPECT_NE(native->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
}

TEST_F(WindowTest, WindowEventsBecomeSignalsAndFocus) {
	Window *w = window(root);
	SignalCounter close, focus_in;
	w->connect("close_requested", callable_mp(&close, &SignalCounter::hit));
	w->connect("focus_entered", callable_mp(&focus_in, &SignalCounter::hit));
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
	EXPECT_EQ(Window::get_focused_window(), w);
	EXPECT_EQ(focus_in.count, 1);
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_EQ(close.count, 1);
	EXPECT_TRUE(w->is_visible());
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_FORCE_CLOSE);
	EXPECT_FALSE(w->is_visible());
	EXPECT_EQ(Window::get_focused_window(), nullptr);

	// The mouse leaves once per entry.
	SignalCounter exited;
	w->connect("mouse_exited", callable_mp(&exited, &SignalCounter::hit));
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	EXPECT_EQ(exited.count, 1);

	w->show();
	w->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
	root->remove_child(w);
	memdelete(w);
	EXPECT_EQ(Window::get_focused_window(), nullptr);
}

TEST_F(WindowTest, TransientChildrenFollowTheirParentsNativeWindow) {
	Window *parent = window(root);
	Window *child = window(nullptr);
	child->set_transient(true);
	parent->add_child(child);
	ASSERT_EQ(child->get_transient_parent(), parent);
	EXPECT_TRUE(parent->get_transient_children().has(child));
	EXPECT_EQ(ds.windows[child->get_window_id()].transient_parent, parent->get_window_id());

	// The parent's native window goes away and comes back: the child is
	// detached with it and linked to the new one.
	parent->hide();
	EXPECT_EQ(ds.windows[child->get_window_id()].transient_parent, DisplayServer::INVALID_WINDOW_ID);
	parent->show();
	EXPECT_EQ(ds.windows[child->get_window_id()].transient_parent, parent->get_window_id());

	child->set_exclusive(true);
	EXPECT_EQ(parent->get_exclusive_child(), child);
	SignalCounter close;
	parent->connect("close_requested", callable_mp(&close, &SignalCounter::hit));
	parent->_handle_window_event(DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_EQ(close.count, 0);
	child->hide();
	EXPECT_EQ(parent->get_exclusive_child(), nullptr);
	parent->remove_child(child);
	EXPECT_EQ(child->get_transient_parent(), nullptr);
	EXPECT_FALSE(parent->get_transient_children().has(child));
	memdelete(child);
}

// --- Popups -------------------------------------------------------------------

class PopupCounter : public Window {
	VXCLASS(PopupCounter, Window);

public:
	int opened = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POPUP_OPENED) {
			opened++;
		}
	}
};

TEST_F(WindowTest, PopupsShowTheWindowTransientAndCentred) {
	ClassDB::register_class<PopupCounter>();
	SubViewport *vp = memnew(SubViewport);
	vp->set_size(Vector2i(1000, 800));
	vp->set_embedding_subwindows(true);
	root->add_child(vp);
	PopupCounter *w = memnew(PopupCounter);
	w->set_visible(false);
	w->set_size(Vector2i(300, 200));
	vp->add_child(w);
	SignalCounter about;
	w->connect("about_to_popup", callable_mp(&about, &SignalCounter::hit));
	w->popup_centered();
	EXPECT_EQ(w->get_position(), Vector2i(350, 300));
	EXPECT_TRUE(w->is_visible());
	EXPECT_TRUE(w->is_transient());
	EXPECT_EQ(about.count, 1);
	EXPECT_EQ(w->opened, 1);

	ErrorCapture errors;
	w->popup_centered_ratio(1.5f);
	EXPECT_TRUE(errors.contains("Ratio must be between 0.0 and 1.0!"));
	EXPECT_EQ(about.count, 1);
	w->popup_centered_clamped(Vector2i(2000, 2000), 0.5f);
	EXPECT_EQ(w->get_size(), Vector2i(500, 400));
	EXPECT_EQ(w->get_position(), Vector2i(250, 200));
}

TEST_F(WindowTest, AnOffScreenPopupIsCentredOnItsOwnScreen) {
	Window *w = window(root, false);
	w->set_size(Vector2i(200, 100));
	w->set_position(Vector2i(1920 + 10, 10));
	w->popup();
	ASSERT_NE(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	// The display server moves the window off every screen; popping up again
	// brings it back to the middle of the second screen, not of the first.
	ds.windows[w->get_window_id()].rect.position = Vector2i(5000, 5000);
	w->hide();
	w->set_position(Vector2i(5000, 5000));
	ErrorCapture errors;
	w->popup(Rect2i(5000, 5000, 200, 100));
	EXPECT_TRUE(errors.contains("spawned at invalid position"));
	EXPECT_EQ(w->get_position(), Vector2i(1920 + 860, 490));
}

TEST_F(WindowTest, TheParentRectIsTheScreenUnderOrNearestTheWindow) {
	Window *w = window(root);
	struct Case {
		int x;
		Rect2i screen;
	};
	const Case cases[] = {
		{ 10, Rect2i(0, 0, 1920, 1080) },
		{ 1919, Rect2i(0, 0, 1920, 1080) },
		{ 1920, Rect2i(1920, 0, 1920, 1080) },
		{ 5000, Rect2i(1920, 0, 1920, 1080) },
		{ -100, Rect2i(0, 0, 1920, 1080) },
		// Far out: the distance does not fit in 32 bits.
		{ INT32_MIN, Rect2i(0, 0, 1920, 1080) },
		{ INT32_MAX, Rect2i(1920, 0, 1920, 1080) },
	};
	for (const Case &c : cases) {
		w->set_position(Vector2i(c.x, 0));
		EXPECT_EQ(w->get_parent_rect(), c.screen) << c.x;
	}
}

TEST_F(WindowTest, FittingKeepsTheSizeAndMovesInsideTheParent) {
	Window *w = window(nullptr);
	EXPECT_EQ(w->fit_rect_in_parent(Rect2i(900, 700, 200, 200), Rect2i(0, 0, 1000, 800)), Rect2i(800, 600, 200, 200));
	EXPECT_EQ(w->fit_rect_in_parent(Rect2i(-5, -5, 2000, 10), Rect2i(0, 0, 1000, 800)), Rect2i(0, 0, 2000, 10));
	// The title bar stays reachable, unless the window has none.
	w->add_theme_constant_override("title_height", 20);
	EXPECT_EQ(w->fit_rect_in_parent(Rect2i(5, 5, 10, 10), Rect2i(0, 0, 1000, 800)), Rect2i(5, 20, 10, 10));
	w->set_flag(Window::FLAG_BORDERLESS, true);
	EXPECT_EQ(w->fit_rect_in_parent(Rect2i(5, 5, 10, 10), Rect2i(0, 0, 1000, 800)), Rect2i(5, 5, 10, 10));
	memdelete(w);
}

// --- Theme ----------------------------------------------------------------------

TEST_F(WindowTest, ThemeLookupsTakeOverridesThenTheNearestThemeThenTheDefault) {
	TestThemeDB db;
	db.get_default_theme()->set_constant("title_height", "Window", 20);
	db.get_default_theme()->set_color("title_color", "Window", Color(1, 1, 1, 1));

	Window *outer = window(root);
	Window *inner = window(outer);
	EXPECT_EQ(inner->get_theme_constant("title_height"), 20);
	EXPECT_TRUE(inner->has_theme_constant("title_height"));
	EXPECT_FALSE(inner->has_theme_constant("missing"));
	EXPECT_EQ(inner->get_theme_color("missing"), Color(0, 0, 0, 1));

	Ref<Theme> theme;
	theme.instantiate();
	theme->set_constant("title_height", "Window", 30);
	outer->set_theme(theme);
	EXPECT_EQ(inner->get_theme_constant("title_height"), 30);
	EXPECT_EQ(inner->get_theme_color("title_color"), Color(1, 1, 1, 1));

	// A variation is looked up before the class; overrides win for the
	// window's own types only.
	theme->set_constant("title_height", "Tooltip", 5);
	theme->set_type_variation("Tooltip", "Window");
	inner->set_theme_type_variation("Tooltip");
	EXPECT_EQ(inner->get_theme_constant("title_height"), 5);
	inner->add_theme_constant_override("title_height", 9);
	EXPECT_EQ(inner->get_theme_constant("title_height"), 9);
	EXPECT_EQ(inner->get_theme_constant("title_height", "Window"), 9);
	EXPECT_EQ(inner->get_theme_constant("title_height", "Label"), 0);

	// Overrides are stored as properties.
	EXPECT_EQ(int(inner->get("theme_override_constants/title_height")), 9);
	inner->set("theme_override_constants/title_height", Variant());
	EXPECT_FALSE(inner->has_theme_constant_override("title_height"));
	inner->set("theme_override_colors/title_color", Color(0, 1, 0, 1));
	EXPECT_EQ(inner->get_theme_color("title_color"), Color(0, 1, 0, 1));
	root->remove_child(outer);
	memdelete(outer);
}

TEST_F(WindowTest, ThemeChangesReachTheWindowAndItsChildWindows) {
	ClassDB::register_class<Theme>();
	Window *outer = window(root);
	Window *inner = window(outer);
	SignalCounter outer_changed, inner_changed;
	outer->connect("theme_changed", callable_mp(&outer_changed, &SignalCounter::hit));
	inner->connect("theme_changed", callable_mp(&inner_changed, &SignalCounter::hit));
	Ref<Theme> theme;
	theme.instantiate();
	outer->set_theme(theme);
	EXPECT_EQ(outer_changed.count, 1);
	EXPECT_EQ(inner_changed.count, 1);
	outer->begin_bulk_theme_override();
	outer->add_theme_constant_override("a", 1);
	outer->add_theme_constant_override("b", 2);
	EXPECT_EQ(outer_changed.count, 1);
	outer->end_bulk_theme_override();
	EXPECT_EQ(outer_changed.count, 2);
	// Style box overrides forward their changes.
	Ref<StyleBoxEmpty> box;
	box.instantiate();
	outer->add_theme_style_override("panel", box);
	box->set_content_margin_all(2);
	EXPECT_EQ(outer_changed.count, 4);
	outer->remove_theme_style_override("panel");
	box->set_content_margin_all(3);
	EXPECT_EQ(outer_changed.count, 5);
}

TEST_F(WindowTest, ThemeOwnersSpreadThroughNestedWindowsAndStopAtOtherNodes) {
	ClassDB::register_class<Theme>();
	Window *outer = window(root);
	Window *middle = window(outer);
	Window *inner = window(middle);
	Node *plain = memnew(Node);
	outer->add_child(plain);
	Window *below_plain = window(plain);
	EXPECT_FALSE(inner->has_theme_owner_node());

	Ref<Theme> outer_theme, middle_theme;
	outer_theme.instantiate();
	middle_theme.instantiate();
	outer->set_theme(outer_theme);
	EXPECT_EQ(outer->get_theme_owner_node(), outer);
	EXPECT_EQ(middle->get_theme_owner_node(), outer);
	EXPECT_EQ(inner->get_theme_owner_node(), outer);
	EXPECT_FALSE(below_plain->has_theme_owner_node());

	// A window with its own theme owns its subtree, and keeps it when the
	// theme above changes; it is still notified.
	middle->set_theme(middle_theme);
	SignalCounter middle_changed;
	middle->connect("theme_changed", callable_mp(&middle_changed, &SignalCounter::hit));
	outer->set_theme(Ref<Theme>());
	outer->set_theme(outer_theme);
	EXPECT_EQ(middle_changed.count, 2);
	EXPECT_EQ(middle->get_theme_owner_node(), middle);
	EXPECT_EQ(inner->get_theme_owner_node(), middle);

	// Lookups walk the owner chain: a nearer owner's item for a general type
	// beats a farther owner's item for the exact class.
	outer_theme->set_constant("c", "Window", 1);
	middle_theme->set_constant("c", "Viewport", 2);
	outer_theme->set_constant("only_outer", "Window", 3);
	EXPECT_EQ(inner->get_theme_constant("c"), 2);
	EXPECT_EQ(inner->get_theme_constant("only_outer"), 3);
	EXPECT_TRUE(inner->has_theme_constant("only_outer"));
	EXPECT_EQ(inner->get_theme_color("nowhere"), Color(0, 0, 0, 1));

	// Clearing the middle theme hands its subtree to the parent's owner.
	middle->set_theme(Ref<Theme>());
	EXPECT_EQ(middle->get_theme_owner_node(), outer);
	EXPECT_EQ(inner->get_theme_owner_node(), outer);
	EXPECT_EQ(inner->get_theme_constant("c"), 1);

	// Parenting adopts the parent's owner; unparenting drops it.
	Window *moved = memnew(Window);
	Window *moved_child = window(moved);
	outer->add_child(moved);
	EXPECT_EQ(moved_child->get_theme_owner_node(), outer);
	outer->remove_child(moved);
	EXPECT_FALSE(moved->has_theme_owner_node());
	EXPECT_FALSE(moved_child->has_theme_owner_node());
	memdelete(moved);

	root->remove_child(outer);
	memdelete(outer);
}

TEST_F(WindowTest, VariationsResolveInTheThemeThatDefinesThemAndContextsNotify) {
	TestThemeDB db;
	Window *outer = window(root);
	Window *inner = window(outer);

	// The context's theme defines the variation; the owner theme does not.
	Ref<Theme> owner_theme, context_theme;
	owner_theme.instantiate();
	context_theme.instantiate();
	context_theme->set_type_variation("Flat", "Window");
	context_theme->set_constant("c", "Flat", 7);
	owner_theme->set_constant("c", "Window", 1);
	inner->set_theme_type_variation("Flat");
	EXPECT_EQ(inner->get_theme_constant("c"), 0); // no variation known yet

	SignalCounter inner_changed;
	inner->connect("theme_changed", callable_mp(&inner_changed, &SignalCounter::hit));
	Vector<Ref<Theme>> themes;
	themes.push_back(context_theme);
	db.get_global_theme_context()->set_theme_list(themes);
	EXPECT_EQ(inner_changed.count, 1);
	EXPECT_EQ(inner->get_theme_constant("c"), 7);

	// An owner theme is asked before the context for every type of the
	// list, so its Window item beats the context's Flat item...
	outer->set_theme(owner_theme);
	EXPECT_EQ(inner->get_theme_constant("c"), 1);
	// ...until the owner theme has the variation's own item. Answers are
	// cached until the theme's (deferred) change reaches the window.
	owner_theme->set_constant("c", "Flat", 9);
	EXPECT_EQ(inner->get_theme_constant("c"), 1);
	EXPECT_TRUE(inner->has_theme_constant("c", "Flat"));
	queue.flush();
	EXPECT_EQ(inner->get_theme_constant("c"), 9);
	// The empty type and the class name are cached apart; overrides are
	// never cached.
	EXPECT_EQ(inner->get_theme_constant("c", "Window"), 9);
	inner->add_theme_constant_override("c", 4);
	EXPECT_EQ(inner->get_theme_constant("c"), 4);
	// Asking for another type skips the variation.
	EXPECT_EQ(inner->get_theme_constant("c", "Label"), 0);

	// The window's record follows every theme change.
	Window::bind_theme_items();
	owner_theme->set_constant("title_height", "Window", 24);
	owner_theme->set_color("title_color", "Window", Color(0, 0, 1, 1));
	queue.flush();
	EXPECT_EQ(inner->get_theme_items().title_height, 24);
	EXPECT_EQ(inner->get_theme_items().title_color, Color(0, 0, 1, 1));
	EXPECT_EQ(inner->get_theme_items().resize_margin, 0);
	EXPECT_TRUE(inner->get_theme_item(Theme::DATA_TYPE_MAX, "title_height").get_type() == Variant::NIL);

	// Default sizes come from the nearest theme that sets them.
	EXPECT_EQ(inner->get_theme_default_font_size(), db.get_fallback_font_size());
	context_theme->set_default_font_size(22);
	EXPECT_EQ(inner->get_theme_default_font_size(), 22);
	owner_theme->set_default_base_scale(2.0f);
	EXPECT_FLOAT_EQ(inner->get_theme_default_base_scale(), 2.0f);

	root->remove_child(outer);
	memdelete(outer);
}

TEST_F(WindowTest, ConcurrentThemeLookupsOnOneWindowAgree) {
	ClassDB::register_class<Theme>();
	Window *outer = window(root);
	Ref<Theme> theme;
	theme.instantiate();
	for (int i = 0; i < 32; i++) {
		theme->set_constant(vformat("c%d", i), "Window", i);
	}
	outer->set_theme(theme);
	for (int round = 0; round < 20; round++) {
		outer->notification(Window::NOTIFICATION_THEME_CHANGED);
		std::vector<std::thread> readers;
		std::vector<int> sums(4, 0);
		Node::set_current_group_owner(nullptr);
		for (int t = 0; t < 4; t++) {
			readers.emplace_back([&, t]() {
				set_current_thread_safe_for_nodes(true);
				for (int i = 0; i < 32; i++) {
					sums[t] += outer->get_theme_constant(vformat("c%d", i));
				}
			});
		}
		for (std::thread &r : readers) {
			r.join();
		}
		for (int sum : sums) {
			EXPECT_EQ(sum, 31 * 32 / 2);
		}
	}
	root->remove_child(outer);
	memdelete(outer);
}

TEST_F(WindowTest, ThemeOwnerRefusesEmptyTypeLists) {
	ThemeOwner owner(root);
	EXPECT_TRUE(owner.get_theme_item_in_types(Theme::DATA_TYPE_CONSTANT, "c", Vector<StringName>()).get_type() == Variant::NIL);
	EXPECT_FALSE(owner.has_theme_item_in_types(Theme::DATA_TYPE_CONSTANT, "c", Vector<StringName>()));
	Node plain;
	Vector<StringName> types;
	owner.get_theme_type_dependencies(&plain, StringName(), types);
	EXPECT_TRUE(types.is_empty());
	owner.set_owner_node(&plain);
	EXPECT_FALSE(owner.has_owner_node());
}

// --- Content scaling ---------------------------------------------------------

struct ScaleCase {
	Vector2i size;
	Vector2i content_size;
	Window::ContentScaleMode mode;
	Window::ContentScaleAspect aspect;
	Window::ContentScaleStretch stretch;
	float factor;
	Vector2i render_size;
	Vector2 size_2d_override;
	Vector2 content_origin;
};

TEST_F(WindowTest, ContentScalingDecidesRenderSizeAndPlacement) {
	using W = Window;
	const ScaleCase cases[] = {
		{ { 800, 600 }, { 0, 0 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 2.0f, { 800, 600 }, { 400, 300 }, { 0, 0 } },
		{ { 800, 600 }, { 400, 300 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f, { 800, 600 }, { 400, 300 }, { 0, 0 } },
		{ { 1000, 600 }, { 400, 300 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f, { 800, 600 }, { 400, 300 }, { 100, 0 } },
		{ { 1000, 600 }, { 400, 300 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_EXPAND, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f, { 1000, 600 }, { 500, 300 }, { 0, 0 } },
		{ { 1000, 600 }, { 400, 300 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f, { 400, 300 }, { 0, 0 }, { 100, 0 } },
		{ { 1000, 700 }, { 400, 300 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 1.75f, { 400, 300 }, { 0, 0 }, { 100, 50 } },
		// A zero window size (the headless main window) leaves the contents
		// unscaled instead of dividing by zero; the viewport keeps its
		// smallest render size.
		{ { 0, 0 }, { 400, 300 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f, { 2, 2 }, { 0, 0 }, { 0, 0 } },
		{ { 0, 0 }, { 400, 300 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_EXPAND, W::CONTENT_SCALE_STRETCH_INTEGER, 1.0f, { 2, 2 }, { 0, 0 }, { 0, 0 } },
	};
	for (const ScaleCase &c : cases) {
		Window *w = window(nullptr);
		w->set_max_size(Vector2i());
		w->set_size(c.size);
		w->set_content_scale_size(c.content_size);
		w->set_content_scale_aspect(c.aspect);
		w->set_content_scale_stretch(c.stretch);
		w->set_content_scale_factor(c.factor);
		w->set_content_scale_mode(c.mode);
		EXPECT_EQ(w->get_size_internal(), c.render_size) << c.size.x << "x" << c.size.y << " mode " << c.mode;
		EXPECT_EQ(w->get_size_2d_override_internal(), c.size_2d_override) << c.size.x << "x" << c.size.y << " mode " << c.mode;
		EXPECT_EQ(w->get_content_transform().get_origin(), c.content_origin) << c.size.x << "x" << c.size.y << " mode " << c.mode;
		EXPECT_EQ(w->get_content_scale_factor(), c.factor);
		memdelete(w);
	}
}

TEST_F(WindowTest, IntegerStretchKeepsTheUsersFactor) {
	Window *w = window(nullptr);
	w->set_content_scale_factor(1.75f);
	w->set_content_scale_stretch(Window::CONTENT_SCALE_STRETCH_INTEGER);
	w->set_size(Vector2i(400, 300));
	EXPECT_EQ(w->get_size_2d_override_internal(), Vector2(400, 300));
	EXPECT_EQ(w->get_content_scale_factor(), 1.75f);
	w->set_content_scale_stretch(Window::CONTENT_SCALE_STRETCH_FRACTIONAL);
	EXPECT_EQ(w->get_size_2d_override_internal(), Vector2(400, 300) / 1.75f);
	ErrorCapture errors;
	w->set_content_scale_factor(0.0f);
	w->set_content_scale_size(Vector2i(-1, 5));
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(w->get_content_scale_factor(), 1.75f);
	memdelete(w);
}

TEST_F(WindowTest, FlagIndexesAreChecked) {
	Window *w = window(root);
	// Each flag is also a property of its own.
	w->set("borderless", true);
	EXPECT_TRUE(w->get_flag(Window::FLAG_BORDERLESS));
	EXPECT_FALSE(bool(w->get("maximize_disabled")));
	EXPECT_NE(ds.windows[w->get_window_id()].flags & (1u << Window::FLAG_BORDERLESS), 0u);
	ErrorCapture errors;
	w->set_flag(Window::Flags(13), true);
	EXPECT_FALSE(w->get_flag(Window::Flags(13)));
	EXPECT_EQ(errors.count_reports(), 2u);
}

// Counts the layout-direction notifications that reach it.
class DirectionWatcher : public Node {
	VXCLASS(DirectionWatcher, Node);

protected:
	void _notification(int p_what) {
		if (p_what == Window::NOTIFICATION_LAYOUT_DIRECTION_CHANGED) {
			count++;
		}
	}

public:
	int count = 0;
};

// A text server that writes Arabic and Hebrew right to left.
class RtlTextServer : public TextServerDummy {
	VXCLASS(RtlTextServer, TextServerDummy);

public:
	bool is_locale_right_to_left(const String &p_locale) const override {
		return p_locale.begins_with("ar") || p_locale.begins_with("he");
	}
};

class WindowLayoutTest : public WindowTest {
protected:
	// One settings store for the whole suite: the forcing switch is read
	// through a cache keyed by the store's version, which a fresh store
	// would start again.
	static void SetUpTestSuite() {
		WindowTest::SetUpTestSuite();
		settings = memnew(ProjectSettings);
	}
	static void TearDownTestSuite() {
		memdelete(settings);
		settings = nullptr;
	}
	void SetUp() override {
		WindowTest::SetUp();
		force_rtl(false);
		translations = memnew(TranslationServer);
		TextServerManager::initialize_class();
		text_servers = memnew(TextServerManager);
		Ref<RtlTextServer> server;
		server.instantiate();
		text_servers->add_interface(server);
		text_servers->set_primary_interface(server);
		saved_root_direction = Window::get_root_node_layout_direction();
	}
	void TearDown() override {
		Window::set_root_node_layout_direction(saved_root_direction);
		TestOS::get()->locale = "en";
		memdelete(text_servers);
		memdelete(translations);
		WindowTest::TearDown();
	}
	void force_rtl(bool p_force) {
		settings->set_setting("internationalization/rendering/force_right_to_left_layout_direction", p_force);
	}

	static inline ProjectSettings *settings = nullptr;
	TranslationServer *translations = nullptr;
	TextServerManager *text_servers = nullptr;
	int saved_root_direction = 0;
};

TEST_F(WindowLayoutTest, EachDirectionResolvesFromItsOwnSource) {
	Window *w = window(root);
	translations->set_locale("ar");
	TestOS::get()->locale = "en";
	struct Case {
		Window::LayoutDirection direction;
		bool forced;
		bool rtl;
	};
	const Case cases[] = {
		{ Window::LAYOUT_DIRECTION_LTR, false, false },
		{ Window::LAYOUT_DIRECTION_LTR, true, false }, // forcing never overrules an explicit direction
		{ Window::LAYOUT_DIRECTION_RTL, false, true },
		{ Window::LAYOUT_DIRECTION_APPLICATION_LOCALE, false, true }, // "ar"
		{ Window::LAYOUT_DIRECTION_SYSTEM_LOCALE, false, false }, // "en"
		{ Window::LAYOUT_DIRECTION_SYSTEM_LOCALE, true, true },
	};
	for (const Case &c : cases) {
		force_rtl(c.forced);
		w->set_layout_direction(c.direction);
		EXPECT_EQ(w->get_layout_direction(), c.direction);
		EXPECT_EQ(w->is_layout_rtl(), c.rtl) << int(c.direction) << " forced " << c.forced;
	}
	translations->set_locale("en");
	force_rtl(false);
	w->set_layout_direction(Window::LAYOUT_DIRECTION_APPLICATION_LOCALE);
	EXPECT_FALSE(w->is_layout_rtl());
	TestOS::get()->locale = "he_IL";
	w->set_layout_direction(Window::LAYOUT_DIRECTION_SYSTEM_LOCALE);
	EXPECT_TRUE(w->is_layout_rtl());
}

TEST_F(WindowLayoutTest, InheritedAsksTheNearestWindowOfTheSameDomainThenTheRootDefault) {
	Window *outer = window(root);
	Node *plain = memnew(Node);
	outer->add_child(plain);
	Window *inner = window(plain);
	outer->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	// A plain node in between is passed through.
	EXPECT_TRUE(inner->is_layout_rtl());
	outer->set_layout_direction(Window::LAYOUT_DIRECTION_LTR);
	EXPECT_FALSE(inner->is_layout_rtl());

	// Another translation domain stops the walk: the root default decides.
	plain->set_translation_domain("other");
	inner->set_translation_domain("other");
	outer->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	struct Case {
		int root_direction;
		const char *app_locale;
		const char *os_locale;
		bool rtl;
	};
	const Case cases[] = {
		{ 0, "ar", "en", true },
		{ 0, "en", "ar", false },
		{ 1, "ar", "ar", false },
		{ 2, "en", "en", true },
		{ 3, "ar", "en", false },
		{ 3, "en", "ar", true },
		{ 7, "ar", "en", true }, // unknown values follow the application locale
	};
	for (const Case &c : cases) {
		Window::set_root_node_layout_direction(c.root_direction);
		translations->set_locale(c.app_locale);
		TestOS::get()->locale = c.os_locale;
		EXPECT_EQ(inner->is_layout_rtl(), c.rtl) << c.root_direction << " " << c.app_locale << " " << c.os_locale;
	}

	// The forcing setting wins over the walk and the root default.
	Window::set_root_node_layout_direction(1);
	force_rtl(true);
	EXPECT_TRUE(inner->is_layout_rtl());

	root->remove_child(outer);
	memdelete(outer);
}

TEST_F(WindowLayoutTest, ChangingTheDirectionNotifiesTheSubtreeAndBadValuesAreRefused) {
	ClassDB::register_class<DirectionWatcher>();
	Window *w = window(root);
	DirectionWatcher *child = memnew(DirectionWatcher);
	DirectionWatcher *grandchild = memnew(DirectionWatcher);
	w->add_child(child);
	child->add_child(grandchild);
	w->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	EXPECT_EQ(child->count, 1);
	EXPECT_EQ(grandchild->count, 1);

	ErrorCapture errors;
	w->set_layout_direction(Window::LAYOUT_DIRECTION_MAX);
	w->set_layout_direction(Window::LayoutDirection(-1));
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(w->get_layout_direction(), Window::LAYOUT_DIRECTION_RTL);
	EXPECT_EQ(child->count, 1);

	// Another thread may not read it while the window is in the tree.
	bool rtl = true;
	std::thread reader([&]() { rtl = w->is_layout_rtl(); });
	reader.join();
	EXPECT_FALSE(rtl);
	EXPECT_EQ(errors.count_reports(), 3u);
}

TEST_F(WindowLayoutTest, ScriptsReachTheDefaultsAndTheDirection) {
	TestThemeDB db;
	Window *w = window(root);
	EXPECT_EQ(int(w->call("get_theme_default_font_size")), db.get_fallback_font_size());
	EXPECT_FLOAT_EQ(float(w->call("get_theme_default_base_scale")), db.get_fallback_base_scale());
	Ref<Theme> theme;
	theme.instantiate();
	theme->set_default_font_size(30);
	theme->set_default_base_scale(1.5f);
	w->set_theme(theme);
	EXPECT_EQ(int(w->call("get_theme_default_font_size")), 30);
	EXPECT_FLOAT_EQ(float(w->call("get_theme_default_base_scale")), 1.5f);
	// Another thread gets nothing while the window is in the tree.
	int size = -1;
	{
		ErrorCapture errors;
		std::thread reader([&]() { size = w->get_theme_default_font_size(); });
		reader.join();
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	EXPECT_EQ(size, 0);

	w->call("set_layout_direction", Window::LAYOUT_DIRECTION_RTL);
	EXPECT_EQ(int(w->call("get_layout_direction")), int(Window::LAYOUT_DIRECTION_RTL));
	EXPECT_TRUE(bool(w->call("is_layout_rtl")));
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Window", "LAYOUT_DIRECTION_LOCALE", &found), 1);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Window", "LAYOUT_DIRECTION_MAX"), StringName("LayoutDirection"));
	w->set_theme(Ref<Theme>());
}

TEST_F(WindowTest, DefaultFontSizeComesFromTheNearestThemeThatSetsOne) {
	TestThemeDB db;
	Window *outer = window(root);
	Window *inner = window(outer);
	Ref<Theme> outer_theme, inner_theme;
	outer_theme.instantiate();
	inner_theme.instantiate();
	outer_theme->set_default_font_size(30);
	inner_theme->set_default_font_size(20);
	outer->set_theme(outer_theme);
	inner->set_theme(inner_theme);
	EXPECT_EQ(inner->get_theme_default_font_size(), 20);
	// Unset (-1) and 0 both leave the size to the next theme.
	for (int undefined : { -1, 0 }) {
		inner_theme->set_default_font_size(undefined);
		EXPECT_EQ(inner->get_theme_default_font_size(), 30) << undefined;
	}

	// A plain node between two themed windows ends the owner chain: the
	// context (none sets a size here) and then the fallback answer.
	Node *plain = memnew(Node);
	outer->remove_child(inner);
	outer->add_child(plain);
	plain->add_child(inner);
	EXPECT_EQ(inner->get_theme_default_font_size(), db.get_fallback_font_size());
	db.set_fallback_font_size(11);
	EXPECT_EQ(inner->get_theme_default_font_size(), 11);

	root->remove_child(outer);
	memdelete(outer);
}

} // namespace

namespace {

// Logs the window-manager mouse notifications that reach it.
class MouseLogNode : public Node {
	VXCLASS(MouseLogNode, Node);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_WM_MOUSE_ENTER || p_what == NOTIFICATION_WM_MOUSE_EXIT) {
			log->push_back(String(get_name()).utf8().get_data() + std::string(p_what == NOTIFICATION_WM_MOUSE_ENTER ? ":enter" : ":exit"));
		}
	}

public:
	std::vector<std::string> *log = nullptr;
};

class WindowHoverTest : public WindowTest {
protected:
	static void SetUpTestSuite() {
		WindowTest::SetUpTestSuite();
		ClassDB::register_class<MouseLogNode>();
	}
	// A native window with a logging child named after it.
	Window *logged_window(const char *p_name) {
		Window *w = window(root);
		MouseLogNode *child = memnew(MouseLogNode);
		child->set_name(p_name);
		child->log = &log;
		w->add_child(child);
		return w;
	}
	std::vector<std::string> take() {
		std::vector<std::string> out;
		out.swap(log);
		return out;
	}
	Viewport *root_viewport() const { return Object::cast_to<Viewport>(tree->get_root()); }

	std::vector<std::string> log;
};

TEST_F(WindowHoverTest, OneNativeWindowIsHoveredAtATime) {
	ds.cursor_shapes = true;
	Window *a = logged_window("a");
	Window *b = logged_window("b");
	ASSERT_NE(a->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	ASSERT_NE(b->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	SignalCounter a_exited;
	a->connect("mouse_exited", callable_mp(&a_exited, &SignalCounter::hit));

	a->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_EQ(take(), (std::vector<std::string>{ "a:enter" }));
	EXPECT_EQ(root_viewport()->get_hovered_native_window(), a);
	EXPECT_EQ(ds.cursor_shapes_set, (std::vector<DisplayServer::CursorShape>{ DisplayServer::CURSOR_ARROW }));

	// A repeated enter changes nothing.
	a->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_TRUE(take().empty());

	// Entering another window makes the first one leave first.
	b->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_EQ(take(), (std::vector<std::string>{ "a:exit", "b:enter" }));
	EXPECT_EQ(root_viewport()->get_hovered_native_window(), b);
	EXPECT_EQ(a_exited.count, 1);

	b->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	EXPECT_EQ(take(), (std::vector<std::string>{ "b:exit" }));
	EXPECT_EQ(root_viewport()->get_hovered_native_window(), nullptr);

	// With nothing hovered an exit only flushes buffered input.
	a->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	EXPECT_TRUE(take().empty());
	EXPECT_EQ(a_exited.count, 1);
}

TEST_F(WindowHoverTest, TheHoveredNativeWindowFollowsTheMouseOverItsContents) {
	ClassDB::register_class<InputEventMouseMotion>();
	Window *a = logged_window("a");
	a->set_position(Vector2i(300, 200));
	a->set_size(Vector2i(200, 100));
	SignalCounter entered, exited;
	a->connect("mouse_entered", callable_mp(&entered, &SignalCounter::hit));
	a->connect("mouse_exited", callable_mp(&exited, &SignalCounter::hit));
	auto motion = [](const Vector2 &p_position, int64_t p_window) {
		Ref<InputEventMouseMotion> ev;
		ev.instantiate();
		ev->set_position(p_position);
		ev->set_window_id(p_window);
		return ev;
	};

	// Motion before the window manager reported the window does nothing.
	Object::cast_to<Window>(root)->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	ds.deliver_input(a->get_window_id(), motion(Vector2(10, 10), a->get_window_id()));
	EXPECT_EQ(entered.count, 0);

	a->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	ds.deliver_input(a->get_window_id(), motion(Vector2(10, 10), a->get_window_id()));
	ds.deliver_input(a->get_window_id(), motion(Vector2(20, 10), a->get_window_id()));
	EXPECT_EQ(entered.count, 1);
	EXPECT_EQ(a->get_mouse_position(), Vector2(20, 10));
	// Outside the contents the window is still hovered but its viewport is
	// left.
	ds.deliver_input(a->get_window_id(), motion(Vector2(250, 10), a->get_window_id()));
	EXPECT_EQ(exited.count, 1);
	EXPECT_EQ(root_viewport()->get_hovered_native_window(), a);

	// An event of another window finds the mouse through the display server.
	ds.mouse_position = Vector2i(330, 240);
	ds.deliver_input(DisplayServer::MAIN_WINDOW_ID, motion(Vector2(5, 5), DisplayServer::MAIN_WINDOW_ID));
	EXPECT_EQ(entered.count, 2);
	EXPECT_EQ(a->get_mouse_position(), Vector2(30, 40));
}

TEST_F(WindowHoverTest, AHoveredWindowLeavingTheTreeIsForgotten) {
	Window *a = logged_window("a");
	a->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	take();
	root->remove_child(a);
	EXPECT_EQ(root_viewport()->get_hovered_native_window(), nullptr);
	memdelete(a);

	// The next window to be entered finds no stale window to make leave.
	Window *b = logged_window("b");
	b->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_EQ(take(), (std::vector<std::string>{ "b:enter" }));

	// Outside the tree mouse events do nothing.
	Window *outside = window(nullptr);
	outside->_handle_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_EQ(root_viewport()->get_hovered_native_window(), b);
	memdelete(outside);
}

TEST_F(WindowTest, DecorationsComeFromTheDisplayServerOrTheEmbeddersFrame) {
	// A native window asks the display server.
	Window *native = window(root);
	native->set_position(Vector2i(100, 200));
	native->set_size(Vector2i(300, 150));
	EXPECT_EQ(native->get_position_with_decorations(), Vector2i(100 - DisplayServerFake::FRAME, 200 - DisplayServerFake::TITLE_BAR));
	EXPECT_EQ(native->get_size_with_decorations(), Vector2i(300 + 2 * DisplayServerFake::FRAME, 150 + DisplayServerFake::TITLE_BAR + DisplayServerFake::FRAME));

	// An embedded window adds the larger of its two border style boxes.
	TestThemeDB db;
	Window::bind_theme_items();
	SubViewport *vp = memnew(SubViewport);
	vp->set_size(Vector2i(1000, 700));
	vp->set_embedding_subwindows(true);
	root->add_child(vp);
	Window *w = window(nullptr);
	w->set_position(Vector2i(400, 300));
	w->set_size(Vector2i(200, 100));
	vp->add_child(w);
	ASSERT_TRUE(w->is_embedded());
	EXPECT_EQ(w->get_position_with_decorations(), Vector2i(400, 300));
	EXPECT_EQ(w->get_size_with_decorations(), Vector2i(200, 100));

	Ref<StyleBoxEmpty> focused;
	focused.instantiate();
	focused->set_content_margin_each(4, 30, 6, 2);
	w->add_theme_style_override("embedded_border", focused);
	EXPECT_EQ(w->get_position_with_decorations(), Vector2i(396, 270));
	EXPECT_EQ(w->get_size_with_decorations(), Vector2i(210, 132));
	Ref<StyleBoxEmpty> unfocused;
	unfocused.instantiate();
	unfocused->set_content_margin_all(8);
	w->add_theme_style_override("embedded_unfocused_border", unfocused);
	EXPECT_EQ(w->get_position_with_decorations(), Vector2i(392, 270));
	EXPECT_EQ(w->get_size_with_decorations(), Vector2i(216, 132));
	EXPECT_EQ(Vector2i(w->call("get_size_with_decorations")), Vector2i(216, 132));

	// A borderless window has no frame.
	w->set_flag(Window::FLAG_BORDERLESS, true);
	EXPECT_EQ(w->get_position_with_decorations(), Vector2i(400, 300));
	EXPECT_EQ(w->get_size_with_decorations(), Vector2i(200, 100));
	root->remove_child(vp);
	memdelete(vp);
}

TEST_F(WindowTest, MovedNativeWindowsPublishTheirRectanglesOnce) {
	Window *w = window(root);
	const DisplayServer::WindowID id = w->get_window_id();
	ds.accessibility_rects.clear();
	w->_rect_changed_callback(Rect2i(w->get_position(), w->get_size()));
	EXPECT_TRUE(ds.accessibility_rects.empty());

	// The display server moved the window already; the window follows.
	ds.windows[id].rect = Rect2i(50, 60, 320, 240);
	w->_rect_changed_callback(Rect2i(50, 60, 320, 240));
	EXPECT_EQ(w->get_position(), Vector2i(50, 60));
	EXPECT_EQ(w->get_size(), Vector2i(320, 240));
	ASSERT_EQ(ds.accessibility_rects.size(), 1u);
	EXPECT_EQ(ds.accessibility_rects[0].window, id);
	EXPECT_EQ(ds.accessibility_rects[0].inner, Rect2(50, 60, 320, 240));
	EXPECT_EQ(ds.accessibility_rects[0].outer, Rect2(50 - DisplayServerFake::FRAME, 60 - DisplayServerFake::TITLE_BAR, 320 + 2 * DisplayServerFake::FRAME, 240 + DisplayServerFake::TITLE_BAR + DisplayServerFake::FRAME));
}

TEST_F(WindowTest, AutoTranslateIsAHiddenPropertyOverTheTranslationMode) {
	Window *w = window(root);
	EXPECT_TRUE(bool(w->get("auto_translate")));
	w->set("auto_translate", false);
	EXPECT_EQ(w->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_FALSE(w->is_auto_translating());
	EXPECT_FALSE(bool(w->get("auto_translate")));
	w->set_auto_translate(true);
	EXPECT_EQ(w->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_ALWAYS);

	List<PropertyInfo> properties;
	ClassDB::get_property_list("Window", &properties, true);
	bool found = false;
	for (const List<PropertyInfo>::Element *e = properties.front(); e; e = e->next()) {
		if (e->get().name == "auto_translate") {
			found = true;
			EXPECT_EQ(e->get().usage, uint32_t(PROPERTY_USAGE_NONE));
		}
	}
	EXPECT_TRUE(found);
}

TEST_F(WindowTest, ScriptMethodsFollowTheirListAndOversamplingForwards) {
	// The virtual _get_contents_minimum_size is listed apart, ahead.
	List<MethodInfo> listed;
	ClassDB::get_method_list("Window", &listed, true);
	std::vector<std::string> methods;
	for (const List<MethodInfo>::Element *e = listed.front(); e; e = e->next()) {
		const std::string name = String(e->get().name).utf8().get_data();
		if (name[0] != '_') {
			methods.push_back(name);
		}
	}
	ASSERT_FALSE(methods.empty());
	EXPECT_EQ(methods.front(), "set_title");
	EXPECT_EQ(methods[12], "get_position_with_decorations");
	EXPECT_EQ(methods.back(), "popup_exclusive_centered_clamped");

	Window *w = window(root);
	w->call("set_use_font_oversampling", false);
	EXPECT_FALSE(w->is_using_oversampling());
	EXPECT_FALSE(bool(w->call("is_using_font_oversampling")));
	w->set_use_oversampling(true);
	EXPECT_TRUE(bool(w->call("is_using_font_oversampling")));
}

// Keeps the last input event it received.
class InputKeeper : public Node {
	VXCLASS(InputKeeper, Node);

public:
	Ref<InputEvent> last;
	int count = 0;
	void input(const Ref<InputEvent> &p_event) override {
		last = p_event;
		count++;
	}
};

TEST_F(WindowTest, ACursorStateUpdateIsAnEngineMadeMotionNoSignalReports) {
	ClassDB::register_class<InputKeeper>();
	Window *w = window(root);
	InputKeeper *keeper = memnew(InputKeeper);
	w->add_child(keeper);
	keeper->set_process_input(true);
	w->set_global_canvas_transform(Transform2D(0, Vector2(2, 2), 0, Vector2(10, 20)));
	SignalCounter window_input;
	w->connect("window_input", callable_mp(&window_input, &SignalCounter::hit));

	w->update_mouse_cursor_state();
	ASSERT_EQ(keeper->count, 1);
	const Ref<InputEventMouseMotion> motion = keeper->last;
	ASSERT_TRUE(motion.is_valid());
	EXPECT_EQ(motion->get_device(), InputEvent::DEVICE_ID_SYNTHETIC);
	EXPECT_EQ(motion->get_position(), w->get_mouse_position());
	EXPECT_EQ(motion->get_global_position(), w->get_global_canvas_transform().affine_inverse().xform(w->get_mouse_position()));
	EXPECT_EQ(window_input.count, 0);
}

TEST_F(WindowTest, PopupsAreSkippedWhenLookingForTheWindowTheyBelongTo) {
	Window *owner = window(root);
	Window *popup = window(owner);
	Window *menu = window(popup);
	EXPECT_EQ(menu->_first_non_popup_window(), menu);
	popup->set_flag(Window::FLAG_POPUP, true);
	menu->set_flag(Window::FLAG_NO_FOCUS, true);
	EXPECT_TRUE(menu->_is_popup_or_unfocusable());
	EXPECT_EQ(menu->_first_non_popup_window(), owner);
	EXPECT_EQ(popup->_first_non_popup_window(), owner);
	owner->set_flag(Window::FLAG_POPUP, true);
	Object::cast_to<Window>(root)->set_flag(Window::FLAG_NO_FOCUS, true);
	EXPECT_EQ(menu->_first_non_popup_window(), nullptr);
	Object::cast_to<Window>(root)->set_flag(Window::FLAG_NO_FOCUS, false);
	EXPECT_FALSE(menu->is_in_edited_scene_root());
}

TEST_F(WindowTest, AccessibilityIsOnWhenTheModeAndTheScreenReaderSaySo) {
	struct Case {
		int screen_reader; // -1: the display server cannot serve one
		int mode;
		bool enabled;
	};
	const Case cases[] = {
		{ -1, 1, false },
		{ 0, 0, false },
		{ 1, 0, true },
		{ 0, 1, true },
		{ 1, 2, false },
	};
	const int saved_mode = DisplayServer::accessibility_mode;
	for (const Case &c : cases) {
		ds.screen_reader = c.screen_reader;
		DisplayServer::accessibility_mode = c.mode;
		EXPECT_EQ(tree->is_accessibility_enabled(), c.enabled) << c.screen_reader << " " << c.mode;
	}
	DisplayServer::accessibility_mode = saved_mode;
}

TEST_F(WindowTest, AScreenReaderFollowsFocusIntoTheInnermostExclusiveDialog) {
	Window *main = window(root);
	Window *dialog = window(nullptr);
	dialog->set_transient(true);
	dialog->set_exclusive(true);
	main->add_child(dialog);
	Window *confirm = window(nullptr);
	confirm->set_transient(true);
	confirm->set_exclusive(true);
	dialog->add_child(confirm);
	ASSERT_EQ(main->get_exclusive_child(), dialog);
	ASSERT_EQ(dialog->get_exclusive_child(), confirm);
	const std::string foreground = "foreground " + std::to_string(confirm->get_window_id());

	// Without a screen reader focus stays where the display server put it.
	ds.take_log();
	main->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
	EXPECT_TRUE(ds.take_log().empty());

	ds.screen_reader = 1;
	main->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
	EXPECT_EQ(ds.take_log(), (std::vector<std::string>{ foreground }));
	EXPECT_EQ(Window::get_focused_window(), main);
	ds.screen_reader = -1;
}

TEST_F(WindowTest, ThemeChangesRedrawAnEmbeddedWindowOnceLater) {
	SubViewport *vp = memnew(SubViewport);
	vp->set_size(Vector2i(1000, 700));
	vp->set_embedding_subwindows(true);
	root->add_child(vp);
	Window *w = window(vp);
	ASSERT_TRUE(w->is_embedded());
	queue.flush();
	auto clears = [&]() {
		size_t n = 0;
		for (const std::string &line : rs.log) {
			n += line.rfind("clear ", 0) == 0 ? 1 : 0;
		}
		return n;
	};
	rs.log.clear();
	w->add_theme_constant_override("title_height", 5);
	w->add_theme_constant_override("resize_margin", 3);
	const size_t before = clears();
	queue.flush();
	EXPECT_EQ(clears(), before + 1);
	root->remove_child(vp);
	memdelete(vp);
}

} // namespace
