#include "core/math/a_star.h"

#include "core/object/class_db.h"
#include "tests/core/math/report_recorder.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<int64_t> vec(const Vector<int64_t> &p_v) {
	return std::vector<int64_t>(p_v.ptr(), p_v.ptr() + p_v.size());
}

using Ids = std::vector<int64_t>;

Ref<AStar3D> make_line(int p_count) {
	Ref<AStar3D> a;
	a.instantiate();
	for (int i = 1; i <= p_count; i++) {
		a->add_point(i, Vector3(i, 0, 0));
	}
	for (int i = 1; i < p_count; i++) {
		a->connect_points(i, i + 1);
	}
	return a;
}

TEST(AStar3DGraph, NewObjectAndIds) {
	ReportRecorder rec;
	Ref<AStar3D> a;
	a.instantiate();
	EXPECT_EQ(a->get_point_count(), 0);
	EXPECT_EQ(a->get_point_capacity(), 16);
	EXPECT_EQ(a->get_available_point_id(), 0);
	a->add_point(0, Vector3());
	a->add_point(1, Vector3());
	// The hint stays at 0: the walk finds 2 and keeps returning it.
	EXPECT_EQ(a->get_available_point_id(), 2);
	EXPECT_EQ(a->get_available_point_id(), 2);
	a->add_point(2, Vector3());
	EXPECT_EQ(a->get_available_point_id(), 3);
	a->remove_point(1);
	EXPECT_EQ(a->get_available_point_id(), 1);
	a->clear();
	EXPECT_EQ(a->get_available_point_id(), 0);
	EXPECT_EQ(a->get_point_count(), 0);
	EXPECT_TRUE(rec.reports.empty());
}

TEST(AStar3DGraph, AvailableIdWrapsInsteadOfOverflowing) {
	Ref<AStar3D> a;
	a.instantiate();
	a->add_point(INT64_MAX, Vector3());
	a->remove_point(INT64_MAX); // the hint is now INT64_MAX
	a->add_point(INT64_MAX, Vector3());
	a->add_point(0, Vector3());
	EXPECT_EQ(a->get_available_point_id(), 1);
}

TEST(AStar3DGraph, AddingAndUpdatingPoints) {
	ReportRecorder rec;
	Ref<AStar3D> a = make_line(3);
	a->set_point_disabled(2);
	a->add_point(2, Vector3(5, 5, 5), 3);
	EXPECT_TRUE(a->is_point_disabled(2));
	EXPECT_EQ(a->get_point_position(2), Vector3(5, 5, 5));
	EXPECT_EQ(a->get_point_weight_scale(2), 3.0f);
	EXPECT_EQ(vec(a->get_point_connections(2)), (Ids { 1, 3 }));
	a->add_point(4, Vector3(), 0);
	EXPECT_EQ(a->get_point_weight_scale(4), 0.0f);
	EXPECT_TRUE(rec.reports.empty());
}

