// The operator table, its queries and Variant::evaluate.
#include "core/variant/variant_op.h"

#include "core/object/object.h"
#include "core/templates/span.h"

namespace {

constexpr int TABLE_SIZE = int(Variant::OP_MAX) * int(Variant::VARIANT_MAX) * int(Variant::VARIANT_MAX);

Variant::Type op_result_types[TABLE_SIZE];
VariantEvaluatorFunction op_variant_evaluators[TABLE_SIZE];
Variant::ValidatedOperatorEvaluator op_validated_evaluators[TABLE_SIZE];
Variant::PTROperatorEvaluator op_ptr_evaluators[TABLE_SIZE];

_FORCE_INLINE_ int cell(int p_op, int p_left, int p_right) {
	return (p_op * int(Variant::VARIANT_MAX) + p_left) * int(Variant::VARIANT_MAX) + p_right;
}

const char *const OPERATOR_NAMES[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

// A property name `in` an object: whether the object answers a read of that
// property. Kept in this file so that the validated form's reports name it.
template <typename A>
class InObject {
	static _FORCE_INLINE_ bool has_property(const Object *p_object, const A &p_name) {
		bool valid = false;
		p_object->get(StringName(p_name), &valid);
		return valid;
	}

public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Object *object = p_right.get_validated_object();
		if (!object) {
			*r_ret = Variant("Invalid base object for 'in'");
			r_valid = false;
			return;
		}
		*r_ret = Variant(has_property(object, *VariantInternal::get<A>(&p_left)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const Object *object = p_right->get_validated_object();
		if (!object) {
			*VariantInternal::get<bool>(r_ret) = false;
			ERR_FAIL_MSG("Invalid base object for 'in'.");
		}
		*VariantInternal::get<bool>(r_ret) = has_property(object, *VariantInternal::get<A>(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		// Unchecked, but a null pointer is not followed.
		const Object *object = *static_cast<Object *const *>(p_right);
		*static_cast<bool *>(r_ret) = object && has_property(object, *static_cast<const A *>(p_left));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

// A text `%` values: String::sprintf with the right operand's elements when it
// is an ARRAY, else with the right operand alone (an object as what it
// resolves to, so a freed one is passed as null).
template <typename A, typename B>
class StringFormat {
	static _FORCE_INLINE_ String format_text(const A &p_format) {
		if constexpr (std::is_same_v<A, StringName>) {
			return String(p_format);
		} else {
			return p_format;
		}
	}

	static String format(const String &p_format, const Variant &p_values, bool &r_error) {
		r_error = false;
		if constexpr (std::is_same_v<B, Array>) {
			const Array::ReadSpan values = VariantInternal::get<Array>(&p_values)->span();
			return p_format.sprintf(Span<Variant>(values.ptr, uint64_t(values.len)), &r_error);
		} else if constexpr (std::is_same_v<B, Object *>) {
			const Variant object(p_values.get_validated_object());
			return p_format.sprintf(Span<Variant>(&object, 1), &r_error);
		} else {
			return p_format.sprintf(Span<Variant>(&p_values, 1), &r_error);
		}
	}

public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		bool error = false;
		const String text = format(format_text(*VariantInternal::get<A>(&p_left)), p_right, error);
		*r_ret = Variant(text);
		r_valid = !error;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const String format_string = format_text(*VariantInternal::get<A>(p_left));
		bool error = false;
		const String text = format(format_string, *p_right, error);
		if (error) {
			*VariantInternal::get<String>(r_ret) = format_string;
			ERR_FAIL_MSG("String formatting error: " + text + ".");
		}
		*VariantInternal::get<String>(r_ret) = text;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const String format_string = format_text(*static_cast<const A *>(p_left));
		bool error = false;
		if constexpr (std::is_same_v<B, Array>) {
			const Array::ReadSpan values = static_cast<const Array *>(p_right)->span();
			*static_cast<String *>(r_ret) = format_string.sprintf(Span<Variant>(values.ptr, uint64_t(values.len)), &error);
		} else {
			Variant value;
			if constexpr (std::is_same_v<B, Object *>) {
				value = Variant(*static_cast<Object *const *>(p_right));
			} else if constexpr (!std::is_same_v<B, VariantNil>) {
				value = Variant(*static_cast<const B *>(p_right));
			}
			*static_cast<String *>(r_ret) = format_string.sprintf(Span<Variant>(&value, 1), &error);
		}
	}
	static Variant::Type get_return_type() { return Variant::STRING; }
};

template <typename... B>
void register_string_format() {
	(register_op<StringFormat<String, B>>(Variant::OP_MODULE, Variant::STRING, variant_type_of<B>), ...);
	(register_op<StringFormat<StringName, B>>(Variant::OP_MODULE, Variant::STRING_NAME, variant_type_of<B>), ...);
}

} // namespace

void register_operator_entry(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return, VariantEvaluatorFunction p_evaluate, Variant::ValidatedOperatorEvaluator p_validated, Variant::PTROperatorEvaluator p_ptr) {
	const int index = cell(p_op, p_left, p_right);
	// A cell written twice means the registration list has a duplicate.
	CRASH_COND(op_variant_evaluators[index] != nullptr);
	op_result_types[index] = p_return;
	op_variant_evaluators[index] = p_evaluate;
	op_validated_evaluators[index] = p_validated;
	op_ptr_evaluators[index] = p_ptr;
}

void register_operator_table() {
	for (int i = 0; i < TABLE_SIZE; i++) {
		op_result_types[i] = Variant::NIL;
		op_variant_evaluators[i] = nullptr;
		op_validated_evaluators[i] = nullptr;
		op_ptr_evaluators[i] = nullptr;
	}
	register_op_compare();
	register_op_math();
	register_op_logic();
	register_op_containers();
	register_op<InObject<String>>(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	register_op<InObject<StringName>>(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);
	register_string_format<VariantNil, bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i,
			Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection,
			Color, StringName, NodePath, ::RID, Object *, Callable, Signal, Dictionary, Array,
			PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array,
			PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>();
}

void release_operator_table() {
}

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	const Type type_a = p_a.type;
	const Type type_b = p_b.type;
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);

	const VariantEvaluatorFunction evaluator = op_variant_evaluators[cell(p_op, type_a, type_b)];
	if (likely(evaluator != nullptr)) {
		evaluator(p_a, p_b, &r_ret, r_valid);
		return;
	}
	r_valid = false;
	VariantInternal::clear_to_nil(r_ret);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return op_result_types[cell(p_operator, p_type_a, p_type_b)];
}

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return op_validated_evaluators[cell(p_operator, p_type_a, p_type_b)];
}

Variant::PTROperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return op_ptr_evaluators[cell(p_operator, p_type_a, p_type_b)];
}

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
	return String(OPERATOR_NAMES[p_op]);
}

bool Variant::in(const Variant &p_value, bool *r_valid) const {
	Variant ret;
	bool valid = false;
	evaluate(OP_IN, p_value, *this, ret, valid);
	if (r_valid) {
		*r_valid = valid;
	}
	if (!valid) {
		return false;
	}
	ERR_FAIL_COND_V(ret.type != BOOL, false);
	return *VariantInternal::get<bool>(&ret);
}
