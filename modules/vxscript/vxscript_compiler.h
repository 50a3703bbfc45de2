// The VXScript compiler: one analysed class tree (a file's top class with its
// inner classes) into the tables of its VXScript objects and one function
// record per function, lambda, implicit initializer and static initializer.
//
// Sections: the function context (one per compiled function: its generator,
// parameter and local addresses, open scopes); the driver (compile, inner
// class scripts, class compilation, first-error recording); class preparation
// (member indices, statics, constants, signals, remote-call table); type
// conversion and the reload replacement of lambda records; expressions
// (leaves here, calls / operators / assignments in their own files);
// functions; blocks and statements; match; block locals and member queries.
// Implementation: vxscript_compiler.cpp (driver, preparation, types, leaves,
// functions, blocks, locals), vxscript_compiler_calls.cpp,
// vxscript_compiler_operators.cpp, vxscript_compiler_assign.cpp,
// vxscript_compiler_match.cpp.
//
// One compiler object serves one compile on one thread; it takes no locks of
// its own (the script cache and the language lock guard what they own). It
// never owns tree nodes and reads the analyser's results from them. Only the
// first error of a compile is kept (text, line, column); a failed compile
// leaves the script's tables partly rebuilt and its `valid` flag unset.
//
// Temporaries follow a stack discipline: a node reserves its result before
// its operands, releases each operand temporary right after the operation
// that consumes it (pop_temporary, most recent first) and hands its result to
// the caller, who releases it.
#pragma once

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_codegen.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class MethodBind;

class VXScriptCompiler {
public:
	typedef VXScriptCodeGenerator::Address Address;
	typedef VXScriptParser P;

	// Everything the compilation of one function needs. Owns its generator,
	// which deletes an unfinished function record with it.
	struct FunctionContext {
		VXScript *script = nullptr;
		const P::ClassNode *class_node = nullptr;
		// Null for "@implicit_new", "@implicit_ready" and "@static_initializer".
		const P::FunctionNode *function_node = nullptr;
		StringName function_name;
		VXScriptCodeGenerator *generator = nullptr;
		HashMap<StringName, Address> parameter_addresses;
		HashMap<StringName, Address> local_addresses;
		// One saved copy of local_addresses per open scope.
		List<HashMap<StringName, Address>> saved_local_addresses;
		bool is_static = false;

		// Scopes bracket every nested block: names declared inside stop
		// resolving at close_scope, an outer name it shadowed comes back.
		void open_scope();
		void close_scope();
		// Declares the local in the current scope (replacing a visible local of
		// the same name) and returns its LOCAL_VARIABLE address.
		Address add_local(const StringName &p_name, const VXScriptDataType &p_type);
		Address add_temporary(const VXScriptDataType &p_type = VXScriptDataType());
		// A CONSTANT address typed from the value (an object's class or script).
		Address add_constant(const Variant &p_constant);

		FunctionContext() {}
		FunctionContext(const FunctionContext &) = delete;
		FunctionContext &operator=(const FunctionContext &) = delete;
		~FunctionContext();
	};

	// Snapshot of one lambda's record, taken before a recompile destroys it.
	struct FunctionReplacementInfo {
		VXScriptFunction *function = nullptr; // identity only once destroyed
		VXScriptFunction *parent = nullptr;
		VXScript *script = nullptr;
		StringName name;
		int line = 0;
		int index = 0;
		int depth = 0;
		int capture_count = 0;
		bool uses_self = false;
		int parameter_count = 0;
		int default_parameter_count = 0;
		Vector<FunctionReplacementInfo> lambdas;
	};

	struct ScriptReplacementInfo {
		Vector<FunctionReplacementInfo> implicit_initializer_info;
		Vector<FunctionReplacementInfo> implicit_ready_info;
		Vector<FunctionReplacementInfo> static_initializer_info;
		HashMap<StringName, Vector<FunctionReplacementInfo>> member_function_infos;
		HashMap<StringName, ScriptReplacementInfo> inner_classes;
	};

private:
	const VXScriptParser *parser = nullptr;
	HashSet<VXScript *> prepared_classes;
	HashSet<VXScript *> preparing_classes;
	VXScript *main_script = nullptr;
	int error_line = 0;
	int error_column = 0;
	String error_text;
	// The expression being awaited while its operand is compiled (a call
	// named here takes its suspending form).
	const P::ExpressionNode *await_target = nullptr;
	bool saw_static_data = false;

