#include "core/templates/local_vector.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

template <typename T, typename U, bool tight>
uint64_t capacity_of(const LocalVector<T, U, tight> &p_vec) {
	return p_vec.ptr() ? Memory::get_block_size(p_vec.ptr()) / sizeof(T) : 0;
}

template <typename T, typename U, bool tight>
std::vector<T> contents(const LocalVector<T, U, tight> &p_vec) {
	std::vector<T> out;
	for (U i = 0; i < p_vec.size(); i++) {
		out.push_back(p_vec[i]);
	}
	return out;
}

template <typename T>
LocalVector<T> make(std::initializer_list<T> p_values) {
	LocalVector<T> v;
	for (const T &x : p_values) {
		v.push_back(x);
	}
	return v;
}

struct Tracked {
	static inline int live = 0;
	int value = 7;
	Tracked() { live++; }
	Tracked(int p_v) :
			value(p_v) { live++; }
	Tracked(const Tracked &p_o) :
			value(p_o.value) { live++; }
	Tracked &operator=(const Tracked &) = default;
	~Tracked() { live--; }
	bool operator==(const Tracked &p_o) const { return value == p_o.value; }
};

TEST(LocalVector, AppendAndRead) {
	LocalVector<int> v;
	EXPECT_TRUE(v.is_empty());
	v.push_back(1);
	v.push_back(2);
	v[0] = 5;
	EXPECT_EQ(v.size(), 2u);
	EXPECT_EQ(contents(v), (std::vector<int>{ 5, 2 }));
}

TEST(LocalVector, GrowthRules) {
	LocalVector<int> v;
	const uint64_t expected[] = { 2, 3, 5, 8, 12, 18, 27, 41, 62, 93, 140, 210, 315, 473 };
	size_t step = 0;
	uint64_t last = 0;
	for (int i = 0; i < 473; i++) {
		v.push_back(i);
		if (capacity_of(v) != last) {
			last = capacity_of(v);
			ASSERT_LT(step, std::size(expected));
			EXPECT_EQ(last, expected[step]) << "growth step " << step;
			step++;
		}
	}
	EXPECT_EQ(step, std::size(expected));

	LocalVector<int, uint32_t, true> tight;
	tight.resize(1);
	EXPECT_EQ(capacity_of(tight), 1u);
	tight.push_back(1);
	EXPECT_EQ(capacity_of(tight), 2u);
	tight.push_back(1);
	EXPECT_EQ(capacity_of(tight), 3u);

	// clear keeps the block.
	const int *block = v.ptr();
	v.clear();
	EXPECT_EQ(v.size(), 0u);
	EXPECT_EQ(v.ptr(), block);
}

TEST(LocalVector, ReserveBelowCountOnlyWarnsWhenVerbose) {
	LocalVector<int> v = make({ 1, 2, 3, 4, 5 });
	v.reserve(8);
	ASSERT_EQ(capacity_of(v), 8u);
	{
		ErrorCapture errors;
		v.reserve(3);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	TestOS::get()->set_verbose_stdout(true);
	{
		ErrorCapture errors;
		v.reserve(3);
		EXPECT_TRUE(errors.contains("reserve() called with a capacity smaller than the current size. This is likely a mistake."));
	}
	TestOS::get()->set_verbose_stdout(false);
	EXPECT_EQ(capacity_of(v), 8u);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 4, 5 }));
}

TEST(LocalVector, ElementLifetimes) {
	const int live = Tracked::live;
	{
		LocalVector<Tracked> v;
		v.resize(4);
		EXPECT_EQ(Tracked::live, live + 4);
		EXPECT_EQ(v[3].value, 7);
		v.resize(1);
		EXPECT_EQ(Tracked::live, live + 1);
		v.push_back(Tracked(1));
		v.push_back(Tracked(2));
		v.insert(1, Tracked(3));
		v.remove_at(0);
		v.remove_at_unordered(0);
		EXPECT_EQ(contents(v), (std::vector<Tracked>{ Tracked(2), Tracked(1) }));
		EXPECT_EQ(Tracked::live, live + 2);
		LocalVector<Tracked> copy(v);
		copy = v;
		EXPECT_EQ(Tracked::live, live + 4);
	}
	EXPECT_EQ(Tracked::live, live);
}

