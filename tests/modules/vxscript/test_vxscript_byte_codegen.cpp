#include "modules/vxscript/vxscript_byte_codegen.h"

#include "modules/vxscript/vxscript.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/modules/vxscript/vxscript_code_dump.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Address = VXScriptCodeGenerator::Address;
using F = VXScriptFunction;

constexpr auto builtin = vxscript_dump::builtin_type;
constexpr auto native = vxscript_dump::native_type;

VXScriptDataType typed_array(Variant::Type p_element) {
	VXScriptDataType type = builtin(Variant::ARRAY);
	type.set_container_element_type(0, builtin(p_element));
	return type;
}

Address local(uint32_t p_slot, const VXScriptDataType &p_type = VXScriptDataType()) {
	return Address(Address::LOCAL_VARIABLE, p_slot, p_type);
}

Address temp(uint32_t p_index, const VXScriptDataType &p_type = VXScriptDataType()) {
	return Address(Address::TEMPORARY, p_index, p_type);
}

Address constant(uint32_t p_index, const VXScriptDataType &p_type = VXScriptDataType()) {
	return Address(Address::CONSTANT, p_index, p_type);
}



// One generator per test; finish() hands over the record, which the fixture
// frees.
class ByteCodeGenTest : public testing::Test {
protected:
	VXScriptLanguage *language = nullptr;
	VXScriptByteCodeGenerator *gen = nullptr;
	VXScriptFunction *function = nullptr;

	void SetUp() override {
		language = memnew(VXScriptLanguage);
		gen = memnew(VXScriptByteCodeGenerator);
		gen->write_start(nullptr, "f", false, Variant(), VXScriptDataType());
	}

	void TearDown() override {
		if (gen != nullptr) {
			memdelete(gen);
		}
		if (function != nullptr) {
			memdelete(function);
		}
		memdelete(language);
	}

	void restart(const VXScriptDataType &p_return_type) {
		memdelete(gen);
		gen = memnew(VXScriptByteCodeGenerator);
		gen->write_start(nullptr, "f", false, Variant(), p_return_type);
	}

	VXScriptFunction *finish() {
		function = gen->write_end();
		return function;
	}

	std::vector<int> words() { return std::vector<int>(gen->code.ptr(), gen->code.ptr() + gen->code.size()); }

	std::vector<std::string> listing() {
		finish();
		std::vector<std::string> lines = vxscript_dump::instructions(function);
		EXPECT_TRUE(function->_code_verified) << vxscript_dump::function_text(function);
		return lines;
	}
};

TEST_F(ByteCodeGenTest, EmptyFunctionIsOneEndWord) {
	finish();
	EXPECT_EQ(vxscript_dump::code_words(function), std::vector<int>({ 157 }));
	EXPECT_EQ(function->_code_size, 1);
	EXPECT_EQ(function->_stack_size, 3);
	EXPECT_EQ(function->_constant_count, 0);
	EXPECT_EQ(function->_constants_ptr, nullptr);
	EXPECT_EQ(function->_global_names_count, 0);
	EXPECT_EQ(function->_global_names_ptr, nullptr);
	EXPECT_EQ(function->_default_arg_count, 0);
	EXPECT_EQ(function->_default_arg_ptr, nullptr);
	EXPECT_EQ(function->_lambdas_ptr, nullptr);
	EXPECT_TRUE(function->_code_verified);
	EXPECT_STREQ(function->debug_label_ptr, " - f");
}

TEST_F(ByteCodeGenTest, AddressesEncodeAsOneWord) {
	gen->add_temporary();
	struct Case {
		Address address;
		int word;
	} cases[] = {
		{ Address(Address::SELF), 0 },
		{ Address(Address::CLASS), 1 },
		{ Address(Address::MEMBER, 5), 0x2000005 },
		{ Address(Address::CONSTANT, 0), 0x1000000 },
		{ Address(Address::LOCAL_VARIABLE, 7), 7 },
		{ Address(Address::FUNCTION_PARAMETER, 3), 3 },
		{ Address(Address::NIL), 2 },
		{ temp(0), -1 },
	};
	for (const Case &c : cases) {
		int before = gen->code.size();
		gen->append_address(c.address);
		ASSERT_EQ(gen->code.size(), before + 1);
		EXPECT_EQ(gen->code[before], c.word) << int(c.address.mode);
	}
	EXPECT_EQ(gen->temporaries[0].code_positions.size(), 1);
	EXPECT_EQ(gen->temporaries[0].code_positions[0], 7);
	gen->pop_temporary();
}

