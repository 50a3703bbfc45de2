#include "scene/resources/theme.h"

#include "core/object/callable_method_pointer.h"
#include "scene/theme/theme_db.h"
#include "tests/support/signal_counter.h"

#include <gtest/gtest.h>

namespace {

class ThemeVariationTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<Theme>(); }
	void SetUp() override {
		theme.instantiate();
		theme->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	}
	void TearDown() override { theme.unref(); }

	static std::vector<std::string> names(const List<StringName> &p_list) {
		std::vector<std::string> out;
		for (const List<StringName>::Element *e = p_list.front(); e; e = e->next()) {
			out.push_back(String(e->get()).utf8().get_data());
		}
		return out;
	}
	static std::vector<std::string> names(const Vector<StringName> &p_list) {
		std::vector<std::string> out;
		for (int64_t i = 0; i < p_list.size(); i++) {
			out.push_back(String(p_list[i]).utf8().get_data());
		}
		return out;
	}

	bool get_base_empty(const StringName &p_type) const { return theme->get_type_variation_base(p_type).is_empty(); }

	Ref<Theme> theme;
	SignalCounter changes;
};

TEST_F(ThemeVariationTest, MarkingMovesATypeBetweenBasesAndRefusesBadNames) {
	theme->set_type_variation("Flat", "Button");
	theme->set_type_variation("Big", "Button");
	EXPECT_TRUE(theme->is_type_variation("Flat", "Button"));
	EXPECT_EQ(theme->get_type_variation_base("Flat"), StringName("Button"));
	EXPECT_EQ(changes.count, 2);

	// Marking again, even with the same base, moves it to the list's end.
	theme->set_type_variation("Flat", "Button");
	List<StringName> list;
	theme->get_type_variation_list("Button", &list);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "Big", "Flat" }));

	theme->set_type_variation("Flat", "Label");
	list.clear();
	theme->get_type_variation_list("Button", &list);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "Big" }));
	EXPECT_FALSE(theme->is_type_variation("Flat", "Button"));

	// Refused: invalid names, an empty variation or base, a class name.
	const int before = changes.count;
	theme->set_type_variation("bad name", "Button");
	theme->set_type_variation("Flat", "bad/base");
	theme->set_type_variation("", "Button");
	theme->set_type_variation("Object", "Button");
	theme->set_type_variation("Flat", "");
	EXPECT_EQ(changes.count, before);
	EXPECT_EQ(theme->get_type_variation_base("Flat"), StringName("Label"));
	EXPECT_TRUE(theme->get_type_variation_base("Object").is_empty());

	theme->clear_type_variation("Flat");
	EXPECT_TRUE(theme->get_type_variation_base("Flat").is_empty());
	theme->clear_type_variation("Flat"); // reported, nothing changes
	EXPECT_EQ(changes.count, before + 1);

	theme->clear();
	EXPECT_TRUE(theme->get_type_variation_base("Big").is_empty());
}

TEST_F(ThemeVariationTest, VariationListsAreDepthFirstAndSurviveLoops) {
	theme->set_type_variation("A", "Base");
	theme->set_type_variation("A1", "A");
	theme->set_type_variation("B", "Base");
	theme->set_type_variation("A2", "A");
	// A loop back to the base's own variations.
	theme->set_type_variation("Base", "A2");
	List<StringName> list;
	theme->get_type_variation_list("Base", &list);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "A", "A1", "A2", "Base", "B" }));

	// Scripts get the same listing by name.
	const Vector<String> by_script = theme->call("get_type_variation_list", "Base");
	ASSERT_EQ(by_script.size(), 5);
	EXPECT_EQ(by_script[1], String("A1"));

	// Names the caller listed already are skipped with what is below them.
	list.clear();
	list.push_back("A");
	theme->get_type_variation_list("Base", &list);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "A", "B" }));
}

TEST_F(ThemeVariationTest, DependenciesRunFromTheVariationToTheRootClass) {
	struct Case {
		const char *base;
		const char *variation;
		std::vector<std::string> expected;
	};
	theme->set_type_variation("Flat", "Plain");
	theme->set_type_variation("Plain", "RefCounted");
	theme->set_type_variation("Loop1", "Loop2");
	theme->set_type_variation("Loop2", "Loop1");
	const Case cases[] = {
		{ "RefCounted", "", { "RefCounted", "Object" } },
		{ "RefCounted", "Flat", { "Flat", "Plain", "RefCounted", "Object" } },
		// The variation comes first even when it is the base.
		{ "Plain", "Plain", { "Plain", "RefCounted", "Plain" } },
		{ "Custom", "", { "Custom" } },
		{ "", "", {} },
		// A chain that loops ends instead of running forever.
		{ "Custom", "Loop1", { "Loop1", "Loop2", "Custom" } },
	};
	for (const Case &c : cases) {
		Vector<StringName> result;
		theme->collect_type_dependencies(c.base, c.variation, result);
		EXPECT_EQ(names(result), c.expected) << c.base << " / " << c.variation;
	}
}

