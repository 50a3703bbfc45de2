// VXScript analyzer: declarations (variables, constants, parameters) and the
// constant values folded from their literal initializers.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::Node VXNode;

bool VXScriptAnalyzer::container_element_parts(const DataType &p_type, const VXNode *p_source, uint32_t &r_builtin, StringName &r_class_name, Variant &r_script) {
	r_builtin = p_type.builtin_type;
	r_class_name = StringName();
	r_script = Variant();
	if (p_type.builtin_type != Variant::OBJECT) {
		return true;
	}
	r_class_name = p_type.native_type;
	if (p_type.script_type.is_valid()) {
		r_script = Variant(static_cast<Object *>(p_type.script_type.ptr()));
		return true;
	}
	// A class of this file (no script from get_class_script) is typed by
	// its native base only.
	if (p_type.kind != DataType::CLASS) {
		return true;
	}
	return get_class_script(p_type, p_source, r_script);
}

Array VXScriptAnalyzer::make_array_from_element_datatype(const DataType &p_element_type, const VXNode *p_source) {
	Array array;
	uint32_t builtin = Variant::NIL;
	StringName class_name;
	Variant script;
	if (container_element_parts(p_element_type, p_source, builtin, class_name, script)) {
		array.set_typed(builtin, class_name, script);
	}
	return array;
}

Dictionary VXScriptAnalyzer::make_dictionary_from_element_datatype(const DataType &p_key_type, const DataType &p_value_type, const VXNode *p_source) {
	Dictionary dictionary;
	uint32_t key_builtin = Variant::NIL;
	StringName key_class_name;
	Variant key_script;
	uint32_t value_builtin = Variant::NIL;
	StringName value_class_name;
	Variant value_script;
	if (container_element_parts(p_key_type, p_source, key_builtin, key_class_name, key_script) && container_element_parts(p_value_type, p_source, value_builtin, value_class_name, value_script)) {
		dictionary.set_typed(key_builtin, key_class_name, key_script, value_builtin, value_class_name, value_script);
	}
	return dictionary;
}

Variant VXScriptAnalyzer::make_call_reduced_value(VXScriptParser::CallNode *p_call, bool &r_is_reduced) {
	r_is_reduced = false;
	if (p_call->callee == nullptr || p_call->callee->type != VXNode::IDENTIFIER) {
		return Variant();
	}
	Variant::Type type = Variant::NIL;
	if (p_call->function_name == StringName("Array")) {
		type = Variant::ARRAY;
	} else if (p_call->function_name == StringName("Dictionary")) {
		type = Variant::DICTIONARY;
	} else {
		return Variant();
	}
	Vector<Variant> arguments;
	arguments.resize(p_call->arguments.size());
	for (int i = 0; i < p_call->arguments.size(); i++) {
		bool argument_reduced = false;
		arguments.write[i] = make_expression_reduced_value(p_call->arguments[i], argument_reduced);
		if (!argument_reduced) {
			return Variant();
		}
	}
	Vector<const Variant *> argument_pointers;
	argument_pointers.resize(arguments.size());
	for (int i = 0; i < arguments.size(); i++) {
		argument_pointers.write[i] = &arguments[i];
	}
	Variant value;
	Callable::CallError error;
	Variant::construct(type, value, argument_pointers.ptrw(), int(argument_pointers.size()), error);
	if (error.error != Callable::CallError::CALL_OK) {
		push_error(vformat("Failed to construct \"%s\".", Variant::get_type_name(type)), p_call);
		return Variant();
	}
	if (type == Variant::ARRAY) {
		Array array = value;
		array.make_read_only();
	} else {
		Dictionary dictionary = value;
		dictionary.make_read_only();
	}
	r_is_reduced = true;
	return value;
}

