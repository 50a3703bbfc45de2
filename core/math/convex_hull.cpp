#include "core/math/convex_hull.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/convex_hull_internal.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/sort_array.h"

// Broken invariants of the half-edge structure are reported and the step
// goes on, as the structure cannot be repaired from here.
#define HULL_ASSERT(m_cond)                                                                                    \
	if (unlikely(!(m_cond))) {                                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Assertion \"" _STR(m_cond) "\" failed."); \
	} else                                                                                                     \
		((void)0)

namespace {

typedef unsigned __int128 u128;

_FORCE_INLINE_ u128 to_u128(const Int128 &p_v) {
	return (u128(p_v.high) << 64) | p_v.low;
}

_FORCE_INLINE_ Int128 from_u128(u128 p_v) {
	return Int128::from_halves(uint64_t(p_v >> 64), uint64_t(p_v));
}

_FORCE_INLINE_ uint64_t magnitude(int64_t p_v) {
	return p_v < 0 ? uint64_t(0) - uint64_t(p_v) : uint64_t(p_v);
}

_FORCE_INLINE_ ConvexHullInternal::Edge *next_of_face(ConvexHullInternal::Edge *p_e) {
	return p_e->reverse->prev;
}

} // namespace

// --- Exact arithmetic --------------------------------------------------------

Int128 Int128::mul(uint64_t p_a, uint64_t p_b) {
	return from_u128(u128(p_a) * u128(p_b));
}

Int128 Int128::mul(int64_t p_a, int64_t p_b) {
	const Int128 r = mul(magnitude(p_a), magnitude(p_b));
	return ((p_a < 0) != (p_b < 0)) ? -r : r;
}

void Int128::mul(Int128 p_a, Int128 p_b, Int128 &r_low, Int128 &r_high) {
	// Four 64 x 64 partial products with carries.
	const u128 ll = u128(p_a.low) * p_b.low;
	const u128 lh = u128(p_a.low) * p_b.high;
	const u128 hl = u128(p_a.high) * p_b.low;
	const u128 hh = u128(p_a.high) * p_b.high;

	const u128 mid = (ll >> 64) + uint64_t(lh) + uint64_t(hl);
	const uint64_t w0 = uint64_t(ll);
	const uint64_t w1 = uint64_t(mid);
	const u128 upper = (mid >> 64) + (lh >> 64) + (hl >> 64) + hh;
	r_low = from_halves(w1, w0);
	r_high = from_u128(upper);
}

Int128 Int128::operator*(int64_t p_b) const {
	const bool negative = get_sign() < 0;
	const u128 a = negative ? u128(0) - to_u128(*this) : to_u128(*this);
	const u128 r = a * u128(magnitude(p_b));
	return (negative != (p_b < 0)) ? -from_u128(r) : from_u128(r);
}

Int128 Int128::operator-() const {
	return from_u128(u128(0) - to_u128(*this));
}

Int128 Int128::operator+(const Int128 &p_b) const {
	return from_u128(to_u128(*this) + to_u128(p_b));
}

Int128 Int128::operator-(const Int128 &p_b) const {
	return from_u128(to_u128(*this) - to_u128(p_b));
}

int Int128::ucmp(const Int128 &p_b) const {
	if (high < p_b.high) {
		return -1;
	}
	if (high > p_b.high) {
		return 1;
	}
	if (low < p_b.low) {
		return -1;
	}
	if (low > p_b.low) {
		return 1;
	}
	return 0;
}

real_t Int128::to_real() const {
	if (int64_t(high) < 0) {
		return -(-*this).to_real();
	}
	return real_t(int64_t(high)) * 18446744073709551616.0f + real_t(low);
}

Rational64::Rational64(int64_t p_numerator, int64_t p_denominator) {
	if (p_numerator > 0) {
		sign = 1;
		numerator = uint64_t(p_numerator);
	} else if (p_numerator < 0) {
		sign = -1;
		numerator = magnitude(p_numerator);
	} else {
		sign = 0;
		numerator = 0;
	}
	if (p_denominator > 0) {
		denominator = uint64_t(p_denominator);
	} else if (p_denominator < 0) {
		sign = -sign;
		denominator = magnitude(p_denominator);
	} else {
		denominator = 0;
	}
}

int Rational64::compare(const Rational64 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	}
	if (sign == 0) {
		return 0;
	}
	const u128 lhs = u128(numerator) * p_b.denominator;
	const u128 rhs = u128(denominator) * p_b.numerator;
	const int cmp = lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
	return sign * cmp;
}

Rational128::Rational128(int64_t p_value) {
	if (p_value > 0) {
		sign = 1;
	} else if (p_value < 0) {
		sign = -1;
	}
	numerator = Int128::from_halves(0, magnitude(p_value));
	denominator = Int128(int64_t(1));
	is_int64 = true;
}

Rational128::Rational128(const Int128 &p_numerator, const Int128 &p_denominator) {
	sign = p_numerator.get_sign();
	numerator = sign >= 0 ? p_numerator : -p_numerator;
	if (p_denominator.get_sign() >= 0) {
		denominator = p_denominator;
	} else {
		sign = -sign;
		denominator = -p_denominator;
	}
	is_int64 = false;
}

int Rational128::compare(const Rational128 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	}
	if (sign == 0) {
		return 0;
	}
	if (is_int64) {
		return -p_b.compare(int64_t(sign) * int64_t(numerator.low));
	}
	Int128 nbd_low, nbd_high, dbn_low, dbn_high;
	Int128::mul(numerator, p_b.denominator, nbd_low, nbd_high);
	Int128::mul(denominator, p_b.numerator, dbn_low, dbn_high);
	const int cmp = nbd_high.ucmp(dbn_high);
	if (cmp) {
		return cmp * sign;
	}
	return nbd_low.ucmp(dbn_low) * sign;
}

int Rational128::compare(int64_t p_b) const {
	if (is_int64) {
		const int64_t a = int64_t(sign) * int64_t(numerator.low);
		return a > p_b ? 1 : (a < p_b ? -1 : 0);
	}
	if (p_b > 0) {
		if (sign <= 0) {
			return -1;
		}
	} else if (p_b < 0) {
		if (sign >= 0) {
			return 1;
		}
		p_b = wrapping_neg(p_b);
	} else {
		return sign;
	}
	return sign * numerator.ucmp(denominator * p_b);
}

