// The global utility functions: the registry and its three calling forms, the
// catalogue, and the function bodies.
#include "core/variant/variant_utility.h"

#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/weak_ref.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/variant_parser.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

// Calls p_name by name with the given arguments.
Variant call(const char *p_name, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &v : p_args) {
		pointers.push_back(&v);
	}
	Variant ret;
	Callable::CallError ce;
	Variant::call_utility_function(StringName(p_name), &ret, pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), ce);
	if (r_error) {
		*r_error = ce;
	} else {
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_name;
	}
	return ret;
}

// Same value and type; floats compare bit for bit except that any NaN matches
// any NaN.
bool same(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT) {
		const double a = p_a;
		const double b = p_b;
		if (std::isnan(a) || std::isnan(b)) {
			return std::isnan(a) && std::isnan(b);
		}
		return std::memcmp(&a, &b, sizeof(double)) == 0;
	}
	return p_a.identity_compare(p_b);
}


class Plain : public Object {
	VXCLASS(Plain, Object);
};

class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);
};

} // namespace

// --- Registry and catalogue --------------------------------------------------------

namespace {

struct CatalogueRow {
	const char *name;
	// "name:type,..." in order; "*N" for any number of arguments with the
	// declared count N.
	const char *arguments;
	// "none" for no result, "any" for any value.
	const char *result;
};

// Registration order is part of the behaviour: the rows are in table order.
const CatalogueRow CATALOGUE[] = {
		{ "sin", "angle_rad:float", "float" },
		{ "cos", "angle_rad:float", "float" },
		{ "tan", "angle_rad:float", "float" },
		{ "sinh", "x:float", "float" },
		{ "cosh", "x:float", "float" },
		{ "tanh", "x:float", "float" },
		{ "asin", "x:float", "float" },
		{ "acos", "x:float", "float" },
		{ "atan", "x:float", "float" },
		{ "atan2", "y:float,x:float", "float" },
		{ "asinh", "x:float", "float" },
		{ "acosh", "x:float", "float" },
		{ "atanh", "x:float", "float" },
		{ "sqrt", "x:float", "float" },
		{ "fmod", "x:float,y:float", "float" },
		{ "fposmod", "x:float,y:float", "float" },
		{ "posmod", "x:int,y:int", "int" },
		{ "floor", "x:any", "any" },
		{ "floorf", "x:float", "float" },
		{ "floori", "x:float", "int" },
		{ "ceil", "x:any", "any" },
		{ "ceilf", "x:float", "float" },
		{ "ceili", "x:float", "int" },
		{ "round", "x:any", "any" },
		{ "roundf", "x:float", "float" },
		{ "roundi", "x:float", "int" },
		{ "abs", "x:any", "any" },
		{ "absf", "x:float", "float" },
		{ "absi", "x:int", "int" },
		{ "sign", "x:any", "any" },
		{ "signf", "x:float", "float" },
		{ "signi", "x:int", "int" },
		{ "snapped", "x:any,step:any", "any" },
		{ "snappedf", "x:float,step:float", "float" },
		{ "snappedi", "x:float,step:int", "int" },
		{ "pow", "base:float,exp:float", "float" },
		{ "log", "x:float", "float" },
		{ "exp", "x:float", "float" },
		{ "is_nan", "x:float", "bool" },
		{ "is_inf", "x:float", "bool" },
		{ "is_equal_approx", "a:float,b:float", "bool" },
		{ "is_zero_approx", "x:float", "bool" },
		{ "is_finite", "x:float", "bool" },
		{ "ease", "x:float,curve:float", "float" },
		{ "step_decimals", "x:float", "int" },
		{ "lerp", "from:any,to:any,weight:any", "any" },
		{ "lerpf", "from:float,to:float,weight:float", "float" },
		{ "cubic_interpolate", "from:float,to:float,pre:float,post:float,weight:float", "float" },
		{ "cubic_interpolate_angle", "from:float,to:float,pre:float,post:float,weight:float", "float" },
		{ "cubic_interpolate_in_time", "from:float,to:float,pre:float,post:float,weight:float,to_t:float,pre_t:float,post_t:float", "float" },
		{ "cubic_interpolate_angle_in_time", "from:float,to:float,pre:float,post:float,weight:float,to_t:float,pre_t:float,post_t:float", "float" },
		{ "bezier_interpolate", "start:float,control_1:float,control_2:float,end:float,t:float", "float" },
		{ "bezier_derivative", "start:float,control_1:float,control_2:float,end:float,t:float", "float" },
		{ "angle_difference", "from:float,to:float", "float" },
		{ "lerp_angle", "from:float,to:float,weight:float", "float" },
		{ "inverse_lerp", "from:float,to:float,weight:float", "float" },
		{ "remap", "value:float,istart:float,istop:float,ostart:float,ostop:float", "float" },
		{ "smoothstep", "from:float,to:float,x:float", "float" },
		{ "move_toward", "from:float,to:float,delta:float", "float" },
		{ "rotate_toward", "from:float,to:float,delta:float", "float" },
		{ "deg_to_rad", "deg:float", "float" },
		{ "rad_to_deg", "rad:float", "float" },
		{ "linear_to_db", "lin:float", "float" },
		{ "db_to_linear", "db:float", "float" },
		{ "wrap", "value:any,min:any,max:any", "any" },
		{ "wrapi", "value:int,min:int,max:int", "int" },
		{ "wrapf", "value:float,min:float,max:float", "float" },
		{ "max", "*2", "any" },
		{ "maxi", "a:int,b:int", "int" },
		{ "maxf", "a:float,b:float", "float" },
		{ "min", "*2", "any" },
		{ "mini", "a:int,b:int", "int" },
		{ "minf", "a:float,b:float", "float" },
		{ "clamp", "value:any,min:any,max:any", "any" },
		{ "clampi", "value:int,min:int,max:int", "int" },
		{ "clampf", "value:float,min:float,max:float", "float" },
		{ "nearest_po2", "value:int", "int" },
		{ "pingpong", "value:float,length:float", "float" },
		{ "randomize", "", "none" },
		{ "randi", "", "int" },
		{ "randf", "", "float" },
		{ "randi_range", "from:int,to:int", "int" },
		{ "randf_range", "from:float,to:float", "float" },
		{ "randfn", "mean:float,deviation:float", "float" },
		{ "seed", "base:int", "none" },
		{ "rand_from_seed", "seed:int", "PackedInt64Array" },
		{ "weakref", "obj:any", "any" },
		{ "typeof", "variable:any", "int" },
		{ "type_convert", "variant:any,type:int", "any" },
		{ "str", "*1", "String" },
		{ "error_string", "error:int", "String" },
		{ "type_string", "type:int", "String" },
		{ "print", "*1", "none" },
		{ "print_rich", "*1", "none" },
		{ "printerr", "*1", "none" },
		{ "printt", "*1", "none" },
		{ "prints", "*1", "none" },
		{ "printraw", "*1", "none" },
		{ "print_verbose", "*1", "none" },
		{ "push_error", "*1", "none" },
		{ "push_warning", "*1", "none" },
		{ "var_to_str", "variable:any", "String" },
		{ "str_to_var", "string:String", "any" },
		{ "var_to_bytes", "variable:any", "PackedByteArray" },
		{ "bytes_to_var", "bytes:PackedByteArray", "any" },
		{ "var_to_bytes_with_objects", "variable:any", "PackedByteArray" },
		{ "bytes_to_var_with_objects", "bytes:PackedByteArray", "any" },
		{ "hash", "variable:any", "int" },
		{ "instance_from_id", "instance_id:int", "Object" },
		{ "is_instance_id_valid", "id:int", "bool" },
		{ "is_instance_valid", "instance:any", "bool" },
		{ "rid_allocate_id", "", "int" },
		{ "rid_from_int64", "base:int", "RID" },
		{ "is_same", "a:any,b:any", "bool" },
};

Variant::Type type_of(const std::string &p_name) {
	static const std::pair<const char *, Variant::Type> names[] = {
		{ "any", Variant::NIL },
		{ "bool", Variant::BOOL },
		{ "int", Variant::INT },
		{ "float", Variant::FLOAT },
		{ "String", Variant::STRING },
		{ "RID", Variant::RID },
		{ "Object", Variant::OBJECT },
		{ "PackedByteArray", Variant::PACKED_BYTE_ARRAY },
		{ "PackedInt64Array", Variant::PACKED_INT64_ARRAY },
	};
	for (const auto &n : names) {
		if (p_name == n.first) {
			return n.second;
		}
	}
	ADD_FAILURE() << "unknown type " << p_name;
	return Variant::NIL;
}

struct Signature {
	bool vararg = false;
	int count = 0;
	std::vector<std::string> names;
	std::vector<Variant::Type> types;
	bool has_result = false;
	Variant::Type result = Variant::NIL;
};

Signature parse_row(const CatalogueRow &p_row) {
	Signature s;
	const std::string args = p_row.arguments;
	if (!args.empty() && args[0] == '*') {
		s.vararg = true;
		s.count = std::stoi(args.substr(1));
		s.types.assign(size_t(s.count), Variant::NIL);
	} else if (!args.empty()) {
		size_t start = 0;
		while (start <= args.size()) {
			size_t end = args.find(',', start);
			if (end == std::string::npos) {
				end = args.size();
			}
			const std::string part = args.substr(start, end - start);
			const size_t colon = part.find(':');
			s.names.push_back(part.substr(0, colon));
			s.types.push_back(type_of(part.substr(colon + 1)));
			start = end + 1;
		}
		s.count = int(s.names.size());
	}
	const std::string result = p_row.result;
	s.has_result = result != "none";
	s.result = s.has_result ? type_of(result) : Variant::NIL;
	return s;
}

// The signature hash written out step by step from the published MurmurHash3
// block and finaliser constants, independently of the engine's hash helpers.
uint32_t expected_hash(const Signature &p_sig) {
	uint32_t h = 0x7F07C65;
	const auto step = [&h](uint32_t k) {
		k *= 0xCC9E2D51;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64;
	};
	step(p_sig.vararg);
	step(p_sig.has_result);
	if (p_sig.has_result) {
		step(uint32_t(p_sig.result));
	}
	step(uint32_t(p_sig.count));
	for (Variant::Type t : p_sig.types) {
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

TEST(VariantUtility, CallByName) {
	EXPECT_TRUE(same(call("maxi", { int64_t(3), int64_t(9) }), int64_t(9)));
	EXPECT_TRUE(same(call("sin", { 0.0 }), 0.0));
}

TEST(VariantUtility, CatalogueRowsInOrderWithTheirSignatures) {
	const int rows = int(sizeof(CATALOGUE) / sizeof(CATALOGUE[0]));
	ASSERT_EQ(rows, 114); // the catalogue table itself
	EXPECT_EQ(Variant::get_utility_function_count(), 114);

	List<StringName> names;
	Variant::get_utility_function_list(&names);
	ASSERT_EQ(names.size(), 114);
	int index = 0;
	for (const List<StringName>::Element *e = names.front(); e; e = e->next(), index++) {
		const CatalogueRow &row = CATALOGUE[index];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(str(e->get()), row.name);
		const StringName name = row.name;
		const Signature sig = parse_row(row);

		EXPECT_TRUE(Variant::has_utility_function(name));
		EXPECT_EQ(Variant::is_utility_function_vararg(name), sig.vararg);
		EXPECT_EQ(Variant::get_utility_function_argument_count(name), sig.count);
		for (int i = -1; i <= sig.count; i++) {
			const Variant::Type expected = (i >= 0 && i < sig.count) ? sig.types[size_t(i)] : Variant::NIL;
			EXPECT_EQ(Variant::get_utility_function_argument_type(name, i), expected) << i;
		}
		for (size_t i = 0; i < sig.names.size(); i++) {
			EXPECT_EQ(str(Variant::get_utility_function_argument_name(name, int(i))), sig.names[i]);
		}
		EXPECT_EQ(Variant::has_utility_function_return_value(name), sig.has_result);
		EXPECT_EQ(Variant::get_utility_function_return_type(name), sig.result);
		const UtilityFunctionCategory category = index < 78 ? UtilityFunctionCategory::math : (index < 86 ? UtilityFunctionCategory::random : UtilityFunctionCategory::general);
		EXPECT_EQ(Variant::get_utility_function_category(name), category);
		EXPECT_EQ(Variant::get_utility_function_hash(name), expected_hash(sig));
		EXPECT_NE(Variant::get_validated_utility_function(name), nullptr);
		EXPECT_NE(Variant::get_ptr_utility_function(name), nullptr);

		const MethodInfo info = Variant::get_utility_function_info(name);
		EXPECT_EQ(str(info.name), row.name);
		EXPECT_EQ(info.flags, uint32_t(sig.vararg ? METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG : METHOD_FLAG_NORMAL));
		EXPECT_EQ(info.return_info.type, sig.result);
		EXPECT_EQ(info.return_info.usage, uint32_t(sig.has_result && sig.result == Variant::NIL ? PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT : PROPERTY_USAGE_DEFAULT));
		ASSERT_EQ(info.arguments.size(), int(sig.names.size()));
		for (int i = 0; i < info.arguments.size(); i++) {
			EXPECT_EQ(str(info.arguments[i].name), sig.names[size_t(i)]);
			EXPECT_EQ(info.arguments[i].type, sig.types[size_t(i)]);
			EXPECT_EQ(info.arguments[i].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
}

TEST(VariantUtility, KnownSignatureHashes) {
	// Values worked out by hand from the signature rule.
	EXPECT_EQ(Variant::get_utility_function_hash("sin"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("print"), 2648703342u);
	EXPECT_EQ(Variant::get_utility_function_hash("max"), 3896050336u);
	EXPECT_EQ(Variant::get_utility_function_hash("randomize"), 1691721052u);
	// Names take no part: the same signature, the same hash.
	EXPECT_EQ(Variant::get_utility_function_hash("cos"), Variant::get_utility_function_hash("sin"));
	EXPECT_EQ(Variant::get_utility_function_hash("min"), Variant::get_utility_function_hash("max"));
}

TEST(VariantUtility, LeadingUnderscoreIsDropped) {
	EXPECT_TRUE(Variant::has_utility_function("typeof"));
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	for (const List<StringName>::Element *e = names.front(); e; e = e->next()) {
		EXPECT_FALSE(String(e->get()).begins_with("_")) << str(e->get());
	}
	EXPECT_TRUE(same(call("typeof", { Vector2() }), int64_t(Variant::VECTOR2)));
}

TEST(VariantUtility, UnregisteredNamesAnswerNeutrally) {
	ErrorCapture errors;
	const StringName name = "no_such_function";
	EXPECT_FALSE(Variant::has_utility_function(name));
	EXPECT_EQ(Variant::get_validated_utility_function(name), nullptr);
	EXPECT_EQ(Variant::get_ptr_utility_function(name), nullptr);
	EXPECT_EQ(Variant::get_utility_function_category(name), UtilityFunctionCategory::math);
	EXPECT_EQ(Variant::get_utility_function_argument_count(name), 0);
	EXPECT_EQ(Variant::get_utility_function_argument_type(name, 0), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_name(name, 0), String());
	EXPECT_FALSE(Variant::has_utility_function_return_value(name));
	EXPECT_EQ(Variant::get_utility_function_return_type(name), Variant::NIL);
	EXPECT_FALSE(Variant::is_utility_function_vararg(name));
	const MethodInfo info = Variant::get_utility_function_info(name);
	EXPECT_TRUE(info.name.is_empty());
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL));
	EXPECT_EQ(info.return_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(info.arguments.size(), 0);
	EXPECT_EQ(errors.count_reports(), 0u);

	// Only the hash reports.
	EXPECT_EQ(Variant::get_utility_function_hash(name), 0u);
	EXPECT_TRUE(errors.contains("Parameter \"bfi\" is null."));
	EXPECT_EQ(errors.count_reports(), 1u);

	Variant ret = 5;
	Callable::CallError ce;
	ce.argument = 7;
	Variant::call_utility_function(name, &ret, nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, 0);
	EXPECT_TRUE(same(ret, 5));
}

TEST(VariantUtility, ArgumentNameChecks) {
	ErrorCapture errors;
	EXPECT_EQ(str(Variant::get_utility_function_argument_name("atan2", 1)), "x");
	EXPECT_EQ(Variant::get_utility_function_argument_name("atan2", 2), String());
	EXPECT_TRUE(errors.contains("Index p_arg = 2 is out of bounds (bfi->argnames.size() = 2)."));
	EXPECT_EQ(Variant::get_utility_function_argument_name("atan2", -1), String());
	// Functions with any number of arguments have no names at all.
	EXPECT_EQ(Variant::get_utility_function_argument_name("print", 0), String());
	EXPECT_TRUE(errors.contains("Index p_arg = 0 is out of bounds (bfi->argnames.size() = 0)."));
	EXPECT_EQ(errors.count_reports(), 3u);
}

TEST(VariantUtility, ArgumentCountIsCheckedBeforeTheCall) {
	for (int count : { 0, 2 }) {
		std::vector<Variant> args(size_t(count), Variant(1.0));
		Callable::CallError ce;
		ce.argument = 9;
		Variant ret = "untouched";
		std::vector<const Variant *> pointers;
		for (const Variant &v : args) {
			pointers.push_back(&v);
		}
		Variant::call_utility_function("sin", &ret, pointers.data(), count, ce);
		EXPECT_EQ(ce.error, count == 0 ? Callable::CallError::CALL_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
		EXPECT_EQ(ce.expected, 1);
		EXPECT_EQ(ce.argument, 9);
		EXPECT_TRUE(same(ret, "untouched"));
	}
	// Any count reaches a function with a variable argument count.
	TestOS::get()->clear();
	call("print", {});
	call("print", { int64_t(1), int64_t(2), int64_t(3), int64_t(4) });
	const std::vector<std::string> out = TestOS::get()->take_out();
	EXPECT_EQ(out, (std::vector<std::string>{ "", "1234" }));
}

TEST(VariantUtility, CheckedFormNotesTheLowestBadArgumentAndStillRuns) {
	Callable::CallError ce;
	// Both arguments are refused; the error for the second is overwritten.
	Variant ret = call("atan2", { Array(), Vector2(1, 2) }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::FLOAT));
	EXPECT_TRUE(same(ret, 0.0));

	ret = call("sin", { "1.5" }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::FLOAT));
	EXPECT_TRUE(same(ret, std::sin(1.5)));

	ret = call("atan2", { Variant(), "2" }, &ce);
	EXPECT_EQ(ce.argument, 0);

	// Numbers and bools convert without complaint.
	EXPECT_TRUE(same(call("sin", { true }), std::sin(1.0)));
	EXPECT_TRUE(same(call("posmod", { 7.9, true }), int64_t(0)));
	EXPECT_TRUE(same(call("sqrt", { int64_t(4) }), 2.0));

	// str_to_var converts any argument to its text.
	ret = call("str_to_var", { int64_t(5) }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::STRING));
	EXPECT_TRUE(same(ret, int64_t(5)));
}

TEST(VariantUtility, ValidatedAndPointerForms) {
	// Validated: no checks, same body.
	const Variant x = 0.5;
	const Variant *args[] = { &x };
	Variant ret;
	Variant::get_validated_utility_function("sin")(&ret, args, 1);
	EXPECT_TRUE(same(ret, std::sin(0.5)));

	// Errors a body reports are dropped; its result stays.
	const Variant s = "text";
	const Variant *sargs[] = { &s };
	Variant::get_validated_utility_function("abs")(&ret, sargs, 1);
	EXPECT_EQ(ret.get_type(), Variant::STRING);
	Variant::get_validated_utility_function("str")(&ret, nullptr, 0);
	EXPECT_TRUE(same(ret, String()));

	// Pointer: doubles, 64-bit ints, one-byte bools.
	double d = 0.5;
	double dr = 0;
	const void *dargs[] = { &d };
	Variant::get_ptr_utility_function("sin")(&dr, dargs, 1);
	EXPECT_EQ(dr, std::sin(0.5));

	int64_t a = -7, b = 3, ir = 0;
	const void *iargs[] = { &a, &b };
	Variant::get_ptr_utility_function("posmod")(&ir, iargs, 2);
	EXPECT_EQ(ir, 2);

	double nan = NaN;
	uint8_t flag = 7;
	const void *nargs[] = { &nan };
	Variant::get_ptr_utility_function("is_nan")(&flag, nargs, 1);
	EXPECT_EQ(flag, 1);

	// Single-precision parameters arrive as doubles.
	double step = 0.01;
	int64_t decimals = -1;
	const void *stargs[] = { &step };
	Variant::get_ptr_utility_function("step_decimals")(&decimals, stargs, 1);
	EXPECT_EQ(decimals, 2);

	// Untyped parameters and results are Variants.
	Variant one = int64_t(1), two = 2.5;
	Variant vr;
	const void *vargs[] = { &one, &two };
	Variant::get_ptr_utility_function("max")(&vr, vargs, 2);
	EXPECT_TRUE(same(vr, 2.5));
	String text;
	Variant::get_ptr_utility_function("str")(&text, vargs, 2);
	EXPECT_EQ(str(text), "12.5");

	// Long argument lists too.
	std::vector<Variant> digits;
	std::vector<const void *> digit_ptrs;
	for (int i = 0; i < 12; i++) {
		digits.push_back(int64_t(i % 10));
	}
	for (const Variant &v : digits) {
		digit_ptrs.push_back(&v);
	}
	Variant::get_ptr_utility_function("str")(&text, digit_ptrs.data(), int(digit_ptrs.size()));
	EXPECT_EQ(str(text), "012345678901");
	Variant::get_ptr_utility_function("max")(&vr, digit_ptrs.data(), int(digit_ptrs.size()));
	EXPECT_TRUE(same(vr, int64_t(9)));

	String source = "Vector2(1, 2)";
	const void *strargs[] = { &source };
	Variant::get_ptr_utility_function("str_to_var")(&vr, strargs, 1);
	EXPECT_TRUE(same(vr, Vector2(1, 2)));

	// Object results are object pointers.
	Plain *obj = memnew(Plain);
	int64_t id = int64_t(uint64_t(obj->get_instance_id()));
	Object *found = nullptr;
	const void *idargs[] = { &id };
	Variant::get_ptr_utility_function("instance_from_id")(&found, idargs, 1);
	EXPECT_EQ(found, obj);
	memdelete(obj);

	// Functions without a result write nothing.
	TestOS::get()->clear();
	Variant::get_ptr_utility_function("print")(nullptr, vargs, 2);
	EXPECT_EQ(TestOS::get()->take_out(), (std::vector<std::string>{ "12.5" }));
}

TEST(VariantUtility, SecondRegistrationIsRefusedAndUnregistrationEmpties) {
	{
		ErrorCapture errors;
		Variant::register_utility_functions();
		EXPECT_TRUE(errors.contains("Condition \"utility_function_table.has(sname)\" is true."));
		EXPECT_EQ(errors.count_reports(), 114u);
		EXPECT_EQ(Variant::get_utility_function_count(), 114);
		EXPECT_TRUE(same(call("sin", { 0.0 }), 0.0));
	}

	Variant::unregister_utility_functions();
	EXPECT_EQ(Variant::get_utility_function_count(), 0);
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	EXPECT_EQ(names.size(), 0);
	EXPECT_FALSE(Variant::has_utility_function("sin"));
	EXPECT_EQ(Variant::get_validated_utility_function("sin"), nullptr);
	Callable::CallError ce;
	call("sin", { 0.0 }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	// Filled again from empty, in the same order.
	Variant::register_utility_functions();
	EXPECT_EQ(Variant::get_utility_function_count(), 114);
	Variant::get_utility_function_list(&names);
	EXPECT_EQ(str(names.front()->get()), "sin");
	EXPECT_EQ(str(names.back()->get()), "is_same");
}

// --- Scalar math ----------------------------------------------------------------------

namespace {

struct MathCase {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
	// Allowed distance for results of library functions; 0 = exact.
	double tolerance = 0;
};

void check_cases(const std::vector<MathCase> &p_cases) {
	for (const MathCase &c : p_cases) {
		std::string args;
		for (const Variant &a : c.args) {
			args += str(a.stringify()) + " ";
		}
		SCOPED_TRACE(std::string(c.name) + "(" + args + ")");
		const Variant ret = call(c.name, c.args);
		if (c.tolerance > 0) {
			ASSERT_EQ(ret.get_type(), Variant::FLOAT);
			EXPECT_NEAR(double(ret), double(c.expected), c.tolerance);
		} else {
			EXPECT_TRUE(same(ret, c.expected)) << str(Variant::get_type_name(ret.get_type())) << " " << str(ret.stringify());
		}
	}
}

} // namespace

TEST(VariantUtilityMath, ClampedInverseFunctionsAndDomainErrors) {
	check_cases({
			{ "asin", { 2.0 }, 1.5707963267948966 },
			{ "asin", { -2.0 }, -1.5707963267948966 },
			{ "asin", { NaN }, NaN },
			{ "acos", { 2.0 }, 0.0 },
			{ "acos", { -2.0 }, 3.141592653589793 },
			{ "acosh", { 0.5 }, 0.0 },
			{ "atanh", { 1.0 }, INF },
			{ "atanh", { -1.0 }, -INF },
			{ "atanh", { 0.5 }, 0.5493061443340548, 1e-15 },
			{ "sqrt", { -1.0 }, NaN },
			{ "log", { 0.0 }, -INF },
			{ "linear_to_db", { 1.0 }, 0.0 },
			{ "linear_to_db", { 0.0 }, -INF },
			{ "linear_to_db", { 10.0 }, std::log(10.0) * 8.685889638065037 },
			{ "db_to_linear", { 0.0 }, 1.0 },
			{ "db_to_linear", { 20.0 }, std::exp(20.0 * 0.11512925464970228) },
			{ "deg_to_rad", { 180.0 }, 180.0 * 0.017453292519943295 },
			{ "rad_to_deg", { 1.0 }, 57.29577951308232 },
			{ "pow", { 2.0, 10.0 }, 1024.0 },
			{ "exp", { 0.0 }, 1.0 },
	});
}

TEST(VariantUtilityMath, RemaindersAndWrapping) {
	ErrorCapture errors;
	check_cases({
			{ "fmod", { -7.0, 3.0 }, -1.0 },
			{ "fposmod", { -7.0, 3.0 }, 2.0 },
			{ "fposmod", { 7.0, -3.0 }, -2.0 },
			{ "fposmod", { -0.0, 5.0 }, 0.0 },
			{ "fmod", { 5.0, 0.0 }, NaN },
			{ "fposmod", { 5.0, 0.0 }, NaN },
			{ "posmod", { int64_t(-7), int64_t(3) }, int64_t(2) },
			{ "posmod", { int64_t(7), int64_t(-3) }, int64_t(-2) },
			{ "posmod", { I64_MIN, int64_t(-1) }, int64_t(0) },
			{ "wrapi", { int64_t(12), int64_t(0), int64_t(10) }, int64_t(2) },
			{ "wrapi", { int64_t(-1), int64_t(0), int64_t(10) }, int64_t(9) },
			{ "wrapi", { int64_t(5), int64_t(3), int64_t(3) }, int64_t(3) },
			// Reversed bounds run from max (exclusive) to min (inclusive).
			{ "wrapi", { int64_t(0), int64_t(10), int64_t(0) }, int64_t(10) },
			// A range of -1 (and the full span, which wraps to -1) must not
			// trap on the minimum's remainder.
			{ "wrapi", { int64_t(5), int64_t(0), int64_t(-1) }, int64_t(0) },
			{ "wrapi", { I64_MIN, int64_t(0), int64_t(-1) }, int64_t(0) },
			{ "wrapi", { int64_t(7), I64_MIN, I64_MAX }, I64_MIN },
			{ "wrapi", { I64_MAX, int64_t(0), int64_t(1000) }, int64_t(807) },
			{ "wrapf", { 10.0, 0.0, 10.0 }, 0.0 },
			{ "wrapf", { -0.5, 0.0, 1.0 }, 0.5 },
			{ "wrapf", { 7.0, 2.0, 2.000001 }, 2.0 },
			{ "pingpong", { 3.0, 2.0 }, 1.0 },
			{ "pingpong", { 5.0, 2.0 }, 1.0 },
			{ "pingpong", { 4.0, 2.0 }, 0.0 },
			{ "pingpong", { 3.0, 0.0 }, 0.0 },
			{ "pingpong", { 3.0, -2.0 }, 1.0 },
	});
	EXPECT_EQ(errors.count_reports(), 0u);

	// A zero divisor is reported on every call.
	EXPECT_TRUE(same(call("posmod", { int64_t(5), int64_t(0) }), int64_t(0)));
	EXPECT_TRUE(same(call("posmod", { int64_t(5), int64_t(0) }), int64_t(0)));
	EXPECT_TRUE(errors.contains("Division by zero in posmod is undefined. Returning 0 as fallback."));
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST(VariantUtilityMath, RoundingSignAndSnapping) {
	check_cases({
			{ "roundf", { 2.5 }, 3.0 },
			{ "roundf", { -2.5 }, -3.0 },
			{ "roundi", { -0.5 }, int64_t(-1) },
			{ "floori", { -0.5 }, int64_t(-1) },
			{ "ceili", { -0.5 }, int64_t(0) },
			{ "floori", { NaN }, I64_MIN },
			{ "ceili", { 1e300 }, I64_MIN },
			{ "floorf", { -0.5 }, -1.0 },
			{ "ceilf", { -0.5 }, -0.0 },
			{ "signf", { -0.0 }, 0.0 },
			{ "signf", { NaN }, 0.0 },
			{ "signf", { -3.0 }, -1.0 },
			{ "absf", { -0.0 }, 0.0 },
			{ "absi", { I64_MIN }, I64_MIN },
			{ "absi", { int64_t(-4) }, int64_t(4) },
			{ "signi", { int64_t(-9) }, int64_t(-1) },
			{ "signi", { int64_t(0) }, int64_t(0) },
			{ "snappedf", { 7.3, 0.0 }, 7.3 },
			{ "snappedf", { 7.3, 2.0 }, 8.0 },
			{ "snappedf", { -7.5, 5.0 }, -5.0 },
			{ "snappedi", { 7.3, int64_t(0) }, int64_t(7) },
			{ "snappedi", { -7.7, int64_t(0) }, int64_t(-7) },
			{ "snappedi", { 7.3, int64_t(5) }, int64_t(5) },
			{ "step_decimals", { 0.01 }, int64_t(2) },
			{ "step_decimals", { 1.0 }, int64_t(0) },
			{ "step_decimals", { 1.5 }, int64_t(1) },
			{ "step_decimals", { 0.0001 }, int64_t(4) },
			{ "step_decimals", { 0.005 }, int64_t(3) },
			{ "step_decimals", { 0.00001 }, int64_t(5) },
			{ "step_decimals", { 3e9 }, int64_t(0) },
			{ "nearest_po2", { int64_t(0) }, int64_t(0) },
			{ "nearest_po2", { int64_t(1) }, int64_t(1) },
			{ "nearest_po2", { int64_t(3) }, int64_t(4) },
			{ "nearest_po2", { int64_t(1024) }, int64_t(1024) },
			{ "nearest_po2", { int64_t(-5) }, int64_t(0) },
			{ "nearest_po2", { (int64_t(1) << 62) + 1 }, I64_MIN },
	});
}

TEST(VariantUtilityMath, ComparisonAndSelection) {
	check_cases({
			{ "is_equal_approx", { 100000.0, 100000.5 }, true },
			{ "is_equal_approx", { 0.0, 0.000009 }, true },
			{ "is_equal_approx", { 0.0, 0.00001 }, false },
			{ "is_equal_approx", { INF, INF }, true },
			{ "is_equal_approx", { NaN, NaN }, false },
			{ "is_zero_approx", { 0.00001 }, false },
			{ "is_zero_approx", { -0.000009 }, true },
			{ "is_inf", { NaN }, false },
			{ "is_inf", { -INF }, true },
			{ "is_finite", { NaN }, false },
			{ "is_finite", { 1.7976931348623157e308 }, true },
			{ "is_nan", { NaN }, true },
			{ "maxf", { NaN, 1.0 }, 1.0 },
			{ "maxf", { 1.0, NaN }, NaN },
			{ "minf", { NaN, 1.0 }, 1.0 },
			{ "minf", { 1.0, NaN }, NaN },
			{ "maxi", { int64_t(-3), int64_t(2) }, int64_t(2) },
			{ "mini", { int64_t(-3), int64_t(2) }, int64_t(-3) },
			{ "clampi", { int64_t(5), int64_t(10), int64_t(0) }, int64_t(10) },
			{ "clampf", { NaN, 0.0, 1.0 }, NaN },
			{ "clampf", { 2.0, 0.0, 1.0 }, 1.0 },
	});
}

TEST(VariantUtilityMath, InterpolationAndEasing) {
	const double pi = 3.141592653589793;
	check_cases({
			{ "lerpf", { 0.0, 10.0, 1.5 }, 15.0 },
			{ "inverse_lerp", { 2.0, 2.0, 5.0 }, INF },
			{ "inverse_lerp", { 2.0, 2.0, 2.0 }, NaN },
			{ "inverse_lerp", { 0.0, 10.0, 2.5 }, 0.25 },
			{ "remap", { 5.0, 0.0, 10.0, 100.0, 200.0 }, 150.0 },
			{ "smoothstep", { 0.0, 1.0, 0.5 }, 0.5 },
			{ "smoothstep", { 1.0, 1.0, 1.0 }, 0.0 },
			{ "smoothstep", { 1.0, 1.0, 1.5 }, 1.0 },
			{ "smoothstep", { 2.0, 1.0, 1.5 }, 0.5 },
			{ "smoothstep", { 0.0, 1.0, -3.0 }, 0.0 },
			{ "smoothstep", { 0.0, 1.0, 3.0 }, 1.0 },
			{ "ease", { 0.5, 0.0 }, 0.0 },
			{ "ease", { 0.25, 2.0 }, 0.0625 },
			{ "ease", { 0.5, -2.0 }, 0.5 },
			{ "ease", { 1.5, 2.0 }, 1.0 },
			{ "ease", { 0.5, 0.5 }, 0.75 },
			{ "move_toward", { 0.0, 10.0, 3.0 }, 3.0 },
			{ "move_toward", { 0.0, 10.0, 30.0 }, 10.0 },
			{ "move_toward", { 5.0, 5.0, 1.0 }, 5.0 },
			{ "move_toward", { 0.0, 10.0, -3.0 }, -3.0 },
			{ "angle_difference", { 0.0, 3 * pi / 2 }, -pi / 2, 1e-12 },
			{ "lerp_angle", { 0.0, 3 * pi / 2, 0.5 }, -pi / 4, 1e-12 },
			{ "rotate_toward", { 0.0, 1.0, 5.0 }, 1.0 },
			{ "rotate_toward", { 0.0, 1.0, -5.0 }, 1.0 - pi, 1e-12 },
			{ "cubic_interpolate", { 0.0, 1.0, 0.0, 1.0, 0.5 }, 0.5 },
			{ "cubic_interpolate", { 2.0, 5.0, -1.0, 9.0, 0.0 }, 2.0 },
			{ "cubic_interpolate", { 2.0, 5.0, -1.0, 9.0, 1.0 }, 5.0 },
			{ "cubic_interpolate_angle", { 0.0, 1.0, 0.0, 1.0, 0.5 }, 0.5 },
			// Across the wrap point the angle takes the short way.
			{ "cubic_interpolate_angle", { 0.1, 2 * pi - 0.1, 0.2, 2 * pi - 0.2, 0.5 }, 0.0, 1e-12 },
			{ "cubic_interpolate_in_time", { 2.0, 5.0, 1.0, 7.0, 0.0, 1.0, -1.0, 2.0 }, 2.0, 1e-12 },
			{ "cubic_interpolate_in_time", { 2.0, 5.0, 1.0, 7.0, 1.0, 1.0, -1.0, 2.0 }, 5.0, 1e-12 },
			{ "cubic_interpolate_in_time", { 2.0, 5.0, 1.0, 7.0, 0.3, 0.0, -1.0, 2.0 }, 3.5, 1e-12 },
			{ "cubic_interpolate_angle_in_time", { 0.0, 1.0, -1.0, 2.0, 1.0, 1.0, -1.0, 2.0 }, 1.0, 1e-12 },
			{ "bezier_interpolate", { 0.0, 1.0, 2.0, 3.0, 0.5 }, 1.5 },
			{ "bezier_derivative", { 0.0, 1.0, 2.0, 3.0, 0.5 }, 3.0 },
	});
}

// --- Typed math -------------------------------------------------------------------------

TEST(VariantUtilityTypedMath, ResultsKeepTheArgumentType) {
	check_cases({
			{ "abs", { int64_t(-3) }, int64_t(3) },
			{ "abs", { -2.5 }, 2.5 },
			{ "abs", { Vector2i(-1, 2) }, Vector2i(1, 2) },
			{ "abs", { Vector3(-1, 2, -3) }, Vector3(1, 2, 3) },
			{ "sign", { -0.0 }, 0.0 },
			{ "sign", { NaN }, 0.0 },
			{ "sign", { int64_t(-7) }, int64_t(-1) },
			{ "sign", { Vector4i(-5, 0, 5, 1) }, Vector4i(-1, 0, 1, 1) },
			{ "round", { 2.5 }, 3.0 },
			{ "round", { -2.5 }, -3.0 },
			{ "floor", { int64_t(7) }, int64_t(7) },
			{ "ceil", { Vector2(1.2f, -1.2f) }, Vector2(2, -1) },
			{ "floor", { Vector3i(1, 2, 3) }, Vector3i(1, 2, 3) },
			{ "snapped", { int64_t(7), int64_t(5) }, int64_t(5) },
			{ "snapped", { 7.5, int64_t(5) }, int64_t(10) },
			{ "snapped", { 7.3, 0.5 }, 7.5 },
			{ "snapped", { int64_t(3), int64_t(0) }, int64_t(3) },
			{ "snapped", { int64_t(7), 2.0 }, 8.0 },
			{ "snapped", { Vector2(7.3f, 1.1f), Vector2(2, 1) }, Vector2(8, 1) },
			{ "lerp", { int64_t(0), int64_t(10), 0.5 }, 5.0 },
			{ "lerp", { 0.0, 10.0, int64_t(2) }, 20.0 },
			{ "lerp", { Vector2(0, 0), Vector2(2, 4), 0.5 }, Vector2(1, 2) },
			{ "lerp", { Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.25 }, Color(0.25, 0.25, 0.25, 0.25) },
			// Ints wrap in 64 bits: 2^40 + 3 is 4 modulo 5 (its low 32 bits
			// alone would give 3).
			{ "wrap", { int64_t(7), int64_t(0), int64_t(5) }, int64_t(2) },
			{ "wrap", { int64_t(-1), int64_t(0), int64_t(5) }, int64_t(4) },
			{ "wrap", { int64_t(7), 0.0, int64_t(5) }, 2.0 },
			{ "wrap", { int64_t(3), int64_t(2), int64_t(2) }, int64_t(2) },
			{ "wrap", { (int64_t(1) << 40) + 3, int64_t(0), int64_t(5) }, int64_t(4) },
			{ "wrap", { int64_t(5), int64_t(0), int64_t(-1) }, int64_t(0) },
			{ "max", { int64_t(1), 2.5, int64_t(2) }, 2.5 },
			{ "max", { int64_t(2), 2.0 }, int64_t(2) },
			{ "max", { 2.0, int64_t(2) }, 2.0 },
			{ "max", { NaN, 5.0 }, NaN },
			{ "max", { 5.0, NaN }, 5.0 },
			{ "min", { int64_t(3), int64_t(1), 1.0 }, int64_t(1) },
			{ "clamp", { int64_t(5), int64_t(0), int64_t(3) }, int64_t(3) },
			{ "clamp", { int64_t(-1), 0.0, int64_t(3) }, 0.0 },
			{ "clamp", { int64_t(1), int64_t(5), int64_t(3) }, int64_t(3) },
			{ "clamp", { int64_t(5), 0.0, 2.5 }, 2.5 },
			{ "clamp", { int64_t(1), 0.0, 2.5 }, int64_t(1) },
	});
}

TEST(VariantUtilityTypedMath, TypeErrorsNameTheArgument) {
	const String x_message = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
	const String from_message = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";
	struct ErrorCase {
		const char *name;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
		Variant result;
	};
	const Callable::CallError::Error MISMATCH = Callable::CallError::CALL_INVALID_ARGUMENT;
	const ErrorCase cases[] = {
		{ "abs", { "text" }, MISMATCH, 0, 0, x_message },
		{ "floor", { Color() }, MISMATCH, 0, 0, x_message },
		{ "snapped", { Array(), int64_t(1) }, MISMATCH, 0, 0, x_message },
		{ "snapped", { Vector2(), int64_t(1) }, MISMATCH, 1, Variant::VECTOR2, Variant() },
		{ "snapped", { int64_t(3), "1" }, MISMATCH, 1, 0, String("Argument \"step\" must be \"int\" or \"float\".") },
		{ "lerp", { "a", "b", 0.5 }, MISMATCH, 0, 0, from_message },
		{ "lerp", { int64_t(0), 10.0, 0.5 }, MISMATCH, 1, Variant::INT, Variant() },
		{ "wrap", { "1", int64_t(0), int64_t(2) }, MISMATCH, 0, Variant::FLOAT, Variant() },
		{ "wrap", { int64_t(1), Variant(), int64_t(2) }, MISMATCH, 1, Variant::INT, Variant() },
		{ "wrap", { 1.0, int64_t(0), "2" }, MISMATCH, 2, Variant::FLOAT, Variant() },
		{ "max", { int64_t(1) }, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 2, Variant() },
		{ "max", { int64_t(1), "s" }, MISMATCH, 1, Variant::FLOAT, Variant() },
		{ "min", { Vector2(), int64_t(1) }, MISMATCH, 0, Variant::FLOAT, Variant() },
		{ "clamp", { int64_t(1), "s", int64_t(2) }, MISMATCH, 1, Variant::INT, Variant() },
		{ "clamp", { int64_t(1), int64_t(0), Array() }, MISMATCH, 2, Variant::INT, Variant() },
	};
	for (const ErrorCase &c : cases) {
		SCOPED_TRACE(c.name);
		Callable::CallError ce;
		const Variant ret = call(c.name, c.args, &ce);
		EXPECT_EQ(ce.error, c.error);
		if (c.error == MISMATCH) {
			EXPECT_EQ(ce.argument, c.argument);
		}
		EXPECT_EQ(ce.expected, c.expected);
		EXPECT_TRUE(same(ret, c.result)) << str(ret.stringify());
	}
}

// --- Random numbers ---------------------------------------------------------------------

namespace {

// A generator state whose next draw is 0xFFFFFFFF: the output rotation (top
// five bits) is 0 and bits 27..58 of state ^ (state >> 18) are all ones.
uint64_t state_drawing_all_ones() {
	uint64_t x = 0;
	for (int b = 46; b <= 58; b++) {
		x |= uint64_t(1) << b;
	}
	for (int b = 45; b >= 27; b--) {
		const uint64_t above = (x >> (b + 18)) & 1;
		x |= (above ^ 1) << b;
	}
	return x;
}

} // namespace

TEST(VariantUtilityRandom, SeededSequencesRepeat) {
	call("seed", { int64_t(12345) });
	std::vector<int64_t> first;
	for (int i = 0; i < 8; i++) {
		const Variant v = call("randi", {});
		ASSERT_EQ(v.get_type(), Variant::INT);
		EXPECT_GE(int64_t(v), 0);
		EXPECT_LE(int64_t(v), int64_t(UINT32_MAX));
		first.push_back(v);
	}
	call("seed", { int64_t(12345) });
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(int64_t(call("randi", {})), first[size_t(i)]);
	}
	// The float draws stay in [0, 1).
	for (int i = 0; i < 1000; i++) {
		const double f = call("randf", {});
		ASSERT_GE(f, 0.0);
		ASSERT_LT(f, 1.0);
		const double r = call("randf_range", { 2.0, -3.0 });
		ASSERT_GE(r, -3.0);
		ASSERT_LE(r, 2.0);
	}
	EXPECT_EQ(call("randfn", { 1.0, 0.0 }).get_type(), Variant::FLOAT);
}

TEST(VariantUtilityRandom, RandfNeverReturnsOne) {
	const uint64_t state = state_drawing_all_ones();
	Math::default_rand.set_state(state);
	ASSERT_EQ(Math::rand(), 0xFFFFFFFFu);
	Math::default_rand.set_state(state);
	const double f = call("randf", {});
	EXPECT_LT(f, 1.0);
	EXPECT_EQ(f, double(std::nextafter(1.0f, 0.0f)));
}

TEST(VariantUtilityRandom, RandiRangeCoversItsBoundsIn64Bits) {
	call("seed", { int64_t(7) });
	for (int i = 0; i < 200; i++) {
		const int64_t v = call("randi_range", { int64_t(5), int64_t(1) });
		ASSERT_GE(v, 1);
		ASSERT_LE(v, 5);
	}
	EXPECT_TRUE(same(call("randi_range", { int64_t(4), int64_t(4) }), int64_t(4)));

	// Bounds within 32 bits keep the sequence of the 32-bit draw.
	call("seed", { int64_t(99) });
	const int64_t engine = call("randi_range", { int64_t(-10), int64_t(1000) });
	Math::seed(99);
	EXPECT_EQ(engine, Math::random(-10, 1000));

	// Wider bounds are not cut to their low 32 bits.
	const int64_t high = int64_t(1) << 40;
	bool above_32_bits = false;
	for (int i = 0; i < 200; i++) {
		const int64_t v = call("randi_range", { high, int64_t(0) });
		ASSERT_GE(v, 0);
		ASSERT_LE(v, high);
		above_32_bits |= v > int64_t(UINT32_MAX);
	}
	EXPECT_TRUE(above_32_bits);
	for (int i = 0; i < 20; i++) {
		const int64_t v = call("randi_range", { int64_t(5000000000), int64_t(5000000002) });
		ASSERT_GE(v, 5000000000);
		ASSERT_LE(v, 5000000002);
	}
	call("randi_range", { I64_MIN, I64_MAX });
}

TEST(VariantUtilityRandom, RandFromSeedLeavesTheGlobalGeneratorAlone) {
	call("seed", { int64_t(3) });
	const int64_t expected_next = [] {
		RandomPCG copy(3);
		return int64_t(copy.rand());
	}();

	const Variant a = call("rand_from_seed", { int64_t(-42) });
	const Variant b = call("rand_from_seed", { int64_t(-42) });
	ASSERT_EQ(a.get_type(), Variant::PACKED_INT64_ARRAY);
	const PackedInt64Array pa = a;
	ASSERT_EQ(pa.size(), 2);
	EXPECT_EQ(pa[1], -42);
	EXPECT_GE(pa[0], 0);
	EXPECT_EQ(pa[0], int64_t(RandomPCG(uint64_t(int64_t(-42))).rand()));
	EXPECT_EQ(PackedInt64Array(b), pa);

	EXPECT_EQ(int64_t(call("randi", {})), expected_next);
}

// --- General functions ------------------------------------------------------------------

namespace {

class VariantUtilityGeneral : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<WeakRef>();
		ClassDB::register_class<Plain>();
		ClassDB::register_class<Counted>();
		TestOS::get()->clear();
	}

	static std::vector<std::string> printed() { return TestOS::get()->take_out(); }
};

} // namespace

TEST_F(VariantUtilityGeneral, PrintFunctionsJoinTheirArguments) {
	call("print", { int64_t(1), int64_t(2) });
	call("printt", { int64_t(1), int64_t(2) });
	call("prints", { int64_t(1), int64_t(2) });
	call("prints", {});
	call("printraw", { "a" });
	call("print", { "b" });
	call("printraw", {});
	EXPECT_EQ(printed(), (std::vector<std::string>{ "12", "1\t2", "1 2", "", "ab" }));

	call("printerr", { "oops", int64_t(1) });
	EXPECT_EQ(TestOS::get()->take_err(), (std::vector<std::string>{ "oops1" }));

	call("print_rich", { "[b]x[/b]" });
	const std::vector<std::string> rich = printed();
	ASSERT_EQ(rich.size(), 1u);
	EXPECT_NE(rich[0].find('x'), std::string::npos);
	EXPECT_EQ(rich[0].find("[b]"), std::string::npos);

	OS::get_singleton()->set_verbose_stdout(false);
	call("print_verbose", { "hidden" });
	OS::get_singleton()->set_verbose_stdout(true);
	call("print_verbose", { "shown" });
	OS::get_singleton()->set_verbose_stdout(false);
	EXPECT_EQ(printed(), (std::vector<std::string>{ "shown" }));
}

TEST_F(VariantUtilityGeneral, PushErrorAndWarningReportAtTheirOwnLocation) {
	ErrorCapture errors;
	call("push_error", { "a", int64_t(1) });
	call("push_warning", { "w" });
	const std::vector<std::string> lines = errors.lines();
	ASSERT_EQ(lines.size(), 4u);
	EXPECT_EQ(lines[0], "ERROR: a1");
	EXPECT_EQ(lines[1].rfind("   at: push_error (core/variant/variant_utility", 0), 0u) << lines[1];
	EXPECT_EQ(lines[2], "WARNING: w");
	EXPECT_EQ(lines[3].rfind("   at: push_warning (core/variant/variant_utility", 0), 0u) << lines[3];

	for (const char *name : { "push_error", "push_warning", "str" }) {
		Callable::CallError ce;
		const Variant ret = call(name, {}, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS) << name;
		EXPECT_EQ(ce.expected, 1);
		if (std::string(name) == "str") {
			EXPECT_TRUE(same(ret, String()));
		}
	}
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(VariantUtilityGeneral, StrAndTypeNames) {
	EXPECT_TRUE(same(call("str", { int64_t(1), "a", 2.5 }), String("1a2.5")));
	EXPECT_TRUE(same(call("typeof", { Variant() }), int64_t(0)));
	EXPECT_TRUE(same(call("typeof", { PackedVector4Array() }), int64_t(38)));
	EXPECT_TRUE(same(call("type_string", { int64_t(2) }), String("int")));
	EXPECT_TRUE(same(call("error_string", { int64_t(48) }), String("Printer on fire")));
	EXPECT_TRUE(same(call("error_string", { int64_t(0) }), String("OK")));
	EXPECT_TRUE(same(call("error_string", { int64_t(49) }), String("(invalid error code)")));
	EXPECT_TRUE(same(call("error_string", { int64_t(-1) }), String("(invalid error code)")));

	ErrorCapture errors;
	EXPECT_TRUE(same(call("type_string", { int64_t(39) }), String("<invalid type>")));
	EXPECT_TRUE(same(call("type_string", { int64_t(-1) }), String("<invalid type>")));
	EXPECT_TRUE(errors.contains("Invalid type argument to type_string(), use the TYPE_* constants."));
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(VariantUtilityGeneral, TypeConvert) {
	check_cases({
			{ "type_convert", { "12", int64_t(Variant::INT) }, int64_t(12) },
			{ "type_convert", { "12", int64_t(Variant::NIL) }, Variant() },
			{ "type_convert", { int64_t(3), int64_t(Variant::BOOL) }, true },
			{ "type_convert", { int64_t(3), int64_t(Variant::FLOAT) }, 3.0 },
			{ "type_convert", { 2.5, int64_t(Variant::STRING) }, String("2.5") },
			{ "type_convert", { Vector2i(1, 2), int64_t(Variant::VECTOR2) }, Vector2(1, 2) },
			{ "type_convert", { "name", int64_t(Variant::STRING_NAME) }, StringName("name") },
			{ "type_convert", { "x", int64_t(40) }, "x" },
			{ "type_convert", { "x", int64_t(-1) }, "x" },
	});
	Array source;
	source.push_back(int64_t(1));
	source.push_back(2.5);
	const Variant packed = call("type_convert", { source, int64_t(Variant::PACKED_INT32_ARRAY) });
	ASSERT_EQ(packed.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(PackedInt32Array(packed).size(), 2);
	const Variant no_object = call("type_convert", { int64_t(5), int64_t(Variant::OBJECT) });
	EXPECT_EQ(no_object.get_type(), Variant::OBJECT);
	EXPECT_EQ(no_object.get_validated_object(), nullptr);

	ErrorCapture errors;
	EXPECT_TRUE(same(call("type_convert", { "x", int64_t(39) }), "x"));
	EXPECT_TRUE(errors.contains("Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant."));
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST_F(VariantUtilityGeneral, WeakrefNeverHoldsItsObject) {
	Callable::CallError ce;
	Variant ret = call("weakref", { Variant() }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	Ref<WeakRef> empty = Ref<WeakRef>(Object::cast_to<WeakRef>(ret.get_validated_object()));
	ASSERT_TRUE(empty.is_valid());
	EXPECT_EQ(empty->get_ref().get_type(), Variant::NIL);

	ret = call("weakref", { int64_t(5) }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::OBJECT));
	EXPECT_EQ(ret.get_type(), Variant::NIL);

	// A reference-counted object is not kept alive by its weak reference.
	Variant weak_to_counted;
	{
		Ref<Counted> counted;
		counted.instantiate();
		weak_to_counted = call("weakref", { Variant(counted.ptr()) });
		const Ref<WeakRef> w = Ref<WeakRef>(Object::cast_to<WeakRef>(weak_to_counted.get_validated_object()));
		EXPECT_EQ(w->get_ref().get_validated_object(), counted.ptr());
		EXPECT_EQ(counted->get_reference_count(), 1);
	}
	const Ref<WeakRef> w = Ref<WeakRef>(Object::cast_to<WeakRef>(weak_to_counted.get_validated_object()));
	EXPECT_EQ(w->get_ref().get_type(), Variant::NIL);

	// A freed plain object gives an empty reference.
	Plain *plain = memnew(Plain);
	const Variant stale = plain;
	memdelete(plain);
	ret = call("weakref", { stale });
	const Ref<WeakRef> w2 = Ref<WeakRef>(Object::cast_to<WeakRef>(ret.get_validated_object()));
	ASSERT_TRUE(w2.is_valid());
	EXPECT_EQ(w2->get_ref().get_type(), Variant::NIL);
}

TEST_F(VariantUtilityGeneral, TextRoundTripKeepsValuesAndReportsParseErrors) {
	Dictionary d;
	d["k"] = Vector2(1, 2);
	Array a;
	a.push_back(int64_t(1));
	a.push_back("two");
	a.push_back(d);
	const Variant values[] = { Vector2(1.5f, -2), int64_t(-7), 0.1, String("q\"uote"), a, Color(1, 0, 0, 1) };
	for (const Variant &v : values) {
		const Variant text = call("var_to_str", { v });
		ASSERT_EQ(text.get_type(), Variant::STRING);
		const Variant back = call("str_to_var", { text });
		EXPECT_TRUE(back.hash_compare(v)) << str(String(text));
	}
	EXPECT_TRUE(same(call("var_to_str", { Vector2(1, 2) }), String("Vector2(1, 2)")));
	EXPECT_TRUE(same(call("str_to_var", { "" }), Variant()));

	// A broken text is reported and gives no partial value.
	ErrorCapture errors;
	EXPECT_TRUE(same(call("str_to_var", { "[1, 2" }), Variant()));
	EXPECT_TRUE(same(call("str_to_var", { "Vector2(1," }), Variant()));
	EXPECT_TRUE(errors.contains("Parse error at line 1"));
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(VariantUtilityGeneral, StrToVarRefusesObjectForms) {
	const size_t objects_before = ObjectDB::object_count();
	ErrorCapture errors;
	const Variant ret = call("str_to_var", { "Object(Counted,\"script\":null)" });
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Object() is not allowed in this text"));
	const Variant nested = call("str_to_var", { "[1, {\"a\": Object(Plain)}]" });
	EXPECT_EQ(nested.get_type(), Variant::NIL);
	EXPECT_EQ(ObjectDB::object_count(), objects_before);

	// The value text reader used for project files still builds objects.
	VariantParser::StreamString stream("Object(Counted,)");
	String err_text;
	int line = 1;
	Variant value;
	EXPECT_EQ(VariantParser::parse(&stream, value, err_text, line), OK) << str(err_text);
	EXPECT_NE(Object::cast_to<Counted>(value.get_validated_object()), nullptr);
}

TEST_F(VariantUtilityGeneral, BinaryEncodingRoundTrips) {
	const char *encoders[] = { "var_to_bytes", "var_to_bytes_with_objects" };
	const char *decoders[] = { "bytes_to_var", "bytes_to_var_with_objects" };
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(encoders[i]);
		const Variant bytes = call(encoders[i], { int64_t(-77) });
		EXPECT_EQ(PackedByteArray(bytes).size(), 8);
		EXPECT_TRUE(same(call(decoders[i], { bytes }), int64_t(-77)));
		// Trailing bytes are ignored.
		PackedByteArray longer = bytes;
		longer.push_back(9);
		EXPECT_TRUE(same(call(decoders[i], { longer }), int64_t(-77)));
		EXPECT_TRUE(same(call(decoders[i], { call(encoders[i], { Vector2(1, 2) }) }), Vector2(1, 2)));

		ErrorCapture errors;
		EXPECT_TRUE(same(call(decoders[i], { PackedByteArray() }), Variant()));
		EXPECT_TRUE(errors.contains("Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA"));
	}
	// A value the encoding refuses gives an empty array: nesting too deep.
	Array deep;
	for (int i = 0; i < Variant::MAX_RECURSION_DEPTH + 1; i++) {
		Array outer;
		outer.push_back(deep);
		deep = outer;
	}
	ErrorCapture errors;
	EXPECT_TRUE(PackedByteArray(call("var_to_bytes", { deep })).is_empty());
	EXPECT_TRUE(errors.contains("Potential infinite recursion detected. Bailing."));
}

TEST_F(VariantUtilityGeneral, IdentityHashingAndIds) {
	for (const Variant &v : { Variant(-1.0), Variant("text"), Variant(Vector3(1, 2, 3)), Variant(int64_t(-5)) }) {
		const Variant h = call("hash", { v });
		ASSERT_EQ(h.get_type(), Variant::INT);
		EXPECT_EQ(int64_t(h), int64_t(v.hash()));
		EXPECT_GE(int64_t(h), 0);
	}

	Plain *obj = memnew(Plain);
	const int64_t id = int64_t(uint64_t(obj->get_instance_id()));
	EXPECT_EQ(call("instance_from_id", { id }).get_validated_object(), obj);
	EXPECT_TRUE(same(call("is_instance_id_valid", { id }), true));
	const Variant held = obj;
	EXPECT_TRUE(same(call("is_instance_valid", { held }), true));
	memdelete(obj);
	const Variant gone = call("instance_from_id", { id });
	EXPECT_EQ(gone.get_type(), Variant::OBJECT);
	EXPECT_EQ(gone.get_validated_object(), nullptr);
	EXPECT_TRUE(same(call("is_instance_id_valid", { id }), false));
	EXPECT_TRUE(same(call("is_instance_valid", { held }), false));
	EXPECT_TRUE(same(call("is_instance_valid", { int64_t(1) }), false));

	// An id whose slot lies beyond the table is reported by the lookup.
	{
		ErrorCapture errors;
		const Variant beyond = call("instance_from_id", { int64_t(0xFFFFFF) });
		EXPECT_EQ(beyond.get_type(), Variant::OBJECT);
		EXPECT_EQ(beyond.get_validated_object(), nullptr);
		EXPECT_TRUE(same(call("is_instance_id_valid", { int64_t(0xFFFFFF) }), false));
		EXPECT_TRUE(errors.contains("Condition \"slot >= slot_max\" is true. Returning: nullptr"));
		EXPECT_EQ(errors.count_reports(), 2u);
	}

	const int64_t first = call("rid_allocate_id", {});
	const int64_t second = call("rid_allocate_id", {});
	EXPECT_EQ(second, first + 1);
	const Variant rid = call("rid_from_int64", { int64_t(77) });
	ASSERT_EQ(rid.get_type(), Variant::RID);
	EXPECT_EQ(::RID(rid).get_id(), 77u);

	Array shared;
	EXPECT_TRUE(same(call("is_same", { shared, shared }), true));
	EXPECT_TRUE(same(call("is_same", { Array(), Array() }), false));
	EXPECT_TRUE(same(call("is_same", { int64_t(1), 1.0 }), false));
	EXPECT_TRUE(same(call("is_same", { NaN, NaN }), true));
}