TEST_F(ByteCodeGenTest, ParametersAndLocalsTakeSlotsFromThree) {
	EXPECT_EQ(gen->add_parameter("a", false, VXScriptDataType()), 3u);
	EXPECT_EQ(gen->add_parameter("b", true, builtin(Variant::INT)), 4u);
	gen->begin_block();
	EXPECT_EQ(gen->add_local("x", VXScriptDataType()), 5u);
	gen->end_block();
	EXPECT_TRUE(gen->is_local_dirty(local(5)));
	gen->begin_block();
	EXPECT_EQ(gen->add_local("y", builtin(Variant::INT)), 5u);
	gen->reset_address(local(5, builtin(Variant::INT)));
	EXPECT_FALSE(gen->is_local_dirty(local(5)));
	gen->end_block();
	EXPECT_FALSE(gen->stack_identifiers.has("x"));
	EXPECT_EQ(gen->stack_identifiers["a"], 3);
	finish();
	EXPECT_EQ(function->_argument_count, 2);
	EXPECT_EQ(function->argument_types.size(), 2);
	EXPECT_EQ(function->_stack_size, 6);
	// The reset of an int local constructs a default int.
	EXPECT_EQ(vxscript_dump::instructions(function)[0], "0: OPCODE_CONSTRUCT_VALIDATED #1 s5 0 constructors[0]");
	EXPECT_EQ(function->constructors_names[0], "int");

	ErrorCapture errors;
	EXPECT_FALSE(gen->is_local_dirty(temp(0)));
	EXPECT_TRUE(errors.contains("p_address.mode != Address::LOCAL_VARIABLE"));
}

TEST_F(ByteCodeGenTest, ConstantsAndNamesFollowFirstUse) {
	EXPECT_EQ(gen->add_or_get_constant(1), 0u);
	EXPECT_EQ(gen->add_or_get_constant(2), 1u);
	EXPECT_EQ(gen->add_or_get_constant(1), 0u);
	// Different types never share an entry.
	EXPECT_EQ(gen->add_or_get_constant(1.0), 2u);
	Dictionary a;
	a["k"] = 1;
	Dictionary b;
	b["k"] = 1;
	EXPECT_EQ(gen->add_or_get_constant(a), 3u);
	EXPECT_EQ(gen->add_or_get_constant(b), 3u);
	EXPECT_EQ(gen->add_local_constant("C", 2), 1u);
	EXPECT_EQ(gen->add_or_get_name("b"), 0u);
	EXPECT_EQ(gen->add_or_get_name("a"), 1u);
	EXPECT_EQ(gen->add_or_get_name("b"), 0u);
	finish();
	EXPECT_EQ(vxscript_dump::constants(function), std::vector<std::string>({ "int 1", "int 2", "float 1.0", "Dictionary { \"k\": 1 }" }));
	EXPECT_EQ(vxscript_dump::names(function), std::vector<std::string>({ "b", "a" }));
}

TEST_F(ByteCodeGenTest, TemporariesArePooledByType) {
	uint32_t i0 = gen->add_temporary(builtin(Variant::INT));
	gen->pop_temporary();
	EXPECT_EQ(gen->add_temporary(builtin(Variant::INT)), i0);
	uint32_t f0 = gen->add_temporary(builtin(Variant::FLOAT));
	EXPECT_NE(f0, i0);
	uint32_t o0 = gen->add_temporary(native("Object"));
	gen->pop_temporary();
	EXPECT_EQ(gen->add_temporary(builtin(Variant::DICTIONARY)), o0);
	gen->pop_temporary();
	gen->pop_temporary();
	gen->pop_temporary();
	EXPECT_EQ(gen->temporaries.size(), 3);
	EXPECT_EQ(gen->temporaries[o0].type, Variant::NIL);

	ErrorCapture errors;
	gen->pop_temporary();
	EXPECT_TRUE(errors.contains("used_temporaries.is_empty()"));
	EXPECT_EQ(gen->free_temporaries[Variant::INT].size(), 1);
}

// Whether a temporary may keep an object alive is decided by each
// reservation, not by the one that created it.
TEST_F(ByteCodeGenTest, ReleasedObjectTemporariesAreNulledPerReservation) {
	struct Case {
		const char *name;
		VXScriptDataType first;
		VXScriptDataType second;
		bool reset;
	} cases[] = {
		{ "bytes then object", builtin(Variant::PACKED_BYTE_ARRAY), native("Object"), true },
		{ "object then bytes", native("Object"), builtin(Variant::PACKED_BYTE_ARRAY), false },
		{ "bytes then int array", builtin(Variant::PACKED_BYTE_ARRAY), typed_array(Variant::INT), false },
		{ "untyped then untyped", VXScriptDataType(), VXScriptDataType(), true },
	};
	for (const Case &c : cases) {
		restart(VXScriptDataType());
		uint32_t index = gen->add_temporary(c.first);
		gen->pop_temporary();
		if (c.first.can_contain_object()) {
			// Nulled at the next block start, before the slot is reused.
			gen->reset_released_temporaries();
		}
		EXPECT_EQ(gen->add_temporary(c.second), index) << c.name;
		gen->pop_temporary();
		int before = gen->code.size();
		gen->reset_released_temporaries();
		bool wrote = gen->code.size() > before;
		EXPECT_EQ(wrote, c.reset) << c.name;
		if (wrote) {
			EXPECT_EQ(gen->code[gen->code.size() - 2], F::OPCODE_ASSIGN_NULL) << c.name;
		}
		EXPECT_TRUE(gen->released_object_temporaries.is_empty());
	}
}

