#include "core/object/class_db.h"
#include "core/object/indexed_property_helper.h"

#include <gtest/gtest.h>

namespace {
// An object with a list of items, each with a text and a weight.
class ItemOwner : public Object {
	VXCLASS(ItemOwner, Object);

public:
	Vector<String> texts;
	Vector<double> weights;
	IndexedPropertyHelper helper;
	static IndexedPropertyHelper base_helper;

	int get_item_count() const { return texts.size(); }
	void set_item_text(int p_index, const String &p_text) { texts.write[p_index] = p_text; }
	String get_item_text(int p_index) const { return texts[p_index]; }
	void set_item_weight(int p_index, double p_weight) { weights.write[p_index] = p_weight; }
	double get_item_weight(int p_index) const { return weights[p_index]; }

	static void build_base(const String &p_prefix) {
		base_helper.set_prefix(p_prefix);
		base_helper.set_count_getter(&ItemOwner::get_item_count);
		base_helper.add_item_property(PropertyInfo(Variant::STRING, "text"), "", &ItemOwner::set_item_text, &ItemOwner::get_item_text);
		base_helper.add_item_property(PropertyInfo(Variant::FLOAT, "weight"), 1.0, &ItemOwner::set_item_weight, &ItemOwner::get_item_weight);
		IndexedPropertyHelper::add_base_helper(&base_helper);
	}

	explicit ItemOwner(int p_count = 3) {
		for (int i = 0; i < p_count; i++) {
			texts.push_back("t" + itos(i));
			weights.push_back(1.0);
		}
		helper.copy_for_instance(base_helper, this);
	}
};
IndexedPropertyHelper ItemOwner::base_helper;

class IndexedPropertyHelperTest : public ::testing::Test {
protected:
	void SetUp() override { ItemOwner::build_base("item_"); }
	void TearDown() override { IndexedPropertyHelper::clear_base_helpers(); }
};
} // namespace

TEST_F(IndexedPropertyHelperTest, NamesAddressItemsInRange) {
	ItemOwner owner(3);
	struct {
		const char *name;
		bool handled;
		const char *value;
	} cases[] = {
		{ "item_2/text", true, "t2" },
		{ "item_01/text", true, "t1" },
		{ "item_3/text", false, "" }, // index equals the count
		{ "item_-1/text", false, "" },
		{ "item_/text", false, "" },
		{ "item_x/text", false, "" },
		{ "item_1", false, "" },
		{ "item_0/colour", false, "" },
		{ "other_0/text", false, "" },
	};
	for (const auto &c : cases) {
		Variant value;
		EXPECT_EQ(owner.helper.get_item_value(c.name, value), c.handled) << c.name;
		EXPECT_EQ(owner.helper.set_item_value(c.name, "new"), c.handled) << c.name;
		Variant revert;
		EXPECT_EQ(owner.helper.get_item_revert(c.name, revert), c.handled) << c.name;
		if (c.handled) {
			EXPECT_EQ(String(value), c.value) << c.name;
			EXPECT_EQ(String(revert), "") << c.name;
		}
	}
	EXPECT_EQ(owner.texts[2], "new");
	EXPECT_EQ(owner.texts[1], "new");
	EXPECT_EQ(owner.texts[0], "t0");
	// Revert queries accept any well-formed registered name, in range or not.
	EXPECT_TRUE(owner.helper.can_revert_item("item_-1/text"));
	EXPECT_TRUE(owner.helper.can_revert_item("item_9/weight"));
	EXPECT_FALSE(owner.helper.can_revert_item("item_0/colour"));
	int index = 0;
	EXPECT_TRUE(owner.helper.is_item_property_name("item_-4/weight", &index));
	EXPECT_EQ(index, -4);
}

TEST_F(IndexedPropertyHelperTest, PrefixWithSlashSplitsAtTheLastOne) {
	IndexedPropertyHelper::clear_base_helpers();
	ItemOwner::build_base("popup/item_");
	ItemOwner owner(5);
	Variant value;
	ASSERT_TRUE(owner.helper.get_item_value("popup/item_4/text", value));
	EXPECT_EQ(String(value), "t4");
}

// Items are listed in index order, sub-properties in registration order; only
// values that differ from their default are marked for saving.
TEST_F(IndexedPropertyHelperTest, ListingMarksOnlyChangedValuesForStorage) {
	ItemOwner owner(2);
	owner.texts.write[0] = "";
	List<PropertyInfo> list;
	owner.helper.list_item_properties(&list);
	const char *names[] = { "item_0/text", "item_0/weight", "item_1/text", "item_1/weight" };
	const bool stored[] = { false, false, true, false };
	ASSERT_EQ(list.size(), 4);
	int i = 0;
	for (const List<PropertyInfo>::Element *e = list.front(); e; e = e->next()) {
		const PropertyInfo &info = e->get();
		EXPECT_EQ(String(info.name), names[i]);
		EXPECT_EQ(bool(info.usage & PROPERTY_USAGE_STORAGE), stored[i]) << names[i];
		EXPECT_TRUE(info.usage & PROPERTY_USAGE_EDITOR) << names[i];
		i++;
	}
	owner.set_item_weight(1, 2.5);
	list.clear();
	owner.helper.list_item_properties(&list);
	EXPECT_TRUE(list.back()->get().usage & PROPERTY_USAGE_STORAGE);
}
