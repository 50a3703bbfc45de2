// The machine's construction, call, loop and global-load instructions, run
// over hand-built code (unverified, so every check of the code stream is
// live).
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using F = VXScriptFunction;

// Builds one function's code and tables word by word, runs it and keeps the
// script error it reported.
class VMCode {
public:
	VXScriptFunction *function = nullptr;
	Vector<int> code;
	Vector<Variant> constants;
	Vector<StringName> names;
	Vector<VXScriptUtilityFunctions::FunctionPtr> vxs_utilities;
	Vector<String> vxs_utility_names;
	Vector<MethodBind *> methods;
	VXScript *script = nullptr;
	int stack_size = 8;
	int args_size = 8;

	static int stack(int p_slot) { return (F::ADDR_TYPE_STACK << F::ADDR_BITS) | p_slot; }
	int constant(const Variant &p_value) {
		constants.push_back(p_value);
		return (F::ADDR_TYPE_CONSTANT << F::ADDR_BITS) | (constants.size() - 1);
	}
	int name(const StringName &p_name) {
		names.push_back(p_name);
		return names.size() - 1;
	}
	int here() const { return code.size(); }
	void emit(std::initializer_list<int> p_words) {
		for (int word : p_words) {
			code.push_back(word);
		}
	}
	// A counted instruction: opcode, K, the addresses, then the tail words.
	void emit_counted(int p_opcode, std::initializer_list<int> p_addresses, std::initializer_list<int> p_tail) {
		code.push_back(p_opcode);
		code.push_back(int(p_addresses.size()));
		emit(p_addresses);
		emit(p_tail);
	}
	void patch(int p_at, int p_word) { code.write[p_at] = p_word; }

	template <typename T, typename P>
	static void point(const Vector<T> &p_table, P &r_ptr, int &r_count) {
		r_ptr = p_table.is_empty() ? nullptr : p_table.ptr();
		r_count = p_table.size();
	}

	// Copies the tables into a record and points its counts and pointers at
	// them, as the generator's finishing step does.
	void finish() {
		function = memnew(VXScriptFunction);
		function->name = "test_function";
		function->_script = script;
		function->code = code;
		function->constants = constants;
		function->global_names = names;
		function->vxs_utilities = vxs_utilities;
		function->vxs_utilities_names = vxs_utility_names;
		function->methods = methods;
		point(function->code, function->_code_ptr, function->_code_size);
		point(function->constants, function->_constants_ptr, function->_constant_count);
		point(function->global_names, function->_global_names_ptr, function->_global_names_count);
		point(function->vxs_utilities, function->_vxs_utilities_ptr, function->_vxs_utilities_count);
		point(function->methods, function->_methods_ptr, function->_methods_count);
		function->_stack_size = stack_size;
		function->_instruction_args_size = args_size;
	}

	// Runs the code; the script error it reported, if any, in r_error.
	Variant run(std::string *r_error = nullptr) {
		if (function == nullptr) {
			finish();
		}
		ErrorCapture errors;
		Callable::CallError call_error;
		const Variant result = function->call(nullptr, nullptr, 0, call_error);
		if (r_error) {
			*r_error = "";
			for (const std::string &line : errors.lines()) {
				*r_error += line + "\n";
			}
		}
		return result;
	}

	~VMCode() {
		if (function) {
			memdelete(function);
		}
	}
};

std::vector<Variant> elements(const Variant &p_array) {
	std::vector<Variant> out;
	const Array array = p_array;
	for (int i = 0; i < array.size(); i++) {
		out.push_back(array[i]);
	}
	return out;
}

// Ends the code by returning slots 3 and 4 in an array, runs it and expects
// no script error.
std::vector<Variant> run_pair(VMCode &c) {
	c.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { VMCode::stack(3), VMCode::stack(4), VMCode::stack(5) }, { 2 });
	c.emit({ F::OPCODE_RETURN, VMCode::stack(5), F::OPCODE_END });
	std::string error;
	const std::vector<Variant> result = elements(c.run(&error));
	EXPECT_EQ(error, "");
	return result;
}

