#include "core/variant/callable_bind.h"

#include "core/variant/array.h"
#include "core/variant/variant_glue.h"
#include "tests/core/variant/callable_test_custom.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int64_t> ints(const std::vector<Variant> &p_values) {
	std::vector<int64_t> r;
	for (const Variant &v : p_values) {
		r.push_back(int64_t(v));
	}
	return r;
}

std::vector<int64_t> ints(const Array &p_values) {
	std::vector<int64_t> r;
	for (int i = 0; i < p_values.size(); i++) {
		r.push_back(int64_t(p_values[i]));
	}
	return r;
}

// Calls p_callable with the given integers and returns what the target got.
std::vector<int64_t> received(const Callable &p_callable, const std::shared_ptr<CallLog> &p_log, std::vector<int64_t> p_args, Callable::CallError *r_error = nullptr) {
	std::vector<Variant> values(p_args.begin(), p_args.end());
	std::vector<const Variant *> ptrs;
	for (const Variant &v : values) {
		ptrs.push_back(&v);
	}
	const size_t before = p_log->arguments.size();
	Variant ret;
	Callable::CallError ce;
	p_callable.callp(ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ret, ce);
	if (r_error) {
		*r_error = ce;
	}
	if (p_log->arguments.size() == before) {
		return { -999 };
	}
	return ints(p_log->arguments.back());
}

} // namespace

TEST(CallableBind, BoundValuesFollowTheCallersArguments) {
	auto log = std::make_shared<CallLog>();
	const Callable target = make_test_callable(log);
	const Callable bound = target.bind(10, 20);
	EXPECT_TRUE(bound.is_custom());
	EXPECT_EQ(received(bound, log, { 1 }), (std::vector<int64_t> { 1, 10, 20 }));
	EXPECT_EQ(received(bound, log, {}), (std::vector<int64_t> { 10, 20 }));

	// bindp with no values still wraps and passes the caller's arguments as they are.
	const Callable empty = target.bindp(nullptr, 0);
	EXPECT_TRUE(empty.is_custom());
	EXPECT_NE(empty.get_custom(), target.get_custom());
	EXPECT_EQ(received(empty, log, { 7, 8 }), (std::vector<int64_t> { 7, 8 }));

	Array values;
	values.push_back(3);
	values.push_back(4);
	EXPECT_EQ(received(target.bindv(values), log, { 1 }), (std::vector<int64_t> { 1, 3, 4 }));
	// An empty array gives the callable itself, not a wrapper.
	const Callable same = target.bindv(Array());
	EXPECT_EQ(same.get_custom(), target.get_custom());
}

TEST(CallableBind, WrappersLookLikeTheirTarget) {
	auto log = std::make_shared<CallLog>();
	const Callable target = make_test_callable(log);
	static_cast<TestCustom *>(target.get_custom())->object = ObjectID(uint64_t(77));
	for (const Callable &wrapper : { target.bind(1), target.unbind(1) }) {
		EXPECT_EQ(String(wrapper), String(target));
		EXPECT_EQ(wrapper.hash(), target.hash());
		EXPECT_EQ(wrapper.get_object_id(), target.get_object_id());
		EXPECT_EQ(*wrapper.get_comparison_base(), target);
		EXPECT_TRUE(wrapper.is_valid());
	}
	static_cast<TestCustom *>(target.get_custom())->valid = false;
	Callable::CallError ce;
	EXPECT_EQ(received(target.bind(1), log, { 1 }, &ce), (std::vector<int64_t> { -999 }));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
}

TEST(CallableBind, UnbindDropsTrailingArguments) {
	auto log = std::make_shared<CallLog>();
	const Callable target = make_test_callable(log);
	const Callable unbound = target.unbind(2);
	EXPECT_EQ(received(unbound, log, { 1, 2, 3 }), (std::vector<int64_t> { 1 }));

	Callable::CallError ce;
	EXPECT_EQ(received(unbound, log, { 1 }, &ce), (std::vector<int64_t> { -999 }));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);

	Callable::CallError rpc_ce;
	const Variant one = 1;
	const Variant *args[] = { &one };
	EXPECT_EQ(unbound.rpcp(1, args, 1, rpc_ce), ERR_UNCONFIGURED);
	EXPECT_EQ(rpc_ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(rpc_ce.expected, 2);
}

TEST(CallableBind, UnbindOfNothingIsRefused) {
	auto log = std::make_shared<CallLog>();
	const Callable target = make_test_callable(log);
	for (int count : { 0, -3 }) {
		ErrorCapture errors;
		const Callable copy = target.unbind(count);
		EXPECT_EQ(copy, target);
		EXPECT_EQ(copy.get_custom(), target.get_custom());
		EXPECT_TRUE(errors.contains("Amount of unbind() arguments must be 1 or greater."));
	}
}

