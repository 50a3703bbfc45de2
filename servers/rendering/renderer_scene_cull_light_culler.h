// RenderingLightCuller: drops shadow casters that cannot throw a shadow into
// the current camera's view.
//
// For a light it keeps the camera frustum planes facing away from the light
// plus one plane through each silhouette edge of the frustum as the light
// sees it; a caster box wholly outside one of them shadows nothing visible.
// Directional lights get one plane set per shadow index, asked per instance
// by the frame cull; omni and spot lights share one set, used to prune the
// caster list of the light prepared last.
//
// Per camera: prepare_camera, prepare_directional_light per shadowed
// directional light (indices from 0), the frame cull's queries, then per
// positional light prepare_local_light and cull_local_light_casters.
// Preparation runs on the render thread; cull_directional_light only reads
// and may run on every culling thread at once.
#pragma once

#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_array.h"
#include "core/templates/vector.h"
#include "servers/rendering/renderer_scene_cull.h"

class RenderingLightCuller {
public:
	static constexpr int MAX_CULL_PLANES = 17;
	// Directional shadow indices at or above this are refused.
	static constexpr int32_t MAX_DIRECTIONAL_LIGHT_ID = 512;

	// Outward planes: a point p is outside when normal · p − d > 0.
	struct CasterPlaneSet {
		Plane planes[MAX_CULL_PLANES];
		int32_t num_cull_planes = 0;

		// A plane past the capacity is reported and dropped.
		void add_cull_plane(const Plane &p_plane);
		// True when the box (minimum corner, size) lies wholly outside a plane.
		bool rejects(const Vector3 &p_position, const Vector3 &p_size) const;
	};

	enum ShapeKind {
		SHAPE_NONE,
		SHAPE_DIRECTIONAL,
		SHAPE_SPOT,
		SHAPE_OMNI,
	};

	struct LightShape {
		Vector3 position;
		// Where the light shines; zero for a light whose basis has no z.
		Vector3 direction;
		ShapeKind shape_kind = SHAPE_NONE;
		float cone_angle = 0.0f;
		float reach = 3.4028235e38f;
	};

	struct Data {
		// Near, far, left, top, right, bottom.
		Vector<Plane> frustum_planes;
		Vector3 frustum_corners[8];
		LocalVector<CasterPlaneSet> directional_cull_planes;
		CasterPlaneSet local_light_planes;
		bool light_outside_view = false;
		bool caster_cull_on = true;
		bool plane_build_on = true;
	};
	Data data;

	// Switches both caster culling and plane building.
	void set_active(bool p_active) {
		data.caster_cull_on = p_active;
		data.plane_build_on = p_active;
	}

	// False when planes are not built (switched off or a degenerate frustum).
	bool prepare_camera(const Transform3D &p_camera_transform, const Projection &p_camera_projection);
	void prepare_directional_light(const RendererSceneCull::Instance *p_instance, int32_t p_directional_light_id);
	// False when the light cannot affect the view.
	bool prepare_local_light(const RendererSceneCull::Instance *p_instance);
	// p_bounds: minimum x, y, z, maximum x, y, z. False when the box cannot
	// shadow the view for that light.
	bool cull_directional_light(const float *p_bounds, int32_t p_directional_light_id) const;
	// Removes (unordered) the casters outside the last positional light's planes.
	void cull_local_light_casters(PagedArray<RendererSceneCull::Instance *> &r_casters) const;

private:
	LightShape _light_shape(const RendererSceneCull::Instance *p_instance) const;
	bool _prepare_light(CasterPlaneSet &r_target, const RendererSceneCull::Instance *p_instance);
	bool _add_light_camera_planes(CasterPlaneSet &r_target, const LightShape &p_shape);
	void _add_silhouette_planes(CasterPlaneSet &r_target, uint32_t p_mask, const LightShape &p_shape);
	void _use_frustum_planes(CasterPlaneSet &r_target) const;
};
