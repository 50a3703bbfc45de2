#include "scene/main/missing_node.h"

#include "core/object/callable_method_pointer.h"
#include "tests/scene/main/scene_test_nodes.h"

namespace {

class MissingNodeTest : public SceneTreeTest {
protected:
	void SetUp() override {
		SceneTreeTest::SetUp();
		ClassDB::register_class<MissingNode>();
	}
};

TEST_F(MissingNodeTest, RecordsPropertiesWhileRecordingAndKeepsThemAfter) {
	MissingNode *node = memnew(MissingNode);
	bool valid = true;
	node->set("speed", 3, &valid);
	EXPECT_FALSE(valid);
	node->set_recording_properties(true);
	node->set("speed", 3);
	node->set("label", "x");
	node->set("speed", 4);
	// Bound properties of the node still go to the node itself.
	node->set("process_priority", 2);
	node->set_recording_properties(false);
	EXPECT_EQ(int(node->get("speed")), 4);
	EXPECT_EQ(node->get_process_priority(), 2);
	node->set("speed", 5);
	EXPECT_EQ(int(node->get("speed")), 5);
	valid = true;
	node->set("other", 1, &valid);
	EXPECT_FALSE(valid);

	List<PropertyInfo> properties;
	node->get_property_list(&properties);
	std::vector<std::string> recorded;
	for (const List<PropertyInfo>::Element *e = properties.front(); e; e = e->next()) {
		if (e->get().name == StringName("speed") || e->get().name == StringName("label")) {
			recorded.push_back(String(e->get().name).utf8().get_data());
			EXPECT_EQ(e->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
	EXPECT_EQ(recorded, Log({ "speed", "label" }));
	memdelete(node);
}

class Sink : public Object {
public:
	void hit() {}
};

TEST_F(MissingNodeTest, SignalsAndWarnings) {
	MissingNode *node = memnew(MissingNode);
	Sink sink;
	{
		ErrorCapture errors;
		EXPECT_NE(node->connect("went_off", callable_mp(&sink, &Sink::hit)), OK);
	}
	node->set_recording_signals(true);
	EXPECT_EQ(node->connect("went_off", callable_mp(&sink, &Sink::hit)), OK);
	EXPECT_TRUE(node->has_signal("went_off"));

	struct Case {
		const char *cls;
		const char *scene;
		const char *first;
	} cases[] = {
		{ "", "", "Unrecognized missing node. Check scene dependency errors for details." },
		{ "Enemy", "", "This node was saved as class type 'Enemy', which was no longer available when this scene was loaded." },
		{ "Enemy", "res://gone.scn", "This node was an instance of scene 'res://gone.scn', which was no longer available when this scene was loaded." },
	};
	for (const Case &c : cases) {
		node->set_original_class(c.cls);
		node->set_original_scene(c.scene);
		const PackedStringArray warnings = node->get_configuration_warnings();
		ASSERT_FALSE(warnings.is_empty());
		EXPECT_EQ(warnings[0], String(c.first));
	}
	node->disconnect("went_off", callable_mp(&sink, &Sink::hit));
	memdelete(node);
}

} // namespace
