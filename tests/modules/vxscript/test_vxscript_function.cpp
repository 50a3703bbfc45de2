#include "modules/vxscript/vxscript_byte_codegen.h"
#include "modules/vxscript/vxscript_function.h"

#include "modules/vxscript/vxscript.h"

#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/modules/vxscript/vxscript_code_dump.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr auto builtin = vxscript_dump::builtin_type;
constexpr auto native = vxscript_dump::native_type;

VXScriptDataType container(Variant::Type p_container, std::vector<VXScriptDataType> p_elements) {
	VXScriptDataType type = builtin(p_container);
	for (size_t i = 0; i < p_elements.size(); i++) {
		type.set_container_element_type(int(i), p_elements[i]);
	}
	return type;
}

class VXScriptFunctionTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
	}
};

TEST_F(VXScriptFunctionTest, FreshRecordDefaults) {
	VXScriptFunction record;
	EXPECT_EQ(vxscript_dump::text(record.name), "<anonymous>");
	EXPECT_EQ(record._vararg_index, -1);
	EXPECT_EQ(record._code_size, 0);
	EXPECT_EQ(record._code_ptr, nullptr);
	EXPECT_EQ(record._constant_count, 0);
	EXPECT_EQ(record._lambdas_count, 0);
	EXPECT_EQ(record.method_info.flags, uint32_t(METHOD_FLAGS_DEFAULT));
	EXPECT_FALSE(record._code_verified);
}

TEST_F(VXScriptFunctionTest, BadTableIndexesAnswerFixedTexts) {
	VXScriptFunction record;
	record.constants.push_back(7);
	record.global_names.push_back("a");
	ErrorCapture errors;
	EXPECT_EQ(record.get_constant(0), Variant(7));
	EXPECT_EQ(record.get_constant(-1), Variant("<errconst>"));
	EXPECT_EQ(vxscript_dump::text(record.get_global_name(1)), "<errgname>");
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("p_idx"));
}

TEST_F(VXScriptFunctionTest, BuiltinTypesAcceptStrictConversionsOnlyWhenAllowed) {
	VXScriptDataType int_type = builtin(Variant::INT);
	EXPECT_TRUE(int_type.is_type(3));
	EXPECT_FALSE(int_type.is_type(3.5));
	EXPECT_EQ(int_type.is_type(3.5, true), Variant::can_convert_strict(Variant::FLOAT, Variant::INT));
	EXPECT_FALSE(int_type.is_type("3", true));
	EXPECT_TRUE(VXScriptDataType().is_type("anything"));
	VXScriptDataType bad;
	bad.kind = VXScriptDataType::Kind(9);
	EXPECT_FALSE(bad.is_type(Variant()));
}

TEST_F(VXScriptFunctionTest, TypedContainersMatchTheirElementTyping) {
	VXScriptDataType int_array = container(Variant::ARRAY, { builtin(Variant::INT) });
	Array untyped;
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	Array objects;
	objects.set_typed(Variant::OBJECT, "RefCounted", Variant());
	EXPECT_FALSE(int_array.is_type(untyped));
	EXPECT_TRUE(int_array.is_type(ints));
	EXPECT_FALSE(int_array.is_type(floats));
	EXPECT_TRUE(container(Variant::ARRAY, { native("RefCounted") }).is_type(objects));
	EXPECT_FALSE(container(Variant::ARRAY, { native("Object") }).is_type(objects));
	// An untyped Array type takes any array.
	EXPECT_TRUE(builtin(Variant::ARRAY).is_type(ints));

	VXScriptDataType string_keys = container(Variant::DICTIONARY, { builtin(Variant::STRING) });
	Dictionary keyed;
	keyed.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary both;
	both.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	EXPECT_TRUE(string_keys.is_type(keyed));
	EXPECT_FALSE(string_keys.is_type(Dictionary()));
	EXPECT_FALSE(string_keys.is_type(both));
	EXPECT_TRUE(container(Variant::DICTIONARY, { builtin(Variant::STRING), builtin(Variant::INT) }).is_type(both));
	EXPECT_FALSE(container(Variant::DICTIONARY, { builtin(Variant::INT), builtin(Variant::INT) }).is_type(both));
}

