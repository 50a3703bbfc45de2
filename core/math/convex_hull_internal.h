// The builder behind ConvexHull: exact 3D convex hulls of float point sets.
//
// The input is quantised onto a 32-bit integer lattice spanning 0..10216 on
// every axis with extent (the longest extent becomes lattice y, the middle x,
// the shortest z, keeping handedness), and every geometric decision is then
// made exactly with 64- and 128-bit integer arithmetic and rationals. The hull
// is built by divide and conquer over the points sorted by (y, x, z): the
// hulls of one or two points are made directly and neighbours are joined by
// wrapping a band of new edges around both. Faces are implicit in the
// half-edge rings until the optional shrink step creates Face records.
//
// Lattice bounds: coordinates are at most 10216 in magnitude, so the 32-bit
// products of the outline merge and the 64-bit products of the wrapping
// cannot overflow.
//
// Ownership: vertices, half-edges and faces come from the object's three
// pools, which its destructor empties whole. One object builds one hull on
// one thread. Broken internal invariants report "Assertion "..." failed." and
// the build goes on; where going on would follow a null link or loop forever,
// the step is abandoned instead.
// Costs: O(n log n) for the build; the shrink step is O(faces x vertices) in
// the worst case.
#pragma once

#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/typedefs.h"

// Signed 128-bit two's-complement integer; high read as signed gives the sign.
struct Int128 {
	uint64_t low = 0;
	uint64_t high = 0;

	Int128() = default;
	Int128(int64_t p_value) :
			low(uint64_t(p_value)), high(p_value < 0 ? ~uint64_t(0) : 0) {}
	static Int128 from_halves(uint64_t p_high, uint64_t p_low) {
		Int128 r;
		r.high = p_high;
		r.low = p_low;
		return r;
	}

	// Exact products.
	static Int128 mul(int64_t p_a, int64_t p_b);
	static Int128 mul(uint64_t p_a, uint64_t p_b);
	// Full 256-bit product of two non-negative values.
	static void mul(Int128 p_a, Int128 p_b, Int128 &r_low, Int128 &r_high);
	// Product kept to the low 128 bits.
	Int128 operator*(int64_t p_b) const;

	Int128 operator-() const;
	Int128 operator+(const Int128 &p_b) const;
	Int128 operator-(const Int128 &p_b) const;
	Int128 &operator+=(const Int128 &p_b) { return *this = *this + p_b; }
	bool operator==(const Int128 &p_b) const { return low == p_b.low && high == p_b.high; }
	bool operator!=(const Int128 &p_b) const { return !(*this == p_b); }

	int get_sign() const { return int64_t(high) < 0 ? -1 : ((high || low) ? 1 : 0); }
	// Both halves read as unsigned, high first: -1, 0 or +1.
	int ucmp(const Int128 &p_b) const;
	real_t to_real() const;
};

// sign x numerator / denominator; denominator 0 makes an infinity (sign +-1)
// or NaN (sign 0).
struct Rational64 {
	uint64_t numerator = 0;
	uint64_t denominator = 0;
	int32_t sign = 0;

	Rational64(int64_t p_numerator, int64_t p_denominator);
	bool is_nan() const { return sign == 0 && denominator == 0; }
	bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
	// Only the sign of the result is meaningful; it can be +-2.
	int compare(const Rational64 &p_b) const;
};

struct Rational128 {
	Int128 numerator;
	Int128 denominator;
	int32_t sign = 0;
	// Set when the value is the 64-bit integer sign x numerator.low.
	bool is_int64 = false;

	explicit Rational128(int64_t p_value);
	Rational128(const Int128 &p_numerator, const Int128 &p_denominator);
	int compare(const Rational128 &p_b) const;
	int compare(int64_t p_b) const;
};

struct Point64 {
	int64_t x = 0;
	int64_t y = 0;
	int64_t z = 0;

	Point64() = default;
	Point64(int64_t p_x, int64_t p_y, int64_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
	bool is_zero() const { return (x | y | z) == 0; }
	int64_t dot(const Point64 &p_b) const {
		return wrapping_add(wrapping_add(wrapping_mul(x, p_b.x), wrapping_mul(y, p_b.y)), wrapping_mul(z, p_b.z));
	}
};

// A lattice point; index is the input position of the point it came from, -1
// for directions and derived points. Equality and order ignore index.
struct Point32 {
	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t index = -1;

	Point32() = default;
	Point32(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_index = -1) :
			x(p_x), y(p_y), z(p_z), index(p_index) {}