// --- Records -------------------------------------------------------------------

Rational128 ConvexHullInternal::Vertex::dot(const Point64 &p_b) const {
	if (point.index >= 0) {
		return Rational128(point.dot(p_b));
	}
	return Rational128(point128.dot(p_b), point128.denominator);
}

void ConvexHullInternal::Vertex::receive_nearby_faces(Vertex *p_src) {
	if (last_nearby_face) {
		last_nearby_face->next_with_same_nearby_vertex = p_src->first_nearby_face;
	} else {
		first_nearby_face = p_src->first_nearby_face;
	}
	if (p_src->last_nearby_face) {
		last_nearby_face = p_src->last_nearby_face;
	}
	for (Face *f = p_src->first_nearby_face; f; f = f->next_with_same_nearby_vertex) {
		HULL_ASSERT(f->nearby_vertex == p_src);
		f->nearby_vertex = this;
	}
	p_src->first_nearby_face = nullptr;
	p_src->last_nearby_face = nullptr;
}

void ConvexHullInternal::Edge::link(Edge *p_n) {
	HULL_ASSERT(reverse->target == p_n->reverse->target);
	next = p_n;
	p_n->prev = this;
}

void ConvexHullInternal::Face::init(Vertex *p_anchor, const Vertex *p_a, const Vertex *p_b) {
	nearby_vertex = p_anchor;
	origin = p_anchor->point;
	dir0 = p_a->point - p_anchor->point;
	dir1 = p_b->point - p_anchor->point;
	if (p_anchor->last_nearby_face) {
		p_anchor->last_nearby_face->next_with_same_nearby_vertex = this;
	} else {
		p_anchor->first_nearby_face = this;
	}
	p_anchor->last_nearby_face = this;
}

// --- Pools ---------------------------------------------------------------------

ConvexHullInternal::ConvexHullInternal() :
		vertex_pool(4096), edge_pool(4096), face_pool(4096) {}

// The pools are dropped whole: degenerate merges can leave half-edges that no
// ring reaches any more, so freeing object by object would miss some.
static_assert(std::is_trivially_destructible_v<ConvexHullInternal::Vertex>);
static_assert(std::is_trivially_destructible_v<ConvexHullInternal::Edge>);
static_assert(std::is_trivially_destructible_v<ConvexHullInternal::Face>);

ConvexHullInternal::~ConvexHullInternal() {
	vertex_pool.reset();
	edge_pool.reset();
	face_pool.reset();
	sorted_vertices = LocalVector<Vertex *>();
}

ConvexHullInternal::Vertex *ConvexHullInternal::_new_vertex() {
	Vertex *v = vertex_pool.alloc();
	CRASH_COND_MSG(v == nullptr, "Out of memory");
	return v;
}

ConvexHullInternal::Edge *ConvexHullInternal::new_edge_pair(Vertex *p_from, Vertex *p_to) {
	HULL_ASSERT(p_from && p_to);
	Edge *e = edge_pool.alloc();
	Edge *r = edge_pool.alloc();
	CRASH_COND_MSG(e == nullptr || r == nullptr, "Out of memory");
	e->reverse = r;
	r->reverse = e;
	e->copy = merge_stamp;
	r->copy = merge_stamp;
	e->target = p_to;
	r->target = p_from;
	e->face = nullptr;
	r->face = nullptr;
	return e;
}

void ConvexHullInternal::remove_edge_pair(Edge *p_edge) {
	Edge *r = p_edge->reverse;
	HULL_ASSERT(p_edge->target && r->target);
	Edge *n = p_edge->next;
	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		r->target->edges = n;
	} else {
		r->target->edges = nullptr;
	}
	n = r->next;
	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		p_edge->target->edges = n;
	} else {
		p_edge->target->edges = nullptr;
	}
	edge_pool.free(p_edge);
	edge_pool.free(r);
}

// --- Quantisation frame --------------------------------------------------------

Vector3 ConvexHullInternal::to_vector(const Point32 &p_v) const {
	Vector3 p;
	p[med_axis] = real_t(p_v.x);
	p[max_axis] = real_t(p_v.y);
	p[min_axis] = real_t(p_v.z);
	return p * scaling;
}

Vector3 ConvexHullInternal::get_coordinates(const Vertex *p_v) const {
	Vector3 p;
	if (p_v->point.index >= 0) {
		p[med_axis] = real_t(p_v->point.x);
		p[max_axis] = real_t(p_v->point.y);
		p[min_axis] = real_t(p_v->point.z);
	} else {
		const real_t den = p_v->point128.denominator.to_real();
		p[med_axis] = p_v->point128.x.to_real() / den;
		p[max_axis] = p_v->point128.y.to_real() / den;
		p[min_axis] = p_v->point128.z.to_real() / den;
	}
	return p * scaling + offset;
}

Vector3 ConvexHullInternal::get_normal(const Face *p_face) const {
	return to_vector(p_face->dir0).cross(to_vector(p_face->dir1)).normalized();
}

// --- Build -----------------------------------------------------------------------

void ConvexHullInternal::compute(const Vector3 *p_coords, int32_t p_count) {
	AABB aabb(p_coords[0], Vector3());
	for (int32_t i = 1; i < p_count; i++) {
		aabb.expand_to(p_coords[i]);
	}

	const Vector3 size = aabb.size;
	max_axis = (size.x < size.y) ? ((size.y < size.z) ? 2 : 1) : ((size.x < size.z) ? 2 : 0);
	min_axis = (size.x < size.y) ? ((size.x < size.z) ? 0 : 2) : ((size.y < size.z) ? 1 : 2);
	if (min_axis == max_axis) {
		min_axis = (max_axis + 1) % 3;
	}
	med_axis = 3 - max_axis - min_axis;

	Vector3 s = size / 10216.0f;
	// Keeps the lattice frame right-handed.
	if (((med_axis + 1) % 3) != max_axis) {
		s = -s;
	}
	scaling = s;
	for (int i = 0; i < 3; i++) {
		if (s[i] != 0) {
			s[i] = 1.0f / s[i];
		}
	}
	offset = aabb.position;

	LocalVector<Point32> points;
	points.resize(uint32_t(p_count));
	for (int32_t i = 0; i < p_count; i++) {
		const Vector3 p = (p_coords[i] - offset) * s;
		points[i] = Point32(float_to_int<int32_t>(p[med_axis]), float_to_int<int32_t>(p[max_axis]), float_to_int<int32_t>(p[min_axis]), i);
	}
	SortArray<Point32> sorter;
	sorter.sort(points.ptr(), p_count);

	sorted_vertices.resize(uint32_t(p_count));
	for (int32_t i = 0; i < p_count; i++) {
		Vertex *v = _new_vertex();
		v->point = points[i];
		sorted_vertices[i] = v;
	}
	points = LocalVector<Point32>();

	merge_stamp = -3;
	PartialHull hull;
	compute_internal(0, p_count, hull);
	vertex_list = hull.min_xy;
}