TEST(LocalVector, InsertAndRemove) {
	for (bool trivial : { true, false }) {
		SCOPED_TRACE(trivial ? "trivially copyable" : "non-trivial");
		auto check = [&](auto p_v) {
			p_v.insert(p_v.size(), 4); // appends
			p_v.insert(0, 0);
			p_v.insert(2, 9);
			ASSERT_EQ(p_v.size(), 6u);
			std::vector<int> got;
			for (uint32_t i = 0; i < p_v.size(); i++) {
				got.push_back(int(p_v[i]));
			}
			EXPECT_EQ(got, (std::vector<int>{ 0, 1, 9, 2, 3, 4 }));
			p_v.remove_at(2);
			p_v.remove_at(p_v.size() - 1);
			got.clear();
			for (uint32_t i = 0; i < p_v.size(); i++) {
				got.push_back(int(p_v[i]));
			}
			EXPECT_EQ(got, (std::vector<int>{ 0, 1, 2, 3 }));
		};
		if (trivial) {
			check(make<int>({ 1, 2, 3 }));
		} else {
			struct Boxed {
				std::shared_ptr<int> p;
				Boxed() :
						p(std::make_shared<int>(-1)) {}
				Boxed(int p_v) :
						p(std::make_shared<int>(p_v)) {}
				explicit operator int() const { return *p; }
			};
			LocalVector<Boxed> v;
			v.push_back(1);
			v.push_back(2);
			v.push_back(3);
			check(v);
		}
	}

	LocalVector<int> v = make({ 1, 2, 3 });
	ErrorCapture errors;
	EXPECT_EQ(v.insert(4, 7), ERR_INVALID_PARAMETER);
	v.remove_at(3);
	v.remove_at_unordered(3);
	EXPECT_TRUE(errors.contains("Index p_pos = 4 is out of bounds (count + 1 = 4)."));
	EXPECT_TRUE(errors.contains("Index p_index = 3 is out of bounds (count = 3)."));
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));

	LocalVector<char> abc = make({ 'a', 'b', 'c' });
	abc.remove_at_unordered(0);
	EXPECT_EQ(contents(abc), (std::vector<char>{ 'c', 'b' }));
}

TEST(LocalVector, FindHasErase) {
	LocalVector<int> empty;
	EXPECT_EQ(empty.find(1), -1);
	EXPECT_FALSE(empty.has(1));
	empty.erase(1);

	LocalVector<int> v = make({ 5, 6, 7, 6, 8 });
	EXPECT_EQ(v.find(6), 1);
	EXPECT_TRUE(v.has(8));
	v.erase(6);
	EXPECT_EQ(contents(v), (std::vector<int>{ 5, 7, 6, 8 }));
	v.erase_unordered(5);
	EXPECT_EQ(contents(v), (std::vector<int>{ 8, 7, 6 }));
	v.erase(42);
	EXPECT_EQ(v.size(), 3u);
}

TEST(LocalVector, Sorting) {
	LocalVector<int> v = make({ 3, 1, 2 });
	v.sort();
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));
	struct Greater {
		bool operator()(int a, int b) const { return a > b; }
	};
	v.sort_custom<Greater>();
	EXPECT_EQ(contents(v), (std::vector<int>{ 3, 2, 1 }));
}

