#include "scene/resources/curve.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/signal_counter.h"

#include <gtest/gtest.h>

namespace {

TEST(Curve, QuietAddMarksTheCurveChangedButLeavesThePropertyListAlone) {
	ClassDB::register_class<Curve>();
	Ref<Curve> curve;
	curve.instantiate();
	SignalCounter changed;
	SignalCounter list_changed;
	curve->connect("changed", callable_mp(&changed, &SignalCounter::hit));
	curve->connect("property_list_changed", callable_mp(&list_changed, &SignalCounter::hit));

	EXPECT_EQ(curve->add_point_quiet(Vector2(0.5f, 0.5f)), 0);
	EXPECT_EQ(curve->add_point_quiet(Vector2(0.25f, 1.0f), 0.5f, 0.25f, Curve::TANGENT_LINEAR), 0);
	EXPECT_EQ(curve->get_point_count(), 2);
	EXPECT_EQ(curve->get_point_position(0), Vector2(0.25f, 1.0f));
	EXPECT_EQ(curve->get_point_left_mode(0), Curve::TANGENT_LINEAR);
	EXPECT_EQ(changed.count, 2);
	EXPECT_EQ(list_changed.count, 0);

	curve->add_point(Vector2(1, 0));
	EXPECT_EQ(list_changed.count, 1);
}

} // namespace
