#include "scene/resources/gradient_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

#include <cmath>

namespace {

// Channel to byte: times 255, halves away from zero, clamped to 0..255.
uint8_t channel_byte(float p_value) {
	const float v = p_value * 255.0f;
	if (!(v > 0.0f)) {
		return 0;
	}
	return v >= 255.0f ? 255 : uint8_t(std::lround(v));
}

void put_color(uint8_t *r_texel, const Color &p_color) {
	r_texel[0] = channel_byte(p_color.r);
	r_texel[1] = channel_byte(p_color.g);
	r_texel[2] = channel_byte(p_color.b);
	r_texel[3] = channel_byte(p_color.a);
}

// New pixels for a gradient texture's RID, labelled with its path.
void store_image(RID &r_texture, const Ref<Image> &p_image, const String &p_path) {
	texture_rid::take(r_texture, RenderingServer::get_singleton()->texture_2d_create(p_image));
	RenderingServer::get_singleton()->texture_set_path(r_texture, p_path);
}

// Moves the owner's rebuild request from the old gradient's changes to the
// new one's.
void rewire_gradient(Ref<Gradient> &r_gradient, const Ref<Gradient> &p_gradient, const Callable &p_queue_update) {
	if (r_gradient.is_valid()) {
		r_gradient->disconnect_changed(p_queue_update);
	}
	r_gradient = p_gradient;
	if (r_gradient.is_valid()) {
		r_gradient->connect_changed(p_queue_update);
	}
}

Ref<Image> server_image(RID p_texture) {
	if (!p_texture.is_valid()) {
		return Ref<Image>();
	}
	return RenderingServer::get_singleton()->texture_2d_get(p_texture);
}

// The first request since the last rebuild queues one deferred update_now.
template <typename T>
void request_rebuild(T *p_owner, bool &r_pending) {
	if (r_pending) {
		return;
	}
	r_pending = true;
	callable_mp(p_owner, &T::update_now).call_deferred();
}

} // namespace

GradientTexture1D::GradientTexture1D() {
	_queue_update();
}

GradientTexture1D::~GradientTexture1D() {
	texture_rid::free(texture);
}

void GradientTexture1D::set_gradient(const Ref<Gradient> &p_gradient) {
	if (p_gradient == gradient) {
		return;
	}
	rewire_gradient(gradient, p_gradient, callable_mp(this, &GradientTexture1D::_queue_update));
	_queue_update();
	emit_changed();
}

void GradientTexture1D::_queue_update() {
	request_rebuild(this, update_pending);
}

void GradientTexture1D::update_now() {
	if (update_pending) {
		_update();
	}
}

void GradientTexture1D::_update() {
	update_pending = false;
	if (gradient.is_null()) {
		return;
	}
	Ref<Image> image;
	if (use_hdr) {
		image = Image::create_empty(width, 1, false, Image::FORMAT_RGBAF);
		for (int i = 0; i < width; i++) {
			const float ofs = width > 1 ? float(i) / float(width - 1) : 0.0f;
			image->set_pixel(i, 0, gradient->get_color_at_offset(ofs));
		}
	} else {
		Vector<uint8_t> data;
		data.resize(int64_t(width) * 4);
		uint8_t *w = data.ptrw();
		for (int i = 0; i < width; i++) {
			const float ofs = width > 1 ? float(i) / float(width - 1) : 0.0f;
			put_color(&w[i * 4], gradient->get_color_at_offset(ofs));
		}
		image = Image::create_from_data(width, 1, false, Image::FORMAT_RGBA8, data);
	}
	store_image(texture, image, get_path());
}

void GradientTexture1D::set_width(int p_width) {
	ERR_FAIL_COND_MSG(p_width <= 0 || p_width > 16384, "Texture dimensions have to be within 1 to 16384 range.");
	width = p_width;
	_queue_update();
	emit_changed();
}

void GradientTexture1D::set_use_hdr(bool p_enabled) {
	if (p_enabled == use_hdr) {
		return;
	}
	use_hdr = p_enabled;
	_queue_update();
	emit_changed();
}

RID GradientTexture1D::get_rid() const {
	return texture_rid::placeholder_2d(texture);
}

Ref<Image> GradientTexture1D::get_image() const {
	if (update_pending) {
		const_cast<GradientTexture1D *>(this)->_update();
	}
	return server_image(texture);
}

