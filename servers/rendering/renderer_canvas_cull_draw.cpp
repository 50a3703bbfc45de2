// Geometric draw operations: lines, rectangles, ellipses, polygons, triangle
// arrays and primitives, with their feather antialiasing (outer vertices carry
// the colour with alpha 0; 1.25 units wide, scaled down for drawn sizes below
// one unit).
#include "servers/rendering/renderer_canvas_cull.h"

#include "core/math/ear_clipping.h"

#include <cmath>

namespace {

using Item = RendererCanvasRender::Item;

constexpr float FEATHER_SIZE = 1.25f;

Vector2 orthogonal(const Vector2 &p_v) {
	return Vector2(p_v.y, -p_v.x);
}

Color transparent(const Color &p_color) {
	return Color(p_color.r, p_color.g, p_color.b, 0);
}

// A four-point feather quad: p_solid points take the colour, the rest c0.
void add_quad(Item *p_item, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_d, const Color &p_color, int p_solid) {
	Item::CommandPrimitive *quad = p_item->allocate_command<Item::CommandPrimitive>();
	quad->point_count = 4;
	const Vector2 points[4] = { p_a, p_b, p_c, p_d };
	const Color c0 = transparent(p_color);
	for (int i = 0; i < 4; i++) {
		quad->points[i] = points[i];
		quad->colors[i] = c0;
	}
	quad->colors[0] = p_color;
	if (p_solid == 2) {
		quad->colors[3] = p_color;
	}
}

// Direction of the segment leaving point p_index, or p_fallback at the last
// point and for a degenerate segment.
Vector2 polyline_segment_direction(const Vector<Vector2> &p_points, int64_t p_index, const Vector2 &p_fallback) {
	if (p_index == p_points.size() - 1) {
		return p_fallback;
	}
	const Vector2 dir = (p_points[p_index + 1] - p_points[p_index]).normalized();
	return dir.is_zero_approx() ? p_fallback : dir;
}

// Offset of a join between incoming direction p_in and outgoing p_out, scaled
// so the band keeps its width; sharp corners are limited to three times.
Vector2 polyline_join_offset(const Vector2 &p_out, const Vector2 &p_in) {
	Vector2 g = (p_in * p_out.length() - p_out * p_in.length()).normalized();
	const real_t s = std::sin(std::atan2(g.cross(p_in), g.dot(p_in)));
	real_t k;
	if (std::fabs(s) < real_t(0.00001) || p_out.is_equal_approx(p_in)) {
		g = orthogonal(p_out);
		k = 1;
	} else {
		k = CLAMP(1 / s, real_t(-3), real_t(3));
	}
	return g.is_zero_approx() ? orthogonal(p_out) * k : g * k;
}

} // namespace

