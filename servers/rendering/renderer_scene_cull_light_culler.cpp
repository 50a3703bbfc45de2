#include "servers/rendering/renderer_scene_cull_light_culler.h"

#include "core/error_reporting/error_macros.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// The three frustum planes (indices into near, far, left, top, right,
// bottom) meeting at each corner.
constexpr uint8_t CORNER_PLANES[8][3] = {
	{ 1, 2, 3 },
	{ 1, 2, 5 },
	{ 1, 4, 3 },
	{ 1, 4, 5 },
	{ 0, 2, 3 },
	{ 0, 2, 5 },
	{ 0, 4, 3 },
	{ 0, 4, 5 },
};

// The silhouette loop of the frustum, as corner digits, for each mask of
// frustum planes facing the light (bit i for plane i). Masks naming opposite
// planes together cannot occur and hold no loop.
constexpr const char *SILHOUETTES[64] = {
	"", "7645", "1023", "", "1540", "157640", "402315", "57640231",
	"0462", "045762", "623104", "23104576", "015462", "015762", "623154", "231576",
	"2673", "264573", "731026", "31026457", "", "26401573", "73154026", "",
	"204673", "204573", "731046", "310457", "20154673", "201573", "731546", "3157",
	"3751", "376451", "510237", "76451023", "375401", "376401", "540237", "764023",
	"", "37620451", "51046237", "", "37546201", "376201", "546237", "7623",
	"326751", "326451", "510267", "102645", "32675401", "326401", "540267", "6402",
	"32046751", "320451", "510467", "1045", "", "3201", "5467", "",
};

} // namespace

void RenderingLightCuller::CasterPlaneSet::add_cull_plane(const Plane &p_plane) {
	ERR_FAIL_COND(num_cull_planes >= MAX_CULL_PLANES);
	planes[num_cull_planes++] = p_plane;
}

bool RenderingLightCuller::CasterPlaneSet::rejects(const Vector3 &p_position, const Vector3 &p_size) const {
	const Vector3 half = p_size * 0.5f;
	const Vector3 centre = p_position + half;
	for (int32_t i = 0; i < num_cull_planes; i++) {
		const Plane &plane = planes[i];
		const real_t reach = std::fabs(plane.normal.x) * half.x + std::fabs(plane.normal.y) * half.y + std::fabs(plane.normal.z) * half.z;
		if (plane.normal.dot(centre) - plane.d - reach > 0) {
			return true;
		}
	}
	return false;
}

bool RenderingLightCuller::prepare_camera(const Transform3D &p_camera_transform, const Projection &p_camera_projection) {
	if (!data.plane_build_on) {
		return false;
	}
	data.frustum_planes = p_camera_projection.get_projection_planes(p_camera_transform);
	data.local_light_planes.num_cull_planes = 0;
	data.directional_cull_planes.clear();
	ERR_FAIL_COND_V(data.frustum_planes.size() != 6, false);
	for (int k = 0; k < 8; k++) {
		const Plane &a = data.frustum_planes[CORNER_PLANES[k][0]];
		const bool res = a.intersect_3(data.frustum_planes[CORNER_PLANES[k][1]], data.frustum_planes[CORNER_PLANES[k][2]], &data.frustum_corners[k]);
		ERR_FAIL_COND_V(!res, false);
	}
	return true;
}

void RenderingLightCuller::prepare_directional_light(const RendererSceneCull::Instance *p_instance, int32_t p_directional_light_id) {
	ERR_FAIL_COND(p_directional_light_id < 0);
	// Index 512 is already past the table, so it is refused too.
	ERR_FAIL_COND(p_directional_light_id >= MAX_DIRECTIONAL_LIGHT_ID);
	const uint32_t id = uint32_t(p_directional_light_id);
	if (data.directional_cull_planes.size() <= id) {
		data.directional_cull_planes.resize(id + 1);
	}
	_prepare_light(data.directional_cull_planes[id], p_instance);
}

bool RenderingLightCuller::prepare_local_light(const RendererSceneCull::Instance *p_instance) {
	return _prepare_light(data.local_light_planes, p_instance);
}

RenderingLightCuller::LightShape RenderingLightCuller::_light_shape(const RendererSceneCull::Instance *p_instance) const {
	LightShape shape;
	shape.position = p_instance->transform.origin;
	const Vector3 z = p_instance->transform.basis.get_column(2);
	shape.direction = z == Vector3() ? Vector3() : -z.normalized();
	switch (RSG::light_storage->light_get_type(p_instance->base)) {
		case RenderingServer::LIGHT_DIRECTIONAL:
			shape.shape_kind = SHAPE_DIRECTIONAL;
			break;
		case RenderingServer::LIGHT_SPOT:
			shape.shape_kind = SHAPE_SPOT;
			shape.cone_angle = RSG::light_storage->light_get_param(p_instance->base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE);
			shape.reach = RSG::light_storage->light_get_param(p_instance->base, RenderingServer::LIGHT_PARAM_RANGE);
			break;
		case RenderingServer::LIGHT_OMNI:
			shape.shape_kind = SHAPE_OMNI;
			shape.reach = RSG::light_storage->light_get_param(p_instance->base, RenderingServer::LIGHT_PARAM_RANGE);
			break;
		default:
			break;
	}
	return shape;
}

