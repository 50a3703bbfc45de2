// The method tables of the vector, rectangle, plane, quaternion and colour
// types: every listed signature (names, argument names and types, flags,
// signature hash), the stored default values, and calls through the checked,
// validated and pointer forms.
#include "core/variant/variant_call.h"

#include "core/math/basis.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// One row per method, in registration order, in the notation
// "name(arg: Type, arg: Type = default) -> Type".
struct TypeTable {
	const char *type_name;
	int count;
	std::vector<const char *> rows;
};

const std::vector<TypeTable> &math_tables() {
	static const std::vector<TypeTable> tables = {
	{ "Vector2", 48, {
			"angle() -> float",
			"angle_to(to: Vector2) -> float",
			"angle_to_point(to: Vector2) -> float",
			"direction_to(to: Vector2) -> Vector2",
			"distance_to(to: Vector2) -> float",
			"distance_squared_to(to: Vector2) -> float",
			"length() -> float",
			"length_squared() -> float",
			"limit_length(length: float = 1.0) -> Vector2",
			"normalized() -> Vector2",
			"is_normalized() -> bool",
			"is_equal_approx(to: Vector2) -> bool",
			"is_zero_approx() -> bool",
			"is_finite() -> bool",
			"posmod(mod: float) -> Vector2",
			"posmodv(modv: Vector2) -> Vector2",
			"project(b: Vector2) -> Vector2",
			"lerp(to: Vector2, weight: float) -> Vector2",
			"slerp(to: Vector2, weight: float) -> Vector2",
			"cubic_interpolate(b: Vector2, pre_a: Vector2, post_b: Vector2, weight: float) -> Vector2",
			"cubic_interpolate_in_time(b: Vector2, pre_a: Vector2, post_b: Vector2, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Vector2",
			"bezier_interpolate(control_1: Vector2, control_2: Vector2, end: Vector2, t: float) -> Vector2",
			"bezier_derivative(control_1: Vector2, control_2: Vector2, end: Vector2, t: float) -> Vector2",
			"max_axis_index() -> int",
			"min_axis_index() -> int",
			"move_toward(to: Vector2, delta: float) -> Vector2",
			"rotated(angle: float) -> Vector2",
			"orthogonal() -> Vector2",
			"floor() -> Vector2",
			"ceil() -> Vector2",
			"round() -> Vector2",
			"aspect() -> float",
			"dot(with: Vector2) -> float",
			"slide(n: Vector2) -> Vector2",
			"bounce(n: Vector2) -> Vector2",
			"reflect(line: Vector2) -> Vector2",
			"cross(with: Vector2) -> float",
			"abs() -> Vector2",
			"sign() -> Vector2",
			"clamp(min: Vector2, max: Vector2) -> Vector2",
			"clampf(min: float, max: float) -> Vector2",
			"snapped(step: Vector2) -> Vector2",
			"snappedf(step: float) -> Vector2",
			"min(with: Vector2) -> Vector2",
			"minf(with: float) -> Vector2",
			"max(with: Vector2) -> Vector2",
			"maxf(with: float) -> Vector2",
			"from_angle(angle: float) -> Vector2",
	}},
	{ "Vector2i", 17, {
			"aspect() -> float",
			"max_axis_index() -> int",
			"min_axis_index() -> int",
			"distance_to(to: Vector2i) -> float",
			"distance_squared_to(to: Vector2i) -> int",
			"length() -> float",
			"length_squared() -> int",
			"sign() -> Vector2i",
			"abs() -> Vector2i",
			"clamp(min: Vector2i, max: Vector2i) -> Vector2i",
			"clampi(min: int, max: int) -> Vector2i",
			"snapped(step: Vector2i) -> Vector2i",
			"snappedi(step: int) -> Vector2i",
			"min(with: Vector2i) -> Vector2i",
			"mini(with: int) -> Vector2i",
			"max(with: Vector2i) -> Vector2i",
			"maxi(with: int) -> Vector2i",
	}},
	{ "Rect2", 16, {
			"get_center() -> Vector2",
			"get_area() -> float",
			"has_area() -> bool",
			"has_point(point: Vector2) -> bool",
			"is_equal_approx(rect: Rect2) -> bool",
			"is_finite() -> bool",
			"intersects(b: Rect2, include_borders: bool = false) -> bool",
			"encloses(b: Rect2) -> bool",
			"intersection(b: Rect2) -> Rect2",
			"merge(b: Rect2) -> Rect2",
			"expand(to: Vector2) -> Rect2",
			"get_support(direction: Vector2) -> Vector2",
			"grow(amount: float) -> Rect2",
			"grow_side(side: int, amount: float) -> Rect2",
			"grow_individual(left: float, top: float, right: float, bottom: float) -> Rect2",
			"abs() -> Rect2",
	}},
	{ "Rect2i", 13, {
			"get_center() -> Vector2i",
			"get_area() -> int",
			"has_area() -> bool",
			"has_point(point: Vector2i) -> bool",
			"intersects(b: Rect2i) -> bool",
			"encloses(b: Rect2i) -> bool",
			"intersection(b: Rect2i) -> Rect2i",
			"merge(b: Rect2i) -> Rect2i",
			"expand(to: Vector2i) -> Rect2i",
			"grow(amount: int) -> Rect2i",
			"grow_side(side: int, amount: int) -> Rect2i",
			"grow_individual(left: int, top: int, right: int, bottom: int) -> Rect2i",
			"abs() -> Rect2i",
	}},
	{ "Vector3", 48, {
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"angle_to(to: Vector3) -> float",
			"signed_angle_to(to: Vector3, axis: Vector3) -> float",
			"direction_to(to: Vector3) -> Vector3",
			"distance_to(to: Vector3) -> float",
			"distance_squared_to(to: Vector3) -> float",
			"length() -> float",
			"length_squared() -> float",
			"limit_length(length: float = 1.0) -> Vector3",
			"normalized() -> Vector3",
			"is_normalized() -> bool",
			"is_equal_approx(to: Vector3) -> bool",
			"is_zero_approx() -> bool",
			"is_finite() -> bool",
			"inverse() -> Vector3",
			"clamp(min: Vector3, max: Vector3) -> Vector3",
			"clampf(min: float, max: float) -> Vector3",
			"snapped(step: Vector3) -> Vector3",
			"snappedf(step: float) -> Vector3",
			"rotated(axis: Vector3, angle: float) -> Vector3",
			"lerp(to: Vector3, weight: float) -> Vector3",
			"slerp(to: Vector3, weight: float) -> Vector3",
			"cubic_interpolate(b: Vector3, pre_a: Vector3, post_b: Vector3, weight: float) -> Vector3",
			"cubic_interpolate_in_time(b: Vector3, pre_a: Vector3, post_b: Vector3, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Vector3",
			"bezier_interpolate(control_1: Vector3, control_2: Vector3, end: Vector3, t: float) -> Vector3",
			"bezier_derivative(control_1: Vector3, control_2: Vector3, end: Vector3, t: float) -> Vector3",
			"move_toward(to: Vector3, delta: float) -> Vector3",
			"dot(with: Vector3) -> float",
			"cross(with: Vector3) -> Vector3",
			"outer(with: Vector3) -> Basis",
			"abs() -> Vector3",
			"floor() -> Vector3",
			"ceil() -> Vector3",
			"round() -> Vector3",
			"posmod(mod: float) -> Vector3",
			"posmodv(modv: Vector3) -> Vector3",
			"project(b: Vector3) -> Vector3",
			"slide(n: Vector3) -> Vector3",
			"bounce(n: Vector3) -> Vector3",
			"reflect(n: Vector3) -> Vector3",
			"sign() -> Vector3",
			"octahedron_encode() -> Vector2",
			"min(with: Vector3) -> Vector3",
			"minf(with: float) -> Vector3",
			"max(with: Vector3) -> Vector3",
			"maxf(with: float) -> Vector3",
			"octahedron_decode(uv: Vector2) -> Vector3",
	}},
	{ "Vector3i", 16, {
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"distance_to(to: Vector3i) -> float",
			"distance_squared_to(to: Vector3i) -> int",
			"length() -> float",
			"length_squared() -> int",
			"sign() -> Vector3i",
			"abs() -> Vector3i",
			"clamp(min: Vector3i, max: Vector3i) -> Vector3i",
			"clampi(min: int, max: int) -> Vector3i",
			"snapped(step: Vector3i) -> Vector3i",
			"snappedi(step: int) -> Vector3i",
			"min(with: Vector3i) -> Vector3i",
			"mini(with: int) -> Vector3i",
			"max(with: Vector3i) -> Vector3i",
			"maxi(with: int) -> Vector3i",
	}},
	{ "Vector4", 32, {
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"length() -> float",
			"length_squared() -> float",
			"abs() -> Vector4",
			"sign() -> Vector4",
			"floor() -> Vector4",
			"ceil() -> Vector4",
			"round() -> Vector4",
			"lerp(to: Vector4, weight: float) -> Vector4",
			"cubic_interpolate(b: Vector4, pre_a: Vector4, post_b: Vector4, weight: float) -> Vector4",
			"cubic_interpolate_in_time(b: Vector4, pre_a: Vector4, post_b: Vector4, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Vector4",
			"posmod(mod: float) -> Vector4",
			"posmodv(modv: Vector4) -> Vector4",
			"snapped(step: Vector4) -> Vector4",
			"snappedf(step: float) -> Vector4",
			"clamp(min: Vector4, max: Vector4) -> Vector4",
			"clampf(min: float, max: float) -> Vector4",
			"normalized() -> Vector4",
			"is_normalized() -> bool",
			"direction_to(to: Vector4) -> Vector4",
			"distance_to(to: Vector4) -> float",
			"distance_squared_to(to: Vector4) -> float",
			"dot(with: Vector4) -> float",
			"inverse() -> Vector4",
			"is_equal_approx(to: Vector4) -> bool",
			"is_zero_approx() -> bool",
			"is_finite() -> bool",
			"min(with: Vector4) -> Vector4",
			"minf(with: float) -> Vector4",
			"max(with: Vector4) -> Vector4",
			"maxf(with: float) -> Vector4",
	}},
	{ "Vector4i", 16, {
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"length() -> float",
			"length_squared() -> int",
			"sign() -> Vector4i",
			"abs() -> Vector4i",
			"clamp(min: Vector4i, max: Vector4i) -> Vector4i",
			"clampi(min: int, max: int) -> Vector4i",
			"snapped(step: Vector4i) -> Vector4i",
			"snappedi(step: int) -> Vector4i",
			"min(with: Vector4i) -> Vector4i",
			"mini(with: int) -> Vector4i",
			"max(with: Vector4i) -> Vector4i",
			"maxi(with: int) -> Vector4i",
			"distance_to(to: Vector4i) -> float",
			"distance_squared_to(to: Vector4i) -> int",
	}},
	{ "Plane", 11, {
			"normalized() -> Plane",
			"get_center() -> Vector3",
			"is_equal_approx(to_plane: Plane) -> bool",
			"is_finite() -> bool",
			"is_point_over(point: Vector3) -> bool",
			"distance_to(point: Vector3) -> float",
			"has_point(point: Vector3, tolerance: float = 1e-05) -> bool",
			"project(point: Vector3) -> Vector3",
			"intersect_3(b: Plane, c: Plane) -> Variant",
			"intersects_ray(from: Vector3, dir: Vector3) -> Variant",
			"intersects_segment(from: Vector3, to: Vector3) -> Variant",
	}},
	{ "Quaternion", 19, {
			"length() -> float",
			"length_squared() -> float",
			"normalized() -> Quaternion",
			"is_normalized() -> bool",
			"is_equal_approx(to: Quaternion) -> bool",
			"is_finite() -> bool",
			"inverse() -> Quaternion",
			"log() -> Quaternion",
			"exp() -> Quaternion",
			"angle_to(to: Quaternion) -> float",
			"dot(with: Quaternion) -> float",
			"slerp(to: Quaternion, weight: float) -> Quaternion",
			"slerpni(to: Quaternion, weight: float) -> Quaternion",
			"spherical_cubic_interpolate(b: Quaternion, pre_a: Quaternion, post_b: Quaternion, weight: float) -> Quaternion",
			"spherical_cubic_interpolate_in_time(b: Quaternion, pre_a: Quaternion, post_b: Quaternion, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Quaternion",
			"get_euler(order: int = 2) -> Vector3",
			"from_euler(euler: Vector3) -> Quaternion",
			"get_axis() -> Vector3",
			"get_angle() -> float",
	}},
	{ "Color", 26, {
			"to_argb32() -> int",
			"to_abgr32() -> int",
			"to_rgba32() -> int",
			"to_argb64() -> int",
			"to_abgr64() -> int",
			"to_rgba64() -> int",
			"to_html(with_alpha: bool = true) -> String",
			"clamp(min: Color = Color(0, 0, 0, 0), max: Color = Color(1, 1, 1, 1)) -> Color",
			"inverted() -> Color",
			"lerp(to: Color, weight: float) -> Color",
			"lightened(amount: float) -> Color",
			"darkened(amount: float) -> Color",
			"blend(over: Color) -> Color",
			"get_luminance() -> float",
			"srgb_to_linear() -> Color",
			"linear_to_srgb() -> Color",
			"is_equal_approx(to: Color) -> bool",
			"hex(hex: int) -> Color",
			"hex64(hex: int) -> Color",
			"html(rgba: String) -> Color",
			"html_is_valid(color: String) -> bool",
			"from_string(str: String, default: Color) -> Color",
			"from_hsv(h: float, s: float, v: float, alpha: float = 1.0) -> Color",
			"from_ok_hsl(h: float, s: float, l: float, alpha: float = 1.0) -> Color",
			"from_rgbe9995(rgbe: int) -> Color",
			"from_rgba8(r8: int, g8: int, b8: int, a8: int = 255) -> Color",
	}},
	};
	return tables;
}

