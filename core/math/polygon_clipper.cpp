#include "core/math/polygon_clipper.h"

#include "core/error_reporting/error_macros.h"

#include <clipper.hpp>

#include <cmath>
#include <exception>
#include <queue>
#include <vector>

namespace {

// Scales: 2^17 for the booleans, 2^7 for the list union, 10^5 for offsets.
constexpr double BOOLEAN_SCALE = 131072.0;
constexpr double MERGE_SCALE = 128.0;
constexpr double OFFSET_SCALE = 100000.0;
// Largest scaled magnitude accepted; the library's own limit is 2^62 - 1 and
// its intermediate products need headroom.
constexpr double COORDINATE_LIMIT = 2305843009213693952.0; // 2^61
constexpr double MITER_LIMIT = 2.0;
constexpr double ARC_TOLERANCE = 0.25; // In scaled units.
constexpr double MERGE_SIMPLIFY_EPSILON = 0.01;

bool in_range(const Vector<Point2> &p_path, double p_scale) {
	for (int64_t i = 0; i < p_path.size(); i++) {
		const double x = double(p_path[i].x) * p_scale;
		const double y = double(p_path[i].y) * p_scale;
		// Written so that NaN fails too.
		if (!(std::fabs(x) <= COORDINATE_LIMIT && std::fabs(y) <= COORDINATE_LIMIT)) {
			return false;
		}
	}
	return true;
}

ClipperLib::Path to_library(const Vector<Point2> &p_path, double p_scale) {
	ClipperLib::Path path;
	path.reserve(size_t(p_path.size()));
	for (int64_t i = 0; i < p_path.size(); i++) {
		path.emplace_back(ClipperLib::cInt(std::llround(double(p_path[i].x) * p_scale)), ClipperLib::cInt(std::llround(double(p_path[i].y) * p_scale)));
	}
	return path;
}

Vector<Point2> to_engine(const ClipperLib::Path &p_path, double p_scale) {
	Vector<Point2> out;
	out.resize(int64_t(p_path.size()));
	Point2 *w = out.ptrw();
	for (size_t i = 0; i < p_path.size(); i++) {
		w[i] = Point2(float(double(p_path[i].X) / p_scale), float(double(p_path[i].Y) / p_scale));
	}
	return out;
}

Vector<Vector<Point2>> to_engine(const ClipperLib::Paths &p_paths, double p_scale) {
	Vector<Vector<Point2>> out;
	out.resize(int64_t(p_paths.size()));
	for (size_t i = 0; i < p_paths.size(); i++) {
		out.write[int64_t(i)] = to_engine(p_paths[i], p_scale);
	}
	return out;
}

void report_exception(const char *p_what) {
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Polygon clipping failed.", p_what);
}

double line_distance_squared(const Point2 &p_p, const Point2 &p_a, const Point2 &p_b) {
	const double dx = double(p_b.x) - p_a.x;
	const double dy = double(p_b.y) - p_a.y;
	const double px = double(p_p.x) - p_a.x;
	const double py = double(p_p.y) - p_a.y;
	const double len = dx * dx + dy * dy;
	if (len == 0) {
		return px * px + py * py;
	}
	const double c = px * dy - py * dx;
	return c * c / len;
}

} // namespace

