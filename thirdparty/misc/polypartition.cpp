#include "thirdparty/misc/polypartition.h"

#include "core/os/memory.h"
#include "core/templates/sort_array.h"

#include <cmath>

namespace {

bool same_point(const Vector2 &p_a, const Vector2 &p_b) {
	return p_a.x == p_b.x && p_a.y == p_b.y;
}

float cross3(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	return (p_p3.y - p_p1.y) * (p_p2.x - p_p1.x) - (p_p3.x - p_p1.x) * (p_p2.y - p_p1.y);
}

// Owns a memnew_arr block for the length of one call.
template <typename T>
struct ScopedArray {
	T *data = nullptr;
	explicit ScopedArray(int64_t p_count) :
		data(p_count > 0 ? memnew_arr(T, p_count) : nullptr) {}
	~ScopedArray() {
		if (data) {
			memdelete_arr(data);
		}
	}
	ScopedArray(const ScopedArray &) = delete;
	ScopedArray &operator=(const ScopedArray &) = delete;
	T &operator[](int64_t p_index) { return data[p_index]; }
};

} // namespace

// PartitionPolygon

PartitionPolygon::PartitionPolygon(const PartitionPolygon &p_src) {
	hole = p_src.hole;
	num_points = p_src.num_points;
	if (num_points > 0) {
		points = memnew_arr(Vector2, num_points);
		for (int32_t i = 0; i < num_points; i++) {
			points[i] = p_src.points[i];
		}
	}
}

PartitionPolygon &PartitionPolygon::operator=(const PartitionPolygon &p_src) {
	if (this == &p_src) {
		return *this;
	}
	ReleasePoints();
	hole = p_src.hole;
	num_points = p_src.num_points;
	if (num_points > 0) {
		points = memnew_arr(Vector2, num_points);
		for (int32_t i = 0; i < num_points; i++) {
			points[i] = p_src.points[i];
		}
	}
	return *this;
}

PartitionPolygon::~PartitionPolygon() {
	ReleasePoints();
}

void PartitionPolygon::ResetPoints(int32_t p_count) {
	ReleasePoints();
	if (p_count > 0) {
		points = memnew_arr(Vector2, p_count);
		num_points = p_count;
	}
}

void PartitionPolygon::ReleasePoints() {
	if (points) {
		memdelete_arr(points);
	}
	points = nullptr;
	num_points = 0;
	hole = false;
}

void PartitionPolygon::MakeTriangle(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	ResetPoints(3);
	points[0] = p_p1;
	points[1] = p_p2;
	points[2] = p_p3;
}

PolygonWinding PartitionPolygon::Winding() const {
	if (num_points < 1) {
		return WINDING_NONE;
	}
	double area = 0.0;
	for (int32_t i = 1; i < num_points; i++) {
		const float term = points[i - 1].x * points[i].y - points[i - 1].y * points[i].x;
		area += term;
	}
	const float closing = points[num_points - 1].x * points[0].y - points[num_points - 1].y * points[0].x;
	area += closing;
	if (area > 0) {
		return WINDING_CCW;
	}
	if (area < 0) {
		return WINDING_CW;
	}
	return WINDING_NONE;
}

void PartitionPolygon::SetWinding(PolygonWinding p_winding) {
	const PolygonWinding current = Winding();
	if (current != WINDING_NONE && current != p_winding) {
		ReversePoints();
	}
}

void PartitionPolygon::ReversePoints() {
	for (int32_t i = 0, j = num_points - 1; i < j; i++, j--) {
		SWAP(points[i], points[j]);
	}
}

// Predicates

bool PolygonPartitioner::TurnsLeft(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	return cross3(p_p1, p_p2, p_p3) > 0;
}

bool PolygonPartitioner::TurnsRight(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	return cross3(p_p1, p_p2, p_p3) < 0;
}

bool PolygonPartitioner::InTriangle(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p) {
	if (TurnsLeft(p_p1, p_p, p_p2)) {
		return false;
	}
	if (TurnsLeft(p_p2, p_p, p_p3)) {
		return false;
	}
	if (TurnsLeft(p_p3, p_p, p_p1)) {
		return false;
	}
	return true;
}

bool PolygonPartitioner::InsideCone(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p) {
	if (TurnsLeft(p_p1, p_p2, p_p3)) {
		return TurnsLeft(p_p1, p_p2, p_p) && TurnsLeft(p_p2, p_p3, p_p);
	}
	return TurnsLeft(p_p1, p_p2, p_p) || TurnsLeft(p_p2, p_p3, p_p);
}

bool PolygonPartitioner::InsideCone(const ClipVertex *p_vertex, const Vector2 &p_p) {
	return InsideCone(p_vertex->previous->position, p_vertex->position, p_vertex->next->position, p_p);
}

bool PolygonPartitioner::SegmentsCross(const Vector2 &p_a1, const Vector2 &p_a2, const Vector2 &p_b1, const Vector2 &p_b2) {
	if (same_point(p_a1, p_b1) || same_point(p_a1, p_b2) || same_point(p_a2, p_b1) || same_point(p_a2, p_b2)) {
		return false;
	}
	const Vector2 nb(p_b2.y - p_b1.y, p_b1.x - p_b2.x);
	const Vector2 na(p_a2.y - p_a1.y, p_a1.x - p_a2.x);
	const float d11 = (p_a1.x - p_b1.x) * nb.x + (p_a1.y - p_b1.y) * nb.y;
	const float d12 = (p_a2.x - p_b1.x) * nb.x + (p_a2.y - p_b1.y) * nb.y;
	const float d21 = (p_b1.x - p_a1.x) * na.x + (p_b1.y - p_a1.y) * na.y;
	const float d22 = (p_b2.x - p_a1.x) * na.x + (p_b2.y - p_a1.y) * na.y;
	if (double(d11) * double(d12) > 0) {
		return false;
	}
	if (double(d21) * double(d22) > 0) {
		return false;
	}
	return true;
}

