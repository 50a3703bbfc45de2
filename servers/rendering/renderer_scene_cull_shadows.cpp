// RendererSceneCull: directional shadow cascades and the shadow passes of one
// camera pass (which shadow maps are drawn and what each one contains).
#include "servers/rendering/renderer_scene_cull.h"

#include "core/config/engine.h"
#include "core/error_reporting/error_macros.h"
#include "core/math/geometry_3d.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_cull_light_culler.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/utilities.h"

#include <cmath>

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

void capture_timestamp(const String &p_name) {
	if (RSG::utilities != nullptr && RSG::utilities->capturing_timestamps) {
		RSG::utilities->capture_timestamp(p_name);
	}
}

Vector3 normalized_or_zero(const Vector3 &p_vector) {
	return p_vector == Vector3() ? Vector3() : p_vector.normalized();
}

// Gram-Schmidt on the basis columns; a zero column stays zero.
Transform3D orthonormalized(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	const Vector3 x = normalized_or_zero(b.get_column(0));
	Vector3 y = b.get_column(1);
	y = normalized_or_zero(y - x * x.dot(y));
	Vector3 z = b.get_column(2);
	z = normalized_or_zero(z - x * x.dot(z) - y * y.dot(z));
	Transform3D result = p_transform;
	result.basis.set_columns(x, y, z);
	return result;
}

// p_value rounded to the nearest multiple of p_step (p_value for a zero step).
float snapped(float p_value, float p_step) {
	if (p_step == 0.0f) {
		return p_value;
	}
	return float(std::floor(double(p_value) / double(p_step) + 0.5) * double(p_step));
}

// Where the segment from p_from to p_to crosses the plane, with a small
// tolerance at both ends; a segment parallel to the plane never crosses.
bool segment_crosses(const Plane &p_plane, const Vector3 &p_from, const Vector3 &p_to, Vector3 &r_point) {
	const Vector3 direction = p_to - p_from;
	const real_t den = p_plane.normal.dot(direction);
	if (std::fabs(den) < 0.00001f) {
		return false;
	}
	const real_t t = (p_plane.d - p_plane.normal.dot(p_from)) / den;
	if (t < -0.00001f || t > 1.00001f) {
		return false;
	}
	r_point = p_from + direction * t;
	return true;
}

constexpr float CUBE_VIEW[6][3] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, -1, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
constexpr float CUBE_UP[6][3] = { { 0, -1, 0 }, { 0, -1, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 0, -1, 0 }, { 0, -1, 0 } };

} // namespace

