#include "servers/xr/xr_face_tracker.h"

void XRFaceTracker::set_tracker_type(XRServer::TrackerType p_type) {
	ERR_FAIL_COND_MSG(p_type != XRServer::TRACKER_FACE, "XRFaceTracker must be of type TRACKER_FACE.");
}

float XRFaceTracker::get_blend_shape(BlendShapeEntry p_blend_shape) const {
	return XR_TRACKER_INDEX_OK(p_blend_shape, FT_MAX) ? blend_shape_values[p_blend_shape] : 0.0f;
}

void XRFaceTracker::set_blend_shape(BlendShapeEntry p_blend_shape, float p_value) {
	if (XR_TRACKER_INDEX_OK(p_blend_shape, FT_MAX)) {
		blend_shape_values[p_blend_shape] = p_value;
	}
}

PackedFloat32Array XRFaceTracker::get_blend_shapes() const {
	PackedFloat32Array values;
	values.resize(FT_MAX);
	float *w = values.ptrw();
	for (int i = 0; i < FT_MAX; i++) {
		w[i] = blend_shape_values[i];
	}
	return values;
}

void XRFaceTracker::set_blend_shapes(const PackedFloat32Array &p_blend_shapes) {
	ERR_FAIL_COND(p_blend_shapes.size() != FT_MAX);
	for (int i = 0; i < FT_MAX; i++) {
		blend_shape_values[i] = p_blend_shapes[i];
	}
}

void XRFaceTracker::_bind_methods() {
	const StringName cls = get_class_static();
#define XR_FACE_TRACKER_BIND_ENTRY(m_name) ClassDB::bind_integer_constant(cls, "BlendShapeEntry", #m_name, m_name);
	XR_FACE_TRACKER_BLEND_SHAPES(XR_FACE_TRACKER_BIND_ENTRY)
#undef XR_FACE_TRACKER_BIND_ENTRY
	ClassDB::bind_integer_constant(cls, "BlendShapeEntry", "FT_MAX", FT_MAX);

	ClassDB::bind_method(D_METHOD("get_blend_shape", "blend_shape"), &XRFaceTracker::get_blend_shape);
	ClassDB::bind_method(D_METHOD("set_blend_shape", "blend_shape", "weight"), &XRFaceTracker::set_blend_shape);
	ClassDB::bind_method(D_METHOD("get_blend_shapes"), &XRFaceTracker::get_blend_shapes);
	ClassDB::bind_method(D_METHOD("set_blend_shapes", "weights"), &XRFaceTracker::set_blend_shapes);
	ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_FLOAT32_ARRAY, "blend_shapes"), "set_blend_shapes", "get_blend_shapes");
	ClassDB::set_property_default_value(cls, "blend_shapes", PackedFloat32Array());
}
