// Bodies of the general utility functions: printing, reports, conversions,
// object identity, hashing and RID ids.
#include "core/variant/variant_utility.h"

#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/object/weak_ref.h"
#include "core/string/print_string.h"
#include "core/templates/rid_owner.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"
#include "core/variant/variant_parser.h"

namespace {

// The text forms of all arguments, with nothing between them.
String join_arguments(const Variant **p_args, int p_argcount, const char *p_separator = "") {
	String text;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0 && p_separator[0]) {
			text += p_separator;
		}
		text += String(*p_args[i]);
	}
	return text;
}

bool require_arguments(int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return false;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

} // namespace

Variant VariantUtilityFunctions::weakref(const Variant &p_obj, Callable::CallError &r_error) {
	if (p_obj.get_type() == Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		// Looked up by identity, so a freed object gives an empty reference
		// instead of a dangling pointer.
		Object *obj = p_obj.get_validated_object();
		if (ObjectID(p_obj).is_ref_counted()) {
			const Ref<RefCounted> ref = Ref<RefCounted>(Object::cast_to<RefCounted>(obj));
			if (ref.is_valid()) {
				wref->assign_reference(ref);
			}
		} else if (obj) {
			wref->assign_object(obj);
		}
		return Variant(wref.ptr());
	}
	if (p_obj.get_type() == Variant::NIL) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		return Variant(wref.ptr());
	}
	r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
	r_error.argument = 0;
	r_error.expected = Variant::OBJECT;
	return Variant();
}

int64_t VariantUtilityFunctions::_typeof(const Variant &p_variant) {
	return int64_t(p_variant.get_type());
}

Variant VariantUtilityFunctions::type_convert(const Variant &p_variant, int64_t p_type) {
	switch (uint32_t(p_type)) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return p_variant.booleanize();
		case Variant::INT:
			return int64_t(p_variant);
		case Variant::FLOAT:
			return double(p_variant);
		case Variant::STRING:
			return String(p_variant);
		case Variant::VECTOR2:
			return Vector2(p_variant);
		case Variant::VECTOR2I:
			return Vector2i(p_variant);
		case Variant::RECT2:
			return Rect2(p_variant);
		case Variant::RECT2I:
			return Rect2i(p_variant);
		case Variant::VECTOR3:
			return Vector3(p_variant);
		case Variant::VECTOR3I:
			return Vector3i(p_variant);
		case Variant::TRANSFORM2D:
			return Transform2D(p_variant);
		case Variant::VECTOR4:
			return Vector4(p_variant);
		case Variant::VECTOR4I:
			return Vector4i(p_variant);
		case Variant::PLANE:
			return Plane(p_variant);
		case Variant::QUATERNION:
			return Quaternion(p_variant);
		case Variant::AABB:
			return ::AABB(p_variant);
		case Variant::BASIS:
			return Basis(p_variant);
		case Variant::TRANSFORM3D:
			return Transform3D(p_variant);
		case Variant::PROJECTION:
			return Projection(p_variant);
		case Variant::COLOR:
			return Color(p_variant);
		case Variant::STRING_NAME:
			return StringName(p_variant);
		case Variant::NODE_PATH:
			return NodePath(p_variant);
		case Variant::RID:
			return ::RID(p_variant);
		case Variant::OBJECT:
			return Variant(p_variant.get_validated_object());
		case Variant::CALLABLE:
			return Callable(p_variant);
		case Variant::SIGNAL:
			return Signal(p_variant);
		case Variant::DICTIONARY:
			return Dictionary(p_variant);
		case Variant::ARRAY:
			return Array(p_variant);
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray(p_variant);
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(p_variant);
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array(p_variant);
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(p_variant);
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(p_variant);
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray(p_variant);
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(p_variant);
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(p_variant);
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(p_variant);
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array(p_variant);
		case Variant::VARIANT_MAX:
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
			return p_variant;
		default:
			return p_variant;
	}
}

String VariantUtilityFunctions::str(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!require_arguments(p_argcount, r_error)) {
		return String();
	}
	return join_arguments(p_args, p_argcount);
}

String VariantUtilityFunctions::error_string(int64_t p_error) {
	const int32_t code = int32_t(p_error);
	if (code < 0 || code >= ERR_MAX) {
		return "(invalid error code)";
	}
	return error_names[code];
}

