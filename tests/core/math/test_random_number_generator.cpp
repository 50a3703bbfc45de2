#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Ref<RandomNumberGenerator> make_rng(uint64_t p_seed) {
	Ref<RandomNumberGenerator> rng;
	rng.instantiate();
	rng->set_seed(p_seed);
	return rng;
}

} // namespace

TEST(RandomNumberGenerator, SameSeedSameSequenceFromEveryDraw) {
	Ref<RandomNumberGenerator> a = make_rng(12345);
	Ref<RandomNumberGenerator> b = make_rng(12345);
	const Vector<float> weights = { 1.0f, 2.0f, 3.0f };
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(a->randi(), b->randi());
		EXPECT_EQ(a->randf(), b->randf());
		EXPECT_EQ(a->randfn(2.0f, 3.0f), b->randfn(2.0f, 3.0f));
		EXPECT_EQ(a->randf_range(-4.0f, 9.0f), b->randf_range(-4.0f, 9.0f));
		EXPECT_EQ(a->randi_range(-7, 100), b->randi_range(-7, 100));
		EXPECT_EQ(a->rand_weighted(weights), b->rand_weighted(weights));
	}
	EXPECT_EQ(a->get_seed(), 12345u);
	// A different seed gives a different stream.
	Ref<RandomNumberGenerator> c = make_rng(12346);
	Ref<RandomNumberGenerator> d = make_rng(12345);
	EXPECT_NE(c->randi(), d->randi());
}

TEST(RandomNumberGenerator, StateReplaysWithoutTouchingTheSeed) {
	Ref<RandomNumberGenerator> rng = make_rng(99);
	rng->randi();
	const uint64_t state = rng->get_state();
	const uint32_t first = rng->randi();
	const uint32_t second = rng->randi();
	rng->set_state(state);
	EXPECT_EQ(rng->randi(), first);
	EXPECT_EQ(rng->randi(), second);
	EXPECT_EQ(rng->get_seed(), 99u);
}

TEST(RandomNumberGenerator, Ranges) {
	Ref<RandomNumberGenerator> rng = make_rng(7);
	// Equal bounds draw nothing.
	const uint64_t state = rng->get_state();
	EXPECT_EQ(rng->randi_range(5, 5), 5);
	EXPECT_EQ(rng->get_state(), state);
	bool seen_low = false, seen_high = false;
	for (int i = 0; i < 2000; i++) {
		const int v = rng->randi_range(10, 1);
		ASSERT_GE(v, 1);
		ASSERT_LE(v, 10);
		seen_low |= v == 1;
		seen_high |= v == 10;
		const float f = rng->randf();
		ASSERT_GE(f, 0.0f);
		ASSERT_LE(f, 1.0f);
		const float r = rng->randf_range(3.0f, -2.0f);
		ASSERT_GE(r, -2.0f);
		ASSERT_LE(r, 3.0f);
	}
	EXPECT_TRUE(seen_low);
	EXPECT_TRUE(seen_high);
	// The full 32-bit span is one raw draw added to the lower bound, wrapping.
	Ref<RandomNumberGenerator> a = make_rng(3);
	Ref<RandomNumberGenerator> b = make_rng(3);
	const uint32_t raw = a->randi();
	EXPECT_EQ(b->randi_range(INT32_MIN, INT32_MAX), static_cast<int>(static_cast<uint32_t>(INT32_MIN) + raw));
	// No spread gives the mean exactly.
	EXPECT_EQ(rng->randfn(4.5f, 0.0f), 4.5f);
}

TEST(RandomNumberGenerator, NormalDrawsHaveTheAskedMeanAndDeviation) {
	Ref<RandomNumberGenerator> rng = make_rng(2024);
	const int n = 20000;
	double sum = 0, sum_sq = 0;
	for (int i = 0; i < n; i++) {
		const double v = rng->randfn();
		sum += v;
		sum_sq += v * v;
	}
	const double mean = sum / n;
	EXPECT_NEAR(mean, 0.0, 0.05);
	EXPECT_NEAR(std::sqrt(sum_sq / n - mean * mean), 1.0, 0.05);
}

TEST(RandomNumberGenerator, WeightedIndices) {
	Ref<RandomNumberGenerator> rng = make_rng(5);
	for (int i = 0; i < 100; i++) {
		ASSERT_EQ(rng->rand_weighted({ 0.0f, 1.0f }), 1);
		ASSERT_EQ(rng->rand_weighted({ 0.0f, 0.0f, 0.0f }), -1);
	}
	int counts[3] = {};
	for (int i = 0; i < 6000; i++) {
		counts[rng->rand_weighted({ 1.0f, 2.0f, 3.0f })]++;
	}
	EXPECT_NEAR(counts[0], 1000, 150);
	EXPECT_NEAR(counts[2], 3000, 200);

	const uint64_t state = rng->get_state();
	ErrorCapture errors;
	EXPECT_EQ(rng->rand_weighted(Vector<float>()), -1);
	EXPECT_TRUE(errors.contains("Weights array is empty."));
	EXPECT_EQ(rng->get_state(), state);
}

TEST(RandomNumberGenerator, ScriptInterface) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<RandomNumberGenerator>();
	Object *obj = ClassDB::instantiate("RandomNumberGenerator");
	ASSERT_NE(obj, nullptr);
	Ref<RandomNumberGenerator> rng(Object::cast_to<RandomNumberGenerator>(obj));
	ASSERT_TRUE(rng.is_valid());
	EXPECT_EQ(rng->get_class(), String("RandomNumberGenerator"));

	bool valid = false;
	rng->set("seed", 77, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(rng->get("seed")), 77);
	Ref<RandomNumberGenerator> twin = make_rng(77);
	EXPECT_EQ(int64_t(rng->call("randi")), int64_t(twin->randi()));
	EXPECT_EQ(int64_t(rng->call("randi_range", 1, 6)), twin->randi_range(1, 6));
	EXPECT_EQ(double(rng->call("randfn")), double(twin->randfn()));
	EXPECT_EQ(double(rng->call("randf_range", 2.0, 3.0)), double(twin->randf_range(2.0f, 3.0f)));
	EXPECT_EQ(int64_t(rng->call("rand_weighted", PackedFloat32Array({ 1.0f, 1.0f }))), twin->rand_weighted({ 1.0f, 1.0f }));
	EXPECT_EQ(int64_t(rng->get("state")), int64_t(twin->get_state()));

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("RandomNumberGenerator", "get_state", &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_CONST);
	ASSERT_TRUE(ClassDB::get_method_info("RandomNumberGenerator", "get_seed", &info));
	EXPECT_FALSE(info.flags & METHOD_FLAG_CONST);
	ASSERT_TRUE(ClassDB::get_method_info("RandomNumberGenerator", "randfn", &info));
	ASSERT_EQ(info.default_args.size(), 2);
	EXPECT_EQ(double(info.default_args[1]), 1.0);

	// The documented defaults are 0, not the clock-derived starting values.
	for (const char *property : { "seed", "state" }) {
		bool found = false;
		const Variant def = ClassDB::class_get_default_property_value("RandomNumberGenerator", property, &found);
		EXPECT_TRUE(found) << property;
		EXPECT_EQ(def.get_type(), Variant::INT) << property;
		EXPECT_EQ(int64_t(def), 0) << property;
	}
	ClassDB::cleanup_defaults(); // The cached names must go before the name table.
}