void RendererSceneCull::_light_instance_setup_directional_shadow(int p_shadow_slot, Instance *p_instance, Transform3D p_camera_transform, const Projection &p_camera_projection, bool p_camera_is_orthogonal) {
	ERR_FAIL_INDEX(p_shadow_slot, int(MAX_DIRECTIONAL_SHADOWS));
	InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_record);
	if (caster_culler != nullptr) {
		caster_culler->prepare_directional_light(p_instance, p_shadow_slot);
	}
	const Transform3D light_transform = orthonormalized(p_instance->transform);
	const Vector3 x = light_transform.basis.get_column(0);
	const Vector3 y = light_transform.basis.get_column(1);
	const Vector3 z = light_transform.basis.get_column(2);
	RendererLightStorage *lights = RSG::light_storage;
	const RID base = p_instance->base;

	const float camera_far = p_camera_projection.get_z_far();
	const float camera_near = p_camera_projection.get_z_near();
	const float max_distance = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_SHADOW_MAX_DISTANCE);
	float shadow_far = (max_distance > 0 && !p_camera_is_orthogonal && max_distance < camera_far) ? max_distance : camera_far;
	shadow_far = MAX(shadow_far, camera_near + 0.001f);
	const float begin = MIN(camera_near, shadow_far);

	const float pancake = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_SHADOW_PANCAKE_SIZE);
	uint32_t splits = 0;
	switch (lights->light_directional_get_shadow_mode(base)) {
		case RenderingServer::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL:
			splits = 1;
			break;
		case RenderingServer::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS:
			splits = 2;
			break;
		case RenderingServer::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS:
			splits = 4;
			break;
		default:
			break;
	}
	float distances[MAX_SHADOW_CASCADES + 1] = {};
	distances[0] = begin;
	for (uint32_t k = 1; k < splits; k++) {
		const float offset = lights->light_get_param(base, RenderingServer::LightParam(RenderingServer::LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET + k - 1));
		distances[k] = offset * (shadow_far - begin) + begin;
	}
	distances[splits] = shadow_far;

	const float size = float(lights->get_directional_light_shadow_size(light->instance));
	const bool blend = lights->light_directional_get_blend_splits(base);

	cull_frame.dir_shadow_count = uint32_t(p_shadow_slot) + 1;
	DirectionalShadow &shadow = cull_frame.dir_shadows[p_shadow_slot];
	shadow.light_instance_rid = light->instance;
	shadow.shadow_caster_mask = lights->light_get_shadow_caster_mask(base);
	shadow.used_cascades = splits;
	if (splits == 0) {
		return;
	}
	if (size <= 2.0f) {
		// The radius scale and the snapping unit divide by the map size.
		shadow.used_cascades = 0;
		ERR_FAIL_MSG("Directional shadow map size " + itos(int64_t(size)) + " is too small to hold a cascade.");
	}
	const float light_size = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_SIZE);

	for (uint32_t c = 0; c < splits; c++) {
		capture_timestamp("Cull DirectionalLight3D, Split " + itos(c));
		const float near_c = (blend && c > 0) ? distances[c - 1] : distances[c];
		const float far_c = distances[c + 1];
		Projection slice;
		if (p_camera_is_orthogonal) {
			slice.set_orthogonal(p_camera_projection.get_viewport_half_extents().y * 2.0f, p_camera_projection.get_aspect(), near_c, far_c, false);
		} else {
			slice.set_perspective(p_camera_projection.get_fov(), p_camera_projection.get_aspect(), near_c, far_c, true);
		}
		Vector3 points[8];
		const bool res = slice.get_endpoints(p_camera_transform, points);
		ERR_CONTINUE(!res);

		Vector3 minimum(1e30f, 1e30f, 1e30f);
		Vector3 maximum(-1e30f, -1e30f, -1e30f);
		Vector3 centre;
		for (const Vector3 &point : points) {
			const Vector3 local(x.dot(point), y.dot(point), z.dot(point));
			for (int axis = 0; axis < 3; axis++) {
				minimum[axis] = MIN(minimum[axis], local[axis]);
				maximum[axis] = MAX(maximum[axis], local[axis]);
			}
			centre += point;
		}
		centre /= 8.0f;
		float radius = 0.0f;
		for (const Vector3 &point : points) {
			radius = MAX(radius, float(point.distance_to(centre)));
		}
		radius *= size / (size - 2.0f);
		const float zc = z.dot(centre);

		float widen = 0.0f;
		if (light_size > 0.0f) {
			widen = std::tan(light_size * DEGREES_TO_RADIANS) * ((pancake + radius + zc) - (zc - radius));
			maximum.x += widen;
			maximum.y += widen;
			minimum.x -= widen;
			minimum.y -= widen;
		}
		const float unit = (radius + widen) * 4.0f / size;
		const float x_lo = snapped(x.dot(centre) - (radius + widen), unit);
		const float x_hi = snapped(x.dot(centre) + (radius + widen), unit);
		const float y_lo = snapped(y.dot(centre) - (radius + widen), unit);
		const float y_hi = snapped(y.dot(centre) + (radius + widen), unit);

		DirectionalShadowCascade &cascade = shadow.cascade_data[c];
		cascade.caster_frustum.set_plane(0, Plane(x, maximum.x));
		cascade.caster_frustum.set_plane(1, Plane(-x, -minimum.x));
		cascade.caster_frustum.set_plane(2, Plane(y, maximum.y));
		cascade.caster_frustum.set_plane(3, Plane(-y, -minimum.y));
		cascade.caster_frustum.set_plane(4, Plane(z, maximum.z + 1000000.0f));
		cascade.caster_frustum.set_plane(5, Plane(-z, -minimum.z));
		cascade.caster_frustum.count = 6;

		const float width = x_hi - x_lo;
		const float height = y_hi - y_lo;
		const float top = pancake + zc + radius;
		const float zfar = top - (zc - radius);
		cascade.light_projection.set_orthogonal(-width / 2, width / 2, -height / 2, height / 2, 0, zfar);
		cascade.light_transform.basis = light_transform.basis;
		cascade.light_transform.origin = x * (x_lo + width / 2) + y * (y_lo + height / 2) + z * top;
		cascade.depth_range = zfar;
		cascade.split_far = far_c;
		cascade.texel_size = 2.0f * radius / size;
		cascade.bias_depth_scale = zfar;
		cascade.near_side_depth = top;
		cascade.atlas_uv_scale = Vector2(1.0f / width, 1.0f / height);
	}
}