class VXScriptVMFamilies : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
	}
	void SetUp() override { VXScriptUtilityFunctions::register_functions(); }
	void TearDown() override { VXScriptUtilityFunctions::unregister_functions(); }

	// Lays out a loop whose begin and next instructions end in their exit
	// word, with a body that appends the iterator slot to the array in slot
	// 3, and returns that array.
	static Variant collect_loop(VMCode &c, std::initializer_list<int> p_begin, std::initializer_list<int> p_next, int p_iterator, std::string *r_error) {
		const int append = c.name("append");
		c.emit(p_begin);
		const int jump_in = c.here();
		c.emit({ F::OPCODE_JUMP, -1 });
		const int next = c.here();
		c.emit(p_next);
		c.patch(jump_in + 1, c.here());
		c.emit_counted(F::OPCODE_CALL, { VMCode::stack(p_iterator), VMCode::stack(3) }, { 1, append });
		c.emit({ F::OPCODE_JUMP, next });
		const int exit = c.here();
		c.patch(jump_in - 1, exit);
		c.patch(next + int(p_next.size()) - 1, exit);
		c.emit({ F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
		return c.run(r_error);
	}

	// Slots: 3 result, 4 counter, 5 container, 6 iterator.
	static Variant collect(int p_begin, int p_next, const Variant &p_container, std::string *r_error = nullptr) {
		VMCode c;
		c.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { VMCode::stack(3) }, { 0 });
		c.emit({ F::OPCODE_ASSIGN, VMCode::stack(5), c.constant(p_container) });
		return collect_loop(c, { p_begin, VMCode::stack(4), VMCode::stack(5), VMCode::stack(6), -1 }, { p_next, VMCode::stack(4), VMCode::stack(5), VMCode::stack(6), -1 }, 6, r_error);
	}

	// The range form. Slots: 3 result, 4 counter, 5 from, 6 to, 7 step,
	// 8 iterator.
	static Variant collect_range(int64_t p_from, int64_t p_to, int64_t p_step) {
		VMCode c;
		c.stack_size = 9;
		c.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { VMCode::stack(3) }, { 0 });
		c.emit({ F::OPCODE_ASSIGN, VMCode::stack(5), c.constant(p_from) });
		c.emit({ F::OPCODE_ASSIGN, VMCode::stack(6), c.constant(p_to) });
		c.emit({ F::OPCODE_ASSIGN, VMCode::stack(7), c.constant(p_step) });
		return collect_loop(c, { F::OPCODE_ITERATE_BEGIN_RANGE, VMCode::stack(4), VMCode::stack(5), VMCode::stack(6), VMCode::stack(7), VMCode::stack(8), -1 }, { F::OPCODE_ITERATE_RANGE, VMCode::stack(4), VMCode::stack(6), VMCode::stack(7), VMCode::stack(8), -1 }, 8, nullptr);
	}
};

// --- Construction ----------------------------------------------------------------

TEST_F(VXScriptVMFamilies, LiteralsBuildFreshContainers) {
	VMCode c;
	// Slot 3 starts as a typed array: the untyped literal replaces it whole.
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	c.emit({ F::OPCODE_ASSIGN, VMCode::stack(3), c.constant(typed) });
	c.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { c.constant(1), c.constant("two"), VMCode::stack(3) }, { 2 });
	c.emit_counted(F::OPCODE_CONSTRUCT_DICTIONARY, { c.constant("k"), c.constant(1), c.constant("j"), c.constant(2), c.constant("k"), c.constant(3), VMCode::stack(4) }, { 3 });
	const std::vector<Variant> result = run_pair(c);
	ASSERT_EQ(result.size(), 2u);
	const Array array = result[0];
	EXPECT_FALSE(array.is_typed());
	EXPECT_EQ(str(Variant(array)), "[1, \"two\"]");
	// A repeated key keeps its first position and takes the last value.
	EXPECT_EQ(str(result[1]), "{ \"k\": 3, \"j\": 2 }");
}

TEST_F(VXScriptVMFamilies, TypedLiteralsKeepDefaultsForRefusedElements) {
	VMCode c;
	const int no_class = c.name(StringName());
	c.emit_counted(F::OPCODE_CONSTRUCT_TYPED_ARRAY, { c.constant(1), c.constant("x"), VMCode::stack(3), c.constant(Variant()) }, { 2, Variant::INT, no_class });
	c.emit_counted(F::OPCODE_CONSTRUCT_TYPED_DICTIONARY, { c.constant("a"), c.constant(1), VMCode::stack(4), c.constant(Variant()), c.constant(Variant()) }, { 1, Variant::STRING, no_class, Variant::INT, no_class });
	c.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { VMCode::stack(3), VMCode::stack(4), VMCode::stack(5) }, { 2 });
	c.emit({ F::OPCODE_RETURN, VMCode::stack(5), F::OPCODE_END });
	std::string error;
	const std::vector<Variant> result = elements(c.run(&error));
	ASSERT_EQ(result.size(), 2u);
	const Array array = result[0];
	EXPECT_TRUE(array.is_typed());
	EXPECT_EQ(array.get_typed_builtin(), Variant::INT);
	EXPECT_EQ(str(Variant(array)), "[1, 0]");
	const Dictionary dict = result[1];
	EXPECT_TRUE(dict.is_typed());
	EXPECT_EQ(int64_t(dict["a"]), 1);
}

