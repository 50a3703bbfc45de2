#include "scene/main/canvas_item.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/input/input_event.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/viewport.h"
#include "scene/resources/style_box.h"
#include "scene/resources/world_2d.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/canvas_server_recorder.h"

#include <cmath>
#include <functional>
#include <thread>

namespace {

// A canvas item with a settable local transform that logs what it is told.
class TestItem : public CanvasItem {
	VXCLASS(TestItem, CanvasItem);

public:
	Transform2D xform;
	std::function<void(TestItem *)> on_draw;
	std::vector<std::string> events;

	void set_xform(const Transform2D &p_xform) {
		xform = p_xform;
		_transform_changed();
	}
	Transform2D get_transform() const override { return xform; }

protected:
	void _notification(int p_what) {
		switch (p_what) {
			case NOTIFICATION_DRAW:
				events.push_back("draw");
				if (on_draw) {
					on_draw(this);
				}
				break;
			case NOTIFICATION_VISIBILITY_CHANGED:
				events.push_back("visibility");
				break;
			case NOTIFICATION_TRANSFORM_CHANGED:
				events.push_back("transform");
				break;
			case NOTIFICATION_LOCAL_TRANSFORM_CHANGED:
				events.push_back("local_transform");
				break;
			case NOTIFICATION_ENTER_CANVAS:
				events.push_back("enter_canvas");
				break;
			case NOTIFICATION_EXIT_CANVAS:
				events.push_back("exit_canvas");
				break;
			default:
				break;
		}
	}
};

class SignalLog : public Object {
	VXCLASS(SignalLog, Object);

public:
	std::vector<std::string> lines;
	void hidden() { lines.push_back("hidden"); }
	void visibility() { lines.push_back("visibility_changed"); }
	void draw() { lines.push_back("draw"); }
};

class SizedTexture : public Texture2D {
	VXCLASS(SizedTexture, Texture2D);

public:
	int get_width() const override { return 8; }
	int get_height() const override { return 4; }
	RID get_rid() const override { return RID::from_uint64(77); }
};

class CanvasItemTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<SubViewport>();
		ClassDB::register_class<CanvasLayer>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<TestItem>();
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<SizedTexture>();
	}
	void SetUp() override {
		SceneTreeTest::SetUp();
		viewport = memnew(SubViewport);
		root->add_child(viewport);
	}
	void TearDown() override {
		flush();
		SceneTreeTest::TearDown();
	}

	TestItem *item(Node *p_parent, const char *p_name = "item") {
		TestItem *it = memnew(TestItem);
		it->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(it);
		}
		return it;
	}
	void flush() {
		MessageQueue::get_singleton()->flush();
	}
	static std::string rid(const CanvasItem *p_item) { return std::to_string(p_item->get_canvas_item().get_id()); }

	MessageQueue queue;
	CanvasServerRecorder rs;
	SubViewport *viewport = nullptr;
};

TEST_F(CanvasItemTest, RootItemsJoinTheWorldCanvasAndChildrenTheirParentItem) {
	const RID canvas = viewport->find_world_2d()->get_canvas();
	TestItem *a = item(viewport, "a");
	TestItem *b = item(viewport, "b");
	TestItem *child = item(a, "child");
	const std::string group = "_root_canvas" + std::to_string(canvas.get_id());
	EXPECT_EQ(String(a->get_root_canvas_group()), String(group.c_str()));
	EXPECT_TRUE(b->is_in_group(StringName(group.c_str())));
	EXPECT_TRUE(child->get_root_canvas_group().is_empty());
	EXPECT_EQ(child->get_parent_item(), a);
	EXPECT_EQ(child->get_index_in_parent(), 0);
	const std::vector<std::string> parents = rs.take("parent");
	const std::vector<std::string> expected = {
		"parent " + rid(a) + " " + std::to_string(canvas.get_id()),
		"parent " + rid(b) + " " + std::to_string(canvas.get_id()),
		"parent " + rid(child) + " " + rid(a),
	};
	EXPECT_EQ(parents, expected);
	EXPECT_TRUE(a->is_visible_in_tree());
	EXPECT_EQ(a->events, (std::vector<std::string>{ "enter_canvas", "visibility" }));

	a->remove_child(child);
	EXPECT_EQ(child->get_index_in_parent(), -1);
	EXPECT_EQ(rs.take("parent"), (std::vector<std::string>{ "parent " + rid(child) + " 0" }));
	EXPECT_FALSE(child->is_visible_in_tree());
	memdelete(child);
}

