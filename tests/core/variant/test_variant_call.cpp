// The built-in method registry, its binding wrappers and the queries and
// calls over it, exercised through a small table of test bindings that
// replaces the engine's tables for the duration of each test.
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_bind.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

typedef Callable::CallError CE;

void set_element(PackedInt32Array *p_self, int64_t p_index, int32_t p_value) {
	p_self->set(p_index, p_value);
}

bool push_element(PackedInt32Array *p_self, int64_t p_value) {
	return p_self->push_back(int32_t(p_value)) != OK;
}

String repeat_text(const String &p_text, int64_t p_times) {
	return p_text.repeat(p_times);
}

// One fixed int parameter, checked exactly (no conversion); the result is
// the fixed argument plus the number of further arguments.
void count_after_peer(Variant *, const Variant **p_args, int p_argcount, Variant &r_ret, CE &r_error) {
	if (p_argcount < 1) {
		r_error.error = CE::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = CE::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	r_ret = int64_t(*p_args[0]) + int64_t(p_argcount - 1);
}

void ignore_all(Variant *, const Variant **, int, Variant &, CE &) {}

// Replaces the engine's method tables with the test table; the engine's
// tables come back afterwards.
class BuiltinCall : public ::testing::Test {
protected:
	void SetUp() override {
		unregister_builtin_method_tables();
		create_builtin_method_tables();
	}
	void TearDown() override {
		unregister_builtin_method_tables();
		register_builtin_method_tables();
	}

	static void register_test_table() {
		bind_function<&set_element>("set", false, sarray("index", "value"), varray());
		bind_method<&PackedInt32Array::slice>("slice", sarray("begin", "end"), varray(INT32_MAX));
		bind_method<&PackedInt32Array::fill>("fill", sarray("value"), varray());
		bind_function<&push_element>("push_back", false, sarray("value"), varray());
		bind_method<&PackedInt32Array::size>("size", sarray(), varray());
		bind_method<&PackedFloat32Array::push_back>("push_back", sarray("value"), varray());
		bind_method<&Vector2::length>("length", sarray(), varray());
		bind_method<&String::casecmp_to>("casecmp_to", sarray("to"), varray());
		bind_converted<&String::casecmp_to, StringName>("casecmp_to", sarray("to"), varray());
		bind_converted<static_cast<int (String::*)() const>(&String::length), StringName>("length", sarray(), varray());
		bind_static<&repeat_text>(Variant::STRING, "repeat_text", sarray("text", "times"), varray(2));
		bind_vararg<&count_after_peer, Callable, int64_t, int64_t>("count_after_peer", true, sarray("peer_id"));
		bind_vararg<&ignore_all, Callable, void>("ignore_all", true, sarray());
		bind_vararg<&count_after_peer, Callable, Variant>("any_result", true, sarray());
		bind_method<&PackedByteArray::duplicate>("duplicate", sarray(), varray());
		BuiltinMethodBinding older = method_binding<&PackedByteArray::duplicate>();
		older.is_const = false;
		register_builtin_compat_method_record("duplicate", older, sarray(), varray());
		seal_builtin_method_tables();
	}

	static void call(Variant &p_base, const char *p_name, std::initializer_list<Variant> p_args, Variant &r_ret, CE &r_error) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		p_base.call_named_method(p_name, ptrs.data(), int(ptrs.size()), r_ret, r_error);
	}
};

