// The compiler's driver, class preparation, type conversion, expression
// leaves, functions, blocks and block locals. Calls, operators, assignments
// and match live in the vxscript_compiler_*.cpp files beside this one.
#include "modules/vxscript/vxscript_compiler.h"

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_byte_codegen.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_call_cache.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error_reporting/error_list.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/script_language.h"
#include "core/variant/variant_glue.h"

namespace {

typedef VXScriptParser P;
typedef VXScriptCodeGenerator::Address Address;

String error_text_of(Error p_error) {
	return String(error_names[p_error]);
}

// The void return type of a function that gives nothing back.
VXScriptDataType default_return_type() {
	VXScriptDataType type;
	type.kind = VXScriptDataType::BUILTIN;
	type.builtin_type = Variant::NIL;
	return type;
}

void release(VXScriptCodeGenerator *p_gen, const Address &p_address) {
	if (p_address.mode == Address::TEMPORARY) {
		p_gen->pop_temporary();
	}
}

} // namespace

// --- Function context --------------------------------------------------------

void VXScriptCompiler::FunctionContext::open_scope() {
	saved_local_addresses.push_back(local_addresses);
	generator->begin_block();
}

void VXScriptCompiler::FunctionContext::close_scope() {
	ERR_FAIL_NULL(saved_local_addresses.back());
	local_addresses = saved_local_addresses.back()->get();
	saved_local_addresses.erase(saved_local_addresses.back());
	generator->end_block();
}

VXScriptCompiler::Address VXScriptCompiler::FunctionContext::add_local(const StringName &p_name, const VXScriptDataType &p_type) {
	uint32_t slot = generator->add_local(p_name, p_type);
	Address address(Address::LOCAL_VARIABLE, slot, p_type);
	local_addresses[p_name] = address;
	return address;
}

VXScriptCompiler::Address VXScriptCompiler::FunctionContext::add_temporary(const VXScriptDataType &p_type) {
	uint32_t index = generator->add_temporary(p_type);
	return Address(Address::TEMPORARY, index, p_type);
}

VXScriptCompiler::Address VXScriptCompiler::FunctionContext::add_constant(const Variant &p_constant) {
	VXScriptDataType type;
	type.kind = VXScriptDataType::BUILTIN;
	type.builtin_type = p_constant.get_type();
	if (p_constant.get_type() == Variant::OBJECT) {
		Object *object = p_constant.get_validated_object();
		if (object == nullptr) {
			type.builtin_type = Variant::NIL;
		} else {
			type.kind = VXScriptDataType::NATIVE;
			type.native_type = object->get_class_name();
			Script *script = Object::cast_to<Script>(object->get_script().get_validated_object());
			if (script != nullptr) {
				type.kind = Object::cast_to<VXScript>(script) != nullptr ? VXScriptDataType::VXSCRIPT : VXScriptDataType::SCRIPT;
				type.script_type = script;
			}
		}
	}
	return Address(Address::CONSTANT, generator->add_or_get_constant(p_constant), type);
}

VXScriptCompiler::FunctionContext::~FunctionContext() {
	if (generator != nullptr) {
		memdelete(generator);
	}
}

// --- Driver ------------------------------------------------------------------

VXScriptCompiler::VXScriptCompiler() {}

void VXScriptCompiler::_report_error(const String &p_message, const P::Node *p_node) {
	if (!error_text.is_empty()) {
		return; // The first error wins.
	}
	error_text = p_message;
	if (p_node != nullptr) {
		error_line = p_node->start_line;
		error_column = p_node->start_column;
	} else {
		error_line = 0;
		error_column = 0;
	}
}

Error VXScriptCompiler::compile(const VXScriptParser *p_parser, VXScript *p_script, bool p_keep_state) {
	error_line = -1;
	error_column = -1;
	error_text = String();
	parser = p_parser;
	main_script = p_script;
	// Calls remembered against the old tables must look again.
	VXScriptCallCache::invalidate();
	const P::ClassNode *root = parser->get_tree();

	// Taken before preparation destroys the old records.
	ScriptReplacementInfo old_info = _get_script_replacement_info(p_script);

	create_class_scripts(p_script, root, p_keep_state);
	main_script->outer_script = nullptr;

	Error err = _prepare_class(main_script, root, p_keep_state);
	if (err != OK) {
		return err;
	}
	err = _build_class(main_script, root, p_keep_state);
	if (err != OK) {
		return err;
	}

	ScriptReplacementInfo new_info = _get_script_replacement_info(p_script);
	HashMap<VXScriptFunction *, VXScriptFunction *> replacements;
	_get_function_ptr_replacements(replacements, old_info, &new_info);
	main_script->replace_function_refs(replacements);

	if (saw_static_data && !root->has_static_unload) {
		VXScriptCache::add_static_script(Ref<VXScript>(p_script));
	}

	err = VXScriptCache::finish_compiling(main_script->script_path);
	if (err != OK) {
		_report_error("Failed to compile depended scripts.");
		return err;
	}
	return OK;
}

void VXScriptCompiler::create_class_scripts(VXScript *p_script, const P::ClassNode *p_class, bool p_keep_state) {
	p_script->qualified_name = p_class->qualified_name;
	p_script->local_class_name = p_class->identifier != nullptr ? p_class->identifier->name : StringName();
	p_script->global_class_name = (p_class->outer == nullptr && p_class->identifier != nullptr) ? p_class->identifier->name : StringName();
	p_script->icon_path = p_class->icon_path;

	HashMap<StringName, Ref<VXScript>> old_inner_classes;
	if (p_keep_state) {
		old_inner_classes = p_script->inner_classes;
	}
	p_script->inner_classes.clear();

	for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
		const P::ClassNode::Member &member = p_class->members[member_i];
		if (member.type != P::ClassNode::Member::CLASS) {
			continue;
		}
		const P::ClassNode *inner = static_cast<const P::ClassNode *>(member.node);
		StringName name = inner->identifier->name;

		Ref<VXScript> inner_script;
		if (old_inner_classes.has(name)) {
			// A reference can be taken only while the object is still alive.
			inner_script = old_inner_classes[name];
		} else if (VXScriptLanguage *language = VXScriptLanguage::get_singleton()) {
			// Without a language (a parse-only tool) no orphans were kept.
			inner_script = language->take_orphan_inner_class(inner->qualified_name);
		}
		if (inner_script.is_null()) {
			inner_script.instantiate();
		}
		inner_script->outer_script = p_script;
		inner_script->script_path = p_script->script_path;
		p_script->inner_classes[name] = inner_script;
		create_class_scripts(inner_script.ptr(), inner, p_keep_state);
	}
}

Error VXScriptCompiler::_build_class(VXScript *p_script, const P::ClassNode *p_class, bool p_keep_state) {
	Error err = OK;
	for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
		const P::ClassNode::Member &member = p_class->members[member_i];
		if (member.type == P::ClassNode::Member::FUNCTION) {
			_compile_function(err, p_script, p_class, static_cast<const P::FunctionNode *>(member.node));
			if (err != OK) {
				return err;
			}
		} else if (member.type == P::ClassNode::Member::VARIABLE) {
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
			if (variable->property != P::VariableNode::PROPERTY_INLINE) {
				continue;
			}
			if (variable->setter != nullptr) {
				err = _compile_accessor(p_script, p_class, variable, true);
				if (err != OK) {
					return err;
				}
			}
			if (variable->getter != nullptr) {
				err = _compile_accessor(p_script, p_class, variable, false);
				if (err != OK) {
					return err;
				}
			}
		}
	}

	_compile_function(err, p_script, p_class, nullptr);
	if (err != OK) {
		return err;
	}
	if (p_class->onready_used) {
		_compile_function(err, p_script, p_class, nullptr, true);
		if (err != OK) {
			return err;
		}
	}
	if (p_class->has_static_data) {
		p_script->static_initializer_fn = _compile_static_initializer(err, p_script, p_class);
		if (err != OK) {
			return err;
		}
	}

	if (p_keep_state) {
		for (const RBSet<Object *>::Element *owner_e = p_script->instance_owners.front(); owner_e != nullptr; owner_e = owner_e->next()) {
			Object *owner = owner_e->get();
			VXScriptInstance *instance = dynamic_cast<VXScriptInstance *>(owner->get_script_instance());
			if (instance != nullptr) {
				instance->remap_members();
			}
		}
	}

	if (p_class->has_static_data) {
		saw_static_data = true;
	}

	for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
		const P::ClassNode::Member &member = p_class->members[member_i];
		if (member.type != P::ClassNode::Member::CLASS) {
			continue;
		}
		const P::ClassNode *inner = static_cast<const P::ClassNode *>(member.node);
		Ref<VXScript> inner_script = p_script->inner_classes[inner->identifier->name];
		err = _build_class(inner_script.ptr(), inner, p_keep_state);
		if (err != OK) {
			return err;
		}
	}

	p_script->init_static_defaults();
	p_script->valid = true;
	VXScriptCallCache::invalidate();
	return OK;
}

