#include "servers/rendering/storage/mesh_storage.h"

#include "core/config/engine.h"
#include "core/math/transform_blend.h"
#include "core/variant/variant_glue.h"

namespace {

void write_transform_3d(float *r_data, const Transform3D &p_transform) {
	for (int row = 0; row < 3; row++) {
		r_data[row * 4 + 0] = p_transform.basis.rows[row].x;
		r_data[row * 4 + 1] = p_transform.basis.rows[row].y;
		r_data[row * 4 + 2] = p_transform.basis.rows[row].z;
		r_data[row * 4 + 3] = p_transform.origin[row];
	}
}

Transform3D read_transform_3d(const float *p_data) {
	Transform3D transform;
	for (int row = 0; row < 3; row++) {
		transform.basis.rows[row] = Vector3(p_data[row * 4 + 0], p_data[row * 4 + 1], p_data[row * 4 + 2]);
		transform.origin[row] = p_data[row * 4 + 3];
	}
	return transform;
}

void write_transform_2d(float *r_data, const Transform2D &p_transform) {
	r_data[0] = p_transform.columns[0].x;
	r_data[1] = p_transform.columns[1].x;
	r_data[2] = 0.0f;
	r_data[3] = p_transform.columns[2].x;
	r_data[4] = p_transform.columns[0].y;
	r_data[5] = p_transform.columns[1].y;
	r_data[6] = 0.0f;
	r_data[7] = p_transform.columns[2].y;
}

void write_color(float *r_data, const Color &p_color) {
	r_data[0] = p_color.r;
	r_data[1] = p_color.g;
	r_data[2] = p_color.b;
	r_data[3] = p_color.a;
}

void lerp_floats(const float *p_prev, const float *p_curr, float *r_out, int p_count, float p_fraction) {
	for (int i = 0; i < p_count; i++) {
		r_out[i] = p_prev[i] + (p_curr[i] - p_prev[i]) * p_fraction;
	}
}

// Whether an interpolated setter may write instance p_index of the current
// buffer; reports why not.
bool instance_writable(const MultimeshInterpolationState *mmi, int p_index) {
	bool writable = false;
	[&]() {
		ERR_FAIL_COND(p_index >= mmi->_num_instances);
		ERR_FAIL_COND(p_index < 0);
		// After interpolation is switched on the buffers hold what the
		// renderer gave back, which need not cover every instance.
		ERR_FAIL_COND_MSG(int64_t(p_index + 1) * mmi->_floats_per_instance > mmi->_data_curr.size(),
				vformat("Instance %d lies past the multimesh's buffer of %d floats.", p_index, mmi->_data_curr.size()));
		writable = true;
	}();
	return writable;
}

} // namespace

void MultimeshInterpolationLists::erase_multimesh(RID p_multimesh) {
	for (LocalVector<RID> *list : { &blend_list, &tick_lists[0], &tick_lists[1] }) {
		uint32_t i = 0;
		while (i < list->size()) {
			if ((*list)[i] == p_multimesh) {
				list->remove_at_unordered(i); // the last element moves here: test it again
			} else {
				i++;
			}
		}
	}
}

// --- Operations that only forward to the renderer ---

