// Gradient: a colour ramp of points (offset, colour) with an interpolation
// mode and the colour space colours are blended in. Sampling
// (get_color_at_offset, "sample" for scripts) maps any offset to a colour;
// offsets outside the points take the end colours. Points are kept sorted
// lazily: operations that may break the order clear a flag and the next
// operation that needs the order sorts. Not thread-safe: sampling may sort.
#pragma once

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/templates/local_vector.h"
#include "core/variant/type_info.h"

class Gradient : public Resource {
	VXCLASS(Gradient, Resource);

public:
	enum InterpolationMode {
		GRADIENT_INTERPOLATE_LINEAR,
		GRADIENT_INTERPOLATE_CONSTANT,
		GRADIENT_INTERPOLATE_CUBIC,
	};
	enum ColorSpace {
		GRADIENT_COLOR_SPACE_SRGB,
		GRADIENT_COLOR_SPACE_LINEAR_SRGB,
		GRADIENT_COLOR_SPACE_OKLAB,
	};

	struct Point {
		float offset = 0.0f;
		Color color = Color(0, 0, 0, 1);
		bool operator<(const Point &p_other) const { return offset < p_other.offset; }
	};

private:
	LocalVector<Point> points;
	bool is_sorted = true;
	InterpolationMode interpolation_mode = GRADIENT_INTERPOLATE_LINEAR;
	ColorSpace interpolation_color_space = GRADIENT_COLOR_SPACE_SRGB;

	void _update_sorting();
	Color _to_working_space(const Color &p_color) const;
	Color _from_working_space(const Color &p_color) const;

protected:
	static void _bind_methods();

public:
	void add_point(float p_offset, const Color &p_color);
	void remove_point(int p_index);
	void set_offset(int p_pos, float p_offset);
	float get_offset(int p_pos);
	void set_color(int p_pos, const Color &p_color);
	Color get_color(int p_pos);
	int get_point_count() const { return int(points.size()); }
	void reverse();

	void set_offsets(const Vector<float> &p_offsets);
	Vector<float> get_offsets() const;
	void set_colors(const Vector<Color> &p_colors);
	Vector<Color> get_colors() const;

	void set_interpolation_mode(InterpolationMode p_mode);
	InterpolationMode get_interpolation_mode() const { return interpolation_mode; }
	void set_interpolation_color_space(ColorSpace p_space);
	ColorSpace get_interpolation_color_space() const { return interpolation_color_space; }

	Color get_color_at_offset(float p_offset);

	Gradient();
};

VARIANT_ENUM_CAST(Gradient::InterpolationMode);
VARIANT_ENUM_CAST(Gradient::ColorSpace);