String VariantUtilityFunctions::type_string(int64_t p_type) {
	ERR_FAIL_INDEX_V_MSG((int)p_type, (int)Variant::VARIANT_MAX, "<invalid type>", "Invalid type argument to type_string(), use the TYPE_* constants.");
	return Variant::get_type_name(Variant::Type(int(p_type)));
}

void VariantUtilityFunctions::print(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_arguments(p_args, p_argcount));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	__print_line_rich(join_arguments(p_args, p_argcount));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_error(join_arguments(p_args, p_argcount));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_arguments(p_args, p_argcount, "\t"));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_arguments(p_args, p_argcount, " "));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_raw(join_arguments(p_args, p_argcount));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::print_verbose(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	// The text is not even built while verbose output is off.
	if (is_print_verbose_enabled()) {
		print_line(join_arguments(p_args, p_argcount));
	}
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!require_arguments(p_argcount, r_error)) {
		return;
	}
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, join_arguments(p_args, p_argcount), false, ERROR_TYPE_ERROR);
}

void VariantUtilityFunctions::push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!require_arguments(p_argcount, r_error)) {
		return;
	}
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, join_arguments(p_args, p_argcount), false, ERROR_TYPE_WARNING);
}

String VariantUtilityFunctions::var_to_str(const Variant &p_var) {
	String text;
	VariantWriter::write_to_string(p_var, text, nullptr, nullptr, true);
	return text;
}

Variant VariantUtilityFunctions::str_to_var(const String &p_var) {
	VariantParser::StreamString stream(p_var);
	VariantParser::ResourceHooks options;
	options.allow_objects = false;
	String error_text;
	int line = 1;
	Variant value;
	const Error err = VariantParser::parse(&stream, value, error_text, line, &options);
	if (err == ERR_FILE_EOF) {
		// Text without a value.
		return Variant();
	}
	// A partly read value is not handed out as if the text were valid.
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), vformat("Parse error at line %d: %s", line, error_text));
	return value;
}

namespace {

// Empty when the value cannot be encoded.
PackedByteArray encode_to_bytes(const Variant &p_var, bool p_full_objects) {
	PackedByteArray bytes;
	int len = 0;
	if (encode_variant(p_var, nullptr, len, p_full_objects, 0) != OK) {
		return bytes;
	}
	bytes.resize(len);
	if (encode_variant(p_var, bytes.ptrw(), len, p_full_objects, 0) != OK) {
		return PackedByteArray();
	}
	return bytes;
}

// NIL when decoding fails; bytes after the value are ignored.
Variant decode_from_bytes(const PackedByteArray &p_bytes, bool p_allow_objects) {
	Variant ret;
	if (decode_variant(ret, p_bytes.ptr(), int(p_bytes.size()), nullptr, p_allow_objects, 0) != OK) {
		return Variant();
	}
	return ret;
}

} // namespace

PackedByteArray VariantUtilityFunctions::var_to_bytes(const Variant &p_var) {
	return encode_to_bytes(p_var, false);
}

Variant VariantUtilityFunctions::bytes_to_var(const PackedByteArray &p_arr) {
	return decode_from_bytes(p_arr, false);
}

PackedByteArray VariantUtilityFunctions::var_to_bytes_with_objects(const Variant &p_var) {
	return encode_to_bytes(p_var, true);
}

Variant VariantUtilityFunctions::bytes_to_var_with_objects(const PackedByteArray &p_arr) {
	return decode_from_bytes(p_arr, true);
}

int64_t VariantUtilityFunctions::hash(const Variant &p_arr) {
	return int64_t(p_arr.hash());
}

Object *VariantUtilityFunctions::instance_from_id(int64_t p_id) {
	return ObjectDB::get_instance(ObjectID(p_id));
}

bool VariantUtilityFunctions::is_instance_id_valid(int64_t p_id) {
	return ObjectDB::get_instance(ObjectID(p_id)) != nullptr;
}

bool VariantUtilityFunctions::is_instance_valid(const Variant &p_instance) {
	if (p_instance.get_type() != Variant::OBJECT) {
		return false;
	}
	return p_instance.get_validated_object() != nullptr;
}

int64_t VariantUtilityFunctions::rid_allocate_id() {
	return int64_t(RID_AllocBase::_gen_id());
}

::RID VariantUtilityFunctions::rid_from_int64(int64_t p_base) {
	return ::RID::from_uint64(uint64_t(p_base));
}

bool VariantUtilityFunctions::is_same(const Variant &p_a, const Variant &p_b) {
	return p_a.identity_compare(p_b);
}