TEST_F(ByteCodeGenTest, WriteEndPlacesTemporariesAfterTheLocals) {
	gen->begin_block();
	gen->add_local("a", VXScriptDataType());
	gen->end_block();
	gen->begin_block();
	gen->add_local("b", VXScriptDataType());
	gen->end_block();
	uint32_t t_int = gen->add_temporary(builtin(Variant::INT));
	uint32_t t_obj = gen->add_temporary(native("Object"));
	uint32_t t_float = gen->add_temporary(builtin(Variant::FLOAT));
	gen->write_assign(temp(t_int), temp(t_float));
	gen->write_assign(temp(t_obj), temp(t_int));
	gen->pop_temporary();
	gen->pop_temporary();
	gen->pop_temporary();
	finish();
	EXPECT_EQ(function->_stack_size, 7);
	EXPECT_EQ(vxscript_dump::instructions(function), std::vector<std::string>({ "0: OPCODE_ASSIGN s4 s6", "3: OPCODE_ASSIGN s5 s4", "6: OPCODE_END" }));
	EXPECT_EQ(vxscript_dump::temporary_slots(function), std::vector<std::string>({ "4:int", "6:float" }));
}

TEST_F(ByteCodeGenTest, LeftoverTemporariesAreReported) {
	gen->add_temporary();
	{
		ErrorCapture errors;
		gen->begin_block();
		gen->end_block();
		EXPECT_TRUE(errors.contains("Leaving block with non-zero temporary variables: 1"));
	}
	ErrorCapture errors;
	gen->write_assign_null(temp(0));
	finish();
	EXPECT_TRUE(errors.contains("Non-zero temporary variables at end of function: 1"));
	EXPECT_EQ(vxscript_dump::instructions(function)[0], "0: OPCODE_ASSIGN_NULL s3");
	EXPECT_TRUE(function->_code_verified);
}

TEST_F(ByteCodeGenTest, DestroyedBeforeWriteEndFreesTheRecord) {
	// Leak checks at exit catch a record left behind.
	gen->add_parameter("a", false, builtin(Variant::INT));
	memdelete(gen);
	gen = nullptr;
}

struct OperatorCase {
	Variant::Operator op;
	Variant::Type left;
	Variant::Type right;
	bool validated;
};

TEST_F(ByteCodeGenTest, BinaryOperatorsPickValidatedFormsForExactTypes) {
	const OperatorCase cases[] = {
		{ Variant::OP_DIVIDE, Variant::INT, Variant::INT, false },
		{ Variant::OP_DIVIDE, Variant::INT, Variant::FLOAT, true },
		{ Variant::OP_MODULE, Variant::INT, Variant::FLOAT, false },
		{ Variant::OP_MODULE, Variant::INT, Variant::INT, false },
		{ Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::INT, false },
		{ Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::VECTOR2I, false },
		{ Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::FLOAT, true },
		{ Variant::OP_MODULE, Variant::VECTOR3I, Variant::VECTOR3I, false },
		{ Variant::OP_DIVIDE, Variant::FLOAT, Variant::FLOAT, true },
		{ Variant::OP_ADD, Variant::INT, Variant::INT, true },
		{ Variant::OP_ADD, Variant::NIL, Variant::INT, false },
	};
	for (const OperatorCase &c : cases) {
		restart(VXScriptDataType());
		Address left = local(3, c.left == Variant::NIL ? VXScriptDataType() : builtin(c.left));
		gen->write_binary_operator(local(5), c.op, left, local(4, builtin(c.right)));
		std::vector<int> code = words();
		std::string what = std::to_string(c.op) + " " + std::to_string(c.left) + " " + std::to_string(c.right);
		if (c.validated) {
			ASSERT_EQ(code, std::vector<int>({ F::OPCODE_OPERATOR_VALIDATED, 3, 4, 5, 0 })) << what;
			EXPECT_EQ(gen->operator_names[0], Variant::get_operator_name(c.op)) << what;
		} else {
			EXPECT_EQ(code, std::vector<int>({ F::OPCODE_OPERATOR, 3, 4, 5, c.op, 0, 0, 0, 0 })) << what;
		}
	}
}

TEST_F(ByteCodeGenTest, OperatorResultRetypesATemporaryOfAnotherType) {
	uint32_t t = gen->add_temporary(builtin(Variant::INT));
	gen->write_binary_operator(temp(t, builtin(Variant::INT)), Variant::OP_MULTIPLY, local(3, builtin(Variant::FLOAT)), local(4, builtin(Variant::INT)));
	gen->write_binary_operator(local(5), Variant::OP_MULTIPLY, local(3, builtin(Variant::FLOAT)), local(4, builtin(Variant::INT)));
	gen->write_binary_operator(temp(t, builtin(Variant::INT)), Variant::OP_ADD, local(4, builtin(Variant::INT)), local(4, builtin(Variant::INT)));
	gen->pop_temporary();
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_parameter("b", false, VXScriptDataType());
	gen->add_local("c", VXScriptDataType());
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_RETYPE_FLOAT s6",
								 "2: OPCODE_OPERATOR_VALIDATED s3 s4 s6 operator_funcs[0]",
								 "7: OPCODE_OPERATOR_VALIDATED s3 s4 s5 operator_funcs[0]",
								 "12: OPCODE_OPERATOR_VALIDATED s4 s4 s6 operator_funcs[1]",
								 "17: OPCODE_END",
						 }));
}

TEST_F(ByteCodeGenTest, UnaryOperatorUsesTheNullSlotAsRightOperand) {
	gen->write_unary_operator(local(4), Variant::OP_NEGATE, local(3));
	gen->write_unary_operator(local(4), Variant::OP_NEGATE, local(3, builtin(Variant::FLOAT)));
	EXPECT_EQ(words(), std::vector<int>({ F::OPCODE_OPERATOR, 3, 2, 4, Variant::OP_NEGATE, 0, 0, 0, 0, F::OPCODE_OPERATOR_VALIDATED, 3, 2, 4, 0 }));
}