TEST_F(CanvasItemTest, ItemsUnderACanvasLayerDrawInItsCanvasAndFollowItsVisibility) {
	CanvasLayer *layer = memnew(CanvasLayer);
	layer->set_layer(3);
	viewport->add_child(layer);
	TestItem *it = item(layer);
	TestItem *child = item(it, "child");
	EXPECT_EQ(it->get_canvas_layer_node(), layer);
	EXPECT_EQ(child->get_canvas_layer_node(), layer);
	EXPECT_EQ(it->get_canvas_layer(), 3);
	EXPECT_EQ(it->get_canvas(), layer->get_canvas());
	const std::string group = "_root_canvas" + std::to_string(layer->get_canvas().get_id());
	EXPECT_EQ(String(it->get_root_canvas_group()), String(group.c_str()));
	EXPECT_TRUE(child->is_visible_in_tree());
	layer->set_visible(false);
	EXPECT_FALSE(child->is_visible_in_tree());
	layer->set_visible(true);
	EXPECT_TRUE(child->is_visible_in_tree());
}

TEST_F(CanvasItemTest, RemovingAChildMovesTheLastIntoItsPlace) {
	TestItem *parent = item(viewport);
	TestItem *c0 = item(parent, "c0");
	TestItem *c1 = item(parent, "c1");
	TestItem *c2 = item(parent, "c2");
	parent->remove_child(c0);
	ASSERT_EQ(parent->get_child_items().size(), 2u);
	EXPECT_EQ(parent->get_child_items()[0], c2);
	EXPECT_EQ(c2->get_index_in_parent(), 0);
	EXPECT_EQ(c1->get_index_in_parent(), 1);
	memdelete(c0);
}

TEST_F(CanvasItemTest, NoViewportAboveLeavesTheItemUnattached) {
	Node *plain = memnew(Node);
	root->add_child(plain);
	ErrorCapture errors;
	TestItem *it = item(plain);
	EXPECT_TRUE(errors.contains("viewport"));
	EXPECT_TRUE(it->get_root_canvas_group().is_empty());
}

TEST_F(CanvasItemTest, RedrawRequestsCoalesceIntoOneDraw) {
	TestItem *it = item(viewport);
	int draws = 0;
	it->on_draw = [&](TestItem *p_item) {
		draws++;
		p_item->queue_redraw();
		p_item->draw_line(Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1));
	};
	flush();
	EXPECT_EQ(draws, 1);
	EXPECT_FALSE(it->is_redraw_pending());
	rs.log.clear();
	it->queue_redraw();
	it->queue_redraw();
	flush();
	EXPECT_EQ(draws, 2);
	EXPECT_EQ(rs.take(""), (std::vector<std::string>{ "clear " + rid(it), "line " + rid(it) + " (0,0)(1,1)" }));

	// Outside the tree nothing is queued.
	viewport->remove_child(it);
	it->queue_redraw();
	EXPECT_FALSE(it->is_redraw_pending());
	memdelete(it);
}

