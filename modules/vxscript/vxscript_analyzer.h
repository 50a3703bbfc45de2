// The VXScript analyzer: types one parsed script's tree, folds constant
// expressions and reports type errors and warnings through the parser.
//
// Sections: context and shared operations; type construction from values,
// engine properties and methods; type compatibility and operation types;
// constant conversion and typed container literals; expression reduction
// (literals, self, arrays, dictionaries, conditionals, get-node shorthands,
// operators, casts, type tests, identifiers, calls, awaits) and assert
// checks; written types; declarations; the stages over a whole script.
// Implementation: vxscript_analyzer.cpp (context, types, compatibility,
// conversion), vxscript_analyzer_driver.cpp (stages, class interfaces and
// bodies, classes of other scripts), vxscript_analyzer_datatype.cpp
// (written types), vxscript_analyzer_declarations.cpp,
// vxscript_analyzer_identifier.cpp, vxscript_analyzer_conflicts.cpp (name
// conflicts, shadowing), vxscript_analyzer_signature.cpp (signatures, block
// types), vxscript_analyzer_call.cpp (call signatures, argument checks,
// calls, await), vxscript_analyzer_call_builtin.cpp (constructors and
// utility functions), vxscript_analyzer_statements.cpp (function bodies,
// statements, loops, match, lambdas), vxscript_analyzer_return.cpp (returns,
// patterns), vxscript_analyzer_subscript.cpp, vxscript_analyzer_member.cpp,
// vxscript_analyzer_inheritance.cpp and vxscript_analyzer_reduce.cpp
// (expression reduction).
//
// One analyzer belongs to one parser and is used by one thread. It never owns
// tree nodes; every type it writes stays on the node for the compiler.
// Classes of other scripts are resolved by those scripts' own analyzers,
// reached through the script cache on the same thread.
// Warnings raised here wait in the parser until flush_warnings().
#pragma once

#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

class VXScriptAnalyzer {
public:
	typedef VXScriptParser::DataType DataType;

private:
	VXScriptParser *parser = nullptr;
	VXScriptParser::EnumNode *current_enum = nullptr;
	VXScriptParser::LambdaNode *current_lambda = nullptr;
	List<VXScriptParser::LambdaNode *> pending_lambdas;
	// The parse owning each class of another script met so far (null when
	// none was found).
	HashMap<const VXScriptParser::ClassNode *, Ref<VXScriptParserRef>> external_parser_cache;
	bool static_context = false;