TEST_F(ByteCodeGenTest, RetypeCodeIsTypePlus115) {
	const Variant::Type types[] = { Variant::BOOL, Variant::VECTOR4, Variant::VECTOR4I, Variant::PACKED_VECTOR4_ARRAY };
	const int codes[] = { 116, 127, 128, 153 };
	for (int i = 0; i < 4; i++) {
		restart(VXScriptDataType());
		gen->write_retype(local(3), types[i]);
		EXPECT_EQ(words(), std::vector<int>({ codes[i], 3 }));
	}
	restart(VXScriptDataType());
	gen->write_retype(local(3), Variant::NIL);
	gen->write_retype(local(3), Variant::VARIANT_MAX);
	EXPECT_TRUE(words().empty());
}

TEST_F(ByteCodeGenTest, AssignmentsPickTypedForms) {
	gen->write_assign(local(3, builtin(Variant::FLOAT)), local(4, builtin(Variant::INT)));
	gen->write_assign(local(3, builtin(Variant::FLOAT)), local(4));
	gen->write_assign(local(3, builtin(Variant::FLOAT)), local(4, builtin(Variant::FLOAT)));
	gen->write_assign(local(3, typed_array(Variant::INT)), local(4, typed_array(Variant::INT)));
	gen->write_assign_with_conversion(local(3, builtin(Variant::INT)), local(4, builtin(Variant::INT)));
	{
		ErrorCapture errors;
		gen->write_assign_with_conversion(local(3), local(4));
		EXPECT_TRUE(errors.contains("Compiler bug: unresolved assign."));
	}
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_parameter("b", false, VXScriptDataType());
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_ASSIGN_TYPED_BUILTIN s3 s4 float",
								 "4: OPCODE_ASSIGN s3 s4",
								 "7: OPCODE_ASSIGN s3 s4",
								 "10: OPCODE_ASSIGN_TYPED_ARRAY s3 s4 c0 int \"\"",
								 "16: OPCODE_ASSIGN_TYPED_BUILTIN s3 s4 int",
								 "20: OPCODE_ASSIGN s3 s4",
								 "23: OPCODE_END",
						 }));
	EXPECT_EQ(vxscript_dump::constants(function), std::vector<std::string>({ "Nil <null>" }));
}

TEST_F(ByteCodeGenTest, TypeTestsAndCastsByKind) {
	Object *node_class = memnew(Object);
	language->_add_global("Node", Variant(node_class));
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_parameter("b", false, VXScriptDataType());
	gen->write_type_test(local(3), local(4), native("Node"));
	gen->write_cast(local(3), local(4), native("Node"));
	gen->write_type_test(local(3), local(4), builtin(Variant::INT));
	gen->write_cast(local(3), local(4), builtin(Variant::INT));
	gen->write_cast(local(3), local(4), VXScriptDataType());
	{
		ErrorCapture errors;
		gen->write_type_test(local(3), local(4), VXScriptDataType());
		EXPECT_TRUE(errors.contains("Compiler bug: unresolved type in type test."));
	}
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_TYPE_TEST_NATIVE s3 s4 \"Node\"",
								 "4: OPCODE_CAST_TO_NATIVE s4 s3 c0",
								 "8: OPCODE_TYPE_TEST_BUILTIN s3 s4 int",
								 "12: OPCODE_CAST_TO_BUILTIN s4 s3 int",
								 "16: OPCODE_ASSIGN_FALSE s3",
								 "18: OPCODE_END",
						 }));
	EXPECT_EQ(function->_constants_ptr[0].get_validated_object(), node_class);
	memdelete(function);
	function = nullptr;
	memdelete(node_class);
}

TEST_F(ByteCodeGenTest, ElementAndPropertyAccessPickValidatedForms) {
	for (int i = 0; i < 3; i++) {
		gen->add_parameter("p", false, VXScriptDataType());
	}
	gen->write_get(local(5), local(4, builtin(Variant::INT)), local(3, typed_array(Variant::INT)));
	gen->write_get(local(5), local(4), local(3, builtin(Variant::DICTIONARY)));
	gen->write_get(local(5), local(4, builtin(Variant::INT)), local(3));
	gen->write_set(local(3, builtin(Variant::PACKED_INT32_ARRAY)), local(4, builtin(Variant::INT)), local(5, builtin(Variant::INT)));
	gen->write_set(local(3, builtin(Variant::DICTIONARY)), local(4, builtin(Variant::INT)), local(5, builtin(Variant::FLOAT)));
	gen->write_set(local(3), local(4), local(5));
	gen->write_get_named(local(5), "x", local(3, builtin(Variant::VECTOR2)));
	gen->write_get_named(local(5), "x", local(3));
	gen->write_set_named(local(3, builtin(Variant::VECTOR2)), "y", local(5, builtin(Variant::FLOAT)));
	gen->write_set_named(local(3, builtin(Variant::VECTOR2)), "y", local(5, builtin(Variant::INT)));
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_GET_INDEXED_VALIDATED s3 s4 s5 indexed_getters[0]",
								 "5: OPCODE_GET_KEYED_VALIDATED s3 s4 s5 keyed_getters[0]",
								 "10: OPCODE_GET_KEYED s3 s4 s5",
								 "14: OPCODE_SET_INDEXED_VALIDATED s3 s4 s5 indexed_setters[0]",
								 "19: OPCODE_SET_KEYED_VALIDATED s3 s4 s5 keyed_setters[0]",
								 "24: OPCODE_SET_KEYED s3 s4 s5",
								 "28: OPCODE_GET_NAMED_VALIDATED s3 s5 getters[0]",
								 "32: OPCODE_GET_NAMED s3 s5 \"x\"",
								 "36: OPCODE_SET_NAMED_VALIDATED s3 s5 setters[0]",
								 "40: OPCODE_SET_NAMED s3 s5 \"y\"",
								 "44: OPCODE_END",
						 }));
	EXPECT_EQ(vxscript_dump::strings(function->getter_names), std::vector<std::string>({ "x" }));
	EXPECT_EQ(vxscript_dump::strings(function->setter_names), std::vector<std::string>({ "y" }));
}

