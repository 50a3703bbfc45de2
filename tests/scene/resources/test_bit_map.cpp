#include "scene/resources/bit_map.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows top to bottom, '#' for a true cell.
Ref<BitMap> cells(const std::vector<std::string> &p_rows) {
	Ref<BitMap> bm;
	bm.instantiate();
	bm->create(Vector2i(int(p_rows[0].size()), int(p_rows.size())));
	for (size_t y = 0; y < p_rows.size(); y++) {
		for (size_t x = 0; x < p_rows[y].size(); x++) {
			bm->set_bit(int(x), int(y), p_rows[y][x] == '#');
		}
	}
	return bm;
}

std::vector<std::string> rows(const Ref<BitMap> &p_bm) {
	std::vector<std::string> out;
	for (int y = 0; y < p_bm->get_size().y; y++) {
		std::string row;
		for (int x = 0; x < p_bm->get_size().x; x++) {
			row += p_bm->get_bit(x, y) ? '#' : '.';
		}
		out.push_back(row);
	}
	return out;
}

std::string points(const Vector<Vector2> &p_points) {
	std::string out;
	for (int i = 0; i < p_points.size(); i++) {
		const Vector2 p = p_points[i];
		out += (out.empty() ? "" : " ") + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
	}
	return out;
}

// One string per polygon: "x,y x,y ...".
std::vector<std::string> traced(const Ref<BitMap> &p_bm, const Rect2i &p_rect, float p_epsilon = 2.0f) {
	std::vector<std::string> out;
	const Array polygons = p_bm->opaque_to_polygons(p_rect, p_epsilon);
	for (int i = 0; i < polygons.size(); i++) {
		EXPECT_EQ(polygons[i].get_type(), Variant::PACKED_VECTOR2_ARRAY);
		out.push_back(points(PackedVector2Array(polygons[i])));
	}
	return out;
}

