// VXScript analyzer: written types (type annotations, cast and test targets)
// and the enum types of built-in types, native classes and global enums.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "scene/main/node.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::ClassNode ClassNode;

namespace {

// The type of a failed resolution: the declaration goes on untyped.
DataType bad_type() {
	DataType type;
	type.kind = DataType::VARIANT;
	type.type_source = DataType::INFERRED;
	return type;
}

// An enum named as a type is no dictionary value.
void make_pseudo_if_meta(DataType &r_type, bool p_meta) {
	if (p_meta) {
		r_type.builtin_type = Variant::NIL;
		r_type.is_pseudo_type = true;
	}
}

bool is_autoload_singleton(const StringName &p_name) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->has_autoload(p_name) && settings->get_autoload(p_name).is_global;
}

} // namespace

DataType VXScriptAnalyzer::make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, Variant::get_type_name(p_type), p_meta);
	make_pseudo_if_meta(type, p_meta);
	List<StringName> members;
	Variant::get_enumerations_for_enum(p_type, p_enum_name, &members);
	for (const List<StringName>::Element *E = members.front(); E; E = E->next()) {
		type.enum_values[E->get()] = Variant::get_enum_value(p_type, p_enum_name, E->get());
	}
	return type;
}

DataType VXScriptAnalyzer::make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta) {
	StringName declaring = p_native_class;
	while (declaring != StringName() && !ClassDB::has_enum(declaring, p_enum_name, true)) {
		declaring = ClassDB::get_parent_class(declaring);
	}
	DataType type = make_enum_type(p_enum_name, declaring, p_meta);
	make_pseudo_if_meta(type, p_meta);
	if (declaring != StringName()) {
		List<StringName> members;
		ClassDB::get_enum_constants(declaring, p_enum_name, &members, true);
		for (const List<StringName>::Element *E = members.front(); E; E = E->next()) {
			type.enum_values[E->get()] = ClassDB::get_integer_constant(declaring, E->get());
		}
	}
	return type;
}

DataType VXScriptAnalyzer::make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, p_base, p_meta);
	make_pseudo_if_meta(type, p_meta);
	CoreConstants::get_enum_values(type.native_type, &type.enum_values);
	return type;
}

bool VXScriptAnalyzer::type_from_script_value(const Variant &p_value, const VXScriptParser::Node *p_error_at, DataType &r_type) {
	const Ref<Script> script = p_value;
	if (script.is_valid() && script->is_class("VXScript")) {
		const String path = script->get_path();
		const Ref<VXScriptParserRef> ref = parser->get_depended_parser_for(path);
		if (ref.is_null() || ref->raise_status(VXScriptParserRef::INHERITANCE_SOLVED) != OK) {
			push_error(vformat("Could not parse script from \"%s\".", path), p_error_at);
			return false;
		}
		r_type = ref->get_parser()->head->get_datatype();
		return true;
	}
	r_type = make_script_meta_type(script);
	return true;
}

bool VXScriptAnalyzer::type_from_scope_classes(const StringName &p_name, VXScriptParser::TypeNode *p_type, DataType &r_type) {
	List<ClassNode *> scope;
	get_class_node_current_scope_classes(parser->current_class, &scope, p_type);
	for (const List<ClassNode *>::Element *E = scope.front(); E; E = E->next()) {
		ClassNode *look = E->get();
		if (look->identifier != nullptr && look->identifier->name == p_name) {
			r_type = look->get_datatype();
			return true;
		}
		if (!look->has_member(p_name)) {
			continue;
		}
		resolve_class_member(look, p_name, p_type);
		const ClassNode::Member member = look->get_member(p_name);
		const DataType member_type = member.get_datatype();
		switch (member.type) {
			case ClassNode::Member::CLASS:
			case ClassNode::Member::ENUM:
				r_type = member_type;
				return true;
			case ClassNode::Member::CONSTANT:
				if (member_type.is_meta_type) {
					r_type = member_type;
					return true;
				} else {
					const VXScriptParser::ConstantNode *constant = static_cast<const VXScriptParser::ConstantNode *>(member.node);
					const Variant value = constant->initializer != nullptr ? constant->initializer->reduced_value : Variant();
					if (Object::cast_to<Script>(value.get_validated_object()) != nullptr) {
						return type_from_script_value(value, p_type, r_type);
					}
				}
				[[fallthrough]];
			default:
				push_error(vformat("\"%s\" is a %s but does not contain a type.", p_name, member.get_type_name()), p_type);
				return false;
		}
	}
	// Nothing in scope: the caller reports the unknown name.
	return true;
}