// --- Class preparation -------------------------------------------------------

Error VXScriptCompiler::_prepare_class(VXScript *p_script, const P::ClassNode *p_class, bool p_keep_state) {
	if (prepared_classes.has(p_script)) {
		return OK;
	}
	if (preparing_classes.has(p_script)) {
		String name = p_class->identifier != nullptr ? String(p_class->identifier->name) : p_class->qualified_name;
		_report_error(vformat("Cyclic class reference for \"%s\".", name), p_class);
		return ERR_PARSE_ERROR;
	}
	preparing_classes.insert(p_script);

	// Teardown of an earlier compile; values are released only once the
	// script's own tables are empty.
	p_script->clearing_now = true;
	p_script->cancel_pending_functions(true);
	p_script->native = Ref<VXScriptNativeClass>();
	p_script->base_script = Ref<VXScript>();
	p_script->own_members.clear();
	{
		HashMap<StringName, Variant> old_constants = p_script->constant_table;
		p_script->constant_table.clear();
		old_constants.clear();
	}
	{
		HashMap<StringName, VXScriptFunction *> old_functions = p_script->function_table;
		p_script->function_table.clear();
		for (KeyValuePair<StringName, VXScriptFunction *> &E : old_functions) {
			memdelete(E.value);
		}
		old_functions.clear();
	}
	p_script->static_variables.clear();
	if (p_script->implicit_initializer != nullptr) {
		memdelete(p_script->implicit_initializer);
	}
	if (p_script->ready_initializer != nullptr) {
		memdelete(p_script->ready_initializer);
	}
	if (p_script->static_initializer_fn != nullptr) {
		memdelete(p_script->static_initializer_fn);
	}
	p_script->function_table.clear();
	p_script->member_indices.clear();
	p_script->static_member_indices.clear();
	p_script->static_variables.clear();
	p_script->signal_table.clear();
	p_script->constructor_function = nullptr;
	p_script->implicit_initializer = nullptr;
	p_script->ready_initializer = nullptr;
	p_script->static_initializer_fn = nullptr;
	p_script->rpc_settings.clear();
	p_script->lambda_table.clear();
	p_script->clearing_now = false;

	p_script->tool_flag = parser->is_tool_script();
	p_script->abstract_flag = p_class->is_abstract;

	if (!p_script->local_class_name.is_empty() && VXScriptAnalyzer::class_exists(p_script->local_class_name)) {
		_report_error(vformat("The class \"%s\" shadows a native class", p_script->local_class_name), p_class);
		return ERR_ALREADY_EXISTS;
	}

	VXScriptDataType base_type = _make_runtime_type(p_class->base_type, p_script, false);
	if (base_type.native_type == StringName()) {
		_report_error(vformat("Parser bug (please report): Empty native type in base class \"%s\"", p_script->script_path), p_class);
		return ERR_BUG;
	}

	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	int native_index = language->get_global_index(base_type.native_type);
	if (native_index >= 0) {
		p_script->native = Ref<VXScriptNativeClass>(Object::cast_to<VXScriptNativeClass>(language->get_global_values()[native_index].get_validated_object()));
	}
	if (p_script->native.is_null()) {
		_report_error("Compiler bug (please report): script native type is null.");
		return ERR_BUG;
	}

	switch (base_type.kind) {
		case VXScriptDataType::NATIVE:
			break;
		case VXScriptDataType::VXSCRIPT: {
			Ref<VXScript> base = Ref<VXScript>(Object::cast_to<VXScript>(base_type.script_type));
			if (base.is_null()) {
				_report_error("Compiler bug (please report): base script type is null.");
				return ERR_BUG;
			}
			const P::ClassNode *base_class = p_class->base_type.class_type;
			if (main_script->contains_class(base.ptr())) {
				Error err = _prepare_class(base.ptr(), base_class, p_keep_state);
				if (err != OK) {
					return err;
				}
			} else if (!base->valid) {
				Error err = OK;
				Ref<VXScript> base_root = VXScriptCache::get_shallow_script(base->script_path, err, p_script->script_path);
				if (err != OK) {
					_report_error(vformat("Could not parse base class \"%s\" from \"%s\": %s", base->qualified_name, base->script_path, error_text_of(err)));
					return err;
				}
				if (base_root.is_valid()) {
					VXScript *found = base_root->find_inner_class(base->qualified_name);
					if (found == nullptr) {
						_report_error(vformat("Could not find class \"%s\" in \"%s\".", base->qualified_name, base->script_path));
						return ERR_INVALID_DATA;
					}
					base = Ref<VXScript>(found);
				}
				err = _prepare_class(base.ptr(), base_class, p_keep_state);
				if (err != OK) {
					_report_error(vformat("Could not populate class members of base class \"%s\" in \"%s\".", base->qualified_name, base->script_path));
					return err;
				}
			}
			p_script->base_script = base;
			p_script->member_indices = base->member_indices;
		} break;
		default:
			_report_error("Parser bug (please report): invalid inheritance.");
			return ERR_BUG;
	}

	if (base_type.kind == VXScriptDataType::VXSCRIPT && p_script->base_script.is_valid()) {
		p_script->rpc_settings = p_script->base_script->rpc_settings.duplicate();
	}

	for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
		const P::ClassNode::Member &member = p_class->members[member_i];
		switch (member.type) {
			case P::ClassNode::Member::CONSTANT: {
				const P::ConstantNode *constant = static_cast<const P::ConstantNode *>(member.node);
				p_script->constant_table[constant->identifier->name] = constant->initializer->reduced_value;
			} break;
			case P::ClassNode::Member::FUNCTION: {
				const P::FunctionNode *function = static_cast<const P::FunctionNode *>(member.node);
				if (function->rpc_config.get_type() != Variant::NIL) {
					p_script->rpc_settings[function->identifier->name] = function->rpc_config;
				}
			} break;
			case P::ClassNode::Member::SIGNAL: {
				const P::SignalNode *signal = static_cast<const P::SignalNode *>(member.node);
				p_script->signal_table[signal->identifier->name] = signal->method_info;
			} break;
			case P::ClassNode::Member::ENUM: {
				const P::EnumNode *enum_node = static_cast<const P::EnumNode *>(member.node);
				p_script->constant_table[enum_node->identifier->name] = enum_node->dictionary;
			} break;
			case P::ClassNode::Member::ENUM_VALUE: {
				// The analyzer resolves the value in its enum; the member keeps
				// the copy the parser made.
				const P::EnumNode::Value &value = member.enum_value;
				int64_t resolved = value.value;
				if (value.parent_enum != nullptr && value.index >= 0 && value.index < value.parent_enum->values.size()) {
					resolved = value.parent_enum->values[value.index].value;
				}
				p_script->constant_table[value.identifier->name] = resolved;
			} break;
			case P::ClassNode::Member::GROUP: {
				const P::AnnotationNode *annotation = static_cast<const P::AnnotationNode *>(member.node);
				StringName name = vformat("@group_%d_%s", p_script->own_members.size(), annotation->export_info.name);
				VXScript::MemberRecord record;
				record.slot = p_script->member_indices.size();
				record.property.name = annotation->export_info.name;
				record.property.usage = annotation->export_info.usage;
				record.property.hint_string = annotation->export_info.hint_string;
				p_script->member_indices[name] = record;
				p_script->own_members.insert(name);
			} break;
			case P::ClassNode::Member::VARIABLE: {
				const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
				StringName name = variable->identifier->name;
				VXScript::MemberRecord record;
				switch (variable->property) {
					case P::VariableNode::PROPERTY_INLINE:
						if (variable->setter != nullptr) {
							record.setter_name = "@" + String(name) + "_setter";
						}
						if (variable->getter != nullptr) {
							record.getter_name = "@" + String(name) + "_getter";
						}
						break;
					case P::VariableNode::PROPERTY_SETGET:
						if (variable->setter != nullptr) {
							record.setter_name = static_cast<const P::IdentifierNode *>(variable->setter)->name;
						}
						if (variable->getter != nullptr) {
							record.getter_name = static_cast<const P::IdentifierNode *>(variable->getter)->name;
						}
						break;
					case P::VariableNode::PROPERTY_NONE:
						break;
				}
				P::DataType declared = variable->get_datatype();
				record.declared_type = _make_runtime_type(declared, p_script);
				record.property = declared.to_property_info(name);
				if (variable->exported) {
					if (record.declared_type.kind == VXScriptDataType::UNINITIALIZED) {
						record.property.type = variable->export_info.type;
						record.property.class_name = variable->export_info.class_name;
					}
					record.property.hint = variable->export_info.hint;
					record.property.hint_string = variable->export_info.hint_string;
					record.property.usage = variable->export_info.usage;
				}
				record.property.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
				if (variable->is_static) {
					record.slot = p_script->static_member_indices.size();
					p_script->static_member_indices[name] = record;
				} else {
					record.slot = p_script->member_indices.size();
					p_script->member_indices[name] = record;
					p_script->own_members.insert(name);
				}
			} break;
			case P::ClassNode::Member::CLASS:
			case P::ClassNode::Member::UNDEFINED:
				break;
		}
	}

	p_script->static_variables.resize(p_script->static_member_indices.size());

	prepared_classes.insert(p_script);
	preparing_classes.erase(p_script);

	for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
		const P::ClassNode::Member &member = p_class->members[member_i];
		if (member.type != P::ClassNode::Member::CLASS) {
			continue;
		}
		const P::ClassNode *inner = static_cast<const P::ClassNode *>(member.node);
		StringName name = inner->identifier->name;
		Ref<VXScript> inner_script = p_script->inner_classes[name];
		if (!preparing_classes.has(inner_script.ptr())) {
			Error err = _prepare_class(inner_script.ptr(), inner, p_keep_state);
			if (err != OK) {
				return err;
			}
		}
		p_script->constant_table[name] = Variant(inner_script.ptr());
	}
	return OK;
}