void ConvexHullInternal::compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result) {
	const int32_t n = p_end - p_start;
	switch (n) {
		case 0: {
			r_result = PartialHull();
			return;
		}
		case 2: {
			Vertex *v = sorted_vertices[p_start];
			Vertex *w = sorted_vertices[p_start + 1];
			if (v->point != w->point) {
				const int32_t dx = v->point.x - w->point.x;
				const int32_t dy = v->point.y - w->point.y;
				if (dx == 0 && dy == 0) {
					if (v->point.z > w->point.z) {
						SWAP(v, w);
					}
					HULL_ASSERT(v->point.z < w->point.z);
					v->next = v;
					v->prev = v;
					r_result.min_xy = v;
					r_result.max_xy = v;
					r_result.min_yx = v;
					r_result.max_yx = v;
				} else {
					v->next = w;
					v->prev = w;
					w->next = v;
					w->prev = v;
					if ((dx < 0) || ((dx == 0) && (dy < 0))) {
						r_result.min_xy = v;
						r_result.max_xy = w;
					} else {
						r_result.min_xy = w;
						r_result.max_xy = v;
					}
					if ((dy < 0) || ((dy == 0) && (dx < 0))) {
						r_result.min_yx = v;
						r_result.max_yx = w;
					} else {
						r_result.min_yx = w;
						r_result.max_yx = v;
					}
				}
				Edge *e = new_edge_pair(v, w);
				e->link(e);
				v->edges = e;
				e = e->reverse;
				e->link(e);
				w->edges = e;
				return;
			}
			[[fallthrough]];
		}
		case 1: {
			Vertex *v = sorted_vertices[p_start];
			v->edges = nullptr;
			v->next = v;
			v->prev = v;
			r_result.min_xy = v;
			r_result.max_xy = v;
			r_result.min_yx = v;
			r_result.max_yx = v;
			return;
		}
		default:
			break;
	}

	const int32_t split0 = p_start + n / 2;
	const Point32 p = sorted_vertices[split0 - 1]->point;
	int32_t split1 = split0;
	while (split1 < p_end && sorted_vertices[split1]->point == p) {
		split1++;
	}
	compute_internal(p_start, split0, r_result);
	PartialHull hull1;
	compute_internal(split1, p_end, hull1);
	if (hull1.max_xy == nullptr) {
		return;
	}
	if (r_result.max_xy == nullptr) {
		r_result = hull1;
		return;
	}
	merge(r_result, hull1);
}

