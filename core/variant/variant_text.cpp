// Variant text forms and the texts of failed calls.
#include "core/variant/variant.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/json.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_object.h"
#include "core/variant/variant_parser.h"

namespace {

constexpr int MAX_RECURSION = 100;

String quoted(const String &p_text) {
	return "\"" + p_text.c_escape() + "\"";
}

template <typename T>
String stringify_vector(const Vector<T> &p_vector, int p_recursion_count) {
	String s = "[";
	const int64_t n = p_vector.size();
	const T *r = p_vector.ptr();
	for (int64_t i = 0; i < n; i++) {
		if (i > 0) {
			s += ", ";
		}
		s += Variant(r[i]).stringify_element(p_recursion_count);
	}
	s += "]";
	return s;
}

String stringify_array(const Array &p_array, int p_recursion_count) {
	String s = "[";
	const int n = p_array.size();
	for (int i = 0; i < n; i++) {
		if (i > 0) {
			s += ", ";
		}
		s += p_array[i].stringify_element(p_recursion_count);
	}
	s += "]";
	return s;
}

String type_name_of(const Variant *p_variant) {
	return Variant::get_type_name(p_variant->get_type());
}

} // namespace

Variant::operator String() const {
	return stringify(0);
}

String Variant::to_json_text() const {
	return JSON::stringify(*this);
}

