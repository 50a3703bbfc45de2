// The variable-rate-shading density texture an XR interface hands to the
// renderer for foveated rendering: two 8-bit channels, one texel per VRS
// tile, 0 (full rate) inside a radius around each eye's focus point and
// rising linearly to 255 outside it. Owned by value by its interface and used
// on the thread that draws; no lock. The texture is rebuilt only when the
// size, the focus points or a setting changed.
#pragma once

#include "core/io/image.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/object/class_db.h"
#include "core/object/object.h"

class XRVRS : public Object {
	VXCLASS(XRVRS, Object);

	float vrs_min_radius = 20.0f;
	float vrs_strength = 1.0f;
	Rect2i vrs_render_region;
	bool vrs_dirty = true;
	RID vrs_texture;
	Vector2i vrs_texture_size;
	PackedVector2Array eye_foci;

protected:
	static void _bind_methods();

public:
	float get_vrs_min_radius() const { return vrs_min_radius; }
	// Clamped to 1..100 (warned once per process); only an in-range value
	// forces a rebuild.
	void set_vrs_min_radius(float p_vrs_min_radius);
	float get_vrs_strength() const { return vrs_strength; }
	// Clamped to 0.1..10 (warned once per process).
	void set_vrs_strength(float p_vrs_strength);
	Rect2i get_vrs_render_region() const { return vrs_render_region; }
	void set_vrs_render_region(const Rect2i &p_vrs_render_region);

	// The texture for this target size and these focus points (one layer per
	// view, at most two); the cached one when nothing changed. Empty, with a
	// report, for an empty focus list or without a rendering device.
	RID make_vrs_texture(const Vector2 &p_target_size, const PackedVector2Array &p_eye_foci);

	// The density images for a tile size, one per view (at most two); empty,
	// with a report, for a tile below 1 texel, a texture larger than an image
	// may be, or a render region with no width or height.
	Vector<Ref<Image>> make_density_images(const Vector2 &p_target_size, const PackedVector2Array &p_eye_foci, const Vector2i &p_texel_size) const;

	~XRVRS() override;
};
