// BitMap: a grid of true/false cells packed one bit each, row after row with
// no padding (cell (x, y) is bit (i mod 8) of byte i / 8, i = x + y * width).
// Textures use it as their opacity cache: one cell per pixel, set where the
// pixel's alpha exceeds a threshold.
//
// Every operation that fails reports and leaves the bit map as it was.
#pragma once

#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/variant/dictionary.h"

class BitMap : public Resource {
	VXCLASS(BitMap, Resource);

	Vector<uint8_t> bits;
	int width = 0;
	int height = 0;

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

	// The persisted form: "size" (Vector2i) and "data" (the packed bytes).
	// Data shorter than the size needs is refused, leaving all cells clear.
	void _set_data(const Dictionary &p_d);
	Dictionary _get_data() const;

	BitMap() {}
};
