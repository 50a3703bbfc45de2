#include "servers/xr/xr_vrs.h"

#include "servers/rendering/rendering_server.h"

#include <atomic>
#include <cmath>

namespace {

void warn_once(std::atomic<bool> &r_warned, const char *p_message) {
	if (!r_warned.exchange(true)) {
		WARN_PRINT(p_message);
	}
}

std::atomic<bool> radius_low_warned{ false };
std::atomic<bool> radius_high_warned{ false };
std::atomic<bool> strength_low_warned{ false };
std::atomic<bool> strength_high_warned{ false };

} // namespace

void XRVRS::set_vrs_min_radius(float p_vrs_min_radius) {
	if (p_vrs_min_radius < 1.0f) {
		warn_once(radius_low_warned, "VRS minimum radius can not be set below 1.0");
		vrs_min_radius = 1.0f;
	} else if (p_vrs_min_radius > 100.0f) {
		warn_once(radius_high_warned, "VRS minimum radius can not be set above 100.0");
		vrs_min_radius = 100.0f;
	} else {
		vrs_min_radius = p_vrs_min_radius;
		vrs_dirty = true;
	}
}

void XRVRS::set_vrs_strength(float p_vrs_strength) {
	if (double(p_vrs_strength) < 0.1) {
		warn_once(strength_low_warned, "VRS strength can not be set below 0.1");
		vrs_strength = 0.1f;
	} else if (p_vrs_strength > 10.0f) {
		warn_once(strength_high_warned, "VRS strength can not be set above 10.0");
		vrs_strength = 10.0f;
	} else {
		vrs_strength = p_vrs_strength;
		vrs_dirty = true;
	}
}

void XRVRS::set_vrs_render_region(const Rect2i &p_vrs_render_region) {
	vrs_render_region = p_vrs_render_region;
	vrs_dirty = true;
}

Vector<Ref<Image>> XRVRS::make_density_images(const Vector2 &p_target_size, const PackedVector2Array &p_eye_foci, const Vector2i &p_texel_size) const {
	Vector<Ref<Image>> images;
	ERR_FAIL_COND_V(p_texel_size.x < 1 || p_texel_size.y < 1, images);
	const float w = MAX(std::floor(p_target_size.x / float(p_texel_size.x) + 0.5f), 1.0f);
	const float h = MAX(std::floor(p_target_size.y / float(p_texel_size.y) + 0.5f), 1.0f);
	// Script-given sizes are unbounded: keep the byte count within an image.
	ERR_FAIL_COND_V_MSG(!(w <= float(Image::MAX_WIDTH) && h <= float(Image::MAX_HEIGHT) && double(w) * double(h) <= double(Image::MAX_PIXELS)), images,
			"The VRS texture for this target size would be larger than an image may be.");
	const int width = int(w);
	const int height = int(h);

	Vector2 scale(1.0f, 1.0f);
	Vector2i offset;
	const Rect2i &region = vrs_render_region;
	if (region.position.x != 0 || region.position.y != 0 || region.size.x != 0 || region.size.y != 0) {
		// A region without area would divide every distance by zero.
		ERR_FAIL_COND_V_MSG(region.size.x <= 0 || region.size.y <= 0 || !(p_target_size.x > 0.0f) || !(p_target_size.y > 0.0f), images,
				"The VRS render region must have a width and a height.");
		scale = Vector2(float(region.size.x) / p_target_size.x, float(region.size.y) / p_target_size.y);
		offset = Vector2i(int(float(region.position.x) / p_target_size.x * w), int(float(region.position.y) / p_target_size.y * h));
	}

	const float half = MIN(w, h) * 0.5f;
	const float inner = vrs_min_radius * half / 100.0f;
	const float falloff = MAX((half - inner) / vrs_strength, 1.0f);

	for (int view = 0; view < p_eye_foci.size() && view < 2; view++) {
		Vector<uint8_t> data;
		data.resize(int64_t(width) * height * 2);
		uint8_t *bytes = data.ptrw();
		const Vector2 focus = p_eye_foci[view];
		const int cx = int((double(focus.x) + 1.0) * w * scale.x * 0.5) + offset.x;
		const int cy = int((1.0 - double(focus.y)) * h * scale.y * 0.5) + offset.y;
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				const float dx = float(x - cx) / scale.x;
				const float dy = float(y - cy) / scale.y;
				const float d = std::sqrt(dx * dx + dy * dy);
				const float t = float(double(MAX(d - inner, 0.0f)) / double(falloff));
				const double value = double(t) * 255.0;
				const uint8_t density = value < 0.0 ? 0 : uint8_t(MIN(value, 255.0));
				const int64_t at = 2 * (int64_t(y) * width + x);
				bytes[at] = density;
				bytes[at + 1] = density;
			}
		}
		images.push_back(Image::create_from_data(width, height, false, Image::FORMAT_RG8, data));
	}
	return images;
}

RID XRVRS::make_vrs_texture(const Vector2 &p_target_size, const PackedVector2Array &p_eye_foci) {
	ERR_FAIL_COND_V(p_eye_foci.is_empty(), RID());
	(void)p_target_size;
	// The VRS tile size comes from the rendering device, and the texture is
	// made by the rendering server's texture operations; neither exists in
	// this build, so no texture can be made yet.
	ERR_FAIL_V_MSG(RID(), "No rendering device: the VRS tile size is unknown.");
}

void XRVRS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_vrs_min_radius"), &XRVRS::get_vrs_min_radius);
	ClassDB::bind_method(D_METHOD("set_vrs_min_radius", "radius"), &XRVRS::set_vrs_min_radius);
	ClassDB::bind_method(D_METHOD("get_vrs_strength"), &XRVRS::get_vrs_strength);
	ClassDB::bind_method(D_METHOD("set_vrs_strength", "strength"), &XRVRS::set_vrs_strength);
	ClassDB::bind_method(D_METHOD("get_vrs_render_region"), &XRVRS::get_vrs_render_region);
	ClassDB::bind_method(D_METHOD("set_vrs_render_region", "render_region"), &XRVRS::set_vrs_render_region);
	ClassDB::bind_method(D_METHOD("make_vrs_texture", "target_size", "eye_foci"), &XRVRS::make_vrs_texture);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "vrs_min_radius", PROPERTY_HINT_RANGE, "1.0,100.0,1.0"), "set_vrs_min_radius", "get_vrs_min_radius");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "vrs_strength", PROPERTY_HINT_RANGE, "0.1,10.0,0.1"), "set_vrs_strength", "get_vrs_strength");
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2I, "vrs_render_region"), "set_vrs_render_region", "get_vrs_render_region");
}

XRVRS::~XRVRS() {
	if (vrs_texture == RID()) {
		return;
	}
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL_MSG(rendering_server, "Parameter \"RenderingServer::get_singleton()\" is null.");
	rendering_server->free(vrs_texture);
	vrs_texture = RID();
}
