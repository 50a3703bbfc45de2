// VXScript analyzer: the stages over a whole script (inheritance, interface,
// body), class interfaces and bodies with their recursion into bases, inner
// classes and classes of other scripts, and the class-level checks of the
// body stage (named accessors, unused private members, abstract methods).
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"

#include "core/io/resource_uid.h"

#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::ClassNode ClassNode;

namespace {

String class_display_name(const ClassNode *p_class) {
	return p_class->identifier != nullptr ? String(p_class->identifier->name) : p_class->qualified_name;
}

} // namespace

Error VXScriptAnalyzer::analyze() {
	parser->errors.clear();
	const Error inheritance = resolve_inheritance();
	if (inheritance != OK) {
		return inheritance;
	}
	resolve_interface();
	if (resolve_body() != OK) {
		return ERR_PARSE_ERROR;
	}
	for (const KeyValuePair<String, Ref<VXScriptParserRef>> &E : parser->depended_parsers) {
		if (E.value.is_null()) {
			return ERR_PARSE_ERROR;
		}
		E.value->raise_status(VXScriptParserRef::INHERITANCE_SOLVED);
	}
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Ref<VXScript> VXScriptAnalyzer::get_depended_shallow_script(const String &p_path, Error &r_error) {
	const String path = ResourceUID::ensure_path(p_path);
	// Kept by the parser for later lookups of that script's classes.
	parser->get_depended_parser_for(path);
	return VXScriptCache::get_shallow_script(path, r_error, parser->script_path);
}

Error VXScriptAnalyzer::resolve_inheritance() {
	ClassNode *root = parser->get_tree();
	ERR_FAIL_NULL_V(root, ERR_PARSE_ERROR);
	return resolve_inheritance_recursively(root);
}

Error VXScriptAnalyzer::resolve_interface() {
	ClassNode *root = parser->get_tree();
	ERR_FAIL_NULL_V(root, ERR_PARSE_ERROR);
	resolve_class_recursively(root, &VXScriptAnalyzer::resolve_class_interface, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VXScriptAnalyzer::resolve_body() {
	ClassNode *root = parser->get_tree();
	ERR_FAIL_NULL_V(root, ERR_PARSE_ERROR);
	resolve_class_recursively(root, &VXScriptAnalyzer::resolve_class_body, true);
	flush_warnings();
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_for_class(const ClassNode *p_class, VXScriptParser *p_parser) {
	if (p_parser == nullptr) {
		return Ref<VXScriptParserRef>();
	}
	const Ref<VXScriptParserRef> *found = p_parser->depended_parsers.getptr(p_class->get_datatype().script_path);
	if (found == nullptr || found->is_null()) {
		return Ref<VXScriptParserRef>();
	}
	(*found)->raise_status(VXScriptParserRef::PARSED);
	return (*found)->get_parser()->has_class(p_class) ? *found : Ref<VXScriptParserRef>();
}

Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_for_class(const ClassNode *p_class, const Ref<VXScriptParserRef> &p_dependant) {
	if (p_dependant.is_null()) {
		return Ref<VXScriptParserRef>();
	}
	if (const Ref<VXScriptParserRef> *cached = p_dependant->get_analyzer()->external_parser_cache.getptr(p_class)) {
		if (cached->is_valid()) {
			(*cached)->raise_status(VXScriptParserRef::PARSED);
			if ((*cached)->get_parser()->has_class(p_class)) {
				return *cached;
			}
		}
	}
	if (p_dependant->get_parser()->has_class(p_class)) {
		return p_dependant;
	}
	p_dependant->raise_status(VXScriptParserRef::PARSED);
	return find_external_parser_for_class(p_class, p_dependant->get_parser());
}

Ref<VXScriptParserRef> VXScriptAnalyzer::get_external_parser_for_class(ClassNode *p_class, ClassNode *p_from_class, const char *p_context, const VXScriptParser::Node *p_source) {
	if (p_class == nullptr) {
		return Ref<VXScriptParserRef>();
	}
	if (const Ref<VXScriptParserRef> *cached = external_parser_cache.getptr(p_class)) {
		return *cached;
	}
	if (parser->has_class(p_class)) {
		return Ref<VXScriptParserRef>();
	}
	Ref<VXScriptParserRef> found;
	for (ClassNode *look = p_from_class != nullptr ? p_from_class : parser->head; look != nullptr && found.is_null(); look = look->base_type.class_type) {
		if (parser->has_class(look)) {
			found = find_external_parser_for_class(p_class, parser);
		} else if (const Ref<VXScriptParserRef> *cached = external_parser_cache.getptr(look)) {
			found = find_external_parser_for_class(p_class, *cached);
		} else if (const Ref<VXScriptParserRef> *depended = parser->depended_parsers.getptr(look->get_datatype().script_path)) {
			found = find_external_parser_for_class(p_class, *depended);
		}
	}
	if (found.is_null()) {
		push_error(vformat("Parser bug (please report): Could not find external parser for class \"%s\". (%s)", p_class->qualified_name, p_context), p_source);
	}
	// Cached even when null, so a missing parser is reported once.
	external_parser_cache.insert(p_class, found);
	return found;
}

bool VXScriptAnalyzer::resolve_external_class(ClassNode *p_class, const Ref<VXScriptParserRef> &p_ref, bool p_body, const VXScriptParser::Node *p_source) {
	if (p_ref.is_null()) {
		return false;
	}
	const Error error = p_ref->raise_status(VXScriptParserRef::PARSED);
	if (error != OK) {
		push_error(vformat("Could not parse script \"%s\": %s.", p_class->get_datatype().script_path, error_names[error]), p_source);
		return false;
	}
	VXScriptParser *other = p_ref->get_parser();
	const uint32_t error_count = other->errors.size();
	if (p_body) {
		p_ref->get_analyzer()->resolve_class_body(p_class, static_cast<const VXScriptParser::Node *>(nullptr));
	} else {
		p_ref->get_analyzer()->resolve_class_interface(p_class, static_cast<const VXScriptParser::Node *>(nullptr));
	}
	if (other->errors.size() > error_count) {
		push_error(vformat("Could not resolve class \"%s\".", p_class->qualified_name), p_source);
		return false;
	}
	return true;
}

void VXScriptAnalyzer::resolve_class_interface(ClassNode *p_class, const VXScriptParser::Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	const Ref<VXScriptParserRef> external = get_external_parser_for_class(p_class, nullptr, "Trying to resolve class interface", p_source);
	if (p_class->resolved_interface) {
		return;
	}
	if (!parser->has_class(p_class)) {
		resolve_external_class(p_class, external, false, p_source);
		return;
	}
	bool has_static_data = p_class->has_static_data;
	p_class->resolved_interface = true;
	if (resolve_class_inheritance(p_class) != OK) {
		return;
	}
	if (p_class->base_type.kind == DataType::CLASS) {
		resolve_class_interface(p_class->base_type.class_type, p_class);
	}
	// The member count is read again on each step: resolving may add members.
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member member = p_class->members[i];
		if (member.type == ClassNode::Member::GROUP) {
			VXScriptParser::AnnotationNode *group = static_cast<VXScriptParser::AnnotationNode *>(member.node);
			resolve_annotation(group);
			group->apply(parser, nullptr, p_class);
			continue;
		}
		if (member.type != ClassNode::Member::UNDEFINED && member.type != ClassNode::Member::ENUM_VALUE) {
			resolve_class_member(p_class, member.get_name());
		}
		if (!has_static_data && member.type == ClassNode::Member::CLASS) {
			has_static_data = static_cast<ClassNode *>(member.node)->has_static_data;
		}
	}
	if (!has_static_data && p_class->has_static_unload) {
		const VXScriptParser::Node *at = p_class;
		for (int i = 0; i < p_class->annotations.size(); i++) {
			if (p_class->annotations[i]->name == StringName("@static_unload")) {
				at = p_class->annotations[i];
				break;
			}
		}
		parser->push_warning(at, VXScriptWarning::REDUNDANT_STATIC_UNLOAD);
	}
}

void VXScriptAnalyzer::resolve_class_recursively(ClassNode *p_class, void (VXScriptAnalyzer::*p_stage)(ClassNode *, const VXScriptParser::Node *), bool p_recursive) {
	(this->*p_stage)(p_class, nullptr);
	if (!p_recursive) {
		return;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type == ClassNode::Member::CLASS) {
			resolve_class_recursively(static_cast<ClassNode *>(p_class->members[i].node), p_stage, true);
		}
	}
}

void VXScriptAnalyzer::resolve_class_interface(ClassNode *p_class, bool p_recursive) {
	resolve_class_recursively(p_class, &VXScriptAnalyzer::resolve_class_interface, p_recursive);
}

void VXScriptAnalyzer::resolve_class_body(ClassNode *p_class, bool p_recursive) {
	resolve_class_recursively(p_class, &VXScriptAnalyzer::resolve_class_body, p_recursive);
}

void VXScriptAnalyzer::resolve_class_body(ClassNode *p_class, const VXScriptParser::Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	const Ref<VXScriptParserRef> external = get_external_parser_for_class(p_class, nullptr, "Trying to resolve class body", p_source);
	if (p_class->resolved_body) {
		return;
	}
	if (!parser->has_class(p_class)) {
		resolve_external_class(p_class, external, true, p_source);
		return;
	}
	p_class->resolved_body = true;
	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;

	resolve_class_interface(p_class, p_source);
	if (p_class->base_type.kind == DataType::CLASS) {
		resolve_class_body(p_class->base_type.class_type, p_class);
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member member = p_class->members[i];
		switch (member.type) {
			case ClassNode::Member::FUNCTION: {
				VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(member.node);
				for (int j = 0; j < function->annotations.size(); j++) {
					resolve_annotation(function->annotations[j]);
					function->annotations[j]->apply(parser, function, p_class);
				}
				resolve_function_body(function);
			} break;
			case ClassNode::Member::VARIABLE: {
				VXScriptParser::VariableNode *variable = static_cast<VXScriptParser::VariableNode *>(member.node);
				if (variable->property != VXScriptParser::VariableNode::PROPERTY_INLINE) {
					break;
				}
				if (variable->getter != nullptr) {
					VXScriptParser::FunctionNode *getter = static_cast<VXScriptParser::FunctionNode *>(variable->getter);
					getter->return_type = variable->datatype_specifier;
					getter->set_datatype(member.get_datatype());
					resolve_function_body(getter);
				}
				if (variable->setter != nullptr) {
					VXScriptParser::FunctionNode *setter = static_cast<VXScriptParser::FunctionNode *>(variable->setter);
					if (setter->parameters.is_empty()) {
						ERR_PRINT("Condition \"member.variable->setter->parameters.is_empty()\" is true.");
						break;
					}
					setter->parameters[0]->datatype_specifier = variable->datatype_specifier;
					setter->parameters[0]->set_datatype(member.get_datatype());
					resolve_function_body(setter);
				}
			} break;
			case ClassNode::Member::GROUP: {
				VXScriptParser::AnnotationNode *group = static_cast<VXScriptParser::AnnotationNode *>(member.node);
				resolve_annotation(group);
				group->apply(parser, nullptr, p_class);
			} break;
			default:
				break;
		}
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member member = p_class->members[i];
		if (member.type == ClassNode::Member::VARIABLE) {
			VXScriptParser::VariableNode *variable = static_cast<VXScriptParser::VariableNode *>(member.node);
			if (variable->usages == 0 && String(variable->identifier->name).begins_with("_")) {
				parser->push_warning(variable->identifier, VXScriptWarning::UNUSED_PRIVATE_CLASS_VARIABLE, { variable->identifier->name });
			}
			if (variable->property == VXScriptParser::VariableNode::PROPERTY_SETGET) {
				check_named_accessors(p_class, variable);
			}
		} else if (member.type == ClassNode::Member::SIGNAL) {
			VXScriptParser::SignalNode *signal = static_cast<VXScriptParser::SignalNode *>(member.node);
			if (signal->usages == 0) {
				parser->push_warning(signal->identifier, VXScriptWarning::UNUSED_SIGNAL, { signal->identifier->name });
			}
		}
	}

	if (!pending_lambdas.is_empty()) {
		ERR_PRINT("VXScript bug (please report): Not all pending lambda bodies were resolved in time.");
		resolve_pending_lambda_bodies();
	}
	if (!p_class->is_abstract) {
		check_abstract_methods(p_class);
	}
	parser->current_class = previous_class;
}

void VXScriptAnalyzer::check_named_accessors(ClassNode *p_class, VXScriptParser::VariableNode *p_variable) {
	const DataType type = p_variable->get_datatype();
	bool getter_accepted = false;
	VXScriptParser::FunctionNode *getter_function = nullptr;
	if (p_variable->getter != nullptr) {
		const StringName name = static_cast<VXScriptParser::IdentifierNode *>(p_variable->getter)->name;
		if (!p_class->has_member(name) || p_class->get_member(name).type != ClassNode::Member::FUNCTION) {
			push_error(vformat("Getter \"%s\" not found.", name), p_variable);
		} else {
			getter_function = static_cast<VXScriptParser::FunctionNode *>(p_class->get_member(name).node);
			DataType returned = getter_function->get_datatype();
			if (getter_function->return_type != nullptr) {
				returned = getter_function->return_type->get_datatype();
				returned.is_meta_type = false;
			}
			if (!getter_function->parameters.is_empty() || returned.has_no_type()) {
				push_error(vformat("Function \"%s\" cannot be used as getter because of its signature.", getter_function->identifier->name), p_variable);
			} else {
				getter_accepted = check_type_compatibility(type, returned, true);
				if (!getter_accepted) {
					push_error(vformat("Function with return type \"%s\" cannot be used as getter for a property of type \"%s\".", returned.to_string(), type.to_string()), p_variable);
				} else if (type.builtin_type == Variant::INT && returned.builtin_type == Variant::FLOAT) {
					parser->push_warning(p_variable, VXScriptWarning::NARROWING_CONVERSION);
				}
			}
		}
	}
	if (p_variable->setter != nullptr) {
		const StringName name = static_cast<VXScriptParser::IdentifierNode *>(p_variable->setter)->name;
		if (!p_class->has_member(name) || p_class->get_member(name).type != ClassNode::Member::FUNCTION) {
			push_error(vformat("Setter \"%s\" not found.", name), p_variable);
			return;
		}
		VXScriptParser::FunctionNode *setter = static_cast<VXScriptParser::FunctionNode *>(p_class->get_member(name).node);
		if (setter->parameters.size() != 1) {
			push_error(vformat("Function \"%s\" cannot be used as setter because of its signature.", setter->identifier->name), p_variable);
			return;
		}
		const DataType parameter = setter->parameters[0]->get_datatype();
		if (!check_type_compatibility(type, parameter, true)) {
			push_error(vformat("Function with argument type \"%s\" cannot be used as setter for a property of type \"%s\".", parameter.to_string(), type.to_string()), p_variable);
			return;
		}
		if (type.builtin_type == Variant::FLOAT && parameter.builtin_type == Variant::INT) {
			parser->push_warning(p_variable, VXScriptWarning::NARROWING_CONVERSION);
		}
		const bool untyped = type.kind == DataType::VARIANT || type.kind == DataType::RESOLVING || type.kind == DataType::UNRESOLVED;
		if (untyped && getter_accepted && !check_type_compatibility(getter_function->get_datatype(), parameter, true)) {
			push_error(vformat("Getter with type \"%s\" cannot be used along with setter of type \"%s\".", getter_function->get_datatype().to_string(), parameter.to_string()), p_variable);
		}
	}
}

void VXScriptAnalyzer::check_abstract_methods(ClassNode *p_class) {
	HashSet<StringName> implemented;
	// Holds each base script's parse while its members are walked.
	Ref<VXScriptParserRef> base_ref;
	for (const ClassNode *cur = p_class; cur != nullptr && (cur == p_class || cur->is_abstract);) {
		for (int i = 0; i < cur->members.size(); i++) {
			if (cur->members[i].type != ClassNode::Member::FUNCTION) {
				continue;
			}
			const VXScriptParser::FunctionNode *function = static_cast<const VXScriptParser::FunctionNode *>(cur->members[i].node);
			const StringName name = function->identifier->name;
			if (!function->is_abstract) {
				implemented.insert(name);
				continue;
			}
			if (cur == p_class) {
				push_error(vformat("Class \"%s\" is not abstract but contains abstract methods. Mark the class as \"@abstract\" or remove \"@abstract\" from all methods in this class.", class_display_name(p_class)), p_class);
				break;
			}
			if (!implemented.has(name)) {
				push_error(vformat("Class \"%s\" must implement \"%s.%s()\" and other inherited abstract methods or be marked as \"@abstract\".", class_display_name(p_class), class_display_name(cur), name), p_class);
				break;
			}
		}
		const DataType base = cur->base_type;
		if (base.kind == DataType::CLASS) {
			cur = base.class_type;
		} else if (base.kind == DataType::SCRIPT) {
			base_ref = parser->get_depended_parser_for(base.script_path);
			ERR_FAIL_COND(base_ref.is_null());
			cur = base_ref->get_parser()->get_tree();
		} else {
			break;
		}
	}
}
