// ViewCamera: the camera of one 3D render as the scene renderer receives it:
// one view for an ordinary camera, two for a stereo camera, with a combined
// main camera whose frustum encloses both eyes'. A plain value; the viewport
// keeps a copy as the previous frame's camera.
#pragma once

#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"

struct ViewCamera {
	static constexpr uint32_t MAX_VIEWS = 2;

	uint32_t view_count = 1;
	bool is_orthogonal = false;
	bool is_frustum_projection = false;
	uint32_t camera_layers = 0xFFFFFFFF;
	bool use_vertical_aspect = false;
	Transform3D main_transform;
	Projection main_projection;
	Transform3D view_offsets[MAX_VIEWS];
	Projection view_projections[MAX_VIEWS];
	Vector2 jitter;
	float jitter_phase = 0.0f;

	void setup_single_view(const Transform3D &p_transform, const Projection &p_projection, bool p_is_orthogonal, bool p_is_frustum_projection, bool p_use_vertical_aspect, const Vector2 &p_jitter, float p_jitter_phase, uint32_t p_camera_layers);
	// Two views only. Builds the combined camera first and changes the record
	// only when every step succeeded (reported otherwise). Leaves the jitter alone.
	void set_multiview_camera(uint32_t p_view_count, const Transform3D *p_transforms, const Projection *p_projections, bool p_is_orthogonal, bool p_is_frustum_projection, bool p_use_vertical_aspect, uint32_t p_camera_layers);
};