TEST_F(CanvasItemTest, AnItemHiddenBeforeTheFlushLosesItsCommandsAndDrawsNothing) {
	TestItem *it = item(viewport);
	SignalLog signals;
	it->connect("draw", callable_mp(&signals, &SignalLog::draw));
	it->on_draw = [](TestItem *p_item) { p_item->draw_rect(Rect2(0, 0, 2, 2), Color(1, 1, 1, 1)); };
	flush();
	EXPECT_EQ(signals.lines.size(), 1u);
	it->queue_redraw();
	it->hide();
	rs.log.clear();
	flush();
	EXPECT_EQ(signals.lines.size(), 1u);
	EXPECT_EQ(rs.take(""), (std::vector<std::string>{ "clear " + rid(it) }));
}

TEST_F(CanvasItemTest, DrawingOutsideARedrawIsRefused) {
	TestItem *it = item(viewport);
	flush();
	rs.log.clear();
	ErrorCapture errors;
	it->draw_line(Vector2(), Vector2(1, 0), Color());
	it->draw_rect(Rect2(0, 0, 1, 1), Color());
	EXPECT_TRUE(errors.contains("Drawing is only allowed inside this node's `_draw()`"));
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(rs.take("").empty());
}

TEST_F(CanvasItemTest, HidingAParentReachesVisibleDescendantsOnly) {
	TestItem *parent = item(viewport, "parent");
	TestItem *shown = item(parent, "shown");
	TestItem *hidden_child = item(parent, "hidden");
	TestItem *top = item(parent, "top");
	top->set_as_top_level(true);
	hidden_child->hide();
	SignalLog shown_log, hidden_log, top_log;
	shown->connect("hidden", callable_mp(&shown_log, &SignalLog::hidden));
	hidden_child->connect("hidden", callable_mp(&hidden_log, &SignalLog::hidden));
	top->connect("hidden", callable_mp(&top_log, &SignalLog::hidden));
	parent->hide();
	EXPECT_EQ(shown_log.lines.size(), 1u);
	EXPECT_EQ(top_log.lines.size(), 1u);
	EXPECT_TRUE(hidden_log.lines.empty());
	EXPECT_FALSE(shown->is_visible_in_tree());

	// Hiding under a hidden parent only notifies: no signal, no server call.
	rs.log.clear();
	shown->events.clear();
	shown->hide();
	EXPECT_EQ(shown->events, (std::vector<std::string>{ "visibility" }));
	EXPECT_TRUE(rs.take("visible").empty());
	EXPECT_EQ(shown_log.lines.size(), 1u);
	shown->show();
	parent->show();
	EXPECT_TRUE(shown->is_redraw_pending());
}

TEST_F(CanvasItemTest, TopLevelSwitchReattachesAsARootOfTheCanvas) {
	TestItem *parent = item(viewport, "parent");
	TestItem *child = item(parent, "child");
	child->events.clear();
	child->set_as_top_level(true);
	EXPECT_EQ(child->events, (std::vector<std::string>{ "exit_canvas", "enter_canvas" }));
	EXPECT_EQ(child->get_parent_item(), nullptr);
	EXPECT_FALSE(child->get_root_canvas_group().is_empty());
	EXPECT_EQ(child->get_top_level(), child);
	EXPECT_EQ(child->get_index_in_parent(), 0);
}

TEST_F(CanvasItemTest, RootItemsGetIncreasingDrawIndicesAfterAReorder) {
	TestItem *a = item(viewport, "a");
	TestItem *b = item(viewport, "b");
	flush();
	rs.log.clear();
	viewport->gui_reset_canvas_sort_index();
	a->update_draw_order();
	b->update_draw_order();
	tree->process(0.0);
	EXPECT_EQ(rs.take("draw_index"), (std::vector<std::string>{ "draw_index " + rid(a) + " 0", "draw_index " + rid(b) + " 1" }));

	TestItem *c0 = item(a, "c0");
	TestItem *c1 = item(a, "c1");
	rs.log.clear();
	c0->update_draw_order();
	c1->update_draw_order();
	EXPECT_EQ(rs.take("draw_index"), (std::vector<std::string>{ "draw_index " + rid(c0) + " 0", "draw_index " + rid(c1) + " 1" }));
}