TEST(AStar3DGraph, RefusalsReportTheirTexts) {
	Ref<AStar3D> a = make_line(2);
	struct Case {
		std::function<void()> call;
		const char *function;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ [&] { a->add_point(-1, Vector3()); }, "add_point", "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -1." },
		{ [&] { a->add_point(5, Vector3(), -0.5f); }, "add_point", "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -0.500000." },
		{ [&] { EXPECT_EQ(a->get_point_position(9), Vector3()); }, "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_position(9, Vector3()); }, "set_point_position", "Condition \"!point_entry\" is true.", "Can't set point's position. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_EQ(a->get_point_weight_scale(9), 0.0f); }, "get_point_weight_scale", "Condition \"!point_entry\" is true. Returning: 0", "Can't get point's weight scale. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_weight_scale(9, -1); }, "set_point_weight_scale", "Condition \"!point_entry\" is true.", "Can't set point's weight scale. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_weight_scale(1, -1); }, "set_point_weight_scale", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -1.000000." },
		{ [&] { a->remove_point(9); }, "remove_point", "Condition \"!point_entry\" is true.", "Can't remove point. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_TRUE(a->get_point_connections(9).is_empty()); }, "get_point_connections", "Condition \"!p_entry\" is true. Returning: Vector<int64_t>()", "Can't get point's connections. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_disabled(9); }, "set_point_disabled", "Condition \"!p_entry\" is true.", "Can't set if point is disabled. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_FALSE(a->is_point_disabled(9)); }, "is_point_disabled", "Condition \"!p_entry\" is true. Returning: false", "Can't get if point is disabled. Point with id: 9 doesn't exist." },
		{ [&] { a->connect_points(3, 3); }, "connect_points", "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 3 to itself." },
		{ [&] { a->connect_points(9, 1); }, "connect_points", "Condition \"!a_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist." },
		{ [&] { a->connect_points(1, 8); }, "connect_points", "Condition \"!b_entry\" is true.", "Can't connect points. Point with id: 8 doesn't exist." },
		{ [&] { a->disconnect_points(9, 1); }, "disconnect_points", "Condition \"!a_entry\" is true.", "Can't disconnect points. Point with id: 9 doesn't exist." },
		{ [&] { a->disconnect_points(1, 8); }, "disconnect_points", "Condition \"!b_entry\" is true.", "Can't disconnect points. Point with id: 8 doesn't exist." },
		{ [&] { a->reserve_space(0); }, "reserve_space", "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: 0." },
		{ [&] { EXPECT_TRUE(a->get_point_path(9, 1).is_empty()); }, "get_point_path", "Condition \"!a_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_TRUE(a->get_point_path(1, 8).is_empty()); }, "get_point_path", "Condition \"!b_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_TRUE(a->get_id_path(9, 1).is_empty()); }, "get_id_path", "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_TRUE(a->get_id_path(1, 8).is_empty()); }, "get_id_path", "Condition \"!b_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 8 doesn't exist." },
	};
	for (const Case &c : cases) {
		ReportRecorder rec;
		c.call();
		ASSERT_EQ(rec.reports.size(), 1u) << c.error;
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, c.error);
		EXPECT_EQ(rec.reports[0].message, c.message);
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/a_star");
	}
	// Nothing changed.
	EXPECT_EQ(a->get_point_count(), 2);
	EXPECT_EQ(a->get_point_weight_scale(1), 1.0f);
	EXPECT_EQ(vec(a->get_point_connections(1)), (Ids { 2 }));
	EXPECT_FALSE(a->has_point(-1));
	EXPECT_FALSE(a->has_point(5));
}

TEST(AStar3DGraph, NanWeightsAreRefused) {
	ReportRecorder rec;
	Ref<AStar3D> a = make_line(2);
	a->add_point(7, Vector3(), NAN);
	a->set_point_weight_scale(1, NAN);
	EXPECT_FALSE(a->has_point(7));
	EXPECT_EQ(a->get_point_weight_scale(1), 1.0f);
	ASSERT_EQ(rec.reports.size(), 2u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"std::isnan(p_weight_scale)\" is true.");
}

TEST(AStar3DGraph, ConnectionDirections) {
	ReportRecorder rec;
	Ref<AStar3D> a = make_line(0);
	for (int i = 1; i <= 3; i++) {
		a->add_point(i, Vector3());
	}
	a->connect_points(1, 2, false);
	EXPECT_TRUE(a->are_points_connected(1, 2, false));
	EXPECT_FALSE(a->are_points_connected(2, 1, false));
	EXPECT_TRUE(a->are_points_connected(2, 1));
	EXPECT_TRUE(a->get_point_connections(2).is_empty());
	a->connect_points(2, 1, false);
	EXPECT_TRUE(a->are_points_connected(2, 1, false));
	EXPECT_EQ(vec(a->get_point_connections(1)), (Ids { 2 }));
	EXPECT_EQ(vec(a->get_point_connections(2)), (Ids { 1 }));

	a->disconnect_points(1, 2, false);
	EXPECT_FALSE(a->are_points_connected(1, 2, false));
	EXPECT_TRUE(a->are_points_connected(2, 1, false));
	a->connect_points(1, 2);
	a->disconnect_points(1, 2);
	EXPECT_FALSE(a->are_points_connected(1, 2));
	a->disconnect_points(1, 3);					 // never connected: silent
	EXPECT_FALSE(a->are_points_connected(5, 6)); // no such points: silent
	EXPECT_TRUE(rec.reports.empty());
}