bool RenderingLightCuller::_prepare_light(CasterPlaneSet &r_target, const RendererSceneCull::Instance *p_instance) {
	if (!data.plane_build_on) {
		return true;
	}
	return _add_light_camera_planes(r_target, _light_shape(p_instance));
}

void RenderingLightCuller::_use_frustum_planes(CasterPlaneSet &r_target) const {
	r_target.num_cull_planes = 0;
	for (int i = 0; i < 6; i++) {
		r_target.add_cull_plane(data.frustum_planes[i]);
	}
}

bool RenderingLightCuller::_add_light_camera_planes(CasterPlaneSet &r_target, const LightShape &p_shape) {
	if (!data.plane_build_on) {
		return true;
	}
	ERR_FAIL_COND_V(data.frustum_planes.size() != 6, true);
	uint32_t mask = 0;
	r_target.num_cull_planes = 0;
	if (p_shape.shape_kind == SHAPE_DIRECTIONAL) {
		for (int i = 0; i < 6; i++) {
			if (data.frustum_planes[i].normal.dot(p_shape.direction) > 0) {
				mask |= 1u << i;
				r_target.add_cull_plane(data.frustum_planes[i]);
			}
		}
	} else if (p_shape.shape_kind == SHAPE_SPOT || p_shape.shape_kind == SHAPE_OMNI) {
		data.light_outside_view = false;
		for (int i = 0; i < 6; i++) {
			const Plane &plane = data.frustum_planes[i];
			const real_t s = plane.normal.dot(p_shape.position) - plane.d;
			if (s < 0) {
				mask |= 1u << i;
				r_target.add_cull_plane(plane);
				continue;
			}
			bool outside = s >= p_shape.reach;
			if (p_shape.shape_kind == SHAPE_SPOT && !outside) {
				const real_t radius = p_shape.reach * std::tan(p_shape.cone_angle * DEGREES_TO_RADIANS);
				const real_t tip = plane.normal.dot(p_shape.position + p_shape.direction * p_shape.reach) - plane.d;
				outside = radius <= tip;
			}
			if (outside) {
				data.light_outside_view = true;
				return false;
			}
		}
	} else {
		return false;
	}
	if (mask == 63) {
		_use_frustum_planes(r_target);
	} else {
		_add_silhouette_planes(r_target, mask, p_shape);
	}
	return true;
}

void RenderingLightCuller::_add_silhouette_planes(CasterPlaneSet &r_target, uint32_t p_mask, const LightShape &p_shape) {
	const char *loop = SILHOUETTES[p_mask & 63];
	const int count = int(strlen(loop));
	if (count < 2) {
		return;
	}
	const bool directional = p_shape.shape_kind == SHAPE_DIRECTIONAL;
	for (int e = 0; e < count; e++) {
		const Vector3 &a = data.frustum_corners[loop[e] - '0'];
		const Vector3 &b = data.frustum_corners[loop[(e + 1) % count] - '0'];
		const Vector3 c = directional ? a - p_shape.direction : p_shape.position;
		// A degenerate (near collinear) triangle gives no plane.
		const real_t ab = (b - a).length();
		const real_t bc = (c - b).length();
		const real_t ac = (c - a).length();
		const real_t longest = MAX(ab, MAX(bc, ac));
		if (!(longest > 0.001f) || (ab + bc + ac - 2 * longest) / longest < 0.001f) {
			continue;
		}
		Vector3 normal = (a - c).cross(a - b);
		normal = normal == Vector3() ? Vector3() : normal.normalized();
		r_target.add_cull_plane(Plane(normal, normal.dot(a)));
	}
}

bool RenderingLightCuller::cull_directional_light(const float *p_bounds, int32_t p_directional_light_id) const {
	if (!data.caster_cull_on || !data.plane_build_on) {
		return true;
	}
	ERR_FAIL_INDEX_V(p_directional_light_id, (int32_t)data.directional_cull_planes.size(), true);
	const Vector3 position(p_bounds[0], p_bounds[1], p_bounds[2]);
	const Vector3 size(p_bounds[3] - p_bounds[0], p_bounds[4] - p_bounds[1], p_bounds[5] - p_bounds[2]);
	return !data.directional_cull_planes[uint32_t(p_directional_light_id)].rejects(position, size);
}

void RenderingLightCuller::cull_local_light_casters(PagedArray<RendererSceneCull::Instance *> &r_casters) const {
	if (!data.caster_cull_on || !data.plane_build_on || data.light_outside_view) {
		return;
	}
	if (data.local_light_planes.num_cull_planes == 0) {
		return;
	}
	uint64_t i = 0;
	while (i < r_casters.size()) {
		const AABB &box = r_casters[i]->world_aabb;
		if (data.local_light_planes.rejects(box.position, box.size)) {
			r_casters[i] = r_casters[r_casters.size() - 1];
			r_casters.pop_back();
		} else {
			i++;
		}
	}
}