TEST(BitMapTracing, OutlinesComeOutAsCornerListsPerRegion) {
	struct Case {
		const char *name;
		std::vector<std::string> map;
		Rect2i rect;
		std::vector<std::string> polygons;
	};
	const std::vector<Case> cases = {
		{ "single cell", { "#" }, Rect2i(0, 0, 1, 1), { "0,1 1,1 1,0 0,0" } },
		{ "square", { "....", ".##.", ".##.", "...." }, Rect2i(0, 0, 4, 4), { "1,3 3,3 3,1 1,1" } },
		{ "diagonal pair splits at the shared corner", { "#.", ".#" }, Rect2i(0, 0, 2, 2), { "0,1 1,1 1,0 0,0", "1,2 2,2 2,1 1,1" } },
		{ "relative to the clipped corner", { "#.", ".#" }, Rect2i(1, 1, 1, 1), { "0,1 1,1 1,0 0,0" } },
		{ "rectangle past the map clips to it", { "..........", "..#......." }, Rect2i(-5, -5, 20, 20), { "2,2 3,2 3,1 2,1" } },
		{ "region cut along the rectangle edge", { "###" }, Rect2i(1, 0, 2, 1), { "0,1 2,1 2,0 0,0" } },
		{ "corners and centre: one region, five loops", { "#.#", ".#.", "#.#" }, Rect2i(0, 0, 3, 3),
				{ "0,1 1,1 1,0 0,0", "0,2 0,3 1,3 1,2", "2,3 3,3 3,2 2,2", "3,1 3,0 2,0 2,1", "1,2 2,2 2,1 1,1" } },
		{ "ring: the hole is not traced, the cell inside it is", { "#####", "#...#", "#.#.#", "#...#", "#####" }, Rect2i(0, 0, 5, 5),
				{ "0,5 5,5 5,0 0,0", "2,3 3,3 3,2 2,2" } },
		{ "two separate regions in scan order", { ".#", "..", "#." }, Rect2i(0, 0, 2, 3), { "1,1 2,1 2,0 1,0", "0,3 1,3 1,2 0,2" } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(traced(cells(c.map), c.rect), c.polygons) << c.name;
	}
}

TEST(BitMapTracing, LongOutlinesAreSimplifiedWithinEpsilon) {
	Ref<BitMap> full;
	full.instantiate();
	full->create(Vector2i(10, 10));
	full->set_bit_rect(Rect2i(0, 0, 10, 10), true);
	EXPECT_EQ(traced(full, Rect2i(0, 0, 10, 10)), std::vector<std::string>{ "0,10 10,10 10,0 0,0" });

	// The staircase walks 10 corners; within 1 or 2 cells it is a triangle,
	// and an epsilon past half the rectangle's side acts as that half.
	const Ref<BitMap> stairs = cells({ "#...", "##..", "###.", "####" });
	EXPECT_EQ(traced(stairs, Rect2i(0, 0, 4, 4), 0.0f), std::vector<std::string>{ "0,4 4,4 4,3 3,3 3,2 2,2 2,1 1,1 1,0 0,0" });
	EXPECT_EQ(traced(stairs, Rect2i(0, 0, 4, 4), -3.0f), traced(stairs, Rect2i(0, 0, 4, 4), 0.0f));
	for (float epsilon : { 1.0f, 2.0f, 100.0f }) {
		EXPECT_EQ(traced(stairs, Rect2i(0, 0, 4, 4), epsilon), std::vector<std::string>{ "0,4 4,4 0,0" }) << epsilon;
	}
}

TEST(BitMapTracing, ReduceClosesAnOutlineEndingJustBelowItsStart) {
	const Rect2i r(0, 0, 10, 10);
	Vector<Vector2> polygon = { Vector2(5, 3), Vector2(9, 3), Vector2(9, 9), Vector2(1, 9), Vector2(1, 1), Vector2(7, 1), Vector2(7, 6), Vector2(3, 6), Vector2(5, 3.5f) };
	const Vector<Vector2> closed = BitMap::reduce(polygon, r, 2.0f);
	ASSERT_EQ(closed.size(), polygon.size() - 1);
	EXPECT_EQ(closed[0], Vector2(5, 3.5f));
	EXPECT_EQ(closed[closed.size() - 1], Vector2(3, 6));

	polygon.write[polygon.size() - 1] = Vector2(5, 2.5f); // above the start: left alone
	const Vector<Vector2> open = BitMap::reduce(polygon, r, 2.0f);
	ASSERT_EQ(open.size(), polygon.size());
	EXPECT_EQ(open[0], Vector2(5, 3));

	ErrorCapture errors;
	EXPECT_TRUE(BitMap::reduce(Vector<Vector2>({ Vector2(), Vector2(1, 1) }), r, 2.0f).is_empty());
	EXPECT_TRUE(errors.contains("Condition \"size < 3\" is true."));
}

TEST(BitMapTracing, EmptyMapTracesNothing) {
	Ref<BitMap> empty;
	empty.instantiate();
	ErrorCapture errors;
	EXPECT_TRUE(traced(empty, Rect2i(0, 0, 4, 4)).empty());
	EXPECT_TRUE(errors.contains("p_size.x < 1"));
}

TEST(BitMapMask, GrowAndShrinkByADisc) {
	struct Case {
		const char *name;
		std::vector<std::string> before;
		int pixels;
		Rect2i rect;
		std::vector<std::string> after;
	};
	const std::vector<Case> cases = {
		{ "radius 1 reaches the edge neighbours", { ".....", ".....", "..#..", ".....", "....." }, 1, Rect2i(0, 0, 5, 5),
				{ ".....", "..#..", ".###.", "..#..", "....." } },
		{ "radius 2 reaches the diagonals too", { ".....", ".....", "..#..", ".....", "....." }, 2, Rect2i(0, 0, 5, 5),
				{ "..#..", ".###.", "#####", ".###.", "..#.." } },
		{ "growth stays inside the rectangle", { ".....", ".....", "..#..", ".....", "....." }, 1, Rect2i(2, 0, 3, 5),
				{ ".....", "..#..", "..##.", "..#..", "....." } },
		{ "shrinking counts outside the rectangle as false", { "###", "###", "###" }, -1, Rect2i(0, 0, 3, 3), { "...", ".#.", "..." } },
		{ "zero changes nothing", { "#..", "...", "..." }, 0, Rect2i(0, 0, 3, 3), { "#..", "...", "..." } },
		// Radii far past the map finish quickly and reach everything.
		{ "huge radius grows over the rectangle", { "...", ".#.", "..." }, INT32_MAX, Rect2i(0, 0, 3, 2), { "###", "###", "..." } },
		{ "huge radius shrinks everything", { "###", "###", "###" }, INT32_MIN, Rect2i(0, 0, 3, 3), { "...", "...", "..." } },
	};
	for (const Case &c : cases) {
		const Ref<BitMap> bm = cells(c.before);
		bm->grow_mask(c.pixels, c.rect);
		EXPECT_EQ(rows(bm), c.after) << c.name;
	}
	const Ref<BitMap> eroded = cells({ "###", "###", "###" });
	eroded->erode_mask(1, Rect2i(0, 0, 3, 3));
	EXPECT_EQ(rows(eroded), (std::vector<std::string>{ "...", ".#.", "..." }));
}

TEST(BitMapMask, ConvertToImageIsBlackAndWhite) {
	const Ref<Image> image = cells({ ".#" })->convert_to_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(image->get_size(), Vector2i(2, 1));
	EXPECT_EQ(image->get_pixel(0, 0), Color(0, 0, 0, 1));
	EXPECT_EQ(image->get_pixel(1, 0), Color(1, 1, 1, 1));
}

TEST(BitMapResize, ResamplesToTheNearestCell) {
	struct Case {
		const char *name;
		std::vector<std::string> before;
		Vector2i size;
		std::vector<std::string> after;
	};
	const std::vector<Case> cases = {
		{ "enlarging repeats cells", { "#.", ".#" }, Vector2i(4, 4), { "##..", "##..", "..##", "..##" } },
		{ "shrinking keeps every other cell", { "#.#.", "....", "#..#", "...." }, Vector2i(2, 2), { "##", "#." } },
		{ "unequal factors", { "#..", "..#" }, Vector2i(6, 1), { "##...." } },
		{ "same size changes nothing", { "#.", ".#" }, Vector2i(2, 2), { "#.", ".#" } },
	};
	for (const Case &c : cases) {
		const Ref<BitMap> bm = cells(c.before);
		bm->resize(c.size);
		EXPECT_EQ(rows(bm), c.after) << c.name;
	}

	Ref<BitMap> empty;
	empty.instantiate();
	empty->resize(Vector2i(2, 2));
	EXPECT_EQ(rows(empty), (std::vector<std::string>{ "..", ".." }));
}

TEST(BitMapResize, RefusesNegativeAndUnrepresentableSizes) {
	const Ref<BitMap> bm = cells({ "#.", ".#" });
	{
		ErrorCapture errors;
		bm->resize(Vector2i(-1, 3));
		EXPECT_TRUE(errors.contains("Condition \"p_new_size.width < 0 || p_new_size.height < 0\" is true."));
		EXPECT_EQ(rows(bm), (std::vector<std::string>{ "#.", ".#" }));
	}
	for (const Vector2i &size : { Vector2i(0, 3), Vector2i(65536, 65536), Vector2i(INT32_MAX, 2) }) {
		const Ref<BitMap> resized = cells({ "#.", ".#" });
		ErrorCapture errors;
		resized->resize(size);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_EQ(resized->get_size(), Vector2i()); // a refused size leaves it empty
		EXPECT_EQ(resized->get_true_bit_count(), 0);
	}
}

TEST(BitMapBlit, MergesWithOrAndClipsAtTheEdges) {
	struct Case {
		const char *name;
		std::vector<std::string> target;
		std::vector<std::string> source;
		Vector2i pos;
		std::vector<std::string> after;
	};
	const std::vector<Case> cases = {
		{ "past the top-left corner", { "...", "...", "..." }, { "##", "##" }, Vector2i(-1, -1), { "#..", "...", "..." } },
		{ "past the bottom-right corner", { "...", "..." }, { "##", "##" }, Vector2i(2, 1), { "...", "..#" } },
		{ "false source cells never clear", { "###", "###" }, { "..", ".." }, Vector2i(0, 0), { "###", "###" } },
		{ "inside", { "....", "...." }, { "#.", ".#" }, Vector2i(1, 0), { ".#..", "..#." } },
		{ "far outside", { "..", ".." }, { "##" }, Vector2i(INT32_MAX, INT32_MIN), { "..", ".." } },
		{ "far outside, negative", { "..", ".." }, { "##" }, Vector2i(INT32_MIN, 0), { "..", ".." } },
	};
	for (const Case &c : cases) {
		const Ref<BitMap> target = cells(c.target);
		target->blit(c.pos, cells(c.source));
		EXPECT_EQ(rows(target), c.after) << c.name;
	}

	// Into itself: the source is read as it was before the merge.
	const Ref<BitMap> self = cells({ "#..." });
	self->blit(Vector2i(1, 0), self);
	EXPECT_EQ(rows(self), (std::vector<std::string>{ "##.." }));

	ErrorCapture errors;
	self->blit(Vector2i(), Ref<BitMap>());
	EXPECT_TRUE(errors.contains("It's not a reference to a valid BitMap object."));
}

} // namespace