	// --- Driver ---
	// Keeps only the first error; no node gives line and column 0.
	void _report_error(const String &p_message, const P::Node *p_node = nullptr);
	Error _build_class(VXScript *p_script, const P::ClassNode *p_class, bool p_keep_state);

	// --- Class preparation ---
	Error _prepare_class(VXScript *p_script, const P::ClassNode *p_class, bool p_keep_state);

	// --- Types and reload replacement ---
	// Untyped for soft, unresolved and coroutine-call types; failures are
	// reported (first error wins) and give an untyped result.
	VXScriptDataType _make_runtime_type(const P::DataType &p_type, VXScript *p_owner, bool p_handle_metatype = true);
	ScriptReplacementInfo _get_script_replacement_info(VXScript *p_script);
	Vector<FunctionReplacementInfo> _get_lambda_replacement_infos(VXScriptFunction *p_func, int p_depth, VXScriptFunction *p_parent);
	FunctionReplacementInfo _get_function_replacement_info(VXScriptFunction *p_func, int p_index, int p_depth, VXScriptFunction *p_parent);
	static bool _replacement_infos_match(const FunctionReplacementInfo &p_old, const FunctionReplacementInfo *p_new);
	static void _get_function_ptr_replacements(HashMap<VXScriptFunction *, VXScriptFunction *> &r_replacements, const FunctionReplacementInfo &p_old, const FunctionReplacementInfo *p_new);
	static void _get_function_ptr_replacements(HashMap<VXScriptFunction *, VXScriptFunction *> &r_replacements, const Vector<FunctionReplacementInfo> &p_old, const Vector<FunctionReplacementInfo> *p_new);
	static void _get_function_ptr_replacements(HashMap<VXScriptFunction *, VXScriptFunction *> &r_replacements, const ScriptReplacementInfo &p_old, const ScriptReplacementInfo *p_new);