Vector2 PolygonPartitioner::UnitDirection(const Vector2 &p_v) {
	const float length = std::sqrt(p_v.x * p_v.x + p_v.y * p_v.y);
	if (length == 0) {
		return Vector2();
	}
	return Vector2(p_v.x / length, p_v.y / length);
}

double PolygonPartitioner::PointDistance(const Vector2 &p_p1, const Vector2 &p_p2) {
	const double dx = p_p2.x - p_p1.x;
	const double dy = p_p2.y - p_p1.y;
	return std::sqrt(dx * dx + dy * dy);
}

// Holes

int PolygonPartitioner::MergeHoles(const PartitionPolygonList &p_input, PartitionPolygonList &r_output) {
	// A hole of fewer than three points covers nothing; bridging to it would
	// read points it does not have, so it is left out.
	PartitionPolygonList polys;
	bool has_hole = false;
	for (const PartitionPolygonList::Element *E = p_input.front(); E; E = E->next()) {
		if (E->get().HoleFlag()) {
			if (E->get().GetNumPoints() < 3) {
				continue;
			}
			has_hole = true;
		}
		polys.push_back(E->get());
	}
	if (!has_hole) {
		for (const PartitionPolygonList::Element *E = polys.front(); E; E = E->next()) {
			r_output.push_back(E->get());
		}
		return 1;
	}

	while (true) {
		PartitionPolygonList::Element *hole_e = nullptr;
		int32_t hole_index = 0;
		for (PartitionPolygonList::Element *E = polys.front(); E; E = E->next()) {
			const PartitionPolygon &poly = E->get();
			if (!poly.HoleFlag()) {
				continue;
			}
			if (!hole_e) {
				hole_e = E;
				hole_index = 0;
			}
			for (int32_t i = 0; i < poly.GetNumPoints(); i++) {
				if (poly.PointAt(i).x > hole_e->get().PointAt(hole_index).x) {
					hole_e = E;
					hole_index = i;
				}
			}
		}
		if (!hole_e) {
			break;
		}
		const Vector2 hole_point = hole_e->get().PointAt(hole_index);

		PartitionPolygonList::Element *best_e = nullptr;
		int32_t best_index = 0;
		Vector2 best_point;
		for (PartitionPolygonList::Element *E = polys.front(); E; E = E->next()) {
			const PartitionPolygon &poly = E->get();
			if (poly.HoleFlag()) {
				continue;
			}
			const int32_t n = poly.GetNumPoints();
			for (int32_t i = 0; i < n; i++) {
				const Vector2 &p = poly.PointAt(i);
				if (p.x <= hole_point.x) {
					continue;
				}
				if (!InsideCone(poly.PointAt((i + n - 1) % n), p, poly.PointAt((i + 1) % n), hole_point)) {
					continue;
				}
				if (best_e) {
					const Vector2 u = UnitDirection(p - hole_point);
					const Vector2 b = UnitDirection(best_point - hole_point);
					if (b.x > u.x) {
						continue;
					}
				}
				bool visible = true;
				for (const PartitionPolygonList::Element *F = polys.front(); F && visible; F = F->next()) {
					const PartitionPolygon &other = F->get();
					if (other.HoleFlag()) {
						continue;
					}
					const int32_t m = other.GetNumPoints();
					for (int32_t k = 0; k < m; k++) {
						if (SegmentsCross(hole_point, p, other.PointAt(k), other.PointAt((k + 1) % m))) {
							visible = false;
							break;
						}
					}
				}
				if (visible) {
					best_e = E;
					best_index = i;
					best_point = p;
				}
			}
		}
		if (!best_e) {
			return 0;
		}

		const PartitionPolygon &outer = best_e->get();
		const PartitionPolygon &hole = hole_e->get();
		const int32_t outer_count = outer.GetNumPoints();
		const int32_t hole_count = hole.GetNumPoints();
		PartitionPolygon merged;
		merged.ResetPoints(outer_count + hole_count + 2);
		int32_t k = 0;
		for (int32_t i = 0; i <= best_index; i++) {
			merged.PointAt(k++) = outer.PointAt(i);
		}
		for (int32_t i = 0; i <= hole_count; i++) {
			merged.PointAt(k++) = hole.PointAt((i + hole_index) % hole_count);
		}
		for (int32_t i = best_index; i < outer_count; i++) {
			merged.PointAt(k++) = outer.PointAt(i);
		}
		polys.erase(hole_e);
		polys.erase(best_e);
		polys.push_back(merged);
	}

	for (const PartitionPolygonList::Element *E = polys.front(); E; E = E->next()) {
		r_output.push_back(E->get());
	}
	return 1;
}

// Ear clipping

void PolygonPartitioner::UpdateEarState(ClipVertex *p_vertex, const ClipVertex *p_vertices, int32_t p_count) {
	const ClipVertex *a = p_vertex->previous;
	const ClipVertex *c = p_vertex->next;
	p_vertex->convex = TurnsLeft(a->position, p_vertex->position, c->position);
	const Vector2 u = UnitDirection(a->position - p_vertex->position);
	const Vector2 w = UnitDirection(c->position - p_vertex->position);
	const float cosine = u.x * w.x + u.y * w.y;
	p_vertex->angle = cosine;
	if (!p_vertex->convex) {
		p_vertex->ear = false;
		return;
	}
	p_vertex->ear = true;
	for (int32_t i = 0; i < p_count; i++) {
		const Vector2 &p = p_vertices[i].position;
		if (same_point(p, p_vertex->position) || same_point(p, a->position) || same_point(p, c->position)) {
			continue;
		}
		if (InTriangle(a->position, p_vertex->position, c->position, p)) {
			p_vertex->ear = false;
			break;
		}
	}
}

