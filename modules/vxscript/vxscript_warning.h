// The table of VXScript warnings: 48 codes with their names, default levels
// (0 ignore, 1 warn, 2 error), project settings and messages. A record is one
// raised warning: its code, the lines of the node it is about, and the
// symbols its message is filled with. Constant tables; any thread.
#pragma once

#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class VXScriptWarning {
public:
	enum WarnLevel {
		IGNORE,
		WARN,
		ERROR
	};

	enum Code {
		UNASSIGNED_VARIABLE,
		UNASSIGNED_VARIABLE_OP_ASSIGN,
		UNUSED_VARIABLE,
		UNUSED_LOCAL_CONSTANT,
		UNUSED_PRIVATE_CLASS_VARIABLE,
		UNUSED_PARAMETER,
		UNUSED_SIGNAL,
		SHADOWED_VARIABLE,
		SHADOWED_VARIABLE_BASE_CLASS,
		SHADOWED_GLOBAL_IDENTIFIER,
		UNREACHABLE_CODE,
		UNREACHABLE_PATTERN,
		STANDALONE_EXPRESSION,
		STANDALONE_TERNARY,
		INCOMPATIBLE_TERNARY,
		UNTYPED_DECLARATION,
		INFERRED_DECLARATION,
		UNSAFE_PROPERTY_ACCESS,
		UNSAFE_METHOD_ACCESS,
		UNSAFE_CAST,
		UNSAFE_CALL_ARGUMENT,
		UNSAFE_VOID_RETURN,
		RETURN_VALUE_DISCARDED,
		STATIC_CALLED_ON_INSTANCE,
		MISSING_TOOL,
		REDUNDANT_STATIC_UNLOAD,
		REDUNDANT_AWAIT,
		MISSING_AWAIT,
		ASSERT_ALWAYS_TRUE,
		ASSERT_ALWAYS_FALSE,
		INTEGER_DIVISION,
		NARROWING_CONVERSION,
		INT_AS_ENUM_WITHOUT_CAST,
		INT_AS_ENUM_WITHOUT_MATCH,
		ENUM_VARIABLE_WITHOUT_DEFAULT,
		EMPTY_FILE,
		DEPRECATED_KEYWORD,
		CONFUSABLE_IDENTIFIER,
		CONFUSABLE_LOCAL_DECLARATION,
		CONFUSABLE_LOCAL_USAGE,
		CONFUSABLE_CAPTURE_REASSIGNMENT,
		INFERENCE_ON_VARIANT,
		NATIVE_METHOD_OVERRIDE,
		GET_NODE_DEFAULT_WITHOUT_ONREADY,
		ONREADY_WITH_EXPORT,
		PROPERTY_USED_AS_FUNCTION,
		CONSTANT_USED_AS_FUNCTION,
		FUNCTION_USED_AS_PROPERTY,
		WARNING_MAX,
	};

	Code code = WARNING_MAX;
	int start_line = -1, end_line = -1;
	Vector<String> symbols;

	String get_name() const;
	// The message filled with the symbols; empty (reported) when too few
	// symbols were given or the code has no message.
	String get_message() const;

	// Empty (reported) outside the table.
	static String get_name_from_code(Code p_code);
	// Exact, case-sensitive; WARNING_MAX when no name matches.
	static Code get_code_from_name(const String &p_name);
	// 0 (reported) outside the table.
	static int get_default_value(Code p_code);
	static String get_setting_path(Code p_code);
	static PropertyInfo get_setting_property_info(Code p_code);
};