TEST(CallableBind, ArgumentCounts) {
	auto log = std::make_shared<CallLog>();
	Callable target = make_test_callable(log);
	bool valid = true;
	EXPECT_EQ(target.bind(1).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	static_cast<TestCustom *>(target.get_custom())->argument_count = 2;
	EXPECT_EQ(target.bind(1).get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);
	// More values bound than the target takes.
	EXPECT_EQ(target.bind(1, 2, 3).get_argument_count(), -1);
	EXPECT_EQ(target.unbind(3).get_argument_count(), 5);
	EXPECT_EQ(target.bind(1).unbind(1).get_argument_count(), 2);
}

TEST(CallableBind, Nesting) {
	auto log = std::make_shared<CallLog>();
	const Callable t = make_test_callable(log);
	struct Case {
		const char *name;
		Callable callable;
		std::vector<int64_t> call;
		std::vector<int64_t> reaches;
		std::vector<int64_t> bound;
		int bound_count;
		int unbound_count;
	};
	const Case cases[] = {
		{ "bind 1 then bind 2", t.bind(1).bind(2), { 0 }, { 0, 2, 1 }, { 2, 1 }, 2, 0 },
		{ "unbind 1 then bind 5", t.unbind(1).bind(5), { 0 }, { 0 }, {}, 0, 0 },
		{ "unbind 1 then bind 5, 6", t.unbind(1).bind(5, 6), { 0 }, { 0, 5 }, { 5 }, 1, 0 },
		{ "bind 1 then unbind 1", t.bind(1).unbind(1), { 0, 9 }, { 0, 1 }, { 1 }, 1, 1 },
		{ "unbind 2 then bind 5", t.unbind(2).bind(5), { 0, 9 }, { 0 }, {}, 0, 1 },
		{ "bind 1, 2 then unbind 1 then bind 3", t.bind(1, 2).unbind(1).bind(3), { 0 }, { 0, 1, 2 }, { 1, 2 }, 2, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(received(c.callable, log, c.call), c.reaches);
		EXPECT_EQ(ints(c.callable.get_bound_arguments()), c.bound);
		EXPECT_EQ(c.callable.get_bound_arguments_count(), c.bound_count);
		EXPECT_EQ(c.callable.get_unbound_arguments_count(), c.unbound_count);
	}
}

TEST(CallableBind, EqualityCountsTheBoundValues) {
	auto log = std::make_shared<CallLog>();
	const Callable t = make_test_callable(log);
	const Callable b1 = t.bind(1), b1_again = t.bind(1), b2 = t.bind(2), b12 = t.bind(1, 2);
	EXPECT_EQ(b1, b1_again);
	EXPECT_EQ(b1.hash(), b1_again.hash());
	// Different values bound to one callable make different callables; they
	// still hash alike (the hash is the target's).
	EXPECT_NE(b1, b2);
	EXPECT_EQ(b1.hash(), b2.hash());
	EXPECT_NE(b1, b12);
	EXPECT_NE(b1, t);

	EXPECT_NE(b1 < b2, b2 < b1);
	EXPECT_TRUE(b1 < b12);
	EXPECT_TRUE(b2 < b12);
	EXPECT_FALSE(b12 < b1);
	EXPECT_FALSE(b1 < b1_again);

	const Callable u1 = t.unbind(1), u1_again = t.unbind(1), u2 = t.unbind(2);
	EXPECT_EQ(u1, u1_again);
	EXPECT_NE(u1, u2);
	EXPECT_TRUE(u1 < u2);
	EXPECT_FALSE(u2 < u1);
	EXPECT_NE(u1, b1);

	// Wrappers of different targets differ and order by their targets.
	const Callable other = make_test_callable(log, 5);
	EXPECT_NE(t.bind(1), other.bind(1));
	EXPECT_TRUE(t.bind(9) < other.bind(1));
	EXPECT_TRUE(t.unbind(9) < other.unbind(1));
}

TEST(CallableBind, TypedBindConvertsNativeValues) {
	auto log = std::make_shared<CallLog>();
	const Callable t = make_test_callable(log);
	const RID rid = RID::from_uint64(1234);
	const Array bound = t.bind(rid, int16_t(5)).get_bound_arguments();
	ASSERT_EQ(bound.size(), 2);
	EXPECT_EQ(bound[0].get_type(), Variant::RID);
	EXPECT_EQ(RID(bound[0]), rid);
	EXPECT_EQ(bound[1].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(bound[1]), 5);
}