// Random connects, disconnects and removals against a set of directed
// edges: the neighbour lists and the direction queries must agree.
TEST(AStar3DGraph, ConnectionsMatchAModelUnderRandomEdits) {
	std::mt19937 rng(99);
	Ref<AStar3D> a;
	a.instantiate();
	std::set<int64_t> alive;
	std::set<std::pair<int64_t, int64_t>> edges;
	for (int64_t i = 0; i < 12; i++) {
		a->add_point(i, Vector3(i, 0, 0));
		alive.insert(i);
	}
	for (int step = 0; step < 3000; step++) {
		const int64_t x = rng() % 12, y = rng() % 12;
		const bool bidi = rng() % 2;
		const int op = rng() % 10;
		if (!alive.count(x) || !alive.count(y)) {
			if (op == 0) {
				a->add_point(alive.count(x) ? y : x, Vector3());
				alive.insert(alive.count(x) ? y : x);
			}
			continue;
		}
		if (op < 5 && x != y) {
			a->connect_points(x, y, bidi);
			edges.insert({ x, y });
			if (bidi) {
				edges.insert({ y, x });
			}
		} else if (op < 9) {
			a->disconnect_points(x, y, bidi);
			edges.erase({ x, y });
			if (bidi) {
				edges.erase({ y, x });
			}
		} else {
			a->remove_point(x);
			alive.erase(x);
			for (auto it = edges.begin(); it != edges.end();) {
				it = (it->first == x || it->second == x) ? edges.erase(it) : std::next(it);
			}
		}
		for (int64_t i : alive) {
			std::set<int64_t> got;
			for (int64_t n : vec(a->get_point_connections(i))) {
				got.insert(n);
			}
			std::set<int64_t> want;
			for (const auto &e : edges) {
				if (e.first == i) {
					want.insert(e.second);
				}
			}
			ASSERT_EQ(got, want) << "step " << step << " point " << i;
			for (int64_t j : alive) {
				if (i != j) {
					ASSERT_EQ(a->are_points_connected(i, j, false), edges.count({ i, j }) == 1) << step;
					ASSERT_EQ(a->are_points_connected(i, j), edges.count({ i, j }) + edges.count({ j, i }) > 0) << step;
				}
			}
		}
	}
}

TEST(AStar3DGraph, CapacityAndReserve) {
	struct Case {
		int64_t reserve;
		int64_t capacity;
	};
	const Case cases[] = { { 100, 128 }, { 2, 4 }, { 16, 16 }, { 17, 32 } };
	for (const Case &c : cases) {
		Ref<AStar3D> a;
		a.instantiate();
		a->reserve_space(c.reserve);
		EXPECT_EQ(a->get_point_capacity(), c.capacity) << c.reserve;
	}
	// A count beyond 32 bits is refused by the table instead of being cut
	// to its low bits (2^32 + 4 would read as 4).
	ReportRecorder rec;
	Ref<AStar3D> a;
	a.instantiate();
	a->reserve_space((int64_t(1) << 32) + 4);
	EXPECT_EQ(a->get_point_capacity(), 16);
	EXPECT_EQ(rec.reports.size(), 1u);
}

TEST(AStar3DGraph, ClosestPointAndSegment) {
	ReportRecorder rec;
	Ref<AStar3D> a;
	a.instantiate();
	EXPECT_EQ(a->get_closest_point(Vector3()), -1);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(1, 1, 1)), Vector3());
	a->add_point(5, Vector3(1, 0, 0));
	a->add_point(3, Vector3(-1, 0, 0));
	a->add_point(8, Vector3(0, 3, 0));
	EXPECT_EQ(a->get_closest_point(Vector3()), 3); // tie: smaller id
	a->set_point_disabled(3);
	EXPECT_EQ(a->get_closest_point(Vector3()), 5);
	EXPECT_EQ(a->get_closest_point(Vector3(), true), 3);
	a->set_point_disabled(5);
	a->set_point_disabled(8);
	EXPECT_EQ(a->get_closest_point(Vector3()), -1);

	// However far away, a point is still the closest.
	Ref<AStar3D> far;
	far.instantiate();
	far->add_point(1, Vector3(1e10f, 0, 0));
	far->add_point(2, Vector3(3e10f, 0, 0));
	EXPECT_EQ(far->get_closest_point(Vector3()), 1);
	far->connect_points(1, 2);
	EXPECT_EQ(far->get_closest_position_in_segment(Vector3(-1e10f, 0, 0)), Vector3(1e10f, 0, 0));

	a->set_point_disabled(3, false);
	a->set_point_disabled(5, false);
	a->connect_points(3, 5);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(0.5f, 2, 0)), Vector3(0.5f, 0, 0));
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(-4, 2, 0)), Vector3(-1, 0, 0));
	a->connect_points(5, 8);
	// The connection to the disabled point 8 is ignored.
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(0.5f, 3, 0)), Vector3(0.5f, 0, 0));
	a->add_point(9, Vector3(7, 7, 7));
	a->add_point(10, Vector3(7, 7, 7));
	a->connect_points(9, 10);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(7, 8, 7)), Vector3(7, 7, 7));
	EXPECT_TRUE(rec.reports.empty());
}

