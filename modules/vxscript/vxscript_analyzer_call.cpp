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
		// One table lookup; an object value offers no built-in methods.
		const Variant::Type type = p_base_type.builtin_type;
		if (type == Variant::OBJECT || !Variant::has_builtin_method(type, p_function)) {
			return false;
		}
		const MethodInfo info = Variant::get_builtin_method_info(type, p_function);
		function_signature_from_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		if (was_enum && !(r_method_flags & METHOD_FLAG_STATIC) && !(info.flags & METHOD_FLAG_CONST)) {
			push_error(vformat("Cannot call non-const Dictionary function \"%s()\" on enum \"%s\".", p_function, p_base_type.enum_type), p_source);
		}
		return true;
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

// --- Call reduction ---

namespace {

bool is_object_kind(const DataType &p_type) {
	return p_type.kind == DataType::BUILTIN || p_type.kind == DataType::NATIVE || p_type.kind == DataType::SCRIPT || p_type.kind == DataType::CLASS || p_type.kind == DataType::ENUM;
}

} // namespace

void VXScriptAnalyzer::count_signal_use(const VXScriptParser::ExpressionNode *p_name) {
	if (p_name == nullptr || !p_name->is_constant || parser->current_class == nullptr) {
		return;
	}
	const StringName name = p_name->reduced_value;
	if (parser->current_class->has_member(name)) {
		const VXScriptParser::ClassNode::Member member = parser->current_class->get_member(name);
		if (member.type == VXScriptParser::ClassNode::Member::SIGNAL) {
			static_cast<VXScriptParser::SignalNode *>(member.node)->usages++;
		}
	}
}