void RendererCanvasCull::canvas_item_add_polyline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_FAIL_COND(p_points.size() < 2);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	const int64_t n = p_points.size();
	const Color white(1, 1, 1, 1);
	RendererCanvasRender::Item::CommandPolygon *main = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();

	if (p_width < 0) {
		if (p_antialiased) {
			WARN_PRINT("Antialiasing is not supported for thin polylines drawn using line strips (`p_width < 0`).");
		}
		main->primitive = RenderingServer::PRIMITIVE_LINE_STRIP;
		if (p_colors.is_empty()) {
			Vector<Color> colors;
			colors.push_back(white);
			main->polygon.create(Vector<int>(), p_points, colors);
		} else if (p_colors.size() == 1 || p_colors.size() == n) {
			main->polygon.create(Vector<int>(), p_points, p_colors);
		} else {
			Vector<Color> colors;
			colors.resize(n);
			Color *cw = colors.ptrw();
			for (int64_t i = 0; i < n; i++) {
				cw[i] = i < p_colors.size() ? p_colors[i] : p_colors[p_colors.size() - 1];
			}
			main->polygon.create(Vector<int>(), p_points, colors);
		}
		return;
	}

	const bool closed = p_points[0].is_equal_approx(p_points[n - 1]);
	Vector2 first_dir, last_dir;
	for (int64_t i = 0; i < n - 1; i++) {
		first_dir = (p_points[i + 1] - p_points[i]).normalized();
		if (!first_dir.is_zero_approx()) {
			break;
		}
	}
	for (int64_t i = n - 2; i >= 0; i--) {
		last_dir = (p_points[i + 1] - p_points[i]).normalized();
		if (!last_dir.is_zero_approx()) {
			break;
		}
	}

	const bool antialiased = p_antialiased;
	const float f = p_width < 1 ? FEATHER_SIZE * p_width : FEATHER_SIZE;
	const int64_t e = (antialiased && !closed) ? 2 : 0;
	const int64_t main_size = antialiased && !closed ? 2 * n + 4 : 2 * n;
	const int64_t feather_size = antialiased && !closed ? 2 * n + 5 : 2 * n;

	Vector<Vector2> points, left, right;
	Vector<Color> colors, left_colors, right_colors;
	points.resize(main_size);
	colors.resize(main_size);
	if (antialiased) {
		left.resize(feather_size);
		right.resize(feather_size);
		left_colors.resize(feather_size);
		right_colors.resize(feather_size);
	}
	Vector2 *pw = points.ptrw(), *lw = left.ptrw(), *rw = right.ptrw();
	Color *cw = colors.ptrw(), *lcw = left_colors.ptrw(), *rcw = right_colors.ptrw();

	Vector2 previous;
	Color color = white;
	Vector2 first_t, last_t, first_d, first_plus, first_minus, last_plus, last_minus;
	for (int64_t i = 0; i < n; i++) {
		const Vector2 dir = polyline_segment_direction(p_points, i, previous);
		Vector2 t;
		if (closed) {
			t = i == 0 ? polyline_join_offset(dir, last_dir) : (i == n - 1 ? polyline_join_offset(dir, first_dir) : polyline_join_offset(dir, previous));
		} else {
			t = i == 0 ? orthogonal(first_dir) : (i == n - 1 ? orthogonal(last_dir) : polyline_join_offset(dir, previous));
		}
		if (i < p_colors.size()) {
			color = p_colors[i];
		}
		const Vector2 plus = p_points[i] + t * p_width * 0.5f;
		const Vector2 minus = p_points[i] - t * p_width * 0.5f;
		pw[e + 2 * i] = plus;
		pw[e + 2 * i + 1] = minus;
		cw[e + 2 * i] = color;
		cw[e + 2 * i + 1] = color;
		if (antialiased) {
			lw[e + 2 * i] = plus;
			lw[e + 2 * i + 1] = plus + t * f;
			lcw[e + 2 * i] = color;
			lcw[e + 2 * i + 1] = transparent(color);
			rw[e + 2 * i] = minus;
			rw[e + 2 * i + 1] = minus - t * f;
			rcw[e + 2 * i] = color;
			rcw[e + 2 * i + 1] = transparent(color);
		}
		if (i == 0) {
			first_t = t;
			first_d = dir;
			first_plus = plus;
			first_minus = minus;
		}
		last_t = t;
		last_plus = plus;
		last_minus = minus;
		previous = dir;
	}
	main->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
	if (!antialiased) {
		main->polygon.create(Vector<int>(), points, colors);
		return;
	}

	if (!closed) {
		const Color first_c0 = transparent(p_colors.is_empty() ? white : p_colors[0]);
		const Vector2 q_plus = first_plus - first_d * f;
		const Vector2 q_minus = first_minus - first_d * f;
		pw[0] = q_plus;
		pw[1] = q_minus;
		lw[0] = q_plus;
		lw[1] = q_plus + first_t * f;
		rw[0] = q_minus;
		rw[1] = q_minus - first_t * f;
		cw[0] = cw[1] = lcw[0] = lcw[1] = rcw[0] = rcw[1] = first_c0;

		const Vector2 r_plus = last_plus + previous * f;
		const Vector2 r_minus = last_minus + previous * f;
		const Color last_c0 = transparent(color);
		pw[2 * n + 2] = r_plus;
		pw[2 * n + 3] = r_minus;
		cw[2 * n + 2] = cw[2 * n + 3] = last_c0;
		lw[2 * n + 2] = last_plus;
		lw[2 * n + 3] = r_plus + last_t * f;
		lw[2 * n + 4] = r_plus;
		lcw[2 * n + 2] = color;
		lcw[2 * n + 3] = lcw[2 * n + 4] = last_c0;
		rw[2 * n + 2] = last_minus;
		rw[2 * n + 3] = r_minus - last_t * f;
		rw[2 * n + 4] = r_minus;
		rcw[2 * n + 2] = color;
		rcw[2 * n + 3] = rcw[2 * n + 4] = last_c0;
	}
	main->polygon.create(Vector<int>(), points, colors);
	RendererCanvasRender::Item::CommandPolygon *left_feather = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();
	left_feather->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
	left_feather->polygon.create(Vector<int>(), left, left_colors);
	RendererCanvasRender::Item::CommandPolygon *right_feather = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();
	right_feather->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
	right_feather->polygon.create(Vector<int>(), right, right_colors);
}

