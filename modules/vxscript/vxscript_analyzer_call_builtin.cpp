// VXScript analyzer: calls written as a plain name that are not methods of
// the class: "Object()", built-in type constructors, the script language's
// utility functions and the engine's. Constant calls of pure functions are
// folded here.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;

namespace {

bool is_foldable_builtin(Variant::Type p_type) {
	return p_type <= Variant::RID || p_type == Variant::CALLABLE || p_type == Variant::SIGNAL;
}

// Pointers to the arguments' folded values, in order.
Vector<const Variant *> folded_arguments(const VXScriptParser::CallNode *p_call) {
	Vector<const Variant *> arguments;
	for (int i = 0; i < p_call->arguments.size(); i++) {
		arguments.push_back(&p_call->arguments[i]->reduced_value);
	}
	return arguments;
}

// "int" then, for each accepted type, "\" or \"float" style separators: the
// list reads as separately quoted names inside the warning's quotes.
String accepted_types_text(const StringName &p_function, Variant::Type p_target) {
	Vector<String> accepted;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type type = Variant::Type(i);
		if (type != p_target && Variant::can_convert_strict(type, p_target)) {
			accepted.push_back(Variant::get_type_name(type));
		}
	}
	String text = p_function;
	for (int i = 0; i < accepted.size(); i++) {
		String separator;
		if (accepted.size() == 1) {
			separator = " or ";
		} else {
			separator = i == accepted.size() - 1 ? ", or " : ", ";
		}
		text += "\"" + separator + "\"" + accepted[i];
	}
	return text;
}

} // namespace

bool VXScriptAnalyzer::reduce_builtin_call(VXScriptParser::CallNode *p_call, bool p_all_constant, bool p_is_await, bool p_is_root) {
	const StringName name = p_call->function_name;
	if (name == StringName("Object")) {
		push_error("Invalid constructor \"Object()\", use \"Object.new()\" instead.", p_call);
		p_call->set_datatype(DataType());
		return true;
	}
	const Variant::Type builtin = VXScriptParser::get_builtin_type(name);
	if (builtin < Variant::VARIANT_MAX) {
		reduce_builtin_constructor(p_call, builtin, p_all_constant);
		return true;
	}
	if (VXScriptUtilityFunctions::function_exists(name)) {
		const MethodInfo info = VXScriptUtilityFunctions::get_function_info(name);
		const bool fold = p_all_constant && VXScriptUtilityFunctions::is_function_constant(name);
		reduce_utility_call(p_call, info, fold ? VXScriptUtilityFunctions::get_function(name) : nullptr, fold, p_is_await, p_is_root);
		return true;
	}
	if (Variant::has_utility_function(name)) {
		const MethodInfo info = info_from_utility_func(name);
		const bool fold = p_all_constant && Variant::get_utility_function_category(name) == UtilityFunctionCategory::math;
		reduce_utility_call(p_call, info, nullptr, fold, p_is_await, p_is_root);
		return true;
	}
	return false;
}

