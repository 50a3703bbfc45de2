// Call expressions: which of the call forms a call is (construction, utility
// functions, method binds of the engine class, script methods by name, static
// methods, methods of a value) is decided here from the analysed tree, so the
// virtual machine runs the cheapest form.
#include "modules/vxscript/vxscript_compiler.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_compiler_internal.h"
#include "modules/vxscript/vxscript_utility_functions.h"

using namespace vxscript_compiler_detail;

namespace {

// The engine class a value of p_type is an instance of; empty for untyped
// and built-in values.
StringName engine_class_of(const VXScriptDataType &p_type) {
	switch (p_type.kind) {
		case VXScriptDataType::NATIVE:
			return p_type.native_type;
		case VXScriptDataType::SCRIPT:
		case VXScriptDataType::VXSCRIPT:
			if (p_type.native_type != StringName()) {
				return p_type.native_type;
			}
			return p_type.script_type != nullptr ? p_type.script_type->get_instance_base_type() : StringName();
		default:
			return StringName();
	}
}

} // namespace

VXScriptCompiler::Address VXScriptCompiler::_compile_call(FunctionContext &c, Error &r_error, const VXScriptParser::CallNode *p_call, bool p_root) {
	VXScriptCodeGenerator *gen = c.generator;

	const VXScriptDataType type = _make_runtime_type(p_call->get_datatype(), c.script, true);
	// A call used as a statement writes the no-result form.
	const Address result = p_root ? Address() : c.add_temporary(type);

	Vector<Address> arguments;
	for (int i = 0; i < p_call->arguments.size(); i++) {
		const Address value = _compile_expression(c, r_error, p_call->arguments[i]);
		if (r_error) {
			return Address();
		}
		arguments.push_back(value);
	}

	const bool awaited = await_target == p_call;
	const VXScriptParser::ExpressionNode *callee = p_call->callee;

	if (p_call->is_super) {
		gen->write_super_call(result, p_call->function_name, arguments);
	} else if (callee->type == VXScriptParser::Node::IDENTIFIER) {
		const StringName &name = p_call->function_name;
		const VXScriptNativeClass *native = _get_native_class(c.script);
		const StringName native_class = native != nullptr ? native->get_name() : StringName();
		if (VXScriptParser::get_builtin_type(name) < Variant::VARIANT_MAX) {
			gen->write_construct(result, VXScriptParser::get_builtin_type(name), arguments);
		} else if (Variant::has_utility_function(name)) {
			gen->write_call_utility(result, name, arguments);
		} else if (VXScriptUtilityFunctions::function_exists(name)) {
			gen->write_call_vxscript_utility(result, name, arguments);
		} else if (native_class != StringName() && ClassDB::has_method(native_class, name)) {
			MethodBind *method = ClassDB::get_method(native_class, name);
			const Address self(Address::SELF);
			if (_allows_validated_call(method, arguments)) {
				gen->write_call_method_bind_validated(result, self, method, arguments);
			} else {
				gen->write_call_method_bind(result, self, method, arguments);
			}
		} else if (p_call->is_static || c.is_static || (c.function_node != nullptr && c.function_node->is_static) || name == "new") {
			const Address self_class(Address::CLASS);
			if (awaited) {
				gen->write_call_async(result, self_class, name, arguments);
			} else {
				gen->write_call(result, self_class, name, arguments);
			}
		} else if (awaited) {
			gen->write_call_self_async(result, name, arguments);
		} else {
			gen->write_call_self(result, name, arguments);
		}
	} else if (callee->type == VXScriptParser::Node::SUBSCRIPT) {
		const VXScriptParser::SubscriptNode *subscript = static_cast<const VXScriptParser::SubscriptNode *>(callee);
		const VXScriptParser::IdentifierNode *base_identifier = subscript->base->type == VXScriptParser::Node::IDENTIFIER ? static_cast<const VXScriptParser::IdentifierNode *>(subscript->base) : nullptr;

		if (!subscript->is_attribute) {
			_report_error("Cannot call something that isn't a function.", callee);
			r_error = ERR_COMPILATION_FAILED;
			return Address();
		}

		if (base_identifier != nullptr && VXScriptParser::get_builtin_type(base_identifier->name) < Variant::VARIANT_MAX) {
			gen->write_call_builtin_type_static(result, VXScriptParser::get_builtin_type(base_identifier->name), subscript->attribute->name, arguments);
		} else if (base_identifier != nullptr && !(p_call->function_name == "new") && base_identifier->source == VXScriptParser::IdentifierNode::NATIVE_CLASS && !Engine::get_singleton()->has_singleton(base_identifier->name)) {
			// A name the class does not have is left to the by-name form.
			MethodBind *method = ClassDB::get_method(base_identifier->name, subscript->attribute->name);
			if (method != nullptr && _allows_validated_call(method, arguments)) {
				gen->write_call_native_static_validated(result, method, arguments);
			} else {
				gen->write_call_native_static(result, base_identifier->name, subscript->attribute->name, arguments);
			}
		} else {
			const Address base = _compile_expression(c, r_error, subscript->base);
			if (r_error) {
				return Address();
			}
			const StringName &name = p_call->function_name;
			const StringName engine_class = engine_class_of(base.type);
			if (awaited) {
				gen->write_call_async(result, base, name, arguments);
			} else if (base.type.kind == VXScriptDataType::BUILTIN) {
				gen->write_call_builtin_type(result, base, base.type.builtin_type, name, arguments);
			} else if (engine_class != StringName() && ClassDB::class_exists(engine_class) && ClassDB::is_class_exposed(engine_class) && ClassDB::has_method(engine_class, name)) {
				MethodBind *method = ClassDB::get_method(engine_class, name);
				if (_allows_validated_call(method, arguments)) {
					gen->write_call_method_bind_validated(result, base, method, arguments);
				} else {
					gen->write_call_method_bind(result, base, method, arguments);
				}
			} else {
				gen->write_call(result, base, name, arguments);
			}
			release_temporary(gen, base);
		}
	} else {
		_report_error("Compiler bug (please report): incorrect callee type in call node.", callee);
		r_error = ERR_COMPILATION_FAILED;
		return Address();
	}

	release_temporaries(c.generator, arguments);
	return result;
}
