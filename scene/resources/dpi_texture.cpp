#include "scene/resources/dpi_texture.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/templates/hash_set.h"
#include "scene/resources/image_texture.h"
#include "servers/rendering/rendering_server.h"

#include <cmath>

namespace {

struct ScaleLevel {
	HashSet<DPITexture *> textures;
	int32_t refcount = 1;
};

Mutex &registry_mutex() {
	static Mutex mutex;
	return mutex;
}

HashMap<double, ScaleLevel> &registry() {
	static HashMap<double, ScaleLevel> levels;
	return levels;
}

bool is_base_level(double p_level) {
	return p_level == 1.0;
}

} // namespace

double DPITexture::quantize_scale(double p_scale) {
	if (p_scale < 0.1) {
		return 0.09375;
	}
	const uint32_t n = uint32_t(MIN(p_scale, 100.0) * 64.0);
	return double(n) / 64.0;
}

void DPITexture::acquire_scale_level(double p_scale) {
	const double level = quantize_scale(p_scale);
	if (is_base_level(level)) {
		return;
	}
	MutexLock lock(registry_mutex());
	ScaleLevel *sl = registry().getptr(level);
	if (sl) {
		sl->refcount++;
	} else {
		registry().insert(level, ScaleLevel());
	}
}

void DPITexture::release_scale_level(double p_scale) {
	const double level = quantize_scale(p_scale);
	if (is_base_level(level)) {
		return;
	}
	MutexLock lock(registry_mutex());
	ScaleLevel *sl = registry().getptr(level);
	if (!sl) {
		return;
	}
	sl->refcount--;
	if (sl->refcount == 0) {
		for (DPITexture *tex : sl->textures) {
			tex->_drop_scale(level);
		}
		registry().erase(level);
	}
}

RID DPITexture::_rasterize(double p_scale, bool p_set_size) const {
	if (!Image::_svg_scalable_mem_loader_func) {
		return RID(); // No SVG rasteriser in the build.
	}
	const double scale = double(base_scale) * p_scale;
	const CharString utf8 = source.utf8();
	Ref<Image> image = Image::_svg_scalable_mem_loader_func(reinterpret_cast<const uint8_t *>(utf8.get_data()), int(utf8.length()), float(scale));
	if (image.is_null() || image->is_empty()) {
		return RID();
	}
	if (saturation != 1.0f) {
		image->adjust_bcs(1.0f, 1.0f, saturation);
	}
	if (p_set_size || (std::fabs(size.x) < 1e-5f && std::fabs(size.y) < 1e-5f)) {
		base_size = Vector2(real_t(double(image->get_width()) / p_scale), real_t(double(image->get_height()) / p_scale));
		size.x = size_override.x != 0 ? size_override.x : base_size.x;
		size.y = size_override.y != 0 ? size_override.y : base_size.y;
	}
	Vector2 d = size;
	if (std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f) {
		d = Vector2(real_t(image->get_width()), real_t(image->get_height()));
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	const RID rid = rs->texture_2d_create(image);
	rs->texture_set_size_override(rid, int(d.x), int(d.y));
	return rid;
}

RID DPITexture::_ensure_scale(double p_scale) const {
	const double level = quantize_scale(p_scale);
	if (is_base_level(level)) {
		if (!texture.is_valid()) {
			texture = _rasterize(p_scale, true);
		}
		return texture;
	}
	// The level table is read under the registry mutex, which guards the
	// releases that drop its entries.
	MutexLock lock(registry_mutex());
	if (const RID *rid = scaled_textures.getptr(level)) {
		return *rid;
	}
	ScaleLevel *sl = registry().getptr(level);
	ERR_FAIL_NULL_V_MSG(sl, RID(), "Invalid scaling level");
	sl->textures.insert(const_cast<DPITexture *>(this));
	const RID rid = _rasterize(level, false);
	scaled_textures.insert(level, rid);
	return rid;
}

// Called with the registry mutex held.
void DPITexture::_drop_scale(double p_level) {
	if (const RID *rid = scaled_textures.getptr(p_level)) {
		if (rid->is_valid()) {
			RenderingServer::get_singleton()->free(*rid);
		}
		scaled_textures.erase(p_level);
	}
}

void DPITexture::_free_textures() {
	RenderingServer *rs = RenderingServer::get_singleton();
	{
		MutexLock lock(registry_mutex());
		for (const KeyValuePair<double, RID> &E : scaled_textures) {
			if (E.value.is_valid() && rs) {
				rs->free(E.value);
			}
		}
		scaled_textures.clear();
	}
	texture_rid::free(texture);
	texture = RID();
	alpha_cache.unref();
}

Ref<DPITexture> DPITexture::create_from_string(const String &p_source, float p_scale, float p_saturation, const Dictionary &p_color_map) {
	Ref<DPITexture> tex;
	tex.instantiate();
	tex->set_source(p_source);
	tex->set_base_scale(p_scale);
	tex->set_saturation(p_saturation);
	tex->set_color_map(p_color_map);
	return tex;
}

void DPITexture::set_source(const String &p_source) {
	if (source == p_source) {
		return;
	}
	source = p_source;
	_free_textures();
	emit_changed();
}

void DPITexture::set_base_scale(float p_scale) {
	if (base_scale == p_scale) {
		return;
	}
	ERR_FAIL_COND(p_scale <= 0.0);
	base_scale = p_scale;
	_free_textures();
	emit_changed();
}

void DPITexture::set_saturation(float p_saturation) {
	if (saturation == p_saturation) {
		return;
	}
	saturation = p_saturation;
	_free_textures();
	emit_changed();
}

void DPITexture::set_color_map(const Dictionary &p_color_map) {
	if (color_map.recursive_equal(p_color_map, 1)) {
		return;
	}
	color_map = p_color_map;
	color_replacements.clear();
	const Array keys = color_map.keys();
	for (int i = 0; i < keys.size(); i++) {
		color_replacements.push_back(Color(keys[i]));
		color_replacements.push_back(Color(color_map[keys[i]]));
	}
	_free_textures();
	emit_changed();
}

void DPITexture::set_size_override(const Vector2i &p_size) {
	const Vector2 v(real_t(p_size.x), real_t(p_size.y));
	if (v == size_override) {
		return;
	}
	size_override = v;
	if (v.x == 0 || v.y == 0) {
		_ensure_scale(1.0);
		size = base_size;
	}
	if (v.x != 0) {
		size.x = v.x;
	}
	if (v.y != 0) {
		size.y = v.y;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	{
		MutexLock lock(registry_mutex());
		for (const KeyValuePair<double, RID> &E : scaled_textures) {
			if (E.value.is_valid()) {
				rs->texture_set_size_override(E.value, int(size.x), int(size.y));
			}
		}
	}
	if (texture.is_valid()) {
		rs->texture_set_size_override(texture, int(size.x), int(size.y));
	}
	emit_changed();
}

RID DPITexture::get_scaled_rid() const {
	// The drawing oversampling of canvas items is not published yet: the
	// base level is drawn.
	return _ensure_scale(1.0);
}

int DPITexture::get_width() const {
	_ensure_scale(1.0);
	return int(size.x);
}

int DPITexture::get_height() const {
	_ensure_scale(1.0);
	return int(size.y);
}

Ref<Image> DPITexture::get_image() const {
	const RID rid = _ensure_scale(1.0);
	return rid.is_valid() ? RenderingServer::get_singleton()->texture_2d_get(rid) : Ref<Image>();
}

bool DPITexture::is_pixel_opaque(int p_x, int p_y) const {
	return texture_opacity::is_pixel_opaque(alpha_cache, this, p_x, p_y, int(size.x), int(size.y));
}

void DPITexture::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, Rect2(p_pos, size), get_scaled_rid(), false, p_modulate, p_transpose);
}