int PolygonPartitioner::TriangulateEarClipping(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles) {
	const int32_t n = p_polygon.GetNumPoints();
	if (n < 3) {
		return 0;
	}
	if (n == 3) {
		r_triangles.push_back(p_polygon);
		return 1;
	}

	ScopedArray<ClipVertex> vertices(n);
	for (int32_t i = 0; i < n; i++) {
		vertices[i].active = true;
		vertices[i].position = p_polygon.PointAt(i);
		vertices[i].next = &vertices[i == n - 1 ? 0 : i + 1];
		vertices[i].previous = &vertices[i == 0 ? n - 1 : i - 1];
	}
	for (int32_t i = 0; i < n; i++) {
		UpdateEarState(&vertices[i], vertices.data, n);
	}

	for (int32_t step = 0; step < n - 3; step++) {
		ClipVertex *ear = nullptr;
		for (int32_t j = 0; j < n; j++) {
			ClipVertex *v = &vertices[j];
			if (!v->active || !v->ear) {
				continue;
			}
			if (!ear || v->angle > ear->angle) {
				ear = v;
			}
		}
		if (!ear) {
			return 0;
		}
		PartitionPolygon triangle;
		triangle.MakeTriangle(ear->previous->position, ear->position, ear->next->position);
		r_triangles.push_back(triangle);

		ear->active = false;
		ear->previous->next = ear->next;
		ear->next->previous = ear->previous;
		if (step == n - 4) {
			break;
		}
		UpdateEarState(ear->previous, vertices.data, n);
		UpdateEarState(ear->next, vertices.data, n);
	}
	for (int32_t i = 0; i < n; i++) {
		if (vertices[i].active) {
			PartitionPolygon triangle;
			triangle.MakeTriangle(vertices[i].previous->position, vertices[i].position, vertices[i].next->position);
			r_triangles.push_back(triangle);
			break;
		}
	}
	return 1;
}

int PolygonPartitioner::TriangulateEarClipping(const PartitionPolygonList &p_input, PartitionPolygonList &r_triangles) {
	PartitionPolygonList outputs;
	if (!MergeHoles(p_input, outputs)) {
		return 0;
	}
	for (const PartitionPolygonList::Element *E = outputs.front(); E; E = E->next()) {
		if (!TriangulateEarClipping(E->get(), r_triangles)) {
			return 0;
		}
	}
	return 1;
}

// Convex partition by diagonal removal

int PolygonPartitioner::ConvexPartitionByDiagonals(const PartitionPolygon &p_polygon, PartitionPolygonList &r_parts) {
	const int32_t n = p_polygon.GetNumPoints();
	if (n < 3) {
		return 0;
	}
	bool reflex = false;
	for (int32_t i = 0; i < n; i++) {
		const int32_t prev = i == 0 ? n - 1 : i - 1;
		const int32_t next = i == n - 1 ? 0 : i + 1;
		if (TurnsRight(p_polygon.PointAt(prev), p_polygon.PointAt(i), p_polygon.PointAt(next))) {
			reflex = true;
			break;
		}
	}
	if (!reflex) {
		r_parts.push_back(p_polygon);
		return 1;
	}

	PartitionPolygonList triangles;
	if (!TriangulateEarClipping(p_polygon, triangles)) {
		return 0;
	}

	for (PartitionPolygonList::Element *E1 = triangles.front(); E1; E1 = E1->next()) {
		PartitionPolygon &poly1 = E1->get();
		for (int32_t e = 0; e < poly1.GetNumPoints(); e++) {
			const int32_t n1 = poly1.GetNumPoints();
			const Vector2 d1 = poly1.PointAt(e);
			const int32_t f = (e + 1) % n1;
			const Vector2 d2 = poly1.PointAt(f);

			PartitionPolygonList::Element *E2 = nullptr;
			int32_t g = 0;
			int32_t h = 0;
			for (PartitionPolygonList::Element *F = E1->next(); F && !E2; F = F->next()) {
				const PartitionPolygon &candidate = F->get();
				const int32_t m = candidate.GetNumPoints();
				for (int32_t k = 0; k < m; k++) {
					if (!same_point(candidate.PointAt(k), d2) || !same_point(candidate.PointAt((k + 1) % m), d1)) {
						continue;
					}
					E2 = F;
					g = k;
					h = (k + 1) % m;
					break;
				}
			}
			if (!E2) {
				continue;
			}
			PartitionPolygon &poly2 = E2->get();
			const int32_t n2 = poly2.GetNumPoints();

			if (!TurnsLeft(poly1.PointAt((e + n1 - 1) % n1), d1, poly2.PointAt((h + 1) % n2))) {
				continue;
			}
			if (!TurnsLeft(poly2.PointAt((g + n2 - 1) % n2), d2, poly1.PointAt((f + 1) % n1))) {
				continue;
			}

			PartitionPolygon joined;
			joined.ResetPoints(n1 + n2 - 2);
			int32_t k = 0;
			for (int32_t j = f; j != e; j = (j + 1) % n1) {
				joined.PointAt(k++) = poly1.PointAt(j);
			}
			for (int32_t j = h; j != g; j = (j + 1) % n2) {
				joined.PointAt(k++) = poly2.PointAt(j);
			}
			triangles.erase(E2);
			poly1 = joined;
			e = -1;
		}
	}

	for (const PartitionPolygonList::Element *E = triangles.front(); E; E = E->next()) {
		r_parts.push_back(E->get());
	}
	return 1;
}

int PolygonPartitioner::ConvexPartitionByDiagonals(const PartitionPolygonList &p_input, PartitionPolygonList &r_parts) {
	PartitionPolygonList outputs;
	if (!MergeHoles(p_input, outputs)) {
		return 0;
	}
	for (const PartitionPolygonList::Element *E = outputs.front(); E; E = E->next()) {
		if (!ConvexPartitionByDiagonals(E->get(), r_parts)) {
			return 0;
		}
	}
	return 1;
}

// Optimal triangulation