#define RS_MESH_PASS_OWN(m_ret, m_name, m_const, m_params, m_args)
#define RS_MESH_PASS_PASS(m_ret, m_name, m_const, m_params, m_args) \
	m_ret RendererMeshStorage::m_name m_params m_const { return _##m_name m_args; }
#define RS_MESH_PASS(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	RS_MESH_PASS_##m_kind(m_ret, m_name, m_const, m_params, m_args)
RENDERER_MULTIMESH_OPS(RS_MESH_PASS)
#undef RS_MESH_PASS
#undef RS_MESH_PASS_PASS
#undef RS_MESH_PASS_OWN

// --- Operations that feed the interpolation ---

void RendererMeshStorage::multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_color_format, bool p_custom_data_format, bool p_use_indirect) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi) {
		const int vf_size_xform = p_transform_format == RenderingServer::MULTIMESH_TRANSFORM_2D ? 8 : 12;
		const int floats_per_instance = vf_size_xform + (p_color_format ? 4 : 0) + (p_custom_data_format ? 4 : 0);
		const int64_t total = int64_t(p_instances) * floats_per_instance;
		// The buffers are indexed with int: a count that does not fit is
		// refused before anything changes (the renderer would refuse it too).
		ERR_FAIL_COND_MSG(p_instances < 0 || total > INT32_MAX, vformat("Cannot allocate %d multimesh instances of %d floats.", p_instances, floats_per_instance));

		mmi->_xform_format = p_transform_format;
		mmi->_has_colors = p_color_format;
		mmi->_has_custom_data = p_custom_data_format;
		mmi->_num_instances = p_instances;
		mmi->_vf_size_xform = vf_size_xform;
		mmi->_vf_size_color = p_color_format ? 4 : 0;
		mmi->_vf_size_data = p_custom_data_format ? 4 : 0;
		mmi->_floats_per_instance = floats_per_instance;
		mmi->_data_curr.resize_initialized(total);
		mmi->_data_prev.resize_initialized(total);
		mmi->_data_blended.resize_initialized(total);
	}
	_multimesh_allocate_data(p_multimesh, p_instances, p_transform_format, p_color_format, p_custom_data_format, p_use_indirect);
}

void RendererMeshStorage::multimesh_instance_set_transform(RID p_multimesh, int p_index, const Transform3D &p_transform) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr || !mmi->_physics_interpolated) {
		_multimesh_instance_set_transform(p_multimesh, p_index, p_transform);
		return;
	}
	if (!instance_writable(mmi, p_index)) {
		return;
	}
	ERR_FAIL_COND(mmi->_vf_size_xform != 12);
	write_transform_3d(mmi->_data_curr.ptrw() + p_index * mmi->_floats_per_instance, p_transform);
	_multimesh_queue_for_blending(p_multimesh, mmi);
}

void RendererMeshStorage::multimesh_instance_set_transform_2d(RID p_multimesh, int p_index, const Transform2D &p_transform) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr || !mmi->_physics_interpolated) {
		_multimesh_instance_set_transform_2d(p_multimesh, p_index, p_transform);
		return;
	}
	if (!instance_writable(mmi, p_index)) {
		return;
	}
	ERR_FAIL_COND(mmi->_vf_size_xform != 8);
	write_transform_2d(mmi->_data_curr.ptrw() + p_index * mmi->_floats_per_instance, p_transform);
	_multimesh_queue_for_blending(p_multimesh, mmi);
}

void RendererMeshStorage::multimesh_instance_set_color(RID p_multimesh, int p_index, const Color &p_color) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr || !mmi->_physics_interpolated) {
		_multimesh_instance_set_color(p_multimesh, p_index, p_color);
		return;
	}
	if (!instance_writable(mmi, p_index)) {
		return;
	}
	ERR_FAIL_COND(mmi->_vf_size_color == 0);
	write_color(mmi->_data_curr.ptrw() + p_index * mmi->_floats_per_instance + mmi->_vf_size_xform, p_color);
	_multimesh_queue_for_blending(p_multimesh, mmi);
}

void RendererMeshStorage::multimesh_instance_set_custom_data(RID p_multimesh, int p_index, const Color &p_custom_data) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr || !mmi->_physics_interpolated) {
		_multimesh_instance_set_custom_data(p_multimesh, p_index, p_custom_data);
		return;
	}
	if (!instance_writable(mmi, p_index)) {
		return;
	}
	ERR_FAIL_COND(mmi->_vf_size_data == 0);
	write_color(mmi->_data_curr.ptrw() + p_index * mmi->_floats_per_instance + mmi->_vf_size_xform + mmi->_vf_size_color, p_custom_data);
	_multimesh_queue_for_blending(p_multimesh, mmi);
}

