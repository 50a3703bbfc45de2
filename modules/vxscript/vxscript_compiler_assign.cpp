// Assignments. A store into a chain of subscripts (a.b[i].c = v) changes a
// copy of every non-shared value on the way, so the changed copies are
// written back from the innermost outwards up to the root variable, whose
// setter (if any) is called once at the end. Untyped links test at run time
// whether the value is shared and skip the write-back then.
#include "modules/vxscript/vxscript_compiler.h"

#include "core/templates/list.h"
#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_compiler_internal.h"

using namespace vxscript_compiler_detail;

namespace {

using Address = VXScriptCompiler::Address;

// A typed value of a shared type is changed in place: no write-back needed.
bool is_typed_and_shared(const Address &p_address) {
	return p_address.type.kind != VXScriptDataType::UNINITIALIZED && (p_address.type.kind != VXScriptDataType::BUILTIN || Variant::is_type_shared(p_address.type.builtin_type));
}

} // namespace

// Where a bare name assigned to lives: an engine property of self, a script
// member (with or without setter) or a static variable of the script chain.
struct VXScriptCompiler::AssignTarget {
	StringName class_property;
	bool is_member = false;
	bool is_static = false;
	bool has_setter = false;
	bool in_own_setter = false;
	StringName setter_name;
	Address member_target;
	Address static_class;
	int static_index = 0;
	VXScriptDataType static_type;
};

// A member of the script, else the first static variable of that name on
// the base chain. Parameters and locals are neither.
void VXScriptCompiler::_find_assign_target(FunctionContext &c, const StringName &p_name, AssignTarget &r_target) {
	if (_is_shadowed_by_local(c, p_name)) {
		return;
	}
	const auto take_setter = [&](const VXScript::MemberRecord &p_record) {
		r_target.is_member = true;
		r_target.setter_name = p_record.setter_name;
		r_target.has_setter = p_record.setter_name != StringName();
		r_target.in_own_setter = r_target.has_setter && p_record.setter_name == c.function_name;
	};
	const VXScript::MemberRecord *member = c.script->member_indices.getptr(p_name);
	if (member != nullptr) {
		take_setter(*member);
		r_target.member_target = Address(Address::MEMBER, member->slot, member->declared_type);
		return;
	}
	for (VXScript *script = c.script; script != nullptr; script = script->base_script.ptr()) {
		const VXScript::MemberRecord *static_member = script->static_member_indices.getptr(p_name);
		if (static_member == nullptr) {
			continue;
		}
		take_setter(*static_member);
		r_target.is_static = true;
		r_target.static_class = c.add_constant(Variant(script));
		r_target.static_index = static_member->slot;
		r_target.static_type = static_member->declared_type;
		return;
	}
}

void VXScriptCompiler::_write_setter_call(FunctionContext &c, const AssignTarget &p_target, const Address &p_value) {
	Vector<Address> arguments;
	arguments.push_back(p_value);
	// The setter's own result is discarded.
	c.generator->write_call(Address(), Address(p_target.is_static ? Address::CLASS : Address::SELF), p_target.setter_name, arguments);
}

// Through a temporary of the variable's type, so the stored value has it.
void VXScriptCompiler::_write_static_store(FunctionContext &c, const AssignTarget &p_target, const Address &p_value, bool p_convert) {
	VXScriptCodeGenerator *gen = c.generator;
	const Address temporary = c.add_temporary(p_target.static_type);
	if (p_convert) {
		gen->write_assign_with_conversion(temporary, p_value);
	} else {
		gen->write_assign(temporary, p_value);
	}
	gen->write_set_static_variable(temporary, p_target.static_class, p_target.static_index);
	gen->pop_temporary();
}

VXScriptCompiler::Address VXScriptCompiler::_compile_assignment(FunctionContext &c, Error &r_error, const VXScriptParser::AssignmentNode *p_assignment) {
	const VXScriptParser::ExpressionNode *assignee = p_assignment->assignee;
	if (assignee->type == VXScriptParser::Node::SUBSCRIPT) {
		return _compile_chained_assignment(c, r_error, p_assignment);
	}
	if (assignee->type == VXScriptParser::Node::IDENTIFIER && _is_class_member_property(c, static_cast<const VXScriptParser::IdentifierNode *>(assignee)->name)) {
		return _compile_property_assignment(c, r_error, p_assignment);
	}
	return _compile_name_assignment(c, r_error, p_assignment);
}

