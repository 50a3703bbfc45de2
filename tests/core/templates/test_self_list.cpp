#include "core/templates/self_list.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
	int id;
	SelfList<Item> node;
	explicit Item(int p_id) :
		id(p_id), node(this) {}
};

std::vector<int> ids_of(SelfList<Item>::List &p_list) {
	std::vector<int> out;
	for (SelfList<Item> *n = p_list.first(); n; n = n->next()) {
		out.push_back(n->self()->id);
	}
	return out;
}

TEST(SelfList, AddPutsFrontAddLastPutsBack) {
	Item a(1), b(2);
	SelfList<Item>::List front_list;
	front_list.add(&a.node);
	front_list.add(&b.node);
	EXPECT_EQ(ids_of(front_list), (std::vector<int> { 2, 1 }));
	EXPECT_TRUE(a.node.in_list());

	Item c(3), d(4);
	SelfList<Item>::List back_list;
	back_list.add_last(&c.node);
	back_list.add_last(&d.node);
	EXPECT_EQ(ids_of(back_list), (std::vector<int> { 3, 4 }));
	EXPECT_EQ(back_list.first()->self(), &c);
}

TEST(SelfList, RemoveFromEachPosition) {
	for (int removed = 1; removed <= 3; removed++) {
		SCOPED_TRACE(removed);
		Item items[3] = { Item(1), Item(2), Item(3) };
		SelfList<Item>::List l;
		for (Item &it : items) {
			l.add_last(&it.node);
		}
		l.remove(&items[removed - 1].node);
		EXPECT_FALSE(items[removed - 1].node.in_list());
		std::vector<int> expected;
		for (int i = 1; i <= 3; i++) {
			if (i != removed) {
				expected.push_back(i);
			}
		}
		EXPECT_EQ(ids_of(l), expected);
		// Re-adding at the back proves _last was kept right.
		l.add_last(&items[removed - 1].node);
		expected.push_back(removed);
		EXPECT_EQ(ids_of(l), expected);
		while (l.first()) {
			l.remove(l.first());
		}
	}
}

TEST(SelfList, RemovingOnlyNodeEmptiesList) {
	Item a(1);
	SelfList<Item>::List l;
	l.add(&a.node);
	l.remove(&a.node);
	EXPECT_EQ(l.first(), nullptr);
	EXPECT_FALSE(a.node.in_list());
	// Both ends were cleared: a new node becomes first and last.
	Item b(2);
	l.add_last(&b.node);
	EXPECT_EQ(ids_of(l), std::vector<int> { 2 });
	l.remove(&b.node);
}

TEST(SelfList, MisuseIsRefusedAndChangesNothing) {
	Item a(1), b(2);
	SelfList<Item>::List one, other;
	one.add(&a.node);
	other.add(&b.node);

	ErrorCapture errors;
	one.add(&a.node);
	one.add_last(&b.node);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("Condition \"p_elem->_root\" is true."));

	one.remove(&b.node);
	EXPECT_TRUE(errors.contains("Condition \"p_elem->_root != this\" is true."));
	EXPECT_EQ(ids_of(one), std::vector<int> { 1 });
	EXPECT_EQ(ids_of(other), std::vector<int> { 2 });

	one.remove(&a.node);
	const size_t before = errors.count_reports();
	one.remove(&a.node);
	EXPECT_EQ(errors.count_reports(), before + 1);
	other.remove(&b.node);
}

TEST(SelfList, DestroyedNodeUnlinksItself) {
	SelfList<Item>::List l;
	Item a(1), c(3);
	l.add_last(&a.node);
	{
		Item b(2);
		l.add_last(&b.node);
		l.add_last(&c.node);
	}
	EXPECT_EQ(ids_of(l), (std::vector<int> { 1, 3 }));
	l.remove(&c.node);
	l.remove(&a.node);
	EXPECT_EQ(l.first(), nullptr);
}

TEST(SelfList, DestroyedListReleasesItsNodes) {
	Item a(1), b(2);
	{
		SelfList<Item>::List l;
		l.add(&a.node);
		l.add(&b.node);
	}
	EXPECT_FALSE(a.node.in_list());
	EXPECT_FALSE(b.node.in_list());
	// The nodes can join another list; their destruction touches nothing freed.
	SelfList<Item>::List l2;
	l2.add(&a.node);
	EXPECT_EQ(ids_of(l2), std::vector<int> { 1 });
	l2.remove(&a.node);
}

} // namespace