TEST_F(CanvasItemTest, GlobalTransformsFollowTheParentButNotIntoTopLevelItems) {
	TestItem *parent = item(viewport, "parent");
	TestItem *child = item(parent, "child");
	TestItem *top = item(parent, "top");
	top->set_as_top_level(true);
	top->xform = Transform2D(0, Vector2(5, 5));
	child->xform = Transform2D(0, Vector2(1, 0));
	parent->set_xform(Transform2D(0, Vector2(10, 0)));
	EXPECT_EQ(child->get_global_transform().get_origin(), Vector2(11, 0));
	(void)top->get_global_transform();
	parent->set_xform(Transform2D(0, Vector2(20, 0)));
	parent->set_xform(Transform2D(0, Vector2(30, 0)));
	EXPECT_TRUE(child->is_global_transform_dirty());
	EXPECT_FALSE(top->is_global_transform_dirty());
	EXPECT_EQ(child->get_global_transform().get_origin(), Vector2(31, 0));
	EXPECT_EQ(top->get_global_transform().get_origin(), Vector2(5, 5));
}

TEST_F(CanvasItemTest, TransformNotificationsArriveOncePerFlush) {
	TestItem *it = item(viewport);
	tree->flush_transform_changes();
	it->set_notify_transform(true);
	it->set_notify_local_transform(true);
	it->events.clear();
	for (int i = 0; i < 3; i++) {
		it->set_xform(Transform2D(0, Vector2(float(i), 0)));
	}
	EXPECT_EQ(it->events, (std::vector<std::string>{ "local_transform", "local_transform", "local_transform" }));
	it->events.clear();
	tree->flush_transform_changes();
	EXPECT_EQ(it->events, (std::vector<std::string>{ "transform" }));

	// force_update_transform delivers at once and the flush does not repeat it.
	(void)it->get_global_transform();
	it->set_xform(Transform2D(0, Vector2(9, 0)));
	it->events.clear();
	it->force_update_transform();
	tree->flush_transform_changes();
	EXPECT_EQ(it->events, (std::vector<std::string>{ "transform" }));

	// Blocked: no listing, but the transform is still recomputed.
	it->set_block_transform_notify(true);
	it->events.clear();
	it->set_xform(Transform2D(0, Vector2(4, 0)));
	tree->flush_transform_changes();
	EXPECT_TRUE(it->events.empty());
	EXPECT_EQ(it->get_global_transform().get_origin(), Vector2(4, 0));
}

TEST_F(CanvasItemTest, ConcurrentReadersOfADirtyGlobalTransformAgree) {
	TestItem *parent = item(viewport, "parent");
	TestItem *child = item(parent, "child");
	child->xform = Transform2D(0, Vector2(1, 2));
	for (int round = 0; round < 50; round++) {
		parent->set_xform(Transform2D(0, Vector2(float(round), 0)));
		std::vector<std::thread> readers;
		std::vector<Vector2> seen(4);
		Node::set_current_group_owner(nullptr);
		for (int t = 0; t < 4; t++) {
			readers.emplace_back([&, t]() {
				set_current_thread_safe_for_nodes(true);
				seen[t] = child->get_global_transform().get_origin();
			});
		}
		for (std::thread &r : readers) {
			r.join();
		}
		for (const Vector2 &s : seen) {
			EXPECT_EQ(s, Vector2(float(round) + 1, 2));
		}
	}
}

TEST_F(CanvasItemTest, OutsideTheTreeQueriesReportAndAnswerDefaults) {
	TestItem *it = item(nullptr);
	ErrorCapture errors;
	EXPECT_EQ(it->make_canvas_position_local(Vector2(3, 4)), Vector2(3, 4));
	EXPECT_EQ(it->get_canvas_transform(), Transform2D());
	EXPECT_TRUE(it->make_input_local(Ref<InputEvent>()).is_null());
	EXPECT_EQ(errors.count_reports(), 3u);
	memdelete(it);
}

