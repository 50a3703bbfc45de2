// Byte helpers shared by the image tests.
#pragma once

#include "core/io/image.h"

#include <initializer_list>
#include <vector>

inline Vector<uint8_t> bytes(std::initializer_list<uint8_t> p_list) {
	Vector<uint8_t> v;
	for (uint8_t b : p_list) {
		v.push_back(b);
	}
	return v;
}

// Every byte of the image, mipmaps included, for comparisons.
inline std::vector<uint8_t> pixels(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}