VXScriptCompiler::Address VXScriptCompiler::_compile_chained_assignment(FunctionContext &c, Error &r_error, const VXScriptParser::AssignmentNode *p_assignment) {
	VXScriptCodeGenerator *gen = c.generator;
	const VXScriptParser::SubscriptNode *assignee = static_cast<const VXScriptParser::SubscriptNode *>(p_assignment->assignee);

	if (assignee->is_attribute && assignee->base->type == VXScriptParser::Node::SELF && c.script != nullptr) {
		const VXScript::MemberRecord *member = c.script->member_indices.getptr(assignee->attribute->name);
		if (member != nullptr && member->setter_name == c.function_name) {
			const String name = assignee->attribute->name;
			_report_error("Must use '" + name + "' instead of 'self." + name + "' in setter.", assignee);
			r_error = ERR_COMPILATION_FAILED;
			return Address();
		}
	}

	// The subscripts between the root and the assignee, root side first.
	Vector<const VXScriptParser::SubscriptNode *> chain;
	const VXScriptParser::ExpressionNode *root = assignee->base;
	while (root->type == VXScriptParser::Node::SUBSCRIPT) {
		const VXScriptParser::SubscriptNode *link = static_cast<const VXScriptParser::SubscriptNode *>(root);
		chain.insert(0, link);
		root = link->base;
	}

	AssignTarget target;
	if (root->type == VXScriptParser::Node::IDENTIFIER) {
		const StringName &name = static_cast<const VXScriptParser::IdentifierNode *>(root)->name;
		if (_is_class_member_property(c, name)) {
			target.class_property = name;
		} else {
			_find_assign_target(c, name, target);
		}
	}

	const Address root_address = _compile_expression(c, r_error, root);
	if (r_error) {
		return Address();
	}
	Address base = root_address;
	if (!is_typed_and_shared(root_address) && root_address.mode == Address::MEMBER && target.has_setter && !target.in_own_setter) {
		// The setter is called at the end with the changed copy, instead of
		// the storage being written.
		base = c.add_temporary(root_address.type);
		gen->write_assign(base, root_address);
	}

	// Entries are added at the front: walking from the front visits the
	// elements from the innermost outwards.
	struct ChainEntry {
		bool is_named = false;
		Address base;
		Address key;
		StringName name;
	};
	List<ChainEntry> entries;
	for (int i = 0; i < chain.size(); i++) {
		const VXScriptParser::SubscriptNode *link = chain[i];
		ChainEntry entry;
		entry.base = base;
		const Address value = c.add_temporary(_make_runtime_type(link->get_datatype(), c.script, true));
		if (link->is_attribute) {
			entry.is_named = true;
			entry.name = link->attribute->name;
			gen->write_get_named(value, entry.name, base);
		} else {
			entry.key = _compile_expression(c, r_error, link->index);
			if (r_error) {
				return Address();
			}
			gen->write_get(value, entry.key, base);
		}
		entries.push_front(entry);
		base = value;
	}

	Address assigned = _compile_expression(c, r_error, p_assignment->assigned_value);
	if (r_error) {
		return Address();
	}
	StringName name;
	Address key;
	if (assignee->is_attribute) {
		name = assignee->attribute->name;
	} else {
		key = _compile_expression(c, r_error, assignee->index);
		if (r_error) {
			return Address();
		}
	}

	if (p_assignment->operation != VXScriptParser::AssignmentNode::OP_NONE) {
		const Address op_result = c.add_temporary(_make_runtime_type(p_assignment->get_datatype(), c.script, true));
		const Address old = c.add_temporary(_make_runtime_type(assignee->get_datatype(), c.script, true));
		if (assignee->is_attribute) {
			gen->write_get_named(old, name, base);
		} else {
			gen->write_get(old, key, base);
		}
		gen->write_binary_operator(op_result, p_assignment->variant_op, old, assigned);
		gen->pop_temporary();
		release_temporary(c.generator, assigned);
		assigned = op_result;
	}

	if (assignee->is_attribute) {
		gen->write_set_named(base, name, assigned);
	} else {
		gen->write_set(base, key, assigned);
	}
	release_temporary(c.generator, key);
	release_temporary(c.generator, assigned);
	assigned = base;

	for (const List<ChainEntry>::Element *e = entries.front(); e; e = e->next()) {
		const ChainEntry &entry = e->get();
		const bool typed = assigned.type.kind != VXScriptDataType::UNINITIALIZED;
		if (!is_typed_and_shared(assigned)) {
			if (!typed) {
				gen->write_jump_if_shared(assigned);
			}
			if (entry.is_named) {
				gen->write_set_named(entry.base, entry.name, assigned);
			} else {
				gen->write_set(entry.base, entry.key, assigned);
			}
			if (!typed) {
				gen->write_end_jump_if_shared();
			}
		}
		if (!entry.is_named) {
			release_temporary(c.generator, entry.key);
		}
		release_temporary(c.generator, assigned);
		assigned = entry.base;
	}

	// The root itself: a local, a parameter or an expression was changed in
	// place; an engine property, a member or a static variable is stored.
	if (!is_typed_and_shared(assigned) && (target.class_property != StringName() || target.is_member)) {
		const bool typed = assigned.type.kind != VXScriptDataType::UNINITIALIZED;
		if (!typed) {
			gen->write_jump_if_shared(assigned);
		}
		if (target.class_property != StringName()) {
			gen->write_set_member(assigned, target.class_property);
		} else if (target.has_setter && !target.in_own_setter) {
			_write_setter_call(c, target, assigned);
		} else if (target.is_static) {
			_write_static_store(c, target, assigned, false);
		} else {
			// Without a setter the chain may end on the member's own slot
			// (a self-assignment, which a Variant survives).
			gen->write_assign(target.member_target, assigned);
		}
		if (!typed) {
			gen->write_end_jump_if_shared();
		}
	}
	release_temporary(c.generator, assigned);
	return Address();
}

