#include "core/variant/variant_callable.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

namespace {

class VariantCallableTest : public ::testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

const ::AABB BOX(Vector3(0, 0, 0), Vector3(2, 3, 4));

Variant call0(const Callable &p_callable, Callable::CallError &r_error) {
	Variant ret;
	p_callable.callp(nullptr, 0, ret, r_error);
	return ret;
}

} // namespace

TEST_F(VariantCallableTest, CallsTheBuiltInMethodOnTheStoredValue) {
	const Callable c = Callable::create(BOX, "get_volume");
	ASSERT_TRUE(c.is_custom());
	EXPECT_TRUE(c.is_valid());
	for (int i = 0; i < 2; i++) {
		Callable::CallError ce;
		EXPECT_DOUBLE_EQ(double(call0(c, ce)), 24.0);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
	EXPECT_EQ(String(c), "AABB::get_volume");
	EXPECT_EQ(c.get_method(), StringName("get_volume"));
	EXPECT_TRUE(c.get_object_id().is_null());
	EXPECT_EQ(c.get_object(), nullptr);

	bool valid = false;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);
	const Callable grow = Callable::create(BOX, "grow");
	EXPECT_EQ(grow.get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);

	EXPECT_EQ(c.get_bound_arguments_count(), 0);
	EXPECT_EQ(c.get_unbound_arguments_count(), 0);
	EXPECT_TRUE(c.get_bound_arguments().is_empty());
}

TEST_F(VariantCallableTest, VectorLength) {
	const Callable c = Callable::create(Vector2(3, 4), "length");
	Callable::CallError ce;
	EXPECT_DOUBLE_EQ(double(call0(c, ce)), 5.0);
	EXPECT_DOUBLE_EQ(double(call0(c, ce)), 5.0);
	EXPECT_EQ(String(c), "Vector2::length");
	EXPECT_EQ(c, Callable::create(Vector2(3, 4), "length"));
	EXPECT_NE(c, Callable::create(Vector2(3, 4), "normalized"));

	bool valid = false;
	const Variant named = Variant(Vector2(1, 2)).get_named("length", valid);
	EXPECT_TRUE(valid);
	// Components are 32-bit floats.
	EXPECT_NEAR(double(call0(Callable(named), ce)), std::sqrt(5.0), 1e-6);
}

TEST_F(VariantCallableTest, CallErrorsReachTheCaller) {
	const Callable grow = Callable::create(BOX, "grow");
	Callable::CallError ce;
	Variant ret = 7;
	grow.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);

	const Variant by = 1.0;
	const Variant *args[] = { &by };
	ce = Callable::CallError();
	grow.callp(args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(::AABB(ret), ::AABB(Vector3(-1, -1, -1), Vector3(4, 5, 6)));
}