// Methods made from their arguments alone.
const std::vector<std::pair<std::string, std::string>> STATIC_METHODS = {
	{ "Vector2", "from_angle" },
	{ "Vector3", "octahedron_decode" },
	{ "Quaternion", "from_euler" },
	{ "Color", "hex" },
	{ "Color", "hex64" },
	{ "Color", "html" },
	{ "Color", "html_is_valid" },
	{ "Color", "from_string" },
	{ "Color", "from_hsv" },
	{ "Color", "from_ok_hsl" },
	{ "Color", "from_rgbe9995" },
	{ "Color", "from_rgba8" },
};

bool is_static_row(const std::string &p_type, const std::string &p_method) {
	for (const auto &entry : STATIC_METHODS) {
		if (entry.first == p_type && entry.second == p_method) {
			return true;
		}
	}
	return false;
}

Variant::Type type_by_name(const std::string &p_name) {
	if (p_name == "Variant") {
		return Variant::NIL;
	}
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (str(Variant::get_type_name(Variant::Type(i))) == p_name) {
			return Variant::Type(i);
		}
	}
	ADD_FAILURE() << "unknown type name " << p_name;
	return Variant::NIL;
}

std::string trim(const std::string &p_text) {
	const size_t b = p_text.find_first_not_of(' ');
	const size_t e = p_text.find_last_not_of(' ');
	return b == std::string::npos ? std::string() : p_text.substr(b, e - b + 1);
}