// --- Search --------------------------------------------------------------------

TEST(AStar3DSearch, PathsAndPartialPaths) {
	ReportRecorder rec;
	Ref<AStar3D> a = make_line(3);
	EXPECT_EQ(vec(a->get_id_path(1, 3)), (Ids { 1, 2, 3 }));
	EXPECT_EQ(vec(a->get_id_path(2, 2)), (Ids { 2 }));
	const Vector<Vector3> pts = a->get_point_path(1, 3);
	ASSERT_EQ(pts.size(), 3);
	EXPECT_EQ(pts[2], Vector3(3, 0, 0));
	a->set_point_position(3, Vector3(3, 9, 0));
	EXPECT_EQ(a->get_point_path(1, 3)[2], Vector3(3, 9, 0));

	a->set_point_disabled(3);
	EXPECT_TRUE(a->get_id_path(1, 3).is_empty());
	EXPECT_EQ(vec(a->get_id_path(1, 3, true)), (Ids { 1, 2 }));
	EXPECT_TRUE(a->get_id_path(3, 3).is_empty());
	EXPECT_TRUE(a->get_id_path(3, 3, true).is_empty());
	EXPECT_TRUE(a->get_id_path(3, 1, true).is_empty());

	a->add_point(7, Vector3(100, 0, 0));
	a->add_point(8, Vector3(50, 0, 0));
	EXPECT_EQ(vec(a->get_id_path(8, 7, true)), (Ids { 8 }));

	Ref<AStar3D> oneway;
	oneway.instantiate();
	oneway->add_point(1, Vector3());
	oneway->add_point(2, Vector3(1, 0, 0));
	oneway->connect_points(1, 2, false);
	EXPECT_EQ(vec(oneway->get_id_path(1, 2)), (Ids { 1, 2 }));
	EXPECT_TRUE(oneway->get_id_path(2, 1).is_empty());
	EXPECT_TRUE(rec.reports.empty());
}

TEST(AStar3DSearch, WeightsSteerTheRoute) {
	// 1 - 2 - 4 straight; 1 - 3 - 4 a slight detour.
	Ref<AStar3D> a;
	a.instantiate();
	a->add_point(1, Vector3(0, 0, 0));
	a->add_point(2, Vector3(1, 0, 0));
	a->add_point(3, Vector3(1, 1, 0));
	a->add_point(4, Vector3(2, 0, 0));
	a->connect_points(1, 2);
	a->connect_points(2, 4);
	a->connect_points(1, 3);
	a->connect_points(3, 4);
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 2, 4 }));
	a->set_point_weight_scale(2, 10);
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 3, 4 }));
	a->set_point_weight_scale(2, 0);
	a->set_point_weight_scale(3, 0);
	a->set_point_weight_scale(4, 0);
	EXPECT_EQ(vec(a->get_id_path(1, 4)).size(), 3u);
}

class FilteringAStar : public AStar3D {
public:
	int64_t blocked_from = -1, blocked_to = -1;
	mutable int filter_calls = 0;

protected:
	bool _filter_neighbor(int64_t p_from, int64_t p_neighbor) const override {
		filter_calls++;
		return p_from == blocked_from && p_neighbor == blocked_to;
	}
};

TEST(AStar3DSearch, NeighborFilterOnlyWhenEnabled) {
	Ref<FilteringAStar> a;
	a.instantiate();
	for (int i = 1; i <= 4; i++) {
		a->add_point(i, Vector3(i == 3 ? 1 : (i == 4 ? 2 : i - 1), i == 3 ? 1 : 0, 0));
	}
	a->connect_points(1, 2);
	a->connect_points(2, 4);
	a->connect_points(1, 3);
	a->connect_points(3, 4);
	a->blocked_from = 1;
	a->blocked_to = 2;
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 2, 4 }));
	EXPECT_EQ(a->filter_calls, 0);
	a->set_neighbor_filter_enabled(true);
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 3, 4 }));
	EXPECT_GT(a->filter_calls, 0);
}