	// --- Expression reduction (vxscript_analyzer_reduce.cpp) ---
	void reduce_literal(VXScriptParser::LiteralNode *p_literal);
	void reduce_self(VXScriptParser::SelfNode *p_self);
	void reduce_array(VXScriptParser::ArrayNode *p_array);
	void reduce_dictionary(VXScriptParser::DictionaryNode *p_dictionary);
	void reduce_get_node(VXScriptParser::GetNodeNode *p_get_node);
	void reduce_ternary_op(VXScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root);
	void reduce_binary_op(VXScriptParser::BinaryOpNode *p_binary_op);
	void reduce_unary_op(VXScriptParser::UnaryOpNode *p_unary_op);
	void reduce_cast(VXScriptParser::CastNode *p_cast);
	void reduce_assignment(VXScriptParser::AssignmentNode *p_assignment);
	void reduce_preload(VXScriptParser::PreloadNode *p_preload);
	// p_can_be_pseudo_type: the result may name a type (a further base).
	void reduce_subscript(VXScriptParser::SubscriptNode *p_subscript, bool p_can_be_pseudo_type = false);
	// A value of the enum being declared; false when it has none of that name.
	bool reduce_enum_value_identifier(VXScriptParser::IdentifierNode *p_identifier);
	// Records the name in every lambda between its use and its declaration.
	void capture_in_lambdas(VXScriptParser::IdentifierNode *p_identifier);
	// Resolves and applies the node's "@warning_ignore" annotations, or all
	// the others.
	void apply_annotations(VXScriptParser::Node *p_target, VXScriptParser::ClassNode *p_class, bool p_warning_ignore);
	void warn_unused_parameter(const VXScriptParser::FunctionNode *p_function, const VXScriptParser::ParameterNode *p_parameter);
	void warn_unused_local(const VXScriptParser::AssignableNode *p_local, VXScriptWarning::Code p_code);
	void reduce_type_test(VXScriptParser::TypeTestNode *p_type_test);
	// A property, method, signal or constant of a script known only as a
	// resource (no class node); false when it has none of that name.
	bool reduce_identifier_from_script(VXScriptParser::IdentifierNode *p_identifier, const Ref<Script> &p_script);
	// The element parts (type, class name, script) of a typed container;
	// false after a script cache error reported at p_source.
	bool container_element_parts(const DataType &p_type, const VXScriptParser::Node *p_source, uint32_t &r_builtin, StringName &r_class_name, Variant &r_script);
	// The script object of a class of another script, from the script
	// cache; nil for a class of this file or one the script lacks. False
	// after a cache error, reported at p_source.
	bool get_class_script(const DataType &p_class_type, const VXScriptParser::Node *p_source, Variant &r_script);
	// The Array(...) or Dictionary(...) call's read-only value.
	Variant make_call_reduced_value(VXScriptParser::CallNode *p_call, bool &r_is_reduced);
	// One stage of a class of another script, in that script's analyzer.
	bool resolve_external_class(VXScriptParser::ClassNode *p_class, const Ref<VXScriptParserRef> &p_ref, bool p_body, const VXScriptParser::Node *p_source);
	// A stage of the class, then (p_recursive) of its inner classes, depth first.
	void resolve_class_recursively(VXScriptParser::ClassNode *p_class, void (VXScriptAnalyzer::*p_stage)(VXScriptParser::ClassNode *, const VXScriptParser::Node *), bool p_recursive);
	// The loop variable's type from the iterated value; errors at it.
	DataType iteration_type(VXScriptParser::ExpressionNode *p_iterable);
	// A pattern that is not constant must be a name or a chain of attributes.
	void check_pattern_expression_shape(VXScriptParser::ExpressionNode *p_expression);
	// The main class of another script as a base, its inheritance resolved;
	// failures are reported at the class with p_name.
	Error resolve_external_base(const Ref<VXScriptParserRef> &p_ref, const String &p_name, VXScriptParser::ClassNode *p_class, const VXScriptParser::Node *p_error_at, DataType &r_base);
	// resolve_class_inheritance without the walk that records the owners of
	// the base chain; p_owner is the parse of a class of another script.
	Error resolve_class_inheritance_step(VXScriptParser::ClassNode *p_class, const Ref<VXScriptParserRef> &p_owner, const VXScriptParser::Node *p_source);
	// resolve_class_member without recording the owners its type names.
	void resolve_class_member_step(VXScriptParser::ClassNode *p_class, int p_index, const Ref<VXScriptParserRef> &p_owner, const VXScriptParser::Node *p_source);
	// The script of an autoload singleton: its own path for a script, the
	// script on the node the language holds for a scene; empty otherwise.
	static String get_autoload_script_path(const StringName &p_name);
	// A global class's main class type (its inheritance resolved), or the
	// meta type of a script of another language; errors at p_source.
	DataType make_global_class_meta_type(const StringName &p_class_name, const VXScriptParser::Node *p_source);
	void check_named_accessors(VXScriptParser::ClassNode *p_class, VXScriptParser::VariableNode *p_variable);
	// "Object()", built-in constructors and utility functions; false when
	// the name is none of them (a method of the class, then).
	bool reduce_builtin_call(VXScriptParser::CallNode *p_call, bool p_all_constant, bool p_is_await, bool p_is_root);
	void reduce_builtin_constructor(VXScriptParser::CallNode *p_call, Variant::Type p_type, bool p_all_constant);
	static String constructor_signature_text(const VXScriptParser::CallNode *p_call, Variant::Type p_type);
	// p_script_function: the script language's own body, folded instead of
	// the engine's utility function of the name.
	void reduce_utility_call(VXScriptParser::CallNode *p_call, const MethodInfo &p_info, void (*p_script_function)(Variant *, const Variant **, int, Callable::CallError &), bool p_fold, bool p_is_await, bool p_is_root);
	void reduce_call_not_found(VXScriptParser::CallNode *p_call, const DataType &p_base_type, bool p_is_self);
	// One more use of the current class's signal a constant name names.
	void count_signal_use(const VXScriptParser::ExpressionNode *p_name);
	// At most one error for the class itself and one per abstract base.
	void check_abstract_methods(VXScriptParser::ClassNode *p_class);
	// Types the lambda as a callable and its signature; queues its body.
	void reduce_lambda(VXScriptParser::LambdaNode *p_lambda);

public:
	// --- Context ---
	// Marks the origin's lines unsafe, then records the error at the origin.
	void push_error(const String &p_message, const VXScriptParser::Node *p_origin);
	void mark_node_unsafe(const VXScriptParser::Node *p_node);
	// Sets use_self on the current lambda and every lambda around it.
	void mark_lambda_use_self();
	// Moves the warnings raised so far into the parser's warning list.
	void flush_warnings();
	void set_current_lambda(VXScriptParser::LambdaNode *p_lambda) { current_lambda = p_lambda; }
	void set_static_context(bool p_static) { static_context = p_static; }
	// The class whose members are being analysed (self, get-node shorthands).
	void set_current_class(VXScriptParser::ClassNode *p_class) { parser->current_class = p_class; }
	VXScriptParser *get_parser() const { return parser; }

