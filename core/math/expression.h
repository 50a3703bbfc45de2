// Expression: parses a one-line expression text into a tree of nodes and
// evaluates that tree against input values and an optional base object
// (which `self`, bare names and bare calls refer to).
//
// The tokenizer hands out one token per call; the parser reads operands by
// recursive descent and folds the operators between them by priority. Every
// node is linked into one chain owned by the object, freed at the next parse
// and at destruction (iteratively, whatever its length). Nesting, both of the
// text and of the tree the operators build, is limited to MAX_DEPTH levels so
// neither parsing nor evaluation can exhaust the stack.
//
// `and` and `or` evaluate their right side only when the left one does not
// decide the result. "const_calls_only" restricts method calls to const
// methods; it is no sandbox: member reads, operators, constructors and
// utility functions run as usual.
//
// No locking: one object must not be parsed or executed from two threads at
// once.
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class Expression : public RefCounted {
	VXCLASS(Expression, RefCounted);

public:
	// Deepest nesting of sub-expressions, and deepest node tree, accepted.
	static constexpr int MAX_DEPTH = 256;

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_OP_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	static const char *token_name[TK_MAX];

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	struct ENode {
		enum Type {
			KIND_INPUT,
			KIND_CONSTANT,
			KIND_SELF,
			KIND_OPERATOR,
			KIND_INDEX,
			KIND_NAMED_INDEX,
			KIND_ARRAY,
			KIND_DICTIONARY,
			KIND_CONSTRUCTOR,
			KIND_BUILTIN_FUNC,
			KIND_CALL,
		};

		ENode *next_node = nullptr;
		Type node_kind = KIND_INPUT;
		// Height of the subtree rooted here (a leaf is 1).
		int depth = 1;

		// Frees only this node; the owner walks the chain.
		virtual ~ENode() {}
	};

	struct InputNode : public ENode {
		int32_t input_index = 0;
		InputNode() { node_kind = KIND_INPUT; }
	};
	struct ConstantNode : public ENode {
		Variant value;
		ConstantNode() { node_kind = KIND_CONSTANT; }
	};
	struct SelfNode : public ENode {
		SelfNode() { node_kind = KIND_SELF; }
	};
	struct OperatorNode : public ENode {
		Variant::Operator op = Variant::OP_ADD;
		ENode *operands[2] = { nullptr, nullptr };
		OperatorNode() { node_kind = KIND_OPERATOR; }
	};
	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *key = nullptr;
		IndexNode() { node_kind = KIND_INDEX; }
	};
	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName member;
		NamedIndexNode() { node_kind = KIND_NAMED_INDEX; }
	};
	struct ConstructorNode : public ENode {
		Variant::Type value_type = Variant::NIL;
		Vector<ENode *> arguments;
		ConstructorNode() { node_kind = KIND_CONSTRUCTOR; }
	};
	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method_name;
		Vector<ENode *> arguments;
		CallNode() { node_kind = KIND_CALL; }
	};
	struct ArrayNode : public ENode {
		Vector<ENode *> elements;
		ArrayNode() { node_kind = KIND_ARRAY; }
	};
	struct DictionaryNode : public ENode {
		// Key and value alternating.
		Vector<ENode *> entries;
		DictionaryNode() { node_kind = KIND_DICTIONARY; }
	};
	struct BuiltinFuncNode : public ENode {
		StringName function_name;
		Vector<ENode *> arguments;
		BuiltinFuncNode() { node_kind = KIND_BUILTIN_FUNC; }
	};

private:
	struct ExpressionItem {
		bool is_operator = false;
		Variant::Operator op = Variant::OP_ADD;
		ENode *node = nullptr;
	};

	String expression_text;
	int32_t read_offset = 0;
	String error_text;
	bool error_set = true;
	ENode *root = nullptr;
	ENode *first_node = nullptr;
	Vector<String> input_names;
	bool execute_failed = false;
	// Nesting of _parse_expression calls in progress.
	int parse_depth = 0;

	template <typename T>
	T *alloc_node() {
		T *node = memnew(T);
		node->next_node = first_node;
		first_node = node;
		return node;
	}
	void _free_nodes();
	// Records the height of p_node from its children; false (with the error
	// recorded) when it exceeds MAX_DEPTH.
	bool _update_depth(ENode *p_node, std::initializer_list<const ENode *> p_children);
	bool _update_depth(ENode *p_node, const Vector<ENode *> &p_children);

	char32_t _get_char();
	char32_t _peek_char() const;
	Error _read_token(Token &r_token);
	void _record_error(const String &p_error);

	bool _parse_arguments(Vector<ENode *> &r_arguments);
	bool _fold_prefix(Vector<ExpressionItem> &r_items, int p_at);
	ENode *_parse_expression();

	bool _evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str);

protected:
	static void _bind_methods();

public:
	Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const { return execute_failed; }
	String get_error_text() const { return error_text; }

	Expression() {}
	~Expression() override;
};
