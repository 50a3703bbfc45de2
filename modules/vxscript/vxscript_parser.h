// The VXScript parser: one script's tokens (source text or a compiled token
// buffer) into a class tree, with the parse errors and pending warnings.
//
// Sections: data type; node classes (kinds 1-39); the parser (state, token
// cursor, errors and warnings, multiline and extents, expression rule table,
// declarations, statements, annotations); the tree printer. Implementation:
// vxscript_parser.cpp (frame, tree, entry points, class body),
// vxscript_parser_expressions.cpp, vxscript_parser_declarations.cpp,
// vxscript_parser_statements.cpp, vxscript_parser_annotations.cpp,
// vxscript_data_type.cpp, vxscript_tree_printer.cpp.
//
// Ownership: every node is allocated by the parser from its node blocks,
// linked into its chain (`list`, through each node's `next`) and destroyed
// with the parser or at the next parse, when the blocks go back to the engine
// allocator together; tree pointers never own. Nodes keep their addresses
// while the parser lives.
//
// Errors never stop a parse: each is appended to the error list (message,
// line, column) and sets panic mode; statement and member parsing then
// resynchronise. Expressions and blocks share one nesting counter: past
// MAX_NESTING levels a parse error ends the construct, which bounds the
// recursion of the parser and of every later walk of the tree.
//
// One parser is used by one thread. The annotation registry and the built-in
// type names are filled once, under a lock, and only read afterwards; the
// warning settings are a shared snapshot replaced as a whole.
#pragma once

#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_tokenizer.h"
#include "modules/vxscript/vxscript_warning.h"