void RendererCanvasCull::canvas_item_add_line(RID p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	RendererCanvasRender::Item::CommandPrimitive *line = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPrimitive>();
	const Vector2 n = orthogonal(p_from - p_to).normalized();
	Vector2 a = p_from, b = p_from, c = p_to, d = p_to;
	if (p_width < 0) {
		line->point_count = 2;
		line->points[0] = p_from;
		line->points[1] = p_to;
	} else {
		const Vector2 o = n * p_width * 0.5f;
		a = p_from + o;
		b = p_from - o;
		c = p_to - o;
		d = p_to + o;
		line->point_count = 4;
		line->points[0] = a;
		line->points[1] = b;
		line->points[2] = c;
		line->points[3] = d;
	}
	for (uint32_t i = 0; i < line->point_count; i++) {
		line->colors[i] = p_color;
	}
	if (!p_antialiased) {
		return;
	}
	const float f = (p_width < 0 || p_width >= 1) ? FEATHER_SIZE : FEATHER_SIZE * p_width;
	const Vector2 dir = (p_from - p_to).normalized();
	const Vector2 nf = n * f;
	const Vector2 e = dir * f;
	add_quad(canvas_item, a, a + nf, d + nf, d, p_color, 2);
	add_quad(canvas_item, b, b - nf, c - nf, c, p_color, 2);
	add_quad(canvas_item, a, a + e, b + e, b, p_color, 2);
	add_quad(canvas_item, d, d - e, c - e, c, p_color, 2);
	add_quad(canvas_item, a, a + e, a + nf + e, a + nf, p_color, 1);
	add_quad(canvas_item, b, b + e, b - nf + e, b - nf, p_color, 1);
	add_quad(canvas_item, d, d - e, d + nf - e, d + nf, p_color, 1);
	add_quad(canvas_item, c, c - e, c - nf - e, c - nf, p_color, 1);
}

void RendererCanvasCull::canvas_item_add_multiline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_FAIL_COND(p_points.is_empty() || p_points.size() % 2 != 0);
	ERR_FAIL_COND(p_colors.size() != 1 && p_colors.size() * 2 != p_points.size());

	if (p_width >= 0) {
		for (int64_t i = 0; i < p_points.size() / 2; i++) {
			const Color &color = p_colors.size() == 1 ? p_colors[0] : p_colors[i];
			canvas_item_add_line(p_item, p_points[i * 2], p_points[i * 2 + 1], color, p_width, p_antialiased);
		}
		return;
	}
	if (p_antialiased) {
		WARN_PRINT("Antialiasing is not supported for thin multilines drawn using line strips (`p_width < 0`).");
	}
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	RendererCanvasRender::Item::CommandPolygon *lines = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();
	lines->primitive = RenderingServer::PRIMITIVE_LINES;
	if (p_colors.size() == 1) {
		lines->polygon.create(Vector<int>(), p_points, p_colors);
		return;
	}
	Vector<Color> colors;
	colors.resize(p_points.size());
	Color *w = colors.ptrw();
	for (int64_t i = 0; i < p_points.size(); i++) {
		w[i] = p_colors[i / 2];
	}
	lines->polygon.create(Vector<int>(), p_points, colors);
}