void VXScriptAnalyzer::reduce_call(VXScriptParser::CallNode *p_call, bool p_is_await, bool p_is_root) {
	bool all_constant = true;
	HashMap<int, VXScriptParser::ArrayNode *> arrays;
	HashMap<int, VXScriptParser::DictionaryNode *> dictionaries;
	for (int i = 0; i < p_call->arguments.size(); i++) {
		VXScriptParser::ExpressionNode *argument = p_call->arguments[i];
		if (!argument->reduced) {
			reduce_expression(argument);
		}
		if (argument->type == VXScriptParser::Node::ARRAY) {
			arrays.insert(i, static_cast<VXScriptParser::ArrayNode *>(argument));
		} else if (argument->type == VXScriptParser::Node::DICTIONARY) {
			dictionaries.insert(i, static_cast<VXScriptParser::DictionaryNode *>(argument));
		}
		all_constant = all_constant && argument->is_constant;
	}

	if (!p_call->is_super && p_call->callee != nullptr && p_call->callee->type == VXScriptParser::Node::IDENTIFIER) {
		if (reduce_builtin_call(p_call, all_constant, p_is_await, p_is_root)) {
			return;
		}
	}

	DataType call_type;
	call_type.kind = DataType::VARIANT;
	DataType base_type;
	bool is_self = false;
	if (p_call->is_super) {
		base_type = parser->current_class->base_type;
		base_type.is_meta_type = false;
		is_self = true;
		if (p_call->callee == nullptr && current_lambda != nullptr) {
			push_error("Cannot use `super()` inside a lambda.", p_call);
		}
	} else if (p_call->callee != nullptr && p_call->callee->type == VXScriptParser::Node::IDENTIFIER) {
		base_type = parser->current_class->get_datatype();
		base_type.is_meta_type = false;
		is_self = true;
	} else if (p_call->callee != nullptr && p_call->callee->type == VXScriptParser::Node::SUBSCRIPT && static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->is_attribute && static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->base != nullptr && static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->attribute != nullptr) {
		VXScriptParser::ExpressionNode *base = static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->base;
		const Variant::Type builtin = base->type == VXScriptParser::Node::IDENTIFIER ? VXScriptParser::get_builtin_type(static_cast<VXScriptParser::IdentifierNode *>(base)->name) : Variant::VARIANT_MAX;
		if (builtin < Variant::VARIANT_MAX) {
			base_type.kind = DataType::BUILTIN;
			base_type.type_source = DataType::ANNOTATED_EXPLICIT;
			base_type.is_constant = true;
			base_type.is_meta_type = true;
			base_type.builtin_type = builtin;
		} else {
			if (!base->reduced) {
				reduce_expression(base);
			}
			base_type = base->get_datatype();
			is_self = base->type == VXScriptParser::Node::SELF;
		}
	} else {
		// An indexed or computed callee is only known when it runs.
		p_call->set_datatype(call_type);
		mark_node_unsafe(p_call);
		return;
	}

	bool is_constructor = false;
	if ((base_type.is_meta_type || (p_call->callee != nullptr && p_call->callee->type == VXScriptParser::Node::IDENTIFIER)) && p_call->function_name == StringName("new")) {
		if (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(base_type.native_type)) {
			push_error(vformat("Cannot construct native class \"%s\" because it is an engine singleton.", base_type.native_type), p_call);
			p_call->set_datatype(call_type);
			return;
		}
		if ((base_type.kind == DataType::CLASS && base_type.class_type != nullptr && base_type.class_type->is_abstract) || (base_type.kind == DataType::SCRIPT && base_type.script_type.is_valid() && base_type.script_type->is_abstract())) {
			push_error(vformat("Cannot construct abstract class \"%s\".", base_type.to_string()), p_call);
		}
		is_constructor = true;
	}

	DataType return_type;
	List<DataType> par_types;
	int default_arg_count = 0;
	uint64_t method_flags = 0;
	if (get_function_signature(p_call, is_constructor, base_type, p_call->function_name, return_type, par_types, default_arg_count, method_flags)) {
		p_call->is_static = (method_flags & METHOD_FLAG_STATIC) != 0;
		if (p_call->is_super) {
			if (method_flags & METHOD_FLAG_VIRTUAL) {
				push_error(vformat("Cannot call the parent class' virtual function \"%s()\" because it hasn't been defined.", p_call->function_name), p_call);
			} else if (method_flags & METHOD_FLAG_VIRTUAL_REQUIRED) {
				push_error(vformat("Cannot call the parent class' abstract function \"%s()\" because it hasn't been defined.", p_call->function_name), p_call);
			}
		}

		Vector<DataType> parameters;
		for (const List<DataType>::Element *E = par_types.front(); E; E = E->next()) {
			parameters.push_back(E->get());
		}
		for (const KeyValuePair<int, VXScriptParser::ArrayNode *> &E : arrays) {
			if (E.key < parameters.size() && parameters[E.key].is_hard_type() && parameters[E.key].has_container_element_types()) {
				update_array_literal_element_type(E.value, parameters[E.key].get_container_element_type(0));
			}
		}
		for (const KeyValuePair<int, VXScriptParser::DictionaryNode *> &E : dictionaries) {
			if (E.key < parameters.size() && parameters[E.key].is_hard_type() && parameters[E.key].has_container_element_types()) {
				const DataType &parameter = parameters[E.key];
				DataType value_type;
				value_type.kind = DataType::VARIANT;
				value_type.type_source = DataType::INFERRED;
				if (parameter.container_element_types.size() > 1) {
					value_type = parameter.get_container_element_type(1);
				}
				update_dictionary_literal_element_type(E.value, parameter.get_container_element_type(0), value_type);
			}
		}
		validate_call_arg(par_types, default_arg_count, (method_flags & METHOD_FLAG_VARARG) != 0, p_call);

		bool check_self = is_self;
		if (base_type.kind == DataType::ENUM) {
			base_type.is_meta_type = false;
		} else if (!is_self && base_type.is_meta_type && !p_call->is_static) {
			base_type.is_meta_type = false;
			push_error(vformat("Cannot call non-static function \"%s()\" on the class \"%s\" directly. Make an instance instead.", p_call->function_name, base_type.to_string()), p_call);
		}
		if (check_self && !p_call->is_static) {
			if (!static_context) {
				mark_lambda_use_self();
			} else {
				VXScriptParser::FunctionNode *function = parser->current_function;
				while (function != nullptr && function->source_lambda != nullptr) {
					function = function->source_lambda->parent_function;
				}
				if (function == nullptr) {
					push_error(vformat("Cannot call non-static function \"%s()\" from a static variable initializer.", p_call->function_name), p_call);
				} else {
					push_error(vformat("Cannot call non-static function \"%s()\" from the static function \"%s()\".", p_call->function_name, function->identifier->name), p_call);
				}
			}
		}

		if (p_is_root) {
			const bool super_init = p_call->is_super && p_call->function_name == StringName("_init");
			if (return_type.kind != DataType::UNRESOLVED && return_type.builtin_type != Variant::NIL && !super_init) {
				parser->push_warning(p_call, VXScriptWarning::RETURN_VALUE_DISCARDED, { String(p_call->function_name) });
			}
		} else if (!p_is_await && return_type.is_hard_type() && return_type.kind == DataType::BUILTIN && return_type.builtin_type == Variant::NIL) {
			push_error(vformat("Cannot get return value of call to \"%s()\" because it returns \"void\".", p_call->function_name), p_call);
		}
		if ((method_flags & METHOD_FLAG_STATIC) && !is_constructor && !base_type.is_meta_type && !is_self) {
			parser->push_warning(p_call, VXScriptWarning::STATIC_CALLED_ON_INSTANCE, { String(p_call->function_name), base_type.to_string() });
		}
		if (is_self && !p_call->arguments.is_empty()) {
			const StringName name = p_call->function_name;
			if (name == StringName("emit_signal") || name == StringName("connect") || name == StringName("disconnect")) {
				count_signal_use(p_call->arguments[0]);
			}
		}
		call_type = return_type;
	} else {
		reduce_call_not_found(p_call, base_type, is_self);
	}

	if (call_type.is_coroutine && !p_is_await) {
		if (!p_is_root) {
			push_error(vformat("Function \"%s()\" is a coroutine, so it must be called with \"await\".", p_call->function_name), p_call);
		} else {
			parser->push_warning(p_call, VXScriptWarning::MISSING_AWAIT);
		}
	}
	p_call->set_datatype(call_type);
}