int PolygonPartitioner::TriangulateOptimal(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles) {
	const int32_t n = p_polygon.GetNumPoints();
	if (n < 3) {
		return 0;
	}
	const Vector2 *p = p_polygon.PointArray();
	// State (j, i), i < j, lives at j (j - 1) / 2 + i.
	ScopedArray<TriangulationState> states(int64_t(n) * (n - 1) / 2);
	auto state = [&](int32_t p_j, int32_t p_i) -> TriangulationState & {
		return states[int64_t(p_j) * (p_j - 1) / 2 + p_i];
	};

	for (int32_t i = 0; i < n - 1; i++) {
		for (int32_t j = i + 1; j < n; j++) {
			TriangulationState &s = state(j, i);
			s.visible = true;
			s.weight = 0;
			s.best_vertex = -1;
			if (j == i + 1) {
				continue;
			}
			const Vector2 &before_i = p[i == 0 ? n - 1 : i - 1];
			const Vector2 &after_j = p[j == n - 1 ? 0 : j + 1];
			if (!InsideCone(before_i, p[i], p[i + 1], p[j])) {
				s.visible = false;
				continue;
			}
			if (!InsideCone(p[j - 1], p[j], after_j, p[i])) {
				s.visible = false;
				continue;
			}
			for (int32_t k = 0; k < n; k++) {
				if (SegmentsCross(p[i], p[j], p[k], p[k == n - 1 ? 0 : k + 1])) {
					s.visible = false;
					break;
				}
			}
		}
	}
	state(n - 1, 0).visible = true;
	state(n - 1, 0).weight = 0;
	state(n - 1, 0).best_vertex = -1;

	for (int32_t gap = 2; gap < n; gap++) {
		for (int32_t i = 0; i < n - gap; i++) {
			const int32_t j = i + gap;
			if (!state(j, i).visible) {
				continue;
			}
			int32_t best = -1;
			double min_weight = 0;
			for (int32_t k = i + 1; k < j; k++) {
				if (!state(k, i).visible || !state(j, k).visible) {
					continue;
				}
				const double d1 = k <= i + 1 ? 0.0 : PointDistance(p[i], p[k]);
				const double d2 = j <= k + 1 ? 0.0 : PointDistance(p[k], p[j]);
				const double weight = state(k, i).weight + state(j, k).weight + d1 + d2;
				if (best == -1 || weight < min_weight) {
					best = k;
					min_weight = weight;
				}
			}
			if (best == -1) {
				return 0;
			}
			state(j, i).best_vertex = best;
			state(j, i).weight = min_weight;
		}
	}

	List<VertexPair> diagonals;
	diagonals.push_back(VertexPair { 0, n - 1 });
	while (!diagonals.is_empty()) {
		const VertexPair d = diagonals.front()->get();
		diagonals.erase(diagonals.front());
		const int32_t best = state(d.second, d.first).best_vertex;
		if (best == -1) {
			return 0;
		}
		PartitionPolygon triangle;
		triangle.MakeTriangle(p[d.first], p[best], p[d.second]);
		r_triangles.push_back(triangle);
		if (best > d.first + 1) {
			diagonals.push_back(VertexPair { d.first, best });
		}
		if (d.second > best + 1) {
			diagonals.push_back(VertexPair { best, d.second });
		}
	}
	return 1;
}

// Monotone partition

namespace {

// a is below b: lower y, or equal y and lower x.
bool is_below(const Vector2 &p_a, const Vector2 &p_b) {
	return p_a.y < p_b.y || (p_a.y == p_b.y && p_a.x < p_b.x);
}

struct SweepOrder {
	const PolygonPartitioner::SweepVertex *vertices = nullptr;
	bool operator()(int32_t p_a, int32_t p_b) const {
		const Vector2 &a = vertices[p_a].position;
		const Vector2 &b = vertices[p_b].position;
		return a.y > b.y || (a.y == b.y && a.x > b.x);
	}
};

} // namespace

bool PolygonPartitioner::SweepEdgeLess::compare(const SweepEdge &p_a, const SweepEdge &p_b) {
	if (p_b.p1.y == p_b.p2.y) {
		if (p_a.p1.y == p_a.p2.y) {
			return p_a.p1.y < p_b.p1.y;
		}
		return TurnsLeft(p_a.p1, p_a.p2, p_b.p1);
	}
	if (p_a.p1.y == p_a.p2.y || p_a.p1.y < p_b.p1.y) {
		return !TurnsLeft(p_b.p1, p_b.p2, p_a.p1);
	}
	return TurnsLeft(p_a.p1, p_a.p2, p_b.p1);
}

// Working state of one PartitionMonotone call. Handles refer to elements of
// `tree`; each element is held by exactly one vertex (its edge's `index`),
// and a handle is emptied when its edge leaves the tree or moves to a copy of
// its vertex, so malformed input fails the sweep instead of reaching a freed
// element.
struct PolygonPartitioner::MonotoneSweep {
	SweepVertex *vertices = nullptr;
	int32_t *types = nullptr;
	int32_t *anchors = nullptr;
	SweepTree::Element **handles = nullptr;
	int32_t count = 0;
	int32_t capacity = 0;
	SweepTree tree;

	~MonotoneSweep() {
		if (vertices) {
			memdelete_arr(vertices);
		}
		if (types) {
			memdelete_arr(types);
		}
		if (anchors) {
			memdelete_arr(anchors);
		}
		if (handles) {
			memdelete_arr(handles);
		}
	}

	SweepTree::Element *insert_edge(int32_t p_vertex) {
		SweepEdge edge;
		edge.index = p_vertex;
		edge.p1 = vertices[p_vertex].position;
		edge.p2 = vertices[vertices[p_vertex].next].position;
		const int before = tree.size();
		SweepTree::Element *e = tree.insert(edge);
		// An edge the order cannot tell from one already there (overlapping
		// edges) would be shared by two vertices: refuse it.
		if (tree.size() == before) {
			return nullptr;
		}
		handles[p_vertex] = e;
		return e;
	}

	void remove_edge(SweepTree::Element *p_edge) {
		handles[p_edge->get().index] = nullptr;
		tree.erase(p_edge);
	}

	// The edge left of vertex v, or null when there is none.
	SweepTree::Element *edge_left_of(int32_t p_vertex) {
		SweepEdge key;
		key.p1 = vertices[p_vertex].position;
		key.p2 = key.p1;
		SweepTree::Element *lower = tree.lower_bound(key);
		if (lower == tree.front()) {
			return nullptr;
		}
		// Every edge is less than the key: the greatest one is on the left.
		if (!lower) {
			return tree.back();
		}
		return lower->prev();
	}
};