void RendererCanvasCull::canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	RendererCanvasRender::Item::CommandRect *rect = canvas_item->allocate_command<RendererCanvasRender::Item::CommandRect>();
	rect->rect = p_rect;
	rect->modulate = p_color;
	if (!p_antialiased) {
		return;
	}
	const float m = MIN(p_rect.size.x, p_rect.size.y);
	const float f = (m >= 0 && m < 1) ? FEATHER_SIZE * m : FEATHER_SIZE;
	const Vector2 tl = p_rect.position;
	const Vector2 tr = p_rect.position + Vector2(p_rect.size.x, 0);
	const Vector2 br = p_rect.position + p_rect.size;
	const Vector2 bl = p_rect.position + Vector2(0, p_rect.size.y);
	add_quad(canvas_item, tl, tl + Vector2(0, -f), tr + Vector2(0, -f), tr, p_color, 2);
	add_quad(canvas_item, bl, bl + Vector2(0, f), br + Vector2(0, f), br, p_color, 2);
	add_quad(canvas_item, tl, tl + Vector2(-f, 0), bl + Vector2(-f, 0), bl, p_color, 2);
	add_quad(canvas_item, tr, tr + Vector2(f, 0), br + Vector2(f, 0), br, p_color, 2);
	add_quad(canvas_item, tl, tl + Vector2(-f, 0), tl + Vector2(-f, -f), tl + Vector2(0, -f), p_color, 1);
	add_quad(canvas_item, bl, bl + Vector2(-f, 0), bl + Vector2(-f, f), bl + Vector2(0, f), p_color, 1);
	add_quad(canvas_item, tr, tr + Vector2(f, 0), tr + Vector2(f, -f), tr + Vector2(0, -f), p_color, 1);
	add_quad(canvas_item, br, br + Vector2(f, 0), br + Vector2(f, f), br + Vector2(0, f), p_color, 1);
}

void RendererCanvasCull::canvas_item_add_circle(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color, bool p_antialiased) {
	canvas_item_add_ellipse(p_item, p_pos, p_radius, p_radius, p_color, p_antialiased);
}

void RendererCanvasCull::canvas_item_add_ellipse(RID p_item, const Vector2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	constexpr int SEGMENTS = 64;
	const float step = float(Math_TAU / SEGMENTS);
	RendererCanvasRender::Item::CommandPolygon *ellipse = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();
	ellipse->primitive = RenderingServer::PRIMITIVE_TRIANGLES;

	Vector<Vector2> points;
	points.resize(SEGMENTS + 2);
	Vector2 *pw = points.ptrw();
	for (int i = 0; i <= SEGMENTS; i++) {
		const float angle = float(i) * step;
		pw[i] = Vector2(p_pos.x + p_major * std::cos(angle), p_pos.y + p_minor * std::sin(angle));
	}
	pw[SEGMENTS + 1] = p_pos;
	Vector<int> indices;
	indices.resize(SEGMENTS * 3);
	int *iw = indices.ptrw();
	for (int i = 0; i < SEGMENTS; i++) {
		iw[i * 3 + 0] = SEGMENTS + 1;
		iw[i * 3 + 1] = i;
		iw[i * 3 + 2] = i + 1;
	}
	Vector<Color> color;
	color.push_back(p_color);
	ellipse->polygon.create(indices, points, color);

	if (!p_antialiased) {
		return;
	}
	const float r = 2 * MAX(p_major, p_minor);
	const float f = (r < 0 || r >= 1) ? FEATHER_SIZE : r * 0.5f * FEATHER_SIZE;
	RendererCanvasRender::Item::CommandPolygon *feather = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();
	feather->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
	Vector<Vector2> strip;
	Vector<Color> colors;
	strip.resize((SEGMENTS + 1) * 2);
	colors.resize((SEGMENTS + 1) * 2);
	Vector2 *sw = strip.ptrw();
	Color *cw = colors.ptrw();
	const Color c0 = transparent(p_color);
	for (int i = 0; i <= SEGMENTS; i++) {
		const float angle = float(i) * step;
		const float cs = std::cos(angle), sn = std::sin(angle);
		sw[i * 2] = Vector2(p_pos.x + p_major * cs, p_pos.y + p_minor * sn);
		cw[i * 2] = p_color;
		sw[i * 2 + 1] = Vector2(p_pos.x + (p_major + f) * cs, p_pos.y + (p_minor + f) * sn);
		cw[i * 2 + 1] = c0;
	}
	feather->polygon.create(Vector<int>(), strip, colors);
}

