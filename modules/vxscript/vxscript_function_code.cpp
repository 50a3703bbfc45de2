// The instruction layout table of VXScriptFunction and the check that a
// finished record's code only names what its tables hold.
#include "modules/vxscript/vxscript_function.h"

namespace {

// Opcode 0 keeps two cache words and the evaluator pointer after its
// operator word.
static_assert(VXScriptFunction::OPERATOR_FUNC_WORDS == 2 || VXScriptFunction::OPERATOR_FUNC_WORDS == 1);
constexpr const char *OPERATOR_LAYOUT = VXScriptFunction::OPERATOR_FUNC_WORDS == 2 ? "AAAI...." : "AAAI...";
static_assert(VXScriptFunction::OPERATOR_INSTRUCTION_WORDS == 1 + 4 + 2 + VXScriptFunction::OPERATOR_FUNC_WORDS);

// Counted instructions: how many of the counted addresses are not arguments
// (target, base, type constants), and whether the argument word counts
// pairs. The argument word is the first I after the addresses.
struct CountRule {
	int fixed = 0;
	int per_item = 1;
};

CountRule count_rule(int p_opcode) {
	switch (p_opcode) {
		case VXScriptFunction::OPCODE_CONSTRUCT_TYPED_ARRAY:
			return { 2, 1 };
		case VXScriptFunction::OPCODE_CONSTRUCT_DICTIONARY:
			return { 1, 2 };
		case VXScriptFunction::OPCODE_CONSTRUCT_TYPED_DICTIONARY:
			return { 3, 2 };
		case VXScriptFunction::OPCODE_CALL:
		case VXScriptFunction::OPCODE_CALL_RETURN:
		case VXScriptFunction::OPCODE_CALL_ASYNC:
		case VXScriptFunction::OPCODE_CALL_BUILTIN_TYPE_VALIDATED:
		case VXScriptFunction::OPCODE_CALL_METHOD_BIND:
		case VXScriptFunction::OPCODE_CALL_METHOD_BIND_RETURN:
		case VXScriptFunction::OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN:
		case VXScriptFunction::OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN:
			return { 2, 1 };
		default:
			return { 1, 1 };
	}
}

template <typename T>
bool has_null_entry(const T *p_table, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (p_table[i] == nullptr) {
			return true;
		}
	}
	return false;
}

} // namespace

