#include "modules/vxscript/vxscript_warning.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

namespace {

struct WarningRow {
	const char *name;
	VXScriptWarning::WarnLevel level;
	int min_symbols;
	const char *message;
};

// Codes 45 to 47 have no message of their own.
const WarningRow rows[VXScriptWarning::WARNING_MAX] = {
	{ "UNASSIGNED_VARIABLE", VXScriptWarning::WARN, 1, "The variable \"%s\" is used before being assigned a value." },
	{ "UNASSIGNED_VARIABLE_OP_ASSIGN", VXScriptWarning::WARN, 2, "The variable \"%s\" is modified with the compound-assignment operator \"%s=\" but was not previously initialized." },
	{ "UNUSED_VARIABLE", VXScriptWarning::WARN, 1, "The local variable \"%s\" is declared but never used in the block. If this is intended, prefix it with an underscore: \"_%s\"." },
	{ "UNUSED_LOCAL_CONSTANT", VXScriptWarning::WARN, 1, "The local constant \"%s\" is declared but never used in the block. If this is intended, prefix it with an underscore: \"_%s\"." },
	{ "UNUSED_PRIVATE_CLASS_VARIABLE", VXScriptWarning::WARN, 1, "The class variable \"%s\" is declared but never used in the class." },
	{ "UNUSED_PARAMETER", VXScriptWarning::WARN, 2, "The parameter \"%s\" is never used in the function \"%s()\". If this is intended, prefix it with an underscore: \"_%s\"." },
	{ "UNUSED_SIGNAL", VXScriptWarning::WARN, 1, "The signal \"%s\" is declared but never explicitly used in the class." },
	{ "SHADOWED_VARIABLE", VXScriptWarning::WARN, 4, "The local %s \"%s\" is shadowing an already-declared %s at line %s in the current class." },
	{ "SHADOWED_VARIABLE_BASE_CLASS", VXScriptWarning::WARN, 4, "The local %s \"%s\" is shadowing an already-declared %s at line %s in the base class \"%s\"." },
	{ "SHADOWED_GLOBAL_IDENTIFIER", VXScriptWarning::WARN, 3, "The %s \"%s\" has the same name as a %s." },
	{ "UNREACHABLE_CODE", VXScriptWarning::WARN, 1, "Unreachable code (statement after return) in function \"%s()\"." },
	{ "UNREACHABLE_PATTERN", VXScriptWarning::WARN, 0, "Unreachable pattern (pattern after wildcard or bind)." },
	{ "STANDALONE_EXPRESSION", VXScriptWarning::WARN, 0, "Standalone expression (the line may have no effect)." },
	{ "STANDALONE_TERNARY", VXScriptWarning::WARN, 0, "Standalone ternary operator (the return value is being discarded)." },
	{ "INCOMPATIBLE_TERNARY", VXScriptWarning::WARN, 0, "Values of the ternary operator are not mutually compatible." },
	{ "UNTYPED_DECLARATION", VXScriptWarning::IGNORE, 2, "%s \"%s\" has no static type." },
	{ "INFERRED_DECLARATION", VXScriptWarning::IGNORE, 2, "%s \"%s\" has an implicitly inferred static type." },
	{ "UNSAFE_PROPERTY_ACCESS", VXScriptWarning::IGNORE, 2, "The property \"%s\" is not present on the inferred type \"%s\" (but may be present on a subtype)." },
	{ "UNSAFE_METHOD_ACCESS", VXScriptWarning::IGNORE, 2, "The method \"%s()\" is not present on the inferred type \"%s\" (but may be present on a subtype)." },
	{ "UNSAFE_CAST", VXScriptWarning::IGNORE, 1, "Casting \"Variant\" to \"%s\" is unsafe." },
	{ "UNSAFE_CALL_ARGUMENT", VXScriptWarning::IGNORE, 5, "The argument %s of the %s \"%s()\" requires the subtype \"%s\" but the supertype \"%s\" was provided." },
	{ "UNSAFE_VOID_RETURN", VXScriptWarning::WARN, 2, "The method \"%s()\" returns \"void\" but it's trying to return a call to \"%s()\" that can't be ensured to also be \"void\"." },
	{ "RETURN_VALUE_DISCARDED", VXScriptWarning::IGNORE, 1, "The function \"%s()\" returns a value that will be discarded if not used." },
	{ "STATIC_CALLED_ON_INSTANCE", VXScriptWarning::WARN, 2, "The function \"%s()\" is a static function but was called from an instance. Instead, it should be directly called from the type: \"%s.%s()\"." },
	{ "MISSING_TOOL", VXScriptWarning::WARN, 0, "The base class script has the \"@tool\" annotation, but this script does not have it." },
	{ "REDUNDANT_STATIC_UNLOAD", VXScriptWarning::WARN, 0, "The \"@static_unload\" annotation is redundant because the file does not have a class with static variables." },
	{ "REDUNDANT_AWAIT", VXScriptWarning::WARN, 0, "\"await\" keyword is unnecessary because the expression isn't a coroutine nor a signal." },
	{ "MISSING_AWAIT", VXScriptWarning::IGNORE, 0, "\"await\" keyword might be desired because the expression is a coroutine." },
	{ "ASSERT_ALWAYS_TRUE", VXScriptWarning::WARN, 0, "Assert statement is redundant because the expression is always true." },
	{ "ASSERT_ALWAYS_FALSE", VXScriptWarning::WARN, 0, "Assert statement will raise an error because the expression is always false." },
	{ "INTEGER_DIVISION", VXScriptWarning::WARN, 0, "Integer division. Decimal part will be discarded." },
	{ "NARROWING_CONVERSION", VXScriptWarning::WARN, 0, "Narrowing conversion (float is converted to int and loses precision)." },
	{ "INT_AS_ENUM_WITHOUT_CAST", VXScriptWarning::WARN, 0, "Integer used when an enum value is expected. If this is intended, cast the integer to the enum type using the \"as\" keyword." },
	{ "INT_AS_ENUM_WITHOUT_MATCH", VXScriptWarning::WARN, 3, "Cannot %s %s as Enum \"%s\": no enum member has matching value." },
	{ "ENUM_VARIABLE_WITHOUT_DEFAULT", VXScriptWarning::WARN, 1, "The variable \"%s\" has an enum type and does not set an explicit default value. The default will be set to \"0\"." },
	{ "EMPTY_FILE", VXScriptWarning::WARN, 0, "Empty script file." },
	{ "DEPRECATED_KEYWORD", VXScriptWarning::WARN, 2, "The \"%s\" keyword is deprecated and will be removed in a future release. Please replace it with \"%s\"." },
	{ "CONFUSABLE_IDENTIFIER", VXScriptWarning::WARN, 1, "The identifier \"%s\" has misleading characters and might be confused with something else." },
	{ "CONFUSABLE_LOCAL_DECLARATION", VXScriptWarning::WARN, 2, "The %s \"%s\" is declared below in the parent block." },
	{ "CONFUSABLE_LOCAL_USAGE", VXScriptWarning::WARN, 1, "The identifier \"%s\" will be shadowed below in the block." },
	{ "CONFUSABLE_CAPTURE_REASSIGNMENT", VXScriptWarning::WARN, 1, "Reassigning lambda capture does not modify the outer local variable \"%s\"." },
	{ "INFERENCE_ON_VARIANT", VXScriptWarning::ERROR, 1, "The %s type is being inferred from a Variant value, so it will be typed as Variant." },
	{ "NATIVE_METHOD_OVERRIDE", VXScriptWarning::ERROR, 2, "The method \"%s()\" overrides a method from native class \"%s\". This won't be called by the engine and may not work as expected." },
	{ "GET_NODE_DEFAULT_WITHOUT_ONREADY", VXScriptWarning::ERROR, 1, "The default value uses \"%s\" which won't return nodes in the scene tree before \"_ready()\" is called. Use the \"@onready\" annotation to solve this." },
	{ "ONREADY_WITH_EXPORT", VXScriptWarning::ERROR, 0, "\"@onready\" will set the default value after \"@export\" takes effect and will override it." },
	{ "PROPERTY_USED_AS_FUNCTION", VXScriptWarning::WARN, 0, nullptr },
	{ "CONSTANT_USED_AS_FUNCTION", VXScriptWarning::WARN, 0, nullptr },
	{ "FUNCTION_USED_AS_PROPERTY", VXScriptWarning::WARN, 0, nullptr },
};

// Replaces each "%s" of p_format with the next of p_values.
String fill(const char *p_format, std::initializer_list<String> p_values) {
	String result;
	const String *value = p_values.begin();
	for (const char *c = p_format; *c; c++) {
		if (c[0] == '%' && c[1] == 's' && value != p_values.end()) {
			result += *value++;
			c++;
		} else {
			result += char32_t(uint8_t(*c));
		}
	}
	return result;
}

} // namespace