	// --- Expressions ---
	// Reports at the node and fails the expression: the NIL address.
	Address _fail_expression(Error &r_error, const String &p_message, const P::Node *p_node);
	// r_error becomes ERR_COMPILATION_FAILED when this node or one below it
	// fails (then the NIL address comes back); untouched otherwise.
	// p_root: a statement of its own, its value discarded (calls only).
	// p_initializer: a member initializer, where locals are not visible.
	Address _compile_expression(FunctionContext &c, Error &r_error, const P::ExpressionNode *p_expression, bool p_root = false, bool p_initializer = false);
	Address _compile_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier, bool p_initializer);
	Address _compile_member_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier);
	Address _compile_class_constant_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier);
	Address _compile_static_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier);
	Address _compile_global_identifier(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier);
	// A native property of self named in a static variable initializer is
	// refused (there is no instance); true after reporting it.
	bool _refuse_in_static_initializer(FunctionContext &c, Error &r_error, const P::IdentifierNode *p_identifier);
	Address _compile_get_node(FunctionContext &c, Error &r_error, const P::GetNodeNode *p_get_node);

	// Calls (vxscript_compiler_calls.cpp).
	Address _compile_call(FunctionContext &c, Error &r_error, const P::CallNode *p_call, bool p_root);

	// Operators, containers, subscripts, lambdas (vxscript_compiler_operators.cpp).
	Address _compile_unary_operator(FunctionContext &c, Error &r_error, const P::UnaryOpNode *p_unary);
	Address _compile_binary_operator(FunctionContext &c, Error &r_error, const P::BinaryOpNode *p_binary);
	Address _compile_ternary_operator(FunctionContext &c, Error &r_error, const P::TernaryOpNode *p_ternary);
	Address _compile_type_test(FunctionContext &c, Error &r_error, const P::TypeTestNode *p_type_test);
	Address _compile_cast(FunctionContext &c, Error &r_error, const P::CastNode *p_cast);
	Address _compile_await(FunctionContext &c, Error &r_error, const P::AwaitNode *p_await);
	Address _compile_array(FunctionContext &c, Error &r_error, const P::ArrayNode *p_array);
	Address _compile_dictionary(FunctionContext &c, Error &r_error, const P::DictionaryNode *p_dictionary);
	Address _compile_subscript(FunctionContext &c, Error &r_error, const P::SubscriptNode *p_subscript);
	Address _compile_lambda(FunctionContext &c, Error &r_error, const P::LambdaNode *p_lambda);

	// Assignments (vxscript_compiler_assign.cpp); always the NIL address.
	struct AssignTarget;
	Address _compile_assignment(FunctionContext &c, Error &r_error, const P::AssignmentNode *p_assignment);
	Address _compile_chained_assignment(FunctionContext &c, Error &r_error, const P::AssignmentNode *p_assignment);
	Address _compile_property_assignment(FunctionContext &c, Error &r_error, const P::AssignmentNode *p_assignment);
	Address _compile_name_assignment(FunctionContext &c, Error &r_error, const P::AssignmentNode *p_assignment);
	void _find_assign_target(FunctionContext &c, const StringName &p_name, AssignTarget &r_target);
	void _write_setter_call(FunctionContext &c, const AssignTarget &p_target, const Address &p_value);
	void _write_static_store(FunctionContext &c, const AssignTarget &p_target, const Address &p_value, bool p_convert);

	// --- Functions ---
	// Null on failure, with r_error set by the failing expression or block.
	VXScriptFunction *_compile_function(Error &r_error, VXScript *p_script, const P::ClassNode *p_class, const P::FunctionNode *p_func, bool p_for_ready = false, bool p_for_lambda = false);
	Error _compile_accessor(VXScript *p_script, const P::ClassNode *p_class, const P::VariableNode *p_variable, bool p_is_setter);
	VXScriptFunction *_compile_static_initializer(Error &r_error, VXScript *p_script, const P::ClassNode *p_class);
	// "path::line::Class.name" (with "(lambda)"), set only while a debugger is active.
	static String _make_signature(VXScript *p_script, const P::ClassNode *p_class, int p_line, const StringName &p_name, bool p_for_lambda);
	// The typed default of a member or static variable into p_target (nothing
	// for untyped and object types). False when nothing was written.
	static bool _write_typed_default(VXScriptCodeGenerator *p_gen, const Address &p_target, const VXScriptDataType &p_type);

	// --- Blocks and statements ---
	Error _compile_block(FunctionContext &c, const P::SuiteNode *p_block, bool p_add_locals = true, bool p_clear_locals = true);
	Error _compile_statement(FunctionContext &c, const P::SuiteNode *p_block, const P::Node *p_statement);
	Error _compile_for(FunctionContext &c, const P::ForNode *p_for);
	Error _compile_while(FunctionContext &c, const P::WhileNode *p_while);

	// Match (vxscript_compiler_match.cpp).
	Error _compile_match(FunctionContext &c, const P::MatchNode *p_match);
	Address _compile_match_pattern(FunctionContext &c, Error &r_error, const P::PatternNode *p_pattern, const Address &p_value, const Address &p_type, const Address &p_accumulator, bool p_is_first, bool p_is_nested);
	void _close_pattern_with_true(FunctionContext &c, const Address &p_accumulator, bool p_is_first, bool p_is_nested);
	void _write_typeof(FunctionContext &c, const Address &p_target, const Address &p_value);

	// --- Block locals, temporaries and member queries ---
	// Declares the block's locals (not parameters nor loop variables) in
	// block order, before any statement.
	List<Address> _declare_block_locals(FunctionContext &c, const P::SuiteNode *p_block);
	// Resets the listed locals whose type can hold an object.
	void _reset_block_locals(FunctionContext &c, const List<Address> &p_locals);
	bool _is_shadowed_by_local(FunctionContext &c, const StringName &p_name);
	// A property of the engine class behind the script: never in a static
	// function, in a static variable initializer, nor for a parameter or local.
	bool _is_class_member_property(FunctionContext &c, const StringName &p_name);
	bool _is_class_member_property(VXScript *p_script, const StringName &p_name);
	// The validated call form: fixed arity, every argument of the exact type.
	static bool _allows_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments);
	static bool _is_exact_argument_type(const PropertyInfo &p_par_type, const VXScriptDataType &p_arg_type);
	// The native class at the root of the script's base chain, or null.
	static VXScriptNativeClass *_get_native_class(VXScript *p_script);

public:
	Error compile(const VXScriptParser *p_parser, VXScript *p_script, bool p_keep_state);
	String get_error() const { return error_text; }
	int get_error_line() const { return error_line; }
	int get_error_column() const { return error_column; }

	// Names the script after its class node and makes (or, with p_keep_state,
	// reuses) one script per inner class, recursively. The cache calls it for
	// shallow scripts too.
	static void create_class_scripts(VXScript *p_script, const P::ClassNode *p_class, bool p_keep_state);
	// A hard builtin member initializer converted to the member's builtin type.
	static void convert_initializer_value(Variant &r_variant, const P::VariableNode *p_node);

	VXScriptCompiler();
};