DataType VXScriptAnalyzer::resolve_datatype(VXScriptParser::TypeNode *p_type) {
	if (p_type == nullptr) {
		return bad_type();
	}
	if (p_type->get_datatype().kind == DataType::RESOLVING) {
		push_error("Could not resolve datatype: Cyclic reference.", p_type);
		return bad_type();
	}
	if (!p_type->get_datatype().has_no_type()) {
		return p_type->get_datatype();
	}
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_type->set_datatype(resolving);

	DataType result;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	if (p_type->type_chain.is_empty()) {
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::NIL;
		p_type->set_datatype(result);
		return result;
	}

	const Vector<VXScriptParser::IdentifierNode *> &chain = p_type->type_chain;
	VXScriptParser::IdentifierNode *first = chain[0];
	const StringName first_name = first->name;

	if (first->suite != nullptr && first->suite->has_local(first_name)) {
		const VXScriptParser::SuiteNode::Local &local = first->suite->get_local(first_name);
		if (local.type != VXScriptParser::SuiteNode::Local::CONSTANT) {
			push_error(vformat("Local %s \"%s\" cannot be used as a type.", local.get_name(), first_name), first);
			return bad_type();
		}
		const DataType constant_type = local.get_datatype();
		if (!constant_type.is_set()) {
			push_error(vformat("Local constant \"%s\" is not resolved at this point.", first_name), first);
			return bad_type();
		}
		if (constant_type.is_meta_type) {
			result = constant_type;
		} else {
			const VXScriptParser::ConstantNode *constant = static_cast<const VXScriptParser::ConstantNode *>(local.node);
			const Variant value = constant->initializer != nullptr ? constant->initializer->reduced_value : Variant();
			if (Object::cast_to<Script>(value.get_validated_object()) == nullptr) {
				push_error(vformat("Local constant \"%s\" is not a valid type.", first_name), first);
				return bad_type();
			}
			if (!type_from_script_value(value, first, result)) {
				return bad_type();
			}
		}
	} else if (first_name == StringName("Variant")) {
		if (chain.size() == 2) {
			const StringName nested = String("Variant.") + String(chain[1]->name);
			if (!CoreConstants::is_global_enum(nested)) {
				push_error(vformat("Name \"%s\" is not a nested type of \"Variant\".", chain[1]->name), chain[1]);
				return bad_type();
			}
			// Stored like every other result, so a second resolution finds it.
			result = make_global_enum_type(chain[1]->name, "Variant", true);
			p_type->set_datatype(result);
			return result;
		}
		if (chain.size() > 2) {
			push_error("Variant only contains enum types, which do not have nested types.", chain[2]);
			return bad_type();
		}
		result.kind = DataType::VARIANT;
	} else if (VXScriptParser::get_builtin_type(first_name) < Variant::VARIANT_MAX) {
		const Variant::Type builtin = VXScriptParser::get_builtin_type(first_name);
		if (chain.size() == 2) {
			if (!Variant::has_enum(builtin, chain[1]->name)) {
				push_error(vformat("Name \"%s\" is not a nested type of \"%s\".", chain[1]->name, first_name), chain[1]);
				return bad_type();
			}
			result = make_builtin_enum_type(chain[1]->name, builtin, true);
			p_type->set_datatype(result);
			return result;
		}
		if (chain.size() > 2) {
			push_error("Built-in types only contain enum types, which do not have nested types.", chain[2]);
			return bad_type();
		}
		result.kind = DataType::BUILTIN;
		result.builtin_type = builtin;
		const Vector<VXScriptParser::TypeNode *> &elements = p_type->container_types;
		if (builtin == Variant::ARRAY && elements.size() > 0) {
			const DataType element = type_from_metatype(resolve_datatype(elements[0]));
			if (element.is_set()) {
				result.set_container_element_type(0, element);
			}
		} else if (builtin == Variant::DICTIONARY && elements.size() > 0) {
			const DataType key = type_from_metatype(resolve_datatype(elements[0]));
			if (key.is_set()) {
				result.set_container_element_type(0, key);
			}
			if (elements.size() > 1) {
				const DataType value = type_from_metatype(resolve_datatype(elements[1]));
				if (value.is_set()) {
					result.set_container_element_type(1, value);
				}
			}
		}
	} else if (class_exists(first_name)) {
		result.kind = DataType::NATIVE;
		result.builtin_type = Variant::OBJECT;
		result.native_type = first_name;
	} else if (ScriptRegistry::has_global_class(first_name)) {
		const String path = ScriptRegistry::get_global_class_path(first_name);
		if (VXScript::source_path_for(path) == VXScript::source_path_for(parser->script_path)) {
			result = parser->head->get_datatype();
		} else if (path.get_extension() == "vx") {
			const Ref<VXScriptParserRef> ref = parser->get_depended_parser_for(path);
			if (ref.is_null() || ref->raise_status(VXScriptParserRef::INHERITANCE_SOLVED) != OK) {
				push_error(vformat("Could not parse global class \"%s\" from \"%s\".", first_name, path), p_type);
				return bad_type();
			}
			result = ref->get_parser()->head->get_datatype();
		} else {
			result = make_script_meta_type(ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE));
		}
	} else if (is_autoload_singleton(first_name)) {
		const String script_path = get_autoload_script_path(first_name);
		if (script_path.is_empty()) {
			return bad_type();
		}
		const Ref<VXScriptParserRef> ref = parser->get_depended_parser_for(script_path);
		if (ref.is_null()) {
			push_error(vformat("The referenced autoload \"%s\" (from \"%s\") could not be loaded.", first_name, script_path), p_type);
			return bad_type();
		}
		if (ref->raise_status(VXScriptParserRef::INHERITANCE_SOLVED) != OK) {
			push_error(vformat("Could not parse singleton \"%s\" from \"%s\".", first_name, script_path), p_type);
			return bad_type();
		}
		result = ref->get_parser()->head->get_datatype();
	} else if (parser->current_class != nullptr && ClassDB::has_enum(parser->current_class->base_type.native_type, first_name)) {
		result = make_native_enum_type(first_name, parser->current_class->base_type.native_type, true);
	} else if (CoreConstants::is_global_enum(first_name)) {
		if (chain.size() > 1) {
			push_error("Enums cannot contain nested types.", chain[1]);
			return bad_type();
		}
		result = make_global_enum_type(first_name, StringName(), true);
	}
	if (!result.is_set() && !type_from_scope_classes(first_name, p_type, result)) {
		return bad_type();
	}

	if (!result.is_set()) {
		push_error(vformat("Could not find type \"%s\" in the current scope.", first_name), p_type);
		return bad_type();
	}

	if (chain.size() > 1) {
		if (result.kind == DataType::CLASS) {
			for (int i = 1; i < chain.size(); i++) {
				const DataType base = result;
				reduce_identifier_from_base(chain[i], &base);
				result = chain[i]->get_datatype();
				if (!result.is_set()) {
					push_error(vformat("Could not find type \"%s\" under base \"%s\".", chain[i]->name, base.to_string()), chain[1]);
					return bad_type();
				}
				if (!result.is_meta_type) {
					push_error(vformat("Member \"%s\" under base \"%s\" is not a valid type.", chain[i]->name, base.to_string()), chain[1]);
					return bad_type();
				}
			}
		} else if (result.kind == DataType::NATIVE) {
			if (!ClassDB::has_enum(result.native_type, chain[1]->name)) {
				push_error(vformat("Could not find type \"%s\" in \"%s\".", chain[1]->name, first_name), chain[1]);
				return bad_type();
			}
			if (chain.size() > 2) {
				push_error("Enums cannot contain nested types.", chain[2]);
				return bad_type();
			}
			result = make_native_enum_type(chain[1]->name, result.native_type, true);
		} else {
			push_error(vformat("Could not find nested type \"%s\" under base \"%s\".", chain[1]->name, result.to_string()), chain[1]);
			return bad_type();
		}
	}

	if (!p_type->container_types.is_empty()) {
		if (result.builtin_type == Variant::ARRAY) {
			if (p_type->container_types.size() != 1) {
				push_error("Typed arrays require exactly one collection element type.", p_type);
				return bad_type();
			}
		} else if (result.builtin_type == Variant::DICTIONARY) {
			if (p_type->container_types.size() != 2) {
				push_error("Typed dictionaries require exactly two collection element types.", p_type);
				return bad_type();
			}
		} else {
			push_error("Only arrays and dictionaries can specify collection element types.", p_type);
			return bad_type();
		}
	}

	p_type->set_datatype(result);
	return result;
}