#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class VXScriptParser {
public:
	// Deeper expressions or blocks are a parse error.
	static constexpr int MAX_NESTING = 256;

	struct AnnotationInfo;
	struct AnnotationNode;
	struct ClassNode;
	struct EnumNode;
	struct ExpressionNode;
	struct FunctionNode;
	struct IdentifierNode;
	struct IfNode;
	struct LambdaNode;
	struct LiteralNode;
	struct Node;
	struct ParameterNode;
	struct PatternNode;
	struct SuiteNode;
	struct TypeNode;
	struct VariableNode;

	// --- Data type ------------------------------------------------------------

	struct DataType {
		enum Kind {
			BUILTIN,
			NATIVE,
			SCRIPT,
			CLASS,
			ENUM,
			VARIANT,
			RESOLVING,
			UNRESOLVED,
		};

		enum TypeSource {
			UNDETECTED,
			INFERRED,
			ANNOTATED_EXPLICIT,
			ANNOTATED_INFERRED,
		};

		Vector<DataType> container_element_types;
		Kind kind = UNRESOLVED;
		TypeSource type_source = UNDETECTED;
		bool is_constant = false;
		bool is_read_only = false;
		bool is_meta_type = false;
		bool is_pseudo_type = false;
		bool is_coroutine = false;
		Variant::Type builtin_type = Variant::NIL;
		StringName native_type;
		StringName enum_type;
		Ref<Script> script_type;
		String script_path;
		ClassNode *class_type = nullptr;
		MethodInfo method_info;
		HashMap<StringName, int64_t> enum_values;

		bool is_set() const { return kind != RESOLVING && kind != UNRESOLVED; }
		bool is_hard_type() const { return type_source > INFERRED; }
		bool is_variant() const { return kind == VARIANT || kind == RESOLVING || kind == UNRESOLVED; }
		bool has_no_type() const { return type_source == UNDETECTED; }
		bool has_container_element_types() const { return !container_element_types.is_empty(); }
		// The variant placeholder (reported) outside the element types.
		DataType get_container_element_type(int p_index) const;
		DataType get_container_element_type_or_variant(int p_index) const;
		void set_container_element_type(int p_index, const DataType &p_type);
		static DataType get_variant_type();
		String to_string() const;
		// Whether a slot of this type can hold a value of p_other's type.
		bool can_reference(const DataType &p_other) const;
		// The property that describes a value of this type under p_name.
		PropertyInfo to_property_info(const String &p_name) const;

		// Soft types equal everything; see the implementation for the rest.
		bool operator==(const DataType &p_other) const;
		bool operator!=(const DataType &p_other) const { return !(*this == p_other); }
	};

	// --- Nodes ----------------------------------------------------------------

	struct Node {
		enum Type {
			NONE,
			ANNOTATION,
			ARRAY,
			ASSERT,
			ASSIGNMENT,
			AWAIT,
			BINARY_OPERATOR,
			BREAK,
			BREAKPOINT,
			CALL,
			CAST,
			CLASS,
			CONSTANT,
			CONTINUE,
			DICTIONARY,
			ENUM,
			FOR,
			FUNCTION,
			GET_NODE,
			IDENTIFIER,
			IF,
			LAMBDA,
			LITERAL,
			MATCH,
			MATCH_BRANCH,
			PARAMETER,
			PASS,
			PATTERN,
			PRELOAD,
			RETURN,
			SELF,
			SIGNAL,
			SUBSCRIPT,
			SUITE,
			TERNARY_OPERATOR,
			TYPE,
			TYPE_TEST,
			UNARY_OPERATOR,
			VARIABLE,
			WHILE,
		};

		Type type = NONE;
		int start_line = 0, end_line = 0;
		int start_column = 0, end_column = 0;
		Node *next = nullptr;
		Vector<AnnotationNode *> annotations;
		DataType datatype;

		virtual DataType get_datatype() const { return datatype; }
		virtual void set_datatype(const DataType &p_datatype) { datatype = p_datatype; }
		virtual bool is_expression() const { return false; }

		virtual ~Node() {}
	};

	struct ExpressionNode : public Node {
		bool reduced = false;
		bool is_constant = false;
		Variant reduced_value;

		bool is_expression() const override { return true; }
	};

	struct AssignableNode : public Node {
		IdentifierNode *identifier = nullptr;
		ExpressionNode *initializer = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool infer_datatype = false;
		bool use_conversion_assign = false;
		int usages = 0;
	};

	struct AnnotationNode : public Node {
		StringName name;
		Vector<ExpressionNode *> arguments;
		Vector<Variant> resolved_arguments;
		const AnnotationInfo *info = nullptr;
		PropertyInfo export_info;
		bool is_resolved = false;
		bool is_applied = false;

		bool apply(VXScriptParser *p_this, Node *p_target, ClassNode *p_class);
		bool applies_to(uint32_t p_target_kinds) const;

		AnnotationNode() { type = ANNOTATION; }
	};

	struct ArrayNode : public ExpressionNode {
		Vector<ExpressionNode *> elements;

		ArrayNode() { type = ARRAY; }
	};

	struct AssertNode : public Node {
		ExpressionNode *condition = nullptr;
		ExpressionNode *message = nullptr;

		AssertNode() { type = ASSERT; }
	};

	struct AssignmentNode : public ExpressionNode {
		// Stored in this order; the compound operators keep their Variant operator.
		enum Operation {
			OP_NONE,
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_SHIFT_LEFT,
			OP_BIT_SHIFT_RIGHT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
		};

		Operation operation = OP_NONE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *assignee = nullptr;
		ExpressionNode *assigned_value = nullptr;
		bool use_conversion_assign = false;

		AssignmentNode() { type = ASSIGNMENT; }
	};

	struct AwaitNode : public ExpressionNode {
		ExpressionNode *awaited = nullptr;

		AwaitNode() { type = AWAIT; }
	};

	struct BinaryOpNode : public ExpressionNode {
		enum OpType {
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_LEFT_SHIFT,
			OP_BIT_RIGHT_SHIFT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
			OP_LOGIC_AND,
			OP_LOGIC_OR,
			OP_CONTENT_TEST,
			OP_COMP_EQUAL,
			OP_COMP_NOT_EQUAL,
			OP_COMP_LESS,
			OP_COMP_LESS_EQUAL,
			OP_COMP_GREATER,
			OP_COMP_GREATER_EQUAL,
		};

		OpType operation = OP_ADDITION;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *left_operand = nullptr;
		ExpressionNode *right_operand = nullptr;

		BinaryOpNode() { type = BINARY_OPERATOR; }
	};

	struct BreakNode : public Node {
		BreakNode() { type = BREAK; }
	};

	struct BreakpointNode : public Node {
		BreakpointNode() { type = BREAKPOINT; }
	};

	struct CallNode : public ExpressionNode {
		ExpressionNode *callee = nullptr;
		Vector<ExpressionNode *> arguments;
		StringName function_name;
		bool is_super = false;
		bool is_static = false;

		CallNode() { type = CALL; }
	};

	struct CastNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *cast_type = nullptr;

		CastNode() { type = CAST; }
	};

	struct EnumNode : public Node {
		struct Value {
			IdentifierNode *identifier = nullptr;
			ExpressionNode *custom_value = nullptr;
			EnumNode *parent_enum = nullptr;
			int index = -1;
			bool resolved = false;
			int64_t value = 0;
			int line = 0;
			int start_column = 0;
			int end_column = 0;
		};

		IdentifierNode *identifier = nullptr;
		Vector<Value> values;
		Variant dictionary;

		EnumNode() { type = ENUM; }
	};

	struct ClassNode : public Node {
		struct Member {
			enum Type {
				UNDEFINED,
				CLASS,
				CONSTANT,
				FUNCTION,
				SIGNAL,
				VARIABLE,
				ENUM,
				ENUM_VALUE,
				GROUP,
			};

			Type type = UNDEFINED;
			// The declaring node, read by type (none for UNDEFINED and ENUM_VALUE).
			Node *node = nullptr;
			EnumNode::Value enum_value;

			String get_name() const;
			// "class", "constant", ...; empty for an unknown kind.
			String get_type_name() const;
			int get_line() const;
			DataType get_datatype() const;
			Node *get_source_node() const;
		};

		IdentifierNode *identifier = nullptr;
		String icon_path;
		String simplified_icon_path;
		Vector<Member> members;
		HashMap<StringName, int> member_indices;
		ClassNode *outer = nullptr;
		bool extends_used = false;
		bool onready_used = false;
		bool is_abstract = false;
		bool has_static_data = false;
		bool has_static_unload = false;
		String extends_path;
		Vector<IdentifierNode *> extends;
		DataType base_type;
		String qualified_name;
		bool resolved_interface = false;
		bool resolved_body = false;

		bool has_member(const StringName &p_name) const { return member_indices.has(p_name); }
		// p_name must be a member.
		Member get_member(const StringName &p_name) const { return members[member_indices[p_name]]; }
		bool has_function(const StringName &p_name) const;
		StringName get_global_name() const;
		// Appends under p_key (the member's name; may be empty).
		void add_member(const Member &p_member, const StringName &p_key);
		// A GROUP member named "@group_<member count>_<group name>".
		void add_export_group_member(AnnotationNode *p_annotation);

		ClassNode() { type = CLASS; }
	};

	struct ConstantNode : public AssignableNode {
		ConstantNode() { type = CONSTANT; }
	};

	struct ContinueNode : public Node {
		ContinueNode() { type = CONTINUE; }
	};

	struct DictionaryNode : public ExpressionNode {
		struct Pair {
			ExpressionNode *key = nullptr;
			ExpressionNode *value = nullptr;
		};
		enum Style {
			LUA_TABLE,
			COLON_DICT,
		};

		Vector<Pair> elements;
		Style style = COLON_DICT;

		DictionaryNode() { type = DICTIONARY; }
	};

	struct ForNode : public Node {
		IdentifierNode *variable = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool use_conversion_assign = false;
		ExpressionNode *list = nullptr;
		SuiteNode *loop = nullptr;

		ForNode() { type = FOR; }
	};

	struct FunctionNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		ParameterNode *rest_parameter = nullptr;
		TypeNode *return_type = nullptr;
		SuiteNode *body = nullptr;
		bool is_abstract = false;
		bool is_static = false;
		bool is_coroutine = false;
		Variant rpc_config;
		MethodInfo info;
		LambdaNode *source_lambda = nullptr;
		Vector<Variant> default_arg_values;
		bool resolved_signature = false;
		bool resolved_body = false;

		FunctionNode() { type = FUNCTION; }
	};

	struct GetNodeNode : public ExpressionNode {
		String full_path;
		bool use_dollar = true;

		GetNodeNode() { type = GET_NODE; }
	};

	struct IdentifierNode : public ExpressionNode {
		enum Source {
			UNDEFINED_SOURCE,
			FUNCTION_PARAMETER,
			LOCAL_VARIABLE,
			LOCAL_CONSTANT,
			LOCAL_ITERATOR,
			LOCAL_BIND,
			// Set by the analyzer.
			MEMBER_VARIABLE,
			MEMBER_CONSTANT,
			MEMBER_FUNCTION,
			MEMBER_SIGNAL,
			MEMBER_CLASS,
			INHERITED_VARIABLE,
			STATIC_VARIABLE,
			NATIVE_CLASS,
		};

		StringName name;
		SuiteNode *suite = nullptr;
		Source source = UNDEFINED_SOURCE;
		// The declaring parameter, variable or constant, or the identifier that
		// declares a loop variable or pattern bind.
		Node *source_node = nullptr;
		bool function_source_is_static = false;
		FunctionNode *source_function = nullptr;
		// Uses of the loop variable or bind this identifier declares.
		int usages = 0;

		IdentifierNode() { type = IDENTIFIER; }
	};

	struct IfNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *true_block = nullptr;
		SuiteNode *false_block = nullptr;

		IfNode() { type = IF; }
	};

	struct LambdaNode : public ExpressionNode {
		FunctionNode *function = nullptr;
		FunctionNode *parent_function = nullptr;
		LambdaNode *parent_lambda = nullptr;
		Vector<IdentifierNode *> captures;
		HashMap<StringName, int> captures_indices;
		bool use_self = false;

		LambdaNode() { type = LAMBDA; }
	};

	struct LiteralNode : public ExpressionNode {
		Variant value;

		LiteralNode() { type = LITERAL; }
	};

	struct MatchBranchNode : public Node {
		Vector<PatternNode *> patterns;
		SuiteNode *block = nullptr;
		bool has_wildcard = false;
		SuiteNode *guard_body = nullptr;

		MatchBranchNode() { type = MATCH_BRANCH; }
	};

	struct MatchNode : public Node {
		ExpressionNode *test = nullptr;
		Vector<MatchBranchNode *> branches;

		MatchNode() { type = MATCH; }
	};

	struct ParameterNode : public AssignableNode {
		ParameterNode() { type = PARAMETER; }
	};

	struct PassNode : public Node {
		PassNode() { type = PASS; }
	};

	struct PatternNode : public Node {
		enum Type {
			PT_LITERAL,
			PT_EXPRESSION,
			PT_BIND,
			PT_ARRAY,
			PT_DICTIONARY,
			PT_REST,
			PT_WILDCARD,
		};
		struct Pair {
			ExpressionNode *key = nullptr;
			PatternNode *value_pattern = nullptr;
		};

		Type pattern_type = PT_LITERAL;
		LiteralNode *literal = nullptr;
		ExpressionNode *expression = nullptr;
		IdentifierNode *bind = nullptr;
		Vector<PatternNode *> array;
		bool rest_used = false;
		Vector<Pair> dictionary;
		HashMap<StringName, IdentifierNode *> binds;

		bool has_bind(const StringName &p_name) const { return binds.has(p_name); }

		PatternNode() { type = PATTERN; }
	};

	struct PreloadNode : public ExpressionNode {
		ExpressionNode *path = nullptr;
		String resolved_path;
		Ref<Resource> resource;

		PreloadNode() { type = PRELOAD; }
	};

	struct ReturnNode : public Node {
		ExpressionNode *return_value = nullptr;
		bool void_return = false;

		ReturnNode() { type = RETURN; }
	};

	struct SelfNode : public ExpressionNode {
		ClassNode *owner_class = nullptr;

		SelfNode() { type = SELF; }
	};

	struct SignalNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		MethodInfo method_info;
		int usages = 0;

		SignalNode() { type = SIGNAL; }
	};

	struct SubscriptNode : public ExpressionNode {
		ExpressionNode *base = nullptr;
		// One of the two, by is_attribute.
		ExpressionNode *index = nullptr;
		IdentifierNode *attribute = nullptr;
		bool is_attribute = false;

		SubscriptNode() { type = SUBSCRIPT; }
	};

	struct SuiteNode : public Node {
		struct Local {
			enum Type {
				UNDEFINED,
				CONSTANT,
				VARIABLE,
				PARAMETER,
				FOR_VARIABLE,
				PATTERN_BIND,
			};

			Type type = UNDEFINED;
			// ConstantNode, VariableNode, ParameterNode, or the IdentifierNode of
			// a loop variable or pattern bind.
			Node *node = nullptr;
			StringName name;
			FunctionNode *source_function = nullptr;
			int start_line = 0, end_line = 0;
			int start_column = 0, end_column = 0;

			// "constant", "variable", ...
			String get_name() const;
			DataType get_datatype() const;

			// The record of a name no block declares.
			static const Local &undefined();

			Local() {}
			Local(Type p_type, Node *p_node, const StringName &p_name, FunctionNode *p_source_function);
		};

		SuiteNode *parent_block = nullptr;
		FunctionNode *parent_function = nullptr;
		IfNode *parent_if = nullptr;
		Vector<Node *> statements;
		Vector<Local> locals;
		HashMap<StringName, int> locals_indices;
		bool has_return = false;
		bool has_continue = false;
		bool has_unreachable_code = false;
		bool is_in_loop = false;

		bool has_local(const StringName &p_name) const;
		// An UNDEFINED record when no enclosing block declares the name.
		const Local &get_local(const StringName &p_name) const;
		void add_local(const Local &p_local);

		SuiteNode() { type = SUITE; }
	};

	struct TernaryOpNode : public ExpressionNode {
		ExpressionNode *condition = nullptr;
		ExpressionNode *true_expr = nullptr;
		ExpressionNode *false_expr = nullptr;

		TernaryOpNode() { type = TERNARY_OPERATOR; }
	};

	struct TypeNode : public Node {
		// Empty for void.
		Vector<IdentifierNode *> type_chain;
		Vector<TypeNode *> container_types;

		TypeNode() { type = TYPE; }
	};

	struct TypeTestNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *test_type = nullptr;
		DataType test_datatype;

		TypeTestNode() { type = TYPE_TEST; }
	};

	struct UnaryOpNode : public ExpressionNode {
		enum OpType {
			OP_POSITIVE,
			OP_NEGATIVE,
			OP_COMPLEMENT,
			OP_LOGIC_NOT,
		};

		OpType operation = OP_POSITIVE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *operand = nullptr;

		UnaryOpNode() { type = UNARY_OPERATOR; }
	};

	struct VariableNode : public AssignableNode {
		enum PropertyStyle {
			PROPERTY_NONE,
			PROPERTY_INLINE,
			PROPERTY_SETGET,
		};

		PropertyStyle property = PROPERTY_NONE;
		// PROPERTY_INLINE: the accessor FunctionNode; PROPERTY_SETGET: the
		// IdentifierNode naming the accessor function.
		Node *setter = nullptr;
		IdentifierNode *setter_parameter = nullptr;
		Node *getter = nullptr;
		bool exported = false;
		bool onready = false;
		PropertyInfo export_info;
		int assignments = 0;
		bool is_static = false;

		VariableNode() { type = VARIABLE; }
	};

	struct WhileNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *loop = nullptr;

		WhileNode() { type = WHILE; }
	};

	// --- Errors, warnings, annotations ------------------------------------------

	struct ParserError {
		String message;
		int line = 0, column = 0;
	};

	struct AnnotationInfo {
		enum TargetKind {
			NONE = 0,
			SCRIPT = 1 << 0,
			CLASS = 1 << 1,
			VARIABLE = 1 << 2,
			CONSTANT = 1 << 3,
			SIGNAL = 1 << 4,
			FUNCTION = 1 << 5,
			STATEMENT = 1 << 6,
			STANDALONE = 1 << 7,
			CLASS_LEVEL = CLASS | VARIABLE | CONSTANT | SIGNAL | FUNCTION,
		};

		uint32_t target_kind = 0;
		bool (VXScriptParser::*apply)(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) = nullptr;
		MethodInfo info;
	};

	struct PendingWarning {
		const Node *source = nullptr;
		VXScriptWarning::Code code = VXScriptWarning::WARNING_MAX;
		bool treated_as_error = false;
		Vector<String> symbols;
	};

	// Precedence levels of the expression rule table, loosest first.
	enum Precedence {
		PREC_NONE,
		PREC_ASSIGNMENT,
		PREC_CAST,
		PREC_TERNARY,
		PREC_LOGIC_OR,
		PREC_LOGIC_AND,
		PREC_LOGIC_NOT,
		PREC_CONTENT_TEST,
		PREC_COMPARISON,
		PREC_BIT_OR,
		PREC_BIT_XOR,
		PREC_BIT_AND,
		PREC_BIT_SHIFT,
		PREC_ADDITION,
		PREC_FACTOR,
		PREC_SIGN,
		PREC_BIT_NOT,
		PREC_POWER,
		PREC_TYPE_TEST,
		PREC_AWAIT,
		PREC_CALL,
		PREC_ATTRIBUTE,
		PREC_SUBSCRIPT,
		PREC_PRIMARY,
	};

	typedef ExpressionNode *(VXScriptParser::*ParseFunction)(ExpressionNode *p_previous_operand, bool p_can_assign);

	struct ParseRule {
		ParseFunction prefix = nullptr;
		ParseFunction infix = nullptr;
		Precedence precedence = PREC_NONE;
	};