void DPITexture::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, p_rect, get_scaled_rid(), p_tile, p_modulate, p_transpose);
}

void DPITexture::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	RenderingServer::get_singleton()->canvas_item_add_texture_rect_region(p_canvas_item, p_rect, get_scaled_rid(), p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

DPITexture::~DPITexture() {
	{
		MutexLock lock(registry_mutex());
		for (KeyValuePair<double, ScaleLevel> &E : registry()) {
			E.value.textures.erase(this);
		}
	}
	_free_textures();
}

void DPITexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_static_method(cls, D_METHOD("create_from_string", "source", "scale", "saturation", "color_map"), &DPITexture::create_from_string, 1.0f, 1.0f, Dictionary());
	ClassDB::bind_method(D_METHOD("set_source", "source"), &DPITexture::set_source);
	ClassDB::bind_method(D_METHOD("get_source"), &DPITexture::get_source);
	ClassDB::bind_method(D_METHOD("set_base_scale", "base_scale"), &DPITexture::set_base_scale);
	ClassDB::bind_method(D_METHOD("get_base_scale"), &DPITexture::get_base_scale);
	ClassDB::bind_method(D_METHOD("set_saturation", "saturation"), &DPITexture::set_saturation);
	ClassDB::bind_method(D_METHOD("get_saturation"), &DPITexture::get_saturation);
	ClassDB::bind_method(D_METHOD("set_color_map", "color_map"), &DPITexture::set_color_map);
	ClassDB::bind_method(D_METHOD("get_color_map"), &DPITexture::get_color_map);
	ClassDB::bind_method(D_METHOD("set_size_override", "size"), &DPITexture::set_size_override);
	ClassDB::bind_method(D_METHOD("get_scaled_rid"), &DPITexture::get_scaled_rid);
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "_source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "set_source", "get_source");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "base_scale", PROPERTY_HINT_RANGE, "0.01,10.0,0.01"), "set_base_scale", "get_base_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "saturation", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"), "set_saturation", "get_saturation");
	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "color_map", PROPERTY_HINT_DICTIONARY_TYPE, "Color;Color"), "set_color_map", "get_color_map");
}