TEST_F(CanvasItemTest, SelectionTestUsesTheRectangleOrTheDistanceFromTheOrigin) {
	TestItem *it = item(viewport);
	EXPECT_TRUE(it->_selection_hit_test(Vector2(3, 0), 3.5));
	EXPECT_FALSE(it->_selection_hit_test(Vector2(3, 0), 3.0));
}

TEST_F(CanvasItemTest, RenderStateLimitsAndInheritance) {
	TestItem *a = item(viewport, "a");
	TestItem *b = item(a, "b");
	TestItem *c = item(b, "c");
	{
		ErrorCapture errors;
		a->set_z_index(4097);
		a->set_z_index(-4097);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	for (TestItem *it : { a, b, c }) {
		it->set_z_index(4000);
	}
	EXPECT_EQ(c->get_effective_z_index(), 12000);

	a->set_modulate(Color(0.5, 1, 1, 1));
	b->set_modulate(Color(1, 0.5, 1, 1));
	EXPECT_EQ(b->get_modulate_in_tree(), Color(0.5, 0.5, 1, 1));

	a->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST);
	EXPECT_EQ(c->get_texture_filter_in_tree(), CanvasItem::TEXTURE_FILTER_NEAREST);
	b->set_texture_filter(CanvasItem::TEXTURE_FILTER_LINEAR);
	rs.log.clear();
	a->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST_WITH_MIPMAPS);
	EXPECT_EQ(rs.take("filter"), (std::vector<std::string>{ "filter " + rid(a) + " 3" }));
	EXPECT_EQ(c->get_texture_filter_in_tree(), CanvasItem::TEXTURE_FILTER_LINEAR);

	c->set_visibility_layer_bit(31, true);
	EXPECT_TRUE(c->get_visibility_layer_bit(31));
	ErrorCapture errors;
	c->set_visibility_layer_bit(32, true);
	EXPECT_EQ(errors.count_reports(), 1u);
}

// --- Drawing commands -----------------------------------------------------

class CanvasItemDrawTest : public CanvasItemTest {
protected:
	// Runs p_draw inside a redraw of a fresh item and returns what reached
	// the server (the clear of the previous draw left out).
	std::vector<std::string> draw(const std::function<void(TestItem *)> &p_draw) {
		TestItem *it = item(viewport);
		flush();
		it->on_draw = p_draw;
		it->queue_redraw();
		rs.log.clear();
		flush();
		std::vector<std::string> out;
		for (const std::string &line : rs.log) {
			if (line.rfind("clear", 0) != 0) {
				out.push_back(line.substr(0, line.find(' ')) + line.substr(line.find(' ', line.find(' ') + 1)));
			}
		}
		viewport->remove_child(it);
		memdelete(it);
		return out;
	}
};

TEST_F(CanvasItemDrawTest, DashedLines) {
	struct Case {
		Vector2 to;
		bool aligned;
		const char *expected;
	};
	const Case cases[] = {
		{ Vector2(10, 0), true, "multiline (0,0)(2,0)(4,0)(6,0)(8,0)(10,0)" },
		{ Vector2(10, 0), false, "multiline (0,0)(2,0)(4,0)(6,0)(8,0)(10,0)" },
		{ Vector2(9, 0), false, "multiline (0,0)(2,0)(4,0)(6,0)" },
		{ Vector2(9, 0), true, "multiline (0,0)(1.5,0)(3.5,0)(5.5,0)(7.5,0)(9,0)" },
		{ Vector2(3, 0), true, "multiline (0,0)(3,0)" },
		{ Vector2(3, 0), false, "multiline (0,0)(2,0)" },
		{ Vector2(1, 0), true, "line (0,0)(1,0)" },
		{ Vector2(0, 0), true, "line (0,0)(0,0)" },
	};
	for (const Case &c : cases) {
		const std::vector<std::string> out = draw([&](TestItem *p_item) { p_item->draw_dashed_line(Vector2(), c.to, Color(), -1.0, 2.0, c.aligned); });
		EXPECT_EQ(out, (std::vector<std::string>{ c.expected })) << c.to.x << " aligned " << c.aligned;
	}
}