bool ConvexHullInternal::merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = p_h0.max_yx;
	Vertex *v1 = p_h1.min_yx;
	if ((v0->point.x == v1->point.x) && (v0->point.y == v1->point.y)) {
		HULL_ASSERT(v0->point.z < v1->point.z);
		Vertex *v1p = v1->prev;
		if (v1p == v1) {
			r_c0 = v0;
			if (v1->edges) {
				HULL_ASSERT(v1->edges->next == v1->edges);
				v1 = v1->edges->target;
				HULL_ASSERT(v1->edges->next == v1->edges);
			}
			r_c1 = v1;
			return false;
		}
		Vertex *v1n = v1->next;
		v1p->next = v1n;
		v1n->prev = v1p;
		if (v1 == p_h1.min_xy) {
			if ((v1n->point.x < v1p->point.x) || ((v1n->point.x == v1p->point.x) && (v1n->point.y < v1p->point.y))) {
				p_h1.min_xy = v1n;
			} else {
				p_h1.min_xy = v1p;
			}
		}
		if (v1 == p_h1.max_xy) {
			if ((v1n->point.x > v1p->point.x) || ((v1n->point.x == v1p->point.x) && (v1n->point.y > v1p->point.y))) {
				p_h1.max_xy = v1n;
			} else {
				p_h1.max_xy = v1p;
			}
		}
	}

	v0 = p_h0.max_xy;
	v1 = p_h1.max_xy;
	Vertex *u0 = nullptr;
	Vertex *u1 = nullptr;
	int32_t sign = 1;

	for (int side = 0; side <= 1; side++) {
		int32_t dx = (v1->point.x - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;
				Vertex *w0 = side ? v0->next : v0->prev;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					if ((dy0 <= 0) && ((dx0 == 0) || ((dx0 < 0) && (dy0 * dx <= dy * dx0)))) {
						v0 = w0;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w1 = side ? v1->next : v1->prev;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					const int32_t dxn = (w1->point.x - v0->point.x) * sign;
					if ((dxn > 0) && (dy1 < 0) && ((dx1 == 0) || ((dx1 < 0) && (dy1 * dx < dy * dx1)))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else if (dx < 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;
				Vertex *w1 = side ? v1->prev : v1->next;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					if ((dy1 >= 0) && ((dx1 == 0) || ((dx1 < 0) && (dy1 * dx <= dy * dx1)))) {
						v1 = w1;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w0 = side ? v0->prev : v0->next;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					const int32_t dxn = (v1->point.x - w0->point.x) * sign;
					if ((dxn < 0) && (dy0 > 0) && ((dx0 == 0) || ((dx0 < 0) && (dy0 * dx < dy * dx0)))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else {
			const int32_t x = v0->point.x;
			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			Vertex *t;
			while (((t = side ? w0->next : w0->prev) != v0) && (t->point.x == x) && (t->point.y <= y0)) {
				w0 = t;
				y0 = t->point.y;
			}
			v0 = w0;

			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			while (((t = side ? w1->prev : w1->next) != v1) && (t->point.x == x) && (t->point.y >= y1)) {
				w1 = t;
				y1 = t->point.y;
			}
			v1 = w1;
		}

		if (side == 0) {
			u0 = v0;
			u1 = v1;
			v0 = p_h0.min_xy;
			v1 = p_h1.min_xy;
			sign = -1;
		}
	}

	v0->prev = v1;
	v1->next = v0;
	u0->next = u1;
	u1->prev = u0;

	if (p_h1.min_xy->point.x < p_h0.min_xy->point.x) {
		p_h0.min_xy = p_h1.min_xy;
	}
	if (p_h1.max_xy->point.x >= p_h0.max_xy->point.x) {
		p_h0.max_xy = p_h1.max_xy;
	}
	p_h0.max_yx = p_h1.max_yx;

	r_c0 = u0;
	r_c1 = u1;
	return true;
}

// --- Merge -----------------------------------------------------------------------

ConvexHullInternal::Orientation ConvexHullInternal::get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t) {
	HULL_ASSERT(p_prev->reverse->target == p_next->reverse->target);
	if (p_prev->next == p_next) {
		if (p_prev->prev == p_next) {
			const Point64 n = p_t.cross(p_s);
			const Point32 &src = p_next->reverse->target->point;
			const Point64 m = (p_prev->target->point - src).cross(p_next->target->point - src);
			HULL_ASSERT(!m.is_zero());
			const int64_t dot = n.dot(m);
			HULL_ASSERT(dot != 0);
			return (dot > 0) ? ORIENTATION_COUNTER_CLOCKWISE : ORIENTATION_CLOCKWISE;
		}
		return ORIENTATION_COUNTER_CLOCKWISE;
	} else if (p_prev->prev == p_next) {
		return ORIENTATION_CLOCKWISE;
	}
	return ORIENTATION_NONE;
}

ConvexHullInternal::Edge *ConvexHullInternal::find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot) {
	Edge *min_edge = nullptr;
	Edge *e = p_start->edges;
	if (e) {
		do {
			if (e->copy > merge_stamp) {
				const Point32 t = e->target->point - p_start->point;
				const Rational64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
				if (cot.is_nan()) {
					HULL_ASSERT(p_ccw ? (t.dot(p_s) < 0) : (t.dot(p_s) > 0));
				} else {
					int cmp;
					if (min_edge == nullptr) {
						r_min_cot = cot;
						min_edge = e;
					} else if ((cmp = cot.compare(r_min_cot)) < 0) {
						r_min_cot = cot;
						min_edge = e;
					} else if ((cmp == 0) && (p_ccw == (get_orientation(min_edge, e, p_s, t) == ORIENTATION_COUNTER_CLOCKWISE))) {
						min_edge = e;
					}
				}
			}
			e = e->next;
		} while (e != p_start->edges);
	}
	return min_edge;
}

void ConvexHullInternal::find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1) {
	Edge *start0 = r_e0;
	Edge *start1 = r_e1;
	ERR_FAIL_COND_MSG(start0 == nullptr && start1 == nullptr, "Assertion \"p_e0 || p_e1\" failed.");
	Point32 et0 = start0 ? start0->target->point : p_c0->point;
	Point32 et1 = start1 ? start1->target->point : p_c1->point;
	const Point32 s = p_c1->point - p_c0->point;
	const Point64 normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
	const int64_t dist = p_c0->point.dot(normal);
	HULL_ASSERT(!start1 || (start1->target->point.dot(normal) == dist));
	const Point64 perp = s.cross(normal);
	HULL_ASSERT(!perp.is_zero());

	int64_t max_dot0 = et0.dot(perp);
	if (r_e0) {
		while (true) {
			Edge *e = r_e0->reverse->prev;
			if (e->target->point.dot(normal) < dist) {
				break;
			}
			HULL_ASSERT(e->target->point.dot(normal) == dist);
			if (e->copy == merge_stamp) {
				break;
			}
			const int64_t dot = e->target->point.dot(perp);
			if (dot <= max_dot0) {
				break;
			}
			max_dot0 = dot;
			r_e0 = e;
			et0 = e->target->point;
		}
	}

	int64_t max_dot1 = et1.dot(perp);
	if (r_e1) {
		while (true) {
			Edge *e = r_e1->reverse->next;
			if (e->target->point.dot(normal) < dist) {
				break;
			}
			HULL_ASSERT(e->target->point.dot(normal) == dist);
			if (e->copy == merge_stamp) {
				break;
			}
			const int64_t dot = e->target->point.dot(perp);
			if (dot <= max_dot1) {
				break;
			}
			max_dot1 = dot;
			r_e1 = e;
			et1 = e->target->point;
		}
	}

	int64_t dx = max_dot1 - max_dot0;
	if (dx > 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (r_e0) {
				Edge *f0 = r_e0->next->reverse;
				if (f0->copy > merge_stamp) {
					const Point32 d0 = f0->target->point - et0;
					const int64_t dx0 = d0.dot(perp);
					const int64_t dy0 = d0.dot(s);
					if ((dx0 == 0) ? (dy0 < 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) >= 0))) {
						et0 = f0->target->point;
						dx = (et1 - et0).dot(perp);
						r_e0 = (r_e0 == start0) ? nullptr : f0;
						continue;
					}
				}
			}
			if (r_e1) {
				Edge *f1 = r_e1->reverse->next;
				if (f1->copy > merge_stamp) {
					const Point32 d1 = f1->target->point - et1;
					if (d1.dot(normal) == 0) {
						const int64_t dx1 = d1.dot(perp);
						const int64_t dy1 = d1.dot(s);
						const int64_t dxn = (f1->target->point - et0).dot(perp);
						if ((dxn > 0) && ((dx1 == 0) ? (dy1 < 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) > 0)))) {
							r_e1 = f1;
							et1 = r_e1->target->point;
							dx = dxn;
							continue;
						}
					} else {
						HULL_ASSERT((r_e1 == start1) && (d1.dot(normal) < 0));
					}
				}
			}
			break;
		}
	} else if (dx < 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (r_e1) {
				Edge *f1 = r_e1->prev->reverse;
				if (f1->copy > merge_stamp) {
					const Point32 d1 = f1->target->point - et1;
					const int64_t dx1 = d1.dot(perp);
					const int64_t dy1 = d1.dot(s);
					if ((dx1 == 0) ? (dy1 > 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) <= 0))) {
						et1 = f1->target->point;
						dx = (et1 - et0).dot(perp);
						r_e1 = (r_e1 == start1) ? nullptr : f1;
						continue;
					}
				}
			}
			if (r_e0) {
				Edge *f0 = r_e0->reverse->prev;
				if (f0->copy > merge_stamp) {
					const Point32 d0 = f0->target->point - et0;
					if (d0.dot(normal) == 0) {
						const int64_t dx0 = d0.dot(perp);
						const int64_t dy0 = d0.dot(s);
						const int64_t dxn = (et1 - f0->target->point).dot(perp);
						if ((dxn < 0) && ((dx0 == 0) ? (dy0 > 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) < 0)))) {
							r_e0 = f0;
							et0 = r_e0->target->point;
							dx = dxn;
							continue;
						}
					} else {
						HULL_ASSERT((r_e0 == start0) && (d0.dot(normal) < 0));
					}
				}
			}
			break;
		}
	}
}

