// Built-in method tables of RID, NodePath, Callable, Signal, Transform2D,
// Basis, AABB, Transform3D, Projection and Dictionary.
//
// Registration order within a type is the order its methods are listed in,
// so the lines below are in that order. Most methods bind the value type's
// own operation; the functions here cover the vararg Callable and Signal
// methods, the AABB intersection tests that answer a point or null, and the
// few methods whose registered constness or signature differs from the C++
// member's.
#include "core/variant/variant_call.h"

#include "core/variant/variant_call_bind.h"

namespace {

// --- Callable ---------------------------------------------------------------

// Vararg forms: each checks its own arguments.
void func_Callable_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	VariantInternal::get<Callable>(p_base)->callp(p_args, p_argcount, r_ret, r_error);
}

void func_Callable_call_deferred(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	(void)r_error;
	VariantInternal::get<Callable>(p_base)->call_deferredp(p_args, p_argcount);
}

void func_Callable_rpc(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	VariantInternal::get<Callable>(p_base)->rpcp(0, p_args, p_argcount, r_error);
}

void func_Callable_rpc_id(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	// The peer must already be an int: no conversion is tried.
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	const int peer = int(int64_t(*p_args[0]));
	VariantInternal::get<Callable>(p_base)->rpcp(peer, p_args + 1, p_argcount - 1, r_error);
}

void func_Callable_bind(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_error;
	r_ret = VariantInternal::get<Callable>(p_base)->bindp(p_args, p_argcount);
}

// --- Signal -------------------------------------------------------------------

void func_Signal_emit(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	(void)r_error;
	VariantInternal::get<Signal>(p_base)->emit(p_args, p_argcount);
}

// --- AABB -------------------------------------------------------------------

// The hit point, or null when the segment misses the box.
Variant func_AABB_intersects_segment(::AABB *p_instance, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 point;
	if (p_instance->intersects_segment(p_from, p_to, &point)) {
		return point;
	}
	return Variant();
}

// The hit point, `from` itself for a ray that starts inside, or null.
Variant func_AABB_intersects_ray(::AABB *p_instance, const Vector3 &p_from, const Vector3 &p_dir) {
	Vector3 point;
	bool inside = false;
	if (p_instance->find_intersects_ray(p_from, p_dir, inside, &point)) {
		if (inside) {
			return p_from;
		}
		return point;
	}
	return Variant();
}


// Registered as changing the callable, as scripts have always seen it.
Callable func_Callable_bindv(Callable *p_instance, const Array &p_arguments) {
	return p_instance->bindv(p_arguments);
}

int func_Callable_get_argument_count(Callable *p_instance) {
	return p_instance->get_argument_count();
}

} // namespace