void RendererMeshStorage::multimesh_set_buffer(RID p_multimesh, const PackedFloat32Array &p_buffer) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr || !mmi->_physics_interpolated) {
		_multimesh_set_buffer(p_multimesh, p_buffer);
		return;
	}
	ERR_FAIL_COND_MSG(p_buffer.size() != mmi->_data_curr.size(), vformat("Buffer should have %d elements, got %d instead.", mmi->_data_curr.size(), p_buffer.size()));
	mmi->_data_curr = p_buffer;
	_multimesh_queue_for_blending(p_multimesh, mmi);
}

void RendererMeshStorage::multimesh_set_buffer_interpolated(RID p_multimesh, const PackedFloat32Array &p_buffer, const PackedFloat32Array &p_buffer_prev) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr) {
		return;
	}
	ERR_FAIL_COND_MSG(p_buffer.size() != mmi->_data_curr.size(), vformat("Buffer for current frame should have %d elements, got %d instead.", mmi->_data_curr.size(), p_buffer.size()));
	ERR_FAIL_COND_MSG(p_buffer_prev.size() != mmi->_data_prev.size(), vformat("Buffer for previous frame should have %d elements, got %d instead.", mmi->_data_prev.size(), p_buffer_prev.size()));
	mmi->_data_prev = p_buffer_prev;
	mmi->_data_curr = p_buffer;
	_multimesh_queue_for_blending(p_multimesh, mmi);
}

void RendererMeshStorage::multimesh_set_physics_interpolated(RID p_multimesh, bool p_interpolated) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr || mmi->_physics_interpolated == p_interpolated) {
		return;
	}
	mmi->_physics_interpolated = p_interpolated;
	if (p_interpolated) {
		mmi->_data_curr = _multimesh_get_buffer(p_multimesh);
		mmi->_data_prev = mmi->_data_curr;
		mmi->_data_blended = mmi->_data_curr;
	}
}

void RendererMeshStorage::multimesh_set_physics_interpolation_quality(RID p_multimesh, RenderingServer::MultimeshPhysicsInterpolationQuality p_quality) {
	ERR_FAIL_COND((p_quality < 0) || (p_quality > 1));
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi) {
		mmi->_interp_quality = p_quality;
	}
}

void RendererMeshStorage::multimesh_instance_reset_physics_interpolation(RID p_multimesh, int p_index) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr) {
		return;
	}
	ERR_FAIL_INDEX(p_index, mmi->_num_instances);
	const int64_t start = int64_t(p_index) * mmi->_floats_per_instance;
	const int64_t end = start + mmi->_floats_per_instance;
	ERR_FAIL_COND_MSG(end > mmi->_data_curr.size() || end > mmi->_data_prev.size(),
			vformat("Instance %d lies past the multimesh's buffer of %d floats.", p_index, mmi->_data_curr.size()));
	float *prev = mmi->_data_prev.ptrw();
	const float *curr = mmi->_data_curr.ptr();
	for (int64_t i = start; i < end; i++) {
		prev[i] = curr[i];
	}
}

void RendererMeshStorage::multimesh_instances_reset_physics_interpolation(RID p_multimesh) {
	MultimeshInterpolationState *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi == nullptr || mmi->_data_curr.is_empty()) {
		return;
	}
	ERR_FAIL_COND(mmi->_data_prev.size() != mmi->_data_curr.size());
	float *prev = mmi->_data_prev.ptrw();
	const float *curr = mmi->_data_curr.ptr();
	for (int i = 0; i < mmi->_data_curr.size(); i++) {
		prev[i] = curr[i];
	}
}

