#include "scene/resources/gradient.h"

#include "core/object/class_db.h"

#include <cmath>

namespace {

Color linear_to_oklab(const Color &p_c) {
	const float l = 0.41222146f * p_c.r + 0.53633255f * p_c.g + 0.051445995f * p_c.b;
	const float m = 0.2119035f * p_c.r + 0.6806995f * p_c.g + 0.10739696f * p_c.b;
	const float s = 0.08830246f * p_c.r + 0.28171884f * p_c.g + 0.6299787f * p_c.b;
	const float l_ = std::cbrt(l);
	const float m_ = std::cbrt(m);
	const float s_ = std::cbrt(s);
	return Color(0.21045426f * l_ + 0.7936178f * m_ - 0.004072047f * s_,
			1.9779985f * l_ - 2.4285922f * m_ + 0.4505937f * s_,
			0.025904037f * l_ + 0.78277177f * m_ - 0.80867577f * s_, p_c.a);
}

Color oklab_to_linear(const Color &p_c) {
	const float l_ = p_c.r + 0.39633778f * p_c.g + 0.21580376f * p_c.b;
	const float m_ = p_c.r - 0.105561346f * p_c.g - 0.06385417f * p_c.b;
	const float s_ = p_c.r - 0.08948418f * p_c.g - 1.2914855f * p_c.b;
	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;
	return Color(4.0767417f * l - 3.3077116f * m + 0.23096994f * s,
			-1.268438f * l + 2.6097574f * m - 0.34131938f * s,
			-0.0041960863f * l - 0.7034186f * m + 1.7076147f * s, p_c.a);
}

} // namespace

Gradient::Gradient() {
	points.resize(2);
	points[0].color = Color(0, 0, 0, 1);
	points[0].offset = 0.0f;
	points[1].color = Color(1, 1, 1, 1);
	points[1].offset = 1.0f;
}

void Gradient::_update_sorting() {
	if (!is_sorted) {
		points.sort();
		is_sorted = true;
	}
}

Color Gradient::_to_working_space(const Color &p_color) const {
	switch (interpolation_color_space) {
		case GRADIENT_COLOR_SPACE_LINEAR_SRGB:
			return p_color.srgb_to_linear();
		case GRADIENT_COLOR_SPACE_OKLAB:
			return linear_to_oklab(p_color.srgb_to_linear());
		default:
			return p_color;
	}
}

Color Gradient::_from_working_space(const Color &p_color) const {
	switch (interpolation_color_space) {
		case GRADIENT_COLOR_SPACE_LINEAR_SRGB:
			return p_color.linear_to_srgb();
		case GRADIENT_COLOR_SPACE_OKLAB:
			return oklab_to_linear(p_color).linear_to_srgb();
		default:
			return p_color;
	}
}

void Gradient::add_point(float p_offset, const Color &p_color) {
	Point p;
	p.offset = p_offset;
	p.color = p_color;
	is_sorted = false;
	points.push_back(p);
	emit_changed();
}

void Gradient::remove_point(int p_index) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)p_index, points.size());
	ERR_FAIL_COND(points.size() <= 1);
	points.remove_at(p_index);
	emit_changed();
}

void Gradient::set_offset(int pos, float p_offset) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)pos, points.size());
	_update_sorting();
	points[pos].offset = p_offset;
	is_sorted = false;
	emit_changed();
}

float Gradient::get_offset(int pos) {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)pos, points.size(), 0.0f);
	_update_sorting();
	return points[pos].offset;
}

void Gradient::set_color(int pos, const Color &p_color) {
	ERR_FAIL_UNSIGNED_INDEX((uint32_t)pos, points.size());
	_update_sorting();
	points[pos].color = p_color;
	emit_changed();
}

Color Gradient::get_color(int pos) {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)pos, points.size(), Color(0, 0, 0, 1));
	_update_sorting();
	return points[pos].color;
}

void Gradient::reverse() {
	for (uint32_t i = 0; i < points.size(); i++) {
		points[i].offset = 1.0f - points[i].offset;
	}
	is_sorted = false;
	_update_sorting();
	emit_changed();
}

void Gradient::set_offsets(const Vector<float> &p_offsets) {
	points.resize(p_offsets.size());
	for (uint32_t i = 0; i < points.size(); i++) {
		points[i].offset = p_offsets[i];
	}
	is_sorted = false;
	emit_changed();
}

Vector<float> Gradient::get_offsets() const {
	Vector<float> offsets;
	for (uint32_t i = 0; i < points.size(); i++) {
		offsets.push_back(points[i].offset);
	}
	return offsets;
}

void Gradient::set_colors(const Vector<Color> &p_colors) {
	if (uint32_t(p_colors.size()) > points.size()) {
		is_sorted = false;
	}
	points.resize(p_colors.size());
	for (uint32_t i = 0; i < points.size(); i++) {
		points[i].color = p_colors[i];
	}
	emit_changed();
}

Vector<Color> Gradient::get_colors() const {
	Vector<Color> colors;
	for (uint32_t i = 0; i < points.size(); i++) {
		colors.push_back(points[i].color);
	}
	return colors;
}

void Gradient::set_interpolation_mode(InterpolationMode p_mode) {
	if (p_mode == interpolation_mode) {
		return;
	}
	interpolation_mode = p_mode;
	emit_changed();
	notify_property_list_changed();
}

void Gradient::set_interpolation_color_space(ColorSpace p_space) {
	if (p_space == interpolation_color_space) {
		return;
	}
	interpolation_color_space = p_space;
	emit_changed();
}