bool PolygonPartitioner::SplitRing(MonotoneSweep &r_sweep, int32_t p_index1, int32_t p_index2) {
	if (r_sweep.count > r_sweep.capacity - 2) {
		return false;
	}
	SweepVertex *v = r_sweep.vertices;
	const int32_t m1 = r_sweep.count;
	const int32_t m2 = r_sweep.count + 1;
	r_sweep.count += 2;

	v[m1].position = v[p_index1].position;
	v[m2].position = v[p_index2].position;
	v[m2].next = v[p_index2].next;
	v[m1].next = v[p_index1].next;
	v[v[p_index2].next].previous = m2;
	v[v[p_index1].next].previous = m1;
	v[p_index1].next = m2;
	v[m2].previous = p_index1;
	v[p_index2].next = m1;
	v[m1].previous = p_index2;

	const int32_t sources[2] = { p_index1, p_index2 };
	const int32_t copies[2] = { m1, m2 };
	for (int k = 0; k < 2; k++) {
		const int32_t from = sources[k];
		const int32_t to = copies[k];
		r_sweep.types[to] = r_sweep.types[from];
		r_sweep.anchors[to] = r_sweep.anchors[from];
		SweepTree::Element *handle = r_sweep.handles[from];
		r_sweep.handles[to] = handle;
		if (handle) {
			handle->get().index = to;
			r_sweep.handles[from] = nullptr;
		}
	}
	return true;
}

int PolygonPartitioner::PartitionMonotone(const PartitionPolygonList &p_input, PartitionPolygonList &r_pieces) {
	int64_t total = 0;
	for (const PartitionPolygonList::Element *E = p_input.front(); E; E = E->next()) {
		total += E->get().GetNumPoints();
	}
	if (total == 0) {
		return 1;
	}
	if (total > INT32_MAX / 3) {
		return 0;
	}
	const int32_t n = int32_t(total);

	MonotoneSweep sweep;
	sweep.capacity = 3 * n;
	sweep.vertices = memnew_arr(SweepVertex, sweep.capacity);
	sweep.types = memnew_arr(int32_t, sweep.capacity);
	sweep.anchors = memnew_arr(int32_t, sweep.capacity);
	sweep.handles = memnew_arr(SweepTree::Element *, sweep.capacity);
	for (int32_t i = 0; i < sweep.capacity; i++) {
		sweep.types[i] = SWEEP_REGULAR;
		sweep.anchors[i] = 0;
		sweep.handles[i] = nullptr;
	}
	SweepVertex *v = sweep.vertices;

	int32_t base = 0;
	for (const PartitionPolygonList::Element *E = p_input.front(); E; E = E->next()) {
		const PartitionPolygon &poly = E->get();
		const int32_t m = poly.GetNumPoints();
		for (int32_t j = 0; j < m; j++) {
			v[base + j].position = poly.PointAt(j);
			v[base + j].previous = base + (j == 0 ? m - 1 : j - 1);
			v[base + j].next = base + (j == m - 1 ? 0 : j + 1);
		}
		base += m;
	}
	sweep.count = n;

	ScopedArray<int32_t> order(n);
	for (int32_t i = 0; i < n; i++) {
		order[i] = i;
	}
	SortArray<int32_t, SweepOrder> sorter;
	sorter.compare.vertices = v;
	sorter.sort(order.data, n);

	for (int32_t i = 0; i < n; i++) {
		const Vector2 &a = v[v[i].previous].position;
		const Vector2 &p = v[i].position;
		const Vector2 &c = v[v[i].next].position;
		if (is_below(a, p) && is_below(c, p)) {
			sweep.types[i] = TurnsLeft(c, a, p) ? SWEEP_START : SWEEP_SPLIT;
		} else if (is_below(p, a) && is_below(p, c)) {
			sweep.types[i] = TurnsLeft(c, a, p) ? SWEEP_END : SWEEP_MERGE;
		} else {
			sweep.types[i] = SWEEP_REGULAR;
		}
	}

	for (int32_t k = 0; k < n; k++) {
		const int32_t vi = order[k];
		const int32_t prev = v[vi].previous;
		switch (sweep.types[vi]) {
			case SWEEP_START: {
				if (!sweep.insert_edge(vi)) {
					return 0;
				}
				sweep.anchors[vi] = vi;
			} break;
			case SWEEP_END: {
				SweepTree::Element *previous_edge = sweep.handles[prev];
				if (!previous_edge) {
					return 0;
				}
				if (sweep.types[sweep.anchors[prev]] == SWEEP_MERGE) {
					if (!SplitRing(sweep, vi, sweep.anchors[prev])) {
						return 0;
					}
				}
				sweep.remove_edge(previous_edge);
			} break;
			case SWEEP_SPLIT: {
				SweepTree::Element *left = sweep.edge_left_of(vi);
				if (!left) {
					return 0;
				}
				if (!SplitRing(sweep, vi, sweep.anchors[left->get().index])) {
					return 0;
				}
				const int32_t w = sweep.count - 2;
				sweep.anchors[left->get().index] = vi;
				if (!sweep.insert_edge(w)) {
					return 0;
				}
				sweep.anchors[w] = w;
			} break;
			case SWEEP_MERGE: {
				SweepTree::Element *previous_edge = sweep.handles[prev];
				if (!previous_edge) {
					return 0;
				}
				int32_t w = vi;
				if (sweep.types[sweep.anchors[prev]] == SWEEP_MERGE) {
					if (!SplitRing(sweep, vi, sweep.anchors[prev])) {
						return 0;
					}
					w = sweep.count - 2;
				}
				sweep.remove_edge(previous_edge);
				SweepTree::Element *left = sweep.edge_left_of(vi);
				if (!left) {
					return 0;
				}
				if (sweep.types[sweep.anchors[left->get().index]] == SWEEP_MERGE) {
					if (!SplitRing(sweep, w, sweep.anchors[left->get().index])) {
						return 0;
					}
				}
				sweep.anchors[left->get().index] = w;
			} break;
			default: {
				if (is_below(v[vi].position, v[prev].position)) {
					SweepTree::Element *previous_edge = sweep.handles[prev];
					if (!previous_edge) {
						return 0;
					}
					int32_t w = vi;
					if (sweep.types[sweep.anchors[prev]] == SWEEP_MERGE) {
						if (!SplitRing(sweep, vi, sweep.anchors[prev])) {
							return 0;
						}
						w = sweep.count - 2;
					}
					sweep.remove_edge(previous_edge);
					if (!sweep.insert_edge(w)) {
						return 0;
					}
					// The anchor is the copy w: after a diagonal, v itself
					// belongs to the ring above, and a later diagonal to v
					// would join two finished rings into one.
					sweep.anchors[w] = w;
				} else {
					SweepTree::Element *left = sweep.edge_left_of(vi);
					if (!left) {
						return 0;
					}
					if (sweep.types[sweep.anchors[left->get().index]] == SWEEP_MERGE) {
						if (!SplitRing(sweep, vi, sweep.anchors[left->get().index])) {
							return 0;
						}
					}
					sweep.anchors[left->get().index] = vi;
				}
			} break;
		}
	}

	ScopedArray<bool> used(sweep.count);
	for (int32_t i = 0; i < sweep.count; i++) {
		used[i] = false;
	}
	for (int32_t i = 0; i < sweep.count; i++) {
		if (used[i]) {
			continue;
		}
		int32_t size = 1;
		for (int32_t j = v[i].next; j != i && size <= sweep.count; j = v[j].next) {
			size++;
		}
		PartitionPolygon piece;
		piece.ResetPoints(size);
		int32_t j = i;
		for (int32_t k = 0; k < size; k++) {
			piece.PointAt(k) = v[j].position;
			used[j] = true;
			j = v[j].next;
		}
		r_pieces.push_back(piece);
	}
	return 1;
}

