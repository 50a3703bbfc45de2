#include "scene/main/viewport.h"

#include "tests/scene/main/viewport_test_fixture.h"
#include "scene/main/window.h"
#include "tests/support/child_check.h"

#include <cstdlib>

namespace {

// Logs every input stage it is handed, and may accept the event in one.
class InputLogNode : public Node {
	VXCLASS(InputLogNode, Node);

	void _log(const char *p_stage, const Ref<InputEvent> &p_event) {
		if (log) {
			log->push_back(String(get_name()).utf8().get_data() + std::string(":") + p_stage);
		}
		last_event = p_event;
		if (accept_in == std::string(p_stage)) {
			get_viewport()->set_input_as_handled();
		}
	}

public:
	static inline std::vector<std::string> *log = nullptr;
	std::string accept_in;
	Ref<InputEvent> last_event;

	void input(const Ref<InputEvent> &p_event) override { _log("input", p_event); }
	void shortcut_input(const Ref<InputEvent> &p_event) override { _log("shortcut", p_event); }
	void unhandled_key_input(const Ref<InputEvent> &p_event) override { _log("unhandled_key", p_event); }
	void unhandled_input(const Ref<InputEvent> &p_event) override { _log("unhandled", p_event); }

	void listen() {
		set_process_input(true);
		set_process_shortcut_input(true);
		set_process_unhandled_key_input(true);
		set_process_unhandled_input(true);
	}
};

class ViewportInputTest : public ViewportTest {
protected:
	static void SetUpTestSuite() {
		ViewportTest::SetUpTestSuite();
		ClassDB::register_class<InputLogNode>();
		ClassDB::register_class<InputEventKey>();
		ClassDB::register_class<InputEventMouseButton>();
		ClassDB::register_class<InputEventMouseMotion>();
		ClassDB::register_class<InputEventJoypadButton>();
	}
	void SetUp() override {
		ViewportTest::SetUp();
		InputLogNode::log = &log;
		vp = add_sub_viewport("vp", root);
	}
	void TearDown() override {
		InputLogNode::log = nullptr;
		ViewportTest::TearDown();
	}
	InputLogNode *listener(const char *p_name, Node *p_parent) {
		InputLogNode *node = memnew(InputLogNode);
		node->set_name(p_name);
		p_parent->add_child(node);
		node->listen();
		return node;
	}
	template <typename T>
	static Ref<T> event() {
		Ref<T> ev;
		ev.instantiate();
		return ev;
	}