void RendererCanvasCull::canvas_item_add_polygon(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	const int64_t pointcount = p_points.size();
	const int64_t color_size = p_colors.size();
	const int64_t uv_size = p_uvs.size();
	ERR_FAIL_COND(pointcount < 3);
	ERR_FAIL_COND(color_size != 0 && color_size != 1 && color_size != pointcount);
	ERR_FAIL_COND(uv_size != 0 && (uv_size != pointcount));

	Vector<int> indices;
	EarClipping::triangulate(p_points, indices);
	ERR_FAIL_COND_MSG(indices.is_empty(), "Invalid polygon data, triangulation failed.");

	RendererCanvasRender::Item::CommandPolygon *polygon = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();
	polygon->primitive = RenderingServer::PRIMITIVE_TRIANGLES;
	polygon->texture = p_texture;
	polygon->polygon.create(indices, p_points, p_colors, p_uvs);
}

void RendererCanvasCull::canvas_item_add_triangle_array(RID p_item, const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Vector<int> &p_bones, const Vector<float> &p_weights, RID p_texture, int p_count) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	const int64_t vertex_count = p_points.size();
	ERR_FAIL_COND(vertex_count == 0);
	ERR_FAIL_COND(!p_colors.is_empty() && p_colors.size() != vertex_count && p_colors.size() != 1);
	ERR_FAIL_COND(!p_uvs.is_empty() && p_uvs.size() != vertex_count);
	ERR_FAIL_COND(!p_bones.is_empty() && p_bones.size() != vertex_count * 4);
	ERR_FAIL_COND(!p_weights.is_empty() && p_weights.size() != vertex_count * 4);
	// The renderer reads points through the indices it is given: every index
	// used must name a point, and the index count must not overflow.
	ERR_FAIL_COND(p_count > INT32_MAX / 3);
	const int64_t used = p_count < 0 ? p_indices.size() : MIN(int64_t(p_count) * 3, p_indices.size());
	const int *indices = p_indices.ptr();
	for (int64_t i = 0; i < used; i++) {
		ERR_FAIL_COND_MSG(indices[i] < 0 || indices[i] >= vertex_count, "Triangle index out of the point range.");
	}

	RendererCanvasRender::Item::CommandPolygon *polygon = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPolygon>();
	polygon->texture = p_texture;
	polygon->polygon.create(p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, p_count < 0 ? -1 : p_count * 3);
	polygon->primitive = RenderingServer::PRIMITIVE_TRIANGLES;
}

void RendererCanvasCull::canvas_item_add_primitive(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, RID p_texture) {
	const int64_t pc = p_points.size();
	ERR_FAIL_COND(pc == 0 || pc > 4);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	RendererCanvasRender::Item::CommandPrimitive *primitive = canvas_item->allocate_command<RendererCanvasRender::Item::CommandPrimitive>();
	primitive->point_count = uint32_t(pc);
	primitive->texture = p_texture;
	for (int64_t i = 0; i < pc; i++) {
		primitive->points[i] = p_points[i];
		if (i < p_uvs.size()) {
			primitive->uvs[i] = p_uvs[i];
		}
		if (i < p_colors.size()) {
			primitive->colors[i] = p_colors[i];
		} else if (!p_colors.is_empty()) {
			primitive->colors[i] = p_colors[0];
		} else {
			primitive->colors[i] = Color(1, 1, 1, 1);
		}
	}
}