void GradientTexture1D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_gradient", "gradient"), &GradientTexture1D::set_gradient);
	ClassDB::bind_method(D_METHOD("get_gradient"), &GradientTexture1D::get_gradient);
	ClassDB::bind_method(D_METHOD("set_width", "width"), &GradientTexture1D::set_width);
	ClassDB::bind_method(D_METHOD("set_use_hdr", "enabled"), &GradientTexture1D::set_use_hdr);
	ClassDB::bind_method(D_METHOD("is_using_hdr"), &GradientTexture1D::is_using_hdr);
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "gradient", PROPERTY_HINT_RESOURCE_TYPE, "Gradient", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT), "set_gradient", "get_gradient");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "width", PROPERTY_HINT_RANGE, "1,16384,suffix:px"), "set_width", "get_width");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_hdr"), "set_use_hdr", "is_using_hdr");
}

GradientTexture2D::GradientTexture2D() {
	_queue_update();
}

GradientTexture2D::~GradientTexture2D() {
	texture_rid::free(texture);
}

void GradientTexture2D::set_gradient(const Ref<Gradient> &p_gradient) {
	if (p_gradient == gradient) {
		return;
	}
	rewire_gradient(gradient, p_gradient, callable_mp(this, &GradientTexture2D::_queue_update));
	_queue_update();
	emit_changed();
}

void GradientTexture2D::_queue_update() {
	request_rebuild(this, update_pending);
}

void GradientTexture2D::update_now() {
	if (update_pending) {
		_update();
	}
}

float GradientTexture2D::_get_gradient_offset_at(int p_x, int p_y) const {
	if (fill_to == fill_from) {
		return 0.0f;
	}
	const Vector2 pos(width > 1 ? float(p_x) / float(width - 1) : 0.0f, height > 1 ? float(p_y) / float(height - 1) : 0.0f);
	const Vector2 d = fill_to - fill_from;
	float ofs = 0.0f;
	if (fill == FILL_LINEAR) {
		const float l = d.x * d.x + d.y * d.y;
		Vector2 q = fill_from;
		if (l >= 1e-20f) {
			const float t = d.dot(pos - fill_from) / l;
			q = fill_from + d * t;
		}
		ofs = (q - fill_from).length() / d.length();
		if ((q - fill_from).dot(d) < 0.0f) {
			ofs = -ofs;
		}
	} else if (fill == FILL_RADIAL) {
		ofs = (pos - fill_from).length() / d.length();
	} else if (fill == FILL_SQUARE) {
		ofs = MAX(std::fabs(pos.x - fill_from.x), std::fabs(pos.y - fill_from.y)) / MAX(std::fabs(d.x), std::fabs(d.y));
	}
	if (repeat == REPEAT_NONE) {
		ofs = CLAMP(ofs, 0.0f, 1.0f);
	} else if (repeat == REPEAT) {
		ofs = std::fmod(ofs, 1.0f);
		if (ofs < 0.0f) {
			ofs += 1.0f;
		}
	} else if (repeat == REPEAT_MIRROR) {
		ofs = std::fmod(std::fabs(ofs), 2.0f);
		if (ofs > 1.0f) {
			ofs = 2.0f - ofs;
		}
	}
	return ofs;
}

void GradientTexture2D::_update() {
	update_pending = false;
	if (gradient.is_null()) {
		return;
	}
	Ref<Image> image;
	image.instantiate();
	const int points = gradient->get_point_count();
	if (points <= 1) {
		image->initialize_data(width, height, false, use_hdr ? Image::FORMAT_RGBAF : Image::FORMAT_RGBA8);
		image->fill(points == 1 ? gradient->get_color(0) : Color(0, 0, 0, 1));
	} else if (use_hdr) {
		image->initialize_data(width, height, false, Image::FORMAT_RGBAF);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				image->set_pixel(x, y, gradient->get_color_at_offset(_get_gradient_offset_at(x, y)));
			}
		}
	} else {
		Vector<uint8_t> data;
		data.resize(int64_t(width) * height * 4);
		uint8_t *w = data.ptrw();
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				put_color(&w[(int64_t(x) + int64_t(y) * width) * 4], gradient->get_color_at_offset(_get_gradient_offset_at(x, y)));
			}
		}
		image->initialize_data(width, height, false, Image::FORMAT_RGBA8, data);
	}
	store_image(texture, image, get_path());
}

void GradientTexture2D::set_width(int p_width) {
	ERR_FAIL_COND_MSG(p_width <= 0 || p_width > 16384, "Texture dimensions have to be within 1 to 16384 range.");
	width = p_width;
	_queue_update();
	emit_changed();
}