PackedInt32Array ints(std::initializer_list<int32_t> p_values) {
	PackedInt32Array a;
	for (int32_t v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

// --- Registration ---

TEST_F(BuiltinCall, RefusedRegistrationsLeaveTheTablesAsTheyWere) {
	bind_method<&PackedInt32Array::size>("size", sarray(), varray());
	{
		ErrorCapture errors;
		bind_method<&PackedInt32Array::is_empty>("size", sarray(), varray());
		EXPECT_TRUE(errors.contains("Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true."));
	}
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::PACKED_INT32_ARRAY), 1);
	// The first record still answers: size returns an int, is_empty a bool.
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::PACKED_INT32_ARRAY, "size"), Variant::INT);

	struct Case {
		const char *what;
		BuiltinMethodBinding binding;
		Vector<String> names;
		const char *message;
	};
	const char *fixed = "Condition \"!imi.is_vararg && imi.argument_count != imi.argument_names.size()\" is true.";
	const Case cases[] = {
		{ "two arguments, one name", function_binding<&set_element>(false), sarray("index"), fixed },
		{ "two arguments, three names", function_binding<&set_element>(false), sarray("a", "b", "c"), fixed },
		// Its signature would read a name that is not there.
		{ "vararg with a fixed argument and no name", vararg_binding<&count_after_peer, Callable, int64_t, int64_t>(true), sarray(),
				"Condition \"imi.is_vararg && imi.argument_count > imi.argument_names.size()\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		register_builtin_method_record("refused", c.binding, c.names, varray());
		EXPECT_TRUE(errors.contains(c.message)) << c.what;
		EXPECT_FALSE(Variant::has_builtin_method(c.binding.base_type, "refused")) << c.what;
	}

	// A vararg binding without fixed arguments needs no names, and may have
	// more names than fixed arguments.
	ErrorCapture errors;
	bind_vararg<&ignore_all, Callable, void>("ignore_all", true, sarray());
	bind_vararg<&count_after_peer, Callable, int64_t, int64_t>("named_more", true, sarray("peer_id", "extra"));
	EXPECT_EQ(errors.count_reports(), 0);
	EXPECT_TRUE(Variant::has_builtin_method(Variant::CALLABLE, "ignore_all"));
	EXPECT_EQ(Variant::get_builtin_method_info(Variant::CALLABLE, "named_more").arguments.size(), 1);
}

TEST_F(BuiltinCall, OlderSignaturesNeedTheCurrentRecordAndStayUnlisted) {
	BuiltinMethodBinding older = method_binding<&PackedByteArray::duplicate>();
	older.is_const = false;
	{
		ErrorCapture errors;
		register_builtin_compat_method_record("duplicate", older, sarray(), varray());
		EXPECT_TRUE(errors.contains("Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true."));
	}
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_BYTE_ARRAY, "duplicate").is_empty());

	bind_method<&PackedByteArray::duplicate>("duplicate", sarray(), varray());
	register_builtin_compat_method_record("duplicate", older, sarray(), varray());
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::PACKED_BYTE_ARRAY), 1);

	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::PACKED_BYTE_ARRAY, "duplicate"), 247621236u);
	const Vector<uint32_t> hashes = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_BYTE_ARRAY, "duplicate");
	ASSERT_EQ(hashes.size(), 1);
	EXPECT_EQ(hashes[0], 851781288u);

	// Pointer calls by signature hash: current, older, neither (silently).
	ErrorCapture errors;
	EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, "duplicate", 247621236u), nullptr);
	EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, "duplicate", 851781288u), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, "duplicate", 1234u), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, "missing", 247621236u), nullptr);
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST_F(BuiltinCall, SealedTablesRefuseLateRegistrations) {
	seal_builtin_method_tables();
	ErrorCapture errors;
	bind_method<&PackedInt32Array::size>("size", sarray(), varray());
	add_value_constant(Variant::VECTOR2, "LATE", Vector2());
	add_enum_constant(Variant::VECTOR2, "Late", "LATE_X", 0);
	EXPECT_EQ(errors.count_reports(), 3);
	EXPECT_FALSE(Variant::has_builtin_method(Variant::PACKED_INT32_ARRAY, "size"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR2, "LATE"));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR2, "Late"));
}