TEST_F(VXScriptVMFamilies, ConstructionFailuresAndBadTableIndexes) {
	struct Case {
		const char *what;
		std::function<void(VMCode &)> build;
		const char *text;
		bool ends_code = false;
	};
	const Case cases[] = {
		{ "wrong argument type",
				[](VMCode &c) { c.emit_counted(F::OPCODE_CONSTRUCT, { c.constant("a"), c.constant("b"), VMCode::stack(3) }, { 2, Variant::VECTOR2 }); },
				"'Vector2' constructor" },
		{ "native type index equal to the table size",
				[](VMCode &c) {
					c.name(StringName());
					c.emit_counted(F::OPCODE_CONSTRUCT_TYPED_ARRAY, { VMCode::stack(3), c.constant(Variant()) }, { 0, Variant::INT, 1 });
				},
				"Condition ' native_type_idx < 0 || native_type_idx >= _global_names_count ' is true." },
		{ "constructor index out of range",
				[](VMCode &c) { c.emit_counted(F::OPCODE_CONSTRUCT_VALIDATED, { VMCode::stack(3) }, { 0, 0 }); },
				"Condition ' constructor_idx < 0 || constructor_idx >= _constructors_count ' is true." },
		{ "code ends inside the instruction",
				[](VMCode &c) { c.emit({ F::OPCODE_CONSTRUCT_ARRAY, 1, VMCode::stack(3) }); },
				"Condition ' (ip + 2 + instr_arg_count) > _code_size ' is true.", true },
	};
	for (const Case &test : cases) {
		VMCode c;
		test.build(c);
		if (!test.ends_code) {
			c.emit({ F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
		}
		std::string error;
		c.run(&error);
		EXPECT_NE(error.find(test.text), std::string::npos) << test.what << ": " << error;
	}
}

// --- Calls -----------------------------------------------------------------------

TEST_F(VXScriptVMFamilies, CallsByNameStoreResultsAndRefuseVoidResults) {
	VMCode c;
	const int size = c.name("size");
	c.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { c.constant(1), c.constant(2), VMCode::stack(3) }, { 2 });
	c.emit_counted(F::OPCODE_CALL_RETURN, { VMCode::stack(3), VMCode::stack(4) }, { 0, size });
	c.emit({ F::OPCODE_RETURN, VMCode::stack(4), F::OPCODE_END });
	EXPECT_EQ(int64_t(c.run()), 2);

	VMCode v;
	const int vclear = v.name("clear");
	v.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { VMCode::stack(3) }, { 0 });
	v.emit_counted(F::OPCODE_CALL_RETURN, { VMCode::stack(3), VMCode::stack(4) }, { 0, vclear });
	v.emit({ F::OPCODE_RETURN, VMCode::stack(4), F::OPCODE_END });
	std::string error;
	v.run(&error);
	EXPECT_NE(error.find("Trying to get a return value of a method that returns \"void\""), std::string::npos) << error;
}

TEST_F(VXScriptVMFamilies, CallFailuresNameTheMethodAndBase) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant base;
		const char *text;
	};
	Object *object = memnew(Object);
	const Case cases[] = {
		{ "no_such", {}, Array(), "Invalid call. Nonexistent function 'no_such' in base 'Array'." },
		{ "free", {}, Variant(memnew(RefCounted)), "Attempted to free a RefCounted object." },
		{ "call", { "no_such" }, Variant(object), "no_such (via call)" },
		{ "call", {}, Callable(), "(Callable)" },
	};
	for (const Case &test : cases) {
		VMCode c;
		const int method = c.name(test.method);
		std::vector<int> addresses;
		for (const Variant &arg : test.args) {
			addresses.push_back(c.constant(arg));
		}
		c.emit({ F::OPCODE_ASSIGN, VMCode::stack(3), c.constant(test.base) });
		c.code.push_back(F::OPCODE_CALL);
		c.code.push_back(int(addresses.size()) + 1);
		for (int address : addresses) {
			c.code.push_back(address);
		}
		c.emit({ VMCode::stack(3), int(test.args.size()), method });
		c.emit({ F::OPCODE_END });
		std::string error;
		c.run(&error);
		EXPECT_NE(error.find(test.text), std::string::npos) << test.method << ": " << error;
	}
	memdelete(object);
}

TEST_F(VXScriptVMFamilies, FailedCallsNameTheBaseEvenWhenTheResultReplacesIt) {
	// x = x.no_such(): the result slot is the base's.
	VMCode c;
	const int method = c.name("no_such");
	c.emit_counted(F::OPCODE_CONSTRUCT_ARRAY, { VMCode::stack(3) }, { 0 });
	c.emit_counted(F::OPCODE_CALL_RETURN, { VMCode::stack(3), VMCode::stack(3) }, { 0, method });
	c.emit({ F::OPCODE_END });
	std::string error;
	c.run(&error);
	EXPECT_NE(error.find("Invalid call. Nonexistent function 'no_such' in base 'Array'."), std::string::npos) << error;

	MethodBind *is_class = ClassDB::get_method("Object", "is_class");
	ASSERT_NE(is_class, nullptr);
	Object *object = memnew(Object);
	VMCode m;
	m.methods.push_back(is_class);
	m.emit({ F::OPCODE_ASSIGN, VMCode::stack(3), m.constant(Variant(object)) });
	m.emit_counted(F::OPCODE_CALL_METHOD_BIND_RETURN, { VMCode::stack(3), VMCode::stack(3) }, { 0, 0 });
	m.emit({ F::OPCODE_END });
	m.run(&error);
	EXPECT_NE(error.find("in base 'Object'"), std::string::npos) << error;
	memdelete(object);
}

