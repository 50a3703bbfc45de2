// Gradient textures: a Gradient sampled into a texture, one texel high
// (GradientTexture1D, a colour lookup row) or width by height along a
// linear, radial or square fill (GradientTexture2D). Each owns one server
// texture, kept under one RID across rebuilds. Changes of properties or of
// the gradient only request a rebuild: the first request queues one deferred
// update_now on the calling thread's message queue and later ones join it,
// so a burst of changes costs one rebuild; get_image rebuilds at once when
// one is pending. No locks of their own.
#pragma once

#include "scene/resources/gradient.h"
#include "scene/resources/texture.h"

class GradientTexture1D : public Texture2D {
	VXCLASS(GradientTexture1D, Texture2D);

	Ref<Gradient> gradient;
	bool update_pending = false;
	mutable RID texture;
	int width = 256;
	bool use_hdr = false;

	void _queue_update();
	void _update();

protected:
	static void _bind_methods();

public:
	void set_gradient(const Ref<Gradient> &p_gradient);
	Ref<Gradient> get_gradient() const { return gradient; }
	// 1 to 16384 texels.
	void set_width(int p_width);
	int get_width() const override { return width; }
	int get_height() const override { return 1; }
	void set_use_hdr(bool p_enabled);
	bool is_using_hdr() const { return use_hdr; }
	bool has_alpha() const override { return true; }

	// Runs a pending rebuild; the target of the deferred call.
	void update_now();
	RID get_rid() const override;
	Ref<Image> get_image() const override;

	GradientTexture1D();
	~GradientTexture1D() override;
};

class GradientTexture2D : public Texture2D {
	VXCLASS(GradientTexture2D, Texture2D);

public:
	enum Fill {
		FILL_LINEAR,
		FILL_RADIAL,
		FILL_SQUARE,
	};
	enum Repeat {
		REPEAT_NONE,
		REPEAT,
		REPEAT_MIRROR,
	};

private:
	Ref<Gradient> gradient;
	mutable RID texture;
	int width = 64;
	int height = 64;
	bool use_hdr = false;
	Vector2 fill_from;
	Vector2 fill_to = Vector2(1, 0);
	Fill fill = FILL_LINEAR;
	Repeat repeat = REPEAT_NONE;
	bool update_pending = false;

	void _queue_update();
	void _update();
	float _get_gradient_offset_at(int p_x, int p_y) const;

protected:
	static void _bind_methods();

public:
	void set_gradient(const Ref<Gradient> &p_gradient);
	Ref<Gradient> get_gradient() const { return gradient; }
	// 1 to 16384 texels each.
	void set_width(int p_width);
	void set_height(int p_height);
	int get_width() const override { return width; }
	int get_height() const override { return height; }
	void set_use_hdr(bool p_enabled);
	bool is_using_hdr() const { return use_hdr; }
	// Stored without checks; unknown fills give offset 0, unknown repeats
	// leave offsets unclamped.
	void set_fill(Fill p_fill);
	Fill get_fill() const { return fill; }
	void set_fill_from(const Vector2 &p_point);
	Vector2 get_fill_from() const { return fill_from; }
	void set_fill_to(const Vector2 &p_point);
	Vector2 get_fill_to() const { return fill_to; }
	void set_repeat(Repeat p_repeat);
	Repeat get_repeat() const { return repeat; }
	bool has_alpha() const override { return true; }

	void update_now();
	RID get_rid() const override;
	Ref<Image> get_image() const override;

	GradientTexture2D();
	~GradientTexture2D() override;
};

VARIANT_ENUM_CAST(GradientTexture2D::Fill);
VARIANT_ENUM_CAST(GradientTexture2D::Repeat);