TEST_F(VariantCallableTest, SharedContainersChangeThroughTheCallable) {
	Array list;
	list.push_back(1);
	const Variant held = list;
	const Callable append = Callable::create(held, "append");
	const Variant five = 5;
	const Variant *args[] = { &five };
	for (int i = 0; i < 2; i++) {
		Variant ret;
		Callable::CallError ce;
		append.callp(args, 1, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
	EXPECT_EQ(list.size(), 3);

	// A packed array is shared by its holder in the same way.
	PackedInt32Array ints;
	ints.push_back(1);
	const Variant packed = ints;
	const Callable packed_append = Callable::create(packed, "append");
	for (int i = 0; i < 2; i++) {
		Variant ret;
		Callable::CallError ce;
		packed_append.callp(args, 1, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
	EXPECT_EQ(PackedInt32Array(packed).size(), 3);
	EXPECT_EQ(PackedInt32Array(packed)[2], 5);

	Dictionary d;
	d["a"] = 1;
	const Callable clear = Callable::create(d, "clear");
	Callable::CallError ce;
	call0(clear, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(d.is_empty());
}

TEST_F(VariantCallableTest, MethodTheTypeLacks) {
	ErrorCapture errors;
	const Callable c = Callable::create(BOX, "no_such_method");
	// Creating one is allowed and silent; it is just not valid.
	EXPECT_EQ(errors.count_reports(), 0u);
	ASSERT_TRUE(c.is_custom());
	EXPECT_FALSE(c.is_valid());
	bool valid = true;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	// The method call itself reports the missing method and leaves the
	// result alone ...
	Callable::CallError ce;
	Variant ret = 3;
	c.get_custom()->call(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(int64_t(ret), 3);
	// ... while a Callable refuses to call a custom callable that is not
	// valid at all.
	ce = Callable::CallError();
	c.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
}

TEST_F(VariantCallableTest, RemoteCallIsNotConfigured) {
	const Callable c = Callable::create(BOX, "get_volume");
	Callable::CallError ce;
	EXPECT_EQ(c.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, 0);
}

TEST_F(VariantCallableTest, EqualValuesAndMethodCompareEqual) {
	const Callable a = Callable::create(BOX, "get_volume");
	const Callable b = Callable::create(::AABB(BOX), "get_volume");
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(b < a);

	const Callable other_method = Callable::create(BOX, "get_center");
	const Callable other_value = Callable::create(::AABB(Vector3(), Vector3(1, 1, 1)), "get_volume");
	EXPECT_NE(a, other_method);
	EXPECT_NE(a, other_value);
}

TEST_F(VariantCallableTest, OrderFollowsTheHashAsUnsigned) {
	// Find one callable whose hash has the top bit set and one whose hash
	// does not: the first must sort after the second.
	Callable high;
	Callable low;
	for (int64_t i = 0; i < 1000 && (high.is_null() || low.is_null()); i++) {
		const Callable c = Callable::create(Variant(i), "abs");
		if (c.hash() & 0x80000000u) {
			high = c;
		} else {
			low = c;
		}
	}
	ASSERT_FALSE(high.is_null());
	ASSERT_FALSE(low.is_null());
	EXPECT_TRUE(low < high);
	EXPECT_FALSE(high < low);
}

TEST_F(VariantCallableTest, CollidingHashesAreNotEqual) {
	// Two different ints whose value hashes collide give two callables with
	// the same hash; they name different receivers and must stay distinct.
	std::unordered_map<uint32_t, int64_t> seen;
	int64_t first = 0;
	int64_t second = 0;
	for (uint64_t i = 1; i < (uint64_t(1) << 22); i++) {
		// Spread over the whole 64-bit range.
		const int64_t v = int64_t(i * 0x9E3779B97F4A7C15ull);
		const uint32_t h = Variant(v).hash();
		auto it = seen.find(h);
		if (it != seen.end()) {
			first = it->second;
			second = v;
			break;
		}
		seen.emplace(h, v);
	}
	ASSERT_NE(first, second) << "no colliding pair found";
	const Callable a = Callable::create(Variant(first), "abs");
	const Callable b = Callable::create(Variant(second), "abs");
	ASSERT_EQ(a.hash(), b.hash());
	EXPECT_NE(a, b);
	// Strictly ordered one way, so sorted containers keep both.
	EXPECT_NE(a < b, b < a);
}

TEST_F(VariantCallableTest, NamedReadOfAMethodGivesACallable) {
	const Variant box = BOX;
	bool valid = false;
	const Variant method = box.get_named("get_volume", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	Callable::CallError ce;
	EXPECT_DOUBLE_EQ(double(call0(Callable(method), ce)), 24.0);

	// Members still come first, and unknown names stay invalid.
	EXPECT_EQ(Vector3(box.get_named("size", valid)), Vector3(2, 3, 4));
	EXPECT_TRUE(valid);
	EXPECT_EQ(box.get_named("no_such_member", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// Types without members, too.
	Array arr;
	arr.push_back(1);
	const Variant size_method = Variant(arr).get_named("size", valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(call0(Callable(size_method), ce)), 1);

	// A dictionary answers only from its keys.
	Dictionary d;
	EXPECT_EQ(Variant(d).get_named("size", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	// Values without methods have nothing to give.
	EXPECT_EQ(Variant(5).get_named("abs", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
}