private:
	friend class VXScriptParserTest;
	friend class VXScriptNodeLifetimeTest;
	friend class VXScriptAnalyzer;

	bool is_tool = false;
	String script_path;
	bool for_completion = false;
	bool parse_body = true;
	bool panic_mode = false;
	bool can_break = false;
	bool can_continue = false;
	LocalVector<bool> multiline_stack;

	ClassNode *head = nullptr;
	Node *list = nullptr;
	LocalVector<ParserError> errors;

	VXScriptTokenizer *tokenizer = nullptr;
	VXScriptTokenizer::Token previous;
	VXScriptTokenizer::Token current;

	ClassNode *current_class = nullptr;
	FunctionNode *current_function = nullptr;
	LambdaNode *current_lambda = nullptr;
	SuiteNode *current_suite = nullptr;

	bool in_lambda = false;
	bool lambda_ended = false;
	// Expressions and blocks being parsed, one counter for both.
	int nesting_depth = 0;

	LocalVector<AnnotationNode *> annotation_stack;
	LocalVector<Node *> nodes_in_progress;

	bool is_script_ignoring_warnings = false;
	LocalVector<PendingWarning> pending_warnings;
	LocalVector<VXScriptWarning> warnings;
	// Lines whose code the analyzer cannot prove type-safe.
	HashSet<int> unsafe_lines;
	// The parses of the other scripts this tree names, in first-use order;
	// a null entry records a script that could not be found.
	HashMap<String, Ref<VXScriptParserRef>> depended_parsers;
	HashSet<int> warning_ignored_lines[VXScriptWarning::WARNING_MAX];
	int warning_ignore_start_lines[VXScriptWarning::WARNING_MAX];

	// --- Frame (vxscript_parser.cpp) ---
	// A node of the parser's chain, at the extents of the token consumed last
	// and open on the extents stack until complete_extents closes it.
	template <typename T>
	T *create_node() {
		T *node = alloc_recursive_node<T>();
		reset_extents(node, previous);
		nodes_in_progress.push_back(node);
		return node;
	}
	// Linked into the chain only: no extents, not on the extents stack.
	template <typename T>
	T *alloc_recursive_node() {
		static_assert(alignof(T) <= NODE_ALIGN, "node storage is carved at NODE_ALIGN");
		T *node = memnew_placement(_alloc_node_storage(sizeof(T)), T);
		node->next = list;
		list = node;
		return node;
	}
	// Node storage: nodes are carved from blocks taken from the engine
	// allocator. Teardown runs every node's destructor along the chain, then
	// frees the blocks; a node is never freed on its own. Each block starts
	// with a NodeBlock header (NODE_ALIGN bytes) linking the blocks newest
	// first; a node larger than a block gets a block of its own.
	static constexpr size_t NODE_ALIGN = 16;
	static constexpr size_t NODE_BLOCK_SIZE = 65536;
	static constexpr size_t NODE_PREFETCH_DISTANCE = 1024;
	struct NodeBlock {
		NodeBlock *previous = nullptr;
	};
	static_assert(sizeof(NodeBlock) <= NODE_ALIGN);
	NodeBlock *node_blocks = nullptr;
	uint8_t *node_block_cursor = nullptr;
	uint8_t *node_block_end = nullptr;
	_FORCE_INLINE_ void *_alloc_node_storage(size_t p_size) {
		const size_t size = (p_size + NODE_ALIGN - 1) & ~(NODE_ALIGN - 1);
		if (size_t(node_block_end - node_block_cursor) < size) {
			return _alloc_node_block(size);
		}
		void *storage = node_block_cursor;
		node_block_cursor += size;
		return storage;
	}
	void *_alloc_node_block(size_t p_size);
	void _free_nodes();
	void clear();
	void push_error(const String &p_message, const Node *p_origin = nullptr);
	void push_warning(const Node *p_source, VXScriptWarning::Code p_code, const Vector<String> &p_symbols = Vector<String>());
	// One symbol text per argument, in order: String, StringName or a Latin-1
	// C string.
	template <typename... Symbols>
	void push_warning(const Node *p_source, VXScriptWarning::Code p_code, const Symbols &...p_symbols) {
		Vector<String> symbols;
		symbols.resize(sizeof...(p_symbols));
		String *write = symbols.ptrw();
		((*write++ = _warning_symbol_text(p_symbols)), ...);
		push_warning(p_source, p_code, symbols);
	}
	static String _warning_symbol_text(const String &p_symbol) { return p_symbol; }
	static String _warning_symbol_text(const StringName &p_symbol) { return p_symbol; }
	static String _warning_symbol_text(const char *p_symbol) { return String(p_symbol); }
	void apply_pending_warnings();

	// The token consumed (previous), valid until the next advance.
	const VXScriptTokenizer::Token &advance();
	bool match(VXScriptTokenizer::Token::Type p_token_type);
	bool check(VXScriptTokenizer::Token::Type p_token_type) const;
	bool consume(VXScriptTokenizer::Token::Type p_token_type, const String &p_error_message);
	// The message becomes a String only when it is reported.
	bool consume(VXScriptTokenizer::Token::Type p_token_type, const char *p_error_message);
	bool is_at_end() const;
	bool is_statement_end_token() const;
	bool is_statement_end() const;
	void end_statement(const String &p_context);
	void synchronize();
	void push_multiline(bool p_state);
	void pop_multiline();
	void _read_first_token();
	// Enters one nesting level; false (after the error) past MAX_NESTING.
	bool _enter_nesting(bool p_block);
	void _leave_nesting() { nesting_depth--; }

	void reset_extents(Node *p_node, const VXScriptTokenizer::Token &p_token);
	void reset_extents(Node *p_node, Node *p_from);
	void update_extents(Node *p_node);
	void complete_extents(Node *p_node);

	// --- Program and classes (vxscript_parser.cpp) ---
	void parse_program();
	ClassNode *parse_class(bool p_is_static);
	void parse_class_name();
	void parse_extends();
	void parse_class_body(bool p_is_multiline);
	// Declares one class member with the pending annotations that apply to it.
	template <typename T>
	void parse_annotated_member(T *(VXScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const String &p_member_kind, ClassNode::Member::Type p_member_type, bool p_is_static = false);
	void _standalone_annotation(AnnotationNode *p_annotation, bool p_group_allowed);
	void _move_pending_annotations_to_head();

	// --- Annotations (vxscript_parser_annotations.cpp) ---
	static HashMap<StringName, AnnotationInfo> &_valid_annotations();
	static void _register_annotations();
	static bool register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, bool (VXScriptParser::*p_apply)(AnnotationNode *, Node *, ClassNode *), const Vector<Variant> &p_default_arguments = Vector<Variant>(), bool p_is_vararg = false);
	AnnotationNode *parse_annotation(uint32_t p_valid_targets);
	bool validate_annotation_arguments(AnnotationNode *p_annotation);
	void clear_unused_annotations();
	bool tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	template <PropertyHint t_hint, Variant::Type t_type>
	bool export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	// The property description of an exported value of p_type (r_info's type,
	// hint, hint string, usage and class name); false after the parse error.
	bool _export_type_info(AnnotationNode *p_annotation, const DataType &p_type, ClassNode *p_class, PropertyInfo &r_info);
	template <PropertyUsageFlags t_usage>
	bool export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	// Rejects static and already exported variables (false after the error).
	bool _check_exportable(AnnotationNode *p_annotation, VariableNode *p_variable);
	bool warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool warning_ignore_region_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	// --- Declarations (vxscript_parser_declarations.cpp) ---
	VariableNode *parse_variable(bool p_is_static);
	VariableNode *parse_variable(bool p_is_static, bool p_allow_property);
	VariableNode *parse_property(VariableNode *p_variable, bool p_need_indent);
	void parse_property_setter(VariableNode *p_variable);
	void parse_property_getter(VariableNode *p_variable);
	ConstantNode *parse_constant(bool p_is_static);
	ParameterNode *parse_parameter();
	SignalNode *parse_signal(bool p_is_static);
	EnumNode *parse_enum(bool p_is_static);
	FunctionNode *parse_function(bool p_is_static);
	bool parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type);
	TypeNode *parse_type(bool p_allow_void = false);

	// --- Statements (vxscript_parser_statements.cpp) ---
	SuiteNode *parse_suite(const String &p_context, SuiteNode *p_suite = nullptr, bool p_for_lambda = false);
	Node *parse_statement();
	IfNode *parse_if(const String &p_token = "if");
	Node *parse_for();
	Node *parse_while();
	Node *parse_match();
	MatchBranchNode *parse_match_branch();
	PatternNode *parse_match_pattern(PatternNode *p_root_pattern = nullptr);
	AssertNode *parse_assert();
	BreakNode *parse_break();
	ContinueNode *parse_continue();
	void _register_local(SuiteNode::Local::Type p_type, AssignableNode *p_declaration);

	// --- Expressions (vxscript_parser_expressions.cpp) ---
	static const ParseRule *get_rule(VXScriptTokenizer::Token::Type p_token_type);
	ExpressionNode *parse_expression(bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign);
	LiteralNode *parse_literal();
	ExpressionNode *parse_self(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign);
	IdentifierNode *parse_identifier();
	ExpressionNode *parse_builtin_constant(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_array(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_call(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_await(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_question_mark(ExpressionNode *p_previous_operand, bool p_can_assign);
	IdentifierNode *parse_declaration_identifier();

public:
	// OK, or ERR_PARSE_ERROR with the errors in get_errors(). Clears first.
	Error parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body = true);
	// The buffer's load error, or OK / ERR_PARSE_ERROR. Clears first.
	Error parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path);

	ClassNode *get_tree() const { return head; }
	bool is_tool_script() const { return is_tool; }
	// The parse of another script this one depends on, asked of the script
	// cache once (at the empty stage, this script as owner) and kept.
	Ref<VXScriptParserRef> get_depended_parser_for(const String &p_path);
	const LocalVector<ParserError> &get_errors() const { return errors; }
	const LocalVector<VXScriptWarning> &get_warnings() const { return warnings; }
	const HashSet<int> &get_unsafe_lines() const { return unsafe_lines; }
	const String &get_script_path() const { return script_path; }
	// The parses of the scripts this tree names, in first-use order (null
	// for a script that could not be found).
	const HashMap<String, Ref<VXScriptParserRef>> &get_depended_parsers() const { return depended_parsers; }
	// End line of the last token the parser read.
	int get_last_line_number() const { return current.end_line; }

	// The class named by a "::"-separated qualified name, or null.
	ClassNode *find_class(const String &p_qualified_name) const;
	bool has_class(const ClassNode *p_class) const;

	// VARIANT_MAX when p_type is no built-in type name ("Object" and "Nil" are none).
	static Variant::Type get_builtin_type(const StringName &p_type);

	// The export family's message for a variable whose type holds none of
	// p_expected_types (each also as a typed Array and its packed arrays).
	static String get_annotation_error_string(const StringName &p_annotation_name, const Vector<Variant::Type> &p_expected_types, const DataType &p_provided_type);

	// The narrowest class name the engine or the global class list knows for
	// a native, script or class type; empty (reported) for other kinds. May
	// load the script of p_type's path.
	static StringName find_narrowest_native_or_global_class(const DataType &p_type);
	// Appends every registered annotation's signature, in registration order.
	static void get_annotation_list(List<MethodInfo> *r_annotations);

	// Re-reads the warning settings; parses started afterwards see the change.
	static void update_project_settings();
	// Empties the annotation registry and the built-in type names.
	static void cleanup();

	VXScriptParser();
	~VXScriptParser();

	VXScriptParser(const VXScriptParser &) = delete;
	VXScriptParser &operator=(const VXScriptParser &) = delete;

	// Writes the tree as indented text through print_line, or returns it.
	class TreePrinter {
		int indent_level = 0;
		String indent;
		LocalVector<String> printed;
		bool pending_indent = false;

		void increase_indent();
		void decrease_indent();
		void push_line(const String &p_line = String());
		void push_text(const String &p_text);

		void print_annotation(const AnnotationNode *p_annotation);
		void print_array(const ArrayNode *p_array);
		void print_assert(const AssertNode *p_assert);
		void print_assignment(const AssignmentNode *p_assignment);
		void print_await(const AwaitNode *p_await);
		void print_binary_op(const BinaryOpNode *p_binary_op);
		void print_call(const CallNode *p_call);
		void print_cast(const CastNode *p_cast);
		void print_class(const ClassNode *p_class);
		void print_constant(const ConstantNode *p_constant);
		void print_dictionary(const DictionaryNode *p_dictionary);
		void print_expression(const ExpressionNode *p_expression);
		void print_enum(const EnumNode *p_enum);
		void print_for(const ForNode *p_for);
		void print_function(const FunctionNode *p_function, const String &p_context = "Function");
		void print_get_node(const GetNodeNode *p_get_node);
		void print_if(const IfNode *p_if, bool p_is_elif = false);
		void print_identifier(const IdentifierNode *p_identifier);
		void print_lambda(const LambdaNode *p_lambda);
		void print_literal(const LiteralNode *p_literal);
		void print_match(const MatchNode *p_match);
		void print_match_branch(const MatchBranchNode *p_match_branch);
		void print_match_pattern(const PatternNode *p_match_pattern);
		void print_parameter(const ParameterNode *p_parameter);
		void print_preload(const PreloadNode *p_preload);
		void print_return(const ReturnNode *p_return);
		void print_self(const SelfNode *p_self);
		void print_signal(const SignalNode *p_signal);
		void print_statement(const Node *p_statement);
		void print_subscript(const SubscriptNode *p_subscript);
		void print_suite(const SuiteNode *p_suite);
		void print_ternary_op(const TernaryOpNode *p_ternary_op);
		void print_type(const TypeNode *p_type);
		void print_type_test(const TypeTestNode *p_type_test);
		void print_variable(const VariableNode *p_variable);
		void print_unary_op(const UnaryOpNode *p_unary_op);
		void print_while(const WhileNode *p_while);

	public:
		// Empty (reported) when the parser has no tree.
		String get_tree_text(const VXScriptParser &p_parser);
		void print_tree(const VXScriptParser &p_parser);
	};
};
