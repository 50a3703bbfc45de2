// VXScript analyzer: the signature of a called function, found in enums,
// built-in types, the script's own classes, script resources and the class
// database, and the check of a call's arguments against it.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;

bool VXScriptAnalyzer::get_function_signature(VXScriptParser::Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint64_t &r_method_flags, StringName *r_native_class) {
	r_method_flags = METHOD_FLAGS_DEFAULT;
	r_default_arg_count = 0;
	if (r_native_class != nullptr) {
		*r_native_class = StringName();
	}
	StringName function_name = p_function;

	bool was_enum = false;
	if (p_base_type.kind == DataType::ENUM) {
		if (!p_base_type.is_meta_type) {
			push_error("Cannot call function on enum value.", p_source);
			return false;
		}
		was_enum = true;
		p_base_type.kind = DataType::BUILTIN;
		p_base_type.is_meta_type = false;
	}

	if (p_base_type.kind == DataType::BUILTIN) {
		Callable::CallError error;
		Variant base;
		Variant::construct(p_base_type.builtin_type, base, nullptr, 0, error);
		ERR_FAIL_COND_V_MSG(error.error != Callable::CallError::CALL_OK, false, "Could not construct base Variant type.");

		List<MethodInfo> methods;
		base.get_method_list(&methods);
		for (const List<MethodInfo>::Element *M = methods.front(); M; M = M->next()) {
			const MethodInfo &E = M->get();
			if (E.name != p_function) {
				continue;
			}
			function_signature_from_info(E, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
			if (was_enum && !(r_method_flags & METHOD_FLAG_STATIC) && !(E.flags & METHOD_FLAG_CONST)) {
				push_error(vformat("Cannot call non-const Dictionary function \"%s()\" on enum \"%s\".", p_function, p_base_type.enum_type), p_source);
			}
			return true;
		}
		return false;
	}

	const StringName base_native = p_base_type.native_type;
	if (base_native != StringName()) {
		if (!class_exists(base_native)) {
			push_error(vformat("Native class %s used in script doesn't exist or isn't exposed.", base_native), p_source);
			return false;
		}
		if (p_is_constructor && ClassDB::is_abstract(base_native)) {
			if (p_base_type.kind == DataType::CLASS) {
				push_error(vformat("Class \"%s\" cannot be constructed as it is based on abstract native class \"%s\".", p_base_type.class_type->qualified_name.get_file(), base_native), p_source);
			} else if (p_base_type.kind == DataType::SCRIPT) {
				push_error(vformat("Script \"%s\" cannot be constructed as it is based on abstract native class \"%s\".", p_base_type.script_path.get_file(), base_native), p_source);
			} else {
				push_error(vformat("Native class \"%s\" cannot be constructed as it is abstract.", base_native), p_source);
			}
			return false;
		}
	}

	if (p_is_constructor) {
		function_name = StringName("_init");
		r_method_flags |= METHOD_FLAG_STATIC;
	}

	VXScriptParser::ClassNode *base_class = p_base_type.class_type;
	VXScriptParser::FunctionNode *found_function = nullptr;
	while (found_function == nullptr && base_class != nullptr) {
		if (base_class->has_member(function_name)) {
			if (base_class->get_member(function_name).type != VXScriptParser::ClassNode::Member::FUNCTION) {
				push_error(vformat("Member \"%s\" is not a function.", function_name), p_source);
				return false;
			}
			resolve_class_member(base_class, function_name, p_source);
			found_function = static_cast<VXScriptParser::FunctionNode *>(base_class->get_member(function_name).node);
		}
		resolve_class_inheritance(base_class, p_source);
		base_class = base_class->base_type.class_type;
	}

	if (found_function != nullptr) {
		if (found_function->is_abstract) {
			r_method_flags |= METHOD_FLAG_VIRTUAL_REQUIRED;
		}
		if (p_is_constructor || found_function->is_static) {
			r_method_flags |= METHOD_FLAG_STATIC;
		}
		for (int i = 0; i < found_function->parameters.size(); i++) {
			const VXScriptParser::ParameterNode *parameter = found_function->parameters[i];
			r_par_types.push_back(parameter->get_datatype());
			if (parameter->initializer != nullptr) {
				r_default_arg_count++;
			}
		}
		if (found_function->rest_parameter != nullptr) {
			r_method_flags |= METHOD_FLAG_VARARG;
		}
		r_return_type = p_is_constructor ? p_base_type : found_function->get_datatype();
		r_return_type.is_meta_type = false;
		r_return_type.is_coroutine = found_function->is_coroutine;
		return true;
	}

	Ref<Script> base_script = p_base_type.script_type;
	while (base_script.is_valid() && base_script->has_method(function_name)) {
		const MethodInfo info = base_script->get_method_info(function_name);
		if (info.id != 0 || info.name != StringName()) {
			return function_signature_from_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
		base_script = base_script->get_base_script();
	}

	// A script used as a value offers the methods of the script object itself.
	if (p_base_type.is_meta_type && !p_is_constructor && (p_base_type.kind == DataType::SCRIPT || p_base_type.kind == DataType::CLASS)) {
		MethodInfo info;
		StringName script_class;
		if (p_base_type.kind == DataType::SCRIPT) {
			script_class = p_base_type.script_type.is_valid() ? p_base_type.script_type->get_class_name() : StringName();
		} else {
			script_class = StringName("VXScript");
		}
		if (script_class != StringName() && ClassDB::get_method_info(script_class, function_name, &info)) {
			return function_signature_from_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
	}

	if (p_is_constructor) {
		// The implicit constructor takes nothing and gives the class itself.
		r_return_type = p_base_type;
		r_return_type.type_source = DataType::ANNOTATED_EXPLICIT;
		r_return_type.is_meta_type = false;
		return true;
	}

	MethodInfo info;
	if (ClassDB::get_method_info(base_native, function_name, &info)) {
		const bool valid = function_signature_from_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		if (valid && Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(base_native)) {
			r_method_flags |= METHOD_FLAG_STATIC;
		}
		const MethodBind *native_method = ClassDB::get_method(base_native, function_name);
		if (native_method != nullptr && r_native_class != nullptr) {
			*r_native_class = native_method->get_instance_class();
		}
		return valid;
	}
	return false;
}

void VXScriptAnalyzer::validate_call_arg(const MethodInfo &p_method, VXScriptParser::CallNode *p_call) {
	List<DataType> arg_types;
	for (int i = 0; i < p_method.arguments.size(); i++) {
		arg_types.push_back(type_from_property(p_method.arguments[i], true));
	}
	validate_call_arg(arg_types, p_method.default_args.size(), (p_method.flags & METHOD_FLAG_VARARG) != 0, p_call);
}

void VXScriptAnalyzer::validate_call_arg(const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, VXScriptParser::CallNode *p_call) {
	const int par_count = p_par_types.size();
	const int arg_count = p_call->arguments.size();
	const String function_name = p_call->function_name;

	if (arg_count < par_count - p_default_args_count) {
		push_error(vformat("Too few arguments for \"%s()\" call. Expected at least %d but received %d.", function_name, par_count - p_default_args_count, arg_count), p_call);
	}
	if (!p_is_vararg && arg_count > par_count) {
		push_error(vformat("Too many arguments for \"%s()\" call. Expected at most %d but received %d.", function_name, par_count, arg_count), p_call->arguments[par_count]);
	}

	int index = 0;
	for (const List<DataType>::Element *P = p_par_types.front(); P && index < arg_count; P = P->next()) {
		const DataType &par_type = P->get();
		VXScriptParser::ExpressionNode *argument = p_call->arguments[index];
		const String position = itos(index + 1);
		index++;
		if (par_type.is_hard_type() && argument->is_constant) {
			update_const_expression_builtin_type(argument, par_type, "pass");
		}
		const DataType arg_type = argument->get_datatype();

		if (arg_type.is_variant() || !arg_type.is_hard_type()) {
			if (!(par_type.is_hard_type() && par_type.is_variant())) {
				mark_node_unsafe(argument);
				parser->push_warning(argument, VXScriptWarning::UNSAFE_CALL_ARGUMENT, { position, "function", function_name, par_type.to_string(), arg_type.is_hard_type() ? arg_type.to_string() : String("Variant") });
			}
		} else if (par_type.is_hard_type() && !is_type_compatible(par_type, arg_type, true)) {
			if (!is_type_compatible(arg_type, par_type)) {
				push_error(vformat("Invalid argument for \"%s()\" function: argument %d should be \"%s\" but is \"%s\".", function_name, index, par_type.to_string(), arg_type.to_string()), argument);
			} else {
				mark_node_unsafe(p_call);
				parser->push_warning(argument, VXScriptWarning::UNSAFE_CALL_ARGUMENT, { position, "function", function_name, par_type.to_string(), arg_type.to_string() });
			}
		} else if (par_type.kind == DataType::BUILTIN && par_type.builtin_type == Variant::INT && arg_type.kind == DataType::BUILTIN && arg_type.builtin_type == Variant::FLOAT) {
			parser->push_warning(argument, VXScriptWarning::NARROWING_CONVERSION, { function_name });
		}
	}
}