	SubViewport *vp = nullptr;
};

TEST_F(ViewportInputTest, EachKindOfEventVisitsItsStagesInOrder) {
	listener("n", vp);
	vp->push_input(event<InputEventKey>());
	EXPECT_EQ(take_log(), (Log{ "n:input", "n:shortcut", "n:unhandled_key", "n:unhandled" }));
	vp->push_input(event<InputEventMouseMotion>());
	EXPECT_EQ(take_log(), (Log{ "n:input", "n:unhandled" }));
	vp->push_input(event<InputEventJoypadButton>());
	EXPECT_EQ(take_log(), (Log{ "n:input", "n:shortcut", "n:unhandled" }));
}

TEST_F(ViewportInputTest, AHandlerEndsTheRoadAndLaterMembersComeFirst) {
	listener("first", vp);
	InputLogNode *second = listener("second", vp);
	second->accept_in = "shortcut";
	vp->push_input(event<InputEventKey>());
	EXPECT_EQ(take_log(), (Log{ "second:input", "first:input", "second:shortcut" }));
	EXPECT_TRUE(vp->is_input_handled());
	// The flag is cleared by the next push.
	second->accept_in = "input";
	vp->push_input(event<InputEventMouseMotion>());
	EXPECT_EQ(take_log(), (Log{ "second:input" }));
}

TEST_F(ViewportInputTest, EventsArriveInViewportCoordinatesAndTheCallersEventIsKept) {
	InputLogNode *n = listener("n", vp);
	vp->set_global_canvas_transform(Transform2D(0, Vector2(2, 2), 0, Vector2(10, 0)));
	Ref<InputEventMouseButton> click = event<InputEventMouseButton>();
	click->set_position(Vector2(30, 40));
	vp->push_input(click);
	const Ref<InputEventMouseButton> seen = n->last_event;
	ASSERT_TRUE(seen.is_valid());
	EXPECT_EQ(seen->get_position(), Vector2(10, 20));
	EXPECT_EQ(seen->get_global_position(), Vector2(10, 20));
	EXPECT_EQ(click->get_position(), Vector2(30, 40));
	vp->push_input(click, true);
	EXPECT_EQ(Ref<InputEventMouseButton>(n->last_event)->get_position(), Vector2(30, 40));
}

TEST_F(ViewportInputTest, UnhandledPointerEventsWaitForPicking) {
	listener("n", vp);
	vp->set_physics_object_picking(true);
	EXPECT_TRUE(vp->is_in_group("_picking_viewports"));
	vp->push_input(event<InputEventMouseButton>());
	EXPECT_EQ(take_log(), (Log{ "n:input", "n:unhandled" }));
	EXPECT_EQ(vp->get_picking_event_count(), 1);
	EXPECT_TRUE(vp->is_input_handled());
	vp->push_input(event<InputEventKey>());
	EXPECT_EQ(vp->get_picking_event_count(), 1);

	// The physics step's picking pass drains the queue.
	tree->physics_process(1.0 / 60.0);
	EXPECT_EQ(vp->get_picking_event_count(), 0);

	vp->push_input(event<InputEventMouseButton>());
	vp->set_physics_object_picking(false);
	EXPECT_EQ(vp->get_picking_event_count(), 0);
	EXPECT_FALSE(vp->is_in_group("_picking_viewports"));
}

TEST_F(ViewportInputTest, DisabledViewportsDropEvents) {
	listener("n", vp);
	vp->set_disable_input(true);
	vp->push_input(event<InputEventKey>());
	EXPECT_TRUE(take_log().empty());
	vp->set_disable_input(false);
	vp->set_disable_input_override(true);
	EXPECT_FALSE(vp->is_input_disabled());
	vp->push_input(event<InputEventKey>());
	EXPECT_TRUE(take_log().empty());
}

// The deprecation warning comes once per process: the first call is made in
// a child process of its own.
TEST_F(ViewportInputTest, PushUnhandledRunsOnlyTheUnhandledStagesAndWarnsOnce) {
	listener("n", vp);
	EXPECT_EXIT(
			{
				{
					ErrorCapture errors;
					vp->push_unhandled_input(event<InputEventKey>());
					CHILD_CHECK(errors.contains("The \"push_unhandled_input()\" method is deprecated, use \"push_input()\" instead."));
				}
				ErrorCapture errors;
				vp->push_unhandled_input(event<InputEventMouseMotion>());
				CHILD_CHECK(errors.count_reports() == 0u);
				std::_Exit(0);
			},
			testing::ExitedWithCode(0), "");

	vp->push_unhandled_input(event<InputEventKey>());
	EXPECT_EQ(take_log(), (Log{ "n:shortcut", "n:unhandled_key", "n:unhandled" }));
	vp->push_unhandled_input(event<InputEventMouseMotion>());
	EXPECT_EQ(take_log(), (Log{ "n:unhandled" }));
}

TEST_F(ViewportInputTest, RefusedOutsideTheTreeAndForNullEvents) {
	SubViewport *outside = add_sub_viewport("outside", nullptr);
	{
		ErrorCapture errors;
		outside->push_input(event<InputEventKey>());
		EXPECT_TRUE(errors.contains("Condition \"!is_inside_tree()\" is true."));
	}
	{
		ErrorCapture errors;
		vp->push_input(Ref<InputEvent>());
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	memdelete(outside);
}

TEST_F(ViewportInputTest, NonLocalHandlingSharesTheWindowsFlag) {
	Window *window = memnew(Window);
	window->set_name("w");
	root->add_child(window);
	SubViewport *inner = add_sub_viewport("inner", window);
	inner->set_handle_input_locally(false);
	inner->set_input_as_handled();
	EXPECT_TRUE(window->is_input_handled());
	EXPECT_TRUE(inner->is_input_handled());

	SubViewport *local = add_sub_viewport("local", window);
	EXPECT_FALSE(local->is_input_handled());
}

} // namespace