// A weighted random graph against Dijkstra; weights of at least 1 keep the
// straight-line estimate a lower bound, so the search is exact.
TEST(AStar3DSearch, MatchesDijkstraOnRandomGraphs) {
	std::mt19937 rng(4242);
	for (int round = 0; round < 60; round++) {
		Ref<AStar3D> a;
		a.instantiate();
		const int n = 5 + rng() % 30;
		std::vector<Vector3> pos(n);
		std::vector<float> weight(n);
		for (int i = 0; i < n; i++) {
			pos[i] = Vector3(float(rng() % 100), float(rng() % 100), float(rng() % 10));
			weight[i] = 1.0f + float(rng() % 3);
			a->add_point(i, pos[i], weight[i]);
		}
		std::vector<std::vector<int>> adj(n);
		const int m = n * 2;
		for (int k = 0; k < m; k++) {
			const int x = rng() % n, y = rng() % n;
			if (x == y) {
				continue;
			}
			const bool bidi = rng() % 3 != 0;
			a->connect_points(x, y, bidi);
			adj[x].push_back(y);
			if (bidi) {
				adj[y].push_back(x);
			}
		}
		std::vector<bool> disabled(n, false);
		for (int i = 0; i < n; i++) {
			if (rng() % 8 == 0) {
				disabled[i] = true;
				a->set_point_disabled(i);
			}
		}
		for (int q = 0; q < 5; q++) {
			const int from = rng() % n, to = rng() % n;
			std::vector<double> dist(n, std::numeric_limits<double>::infinity());
			using Item = std::pair<double, int>;
			std::priority_queue<Item, std::vector<Item>, std::greater<Item>> pq;
			if (!disabled[from]) {
				dist[from] = 0;
				pq.push({ 0, from });
			}
			while (!pq.empty()) {
				const auto [d, u] = pq.top();
				pq.pop();
				if (d > dist[u]) {
					continue;
				}
				for (int v : adj[u]) {
					if (disabled[v]) {
						continue;
					}
					const double nd = d + double(pos[u].distance_to(pos[v])) * weight[v];
					if (nd < dist[v]) {
						dist[v] = nd;
						pq.push({ nd, v });
					}
				}
			}
			const std::vector<int64_t> path = vec(a->get_id_path(from, to));
			const bool reachable = !disabled[from] && (from == to || std::isfinite(dist[to]));
			ASSERT_EQ(!path.empty(), reachable) << "round " << round << " " << from << "->" << to;
			if (!reachable) {
				continue;
			}
			double len = 0;
			for (size_t i = 1; i < path.size(); i++) {
				const int u = int(path[i - 1]), v = int(path[i]);
				bool edge = false;
				for (int w : adj[u]) {
					edge = edge || w == v;
				}
				ASSERT_TRUE(edge) << u << "->" << v;
				len += double(pos[u].distance_to(pos[v])) * weight[v];
			}
			EXPECT_NEAR(len, from == to ? 0.0 : dist[to], 1e-2) << "round " << round;
		}
	}
}

// --- AStar2D -------------------------------------------------------------------

TEST(AStar2DGraph, PositionsAndDelegation) {
	ReportRecorder rec;
	Ref<AStar2D> a;
	a.instantiate();
	a->add_point(1, Vector2(3, 4));
	EXPECT_EQ(a->get_point_position(1), Vector2(3, 4));
	a->add_point(2, Vector2(0, 0));
	a->connect_points(1, 2);
	EXPECT_EQ(a->get_closest_point(Vector2(2, 2)), 1);
	a->add_point(3, Vector2(0, 0));
	a->add_point(4, Vector2(2, 0));
	a->connect_points(3, 4);
	const Vector<Vector2> path = a->get_point_path(2, 1);
	ASSERT_EQ(path.size(), 2);
	EXPECT_EQ(path[0], Vector2(0, 0));
	EXPECT_EQ(path[1], Vector2(3, 4));
	EXPECT_EQ(vec(a->get_id_path(2, 1)), (Ids { 2, 1 }));
	EXPECT_EQ(a->get_point_count(), 4);
	a->set_neighbor_filter_enabled(true);
	EXPECT_TRUE(a->is_neighbor_filter_enabled());
	EXPECT_TRUE(rec.reports.empty());

	Ref<AStar2D> seg;
	seg.instantiate();
	seg->add_point(1, Vector2(0, 0));
	seg->add_point(2, Vector2(2, 0));
	seg->connect_points(1, 2);
	EXPECT_EQ(seg->get_closest_position_in_segment(Vector2(1, 5)), Vector2(1, 0));
}

