#include "scene/main/shader_globals_override.h"

#include "core/object/callable_method_pointer.h"
#include "scene/main/status_indicator.h"
#include "tests/scene/main/viewport_test_fixture.h"

namespace {

class ShaderGlobalsOverrideTest : public ViewportTest {
protected:
	static void SetUpTestSuite() {
		ViewportTest::SetUpTestSuite();
		ClassDB::register_class<ShaderGlobalsOverride>();
		ClassDB::register_class<StatusIndicator>();
	}
	void SetUp() override {
		ViewportTest::SetUp();
		rs.global_parameters = {
			{ "tint", RenderingServer::GLOBAL_VAR_TYPE_COLOR },
			{ "mask", RenderingServer::GLOBAL_VAR_TYPE_BVEC3 },
			{ "matrix", RenderingServer::GLOBAL_VAR_TYPE_MAT2 },
			{ "noise", RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2D },
		};
	}
	ShaderGlobalsOverride *make_override(const char *p_name) {
		ShaderGlobalsOverride *o = memnew(ShaderGlobalsOverride);
		o->set_name(p_name);
		return o;
	}
	static const PropertyInfo *find(const List<PropertyInfo> &p_list, const char *p_name) {
		for (const List<PropertyInfo>::Element *e = p_list.front(); e; e = e->next()) {
			if (e->get().name == p_name) {
				return &e->get();
			}
		}
		return nullptr;
	}
};

TEST_F(ShaderGlobalsOverrideTest, PropertiesFollowTheServersParameters) {
	ShaderGlobalsOverride *o = make_override("o");
	List<PropertyInfo> list;
	o->get_property_list(&list);
	const PropertyInfo *mask = find(list, "params/mask");
	ASSERT_NE(mask, nullptr);
	EXPECT_EQ(mask->type, Variant::INT);
	EXPECT_EQ(mask->hint, PROPERTY_HINT_FLAGS);
	EXPECT_EQ(mask->hint_string, String("x,y,z"));
	EXPECT_EQ(find(list, "params/matrix")->type, Variant::PACKED_FLOAT32_ARRAY);
	// Unchecked entries are not saved.
	EXPECT_FALSE(find(list, "params/tint")->usage & PROPERTY_USAGE_STORAGE);

	o->set("params/tint", Color(1, 0, 0, 1));
	list.clear();
	o->get_property_list(&list);
	EXPECT_TRUE(find(list, "params/tint")->usage & PROPERTY_USAGE_STORAGE);
	EXPECT_EQ(Color(o->get("params/tint")), Color(1, 0, 0, 1));
	// Stored but not sent outside the tree; names without the prefix are not ours.
	EXPECT_TRUE(rs.global_overrides.empty());
	bool valid = true;
	o->set("tint", Color(0, 1, 0, 1), &valid);
	EXPECT_FALSE(valid);
	memdelete(o);
}

TEST_F(ShaderGlobalsOverrideTest, OnlyTheFirstInTheTreeIsActiveAndTheNextTakesOver) {
	ShaderGlobalsOverride *first = make_override("first");
	first->set("params/tint", Color(1, 0, 0, 1));
	root->add_child(first);
	EXPECT_TRUE(first->is_active());
	ASSERT_EQ(rs.global_overrides.size(), 1u);
	EXPECT_EQ(rs.global_overrides[0].first, "tint");

	ShaderGlobalsOverride *second = make_override("second");
	second->set("params/tint", Color(0, 0, 1, 1));
	root->add_child(second);
	EXPECT_FALSE(second->is_active());
	EXPECT_EQ(second->get_configuration_warnings().size(), 1);
	EXPECT_EQ(rs.global_overrides.size(), 1u);

	rs.global_overrides.clear();
	root->remove_child(first);
	ASSERT_EQ(rs.global_overrides.size(), 1u);
	EXPECT_EQ(rs.global_overrides[0].second.get_type(), Variant::NIL);
	EXPECT_FALSE(second->is_active());
	queue.flush();
	EXPECT_TRUE(second->is_active());
	ASSERT_EQ(rs.global_overrides.size(), 2u);
	EXPECT_EQ(Color(rs.global_overrides[1].second), Color(0, 0, 1, 1));

	// While active, nil unchecks and removes at once.
	second->set("params/tint", Variant());
	EXPECT_EQ(rs.global_overrides.back().second.get_type(), Variant::NIL);
	List<PropertyInfo> list;
	second->get_property_list(&list);
	EXPECT_FALSE(find(list, "params/tint")->usage & PROPERTY_USAGE_CHECKED);
	memdelete(first);
}

TEST_F(ShaderGlobalsOverrideTest, TexturesAreSentByTheirRID) {
	ShaderGlobalsOverride *o = make_override("o");
	root->add_child(o);
	Ref<Texture2D> texture;
	texture.instantiate();
	o->set("params/noise", Variant(texture.ptr()));
	ASSERT_EQ(rs.global_overrides.size(), 1u);
	EXPECT_EQ(rs.global_overrides[0].second.get_type(), Variant::RID);
}

TEST_F(ShaderGlobalsOverrideTest, StatusIndicatorOnlyKeepsItsPropertiesHeadless) {
	StatusIndicator *indicator = memnew(StatusIndicator);
	indicator->set_tooltip("Running");
	indicator->set_menu(NodePath("Menu"));
	root->add_child(indicator);
	EXPECT_FALSE(indicator->has_indicator());
	EXPECT_EQ(indicator->get_rect(), Rect2());
	indicator->set_visible(false);
	indicator->set_visible(true);
	EXPECT_FALSE(indicator->has_indicator());
	EXPECT_EQ(indicator->get_tooltip(), String("Running"));
	EXPECT_EQ(indicator->get_menu(), NodePath("Menu"));
	std::vector<Variant> pressed;
	struct Listener : public Object {
		std::vector<Variant> *out = nullptr;
		void on_pressed(int p_button, const Vector2i &p_position) {
			out->push_back(p_button);
			out->push_back(p_position);
		}
	} listener;
	listener.out = &pressed;
	indicator->connect("pressed", callable_mp(&listener, &Listener::on_pressed));
	indicator->_callback(2, Vector2i(5, 6));
	ASSERT_EQ(pressed.size(), 2u);
	EXPECT_EQ(int(pressed[0]), 2);
	EXPECT_EQ(Vector2i(pressed[1]), Vector2i(5, 6));
}

} // namespace