const char *VXScriptFunction::get_operand_layout(int p_opcode) {
	static const char *const LAYOUTS[OPCODE_MAX] = {
		OPERATOR_LAYOUT, // 0 OPCODE_OPERATOR
		"AAAo", // 1 OPCODE_OPERATOR_VALIDATED
		"AAT", // 2 OPCODE_TYPE_TEST_BUILTIN
		"AAKTN", // 3 OPCODE_TYPE_TEST_ARRAY
		"AAKKTNTN", // 4 OPCODE_TYPE_TEST_DICTIONARY
		"AAN", // 5 OPCODE_TYPE_TEST_NATIVE
		"AAK", // 6 OPCODE_TYPE_TEST_SCRIPT
		"AAA", // 7 OPCODE_SET_KEYED
		"AAAk", // 8 OPCODE_SET_KEYED_VALIDATED
		"AAAi", // 9 OPCODE_SET_INDEXED_VALIDATED
		"AAA", // 10 OPCODE_GET_KEYED
		"AAAq", // 11 OPCODE_GET_KEYED_VALIDATED
		"AAAj", // 12 OPCODE_GET_INDEXED_VALIDATED
		"AAN", // 13 OPCODE_SET_NAMED
		"AAs", // 14 OPCODE_SET_NAMED_VALIDATED
		"AAN", // 15 OPCODE_GET_NAMED
		"AAg", // 16 OPCODE_GET_NAMED_VALIDATED
		"AN", // 17 OPCODE_SET_MEMBER
		"AN", // 18 OPCODE_GET_MEMBER
		"AAI", // 19 OPCODE_SET_STATIC_VARIABLE
		"AAI", // 20 OPCODE_GET_STATIC_VARIABLE
		"AA", // 21 OPCODE_ASSIGN
		"A", // 22 OPCODE_ASSIGN_NULL
		"A", // 23 OPCODE_ASSIGN_TRUE
		"A", // 24 OPCODE_ASSIGN_FALSE
		"AAT", // 25 OPCODE_ASSIGN_TYPED_BUILTIN
		"AAKTN", // 26 OPCODE_ASSIGN_TYPED_ARRAY
		"AAKKTNTN", // 27 OPCODE_ASSIGN_TYPED_DICTIONARY
		"AAK", // 28 OPCODE_ASSIGN_TYPED_NATIVE
		"AAK", // 29 OPCODE_ASSIGN_TYPED_SCRIPT
		"AAT", // 30 OPCODE_CAST_TO_BUILTIN
		"AAK", // 31 OPCODE_CAST_TO_NATIVE
		"AAK", // 32 OPCODE_CAST_TO_SCRIPT
		"#IT", // 33 OPCODE_CONSTRUCT
		"#Ic", // 34 OPCODE_CONSTRUCT_VALIDATED
		"#I", // 35 OPCODE_CONSTRUCT_ARRAY
		"#ITN", // 36 OPCODE_CONSTRUCT_TYPED_ARRAY
		"#I", // 37 OPCODE_CONSTRUCT_DICTIONARY
		"#ITNTN", // 38 OPCODE_CONSTRUCT_TYPED_DICTIONARY
		"#IN", // 39 OPCODE_CALL
		"#IN", // 40 OPCODE_CALL_RETURN
		"#IN", // 41 OPCODE_CALL_ASYNC
		"#IN", // 42 OPCODE_CALL_UTILITY
		"#Iu", // 43 OPCODE_CALL_UTILITY_VALIDATED
		"#Iv", // 44 OPCODE_CALL_VXSCRIPT_UTILITY
		"#Ib", // 45 OPCODE_CALL_BUILTIN_TYPE_VALIDATED
		"#IN", // 46 OPCODE_CALL_SUPER
		"#Im", // 47 OPCODE_CALL_METHOD_BIND
		"#Im", // 48 OPCODE_CALL_METHOD_BIND_RETURN
		"#TNI", // 49 OPCODE_CALL_BUILTIN_STATIC
		"#mI", // 50 OPCODE_CALL_NATIVE_STATIC
		"#Im", // 51 OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN
		"#Im", // 52 OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN
		"#Im", // 53 OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN
		"#Im", // 54 OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN
		"A", // 55 OPCODE_AWAIT
		"A", // 56 OPCODE_AWAIT_RESUME
		"#Il", // 57 OPCODE_CREATE_LAMBDA
		"#Il", // 58 OPCODE_CREATE_SELF_LAMBDA
		"J", // 59 OPCODE_JUMP
		"AJ", // 60 OPCODE_JUMP_IF
		"AJ", // 61 OPCODE_JUMP_IF_NOT
		"", // 62 OPCODE_JUMP_TO_DEFAULT_ARGUMENT
		"AJ", // 63 OPCODE_JUMP_IF_SHARED
		"A", // 64 OPCODE_RETURN
		"AT", // 65 OPCODE_RETURN_TYPED_BUILTIN
		"AKTN", // 66 OPCODE_RETURN_TYPED_ARRAY
		"AKKTNTN", // 67 OPCODE_RETURN_TYPED_DICTIONARY
		"AK", // 68 OPCODE_RETURN_TYPED_NATIVE
		"AK", // 69 OPCODE_RETURN_TYPED_SCRIPT
		"AAAJ", // 70 OPCODE_ITERATE_BEGIN
		"AAAJ", // 71 OPCODE_ITERATE_BEGIN_INT
		"AAAJ", // 72 OPCODE_ITERATE_BEGIN_FLOAT
		"AAAJ", // 73 OPCODE_ITERATE_BEGIN_VECTOR2
		"AAAJ", // 74 OPCODE_ITERATE_BEGIN_VECTOR2I
		"AAAJ", // 75 OPCODE_ITERATE_BEGIN_VECTOR3
		"AAAJ", // 76 OPCODE_ITERATE_BEGIN_VECTOR3I
		"AAAJ", // 77 OPCODE_ITERATE_BEGIN_STRING
		"AAAJ", // 78 OPCODE_ITERATE_BEGIN_DICTIONARY
		"AAAJ", // 79 OPCODE_ITERATE_BEGIN_ARRAY
		"AAAJ", // 80 OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY
		"AAAJ", // 81 OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY
		"AAAJ", // 82 OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY
		"AAAJ", // 83 OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY
		"AAAJ", // 84 OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY
		"AAAJ", // 85 OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY
		"AAAJ", // 86 OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY
		"AAAJ", // 87 OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY
		"AAAJ", // 88 OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY
		"AAAJ", // 89 OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY
		"AAAJ", // 90 OPCODE_ITERATE_BEGIN_OBJECT
		"AAAAAJ", // 91 OPCODE_ITERATE_BEGIN_RANGE
		"AAAJ", // 92 OPCODE_ITERATE
		"AAAJ", // 93 OPCODE_ITERATE_INT
		"AAAJ", // 94 OPCODE_ITERATE_FLOAT
		"AAAJ", // 95 OPCODE_ITERATE_VECTOR2
		"AAAJ", // 96 OPCODE_ITERATE_VECTOR2I
		"AAAJ", // 97 OPCODE_ITERATE_VECTOR3
		"AAAJ", // 98 OPCODE_ITERATE_VECTOR3I
		"AAAJ", // 99 OPCODE_ITERATE_STRING
		"AAAJ", // 100 OPCODE_ITERATE_DICTIONARY
		"AAAJ", // 101 OPCODE_ITERATE_ARRAY
		"AAAJ", // 102 OPCODE_ITERATE_PACKED_BYTE_ARRAY
		"AAAJ", // 103 OPCODE_ITERATE_PACKED_INT32_ARRAY
		"AAAJ", // 104 OPCODE_ITERATE_PACKED_INT64_ARRAY
		"AAAJ", // 105 OPCODE_ITERATE_PACKED_FLOAT32_ARRAY
		"AAAJ", // 106 OPCODE_ITERATE_PACKED_FLOAT64_ARRAY
		"AAAJ", // 107 OPCODE_ITERATE_PACKED_STRING_ARRAY
		"AAAJ", // 108 OPCODE_ITERATE_PACKED_VECTOR2_ARRAY
		"AAAJ", // 109 OPCODE_ITERATE_PACKED_VECTOR3_ARRAY
		"AAAJ", // 110 OPCODE_ITERATE_PACKED_COLOR_ARRAY
		"AAAJ", // 111 OPCODE_ITERATE_PACKED_VECTOR4_ARRAY
		"AAAJ", // 112 OPCODE_ITERATE_OBJECT
		"AAAAJ", // 113 OPCODE_ITERATE_RANGE
		"AI", // 114 OPCODE_STORE_GLOBAL
		"AN", // 115 OPCODE_STORE_NAMED_GLOBAL
		"A", // 116 OPCODE_RETYPE_BOOL
		"A", // 117 OPCODE_RETYPE_INT
		"A", // 118 OPCODE_RETYPE_FLOAT
		"A", // 119 OPCODE_RETYPE_STRING
		"A", // 120 OPCODE_RETYPE_VECTOR2
		"A", // 121 OPCODE_RETYPE_VECTOR2I
		"A", // 122 OPCODE_RETYPE_RECT2
		"A", // 123 OPCODE_RETYPE_RECT2I
		"A", // 124 OPCODE_RETYPE_VECTOR3
		"A", // 125 OPCODE_RETYPE_VECTOR3I
		"A", // 126 OPCODE_RETYPE_TRANSFORM2D
		"A", // 127 OPCODE_RETYPE_VECTOR4
		"A", // 128 OPCODE_RETYPE_VECTOR4I
		"A", // 129 OPCODE_RETYPE_PLANE
		"A", // 130 OPCODE_RETYPE_QUATERNION
		"A", // 131 OPCODE_RETYPE_AABB
		"A", // 132 OPCODE_RETYPE_BASIS
		"A", // 133 OPCODE_RETYPE_TRANSFORM3D
		"A", // 134 OPCODE_RETYPE_PROJECTION
		"A", // 135 OPCODE_RETYPE_COLOR
		"A", // 136 OPCODE_RETYPE_STRING_NAME
		"A", // 137 OPCODE_RETYPE_NODE_PATH
		"A", // 138 OPCODE_RETYPE_RID
		"A", // 139 OPCODE_RETYPE_OBJECT
		"A", // 140 OPCODE_RETYPE_CALLABLE
		"A", // 141 OPCODE_RETYPE_SIGNAL
		"A", // 142 OPCODE_RETYPE_DICTIONARY
		"A", // 143 OPCODE_RETYPE_ARRAY
		"A", // 144 OPCODE_RETYPE_PACKED_BYTE_ARRAY
		"A", // 145 OPCODE_RETYPE_PACKED_INT32_ARRAY
		"A", // 146 OPCODE_RETYPE_PACKED_INT64_ARRAY
		"A", // 147 OPCODE_RETYPE_PACKED_FLOAT32_ARRAY
		"A", // 148 OPCODE_RETYPE_PACKED_FLOAT64_ARRAY
		"A", // 149 OPCODE_RETYPE_PACKED_STRING_ARRAY
		"A", // 150 OPCODE_RETYPE_PACKED_VECTOR2_ARRAY
		"A", // 151 OPCODE_RETYPE_PACKED_VECTOR3_ARRAY
		"A", // 152 OPCODE_RETYPE_PACKED_COLOR_ARRAY
		"A", // 153 OPCODE_RETYPE_PACKED_VECTOR4_ARRAY
		"AA", // 154 OPCODE_ASSERT
		"", // 155 OPCODE_BREAKPOINT
		"I", // 156 OPCODE_LINE
		"", // 157 OPCODE_END
	};
	if (p_opcode < 0 || p_opcode >= OPCODE_MAX) {
		return nullptr;
	}
	return LAYOUTS[p_opcode];
}