int PolygonPartitioner::TriangulateMonotonePiece(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles) {
	const int32_t n = p_polygon.GetNumPoints();
	if (n < 3) {
		return 0;
	}
	if (n == 3) {
		r_triangles.push_back(p_polygon);
		return 1;
	}
	const Vector2 *p = p_polygon.PointArray();

	int32_t top = 0;
	int32_t bottom = 0;
	for (int32_t i = 1; i < n; i++) {
		if (is_below(p[i], p[bottom])) {
			bottom = i;
		}
		if (is_below(p[top], p[i])) {
			top = i;
		}
	}

	for (int32_t i = top; i != bottom;) {
		const int32_t next = i == n - 1 ? 0 : i + 1;
		if (!is_below(p[next], p[i])) {
			return 0;
		}
		i = next;
	}
	for (int32_t i = bottom; i != top;) {
		const int32_t next = i == n - 1 ? 0 : i + 1;
		if (!is_below(p[i], p[next])) {
			return 0;
		}
		i = next;
	}

	ScopedArray<int32_t> priority(n);
	ScopedArray<int32_t> chain(n);
	priority[0] = top;
	chain[top] = 0;
	int32_t left = top == n - 1 ? 0 : top + 1;
	int32_t right = top == 0 ? n - 1 : top - 1;
	for (int32_t i = 1; i < n - 1; i++) {
		bool take_right;
		if (left == bottom) {
			take_right = true;
		} else if (right == bottom) {
			take_right = false;
		} else {
			take_right = is_below(p[left], p[right]);
		}
		if (take_right) {
			priority[i] = right;
			chain[right] = -1;
			right = right == 0 ? n - 1 : right - 1;
		} else {
			priority[i] = left;
			chain[left] = 1;
			left = left == n - 1 ? 0 : left + 1;
		}
	}
	priority[n - 1] = bottom;
	chain[bottom] = 0;

	ScopedArray<int32_t> stack(n);
	int32_t stack_size = 2;
	stack[0] = priority[0];
	stack[1] = priority[1];
	PartitionPolygon triangle;
	for (int32_t i = 2; i < n - 1; i++) {
		const int32_t vi = priority[i];
		if (chain[vi] != chain[stack[stack_size - 1]]) {
			for (int32_t j = 0; j < stack_size - 1; j++) {
				if (chain[vi] == 1) {
					triangle.MakeTriangle(p[stack[j + 1]], p[stack[j]], p[vi]);
				} else {
					triangle.MakeTriangle(p[stack[j]], p[stack[j + 1]], p[vi]);
				}
				r_triangles.push_back(triangle);
			}
			stack[0] = priority[i - 1];
			stack[1] = priority[i];
			stack_size = 2;
		} else {
			stack_size--;
			int32_t popped = stack[stack_size];
			while (stack_size > 0) {
				const int32_t a = stack[stack_size - 1];
				if (chain[vi] == 1) {
					if (!TurnsLeft(p[vi], p[a], p[popped])) {
						break;
					}
					triangle.MakeTriangle(p[vi], p[a], p[popped]);
				} else {
					if (!TurnsLeft(p[vi], p[popped], p[a])) {
						break;
					}
					triangle.MakeTriangle(p[vi], p[popped], p[a]);
				}
				r_triangles.push_back(triangle);
				stack_size--;
				popped = a;
			}
			stack[stack_size++] = popped;
			stack[stack_size++] = vi;
		}
	}
	const int32_t vi = priority[n - 1];
	for (int32_t j = 0; j < stack_size - 1; j++) {
		if (chain[stack[j + 1]] == 1) {
			triangle.MakeTriangle(p[stack[j]], p[stack[j + 1]], p[vi]);
		} else {
			triangle.MakeTriangle(p[stack[j + 1]], p[stack[j]], p[vi]);
		}
		r_triangles.push_back(triangle);
	}
	return 1;
}

int PolygonPartitioner::TriangulateMonotoneList(const PartitionPolygonList &p_input, PartitionPolygonList &r_triangles) {
	PartitionPolygonList pieces;
	if (!PartitionMonotone(p_input, pieces)) {
		return 0;
	}
	for (const PartitionPolygonList::Element *E = pieces.front(); E; E = E->next()) {
		if (!TriangulateMonotonePiece(E->get(), r_triangles)) {
			return 0;
		}
	}
	return 1;
}

