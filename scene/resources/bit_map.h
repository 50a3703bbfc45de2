// BitMap: a grid of true/false cells packed one bit each, row after row with
// no padding (cell (x, y) is bit (i mod 8) of byte i / 8, i = x + y * width).
// Textures use it as their opacity cache: one cell per pixel, set where the
// pixel's alpha exceeds a threshold.
//
// Every operation that fails reports and leaves the bit map as it was.
//
// Shape operations (bit_map_shapes.cpp): opaque_to_polygons traces the
// outline of each 8-connected true region into a polygon of cell corners
// (counterclockwise on screen, y down), simplified within epsilon; holes are
// not traced. grow_mask / erode_mask dilate or erode the true region by a
// disc of the given radius; every test reads the cells as they were before
// the call. Costs: tracing is linear in the cells of the rectangle plus the
// outline length; the mask operations read up to (2R + 1)^2 cells per cell
// they change.
#pragma once

#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/object/vx_virtual_method.h"
#include "core/variant/dictionary.h"

class BitMap : public Resource {
	VXCLASS(BitMap, Resource);

	Vector<uint8_t> bits;
	int width = 0;
	int height = 0;

	// The argument clipped to the bit map; a negative size is reported.
	Rect2i _clip_rect(const Rect2i &p_rect) const;
	// Marks in r_fill every true cell of p_rect 8-connected to p_start.
	void _fill_region(const Rect2i &p_rect, const Vector2i &p_start, BitMap &r_fill) const;
	// The outline of the region whose first cell in row order is p_start:
	// the main loop, then the loops split off where two cells touch only
	// at a corner. Points relative to p_rect's corner.
	Vector<Vector<Vector2>> _march_square(const Rect2i &p_rect, const Vector2i &p_start) const;
	// Grows (p_pixels > 0) or shrinks (p_pixels < 0) the true region.
	void _change_mask(int64_t p_pixels, const Rect2i &p_rect);

protected:
	static void _bind_methods();

public:
	// Size x by y, all cells false; both sides at least 1 and at most
	// 2147483647 cells in all.
	void create(const Vector2i &p_size);
	// One cell per pixel: set where alpha / 255 > p_threshold. Compressed
	// images (which do not convert) are refused.
	void create_from_image_alpha(const Ref<Image> &p_image, float p_threshold = 0.1f);

	void set_bit(int p_x, int p_y, bool p_value);
	void set_bitv(const Vector2i &p_pos, bool p_value) { set_bit(p_pos.x, p_pos.y, p_value); }
	bool get_bit(int p_x, int p_y) const;
	bool get_bitv(const Vector2i &p_pos) const { return get_bit(p_pos.x, p_pos.y); }
	// Counts every set bit of the storage, those past the last cell included.
	int get_true_bit_count() const;
	Vector2i get_size() const { return Vector2i(width, height); }
	// Sets or clears every cell of the rectangle clipped to the map.
	void set_bit_rect(const Rect2i &p_rect, bool p_value);

	// Nearest-cell resampling to the new size; a size with a zero side
	// leaves the bit map empty (0 x 0), a negative one is refused.
	void resize(const Vector2i &p_new_size);
	// ORs p_bitmap into this bit map with its top-left cell at p_pos; cells
	// falling outside are dropped.
	void blit(const Vector2i &p_pos, const Ref<BitMap> &p_bitmap);

	void grow_mask(int p_pixels, const Rect2i &p_rect);
	void erode_mask(int p_pixels, const Rect2i &p_rect);
	// L8 image, white where true.
	Ref<Image> convert_to_image() const;
	VXTypedArray<PackedVector2Array> opaque_to_polygons(const Rect2i &p_rect, float p_epsilon = 2.0f) const;
	// Drops points of a closed outline that lie within p_epsilon of the
	// line between the points kept around them (fewer than 9 points: kept
	// as they are).
	static Vector<Vector2> reduce(const Vector<Vector2> &p_points, const Rect2i &p_rect, float p_epsilon);

	// The persisted form: "size" (Vector2i) and "data" (the packed bytes).
	// Data shorter than the size needs is refused, leaving all cells clear.
	void _set_data(const Dictionary &p_d);
	Dictionary _get_data() const;

	BitMap() {}
};
