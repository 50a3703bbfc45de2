#include "scene/resources/bit_map.h"

#include "core/object/class_db.h"

void BitMap::create(const Vector2i &p_size) {
	ERR_FAIL_COND(p_size.x < 1);
	ERR_FAIL_COND(p_size.y < 1);
	ERR_FAIL_COND(static_cast<int64_t>(p_size.x) * static_cast<int64_t>(p_size.y) > 2147483647);
	const int64_t cells = int64_t(p_size.x) * p_size.y;
	Vector<uint8_t> new_bits;
	const Error err = new_bits.resize((cells + 7) / 8);
	ERR_FAIL_COND(err != OK);
	memset(new_bits.ptrw(), 0, new_bits.size());
	bits = new_bits;
	width = p_size.x;
	height = p_size.y;
}

void BitMap::create_from_image_alpha(const Ref<Image> &p_image, float p_threshold) {
	ERR_FAIL_COND(p_image.is_null() || p_image->is_empty());
	Ref<Image> img = p_image->duplicate();
	img->convert(Image::FORMAT_LA8);
	ERR_FAIL_COND(img->get_format() != Image::FORMAT_LA8);

	create(Vector2i(img->get_width(), img->get_height()));
	const Vector<uint8_t> data = img->get_data();
	const uint8_t *r = data.ptr();
	uint8_t *w = bits.ptrw();
	const int64_t cells = int64_t(width) * height;
	for (int64_t i = 0; i < cells; i++) {
		if (double(r[i * 2 + 1]) / 255.0 > double(p_threshold)) {
			w[i >> 3] |= uint8_t(1 << (i & 7));
		}
	}
}

void BitMap::set_bit(int p_x, int p_y, bool p_value) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	const int64_t i = int64_t(p_x) + int64_t(p_y) * width;
	uint8_t &byte = bits.ptrw()[i >> 3];
	const uint8_t mask = uint8_t(1 << (i & 7));
	byte = p_value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}

bool BitMap::get_bit(int p_x, int p_y) const {
	ERR_FAIL_INDEX_V(p_x, width, false);
	ERR_FAIL_INDEX_V(p_y, height, false);
	const int64_t i = int64_t(p_x) + int64_t(p_y) * width;
	return (bits[i >> 3] >> (i & 7)) & 1;
}

int BitMap::get_true_bit_count() const {
	int count = 0;
	for (int i = 0; i < bits.size(); i++) {
		count += __builtin_popcount(bits[i]);
	}
	return count;
}

void BitMap::set_bit_rect(const Rect2i &p_rect, bool p_value) {
	const Rect2i current = Rect2i(0, 0, width, height).intersection(p_rect);
	uint8_t *data = bits.ptrw();
	for (int i = current.position.x; i < current.position.x + current.size.x; i++) {
		for (int j = current.position.y; j < current.position.y + current.size.y; j++) {
			const int64_t ofs = int64_t(width) * j + i;
			const uint8_t mask = uint8_t(1 << (ofs & 7));
			data[ofs >> 3] = p_value ? uint8_t(data[ofs >> 3] | mask) : uint8_t(data[ofs >> 3] & ~mask);
		}
	}
}

void BitMap::resize(const Vector2i &p_new_size) {
	if (p_new_size.x < 0 || p_new_size.y < 0) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_new_size.width < 0 || p_new_size.height < 0\" is true.");
		return;
	}
	if (p_new_size == get_size()) {
		return;
	}
	Ref<BitMap> resized;
	resized.instantiate();
	resized->create(p_new_size);
	if (width != 0 && height != 0 && resized->get_size() == p_new_size) {
		const float sx = float(width) / float(p_new_size.x);
		const float sy = float(height) / float(p_new_size.y);
		for (int i = 0; i < p_new_size.x; i++) {
			const int source_x = int(float(i) * sx);
			for (int j = 0; j < p_new_size.y; j++) {
				resized->set_bit(i, j, get_bit(source_x, int(float(j) * sy)));
			}
		}
	}
	bits = resized->bits;
	width = resized->width;
	height = resized->height;
}

void BitMap::blit(const Vector2i &p_pos, const Ref<BitMap> &p_bitmap) {
	ERR_FAIL_COND_MSG(p_bitmap.is_null(), "It's not a reference to a valid BitMap object.");
	// Read the source as it was, so blitting a bit map into itself does not
	// feed on its own writes.
	const Vector<uint8_t> source = p_bitmap->bits;
	const int source_width = p_bitmap->width;
	// Only the source columns and rows that land inside this bit map.
	const int64_t first_i = MAX(int64_t(0), -int64_t(p_pos.x));
	const int64_t end_i = MIN(int64_t(source_width), int64_t(width) - p_pos.x);
	const int64_t first_j = MAX(int64_t(0), -int64_t(p_pos.y));
	const int64_t end_j = MIN(int64_t(p_bitmap->height), int64_t(height) - p_pos.y);
	for (int64_t i = first_i; i < end_i; i++) {
		for (int64_t j = first_j; j < end_j; j++) {
			const int64_t cell = i + j * source_width;
			if ((source[cell >> 3] >> (cell & 7)) & 1) {
				set_bit(int(p_pos.x + i), int(p_pos.y + j), true);
			}
		}
	}
}

void BitMap::_set_data(const Dictionary &p_d) {
	ERR_FAIL_COND(!p_d.has("size"));
	ERR_FAIL_COND(!p_d.has("data"));
	create(p_d["size"]);
	const Vector<uint8_t> data = p_d["data"];
	// Cells are read straight from the bytes: fewer bytes than cells would be
	// read past the end.
	ERR_FAIL_COND_MSG(data.size() < (int64_t(width) * height + 7) / 8, "Bit map data is shorter than its size.");
	bits = data;
}

Dictionary BitMap::_get_data() const {
	Dictionary d;
	d["size"] = get_size();
	d["data"] = bits;
	return d;
}

void BitMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create", "size"), &BitMap::create);
	ClassDB::bind_method(D_METHOD("create_from_image_alpha", "image", "threshold"), &BitMap::create_from_image_alpha, 0.1f);
	ClassDB::bind_method(D_METHOD("set_bitv", "position", "bit"), &BitMap::set_bitv);
	ClassDB::bind_method(D_METHOD("set_bit", "x", "y", "bit"), &BitMap::set_bit);
	ClassDB::bind_method(D_METHOD("get_bitv", "position"), &BitMap::get_bitv);
	ClassDB::bind_method(D_METHOD("get_bit", "x", "y"), &BitMap::get_bit);
	ClassDB::bind_method(D_METHOD("set_bit_rect", "rect", "bit"), &BitMap::set_bit_rect);
	ClassDB::bind_method(D_METHOD("get_true_bit_count"), &BitMap::get_true_bit_count);
	ClassDB::bind_method(D_METHOD("get_size"), &BitMap::get_size);
	ClassDB::bind_method(D_METHOD("resize", "new_size"), &BitMap::resize);
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &BitMap::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &BitMap::_get_data);
	ClassDB::bind_method(D_METHOD("grow_mask", "pixels", "rect"), &BitMap::grow_mask);
	ClassDB::bind_method(D_METHOD("convert_to_image"), &BitMap::convert_to_image);
	ClassDB::bind_method(D_METHOD("opaque_to_polygons", "rect", "epsilon"), &BitMap::opaque_to_polygons, 2.0f);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");
}
