#include "scene/main/canvas_layer.h"

#include "scene/main/canvas_item.h"

#include "core/object/callable_method_pointer.h"
#include "core/variant/variant_glue.h"
#include "tests/scene/main/viewport_test_fixture.h"

#include <cmath>

namespace {

class PlainItem : public CanvasItem {
	VXCLASS(PlainItem, CanvasItem);

public:
	Transform2D get_transform() const override { return Transform2D(); }
};

class CanvasLayerTest : public ViewportTest {
protected:
	static void SetUpTestSuite() {
		ViewportTest::SetUpTestSuite();
		ClassDB::register_class<CanvasLayer>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<PlainItem>();
	}
	CanvasLayer *layer(const char *p_name, Node *p_parent, int p_layer = 1) {
		CanvasLayer *l = memnew(CanvasLayer);
		l->set_name(p_name);
		l->set_layer(p_layer);
		if (p_parent) {
			p_parent->add_child(l);
		}
		return l;
	}
	std::string stacking(CanvasLayer *p_layer, int p_layer_number, int p_index) {
		return "viewport_set_canvas_stacking " + ViewportServerRecorder::id(p_layer->get_canvas()) + " " + std::to_string(p_layer_number) + " " + std::to_string(p_index);
	}
};

class VisibilityCounter : public Object {
public:
	int count = 0;
	void on_changed() { count++; }
};

TEST_F(CanvasLayerTest, StackingWaitsForTheDeferredPassAndFollowsSiblingMoves) {
	Node *parent = make("parent", root);
	CanvasLayer *a = layer("a", parent, 3);
	CanvasLayer *b = layer("b", parent, 3);
	Viewport *vp = root->get_viewport();
	EXPECT_TRUE(vp->get_registered_canvas_layers().has(a));
	EXPECT_TRUE(rs.entries("viewport_set_canvas_stacking").empty());
	queue.flush();
	EXPECT_EQ(rs.entries("viewport_set_canvas_stacking"), (std::vector<std::string>{ stacking(a, 3, 0), stacking(b, 3, 1) }));

	rs.log.clear();
	parent->move_child(b, 0);
	queue.flush();
	const std::vector<std::string> restack = rs.entries("viewport_set_canvas_stacking");
	ASSERT_EQ(restack.size(), 2u);
	EXPECT_NE(std::find(restack.begin(), restack.end(), stacking(b, 3, 0)), restack.end());
	EXPECT_NE(std::find(restack.begin(), restack.end(), stacking(a, 3, 1)), restack.end());

	parent->remove_child(a);
	EXPECT_FALSE(vp->get_registered_canvas_layers().has(a));
	// b still keeps the parent's order connection.
	EXPECT_TRUE(parent->is_connected("child_order_changed", callable_mp(vp, &Viewport::canvas_parent_mark_dirty).bind(parent)));
	parent->remove_child(b);
	EXPECT_FALSE(parent->has_connections("child_order_changed"));
	memdelete(b);
	memdelete(a);
}

TEST_F(CanvasLayerTest, TransformPartsSplitAndRebuild) {
	CanvasLayer *l = layer("l", nullptr);
	l->set_transform(Transform2D(0.5, Vector2(2, 3), 0, Vector2(10, 20)));
	EXPECT_NEAR(l->get_rotation(), 0.5, 1e-6);
	EXPECT_NEAR(l->get_scale().x, 2, 1e-5);
	EXPECT_NEAR(l->get_scale().y, 3, 1e-5);
	EXPECT_EQ(l->get_offset(), Vector2(10, 20));

	Transform2D flipped;
	flipped.columns[1] = Vector2(0, -1);
	l->set_transform(flipped);
	EXPECT_LT(l->get_scale().y, 0);

	l->set_transform(Transform2D());
	l->set_rotation(Math_PI / 2);
	l->set_offset(Vector2(1, 1));
	EXPECT_NEAR(l->get_transform().columns[0].y, 1, 1e-6);
	EXPECT_EQ(l->get_transform().get_origin(), Vector2(1, 1));
	memdelete(l);
}

TEST_F(CanvasLayerTest, FollowModeParentsTheCanvasToTheWorldCanvas) {
	CanvasLayer *l = layer("l", nullptr);
	l->set_follow_viewport(true);
	l->set_follow_viewport_scale(-2.0f);
	EXPECT_EQ(l->get_follow_viewport_scale(), -2.0f);
	// Outside the tree with no viewport: the layer transform, scaled.
	EXPECT_EQ(l->get_final_transform(), Transform2D(0, Vector2(-2, -2), 0, Vector2()));

	root->add_child(l);
	Viewport *vp = root->get_viewport();
	EXPECT_EQ(rs.entries("canvas_set_parent").back(), "canvas_set_parent " + ViewportServerRecorder::id(l->get_canvas()) + " " + ViewportServerRecorder::id(vp->get_world_2d()->get_canvas()) + " -2.000000");
	vp->set_canvas_transform(Transform2D(0, Vector2(5, 0)));
	EXPECT_EQ(l->get_final_transform().get_origin(), Vector2(5, 0));
	root->remove_child(l);
	EXPECT_EQ(rs.entries("canvas_set_parent").back(), "canvas_set_parent " + ViewportServerRecorder::id(l->get_canvas()) + " 0 1.000000");
	memdelete(l);
}

TEST_F(CanvasLayerTest, VisibilityChangesSignalOnceAndHideDirectCanvasItems) {
	CanvasLayer *l = layer("l", nullptr);
	PlainItem *item = memnew(PlainItem);
	l->add_child(item);
	VisibilityCounter counter;
	l->connect("visibility_changed", callable_mp(&counter, &VisibilityCounter::on_changed));
	l->show();
	EXPECT_EQ(counter.count, 0);
	rs.log.clear();
	l->hide();
	l->hide();
	EXPECT_EQ(counter.count, 1);
	EXPECT_FALSE(l->is_visible());
	EXPECT_EQ(rs.entries("visible").front(), "visible " + ViewportServerRecorder::id(item->get_canvas_item()) + " 0");
	EXPECT_TRUE(item->is_visible());
	memdelete(l);
}

TEST_F(CanvasLayerTest, CustomViewportMovesTheCanvasAndItsOrderConnection) {
	Node *parent = make("parent", root);
	SubViewport *other = add_sub_viewport("other", root);
	CanvasLayer *l = layer("l", parent);
	Viewport *tree_vp = root->get_viewport();
	l->set_custom_viewport(other);
	EXPECT_EQ(l->get_custom_viewport(), other);
	EXPECT_EQ(l->get_attached_viewport_rid(), other->get_viewport_rid());
	EXPECT_TRUE(other->get_registered_canvas_layers().has(l));
	EXPECT_FALSE(tree_vp->get_registered_canvas_layers().has(l));
	EXPECT_TRUE(parent->is_connected("child_order_changed", callable_mp(static_cast<Viewport *>(other), &Viewport::canvas_parent_mark_dirty).bind(parent)));
	EXPECT_FALSE(parent->is_connected("child_order_changed", callable_mp(tree_vp, &Viewport::canvas_parent_mark_dirty).bind(parent)));
	{
		ErrorCapture errors;
		l->set_custom_viewport(nullptr);
		EXPECT_TRUE(errors.contains("Cannot set viewport to nullptr."));
	}
	EXPECT_EQ(l->get_custom_viewport(), other);
	// Leaving the tree disconnects cleanly.
	ErrorCapture errors;
	parent->remove_child(l);
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_FALSE(parent->has_connections("child_order_changed"));
	// A node that is no viewport clears the custom viewport.
	l->set_custom_viewport(parent);
	EXPECT_EQ(l->get_custom_viewport(), nullptr);
	EXPECT_EQ(l->get_viewport_size(), Vector2(1, 1));
	memdelete(l);
}

TEST_F(CanvasLayerTest, AFreedCustomViewportFallsBackToTheTreesViewport) {
	SubViewport *other = add_sub_viewport("other", nullptr);
	CanvasLayer *l = layer("l", nullptr);
	l->set_custom_viewport(other);
	memdelete(other);
	root->add_child(l);
	EXPECT_EQ(l->get_attached_viewport_rid(), root->get_viewport()->get_viewport_rid());
	EXPECT_EQ(l->get_viewport_size(), root->get_viewport()->get_visible_rect().size);
}

} // namespace
