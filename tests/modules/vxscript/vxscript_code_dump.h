// Readable dumps of a finished VXScriptFunction for tests (and two data-type
// builders for hand-built code): the raw code
// words, one line per instruction with decoded operands, and the tables
// (constants, names, default-argument entries, typed temporaries, entry-point
// counts and display names).
//
// Operand forms: stack slot "s3", constant "c0", member "m5", a name
// '"foo"', a type "int", a jump "->12", an entry index "operator_funcs[0]";
// counted operand lists show "#n" followed by the n addresses. An
// instruction that runs past the code or an unknown opcode ends the listing
// with "?<word>".
#pragma once

#include "modules/vxscript/vxscript_function.h"

#include <string>
#include <vector>

namespace vxscript_dump {

// Data types for hand-built addresses and records.
inline VXScriptDataType builtin_type(Variant::Type p_type) {
	VXScriptDataType type;
	type.kind = VXScriptDataType::BUILTIN;
	type.builtin_type = p_type;
	return type;
}

inline VXScriptDataType native_type(const char *p_class) {
	VXScriptDataType type;
	type.kind = VXScriptDataType::NATIVE;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	return type;
}

inline std::string text(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

inline std::vector<int> code_words(const VXScriptFunction *p_function) {
	std::vector<int> words;
	for (int i = 0; i < p_function->_code_size; i++) {
		words.push_back(p_function->_code_ptr[i]);
	}
	return words;
}

inline std::string address(int p_word) {
	int space = int((uint32_t(p_word) & uint32_t(VXScriptFunction::ADDR_TYPE_MASK)) >> VXScriptFunction::ADDR_BITS);
	int index = p_word & VXScriptFunction::ADDR_MASK;
	switch (space) {
		case VXScriptFunction::ADDR_TYPE_STACK:
			return "s" + std::to_string(index);
		case VXScriptFunction::ADDR_TYPE_CONSTANT:
			return "c" + std::to_string(index);
		case VXScriptFunction::ADDR_TYPE_MEMBER:
			return "m" + std::to_string(index);
		default:
			return "?" + std::to_string(p_word);
	}
}

inline const char *table_name(char p_letter) {
	switch (p_letter) {
		case 'o':
			return "operator_funcs";
		case 's':
			return "setters";
		case 'g':
			return "getters";
		case 'k':
			return "keyed_setters";
		case 'q':
			return "keyed_getters";
		case 'i':
			return "indexed_setters";
		case 'j':
			return "indexed_getters";
		case 'b':
			return "builtin_methods";
		case 'c':
			return "constructors";
		case 'u':
			return "utilities";
		case 'v':
			return "vxs_utilities";
		case 'm':
			return "methods";
		case 'l':
			return "lambdas";
		default:
			return "?";
	}
}

inline std::string operand(const VXScriptFunction *p_function, char p_kind, int p_word) {
	switch (p_kind) {
		case 'A':
		case 'K':
			return address(p_word);
		case 'N':
			if (p_word >= 0 && p_word < p_function->_global_names_count) {
				return "\"" + text(p_function->_global_names_ptr[p_word]) + "\"";
			}
			return "?name" + std::to_string(p_word);
		case 'T':
			if (p_word >= 0 && p_word < Variant::VARIANT_MAX) {
				return text(Variant::get_type_name(Variant::Type(p_word)));
			}
			return "?type" + std::to_string(p_word);
		case 'J':
			return "->" + std::to_string(p_word);
		case 'I':
		case '.':
			return std::to_string(p_word);
		default:
			return std::string(table_name(p_kind)) + "[" + std::to_string(p_word) + "]";
	}
}

// The instruction at p_ip as one line without its position; r_length gets
// its length (0 when it cannot be decoded).
inline std::string instruction(const VXScriptFunction *p_function, int p_ip, int &r_length) {
	const int *code = p_function->_code_ptr;
	r_length = VXScriptFunction::get_instruction_length(code, p_function->_code_size, p_ip);
	if (r_length == 0) {
		return "?" + std::to_string(p_ip < p_function->_code_size ? code[p_ip] : -1);
	}
	std::string line = VXScriptFunction::get_opcode_name(code[p_ip]);
	int pos = p_ip + 1;
	for (const char *c = VXScriptFunction::get_operand_layout(code[p_ip]); *c; c++) {
		if (*c == '#') {
			int count = code[pos++];
			line += " #" + std::to_string(count);
			for (int i = 0; i < count; i++) {
				line += " " + address(code[pos++]);
			}
			continue;
		}
		line += " " + operand(p_function, *c, code[pos++]);
	}
	return line;
}

// One instruction per line: "<position>: <instruction>".
inline std::vector<std::string> instructions(const VXScriptFunction *p_function) {
	std::vector<std::string> lines;
	for (int ip = 0; ip < p_function->_code_size;) {
		int length = 0;
		std::string line = instruction(p_function, ip, length);
		lines.push_back(std::to_string(ip) + ": " + line);
		if (length == 0) {
			break;
		}
		ip += length;
	}
	return lines;
}

// "<type name> <text>" per constant, e.g. "int 1", "String hi", "Nil null".
inline std::vector<std::string> constants(const VXScriptFunction *p_function) {
	std::vector<std::string> out;
	for (int i = 0; i < p_function->_constant_count; i++) {
		const Variant &value = p_function->_constants_ptr[i];
		out.push_back(text(Variant::get_type_name(value.get_type())) + " " + text(value.stringify()));
	}
	return out;
}

inline std::vector<std::string> names(const VXScriptFunction *p_function) {
	std::vector<std::string> out;
	for (int i = 0; i < p_function->_global_names_count; i++) {
		out.push_back(text(p_function->_global_names_ptr[i]));
	}
	return out;
}

inline std::vector<int> default_arguments(const VXScriptFunction *p_function) {
	std::vector<int> out;
	if (p_function->_default_arg_ptr != nullptr) {
		for (int i = 0; i <= p_function->_default_arg_count; i++) {
			out.push_back(p_function->_default_arg_ptr[i]);
		}
	}
	return out;
}

// "<slot>:<type name>" per typed temporary, in the record's order.
inline std::vector<std::string> temporary_slots(const VXScriptFunction *p_function) {
	std::vector<std::string> out;
	for (const KeyValuePair<int, Variant::Type> &E : p_function->temporary_slots) {
		out.push_back(std::to_string(E.key) + ":" + text(Variant::get_type_name(E.value)));
	}
	return out;
}

inline std::vector<std::string> strings(const Vector<String> &p_texts) {
	std::vector<std::string> out;
	for (int i = 0; i < p_texts.size(); i++) {
		out.push_back(text(p_texts[i]));
	}
	return out;
}

// The whole record as text, for failure messages and fixtures.
inline std::string function_text(const VXScriptFunction *p_function) {
	std::string out = "function " + text(p_function->name) + " stack " + std::to_string(p_function->_stack_size) + " args " + std::to_string(p_function->_instruction_args_size) + "\n";
	for (const std::string &line : instructions(p_function)) {
		out += "  " + line + "\n";
	}
	std::vector<std::string> values = constants(p_function);
	for (size_t i = 0; i < values.size(); i++) {
		out += "  c" + std::to_string(i) + " = " + values[i] + "\n";
	}
	std::vector<std::string> global_names = names(p_function);
	for (size_t i = 0; i < global_names.size(); i++) {
		out += "  name" + std::to_string(i) + " = " + global_names[i] + "\n";
	}
	for (int entry : default_arguments(p_function)) {
		out += "  default -> " + std::to_string(entry) + "\n";
	}
	for (const std::string &slot : temporary_slots(p_function)) {
		out += "  temporary " + slot + "\n";
	}
	return out;
}

} // namespace vxscript_dump