TEST(LocalVector, ConversionsWithVectorAndSpan) {
	LocalVector<int> empty;
	const Vector<int> none = empty;
	EXPECT_EQ(none.ptr(), nullptr);

	LocalVector<int> v = make({ 1, 2, 3 });
	const Vector<int> vec = v;
	ASSERT_EQ(vec.size(), 3);
	EXPECT_EQ(vec[2], 3);
	v[0] = 100;
	EXPECT_EQ(vec[0], 1);

	LocalVector<std::vector<int>> nested;
	nested.push_back({ 1, 2 });
	const Vector<std::vector<int>> nested_vec = nested;
	EXPECT_EQ(nested_vec[0], (std::vector<int>{ 1, 2 }));

	LocalVector<int> from;
	from.push_back(9);
	from = vec;
	EXPECT_EQ(contents(from), (std::vector<int>{ 1, 2, 3 }));
	from = Vector<int>();
	EXPECT_EQ(from.size(), 0u);

	const Span<int> s = v;
	EXPECT_EQ(s.ptr(), v.ptr());
	EXPECT_EQ(s.size(), 3u);
}

// Indices are U: a vector whose count cannot grow refuses instead of wrapping.
TEST(LocalVector, CountCannotWrap) {
	LocalVector<uint8_t, uint8_t> v;
	for (int i = 0; i < 255; i++) {
		ASSERT_EQ(v.push_back(uint8_t(i)), OK);
	}
	ErrorCapture errors;
	EXPECT_EQ(v.push_back(1), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(v.insert(0, 1), ERR_OUT_OF_MEMORY);
	EXPECT_GE(errors.count_reports(), 2u);
	ASSERT_EQ(v.size(), 255);
	EXPECT_EQ(v[0], 0);
	EXPECT_EQ(v[254], 254);
	EXPECT_EQ(capacity_of(v), 255u);
}

TEST(LocalVector, ValuesFromInsideTheVector) {
	LocalVector<std::vector<int>> v;
	v.push_back(std::vector<int>(20, 1));
	v.push_back(std::vector<int>(20, 2));
	ASSERT_EQ(capacity_of(v), 2u);
	v.push_back(v[0]); // grows the block
	v.insert(0, v[2]);
	v.insert(1, v[1]);
	ASSERT_EQ(v.size(), 5u);
	const int expected[] = { 1, 1, 1, 2, 1 };
	for (uint32_t i = 0; i < 5; i++) {
		ASSERT_EQ(v[i].size(), 20u);
		EXPECT_EQ(v[i][0], expected[i]) << i;
	}
}

struct Node {
	int value = 0;
	LocalVector<Node> children;
};

TEST(LocalVector, AssignmentFromInsideTheTarget) {
	for (bool move : { false, true }) {
		LocalVector<Node> tree;
		tree.resize(1);
		tree[0].children.resize(2);
		tree[0].children[0].value = 5;
		tree[0].children[1].value = 6;
		if (move) {
			tree = std::move(tree[0].children);
		} else {
			tree = tree[0].children;
		}
		ASSERT_EQ(tree.size(), 2u) << (move ? "move" : "copy");
		EXPECT_EQ(tree[0].value, 5);
		EXPECT_EQ(tree[1].value, 6);
	}
	LocalVector<int> same = make({ 1, 2 });
	LocalVector<int> &alias = same;
	same = alias;
	EXPECT_EQ(contents(same), (std::vector<int>{ 1, 2 }));
}

TEST(LocalVectorDeathTest, IndexAtCountIsFatal) {
	LocalVector<int> v = make({ 1, 2, 3 });
	EXPECT_DEATH((void)v[3], "FATAL: Index p_index = 3 is out of bounds \\(count = 3\\)\\.");
}

// The sanitizers' allocator stops on its own before returning null.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The printed line shows the message; the handler shows the condition text.
void print_condition_text(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorType) {
	fprintf(stderr, "handler saw: %s\n", p_error);
}

TEST(LocalVectorDeathTest, GrowthWithoutMemoryIsFatal) {
	// Addressable, so it passes the size checks, but far beyond any real heap.
	LocalVector<uint8_t, uint64_t> v;
	EXPECT_DEATH(
			{
				static ErrorHandlerList handler;
				handler.errfunc = print_condition_text;
				add_error_handler(&handler);
				v.reserve(uint64_t(1) << 60);
			},
			"Out of memory\n.*at: reserve \\(core/templates/local_vector.*\n.*handler saw: FATAL: Condition \"!data\" is true\\.");
}
#endif

} // namespace
