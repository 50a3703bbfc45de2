// Curve textures: one-row float lookup tables baked from curves.
// CurveTexture bakes one curve into three equal channels (RGB) or one (red);
// CurveXYZTexture bakes three curves into red, green and blue. Texel i
// samples the baked curve at i / width. Each keeps one server texture under
// one RID: a bake of the same width and mode updates it in place, another
// replaces its content. Every change of a property or of a curve bakes at
// once, on the thread making it. No locks of their own.
#pragma once

#include "scene/resources/curve.h"
#include "scene/resources/texture.h"

class CurveTexture : public Texture2D {
	VXCLASS(CurveTexture, Texture2D);

public:
	enum TextureMode {
		TEXTURE_MODE_RGB,
		TEXTURE_MODE_RED,
	};

private:
	mutable RID texture;
	Ref<Curve> curve;
	int width = 256;
	int current_width = 0;
	TextureMode texture_mode = TEXTURE_MODE_RGB;
	TextureMode current_texture_mode = TEXTURE_MODE_RGB;

	void _update();

protected:
	static void _bind_methods();

public:
	String get_default_extension() const override { return "curvetex"; }

	// 32 to 4096 texels.
	void set_width(int p_width);
	int get_width() const override { return width; }
	int get_height() const override { return 1; }
	void set_curve(const Ref<Curve> &p_curve);
	Ref<Curve> get_curve() const { return curve; }
	void set_texture_mode(TextureMode p_mode);
	TextureMode get_texture_mode() const { return texture_mode; }
	bool has_alpha() const override { return false; }
	RID get_rid() const override;
	// Without a curve: a flat curve at 1 over the range p_min to p_max.
	void prepare_default_curve(real_t p_min, real_t p_max);

	CurveTexture() {}
	~CurveTexture() override;
};

class CurveXYZTexture : public Texture2D {
	VXCLASS(CurveXYZTexture, Texture2D);

	mutable RID texture;
	Ref<Curve> curve_x;
	Ref<Curve> curve_y;
	Ref<Curve> curve_z;
	int width = 256;
	int current_width = 0;

	void _update();
	// Channels share a curve through counted connections.
	void _set_channel(Ref<Curve> &r_curve, const Ref<Curve> &p_curve);

protected:
	static void _bind_methods();

public:
	String get_default_extension() const override { return "curvetex"; }

	void set_width(int p_width);
	int get_width() const override { return width; }
	int get_height() const override { return 1; }
	void set_curve_x(const Ref<Curve> &p_curve) { _set_channel(curve_x, p_curve); }
	Ref<Curve> get_curve_x() const { return curve_x; }
	void set_curve_y(const Ref<Curve> &p_curve) { _set_channel(curve_y, p_curve); }
	Ref<Curve> get_curve_y() const { return curve_y; }
	void set_curve_z(const Ref<Curve> &p_curve) { _set_channel(curve_z, p_curve); }
	Ref<Curve> get_curve_z() const { return curve_z; }
	bool has_alpha() const override { return false; }
	RID get_rid() const override;
	void prepare_default_curves(real_t p_min, real_t p_max);

	CurveXYZTexture() {}
	~CurveXYZTexture() override;
};

VARIANT_ENUM_CAST(CurveTexture::TextureMode);
