#include "servers/navigation/navigation_path_query_2d.h"
#include "servers/navigation/navigation_path_query_3d.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class NavigationPathQueryTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<NavigationPathQueryParameters2D>();
		ClassDB::register_class<NavigationPathQueryParameters3D>();
		ClassDB::register_class<NavigationPathQueryResult2D>();
		ClassDB::register_class<NavigationPathQueryResult3D>();
	}
};

template <typename P>
void expect_parameter_defaults(const Ref<P> &p) {
	EXPECT_EQ(p->get_pathfinding_algorithm(), P::PATHFINDING_ALGORITHM_ASTAR);
	EXPECT_EQ(p->get_path_postprocessing(), P::PATH_POSTPROCESSING_CORRIDORFUNNEL);
	EXPECT_EQ(p->get_map(), RID());
	EXPECT_EQ(p->get_navigation_layers(), 1u);
	EXPECT_EQ(p->get_metadata_flags(), 7);
	EXPECT_FALSE(p->get_simplify_path());
	EXPECT_EQ(p->get_simplify_epsilon(), 0.0f);
	EXPECT_EQ(p->get_included_regions().size(), 0);
	EXPECT_EQ(p->get_excluded_regions().size(), 0);
	EXPECT_EQ(p->get_path_return_max_length(), 0.0f);
	EXPECT_EQ(p->get_path_return_max_radius(), 0.0f);
	EXPECT_EQ(p->get_path_search_max_polygons(), 4096);
	EXPECT_EQ(p->get_path_search_max_distance(), 0.0f);
}

TEST_F(NavigationPathQueryTest, NewParametersHoldTheDefaultsInBothDimensions) {
	Ref<NavigationPathQueryParameters2D> p2;
	p2.instantiate();
	expect_parameter_defaults(p2);
	EXPECT_EQ(p2->get_start_position(), Vector2());
	Ref<NavigationPathQueryParameters3D> p3;
	p3.instantiate();
	expect_parameter_defaults(p3);
	EXPECT_EQ(p3->get_target_position(), Vector3());
}

TEST_F(NavigationPathQueryTest, NegativeFloatLimitsBecomeZeroOtherValuesAreStoredAsPassed) {
	Ref<NavigationPathQueryParameters3D> p;
	p.instantiate();
	using Setter = void (NavigationPathQueryParameters3D::*)(float);
	using Getter = float (NavigationPathQueryParameters3D::*)() const;
	const struct {
		Setter set;
		Getter get;
	} limits[] = {
		{ &NavigationPathQueryParameters3D::set_simplify_epsilon, &NavigationPathQueryParameters3D::get_simplify_epsilon },
		{ &NavigationPathQueryParameters3D::set_path_return_max_length, &NavigationPathQueryParameters3D::get_path_return_max_length },
		{ &NavigationPathQueryParameters3D::set_path_return_max_radius, &NavigationPathQueryParameters3D::get_path_return_max_radius },
		{ &NavigationPathQueryParameters3D::set_path_search_max_distance, &NavigationPathQueryParameters3D::get_path_search_max_distance },
	};
	for (const auto &limit : limits) {
		(p.ptr()->*limit.set)(-0.5f);
		EXPECT_EQ((p.ptr()->*limit.get)(), 0.0f);
		(p.ptr()->*limit.set)(2.5f);
		EXPECT_EQ((p.ptr()->*limit.get)(), 2.5f);
		(p.ptr()->*limit.set)(NAN);
		EXPECT_TRUE(std::isnan((p.ptr()->*limit.get)()));
	}
	p->set_path_search_max_polygons(-1);
	EXPECT_EQ(p->get_path_search_max_polygons(), -1);
	p->set_path_postprocessing(NavigationPathQueryParameters3D::PathPostProcessing(9));
	EXPECT_EQ(int(p->get_path_postprocessing()), 9);
}

TEST_F(NavigationPathQueryTest, RegionListsAreCopiedInAndOutAsRidTypedArrays) {
	Ref<NavigationPathQueryParameters2D> p;
	p.instantiate();
	Array in;
	in.push_back(RID::from_uint64(5));
	in.push_back(RID::from_uint64(9));
	in.push_back(RID::from_uint64(5));
	p->set_included_regions(in);
	in.push_back(RID::from_uint64(11)); // the caller's later edit is not seen

	Array out = p->get_included_regions();
	ASSERT_EQ(out.size(), 3);
	EXPECT_TRUE(out.is_typed());
	EXPECT_EQ(RID(out[0]), RID::from_uint64(5));
	EXPECT_EQ(RID(out[1]), RID::from_uint64(9));
	EXPECT_EQ(RID(out[2]), RID::from_uint64(5));
	out.clear(); // nor is an edit of what came out
	EXPECT_EQ(p->get_included_regions().size(), 3);

	// A non-RID element becomes the empty RID; an empty array empties the list.
	Array mixed;
	mixed.push_back(42);
	p->set_excluded_regions(mixed);
	EXPECT_EQ(RID(p->get_excluded_regions()[0]), RID());
	p->set_included_regions(Array());
	EXPECT_EQ(p->get_included_regions().size(), 0);
}