void register_misc_methods() {
	// RID
	bind_method<&::RID::is_valid>("is_valid", sarray(), varray());
	bind_method<&::RID::get_id>("get_id", sarray(), varray());

	// NodePath
	bind_method<&NodePath::is_absolute>("is_absolute", sarray(), varray());
	bind_method<&NodePath::get_name_count>("get_name_count", sarray(), varray());
	bind_method<&NodePath::get_name>("get_name", sarray("idx"), varray());
	bind_method<&NodePath::get_subname_count>("get_subname_count", sarray(), varray());
	bind_method<&NodePath::hash>("hash", sarray(), varray());
	bind_method<&NodePath::get_subname>("get_subname", sarray("idx"), varray());
	bind_method<&NodePath::get_concatenated_names>("get_concatenated_names", sarray(), varray());
	bind_method<&NodePath::get_concatenated_subnames>("get_concatenated_subnames", sarray(), varray());
	bind_method<&NodePath::slice>("slice", sarray("begin", "end"), varray(2147483647));
	bind_method<&NodePath::get_as_property_path>("get_as_property_path", sarray(), varray());
	bind_method<&NodePath::is_empty>("is_empty", sarray(), varray());

	// Callable
	bind_static<&Callable::create>(Variant::CALLABLE, "create", sarray("variant", "method"), varray());
	bind_method<&Callable::callv>("callv", sarray("arguments"), varray());
	bind_method<&Callable::is_null>("is_null", sarray(), varray());
	bind_method<&Callable::is_custom>("is_custom", sarray(), varray());
	bind_method<&Callable::is_standard>("is_standard", sarray(), varray());
	bind_method<&Callable::is_valid>("is_valid", sarray(), varray());
	bind_method<&Callable::get_object>("get_object", sarray(), varray());
	bind_method<&Callable::get_object_id>("get_object_id", sarray(), varray());
	bind_method<&Callable::get_method>("get_method", sarray(), varray());
	bind_function<&func_Callable_get_argument_count>("get_argument_count", true, sarray(), varray());
	bind_method<&Callable::get_bound_arguments_count>("get_bound_arguments_count", sarray(), varray());
	bind_method<&Callable::get_bound_arguments>("get_bound_arguments", sarray(), varray());
	bind_method<&Callable::get_unbound_arguments_count>("get_unbound_arguments_count", sarray(), varray());
	bind_method<&Callable::hash>("hash", sarray(), varray());
	bind_function<&func_Callable_bindv>("bindv", false, sarray("arguments"), varray());
	bind_method<&Callable::unbind>("unbind", sarray("argcount"), varray());
	bind_vararg<&func_Callable_call, Callable, Variant>("call", true, sarray());
	bind_vararg<&func_Callable_call_deferred, Callable, void>("call_deferred", true, sarray());
	bind_vararg<&func_Callable_rpc, Callable, void>("rpc", true, sarray());
	bind_vararg<&func_Callable_rpc_id, Callable, void, int64_t>("rpc_id", true, sarray("peer_id"));
	bind_vararg<&func_Callable_bind, Callable, Callable>("bind", true, sarray());

	// Signal
	bind_method<&Signal::is_null>("is_null", sarray(), varray());
	bind_method<&Signal::get_object>("get_object", sarray(), varray());
	bind_method<&Signal::get_object_id>("get_object_id", sarray(), varray());
	bind_method<&Signal::get_name>("get_name", sarray(), varray());
	bind_method<&Signal::connect>("connect", sarray("callable", "flags"), varray(0));
	bind_method<&Signal::disconnect>("disconnect", sarray("callable"), varray());
	bind_method<&Signal::is_connected>("is_connected", sarray("callable"), varray());
	bind_method<&Signal::get_connections>("get_connections", sarray(), varray());
	bind_method<&Signal::has_connections>("has_connections", sarray(), varray());
	bind_vararg<&func_Signal_emit, Signal, void>("emit", true, sarray());

	// Transform2D
	bind_method<&Transform2D::inverse>("inverse", sarray(), varray());
	bind_method<&Transform2D::affine_inverse>("affine_inverse", sarray(), varray());
	bind_method<&Transform2D::get_rotation>("get_rotation", sarray(), varray());
	bind_method<&Transform2D::get_origin>("get_origin", sarray(), varray());
	bind_method<&Transform2D::get_scale>("get_scale", sarray(), varray());
	bind_method<&Transform2D::get_skew>("get_skew", sarray(), varray());
	bind_method<&Transform2D::orthonormalized>("orthonormalized", sarray(), varray());
	bind_method<&Transform2D::rotated>("rotated", sarray("angle"), varray());
	bind_method<&Transform2D::rotated_local>("rotated_local", sarray("angle"), varray());
	bind_method<&Transform2D::scaled>("scaled", sarray("scale"), varray());
	bind_method<&Transform2D::scaled_local>("scaled_local", sarray("scale"), varray());
	bind_method<&Transform2D::translated>("translated", sarray("offset"), varray());
	bind_method<&Transform2D::translated_local>("translated_local", sarray("offset"), varray());
	bind_method<&Transform2D::determinant>("determinant", sarray(), varray());
	bind_method<&Transform2D::basis_xform>("basis_xform", sarray("v"), varray());
	bind_method<&Transform2D::basis_xform_inv>("basis_xform_inv", sarray("v"), varray());
	bind_method<&Transform2D::interpolate_with>("interpolate_with", sarray("xform", "weight"), varray());
	bind_method<&Transform2D::is_conformal>("is_conformal", sarray(), varray());
	bind_method<&Transform2D::is_equal_approx>("is_equal_approx", sarray("xform"), varray());
	bind_method<&Transform2D::is_finite>("is_finite", sarray(), varray());
	bind_method<&Transform2D::looking_at>("looking_at", sarray("target"), varray(Vector2()));

	// Basis
	bind_method<&Basis::inverse>("inverse", sarray(), varray());
	bind_method<&Basis::transposed>("transposed", sarray(), varray());
	bind_method<&Basis::orthonormalized>("orthonormalized", sarray(), varray());
	bind_method<&Basis::determinant>("determinant", sarray(), varray());
	bind_method<static_cast<Basis (Basis::*)(const Vector3 &, real_t) const>(&Basis::rotated)>("rotated", sarray("axis", "angle"), varray());
	bind_method<&Basis::scaled>("scaled", sarray("scale"), varray());
	bind_method<&Basis::scaled_local>("scaled_local", sarray("scale"), varray());
	bind_method<&Basis::get_scale>("get_scale", sarray(), varray());
	bind_method<&Basis::get_euler>("get_euler", sarray("order"), varray(int32_t(EulerOrder::YXZ)));
	bind_method<&Basis::tdotx>("tdotx", sarray("with"), varray());
	bind_method<&Basis::tdoty>("tdoty", sarray("with"), varray());
	bind_method<&Basis::tdotz>("tdotz", sarray("with"), varray());
	bind_method<&Basis::slerp>("slerp", sarray("to", "weight"), varray());
	bind_method<&Basis::is_conformal>("is_conformal", sarray(), varray());
	bind_method<&Basis::is_equal_approx>("is_equal_approx", sarray("b"), varray());
	bind_method<&Basis::is_finite>("is_finite", sarray(), varray());
	bind_method<&Basis::get_rotation_quaternion>("get_rotation_quaternion", sarray(), varray());
	bind_static<&Basis::looking_at>(Variant::BASIS, "looking_at", sarray("target", "up", "use_model_front"), varray(Vector3(0, 1, 0), false));
	bind_static<&Basis::from_scale>(Variant::BASIS, "from_scale", sarray("scale"), varray());
	bind_static<&Basis::from_euler>(Variant::BASIS, "from_euler", sarray("euler", "order"), varray(int32_t(EulerOrder::YXZ)));

	// AABB
	bind_method<&::AABB::abs>("abs", sarray(), varray());
	bind_method<&::AABB::get_center>("get_center", sarray(), varray());
	bind_method<&::AABB::get_volume>("get_volume", sarray(), varray());
	bind_method<&::AABB::has_volume>("has_volume", sarray(), varray());
	bind_method<&::AABB::has_surface>("has_surface", sarray(), varray());
	bind_method<&::AABB::has_point>("has_point", sarray("point"), varray());
	bind_method<&::AABB::is_equal_approx>("is_equal_approx", sarray("aabb"), varray());
	bind_method<&::AABB::is_finite>("is_finite", sarray(), varray());
	bind_method<&::AABB::intersects>("intersects", sarray("with"), varray());
	bind_method<&::AABB::encloses>("encloses", sarray("with"), varray());
	bind_method<&::AABB::intersects_plane>("intersects_plane", sarray("plane"), varray());
	bind_method<&::AABB::intersection>("intersection", sarray("with"), varray());
	bind_method<&::AABB::merge>("merge", sarray("with"), varray());
	bind_method<&::AABB::expand>("expand", sarray("to_point"), varray());
	bind_method<&::AABB::grow>("grow", sarray("by"), varray());
	bind_method<&::AABB::get_support>("get_support", sarray("direction"), varray());
	bind_method<&::AABB::get_longest_axis>("get_longest_axis", sarray(), varray());
	bind_method<&::AABB::get_longest_axis_index>("get_longest_axis_index", sarray(), varray());
	bind_method<&::AABB::get_longest_axis_size>("get_longest_axis_size", sarray(), varray());
	bind_method<&::AABB::get_shortest_axis>("get_shortest_axis", sarray(), varray());
	bind_method<&::AABB::get_shortest_axis_index>("get_shortest_axis_index", sarray(), varray());
	bind_method<&::AABB::get_shortest_axis_size>("get_shortest_axis_size", sarray(), varray());
	bind_method<&::AABB::get_endpoint>("get_endpoint", sarray("idx"), varray());
	bind_function<&func_AABB_intersects_segment>("intersects_segment", true, sarray("from", "to"), varray());
	bind_function<&func_AABB_intersects_ray>("intersects_ray", true, sarray("from", "dir"), varray());

	// Transform3D
	bind_method<&Transform3D::inverse>("inverse", sarray(), varray());
	bind_method<&Transform3D::affine_inverse>("affine_inverse", sarray(), varray());
	bind_method<&Transform3D::orthonormalized>("orthonormalized", sarray(), varray());
	bind_method<&Transform3D::rotated>("rotated", sarray("axis", "angle"), varray());
	bind_method<&Transform3D::rotated_local>("rotated_local", sarray("axis", "angle"), varray());
	bind_method<&Transform3D::scaled>("scaled", sarray("scale"), varray());
	bind_method<&Transform3D::scaled_local>("scaled_local", sarray("scale"), varray());
	bind_method<&Transform3D::translated>("translated", sarray("offset"), varray());
	bind_method<&Transform3D::translated_local>("translated_local", sarray("offset"), varray());
	bind_method<&Transform3D::looking_at>("looking_at", sarray("target", "up", "use_model_front"), varray(Vector3(0, 1, 0), false));
	bind_method<&Transform3D::interpolate_with>("interpolate_with", sarray("xform", "weight"), varray());
	bind_method<&Transform3D::is_equal_approx>("is_equal_approx", sarray("xform"), varray());
	bind_method<&Transform3D::is_finite>("is_finite", sarray(), varray());

	// Projection
	bind_static<&Projection::create_depth_correction>(Variant::PROJECTION, "create_depth_correction", sarray("flip_y"), varray());
	bind_static<&Projection::create_light_atlas_rect>(Variant::PROJECTION, "create_light_atlas_rect", sarray("rect"), varray());
	bind_static<&Projection::create_perspective>(Variant::PROJECTION, "create_perspective", sarray("fovy", "aspect", "z_near", "z_far", "flip_fov"), varray(false));
	bind_static<&Projection::create_perspective_hmd>(Variant::PROJECTION, "create_perspective_hmd", sarray("fovy", "aspect", "z_near", "z_far", "flip_fov", "eye", "intraocular_dist", "convergence_dist"), varray());
	bind_static<&Projection::create_for_hmd>(Variant::PROJECTION, "create_for_hmd", sarray("eye", "aspect", "intraocular_dist", "display_width", "display_to_lens", "oversample", "z_near", "z_far"), varray());
	bind_static<&Projection::create_orthogonal>(Variant::PROJECTION, "create_orthogonal", sarray("left", "right", "bottom", "top", "z_near", "z_far"), varray());
	bind_static<&Projection::create_orthogonal_aspect>(Variant::PROJECTION, "create_orthogonal_aspect", sarray("size", "aspect", "z_near", "z_far", "flip_fov"), varray(false));
	bind_static<&Projection::create_frustum>(Variant::PROJECTION, "create_frustum", sarray("left", "right", "bottom", "top", "z_near", "z_far"), varray());
	bind_static<&Projection::create_frustum_aspect>(Variant::PROJECTION, "create_frustum_aspect", sarray("size", "aspect", "offset", "z_near", "z_far", "flip_fov"), varray(false));
	bind_static<&Projection::create_fit_aabb>(Variant::PROJECTION, "create_fit_aabb", sarray("aabb"), varray());
	bind_method<&Projection::determinant>("determinant", sarray(), varray());
	bind_method<&Projection::perspective_znear_adjusted>("perspective_znear_adjusted", sarray("new_znear"), varray());
	bind_method<&Projection::get_projection_plane>("get_projection_plane", sarray("plane"), varray());
	bind_method<&Projection::flipped_y>("flipped_y", sarray(), varray());
	bind_method<&Projection::jitter_offseted>("jitter_offseted", sarray("offset"), varray());
	bind_static<&Projection::get_fovy>(Variant::PROJECTION, "get_fovy", sarray("fovx", "aspect"), varray());
	bind_method<&Projection::get_z_far>("get_z_far", sarray(), varray());
	bind_method<&Projection::get_z_near>("get_z_near", sarray(), varray());
	bind_method<&Projection::get_aspect>("get_aspect", sarray(), varray());
	bind_method<&Projection::get_fov>("get_fov", sarray(), varray());
	bind_method<&Projection::is_orthogonal>("is_orthogonal", sarray(), varray());
	bind_method<&Projection::get_viewport_half_extents>("get_viewport_half_extents", sarray(), varray());
	bind_method<&Projection::get_far_plane_half_extents>("get_far_plane_half_extents", sarray(), varray());
	bind_method<&Projection::inverse>("inverse", sarray(), varray());
	bind_method<&Projection::get_pixels_per_meter>("get_pixels_per_meter", sarray("for_pixel_width"), varray());
	bind_method<&Projection::get_lod_multiplier>("get_lod_multiplier", sarray(), varray());

	// Dictionary
	bind_method<&Dictionary::size>("size", sarray(), varray());
	bind_method<&Dictionary::is_empty>("is_empty", sarray(), varray());
	bind_method<&Dictionary::clear>("clear", sarray(), varray());
	bind_method<&Dictionary::assign>("assign", sarray("dictionary"), varray());
	bind_method<&Dictionary::sort>("sort", sarray(), varray());
	bind_method<&Dictionary::merge>("merge", sarray("dictionary", "overwrite"), varray(false));
	bind_method<&Dictionary::merged>("merged", sarray("dictionary", "overwrite"), varray(false));
	bind_method<&Dictionary::has>("has", sarray("key"), varray());
	bind_method<&Dictionary::has_all>("has_all", sarray("keys"), varray());
	bind_method<&Dictionary::find_key>("find_key", sarray("value"), varray());
	bind_method<&Dictionary::erase>("erase", sarray("key"), varray());
	bind_method<&Dictionary::hash>("hash", sarray(), varray());
	bind_method<&Dictionary::keys>("keys", sarray(), varray());
	bind_method<&Dictionary::values>("values", sarray(), varray());
	bind_method<&Dictionary::duplicate>("duplicate", sarray("deep"), varray(false));
	bind_method<&Dictionary::duplicate_deep>("duplicate_deep", sarray("deep_subresources_mode"), varray(1));
	bind_method<&Dictionary::get>("get", sarray("key", "default"), varray(Variant()));
	bind_method<&Dictionary::get_or_add>("get_or_add", sarray("key", "default"), varray(Variant()));
	bind_method<&Dictionary::set>("set", sarray("key", "value"), varray());
	bind_method<&Dictionary::is_typed>("is_typed", sarray(), varray());
	bind_method<&Dictionary::is_typed_key>("is_typed_key", sarray(), varray());
	bind_method<&Dictionary::is_typed_value>("is_typed_value", sarray(), varray());
	bind_method<&Dictionary::is_same_typed>("is_same_typed", sarray("dictionary"), varray());
	bind_method<&Dictionary::is_same_typed_key>("is_same_typed_key", sarray("dictionary"), varray());
	bind_method<&Dictionary::is_same_typed_value>("is_same_typed_value", sarray("dictionary"), varray());
	bind_method<&Dictionary::get_typed_key_builtin>("get_typed_key_builtin", sarray(), varray());
	bind_method<&Dictionary::get_typed_value_builtin>("get_typed_value_builtin", sarray(), varray());
	bind_method<&Dictionary::get_typed_key_class_name>("get_typed_key_class_name", sarray(), varray());
	bind_method<&Dictionary::get_typed_value_class_name>("get_typed_value_class_name", sarray(), varray());
	bind_method<&Dictionary::get_typed_key_script>("get_typed_key_script", sarray(), varray());
	bind_method<&Dictionary::get_typed_value_script>("get_typed_value_script", sarray(), varray());
	bind_method<&Dictionary::make_read_only>("make_read_only", sarray(), varray());
	bind_method<&Dictionary::is_read_only>("is_read_only", sarray(), varray());
	bind_method<&Dictionary::recursive_equal>("recursive_equal", sarray("dictionary", "recursion_count"), varray());
}