// --- Types and reload replacement --------------------------------------------

VXScriptDataType VXScriptCompiler::_make_runtime_type(const P::DataType &p_type, VXScript *p_owner, bool p_handle_metatype) {
	VXScriptDataType result;
	if (!p_type.is_set() || !p_type.is_hard_type() || p_type.is_coroutine) {
		return result;
	}
	bool meta = p_handle_metatype && p_type.is_meta_type;
	switch (p_type.kind) {
		case P::DataType::BUILTIN:
			result.kind = VXScriptDataType::BUILTIN;
			result.builtin_type = p_type.builtin_type;
			break;
		case P::DataType::NATIVE:
			if (meta) {
				result.kind = VXScriptDataType::NATIVE;
				result.builtin_type = Variant::OBJECT;
				result.native_type = StringName("Object");
			} else {
				if (VXScriptLanguage::get_singleton()->get_global_index(p_type.native_type) < 0) {
					_report_error(vformat("VXScript bug (please report): Native class \"%s\" not found.", p_type.native_type));
					return VXScriptDataType();
				}
				result.kind = VXScriptDataType::NATIVE;
				result.builtin_type = p_type.builtin_type;
				result.native_type = p_type.native_type;
			}
			break;
		case P::DataType::SCRIPT:
			if (meta) {
				result.kind = VXScriptDataType::NATIVE;
				result.builtin_type = Variant::OBJECT;
				result.native_type = p_type.script_type.is_valid() ? p_type.script_type->get_class_name() : StringName("Script");
			} else {
				result.kind = VXScriptDataType::SCRIPT;
				result.builtin_type = p_type.builtin_type;
				result.native_type = p_type.native_type;
				result.script_type_ref = p_type.script_type;
				result.script_type = result.script_type_ref.ptr();
			}
			break;
		case P::DataType::CLASS:
			if (meta) {
				result.kind = VXScriptDataType::NATIVE;
				result.builtin_type = Variant::OBJECT;
				result.native_type = StringName("VXScript");
			} else {
				result.kind = VXScriptDataType::VXSCRIPT;
				result.builtin_type = p_type.builtin_type;
				result.native_type = p_type.native_type;

				// A class of this file is reached from the main script without a count.
				bool is_local = parser != nullptr && parser->has_class(p_type.class_type);
				Ref<VXScript> script;
				if (is_local) {
					script = Ref<VXScript>(main_script);
				} else {
					Error err = OK;
					script = VXScriptCache::get_shallow_script(p_type.script_path, err, p_owner->script_path);
					if (err != OK) {
						_report_error(vformat("Could not find script \"%s\": %s", p_type.script_path, error_text_of(err)));
						return VXScriptDataType();
					}
				}
				VXScript *found = script.is_valid() ? script->find_inner_class(p_type.class_type->qualified_name) : nullptr;
				if (found == nullptr) {
					_report_error(vformat("Could not find class \"%s\" in \"%s\".", p_type.class_type->qualified_name, p_type.script_path));
					return VXScriptDataType();
				}
				result.script_type = found;
				if (!is_local) {
					result.script_type_ref = Ref<Script>(found);
				}
			}
			break;
		case P::DataType::ENUM:
			result.kind = VXScriptDataType::BUILTIN;
			result.builtin_type = meta ? Variant::DICTIONARY : p_type.builtin_type;
			break;
		case P::DataType::VARIANT:
		case P::DataType::RESOLVING:
		case P::DataType::UNRESOLVED:
			break;
	}

	for (int i = 0; i < p_type.container_element_types.size(); i++) {
		result.set_container_element_type(i, _make_runtime_type(p_type.container_element_types[i], p_owner, false));
	}
	return result;
}

void VXScriptCompiler::convert_initializer_value(Variant &r_variant, const P::VariableNode *p_node) {
	P::DataType member_t = p_node->get_datatype();
	if (p_node->initializer == nullptr) {
		return;
	}
	P::DataType init_t = p_node->initializer->get_datatype();
	if (member_t.is_hard_type() && init_t.is_hard_type() && member_t.kind == P::DataType::BUILTIN && init_t.kind == P::DataType::BUILTIN) {
		if (Variant::can_convert_strict(init_t.builtin_type, member_t.builtin_type)) {
			const Variant *args = &p_node->initializer->reduced_value;
			Callable::CallError ce;
			Variant::construct(member_t.builtin_type, r_variant, &args, 1, ce);
		}
	}
}

VXScriptCompiler::ScriptReplacementInfo VXScriptCompiler::_get_script_replacement_info(VXScript *p_script) {
	ScriptReplacementInfo info;
	if (p_script->implicit_initializer != nullptr) {
		info.implicit_initializer_info = _get_lambda_replacement_infos(p_script->implicit_initializer, 0, nullptr);
	}
	if (p_script->ready_initializer != nullptr) {
		info.implicit_ready_info = _get_lambda_replacement_infos(p_script->ready_initializer, 0, nullptr);
	}
	if (p_script->static_initializer_fn != nullptr) {
		info.static_initializer_info = _get_lambda_replacement_infos(p_script->static_initializer_fn, 0, nullptr);
	}
	for (const KeyValuePair<StringName, VXScriptFunction *> &E : p_script->function_table) {
		info.member_function_infos[E.key] = _get_lambda_replacement_infos(E.value, 0, nullptr);
	}
	for (const KeyValuePair<StringName, Ref<VXScript>> &E : p_script->inner_classes) {
		info.inner_classes[E.key] = _get_script_replacement_info(E.value.ptr());
	}
	return info;
}