Variant VXScriptAnalyzer::make_expression_reduced_value(VXScriptParser::ExpressionNode *p_expression, bool &r_is_reduced) {
	r_is_reduced = false;
	if (p_expression == nullptr) {
		return Variant();
	}
	if (p_expression->is_constant) {
		r_is_reduced = true;
		return p_expression->reduced_value;
	}
	switch (p_expression->type) {
		case VXNode::ARRAY: {
			VXScriptParser::ArrayNode *literal = static_cast<VXScriptParser::ArrayNode *>(p_expression);
			const DataType type = literal->get_datatype();
			Array array = type.has_container_element_types() ? make_array_from_element_datatype(type.get_container_element_type(0)) : Array();
			array.resize(literal->elements.size());
			for (int i = 0; i < literal->elements.size(); i++) {
				bool element_reduced = false;
				const Variant element = make_expression_reduced_value(literal->elements[i], element_reduced);
				if (!element_reduced) {
					return Variant();
				}
				array[i] = element;
			}
			array.make_read_only();
			r_is_reduced = true;
			return array;
		}
		case VXNode::DICTIONARY: {
			VXScriptParser::DictionaryNode *literal = static_cast<VXScriptParser::DictionaryNode *>(p_expression);
			const DataType type = literal->get_datatype();
			Dictionary dictionary = type.has_container_element_types() ? make_dictionary_from_element_datatype(type.get_container_element_type_or_variant(0), type.get_container_element_type_or_variant(1)) : Dictionary();
			for (int i = 0; i < literal->elements.size(); i++) {
				bool key_reduced = false;
				const Variant key = make_expression_reduced_value(literal->elements[i].key, key_reduced);
				if (!key_reduced) {
					return Variant();
				}
				bool value_reduced = false;
				const Variant value = make_expression_reduced_value(literal->elements[i].value, value_reduced);
				if (!value_reduced) {
					return Variant();
				}
				dictionary[key] = value;
			}
			dictionary.make_read_only();
			r_is_reduced = true;
			return dictionary;
		}
		case VXNode::SUBSCRIPT: {
			VXScriptParser::SubscriptNode *subscript = static_cast<VXScriptParser::SubscriptNode *>(p_expression);
			if (subscript->base == nullptr || (subscript->is_attribute ? subscript->attribute == nullptr : subscript->index == nullptr)) {
				return Variant();
			}
			bool base_reduced = false;
			const Variant base = make_expression_reduced_value(subscript->base, base_reduced);
			if (!base_reduced) {
				return Variant();
			}
			bool valid = false;
			Variant value;
			if (subscript->is_attribute) {
				value = base.get_named(subscript->attribute->name, valid);
			} else {
				bool index_reduced = false;
				const Variant index = make_expression_reduced_value(subscript->index, index_reduced);
				if (!index_reduced) {
					return Variant();
				}
				value = base.get(index, &valid);
			}
			r_is_reduced = valid;
			return valid ? value : Variant();
		}
		case VXNode::CALL:
			return make_call_reduced_value(static_cast<VXScriptParser::CallNode *>(p_expression), r_is_reduced);
		default:
			return Variant();
	}
}