int PolygonPartitioner::TriangulateMonotoneList(const PartitionPolygon &p_polygon, PartitionPolygonList &r_triangles) {
	PartitionPolygonList input;
	input.push_back(p_polygon);
	return TriangulateMonotoneList(input, r_triangles);
}

// Optimal convex partition

struct PolygonPartitioner::OptimalTable {
	const Vector2 *points = nullptr;
	int32_t n = 0;
	ConvexPartitionState *states = nullptr;

	~OptimalTable() {
		if (states) {
			memdelete_arr(states);
		}
	}
	// Only entries with i < j are used.
	ConvexPartitionState &at(int32_t p_i, int32_t p_j) { return states[int64_t(p_i) * n + p_j]; }
};

void PolygonPartitioner::UpdateVertexConvexity(ClipVertex *p_vertex) {
	p_vertex->convex = !TurnsRight(p_vertex->previous->position, p_vertex->position, p_vertex->next->position);
}

void PolygonPartitioner::OfferDiagonalPair(OptimalTable &r_table, int32_t p_a, int32_t p_b, int32_t p_weight, int32_t p_i, int32_t p_j) {
	ConvexPartitionState &state = r_table.at(p_a, p_b);
	if (p_weight > state.weight) {
		return;
	}
	List<VertexPair> &pairs = state.pairs;
	if (p_weight < state.weight) {
		pairs.clear();
		pairs.push_front(VertexPair { p_i, p_j });
		state.weight = p_weight;
		return;
	}
	if (!pairs.is_empty() && p_i <= pairs.front()->get().first) {
		return;
	}
	while (!pairs.is_empty() && pairs.front()->get().second >= p_j) {
		pairs.erase(pairs.front());
	}
	pairs.push_front(VertexPair { p_i, p_j });
}

void PolygonPartitioner::CombineAtReflexStart(OptimalTable &r_table, int32_t p_i, int32_t p_j, int32_t p_k) {
	const Vector2 *p = r_table.points;
	if (!r_table.at(p_i, p_j).visible) {
		return;
	}
	int32_t w = r_table.at(p_i, p_j).weight;
	if (p_k - p_j > 1) {
		if (!r_table.at(p_j, p_k).visible) {
			return;
		}
		w += r_table.at(p_j, p_k).weight + 1;
	}
	int32_t top = p_j;
	if (p_j - p_i > 1) {
		const List<VertexPair> &pairs = r_table.at(p_i, p_j).pairs;
		const List<VertexPair>::Element *passed = nullptr;
		for (const List<VertexPair>::Element *E = pairs.back(); E; E = E->prev()) {
			if (TurnsRight(p[E->get().second], p[p_j], p[p_k])) {
				break;
			}
			passed = E;
		}
		if (!passed) {
			w++;
		} else if (TurnsRight(p[p_k], p[p_i], p[passed->get().first])) {
			w++;
		} else {
			top = passed->get().first;
		}
	}
	OfferDiagonalPair(r_table, p_i, p_k, w, top, p_j);
}

void PolygonPartitioner::CombineAtReflexEnd(OptimalTable &r_table, int32_t p_i, int32_t p_j, int32_t p_k) {
	const Vector2 *p = r_table.points;
	if (!r_table.at(p_j, p_k).visible) {
		return;
	}
	int32_t w = r_table.at(p_j, p_k).weight;
	if (p_j - p_i > 1) {
		if (!r_table.at(p_i, p_j).visible) {
			return;
		}
		w += r_table.at(p_i, p_j).weight + 1;
	}
	int32_t top = p_j;
	if (p_k - p_j > 1) {
		const List<VertexPair> &pairs = r_table.at(p_j, p_k).pairs;
		if (pairs.is_empty() || TurnsRight(p[p_i], p[p_j], p[pairs.front()->get().first])) {
			w++;
		} else {
			const List<VertexPair>::Element *passed = nullptr;
			for (const List<VertexPair>::Element *E = pairs.front(); E; E = E->next()) {
				if (TurnsRight(p[p_i], p[p_j], p[E->get().first])) {
					break;
				}
				passed = E;
			}
			if (TurnsRight(p[passed->get().second], p[p_k], p[p_i])) {
				w++;
			} else {
				top = passed->get().second;
			}
		}
	}
	OfferDiagonalPair(r_table, p_i, p_k, w, p_j, top);
}