String Variant::stringify(int p_recursion_count) const {
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return String::num_int64(_data._int);
		case FLOAT:
			return String::num_real(_data._float, true);
		case STRING:
			return *_payload<String>();
		case VECTOR2:
			return String(*_payload<Vector2>());
		case VECTOR2I:
			return String(*_payload<Vector2i>());
		case RECT2:
			return String(*_payload<Rect2>());
		case RECT2I:
			return String(*_payload<Rect2i>());
		case VECTOR3:
			return String(*_payload<Vector3>());
		case VECTOR3I:
			return String(*_payload<Vector3i>());
		case TRANSFORM2D:
			return String(*_data._transform2d);
		case VECTOR4:
			return String(*_payload<Vector4>());
		case VECTOR4I:
			return String(*_payload<Vector4i>());
		case PLANE:
			return String(*_payload<Plane>());
		case QUATERNION:
			return String(*_payload<Quaternion>());
		case AABB:
			return String(*_data._aabb);
		case BASIS:
			return String(*_data._basis);
		case TRANSFORM3D:
			return String(*_data._transform3d);
		case PROJECTION:
			return String(*_data._projection);
		case COLOR:
			return String(*_payload<Color>());
		case STRING_NAME:
			return String(*_payload<StringName>());
		case NODE_PATH:
			return String(*_payload<NodePath>());
		case RID:
			return "RID(" + String::num_uint64(_payload<::RID>()->get_id()) + ")";
		case OBJECT: {
			const ObjData &od = _get_obj();
			if (od.obj == nullptr) {
				return "<Object#null>";
			}
			// A counted object is kept alive by this Variant; any other one is
			// looked up first.
			Object *object = od.id.is_ref_counted() ? od.obj : get_validated_object();
			if (object == nullptr) {
				return "<Freed Object>";
			}
			return variant_object::to_string(object);
		}
		case CALLABLE:
			return String(*_payload<Callable>());
		case SIGNAL:
			return String(*_payload<Signal>());
		case DICTIONARY: {
			ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, "{ ... }", "Maximum dictionary recursion reached!");
			const Dictionary &d = *_payload<Dictionary>();
			String s = "{ ";
			bool first = true;
			for (const Variant *key = d.next(nullptr); key; key = d.next(key)) {
				if (!first) {
					s += ", ";
				}
				first = false;
				s += key->stringify_element(p_recursion_count + 1);
				s += ": ";
				s += d.getptr(*key)->stringify_element(p_recursion_count + 1);
			}
			s += " }";
			return s;
		}
		case ARRAY:
			ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, "[...]", "Maximum array recursion reached!");
			return stringify_array(*_payload<Array>(), p_recursion_count + 1);
		case PACKED_BYTE_ARRAY:
			return stringify_vector(PackedArrayRef<uint8_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_INT32_ARRAY:
			return stringify_vector(PackedArrayRef<int32_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_INT64_ARRAY:
			return stringify_vector(PackedArrayRef<int64_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_FLOAT32_ARRAY:
			return stringify_vector(PackedArrayRef<float>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_FLOAT64_ARRAY:
			return stringify_vector(PackedArrayRef<double>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_STRING_ARRAY:
			return stringify_vector(PackedArrayRef<String>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR2_ARRAY:
			return stringify_vector(PackedArrayRef<Vector2>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR3_ARRAY:
			return stringify_vector(PackedArrayRef<Vector3>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_COLOR_ARRAY:
			return stringify_vector(PackedArrayRef<Color>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR4_ARRAY:
			return stringify_vector(PackedArrayRef<Vector4>::get_array(_data.packed_array), p_recursion_count);
		default:
			return "<" + get_type_name(type) + ">";
	}
}

String Variant::stringify_element(int p_recursion_count) const {
	const String text = stringify(p_recursion_count);
	switch (type) {
		case STRING:
			return quoted(text);
		case STRING_NAME:
			return "&" + quoted(text);
		case NODE_PATH:
			return "^" + quoted(text);
		default:
			return text;
	}
}

void Variant::_variant_call_error(const String &p_method, const Callable::CallError &p_error) {
	switch (p_error.error) {
		case Callable::CallError::CALL_INVALID_ARGUMENT:
			ERR_PRINT("Invalid type for argument #" + itos(p_error.argument) + ", expected '" + get_type_name(Type(p_error.expected)) + "'.");
			break;
		case Callable::CallError::CALL_METHOD_NOT_FOUND:
			ERR_PRINT("Invalid method '" + p_method + "' for type '" + get_type_name(type) + "'.");
			break;
		case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
			ERR_PRINT("Too many arguments for method '" + p_method + "'");
			break;
		default:
			break;
	}
}

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, ce);
}

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	String err_text;
	switch (ce.error) {
		case Callable::CallError::CALL_OK:
			return "Call OK";
		case Callable::CallError::CALL_METHOD_NOT_FOUND:
			err_text = "Method not found";
			break;
		case Callable::CallError::CALL_INVALID_ARGUMENT: {
			// The entry is read only when the list really has it: a call filled
			// in from defaults may name an argument the caller never passed.
			const bool has_entry = p_argptrs != nullptr && ce.argument >= 0 && ce.argument < p_argcount && p_argptrs[ce.argument] != nullptr;
			const String from = has_entry ? type_name_of(p_argptrs[ce.argument]) : String("[missing argptr, type unknown]");
			err_text = "Cannot convert argument " + itos(int64_t(ce.argument) + 1) + " from " + from + " to " + get_type_name(Type(ce.expected));
		} break;
		case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
			err_text = "Method expected " + itos(ce.expected) + " argument(s), but called with " + itos(p_argcount);
			break;
		case Callable::CallError::CALL_INSTANCE_IS_NULL:
			err_text = "Instance is null";
			break;
		case Callable::CallError::CALL_METHOD_NOT_CONST:
			err_text = "Method not const in const instance";
			break;
		default:
			break;
	}

	String class_name;
	if (p_base != nullptr) {
		class_name = variant_object::get_class_name_with_script(p_base) + "::";
	}
	return "'" + class_name + String(p_method) + "': " + err_text;
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	const int unbound = p_callable.get_unbound_arguments_count();
	if (p_argcount - unbound < 0) {
		return "Callable unbinds " + itos(unbound) + " arguments, but called with " + itos(p_argcount);
	}
	Vector<Variant> binds;
	p_callable.collect_bound_arguments(binds);
	const int kept = p_argcount - unbound;
	const int total = kept + int(binds.size());
	Vector<const Variant *> args;
	args.resize(total);
	const Variant **w = args.ptrw();
	for (int i = 0; i < kept; i++) {
		w[i] = p_argptrs ? p_argptrs[i] : nullptr;
	}
	for (int i = 0; i < int(binds.size()); i++) {
		w[kept + i] = &binds[i];
	}
	const ObjectID id = p_callable.get_object_id();
	Object *base = id.is_valid() ? variant_object::get_instance(id) : nullptr;
	return get_call_error_text(base, p_callable.get_method(), total ? const_cast<const Variant **>(args.ptr()) : nullptr, total, ce);
}

String Variant::to_source_text() const {
	String text;
	VariantWriter::write_to_string(*this, text, nullptr, nullptr, true);
	return text;
}