void VXScriptAnalyzer::resolve_assignable(VXScriptParser::AssignableNode *p_assignable, const char *p_kind) {
	DataType type;
	type.kind = DataType::VARIANT;
	const bool is_constant = p_assignable->type == VXNode::CONSTANT;
	const bool is_parameter = p_assignable->type == VXNode::PARAMETER;
	const String name = p_assignable->identifier != nullptr ? String(p_assignable->identifier->name) : String();
	const String declaration_word = is_constant ? "Constant" : (is_parameter ? "Parameter" : "Variable");

	VXScriptParser::IdentifierNode *identifier = p_assignable->identifier;
	if (identifier != nullptr && identifier->suite != nullptr && identifier->suite->parent_block != nullptr && identifier->suite->parent_block->has_local(identifier->name)) {
		const VXScriptParser::SuiteNode::Local &local = identifier->suite->parent_block->get_local(identifier->name);
		parser->push_warning(identifier, VXScriptWarning::CONFUSABLE_LOCAL_DECLARATION, { local.get_name(), name });
	}

	DataType specified;
	if (p_assignable->datatype_specifier != nullptr) {
		specified = type_from_metatype(resolve_datatype(p_assignable->datatype_specifier));
		type = specified;
	}

	VXScriptParser::ExpressionNode *initializer = p_assignable->initializer;
	if (initializer != nullptr) {
		reduce_expression(initializer);
		if (specified.is_set()) {
			if (initializer->type == VXNode::ARRAY && specified.has_container_element_types()) {
				update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(initializer), specified.get_container_element_type(0));
			} else if (initializer->type == VXNode::DICTIONARY && specified.has_container_element_types()) {
				update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(initializer), specified.get_container_element_type_or_variant(0), specified.get_container_element_type_or_variant(1));
			}
		}
		if (is_constant && !initializer->is_constant) {
			bool is_reduced = false;
			const Variant value = make_expression_reduced_value(initializer, is_reduced);
			if (is_reduced) {
				initializer->is_constant = true;
				initializer->reduced_value = value;
			} else {
				push_error(vformat("Assigned value for %s \"%s\" isn't a constant expression.", p_kind, name), initializer);
			}
		}
		if (specified.is_set() && initializer->is_constant) {
			update_const_expression_builtin_type(initializer, specified, "assign");
		}
		const DataType initializer_type = initializer->get_datatype();

		if (p_assignable->infer_datatype) {
			if (!initializer_type.is_set() || !initializer_type.is_hard_type()) {
				push_error(vformat("Cannot infer the type of \"%s\" %s because the value doesn't have a set type.", name, p_kind), initializer);
			} else if (initializer_type.kind == DataType::BUILTIN && initializer_type.builtin_type == Variant::NIL && !is_constant) {
				push_error(vformat("Cannot infer the type of \"%s\" %s because the value is \"null\".", name, p_kind), initializer);
			}
			if (initializer_type.is_hard_type() && initializer_type.is_variant()) {
				parser->push_warning(p_assignable, VXScriptWarning::INFERENCE_ON_VARIANT, { String(p_kind) });
			}
		} else if (!initializer_type.is_set()) {
			push_error(vformat("Could not resolve type for %s \"%s\".", p_kind, name), initializer);
		}

		if (!specified.is_set()) {
			type = initializer_type;
			if (!type.is_set() || (type.is_hard_type() && type.kind == DataType::BUILTIN && type.builtin_type == Variant::NIL && !is_constant)) {
				type.kind = DataType::VARIANT;
			}
			type.type_source = p_assignable->infer_datatype || is_constant ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		} else if (!specified.is_variant()) {
			if (initializer_type.is_variant()) {
				mark_node_unsafe(initializer);
				p_assignable->use_conversion_assign = true;
			} else if (!initializer_type.is_hard_type()) {
				mark_node_unsafe(initializer);
				p_assignable->use_conversion_assign = true;
				if (!is_type_compatible(specified, initializer_type, true, initializer)) {
					downgrade_node_type_source(initializer);
				}
			} else if (is_type_compatible(specified, initializer_type, true, initializer)) {
				if (specified.container_element_types.size() > initializer_type.container_element_types.size()) {
					mark_node_unsafe(initializer);
				} else if (specified.builtin_type == Variant::INT && initializer_type.builtin_type == Variant::FLOAT) {
					parser->push_warning(initializer, VXScriptWarning::NARROWING_CONVERSION);
				}
			} else if (!is_constant && check_type_compatibility(initializer_type, specified)) {
				mark_node_unsafe(initializer);
				p_assignable->use_conversion_assign = true;
			} else {
				push_error(vformat("Cannot assign a value of type %s to %s \"%s\" with specified type %s.", initializer_type.to_string(), p_kind, name, specified.to_string()), initializer);
			}
		}
	}

	if (!specified.is_set()) {
		if (is_constant) {
			if (initializer == nullptr || !initializer->get_datatype().is_meta_type) {
				parser->push_warning(p_assignable, VXScriptWarning::INFERRED_DECLARATION, { declaration_word, name });
			}
		} else {
			parser->push_warning(p_assignable, p_assignable->infer_datatype ? VXScriptWarning::INFERRED_DECLARATION : VXScriptWarning::UNTYPED_DECLARATION, { declaration_word, name });
		}
	} else if (specified.kind == DataType::ENUM && !is_parameter && initializer == nullptr) {
		bool has_zero = false;
		for (const KeyValuePair<StringName, int64_t> &member : specified.enum_values) {
			has_zero = has_zero || member.value == 0;
		}
		if (!has_zero) {
			parser->push_warning(p_assignable, VXScriptWarning::ENUM_VARIABLE_WITHOUT_DEFAULT, { name });
		}
	}

	type.is_constant = is_constant;
	type.is_read_only = false;
	p_assignable->set_datatype(type);
}