Vector<VXScriptCompiler::FunctionReplacementInfo> VXScriptCompiler::_get_lambda_replacement_infos(VXScriptFunction *p_func, int p_depth, VXScriptFunction *p_parent) {
	(void)p_parent;
	Vector<FunctionReplacementInfo> infos;
	for (int i = 0; i < p_func->lambdas.size(); i++) {
		infos.push_back(_get_function_replacement_info(p_func->lambdas[i], i, p_depth + 1, p_func));
	}
	return infos;
}

VXScriptCompiler::FunctionReplacementInfo VXScriptCompiler::_get_function_replacement_info(VXScriptFunction *p_func, int p_index, int p_depth, VXScriptFunction *p_parent) {
	FunctionReplacementInfo info;
	info.function = p_func;
	info.parent = p_parent;
	info.script = p_func->_script;
	info.name = p_func->name;
	info.line = p_func->_initial_line;
	info.index = p_index;
	info.depth = p_depth;
	info.parameter_count = p_func->_argument_count;
	info.default_parameter_count = p_func->_default_arg_count;
	info.lambdas = _get_lambda_replacement_infos(p_func, p_depth, p_parent);
	ERR_FAIL_NULL_V(info.script, info);
	const VXScript::LambdaRecord *record = info.script->lambda_table.getptr(p_func);
	if (record != nullptr) {
		info.capture_count = record->capture_count;
		info.uses_self = record->uses_self;
	}
	return info;
}

bool VXScriptCompiler::_replacement_infos_match(const FunctionReplacementInfo &p_old, const FunctionReplacementInfo *p_new) {
	if (p_new == nullptr || p_old.capture_count != p_new->capture_count || p_old.uses_self != p_new->uses_self) {
		return false;
	}
	int old_required = p_old.parameter_count - p_old.default_parameter_count;
	int new_required = p_new->parameter_count - p_new->default_parameter_count;
	return new_required <= old_required && p_new->parameter_count >= old_required;
}

void VXScriptCompiler::_get_function_ptr_replacements(HashMap<VXScriptFunction *, VXScriptFunction *> &r_replacements, const FunctionReplacementInfo &p_old, const FunctionReplacementInfo *p_new) {
	ERR_FAIL_COND(r_replacements.has(p_old.function));
	if (!_replacement_infos_match(p_old, p_new)) {
		p_new = nullptr;
	}
	r_replacements[p_old.function] = p_new != nullptr ? p_new->function : nullptr;
	_get_function_ptr_replacements(r_replacements, p_old.lambdas, p_new != nullptr ? &p_new->lambdas : nullptr);
}

void VXScriptCompiler::_get_function_ptr_replacements(HashMap<VXScriptFunction *, VXScriptFunction *> &r_replacements, const Vector<FunctionReplacementInfo> &p_old, const Vector<FunctionReplacementInfo> *p_new) {
	bool counts_match = p_new != nullptr && p_new->size() == p_old.size();
	for (int i = 0; i < p_old.size(); i++) {
		_get_function_ptr_replacements(r_replacements, p_old[i], counts_match ? &(*p_new)[i] : nullptr);
	}
}

void VXScriptCompiler::_get_function_ptr_replacements(HashMap<VXScriptFunction *, VXScriptFunction *> &r_replacements, const ScriptReplacementInfo &p_old, const ScriptReplacementInfo *p_new) {
	_get_function_ptr_replacements(r_replacements, p_old.implicit_initializer_info, p_new != nullptr ? &p_new->implicit_initializer_info : nullptr);
	_get_function_ptr_replacements(r_replacements, p_old.implicit_ready_info, p_new != nullptr ? &p_new->implicit_ready_info : nullptr);
	_get_function_ptr_replacements(r_replacements, p_old.static_initializer_info, p_new != nullptr ? &p_new->static_initializer_info : nullptr);
	for (const KeyValuePair<StringName, Vector<FunctionReplacementInfo>> &E : p_old.member_function_infos) {
		const Vector<FunctionReplacementInfo> *counterpart = p_new != nullptr ? p_new->member_function_infos.getptr(E.key) : nullptr;
		_get_function_ptr_replacements(r_replacements, E.value, counterpart);
	}
	for (const KeyValuePair<StringName, ScriptReplacementInfo> &E : p_old.inner_classes) {
		const ScriptReplacementInfo *counterpart = p_new != nullptr ? p_new->inner_classes.getptr(E.key) : nullptr;
		_get_function_ptr_replacements(r_replacements, E.value, counterpart);
	}
}

// --- Expressions (leaves) ----------------------------------------------------

VXScriptCompiler::Address VXScriptCompiler::_compile_expression(FunctionContext &c, Error &r_error, const P::ExpressionNode *p_expression, bool p_root, bool p_initializer) {
	if (p_expression->is_constant) {
		P::DataType type = p_expression->get_datatype();
		if (!(type.is_meta_type && type.kind == P::DataType::CLASS)) {
			return c.add_constant(p_expression->reduced_value);
		}
	}

	switch (p_expression->type) {
		case P::Node::IDENTIFIER:
			return _compile_identifier(c, r_error, static_cast<const P::IdentifierNode *>(p_expression), p_initializer);
		case P::Node::LITERAL:
			return c.add_constant(static_cast<const P::LiteralNode *>(p_expression)->value);
		case P::Node::PRELOAD:
			return c.add_constant(Variant(static_cast<const P::PreloadNode *>(p_expression)->resource.ptr()));
		case P::Node::SELF:
			if (c.function_node != nullptr && c.function_node->is_static) {
				return _fail_expression(r_error, "'self' not present in static function.", p_expression);
			}
			return Address(Address::SELF);
		case P::Node::GET_NODE:
			return _compile_get_node(c, r_error, static_cast<const P::GetNodeNode *>(p_expression));
		case P::Node::CALL:
			return _compile_call(c, r_error, static_cast<const P::CallNode *>(p_expression), p_root);
		case P::Node::ARRAY:
			return _compile_array(c, r_error, static_cast<const P::ArrayNode *>(p_expression));
		case P::Node::ASSIGNMENT:
			return _compile_assignment(c, r_error, static_cast<const P::AssignmentNode *>(p_expression));
		case P::Node::AWAIT:
			return _compile_await(c, r_error, static_cast<const P::AwaitNode *>(p_expression));
		case P::Node::BINARY_OPERATOR:
			return _compile_binary_operator(c, r_error, static_cast<const P::BinaryOpNode *>(p_expression));
		case P::Node::CAST:
			return _compile_cast(c, r_error, static_cast<const P::CastNode *>(p_expression));
		case P::Node::DICTIONARY:
			return _compile_dictionary(c, r_error, static_cast<const P::DictionaryNode *>(p_expression));
		case P::Node::LAMBDA:
			return _compile_lambda(c, r_error, static_cast<const P::LambdaNode *>(p_expression));
		case P::Node::SUBSCRIPT:
			return _compile_subscript(c, r_error, static_cast<const P::SubscriptNode *>(p_expression));
		case P::Node::TERNARY_OPERATOR:
			return _compile_ternary_operator(c, r_error, static_cast<const P::TernaryOpNode *>(p_expression));
		case P::Node::TYPE_TEST:
			return _compile_type_test(c, r_error, static_cast<const P::TypeTestNode *>(p_expression));
		case P::Node::UNARY_OPERATOR:
			return _compile_unary_operator(c, r_error, static_cast<const P::UnaryOpNode *>(p_expression));
		default:
			return _fail_expression(r_error, "Compiler bug (please report): Unexpected node in parse tree while parsing expression.", p_expression);
	}
}