	// Registered and exposed to scripts.
	static bool class_exists(const StringName &p_class);

	// --- Type construction ---
	static DataType make_script_meta_type(const Ref<Script> &p_script);
	static DataType make_native_meta_type(const StringName &p_class_name);
	static DataType make_builtin_meta_type(Variant::Type p_type);
	static DataType make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta);
	// The type of a value of the given meta type.
	static DataType type_from_metatype(const DataType &p_meta_type);
	// May report at p_source; a null object gives an unset type.
	DataType type_from_variant(const Variant &p_value, const VXScriptParser::Node *p_source);
	static DataType type_from_property(const PropertyInfo &p_property, bool p_is_arg = false, bool p_is_readonly = false);
	// Appends the parameter types; always true.
	static bool function_signature_from_info(const MethodInfo &p_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint64_t &r_method_flags);
	// Empty (reported) for a name no utility function has.
	static MethodInfo info_from_utility_func(const StringName &p_function);

	// --- Written types (vxscript_analyzer_datatype.cpp) ---
	// The type a type node names, stored on it; the failure type (VARIANT,
	// inferred) after an error.
	DataType resolve_datatype(VXScriptParser::TypeNode *p_type);
	// Enum types filled with their members; a meta one is a pseudo type.
	static DataType make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta);
	static DataType make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta);
	static DataType make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta);

	// --- Compatibility ---
	// Whether a value of p_source may go where p_target is expected. Reports
	// only internal errors.
	static bool check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false, const VXScriptParser::Node *p_source_node = nullptr);
	// The same, warning about integers used as enum values at p_source_node.
	bool is_type_compatible(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false, const VXScriptParser::Node *p_source_node = nullptr);
	static DataType get_operation_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid, const VXScriptParser::Node *p_source);
	static DataType get_operation_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid, const VXScriptParser::Node *p_source);
	// A declaration whose value turned out dynamic loses its static type.
	static void downgrade_node_type_source(VXScriptParser::Node *p_node);

	// --- Constant conversion ---
	void update_const_expression_builtin_type(VXScriptParser::ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast = false);
	void update_array_literal_element_type(VXScriptParser::ArrayNode *p_array, const DataType &p_element_type);
	void update_dictionary_literal_element_type(VXScriptParser::DictionaryNode *p_dictionary, const DataType &p_key_element_type, const DataType &p_value_element_type);

	// --- Declarations (vxscript_analyzer_declarations.cpp) ---
	// Types the declaration from its written type and initializer, folds a
	// constant's initializer, and reports what does not fit.
	void resolve_assignable(VXScriptParser::AssignableNode *p_assignable, const char *p_kind);
	// A local that is never read (and not named "_...") draws a warning.
	void resolve_variable(VXScriptParser::VariableNode *p_variable, bool p_is_local);
	void resolve_constant(VXScriptParser::ConstantNode *p_constant, bool p_is_local);
	void resolve_parameter(VXScriptParser::ParameterNode *p_parameter);
	// The value of a literal array, dictionary or constant subscript; false
	// in r_is_reduced when some part is not constant.
	Variant make_expression_reduced_value(VXScriptParser::ExpressionNode *p_expression, bool &r_is_reduced);
	// Folds and converts the arguments to the annotation's argument types
	// into resolved_arguments, once; stops at the first bad argument.
	void resolve_annotation(VXScriptParser::AnnotationNode *p_annotation);
	// Empty containers typed from element types; a class of another script
	// gives its script from the cache. Untyped after a cache error, reported
	// at p_source (or placed by the parser when null).
	Array make_array_from_element_datatype(const DataType &p_element_type, const VXScriptParser::Node *p_source = nullptr);
	Dictionary make_dictionary_from_element_datatype(const DataType &p_key_type, const DataType &p_value_type, const VXScriptParser::Node *p_source = nullptr);

	// --- Inheritance (vxscript_analyzer_inheritance.cpp) ---
	// Sets the class's base type and own type; errors at p_source (the
	// class itself when null). A failure leaves the class unresolved.
	Error resolve_class_inheritance(VXScriptParser::ClassNode *p_class, const VXScriptParser::Node *p_source = nullptr);
	// The class, everything visible from its base, then from its outer class.
	// Records the owners of classes of other scripts on the way.
	void get_class_node_current_scope_classes(VXScriptParser::ClassNode *p_class, List<VXScriptParser::ClassNode *> *r_list, const VXScriptParser::Node *p_source = nullptr);

	// --- Class members (vxscript_analyzer_class_member.cpp) ---
	// Types the member once (resolving its class's inheritance first);
	// cycles are reported at p_source.
	void resolve_class_member(VXScriptParser::ClassNode *p_class, const StringName &p_name, const VXScriptParser::Node *p_source = nullptr);

	// A script held by a constant as a type: a VXScript's main class (its
	// inheritance resolved), else the script's meta type.
	bool type_from_script_value(const Variant &p_value, const VXScriptParser::Node *p_error_at, DataType &r_type);
	// A type named by a class in scope or one of its members; false after an
	// error, true with r_type unset when nothing in scope has the name.
	bool type_from_scope_classes(const StringName &p_name, VXScriptParser::TypeNode *p_type, DataType &r_type);

	// The script's classes, outermost first; the first error is returned.
	Error resolve_inheritance_recursively(VXScriptParser::ClassNode *p_class);

	// The script cache's shallow script of another script this one depends
	// on (a uid:// path is turned into its path first); the cache's error.
	Ref<VXScript> get_depended_shallow_script(const String &p_path, Error &r_error);

	// --- Stages (vxscript_analyzer_driver.cpp) ---
	// Inheritance, interface and body of every class, then the inheritance
	// of every script this one depends on. The inheritance error as it came,
	// else ERR_PARSE_ERROR when the parser holds errors.
	Error analyze();
	// The stage entry points the script cache raises one at a time; each is
	// ERR_PARSE_ERROR when the parser holds errors.
	Error resolve_inheritance();
	Error resolve_interface();
	// Also moves the warnings raised into the parser's warning list.
	Error resolve_body();
	// Inheritance, the base class's interface, then every member, once per
	// class. A class of another script resolves in that script's analyzer;
	// its failures are reported at p_source (the class itself when null).
	void resolve_class_interface(VXScriptParser::ClassNode *p_class, const VXScriptParser::Node *p_source);
	// With a null source; p_recursive goes on into inner classes.
	void resolve_class_interface(VXScriptParser::ClassNode *p_class, bool p_recursive);
	// The interface, the base class's body, then function and accessor
	// bodies and the class-level checks, once per class.
	void resolve_class_body(VXScriptParser::ClassNode *p_class, const VXScriptParser::Node *p_source);
	void resolve_class_body(VXScriptParser::ClassNode *p_class, bool p_recursive);
	// The parse of the script that declares a class of another script,
	// searched along the base chain from p_from_class (the main class when
	// null); null for a class of this script, and null after an error when
	// no script this one depends on declares it. Remembered per class.
	Ref<VXScriptParserRef> get_external_parser_for_class(VXScriptParser::ClassNode *p_class, VXScriptParser::ClassNode *p_from_class, const char *p_context, const VXScriptParser::Node *p_source);
	Ref<VXScriptParserRef> find_external_parser_for_class(const VXScriptParser::ClassNode *p_class, VXScriptParser *p_parser);
	Ref<VXScriptParserRef> find_external_parser_for_class(const VXScriptParser::ClassNode *p_class, const Ref<VXScriptParserRef> &p_dependant);

	// --- Name conflicts and shadowing (vxscript_analyzer_conflicts.cpp) ---
	// ERR_PARSE_ERROR after the error when a base class, native class or
	// built-in type already owns the name.
	Error check_member_name_conflict(const VXScriptParser::ClassNode *p_class, const StringName &p_member_name, const VXScriptParser::Node *p_member_node);
	Error check_native_member_conflict(const StringName &p_member_name, const VXScriptParser::Node *p_member_node, const StringName &p_native_type);
	// At most one warning when the declared name hides a global, a member
	// or a native base's member.
	void is_shadowing(VXScriptParser::IdentifierNode *p_identifier, const String &p_context, bool p_in_local_scope);

	// --- Signatures and block types (vxscript_analyzer_signature.cpp) ---
	// Types parameters, defaults and the return once; p_source is where a
	// cycle is reported (the function when null).
	void resolve_function_signature(VXScriptParser::FunctionNode *p_function, const VXScriptParser::Node *p_source = nullptr);
	// Merges a return or compound statement's type into its block's or
	// statement's: differing hard types make it dynamic.
	static void propagate_statement_type(VXScriptParser::Node *p_enclosing, const VXScriptParser::Node *p_statement);

	// --- Calls (vxscript_analyzer_call.cpp) ---
	// The callee's return type, parameter types, trailing defaults and
	// method flags; false (most often after an error at p_source) when none.
	// r_native_class, when given, names the native class declaring the method.
	bool get_function_signature(VXScriptParser::Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint64_t &r_method_flags, StringName *r_native_class = nullptr);
	// Reports a wrong argument count and each argument that does not fit.
	void validate_call_arg(const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, VXScriptParser::CallNode *p_call);
	void validate_call_arg(const MethodInfo &p_method, VXScriptParser::CallNode *p_call);
	// Types the call and what it calls; folds constant constructor and pure
	// utility calls. p_is_await: the operand of await; p_is_root: the value
	// is discarded.
	void reduce_call(VXScriptParser::CallNode *p_call, bool p_is_await = false, bool p_is_root = false);
	void reduce_await(VXScriptParser::AwaitNode *p_await);

	// --- Statements (vxscript_analyzer_statements.cpp) ---
	// p_is_root: the node is a whole statement.
	void resolve_node(VXScriptParser::Node *p_node, bool p_is_root = true);
	// Each statement with its annotations, then the lambdas it queued.
	void resolve_suite(VXScriptParser::SuiteNode *p_suite);
	void resolve_if(VXScriptParser::IfNode *p_if);
	void resolve_while(VXScriptParser::WhileNode *p_while);
	// Types the loop variable from the iterated value (int for range()).
	void resolve_for(VXScriptParser::ForNode *p_for);
	void resolve_match(VXScriptParser::MatchNode *p_match);
	// p_subject may be null.
	void resolve_match_branch(VXScriptParser::MatchBranchNode *p_branch, VXScriptParser::ExpressionNode *p_subject);
	// Checks a return against the enclosing function's return type; a value
	// returned from a void function sets void_return.
	void resolve_return(VXScriptParser::ReturnNode *p_return);
	// Binds take the subject's type (VARIANT inside array and dictionary
	// patterns); p_subject may be null.
	void resolve_match_pattern(VXScriptParser::PatternNode *p_pattern, VXScriptParser::ExpressionNode *p_subject);
	// Once per function: the statements, then the return type an untyped
	// function takes from them, or the missing-return error of a typed one.
	void resolve_function_body(VXScriptParser::FunctionNode *p_function, bool p_is_lambda = false);
	// Resolves the queued lambdas' bodies and prepends their captures to
	// their parameters; lambdas queued meanwhile wait for the next call.
	void resolve_pending_lambda_bodies();

	// --- Reduction ---
	// Types (and where it can, folds) the expression; null and already
	// reduced nodes are left alone, so each node is reduced once.
	void reduce_expression(VXScriptParser::ExpressionNode *p_expression, bool p_is_root = false);
	void resolve_assert(VXScriptParser::AssertNode *p_assert);
	// p_can_be_builtin: the name may stand for a built-in type or global enum.
	void reduce_identifier(VXScriptParser::IdentifierNode *p_identifier, bool p_can_be_builtin = false);
	// Looks the name up in p_base (the current class's instance type when
	// null); a name that already has a type is left alone.
	void reduce_identifier_from_base(VXScriptParser::IdentifierNode *p_identifier, const DataType *p_base = nullptr);
	// Types the identifier with the class and folds it to the class's script
	// object from the script cache. Classes of this script's own file are
	// left to the run time; a cache error is reported at the identifier.
	void reduce_identifier_from_base_set_class(VXScriptParser::IdentifierNode *p_identifier, const DataType &p_class_type);
	// Takes a reduced custom enum value when it is a constant integer (marks
	// the value resolved); reports it otherwise.
	void take_enum_custom_value(VXScriptParser::EnumNode::Value &r_value);
	void set_current_enum(VXScriptParser::EnumNode *p_enum) { current_enum = p_enum; }

	explicit VXScriptAnalyzer(VXScriptParser *p_parser);
};