TEST_F(NavigationPathQueryTest, NewResultIsEmptyAndResetKeepsTheLength) {
	Ref<NavigationPathQueryResult3D> r;
	r.instantiate();
	EXPECT_EQ(r->get_path().size(), 0);
	EXPECT_TRUE(r->get_path_rids().is_typed());
	EXPECT_EQ(r->get_path_length(), 0.0f);

	Vector<Vector3> path;
	path.push_back(Vector3(1, 2, 3));
	r->set_path(path);
	r->set_path_length(12.5f);
	r->reset();
	EXPECT_EQ(r->get_path().size(), 0);
	EXPECT_EQ(r->get_path_length(), 12.5f);
	EXPECT_EQ(path.size(), 1); // the caller's points stay
}

// An answer written later (possibly by a query thread) never reaches an
// array a script handed in or took out.
TEST_F(NavigationPathQueryTest, AnswersNeverWriteTheCallersRidArrays) {
	Ref<NavigationPathQueryResult2D> r;
	r.instantiate();
	Array mine;
	mine.push_back(RID::from_uint64(3));
	r->set_path_rids(mine);
	r->reset();
	ASSERT_EQ(mine.size(), 1);
	EXPECT_EQ(RID(mine[0]), RID::from_uint64(3));

	r->set_path_rids(mine);
	Array taken = r->get_path_rids();
	LocalVector<Vector2> points;
	points.push_back(Vector2(1, 1));
	points.push_back(Vector2(2, 2));
	LocalVector<RID> rids;
	rids.push_back(RID::from_uint64(8));
	rids.push_back(RID::from_uint64(9));
	r->store_path_data(points, LocalVector<int32_t>(), rids, LocalVector<int64_t>());
	EXPECT_EQ(taken.size(), 1);
	EXPECT_EQ(mine.size(), 1);
	ASSERT_EQ(r->get_path_rids().size(), 2);
	EXPECT_EQ(RID(r->get_path_rids()[1]), RID::from_uint64(9));
}

TEST_F(NavigationPathQueryTest, StorePathDataReplacesAllArraysAndKeepsTheLength) {
	Ref<NavigationPathQueryResult3D> r;
	r.instantiate();
	LocalVector<Vector3> points;
	LocalVector<int32_t> types;
	LocalVector<RID> rids;
	LocalVector<int64_t> owners;
	for (int i = 0; i < 3; i++) {
		points.push_back(Vector3(i, 0, 0));
		types.push_back(i % 2);
		rids.push_back(RID::from_uint64(100 + i));
		owners.push_back(1000 + i);
	}
	r->set_path_length(7.0f);
	r->store_path_data(points, types, rids, owners);
	ASSERT_EQ(r->get_path().size(), 3);
	EXPECT_EQ(r->get_path()[2], Vector3(2, 0, 0));
	EXPECT_EQ(r->get_path_types()[1], 1);
	EXPECT_EQ(RID(r->get_path_rids()[0]), RID::from_uint64(100));
	EXPECT_EQ(r->get_path_owner_ids()[2], 1002);
	EXPECT_EQ(r->get_path_length(), 7.0f);

	// Five points and empty metadata: the old metadata is gone.
	LocalVector<Vector3> five;
	for (int i = 0; i < 5; i++) {
		five.push_back(Vector3(0, i, 0));
	}
	r->store_path_data(five, LocalVector<int32_t>(), LocalVector<RID>(), LocalVector<int64_t>());
	EXPECT_EQ(r->get_path().size(), 5);
	EXPECT_EQ(r->get_path_types().size(), 0);
	EXPECT_EQ(r->get_path_rids().size(), 0);
	EXPECT_TRUE(r->get_path_rids().is_typed());
	EXPECT_EQ(r->get_path_owner_ids().size(), 0);
}

TEST_F(NavigationPathQueryTest, ScriptsSeeThePropertiesAndConstants) {
	Ref<NavigationPathQueryParameters2D> p;
	p.instantiate();
	p->set("path_search_max_polygons", 12);
	EXPECT_EQ(p->get_path_search_max_polygons(), 12);
	EXPECT_EQ(int64_t(p->get("metadata_flags")), 7);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("NavigationPathQueryParameters3D", "PATH_METADATA_INCLUDE_OWNERS", &valid), 4);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant("NavigationPathQueryResult2D", "PATH_SEGMENT_TYPE_LINK", &valid), 1);
}

} // namespace