void ConvexHullInternal::merge(PartialHull &p_h0, PartialHull &p_h1) {
	if (p_h1.max_xy == nullptr) {
		return;
	}
	if (p_h0.max_xy == nullptr) {
		p_h0 = p_h1;
		return;
	}

	merge_stamp--;

	Vertex *c0 = nullptr;
	Vertex *c1 = nullptr;
	Point32 prev_point;

	if (merge_projection(p_h0, p_h1, c0, c1)) {
		const Point32 s = c1->point - c0->point;
		const Point64 normal = Point32(0, 0, -1).cross(s);
		const Point64 t = s.cross(normal);
		HULL_ASSERT(!t.is_zero());

		Edge *start0 = nullptr;
		Edge *e = c0->edges;
		if (e) {
			do {
				const int64_t dot = (e->target->point - c0->point).dot(normal);
				HULL_ASSERT(dot <= 0);
				if ((dot == 0) && ((e->target->point - c0->point).dot(t) > 0)) {
					if (!start0 || (get_orientation(start0, e, s, Point32(0, 0, -1)) == ORIENTATION_CLOCKWISE)) {
						start0 = e;
					}
				}
				e = e->next;
			} while (e != c0->edges);
		}

		Edge *start1 = nullptr;
		e = c1->edges;
		if (e) {
			do {
				const int64_t dot = (e->target->point - c1->point).dot(normal);
				HULL_ASSERT(dot <= 0);
				if ((dot == 0) && ((e->target->point - c1->point).dot(t) > 0)) {
					if (!start1 || (get_orientation(start1, e, s, Point32(0, 0, -1)) == ORIENTATION_COUNTER_CLOCKWISE)) {
						start1 = e;
					}
				}
				e = e->next;
			} while (e != c1->edges);
		}

		if (start0 || start1) {
			find_edge_for_coplanar_faces(c0, c1, start0, start1);
			if (start0) {
				c0 = start0->target;
			}
			if (start1) {
				c1 = start1->target;
			}
		}

		prev_point = c1->point;
		prev_point.z++;
	} else {
		prev_point = c1->point;
		prev_point.x++;
	}

	Vertex *first0 = c0;
	Vertex *first1 = c1;
	Edge *first_new0 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *to_prev0 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *pending_head0 = nullptr;
	Edge *pending_tail0 = nullptr;
	Edge *pending_head1 = nullptr;
	Edge *pending_tail1 = nullptr;
	bool first_run = true;

	while (true) {
		const Point32 s = c1->point - c0->point;
		const Point32 r = prev_point - c0->point;
		const Point64 rxs = r.cross(s);
		const Point64 sxrxs = s.cross(rxs);

		Rational64 min_cot0(0, 0);
		Edge *min0 = find_max_angle(false, c0, s, rxs, sxrxs, min_cot0);
		Rational64 min_cot1(0, 0);
		Edge *min1 = find_max_angle(true, c1, s, rxs, sxrxs, min_cot1);
		if (!min0 && !min1) {
			Edge *e = new_edge_pair(c0, c1);
			e->link(e);
			c0->edges = e;
			e = e->reverse;
			e->link(e);
			c1->edges = e;
			return;
		}

		const int cmp = !min0 ? 1 : (!min1 ? -1 : min_cot0.compare(min_cot1));
		if (first_run || ((cmp >= 0) ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
			Edge *e = new_edge_pair(c0, c1);
			if (pending_tail0) {
				pending_tail0->prev = e;
			} else {
				pending_head0 = e;
			}
			e->next = pending_tail0;
			pending_tail0 = e;

			e = e->reverse;
			if (pending_tail1) {
				pending_tail1->next = e;
			} else {
				pending_head1 = e;
			}
			e->prev = pending_tail1;
			pending_tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;
		if (cmp == 0) {
			find_edge_for_coplanar_faces(c0, c1, e0, e1);
		}

		if ((cmp >= 0) && e1) {
			if (to_prev1) {
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
			}
			if (pending_tail1) {
				if (to_prev1) {
					to_prev1->link(pending_head1);
				} else {
					min1->prev->link(pending_head1);
					first_new1 = pending_head1;
				}
				pending_tail1->link(min1);
				pending_head1 = nullptr;
				pending_tail1 = nullptr;
			} else if (!to_prev1) {
				first_new1 = min1;
			}
			prev_point = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if ((cmp <= 0) && e0) {
			if (to_prev0) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
			}
			if (pending_tail0) {
				if (to_prev0) {
					pending_head0->link(to_prev0);
				} else {
					pending_head0->link(min0->next);
					first_new0 = pending_head0;
				}
				min0->link(pending_tail0);
				pending_head0 = nullptr;
				pending_tail0 = nullptr;
			} else if (!to_prev0) {
				first_new0 = min0;
			}
			prev_point = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if ((c0 == first0) && (c1 == first1)) {
			if (to_prev0 == nullptr) {
				ERR_FAIL_NULL_MSG(pending_head0, "Assertion \"pending_head0\" failed.");
				pending_head0->link(pending_tail0);
				c0->edges = pending_tail0;
			} else {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
				if (pending_tail0) {
					pending_head0->link(to_prev0);
					first_new0->link(pending_tail0);
				}
			}

			if (to_prev1 == nullptr) {
				ERR_FAIL_NULL_MSG(pending_head1, "Assertion \"pending_head1\" failed.");
				pending_tail1->link(pending_head1);
				c1->edges = pending_tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
				if (pending_tail1) {
					to_prev1->link(pending_head1);
					pending_tail1->link(first_new1);
				}
			}
			return;
		}

		first_run = false;
	}
}

// --- Shrink ----------------------------------------------------------------------

real_t ConvexHullInternal::shrink(real_t p_amount, real_t p_clamp_amount) {
	if (vertex_list == nullptr) {
		return 0;
	}
	const int32_t stamp = --merge_stamp;
	LocalVector<Vertex *> stack;
	vertex_list->copy = stamp;
	stack.push_back(vertex_list);
	LocalVector<Face *> new_faces;

	const Point32 ref = vertex_list->point;
	Int128 hull_center_x(int64_t(0));
	Int128 hull_center_y(int64_t(0));
	Int128 hull_center_z(int64_t(0));
	Int128 volume(int64_t(0));

	while (stack.size() > 0) {
		Vertex *v = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		Edge *e = v->edges;
		if (e) {
			do {
				if (e->target->copy != stamp) {
					e->target->copy = stamp;
					stack.push_back(e->target);
				}
				if (e->copy != stamp) {
					Face *face = face_pool.alloc();
					CRASH_COND_MSG(face == nullptr, "Out of memory");
					face->init(e->target, e->reverse->prev->target, v);
					new_faces.push_back(face);

					Edge *f = e;
					Vertex *a = nullptr;
					Vertex *b = nullptr;
					do {
						if (a && b) {
							const int64_t vol = (v->point - ref).dot((a->point - ref).cross(b->point - ref));
							HULL_ASSERT(vol >= 0);
							const Point32 c = v->point + a->point + b->point + ref;
							hull_center_x += Int128::mul(vol, int64_t(c.x));
							hull_center_y += Int128::mul(vol, int64_t(c.y));
							hull_center_z += Int128::mul(vol, int64_t(c.z));
							volume += Int128(vol);
						}
						HULL_ASSERT(f->copy != stamp);
						f->copy = stamp;
						f->face = face;
						a = b;
						b = f->target;
						f = next_of_face(f);
					} while (f != e);
				}
				e = e->next;
			} while (e != v->edges);
		}
	}

	if (volume.get_sign() <= 0) {
		return 0;
	}

	const uint32_t face_count = new_faces.size();
	if (p_clamp_amount > 0) {
		if (face_count == 0) {
			return MIN(p_amount, p_clamp_amount * 3.4028235e38f);
		}
		Vector3 hull_center;
		hull_center[med_axis] = hull_center_x.to_real();
		hull_center[max_axis] = hull_center_y.to_real();
		hull_center[min_axis] = hull_center_z.to_real();
		hull_center /= 4 * volume.to_real();
		hull_center *= scaling;

		real_t min_dist = 3.4028235e38f;
		for (uint32_t i = 0; i < face_count; i++) {
			const real_t dist = (to_vector(new_faces[i]->origin) - hull_center).dot(get_normal(new_faces[i]));
			if (dist < min_dist) {
				min_dist = dist;
			}
		}
		if (min_dist <= 0) {
			return 0;
		}
		p_amount = MIN(p_amount, min_dist * p_clamp_amount);
	}

	if (face_count == 0) {
		return p_amount;
	}

	uint32_t seed = 243703;
	for (uint32_t i = 0; i < face_count; i++, seed = 1664525 * seed + 1013904223) {
		SWAP(new_faces[i], new_faces[seed % face_count]);
	}

	for (uint32_t i = 0; i < face_count; i++) {
		stack.clear();
		if (!shift_face(new_faces[i], p_amount, stack)) {
			return -p_amount;
		}
	}
	return p_amount;
}

bool ConvexHullInternal::shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack) {
	Vector3 orig_shift = get_normal(p_face) * -p_amount;
	for (int i = 0; i < 3; i++) {
		if (scaling[i] != 0) {
			orig_shift[i] /= scaling[i];
		}
	}
	const Point32 shift(float_to_int<int32_t>(orig_shift[med_axis]), float_to_int<int32_t>(orig_shift[max_axis]), float_to_int<int32_t>(orig_shift[min_axis]));
	if (shift.is_zero()) {
		return true;
	}
	const Point64 normal = p_face->get_normal();
	const int64_t orig_dot = p_face->origin.dot(normal);
	const Point32 shifted_origin = p_face->origin + shift;
	const int64_t shifted_dot = shifted_origin.dot(normal);
	if (shifted_dot > orig_dot) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Assertion \"shifted_dot <= orig_dot\" failed.");
		return false;
	}
	if (shifted_dot == orig_dot) {
		return false;
	}

	// Where the shifted plane first meets the hull.
	Edge *intersection = nullptr;
	Edge *start_edge = p_face->nearby_vertex->edges;
	ERR_FAIL_NULL_V_MSG(start_edge, false, "Assertion \"p_face->nearby_vertex->edges\" failed.");
	Rational128 opt_dot = p_face->nearby_vertex->dot(normal);
	int cmp = opt_dot.compare(shifted_dot);
	if (cmp >= 0) {
		Edge *e = start_edge;
		do {
			const Rational128 dot = e->target->dot(normal);
			HULL_ASSERT(dot.compare(orig_dot) <= 0);
			const int c = dot.compare(shifted_dot);
			if (dot.compare(opt_dot) < 0) {
				opt_dot = dot;
				e = e->reverse;
				start_edge = e;
				if (c < 0) {
					intersection = e;
					break;
				}
				cmp = c;
			}
			e = e->prev;
		} while (e != start_edge);
		if (!intersection) {
			return false;
		}
	} else {
		Edge *e = start_edge;
		do {
			const Rational128 dot = e->target->dot(normal);
			HULL_ASSERT(dot.compare(orig_dot) <= 0);
			if (dot.compare(opt_dot) > 0) {
				cmp = dot.compare(shifted_dot);
				if (cmp >= 0) {
					intersection = e;
					break;
				}
				opt_dot = dot;
				e = e->reverse;
				start_edge = e;
			}
			e = e->prev;
		} while (e != start_edge);
		if (!intersection) {
			return true;
		}
	}

	if (cmp == 0) {
		Edge *e = intersection->reverse->next;
		while (e != intersection->reverse && e->target->dot(normal).compare(shifted_dot) <= 0) {
			e = e->next;
		}
		if (e == intersection->reverse) {
			return true;
		}
	}

	// Cut the hull along the shifted plane.
	Edge *first_intersection = nullptr;
	Edge *face_edge = nullptr;
	Edge *first_face_edge = nullptr;
	while (true) {
		if (cmp == 0) {
			Edge *e = intersection->reverse->next;
			Edge *start = e;
			while (true) {
				if (e->target->dot(normal).compare(shifted_dot) >= 0) {
					break;
				}
				intersection = e->reverse;
				e = e->next;
				if (e == start) {
					return true;
				}
			}
		}

		if (!first_intersection) {
			first_intersection = intersection;
		} else if (intersection == first_intersection) {
			break;
		}

		const int prev_cmp = cmp;
		Edge *prev_intersection = intersection;
		Edge *prev_face_edge = face_edge;

		Edge *e = intersection->reverse;
		while (true) {
			e = next_of_face(e);
			if (e == intersection->reverse) {
				// The face loop never reaches the plane again: the structure
				// is broken and walking on would not end.
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Assertion \"e != intersection->reverse\" failed.");
				return false;
			}
			cmp = e->target->dot(normal).compare(shifted_dot);
			if (cmp >= 0) {
				intersection = e;
				break;
			}
		}

		if (cmp > 0) {
			Vertex *removed = intersection->target;
			e = intersection->reverse;
			if (e->prev == e) {
				removed->edges = nullptr;
			} else {
				removed->edges = e->prev;
				e->prev->link(e->next);
				e->link(e);
			}

			const Point64 n0 = intersection->face->get_normal();
			const Point64 n1 = e->face->get_normal();
			const int64_t m00 = p_face->dir0.dot(n0);
			const int64_t m01 = p_face->dir1.dot(n0);
			const int64_t m10 = p_face->dir0.dot(n1);
			const int64_t m11 = p_face->dir1.dot(n1);
			const int64_t r0 = (intersection->face->origin - shifted_origin).dot(n0);
			const int64_t r1 = (e->face->origin - shifted_origin).dot(n1);
			const Int128 det = Int128::mul(m00, m11) - Int128::mul(m01, m10);
			HULL_ASSERT(det.get_sign() != 0);
			const Int128 a = Int128::mul(r0, m11) - Int128::mul(r1, m01);
			const Int128 b = Int128::mul(r1, m00) - Int128::mul(r0, m10);

			Vertex *v = _new_vertex();
			v->point.index = -1;
			v->copy = -1;
			v->point128.x = det * int64_t(shifted_origin.x) + a * int64_t(p_face->dir0.x) + b * int64_t(p_face->dir1.x);
			v->point128.y = det * int64_t(shifted_origin.y) + a * int64_t(p_face->dir0.y) + b * int64_t(p_face->dir1.y);
			v->point128.z = det * int64_t(shifted_origin.z) + a * int64_t(p_face->dir0.z) + b * int64_t(p_face->dir1.z);
			v->point128.denominator = det;
			const real_t den = det.to_real();
			v->point.x = float_to_int<int32_t>(v->point128.x.to_real() / den);
			v->point.y = float_to_int<int32_t>(v->point128.y.to_real() / den);
			v->point.z = float_to_int<int32_t>(v->point128.z.to_real() / den);
			intersection->target = v;
			v->edges = e;

			p_stack.push_back(v);
			p_stack.push_back(removed);
			p_stack.push_back(nullptr);
		}

		if (cmp || prev_cmp || (prev_intersection->reverse->next->target != intersection->target)) {
			face_edge = new_edge_pair(prev_intersection->target, intersection->target);
			if (prev_cmp == 0) {
				face_edge->link(prev_intersection->reverse->next);
			}
			if ((prev_cmp == 0) || prev_face_edge) {
				prev_intersection->reverse->link(face_edge);
			}
			if (cmp == 0) {
				intersection->reverse->prev->link(face_edge->reverse);
			}
			face_edge->reverse->link(intersection->reverse);
		} else {
			face_edge = prev_intersection->reverse->next;
		}

		if (prev_face_edge) {
			if (prev_cmp > 0) {
				face_edge->link(prev_face_edge->reverse);
			} else if (face_edge != prev_face_edge->reverse) {
				p_stack.push_back(prev_face_edge->target);
				while (face_edge->next != prev_face_edge->reverse) {
					Vertex *removed = face_edge->next->target;
					remove_edge_pair(face_edge->next);
					p_stack.push_back(removed);
				}
				p_stack.push_back(nullptr);
			}
		}
		face_edge->face = p_face;
		face_edge->reverse->face = intersection->face;

		if (!first_face_edge) {
			first_face_edge = face_edge;
		}
	}

	if (cmp > 0) {
		first_face_edge->reverse->target = face_edge->target;
		first_intersection->reverse->link(first_face_edge);
		first_face_edge->link(face_edge->reverse);
	} else if (first_face_edge != face_edge->reverse) {
		p_stack.push_back(face_edge->target);
		while (first_face_edge->next != face_edge->reverse) {
			Vertex *removed = first_face_edge->next->target;
			remove_edge_pair(first_face_edge->next);
			p_stack.push_back(removed);
		}
		p_stack.push_back(nullptr);
	}

	// Delete everything beyond the plane, region by region.
	if (p_stack.size() > 0) {
		vertex_list = p_stack[0];
	}
	uint32_t pos = 0;
	while (pos < p_stack.size()) {
		Vertex *kept = p_stack[pos++];
		while (pos < p_stack.size()) {
			Vertex *removed = p_stack[pos++];
			if (removed == nullptr) {
				break;
			}
			kept->receive_nearby_faces(removed);
			if (removed->edges) {
				p_stack.push_back(kept);
				while (removed->edges) {
					Edge *edge = removed->edges;
					p_stack.push_back(edge->target);
					remove_edge_pair(edge);
				}
				p_stack.push_back(nullptr);
			}
		}
	}
	p_stack.clear();

	p_face->origin = shifted_origin;
	p_face->origin.index = -1;
	return true;
}