TEST_F(CanvasItemDrawTest, DashedLinesRefuseBadDashesAndAbsurdDashCounts) {
	ErrorCapture errors;
	EXPECT_TRUE(draw([](TestItem *p_item) { p_item->draw_dashed_line(Vector2(), Vector2(10, 0), Color(), -1, 0.0); }).empty());
	EXPECT_TRUE(errors.contains("p_dash <= 0.0"));
	// A tiny dash on a long line would need billions of points.
	EXPECT_TRUE(draw([](TestItem *p_item) { p_item->draw_dashed_line(Vector2(), Vector2(1e9, 0), Color(), -1, 1e-3f); }).empty());
	EXPECT_TRUE(errors.contains("Too many dashes"));
}

TEST_F(CanvasItemDrawTest, RectanglesNormaliseAndChooseOutlineOrFill) {
	EXPECT_EQ(draw([](TestItem *p_item) { p_item->draw_rect(Rect2(10, 10, -4, 6), Color(), false, 1.0); }),
			(std::vector<std::string>{ "polyline (6,10)(10,10)(10,16)(6,16)(6,10)" }));
	EXPECT_EQ(draw([](TestItem *p_item) { p_item->draw_rect(Rect2(10, 10, -4, 6), Color(), false, 5.0); }),
			(std::vector<std::string>{ "rect (3.5,7.5)(9,11)" }));
	ErrorCapture errors;
	EXPECT_EQ(draw([](TestItem *p_item) { p_item->draw_rect(Rect2(0, 0, 1, 1), Color(), true, 2.0); }),
			(std::vector<std::string>{ "rect (0,0)(1,1)" }));
	EXPECT_TRUE(errors.contains("has no effect when \"filled\" is \"true\""));
}

