#include "scene/resources/animated_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "scene/resources/atlas_texture.h"
#include "servers/rendering/rendering_server.h"

bool texture_chain::shows(const Texture2D *p_from, const Texture2D *p_target) {
	if (!p_from) {
		return false;
	}
	if (p_from == p_target) {
		return true;
	}
	if (const AtlasTexture *atlas = Object::cast_to<AtlasTexture>(p_from)) {
		return shows(atlas->get_atlas().ptr(), p_target);
	}
	if (const AnimatedTexture *animated = Object::cast_to<AnimatedTexture>(p_from)) {
		for (int i = 0; i < AnimatedTexture::MAX_FRAMES; i++) {
			const Ref<Texture2D> frame = animated->get_frame_texture(i);
			if (frame.is_valid() && shows(frame.ptr(), p_target)) {
				return true;
			}
		}
	}
	return false;
}

AnimatedTexture::AnimatedTexture() {
	RenderingServer *rs = RenderingServer::get_singleton();
	proxy_ph = rs->texture_2d_placeholder_create();
	proxy = rs->texture_proxy_create(proxy_ph);
	rs->texture_set_force_redraw_if_visible(proxy, true);
	callable_mp(this, &AnimatedTexture::_finish_non_thread_safe_setup).call_deferred();
}

AnimatedTexture::~AnimatedTexture() {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	rs->free(proxy);
	rs->free(proxy_ph);
}

void AnimatedTexture::_finish_non_thread_safe_setup() {
	RenderingServer::get_singleton()->connect("frame_pre_draw", callable_mp(this, &AnimatedTexture::_update_proxy));
}

void AnimatedTexture::_update_proxy() {
	RWLockWrite w(rw_lock);

	float delta = 0.0f;
	const uint64_t ticks = OS::get_singleton()->get_ticks_usec();
	if (prev_ticks != 0) {
		delta = float(double(ticks - prev_ticks) / 1000000.0);
	}
	prev_ticks = ticks;
	time += delta;

	const float multiplier = speed_scale == 0.0f ? 0.0f : float(std::abs(1.0 / double(speed_scale)));
	if (!pause) {
		for (int iter = 0; iter < frame_count; iter++) {
			const float limit = frames[current_frame].duration * multiplier;
			if (!(time > limit)) {
				break;
			}
			current_frame += speed_scale > 0.0f ? 1 : -1;
			if (current_frame >= frame_count) {
				current_frame = one_shot ? frame_count - 1 : 0;
			} else if (current_frame < 0) {
				current_frame = one_shot ? 0 : frame_count - 1;
			}
			time -= limit;
		}
	}
	if (frames[current_frame].texture.is_valid()) {
		RenderingServer::get_singleton()->texture_proxy_update(proxy, frames[current_frame].texture->get_rid());
	}
}

void AnimatedTexture::set_frames(int p_frames) {
	ERR_FAIL_COND(p_frames < 1 || p_frames > MAX_FRAMES);
	RWLockWrite w(rw_lock);
	frame_count = p_frames;
}

void AnimatedTexture::set_current_frame(int p_frame) {
	ERR_FAIL_COND(p_frame < 0 || p_frame >= frame_count);
	RWLockWrite w(rw_lock);
	current_frame = p_frame;
	time = 0.0f;
}

void AnimatedTexture::set_pause(bool p_pause) {
	RWLockWrite w(rw_lock);
	pause = p_pause;
}

void AnimatedTexture::set_one_shot(bool p_one_shot) {
	RWLockWrite w(rw_lock);
	one_shot = p_one_shot;
}

void AnimatedTexture::set_speed_scale(float p_scale) {
	ERR_FAIL_COND(p_scale < -1000 || p_scale >= 1000);
	RWLockWrite w(rw_lock);
	speed_scale = p_scale;
}

void AnimatedTexture::set_frame_texture(int p_frame, const Ref<Texture2D> &p_texture) {
	ERR_FAIL_COND(p_texture == this);
	ERR_FAIL_INDEX(p_frame, MAX_FRAMES);
	// Checked before taking the lock: the walk reads this texture's frames.
	ERR_FAIL_COND_MSG(texture_chain::shows(p_texture.ptr(), this), "An animated texture can't show a texture that shows it.");
	RWLockWrite w(rw_lock);
	frames[p_frame].texture = p_texture;
}

Ref<Texture2D> AnimatedTexture::get_frame_texture(int p_frame) const {
	ERR_FAIL_INDEX_V(p_frame, MAX_FRAMES, Ref<Texture2D>());
	RWLockRead r(rw_lock);
	return frames[p_frame].texture;
}