// --- Flattened output ----------------------------------------------------------

real_t HalfEdgeHull::compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp) {
	vertices.clear();
	edges.clear();
	faces.clear();
	if (p_count < 1) {
		return 0;
	}
	// Lattice coordinates come from float-to-integer conversions that need a
	// finite frame.
	AABB bounds(p_coords[0], Vector3());
	for (int32_t i = 0; i < p_count; i++) {
		ERR_FAIL_COND_V_MSG(!p_coords[i].is_finite(), 0, "Convex hull input points must be finite.");
		bounds.expand_to(p_coords[i]);
	}
	ERR_FAIL_COND_V_MSG(!bounds.size.is_finite(), 0, "Convex hull input points are too far apart.");

	ConvexHullInternal hull;
	hull.compute(p_coords, p_count);

	real_t shift = 0;
	if (p_shrink > 0) {
		shift = hull.shrink(p_shrink, p_shrink_clamp);
		if (shift < 0) {
			return shift;
		}
	}

	LocalVector<ConvexHullInternal::Vertex *> old_vertices;
	hull.vertex_list->copy = 0;
	old_vertices.push_back(hull.vertex_list);
	for (uint32_t copied = 0; copied < old_vertices.size(); copied++) {
		ConvexHullInternal::Vertex *v = old_vertices[copied];
		vertices.push_back(hull.get_coordinates(v));
		ConvexHullInternal::Edge *first_edge = v->edges;
		if (first_edge) {
			int32_t first_copy = -1;
			int32_t prev_copy = -1;
			ConvexHullInternal::Edge *e = first_edge;
			do {
				if (e->copy < 0) {
					const int32_t s = int32_t(edges.size());
					edges.push_back(Edge());
					edges.push_back(Edge());
					Edge *c = &edges[s];
					Edge *r = &edges[s + 1];
					e->copy = s;
					e->reverse->copy = s + 1;
					c->reverse = 1;
					r->reverse = -1;
					ConvexHullInternal::Vertex *t = e->target;
					if (t->copy < 0) {
						t->copy = int32_t(old_vertices.size());
						old_vertices.push_back(t);
					}
					c->target_vertex = t->copy;
					r->target_vertex = int32_t(copied);
				}
				if (prev_copy >= 0) {
					edges[e->copy].next = prev_copy - e->copy;
				} else {
					first_copy = e->copy;
				}
				prev_copy = e->copy;
				e = e->next;
			} while (e != first_edge);
			edges[first_copy].next = prev_copy - first_copy;
		}
	}

	for (uint32_t i = 0; i < old_vertices.size(); i++) {
		ConvexHullInternal::Vertex *v = old_vertices[i];
		ConvexHullInternal::Edge *first_edge = v->edges;
		if (first_edge) {
			ConvexHullInternal::Edge *e = first_edge;
			do {
				if (e->copy >= 0) {
					faces.push_back(e->copy);
					ConvexHullInternal::Edge *f = e;
					do {
						f->copy = -1;
						f = next_of_face(f);
					} while (f != e);
				}
				e = e->next;
			} while (e != first_edge);
		}
	}

	return shift;
}

