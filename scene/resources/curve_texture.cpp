#include "scene/resources/curve_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

namespace {

// The baked row into r_texture: in place when the shape is unchanged.
void store_row(RID &r_texture, const Ref<Image> &p_image, bool p_same_shape) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (r_texture.is_valid() && p_same_shape) {
		rs->texture_2d_update(r_texture, p_image, 0);
	} else {
		texture_rid::take(r_texture, rs->texture_2d_create(p_image));
	}
}

Ref<Curve> default_curve(real_t p_min, real_t p_max) {
	Ref<Curve> curve;
	curve.instantiate();
	curve->add_point(Vector2(0, 1), 0, 0, Curve::TANGENT_FREE, Curve::TANGENT_FREE);
	curve->add_point(Vector2(1, 1), 0, 0, Curve::TANGENT_FREE, Curve::TANGENT_FREE);
	curve->set_min_value(p_min);
	curve->set_max_value(p_max);
	return curve;
}

} // namespace

void CurveTexture::set_width(int p_width) {
	ERR_FAIL_COND(p_width < 32 || p_width > 4096);
	if (width == p_width) {
		return;
	}
	width = p_width;
	_update();
}

void CurveTexture::set_curve(const Ref<Curve> &p_curve) {
	if (curve == p_curve) {
		return;
	}
	const Callable update = callable_mp(this, &CurveTexture::_update);
	if (curve.is_valid()) {
		curve->disconnect_changed(update);
	}
	curve = p_curve;
	if (curve.is_valid()) {
		curve->connect_changed(update);
	}
	_update();
}

void CurveTexture::set_texture_mode(TextureMode p_mode) {
	ERR_FAIL_COND(p_mode < TEXTURE_MODE_RGB || p_mode > TEXTURE_MODE_RED);
	if (texture_mode == p_mode) {
		return;
	}
	texture_mode = p_mode;
	_update();
}

void CurveTexture::_update() {
	const int channels = texture_mode == TEXTURE_MODE_RGB ? 3 : 1;
	Vector<uint8_t> data;
	data.resize(int64_t(width) * channels * sizeof(float));
	float *w = reinterpret_cast<float *>(data.ptrw());
	for (int i = 0; i < width; i++) {
		const float v = curve.is_valid() ? curve->sample_baked(float(i) / float(width)) : 0.0f;
		for (int c = 0; c < channels; c++) {
			w[i * channels + c] = v;
		}
	}
	const Ref<Image> image = Image::create_from_data(width, 1, false, texture_mode == TEXTURE_MODE_RGB ? Image::FORMAT_RGBF : Image::FORMAT_RF, data);
	store_row(texture, image, texture_mode == current_texture_mode && width == current_width);
	current_texture_mode = texture_mode;
	current_width = width;
	emit_changed();
}

RID CurveTexture::get_rid() const {
	return texture_rid::placeholder_2d(texture);
}

void CurveTexture::prepare_default_curve(real_t p_min, real_t p_max) {
	if (curve.is_null()) {
		set_curve(default_curve(p_min, p_max));
	}
}

CurveTexture::~CurveTexture() {
	texture_rid::free(texture);
}

void CurveTexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_width", "width"), &CurveTexture::set_width);
	ClassDB::bind_method(D_METHOD("set_curve", "curve"), &CurveTexture::set_curve);
	ClassDB::bind_method(D_METHOD("get_curve"), &CurveTexture::get_curve);
	ClassDB::bind_method(D_METHOD("set_texture_mode", "texture_mode"), &CurveTexture::set_texture_mode);
	ClassDB::bind_method(D_METHOD("get_texture_mode"), &CurveTexture::get_texture_mode);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "width", PROPERTY_HINT_RANGE, "1,4096,suffix:px"), "set_width", "get_width");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "texture_mode", PROPERTY_HINT_ENUM, "RGB,Red"), "set_texture_mode", "get_texture_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "curve", PROPERTY_HINT_RESOURCE_TYPE, "Curve"), "set_curve", "get_curve");
	ClassDB::bind_integer_constant(cls, "TextureMode", "TEXTURE_MODE_RGB", TEXTURE_MODE_RGB);
	ClassDB::bind_integer_constant(cls, "TextureMode", "TEXTURE_MODE_RED", TEXTURE_MODE_RED);
}

void CurveXYZTexture::set_width(int p_width) {
	ERR_FAIL_COND(p_width < 32 || p_width > 4096);
	if (width == p_width) {
		return;
	}
	width = p_width;
	_update();
}

void CurveXYZTexture::_set_channel(Ref<Curve> &r_curve, const Ref<Curve> &p_curve) {
	if (r_curve == p_curve) {
		return;
	}
	const Callable update = callable_mp(this, &CurveXYZTexture::_update);
	if (r_curve.is_valid()) {
		r_curve->disconnect_changed(update);
	}
	r_curve = p_curve;
	if (r_curve.is_valid()) {
		r_curve->connect_changed(update, CONNECT_REFERENCE_COUNTED);
	}
	_update();
}

void CurveXYZTexture::_update() {
	Vector<uint8_t> data;
	data.resize(int64_t(width) * 3 * sizeof(float));
	float *w = reinterpret_cast<float *>(data.ptrw());
	const Ref<Curve> *channels[3] = { &curve_x, &curve_y, &curve_z };
	for (int i = 0; i < width; i++) {
		for (int c = 0; c < 3; c++) {
			const Ref<Curve> &channel = *channels[c];
			w[i * 3 + c] = channel.is_valid() ? channel->sample_baked(float(i) / float(width)) : 0.0f;
		}
	}
	const Ref<Image> image = Image::create_from_data(width, 1, false, Image::FORMAT_RGBF, data);
	store_row(texture, image, width == current_width);
	current_width = width;
	emit_changed();
}

RID CurveXYZTexture::get_rid() const {
	return texture_rid::placeholder_2d(texture);
}

void CurveXYZTexture::prepare_default_curves(real_t p_min, real_t p_max) {
	if (curve_x.is_null()) {
		set_curve_x(default_curve(p_min, p_max));
	}
	if (curve_y.is_null()) {
		set_curve_y(default_curve(p_min, p_max));
	}
	if (curve_z.is_null()) {
		set_curve_z(default_curve(p_min, p_max));
	}
}

CurveXYZTexture::~CurveXYZTexture() {
	texture_rid::free(texture);
}

void CurveXYZTexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_width", "width"), &CurveXYZTexture::set_width);
	ClassDB::bind_method(D_METHOD("set_curve_x", "curve"), &CurveXYZTexture::set_curve_x);
	ClassDB::bind_method(D_METHOD("get_curve_x"), &CurveXYZTexture::get_curve_x);
	ClassDB::bind_method(D_METHOD("set_curve_y", "curve"), &CurveXYZTexture::set_curve_y);
	ClassDB::bind_method(D_METHOD("get_curve_y"), &CurveXYZTexture::get_curve_y);
	ClassDB::bind_method(D_METHOD("set_curve_z", "curve"), &CurveXYZTexture::set_curve_z);
	ClassDB::bind_method(D_METHOD("get_curve_z"), &CurveXYZTexture::get_curve_z);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "width", PROPERTY_HINT_RANGE, "1,4096,suffix:px"), "set_width", "get_width");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "curve_x", PROPERTY_HINT_RESOURCE_TYPE, "Curve"), "set_curve_x", "get_curve_x");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "curve_y", PROPERTY_HINT_RESOURCE_TYPE, "Curve"), "set_curve_y", "get_curve_y");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "curve_z", PROPERTY_HINT_RESOURCE_TYPE, "Curve"), "set_curve_z", "get_curve_z");
}