// A property of the engine class behind the script.
VXScriptCompiler::Address VXScriptCompiler::_compile_property_assignment(FunctionContext &c, Error &r_error, const VXScriptParser::AssignmentNode *p_assignment) {
	VXScriptCodeGenerator *gen = c.generator;
	const StringName &name = static_cast<const VXScriptParser::IdentifierNode *>(p_assignment->assignee)->name;

	const Address assigned = _compile_expression(c, r_error, p_assignment->assigned_value);
	if (r_error) {
		return Address();
	}

	if (p_assignment->operation == VXScriptParser::AssignmentNode::OP_NONE) {
		gen->write_set_member(assigned, name);
	} else {
		const Address op_result = c.add_temporary(_make_runtime_type(p_assignment->get_datatype(), c.script, true));
		const Address member = c.add_temporary(_make_runtime_type(p_assignment->assignee->get_datatype(), c.script, true));
		gen->write_get_member(member, name);
		gen->write_binary_operator(op_result, p_assignment->variant_op, member, assigned);
		gen->pop_temporary();
		gen->write_set_member(op_result, name);
		release_temporary(c.generator, op_result);
	}
	release_temporary(c.generator, assigned);
	return Address();
}

VXScriptCompiler::Address VXScriptCompiler::_compile_name_assignment(FunctionContext &c, Error &r_error, const VXScriptParser::AssignmentNode *p_assignment) {
	VXScriptCodeGenerator *gen = c.generator;
	const VXScriptParser::ExpressionNode *assignee = p_assignment->assignee;
	if (assignee->type != VXScriptParser::Node::IDENTIFIER) {
		_report_error("Compiler bug (please report): Expected the assignee to be an identifier here.", assignee);
		r_error = ERR_COMPILATION_FAILED;
		return Address();
	}

	AssignTarget target;
	const StringName &name = static_cast<const VXScriptParser::IdentifierNode *>(assignee)->name;
	_find_assign_target(c, name, target);

	// A member is written to its storage, even when it has a getter.
	Address target_address;
	if (target.is_member) {
		target_address = target.member_target;
	} else {
		target_address = _compile_expression(c, r_error, assignee);
		if (r_error) {
			return Address();
		}
	}

	const Address assigned = _compile_expression(c, r_error, p_assignment->assigned_value);
	if (r_error) {
		return Address();
	}

	const bool compound = p_assignment->operation != VXScriptParser::AssignmentNode::OP_NONE;
	Address to_store = assigned;
	if (compound) {
		const Address op_result = c.add_temporary(_make_runtime_type(p_assignment->get_datatype(), c.script, true));
		// The old value is read as an expression: through the getter, if any.
		const Address old = _compile_expression(c, r_error, assignee);
		if (r_error) {
			return Address();
		}
		gen->write_binary_operator(op_result, p_assignment->variant_op, old, assigned);
		release_temporary(c.generator, old);
		to_store = op_result;
	}

	if (target.has_setter && !target.in_own_setter) {
		_write_setter_call(c, target, to_store);
	} else if (target.is_static) {
		_write_static_store(c, target, to_store, p_assignment->use_conversion_assign);
	} else if (p_assignment->use_conversion_assign) {
		gen->write_assign_with_conversion(target_address, to_store);
	} else {
		gen->write_assign(target_address, to_store);
	}

	release_temporary(c.generator, to_store);
	if (compound) {
		release_temporary(c.generator, assigned);
	}
	release_temporary(c.generator, target_address);
	return Address();
}
