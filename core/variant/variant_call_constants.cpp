// Constants and enumerations of the value types: the two per-type tables,
// their registration at start-up and the Variant queries over them.
// Integer constants have their own map, consulted first by every query;
// the engine registers none, so every integer-valued name is an
// enumeration member and every constant a value constant.

#include "core/variant/variant_call.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/hash_map.h"

#include <cmath>
#include <limits>

namespace {

struct ConstantData {
	HashMap<StringName, int64_t> value;
	List<StringName> value_order;
	HashMap<StringName, Variant> value_constants;
	List<StringName> value_constant_order;
};

struct EnumData {
	HashMap<StringName, HashMap<StringName, int32_t>> value;
	HashMap<StringName, StringName> value_to_enum;
};

ConstantData *constant_data = nullptr;
EnumData *enum_data = nullptr;

void add_axis_enum(Variant::Type p_type, int p_axes) {
	static const char *const AXES[4] = { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" };
	for (int i = 0; i < p_axes; i++) {
		add_enum_constant(p_type, "Axis", AXES[i], i);
	}
}

} // namespace

void create_builtin_constant_tables() {
	constant_data = memnew_arr(ConstantData, Variant::VARIANT_MAX);
	enum_data = memnew_arr(EnumData, Variant::VARIANT_MAX);
}

void free_builtin_constant_tables() {
	if (constant_data != nullptr) {
		memdelete_arr(constant_data);
		constant_data = nullptr;
	}
	if (enum_data != nullptr) {
		memdelete_arr(enum_data);
		enum_data = nullptr;
	}
}

void add_enum_constant(Variant::Type p_type, const StringName &p_enumeration_name, const StringName &p_member_name, int32_t p_value) {
	ERR_FAIL_NULL(enum_data);
	ERR_FAIL_COND_MSG(are_builtin_method_tables_sealed(), "The built-in constant tables are read-only once start-up registration has finished.");
	// The tests are on the member: a name may be an enumeration's member only
	// once per type, and never also a constant or an enumeration name.
	if (constant_data[p_type].value.has(p_member_name)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"constant_data[p_type].value.has(p_enumeration_name)\" is true.");
		return;
	}
	if (enum_data[p_type].value.has(p_member_name)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"enum_data[p_type].value.has(p_enumeration_name)\" is true.");
		return;
	}
	if (enum_data[p_type].value_to_enum.has(p_member_name)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"enum_data[p_type].value_to_enum.has(p_enumeration_name)\" is true.");
		return;
	}
	HashMap<StringName, int32_t> *members = enum_data[p_type].value.getptr(p_enumeration_name);
	if (members == nullptr) {
		enum_data[p_type].value[p_enumeration_name] = HashMap<StringName, int32_t>();
		members = enum_data[p_type].value.getptr(p_enumeration_name);
	}
	(*members)[p_member_name] = p_value;
	enum_data[p_type].value_to_enum[p_member_name] = p_enumeration_name;
}

void add_value_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value) {
	ERR_FAIL_NULL(constant_data);
	ERR_FAIL_COND_MSG(are_builtin_method_tables_sealed(), "The built-in constant tables are read-only once start-up registration has finished.");
	constant_data[p_type].value_constants[p_name] = p_value;
	constant_data[p_type].value_constant_order.push_back(p_name);
}