int PolygonPartitioner::ConvexPartitionOptimal(const PartitionPolygon &p_polygon, PartitionPolygonList &r_parts) {
	const int32_t n = p_polygon.GetNumPoints();
	if (n < 3) {
		return 0;
	}
	const Vector2 *p = p_polygon.PointArray();
	// The table seeds no pair for the closing diagonal of a triangle, which
	// would make every triangle fail; a counter-clockwise triangle is its own
	// single convex part.
	if (n == 3) {
		if (!TurnsLeft(p[0], p[1], p[2])) {
			return 0;
		}
		PartitionPolygon triangle;
		triangle.MakeTriangle(p[0], p[1], p[2]);
		r_parts.push_back(triangle);
		return 1;
	}

	ScopedArray<ClipVertex> vertices(n);
	for (int32_t i = 0; i < n; i++) {
		vertices[i].active = true;
		vertices[i].position = p[i];
		vertices[i].previous = &vertices[i == 0 ? n - 1 : i - 1];
		vertices[i].next = &vertices[i == n - 1 ? 0 : i + 1];
	}
	for (int32_t i = 1; i < n; i++) {
		UpdateVertexConvexity(&vertices[i]);
	}

	OptimalTable table;
	table.points = p;
	table.n = n;
	table.states = memnew_arr(ConvexPartitionState, int64_t(n) * n);

	for (int32_t i = 0; i < n - 1; i++) {
		for (int32_t j = i + 1; j < n; j++) {
			ConvexPartitionState &state = table.at(i, j);
			state.visible = true;
			state.weight = j == i + 1 ? 0 : INT32_MAX;
			if (j == i + 1) {
				continue;
			}
			if (!InsideCone(&vertices[i], p[j]) || !InsideCone(&vertices[j], p[i])) {
				state.visible = false;
				continue;
			}
			for (int32_t k = 0; k < n; k++) {
				if (SegmentsCross(p[i], p[j], p[k], p[k == n - 1 ? 0 : k + 1])) {
					state.visible = false;
					break;
				}
			}
		}
	}
	for (int32_t i = 0; i < n - 2; i++) {
		ConvexPartitionState &state = table.at(i, i + 2);
		if (state.visible) {
			state.weight = 0;
			state.pairs.push_back(VertexPair { i + 1, i + 1 });
		}
	}
	table.at(0, n - 1).visible = true;
	vertices[0].convex = false;

	for (int32_t gap = 3; gap < n; gap++) {
		for (int32_t i = 0; i < n - gap; i++) {
			const int32_t k = i + gap;
			if (vertices[i].convex || !table.at(i, k).visible) {
				continue;
			}
			if (!vertices[k].convex) {
				for (int32_t j = i + 1; j < k; j++) {
					CombineAtReflexStart(table, i, j, k);
				}
			} else {
				for (int32_t j = i + 1; j < k - 1; j++) {
					if (!vertices[j].convex) {
						CombineAtReflexStart(table, i, j, k);
					}
				}
				CombineAtReflexStart(table, i, k - 1, k);
			}
		}
		for (int32_t k = gap; k < n; k++) {
			const int32_t i = k - gap;
			if (vertices[k].convex || !vertices[i].convex || !table.at(i, k).visible) {
				continue;
			}
			CombineAtReflexEnd(table, i, i + 1, k);
			for (int32_t j = i + 2; j < k; j++) {
				if (!vertices[j].convex) {
					CombineAtReflexEnd(table, i, j, k);
				}
			}
		}
	}

	// First pass: check the choice and trim the pair lists to it.
	List<VertexPair> stack;
	stack.push_back(VertexPair { 0, n - 1 });
	while (!stack.is_empty()) {
		const VertexPair d = stack.back()->get();
		stack.erase(stack.back());
		if (d.second - d.first <= 1) {
			continue;
		}
		List<VertexPair> &pairs = table.at(d.first, d.second).pairs;
		if (pairs.is_empty()) {
			return 0;
		}
		if (!vertices[d.first].convex) {
			const VertexPair pair = pairs.back()->get();
			const int32_t j = pair.second;
			stack.push_back(VertexPair { j, d.second });
			if (j - d.first > 1) {
				if (pair.first != pair.second) {
					List<VertexPair> &inner = table.at(d.first, j).pairs;
					while (true) {
						if (inner.is_empty()) {
							return 0;
						}
						if (inner.back()->get().first == pair.first) {
							break;
						}
						inner.erase(inner.back());
					}
				}
				stack.push_back(VertexPair { d.first, j });
			}
		} else {
			const VertexPair pair = pairs.front()->get();
			const int32_t j = pair.first;
			stack.push_back(VertexPair { d.first, j });
			if (d.second - j > 1) {
				if (pair.first != pair.second) {
					List<VertexPair> &inner = table.at(j, d.second).pairs;
					while (true) {
						if (inner.is_empty()) {
							return 0;
						}
						if (inner.front()->get().second == pair.second) {
							break;
						}
						inner.erase(inner.front());
					}
				}
				stack.push_back(VertexPair { j, d.second });
			}
		}
	}

	// Second pass: each real diagonal starts a part, the others only split
	// the part being gathered.
	// Parts are gathered locally: the pair-list choice can, on some inputs,
	// leave a reflex corner inside a part, and such a result is a failure
	// rather than a partition into convex parts.
	PartitionPolygonList gathered;
	List<VertexPair> diagonals;
	diagonals.push_back(VertexPair { 0, n - 1 });
	ScopedArray<int32_t> indices(n);
	while (!diagonals.is_empty()) {
		const VertexPair d = diagonals.front()->get();
		diagonals.erase(diagonals.front());
		if (d.second - d.first <= 1) {
			continue;
		}
		int32_t index_count = 0;
		indices[index_count++] = d.first;
		indices[index_count++] = d.second;
		List<VertexPair> pieces;
		pieces.push_back(d);
		while (!pieces.is_empty()) {
			const VertexPair e = pieces.front()->get();
			pieces.erase(pieces.front());
			if (e.second - e.first <= 1) {
				continue;
			}
			const List<VertexPair> &pairs = table.at(e.first, e.second).pairs;
			if (pairs.is_empty() || index_count >= n) {
				return 0;
			}
			int32_t j;
			bool first_real = true;
			bool second_real = true;
			if (!vertices[e.first].convex) {
				const VertexPair pair = pairs.back()->get();
				j = pair.second;
				first_real = pair.first == pair.second;
			} else {
				const VertexPair pair = pairs.front()->get();
				j = pair.first;
				second_real = pair.first == pair.second;
			}
			(first_real ? diagonals : pieces).push_back(VertexPair { e.first, j });
			(second_real ? diagonals : pieces).push_back(VertexPair { j, e.second });
			indices[index_count++] = j;
		}
		SortArray<int32_t> sorter;
		sorter.sort(indices.data, index_count);
		PartitionPolygon part;
		part.ResetPoints(index_count);
		for (int32_t k = 0; k < index_count; k++) {
			part.PointAt(k) = p[indices[k]];
		}
		for (int32_t k = 0; k < index_count; k++) {
			const Vector2 &before = part.PointAt(k == 0 ? index_count - 1 : k - 1);
			const Vector2 &after = part.PointAt(k == index_count - 1 ? 0 : k + 1);
			if (TurnsRight(before, part.PointAt(k), after)) {
				return 0;
			}
		}
		gathered.push_back(part);
	}
	for (const PartitionPolygonList::Element *E = gathered.front(); E; E = E->next()) {
		r_parts.push_back(E->get());
	}
	return 1;
}