void RendererSceneCull::_update_directional_shadows() {
	for (uint32_t s = 0; s < cull_frame.dir_shadow_count; s++) {
		const DirectionalShadow &shadow = cull_frame.dir_shadows[s];
		for (uint32_t c = 0; c < shadow.used_cascades; c++) {
			const DirectionalShadowCascade &cascade = shadow.cascade_data[c];
			RSG::light_storage->light_instance_set_shadow_transform(shadow.light_instance_rid, cascade.light_projection, cascade.light_transform, cascade.depth_range, cascade.split_far, int(c), cascade.texel_size, cascade.bias_depth_scale, cascade.near_side_depth, cascade.atlas_uv_scale);
			if (shadow_pass_count == MAX_SHADOW_PASSES) {
				continue;
			}
			ShadowPassRecord &pass = shadow_passes[shadow_pass_count++];
			pass.light_rid = shadow.light_instance_rid;
			pass.pass_index = int32_t(c);
			pass.casters.merge_unordered(main_cull_lists.dir_shadow_casters[s].per_cascade[c]);
		}
	}
}

bool RendererSceneCull::_positional_shadow_face(Scenario *p_scenario, Instance *p_light, const Plane *p_planes, int p_pass, const Projection &p_projection, const Transform3D &p_transform, float p_far, uint32_t p_layers) {
	InstanceLightData *light = static_cast<InstanceLightData *>(p_light->base_record);
	shadow_candidates.clear();
	if (p_scenario->spatial_indexes[SPATIAL_INDEX_GEOMETRY].get_leaf_count() > 0) {
		_index_convex_query(p_scenario, SPATIAL_INDEX_GEOMETRY, p_planes, 6, shadow_candidates);
	}
	ShadowPassRecord &pass = shadow_passes[shadow_pass_count++];
	if (light->shadow_refresh_owed != 0 && caster_culler != nullptr) {
		caster_culler->cull_local_light_casters(shadow_candidates);
	}
	const uint32_t caster_mask = RSG::light_storage->light_get_shadow_caster_mask(p_light->base);
	bool animated = false;
	for (uint64_t i = 0; i < shadow_candidates.size(); i++) {
		Instance *candidate = shadow_candidates[i];
		if (!candidate->visible || !((1 << candidate->base_type) & RenderingServer::INSTANCE_GEOMETRY_MASK)) {
			continue;
		}
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(candidate->base_record);
		if (geom == nullptr || !geom->casts_shadows || !(p_layers & candidate->layer_mask & caster_mask)) {
			continue;
		}
		// A geometry the renderer refused to create is left out alone.
		ERR_CONTINUE(geom->geometry_instance == nullptr);
		animated = animated || geom->material_is_animated;
		if (candidate->deform_mesh_instance.is_valid()) {
			RSG::mesh_storage->mesh_instance_queue_update(candidate->deform_mesh_instance);
		}
		pass.casters.push_back(geom->geometry_instance);
	}
	RSG::mesh_storage->flush_mesh_instance_updates();
	RSG::light_storage->light_instance_set_shadow_transform(light->instance, p_projection, p_transform, p_far, 0, p_pass, 0, 1.0f, 0, Vector2());
	pass.light_rid = light->instance;
	pass.pass_index = p_pass;
	return animated;
}