void register_builtin_constants() {
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		add_value_constant(Variant::COLOR, StringName(Color::get_named_color_name(i)), Color::get_named_color(i));
	}

	const real_t inf = std::numeric_limits<real_t>::infinity();
	const int32_t imin = std::numeric_limits<int32_t>::min();
	const int32_t imax = std::numeric_limits<int32_t>::max();

	add_axis_enum(Variant::VECTOR3, 3);
	add_value_constant(Variant::VECTOR3, "ZERO", Vector3(0, 0, 0));
	add_value_constant(Variant::VECTOR3, "ONE", Vector3(1, 1, 1));
	add_value_constant(Variant::VECTOR3, "INF", Vector3(inf, inf, inf));
	add_value_constant(Variant::VECTOR3, "LEFT", Vector3(-1, 0, 0));
	add_value_constant(Variant::VECTOR3, "RIGHT", Vector3(1, 0, 0));
	add_value_constant(Variant::VECTOR3, "UP", Vector3(0, 1, 0));
	add_value_constant(Variant::VECTOR3, "DOWN", Vector3(0, -1, 0));
	add_value_constant(Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1));
	add_value_constant(Variant::VECTOR3, "BACK", Vector3(0, 0, 1));
	add_value_constant(Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0));
	add_value_constant(Variant::VECTOR3, "MODEL_RIGHT", Vector3(-1, 0, 0));
	add_value_constant(Variant::VECTOR3, "MODEL_TOP", Vector3(0, 1, 0));
	add_value_constant(Variant::VECTOR3, "MODEL_BOTTOM", Vector3(0, -1, 0));
	add_value_constant(Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1));
	add_value_constant(Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1));

	add_axis_enum(Variant::VECTOR4, 4);
	add_value_constant(Variant::VECTOR4, "ZERO", Vector4(0, 0, 0, 0));
	add_value_constant(Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1));
	add_value_constant(Variant::VECTOR4, "INF", Vector4(inf, inf, inf, inf));

	add_axis_enum(Variant::VECTOR3I, 3);

	add_axis_enum(Variant::VECTOR4I, 4);
	add_value_constant(Variant::VECTOR4I, "ZERO", Vector4i(0, 0, 0, 0));
	add_value_constant(Variant::VECTOR4I, "ONE", Vector4i(1, 1, 1, 1));
	add_value_constant(Variant::VECTOR4I, "MIN", Vector4i(imin, imin, imin, imin));
	add_value_constant(Variant::VECTOR4I, "MAX", Vector4i(imax, imax, imax, imax));

	add_value_constant(Variant::VECTOR3I, "ZERO", Vector3i(0, 0, 0));
	add_value_constant(Variant::VECTOR3I, "ONE", Vector3i(1, 1, 1));
	add_value_constant(Variant::VECTOR3I, "MIN", Vector3i(imin, imin, imin));
	add_value_constant(Variant::VECTOR3I, "MAX", Vector3i(imax, imax, imax));
	add_value_constant(Variant::VECTOR3I, "LEFT", Vector3i(-1, 0, 0));
	add_value_constant(Variant::VECTOR3I, "RIGHT", Vector3i(1, 0, 0));
	add_value_constant(Variant::VECTOR3I, "UP", Vector3i(0, 1, 0));
	add_value_constant(Variant::VECTOR3I, "DOWN", Vector3i(0, -1, 0));
	add_value_constant(Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1));
	add_value_constant(Variant::VECTOR3I, "BACK", Vector3i(0, 0, 1));

	add_axis_enum(Variant::VECTOR2, 2);
	add_axis_enum(Variant::VECTOR2I, 2);

	add_value_constant(Variant::VECTOR2, "ZERO", Vector2(0, 0));
	add_value_constant(Variant::VECTOR2, "ONE", Vector2(1, 1));
	add_value_constant(Variant::VECTOR2, "INF", Vector2(inf, inf));
	add_value_constant(Variant::VECTOR2, "LEFT", Vector2(-1, 0));
	add_value_constant(Variant::VECTOR2, "RIGHT", Vector2(1, 0));
	add_value_constant(Variant::VECTOR2, "UP", Vector2(0, -1));
	add_value_constant(Variant::VECTOR2, "DOWN", Vector2(0, 1));

	add_value_constant(Variant::VECTOR2I, "ZERO", Vector2i(0, 0));
	add_value_constant(Variant::VECTOR2I, "ONE", Vector2i(1, 1));
	add_value_constant(Variant::VECTOR2I, "MIN", Vector2i(imin, imin));
	add_value_constant(Variant::VECTOR2I, "MAX", Vector2i(imax, imax));
	add_value_constant(Variant::VECTOR2I, "LEFT", Vector2i(-1, 0));
	add_value_constant(Variant::VECTOR2I, "RIGHT", Vector2i(1, 0));
	add_value_constant(Variant::VECTOR2I, "UP", Vector2i(0, -1));
	add_value_constant(Variant::VECTOR2I, "DOWN", Vector2i(0, 1));

	add_value_constant(Variant::TRANSFORM2D, "IDENTITY", Transform2D(1, 0, 0, 1, 0, 0));
	add_value_constant(Variant::TRANSFORM2D, "FLIP_X", Transform2D(-1, 0, 0, 1, 0, 0));
	add_value_constant(Variant::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0));

	const Basis flip_x = Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1);
	const Basis flip_y = Basis(1, 0, 0, 0, -1, 0, 0, 0, 1);
	const Basis flip_z = Basis(1, 0, 0, 0, 1, 0, 0, 0, -1);
	add_value_constant(Variant::TRANSFORM3D, "IDENTITY", Transform3D(Basis(), Vector3()));
	add_value_constant(Variant::TRANSFORM3D, "FLIP_X", Transform3D(flip_x, Vector3()));
	add_value_constant(Variant::TRANSFORM3D, "FLIP_Y", Transform3D(flip_y, Vector3()));
	add_value_constant(Variant::TRANSFORM3D, "FLIP_Z", Transform3D(flip_z, Vector3()));

	add_value_constant(Variant::BASIS, "IDENTITY", Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));
	add_value_constant(Variant::BASIS, "FLIP_X", flip_x);
	add_value_constant(Variant::BASIS, "FLIP_Y", flip_y);
	add_value_constant(Variant::BASIS, "FLIP_Z", flip_z);

	add_value_constant(Variant::PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
	add_value_constant(Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
	add_value_constant(Variant::PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

	add_value_constant(Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1));

	static const char *const PLANES[6] = { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" };
	for (int i = 0; i < 6; i++) {
		add_enum_constant(Variant::PROJECTION, "Planes", PLANES[i], i);
	}
	Projection identity;
	identity.set_identity();
	Projection zero;
	zero.set_zero();
	add_value_constant(Variant::PROJECTION, "IDENTITY", identity);
	add_value_constant(Variant::PROJECTION, "ZERO", zero);
}

// --- Queries ---

void Variant::get_constants_for_type(Variant::Type p_type, List<StringName> *p_constants) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const List<StringName>::Element *E = constant_data[p_type].value_order.front(); E; E = E->next()) {
		const StringName &name = E->get();
		p_constants->push_back(name);
	}
	for (const List<StringName>::Element *E = constant_data[p_type].value_constant_order.front(); E; E = E->next()) {
		const StringName &name = E->get();
		p_constants->push_back(name);
	}
}