void AnimatedTexture::set_frame_duration(int p_frame, float p_duration) {
	ERR_FAIL_INDEX(p_frame, MAX_FRAMES);
	RWLockWrite w(rw_lock);
	frames[p_frame].duration = p_duration;
}

float AnimatedTexture::get_frame_duration(int p_frame) const {
	ERR_FAIL_INDEX_V(p_frame, MAX_FRAMES, 0);
	RWLockRead r(rw_lock);
	return frames[p_frame].duration;
}

int AnimatedTexture::get_width() const {
	RWLockRead r(rw_lock);
	const Ref<Texture2D> &t = frames[current_frame].texture;
	return t.is_valid() ? t->get_width() : 1;
}

int AnimatedTexture::get_height() const {
	RWLockRead r(rw_lock);
	const Ref<Texture2D> &t = frames[current_frame].texture;
	return t.is_valid() ? t->get_height() : 1;
}

bool AnimatedTexture::has_alpha() const {
	RWLockRead r(rw_lock);
	const Ref<Texture2D> &t = frames[current_frame].texture;
	return t.is_valid() && t->has_alpha();
}

bool AnimatedTexture::is_pixel_opaque(int p_x, int p_y) const {
	RWLockRead r(rw_lock);
	const Ref<Texture2D> &t = frames[current_frame].texture;
	return t.is_null() || t->is_pixel_opaque(p_x, p_y);
}

Ref<Image> AnimatedTexture::get_image() const {
	RWLockRead r(rw_lock);
	const Ref<Texture2D> &t = frames[current_frame].texture;
	return t.is_valid() ? t->get_image() : Ref<Image>();
}

void AnimatedTexture::_validate_property(PropertyInfo &p_property) const {
	const String prop = p_property.name;
	if (!prop.begins_with("frame_")) {
		return;
	}
	const int frame = prop.get_slicec('/', 0).get_slicec('_', 1).to_int();
	if (frame >= frame_count) {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

void AnimatedTexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_frames", "frames"), &AnimatedTexture::set_frames);
	ClassDB::bind_method(D_METHOD("get_frames"), &AnimatedTexture::get_frames);
	ClassDB::bind_method(D_METHOD("set_current_frame", "frame"), &AnimatedTexture::set_current_frame);
	ClassDB::bind_method(D_METHOD("get_current_frame"), &AnimatedTexture::get_current_frame);
	ClassDB::bind_method(D_METHOD("set_pause", "pause"), &AnimatedTexture::set_pause);
	ClassDB::bind_method(D_METHOD("get_pause"), &AnimatedTexture::get_pause);
	ClassDB::bind_method(D_METHOD("set_one_shot", "one_shot"), &AnimatedTexture::set_one_shot);
	ClassDB::bind_method(D_METHOD("get_one_shot"), &AnimatedTexture::get_one_shot);
	ClassDB::bind_method(D_METHOD("set_speed_scale", "scale"), &AnimatedTexture::set_speed_scale);
	ClassDB::bind_method(D_METHOD("get_speed_scale"), &AnimatedTexture::get_speed_scale);
	ClassDB::bind_method(D_METHOD("set_frame_texture", "frame", "texture"), &AnimatedTexture::set_frame_texture);
	ClassDB::bind_method(D_METHOD("get_frame_texture", "frame"), &AnimatedTexture::get_frame_texture);
	ClassDB::bind_method(D_METHOD("set_frame_duration", "frame", "duration"), &AnimatedTexture::set_frame_duration);
	ClassDB::bind_method(D_METHOD("get_frame_duration", "frame"), &AnimatedTexture::get_frame_duration);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "frames", PROPERTY_HINT_RANGE, "1," + itos(MAX_FRAMES), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED), "set_frames", "get_frames");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "current_frame", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_current_frame", "get_current_frame");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pause"), "set_pause", "get_pause");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "one_shot"), "set_one_shot", "get_one_shot");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "speed_scale", PROPERTY_HINT_RANGE, "-60,60,0.1,or_less,or_greater"), "set_speed_scale", "get_speed_scale");
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_FRAMES", MAX_FRAMES);

	for (int i = 0; i < MAX_FRAMES; i++) {
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "frame_" + itos(i) + "/texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_INTERNAL), "set_frame_texture", "get_frame_texture", i);
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "frame_" + itos(i) + "/duration", PROPERTY_HINT_RANGE, "0.0,16.0,0.01,or_greater,suffix:s", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_INTERNAL), "set_frame_duration", "get_frame_duration", i);
	}
}