struct Signature {
	std::string name;
	std::vector<std::string> argument_names;
	std::vector<Variant::Type> argument_types;
	int default_count = 0;
	Variant::Type return_type = Variant::NIL;
};

Signature parse_row(const std::string &p_row) {
	Signature sig;
	const size_t open = p_row.find('(');
	const size_t close = p_row.rfind(')');
	sig.name = p_row.substr(0, open);
	// Split the argument list at commas outside parentheses.
	const std::string inner = p_row.substr(open + 1, close - open - 1);
	std::vector<std::string> args;
	int depth = 0;
	std::string current;
	for (char c : inner) {
		if (c == ',' && depth == 0) {
			args.push_back(current);
			current.clear();
			continue;
		}
		depth += c == '(' ? 1 : c == ')' ? -1 : 0;
		current += c;
	}
	if (!trim(current).empty()) {
		args.push_back(current);
	}
	for (const std::string &arg : args) {
		const size_t colon = arg.find(':');
		sig.argument_names.push_back(trim(arg.substr(0, colon)));
		std::string type = arg.substr(colon + 1);
		const size_t eq = type.find('=');
		if (eq != std::string::npos) {
			sig.default_count++;
			type = type.substr(0, eq);
		}
		sig.argument_types.push_back(type_by_name(trim(type)));
	}
	sig.return_type = type_by_name(trim(p_row.substr(p_row.find("->") + 2)));
	return sig;
}

