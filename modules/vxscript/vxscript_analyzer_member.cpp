// VXScript analyzer: a name looked up in a base type (enumerations, built-in
// types and their values, script classes, scripts of other languages, native
// classes), and script class names folded to their class objects.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::IdentifierNode IdentifierNode;

namespace {

// The type of a function or signal value with its description.
DataType callable_type(Variant::Type p_type, const MethodInfo &p_info) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = p_type;
	type.is_constant = true;
	type.method_info = p_info;
	return type;
}

} // namespace

void VXScriptAnalyzer::reduce_identifier_from_base(IdentifierNode *p_identifier, const DataType *p_base) {
	if (!p_identifier->get_datatype().has_no_type()) {
		return;
	}
	if (p_base == nullptr && parser->current_class == nullptr) {
		return;
	}
	const DataType base = p_base != nullptr ? *p_base : type_from_metatype(parser->current_class->get_datatype());
	const StringName name = p_identifier->name;

	if (base.kind == DataType::ENUM) {
		if (!base.is_meta_type) {
			push_error("Cannot get property from enum value.", p_identifier);
		} else if (base.enum_values.has(name)) {
			p_identifier->set_datatype(type_from_metatype(base));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = base.enum_values[name];
		}
		return;
	}

	if (base.kind == DataType::BUILTIN) {
		const String not_found = vformat("Cannot find member \"%s\" in base \"%s\".", name, base.to_string());
		if (base.is_meta_type) {
			bool valid = false;
			if (Variant::has_constant(base.builtin_type, name)) {
				p_identifier->reduced_value = Variant::get_constant_value(base.builtin_type, name, &valid);
				p_identifier->is_constant = true;
				p_identifier->set_datatype(type_from_variant(p_identifier->reduced_value, p_identifier));
			} else if (Variant::get_enum_for_enumeration(base.builtin_type, name) != StringName()) {
				const StringName enum_name = Variant::get_enum_for_enumeration(base.builtin_type, name);
				p_identifier->is_constant = true;
				p_identifier->reduced_value = Variant::get_enum_value(base.builtin_type, enum_name, name);
				p_identifier->set_datatype(make_builtin_enum_type(enum_name, base.builtin_type, false));
			} else if (Variant::has_enum(base.builtin_type, name)) {
				p_identifier->set_datatype(make_builtin_enum_type(name, base.builtin_type, true));
			} else if (base.is_hard_type()) {
				push_error(not_found, p_identifier);
			}
			return;
		}
		if (base.builtin_type == Variant::NIL) {
			if (base.is_hard_type()) {
				push_error(vformat("Cannot get property \"%s\" on a null object.", name), p_identifier);
			}
			return;
		}
		if (base.builtin_type == Variant::DICTIONARY) {
			DataType dynamic;
			dynamic.kind = DataType::VARIANT;
			p_identifier->set_datatype(dynamic);
			return;
		}
		Variant value;
		Callable::CallError error;
		Variant::construct(base.builtin_type, value, nullptr, 0, error);
		List<PropertyInfo> properties;
		value.get_property_list(&properties);
		for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
			if (E->get().name == String(name)) {
				p_identifier->set_datatype(type_from_property(E->get()));
				return;
			}
		}
		if (Variant::has_builtin_method(base.builtin_type, name)) {
			p_identifier->set_datatype(callable_type(Variant::CALLABLE, Variant::get_builtin_method_info(base.builtin_type, name)));
		} else if (base.is_hard_type()) {
			push_error(not_found, p_identifier);
		}
		return;
	}

	const bool constructor_lookup = base.is_meta_type && name == StringName("new");
	if (base.class_type != nullptr) {
		List<VXScriptParser::ClassNode *> scope;
		get_class_node_current_scope_classes(base.class_type, &scope);
		const StringName member_name = constructor_lookup ? StringName("_init") : name;
		bool is_base = true;
		for (const List<VXScriptParser::ClassNode *>::Element *E = scope.front(); E; E = E->next()) {
			VXScriptParser::ClassNode *look = E->get();
			if (p_base == nullptr && look->identifier != nullptr && look->identifier->name == name) {
				reduce_identifier_from_base_set_class(p_identifier, look->get_datatype());
				if (look->outer != nullptr) {
					p_identifier->source = IdentifierNode::MEMBER_CLASS;
				}
				return;
			}
			if (look->has_member(member_name)) {
				resolve_class_member(look, member_name, p_identifier);
				const VXScriptParser::ClassNode::Member member = look->get_member(member_name);
				switch (member.type) {
					case VXScriptParser::ClassNode::Member::CLASS:
						reduce_identifier_from_base_set_class(p_identifier, member.get_datatype());
						p_identifier->source = IdentifierNode::MEMBER_CLASS;
						return;
					case VXScriptParser::ClassNode::Member::CONSTANT: {
						const VXScriptParser::ConstantNode *constant = static_cast<const VXScriptParser::ConstantNode *>(member.node);
						p_identifier->set_datatype(member.get_datatype());
						p_identifier->is_constant = true;
						if (constant->initializer != nullptr) {
							p_identifier->reduced_value = constant->initializer->reduced_value;
						}
						p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
						p_identifier->source_node = member.node;
						return;
					}
					case VXScriptParser::ClassNode::Member::ENUM:
						p_identifier->set_datatype(member.get_datatype());
						p_identifier->is_constant = true;
						p_identifier->reduced_value = static_cast<const VXScriptParser::EnumNode *>(member.node)->dictionary;
						p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
						return;
					case VXScriptParser::ClassNode::Member::ENUM_VALUE:
						p_identifier->set_datatype(member.get_datatype());
						p_identifier->is_constant = true;
						p_identifier->reduced_value = member.enum_value.value;
						p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
						return;
					case VXScriptParser::ClassNode::Member::VARIABLE: {
						VXScriptParser::VariableNode *variable = static_cast<VXScriptParser::VariableNode *>(member.node);
						if (is_base && (!base.is_meta_type || variable->is_static)) {
							p_identifier->set_datatype(member.get_datatype());
							p_identifier->source = variable->is_static ? IdentifierNode::STATIC_VARIABLE : IdentifierNode::MEMBER_VARIABLE;
							p_identifier->source_node = variable;
							variable->usages++;
							return;
						}
					} break;
					case VXScriptParser::ClassNode::Member::SIGNAL: {
						VXScriptParser::SignalNode *signal = static_cast<VXScriptParser::SignalNode *>(member.node);
						if (is_base && !base.is_meta_type) {
							p_identifier->set_datatype(member.get_datatype());
							p_identifier->source = IdentifierNode::MEMBER_SIGNAL;
							p_identifier->source_node = signal;
							signal->usages++;
							return;
						}
					} break;
					case VXScriptParser::ClassNode::Member::FUNCTION: {
						VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(member.node);
						if (is_base && (!base.is_meta_type || function->is_static || constructor_lookup)) {
							p_identifier->set_datatype(callable_type(Variant::CALLABLE, function->info));
							p_identifier->source = IdentifierNode::MEMBER_FUNCTION;
							p_identifier->source_node = function;
							p_identifier->function_source_is_static = function->is_static;
							return;
						}
					} break;
					default:
						break;
				}
			}
			if (is_base) {
				is_base = look->base_type.class_type != nullptr;
				if (!is_base && p_base != nullptr) {
					break;
				}
			}
		}
	}
	if (base.script_type.is_valid() && base.class_type == nullptr && reduce_identifier_from_script(p_identifier, base.script_type)) {
		return;
	}
	if (!class_exists(base.native_type)) {
		return;
	}
	const StringName native = base.native_type;
	const StringName member = constructor_lookup ? StringName("_init") : name;
	MethodInfo info;
	if (ClassDB::has_property(native, member)) {
		const StringName getter = ClassDB::get_property_getter(native, member);
		if (getter != StringName() && ClassDB::get_method_info(native, getter, &info)) {
			DataType type = type_from_property(info.return_info, false, ClassDB::get_property_setter(native, member) == StringName());
			p_identifier->set_datatype(type);
			p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
		}
		return;
	}
	if (ClassDB::get_method_info(native, member, &info)) {
		p_identifier->set_datatype(callable_type(Variant::CALLABLE, info));
		p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
		return;
	}
	if (ClassDB::get_signal(native, member, &info)) {
		p_identifier->set_datatype(callable_type(Variant::SIGNAL, info));
		p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
		return;
	}
	if (ClassDB::has_enum(native, member)) {
		p_identifier->set_datatype(make_native_enum_type(member, native, true));
		p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
		return;
	}
	if (ClassDB::has_integer_constant(native, member)) {
		const int64_t value = ClassDB::get_integer_constant(native, member);
		const StringName enum_name = ClassDB::get_integer_constant_enum(native, member);
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
		p_identifier->set_datatype(enum_name != StringName() ? make_native_enum_type(enum_name, native, false) : type_from_variant(value, p_identifier));
	}
}

