// CanvasItem drawing commands and the geometry of the shape commands. Each
// command checks the caller thread and that the item is redrawing, then
// appends to the item's own rendering-server canvas item.
#include "scene/main/canvas_item.h"

#include "core/math/math_funcs.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node_guards_internal.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"

#include <cmath>

bool CanvasItem::_can_draw(const char *p_function) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		node_guards::report_caller(this, p_function);
		return false;
	}
	if (unlikely(!drawing)) {
		_err_print_error(p_function, __FILE__, __LINE__, "Condition \"!drawing\" is true.", "Drawing is only allowed inside this node's `_draw()`, functions connected to its `draw` signal, or when it receives NOTIFICATION_DRAW.");
		return false;
	}
	return true;
}

void CanvasItem::draw_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_line")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_line(canvas_item, p_from, p_to, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_dashed_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width, float p_dash, bool p_aligned, bool p_antialiased) {
	if (!_can_draw("draw_dashed_line")) {
		return;
	}
	ERR_FAIL_COND(p_dash <= 0.0);
	RenderingServer *rs = RenderingServer::get_singleton();
	const float length = (p_to - p_from).length();
	const Vector2 dir = (p_to - p_from).normalized();
	const Vector2 step = dir * p_dash;
	if (p_dash > length || step == Vector2()) {
		rs->canvas_item_add_line(canvas_item, p_from, p_to, p_color, p_width, p_antialiased);
		return;
	}
	// A tiny dash on a long line would ask for billions of points (and an
	// integer overflow past INT_MAX): refuse what no screen could show.
	const double ratio = double(length / p_dash);
	ERR_FAIL_COND_MSG(!(ratio <= double(MAX_DASHES)), vformat("Too many dashes: the line is %f dashes long (at most %d).", ratio, int64_t(MAX_DASHES)));
	const int64_t n = p_aligned ? int64_t(std::ceil(float(ratio))) : int64_t(std::floor(float(ratio)));
	const int64_t steps = (n % 2 == 1) ? n : n - 1;
	Vector2 off = p_from;
	if (p_aligned) {
		off += dir * (length - float(steps) * p_dash) * 0.5f;
	}
	PackedVector2Array points;
	points.resize(steps + 1);
	Vector2 *w = points.ptrw();
	for (int64_t i = 0; i < steps; i += 2) {
		w[i] = (i == 0) ? p_from : off;
		w[i + 1] = (p_aligned && i == steps - 1) ? p_to : off + step;
		off += step * 2;
	}
	PackedColorArray colors;
	colors.push_back(p_color);
	rs->canvas_item_add_multiline(canvas_item, points, colors, p_width, p_antialiased);
}

void CanvasItem::_draw_polyline_one_color(const PackedVector2Array &p_points, const Color &p_color, float p_width, bool p_antialiased, bool p_multi) {
	PackedColorArray colors;
	colors.push_back(p_color);
	if (p_multi) {
		RenderingServer::get_singleton()->canvas_item_add_multiline(canvas_item, p_points, colors, p_width, p_antialiased);
	} else {
		RenderingServer::get_singleton()->canvas_item_add_polyline(canvas_item, p_points, colors, p_width, p_antialiased);
	}
}

void CanvasItem::draw_polyline(const PackedVector2Array &p_points, const Color &p_color, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_polyline")) {
		return;
	}
	_draw_polyline_one_color(p_points, p_color, p_width, p_antialiased, false);
}

void CanvasItem::draw_polyline_colors(const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_polyline_colors")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_polyline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

void CanvasItem::draw_multiline(const PackedVector2Array &p_points, const Color &p_color, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_multiline")) {
		return;
	}
	_draw_polyline_one_color(p_points, p_color, p_width, p_antialiased, true);
}