void RendererSceneCull::_update_positional_shadows(Scenario *p_scenario, const ViewCamera *p_view, RID p_shadow_atlas, uint32_t p_layers) {
	const PagedArray<Instance *> &lights = main_cull_lists.visible_lights;
	if (lights.size() == 0 || !p_shadow_atlas.is_valid()) {
		return;
	}
	RendererLightStorage *storage = RSG::light_storage;
	const Transform3D &camera = p_view->main_transform;
	const Projection &camera_projection = p_view->main_projection;
	const float zn = camera_projection.get_z_near();
	const Vector3 near_normal = -camera.basis.get_column(2);
	const Plane near_plane(near_normal, near_normal.dot(camera.origin + near_normal * zn));
	const Vector2 half_extents = camera_projection.get_viewport_half_extents();
	const Vector3 camera_x = camera.basis.get_column(0);
	const int32_t frame = int32_t(uint32_t(Engine::get_singleton() != nullptr ? Engine::get_singleton()->get_frames_drawn() : 0));

	for (uint64_t i = 0; i < lights.size(); i++) {
		Instance *instance = lights[i];
		InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_record);
		const RenderingServer::LightType type = storage->light_get_type(instance->base);
		if (type == RenderingServer::LIGHT_DIRECTIONAL) {
			// Directional shadows are the cascades' business.
			continue;
		}
		if (!storage->light_instance_is_shadow_visible_at_position(light->instance, camera.origin)) {
			continue;
		}

		// How much of the screen the light covers.
		const float range = storage->light_get_param(instance->base, RenderingServer::LIGHT_PARAM_RANGE);
		float coverage = 0.0f;
		if (type == RenderingServer::LIGHT_OMNI || type == RenderingServer::LIGHT_SPOT) {
			Vector3 points[2];
			if (type == RenderingServer::LIGHT_OMNI) {
				points[0] = instance->transform.origin;
				points[1] = points[0] + camera_x * range;
			} else {
				const float angle = storage->light_get_param(instance->base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE) * DEGREES_TO_RADIANS;
				const float w = range * std::sin(angle);
				const float d = range * std::cos(angle);
				points[0] = instance->transform.origin - normalized_or_zero(instance->transform.basis.get_column(2)) * d;
				points[1] = points[0] + camera_x * w;
			}
			if (!p_view->is_orthogonal) {
				for (Vector3 &point : points) {
					if (near_plane.distance_to(point) < 0) {
						point.z = -zn;
					}
					Vector3 crossing;
					if (segment_crosses(near_plane, camera.origin, point, crossing)) {
						point = crossing;
					}
				}
			}
			coverage = 2.0f * points[1].distance_to(points[0]) / (half_extents.x + half_extents.y);
		} else {
			ERR_PRINT("Invalid Light Type");
		}

		// A light several views consider in one frame stays marked for 60 frames.
		if (frame == light->last_considered_frame) {
			light->seen_by_several_views = true;
			light->shadow_deadline_frame = frame + 60;
		} else if (light->seen_by_several_views && frame >= light->shadow_deadline_frame) {
			light->seen_by_several_views = false;
			light->shadow_deadline_frame = -1;
		}
		light->last_considered_frame = frame;
		const int32_t owed_again = light->seen_by_several_views ? 1 : 2;

		if (light->shadow_refresh_owed != 0 && (caster_culler == nullptr || caster_culler->prepare_local_light(instance))) {
			light->shadow_version++;
			light->shadow_refresh_owed--;
		}
		if (!storage->shadow_atlas_update_light(p_shadow_atlas, light->instance, coverage, light->shadow_version)) {
			continue;
		}
		if (shadow_pass_count >= MAX_SHADOW_PASSES) {
			light->shadow_refresh_owed = owed_again;
			continue;
		}
		capture_timestamp("> Render Light3D " + itos(int64_t(i)));

		const Transform3D light_transform = orthonormalized(instance->transform);
		bool animated = false;
		if (type == RenderingServer::LIGHT_OMNI && storage->light_omni_get_shadow_mode(instance->base) == RenderingServer::LIGHT_OMNI_SHADOW_CUBE && storage->cube_shadows_supported()) {
			if (shadow_pass_count + 6 > MAX_SHADOW_PASSES) {
				light->shadow_refresh_owed = owed_again;
			} else {
				Projection projection;
				projection.set_perspective(90, 1, MIN(0.025f, range), range);
				for (int k = 0; k < 6; k++) {
					capture_timestamp("Cull OmniLight3D Shadow Cube, Side " + itos(k));
					const Vector3 view(CUBE_VIEW[k][0], CUBE_VIEW[k][1], CUBE_VIEW[k][2]);
					const Vector3 up(CUBE_UP[k][0], CUBE_UP[k][1], CUBE_UP[k][2]);
					const Transform3D face = light_transform * Transform3D().looking_at(view, up);
					const Vector<Plane> planes = projection.get_projection_planes(face);
					animated = _positional_shadow_face(p_scenario, instance, planes.ptr(), k, projection, face, range, p_layers) || animated;
				}
			}
		} else if (type == RenderingServer::LIGHT_OMNI) {
			if (shadow_pass_count + 2 > MAX_SHADOW_PASSES) {
				light->shadow_refresh_owed = owed_again;
			} else {
				const Basis normal_basis = light_transform.basis.inverse().transposed();
				for (int h = 0; h < 2; h++) {
					capture_timestamp("Cull OmniLight3D Shadow Paraboloid, Half " + itos(h));
					const float z = h == 0 ? -1.0f : 1.0f;
					const float s = 0.70710678f;
					const Vector3 normals[6] = { Vector3(0, 0, z), Vector3(1, 0, z) * s, Vector3(-1, 0, z) * s, Vector3(0, 1, z) * s, Vector3(0, -1, z) * s, Vector3(0, 0, -z) };
					const Vector3 points[6] = { Vector3(0, 0, range * z), normals[1] * range, normals[2] * range, normals[3] * range, normals[4] * range, Vector3() };
					Plane planes[6];
					for (int p = 0; p < 6; p++) {
						const Vector3 normal = normalized_or_zero(normal_basis.xform(normals[p]));
						planes[p] = Plane(normal, normal.dot(light_transform.xform(points[p])));
					}
					animated = _positional_shadow_face(p_scenario, instance, planes, h, Projection(), light_transform, range, p_layers) || animated;
				}
			}
		} else if (type == RenderingServer::LIGHT_SPOT) {
			capture_timestamp("Cull SpotLight3D Shadow");
			if (shadow_pass_count + 1 > MAX_SHADOW_PASSES) {
				light->shadow_refresh_owed = owed_again;
			} else {
				const float angle = storage->light_get_param(instance->base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE);
				Projection projection;
				projection.set_perspective(angle * 2.0f, 1, MIN(0.025f, range), range);
				const Vector<Plane> planes = projection.get_projection_planes(light_transform);
				animated = _positional_shadow_face(p_scenario, instance, planes.ptr(), 0, projection, light_transform, range, p_layers);
			}
		}
		if (animated) {
			light->shadow_refresh_owed = owed_again;
		}
		capture_timestamp("< Render Light3D " + itos(int64_t(i)));
	}
}

void RendererSceneCull::_empty_shadow_passes() {
	for (uint32_t i = 0; i < shadow_pass_count; i++) {
		shadow_passes[i].casters.clear();
	}
	shadow_pass_count = 0;
}