TEST_F(BuiltinCall, SignaturesAndHashes) {
	register_test_table();

	const MethodInfo cmp = Variant::get_builtin_method_info(Variant::STRING, "casecmp_to");
	EXPECT_EQ(cmp.name, "casecmp_to");
	EXPECT_EQ(cmp.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(cmp.return_info.type, Variant::INT);
	ASSERT_EQ(cmp.arguments.size(), 1);
	EXPECT_EQ(cmp.arguments[0].name, "to");
	EXPECT_EQ(cmp.arguments[0].type, Variant::STRING);
	EXPECT_EQ(cmp.arguments[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_TRUE(cmp.default_args.is_empty());

	// Same flags and types on another type give the same hash.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"), 2920860731u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING_NAME, "casecmp_to"), 2920860731u);

	const MethodInfo stat = Variant::get_builtin_method_info(Variant::STRING, "repeat_text");
	EXPECT_EQ(stat.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	ASSERT_EQ(stat.default_args.size(), 1);
	EXPECT_EQ(stat.default_args[0], Variant(2));

	// Vararg with any result, vararg with none, and an any-value argument.
	const MethodInfo any = Variant::get_builtin_method_info(Variant::CALLABLE, "any_result");
	EXPECT_EQ(any.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST | METHOD_FLAG_VARARG));
	EXPECT_EQ(any.return_info.type, Variant::NIL);
	EXPECT_EQ(any.return_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	const MethodInfo none = Variant::get_builtin_method_info(Variant::CALLABLE, "ignore_all");
	EXPECT_EQ(none.return_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	const MethodInfo peer = Variant::get_builtin_method_info(Variant::CALLABLE, "count_after_peer");
	ASSERT_EQ(peer.arguments.size(), 1);
	EXPECT_EQ(peer.arguments[0].name, "peer_id");
	EXPECT_EQ(peer.arguments[0].type, Variant::INT);
}

// --- Checked calls ---

TEST_F(BuiltinCall, CountChecksTouchNothing) {
	register_test_table();
	Variant array = ints({ 1, 2, 3 });

	struct Case {
		const char *method;
		int count;
		CE::Error error;
		int expected;
	};
	const Case cases[] = {
		{ "set", 3, CE::CALL_TOO_MANY_ARGUMENTS, 2 },
		{ "set", 1, CE::CALL_TOO_FEW_ARGUMENTS, 2 },
		{ "set", -1, CE::CALL_TOO_MANY_ARGUMENTS, 2 },
		{ "slice", 0, CE::CALL_TOO_FEW_ARGUMENTS, 2 },
	};
	const Variant a0 = 0, a1 = 9, a2 = 7;
	const Variant *args[] = { &a0, &a1, &a2 };
	for (const Case &c : cases) {
		Variant ret = "kept";
		CE ce;
		ce.argument = 42;
		array.call_named_method(c.method, args, c.count, ret, ce);
		EXPECT_EQ(ce.error, c.error) << c.method << " " << c.count;
		EXPECT_EQ(ce.expected, c.expected) << c.method << " " << c.count;
		EXPECT_EQ(ce.argument, 42) << c.method << " " << c.count;
		EXPECT_EQ(ret, Variant("kept")) << c.method << " " << c.count;
	}
	EXPECT_EQ(PackedInt32Array(array), ints({ 1, 2, 3 }));

	// A method without a result clears the result even when refused.
	Variant ret = "old";
	CE ce;
	array.call_named_method("fill", args, 2, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
}

TEST_F(BuiltinCall, DefaultsFillTheTrailingArguments) {
	register_test_table();
	Variant array = ints({ 1, 2, 3, 4 });
	Variant ret;
	CE ce;
	call(array, "slice", { 1 }, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(PackedInt32Array(ret), ints({ 2, 3, 4 }));

	call(array, "slice", { 1, 2 }, ret, ce);
	EXPECT_EQ(PackedInt32Array(ret), ints({ 2 }));

	Variant none;
	CE sce;
	const Variant text = "ab";
	const Variant *args[] = { &text };
	Variant::call_static_named_method(Variant::STRING, "repeat_text", args, 1, ret, sce);
	EXPECT_EQ(sce.error, CE::CALL_OK);
	EXPECT_EQ(ret, Variant("abab"));
}

TEST_F(BuiltinCall, BadArgumentIsReportedAndTheMethodDoesNotRun) {
	register_test_table();
	Variant array = ints({ 5, 6 });
	Variant ret = "kept";
	CE ce;
	// Both arguments fail; the lowest index is the one reported.
	call(array, "set", { Array(), Array() }, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::INT));
	EXPECT_EQ(PackedInt32Array(array), ints({ 5, 6 }));
	EXPECT_EQ(ret, Variant("kept"));

	// A float converts to an int parameter; a String does not.
	ce = CE();
	call(array, "set", { 1.9, 8 }, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(PackedInt32Array(array), ints({ 5, 8 }));
	call(array, "set", { 0, "8" }, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(PackedInt32Array(array), ints({ 5, 8 }));
}

TEST_F(BuiltinCall, ChangesReachEveryValueSharingTheArray) {
	register_test_table();
	Variant array = ints({ 1, 2 });
	Variant shared = array;
	const PackedInt32Array separate = array;
	Variant ret;
	CE ce;
	call(array, "fill", { 7 }, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(PackedInt32Array(shared), ints({ 7, 7 }));
	EXPECT_EQ(separate, ints({ 1, 2 }));
}

TEST_F(BuiltinCall, ConvertedReceiverSeesTheNameText) {
	register_test_table();
	for (const char *text : { "abc", "" }) {
		Variant name = StringName(text);
		Variant ret;
		CE ce;
		call(name, "length", {}, ret, ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(int64_t(ret), int64_t(strlen(text)));
	}
	Variant name = StringName("b");
	Variant ret;
	CE ce;
	call(name, "casecmp_to", { "a" }, ret, ce);
	EXPECT_EQ(int64_t(ret), 1);
}

TEST_F(BuiltinCall, VarargBindingsCheckTheirOwnArguments) {
	register_test_table();
	Variant callable = Callable();
	Variant ret = "kept";
	CE ce;
	call(callable, "count_after_peer", {}, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(ret, Variant("kept"));
	call(callable, "count_after_peer", { 2.0 }, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INVALID_ARGUMENT);
	ce = CE();
	call(callable, "count_after_peer", { 10, "x", "y" }, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(ret, Variant(12));

	for (int i : { -1, 0, 1, 5 }) {
		EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::CALLABLE, "count_after_peer", 0), Variant::INT) << i;
	}
}

TEST_F(BuiltinCall, ArgumentTypesByIndex) {
	register_test_table();
	const BuiltinMethodBinding set = function_binding<&set_element>(false);
	const BuiltinMethodBinding peer = vararg_binding<&count_after_peer, Callable, int64_t, int64_t>(true);
	const BuiltinMethodBinding none = vararg_binding<&ignore_all, Callable, void>(true);
	struct Case {
		int index;
		Variant::Type set, peer, none;
	};
	const Case cases[] = {
		{ 0, Variant::INT, Variant::INT, Variant::NIL },
		{ 1, Variant::INT, Variant::INT, Variant::NIL },
		{ 2, Variant::NIL, Variant::INT, Variant::NIL },
		{ -1, Variant::NIL, Variant::INT, Variant::NIL },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(set.get_argument_type(c.index), c.set) << c.index;
		EXPECT_EQ(peer.get_argument_type(c.index), c.peer) << c.index;
		EXPECT_EQ(none.get_argument_type(c.index), c.none) << c.index;
	}
}

// --- Validated and pointer calls ---

TEST_F(BuiltinCall, ValidatedCallWritesOnlyThePayload) {
	register_test_table();
	Variant array = ints({});
	Variant::ValidatedBuiltInMethod push = Variant::get_validated_builtin_method(Variant::PACKED_INT32_ARRAY, "push_back");
	ASSERT_NE(push, nullptr);
	const Variant value = 4;
	const Variant *args[] = { &value };
	// An int result slot: the bool result writes its first byte only and the
	// type tag stays.
	Variant ret = int64_t(0x7F7F7F7F7F7F7F7F);
	push(&array, args, 1, &ret);
	EXPECT_EQ(ret.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(ret), int64_t(0x7F7F7F7F7F7F7F00));
	EXPECT_EQ(PackedInt32Array(array), ints({ 4 }));

	Variant slice_ret = PackedInt32Array();
	const Variant begin = 0, end = 1;
	const Variant *slice_args[] = { &begin, &end };
	Variant::get_validated_builtin_method(Variant::PACKED_INT32_ARRAY, "slice")(&array, slice_args, 2, &slice_ret);
	EXPECT_EQ(PackedInt32Array(slice_ret), ints({ 4 }));
}

TEST_F(BuiltinCall, PointerCallsUseNativeValues) {
	register_test_table();
	PackedFloat32Array floats;
	const double value = 1.25;
	const void *args[] = { &value };
	int64_t err = -1;
	Variant::get_ptr_builtin_method(Variant::PACKED_FLOAT32_ARRAY, "push_back")(&floats, args, &err, 1);
	ASSERT_EQ(floats.size(), 1);
	EXPECT_EQ(floats[0], 1.25f);
	EXPECT_EQ(err, int64_t(OK));

	Vector2 v(3, 4);
	double length = 0;
	Variant::get_ptr_builtin_method(Variant::VECTOR2, "length")(&v, nullptr, &length, 0);
	EXPECT_DOUBLE_EQ(length, 5.0);

	// Converted receiver, read as the registering type's value.
	StringName name("xyz");
	int64_t name_length = 0;
	Variant::get_ptr_builtin_method(Variant::STRING_NAME, "length")(&name, nullptr, &name_length, 0);
	EXPECT_EQ(name_length, 3);

	// Vararg pointer calls take Variants for every argument, the fixed one
	// included.
	Callable receiver;
	const Variant peer = 5, extra = "x";
	const void *vargs[] = { &peer, &extra };
	int64_t count = 0;
	Variant::get_ptr_builtin_method(Variant::CALLABLE, "count_after_peer")(&receiver, vargs, &count, 2);
	EXPECT_EQ(count, 6);
}

// --- Queries ---

TEST_F(BuiltinCall, QueriesReportBadTypesAndUnknownNames) {
	register_test_table();
	{
		ErrorCapture errors;
		EXPECT_FALSE(Variant::has_builtin_method(Variant::VARIANT_MAX, "set"));
		EXPECT_TRUE(errors.contains("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(Variant::get_builtin_method_count(Variant::Type(-1)), -1);
		EXPECT_EQ(errors.count_reports(), 1);
	}
	{
		ErrorCapture errors;
		EXPECT_FALSE(Variant::has_builtin_method(Variant::INT, "abs"));
		EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::STRING, "casecmp_to").is_empty());
		EXPECT_EQ(errors.count_reports(), 0);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "missing"), 0u);
		EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "missing", 0), Variant::NIL);
		EXPECT_EQ(Variant::get_validated_builtin_method(Variant::STRING, "missing"), nullptr);
		EXPECT_EQ(errors.count_reports(), 3);
		EXPECT_TRUE(errors.contains("Parameter \"method\" is null."));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "casecmp_to", 0), Variant::STRING);
		EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "casecmp_to", 1), Variant::NIL);
		EXPECT_EQ(Variant::get_builtin_method_argument_name(Variant::STRING, "casecmp_to", -1), String());
		EXPECT_TRUE(errors.contains("Index p_argument = 1 is out of bounds (method->argument_count = 1)."));
		EXPECT_EQ(errors.count_reports(), 2);
	}
	EXPECT_EQ(Variant::get_builtin_method_argument_name(Variant::STRING, "repeat_text", 1), "times");
	EXPECT_TRUE(Variant::is_builtin_method_static(Variant::STRING, "repeat_text"));
	EXPECT_TRUE(Variant::is_builtin_method_vararg(Variant::CALLABLE, "ignore_all"));
	EXPECT_FALSE(Variant::has_builtin_method_return_value(Variant::CALLABLE, "ignore_all"));
	EXPECT_FALSE(Variant::is_builtin_method_const(Variant::PACKED_INT32_ARRAY, "fill"));
}

TEST_F(BuiltinCall, ListsFollowRegistrationOrder) {
	register_test_table();
	List<StringName> names;
	names.push_back("first");
	Variant::get_builtin_method_list(Variant::PACKED_INT32_ARRAY, &names);
	std::vector<String> got;
	for (const List<StringName>::Element *E = names.front(); E; E = E->next()) {
		got.push_back(E->get());
	}
	const std::vector<String> want = { "first", "set", "slice", "fill", "push_back", "size" };
	EXPECT_EQ(got, want);

	List<MethodInfo> methods;
	Variant(ints({})).get_method_list(&methods);
	ASSERT_EQ(methods.size(), 5);
	EXPECT_EQ(methods.front()->get().name, "set");
	EXPECT_EQ(methods.back()->get().name, "size");
	EXPECT_EQ(methods.back()->get().flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));

	EXPECT_FALSE(Variant().has_named_method("set"));
	EXPECT_TRUE(Variant(ints({})).has_named_method("set"));
}

// --- Calls by name ---

TEST_F(BuiltinCall, CallKindsOfTheNamedCalls) {
	register_test_table();
	Variant ret = "kept";
	CE ce;
	Variant number = 3;
	call(number, "abs", {}, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(ret, Variant("kept"));

	// A constant value refuses changing methods and runs the others.
	const Variant array = ints({ 1 });
	const Variant seven = 7;
	const Variant *args[] = { &seven };
	array.call_named_method_const("fill", args, 1, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_CONST);
	EXPECT_EQ(PackedInt32Array(array), ints({ 1 }));
	array.call_named_method_const("size", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(ret, Variant(1));

	// Static calls: unknown name, non-static method, type codes out of range.
	Variant::call_static_named_method(Variant::STRING, "missing", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_FOUND);
	Variant::call_static_named_method(Variant::STRING, "casecmp_to", args, 1, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INSTANCE_IS_NULL);
	for (int type : { 39, 99, -1 }) {
		ErrorCapture errors;
		ret = "kept";
		Variant::call_static_named_method(Variant::Type(type), "repeat_text", args, 1, ret, ce);
		EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_FOUND) << type;
		EXPECT_EQ(ret, Variant("kept")) << type;
		EXPECT_TRUE(errors.contains("p_type")) << type;
	}
}

TEST_F(BuiltinCall, ObjectValuesCallOnlyLiveObjects) {
	register_test_table();
	Variant ret = "kept";
	CE ce;

	Variant empty = static_cast<Object *>(nullptr);
	call(empty, "get_class", {}, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INSTANCE_IS_NULL);

	// A freed object that is not reference-counted leaves a stale pointer in
	// the value; the call is refused, never made through it.
	Object *object = memnew(Object);
	Variant held = object;
	// A live object answers for itself (it has no method of this name).
	call(held, "no_such_method", {}, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_FOUND);
	memdelete(object);
	ce = CE();
	ret = "kept";
	call(held, "get_class", {}, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INSTANCE_IS_NULL);
	EXPECT_EQ(ret, Variant("kept"));
	EXPECT_FALSE(held.has_named_method("get_class"));
	List<MethodInfo> methods;
	held.get_method_list(&methods);
	EXPECT_EQ(methods.size(), 0);
}

// --- The engine's tables as a whole ---

TEST(BuiltinMethodTotals, MethodsPerTypeAndCompatibilityRecords) {
	struct Case {
		Variant::Type type;
		int count;
	};
	const Case cases[] = {
		{ Variant::NIL, 0 }, { Variant::BOOL, 0 }, { Variant::INT, 0 }, { Variant::FLOAT, 0 },
		{ Variant::STRING, 116 }, { Variant::VECTOR2, 48 }, { Variant::VECTOR2I, 17 }, { Variant::RECT2, 16 },
		{ Variant::RECT2I, 13 }, { Variant::VECTOR3, 48 }, { Variant::VECTOR3I, 16 }, { Variant::TRANSFORM2D, 21 },
		{ Variant::VECTOR4, 32 }, { Variant::VECTOR4I, 16 }, { Variant::PLANE, 11 }, { Variant::QUATERNION, 19 },
		{ Variant::AABB, 25 }, { Variant::BASIS, 20 }, { Variant::TRANSFORM3D, 13 }, { Variant::PROJECTION, 26 },
		{ Variant::COLOR, 26 }, { Variant::STRING_NAME, 110 }, { Variant::NODE_PATH, 11 }, { Variant::RID, 2 },
		{ Variant::OBJECT, 0 }, { Variant::CALLABLE, 21 }, { Variant::SIGNAL, 10 }, { Variant::DICTIONARY, 34 },
		{ Variant::ARRAY, 51 }, { Variant::PACKED_BYTE_ARRAY, 69 }, { Variant::PACKED_INT32_ARRAY, 23 },
		{ Variant::PACKED_INT64_ARRAY, 23 }, { Variant::PACKED_FLOAT32_ARRAY, 23 }, { Variant::PACKED_FLOAT64_ARRAY, 23 },
		{ Variant::PACKED_STRING_ARRAY, 23 }, { Variant::PACKED_VECTOR2_ARRAY, 23 }, { Variant::PACKED_VECTOR3_ARRAY, 23 },
		{ Variant::PACKED_COLOR_ARRAY, 23 }, { Variant::PACKED_VECTOR4_ARRAY, 23 },
	};
	int total = 0;
	int types_with_methods = 0;
	int compat = 0;
	for (const Case &c : cases) {
		const int count = Variant::get_builtin_method_count(c.type);
		EXPECT_EQ(count, c.count) << Variant::get_type_name(c.type).utf8().get_data();
		total += count;
		types_with_methods += count > 0 ? 1 : 0;
		List<StringName> names;
		Variant::get_builtin_method_list(c.type, &names);
		for (const List<StringName>::Element *E = names.front(); E; E = E->next()) {
			compat += int(Variant::get_builtin_method_compatibility_hashes(c.type, E->get()).size());
		}
	}
	EXPECT_EQ(total, 998);
	EXPECT_EQ(types_with_methods, 34);
	EXPECT_EQ(compat, 20);
}

TEST(BuiltinMethodTotals, EngineTablesAnswerSignatureQueries) {
	const MethodInfo call = Variant::get_builtin_method_info(Variant::CALLABLE, "call");
	EXPECT_EQ(call.flags, 21u);
	EXPECT_EQ(call.return_info.type, Variant::NIL);
	EXPECT_EQ(call.return_info.usage, 131078u);
	const MethodInfo deferred = Variant::get_builtin_method_info(Variant::CALLABLE, "call_deferred");
	EXPECT_EQ(deferred.flags, 21u);
	EXPECT_EQ(deferred.return_info.usage, 6u);
	EXPECT_FALSE(Variant::has_builtin_method_return_value(Variant::CALLABLE, "call_deferred"));
	EXPECT_TRUE(Variant::is_builtin_method_vararg(Variant::CALLABLE, "call"));
	EXPECT_EQ(Variant::get_builtin_method_info(Variant::STRING, "num_scientific").flags, 33u);
	EXPECT_TRUE(Variant::is_builtin_method_static(Variant::STRING, "num_scientific"));
	// An argument that takes any value is told apart by its usage.
	const MethodInfo push = Variant::get_builtin_method_info(Variant::ARRAY, "push_back");
	ASSERT_EQ(push.arguments.size(), 1);
	EXPECT_EQ(push.arguments[0].type, Variant::NIL);
	EXPECT_EQ(push.arguments[0].usage, 131078u);

	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"), 2920860731u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING_NAME, "casecmp_to"), 2920860731u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::PACKED_BYTE_ARRAY, "duplicate"), 247621236u);
	const Vector<uint32_t> older = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_BYTE_ARRAY, "duplicate");
	ASSERT_EQ(older.size(), 1);
	EXPECT_EQ(older[0], 851781288u);
	// Both signatures reach a pointer call; any other hash reaches none.
	EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, "duplicate", 851781288u), nullptr);
	EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, "duplicate", 247621236u), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, "duplicate", 1u), nullptr);

	// Argument types by index, straight from the records' answer.
	struct Case {
		Variant::Type type;
		const char *method;
		int index;
		Variant::Type expected;
	};
	const Case cases[] = {
		{ Variant::PACKED_VECTOR2_ARRAY, "set", 0, Variant::INT },
		{ Variant::PACKED_VECTOR2_ARRAY, "set", 1, Variant::VECTOR2 },
		{ Variant::CALLABLE, "rpc_id", 0, Variant::INT },
		{ Variant::STRING, "casecmp_to", 0, Variant::STRING },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_builtin_method_argument_type(c.type, c.method, c.index), c.expected) << c.method << " " << c.index;
	}
	EXPECT_EQ(Variant::get_builtin_method_argument_name(Variant::STRING, "substr", 1), "len");

	ErrorCapture errors;
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "casecmp_to", -1), Variant::NIL);
	EXPECT_TRUE(errors.contains("Index p_argument = -1 is out of bounds (method->argument_count = 1)."));
}