VXScriptCompiler::Address VXScriptCompiler::_compile_get_node(FunctionContext &c, Error &r_error, const P::GetNodeNode *p_get_node) {
	(void)r_error;
	Vector<Address> args;
	args.push_back(c.add_constant(NodePath(p_get_node->full_path)));
	Address result = c.add_temporary(_make_runtime_type(p_get_node->get_datatype(), c.script));
	MethodBind *get_node_method = ClassDB::get_method(StringName("Node"), StringName("get_node"));
	c.generator->write_call_method_bind_validated(result, Address(Address::SELF), get_node_method, args);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier, bool p_initializer) {
	const StringName &name = p_identifier->name;
	switch (p_identifier->source) {
		case P::IdentifierNode::FUNCTION_PARAMETER:
		case P::IdentifierNode::LOCAL_VARIABLE:
		case P::IdentifierNode::LOCAL_CONSTANT:
		case P::IdentifierNode::LOCAL_ITERATOR:
		case P::IdentifierNode::LOCAL_BIND:
			if (const Address *address = c.parameter_addresses.getptr(name)) {
				return *address;
			}
			if (!p_initializer) {
				if (const Address *address = c.local_addresses.getptr(name)) {
					return *address;
				}
			}
			break;
		case P::IdentifierNode::MEMBER_VARIABLE:
		case P::IdentifierNode::MEMBER_FUNCTION:
		case P::IdentifierNode::MEMBER_SIGNAL:
		case P::IdentifierNode::INHERITED_VARIABLE:
			return _compile_member_identifier(c, r_error, p_identifier);
		case P::IdentifierNode::MEMBER_CONSTANT:
		case P::IdentifierNode::MEMBER_CLASS:
			return _compile_class_constant_identifier(c, r_error, p_identifier);
		case P::IdentifierNode::STATIC_VARIABLE:
			return _compile_static_identifier(c, r_error, p_identifier);
		case P::IdentifierNode::UNDEFINED_SOURCE:
		case P::IdentifierNode::NATIVE_CLASS:
			return _compile_global_identifier(c, r_error, p_identifier);
	}
	return _fail_expression(r_error, "Identifier not found: " + String(name), p_identifier);
}

VXScriptCompiler::Address VXScriptCompiler::_fail_expression(Error &r_error, const String &p_message, const P::Node *p_node) {
	_report_error(p_message, p_node);
	r_error = ERR_COMPILATION_FAILED;
	return Address();
}

bool VXScriptCompiler::_refuse_in_static_initializer(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier) {
	// The static initializer runs without an instance: a native property of
	// self has nothing to be read from or written to.
	if (c.function_node != nullptr || !c.is_static || _is_shadowed_by_local(c, p_identifier->name)) {
		return false;
	}
	if (!_is_class_member_property(c.script, p_identifier->name)) {
		return false;
	}
	_report_error(vformat("Cannot access non-static variable \"%s\" from a static variable initializer.", p_identifier->name), p_identifier);
	r_error = ERR_COMPILATION_FAILED;
	return true;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_member_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier) {
	const StringName &name = p_identifier->name;
	if (_refuse_in_static_initializer(c, r_error, p_identifier)) {
		return Address();
	}
	if (_is_class_member_property(c, name)) {
		Address temp = c.add_temporary(_make_runtime_type(p_identifier->get_datatype(), c.script));
		c.generator->write_get_member(temp, name);
		return temp;
	}

	if (c.function_node == nullptr || !c.function_node->is_static) {
		if (const VXScript::MemberRecord *member = c.script->member_indices.getptr(name)) {
			if (!member->getter_name.is_empty() && member->getter_name != c.function_name) {
				Address temp = c.add_temporary(member->declared_type);
				c.generator->write_call_self(temp, member->getter_name, Vector<Address>());
				return temp;
			}
			return Address(Address::MEMBER, member->slot, c.script->get_member_type(name));
		}
	}

	// A method or signal of a script class, read as a Callable or Signal.
	for (const P::ClassNode *klass = c.class_node; klass != nullptr; klass = klass->base_type.class_type) {
		if (!klass->has_member(name)) {
			continue;
		}
		P::ClassNode::Member member = klass->get_member(name);
		if (member.type == P::ClassNode::Member::FUNCTION || member.type == P::ClassNode::Member::SIGNAL) {
			bool is_static = member.type == P::ClassNode::Member::FUNCTION && static_cast<const P::FunctionNode *>(member.node)->is_static;
			Address temp = c.add_temporary();
			c.generator->write_get_named(temp, name, Address(is_static ? Address::CLASS : Address::SELF));
			return temp;
		}
	}

	VXScriptNativeClass *native = _get_native_class(c.script);
	if (native != nullptr) {
		StringName native_name = native->get_name();
		if (name == StringName("free") || ClassDB::has_signal(native_name, name) || ClassDB::has_method(native_name, name)) {
			Address temp = c.add_temporary();
			c.generator->write_get_named(temp, name, Address(Address::SELF));
			return temp;
		}
	}

	return _fail_expression(r_error, "Identifier not found: " + String(name), p_identifier);
}

VXScriptCompiler::Address VXScriptCompiler::_compile_class_constant_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier) {
	const StringName &name = p_identifier->name;
	for (VXScript *owner = c.script; owner != nullptr; owner = owner->outer_script) {
		VXScriptNativeClass *native = nullptr;
		for (VXScript *scr = owner; scr != nullptr; scr = scr->base_script.ptr()) {
			if (const Variant *value = scr->constant_table.getptr(name)) {
				return c.add_constant(*value);
			}
			if (scr->native.is_valid()) {
				native = scr->native.ptr();
			}
		}
		if (native != nullptr) {
			bool found = false;
			int64_t value = ClassDB::get_integer_constant(native->get_name(), name, &found);
			if (found) {
				return c.add_constant(value);
			}
		}
	}
	return _fail_expression(r_error, "Identifier not found: " + String(name), p_identifier);
}

VXScriptCompiler::Address VXScriptCompiler::_compile_static_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier) {
	const StringName &name = p_identifier->name;
	for (VXScript *scr = c.script; scr != nullptr; scr = scr->base_script.ptr()) {
		const VXScript::MemberRecord *member = scr->static_member_indices.getptr(name);
		if (member == nullptr) {
			continue;
		}
		Address temp = c.add_temporary(member->declared_type);
		if (member->getter_name.is_empty() || member->getter_name == c.function_name) {
			Address class_address = c.add_constant(Variant(scr));
			c.generator->write_get_static_variable(temp, class_address, member->slot);
		} else {
			c.generator->write_call(temp, Address(Address::CLASS), member->getter_name, Vector<Address>());
		}
		return temp;
	}
	return _fail_expression(r_error, "Identifier not found: " + String(name), p_identifier);
}

VXScriptCompiler::Address VXScriptCompiler::_compile_global_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier) {
	const StringName &name = p_identifier->name;
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	int index = language->get_global_index(name);
	if (index >= 0) {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).is_global) {
			// Autoloads are fetched when the code runs.
			Address temp = c.add_temporary(_make_runtime_type(p_identifier->get_datatype(), c.script));
			c.generator->write_store_global(temp, index);
			return temp;
		}
		return c.add_constant(language->get_global_values()[index]);
	}

	if (ScriptRegistry::has_global_class(name)) {
		const P::ClassNode *outermost = c.class_node;
		while (outermost->outer != nullptr) {
			outermost = outermost->outer;
		}
		if (outermost->identifier != nullptr && outermost->identifier->name == name) {
			return c.add_constant(Variant(main_script));
		}
		String path = ScriptRegistry::get_global_class_path(name);
		if (ResourceLoader::get_resource_type(path) == "VXScript") {
			Error err = OK;
			Ref<VXScript> script = VXScriptCache::get_shallow_script(path, err, String());
			if (err != OK) {
				return _fail_expression(r_error, "Can't load global class " + String(name), p_identifier);
			}
			return c.add_constant(Variant(script.ptr()));
		}
		Ref<Resource> resource = ResourceLoader::load(path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
		if (resource.is_null()) {
			return _fail_expression(r_error, "Can't load global class " + String(name) + ", cyclic reference?", p_identifier);
		}
		return c.add_constant(Variant(resource.ptr()));
	}

	return _fail_expression(r_error, "Identifier not found: " + String(name), p_identifier);
}