String VXScriptWarning::get_name_from_code(Code p_code) {
	ERR_FAIL_COND_V(p_code < 0 || p_code >= WARNING_MAX, String());
	return rows[p_code].name;
}

VXScriptWarning::Code VXScriptWarning::get_code_from_name(const String &p_name) {
	for (int i = 0; i < WARNING_MAX; i++) {
		if (p_name == rows[i].name) {
			return Code(i);
		}
	}
	return WARNING_MAX;
}

int VXScriptWarning::get_default_value(Code p_code) {
	ERR_FAIL_INDEX_V_MSG(p_code, WARNING_MAX, IGNORE, "Getting default value of invalid warning code.");
	return rows[p_code].level;
}

String VXScriptWarning::get_setting_path(Code p_code) {
	return "debug/vxscript/warnings/" + get_name_from_code(p_code).to_lower();
}

PropertyInfo VXScriptWarning::get_setting_property_info(Code p_code) {
	return PropertyInfo(Variant::INT, get_setting_path(p_code), PROPERTY_HINT_ENUM, "Ignore,Warn,Error");
}

String VXScriptWarning::get_name() const {
	return get_name_from_code(code);
}

String VXScriptWarning::get_message() const {
	if (code < 0 || code >= PROPERTY_USED_AS_FUNCTION) {
		ERR_FAIL_V_MSG(String(), "Invalid VXScript warning \"" + get_name() + "\".");
	}
	const WarningRow &row = rows[code];
	const int min = row.min_symbols;
	ERR_FAIL_COND_V_MSG(symbols.size() < min, String(), vformat("symbols.size() < %d", min));
	auto symbol = [this](int p_index) { return p_index < symbols.size() ? symbols[p_index] : String(); };
	switch (code) {
		case UNUSED_VARIABLE:
		case UNUSED_LOCAL_CONSTANT:
			return fill(row.message, { symbol(0), symbol(0) });
		case UNUSED_PARAMETER:
			return fill(row.message, { symbol(1), symbol(0), symbol(1) });
		case STATIC_CALLED_ON_INSTANCE:
			return fill(row.message, { symbol(0), symbol(1), symbol(0) });
		case SHADOWED_VARIABLE_BASE_CLASS:
			if (symbols.size() == 4) {
				return fill("The local %s \"%s\" is shadowing an already-declared %s in the base class \"%s\".", { symbol(0), symbol(1), symbol(2), symbol(3) });
			}
			return fill(row.message, { symbol(0), symbol(1), symbol(2), symbol(3), symbol(4) });
		case UNTYPED_DECLARATION:
			if (symbol(0) == "Function") {
				return fill("%s \"%s()\" has no static return type.", { symbol(0), symbol(1) });
			}
			return fill(row.message, { symbol(0), symbol(1) });
		default:
			return fill(row.message, { symbol(0), symbol(1), symbol(2), symbol(3), symbol(4) });
	}
}
