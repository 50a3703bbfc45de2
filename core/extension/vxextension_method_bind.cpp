#include "core/extension/vxextension_method_bind.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_internal.h"

VXExtensionMethodBind::VXExtensionMethodBind(const VXExtensionMethodDesc *p_desc) {
	method_data = p_desc->method_data;
	call_fn = p_desc->call_fn;
	ptrcall_fn = p_desc->ptrcall_fn;
	set_name(p_desc->name ? *p_desc->name : StringName());

	return_info = PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT);
	if (p_desc->has_return && p_desc->return_info) {
		return_info = property_info_from_extension(*p_desc->return_info);
		return_metadata = p_desc->return_metadata;
	}
	argument_count = p_desc->argument_count;
	for (uint32_t i = 0; i < argument_count; i++) {
		argument_infos.push_back(p_desc->argument_infos ? property_info_from_extension(p_desc->argument_infos[i]) : PropertyInfo());
		argument_metadata.push_back(p_desc->argument_metadata ? p_desc->argument_metadata[i] : 0);
	}

	set_hint_flags(p_desc->flags);
	vararg = (p_desc->flags & METHOD_FLAG_VARARG) != 0;
	_set_returns(p_desc->has_return != 0);
	_set_const((p_desc->flags & METHOD_FLAG_CONST) != 0);
	_set_static((p_desc->flags & METHOD_FLAG_STATIC) != 0);
	_generate_argument_types(int(argument_count));

	Vector<Variant> defaults;
	for (uint32_t i = 0; i < p_desc->default_count && p_desc->default_values; i++) {
		defaults.push_back(p_desc->default_values[i] ? *p_desc->default_values[i] : Variant());
	}
	set_default_arguments(defaults);
}

Variant::Type VXExtensionMethodBind::_compute_argument_type(int p_argument) const {
	if (p_argument < 0) {
		return return_info.type;
	}
	ERR_FAIL_INDEX_V(p_argument, argument_infos.size(), Variant::NIL);
	return argument_infos[p_argument].type;
}

PropertyInfo VXExtensionMethodBind::_compute_argument_info(int p_argument) const {
	if (p_argument < 0) {
		return return_info;
	}
	ERR_FAIL_INDEX_V(p_argument, argument_infos.size(), PropertyInfo());
	return argument_infos[p_argument];
}

int32_t VXExtensionMethodBind::get_argument_metadata(int p_argument) const {
	if (p_argument < 0) {
		return return_metadata;
	}
	ERR_FAIL_INDEX_V(p_argument, argument_metadata.size(), 0);
	return argument_metadata[p_argument];
}

void *VXExtensionMethodBind::_instance_of(Object *p_object) const {
	if (is_static() || p_object == nullptr) {
		return nullptr;
	}
	return p_object->_get_extension_instance();
}

Variant VXExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const {
	Variant ret;
	if (unlikely(call_fn == nullptr)) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		ERR_FAIL_V_MSG(ret, "Extension method '" + String(get_name()) + "' has no call function.");
	}
	const Variant **args = p_args;
	int count = p_arg_count;
	const Variant *filled[64];
	if (!vararg) {
		// The library trusts the count it is given: too many or too few
		// arguments never reach it, and missing trailing ones come from the
		// defaults.
		const int declared = int(argument_count);
		const int defaults = get_default_argument_count();
		if (p_arg_count > declared) {
			r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
			r_error.expected = declared;
			return ret;
		}
		if (p_arg_count < declared - defaults || declared > int(std::size(filled))) {
			r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
			r_error.expected = declared - defaults;
			return ret;
		}
		if (p_arg_count < declared) {
			const Vector<Variant> &default_values = get_default_arguments();
			for (int i = 0; i < declared; i++) {
				filled[i] = i < p_arg_count ? p_args[i] : &default_values[i - (declared - defaults)];
			}
			args = filled;
			count = declared;
		}
	}
	VXExtensionCallErrorRecord error = { Callable::CallError::CALL_OK, 0, 0 };
	call_fn(method_data, _instance_of(p_object), args, int64_t(count), &ret, &error);
	r_error.error = Callable::CallError::Error(error.error);
	r_error.argument = error.argument;
	r_error.expected = error.expected;
	return ret;
}

void *VXExtensionMethodBind::payload_pointer(Variant *p_value) {
	switch (p_value->get_type()) {
		case Variant::NIL:
			return nullptr;
		case Variant::TRANSFORM2D:
			return VariantInternal::get<Transform2D>(p_value);
		case Variant::AABB:
			return VariantInternal::get<::AABB>(p_value);
		case Variant::BASIS:
			return VariantInternal::get<Basis>(p_value);
		case Variant::TRANSFORM3D:
			return VariantInternal::get<Transform3D>(p_value);
		case Variant::PROJECTION:
			return VariantInternal::get<Projection>(p_value);
		case Variant::OBJECT:
			return const_cast<Object **>(&VariantInternal::get_object_data(p_value).obj);
		case Variant::PACKED_BYTE_ARRAY:
			return VariantInternal::get<PackedByteArray>(p_value);
		case Variant::PACKED_INT32_ARRAY:
			return VariantInternal::get<PackedInt32Array>(p_value);
		case Variant::PACKED_INT64_ARRAY:
			return VariantInternal::get<PackedInt64Array>(p_value);
		case Variant::PACKED_FLOAT32_ARRAY:
			return VariantInternal::get<PackedFloat32Array>(p_value);
		case Variant::PACKED_FLOAT64_ARRAY:
			return VariantInternal::get<PackedFloat64Array>(p_value);
		case Variant::PACKED_STRING_ARRAY:
			return VariantInternal::get<PackedStringArray>(p_value);
		case Variant::PACKED_VECTOR2_ARRAY:
			return VariantInternal::get<PackedVector2Array>(p_value);
		case Variant::PACKED_VECTOR3_ARRAY:
			return VariantInternal::get<PackedVector3Array>(p_value);
		case Variant::PACKED_COLOR_ARRAY:
			return VariantInternal::get<PackedColorArray>(p_value);
		case Variant::PACKED_VECTOR4_ARRAY:
			return VariantInternal::get<PackedVector4Array>(p_value);
		default:
			ERR_FAIL_INDEX_V(int(p_value->get_type()), int(Variant::VARIANT_MAX), nullptr);
			// Every other type is stored in the value itself.
			return VariantInternal::get<int64_t>(p_value);
	}
}

void VXExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have validated call support. This is most likely an engine bug.");
	ERR_FAIL_NULL(ptrcall_fn);
	const void *args[64];
	ERR_FAIL_COND(argument_count > std::size(args));
	for (uint32_t i = 0; i < argument_count; i++) {
		args[i] = payload_pointer(const_cast<Variant *>(p_args[i]));
	}
	void *instance = _instance_of(p_object);
	if (r_ret == nullptr) {
		ptrcall_fn(method_data, instance, args, nullptr);
		return;
	}
	Callable::CallError ce;
	Variant::construct(return_info.type, *r_ret, nullptr, 0, ce);
	ptrcall_fn(method_data, instance, args, payload_pointer(r_ret));
	if (return_info.type == Variant::OBJECT) {
		Variant::ObjData &data = const_cast<Variant::ObjData &>(VariantInternal::get_object_data(r_ret));
		data.id = data.obj ? data.obj->get_instance_id() : ObjectID();
	}
}

void VXExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	ERR_FAIL_NULL(ptrcall_fn);
	ptrcall_fn(method_data, _instance_of(p_object), p_args, r_ret);
}