TEST_F(CanvasItemDrawTest, CirclesAndArcs) {
	EXPECT_EQ(draw([](TestItem *p_item) { p_item->draw_circle(Vector2(1, 1), 3, Color(), false, 6.0); }),
			(std::vector<std::string>{ "ellipse (1,1)(6,6)" }));
	const std::vector<std::string> outline = draw([](TestItem *p_item) { p_item->draw_ellipse(Vector2(), 10, 5, Color(), false, 1.0); });
	ASSERT_EQ(outline.size(), 1u);
	EXPECT_EQ(outline[0].rfind("polyline (10,0)", 0), 0u);
	EXPECT_NE(outline[0].find(")(10,0)", outline[0].size() - 8), std::string::npos);
	// One point has nothing to divide: it sits at the start angle, not at NaN.
	const std::vector<std::string> single = draw([](TestItem *p_item) { p_item->draw_arc(Vector2(), 2, 0, 1, 1, Color()); });
	EXPECT_EQ(single, (std::vector<std::string>{ "polyline (2,0)" }));
	ErrorCapture errors;
	EXPECT_TRUE(draw([](TestItem *p_item) { p_item->draw_arc(Vector2(), 2, 0, 1, CanvasItem::MAX_ARC_POINTS + 1, Color()); }).empty());
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST_F(CanvasItemDrawTest, OlderSignaturesRunTheCurrentCommands) {
	ClassDB::get_method("CanvasItem", "draw_circle");
	// The signature hashes extensions compiled against the older forms ask
	// for, as the method-bind layer computes them (recorded from it, not
	// computed apart); pinned so that a change of the hashing or of a
	// signature shows.
	struct Case {
		const char *name;
		uint32_t hash;
	};
	const Case cases[] = {
		{ "draw_circle", 3063020269u },
		{ "draw_rect", 2417231121u },
		{ "draw_dashed_line", 684651049u },
		{ "draw_multiline", 2239075205u },
		{ "draw_multiline_colors", 4072951537u },
	};
	for (const Case &c : cases) {
		const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("CanvasItem", c.name);
		ASSERT_EQ(hashes.size(), 1) << c.name;
		EXPECT_EQ(hashes[0], c.hash) << c.name;
		EXPECT_NE(ClassDB::get_method_with_compatibility("CanvasItem", c.name, c.hash), ClassDB::get_method("CanvasItem", c.name)) << c.name;
	}
	const Vector<uint32_t> circle = ClassDB::get_method_compatibility_hashes("CanvasItem", "draw_circle");
	MethodBind *old = ClassDB::get_method_with_compatibility("CanvasItem", "draw_circle", circle[0]);
	ASSERT_NE(old, nullptr);
	EXPECT_EQ(draw([&](TestItem *p_item) {
		const Variant pos = Vector2(1, 1), radius = 3.0, color = Color(1, 1, 1, 1);
		const Variant *args[] = { &pos, &radius, &color };
		Callable::CallError error;
		old->call(p_item, args, 3, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	}),
			(std::vector<std::string>{ "ellipse (1,1)(3,3)" }));
}

TEST_F(CanvasItemDrawTest, TexturesDrawThemselvesAndNullOnesAreReported) {
	Ref<SizedTexture> texture;
	texture.instantiate();
	EXPECT_EQ(draw([&](TestItem *p_item) { p_item->draw_texture(texture, Vector2(1, 2)); }),
			(std::vector<std::string>{ "texture_rect (1,2)(8,4) 77" }));
	EXPECT_EQ(draw([&](TestItem *p_item) {
		p_item->draw_msdf_texture_rect_region(texture, Rect2(), Rect2(), Color(1, 1, 1, 1), 2.9);
		p_item->draw_msdf_texture_rect_region(texture, Rect2(), Rect2(), Color(1, 1, 1, 1), -2.9);
	}),
			(std::vector<std::string>{ "msdf 77 outline 2", "msdf 77 outline -2" }));
	ErrorCapture errors;
	EXPECT_TRUE(draw([](TestItem *p_item) {
		p_item->draw_texture(Ref<Texture2D>(), Vector2());
		p_item->draw_style_box(Ref<StyleBox>(), Rect2());
	}).empty());
	EXPECT_TRUE(errors.contains("Required object \"rp_texture\" is null."));
	EXPECT_TRUE(errors.contains("Required object \"rp_style_box\" is null."));
}

TEST_F(CanvasItemTest, PropertiesComeInTheirGroupsAndInterpolationIsInherited) {
	List<PropertyInfo> properties;
	ClassDB::get_property_list("CanvasItem", &properties, true);
	std::vector<std::string> groups;
	std::vector<std::string> first_in_group;
	bool group_open = false;
	for (const List<PropertyInfo>::Element *e = properties.front(); e; e = e->next()) {
		const std::string name = String(e->get().name).utf8().get_data();
		if (e->get().usage == PROPERTY_USAGE_GROUP) {
			groups.push_back(name + "/" + String(e->get().hint_string).utf8().get_data());
			group_open = true;
		} else if (group_open) {
			first_in_group.push_back(name);
			group_open = false;
		}
	}
	EXPECT_EQ(groups, (std::vector<std::string>{ "Visibility/", "Ordering/", "Texture/texture_", "Material/" }));
	EXPECT_EQ(first_in_group, (std::vector<std::string>{ "visible", "z_index", "texture_filter", "use_parent_material" }));

	bool valid = false;
	const Variant mode = ClassDB::class_get_default_property_value("CanvasItem", "physics_interpolation_mode", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(mode.get_type(), Variant::INT);
	EXPECT_EQ(int(mode), int(Node::PHYSICS_INTERPOLATION_MODE_INHERIT));
}

} // namespace