// The signature hash, computed here from the listed signature without the
// registry: 32-bit MurmurHash3 word steps from the seed 0x7F07C65 over const,
// static, vararg, has-return, return type, argument count and argument
// types, then the final mix with no length.
uint32_t expected_hash(const Signature &p_sig, bool p_static) {
	uint32_t h = 0x7F07C65;
	auto step = [&h](uint32_t k) {
		k *= 0xCC9E2D51;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64;
	};
	step(p_static ? 0 : 1); // const
	step(p_static ? 1 : 0); // static
	step(0); // vararg
	step(1); // every method returns a value
	step(uint32_t(p_sig.return_type));
	step(uint32_t(p_sig.argument_types.size()));
	for (Variant::Type t : p_sig.argument_types) {
		step(uint32_t(t));
	}
	h ^= h >> 16;
	h *= 0x85EBCA6B;
	h ^= h >> 13;
	h *= 0xC2B2AE35;
	h ^= h >> 16;
	return h;
}

} // namespace

TEST(VariantCallMath, HashOfTheListedSignatureMatchesAKnownValue) {
	// Guards the independent hash above with the worked value of a
	// const, int-returning method of one String argument.
	Signature sig;
	sig.argument_types = { Variant::STRING };
	sig.return_type = Variant::INT;
	EXPECT_EQ(expected_hash(sig, false), 2920860731u);
}