TEST_F(ThemeVariationTest, MergingFoldsItemsVariationsAndDefaultsWithOneChange) {
	theme->set_constant("keep", "Button", 1);
	theme->set_constant("replace", "Button", 2);
	theme->set_default_font_size(10);
	theme->set_default_base_scale(1.5f);
	Ref<Theme> other;
	other.instantiate();
	other->set_constant("replace", "Button", 20);
	other->set_constant("added", "Button", 3);
	other->set_color("font_color", "Label", Color(1, 0, 0, 1));
	other->set_type_variation("Flat", "Button");
	other->set_default_font_size(14);
	const int before = changes.count;

	theme->merge_with(other);
	EXPECT_EQ(changes.count, before + 1);
	EXPECT_EQ(theme->get_constant("keep", "Button"), 1);
	EXPECT_EQ(theme->get_constant("replace", "Button"), 20);
	EXPECT_EQ(theme->get_constant("added", "Button"), 3);
	EXPECT_EQ(theme->get_color("font_color", "Label"), Color(1, 0, 0, 1));
	EXPECT_TRUE(theme->is_type_variation("Flat", "Button"));
	EXPECT_EQ(theme->get_default_font_size(), 14);
	// An unset default in the other theme keeps ours.
	EXPECT_FLOAT_EQ(theme->get_default_base_scale(), 1.5f);
	List<StringName> items;
	theme->get_theme_item_list(Theme::DATA_TYPE_CONSTANT, "Button", &items);
	EXPECT_EQ(names(items), (std::vector<std::string>{ "keep", "replace", "added" }));

	theme->merge_with(Ref<Theme>());
	EXPECT_EQ(changes.count, before + 1);
	// Frozen changes were released: later writes notify again.
	theme->set_constant("later", "Button", 4);
	EXPECT_EQ(changes.count, before + 2);
}

TEST(ThemeDBClassChainTest, ClassesListAncestorsOtherNamesStandAlone) {
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	Vector<StringName> result;
	ThemeDB::collect_class_chain("RefCounted", result);
	ThemeDB::collect_class_chain("NotAClass", result);
	ThemeDB::collect_class_chain(StringName(), result);
	ASSERT_EQ(result.size(), 3);
	EXPECT_EQ(result[0], StringName("RefCounted"));
	EXPECT_EQ(result[1], StringName("Object"));
	EXPECT_EQ(result[2], StringName("NotAClass"));
}

} // namespace

namespace {

TEST_F(ThemeVariationTest, RemovingAndRenamingTypesCarryTheirVariations) {
	theme->set_constant("c", "Base", 1);
	theme->set_type_variation("Base", "Root");
	theme->set_type_variation("Mid", "Base");
	theme->set_type_variation("Leaf", "Mid");

	theme->rename_type("Base", "NewBase");
	EXPECT_EQ(theme->get_constant("c", "NewBase"), 1);
	EXPECT_FALSE(theme->has_constant("c", "Base"));
	EXPECT_TRUE(theme->is_type_variation("NewBase", "Root"));
	EXPECT_TRUE(get_base_empty("Base"));
	// Every variation below the old name, at any depth, now sits right
	// under the new one.
	EXPECT_TRUE(theme->is_type_variation("Mid", "NewBase"));
	EXPECT_TRUE(theme->is_type_variation("Leaf", "NewBase"));

	theme->remove_type("NewBase");
	EXPECT_FALSE(theme->has_constant("c", "NewBase"));
	EXPECT_TRUE(get_base_empty("NewBase"));
	EXPECT_TRUE(get_base_empty("Mid"));
	EXPECT_TRUE(get_base_empty("Leaf"));

	theme->add_type("Fresh");
	List<StringName> types;
	theme->get_type_list(&types);
	EXPECT_EQ(names(types), (std::vector<std::string>{ "Fresh" }));
}

TEST_F(ThemeVariationTest, ItemsAndVariationsRoundTripAsGroupedProperties) {
	theme->set_type_variation("Flat", "Button");
	theme->set_constant("separation", "Flat", 4);
	theme->set_color("font_color", "Button", Color(1, 0, 0, 1));
	theme->set_font_size("font_size", "Button", 12);
	List<PropertyInfo> props;
	theme->get_property_list(&props);
	std::vector<std::string> listed;
	for (const List<PropertyInfo>::Element *e = props.front(); e; e = e->next()) {
		if (e->get().name.begins_with("Button") || e->get().name.begins_with("Flat")) {
			listed.push_back(e->get().name.utf8().get_data());
		}
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "Button", "Button/colors/font_color", "Button/font_sizes/font_size", "Flat", "Flat/base_type", "Flat/constants/separation" }));

	Ref<Theme> copy;
	copy.instantiate();
	for (const List<PropertyInfo>::Element *e = props.front(); e; e = e->next()) {
		const String &name = e->get().name;
		if (name.contains("/")) {
			bool valid = false;
			copy->set(name, theme->get(name), &valid);
			EXPECT_TRUE(valid) << name.utf8().get_data();
		}
	}
	EXPECT_TRUE(copy->is_type_variation("Flat", "Button"));
	EXPECT_EQ(copy->get_constant("separation", "Flat"), 4);
	EXPECT_EQ(copy->get_color("font_color", "Button"), Color(1, 0, 0, 1));
	EXPECT_EQ(copy->get_font_size("font_size", "Button"), 12);
	// A missing icon reads as null; an unknown kind is not a theme property.
	EXPECT_TRUE(theme->get("Button/icons/none").get_type() == Variant::NIL || theme->get("Button/icons/none").operator Object *() == nullptr);
	bool valid = true;
	theme->get("Button/unknown/x", &valid);
	EXPECT_FALSE(valid);
}

} // namespace