TEST(AStar2DGraph, RefusalTexts) {
	Ref<AStar2D> a;
	a.instantiate();
	a->add_point(1, Vector2());
	struct Case {
		std::function<void()> call;
		const char *function;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ [&] { EXPECT_TRUE(a->get_point_path(9, 1).is_empty()); }, "get_point_path", "Condition \"!a_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_TRUE(a->get_point_path(1, 8).is_empty()); }, "get_point_path", "Condition \"!b_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_TRUE(a->get_id_path(9, 1).is_empty()); }, "get_id_path", "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_TRUE(a->get_id_path(1, 8).is_empty()); }, "get_id_path", "Condition \"!to_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 8 doesn't exist." },
		{ [&] { a->add_point(-4, Vector2()); }, "add_point", "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -4." },
		{ [&] { EXPECT_EQ(a->get_point_position(9), Vector2()); }, "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist." },
	};
	for (const Case &c : cases) {
		ReportRecorder rec;
		c.call();
		ASSERT_EQ(rec.reports.size(), 1u) << c.error;
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, c.error);
		EXPECT_EQ(rec.reports[0].message, c.message);
	}
}

class DetourAStar2D : public AStar2D {
public:
	int64_t expensive_to = -1;

protected:
	real_t _compute_cost(int64_t p_from, int64_t p_to) const override {
		return p_to == expensive_to ? 100.0f : 1.0f;
	}
};

TEST(AStar2DSearch, OverridesOfTheTwoDimensionalObjectSteerItsRoutes) {
	Ref<DetourAStar2D> a;
	a.instantiate();
	a->add_point(1, Vector2(0, 0));
	a->add_point(2, Vector2(1, 0));
	a->add_point(3, Vector2(1, 1));
	a->add_point(4, Vector2(2, 0));
	a->connect_points(1, 2);
	a->connect_points(2, 4);
	a->connect_points(1, 3);
	a->connect_points(3, 4);
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 2, 4 }));
	a->expensive_to = 2;
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 3, 4 }));
}

TEST(AStarClasses, MethodsAreCallableByName) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	for (const char *cls : { "AStar3D", "AStar2D" }) {
		EXPECT_EQ(ClassDB::get_parent_class(cls), StringName("RefCounted"));
		const char *methods[] = { "get_available_point_id", "add_point", "get_point_position", "set_point_position", "get_point_weight_scale", "set_point_weight_scale", "remove_point", "has_point", "get_point_connections", "get_point_ids", "set_point_disabled", "is_point_disabled", "set_neighbor_filter_enabled", "is_neighbor_filter_enabled", "connect_points", "disconnect_points", "are_points_connected", "get_point_count", "get_point_capacity", "reserve_space", "clear", "get_closest_point", "get_closest_position_in_segment", "get_point_path", "get_id_path" };
		for (const char *m : methods) {
			EXPECT_TRUE(ClassDB::has_method(cls, m)) << cls << "." << m;
		}
	}
	Ref<AStar2D> a;
	a.instantiate();
	// The weight scale defaults to 1.0 and the connection to both ways.
	a->call("add_point", 1, Vector2(0, 0));
	a->call("add_point", 2, Vector2(3, 4));
	a->call("connect_points", 1, 2);
	EXPECT_EQ(a->get_point_weight_scale(1), 1.0f);
	const Variant path = a->call("get_id_path", 2, 1);
	EXPECT_EQ(path.get_type(), Variant::PACKED_INT64_ARRAY);
	EXPECT_EQ(vec(PackedInt64Array(path)), (Ids { 2, 1 }));
}