TEST(VariantCallMath, EveryTypeListsItsMethodsInOrderWithTheListedSignatures) {
	for (const TypeTable &table : math_tables()) {
		SCOPED_TRACE(table.type_name);
		const Variant::Type type = type_by_name(table.type_name);
		ASSERT_EQ(int(table.rows.size()), table.count);
		EXPECT_EQ(Variant::get_builtin_method_count(type), table.count);

		List<StringName> names;
		Variant::get_builtin_method_list(type, &names);
		std::vector<std::string> listed;
		for (const List<StringName>::Element *e = names.front(); e; e = e->next()) {
			listed.push_back(str(e->get()));
		}
		std::vector<std::string> wanted;
		for (const char *row : table.rows) {
			wanted.push_back(parse_row(row).name);
		}
		EXPECT_EQ(listed, wanted);

		for (const char *row : table.rows) {
			SCOPED_TRACE(row);
			const Signature sig = parse_row(row);
			const StringName name(sig.name.c_str());
			const bool is_static = is_static_row(table.type_name, sig.name);

			const MethodInfo mi = Variant::get_builtin_method_info(type, name);
			EXPECT_EQ(str(mi.name), sig.name);
			EXPECT_EQ(mi.flags, uint32_t(METHOD_FLAG_NORMAL | (is_static ? METHOD_FLAG_STATIC : METHOD_FLAG_CONST)));
			EXPECT_EQ(mi.return_info.type, sig.return_type);
			// A Variant result is told apart from "no result" by its usage.
			EXPECT_EQ(mi.return_info.usage, uint32_t(sig.return_type == Variant::NIL ? PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT : PROPERTY_USAGE_DEFAULT));
			ASSERT_EQ(mi.arguments.size(), int64_t(sig.argument_names.size()));
			for (size_t i = 0; i < sig.argument_names.size(); i++) {
				EXPECT_EQ(str(mi.arguments[i].name), sig.argument_names[i]);
				EXPECT_EQ(mi.arguments[i].type, sig.argument_types[i]);
			}
			EXPECT_EQ(mi.default_args.size(), int64_t(sig.default_count));

			EXPECT_TRUE(Variant::has_builtin_method_return_value(type, name));
			EXPECT_FALSE(Variant::is_builtin_method_vararg(type, name));
			EXPECT_EQ(Variant::is_builtin_method_static(type, name), is_static);
			EXPECT_EQ(Variant::is_builtin_method_const(type, name), !is_static);
			EXPECT_EQ(Variant::get_builtin_method_hash(type, name), expected_hash(sig, is_static));
		}
	}
}

namespace {

struct CallOutcome {
	Variant result;
	Callable::CallError error;
};

// A checked call by name; a Nil base calls the type's static method.
CallOutcome call_checked(Variant::Type p_type, const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> ptrs;
	for (const Variant &a : p_args) {
		ptrs.push_back(&a);
	}
	CallOutcome out;
	if (p_base.get_type() == Variant::NIL) {
		Variant::call_static_named_method(p_type, StringName(p_method), ptrs.data(), int(ptrs.size()), out.result, out.error);
	} else {
		Variant base = p_base;
		base.call_named_method(StringName(p_method), ptrs.data(), int(ptrs.size()), out.result, out.error);
	}
	return out;
}

CallOutcome call_checked(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	return call_checked(p_base.get_type(), p_base, p_method, p_args);
}

// The native value behind a Variant, as the pointer form takes and gives it.
// Pooled types live behind the payload; every other math type, bool, int and
// float at its start. A Variant result is the Variant itself.
void *native(Variant &p_v, bool p_any) {
	if (p_any) {
		return &p_v;
	}
	switch (p_v.get_type()) {
		case Variant::BASIS:
			return VariantInternal::get<Basis>(&p_v);
		case Variant::STRING:
			return VariantInternal::get<String>(&p_v);
		default:
			return VariantInternal::get<int64_t>(&p_v);
	}
}

Variant empty_of(Variant::Type p_type) {
	Variant r;
	Callable::CallError ce;
	Variant::construct(p_type, r, nullptr, 0, ce);
	return r;
}

} // namespace