int Variant::get_constants_count_for_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return constant_data[p_type].value.size() + constant_data[p_type].value_constants.size();
}

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return constant_data[p_type].value.has(p_value) || constant_data[p_type].value_constants.has(p_value);
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const ConstantData &cd = constant_data[p_type];
	if (const int64_t *value = cd.value.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	if (const Variant *value = cd.value_constants.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	return -1;
}

void Variant::get_enums_for_type(Variant::Type p_type, List<StringName> *p_enums) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const KeyValuePair<StringName, HashMap<StringName, int32_t>> &E : enum_data[p_type].value) {
		p_enums->push_back(E.key);
	}
}

void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const HashMap<StringName, int32_t> *members = enum_data[p_type].value.getptr(p_enum_name);
	if (members == nullptr) {
		return;
	}
	for (const KeyValuePair<StringName, int32_t> &E : *members) {
		p_enumerations->push_back(E.key);
	}
}

int Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const HashMap<StringName, int32_t> *members = enum_data[p_type].value.getptr(p_enum_name);
	if (members == nullptr) {
		return -1;
	}
	const int32_t *value = members->getptr(p_enumeration);
	if (value == nullptr) {
		return -1;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}

bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return enum_data[p_type].value.has(p_enum_name);
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	const StringName *name = enum_data[p_type].value_to_enum.getptr(p_enumeration);
	return name ? *name : StringName();
}