void VXScriptAnalyzer::reduce_call_not_found(VXScriptParser::CallNode *p_call, const DataType &p_base_type, bool p_is_self) {
	const StringName name = p_call->function_name;
	if (p_base_type.kind == DataType::ENUM && p_base_type.is_meta_type) {
		if (p_base_type.builtin_type == Variant::DICTIONARY) {
			push_error(vformat("Enums only have Dictionary built-in methods. Function \"%s()\" does not exist for enum \"%s\".", name, p_base_type.enum_type), p_call->callee);
		} else {
			push_error(vformat("The native enum \"%s\" does not behave like Dictionary and does not have methods of its own.", p_base_type.enum_type), p_call->callee);
		}
	}

	bool report_self = p_is_self;
	if (!p_call->is_super && p_call->callee != nullptr) {
		VXScriptParser::IdentifierNode *member = p_call->callee->type == VXScriptParser::Node::IDENTIFIER
				? static_cast<VXScriptParser::IdentifierNode *>(p_call->callee)
				: static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->attribute;
		if (member != nullptr) {
			reduce_identifier_from_base(member, &p_base_type);
			const DataType member_type = member->get_datatype();
			if (is_object_kind(member_type)) {
				if (member_type.builtin_type == Variant::CALLABLE) {
					push_error(vformat("Name \"%s\" is a Callable. You can call it with \"%s.call()\" instead.", name, name), p_call->callee);
				} else {
					push_error(vformat("Name \"%s\" called as a function but is a \"%s\".", name, member_type.to_string()), p_call->callee);
				}
				return;
			}
			if (!p_is_self && (!p_base_type.is_hard_type() || p_base_type.kind != DataType::BUILTIN)) {
				parser->push_warning(p_call, VXScriptWarning::UNSAFE_METHOD_ACCESS, { String(name), p_base_type.to_string() });
				mark_node_unsafe(p_call);
			}
		}
	}
	if (!report_self) {
		if (!p_base_type.is_hard_type()) {
			return;
		}
		if (p_base_type.kind != DataType::BUILTIN) {
			if (!p_call->is_super && p_base_type.is_meta_type) {
				push_error(vformat("Static function \"%s()\" not found in base \"%s\".", name, p_base_type.to_string()), p_call);
			}
			return;
		}
	}
	const String base_text = p_is_self && !p_call->is_super ? String("self") : p_base_type.to_string();
	push_error(vformat("Function \"%s()\" not found in base %s.", name, base_text), p_call->is_super ? static_cast<VXScriptParser::Node *>(p_call) : static_cast<VXScriptParser::Node *>(p_call->callee));
}

void VXScriptAnalyzer::reduce_await(VXScriptParser::AwaitNode *p_await) {
	if (p_await->awaited == nullptr) {
		DataType dynamic;
		dynamic.kind = DataType::VARIANT;
		dynamic.type_source = DataType::UNDETECTED;
		p_await->set_datatype(dynamic);
		return;
	}
	if (p_await->awaited->type == VXScriptParser::Node::CALL) {
		reduce_call(static_cast<VXScriptParser::CallNode *>(p_await->awaited), true, false);
	} else if (!p_await->awaited->reduced) {
		reduce_expression(p_await->awaited);
	}
	DataType awaited_type = p_await->awaited->get_datatype();
	if (awaited_type.is_hard_type() && awaited_type.kind == DataType::BUILTIN && awaited_type.builtin_type == Variant::SIGNAL) {
		// A signal's arguments are only known when it is emitted.
		awaited_type.kind = DataType::VARIANT;
		awaited_type.type_source = DataType::UNDETECTED;
	} else if (p_await->awaited->is_constant) {
		p_await->is_constant = true;
		p_await->reduced_value = p_await->awaited->reduced_value;
	}
	awaited_type.is_coroutine = false;
	p_await->set_datatype(awaited_type);

	const DataType original = p_await->awaited->get_datatype();
	if (!original.is_coroutine && is_object_kind(original) && original.builtin_type != Variant::SIGNAL) {
		parser->push_warning(p_await, VXScriptWarning::REDUNDANT_AWAIT);
	}
}