TEST(VariantCallMath, StoredDefaultValuesKeepTheirVariantTypes) {
	struct Row {
		const char *type;
		const char *method;
		std::vector<Variant> defaults;
	};
	const std::vector<Row> rows = {
		{ "Vector2", "limit_length", { Variant(1.0) } },
		{ "Rect2", "intersects", { Variant(false) } },
		{ "Vector3", "limit_length", { Variant(1.0) } },
		{ "Plane", "has_point", { Variant(1e-05) } },
		{ "Quaternion", "get_euler", { Variant(int64_t(2)) } },
		{ "Color", "to_html", { Variant(true) } },
		{ "Color", "clamp", { Variant(Color(0, 0, 0, 0)), Variant(Color(1, 1, 1, 1)) } },
		{ "Color", "from_hsv", { Variant(1.0) } },
		{ "Color", "from_ok_hsl", { Variant(1.0) } },
		{ "Color", "from_rgba8", { Variant(int64_t(255)) } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(std::string(row.type) + "." + row.method);
		const Vector<Variant> stored = Variant::get_builtin_method_default_arguments(type_by_name(row.type), StringName(row.method));
		ASSERT_EQ(stored.size(), int64_t(row.defaults.size()));
		for (size_t i = 0; i < row.defaults.size(); i++) {
			EXPECT_EQ(stored[i].get_type(), row.defaults[i].get_type());
			EXPECT_TRUE(stored[i] == row.defaults[i]);
		}
	}
	// The tolerance is the double nearest 0.00001, not a float widened.
	EXPECT_EQ(double(Variant::get_builtin_method_default_arguments(Variant::PLANE, "has_point")[0]), 0.00001);
}

TEST(VariantCallMath, OmittedTrailingArgumentsTakeTheirDefaults) {
	const Quaternion turned(Basis::from_euler(Vector3(0.3, 0.5, 0.7), EulerOrder::YXZ));
	struct Row {
		Variant::Type type;
		Variant base; // Nil: static method
		const char *method;
		std::vector<Variant> short_args;
		std::vector<Variant> full_args;
	};
	const std::vector<Row> rows = {
		{ Variant::VECTOR2, Vector2(3, 4), "limit_length", {}, { 1.0 } },
		{ Variant::VECTOR3, Vector3(0, 3, 4), "limit_length", {}, { 1.0 } },
		{ Variant::RECT2, Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1) }, { Rect2(1, 0, 1, 1), false } },
		{ Variant::PLANE, Plane(Vector3(0, 1, 0), 0), "has_point", { Vector3(0, 8e-6, 0) }, { Vector3(0, 8e-6, 0), 1e-05 } },
		{ Variant::PLANE, Plane(Vector3(0, 1, 0), 0), "has_point", { Vector3(0, 2e-5, 0) }, { Vector3(0, 2e-5, 0), 1e-05 } },
		{ Variant::QUATERNION, turned, "get_euler", {}, { int64_t(2) } },
		{ Variant::COLOR, Color(-1, 2, 0.5, 3), "to_html", {}, { true } },
		{ Variant::COLOR, Color(-1, 2, 0.5, 3), "clamp", {}, { Color(0, 0, 0, 0), Color(1, 1, 1, 1) } },
		{ Variant::COLOR, Color(-1, 2, 0.5, 3), "clamp", { Color(0.6, 0.6, 0.6, 0.6) }, { Color(0.6, 0.6, 0.6, 0.6), Color(1, 1, 1, 1) } },
		{ Variant::COLOR, Variant(), "from_hsv", { 0.5, 0.5, 0.5 }, { 0.5, 0.5, 0.5, 1.0 } },
		{ Variant::COLOR, Variant(), "from_ok_hsl", { 0.5, 0.5, 0.5 }, { 0.5, 0.5, 0.5, 1.0 } },
		{ Variant::COLOR, Variant(), "from_rgba8", { int64_t(10), int64_t(20), int64_t(30) }, { int64_t(10), int64_t(20), int64_t(30), int64_t(255) } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.method);
		const CallOutcome s = call_checked(row.type, row.base, row.method, row.short_args);
		const CallOutcome f = call_checked(row.type, row.base, row.method, row.full_args);
		EXPECT_EQ(s.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(f.error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(s.result == f.result) << str(s.result.stringify()) << " vs " << str(f.result.stringify());
	}

	// The defaults are the ones that make a difference, not neutral values.
	EXPECT_FALSE(bool(call_checked(Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1) }).result));
	EXPECT_TRUE(bool(call_checked(Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1), true }).result));
	EXPECT_TRUE(bool(call_checked(Plane(Vector3(0, 1, 0), 0), "has_point", { Vector3(0, 8e-6, 0) }).result));
	EXPECT_FALSE(bool(call_checked(Plane(Vector3(0, 1, 0), 0), "has_point", { Vector3(0, 2e-5, 0) }).result));
	EXPECT_FALSE(call_checked(turned, "get_euler", {}).result == call_checked(turned, "get_euler", { int64_t(0) }).result);
	EXPECT_TRUE(Vector3(call_checked(turned, "get_euler", {}).result).is_equal_approx(Vector3(0.3, 0.5, 0.7)));
	EXPECT_EQ(str(call_checked(Color(1, 0, 0, 0.5), "to_html", {}).result), "ff000080");
	EXPECT_TRUE(Color(call_checked(Color(-1, 2, 0.5, 3), "clamp", { Color(0.6, 0.6, 0.6, 0.6) }).result) == Color(0.6, 1, 0.6, 1));
	EXPECT_FLOAT_EQ(Color(call_checked(Variant::COLOR, Variant(), "from_rgba8", { int64_t(10), int64_t(20), int64_t(30) }).result).a, 1.0f);
}

