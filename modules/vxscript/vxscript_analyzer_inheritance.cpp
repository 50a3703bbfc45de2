// VXScript analyzer: the base of each class of one script (native classes,
// classes in scope, nested classes), with cycle detection.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/config/engine.h"
#include "core/object/script_language.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::ClassNode ClassNode;

void VXScriptAnalyzer::get_class_node_current_scope_classes(ClassNode *p_class, List<ClassNode *> *r_list) {
	if (p_class == nullptr || r_list->find(p_class) != nullptr) {
		return;
	}
	r_list->push_back(p_class);
	get_class_node_current_scope_classes(p_class->base_type.class_type, r_list);
	get_class_node_current_scope_classes(p_class->outer, r_list);
}

Error VXScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, const VXScriptParser::Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	if (p_class->base_type.kind == DataType::RESOLVING) {
		push_error(vformat("Could not resolve class \"%s\": Cyclic reference.", type_from_metatype(p_class->get_datatype()).to_string()), p_source);
		return ERR_PARSE_ERROR;
	}
	if (!p_class->base_type.has_no_type()) {
		return OK;
	}
	if (!parser->has_class(p_class)) {
		// Classes of other scripts resolve in their own parser, reached
		// through the script cache.
		return ERR_PARSE_ERROR;
	}

	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;
	// Every failure puts back the scope and leaves the class unresolved, so
	// a later attempt reports its own error rather than a cycle.
	auto fail = [&](Error p_error) {
		parser->current_class = previous_class;
		p_class->base_type = DataType();
		return p_error;
	};

	if (p_class->identifier != nullptr) {
		const StringName name = p_class->identifier->name;
		if (VXScriptParser::get_builtin_type(name) < Variant::VARIANT_MAX) {
			push_error(vformat("Class \"%s\" hides a built-in type.", name), p_class->identifier);
		} else if (class_exists(name)) {
			push_error(vformat("Class \"%s\" hides a native class.", name), p_class->identifier);
		} else if (ScriptRegistry::has_global_class(name) && (ScriptRegistry::get_global_class_path(name) != parser->script_path || p_class != parser->head)) {
			push_error(vformat("Class \"%s\" hides a global script class.", name), p_class->identifier);
		}
	}

	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_class->base_type = resolving;
	DataType class_type;
	class_type.is_constant = true;
	class_type.is_meta_type = true;
	class_type.type_source = DataType::ANNOTATED_EXPLICIT;
	class_type.kind = DataType::CLASS;
	class_type.class_type = p_class;
	class_type.script_path = parser->script_path;
	class_type.builtin_type = Variant::OBJECT;
	p_class->set_datatype(class_type);

	DataType result;
	if (!p_class->extends_used) {
		result.kind = DataType::NATIVE;
		result.type_source = DataType::ANNOTATED_INFERRED;
		result.builtin_type = Variant::OBJECT;
		result.native_type = "RefCounted";
	} else {
		result.type_source = DataType::ANNOTATED_EXPLICIT;
		int chain_start = 0;
		if (!p_class->extends_path.is_empty()) {
			// Bases named by path load through the script cache.
			push_error(vformat("Could not resolve super class path \"%s\".", p_class->extends_path), p_class);
			return fail(ERR_PARSE_ERROR);
		}
		if (p_class->extends.is_empty()) {
			push_error("Could not resolve an empty super class path.", p_class);
			return fail(ERR_PARSE_ERROR);
		}
		VXScriptParser::IdentifierNode *id = p_class->extends[0];
		const StringName name = id->name;
		chain_start = 1;
		if (ScriptRegistry::has_global_class(name)) {
			if (ScriptRegistry::get_global_class_path(name) == parser->script_path) {
				result = parser->head->get_datatype();
			} else {
				// Global classes of other scripts load through the script cache.
				push_error(vformat("Could not resolve super class \"%s\".", name), id);
				return fail(ERR_PARSE_ERROR);
			}
		} else if (class_exists(name)) {
			if (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(name)) {
				push_error(vformat("Cannot inherit native class \"%s\" because it is an engine singleton.", name), id);
				return fail(ERR_PARSE_ERROR);
			}
			result.kind = DataType::NATIVE;
			result.builtin_type = Variant::OBJECT;
			result.native_type = name;
		} else {
			List<ClassNode *> scope;
			get_class_node_current_scope_classes(p_class, &scope);
			bool found = false;
			for (const List<ClassNode *>::Element *E = scope.front(); E && !found; E = E->next()) {
				ClassNode *look = E->get();
				if (look->identifier != nullptr && look->identifier->name == name) {
					if (!look->get_datatype().is_set()) {
						const Error error = resolve_class_inheritance(look, id);
						if (error != OK) {
							return fail(error);
						}
					}
					result = look->get_datatype();
					found = true;
				} else if (look->has_member(name)) {
					const ClassNode::Member member = look->get_member(name);
					if (member.type == ClassNode::Member::CLASS) {
						ClassNode *inner = static_cast<ClassNode *>(member.node);
						const Error error = resolve_class_inheritance(inner, id);
						if (error != OK) {
							return fail(error);
						}
						result = inner->get_datatype();
					} else if (member.type == ClassNode::Member::CONSTANT) {
						VXScriptParser::ConstantNode *constant = static_cast<VXScriptParser::ConstantNode *>(member.node);
						if (!constant->get_datatype().is_set()) {
							resolve_constant(constant, false);
						}
						result = constant->get_datatype();
						if (result.kind != DataType::SCRIPT && result.kind != DataType::CLASS) {
							push_error(vformat("Constant \"%s\" is not a preloaded script or class.", name), id);
							return fail(ERR_PARSE_ERROR);
						}
					} else {
						push_error(vformat("Cannot use %s \"%s\" in extends chain.", member.get_type_name(), name), id);
						return fail(ERR_PARSE_ERROR);
					}
					found = true;
				}
			}
			if (!found) {
				push_error(vformat("Could not find base class \"%s\".", name), id);
				return fail(ERR_PARSE_ERROR);
			}
		}

		for (int i = chain_start; i < p_class->extends.size(); i++) {
			VXScriptParser::IdentifierNode *nested = p_class->extends[i];
			if (result.kind != DataType::CLASS) {
				push_error(vformat("Cannot get nested types for extension from non-VXScript type \"%s\".", result.to_string()), nested);
				return fail(ERR_PARSE_ERROR);
			}
			reduce_identifier_from_base(nested, &result);
			const DataType nested_type = nested->get_datatype();
			if (!nested_type.is_set()) {
				push_error(vformat("Could not find nested type \"%s\".", nested->name), nested);
				return fail(ERR_PARSE_ERROR);
			}
			if (nested_type.kind != DataType::SCRIPT && nested_type.kind != DataType::CLASS) {
				push_error(vformat("Identifier \"%s\" is not a preloaded script or class.", nested->name), nested);
				return fail(ERR_PARSE_ERROR);
			}
			result = nested_type;
		}
	}

	if (!result.is_set() || result.has_no_type()) {
		push_error(vformat("Could not resolve inheritance for class \"%s\".", p_class->identifier != nullptr ? String(p_class->identifier->name) : String("<main>")), p_class);
		return fail(ERR_PARSE_ERROR);
	}
	for (const ClassNode *base = result.class_type; base != nullptr; base = base->base_type.class_type) {
		if (base->qualified_name == p_class->qualified_name) {
			push_error("Cyclic inheritance.", p_class);
			return fail(ERR_PARSE_ERROR);
		}
	}

	p_class->base_type = result;
	class_type.native_type = result.native_type;
	p_class->set_datatype(class_type);

	for (int i = 0; i < p_class->annotations.size(); i++) {
		resolve_annotation(p_class->annotations[i]);
		p_class->annotations[i]->apply(parser, p_class, p_class->outer);
	}
	parser->current_class = previous_class;
	return OK;
}