TEST_F(VXScriptFunctionTest, NativeTypesFollowTheClassChain) {
	VXScriptDataType ref_type = native("RefCounted");
	Ref<RefCounted> ref;
	ref.instantiate();
	Object *plain = memnew(Object);
	Object *freed = memnew(Object);
	Variant freed_value(freed);
	memdelete(freed);
	EXPECT_TRUE(ref_type.is_type(Variant()));
	EXPECT_TRUE(ref_type.is_type(Variant(static_cast<Object *>(nullptr))));
	EXPECT_TRUE(ref_type.is_type(Variant(ref.ptr())));
	EXPECT_FALSE(ref_type.is_type(plain));
	EXPECT_TRUE(native("Object").is_type(Variant(ref.ptr())));
	EXPECT_FALSE(native("Object").is_type(freed_value));
	EXPECT_FALSE(ref_type.is_type(5));
	// A script type refuses an object without a script.
	VXScriptDataType script_type;
	script_type.kind = VXScriptDataType::VXSCRIPT;
	EXPECT_FALSE(script_type.is_type(plain));
	EXPECT_TRUE(script_type.is_type(Variant()));
	memdelete(plain);
}

TEST_F(VXScriptFunctionTest, CanContainObject) {
	struct Case {
		const char *name;
		VXScriptDataType type;
		bool expected;
	} cases[] = {
		{ "int", builtin(Variant::INT), false },
		{ "Object", builtin(Variant::OBJECT), true },
		{ "nil", builtin(Variant::NIL), true },
		{ "untyped Array", builtin(Variant::ARRAY), true },
		{ "Array of int", container(Variant::ARRAY, { builtin(Variant::INT) }), false },
		{ "Array of Array of Object", container(Variant::ARRAY, { container(Variant::ARRAY, { builtin(Variant::OBJECT) }) }), true },
		{ "Dictionary of String to int", container(Variant::DICTIONARY, { builtin(Variant::STRING), builtin(Variant::INT) }), false },
		{ "Dictionary of String to Node", container(Variant::DICTIONARY, { builtin(Variant::STRING), native("Node") }), true },
		{ "Dictionary with String keys only", container(Variant::DICTIONARY, { builtin(Variant::STRING) }), true },
		{ "PackedByteArray", builtin(Variant::PACKED_BYTE_ARRAY), false },
		{ "Callable", builtin(Variant::CALLABLE), false },
		{ "untyped", VXScriptDataType(), true },
		{ "native", native("Node"), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.type.can_contain_object(), c.expected) << c.name;
	}
}

TEST_F(VXScriptFunctionTest, EqualityComparesScriptByPointerOrReference) {
	VXScriptDataType a = builtin(Variant::INT);
	VXScriptDataType b = builtin(Variant::INT);
	EXPECT_TRUE(a == b);
	// Both references empty: the script pointers are not looked at.
	a.script_type = reinterpret_cast<Script *>(uintptr_t(0x10));
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(container(Variant::ARRAY, { builtin(Variant::INT) }) == container(Variant::ARRAY, { builtin(Variant::FLOAT) }));
	EXPECT_FALSE(container(Variant::ARRAY, { builtin(Variant::INT) }) == builtin(Variant::ARRAY));
	EXPECT_FALSE(native("Node") == native("Object"));
}