void VXScriptAnalyzer::reduce_builtin_constructor(VXScriptParser::CallNode *p_call, Variant::Type p_type, bool p_all_constant) {
	const StringName name = p_call->function_name;
	const String type_name = Variant::get_type_name(p_type);
	DataType call_type;
	call_type.kind = DataType::BUILTIN;
	call_type.type_source = DataType::ANNOTATED_EXPLICIT;
	call_type.builtin_type = p_type;
	const int count = p_call->arguments.size();

	bool resolved = false;
	if (is_foldable_builtin(p_type) && p_all_constant) {
		resolved = true;
		Vector<const Variant *> arguments = folded_arguments(p_call);
		Variant value;
		Callable::CallError error;
		Variant::construct(p_type, value, arguments.ptrw(), count, error);
		switch (error.error) {
			case Callable::CallError::CALL_OK:
				p_call->is_constant = true;
				p_call->reduced_value = value;
				break;
			case Callable::CallError::CALL_METHOD_NOT_FOUND:
				push_error(vformat("No constructor of \"%s\" matches the signature \"%s\".", type_name, constructor_signature_text(p_call, p_type)), p_call->callee);
				break;
			case Callable::CallError::CALL_INVALID_ARGUMENT:
				if (error.argument >= 0 && error.argument < count) {
					push_error(vformat("Invalid argument for \"%s()\" constructor: argument %d should be \"%s\" but is \"%s\".", type_name, error.argument + 1, Variant::get_type_name(Variant::Type(error.expected)), p_call->arguments[error.argument]->get_datatype().to_string()), p_call->arguments[error.argument]);
				}
				break;
			case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
				push_error(vformat("Too many arguments for \"%s()\" constructor. Received %d but expected %d.", type_name, count, error.expected), p_call);
				break;
			case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
				push_error(vformat("Too few arguments for \"%s()\" constructor. Received %d but expected %d.", type_name, count, error.expected), p_call);
				break;
			default:
				break;
		}
	}

	if (!resolved && count == 1) {
		VXScriptParser::ExpressionNode *argument = p_call->arguments[0];
		const DataType argument_type = argument->get_datatype();
		if (!argument_type.is_hard_type() || argument_type.is_variant()) {
			mark_node_unsafe(p_call);
			parser->push_warning(argument, VXScriptWarning::UNSAFE_CALL_ARGUMENT, { "1", "constructor", String(name), accepted_types_text(name, p_type), "Variant" });
			p_call->set_datatype(call_type);
			return;
		}
		if (argument_type.kind == DataType::BUILTIN && argument_type.builtin_type == p_type) {
			p_call->set_datatype(call_type);
			return;
		}
	}

	if (!resolved) {
		List<MethodInfo> constructors;
		Variant::get_constructor_list(p_type, &constructors);
		bool matched = false;
		for (const List<MethodInfo>::Element *E = constructors.front(); E && !matched; E = E->next()) {
			const MethodInfo &info = E->get();
			const int parameters = info.arguments.size();
			const int defaults = info.default_args.size();
			if (count < parameters - defaults || count > parameters) {
				continue;
			}
			bool accepted = true;
			for (int i = 0; i < count && accepted; i++) {
				const DataType parameter = type_from_property(info.arguments[i], true);
				const DataType argument = p_call->arguments[i]->get_datatype();
				if (!check_type_compatibility(parameter, argument, true)) {
					accepted = false;
				} else if (parameter.builtin_type == Variant::INT && argument.builtin_type == Variant::FLOAT && p_type != Variant::INT) {
					parser->push_warning(p_call, VXScriptWarning::NARROWING_CONVERSION, { String(name) });
				}
			}
			if (!accepted) {
				continue;
			}
			matched = true;
			for (int i = 0; i < count; i++) {
				VXScriptParser::ExpressionNode *argument = p_call->arguments[i];
				const DataType parameter = type_from_property(info.arguments[i], true);
				if (argument->is_constant) {
					update_const_expression_builtin_type(argument, parameter, "pass");
				}
				if (parameter.is_hard_type() && parameter.is_variant()) {
					continue;
				}
				const DataType argument_type = argument->get_datatype();
				if (!argument_type.is_hard_type() || argument_type.is_variant()) {
					mark_node_unsafe(p_call);
					parser->push_warning(argument, VXScriptWarning::UNSAFE_CALL_ARGUMENT, { itos(i + 1), "constructor", String(name), parameter.to_string(), argument_type.is_hard_type() ? argument_type.to_string() : String("Variant") });
				}
			}
			call_type = type_from_property(info.return_info);
		}
		if (!matched) {
			push_error(vformat("No constructor of \"%s\" matches the signature \"%s\".", type_name, constructor_signature_text(p_call, p_type)), p_call);
		}
	}

	if (p_type == Variant::SIGNAL && p_call->arguments.size() >= 2 && p_call->arguments[0]->type == VXScriptParser::Node::SELF) {
		count_signal_use(p_call->arguments[1]);
	}
	p_call->set_datatype(call_type);
}

String VXScriptAnalyzer::constructor_signature_text(const VXScriptParser::CallNode *p_call, Variant::Type p_type) {
	String text = Variant::get_type_name(p_type) + "(";
	for (int i = 0; i < p_call->arguments.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += p_call->arguments[i]->get_datatype().to_string();
	}
	return text + ")";
}

void VXScriptAnalyzer::reduce_utility_call(VXScriptParser::CallNode *p_call, const MethodInfo &p_info, void (*p_script_function)(Variant *, const Variant **, int, Callable::CallError &), bool p_fold, bool p_is_await, bool p_is_root) {
	const StringName name = p_call->function_name;
	const bool returns_void = p_info.return_info.type == Variant::NIL && !(p_info.return_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	if (!p_is_root && !p_is_await && returns_void) {
		push_error(vformat("Cannot get return value of call to \"%s()\" because it returns \"void\".", name), p_call);
	}
	if (p_fold) {
		Vector<const Variant *> arguments = folded_arguments(p_call);
		const int count = arguments.size();
		Variant value;
		Callable::CallError error;
		if (p_script_function != nullptr) {
			p_script_function(&value, arguments.ptrw(), count, error);
		} else {
			Variant::call_utility_function(name, &value, arguments.ptrw(), count, error);
		}
		switch (error.error) {
			case Callable::CallError::CALL_OK:
				p_call->is_constant = true;
				p_call->reduced_value = value;
				break;
			case Callable::CallError::CALL_METHOD_NOT_FOUND:
				push_error(vformat("Invalid call for function \"%s\".", name), p_call);
				break;
			case Callable::CallError::CALL_INVALID_ARGUMENT:
				if (error.argument >= 0 && error.argument < count) {
					VXScriptParser::ExpressionNode *argument = p_call->arguments[error.argument];
					if (value.get_type() == Variant::STRING && !String(value).is_empty()) {
						push_error(vformat("Invalid argument for \"%s()\" function: %s", name, String(value)), argument);
					} else {
						push_error(vformat("Invalid argument for \"%s()\" function: argument %d should be \"%s\" but is \"%s\".", name, error.argument + 1, Variant::get_type_name(Variant::Type(error.expected)), argument->get_datatype().to_string()), argument);
					}
				}
				break;
			case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
				push_error(vformat("Too many arguments for \"%s()\" call. Expected at most %d but received %d.", name, error.expected, count), p_call);
				break;
			case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
				push_error(vformat("Too few arguments for \"%s()\" call. Expected at least %d but received %d.", name, error.expected, count), p_call);
				break;
			default:
				break;
		}
	} else {
		validate_call_arg(p_info, p_call);
	}
	p_call->set_datatype(type_from_property(p_info.return_info));
}
