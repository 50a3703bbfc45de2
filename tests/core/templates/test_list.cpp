#include "core/templates/list.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> values_of(const List<T> &p_list) {
	std::vector<T> out;
	for (const typename List<T>::Element *e = p_list.front(); e; e = e->next()) {
		out.push_back(e->get());
	}
	return out;
}

// Walks the links both ways and checks them against the size.
template <typename T>
void expect_consistent(const List<T> &p_list) {
	int forward = 0;
	const typename List<T>::Element *last = nullptr;
	for (const typename List<T>::Element *e = p_list.front(); e; e = e->next()) {
		EXPECT_EQ(e->prev(), last);
		last = e;
		forward++;
	}
	EXPECT_EQ(last, p_list.back());
	EXPECT_EQ(forward, p_list.size());
	EXPECT_EQ(p_list.is_empty(), p_list.size() == 0);
}

TEST(List, PushBackAndFrontKeepOrder) {
	List<int> l;
	l.push_back(2);
	l.push_back(3);
	l.push_front(1);
	EXPECT_EQ(values_of(l), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(l.front()->get(), 1);
	EXPECT_EQ(l.back()->get(), 3);
	expect_consistent(l);
}

TEST(List, EmptyListOwnsNothing) {
	const uint64_t base = Memory::get_mem_usage();
	{
		List<int> l;
		EXPECT_EQ(l.size(), 0);
		EXPECT_TRUE(l.is_empty());
		EXPECT_EQ(l.front(), nullptr);
		EXPECT_EQ(l.back(), nullptr);
		EXPECT_EQ(l.find(1), nullptr);
		l.clear();
		EXPECT_EQ(Memory::get_mem_usage(), base);
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(List, HeaderLivesExactlyWhileElementsExist) {
	const uint64_t base = Memory::get_mem_usage();
	List<int> l;
	List<int>::Element *e = l.push_back(7);
	EXPECT_GT(Memory::get_mem_usage(), base);
	EXPECT_TRUE(l.erase(e));
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_TRUE(l.is_empty());

	l.push_front(1);
	l.push_back(2);
	l.clear();
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_EQ(l.front(), nullptr);
}

TEST(List, InsertAfterAndBefore) {
	List<int> l;
	List<int>::Element *b = l.push_back(2);
	l.insert_after(b, 4);
	l.insert_before(b, 1);
	List<int>::Element *c = l.insert_after(b, 3);
	EXPECT_EQ(values_of(l), (std::vector<int> { 1, 2, 3, 4 }));
	EXPECT_EQ(c->prev(), b);
	EXPECT_EQ(l.back()->get(), 4);
	expect_consistent(l);
}

TEST(List, EraseFirstMiddleLast) {
	struct Case {
		int erase_value;
		std::vector<int> left;
	};
	const Case cases[] = {
		{ 1, { 2, 3 } },
		{ 2, { 1, 3 } },
		{ 3, { 1, 2 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.erase_value);
		List<int> l;
		l.push_back(1);
		l.push_back(2);
		l.push_back(3);
		EXPECT_TRUE(l.erase(l.find(c.erase_value)));
		EXPECT_EQ(values_of(l), c.left);
		expect_consistent(l);
	}
}

TEST(List, FindGivesFirstMatch) {
	List<std::string> l;
	l.push_back("a");
	List<std::string>::Element *first_b = l.push_back("b");
	l.push_back("b");
	EXPECT_EQ(l.find("b"), first_b);
	EXPECT_EQ(l.find("z"), nullptr);
}

TEST(List, EraseRefusesForeignElement) {
	List<int> a;
	List<int> b;
	a.push_back(1);
	List<int>::Element *foreign = b.push_back(2);

	ErrorCapture errors;
	EXPECT_FALSE(a.erase(foreign));
	EXPECT_TRUE(errors.contains("Condition \"p_I->data != this\" is true. Returning: false"));
	EXPECT_EQ(values_of(a), std::vector<int> { 1 });
	EXPECT_EQ(values_of(b), std::vector<int> { 2 });
}

TEST(List, EraseOnEmptyListIsRefused) {
	List<int> a;
	List<int> b;
	List<int>::Element *foreign = b.push_back(2);

	ErrorCapture errors;
	EXPECT_FALSE(a.erase(foreign));
	EXPECT_FALSE(a.erase(nullptr));
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(a.is_empty());
	EXPECT_EQ(values_of(b), std::vector<int> { 2 });
}

TEST(List, MoveToFrontAndBack) {
	struct Case {
		const char *name;
		bool to_front;
		int moved;
		std::vector<int> order;
	};
	const Case cases[] = {
		{ "last to front", true, 3, { 3, 1, 2 } },
		{ "middle to front", true, 2, { 2, 1, 3 } },
		{ "first to front", true, 1, { 1, 2, 3 } },
		{ "first to back", false, 1, { 2, 3, 1 } },
		{ "middle to back", false, 2, { 1, 3, 2 } },
		{ "last to back", false, 3, { 1, 2, 3 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		List<int> l;
		l.push_back(1);
		l.push_back(2);
		l.push_back(3);
		const uint64_t before = Memory::get_mem_usage();
		List<int>::Element *e = l.find(c.moved);
		if (c.to_front) {
			l.move_to_front(e);
		} else {
			l.move_to_back(e);
		}
		EXPECT_EQ(values_of(l), c.order);
		EXPECT_EQ(l.front()->get(), c.order.front());
		EXPECT_EQ(l.back()->get(), c.order.back());
		EXPECT_EQ(Memory::get_mem_usage(), before);
		expect_consistent(l);
	}
}

TEST(List, MoveOnSingleElementListChangesNothing) {
	List<int> l;
	List<int>::Element *e = l.push_back(1);
	l.move_to_front(e);
	l.move_to_back(e);
	EXPECT_EQ(l.front(), e);
	EXPECT_EQ(l.back(), e);
	expect_consistent(l);
}

TEST(List, MoveRefusesForeignElement) {
	List<int> a;
	List<int> b;
	a.push_back(1);
	a.push_back(2);
	List<int>::Element *foreign = b.push_back(3);
	b.push_back(4);

	ErrorCapture errors;
	a.move_to_front(foreign);
	a.move_to_back(foreign);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("Condition \"p_I->data != _data\" is true."));
	EXPECT_EQ(values_of(a), (std::vector<int> { 1, 2 }));
	EXPECT_EQ(values_of(b), (std::vector<int> { 3, 4 }));
}

TEST(List, AssignmentCopiesIntoNewElements) {
	List<int> src;
	src.push_back(1);
	src.push_back(2);
	List<int> dst;
	dst.push_back(9);
	dst = src;
	EXPECT_EQ(values_of(dst), (std::vector<int> { 1, 2 }));
	EXPECT_NE(dst.front(), src.front());
	dst.front()->set(5);
	EXPECT_EQ(src.front()->get(), 1);

	List<int> copy(src);
	EXPECT_EQ(values_of(copy), (std::vector<int> { 1, 2 }));
	EXPECT_NE(copy.front(), src.front());
}

TEST(List, AssigningEmptyListFreesHeader) {
	const uint64_t base = Memory::get_mem_usage();
	List<int> dst;
	dst.push_back(1);
	const List<int> empty;
	dst = empty;
	EXPECT_TRUE(dst.is_empty());
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(List, SelfAssignmentKeepsContents) {
	List<int> l;
	List<int>::Element *e = l.push_back(1);
	l.push_back(2);
	List<int> &alias = l;
	l = alias;
	EXPECT_EQ(values_of(l), (std::vector<int> { 1, 2 }));
	EXPECT_EQ(l.front(), e);
}

TEST(List, DestroysValuesExactlyOnce) {
	static int live = 0;
	struct Counted {
		Counted() { live++; }
		Counted(const Counted &) { live++; }
		~Counted() { live--; }
		bool operator==(const Counted &) const { return false; }
	};
	{
		List<Counted> l;
		l.push_back(Counted());
		l.push_front(Counted());
		List<Counted> copy = l;
		l.erase(l.front());
		EXPECT_EQ(live, 3);
	}
	EXPECT_EQ(live, 0);
}

TEST(ListDeathTest, InsertNextToForeignElementIsFatal) {
	List<int> a;
	List<int> b;
	List<int>::Element *foreign = b.push_back(1);
	EXPECT_DEATH(a.insert_after(foreign, 2), "FATAL: Condition \"p_element && \\(!_data \\|\\| p_element->data != _data\\)\" is true.");
	a.push_back(1);
	EXPECT_DEATH(a.insert_before(foreign, 2), "FATAL: Condition \"p_element && \\(!_data \\|\\| p_element->data != _data\\)\" is true.");
	EXPECT_DEATH(a.insert_before(nullptr, 2), "FATAL: Condition \"!p_element\" is true.");
}

} // namespace
