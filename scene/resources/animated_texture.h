// AnimatedTexture: plays up to 256 other 2D textures, each for its own
// duration, without a node driving it. It is drawn through one proxy texture
// of the rendering server; before each drawn frame ("frame_pre_draw", main
// thread) playback advances by the real time passed and the proxy is pointed
// at the current frame's texture. Settings may change from any thread: a
// reader-writer lock guards the frame table and the playback state. A frame
// texture that leads back to this texture (through atlases or animated
// frames) is refused, so no query can come back to a held lock.
#pragma once

#include "core/os/rw_lock.h"
#include "scene/resources/texture.h"

class AnimatedTexture : public Texture2D {
	VXCLASS(AnimatedTexture, Texture2D);

public:
	static constexpr int MAX_FRAMES = 256;

private:
	RWLock rw_lock;
	RID proxy_ph;
	RID proxy;

	struct Frame {
		Ref<Texture2D> texture;
		float duration = 1.0f;
	};
	Frame frames[MAX_FRAMES];
	int frame_count = 1;
	int current_frame = 0;
	bool pause = false;
	bool one_shot = false;
	float speed_scale = 1.0f;
	float time = 0.0f;
	uint64_t prev_ticks = 0;

	void _finish_non_thread_safe_setup();
	void _update_proxy();

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	void set_frames(int p_frames);
	int get_frames() const { return frame_count; }
	void set_current_frame(int p_frame);
	int get_current_frame() const { return current_frame; }
	void set_pause(bool p_pause);
	bool get_pause() const { return pause; }
	void set_one_shot(bool p_one_shot);
	bool get_one_shot() const { return one_shot; }
	void set_speed_scale(float p_scale);
	float get_speed_scale() const { return speed_scale; }
	void set_frame_texture(int p_frame, const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_frame_texture(int p_frame) const;
	void set_frame_duration(int p_frame, float p_duration);
	float get_frame_duration(int p_frame) const;


	int get_width() const override;
	int get_height() const override;
	RID get_rid() const override { return proxy; }
	bool has_alpha() const override;
	bool is_pixel_opaque(int p_x, int p_y) const override;
	Ref<Image> get_image() const override;

	AnimatedTexture();
	~AnimatedTexture() override;
};

namespace texture_chain {
// Whether showing p_from draws p_target, through the atlases of atlas
// textures and the frames of animated textures.
bool shows(const Texture2D *p_from, const Texture2D *p_target);
} // namespace texture_chain
