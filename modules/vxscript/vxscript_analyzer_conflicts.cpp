// VXScript analyzer: member names that clash with the base classes' members,
// native classes or built-in types, and declarations that shadow other names.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::ClassNode ClassNode;

Error VXScriptAnalyzer::check_member_name_conflict(const ClassNode *p_class, const StringName &p_member_name, const VXScriptParser::Node *p_member_node) {
	DataType base = p_class->base_type;
	while (base.kind == DataType::CLASS && base.class_type != nullptr) {
		const ClassNode *base_class = base.class_type;
		if (base_class->has_member(p_member_name)) {
			const ClassNode::Member::Type kind = base_class->get_member(p_member_name).type;
			bool conflict = kind != ClassNode::Member::UNDEFINED && kind != ClassNode::Member::GROUP;
			if (kind == ClassNode::Member::FUNCTION && p_member_node->type == VXScriptParser::Node::FUNCTION) {
				conflict = false;
			}
			if (conflict) {
				const String base_name = base_class->identifier != nullptr ? String(base_class->identifier->name) : base_class->qualified_name;
				push_error(vformat("The member \"%s\" already exists in parent class %s.", p_member_name, base_name), p_member_node);
				return ERR_PARSE_ERROR;
			}
		}
		base = base_class->base_type;
	}
	if (base.kind == DataType::NATIVE && base.native_type != StringName()) {
		return check_native_member_conflict(p_member_name, p_member_node, base.native_type);
	}
	return OK;
}

Error VXScriptAnalyzer::check_native_member_conflict(const StringName &p_member_name, const VXScriptParser::Node *p_member_node, const StringName &p_native_type) {
	if (ClassDB::has_signal(p_native_type, p_member_name) || ClassDB::has_property(p_native_type, p_member_name) || ClassDB::has_integer_constant(p_native_type, p_member_name) || p_member_name == StringName("script")) {
		push_error(vformat("Member \"%s\" redefined (original in native class '%s')", p_member_name, p_native_type), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (class_exists(p_member_name)) {
		push_error(vformat("The member \"%s\" shadows a native class.", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (VXScriptParser::get_builtin_type(p_member_name) < Variant::VARIANT_MAX) {
		push_error(vformat("The member \"%s\" cannot have the same name as a builtin type.", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	return OK;
}

void VXScriptAnalyzer::is_shadowing(VXScriptParser::IdentifierNode *p_identifier, const String &p_context, bool p_in_local_scope) {
	const StringName name = p_identifier->name;
	String global;
	// The language's own public functions join the utility functions once
	// the language exists.
	if (Variant::has_utility_function(name)) {
		global = "built-in function";
	} else if (class_exists(name)) {
		global = "native class";
	} else if (ScriptRegistry::has_global_class(name)) {
		global = vformat("global class defined in \"%s\"", ScriptRegistry::get_global_class_path(name).get_file());
	} else if (VXScriptParser::get_builtin_type(name) < Variant::VARIANT_MAX) {
		global = "built-in type";
	}
	if (!global.is_empty()) {
		parser->push_warning(p_identifier, VXScriptWarning::SHADOWED_GLOBAL_IDENTIFIER, { p_context, String(name), global });
		return;
	}
	if (parser->current_class == nullptr) {
		return;
	}
	const DataType class_type = parser->current_class->get_datatype();
	if (p_in_local_scope) {
		const ClassNode *own = class_type.class_type;
		if (own != nullptr && own->has_member(name)) {
			const ClassNode::Member member = own->get_member(name);
			parser->push_warning(p_identifier, VXScriptWarning::SHADOWED_VARIABLE, { p_context, String(name), member.get_type_name(), itos(member.get_line()) });
			return;
		}
		for (const ClassNode *base = own != nullptr ? own->base_type.class_type : nullptr; base != nullptr; base = base->base_type.class_type) {
			if (base->has_member(name)) {
				const ClassNode::Member member = base->get_member(name);
				const String base_name = base->get_global_name() != StringName() ? String(base->get_global_name()) : base->qualified_name;
				parser->push_warning(p_identifier, VXScriptWarning::SHADOWED_VARIABLE_BASE_CLASS, { p_context, String(name), member.get_type_name(), itos(member.get_line()), base_name });
				return;
			}
		}
	}
	for (StringName native = class_type.native_type; native != StringName(); native = ClassDB::get_parent_class(native)) {
		ERR_FAIL_COND_MSG(!class_exists(native), "Non-existent native base class.");
		const char *kind = nullptr;
		if (ClassDB::has_method(native, name, true)) {
			kind = "method";
		} else if (ClassDB::has_signal(native, name, true)) {
			kind = "signal";
		} else if (ClassDB::has_property(native, name, true)) {
			kind = "property";
		} else if (ClassDB::has_integer_constant(native, name, true)) {
			kind = "constant";
		} else if (ClassDB::has_enum(native, name, true)) {
			kind = "enum";
		}
		if (kind != nullptr) {
			parser->push_warning(p_identifier, VXScriptWarning::SHADOWED_VARIABLE_BASE_CLASS, { p_context, String(name), String(kind), String(native) });
			return;
		}
	}
}