// --- Functions ---------------------------------------------------------------

String VXScriptCompiler::_make_signature(VXScript *p_script, const P::ClassNode *p_class, int p_line, const StringName &p_name, bool p_for_lambda) {
	String signature;
	String path = p_script->get_script_path();
	if (!path.is_empty()) {
		signature += path;
	}
	signature += "::" + itos(p_line);
	if (p_class->identifier != nullptr) {
		signature += "::" + String(p_class->identifier->name) + "." + String(p_name);
	} else {
		signature += "::" + String(p_name);
	}
	if (p_for_lambda) {
		signature += "(lambda)";
	}
	return signature;
}

bool VXScriptCompiler::_write_typed_default(VXScriptCodeGenerator *p_gen, const Address &p_target, const VXScriptDataType &p_type) {
	if (p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_types()) {
		p_gen->write_construct_typed_array(p_target, p_type.get_container_element_type(0), Vector<Address>());
	} else if (p_type.builtin_type == Variant::DICTIONARY && p_type.has_container_element_types()) {
		VXScriptDataType value_type = p_type.container_element_types.size() > 1 ? p_type.get_container_element_type(1) : VXScriptDataType();
		p_gen->write_construct_typed_dictionary(p_target, p_type.get_container_element_type(0), value_type, Vector<Address>());
	} else if (p_type.kind == VXScriptDataType::BUILTIN) {
		p_gen->write_construct(p_target, p_type.builtin_type, Vector<Address>());
	} else {
		return false;
	}
	return true;
}

VXScriptFunction *VXScriptCompiler::_compile_function(Error &r_error, VXScript *p_script, const P::ClassNode *p_class, const P::FunctionNode *p_func, bool p_for_ready, bool p_for_lambda) {
	r_error = OK;
	FunctionContext c;
	c.generator = memnew(VXScriptByteCodeGenerator);
	c.script = p_script;
	c.class_node = p_class;
	c.function_node = p_func;

	StringName func_name;
	bool is_abstract = false;
	bool is_static = false;
	Variant rpc_config;
	VXScriptDataType return_type = default_return_type();
	if (p_func != nullptr) {
		func_name = p_func->identifier != nullptr ? p_func->identifier->name : StringName("<anonymous lambda>");
		is_abstract = p_func->is_abstract;
		is_static = p_func->is_static;
		rpc_config = p_func->rpc_config;
		return_type = _make_runtime_type(p_func->get_datatype(), p_script);
	} else {
		func_name = p_for_ready ? StringName("@implicit_ready") : StringName("@implicit_new");
	}
	c.function_name = func_name;
	c.is_static = is_static;

	MethodInfo method_info;
	method_info.name = func_name;
	method_info.flags = METHOD_FLAG_NORMAL;
	if (is_abstract) {
		method_info.flags |= METHOD_FLAG_VIRTUAL_REQUIRED;
	}
	if (is_static) {
		method_info.flags |= METHOD_FLAG_STATIC;
	}

	c.generator->write_start(p_script, func_name, is_static, rpc_config, return_type);

	int optional_parameters = 0;
	Address rest_address;
	if (p_func != nullptr) {
		for (int parameter_i = 0; parameter_i < p_func->parameters.size(); parameter_i++) {
			const P::ParameterNode *parameter = p_func->parameters[parameter_i];
			P::DataType par_type = parameter->get_datatype();
			VXScriptDataType type = _make_runtime_type(par_type, p_script);
			StringName par_name = parameter->identifier->name;
			uint32_t slot = c.generator->add_parameter(par_name, parameter->initializer != nullptr, type);
			c.parameter_addresses[par_name] = Address(Address::FUNCTION_PARAMETER, slot, type);
			method_info.arguments.push_back(par_type.to_property_info(par_name));
			if (parameter->initializer != nullptr) {
				optional_parameters++;
			}
		}
		if (p_func->rest_parameter != nullptr) {
			const P::ParameterNode *rest = p_func->rest_parameter;
			rest_address = c.add_local(rest->identifier->name, _make_runtime_type(rest->get_datatype(), p_script));
			method_info.flags |= METHOD_FLAG_VARARG;
		}
		for (int value_i = 0; value_i < p_func->default_arg_values.size(); value_i++) {
			const Variant &value = p_func->default_arg_values[value_i];
			method_info.default_args.push_back(value);
		}
	}

	bool is_initializer = p_func != nullptr && !p_for_lambda && func_name == VXScriptLanguage::get_singleton()->strings._init;
	bool is_implicit_initializer = p_func == nullptr && !p_for_ready && !p_for_lambda;
	bool is_implicit_ready = p_func == nullptr && p_for_ready;

	if (is_implicit_initializer) {
		// Typed members start from their type's default, "@onready" ones too.
		for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
			const P::ClassNode::Member &member = p_class->members[member_i];
			if (member.type != P::ClassNode::Member::VARIABLE) {
				continue;
			}
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
			if (variable->is_static) {
				continue;
			}
			VXScriptDataType type = _make_runtime_type(variable->get_datatype(), p_script);
			if (type.kind == VXScriptDataType::UNINITIALIZED) {
				continue;
			}
			c.generator->write_line(variable->start_line);
			Address dst(Address::MEMBER, p_script->member_indices[variable->identifier->name].slot, type);
			_write_typed_default(c.generator, dst, type);
		}
	}

	if (is_implicit_initializer || is_implicit_ready) {
		for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
			const P::ClassNode::Member &member = p_class->members[member_i];
			if (member.type != P::ClassNode::Member::VARIABLE) {
				continue;
			}
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
			if (variable->is_static || variable->initializer == nullptr || variable->onready != is_implicit_ready) {
				continue;
			}
			c.generator->write_line(variable->initializer->start_line);
			Address value = _compile_expression(c, r_error, variable->initializer, false, true);
			if (r_error != OK) {
				return nullptr;
			}
			Address dst(Address::MEMBER, p_script->member_indices[variable->identifier->name].slot, _make_runtime_type(variable->get_datatype(), p_script));
			if (variable->use_conversion_assign) {
				c.generator->write_assign_with_conversion(dst, value);
			} else {
				c.generator->write_assign(dst, value);
			}
			release(c.generator, value);
		}
	}

	if (p_func != nullptr && optional_parameters > 0) {
		c.generator->begin_default_arguments();
		int first = p_func->parameters.size() - optional_parameters;
		for (int i = first; i < p_func->parameters.size(); i++) {
			const P::ParameterNode *parameter = p_func->parameters[i];
			Address value = _compile_expression(c, r_error, parameter->initializer);
			if (r_error != OK) {
				return nullptr;
			}
			c.generator->write_assign_default_parameter(c.parameter_addresses[parameter->identifier->name], value, parameter->use_conversion_assign);
			release(c.generator, value);
		}
		c.generator->end_default_arguments();
	}

	if (p_func != nullptr) {
		Error err = _compile_block(c, p_func->body, true, false);
		if (err != OK) {
			r_error = err;
			return nullptr;
		}
	}

	if (EngineDebugger::is_active()) {
		int line = p_func != nullptr ? p_func->body->start_line : 0;
		c.generator->set_signature(_make_signature(p_script, p_class, line, func_name, p_for_lambda));
	}
	c.generator->set_initial_line(p_func != nullptr ? p_func->start_line : 0);
	VXScriptFunction *vxfunc = c.generator->write_end();

	if (is_initializer) {
		p_script->constructor_function = vxfunc;
	} else if (is_implicit_initializer) {
		p_script->implicit_initializer = vxfunc;
	} else if (is_implicit_ready) {
		p_script->ready_initializer = vxfunc;
	}

	if (p_func != nullptr) {
		if (p_func->body->has_return) {
			vxfunc->return_type = _make_runtime_type(p_func->get_datatype(), p_script);
			method_info.return_info = p_func->get_datatype().to_property_info(String());
		} else {
			vxfunc->return_type = default_return_type();
		}
		if (p_func->rest_parameter != nullptr) {
			vxfunc->_vararg_index = rest_address.address;
		}
	}
	vxfunc->method_info = method_info;

	if (!is_implicit_initializer && !is_implicit_ready && !p_for_lambda) {
		p_script->function_table[func_name] = vxfunc;
	}
	return vxfunc;
}