TEST_F(ByteCodeGenTest, CallsWithoutTargetStillNameOne) {
	Vector<Address> args;
	args.push_back(local(3));
	gen->add_parameter("a", false, VXScriptDataType());
	gen->write_call(Address(), local(3), "go", args);
	gen->write_call_method(Address(), local(3), "go", args);
	gen->write_call_self(local(3), "go", Vector<Address>());
	gen->write_super_call(Address(), "_init", args);
	gen->write_call_self_async(local(3), "wait", Vector<Address>());
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_CALL #3 s3 s3 s4 1 \"go\"",
								 "7: OPCODE_CALL #3 s3 s3 s4 1 \"go\"",
								 "14: OPCODE_CALL_RETURN #2 s0 s3 0 \"go\"",
								 "20: OPCODE_CALL_SUPER #2 s3 s4 1 \"_init\"",
								 "26: OPCODE_CALL_ASYNC #2 s0 s3 0 \"wait\"",
								 "32: OPCODE_END",
						 }));
	EXPECT_EQ(function->_instruction_args_size, 3);
	EXPECT_EQ(function->_stack_size, 5);
}

TEST_F(ByteCodeGenTest, UtilityCallsAreValidatedOnlyForExactArguments) {
	struct Case {
		const char *name;
		std::vector<VXScriptDataType> arguments;
		bool validated;
	} cases[] = {
		{ "absf", { builtin(Variant::FLOAT) }, true },
		{ "absf", { builtin(Variant::INT) }, false },
		{ "absf", { VXScriptDataType() }, false },
		{ "absf", { builtin(Variant::FLOAT), builtin(Variant::FLOAT) }, false },
		{ "max", { builtin(Variant::INT), builtin(Variant::INT) }, false },
	};
	for (const Case &c : cases) {
		restart(VXScriptDataType());
		Vector<Address> args;
		for (const VXScriptDataType &type : c.arguments) {
			args.push_back(local(3, type));
		}
		gen->add_parameter("a", false, VXScriptDataType());
		gen->write_call_utility(Address(), c.name, args);
		std::vector<std::string> lines = listing();
		EXPECT_EQ(lines[0].find(c.validated ? "OPCODE_CALL_UTILITY_VALIDATED" : "OPCODE_CALL_UTILITY #"), lines[0].find("OPCODE")) << c.name << " " << lines[0];
		if (c.validated) {
			EXPECT_EQ(vxscript_dump::strings(function->utilities_names), std::vector<std::string>({ c.name }));
			// The result temporary is typed with the return type.
			EXPECT_EQ(vxscript_dump::temporary_slots(function), std::vector<std::string>({ "4:float" }));
		}
		memdelete(function);
		function = nullptr;
	}
}

TEST_F(ByteCodeGenTest, ConstructionsNeedAnExactConstructor) {
	Vector<Address> floats;
	floats.push_back(local(3, builtin(Variant::FLOAT)));
	floats.push_back(local(3, builtin(Variant::FLOAT)));
	Vector<Address> strings;
	strings.push_back(local(3, builtin(Variant::STRING)));
	strings.push_back(local(3, builtin(Variant::STRING)));
	Vector<Address> untyped;
	untyped.push_back(local(3));
	untyped.push_back(local(3));
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_local("v", VXScriptDataType());
	gen->write_construct(local(4), Variant::VECTOR2, floats);
	gen->write_construct(local(4), Variant::VECTOR2, strings);
	gen->write_construct(local(4), Variant::VECTOR2, untyped);
	gen->write_construct_array(local(4), untyped);
	gen->write_construct_typed_array(local(4), builtin(Variant::INT), untyped);
	gen->write_construct_dictionary(local(4), untyped);
	VXScriptDataType key = builtin(Variant::STRING);
	gen->write_construct_typed_dictionary(local(4), key, native("Object"), untyped);
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_CONSTRUCT_VALIDATED #3 s3 s3 s4 2 constructors[0]",
								 "7: OPCODE_CONSTRUCT #3 s3 s3 s4 2 Vector2",
								 "14: OPCODE_CONSTRUCT #3 s3 s3 s4 2 Vector2",
								 "21: OPCODE_CONSTRUCT_ARRAY #3 s3 s3 s4 2",
								 "27: OPCODE_CONSTRUCT_TYPED_ARRAY #4 s3 s3 s4 c0 2 int \"\"",
								 "36: OPCODE_CONSTRUCT_DICTIONARY #3 s3 s3 s4 1",
								 "42: OPCODE_CONSTRUCT_TYPED_DICTIONARY #5 s3 s3 s4 c0 c0 1 String \"\" Object \"Object\"",
								 "54: OPCODE_END",
						 }));
	EXPECT_EQ(vxscript_dump::strings(function->constructors_names), std::vector<std::string>({ "Vector2" }));
	// Both missing scripts share one null constant.
	EXPECT_EQ(function->_constant_count, 1);
}