TEST(BuiltinMethodTotals, EngineTablesAnswerCallsByName) {
	typedef Callable::CallError CE;
	// A constant byte array refuses resize and keeps its size.
	PackedByteArray three;
	three.resize_initialized(3);
	const Variant array = three;
	const Variant ten = 10;
	const Variant *args[] = { &ten };
	Variant ret = "kept";
	CE ce;
	array.call_named_method_const("resize", args, 1, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_CONST);
	EXPECT_EQ(ret, Variant("kept"));
	EXPECT_EQ(PackedByteArray(array).size(), 3);
	array.call_named_method_const("size", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(ret, Variant(3));

	const Variant half = 0.5;
	const Variant *sargs[] = { &half };
	Variant::call_static_named_method(Variant::STRING, "num_scientific", sargs, 1, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(ret.get_type(), Variant::STRING);

	Variant text = "b";
	const Variant a = "a";
	const Variant *cargs[] = { &a };
	text.call_named_method("casecmp_to", cargs, 1, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(ret, Variant(1));

	EXPECT_FALSE(Variant().has_named_method("normalized"));
	EXPECT_TRUE(Variant(Vector2()).has_named_method("normalized"));
	List<MethodInfo> methods;
	Variant(Vector2()).get_method_list(&methods);
	ASSERT_EQ(methods.size(), 48);
	EXPECT_EQ(methods.front()->get().name, "angle");
}