Error VXScriptCompiler::_compile_accessor(VXScript *p_script, const P::ClassNode *p_class, const P::VariableNode *p_variable, bool p_is_setter) {
	Error err = OK;
	const P::Node *accessor = p_is_setter ? p_variable->setter : p_variable->getter;
	_compile_function(err, p_script, p_class, static_cast<const P::FunctionNode *>(accessor));
	return err;
}

VXScriptFunction *VXScriptCompiler::_compile_static_initializer(Error &r_error, VXScript *p_script, const P::ClassNode *p_class) {
	r_error = OK;
	FunctionContext c;
	c.generator = memnew(VXScriptByteCodeGenerator);
	c.script = p_script;
	c.class_node = p_class;
	c.function_name = StringName("@static_initializer");
	c.is_static = true;

	c.generator->write_start(p_script, c.function_name, true, Variant(), default_return_type());
	Address class_addr(Address::CLASS);

	for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
		const P::ClassNode::Member &member = p_class->members[member_i];
		if (member.type != P::ClassNode::Member::VARIABLE) {
			continue;
		}
		const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
		if (!variable->is_static) {
			continue;
		}
		VXScriptDataType type = _make_runtime_type(variable->get_datatype(), p_script);
		if (type.kind == VXScriptDataType::UNINITIALIZED) {
			continue;
		}
		c.generator->write_line(variable->start_line);
		if (type.kind != VXScriptDataType::BUILTIN) {
			continue; // Objects start null.
		}
		Address temp = c.add_temporary(type);
		_write_typed_default(c.generator, temp, type);
		c.generator->write_set_static_variable(temp, class_addr, p_script->static_member_indices[variable->identifier->name].slot);
		c.generator->pop_temporary();
	}

	for (int member_i = 0; member_i < p_class->members.size(); member_i++) {
		const P::ClassNode::Member &member = p_class->members[member_i];
		if (member.type != P::ClassNode::Member::VARIABLE) {
			continue;
		}
		const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
		if (!variable->is_static || variable->initializer == nullptr) {
			continue;
		}
		c.generator->write_line(variable->initializer->start_line);
		Address value = _compile_expression(c, r_error, variable->initializer, false, true);
		if (r_error != OK) {
			return nullptr;
		}
		VXScriptDataType type = _make_runtime_type(variable->get_datatype(), p_script);
		Address temp = c.add_temporary(type);
		if (variable->use_conversion_assign) {
			c.generator->write_assign_with_conversion(temp, value);
		} else {
			c.generator->write_assign(temp, value);
		}
		release(c.generator, value);
		c.generator->write_set_static_variable(temp, class_addr, p_script->static_member_indices[variable->identifier->name].slot);
		c.generator->pop_temporary();
	}

	const StringName &static_init = VXScriptLanguage::get_singleton()->strings._static_init;
	if (p_script->has_method(static_init)) {
		c.generator->write_line(p_class->start_line);
		c.generator->write_call(Address(), class_addr, static_init, Vector<Address>());
	}

	if (EngineDebugger::is_active()) {
		c.generator->set_signature(_make_signature(p_script, p_class, 0, c.function_name, false));
	}
	c.generator->set_initial_line(p_class->start_line);
	return c.generator->write_end();
}

// --- Blocks and statements ---------------------------------------------------

Error VXScriptCompiler::_compile_block(FunctionContext &c, const P::SuiteNode *p_block, bool p_add_locals, bool p_clear_locals) {
	VXScriptCodeGenerator *gen = c.generator;
	gen->reset_released_temporaries();
	c.open_scope();

	List<Address> block_locals;
	if (p_add_locals) {
		block_locals = _declare_block_locals(c, p_block);
	}

	for (int statement_i = 0; statement_i < p_block->statements.size(); statement_i++) {
		const P::Node *statement = p_block->statements[statement_i];
		gen->write_line(statement->start_line);
		Error err = _compile_statement(c, p_block, statement);
		if (err != OK) {
			return err;
		}
		gen->reset_released_temporaries();
	}

	if (p_add_locals && p_clear_locals) {
		_reset_block_locals(c, block_locals);
	}
	c.close_scope();
	return OK;
}

Error VXScriptCompiler::_compile_statement(FunctionContext &c, const P::SuiteNode *p_block, const P::Node *p_statement) {
	VXScriptCodeGenerator *gen = c.generator;
	Error err = OK;
	switch (p_statement->type) {
		case P::Node::MATCH:
			return _compile_match(c, static_cast<const P::MatchNode *>(p_statement));
		case P::Node::IF: {
			const P::IfNode *if_node = static_cast<const P::IfNode *>(p_statement);
			Address condition = _compile_expression(c, err, if_node->condition);
			if (err != OK) {
				return err;
			}
			gen->write_if(condition);
			release(gen, condition);
			err = _compile_block(c, if_node->true_block);
			if (err != OK) {
				return err;
			}
			if (if_node->false_block != nullptr) {
				gen->write_else();
				err = _compile_block(c, if_node->false_block);
				if (err != OK) {
					return err;
				}
			}
			gen->write_endif();
		} break;
		case P::Node::FOR:
			return _compile_for(c, static_cast<const P::ForNode *>(p_statement));
		case P::Node::WHILE:
			return _compile_while(c, static_cast<const P::WhileNode *>(p_statement));
		case P::Node::BREAK:
			gen->write_break();
			break;
		case P::Node::CONTINUE:
			gen->write_continue();
			break;
		case P::Node::RETURN: {
			const P::ReturnNode *return_node = static_cast<const P::ReturnNode *>(p_statement);
			Address value;
			if (return_node->return_value != nullptr) {
				value = _compile_expression(c, err, return_node->return_value);
				if (err != OK) {
					return err;
				}
			}
			if (return_node->void_return) {
				// The value is still evaluated for its effects.
				gen->write_return(c.add_constant(Variant()));
			} else {
				gen->write_return(value);
			}
			release(gen, value);
		} break;
		case P::Node::ASSERT: {
			const P::AssertNode *as = static_cast<const P::AssertNode *>(p_statement);
			Address condition = _compile_expression(c, err, as->condition);
			if (err != OK) {
				return err;
			}
			Address message;
			if (as->message != nullptr) {
				message = _compile_expression(c, err, as->message);
				if (err != OK) {
					return err;
				}
			}
			gen->write_assert(condition, message);
			release(gen, condition);
			release(gen, message);
		} break;
		case P::Node::BREAKPOINT:
			gen->write_breakpoint();
			break;
		case P::Node::VARIABLE: {
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(p_statement);
			Address local = c.local_addresses[variable->identifier->name];
			VXScriptDataType type = _make_runtime_type(variable->get_datatype(), c.script);
			if (variable->initializer != nullptr) {
				Address value = _compile_expression(c, err, variable->initializer);
				if (err != OK) {
					return err;
				}
				if (variable->use_conversion_assign) {
					gen->write_assign_with_conversion(local, value);
				} else {
					gen->write_assign(local, value);
				}
				release(gen, value);
			} else if (type.kind == VXScriptDataType::BUILTIN || gen->is_local_dirty(local) || p_block->is_in_loop) {
				// The slot may hold a value of an ended scope or of the last
				// iteration.
				gen->reset_address(local);
			}
		} break;
		case P::Node::CONSTANT: {
			const P::ConstantNode *constant = static_cast<const P::ConstantNode *>(p_statement);
			if (!constant->initializer->is_constant) {
				_report_error("Local constant must have a constant value as initializer.", constant->initializer);
				return ERR_PARSE_ERROR;
			}
			uint32_t index = gen->add_local_constant(constant->identifier->name, constant->initializer->reduced_value);
			c.local_addresses[constant->identifier->name] = Address(Address::CONSTANT, index);
		} break;
		case P::Node::PASS:
			break;
		default: {
			if (p_statement->is_expression()) {
				Address result = _compile_expression(c, err, static_cast<const P::ExpressionNode *>(p_statement), true);
				if (err != OK) {
					return err;
				}
				release(gen, result);
			} else {
				_report_error("Compiler bug (please report): unexpected node in parse tree while parsing statement.", p_statement);
				return ERR_INVALID_DATA;
			}
		} break;
	}
	return OK;
}

