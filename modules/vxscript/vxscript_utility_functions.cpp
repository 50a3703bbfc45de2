#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/string/node_path.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"

// --- Bodies ---------------------------------------------------------------------

namespace {

// A body's message in the player's language. Every failure leaves null or
// such a message in the result slot.
String rtr(const char *p_text) {
	return translate_runtime_text(String(p_text), String());
}

void fail_message(Variant *r_ret, Callable::CallError &r_error, const char *p_text, int p_argument, Variant::Type p_expected) {
	*r_ret = rtr(p_text);
	r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

// Count checks: false (with the error set and a null result) outside
// [p_min, p_max].
bool check_count(Variant *r_ret, int p_arg_count, int p_min, int p_max, Callable::CallError &r_error) {
	if (p_arg_count < p_min) {
		*r_ret = Variant();
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = p_min;
		return false;
	}
	if (p_arg_count > p_max) {
		*r_ret = Variant();
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = p_max;
		return false;
	}
	return true;
}

// Type check of one argument under the strict conversion table.
bool check_type(Variant *r_ret, const Variant **p_args, int p_arg, Variant::Type p_type, Callable::CallError &r_error) {
	if (Variant::can_convert_strict(p_args[p_arg]->get_type(), p_type)) {
		return true;
	}
	*r_ret = Variant();
	r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
	r_error.argument = p_arg;
	r_error.expected = p_type;
	return false;
}

// The number of values from p_from stepping by p_step (non-zero) before
// reaching p_to, exact over the whole 64-bit range.
uint64_t range_count(int64_t p_from, int64_t p_to, int64_t p_step) {
	uint64_t span;
	uint64_t step;
	if (p_step > 0) {
		if (p_from >= p_to) {
			return 0;
		}
		span = uint64_t(p_to) - uint64_t(p_from);
		step = uint64_t(p_step);
	} else {
		if (p_from <= p_to) {
			return 0;
		}
		span = uint64_t(p_from) - uint64_t(p_to);
		step = uint64_t(0) - uint64_t(p_step);
	}
	return span / step + (span % step != 0 ? 1 : 0);
}

constexpr uint64_t RANGE_MAX_COUNT = 2147483647;

} // namespace

struct VXScriptUtilityFunctionsDefinitions {
	static void convert(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 2, 2, r_error) || !check_type(r_ret, p_args, 1, Variant::INT, r_error)) {
			return;
		}
		const int type = int(int64_t(*p_args[1]));
		if (type < 0 || type >= Variant::VARIANT_MAX) {
			fail_message(r_ret, r_error, "Invalid type argument to convert(), use TYPE_* constants.", 1, Variant::INT);
			return;
		}
		Variant::construct(Variant::Type(type), *r_ret, p_args, 1, r_error);
	}

	static void type_exists(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 1, r_error) || !check_type(r_ret, p_args, 0, Variant::STRING_NAME, r_error)) {
			return;
		}
		*r_ret = ClassDB::class_exists(StringName(*p_args[0]));
	}

	static void _char(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 1, r_error) || !check_type(r_ret, p_args, 0, Variant::INT, r_error)) {
			return;
		}
		const int64_t code = *p_args[0];
		if (code < 0 || code > int64_t(UINT32_MAX)) {
			fail_message(r_ret, r_error, "Expected an integer between 0 and 2^32 - 1.", 0, Variant::INT);
			return;
		}
		String result;
		result += char32_t(code);
		*r_ret = result;
	}

	static void ord(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 1, r_error) || !check_type(r_ret, p_args, 0, Variant::STRING, r_error)) {
			return;
		}
		const String text = *p_args[0];
		if (text.length() != 1) {
			fail_message(r_ret, r_error, "Expected a string of length 1 (a character).", 0, Variant::STRING);
			return;
		}
		*r_ret = int64_t(text.unicode_at(0));
	}

	static void range(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 3, r_error)) {
			return;
		}
		for (int i = 0; i < p_arg_count; i++) {
			if (!check_type(r_ret, p_args, i, Variant::INT, r_error)) {
				return;
			}
		}
		int64_t from = 0;
		int64_t to = 0;
		int64_t step = 1;
		if (p_arg_count == 1) {
			to = *p_args[0];
		} else {
			from = *p_args[0];
			to = *p_args[1];
			if (p_arg_count == 3) {
				step = *p_args[2];
				if (step == 0) {
					fail_message(r_ret, r_error, "Step argument is zero!", 2, Variant::INT);
					return;
				}
			}
		}
		const uint64_t count = range_count(from, to, step);
		if (count > RANGE_MAX_COUNT) {
			*r_ret = rtr("Range too big.");
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			return;
		}
		Array array;
		if (array.resize(int(count)) != OK) {
			*r_ret = rtr("Cannot resize array.");
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			return;
		}
		// Stepping in unsigned arithmetic: the value after the last element may
		// lie outside the 64-bit range, and is never formed as a signed value.
		uint64_t value = uint64_t(from);
		for (uint64_t i = 0; i < count; i++) {
			array[int(i)] = int64_t(value);
			value += uint64_t(step);
		}
		*r_ret = array;
	}

	static void load(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 1, r_error) || !check_type(r_ret, p_args, 0, Variant::STRING, r_error)) {
			return;
		}
		*r_ret = Variant(ResourceLoader::load(String(*p_args[0]), String(), ResourceFormatLoader::CACHE_MODE_REUSE).ptr());
	}

	static void Color8(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 3, 4, r_error)) {
			return;
		}
		float components[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
		for (int i = 0; i < p_arg_count; i++) {
			if (!check_type(r_ret, p_args, i, Variant::INT, r_error)) {
				return;
			}
			components[i] = float(int64_t(*p_args[i])) / 255.0f;
		}
		*r_ret = Color(components[0], components[1], components[2], components[3]);
	}

	static void len(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 1, r_error)) {
			return;
		}
		const Variant &value = *p_args[0];
		switch (value.get_type()) {
			case Variant::STRING:
			case Variant::STRING_NAME:
				*r_ret = int64_t(String(value).length());
				return;
			case Variant::DICTIONARY:
				*r_ret = int64_t(Dictionary(value).size());
				return;
			case Variant::ARRAY:
				*r_ret = int64_t(Array(value).size());
				return;
			default:
				break;
		}
		if (value.get_type() >= Variant::PACKED_BYTE_ARRAY && value.get_type() <= Variant::PACKED_VECTOR4_ARRAY) {
			*r_ret = int64_t(value.get_indexed_size());
			return;
		}
		*r_ret = vformat(rtr("Value of type '%s' can't provide a length."), Variant::get_type_name(value.get_type()));
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::NIL;
	}

	// --- Script instances --------------------------------------------------------

	static void inst_to_dict(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 1, r_error) || !check_type(r_ret, p_args, 0, Variant::OBJECT, r_error)) {
			return;
		}
		Object *object = p_args[0]->get_validated_object();
		if (object == nullptr) {
			*r_ret = Variant();
			return;
		}
		ScriptInstance *script_instance = object->get_script_instance();
		if (script_instance == nullptr || script_instance->get_language() != VXScriptLanguage::get_singleton()) {
			fail_message(r_ret, r_error, "Not a script with an instance.", 0, Variant::OBJECT);
			return;
		}
		VXScriptInstance *instance = static_cast<VXScriptInstance *>(script_instance);
		const Ref<VXScript> base = instance->get_script();
		if (base.is_null()) {
			fail_message(r_ret, r_error, "Not based on a script.", 0, Variant::OBJECT);
			return;
		}
		// Inner class names from the outermost class down to the instance's.
		Vector<StringName> sub_path;
		for (const VXScript *script = base.ptr(); script->outer_script; script = script->outer_script) {
			sub_path.push_back(script->local_class_name);
		}
		sub_path.reverse();
		const String path = base->get_script_path();
		if (!path.is_resource_file()) {
			fail_message(r_ret, r_error, "Not based on a resource file.", 0, Variant::OBJECT);
			return;
		}
		Dictionary dict;
		dict["@subpath"] = NodePath(sub_path, false);
		dict["@path"] = path;
		for (const KeyValuePair<StringName, VXScript::MemberRecord> &member : base->member_indices) {
			const Variant key = member.key;
			if (!dict.has(key) && member.value.slot >= 0 && member.value.slot < instance->members.size()) {
				dict[key] = instance->members[member.value.slot];
			}
		}
		*r_ret = dict;
	}

	static void dict_to_inst(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 1, 1, r_error) || !check_type(r_ret, p_args, 0, Variant::DICTIONARY, r_error)) {
			return;
		}
		const Dictionary dict = *p_args[0];
		if (!dict.has("@path")) {
			fail_message(r_ret, r_error, "Invalid instance dictionary format (missing @path).", 0, Variant::DICTIONARY);
			return;
		}
		// Saved data names the script to run: only the game's own scripts.
		const String path = dict["@path"];
		const Ref<Script> loaded = path.is_resource_file() ? Ref<Script>(ResourceLoader::load(path, String(), ResourceFormatLoader::CACHE_MODE_REUSE)) : Ref<Script>();
		if (loaded.is_null()) {
			fail_message(r_ret, r_error, "Invalid instance dictionary format (can't load script at @path).", 0, Variant::DICTIONARY);
			return;
		}
		Ref<VXScript> script = loaded;
		if (script.is_null()) {
			fail_message(r_ret, r_error, "Invalid instance dictionary format (invalid script at @path).", 0, Variant::DICTIONARY);
			return;
		}
		if (dict.has("@subpath")) {
			const NodePath sub_path = dict["@subpath"];
			for (int i = 0; i < sub_path.get_name_count(); i++) {
				const Ref<VXScript> *inner = script->inner_classes.getptr(sub_path.get_name(i));
				if (inner == nullptr || inner->is_null()) {
					fail_message(r_ret, r_error, "Invalid instance dictionary (invalid subclasses).", 0, Variant::DICTIONARY);
					return;
				}
				script = *inner;
			}
		}

		// Typed members get values of their type only (converted where the
		// type allows it), before anything is made: compiled code reads them
		// without checking.
		HashMap<int, Variant> values;
		for (const KeyValuePair<StringName, VXScript::MemberRecord> &member : script->member_indices) {
			const Variant key = member.key;
			if (!dict.has(key)) {
				continue;
			}
			const VXScriptDataType &type = member.value.declared_type;
			Variant value = dict[key];
			if (!type.is_type(value)) {
				bool converted = false;
				if (type.kind == VXScriptDataType::BUILTIN && type.is_type(value, true)) {
					const Variant *construct_args[1] = { &value };
					Variant result;
					Callable::CallError construct_error;
					Variant::construct(type.builtin_type, result, construct_args, 1, construct_error);
					if (construct_error.error == Callable::CallError::CALL_OK) {
						value = result;
						converted = true;
					}
				}
				if (!converted) {
					*r_ret = vformat(rtr("Invalid instance dictionary (value of member \"%s\" does not match its type)."), member.key);
					r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
					r_error.argument = 0;
					r_error.expected = Variant::DICTIONARY;
					return;
				}
			}
			values.insert(member.value.slot, value);
		}

		const Variant made = script->_new(nullptr, -1, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			*r_ret = rtr("Cannot instantiate VXScript class.");
			return;
		}
		// A class that cannot be made reports it itself and gives null.
		Object *object = made.get_validated_object();
		if (object == nullptr || object->get_script_instance() == nullptr) {
			*r_ret = Variant();
			return;
		}
		VXScriptInstance *instance = static_cast<VXScriptInstance *>(object->get_script_instance());
		for (const KeyValuePair<int, Variant> &value : values) {
			if (value.key >= 0 && value.key < instance->members.size()) {
				instance->members.write[value.key] = value.value;
			}
		}
		*r_ret = made;
	}

	// --- The script call stack ---------------------------------------------------

	static int stack_level_count() {
		const VXScriptLanguage *language = VXScriptLanguage::get_singleton();
		return language ? language->debug_get_stack_level_count() : 0;
	}

	static void print_debug(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		String text;
		for (int i = 0; i < p_arg_count; i++) {
			text += p_args[i]->operator String();
		}
		if (stack_level_count() > 0) {
			const VXScriptLanguage *language = VXScriptLanguage::get_singleton();
			text += "\n   At: " + language->debug_get_stack_level_source(0) + ":" + itos(language->debug_get_stack_level_line(0)) + ":" + language->debug_get_stack_level_function(0) + "()";
		}
		print_line(text);
		*r_ret = Variant();
	}

	static void print_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 0, 0, r_error)) {
			return;
		}
		const int count = stack_level_count();
		const VXScriptLanguage *language = VXScriptLanguage::get_singleton();
		for (int i = 0; i < count; i++) {
			print_line("Frame " + itos(i) + " - " + language->debug_get_stack_level_source(i) + ":" + itos(language->debug_get_stack_level_line(i)) + " in function '" + language->debug_get_stack_level_function(i) + "'");
		}
		*r_ret = Variant();
	}

	static void get_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 0, 0, r_error)) {
			return;
		}
		Array stack;
		stack.set_typed(Variant::DICTIONARY, StringName(), Variant());
		const int count = stack_level_count();
		const VXScriptLanguage *language = VXScriptLanguage::get_singleton();
		for (int i = 0; i < count; i++) {
			Dictionary level;
			level["source"] = language->debug_get_stack_level_source(i);
			level["function"] = language->debug_get_stack_level_function(i);
			level["line"] = language->debug_get_stack_level_line(i);
			stack.push_back(level);
		}
		*r_ret = stack;
	}

	// --- Type tests --------------------------------------------------------------

	static void is_instance_of(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		if (!check_count(r_ret, p_arg_count, 2, 2, r_error)) {
			return;
		}
		const Variant &value = *p_args[0];
		const Variant &type = *p_args[1];
		if (type.get_type() == Variant::INT) {
			const int builtin_type = int(int64_t(type));
			if (builtin_type < 0 || builtin_type >= Variant::VARIANT_MAX) {
				fail_message(r_ret, r_error, "Invalid type argument for is_instance_of(), use TYPE_* constants for built-in types.", 1, Variant::NIL);
				return;
			}
			*r_ret = value.get_type() == Variant::Type(builtin_type);
			return;
		}
		bool freed = false;
		Object *type_object = type.get_validated_object_with_check(freed);
		if (freed) {
			fail_message(r_ret, r_error, "Type argument is a previously freed instance.", 1, Variant::NIL);
			return;
		}
		if (type_object == nullptr) {
			fail_message(r_ret, r_error, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.", 1, Variant::NIL);
			return;
		}
		const Object *value_object = value.get_validated_object_with_check(freed);
		if (freed) {
			fail_message(r_ret, r_error, "Value argument is a previously freed instance.", 0, Variant::NIL);
			return;
		}
		if (value_object == nullptr) {
			*r_ret = false;
			return;
		}
		if (const VXScriptNativeClass *native = Object::cast_to<VXScriptNativeClass>(type_object)) {
			*r_ret = ClassDB::is_parent_class(value_object->get_class_name(), native->get_name());
			return;
		}
		const Script *script = Object::cast_to<Script>(type_object);
		if (script == nullptr) {
			fail_message(r_ret, r_error, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.", 1, Variant::NIL);
			return;
		}
		const ScriptInstance *instance = value_object->get_script_instance();
		Ref<Script> value_script = instance ? instance->get_script() : Ref<Script>();
		while (value_script.is_valid()) {
			if (value_script.ptr() == script) {
				*r_ret = true;
				return;
			}
			value_script = value_script->get_base_script();
		}
		*r_ret = false;
	}
};

// --- Table ----------------------------------------------------------------------

namespace {

AHashMap<StringName, VXScriptUtilityFunctions::FunctionInfo> utility_function_table;
List<StringName> *utility_function_names = nullptr;

const VXScriptUtilityFunctions::FunctionInfo *find_info(const StringName &p_function) {
	return utility_function_table.getptr(p_function);
}

PropertyInfo any_value(const char *p_name) {
	return PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

MethodInfo returning(const PropertyInfo &p_return, MethodInfo p_info) {
	p_info.return_info = p_return;
	return p_info;
}

MethodInfo returning(Variant::Type p_type, MethodInfo p_info) {
	p_info.return_info.type = p_type;
	return p_info;
}

MethodInfo vararg(MethodInfo p_info) {
	p_info.flags |= METHOD_FLAG_VARARG;
	return p_info;
}

// The registered name is the body's name without one leading underscore.
String registered_name(const char *p_body_name) {
	return p_body_name[0] == '_' ? String(p_body_name + 1) : String(p_body_name);
}

} // namespace

#define REGISTER_FUNCTION(m_body, m_info, m_constant)                                                      \
	{                                                                                                      \
		const String registered = registered_name(#m_body);                                                \
		MethodInfo registered_info = m_info;                                                               \
		registered_info.name = registered;                                                                 \
		_register_function(StringName(registered), VXScriptUtilityFunctionsDefinitions::m_body, registered_info, m_constant); \
	}

void VXScriptUtilityFunctions::register_functions() {
	REGISTER_FUNCTION(convert, returning(any_value(""), MethodInfo("convert", any_value("what"), PropertyInfo(Variant::INT, "type", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Variant.Type"))), true);
	REGISTER_FUNCTION(type_exists, returning(Variant::BOOL, MethodInfo("type_exists", PropertyInfo(Variant::STRING_NAME, "type"))), true);
	REGISTER_FUNCTION(_char, returning(Variant::STRING, MethodInfo("char", PropertyInfo(Variant::INT, "code"))), true);
	REGISTER_FUNCTION(ord, returning(Variant::INT, MethodInfo("ord", PropertyInfo(Variant::STRING, "char"))), true);
	REGISTER_FUNCTION(range, vararg(returning(Variant::ARRAY, MethodInfo("range"))), false);
	REGISTER_FUNCTION(load, returning(PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), MethodInfo("load", PropertyInfo(Variant::STRING, "path"))), false);
	REGISTER_FUNCTION(inst_to_dict, returning(Variant::DICTIONARY, MethodInfo("inst_to_dict", PropertyInfo(Variant::OBJECT, "instance"))), false);
	REGISTER_FUNCTION(dict_to_inst, returning(Variant::OBJECT, MethodInfo("dict_to_inst", PropertyInfo(Variant::DICTIONARY, "dictionary"))), false);
	{
		MethodInfo info = returning(Variant::COLOR, MethodInfo("Color8", PropertyInfo(Variant::INT, "r8"), PropertyInfo(Variant::INT, "g8"), PropertyInfo(Variant::INT, "b8"), PropertyInfo(Variant::INT, "a8")));
		info.default_args.push_back(255);
		REGISTER_FUNCTION(Color8, info, true);
	}
	REGISTER_FUNCTION(print_debug, vararg(MethodInfo("print_debug")), false);
	REGISTER_FUNCTION(print_stack, MethodInfo("print_stack"), false);
	REGISTER_FUNCTION(get_stack, returning(Variant::ARRAY, MethodInfo("get_stack")), false);
	REGISTER_FUNCTION(len, returning(Variant::INT, MethodInfo("len", any_value("var"))), true);
	REGISTER_FUNCTION(is_instance_of, returning(Variant::BOOL, MethodInfo("is_instance_of", any_value("value"), any_value("type"))), true);
}

#undef REGISTER_FUNCTION

void VXScriptUtilityFunctions::unregister_functions() {
	if (utility_function_names) {
		memdelete(utility_function_names);
		utility_function_names = nullptr;
	}
	utility_function_table.reset();
}

void VXScriptUtilityFunctions::_register_function(const StringName &p_name, FunctionPtr p_function, const MethodInfo &p_info, bool p_is_constant) {
	ERR_FAIL_COND(utility_function_table.has(p_name));
	FunctionInfo function;
	function.function = p_function;
	function.info = p_info;
	function.is_constant = p_is_constant;
	utility_function_table.insert(p_name, function);
	if (utility_function_names == nullptr) {
		utility_function_names = memnew(List<StringName>);
	}
	utility_function_names->push_back(p_name);
}

bool VXScriptUtilityFunctions::function_exists(const StringName &p_function) {
	return utility_function_table.has(p_function);
}

void VXScriptUtilityFunctions::get_function_list(List<StringName> *r_functions) {
	if (utility_function_names == nullptr) {
		return;
	}
	for (const List<StringName>::Element *e = utility_function_names->front(); e; e = e->next()) {
		r_functions->push_back(e->get());
	}
}

VXScriptUtilityFunctions::FunctionPtr VXScriptUtilityFunctions::get_function(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, nullptr);
	return info->function;
}

bool VXScriptUtilityFunctions::has_function_return_value(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->info.return_info.type != Variant::NIL || (info->info.return_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT) != 0;
}

Variant::Type VXScriptUtilityFunctions::get_function_return_type(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, Variant::NIL);
	return info->info.return_info.type;
}

StringName VXScriptUtilityFunctions::get_function_return_class(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, StringName());
	return info->info.return_info.class_name;
}

Variant::Type VXScriptUtilityFunctions::get_function_argument_type(const StringName &p_function, int p_arg) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, Variant::NIL);
	ERR_FAIL_INDEX_V(p_arg, info->info.arguments.size(), Variant::NIL);
	return info->info.arguments[p_arg].type;
}

int VXScriptUtilityFunctions::get_function_argument_count(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, 0);
	return int(info->info.arguments.size());
}

bool VXScriptUtilityFunctions::is_function_vararg(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, false);
	return (info->info.flags & METHOD_FLAG_VARARG) != 0;
}

bool VXScriptUtilityFunctions::is_function_constant(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->is_constant;
}

MethodInfo VXScriptUtilityFunctions::get_function_info(const StringName &p_function) {
	const FunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, MethodInfo());
	return info->info;
}
