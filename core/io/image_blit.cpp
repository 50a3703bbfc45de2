// Image rectangle copies, blends and fills on level 0. Copies move whole
// pixels byte for byte; blends go through Color (source over destination).
#include "core/io/image.h"

#include "core/error_reporting/error_macros.h"

namespace {

// A source rectangle clipped to both images: source and destination corners
// and the common size (w or h of 0 or less means nothing to do).
struct ClippedRect {
	int64_t sx, sy, dx, dy, w, h;
};

ClippedRect clip_rect(const Rect2i &p_src_rect, const Vector2i &p_dest, int p_src_width, int p_src_height, int p_dst_width, int p_dst_height) {
	int64_t sx = p_src_rect.position.x, sy = p_src_rect.position.y;
	int64_t sw = p_src_rect.size.x, sh = p_src_rect.size.y;
	int64_t dx = p_dest.x, dy = p_dest.y;
	if (sx < 0) {
		dx -= sx;
		sw += sx;
		sx = 0;
	}
	if (sy < 0) {
		dy -= sy;
		sh += sy;
		sy = 0;
	}
	if (dx < 0) {
		sw += dx;
		sx -= dx;
		dx = 0;
	}
	if (dy < 0) {
		sh += dy;
		sy -= dy;
		dy = 0;
	}
	ClippedRect r;
	r.sx = sx;
	r.sy = sy;
	r.dx = dx;
	r.dy = dy;
	r.w = MIN(sw, MIN(int64_t(p_src_width) - sx, int64_t(p_dst_width) - dx));
	r.h = MIN(sh, MIN(int64_t(p_src_height) - sy, int64_t(p_dst_height) - dy));
	return r;
}

// Fills p_count pixels from the one already encoded at p_dst by doubling.
void replicate_pixel(uint8_t *p_dst, int64_t p_count, int p_ps) {
	int64_t k = 1;
	while (2 * k <= p_count) {
		memcpy(p_dst + k * p_ps, p_dst, k * p_ps);
		k *= 2;
	}
	if (k < p_count) {
		memcpy(p_dst + k * p_ps, p_dst, (p_count - k) * p_ps);
	}
}

Color blend_over(const Color &p_dst, const Color &p_src) {
	const float out_a = (1.0f - p_src.a) * p_dst.a + p_src.a;
	if (out_a == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	const float keep = p_dst.a * (1.0f - p_src.a);
	return Color((p_dst.r * keep + p_src.r * p_src.a) / out_a, (p_dst.g * keep + p_src.g * p_src.a) / out_a, (p_dst.b * keep + p_src.b * p_src.a) / out_a, out_a);
}

// The checks shared by the masked copy and blend; true (reported) when the
// call must be refused.
bool refuse_masked(const Image &p_dst, const Ref<Image> &p_src, const Ref<Image> &p_mask) {
	const int64_t dsize = p_dst.get_data_size();
	const int64_t srcdsize = p_src->get_data_size();
	const int64_t maskdsize = p_mask->get_data_size();
	ERR_FAIL_COND_V(dsize == 0, true);
	ERR_FAIL_COND_V(srcdsize == 0, true);
	ERR_FAIL_COND_V(maskdsize == 0, true);
	ERR_FAIL_COND_V_MSG(p_src->get_width() != p_mask->get_width(), true, "Source image width is different from mask width.");
	ERR_FAIL_COND_V_MSG(p_src->get_height() != p_mask->get_height(), true, "Source image height is different from mask height.");
	ERR_FAIL_COND_V(p_dst.get_format() != p_src->get_format(), true);
	return false;
}

} // namespace

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");
	const ClippedRect r = clip_rect(p_src_rect, p_dest, p_src->width, p_src->height, width, height);
	if (r.w <= 0 || r.h <= 0) {
		return;
	}
	const int ps = get_format_bytes_per_pixel(format);
	// Read the source before taking write access: it may be this image.
	const Vector<uint8_t> src_data = p_src->data;
	const uint8_t *src = src_data.ptr();
	uint8_t *dst = data.ptrw();
	for (int64_t j = 0; j < r.h; j++) {
		memmove(dst + ((r.dy + j) * width + r.dx) * ps, src + ((r.sy + j) * p_src->width + r.sx) * ps, r.w * ps);
	}
}

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	if (refuse_masked(*this, p_src, p_mask)) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect_mask in compressed image formats.");
	const ClippedRect r = clip_rect(p_src_rect, p_dest, p_src->width, p_src->height, width, height);
	if (r.w <= 0 || r.h <= 0) {
		return;
	}
	const int ps = get_format_bytes_per_pixel(format);
	const Vector<uint8_t> src_data = p_src->data;
	const uint8_t *src = src_data.ptr();
	uint8_t *dst = data.ptrw();
	for (int64_t j = 0; j < r.h; j++) {
		for (int64_t i = 0; i < r.w; i++) {
			if (p_mask->get_pixel(int(r.sx + i), int(r.sy + j)).a == 0.0f) {
				continue;
			}
			memcpy(dst + ((r.dy + j) * width + r.dx + i) * ps, src + ((r.sy + j) * p_src->width + r.sx + i) * ps, ps);
		}
	}
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	blend_rect_mask(p_src, Ref<Image>(), p_src_rect, p_dest);
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	// blend_rect comes through here without a mask.
	const bool masked = p_mask.is_valid();
	if (masked && refuse_masked(*this, p_src, p_mask)) {
		return;
	}
	const ClippedRect r = clip_rect(p_src_rect, p_dest, p_src->width, p_src->height, width, height);
	if (r.w <= 0 || r.h <= 0) {
		return;
	}
	// A copy of the source keeps reads right when it is this image.
	Ref<Image> src = p_src.ptr() == this ? Ref<Image>(p_src->duplicate()) : p_src;
	for (int64_t j = 0; j < r.h; j++) {
		for (int64_t i = 0; i < r.w; i++) {
			const int x = int(r.sx + i), y = int(r.sy + j);
			if (masked && p_mask->get_pixel(x, y).a == 0.0f) {
				continue;
			}
			const Color sc = src->get_pixel(x, y);
			if (sc.a == 0.0f) {
				continue;
			}
			const int tx = int(r.dx + i), ty = int(r.dy + j);
			set_pixel(tx, ty, blend_over(get_pixel(tx, ty), sc));
		}
	}
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill in compressed image formats.");
	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *dst = data.ptrw();
	_set_color_at_ofs(dst, 0, p_color);
	replicate_pixel(dst, data.size() / ps, ps);
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill rect in compressed image formats.");
	const Rect2i r = p_rect.abs().intersection(Rect2i(0, 0, width, height));
	if (r.size.x <= 0 || r.size.y <= 0) {
		return;
	}
	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *dst = data.ptrw();
	uint8_t *first = dst + (int64_t(r.position.y) * width + r.position.x) * ps;
	_set_color_at_ofs(first, 0, p_color);
	if (r.size.x == width) {
		replicate_pixel(first, int64_t(width) * r.size.y, ps);
		return;
	}
	replicate_pixel(first, r.size.x, ps);
	for (int64_t j = 1; j < r.size.y; j++) {
		memcpy(first + j * width * ps, first, int64_t(r.size.x) * ps);
	}
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> img = create_empty(p_region.size.x, p_region.size.y, mipmaps, format);
	if (img->is_empty()) {
		return img; // refused sizes give an empty image
	}
	img->blit_rect(Ref<Image>((Image *)this), p_region, Vector2i());
	return img;
}