Vector<Vector<Point2>> PolygonClipper::boolean(Geometry2D::PolyBooleanOperation p_operation, const Vector<Point2> &p_a, const Vector<Point2> &p_b, bool p_a_is_open) {
	ClipperLib::ClipType type = ClipperLib::ctUnion;
	switch (p_operation) {
		case Geometry2D::OPERATION_DIFFERENCE:
			type = ClipperLib::ctDifference;
			break;
		case Geometry2D::OPERATION_INTERSECTION:
			type = ClipperLib::ctIntersection;
			break;
		case Geometry2D::OPERATION_XOR:
			type = ClipperLib::ctXor;
			break;
		default:
			break;
	}
	ERR_FAIL_COND_V_MSG(!in_range(p_a, BOOLEAN_SCALE) || !in_range(p_b, BOOLEAN_SCALE), Vector<Vector<Point2>>(),
		"Polygon coordinates must be finite and within the clipping range.");

	try {
		ClipperLib::Clipper clipper;
		clipper.PreserveCollinear(true);
		clipper.AddPath(to_library(p_a, BOOLEAN_SCALE), ClipperLib::ptSubject, !p_a_is_open);
		clipper.AddPath(to_library(p_b, BOOLEAN_SCALE), ClipperLib::ptClip, true);
		if (p_a_is_open) {
			ClipperLib::PolyTree tree;
			clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
			ClipperLib::Paths open;
			ClipperLib::OpenPathsFromPolyTree(tree, open);
			return to_engine(open, BOOLEAN_SCALE);
		}
		ClipperLib::Paths closed;
		clipper.Execute(type, closed, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
		return to_engine(closed, BOOLEAN_SCALE);
	} catch (const std::exception &e) {
		report_exception(e.what());
	} catch (...) {
		report_exception("unknown error");
	}
	return Vector<Vector<Point2>>();
}

Vector<Vector<Point2>> PolygonClipper::offset(const Vector<Point2> &p_path, real_t p_delta, Geometry2D::PolyJoinType p_join, Geometry2D::PolyEndType p_end) {
	ClipperLib::JoinType join = ClipperLib::jtSquare;
	if (p_join == Geometry2D::JOIN_ROUND) {
		join = ClipperLib::jtRound;
	} else if (p_join == Geometry2D::JOIN_MITER) {
		join = ClipperLib::jtMiter;
	}
	ClipperLib::EndType end = ClipperLib::etClosedPolygon;
	switch (p_end) {
		case Geometry2D::END_JOINED:
			end = ClipperLib::etClosedLine;
			break;
		case Geometry2D::END_BUTT:
			end = ClipperLib::etOpenButt;
			break;
		case Geometry2D::END_SQUARE:
			end = ClipperLib::etOpenSquare;
			break;
		case Geometry2D::END_ROUND:
			end = ClipperLib::etOpenRound;
			break;
		default:
			break;
	}
	const double delta = double(p_delta) * OFFSET_SCALE;
	ERR_FAIL_COND_V_MSG(!in_range(p_path, OFFSET_SCALE) || !(std::fabs(delta) <= COORDINATE_LIMIT), Vector<Vector<Point2>>(),
		"Polygon coordinates and offset must be finite and within the clipping range.");
	// A delta below half a scaled unit changes nothing: the path comes back.
	if (std::fabs(delta) < 0.5) {
		Vector<Vector<Point2>> same;
		if (!p_path.is_empty()) {
			same.push_back(p_path);
		}
		return same;
	}

	try {
		ClipperLib::ClipperOffset offsetter(MITER_LIMIT, ARC_TOLERANCE);
		offsetter.AddPath(to_library(p_path, OFFSET_SCALE), join, end);
		ClipperLib::Paths solution;
		offsetter.Execute(solution, delta);
		return to_engine(solution, OFFSET_SCALE);
	} catch (const std::exception &e) {
		report_exception(e.what());
	} catch (...) {
		report_exception("unknown error");
	}
	return Vector<Vector<Point2>>();
}

void PolygonClipper::merge(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes) {
	Vector<Vector<Point2>> outlines;
	Vector<Vector<Point2>> holes;
	try {
		ClipperLib::Paths subjects;
		subjects.reserve(size_t(p_polygons.size()));
		bool reported = false;
		for (int64_t i = 0; i < p_polygons.size(); i++) {
			if (!in_range(p_polygons[i], MERGE_SCALE)) {
				if (!reported) {
					ERR_PRINT("Polygon coordinates must be finite and within the clipping range; polygons holding others are left out of the merge.");
					reported = true;
				}
				continue;
			}
			subjects.push_back(to_library(p_polygons[i], MERGE_SCALE));
		}
		ClipperLib::Clipper clipper;
		clipper.PreserveCollinear(true);
		clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
		ClipperLib::Paths merged;
		clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

		for (const ClipperLib::Path &path : merged) {
			const Vector<Point2> simplified = simplify_closed(to_engine(path, MERGE_SCALE), MERGE_SIMPLIFY_EPSILON);
			// Signed area of the simplified path, in double.
			double area = 0;
			const int64_t n = simplified.size();
			if (n >= 3) {
				for (int64_t k = 0, prev = n - 1; k < n; prev = k++) {
					area += (double(simplified[prev].y) + simplified[k].y) * (double(simplified[prev].x) - simplified[k].x);
				}
			}
			if (area >= 0) {
				outlines.push_back(simplified);
			} else {
				holes.push_back(simplified);
			}
		}
	} catch (const std::exception &e) {
		report_exception(e.what());
		outlines.clear();
		holes.clear();
	} catch (...) {
		report_exception("unknown error");
		outlines.clear();
		holes.clear();
	}
	r_outlines = outlines;
	r_holes = holes;
}

Vector<Point2> PolygonClipper::simplify_closed(const Vector<Point2> &p_path, double p_epsilon) {
	const int64_t n = p_path.size();
	if (n < 4) {
		return p_path;
	}
	const Point2 *p = p_path.ptr();
	std::vector<int64_t> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
	std::vector<double> dist(static_cast<size_t>(n));
	std::vector<bool> removed(static_cast<size_t>(n), false);
	for (int64_t i = 0; i < n; i++) {
		prev[i] = (i + n - 1) % n;
		next[i] = (i + 1) % n;
	}
	for (int64_t i = 0; i < n; i++) {
		dist[i] = line_distance_squared(p[i], p[prev[i]], p[next[i]]);
	}
	// Min-heap of (distance, vertex); entries whose distance is stale are skipped.
	typedef std::pair<double, int64_t> Entry;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
	for (int64_t i = 0; i < n; i++) {
		heap.push(Entry(dist[i], i));
	}
	const double epsilon_squared = p_epsilon * p_epsilon;
	int64_t remaining = n;
	while (remaining > 3 && !heap.empty()) {
		const Entry top = heap.top();
		heap.pop();
		const int64_t v = top.second;
		if (removed[v] || top.first != dist[v]) {
			continue;
		}
		if (!(top.first < epsilon_squared)) {
			break;
		}
		removed[v] = true;
		remaining--;
		const int64_t a = prev[v];
		const int64_t b = next[v];
		next[a] = b;
		prev[b] = a;
		dist[a] = line_distance_squared(p[a], p[prev[a]], p[next[a]]);
		dist[b] = line_distance_squared(p[b], p[prev[b]], p[next[b]]);
		heap.push(Entry(dist[a], a));
		heap.push(Entry(dist[b], b));
	}
	Vector<Point2> out;
	out.resize(remaining);
	Point2 *w = out.ptrw();
	int64_t k = 0;
	for (int64_t i = 0; i < n; i++) {
		if (!removed[i]) {
			w[k++] = p[i];
		}
	}
	return out;
}