const char *VXScriptFunction::get_opcode_name(int p_opcode) {
	static const char *const NAMES[OPCODE_MAX] = {
		"OPCODE_OPERATOR",
		"OPCODE_OPERATOR_VALIDATED",
		"OPCODE_TYPE_TEST_BUILTIN",
		"OPCODE_TYPE_TEST_ARRAY",
		"OPCODE_TYPE_TEST_DICTIONARY",
		"OPCODE_TYPE_TEST_NATIVE",
		"OPCODE_TYPE_TEST_SCRIPT",
		"OPCODE_SET_KEYED",
		"OPCODE_SET_KEYED_VALIDATED",
		"OPCODE_SET_INDEXED_VALIDATED",
		"OPCODE_GET_KEYED",
		"OPCODE_GET_KEYED_VALIDATED",
		"OPCODE_GET_INDEXED_VALIDATED",
		"OPCODE_SET_NAMED",
		"OPCODE_SET_NAMED_VALIDATED",
		"OPCODE_GET_NAMED",
		"OPCODE_GET_NAMED_VALIDATED",
		"OPCODE_SET_MEMBER",
		"OPCODE_GET_MEMBER",
		"OPCODE_SET_STATIC_VARIABLE",
		"OPCODE_GET_STATIC_VARIABLE",
		"OPCODE_ASSIGN",
		"OPCODE_ASSIGN_NULL",
		"OPCODE_ASSIGN_TRUE",
		"OPCODE_ASSIGN_FALSE",
		"OPCODE_ASSIGN_TYPED_BUILTIN",
		"OPCODE_ASSIGN_TYPED_ARRAY",
		"OPCODE_ASSIGN_TYPED_DICTIONARY",
		"OPCODE_ASSIGN_TYPED_NATIVE",
		"OPCODE_ASSIGN_TYPED_SCRIPT",
		"OPCODE_CAST_TO_BUILTIN",
		"OPCODE_CAST_TO_NATIVE",
		"OPCODE_CAST_TO_SCRIPT",
		"OPCODE_CONSTRUCT",
		"OPCODE_CONSTRUCT_VALIDATED",
		"OPCODE_CONSTRUCT_ARRAY",
		"OPCODE_CONSTRUCT_TYPED_ARRAY",
		"OPCODE_CONSTRUCT_DICTIONARY",
		"OPCODE_CONSTRUCT_TYPED_DICTIONARY",
		"OPCODE_CALL",
		"OPCODE_CALL_RETURN",
		"OPCODE_CALL_ASYNC",
		"OPCODE_CALL_UTILITY",
		"OPCODE_CALL_UTILITY_VALIDATED",
		"OPCODE_CALL_VXSCRIPT_UTILITY",
		"OPCODE_CALL_BUILTIN_TYPE_VALIDATED",
		"OPCODE_CALL_SUPER",
		"OPCODE_CALL_METHOD_BIND",
		"OPCODE_CALL_METHOD_BIND_RETURN",
		"OPCODE_CALL_BUILTIN_STATIC",
		"OPCODE_CALL_NATIVE_STATIC",
		"OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN",
		"OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN",
		"OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN",
		"OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN",
		"OPCODE_AWAIT",
		"OPCODE_AWAIT_RESUME",
		"OPCODE_CREATE_LAMBDA",
		"OPCODE_CREATE_SELF_LAMBDA",
		"OPCODE_JUMP",
		"OPCODE_JUMP_IF",
		"OPCODE_JUMP_IF_NOT",
		"OPCODE_JUMP_TO_DEFAULT_ARGUMENT",
		"OPCODE_JUMP_IF_SHARED",
		"OPCODE_RETURN",
		"OPCODE_RETURN_TYPED_BUILTIN",
		"OPCODE_RETURN_TYPED_ARRAY",
		"OPCODE_RETURN_TYPED_DICTIONARY",
		"OPCODE_RETURN_TYPED_NATIVE",
		"OPCODE_RETURN_TYPED_SCRIPT",
		"OPCODE_ITERATE_BEGIN",
		"OPCODE_ITERATE_BEGIN_INT",
		"OPCODE_ITERATE_BEGIN_FLOAT",
		"OPCODE_ITERATE_BEGIN_VECTOR2",
		"OPCODE_ITERATE_BEGIN_VECTOR2I",
		"OPCODE_ITERATE_BEGIN_VECTOR3",
		"OPCODE_ITERATE_BEGIN_VECTOR3I",
		"OPCODE_ITERATE_BEGIN_STRING",
		"OPCODE_ITERATE_BEGIN_DICTIONARY",
		"OPCODE_ITERATE_BEGIN_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY",
		"OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY",
		"OPCODE_ITERATE_BEGIN_OBJECT",
		"OPCODE_ITERATE_BEGIN_RANGE",
		"OPCODE_ITERATE",
		"OPCODE_ITERATE_INT",
		"OPCODE_ITERATE_FLOAT",
		"OPCODE_ITERATE_VECTOR2",
		"OPCODE_ITERATE_VECTOR2I",
		"OPCODE_ITERATE_VECTOR3",
		"OPCODE_ITERATE_VECTOR3I",
		"OPCODE_ITERATE_STRING",
		"OPCODE_ITERATE_DICTIONARY",
		"OPCODE_ITERATE_ARRAY",
		"OPCODE_ITERATE_PACKED_BYTE_ARRAY",
		"OPCODE_ITERATE_PACKED_INT32_ARRAY",
		"OPCODE_ITERATE_PACKED_INT64_ARRAY",
		"OPCODE_ITERATE_PACKED_FLOAT32_ARRAY",
		"OPCODE_ITERATE_PACKED_FLOAT64_ARRAY",
		"OPCODE_ITERATE_PACKED_STRING_ARRAY",
		"OPCODE_ITERATE_PACKED_VECTOR2_ARRAY",
		"OPCODE_ITERATE_PACKED_VECTOR3_ARRAY",
		"OPCODE_ITERATE_PACKED_COLOR_ARRAY",
		"OPCODE_ITERATE_PACKED_VECTOR4_ARRAY",
		"OPCODE_ITERATE_OBJECT",
		"OPCODE_ITERATE_RANGE",
		"OPCODE_STORE_GLOBAL",
		"OPCODE_STORE_NAMED_GLOBAL",
		"OPCODE_RETYPE_BOOL",
		"OPCODE_RETYPE_INT",
		"OPCODE_RETYPE_FLOAT",
		"OPCODE_RETYPE_STRING",
		"OPCODE_RETYPE_VECTOR2",
		"OPCODE_RETYPE_VECTOR2I",
		"OPCODE_RETYPE_RECT2",
		"OPCODE_RETYPE_RECT2I",
		"OPCODE_RETYPE_VECTOR3",
		"OPCODE_RETYPE_VECTOR3I",
		"OPCODE_RETYPE_TRANSFORM2D",
		"OPCODE_RETYPE_VECTOR4",
		"OPCODE_RETYPE_VECTOR4I",
		"OPCODE_RETYPE_PLANE",
		"OPCODE_RETYPE_QUATERNION",
		"OPCODE_RETYPE_AABB",
		"OPCODE_RETYPE_BASIS",
		"OPCODE_RETYPE_TRANSFORM3D",
		"OPCODE_RETYPE_PROJECTION",
		"OPCODE_RETYPE_COLOR",
		"OPCODE_RETYPE_STRING_NAME",
		"OPCODE_RETYPE_NODE_PATH",
		"OPCODE_RETYPE_RID",
		"OPCODE_RETYPE_OBJECT",
		"OPCODE_RETYPE_CALLABLE",
		"OPCODE_RETYPE_SIGNAL",
		"OPCODE_RETYPE_DICTIONARY",
		"OPCODE_RETYPE_ARRAY",
		"OPCODE_RETYPE_PACKED_BYTE_ARRAY",
		"OPCODE_RETYPE_PACKED_INT32_ARRAY",
		"OPCODE_RETYPE_PACKED_INT64_ARRAY",
		"OPCODE_RETYPE_PACKED_FLOAT32_ARRAY",
		"OPCODE_RETYPE_PACKED_FLOAT64_ARRAY",
		"OPCODE_RETYPE_PACKED_STRING_ARRAY",
		"OPCODE_RETYPE_PACKED_VECTOR2_ARRAY",
		"OPCODE_RETYPE_PACKED_VECTOR3_ARRAY",
		"OPCODE_RETYPE_PACKED_COLOR_ARRAY",
		"OPCODE_RETYPE_PACKED_VECTOR4_ARRAY",
		"OPCODE_ASSERT",
		"OPCODE_BREAKPOINT",
		"OPCODE_LINE",
		"OPCODE_END",
	};
	if (p_opcode < 0 || p_opcode >= OPCODE_MAX) {
		return nullptr;
	}
	return NAMES[p_opcode];
}