TEST(VariantCallMath, ArgumentCountsFollowTheDeclaredSignatures) {
	struct Row {
		Variant base;
		const char *method;
		int argc;
		Callable::CallError::Error error;
		int expected;
	};
	const std::vector<Row> rows = {
		{ Rect2i(0, 0, 2, 2), "intersects", 2, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 1 },
		{ Rect2(0, 0, 2, 2), "intersects", 2, Callable::CallError::CALL_OK, 0 },
		{ Rect2(0, 0, 2, 2), "intersects", 0, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 2 },
		{ Rect2(0, 0, 2, 2), "intersects", 3, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 2 },
		{ Color(), "clamp", 3, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 2 },
		{ Vector2(), "angle", 1, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0 },
		{ Vector2(), "angle_to", 0, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 1 },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.method);
		// Arguments of the right type, so only the count can fail.
		const Variant::Type type = row.base.get_type();
		const int declared = Variant::get_builtin_method_argument_count(type, StringName(row.method));
		std::vector<Variant> args;
		for (int i = 0; i < row.argc; i++) {
			args.push_back(i < declared ? empty_of(Variant::get_builtin_method_argument_type(type, StringName(row.method), i)) : Variant());
		}
		const CallOutcome out = call_checked(row.base, row.method, args);
		EXPECT_EQ(out.error.error, row.error);
		if (row.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(out.error.expected, row.expected);
		}
	}

	// Static methods need no value; instance methods refuse a static call.
	EXPECT_EQ(call_checked(Variant::COLOR, Variant(), "inverted", {}).error.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	EXPECT_EQ(call_checked(Variant::COLOR, Variant(), "from_string", { String("nope") }).error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	// A String where an int is wanted is reported against that argument.
	const CallOutcome bad = call_checked(Vector2i(3, 4), "mini", { String("x") });
	EXPECT_EQ(bad.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(bad.error.argument, 0);
	EXPECT_EQ(bad.error.expected, int(Variant::INT));
}

TEST(VariantCallMath, PackedColourConversionsKeepTheirWidth) {
	const Color white(1, 1, 1, 1);
	// Unsigned 32-bit results are widened without sign.
	EXPECT_EQ(int64_t(call_checked(white, "to_argb32", {}).result), int64_t(4294967295));
	EXPECT_EQ(int64_t(call_checked(white, "to_abgr32", {}).result), int64_t(4294967295));
	EXPECT_EQ(int64_t(call_checked(white, "to_rgba32", {}).result), int64_t(4294967295));
	// The 64-bit forms give every bit.
	EXPECT_EQ(int64_t(call_checked(white, "to_rgba64", {}).result), int64_t(-1));

	// hex reads the low 32 bits only; hex64 reads all 64.
	const Variant red32 = call_checked(Variant::COLOR, Variant(), "hex", { int64_t(0xFF0000FF) }).result;
	EXPECT_TRUE(Color(red32) == Color(1, 0, 0, 1));
	EXPECT_TRUE(call_checked(Variant::COLOR, Variant(), "hex", { int64_t(0x7300000000) | int64_t(0xFF0000FF) }).result == red32);
	EXPECT_TRUE(Color(call_checked(Variant::COLOR, Variant(), "hex64", { int64_t(0xFFFF00000000FFFFull) }).result) == Color(1, 0, 0, 1));
	EXPECT_TRUE(Color(call_checked(Variant::COLOR, Variant(), "hex64", { int64_t(0x00000000FF0000FFull) }).result) != Color(1, 0, 0, 1));
	const Variant rgbe = call_checked(Variant::COLOR, Variant(), "from_rgbe9995", { int64_t(0x84010101) }).result;
	EXPECT_TRUE(call_checked(Variant::COLOR, Variant(), "from_rgbe9995", { int64_t(0x5500000000) | int64_t(0x84010101) }).result == rgbe);
}

TEST(VariantCallMath, PlaneIntersectionsGiveAPointOrNull) {
	const Plane x1(Vector3(1, 0, 0), 1);
	const Plane y2(Vector3(0, 1, 0), 2);
	const Plane z3(Vector3(0, 0, 1), 3);
	const Variant corner = call_checked(x1, "intersect_3", { y2, z3 }).result;
	ASSERT_EQ(corner.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(Vector3(corner).is_equal_approx(Vector3(1, 2, 3)));
	// Three parallel planes share no single point.
	EXPECT_EQ(call_checked(x1, "intersect_3", { Plane(Vector3(1, 0, 0), 2), Plane(Vector3(1, 0, 0), 3) }).result.get_type(), Variant::NIL);

	const Variant hit = call_checked(y2, "intersects_ray", { Vector3(5, 10, 0), Vector3(0, -1, 0) }).result;
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(Vector3(hit).is_equal_approx(Vector3(5, 2, 0)));
	EXPECT_EQ(call_checked(y2, "intersects_ray", { Vector3(5, 10, 0), Vector3(1, 0, 0) }).result.get_type(), Variant::NIL);

	EXPECT_EQ(call_checked(y2, "intersects_segment", { Vector3(0, 0, 0), Vector3(0, 4, 0) }).result.get_type(), Variant::VECTOR3);
	EXPECT_EQ(call_checked(y2, "intersects_segment", { Vector3(0, 0, 0), Vector3(0, 1, 0) }).result.get_type(), Variant::NIL);
}

// One or two methods per type through all three call forms, which must agree.
TEST(VariantCallMath, CheckedValidatedAndPointerCallsAgree) {
	struct Row {
		Variant::Type type;
		Variant base; // Nil: static method
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Plane y2(Vector3(0, 1, 0), 2);
	const std::vector<Row> rows = {
		{ Variant::VECTOR2, Vector2(3, 4), "length", {}, 5.0 },
		{ Variant::VECTOR2, Vector2(3, 4), "clampf", { 0.5, 3.5 }, Vector2(3, 3.5) },
		{ Variant::VECTOR2, Variant(), "from_angle", { 0.0 }, Vector2(1, 0) },
		{ Variant::VECTOR2I, Vector2i(3, 4), "length_squared", {}, int64_t(25) },
		{ Variant::VECTOR2I, Vector2i(1, -5), "mini", { int64_t(-2) }, Vector2i(-2, -5) },
		{ Variant::RECT2, Rect2(0, 0, 2, 2), "grow_side", { int64_t(SIDE_RIGHT), 1.5 }, Rect2(0, 0, 3.5, 2) },
		{ Variant::RECT2I, Rect2i(0, 0, 2, 3), "get_area", {}, int64_t(6) },
		{ Variant::RECT2I, Rect2i(0, 0, 2, 3), "has_point", { Vector2i(1, 2) }, true },
		{ Variant::VECTOR3, Vector3(1, 0, 0), "outer", { Vector3(0, 1, 0) }, Basis(0, 1, 0, 0, 0, 0, 0, 0, 0) },
		{ Variant::VECTOR3, Variant(), "octahedron_decode", { Vector2(0.5, 0.5) }, Vector3(0, 0, 1) },
		{ Variant::VECTOR3I, Vector3i(1, 5, 3), "max", { Vector3i(2, 2, 2) }, Vector3i(2, 5, 3) },
		{ Variant::VECTOR4, Vector4(1, 2, 3, 4), "dot", { Vector4(1, 1, 1, 1) }, 10.0 },
		{ Variant::VECTOR4I, Vector4i(1, 2, 3, 4), "distance_squared_to", { Vector4i() }, int64_t(30) },
		{ Variant::PLANE, y2, "intersects_ray", { Vector3(5, 10, 0), Vector3(0, -1, 0) }, Vector3(5, 2, 0) },
		{ Variant::PLANE, y2, "distance_to", { Vector3(0, 5, 0) }, 3.0 },
		{ Variant::QUATERNION, Quaternion(), "get_angle", {}, 0.0 },
		{ Variant::QUATERNION, Variant(), "from_euler", { Vector3() }, Quaternion() },
		{ Variant::COLOR, Color(1, 1, 1, 1), "to_argb32", {}, int64_t(4294967295) },
		{ Variant::COLOR, Color(1, 0, 0, 1), "to_html", { false }, String("ff0000") },
		{ Variant::COLOR, Variant(), "hex", { int64_t(0x00FF00FF) }, Color(0, 1, 0, 1) },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.method);
		const StringName name(row.method);
		const Variant::Type ret_type = Variant::get_builtin_method_return_type(row.type, name);
		const bool any_result = ret_type == Variant::NIL;

		const CallOutcome checked = call_checked(row.type, row.base, row.method, row.args);
		EXPECT_EQ(checked.error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(checked.result == row.expected) << str(checked.result.stringify());

		std::vector<Variant> args = row.args;
		std::vector<const Variant *> arg_ptrs;
		std::vector<const void *> native_args;
		for (Variant &a : args) {
			arg_ptrs.push_back(&a);
			native_args.push_back(native(a, false));
		}

		auto validated = Variant::get_validated_builtin_method(row.type, name);
		ASSERT_NE(validated, nullptr);
		Variant base = row.base;
		Variant vresult = empty_of(ret_type);
		validated(row.base.get_type() == Variant::NIL ? nullptr : &base, arg_ptrs.data(), int(arg_ptrs.size()), &vresult);
		EXPECT_TRUE(vresult == row.expected) << str(vresult.stringify());

		auto ptr = Variant::get_ptr_builtin_method(row.type, name);
		ASSERT_NE(ptr, nullptr);
		Variant pbase = row.base;
		Variant presult = empty_of(ret_type);
		ptr(row.base.get_type() == Variant::NIL ? nullptr : native(pbase, false), native_args.data(), native(presult, any_result), int(native_args.size()));
		EXPECT_TRUE(presult == row.expected) << str(presult.stringify());
	}
}
