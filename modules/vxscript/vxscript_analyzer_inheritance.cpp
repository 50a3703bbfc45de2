// VXScript analyzer: the base of each class of one script (native classes,
// classes in scope, nested classes), with cycle detection.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::ClassNode ClassNode;

void VXScriptAnalyzer::get_class_node_current_scope_classes(ClassNode *p_class, List<ClassNode *> *r_list, const VXScriptParser::Node *p_source) {
	if (p_class == nullptr || r_list->find(p_class) != nullptr) {
		return;
	}
	r_list->push_back(p_class);
	const char *context = "Trying to fetch classes in the current scope";
	if (p_class->base_type.class_type != nullptr) {
		get_external_parser_for_class(p_class->base_type.class_type, p_class, context, p_source);
		get_class_node_current_scope_classes(p_class->base_type.class_type, r_list, p_source);
	}
	if (p_class->outer != nullptr) {
		get_external_parser_for_class(p_class->outer, p_class, context, p_source);
		get_class_node_current_scope_classes(p_class->outer, r_list, p_source);
	}
}

Error VXScriptAnalyzer::resolve_external_base(const Ref<VXScriptParserRef> &p_ref, const String &p_name, ClassNode *p_class, const VXScriptParser::Node *p_error_at, DataType &r_base) {
	const Error error = p_ref->raise_status(VXScriptParserRef::INHERITANCE_SOLVED);
	if (error != OK) {
		push_error(vformat("Could not resolve super class inheritance from \"%s\".", p_name), p_error_at);
		return error;
	}
	VXScriptParser *other = p_ref->get_parser();
	if (!parser->is_tool && other->is_tool) {
		parser->push_warning(p_class, VXScriptWarning::MISSING_TOOL);
	}
	r_base = other->head->get_datatype();
	return OK;
}

Error VXScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, const VXScriptParser::Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	const char *context = "Trying to resolve class inheritance";
	const Ref<VXScriptParserRef> owner = get_external_parser_for_class(p_class, nullptr, context, p_source);
	const Error error = resolve_class_inheritance_step(p_class, owner, p_source);
	// The owners of every class on the base chain end up known, so later
	// stages reach them.
	for (ClassNode *c = p_class; c != nullptr && c->base_type.class_type != nullptr; c = c->base_type.class_type) {
		get_external_parser_for_class(c->base_type.class_type, c, context, p_source);
		if (c->base_type.class_type == p_class) {
			break;
		}
	}
	return error;
}

Error VXScriptAnalyzer::resolve_class_inheritance_step(ClassNode *p_class, const Ref<VXScriptParserRef> &p_owner, const VXScriptParser::Node *p_source) {
	if (p_class->base_type.kind == DataType::RESOLVING) {
		push_error(vformat("Could not resolve class \"%s\": Cyclic reference.", type_from_metatype(p_class->get_datatype()).to_string()), p_source);
		return ERR_PARSE_ERROR;
	}
	if (!p_class->base_type.has_no_type()) {
		return OK;
	}
	if (!parser->has_class(p_class)) {
		// A class of another script resolves in that script's analyzer.
		if (p_owner.is_null()) {
			return ERR_PARSE_ERROR;
		}
		const Error parsed = p_owner->raise_status(VXScriptParserRef::PARSED);
		if (parsed != OK) {
			push_error(vformat("Could not parse script \"%s\": %s.", p_class->get_datatype().script_path, error_names[parsed]), p_source);
			return ERR_PARSE_ERROR;
		}
		const uint32_t error_count = p_owner->get_parser()->errors.size();
		p_owner->get_analyzer()->resolve_class_inheritance(p_class);
		if (p_owner->get_parser()->errors.size() > error_count) {
			push_error(vformat("Could not resolve inheritance for class \"%s\".", p_class->qualified_name), p_source);
			return ERR_PARSE_ERROR;
		}
		return OK;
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
			if (p_class->extends_path.is_relative_path()) {
				p_class->extends_path = class_type.script_path.get_base_dir().path_join(p_class->extends_path).simplify_path();
			}
			Ref<VXScriptParserRef> base_ref = parser->get_depended_parser_for(p_class->extends_path);
			if (base_ref.is_null()) {
				push_error(vformat("Could not resolve super class path \"%s\".", p_class->extends_path), p_class);
				return fail(ERR_PARSE_ERROR);
			}
			const Error error = resolve_external_base(base_ref, p_class->extends_path, p_class, p_class, result);
			if (error != OK) {
				return fail(error);
			}
		} else if (p_class->extends.is_empty()) {
			push_error("Could not resolve an empty super class path.", p_class);
			return fail(ERR_PARSE_ERROR);
		}
		VXScriptParser::IdentifierNode *id = p_class->extends.is_empty() ? nullptr : p_class->extends[0];
		const StringName name = id != nullptr ? id->name : StringName();
		chain_start = p_class->extends_path.is_empty() ? 1 : 0;
		const ProjectSettings *settings = ProjectSettings::get_singleton();
		if (!p_class->extends_path.is_empty()) {
			// The base is the other script's main class; nested names follow.
		} else if (ScriptRegistry::has_global_class(name)) {
			const String path = ScriptRegistry::get_global_class_path(name);
			if (VXScript::source_path_for(path) == VXScript::source_path_for(parser->script_path)) {
				result = parser->head->get_datatype();
			} else {
				Ref<VXScriptParserRef> base_ref = parser->get_depended_parser_for(path);
				if (base_ref.is_null()) {
					push_error(vformat("Could not resolve super class \"%s\".", name), id);
					return fail(ERR_PARSE_ERROR);
				}
				const Error error = resolve_external_base(base_ref, name, p_class, id, result);
				if (error != OK) {
					return fail(error);
				}
			}
		} else if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).is_global) {
			const ProjectSettings::AutoloadInfo autoload = settings->get_autoload(name);
			if (autoload.path.get_extension().to_lower() != "vx") {
				push_error(vformat("Singleton %s is not a VXScript.", autoload.name), id);
				return fail(ERR_PARSE_ERROR);
			}
			Ref<VXScriptParserRef> base_ref = parser->get_depended_parser_for(autoload.path);
			if (base_ref.is_null()) {
				push_error(vformat("Could not parse singleton from \"%s\".", autoload.path), id);
				return fail(ERR_PARSE_ERROR);
			}
			const Error error = resolve_external_base(base_ref, name, p_class, id, result);
			if (error != OK) {
				return fail(error);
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
			get_class_node_current_scope_classes(p_class, &scope, id);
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