Error VXScriptCompiler::_compile_while(FunctionContext &c, const P::WhileNode *p_while) {
	VXScriptCodeGenerator *gen = c.generator;
	Error err = OK;
	c.open_scope();
	gen->begin_while_condition();
	Address condition = _compile_expression(c, err, p_while->condition);
	if (err != OK) {
		return err;
	}
	gen->write_while(condition);
	release(gen, condition);

	List<Address> loop_locals = _declare_block_locals(c, p_while->loop);
	err = _compile_block(c, p_while->loop, false, true);
	if (err != OK) {
		return err;
	}
	gen->write_endwhile();
	_reset_block_locals(c, loop_locals);
	c.close_scope();
	return OK;
}

Error VXScriptCompiler::_compile_for(FunctionContext &c, const P::ForNode *p_for) {
	VXScriptCodeGenerator *gen = c.generator;
	Error err = OK;
	c.open_scope();
	Address iterator = c.add_local(p_for->variable->name, _make_runtime_type(p_for->variable->get_datatype(), c.script));

	const P::CallNode *range_call = nullptr;
	if (p_for->list->type == P::Node::CALL) {
		const P::CallNode *call = static_cast<const P::CallNode *>(p_for->list);
		if (call->callee != nullptr && call->callee->type == P::Node::IDENTIFIER && static_cast<const P::IdentifierNode *>(call->callee)->name == StringName("range")) {
			range_call = call;
		}
	}
	bool is_range = range_call != nullptr;
	gen->begin_for(iterator.type, _make_runtime_type(p_for->list->get_datatype(), c.script), is_range);

	if (is_range) {
		Vector<Address> args;
		for (int argument_i = 0; argument_i < range_call->arguments.size(); argument_i++) {
			const P::ExpressionNode *argument = range_call->arguments[argument_i];
			args.push_back(_compile_expression(c, err, argument));
			if (err != OK) {
				return err;
			}
		}
		switch (args.size()) {
			case 1: {
				// One is registered before zero, as the constant table shows.
				Address step = c.add_constant(1);
				Address from = c.add_constant(0);
				gen->write_for_range_assignment(from, args[0], step);
			} break;
			case 2:
				gen->write_for_range_assignment(args[0], args[1], c.add_constant(1));
				break;
			case 3:
				gen->write_for_range_assignment(args[0], args[1], args[2]);
				break;
			default:
				_report_error("Analyzer bug: Wrong \"range()\" argument count.", range_call);
				return ERR_BUG;
		}
		for (int arg_i = 0; arg_i < args.size(); arg_i++) {
			const Address &arg = args[arg_i];
			release(gen, arg);
		}
	} else {
		Address list = _compile_expression(c, err, p_for->list);
		if (err != OK) {
			return err;
		}
		gen->write_for_list_assignment(list);
		release(gen, list);
	}

	gen->write_for(iterator, p_for->use_conversion_assign, is_range);

	List<Address> loop_locals = _declare_block_locals(c, p_for->loop);
	err = _compile_block(c, p_for->loop, false, true);
	if (err != OK) {
		return err;
	}
	gen->write_endfor(is_range);
	_reset_block_locals(c, loop_locals);
	c.close_scope();
	return OK;
}

// --- Block locals, temporaries and member queries ----------------------------

List<VXScriptCompiler::Address> VXScriptCompiler::_declare_block_locals(FunctionContext &c, const P::SuiteNode *p_block) {
	List<Address> addresses;
	for (int local_i = 0; local_i < p_block->locals.size(); local_i++) {
		const P::SuiteNode::Local &local = p_block->locals[local_i];
		if (local.type == P::SuiteNode::Local::PARAMETER || local.type == P::SuiteNode::Local::FOR_VARIABLE) {
			continue;
		}
		addresses.push_back(c.add_local(local.name, _make_runtime_type(local.get_datatype(), c.script)));
	}
	return addresses;
}

void VXScriptCompiler::_reset_block_locals(FunctionContext &c, const List<Address> &p_locals) {
	for (const auto *local_e = p_locals.front(); local_e != nullptr; local_e = local_e->next()) {
		const Address &local = local_e->get();
		if (local.type.can_contain_object()) {
			c.generator->reset_address(local);
		}
	}
}

bool VXScriptCompiler::_is_shadowed_by_local(FunctionContext &c, const StringName &p_name) {
	return c.parameter_addresses.has(p_name) || c.local_addresses.has(p_name);
}

bool VXScriptCompiler::_is_class_member_property(FunctionContext &c, const StringName &p_name) {
	// A static initializer has no function node but runs without an instance
	// all the same.
	if (c.is_static || (c.function_node != nullptr && c.function_node->is_static)) {
		return false;
	}
	if (_is_shadowed_by_local(c, p_name)) {
		return false;
	}
	return _is_class_member_property(c.script, p_name);
}

VXScriptNativeClass *VXScriptCompiler::_get_native_class(VXScript *p_script) {
	VXScriptNativeClass *native = nullptr;
	for (VXScript *scr = p_script; scr != nullptr; scr = scr->base_script.ptr()) {
		if (scr->native.is_valid()) {
			native = scr->native.ptr();
		}
	}
	return native;
}

bool VXScriptCompiler::_is_class_member_property(VXScript *p_script, const StringName &p_name) {
	VXScriptNativeClass *nc = _get_native_class(p_script);
	ERR_FAIL_NULL_V(nc, false);
	return ClassDB::has_property(nc->get_name(), p_name);
}

bool VXScriptCompiler::_is_exact_argument_type(const PropertyInfo &p_par_type, const VXScriptDataType &p_arg_type) {
	if (p_arg_type.kind == VXScriptDataType::UNINITIALIZED || p_par_type.type == Variant::NIL) {
		return false;
	}
	if (p_par_type.type == Variant::OBJECT) {
		if (p_arg_type.kind == VXScriptDataType::BUILTIN) {
			return false;
		}
		StringName class_name;
		if (p_arg_type.kind == VXScriptDataType::NATIVE || !p_arg_type.native_type.is_empty()) {
			class_name = p_arg_type.native_type;
		} else if (p_arg_type.script_type != nullptr) {
			class_name = p_arg_type.script_type->get_instance_base_type();
		}
		return class_name == p_par_type.class_name || ClassDB::is_parent_class(class_name, p_par_type.class_name);
	}
	return p_arg_type.kind == VXScriptDataType::BUILTIN && p_arg_type.builtin_type == p_par_type.type;
}

bool VXScriptCompiler::_allows_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments) {
	if (p_method->is_vararg() || p_method->get_argument_count() != p_arguments.size()) {
		return false;
	}
	MethodInfo info;
	ClassDB::get_method_info(p_method->get_instance_class(), p_method->get_name(), &info);
	for (int i = 0; i < info.arguments.size(); i++) {
		if (i >= p_arguments.size() || !_is_exact_argument_type(info.arguments[i], p_arguments[i].type)) {
			return false;
		}
	}
	return true;
}