void VXScriptAnalyzer::warn_unused_local(const VXScriptParser::AssignableNode *p_local, VXScriptWarning::Code p_code) {
	const String name = p_local->identifier->name;
	if (p_local->usages == 0 && !name.begins_with("_")) {
		parser->push_warning(p_local, p_code, { name });
	}
}

void VXScriptAnalyzer::resolve_variable(VXScriptParser::VariableNode *p_variable, bool p_is_local) {
	resolve_assignable(p_variable, "variable");
	if (p_is_local) {
		warn_unused_local(p_variable, VXScriptWarning::UNUSED_VARIABLE);
	}
	is_shadowing(p_variable->identifier, "variable", p_is_local);
}

void VXScriptAnalyzer::resolve_constant(VXScriptParser::ConstantNode *p_constant, bool p_is_local) {
	resolve_assignable(p_constant, "constant");
	if (p_is_local) {
		warn_unused_local(p_constant, VXScriptWarning::UNUSED_LOCAL_CONSTANT);
	}
	is_shadowing(p_constant->identifier, "constant", p_is_local);
}

void VXScriptAnalyzer::resolve_parameter(VXScriptParser::ParameterNode *p_parameter) {
	resolve_assignable(p_parameter, "parameter");
}

void VXScriptAnalyzer::resolve_annotation(VXScriptParser::AnnotationNode *p_annotation) {
	const HashMap<StringName, VXScriptParser::AnnotationInfo> &valid_annotations = VXScriptParser::_valid_annotations();
	ERR_FAIL_COND_MSG(!valid_annotations.has(p_annotation->name), vformat("Annotation \"%s\" not found to validate.", p_annotation->name));
	if (p_annotation->is_resolved) {
		return;
	}
	p_annotation->is_resolved = true;

	const Vector<PropertyInfo> &descriptions = valid_annotations[p_annotation->name].info.arguments;
	ERR_FAIL_COND(descriptions.is_empty() && !p_annotation->arguments.is_empty());
	int j = 0;
	for (int i = 0; i < p_annotation->arguments.size(); i++) {
		VXScriptParser::ExpressionNode *argument = p_annotation->arguments[i];
		const PropertyInfo &description = descriptions[j];
		if (j + 1 < descriptions.size()) {
			j++;
		}
		reduce_expression(argument);
		if (!argument->is_constant) {
			push_error(vformat("Argument %d of annotation \"%s\" isn't a constant expression.", i + 1, p_annotation->name), argument);
			return;
		}
		Variant value = argument->reduced_value;
		if (value.get_type() != description.type) {
			if (description.type == Variant::INT && value.get_type() == Variant::FLOAT) {
				parser->push_warning(argument, VXScriptWarning::NARROWING_CONVERSION);
			}
			if (!Variant::can_convert_strict(value.get_type(), description.type)) {
				push_error(vformat("Invalid argument for annotation \"%s\": argument %d should be \"%s\" but is \"%s\".", p_annotation->name, i + 1, Variant::get_type_name(description.type), argument->get_datatype().to_string()), argument);
				return;
			}
			Variant converted;
			const Variant *args[] = { &value };
			Callable::CallError error;
			Variant::construct(description.type, converted, args, 1, error);
			if (error.error != Callable::CallError::CALL_OK) {
				push_error(vformat("Cannot convert argument %d of annotation \"%s\" from \"%s\" to \"%s\".", i + 1, p_annotation->name, Variant::get_type_name(value.get_type()), Variant::get_type_name(description.type)), argument);
				return;
			}
			value = converted;
		}
		p_annotation->resolved_arguments.push_back(value);
	}
}