// --- Mesh record -----------------------------------------------------------------

Error ConvexHull::convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh) {
	r_mesh.faces = LocalVector<Geometry3D::MeshData::Face>();
	r_mesh.edges = LocalVector<Geometry3D::MeshData::Edge>();
	r_mesh.vertices = LocalVector<Vector3>();

	if (p_points.is_empty()) {
		return FAILED;
	}

	HalfEdgeHull hull;
	hull.compute(p_points.ptr(), int32_t(p_points.size()), -1.0, -1.0);
	if (hull.vertices.is_empty()) {
		// Refused input, already reported.
		return FAILED;
	}
	// Two hull vertices: the points are on one line and the only "face" would
	// be a two-vertex loop without a plane.
	ERR_FAIL_COND_V_MSG(hull.vertices.size() == 2, FAILED, "The points are all on one line; their convex hull has no faces.");

	r_mesh.vertices = hull.vertices;

	const uint32_t edge_count = hull.edges.size();
	LocalVector<int32_t> edge_faces;
	edge_faces.resize(edge_count);
	for (uint32_t i = 0; i < edge_count; i++) {
		edge_faces[i] = -1;
	}
	for (uint32_t i = 0; i < hull.faces.size(); i++) {
		const HalfEdgeHull::Edge *e_start = &hull.edges[hull.faces[i]];
		const HalfEdgeHull::Edge *e = e_start;
		do {
			edge_faces[uint32_t(e - hull.edges.ptr())] = int32_t(i);
			e = e->get_next_edge_of_face();
		} while (e != e_start);
	}

	r_mesh.edges.resize(edge_count / 2);
	uint32_t edges_copied = 0;
	AHashMap<uint64_t, int32_t> edge_map;
	for (uint32_t i = 0; i < edge_count; i++) {
		ERR_CONTINUE(edge_faces[i] == -1);
		const int32_t a = hull.edges[i].get_source_vertex();
		const int32_t b = hull.edges[i].target_vertex;
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			Geometry3D::MeshData::Edge &edge = r_mesh.edges[edges_copied];
			edge.vertex_a = a;
			edge.vertex_b = b;
			edge.face_a = edge_faces[i];
			edge.face_b = -1;
			edge_map.insert((uint64_t(uint32_t(a)) << 32) | uint32_t(b), int32_t(edges_copied));
			edges_copied++;
		} else {
			const int32_t *index = edge_map.getptr((uint64_t(uint32_t(b)) << 32) | uint32_t(a));
			if (!index) {
				ERR_PRINT("Invalid edge");
			} else {
				r_mesh.edges[*index].face_b = edge_faces[i];
			}
		}
	}
	if (edges_copied != r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
	}

	r_mesh.faces.resize(hull.faces.size());
	for (uint32_t i = 0; i < hull.faces.size(); i++) {
		Geometry3D::MeshData::Face &face = r_mesh.faces[i];
		const HalfEdgeHull::Edge *e_start = &hull.edges[hull.faces[i]];
		const HalfEdgeHull::Edge *e = e_start;
		do {
			face.indices.push_back(e->target_vertex);
			e = e->get_next_edge_of_face();
		} while (e != e_start);

		// Outward-clockwise order: the first index stays, the rest reverse.
		const uint32_t n = face.indices.size();
		for (uint32_t j = 1; j <= (n - 1) / 2; j++) {
			SWAP(face.indices[j], face.indices[n - j]);
		}

		if (n < 3) {
			WARN_PRINT("Too few vertices per face.");
			continue;
		}
		const Vector3 &p0 = r_mesh.vertices[face.indices[0]];
		const Vector3 &p1 = r_mesh.vertices[face.indices[1]];
		const Vector3 &p2 = r_mesh.vertices[face.indices[2]];
		face.plane.normal = (p0 - p2).cross(p0 - p1).normalized();
		face.plane.d = face.plane.normal.dot(p0);
	}

	return OK;
}