TEST_F(ByteCodeGenTest, AndOrJumpOverTheClosingAssignment) {
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_parameter("b", false, VXScriptDataType());
	gen->add_local("r", VXScriptDataType());
	gen->write_and_left_operand(local(3));
	gen->write_and_right_operand(local(4));
	gen->write_end_and(local(5));
	gen->write_or_left_operand(local(3));
	gen->write_or_right_operand(local(4));
	gen->write_end_or(local(5));
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_JUMP_IF_NOT s3 ->10",
								 "3: OPCODE_JUMP_IF_NOT s4 ->10",
								 "6: OPCODE_ASSIGN_TRUE s5",
								 "8: OPCODE_JUMP ->12",
								 "10: OPCODE_ASSIGN_FALSE s5",
								 "12: OPCODE_JUMP_IF s3 ->22",
								 "15: OPCODE_JUMP_IF s4 ->22",
								 "18: OPCODE_ASSIGN_FALSE s5",
								 "20: OPCODE_JUMP ->24",
								 "22: OPCODE_ASSIGN_TRUE s5",
								 "24: OPCODE_END",
						 }));
}

TEST_F(ByteCodeGenTest, IfElseAndTernaryPatchTheirJumps) {
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_local("r", VXScriptDataType());
	gen->write_if(local(3));
	gen->write_assign_true(local(4));
	gen->write_else();
	gen->write_assign_false(local(4));
	gen->write_endif();
	gen->write_if(local(3));
	gen->write_assign_null(local(4));
	gen->write_endif();
	gen->begin_ternary(local(4));
	gen->write_ternary_condition(local(3));
	gen->write_ternary_true_expr(local(3));
	gen->write_ternary_false_expr(constant(gen->add_or_get_constant(0)));
	gen->write_end_ternary();
	gen->write_jump_if_shared(local(3));
	gen->write_assign_null(local(4));
	gen->write_end_jump_if_shared();
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_JUMP_IF_NOT s3 ->7",
								 "3: OPCODE_ASSIGN_TRUE s4",
								 "5: OPCODE_JUMP ->9",
								 "7: OPCODE_ASSIGN_FALSE s4",
								 "9: OPCODE_JUMP_IF_NOT s3 ->14",
								 "12: OPCODE_ASSIGN_NULL s4",
								 "14: OPCODE_JUMP_IF_NOT s3 ->22",
								 "17: OPCODE_ASSIGN s4 s3",
								 "20: OPCODE_JUMP ->25",
								 "22: OPCODE_ASSIGN s4 c0",
								 "25: OPCODE_JUMP_IF_SHARED s3 ->30",
								 "28: OPCODE_ASSIGN_NULL s4",
								 "30: OPCODE_END",
						 }));
}

TEST_F(ByteCodeGenTest, WhileBreakAndContinue) {
	gen->add_parameter("a", false, VXScriptDataType());
	gen->begin_while_condition();
	gen->write_while(local(3));
	gen->write_if(local(3));
	gen->write_break();
	gen->write_endif();
	gen->write_continue();
	gen->write_endwhile();
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_JUMP_IF_NOT s3 ->12",
								 "3: OPCODE_JUMP_IF_NOT s3 ->8",
								 "6: OPCODE_JUMP ->12",
								 "8: OPCODE_JUMP ->0",
								 "10: OPCODE_JUMP ->0",
								 "12: OPCODE_END",
						 }));
}

TEST_F(ByteCodeGenTest, RangeLoopAndNestedContainerLoop) {
	VXScriptDataType int_type = builtin(Variant::INT);
	gen->add_parameter("list", false, typed_array(Variant::INT));
	gen->begin_block();
	gen->begin_for(int_type, VXScriptDataType(), true);
	uint32_t i = gen->add_local("i", int_type);
	uint32_t from = gen->add_or_get_constant(0);
	uint32_t to = gen->add_or_get_constant(10);
	uint32_t step = gen->add_or_get_constant(1.0);
	gen->write_for_range_assignment(constant(from, int_type), constant(to, int_type), constant(step, builtin(Variant::FLOAT)));
	gen->write_for(local(i, int_type), false, true);
	{
		gen->begin_block();
		gen->begin_for(int_type, typed_array(Variant::INT), false);
		uint32_t j = gen->add_local("j", int_type);
		gen->write_for_list_assignment(local(3, typed_array(Variant::INT)));
		gen->write_for(local(j, int_type), false, false);
		gen->write_break();
		gen->write_endfor(false);
		gen->end_block();
	}
	gen->write_break();
	gen->write_endfor(true);
	gen->end_block();
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_ASSIGN s5 c0",
								 "3: OPCODE_ASSIGN s6 c1",
								 "6: OPCODE_ASSIGN_TYPED_BUILTIN s7 c2 int",
								 "10: OPCODE_ITERATE_BEGIN_RANGE s4 s5 s6 s7 s8 ->48",
								 "17: OPCODE_JUMP ->25",
								 "19: OPCODE_ITERATE_RANGE s4 s6 s7 s8 ->48",
								 "25: OPCODE_ASSIGN s10 s3",
								 "28: OPCODE_ITERATE_BEGIN_ARRAY s9 s10 s11 ->44",
								 "33: OPCODE_JUMP ->40",
								 "35: OPCODE_ITERATE_ARRAY s9 s10 s11 ->44",
								 "40: OPCODE_JUMP ->44",
								 "42: OPCODE_JUMP ->35",
								 "44: OPCODE_JUMP ->48",
								 "46: OPCODE_JUMP ->19",
								 "48: OPCODE_END",
						 }));
}

