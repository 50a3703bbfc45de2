#include "servers/rendering/renderer_view_camera.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/plane.h"

void ViewCamera::setup_single_view(const Transform3D &p_transform, const Projection &p_projection, bool p_is_orthogonal, bool p_is_frustum_projection, bool p_use_vertical_aspect, const Vector2 &p_jitter, float p_jitter_phase, uint32_t p_camera_layers) {
	view_count = 1;
	is_orthogonal = p_is_orthogonal;
	is_frustum_projection = p_is_frustum_projection;
	use_vertical_aspect = p_use_vertical_aspect;
	camera_layers = p_camera_layers;
	main_transform = p_transform;
	main_projection = p_projection;
	view_offsets[0] = Transform3D();
	view_projections[0] = p_projection;
	jitter = p_jitter;
	jitter_phase = p_jitter_phase;
}

namespace {

Vector3 normalized_or_zero(const Vector3 &p_v) {
	const real_t len = p_v.length();
	return len == 0 ? Vector3() : p_v / len;
}

Plane plane_through(const Vector3 &p_normal, const Vector3 &p_point) {
	return Plane(p_normal, p_normal.dot(p_point));
}

} // namespace

void ViewCamera::set_multiview_camera(uint32_t p_view_count, const Transform3D *p_transforms, const Projection *p_projections, bool p_is_orthogonal, bool p_is_frustum_projection, bool p_use_vertical_aspect, uint32_t p_camera_layers) {
	ERR_FAIL_COND_MSG(p_view_count != 2, "Incorrect view count for stereoscopic view");

	Vector<Plane> planes[2];
	for (int i = 0; i < 2; i++) {
		planes[i] = p_projections[i].get_projection_planes(p_transforms[i]);
		ERR_FAIL_COND(planes[i].size() < 6);
	}
	const Plane *pl[2] = { planes[0].ptr(), planes[1].ptr() };

	Transform3D main;
	Vector3 z = normalized_or_zero(pl[0][Projection::PLANE_LEFT].normal + pl[1][Projection::PLANE_RIGHT].normal);
	Vector3 y = normalized_or_zero(pl[0][Projection::PLANE_LEFT].normal.cross(pl[1][Projection::PLANE_RIGHT].normal));
	const Vector3 x = normalized_or_zero(y.cross(z));
	y = normalized_or_zero(z.cross(x));
	main.basis.set_columns(x, y, z);

	const Plane horizon = plane_through(y, p_transforms[0].origin);
	ERR_FAIL_COND_MSG(!horizon.intersect_3(pl[0][Projection::PLANE_LEFT], pl[1][Projection::PLANE_RIGHT], &main.origin), "Can't determine camera origin");
	const Transform3D main_inverse = main.inverse();

	const Vector3 far_center = (pl[0][Projection::PLANE_FAR].normal * pl[0][Projection::PLANE_FAR].d + pl[1][Projection::PLANE_FAR].normal * pl[1][Projection::PLANE_FAR].d) * 0.5;
	const Plane far_plane = plane_through(-z, far_center);

	// A far corner for both eyes, keeping the higher (p_top) or lower one
	// along y; the left eye's on a tie.
	struct Corner {
		int side;
		int vertical;
		bool top;
		const char *msg[2];
	};
	const Corner corners[4] = {
		{ Projection::PLANE_LEFT, Projection::PLANE_TOP, true, { "Can't determine left camera far/left/top vector", "Can't determine right camera far/left/top vector" } },
		{ Projection::PLANE_LEFT, Projection::PLANE_BOTTOM, false, { "Can't determine left camera far/left/bottom vector", "Can't determine right camera far/left/bottom vector" } },
		{ Projection::PLANE_RIGHT, Projection::PLANE_TOP, true, { "Can't determine left camera far/right/top vector", "Can't determine right camera far/right/top vector" } },
		{ Projection::PLANE_RIGHT, Projection::PLANE_BOTTOM, false, { "Can't determine left camera far/right/bottom vector", "Can't determine right camera far/right/bottom vector" } },
	};
	Vector3 corner_points[4];
	for (int c = 0; c < 4; c++) {
		Vector3 chosen;
		for (int eye = 0; eye < 2; eye++) {
			Vector3 point;
			ERR_FAIL_COND_MSG(!far_plane.intersect_3(pl[eye][corners[c].side], pl[eye][corners[c].vertical], &point), corners[c].msg[eye]);
			if (eye == 0 || (corners[c].top ? y.dot(point) > y.dot(chosen) : y.dot(point) < y.dot(chosen))) {
				chosen = point;
			}
		}
		corner_points[c] = chosen;
	}
	const Vector3 &top_left = corner_points[0];
	const Vector3 &bottom_left = corner_points[1];
	const Vector3 &top_right = corner_points[2];
	const Vector3 &bottom_right = corner_points[3];

	const Vector3 o = main.origin;
	const Plane top = plane_through(normalized_or_zero((o - top_right).cross(o - top_left)), o);
	const Plane bottom = plane_through(normalized_or_zero((o - bottom_right).cross(o - bottom_left)), o);

	const real_t near_d = MAX(-z.dot(p_transforms[0].origin), -z.dot(p_transforms[1].origin));
	const Plane near_plane(-z, near_d);

	Vector3 min_vec;
	Vector3 max_vec;
	static const char *const near_left_msg[2] = { "Can't determine left camera near/left/bottom vector", "Can't determine right camera near/left/bottom vector" };
	static const char *const near_right_msg[2] = { "Can't determine left camera near/right/top vector", "Can't determine right camera near/right/top vector" };
	for (int eye = 0; eye < 2; eye++) {
		Vector3 point;
		ERR_FAIL_COND_MSG(!near_plane.intersect_3(bottom, pl[eye][Projection::PLANE_LEFT], &point), near_left_msg[eye]);
		if (eye == 0 || x.dot(point) < x.dot(min_vec)) {
			min_vec = point;
		}
	}
	for (int eye = 0; eye < 2; eye++) {
		Vector3 point;
		ERR_FAIL_COND_MSG(!near_plane.intersect_3(top, pl[eye][Projection::PLANE_RIGHT], &point), near_right_msg[eye]);
		if (eye == 0 || x.dot(point) > x.dot(max_vec)) {
			max_vec = point;
		}
	}

	const Vector3 local_min = main_inverse.xform(min_vec);
	const Vector3 local_max = main_inverse.xform(max_vec);
	const real_t z_near = near_plane.d - near_plane.normal.dot(o);
	const real_t z_far = far_plane.d - far_plane.normal.dot(o);

	// Every step succeeded: commit the whole record at once.
	view_count = 2;
	is_orthogonal = p_is_orthogonal;
	is_frustum_projection = p_is_frustum_projection;
	use_vertical_aspect = p_use_vertical_aspect;
	camera_layers = p_camera_layers;
	main_transform = main;
	main_projection.set_frustum(local_min.x, local_max.x, local_min.y, local_max.y, z_near, z_far);
	for (int i = 0; i < 2; i++) {
		view_offsets[i] = main_inverse * p_transforms[i];
		view_projections[i] = p_projections[i] * Projection(view_offsets[i].inverse());
	}
}