TEST_F(VXScriptVMFamilies, LanguageUtilityFailuresShowTheirMessage) {
	VMCode c;
	c.vxs_utilities.push_back(VXScriptUtilityFunctions::get_function("len"));
	c.vxs_utility_names.push_back("len");
	c.emit_counted(F::OPCODE_CALL_VXSCRIPT_UTILITY, { c.constant("abc"), VMCode::stack(3) }, { 1, 0 });
	c.emit_counted(F::OPCODE_CALL_VXSCRIPT_UTILITY, { c.constant(5), VMCode::stack(4) }, { 1, 0 });
	c.emit({ F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
	std::string error;
	c.run(&error);
	EXPECT_NE(error.find("Error calling VXScript utility function \"len()\": Value of type 'int' can't provide a length."), std::string::npos) << error;

	VMCode ok;
	ok.vxs_utilities.push_back(VXScriptUtilityFunctions::get_function("len"));
	ok.vxs_utility_names.push_back("len");
	ok.emit_counted(F::OPCODE_CALL_VXSCRIPT_UTILITY, { ok.constant("abc"), VMCode::stack(3) }, { 1, 0 });
	ok.emit({ F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
	EXPECT_EQ(int64_t(ok.run()), 3);

	VMCode bad_index;
	bad_index.emit_counted(F::OPCODE_CALL_VXSCRIPT_UTILITY, { VMCode::stack(3) }, { 0, 0 });
	bad_index.emit({ F::OPCODE_END });
	bad_index.run(&error);
	EXPECT_NE(error.find("Condition ' _code_ptr[ip + 2] < 0 || _code_ptr[ip + 2] >= _vxs_utilities_count ' is true."), std::string::npos) << error;
}

TEST_F(VXScriptVMFamilies, GlobalUtilityAndStaticCalls) {
	VMCode c;
	const int absolute = c.name("abs");
	const int from_x = c.name("from_angle");
	c.emit_counted(F::OPCODE_CALL_UTILITY, { c.constant(-4), VMCode::stack(3) }, { 1, absolute });
	c.emit_counted(F::OPCODE_CALL_BUILTIN_STATIC, { c.constant(0.0), VMCode::stack(4) }, { Variant::VECTOR2, from_x, 1 });
	const std::vector<Variant> result = run_pair(c);
	ASSERT_EQ(result.size(), 2u);
	EXPECT_EQ(int64_t(result[0]), 4);
	EXPECT_EQ(Vector2(result[1]), Vector2(1, 0));

	VMCode bad_type;
	const int name = bad_type.name("from_angle");
	bad_type.emit_counted(F::OPCODE_CALL_BUILTIN_STATIC, { VMCode::stack(3) }, { Variant::VARIANT_MAX, name, 0 });
	bad_type.emit({ F::OPCODE_END });
	std::string error;
	bad_type.run(&error);
	EXPECT_NE(error.find("Condition ' _code_ptr[ip + 1] < 0 || _code_ptr[ip + 1] >= Variant::VARIANT_MAX ' is true."), std::string::npos) << error;
}

TEST_F(VXScriptVMFamilies, MethodBindsRefuseFreedAndNullBases) {
	MethodBind *get_class = ClassDB::get_method("Object", "get_class");
	ASSERT_NE(get_class, nullptr);
	Object *object = memnew(Object);
	const Variant live(object);
	{
		VMCode c;
		c.methods.push_back(get_class);
		c.emit_counted(F::OPCODE_CALL_METHOD_BIND_RETURN, { c.constant(live), VMCode::stack(3) }, { 0, 0 });
		c.emit({ F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
		EXPECT_EQ(str(c.run()), "Object");
	}
	{
		MethodBind *notify = ClassDB::get_method("Object", "notify_property_list_changed");
		ASSERT_NE(notify, nullptr);
		ASSERT_FALSE(notify->has_return());
		VMCode c;
		c.methods.push_back(notify);
		// The no-return form leaves its result slot null.
		c.emit({ F::OPCODE_ASSIGN, VMCode::stack(3), c.constant(7) });
		c.emit_counted(F::OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN, { c.constant(live), VMCode::stack(3) }, { 0, 0 });
		c.emit({ F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
		EXPECT_EQ(c.run().get_type(), Variant::NIL);
	}
	memdelete(object);
	for (const Variant &base : { live, Variant(), Variant(3) }) {
		VMCode c;
		c.methods.push_back(get_class);
		c.emit_counted(F::OPCODE_CALL_METHOD_BIND_RETURN, { c.constant(base), VMCode::stack(3) }, { 0, 0 });
		c.emit({ F::OPCODE_END });
		std::string error;
		c.run(&error);
		const char *text = base.get_type() == Variant::OBJECT ? "Cannot call method 'get_class' on a previously freed instance." : "Cannot call method 'get_class' on a null value.";
		EXPECT_NE(error.find(text), std::string::npos) << error;
	}
}

TEST_F(VXScriptVMFamilies, SuperCallsStartAtTheBaseOfTheDefiningScript) {
	VXScriptLanguage *language = memnew(VXScriptLanguage);
	// base.greet() returns "base"; middle has no greet; top.greet() returns
	// "top". A super call in a function of top reaches base's.
	Ref<VXScript> base;
	base.instantiate();
	base->native = Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass("Object")));
	Ref<VXScript> middle;
	middle.instantiate();
	middle->base_script = base;
	Ref<VXScript> top;
	top.instantiate();
	top->base_script = middle;
	for (const Ref<VXScript> &owner : { base, top }) {
		VMCode greet;
		greet.script = owner.ptr();
		greet.emit({ F::OPCODE_RETURN, greet.constant(owner == base ? "base" : "top"), F::OPCODE_END });
		greet.finish();
		owner->function_table.insert("greet", greet.function);
		greet.function = nullptr;
	}

	VMCode call_super;
	call_super.script = top.ptr();
	const int greet_name = call_super.name("greet");
	call_super.emit_counted(F::OPCODE_CALL_SUPER, { VMCode::stack(3) }, { 0, greet_name });
	call_super.emit({ F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
	EXPECT_EQ(str(call_super.run()), "base");

	// "_init" with no script constructor along the chain does nothing.
	VMCode init;
	init.script = top.ptr();
	const int init_name = init.name("_init");
	init.emit_counted(F::OPCODE_CALL_SUPER, { VMCode::stack(3) }, { 0, init_name });
	init.emit({ F::OPCODE_RETURN, init.constant(1), F::OPCODE_END });
	std::string error;
	EXPECT_EQ(int64_t(init.run(&error)), 1);
	EXPECT_EQ(error, "");

	struct Case {
		const char *method;
		const char *text;
	};
	const Case failures[] = {
		{ "nope", "Invalid call. Nonexistent function 'nope'." },
		// A function without an instance has no object to run the native
		// method on.
		{ "get_class", "Condition ' p_instance == nullptr ' is true." },
	};
	for (const Case &c : failures) {
		VMCode code;
		code.script = top.ptr();
		const int method = code.name(c.method);
		code.emit_counted(F::OPCODE_CALL_SUPER, { VMCode::stack(3) }, { 0, method });
		code.emit({ F::OPCODE_END });
		code.run(&error);
		EXPECT_NE(error.find(c.text), std::string::npos) << c.method << ": " << error;
	}
	VMCode bad_name;
	bad_name.script = top.ptr();
	bad_name.emit_counted(F::OPCODE_CALL_SUPER, { VMCode::stack(3) }, { 0, 0 });
	bad_name.emit({ F::OPCODE_END });
	bad_name.run(&error);
	EXPECT_NE(error.find("compiler bug, function name not found"), std::string::npos) << error;
	memdelete(language);
}


// --- Loops -----------------------------------------------------------------------

std::string texts(const Variant &p_array) {
	return str(p_array.operator String());
}

TEST_F(VXScriptVMFamilies, TypedLoopsYieldTheirValues) {
	struct Case {
		int begin;
		int next;
		Variant container;
		const char *values;
	};
	PackedByteArray bytes;
	bytes.push_back(200);
	PackedInt32Array ints;
	ints.push_back(-1);
	Dictionary dict;
	dict["b"] = 1;
	dict["a"] = 2;
	const Case cases[] = {
		{ F::OPCODE_ITERATE_BEGIN_INT, F::OPCODE_ITERATE_INT, 3, "[0, 1, 2]" },
		{ F::OPCODE_ITERATE_BEGIN_INT, F::OPCODE_ITERATE_INT, 0, "[]" },
		{ F::OPCODE_ITERATE_BEGIN_INT, F::OPCODE_ITERATE_INT, -2, "[]" },
		{ F::OPCODE_ITERATE_BEGIN_FLOAT, F::OPCODE_ITERATE_FLOAT, 2.5, "[0.0, 1.0, 2.0]" },
		{ F::OPCODE_ITERATE_BEGIN_FLOAT, F::OPCODE_ITERATE_FLOAT, 0.5, "[0.0]" },
		{ F::OPCODE_ITERATE_BEGIN_FLOAT, F::OPCODE_ITERATE_FLOAT, NAN, "[]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR2, F::OPCODE_ITERATE_VECTOR2, Vector2(1.5, 4.0), "[1.5, 2.5, 3.5]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR2I, F::OPCODE_ITERATE_VECTOR2I, Vector2i(2, 5), "[2, 3, 4]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR2I, F::OPCODE_ITERATE_VECTOR2I, Vector2i(5, 2), "[]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3, F::OPCODE_ITERATE_VECTOR3, Vector3(0, 1, 0.25), "[0.0, 0.25, 0.5, 0.75]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3, F::OPCODE_ITERATE_VECTOR3, Vector3(5, 0, -2), "[5.0, 3.0, 1.0]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3, F::OPCODE_ITERATE_VECTOR3, Vector3(0, 5, -1), "[]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3, F::OPCODE_ITERATE_VECTOR3, Vector3(0, 5, 0), "[]" },
		// NaN bounds or steps would never end: such ranges yield nothing.
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3, F::OPCODE_ITERATE_VECTOR3, Vector3(NAN, 0, -1), "[]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3, F::OPCODE_ITERATE_VECTOR3, Vector3(0, NAN, 1), "[]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3, F::OPCODE_ITERATE_VECTOR3, Vector3(0, 5, NAN), "[]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3I, F::OPCODE_ITERATE_VECTOR3I, Vector3i(0, 10, 3), "[0, 3, 6, 9]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3I, F::OPCODE_ITERATE_VECTOR3I, Vector3i(10, 0, -3), "[10, 7, 4, 1]" },
		{ F::OPCODE_ITERATE_BEGIN_VECTOR3I, F::OPCODE_ITERATE_VECTOR3I, Vector3i(4, 4, 1), "[]" },
		{ F::OPCODE_ITERATE_BEGIN_STRING, F::OPCODE_ITERATE_STRING, "abc", "[\"a\", \"b\", \"c\"]" },
		{ F::OPCODE_ITERATE_BEGIN_STRING, F::OPCODE_ITERATE_STRING, "", "[]" },
		{ F::OPCODE_ITERATE_BEGIN_DICTIONARY, F::OPCODE_ITERATE_DICTIONARY, dict, "[\"b\", \"a\"]" },
		{ F::OPCODE_ITERATE_BEGIN_DICTIONARY, F::OPCODE_ITERATE_DICTIONARY, Dictionary(), "[]" },
		{ F::OPCODE_ITERATE_BEGIN_ARRAY, F::OPCODE_ITERATE_ARRAY, Array({ 1, "x" }), "[1, \"x\"]" },
		{ F::OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY, F::OPCODE_ITERATE_PACKED_BYTE_ARRAY, bytes, "[200]" },
		{ F::OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY, F::OPCODE_ITERATE_PACKED_INT32_ARRAY, ints, "[-1]" },
		{ F::OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY, F::OPCODE_ITERATE_PACKED_STRING_ARRAY, PackedStringArray({ "p", "q" }), "[\"p\", \"q\"]" },
		{ F::OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY, F::OPCODE_ITERATE_PACKED_VECTOR2_ARRAY, PackedVector2Array({ Vector2(1, 2) }), "[(1.0, 2.0)]" },
		{ F::OPCODE_ITERATE_BEGIN, F::OPCODE_ITERATE, 3, "[0, 1, 2]" },
		{ F::OPCODE_ITERATE_BEGIN, F::OPCODE_ITERATE, Array({ 4, 5 }), "[4, 5]" },
	};
	for (const Case &test : cases) {
		std::string error;
		const Variant result = collect(test.begin, test.next, test.container, &error);
		EXPECT_EQ(error, "") << texts(test.container);
		EXPECT_EQ(texts(result), test.values) << F::get_opcode_name(test.begin) << " over " << texts(test.container);
	}
	// Values keep the element type: bytes are unsigned ints, floats floats.
	EXPECT_EQ(elements(collect(F::OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY, F::OPCODE_ITERATE_PACKED_BYTE_ARRAY, bytes))[0].get_type(), Variant::INT);
	EXPECT_EQ(elements(collect(F::OPCODE_ITERATE_BEGIN_VECTOR2, F::OPCODE_ITERATE_VECTOR2, Vector2(0, 2)))[1].get_type(), Variant::FLOAT);
}

TEST_F(VXScriptVMFamilies, RangeLoopsStopAtTheEndsOfTheIntegerRange) {
	struct Case {
		int64_t from, to, step;
		const char *values;
	};
	const Case cases[] = {
		{ 0, 10, 3, "[0, 3, 6, 9]" },
		{ 10, 0, -3, "[10, 7, 4, 1]" },
		{ 0, 10, -1, "[]" },
		{ 5, 5, 1, "[]" },
		// Stepping past the largest integer ends the loop instead of
		// wrapping around to the smallest.
		{ INT64_MAX - 1, INT64_MAX, 5, "[9223372036854775806]" },
		{ INT64_MIN + 1, INT64_MIN, -5, "[-9223372036854775807]" },
	};
	for (const Case &test : cases) {
		EXPECT_EQ(texts(collect_range(test.from, test.to, test.step)), test.values) << test.from << ".." << test.to << " by " << test.step;
	}
}

TEST_F(VXScriptVMFamilies, LoopFailures) {
	struct Case {
		int begin;
		int next;
		Variant container;
		const char *text;
	};
	const Case cases[] = {
		{ F::OPCODE_ITERATE_BEGIN, F::OPCODE_ITERATE, true, "Unable to iterate on object of type 'bool'." },
		{ F::OPCODE_ITERATE_BEGIN_OBJECT, F::OPCODE_ITERATE_OBJECT, Variant(), "Trying to iterate on a null value." },
		{ F::OPCODE_ITERATE_BEGIN_OBJECT, F::OPCODE_ITERATE_OBJECT, Variant(memnew(RefCounted)), "There was an error calling \"_iter_init\" on iterator object of type" },
	};
	for (const Case &test : cases) {
		std::string error;
		collect(test.begin, test.next, test.container, &error);
		EXPECT_NE(error.find(test.text), std::string::npos) << error;
	}

	// An exit word outside the code fails only when the loop ends.
	VMCode c;
	c.emit({ F::OPCODE_ASSIGN, VMCode::stack(5), c.constant(0) });
	c.emit({ F::OPCODE_ITERATE_BEGIN_INT, VMCode::stack(4), VMCode::stack(5), VMCode::stack(6), 1000, F::OPCODE_END, F::OPCODE_END, F::OPCODE_END });
	std::string error;
	c.run(&error);
	EXPECT_NE(error.find("Condition ' jumpto < 0 || jumpto > _code_size ' is true."), std::string::npos) << error;
}

// An object iterating 0, 10, 20 through the script protocol, with a step
// that can be made to break its argument array.
struct CountingIterator {
	Ref<RefCounted> object;
	ScriptedInstance *instance = nullptr;
	bool break_next = false;

	CountingIterator() {
		object.instantiate();
		instance = memnew(ScriptedInstance);
		instance->methods["_iter_init"] = [](const Variant **p_args, int, Callable::CallError &) {
			Array state = *p_args[0];
			state[0] = 0;
			return Variant(true);
		};
		instance->methods["_iter_next"] = [this](const Variant **p_args, int, Callable::CallError &) {
			Array state = *p_args[0];
			if (break_next) {
				state.clear();
				return Variant(true);
			}
			state[0] = int64_t(state[0]) + 1;
			return Variant(int64_t(state[0]) < 3);
		};
		instance->methods["_iter_get"] = [](const Variant **p_args, int, Callable::CallError &) {
			return Variant(int64_t(*p_args[0]) * 10);
		};
		object->set_script_instance(instance);
	}
};

TEST_F(VXScriptVMFamilies, ObjectsIterateThroughTheirScriptProtocol) {
	CountingIterator counting;
	std::string error;
	const Variant container(counting.object.ptr());
	EXPECT_EQ(texts(collect(F::OPCODE_ITERATE_BEGIN_OBJECT, F::OPCODE_ITERATE_OBJECT, container, &error)), "[0, 10, 20]");
	EXPECT_EQ(error, "");

	counting.break_next = true;
	collect(F::OPCODE_ITERATE_BEGIN_OBJECT, F::OPCODE_ITERATE_OBJECT, container, &error);
	EXPECT_NE(error.find("There was an error calling \"_iter_next\" on iterator object of type"), std::string::npos) << error;

	// No first value: _iter_get is never asked.
	CountingIterator empty;
	empty.instance->methods["_iter_init"] = [](const Variant **, int, Callable::CallError &) { return Variant(false); };
	EXPECT_EQ(texts(collect(F::OPCODE_ITERATE_BEGIN_OBJECT, F::OPCODE_ITERATE_OBJECT, Variant(empty.object.ptr()))), "[]");
	for (const ScriptedInstance::Received &received : empty.instance->received) {
		EXPECT_NE(received.method, "_iter_get");
	}
}


// --- Global loads ----------------------------------------------------------------

TEST_F(VXScriptVMFamilies, NamedGlobalLoadsReadTheMapWhenTheyRun) {
	ASSERT_EQ(VXScriptLanguage::get_singleton(), nullptr);
	VXScriptLanguage *language = memnew(VXScriptLanguage);
	VMCode c;
	const int name = c.name("TestGlobal");
	c.emit({ F::OPCODE_STORE_NAMED_GLOBAL, VMCode::stack(3), name, F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
	std::string error;
	c.run(&error);
	EXPECT_NE(error.find("Condition ' !VXScriptLanguage::get_singleton()->get_named_globals_map().has(*globalname) ' is true."), std::string::npos) << error;
	language->add_named_global_constant("TestGlobal", 42);
	EXPECT_EQ(int64_t(c.run()), 42);
	language->remove_named_global_constant("TestGlobal");

	VMCode bad;
	bad.emit({ F::OPCODE_STORE_GLOBAL, VMCode::stack(3), language->get_global_array_size(), F::OPCODE_END });
	bad.run(&error);
	EXPECT_NE(error.find("Condition ' global_idx < 0 || global_idx >= VXScriptLanguage::get_singleton()->get_global_array_size() ' is true."), std::string::npos) << error;

	// Indexed globals are read when the instruction runs, too.
	language->add_global_constant("IndexedGlobal", "first");
	const int index = language->get_global_index("IndexedGlobal");
	VMCode indexed;
	indexed.emit({ F::OPCODE_STORE_GLOBAL, VMCode::stack(3), index, F::OPCODE_RETURN, VMCode::stack(3), F::OPCODE_END });
	EXPECT_EQ(str(indexed.run()), "first");
	memdelete(language);
}

} // namespace

// --- End to end: source, compile, run ---------------------------------------------

namespace {

class VXScriptVMFamiliesEndToEnd : public testing::Test {
protected:

	static void SetUpTestSuite() {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		VXScriptRuntimeGlobals::set_up();
	}
	static void TearDownTestSuite() { VXScriptRuntimeGlobals::tear_down(); }

	// Compiles p_source and returns run() of a new instance; the script
	// errors it reported go to r_error.
	static Variant run(const char *p_source, std::string *r_error = nullptr) {
		static int serial = 0;
		Ref<VXScript> script;
		script.instantiate();
		script->set_source_code(from_utf8(p_source));
		script->set_path("res://vm_families_" + itos(serial++) + ".vx");
		ErrorCapture errors;
		Variant result;
		if (script->reload() == OK) {
			Callable::CallError call_error;
			const Variant made = script->_new(nullptr, 0, call_error);
			Object *object = made.get_validated_object();
			if (object != nullptr) {
				result = object->callp("run", nullptr, 0, call_error);
			}
		}
		if (r_error) {
			*r_error = "";
			for (const std::string &line : errors.lines()) {
				*r_error += line + "\n";
			}
		}
		return result;
	}
};


TEST_F(VXScriptVMFamiliesEndToEnd, ScriptsRunTheirLoopsCallsAndLiterals) {
	struct Case {
		const char *source;
		const char *result;
	};
	const Case cases[] = {
		{ "extends RefCounted\nfunc run():\n\tvar out = []\n\tfor i in range(2, 11, 3):\n\t\tout.append(i)\n\treturn out\n", "[2, 5, 8]" },
		{ "extends RefCounted\nfunc run():\n\tvar out = []\n\tfor i in 3:\n\t\tout.append(i * 2)\n\treturn out\n", "[0, 2, 4]" },
		{ "extends RefCounted\nfunc run():\n\tvar out := \"\"\n\tfor c in \"abc\":\n\t\tout += c.to_upper()\n\treturn out\n", "ABC" },
		{ "extends RefCounted\nfunc run():\n\tvar d = {\"x\": 1, \"y\": 2}\n\tvar keys = []\n\tfor k in d:\n\t\tkeys.append(k)\n\treturn keys\n", "[\"x\", \"y\"]" },
		{ "extends RefCounted\nfunc run():\n\tvar total := 0\n\tfor v: int in [4, 5, 6]:\n\t\ttotal += v\n\treturn total\n", "15" },
		{ "extends RefCounted\nfunc run():\n\treturn [len(\"four\"), char(65), ord(\"B\"), Color8(255, 0, 0).r]\n", "[4, \"A\", 66, 1.0]" },
		{ "extends RefCounted\nfunc run():\n\treturn Vector2(1, 2) + Vector2(3, 4)\n", "(4.0, 6.0)" },
		{ "extends RefCounted\nfunc helper(a, b = 10):\n\treturn a + b\nfunc run():\n\treturn [helper(1), helper(1, 2), abs(-3)]\n", "[11, 3, 3]" },
		{ "extends RefCounted\nfunc run():\n\tvar out = []\n\tfor i in range(5, 0, -2):\n\t\tout.append(i)\n\treturn out\n", "[5, 3, 1]" },
		{ "extends RefCounted\nfunc run():\n\tvar a: Array[int] = [1, 2]\n\tvar d: Dictionary[String, int] = {\"k\": 3}\n\treturn [a.is_typed(), a, d.is_typed(), d]\n", "[true, [1, 2], true, { \"k\": 3 }]" },
		{ "extends RefCounted\nfunc run():\n\treturn [Vector3(1, 2, 3), Vector2.from_angle(0.0), Vector3i(1, 2, 3).x]\n", "[(1.0, 2.0, 3.0), (1.0, 0.0), 1]" },
		{ "extends RefCounted\nfunc run():\n\tvar s := 0\n\tfor x in PackedInt32Array([4, 5]):\n\t\ts += x\n\tfor f in PackedFloat64Array([0.5]):\n\t\ts += int(f * 2)\n\treturn s\n", "10" },
		{ "extends RefCounted\nfunc run():\n\tvar out = []\n\tfor i: int in range(3):\n\t\tfor j in range(i):\n\t\t\tout.append(j)\n\treturn out\n", "[0, 0, 1]" },
		{ "extends RefCounted\nfunc run():\n\treturn [is_instance_of(self, RefCounted), is_instance_of(1, TYPE_INT), type_exists(\"Object\"), convert(\"7\", TYPE_INT)]\n", "[true, true, true, 7]" },
		{ "extends RefCounted\nvar hp = 5\nfunc run():\n\tvar copy = dict_to_inst(inst_to_dict(self))\n\treturn copy.hp if copy else \"no copy\"\n", "5" },
		{ "extends RefCounted\nclass Countdown:\n\tvar start = 3\n\tfunc _iter_init(arg):\n\t\targ[0] = start\n\t\treturn arg[0] > 0\n\tfunc _iter_next(arg):\n\t\targ[0] -= 1\n\t\treturn arg[0] > 0\n\tfunc _iter_get(arg):\n\t\treturn arg\nfunc run():\n\tvar out = []\n\tfor i in Countdown.new():\n\t\tout.append(i)\n\treturn out\n", "[3, 2, 1]" },
		{ "extends RefCounted\nclass Base:\n\tfunc greet():\n\t\treturn \"base\"\nclass Derived extends Base:\n\tfunc greet():\n\t\treturn \"derived+\" + super.greet()\nfunc run():\n\treturn Derived.new().greet()\n", "derived+base" },
	};
	for (const Case &c : cases) {
		std::string error;
		const Variant result = run(c.source, &error);
		EXPECT_EQ(str(result), c.result) << c.source << error;
	}
}

TEST_F(VXScriptVMFamiliesEndToEnd, FailingUtilityCallsReportTheirMessage) {
	std::string error;
	run("extends RefCounted\nfunc run():\n\tvar n = 5\n\treturn len(n)\n", &error);
	EXPECT_NE(error.find("SCRIPT ERROR: Error calling VXScript utility function \"len()\": Value of type 'int' can't provide a length."), std::string::npos) << error;
}

} // namespace
