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

void BitMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create", "size"), &BitMap::create);
	ClassDB::bind_method(D_METHOD("create_from_image_alpha", "image", "threshold"), &BitMap::create_from_image_alpha, 0.1f);
	ClassDB::bind_method(D_METHOD("set_bitv", "position", "bit"), &BitMap::set_bitv);
	ClassDB::bind_method(D_METHOD("set_bit", "x", "y", "bit"), &BitMap::set_bit);
	ClassDB::bind_method(D_METHOD("get_bitv", "position"), &BitMap::get_bitv);
	ClassDB::bind_method(D_METHOD("get_bit", "x", "y"), &BitMap::get_bit);
	ClassDB::bind_method(D_METHOD("get_true_bit_count"), &BitMap::get_true_bit_count);
	ClassDB::bind_method(D_METHOD("get_size"), &BitMap::get_size);
}