bool VXScriptAnalyzer::reduce_identifier_from_script(IdentifierNode *p_identifier, const Ref<Script> &p_script) {
	const StringName name = p_identifier->name;
	List<PropertyInfo> properties;
	p_script->get_script_property_list(&properties);
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		if (E->get().name == String(name)) {
			p_identifier->set_datatype(type_from_property(E->get()));
			p_identifier->source = IdentifierNode::MEMBER_VARIABLE;
			return true;
		}
	}
	const MethodInfo method = p_script->get_method_info(name);
	if (method.name == name) {
		p_identifier->set_datatype(callable_type(Variant::CALLABLE, method));
		p_identifier->source = IdentifierNode::MEMBER_FUNCTION;
		p_identifier->function_source_is_static = (method.flags & METHOD_FLAG_STATIC) != 0;
		return true;
	}
	List<MethodInfo> signals;
	p_script->get_script_signal_list(&signals);
	for (const List<MethodInfo>::Element *E = signals.front(); E; E = E->next()) {
		if (E->get().name == name) {
			p_identifier->set_datatype(callable_type(Variant::SIGNAL, E->get()));
			p_identifier->source = IdentifierNode::MEMBER_SIGNAL;
			return true;
		}
	}
	HashMap<StringName, Variant> constants;
	p_script->get_constants(&constants);
	if (const Variant *constant = constants.getptr(name)) {
		// Typed by its value's type only: the value may change with a reload.
		p_identifier->set_datatype(make_builtin_meta_type(constant->get_type()));
		p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
		return true;
	}
	return false;
}