void GradientTexture2D::set_height(int p_height) {
	ERR_FAIL_COND_MSG(p_height <= 0 || p_height > 16384, "Texture dimensions have to be within 1 to 16384 range.");
	height = p_height;
	_queue_update();
	emit_changed();
}

void GradientTexture2D::set_use_hdr(bool p_enabled) {
	if (p_enabled == use_hdr) {
		return;
	}
	use_hdr = p_enabled;
	_queue_update();
	emit_changed();
}

void GradientTexture2D::set_fill(Fill p_fill) {
	fill = p_fill;
	_queue_update();
	emit_changed();
}

void GradientTexture2D::set_fill_from(const Vector2 &p_point) {
	fill_from = p_point;
	_queue_update();
	emit_changed();
}

void GradientTexture2D::set_fill_to(const Vector2 &p_point) {
	fill_to = p_point;
	_queue_update();
	emit_changed();
}

void GradientTexture2D::set_repeat(Repeat p_repeat) {
	repeat = p_repeat;
	_queue_update();
	emit_changed();
}

RID GradientTexture2D::get_rid() const {
	return texture_rid::placeholder_2d(texture);
}

Ref<Image> GradientTexture2D::get_image() const {
	if (update_pending) {
		const_cast<GradientTexture2D *>(this)->_update();
	}
	return server_image(texture);
}

void GradientTexture2D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_gradient", "gradient"), &GradientTexture2D::set_gradient);
	ClassDB::bind_method(D_METHOD("get_gradient"), &GradientTexture2D::get_gradient);
	ClassDB::bind_method(D_METHOD("set_width", "width"), &GradientTexture2D::set_width);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &GradientTexture2D::set_height);
	ClassDB::bind_method(D_METHOD("set_use_hdr", "enabled"), &GradientTexture2D::set_use_hdr);
	ClassDB::bind_method(D_METHOD("is_using_hdr"), &GradientTexture2D::is_using_hdr);
	ClassDB::bind_method(D_METHOD("set_fill", "fill"), &GradientTexture2D::set_fill);
	ClassDB::bind_method(D_METHOD("get_fill"), &GradientTexture2D::get_fill);
	ClassDB::bind_method(D_METHOD("set_fill_from", "fill_from"), &GradientTexture2D::set_fill_from);
	ClassDB::bind_method(D_METHOD("get_fill_from"), &GradientTexture2D::get_fill_from);
	ClassDB::bind_method(D_METHOD("set_fill_to", "fill_to"), &GradientTexture2D::set_fill_to);
	ClassDB::bind_method(D_METHOD("get_fill_to"), &GradientTexture2D::get_fill_to);
	ClassDB::bind_method(D_METHOD("set_repeat", "repeat"), &GradientTexture2D::set_repeat);
	ClassDB::bind_method(D_METHOD("get_repeat"), &GradientTexture2D::get_repeat);

	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "gradient", PROPERTY_HINT_RESOURCE_TYPE, "Gradient", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT), "set_gradient", "get_gradient");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "width", PROPERTY_HINT_RANGE, "1,2048,or_greater,suffix:px"), "set_width", "get_width");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "height", PROPERTY_HINT_RANGE, "1,2048,or_greater,suffix:px"), "set_height", "get_height");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_hdr"), "set_use_hdr", "is_using_hdr");
	ClassDB::add_property_group(cls, "Fill", "fill_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "fill", PROPERTY_HINT_ENUM, "Linear,Radial,Square"), "set_fill", "get_fill");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "fill_from"), "set_fill_from", "get_fill_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "fill_to"), "set_fill_to", "get_fill_to");
	ClassDB::add_property_group(cls, "Repeat", "repeat_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "repeat", PROPERTY_HINT_ENUM, "No Repeat,Repeat,Mirror Repeat"), "set_repeat", "get_repeat");

	ClassDB::bind_integer_constant(cls, "Fill", "FILL_LINEAR", FILL_LINEAR);
	ClassDB::bind_integer_constant(cls, "Fill", "FILL_RADIAL", FILL_RADIAL);
	ClassDB::bind_integer_constant(cls, "Fill", "FILL_SQUARE", FILL_SQUARE);
	ClassDB::bind_integer_constant(cls, "Repeat", "REPEAT_NONE", REPEAT_NONE);
	ClassDB::bind_integer_constant(cls, "Repeat", "REPEAT", REPEAT);
	ClassDB::bind_integer_constant(cls, "Repeat", "REPEAT_MIRROR", REPEAT_MIRROR);
}