int VXScriptFunction::get_instruction_length(const int *p_code, int p_size, int p_ip) {
	if (p_ip < 0 || p_ip >= p_size) {
		return 0;
	}
	const char *layout = get_operand_layout(p_code[p_ip]);
	if (layout == nullptr) {
		return 0;
	}
	int64_t length = 1;
	for (const char *c = layout; *c; c++) {
		if (*c == '#') {
			if (p_ip + length >= p_size) {
				return 0;
			}
			int count = p_code[p_ip + length];
			if (count < 0) {
				return 0;
			}
			length += 1 + int64_t(count);
		} else {
			length++;
		}
	}
	if (p_ip + length > p_size) {
		return 0;
	}
	return int(length);
}

bool VXScriptFunction::verify_code() {
	_code_verified = false;
	if (_code_ptr == nullptr || _code_size <= 0 || _code_ptr[_code_size - 1] != OPCODE_END) {
		return false;
	}

	// Instruction starts, so jumps can be checked to land on one.
	Vector<uint8_t> starts;
	starts.resize(_code_size);
	uint8_t *start_ptr = starts.ptrw();
	memset(start_ptr, 0, _code_size);
	for (int ip = 0; ip < _code_size;) {
		int length = get_instruction_length(_code_ptr, _code_size, ip);
		if (length == 0) {
			return false;
		}
		start_ptr[ip] = 1;
		ip += length;
	}

	auto address_ok = [this](int p_word, bool p_constant_only) {
		int space = int((uint32_t(p_word) & uint32_t(ADDR_TYPE_MASK)) >> ADDR_BITS);
		int index = p_word & ADDR_MASK;
		switch (space) {
			case ADDR_TYPE_STACK:
				return !p_constant_only && index < _stack_size;
			case ADDR_TYPE_CONSTANT:
				return index < _constant_count;
			case ADDR_TYPE_MEMBER:
				// The instance's member count is only known at run time.
				return !p_constant_only;
			default:
				return false;
		}
	};
	auto table_count = [this](char p_table) {
		switch (p_table) {
			case 'o':
				return _operator_funcs_count;
			case 's':
				return _setters_count;
			case 'g':
				return _getters_count;
			case 'k':
				return _keyed_setters_count;
			case 'q':
				return _keyed_getters_count;
			case 'i':
				return _indexed_setters_count;
			case 'j':
				return _indexed_getters_count;
			case 'b':
				return _builtin_methods_count;
			case 'c':
				return _constructors_count;
			case 'u':
				return _utilities_count;
			case 'v':
				return _vxs_utilities_count;
			case 'm':
				return _methods_count;
			case 'l':
				return _lambdas_count;
			default:
				return 0;
		}
	};

	for (int ip = 0; ip < _code_size;) {
		int opcode = _code_ptr[ip];
		const char *layout = get_operand_layout(opcode);
		int pos = ip + 1;
		int counted = -1;
		bool count_checked = false;
		for (const char *c = layout; *c; c++) {
			int word = _code_ptr[pos];
			switch (*c) {
				case '#': {
					counted = word;
					if (counted > _instruction_args_size) {
						return false;
					}
					for (int i = 0; i < counted; i++) {
						if (!address_ok(_code_ptr[pos + 1 + i], false)) {
							return false;
						}
					}
					pos += 1 + counted;
					continue;
				}
				case 'A':
					if (!address_ok(word, false)) {
						return false;
					}
					break;
				case 'K':
					if (!address_ok(word, true)) {
						return false;
					}
					break;
				case 'N':
					if (word < 0 || word >= _global_names_count) {
						return false;
					}
					break;
				case 'T':
					if (word < 0 || word >= Variant::VARIANT_MAX) {
						return false;
					}
					break;
				case 'J':
					if (word < 0 || word >= _code_size || !start_ptr[word]) {
						return false;
					}
					break;
				case 'I':
					if (counted >= 0 && !count_checked) {
						CountRule rule = count_rule(opcode);
						if (word < 0 || int64_t(word) * rule.per_item + rule.fixed != counted) {
							return false;
						}
						count_checked = true;
					}
					break;
				case '.':
					break;
				default:
					if (word < 0 || word >= table_count(*c)) {
						return false;
					}
					break;
			}
			pos++;
		}
		if (opcode == OPCODE_JUMP_TO_DEFAULT_ARGUMENT && _default_arg_count <= 0) {
			return false;
		}
		ip = pos;
	}

	for (int i = 0; i <= _default_arg_count && _default_arg_ptr != nullptr; i++) {
		int target = _default_arg_ptr[i];
		if (target < 0 || target >= _code_size || !start_ptr[target]) {
			return false;
		}
	}

	// Every entry point the code may call must exist.
	if (has_null_entry(_operator_funcs_ptr, _operator_funcs_count) || has_null_entry(_setters_ptr, _setters_count) || has_null_entry(_getters_ptr, _getters_count) || has_null_entry(_keyed_setters_ptr, _keyed_setters_count) || has_null_entry(_keyed_getters_ptr, _keyed_getters_count) || has_null_entry(_indexed_setters_ptr, _indexed_setters_count) || has_null_entry(_indexed_getters_ptr, _indexed_getters_count) || has_null_entry(_builtin_methods_ptr, _builtin_methods_count) || has_null_entry(_constructors_ptr, _constructors_count) || has_null_entry(_utilities_ptr, _utilities_count) || has_null_entry(_vxs_utilities_ptr, _vxs_utilities_count) || has_null_entry(_methods_ptr, _methods_count) || has_null_entry(_lambdas_ptr, _lambdas_count)) {
		return false;
	}

	_build_call_sites();
	_typed_temporaries.clear();
	for (const KeyValuePair<int, Variant::Type> &E : temporary_slots) {
		if (E.key >= 3 && E.key < _stack_size && E.value != Variant::NIL) {
			_typed_temporaries.push_back({ E.key, E.value });
		}
	}
	_code_verified = true;
	return true;
}