void RendererMeshStorage::_multimesh_queue_for_blending(RID p_multimesh, MultimeshInterpolationState *r_mmi) {
	if (!r_mmi->_in_blend_list) {
		r_mmi->_in_blend_list = true;
		multimesh_interpolation_lists.blend_list.push_back(p_multimesh);
	}
	if (!r_mmi->_in_tick_list) {
		r_mmi->_in_tick_list = true;
		multimesh_interpolation_lists.tick_list_curr->push_back(p_multimesh);
	}
}

// --- The periodic steps ---

void RendererMeshStorage::multimesh_interpolation_tick(bool p_active) {
	MultimeshInterpolationLists &lists = multimesh_interpolation_lists;

	// Retire what changed in the tick before but not in the one just ended:
	// the renderer draws its last values as they are.
	const LocalVector<RID> &prev_list = *lists.tick_list_prev;
	for (uint32_t i = 0; i < prev_list.size(); i++) {
		const RID rid = prev_list[i];
		MultimeshInterpolationState *mmi = _multimesh_get_interpolator(rid);
		if (mmi) {
			if (mmi->_in_tick_list) {
				continue;
			}
			mmi->_in_blend_list = false;
			mmi->_data_blended = mmi->_data_curr;
			mmi->_data_prev = mmi->_data_curr;
			_multimesh_set_buffer(rid, mmi->_data_blended);
		}
		lists.blend_list.erase(rid);
	}

	if (p_active) {
		const LocalVector<RID> &curr_list = *lists.tick_list_curr;
		for (uint32_t i = 0; i < curr_list.size(); i++) {
			const RID rid = curr_list[i];
			MultimeshInterpolationState *mmi = _multimesh_get_interpolator(rid);
			if (mmi) {
				mmi->_in_tick_list = false;
				mmi->_data_prev = mmi->_data_curr;
			}
		}
	}

	std::swap(lists.tick_list_curr, lists.tick_list_prev);
	lists.tick_list_curr->clear();
}

void RendererMeshStorage::multimesh_interpolation_frame(bool p_active) {
	if (!p_active) {
		return;
	}
	const float fraction = float(Engine::get_singleton()->get_physics_interpolation_fraction());

	const LocalVector<RID> &blend_list = multimesh_interpolation_lists.blend_list;
	for (uint32_t i = 0; i < blend_list.size(); i++) {
		const RID rid = blend_list[i];
		MultimeshInterpolationState *mmi = _multimesh_get_interpolator(rid);
		if (mmi == nullptr) {
			continue;
		}
		mmi->_data_blended.resize(mmi->_data_curr.size());
		float *out = mmi->_data_blended.ptrw();
		const float *prev = mmi->_data_prev.ptr();
		const float *curr = mmi->_data_curr.ptr();

		const int stride = mmi->_floats_per_instance;
		// The two tick buffers always have one size; the smaller bounds the
		// reads should a renderer ever hand back something else.
		const int floats = MIN(mmi->_data_curr.size(), mmi->_data_prev.size());
		const int instances = stride ? floats / stride : 0;
		const bool blend_bases = mmi->_interp_quality != RenderingServer::MULTIMESH_INTERP_QUALITY_FAST && mmi->_vf_size_xform == 12;

		for (int n = 0; n < instances; n++) {
			const int offset = n * stride;
			const float *p = prev + offset;
			const float *c = curr + offset;
			float *o = out + offset;
			if (blend_bases) {
				Transform3D blended;
				TransformBlend::blend_3d(read_transform_3d(p), read_transform_3d(c), blended, fraction);
				write_transform_3d(o, blended);
			} else {
				lerp_floats(p, c, o, mmi->_vf_size_xform, fraction);
			}
			// Colour and custom data follow the transform, each 0 or 4 floats.
			const int tail = mmi->_vf_size_xform;
			lerp_floats(p + tail, c + tail, o + tail, mmi->_vf_size_color + mmi->_vf_size_data, fraction);
		}
		_multimesh_set_buffer(rid, mmi->_data_blended);
	}
}