void VXScriptAnalyzer::reduce_identifier_from_base_set_class(IdentifierNode *p_identifier, const DataType &p_class_type) {
	ERR_FAIL_NULL(p_identifier);
	p_identifier->set_datatype(p_class_type);
	Variant script;
	if (get_class_script(p_class_type, p_identifier, script) && script.get_type() == Variant::OBJECT) {
		p_identifier->is_constant = true;
		p_identifier->reduced_value = script;
	}
}

bool VXScriptAnalyzer::get_class_script(const DataType &p_class_type, const VXScriptParser::Node *p_source, Variant &r_script) {
	r_script = Variant();
	// A class of this very file is named at run time through the script's
	// own tables: its class object may not exist yet (a first load makes the
	// inner class scripts only when compiling, a script without a path has
	// no cache entry), and a value stored among the script's own constants
	// would make the script hold itself.
	if (p_class_type.class_type == nullptr || parser->has_class(p_class_type.class_type)) {
		return true;
	}
	Error error = OK;
	const Ref<VXScript> script = get_depended_shallow_script(p_class_type.script_path, error);
	if (error != OK || script.is_null()) {
		push_error(vformat("Error while getting cache for script \"%s\".", p_class_type.script_path), p_source);
		return false;
	}
	// A script still being loaded further up may not have its inner class
	// scripts yet: the class is then left to the run time too.
	VXScript *found = script->find_inner_class(p_class_type.class_type->qualified_name);
	if (found != nullptr) {
		r_script = Variant(static_cast<Object *>(found));
	}
	return true;
}