TEST_F(VXScriptFunctionTest, ContainerElementTypeAccess) {
	VXScriptDataType type = builtin(Variant::DICTIONARY);
	type.set_container_element_type(1, builtin(Variant::INT));
	ASSERT_EQ(type.container_element_types.size(), 2);
	EXPECT_EQ(type.container_element_types[0].kind, VXScriptDataType::UNINITIALIZED);
	EXPECT_EQ(type.get_container_element_type(1).builtin_type, Variant::INT);
	EXPECT_EQ(type.get_container_element_type_or_variant(5).kind, VXScriptDataType::UNINITIALIZED);
	ErrorCapture errors;
	type.set_container_element_type(-1, builtin(Variant::FLOAT));
	EXPECT_TRUE(errors.contains("p_index < 0"));
	EXPECT_EQ(type.get_container_element_type(2).kind, VXScriptDataType::UNINITIALIZED);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(type.container_element_types.size(), 2);
}

TEST_F(VXScriptFunctionTest, InstructionLengthsFollowTheLayouts) {
	struct Case {
		std::vector<int> code;
		int length;
	} cases[] = {
		{ { VXScriptFunction::OPCODE_OPERATOR, 3, 3, 3, 0, 0, 0, 0, 0 }, VXScriptFunction::OPERATOR_INSTRUCTION_WORDS },
		{ { VXScriptFunction::OPCODE_END }, 1 },
		{ { VXScriptFunction::OPCODE_CALL, 3, 3, 0, 3, 1, 0 }, 7 },
		{ { VXScriptFunction::OPCODE_CONSTRUCT_TYPED_DICTIONARY, 3, 3, 1, 1, 0, 0, 0, 0, 0 }, 10 },
		{ { VXScriptFunction::OPCODE_ITERATE_BEGIN_RANGE, 3, 3, 3, 3, 3, 0 }, 7 },
		{ { VXScriptFunction::OPCODE_ITERATE_RANGE, 3, 3, 3, 3, 0 }, 6 },
		{ { VXScriptFunction::OPCODE_ITERATE_BEGIN_INT, 3, 3, 3, 0 }, 5 },
		{ { VXScriptFunction::OPCODE_RETURN_TYPED_DICTIONARY, 3, 0, 0, 0, 0, 0, 0 }, 8 },
		{ { VXScriptFunction::OPCODE_CALL, 3 }, 0 },
		{ { VXScriptFunction::OPCODE_CALL, -1, 0, 0, 0 }, 0 },
		{ { 158 }, 0 },
	};
	EXPECT_EQ(VXScriptFunction::OPERATOR_INSTRUCTION_WORDS, 9);
	for (const Case &c : cases) {
		EXPECT_EQ(VXScriptFunction::get_instruction_length(c.code.data(), int(c.code.size()), 0), c.length) << c.code[0];
	}
	for (int op = 0; op < VXScriptFunction::OPCODE_MAX; op++) {
		EXPECT_NE(VXScriptFunction::get_opcode_name(op), nullptr) << op;
	}
	EXPECT_STREQ(VXScriptFunction::get_opcode_name(127), "OPCODE_RETYPE_VECTOR4");
	EXPECT_STREQ(VXScriptFunction::get_opcode_name(62), "OPCODE_JUMP_TO_DEFAULT_ARGUMENT");
}

TEST_F(VXScriptFunctionTest, RecordsJoinTheLanguageListAndLeaveTheScriptMap) {
	VXScriptLanguage *language = memnew(VXScriptLanguage);
	Ref<VXScript> script;
	script.instantiate();
	VXScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "run", false, Variant(), VXScriptDataType());
	VXScriptFunction *function = gen.write_end();
	EXPECT_TRUE(function->function_list.in_list());
	VXScriptByteCodeGenerator lambda_gen;
	lambda_gen.write_start(script.ptr(), "<anonymous lambda>", false, Variant(), VXScriptDataType());
	VXScriptFunction *lambda = lambda_gen.write_end();
	function->lambdas.push_back(lambda);
	script->function_table.insert("run", function);
	VXScriptFunction *other = memnew(VXScriptFunction);
	other->name = "run";
	other->_script = script.ptr();
	// Not the registered record: the script keeps its entry.
	memdelete(other);
	EXPECT_TRUE(script->function_table.has("run"));
	memdelete(function);
	EXPECT_FALSE(script->function_table.has("run"));
	memdelete(language);
}

} // namespace