TEST(AStarClasses, OverridableMethodsAndPropertyAreRegistered) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	struct Expected {
		const char *name;
		const char *arg1;
		Variant::Type ret;
	};
	const Expected expected[] = {
		{ "_filter_neighbor", "neighbor_id", Variant::BOOL },
		{ "_estimate_cost", "end_id", Variant::FLOAT },
		{ "_compute_cost", "to_id", Variant::FLOAT },
	};
	for (const char *cls : { "AStar3D", "AStar2D" }) {
		List<MethodInfo> methods;
		ClassDB::get_virtual_methods(cls, &methods, true);
		ASSERT_EQ(methods.size(), 3) << cls;
		int i = 0;
		for (const List<MethodInfo>::Element *E = methods.front(); E; E = E->next(), i++) {
			const MethodInfo &m = E->get();
			EXPECT_EQ(m.name, String(expected[i].name)) << cls;
			EXPECT_EQ(m.flags, uint32_t(METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL)) << cls << "." << expected[i].name;
			EXPECT_EQ(m.return_info.type, expected[i].ret) << cls << "." << expected[i].name;
			ASSERT_EQ(m.arguments.size(), 2);
			EXPECT_EQ(m.arguments[0].name, String("from_id"));
			EXPECT_EQ(m.arguments[0].type, Variant::INT);
			EXPECT_EQ(m.arguments[1].name, String(expected[i].arg1));
		}

		PropertyInfo info;
		ASSERT_TRUE(ClassDB::get_property_info(cls, "neighbor_filter_enabled", &info)) << cls;
		EXPECT_EQ(info.type, Variant::BOOL);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(ClassDB::get_property_setter(cls, "neighbor_filter_enabled"), StringName("set_neighbor_filter_enabled"));
		EXPECT_EQ(ClassDB::get_property_getter(cls, "neighbor_filter_enabled"), StringName("is_neighbor_filter_enabled"));
	}
	Ref<AStar3D> a;
	a.instantiate();
	bool valid = false;
	a->set("neighbor_filter_enabled", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(a->is_neighbor_filter_enabled());
}

// A square 1-2-4 / 1-3-4 where both routes cost the same: a script's costs
// and filter decide which one the search takes, for either class.
template <typename A, typename P>
void expect_script_steers_the_route(const P &p_a, const P &p_b, const P &p_c, const P &p_d) {
	Ref<A> a;
	a.instantiate();
	a->add_point(1, p_a);
	a->add_point(2, p_b);
	a->add_point(3, p_c);
	a->add_point(4, p_d);
	a->connect_points(1, 2);
	a->connect_points(2, 4);
	a->connect_points(1, 3);
	a->connect_points(3, 4);

	ScriptedInstance *si = memnew(ScriptedInstance);
	si->methods["_compute_cost"] = [](const Variant **p_args, int, Callable::CallError &) -> Variant {
		// Entering point 2 is dear; every other step costs 1.
		return int64_t(*p_args[1]) == 2 ? 50.0 : 1.0;
	};
	si->methods["_estimate_cost"] = [](const Variant **, int, Callable::CallError &) -> Variant {
		return 0.0;
	};
	a->set_script_instance(si);
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 3, 4 }));

	// The filter is only asked while it is enabled; it then bars 1 -> 3.
	si->methods["_filter_neighbor"] = [](const Variant **p_args, int, Callable::CallError &) -> Variant {
		return int64_t(*p_args[0]) == 1 && int64_t(*p_args[1]) == 3;
	};
	si->received.clear();
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 3, 4 }));
	for (const ScriptedInstance::Received &r : si->received) {
		EXPECT_NE(r.method, "_filter_neighbor");
	}
	a->set_neighbor_filter_enabled(true);
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 2, 4 }));
	// Every id reaches the script as an INT.
	for (const ScriptedInstance::Received &r : si->received) {
		ASSERT_EQ(r.argcount, 2) << r.method;
		EXPECT_EQ(r.args[0].get_type(), Variant::INT) << r.method;
		EXPECT_EQ(r.args[1].get_type(), Variant::INT) << r.method;
	}

	// Without the script the built-in distances come back.
	a->set_script_instance(nullptr);
	a->set_neighbor_filter_enabled(false);
	EXPECT_EQ(vec(a->get_id_path(1, 4)), (Ids { 1, 2, 4 }));
}

TEST(AStarClasses, ScriptOverridesSteerTheSearch) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	expect_script_steers_the_route<AStar3D>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0));
	expect_script_steers_the_route<AStar2D>(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1));
}

} // namespace
