// ExternalTexture: a 2D texture whose pixels a producer outside the engine
// supplies through a buffer identifier; the engine only makes the server's
// external texture of the given size and hands out its native handle. A
// placeholder RID given out by get_rid is taken over by the external
// texture once it exists.
#pragma once

#include "scene/resources/texture.h"

class ExternalTexture : public Texture2D {
	VXCLASS(ExternalTexture, Texture2D);

	mutable RID texture;
	mutable bool using_placeholder = false;
	Vector2 size = Vector2(256, 256);
	uint64_t external_buffer = 0;

	void _ensure_created();

protected:
	static void _bind_methods();

public:
	// Sizes with a side of 0 or less are ignored.
	void set_size(const Vector2 &p_size);
	Vector2 get_size() const override { return size; }
	int get_width() const override { return int(size.x); }
	int get_height() const override { return int(size.y); }
	bool has_alpha() const override { return false; }
	void set_external_buffer_id(uint64_t p_external_buffer);
	uint64_t get_external_texture_id();
	RID get_rid() const override;

	ExternalTexture() {}
	~ExternalTexture() override;
};