TEST_F(ByteCodeGenTest, ConversionLoopGoesThroughAHiddenIterator) {
	language->_add_global("Object", Variant());
	gen->add_parameter("list", false, VXScriptDataType());
	gen->begin_block();
	gen->begin_for(native("Object"), VXScriptDataType(), false);
	uint32_t n = gen->add_local("n", native("Object"));
	gen->write_for_list_assignment(local(3));
	gen->write_for(local(n, native("Object")), true, false);
	gen->write_endfor(false);
	gen->end_block();
	std::vector<std::string> lines = listing();
	EXPECT_EQ(lines, std::vector<std::string>({
							 "0: OPCODE_ASSIGN s5 s3",
							 "3: OPCODE_ITERATE_BEGIN s4 s5 s7 ->23",
							 "8: OPCODE_JUMP ->15",
							 "10: OPCODE_ITERATE s4 s5 s7 ->23",
							 "15: OPCODE_ASSIGN_TYPED_NATIVE s6 s7 c0",
							 "19: OPCODE_ASSIGN_NULL s7",
							 "21: OPCODE_JUMP ->10",
							 "23: OPCODE_END",
					 }));
}

TEST_F(ByteCodeGenTest, DefaultArgumentEntriesAreReversed) {
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_parameter("b", true, VXScriptDataType());
	gen->add_parameter("c", true, VXScriptDataType());
	gen->begin_default_arguments();
	gen->write_assign_default_parameter(local(4), constant(gen->add_or_get_constant(1)), false);
	gen->write_assign_default_parameter(local(5, builtin(Variant::INT)), constant(gen->add_or_get_constant(2)), true);
	gen->end_default_arguments();
	std::vector<std::string> lines = listing();
	EXPECT_EQ(lines[0], "0: OPCODE_JUMP_TO_DEFAULT_ARGUMENT");
	EXPECT_EQ(vxscript_dump::default_arguments(function), std::vector<int>({ 8, 4, 1 }));
	EXPECT_EQ(function->_default_arg_count, 2);

	restart(VXScriptDataType());
	gen->add_parameter("a", false, VXScriptDataType());
	gen->begin_default_arguments();
	gen->end_default_arguments();
	memdelete(function);
	finish();
	EXPECT_EQ(vxscript_dump::code_words(function), std::vector<int>({ 157 }));
	EXPECT_EQ(function->_default_arg_ptr, nullptr);
}

TEST_F(ByteCodeGenTest, ReturnsFollowTheDeclaredType) {
	struct Case {
		const char *name;
		VXScriptDataType return_type;
		VXScriptDataType value_type;
		const char *expected;
	} cases[] = {
		{ "untyped", VXScriptDataType(), builtin(Variant::INT), "0: OPCODE_RETURN s3" },
		{ "int from untyped", builtin(Variant::INT), VXScriptDataType(), "0: OPCODE_RETURN_TYPED_BUILTIN s3 int" },
		{ "int from int", builtin(Variant::INT), builtin(Variant::INT), "0: OPCODE_RETURN s3" },
		{ "float from int", builtin(Variant::FLOAT), builtin(Variant::INT), "0: OPCODE_RETURN_TYPED_BUILTIN s3 float" },
		{ "int array from typed", typed_array(Variant::INT), typed_array(Variant::INT), "0: OPCODE_RETURN_TYPED_ARRAY s3 c0 int \"\"" },
	};
	for (const Case &c : cases) {
		restart(c.return_type);
		gen->add_parameter("a", false, VXScriptDataType());
		gen->write_return(local(3, c.value_type));
		EXPECT_EQ(listing()[0], c.expected) << c.name;
		memdelete(function);
		function = nullptr;
	}
}

TEST_F(ByteCodeGenTest, LineMarkersOnlyWhileCallStacksAreTracked) {
	gen->write_line(4);
	language->track_call_stack = false;
	gen->write_line(9);
	EXPECT_EQ(words(), std::vector<int>({ F::OPCODE_LINE, 4 }));
	EXPECT_EQ(gen->current_line, 4);
}