Color Gradient::get_color_at_offset(float p_offset) {
	if (points.is_empty()) {
		return Color(0, 0, 0, 1);
	}
	_update_sorting();

	int low = 0;
	int high = int(points.size()) - 1;
	int middle = 0;
	if (low > high) {
		ERR_PRINT("low > high, this may be a bug");
	}
	while (low <= high) {
		middle = (low + high) / 2;
		const Point &point = points[middle];
		if (point.offset > p_offset) {
			high = middle - 1;
		} else if (point.offset < p_offset) {
			low = middle + 1;
		} else {
			return point.color;
		}
	}
	if (points[middle].offset > p_offset) {
		middle--;
	}
	const int first = middle;
	const int second = middle + 1;
	if (second >= int(points.size())) {
		return points[points.size() - 1].color;
	}
	if (first < 0) {
		return points[0].color;
	}
	const Point &point_first = points[first];
	const Point &point_second = points[second];
	if (interpolation_mode == GRADIENT_INTERPOLATE_CONSTANT) {
		return point_first.color;
	}
	const float t = (p_offset - point_first.offset) / (point_second.offset - point_first.offset);
	if (interpolation_mode == GRADIENT_INTERPOLATE_CUBIC) {
		const Point &point_before = first > 0 ? points[first - 1] : point_first;
		const Point &point_after = second < int(points.size()) - 1 ? points[second + 1] : point_second;
		const Color c0 = _to_working_space(point_before.color);
		const Color c1 = _to_working_space(point_first.color);
		const Color c2 = _to_working_space(point_second.color);
		const Color c3 = _to_working_space(point_after.color);
		Color out;
		float *o = &out.r;
		const float *p0 = &c0.r;
		const float *p1 = &c1.r;
		const float *p2 = &c2.r;
		const float *p3 = &c3.r;
		const float t2 = t * t;
		const float t3 = t2 * t;
		for (int i = 0; i < 4; i++) {
			o[i] = 0.5f * ((2.0f * p1[i]) + (-p0[i] + p2[i]) * t + (2.0f * p0[i] - 5.0f * p1[i] + 4.0f * p2[i] - p3[i]) * t2 + (-p0[i] + 3.0f * p1[i] - 3.0f * p2[i] + p3[i]) * t3);
		}
		return _from_working_space(out);
	}
	const Color c1 = _to_working_space(point_first.color);
	const Color c2 = _to_working_space(point_second.color);
	return _from_working_space(c1.lerp(c2, t));
}

void Gradient::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("add_point", "offset", "color"), &Gradient::add_point);
	ClassDB::bind_method(D_METHOD("remove_point", "point"), &Gradient::remove_point);
	ClassDB::bind_method(D_METHOD("set_offset", "point", "offset"), &Gradient::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset", "point"), &Gradient::get_offset);
	ClassDB::bind_method(D_METHOD("reverse"), &Gradient::reverse);
	ClassDB::bind_method(D_METHOD("set_color", "point", "color"), &Gradient::set_color);
	ClassDB::bind_method(D_METHOD("get_color", "point"), &Gradient::get_color);
	ClassDB::bind_method(D_METHOD("sample", "offset"), &Gradient::get_color_at_offset);
	ClassDB::bind_method(D_METHOD("get_point_count"), &Gradient::get_point_count);
	ClassDB::bind_method(D_METHOD("set_offsets", "offsets"), &Gradient::set_offsets);
	ClassDB::bind_method(D_METHOD("get_offsets"), &Gradient::get_offsets);
	ClassDB::bind_method(D_METHOD("set_colors", "colors"), &Gradient::set_colors);
	ClassDB::bind_method(D_METHOD("get_colors"), &Gradient::get_colors);
	ClassDB::bind_method(D_METHOD("set_interpolation_mode", "interpolation_mode"), &Gradient::set_interpolation_mode);
	ClassDB::bind_method(D_METHOD("get_interpolation_mode"), &Gradient::get_interpolation_mode);
	ClassDB::bind_method(D_METHOD("set_interpolation_color_space", "interpolation_color_space"), &Gradient::set_interpolation_color_space);
	ClassDB::bind_method(D_METHOD("get_interpolation_color_space"), &Gradient::get_interpolation_color_space);

	ClassDB::add_property_group(cls, "Interpolation", "interpolation_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "interpolation_mode", PROPERTY_HINT_ENUM, "Linear,Constant,Cubic"), "set_interpolation_mode", "get_interpolation_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "interpolation_color_space", PROPERTY_HINT_ENUM, "sRGB,Linear sRGB,Oklab"), "set_interpolation_color_space", "get_interpolation_color_space");
	ClassDB::add_property_group(cls, "Raw Data", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_FLOAT32_ARRAY, "offsets"), "set_offsets", "get_offsets");
	ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_COLOR_ARRAY, "colors"), "set_colors", "get_colors");

	ClassDB::bind_integer_constant(cls, "InterpolationMode", "GRADIENT_INTERPOLATE_LINEAR", GRADIENT_INTERPOLATE_LINEAR);
	ClassDB::bind_integer_constant(cls, "InterpolationMode", "GRADIENT_INTERPOLATE_CONSTANT", GRADIENT_INTERPOLATE_CONSTANT);
	ClassDB::bind_integer_constant(cls, "InterpolationMode", "GRADIENT_INTERPOLATE_CUBIC", GRADIENT_INTERPOLATE_CUBIC);
	ClassDB::bind_integer_constant(cls, "ColorSpace", "GRADIENT_COLOR_SPACE_SRGB", GRADIENT_COLOR_SPACE_SRGB);
	ClassDB::bind_integer_constant(cls, "ColorSpace", "GRADIENT_COLOR_SPACE_LINEAR_SRGB", GRADIENT_COLOR_SPACE_LINEAR_SRGB);
	ClassDB::bind_integer_constant(cls, "ColorSpace", "GRADIENT_COLOR_SPACE_OKLAB", GRADIENT_COLOR_SPACE_OKLAB);
}