	bool operator==(const Point32 &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
	bool operator!=(const Point32 &p_b) const { return !(*this == p_b); }
	// Ascending y, then x, then z.
	bool operator<(const Point32 &p_b) const {
		return (y != p_b.y) ? (y < p_b.y) : ((x != p_b.x) ? (x < p_b.x) : (z < p_b.z));
	}
	bool is_zero() const { return (x | y | z) == 0; }

	Point32 operator+(const Point32 &p_b) const { return Point32(x + p_b.x, y + p_b.y, z + p_b.z); }
	Point32 operator-(const Point32 &p_b) const { return Point32(x - p_b.x, y - p_b.y, z - p_b.z); }

	int64_t dot(const Point32 &p_b) const { return int64_t(x) * p_b.x + int64_t(y) * p_b.y + int64_t(z) * p_b.z; }
	int64_t dot(const Point64 &p_b) const {
		return wrapping_add(wrapping_add(wrapping_mul(int64_t(x), p_b.x), wrapping_mul(int64_t(y), p_b.y)), wrapping_mul(int64_t(z), p_b.z));
	}
	Point64 cross(const Point32 &p_b) const {
		return Point64(int64_t(y) * p_b.z - int64_t(z) * p_b.y, int64_t(z) * p_b.x - int64_t(x) * p_b.z, int64_t(x) * p_b.y - int64_t(y) * p_b.x);
	}
	Point64 cross(const Point64 &p_b) const {
		return Point64(wrapping_sub(wrapping_mul(int64_t(y), p_b.z), wrapping_mul(int64_t(z), p_b.y)),
				wrapping_sub(wrapping_mul(int64_t(z), p_b.x), wrapping_mul(int64_t(x), p_b.z)),
				wrapping_sub(wrapping_mul(int64_t(x), p_b.y), wrapping_mul(int64_t(y), p_b.x)));
	}
};

// (x, y, z) / denominator; only vertices made by the shrink step carry one.
struct RationalPoint {
	Int128 x;
	Int128 y;
	Int128 z;
	Int128 denominator;

	Int128 dot(const Point64 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
};

class ConvexHullInternal {
public:
	enum Orientation {
		ORIENTATION_NONE,
		ORIENTATION_CLOCKWISE,
		ORIENTATION_COUNTER_CLOCKWISE,
	};

	struct Edge;
	struct Face;

	struct Vertex {
		// Outline ring of the partial hull's x-y projection, counter-clockwise.
		Vertex *next = nullptr;
		Vertex *prev = nullptr;
		// One half-edge leaving this vertex; the others follow along next.
		Edge *edges = nullptr;
		Face *first_nearby_face = nullptr;
		Face *last_nearby_face = nullptr;
		RationalPoint point128;
		Point32 point;
		int32_t copy = -1;

		// Exact dot product with an integer normal.
		Rational128 dot(const Point64 &p_b) const;
		void receive_nearby_faces(Vertex *p_src);
	};

	struct Edge {
		// Ring of half-edges leaving the same vertex.
		Edge *next = nullptr;
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		Face *face = nullptr;
		// Stamp of the merge that made the pair; later an output index.
		int32_t copy = -1;

		void link(Edge *p_n);
	};

	struct Face {
		Face *next = nullptr;
		Vertex *nearby_vertex = nullptr;
		Face *next_with_same_nearby_vertex = nullptr;
		Point32 origin;
		Point32 dir0;
		Point32 dir1;

		void init(Vertex *p_anchor, const Vertex *p_a, const Vertex *p_b);
		Point64 get_normal() const { return dir0.cross(dir1); }
	};

	// A partial hull by its four extreme vertices; empty when max_xy is null.
	struct PartialHull {
		Vertex *min_xy = nullptr;
		Vertex *max_xy = nullptr;
		Vertex *min_yx = nullptr;
		Vertex *max_yx = nullptr;
	};

	// Quantisation frame.
	Vector3 scaling;
	Vector3 offset;
	int32_t min_axis = 0;
	int32_t med_axis = 0;
	int32_t max_axis = 0;

	int32_t merge_stamp = 0;
	Vertex *vertex_list = nullptr;

	ConvexHullInternal();
	~ConvexHullInternal();
	ConvexHullInternal(const ConvexHullInternal &) = delete;
	ConvexHullInternal &operator=(const ConvexHullInternal &) = delete;

	// p_count >= 1 finite points whose bounding box has a finite size.
	void compute(const Vector3 *p_coords, int32_t p_count);
	// The distance used, 0 when nothing was done, the negated amount when a
	// face could not be shifted.
	real_t shrink(real_t p_amount, real_t p_clamp_amount);

	Vector3 to_vector(const Point32 &p_v) const;
	Vector3 get_coordinates(const Vertex *p_v) const;
	Vector3 get_normal(const Face *p_face) const;

	// Exposed for tests of the build steps.
	LocalVector<Vertex *> sorted_vertices;

	static Orientation get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t);

private:
	PagedAllocator<Vertex> vertex_pool;
	PagedAllocator<Edge> edge_pool;
	PagedAllocator<Face> face_pool;

	Vertex *_new_vertex();
	Edge *new_edge_pair(Vertex *p_from, Vertex *p_to);
	void remove_edge_pair(Edge *p_edge);

	void compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result);
	bool merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1);
	void merge(PartialHull &p_h0, PartialHull &p_h1);
	Edge *find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot);
	void find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1);
	bool shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack);
};