TEST_F(ByteCodeGenTest, TrackedLocalsRecordWhereTheyAreVisible) {
	language->track_locals = true;
	restart(VXScriptDataType());
	gen->write_line(1);
	gen->add_parameter("a", false, VXScriptDataType());
	gen->begin_block();
	gen->write_line(2);
	gen->add_local("x", VXScriptDataType());
	gen->write_line(3);
	gen->end_block();
	finish();
	std::vector<std::string> entries;
	for (const List<VXScriptFunction::LocalDebugEntry>::Element *E = function->stack_debug.front(); E; E = E->next()) {
		const VXScriptFunction::LocalDebugEntry &e = E->get();
		entries.push_back(std::to_string(e.line) + " " + std::to_string(e.pos) + " " + (e.added ? "+" : "-") + vxscript_dump::text(e.identifier));
	}
	EXPECT_EQ(entries, std::vector<std::string>({ "1 3 +a", "2 4 +x", "3 4 -x" }));
}

TEST_F(ByteCodeGenTest, RecordOwnsItsLambdas) {
	VXScriptByteCodeGenerator lambda_gen;
	lambda_gen.write_start(nullptr, "<anonymous lambda>", false, Variant(), VXScriptDataType());
	VXScriptFunction *lambda = lambda_gen.write_end();
	gen->add_parameter("a", false, VXScriptDataType());
	Vector<Address> captures;
	captures.push_back(local(3));
	gen->write_lambda(local(3), lambda, captures, true);
	gen->write_lambda(Address(), lambda, Vector<Address>(), false);
	EXPECT_EQ(listing(), std::vector<std::string>({
								 "0: OPCODE_CREATE_SELF_LAMBDA #2 s3 s3 1 lambdas[0]",
								 "6: OPCODE_CREATE_LAMBDA #1 s4 0 lambdas[0]",
								 "11: OPCODE_END",
						 }));
	EXPECT_EQ(function->_lambdas_count, 1);
	// Freed with the record (the leak check at exit would see it otherwise).
}

// Code the machine may run without its per-instruction checks must pass
// verification; a record with any out-of-bounds word must not.
TEST_F(ByteCodeGenTest, VerificationRefusesCodeOutsideItsTables) {
	gen->add_parameter("a", false, VXScriptDataType());
	gen->add_or_get_constant(5);
	finish();
	ASSERT_TRUE(function->_code_verified);
	struct Case {
		const char *name;
		std::vector<int> code;
		bool valid;
	} cases[] = {
		{ "ok", { F::OPCODE_ASSIGN, 3, 0x1000000, F::OPCODE_JUMP, 0, F::OPCODE_END }, true },
		{ "no end", { F::OPCODE_ASSIGN, 3, 3 }, false },
		{ "stack past frame", { F::OPCODE_ASSIGN, 4, 3, F::OPCODE_END }, false },
		{ "constant past table", { F::OPCODE_ASSIGN, 3, 0x1000001, F::OPCODE_END }, false },
		{ "bad space", { F::OPCODE_ASSIGN, 3, 0x3000000, F::OPCODE_END }, false },
		{ "member is checked at run time", { F::OPCODE_ASSIGN, 3, 0x2000009, F::OPCODE_END }, true },
		{ "jump into an operand", { F::OPCODE_ASSIGN, 3, 3, F::OPCODE_JUMP, 1, F::OPCODE_END }, false },
		{ "name past table", { F::OPCODE_GET_MEMBER, 3, 0, F::OPCODE_END }, false },
		{ "type out of range", { F::OPCODE_TYPE_TEST_BUILTIN, 3, 3, 39, F::OPCODE_END }, false },
		{ "table index past table", { F::OPCODE_OPERATOR_VALIDATED, 3, 3, 3, 0, F::OPCODE_END }, false },
		{ "count over reserved args", { F::OPCODE_CONSTRUCT_ARRAY, 1, 3, 0, F::OPCODE_END }, false },
		{ "unknown opcode", { 158, F::OPCODE_END }, false },
		{ "truncated", { F::OPCODE_ASSIGN, 3 }, false },
	};
	for (const Case &c : cases) {
		VXScriptFunction record;
		record.code = Vector<int>();
		for (int word : c.code) {
			record.code.push_back(word);
		}
		record._code_ptr = record.code.ptr();
		record._code_size = record.code.size();
		record._stack_size = 4;
		record.constants = function->constants;
		record._constants_ptr = record.constants.ptr();
		record._constant_count = 1;
		EXPECT_EQ(record.verify_code(), c.valid) << c.name;
		EXPECT_EQ(record._code_verified, c.valid) << c.name;
	}

	// A counted instruction whose argument word disagrees with its count.
	VXScriptFunction record;
	const int counted[] = { F::OPCODE_CONSTRUCT_ARRAY, 2, 3, 3, 2, F::OPCODE_END };
	for (int word : counted) {
		record.code.push_back(word);
	}
	record._code_ptr = record.code.ptr();
	record._code_size = record.code.size();
	record._stack_size = 4;
	record._instruction_args_size = 2;
	EXPECT_FALSE(record.verify_code());
	record.code.write[4] = 1;
	record._code_ptr = record.code.ptr();
	EXPECT_TRUE(record.verify_code());

	// A table entry the code could call must not be null.
	record.methods.push_back(nullptr);
	record._methods_ptr = record.methods.ptr();
	record._methods_count = 1;
	EXPECT_FALSE(record.verify_code());
}

} // namespace