void CanvasItem::draw_multiline_colors(const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_multiline_colors")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_multiline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

void CanvasItem::draw_ellipse_arc(const Vector2 &p_center, float p_major, float p_minor, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_ellipse_arc")) {
		return;
	}
	ERR_FAIL_COND_MSG(p_point_count > MAX_ARC_POINTS, vformat("An arc takes at most %d points.", MAX_ARC_POINTS));
	PackedVector2Array points;
	points.resize(p_point_count);
	const double full = Math_TAU;
	const double delta_wide = double(p_end_angle - p_start_angle);
	const float delta = delta_wide < -full ? -6.2831855f : float(MIN(full, delta_wide));
	Vector2 *w = points.ptrw();
	for (int i = 0; i < p_point_count; i++) {
		// One point has no span to divide: it lies at the start angle.
		const float t = p_point_count > 1 ? (float(i) / (float(p_point_count) - 1.0f)) * delta + p_start_angle : p_start_angle;
		w[i] = Vector2(p_center.x + std::cos(t) * p_major, p_center.y + std::sin(t) * p_minor);
	}
	draw_polyline(points, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_arc(const Vector2 &p_center, float p_radius, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_arc")) {
		return;
	}
	draw_ellipse_arc(p_center, p_radius, p_radius, p_start_angle, p_end_angle, p_point_count, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_rect")) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	const Rect2 rect = p_rect.abs();
	if (p_filled) {
		if (p_width != -1.0f) {
			WARN_PRINT("The draw_rect() \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		rs->canvas_item_add_rect(canvas_item, rect, p_color, p_antialiased);
		return;
	}
	if (p_width >= rect.size.x || p_width >= rect.size.y) {
		const float half = p_width * 0.5f;
		rs->canvas_item_add_rect(canvas_item, Rect2(rect.position - Vector2(half, half), rect.size + Vector2(p_width, p_width)), p_color, p_antialiased);
		return;
	}
	PackedVector2Array points;
	points.resize(5);
	Vector2 *w = points.ptrw();
	w[0] = rect.position;
	w[1] = rect.position + Vector2(rect.size.x, 0);
	w[2] = rect.position + rect.size;
	w[3] = rect.position + Vector2(0, rect.size.y);
	w[4] = rect.position;
	_draw_polyline_one_color(points, p_color, p_width, p_antialiased, false);
}

void CanvasItem::draw_ellipse(const Vector2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_ellipse")) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	if (p_filled) {
		if (p_width != -1.0f) {
			WARN_PRINT("The \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		rs->canvas_item_add_ellipse(canvas_item, p_pos, p_major, p_minor, p_color, p_antialiased);
		return;
	}
	if (double(p_width) >= 2.0 * double(MAX(p_major, p_minor))) {
		rs->canvas_item_add_ellipse(canvas_item, p_pos, float(double(p_major) + double(p_width) * 0.5), float(double(p_minor) + double(p_width) * 0.5), p_color, p_antialiased);
		return;
	}
	PackedVector2Array points;
	points.resize(65);
	Vector2 *w = points.ptrw();
	for (int i = 0; i < 64; i++) {
		const float angle = float(i) * 0.09817477f;
		w[i] = Vector2(p_pos.x + std::cos(angle) * p_major, p_pos.y + std::sin(angle) * p_minor);
	}
	w[64] = w[0];
	_draw_polyline_one_color(points, p_color, p_width, p_antialiased, false);
}

void CanvasItem::draw_circle(const Vector2 &p_pos, float p_radius, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	if (!_can_draw("draw_circle")) {
		return;
	}
	draw_ellipse(p_pos, p_radius, p_radius, p_color, p_filled, p_width, p_antialiased);
}

namespace {
RID rid_of(const Ref<Texture2D> &p_texture) {
	return p_texture.is_valid() ? p_texture->get_rid() : RID();
}
} // namespace

void CanvasItem::draw_primitive(const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, const Ref<Texture2D> &p_texture) {
	if (!_can_draw("draw_primitive")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_primitive(canvas_item, p_points, p_colors, p_uvs, rid_of(p_texture));
}

// Atlas textures remap the coordinates into their region once they exist.
void CanvasItem::draw_polygon(const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, const Ref<Texture2D> &p_texture) {
	if (!_can_draw("draw_polygon")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_polygon(canvas_item, p_points, p_colors, p_uvs, rid_of(p_texture));
}

void CanvasItem::draw_texture(const Ref<Texture2D> &p_texture, const Vector2 &p_pos, const Color &p_modulate) {
	if (!_can_draw("draw_texture")) {
		return;
	}
	ERR_FAIL_COND_MSG(p_texture.is_null(), "Required object \"rp_texture\" is null.");
	p_texture->draw(canvas_item, p_pos, p_modulate, false);
}

void CanvasItem::draw_texture_rect(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) {
	if (!_can_draw("draw_texture_rect")) {
		return;
	}
	ERR_FAIL_COND_MSG(p_texture.is_null(), "Required object \"rp_texture\" is null.");
	p_texture->draw_rect(canvas_item, p_rect, p_tile, p_modulate, p_transpose);
}

void CanvasItem::draw_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) {
	if (!_can_draw("draw_texture_rect_region")) {
		return;
	}
	ERR_FAIL_COND_MSG(p_texture.is_null(), "Required object \"rp_texture\" is null.");
	p_texture->draw_rect_region(canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

void CanvasItem::draw_msdf_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, double p_outline, double p_pixel_range, double p_scale) {
	if (!_can_draw("draw_msdf_texture_rect_region")) {
		return;
	}
	ERR_FAIL_COND_MSG(p_texture.is_null(), "Required object \"rp_texture\" is null.");
	RenderingServer::get_singleton()->canvas_item_add_msdf_texture_rect_region(canvas_item, p_rect, p_texture->get_rid(), p_src_rect, p_modulate, int(p_outline), float(p_pixel_range), float(p_scale));
}

void CanvasItem::draw_lcd_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate) {
	if (!_can_draw("draw_lcd_texture_rect_region")) {
		return;
	}
	ERR_FAIL_COND_MSG(p_texture.is_null(), "Required object \"rp_texture\" is null.");
	RenderingServer::get_singleton()->canvas_item_add_lcd_texture_rect_region(canvas_item, p_rect, p_texture->get_rid(), p_src_rect, p_modulate);
}

void CanvasItem::draw_style_box(const Ref<StyleBox> &p_style_box, const Rect2 &p_rect) {
	if (!_can_draw("draw_style_box")) {
		return;
	}
	ERR_FAIL_COND_MSG(p_style_box.is_null(), "Required object \"rp_style_box\" is null.");
	p_style_box->draw(canvas_item, p_rect);
}

void CanvasItem::draw_colored_polygon(const PackedVector2Array &p_points, const Color &p_color, const PackedVector2Array &p_uvs, const Ref<Texture2D> &p_texture) {
	PackedColorArray colors;
	colors.push_back(p_color);
	draw_polygon(p_points, colors, p_uvs, p_texture);
}

void CanvasItem::draw_set_transform(const Vector2 &p_offset, float p_rot, const Vector2 &p_scale) {
	if (!_can_draw("draw_set_transform")) {
		return;
	}
	const float c = std::cos(p_rot);
	const float s = std::sin(p_rot);
	const Transform2D xform(Vector2(c * p_scale.x, s * p_scale.x), Vector2(-s * p_scale.y, c * p_scale.y), p_offset);
	RenderingServer::get_singleton()->canvas_item_add_set_transform(canvas_item, xform);
}

void CanvasItem::draw_set_transform_matrix(const Transform2D &p_matrix) {
	if (!_can_draw("draw_set_transform_matrix")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_set_transform(canvas_item, p_matrix);
}

void CanvasItem::draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset) {
	if (!_can_draw("draw_animation_slice")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_animation_slice(canvas_item, p_animation_length, p_slice_begin, p_slice_end, p_offset);
}

void CanvasItem::draw_end_animation() {
	if (!_can_draw("draw_end_animation")) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_animation_slice(canvas_item, 1.0, 0.0, 2.0, 0.0);
}
