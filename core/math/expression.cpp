#include "core/math/expression.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/math_defs.h"
#include "core/object/class_db.h"
#include "core/string/char_tables.h"
#include "core/string/char_utils.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"

#include <cmath>
#include <limits>

const char *Expression::token_name[TK_MAX] = {
	"CURLY BRACKET OPEN",
	"CURLY BRACKET CLOSE",
	"BRACKET OPEN",
	"BRACKET CLOSE",
	"PARENTHESIS OPEN",
	"PARENTHESIS CLOSE",
	"IDENTIFIER",
	"BUILTIN FUNC",
	"SELF",
	"CONSTANT",
	"BASIC TYPE",
	"COLON",
	"COMMA",
	"PERIOD",
	"OP IN",
	"OP EQUAL",
	"OP NOT EQUAL",
	"OP LESS",
	"OP LESS EQUAL",
	"OP GREATER",
	"OP GREATER EQUAL",
	"OP AND",
	"OP OR",
	"OP NOT",
	"OP ADD",
	"OP SUB",
	"OP MUL",
	"OP DIV",
	"OP MOD",
	"OP POW",
	"OP SHIFT LEFT",
	"OP SHIFT RIGHT",
	"OP BIT AND",
	"OP BIT OR",
	"OP BIT XOR",
	"OP BIT INVERT",
	"OP INPUT",
	"EOF",
	"ERROR",
};

namespace {

const char *DEPTH_ERROR = "Expression is nested too deeply.";

// The global utility function registry is not part of this tree yet, so no
// name is a utility function: such names read as identifiers and the
// built-in function forms below never get built. Once the registry lands,
// these four answer from it.
bool utility_function_exists(const StringName &) {
	return false;
}
int utility_function_arg_count(const StringName &) {
	return 0;
}
bool utility_function_is_vararg(const StringName &) {
	return false;
}
void invoke_utility_function(const StringName &, Variant &r_ret, const Variant **, int, Callable::CallError &r_error) {
	r_ret = Variant();
	r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
}

String rtr(const char *p_text) {
	return translate_runtime_text(String(p_text), String());
}

// Priority of an operator when folding (smaller binds tighter), and whether it
// takes one operand; -1 for an operator that cannot appear.
int operator_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			r_unary = true;
			return 1;
		case Variant::OP_NEGATE:
			r_unary = true;
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			r_unary = true;
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return -1;
	}
}

Variant::Operator token_operator(Expression::TokenType p_type) {
	switch (p_type) {
		case Expression::TK_OP_IN:
			return Variant::OP_IN;
		case Expression::TK_OP_EQUAL:
			return Variant::OP_EQUAL;
		case Expression::TK_OP_NOT_EQUAL:
			return Variant::OP_NOT_EQUAL;
		case Expression::TK_OP_LESS:
			return Variant::OP_LESS;
		case Expression::TK_OP_LESS_EQUAL:
			return Variant::OP_LESS_EQUAL;
		case Expression::TK_OP_GREATER:
			return Variant::OP_GREATER;
		case Expression::TK_OP_GREATER_EQUAL:
			return Variant::OP_GREATER_EQUAL;
		case Expression::TK_OP_AND:
			return Variant::OP_AND;
		case Expression::TK_OP_OR:
			return Variant::OP_OR;
		case Expression::TK_OP_NOT:
			return Variant::OP_NOT;
		case Expression::TK_OP_ADD:
			return Variant::OP_ADD;
		case Expression::TK_OP_SUB:
			return Variant::OP_SUBTRACT;
		case Expression::TK_OP_MUL:
			return Variant::OP_MULTIPLY;
		case Expression::TK_OP_DIV:
			return Variant::OP_DIVIDE;
		case Expression::TK_OP_MOD:
			return Variant::OP_MODULE;
		case Expression::TK_OP_POW:
			return Variant::OP_POWER;
		case Expression::TK_OP_SHIFT_LEFT:
			return Variant::OP_SHIFT_LEFT;
		case Expression::TK_OP_SHIFT_RIGHT:
			return Variant::OP_SHIFT_RIGHT;
		case Expression::TK_OP_BIT_AND:
			return Variant::OP_BIT_AND;
		case Expression::TK_OP_BIT_OR:
			return Variant::OP_BIT_OR;
		case Expression::TK_OP_BIT_XOR:
			return Variant::OP_BIT_XOR;
		case Expression::TK_OP_BIT_INVERT:
			return Variant::OP_BIT_NEGATE;
		default:
			return Variant::OP_MAX;
	}
}

} // namespace

// --- Tokenizer ---------------------------------------------------------------

char32_t Expression::_get_char() {
	if (read_offset >= expression_text.length()) {
		return 0;
	}
	return expression_text[read_offset++];
}

char32_t Expression::_peek_char() const {
	if (read_offset >= expression_text.length()) {
		return 0;
	}
	return expression_text[read_offset];
}

void Expression::_record_error(const String &p_error) {
	if (error_set) {
		return;
	}
	error_text = p_error;
	error_set = true;
}

Error Expression::_read_token(Token &r_token) {
	r_token.value = Variant();

#define TOKEN_ERROR(m_text)       \
	do {                          \
		_record_error(m_text);    \
		r_token.type = TK_ERROR;  \
		return ERR_PARSE_ERROR;   \
	} while (0)

	while (true) {
		char32_t cchar = _get_char();
		switch (cchar) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case '+':
				r_token.type = TK_OP_ADD;
				return OK;
			case '-':
				r_token.type = TK_OP_SUB;
				return OK;
			case '/':
				r_token.type = TK_OP_DIV;
				return OK;
			case '%':
				r_token.type = TK_OP_MOD;
				return OK;
			case '^':
				r_token.type = TK_OP_BIT_XOR;
				return OK;
			case '~':
				r_token.type = TK_OP_BIT_INVERT;
				return OK;
			case '!':
				if (_peek_char() == '=') {
					read_offset++;
					r_token.type = TK_OP_NOT_EQUAL;
				} else {
					r_token.type = TK_OP_NOT;
				}
				return OK;
			case '&':
				if (_peek_char() == '&') {
					read_offset++;
					r_token.type = TK_OP_AND;
				} else {
					r_token.type = TK_OP_BIT_AND;
				}
				return OK;
			case '|':
				if (_peek_char() == '|') {
					read_offset++;
					r_token.type = TK_OP_OR;
				} else {
					r_token.type = TK_OP_BIT_OR;
				}
				return OK;
			case '*':
				if (_peek_char() == '*') {
					read_offset++;
					r_token.type = TK_OP_POW;
				} else {
					r_token.type = TK_OP_MUL;
				}
				return OK;
			case '<': {
				const char32_t next = _peek_char();
				if (next == '=') {
					read_offset++;
					r_token.type = TK_OP_LESS_EQUAL;
				} else if (next == '<') {
					read_offset++;
					r_token.type = TK_OP_SHIFT_LEFT;
				} else {
					r_token.type = TK_OP_LESS;
				}
				return OK;
			}
			case '>': {
				const char32_t next = _peek_char();
				if (next == '=') {
					read_offset++;
					r_token.type = TK_OP_GREATER_EQUAL;
				} else if (next == '>') {
					read_offset++;
					r_token.type = TK_OP_SHIFT_RIGHT;
				} else {
					r_token.type = TK_OP_GREATER;
				}
				return OK;
			}
			case '=':
				if (_get_char() == '=') {
					r_token.type = TK_OP_EQUAL;
					return OK;
				}
				TOKEN_ERROR("Expected '='");
			case '$': {
				if (!is_digit(_peek_char())) {
					TOKEN_ERROR("Expected number after '$'");
				}
				// An index past the 32-bit range stays at the largest one, which
				// no inputs array reaches, instead of wrapping onto a real input.
				int32_t index = 0;
				while (is_digit(_peek_char())) {
					const int32_t digit = int32_t(_get_char() - '0');
					if (index > (std::numeric_limits<int32_t>::max() - digit) / 10) {
						index = std::numeric_limits<int32_t>::max();
					} else {
						index = index * 10 + digit;
					}
				}
				r_token.type = TK_OP_INPUT;
				r_token.value = index;
				return OK;
			}
			case '"':
			case '\'': {
				const char32_t delimiter = cchar;
				String str;
				char32_t prev = 0;
				while (true) {
					char32_t ch = _get_char();
					if (ch == 0) {
						TOKEN_ERROR("Unterminated String");
					}
					if (ch == delimiter) {
						if (prev != 0) {
							TOKEN_ERROR("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						break;
					}
					if (ch != '\\') {
						if (prev != 0) {
							TOKEN_ERROR("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						str += ch;
						continue;
					}
					const char32_t next = _get_char();
					if (next == 0) {
						TOKEN_ERROR("Unterminated String");
					}
					char32_t res = 0;
					switch (next) {
						case 'b':
							res = 8;
							break;
						case 't':
							res = 9;
							break;
						case 'n':
							res = 10;
							break;
						case 'f':
							res = 12;
							break;
						case 'r':
							res = 13;
							break;
						case 'u':
						case 'U': {
							const int digits = next == 'u' ? 4 : 6;
							for (int j = 0; j < digits; j++) {
								const char32_t c = _get_char();
								if (c == 0) {
									TOKEN_ERROR("Unterminated String");
								}
								char32_t v;
								if (is_digit(c)) {
									v = c - '0';
								} else if (c >= 'a' && c <= 'f') {
									v = c - 'a' + 10;
								} else if (c >= 'A' && c <= 'F') {
									v = c - 'A' + 10;
								} else {
									TOKEN_ERROR("Malformed hex constant in string");
								}
								res = (res << 4) | v;
							}
							// Six digits reach 0xFFFFFF; nothing above the last code
							// point is a character.
							if (res > 0x10FFFF) {
								TOKEN_ERROR("Invalid Unicode code point in string");
							}
							break;
						}
						default:
							res = next;
							break;
					}

					if ((res & 0xfffffc00) == 0xd800) {
						if (prev != 0) {
							TOKEN_ERROR("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						prev = res;
						continue;
					}
					if ((res & 0xfffffc00) == 0xdc00) {
						if (prev == 0) {
							TOKEN_ERROR("Invalid UTF-16 sequence in string, unpaired trail surrogate");
						}
						res = (prev << 10UL) + res - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
						prev = 0;
					}
					if (prev != 0) {
						TOKEN_ERROR("Invalid UTF-16 sequence in string, unpaired lead surrogate");
					}
					str += res;
				}
				r_token.type = TK_CONSTANT;
				r_token.value = str;
				return OK;
			}
			default:
				break;
		}

		if (cchar <= 32) {
			continue;
		}

		if (is_digit(cchar) || (cchar == '.' && is_digit(_peek_char()))) {
			enum {
				READING_BIN,
				READING_HEX,
				READING_INT,
				READING_DEC,
				READING_EXP,
				READING_DONE,
			} reading = READING_INT;

			String num;
			const char32_t prefix_peek = _peek_char();
			char32_t c = cchar;
			bool exp_sign = false;
			bool exp_beg = false;
			bool prefix_seen = false;
			bool is_float = false;
			bool is_bin = false;
			bool is_hex = false;
			bool is_first_char = true;
			int offset_before = read_offset;

			while (true) {
				switch (reading) {
					case READING_INT:
						if (is_digit(c)) {
							if (is_first_char && c == '0') {
								if (prefix_peek == 'b' || prefix_peek == 'B') {
									reading = READING_BIN;
									is_bin = true;
								} else if (prefix_peek == 'x' || prefix_peek == 'X') {
									reading = READING_HEX;
									is_hex = true;
								}
							}
						} else if (c == '.') {
							reading = READING_DEC;
							is_float = true;
						} else if (c == 'e' || c == 'E') {
							reading = READING_EXP;
							is_float = true;
						} else {
							reading = READING_DONE;
						}
						break;
					case READING_BIN:
						if (!prefix_seen) {
							prefix_seen = true; // The 'b' itself.
						} else if (c != '0' && c != '1') {
							reading = READING_DONE;
						}
						break;
					case READING_HEX:
						if (!prefix_seen) {
							prefix_seen = true; // The 'x' itself.
						} else if (!is_hex_digit(c)) {
							reading = READING_DONE;
						}
						break;
					case READING_DEC:
						if (is_digit(c)) {
						} else if (c == 'e' || c == 'E') {
							reading = READING_EXP;
						} else {
							reading = READING_DONE;
						}
						break;
					case READING_EXP:
						if (is_digit(c)) {
							exp_beg = true;
						} else if ((c == '-' || c == '+') && !exp_sign && !exp_beg) {
							exp_sign = true;
						} else {
							reading = READING_DONE;
						}
						break;
					case READING_DONE:
						break;
				}
				if (reading == READING_DONE) {
					break;
				}
				num += c;
				offset_before = read_offset;
				c = _get_char();
				is_first_char = false;
			}
			// The character that ended the literal is read again as the next
			// token, unless the text had ended.
			if (read_offset != offset_before) {
				read_offset--;
			}

			r_token.type = TK_CONSTANT;
			if (is_float) {
				r_token.value = num.to_float();
			} else if (is_bin) {
				r_token.value = num.bin_to_int();
			} else if (is_hex) {
				r_token.value = num.hex_to_int();
			} else {
				r_token.value = num.to_int();
			}
			return OK;
		}

		if (is_unicode_identifier_start(cchar)) {
			String id;
			id += cchar;
			while (is_unicode_identifier_continue(_peek_char())) {
				id += _get_char();
			}

			if (id == "in") {
				r_token.type = TK_OP_IN;
			} else if (id == "null") {
				r_token.type = TK_CONSTANT;
			} else if (id == "true") {
				r_token.type = TK_CONSTANT;
				r_token.value = true;
			} else if (id == "false") {
				r_token.type = TK_CONSTANT;
				r_token.value = false;
			} else if (id == "PI") {
				r_token.type = TK_CONSTANT;
				r_token.value = Math_PI;
			} else if (id == "TAU") {
				r_token.type = TK_CONSTANT;
				r_token.value = Math_TAU;
			} else if (id == "INF") {
				r_token.type = TK_CONSTANT;
				r_token.value = std::numeric_limits<double>::infinity();
			} else if (id == "NAN") {
				r_token.type = TK_CONSTANT;
				r_token.value = std::numeric_limits<double>::quiet_NaN();
			} else if (id == "not") {
				r_token.type = TK_OP_NOT;
			} else if (id == "or") {
				r_token.type = TK_OP_OR;
			} else if (id == "and") {
				r_token.type = TK_OP_AND;
			} else if (id == "self") {
				r_token.type = TK_SELF;
			} else {
				const Variant::Type type = Variant::get_type_by_name(id);
				if (type < Variant::VARIANT_MAX) {
					r_token.type = TK_BASIC_TYPE;
					r_token.value = int64_t(type);
				} else if (utility_function_exists(StringName(id))) {
					r_token.type = TK_BUILTIN_FUNC;
					r_token.value = id;
				} else {
					r_token.type = TK_IDENTIFIER;
					r_token.value = id;
				}
			}
			return OK;
		}

		if (cchar == '.') {
			r_token.type = TK_PERIOD;
			return OK;
		}

		TOKEN_ERROR("Unexpected character.");
	}
#undef TOKEN_ERROR
}

// --- Parser ------------------------------------------------------------------

void Expression::_free_nodes() {
	while (first_node) {
		ENode *next = first_node->next_node;
		memdelete(first_node);
		first_node = next;
	}
}

bool Expression::_update_depth(ENode *p_node, std::initializer_list<const ENode *> p_children) {
	int depth = 0;
	for (const ENode *child : p_children) {
		if (child && child->depth > depth) {
			depth = child->depth;
		}
	}
	p_node->depth = depth + 1;
	if (p_node->depth > MAX_DEPTH) {
		_record_error(DEPTH_ERROR);
		return false;
	}
	return true;
}

bool Expression::_update_depth(ENode *p_node, const Vector<ENode *> &p_children) {
	int depth = 0;
	for (int i = 0; i < p_children.size(); i++) {
		if (p_children[i]->depth > depth) {
			depth = p_children[i]->depth;
		}
	}
	p_node->depth = depth + 1;
	if (p_node->depth > MAX_DEPTH) {
		_record_error(DEPTH_ERROR);
		return false;
	}
	return true;
}

bool Expression::_parse_arguments(Vector<ENode *> &r_arguments) {
	Token tk;
	while (true) {
		int cofs = read_offset;
		_read_token(tk);
		if (error_set) {
			return false;
		}
		if (tk.type == TK_PARENTHESIS_CLOSE) {
			return true;
		}
		read_offset = cofs;
		ENode *arg = _parse_expression();
		if (!arg) {
			return false;
		}
		r_arguments.push_back(arg);

		cofs = read_offset;
		_read_token(tk);
		if (error_set) {
			return false;
		}
		if (tk.type == TK_PARENTHESIS_CLOSE) {
			read_offset = cofs;
		} else if (tk.type != TK_COMMA) {
			_record_error("Expected ',' or ')'");
			return false;
		}
	}
}

bool Expression::_fold_prefix(Vector<ExpressionItem> &r_items, int p_at) {
	int expr_pos = p_at;
	while (r_items[expr_pos].is_operator) {
		expr_pos++;
		if (expr_pos == r_items.size()) {
			_record_error("Unexpected end of expression...");
			return false;
		}
	}
	// Innermost first: each operator takes the entry right after it.
	for (int i = expr_pos - 1; i >= p_at; i--) {
		OperatorNode *op = alloc_node<OperatorNode>();
		op->op = r_items[i].op;
		op->operands[0] = r_items[i + 1].node;
		op->operands[1] = nullptr;
		if (!_update_depth(op, { op->operands[0] })) {
			return false;
		}
		r_items.write[i].is_operator = false;
		r_items.write[i].node = op;
		r_items.remove_at(i + 1);
	}
	return true;
}

Expression::ENode *Expression::_parse_expression() {
	struct DepthGuard {
		int &depth;
		explicit DepthGuard(int &p_depth) :
				depth(p_depth) { depth++; }
		~DepthGuard() { depth--; }
	} guard(parse_depth);
	if (parse_depth > MAX_DEPTH) {
		_record_error(DEPTH_ERROR);
		return nullptr;
	}

	Vector<ExpressionItem> expression;
	Token tk;

	while (true) {
		// An operand, after any number of prefix operators.
		_read_token(tk);
		if (error_set) {
			return nullptr;
		}

		ENode *expr = nullptr;
		switch (tk.type) {
			case TK_CURLY_BRACKET_OPEN: {
				DictionaryNode *dn = alloc_node<DictionaryNode>();
				while (true) {
					int cofs = read_offset;
					_read_token(tk);
					if (error_set) {
						return nullptr;
					}
					if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						break;
					}
					read_offset = cofs;
					ENode *key = _parse_expression();
					if (!key) {
						return nullptr;
					}
					dn->entries.push_back(key);
					_read_token(tk);
					if (error_set) {
						return nullptr;
					}
					if (tk.type != TK_COLON) {
						_record_error("Expected ':'");
						return nullptr;
					}
					ENode *value = _parse_expression();
					if (!value) {
						return nullptr;
					}
					dn->entries.push_back(value);

					cofs = read_offset;
					_read_token(tk);
					if (error_set) {
						return nullptr;
					}
					if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						read_offset = cofs;
					} else if (tk.type != TK_COMMA) {
						_record_error("Expected ',' or '}'");
						return nullptr;
					}
				}
				if (!_update_depth(dn, dn->entries)) {
					return nullptr;
				}
				expr = dn;
			} break;
			case TK_BRACKET_OPEN: {
				ArrayNode *an = alloc_node<ArrayNode>();
				while (true) {
					int cofs = read_offset;
					_read_token(tk);
					if (error_set) {
						return nullptr;
					}
					if (tk.type == TK_BRACKET_CLOSE) {
						break;
					}
					read_offset = cofs;
					ENode *element = _parse_expression();
					if (!element) {
						return nullptr;
					}
					an->elements.push_back(element);

					cofs = read_offset;
					_read_token(tk);
					if (error_set) {
						return nullptr;
					}
					if (tk.type == TK_BRACKET_CLOSE) {
						read_offset = cofs;
					} else if (tk.type != TK_COMMA) {
						_record_error("Expected ',' or ']'");
						return nullptr;
					}
				}
				if (!_update_depth(an, an->elements)) {
					return nullptr;
				}
				expr = an;
			} break;
			case TK_PARENTHESIS_OPEN: {
				expr = _parse_expression();
				if (!expr) {
					return nullptr;
				}
				_read_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.type != TK_PARENTHESIS_CLOSE) {
					_record_error("Expected ')'");
					return nullptr;
				}
			} break;
			case TK_IDENTIFIER: {
				const String identifier = tk.value;
				const int cofs = read_offset;
				_read_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.type == TK_PARENTHESIS_OPEN) {
					// A call on the base object.
					CallNode *call = alloc_node<CallNode>();
					call->base = alloc_node<SelfNode>();
					call->method_name = StringName(identifier);
					if (!_parse_arguments(call->arguments)) {
						return nullptr;
					}
					if (!_update_depth(call, call->arguments)) {
						return nullptr;
					}
					call->depth = MAX(call->depth, 2);
					expr = call;
					break;
				}
				read_offset = cofs;

				int input_index = -1;
				for (int i = 0; i < input_names.size(); i++) {
					if (input_names[i] == identifier) {
						input_index = i;
						break;
					}
				}
				if (input_index != -1) {
					InputNode *input = alloc_node<InputNode>();
					input->input_index = input_index;
					expr = input;
				} else {
					NamedIndexNode *index = alloc_node<NamedIndexNode>();
					index->base = alloc_node<SelfNode>();
					index->member = StringName(identifier);
					index->depth = 2;
					expr = index;
				}
			} break;
			case TK_BUILTIN_FUNC: {
				const String name = tk.value;
				_read_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_record_error("Expected '('");
					return nullptr;
				}
				BuiltinFuncNode *bifunc = alloc_node<BuiltinFuncNode>();
				bifunc->function_name = StringName(name);
				if (!_parse_arguments(bifunc->arguments) || !_update_depth(bifunc, bifunc->arguments)) {
					return nullptr;
				}
				if (!utility_function_is_vararg(bifunc->function_name)) {
					const int expected = utility_function_arg_count(bifunc->function_name);
					if (expected != bifunc->arguments.size()) {
						_record_error("Builtin func '" + name + "' expects " + itos(expected) + " argument(s).");
						return nullptr;
					}
				}
				expr = bifunc;
			} break;
			case TK_SELF: {
				expr = alloc_node<SelfNode>();
			} break;
			case TK_CONSTANT: {
				ConstantNode *constant = alloc_node<ConstantNode>();
				constant->value = tk.value;
				expr = constant;
			} break;
			case TK_BASIC_TYPE: {
				const Variant::Type type = Variant::Type(int64_t(tk.value));
				_read_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_record_error("Expected '('");
					return nullptr;
				}
				ConstructorNode *constructor = alloc_node<ConstructorNode>();
				constructor->value_type = type;
				if (!_parse_arguments(constructor->arguments) || !_update_depth(constructor, constructor->arguments)) {
					return nullptr;
				}
				expr = constructor;
			} break;
			case TK_OP_INPUT: {
				InputNode *input = alloc_node<InputNode>();
				input->input_index = int32_t(tk.value);
				expr = input;
			} break;
			case TK_OP_SUB:
			case TK_OP_NOT:
			case TK_OP_BIT_INVERT: {
				ExpressionItem e;
				e.is_operator = true;
				e.op = tk.type == TK_OP_SUB ? Variant::OP_NEGATE : (tk.type == TK_OP_NOT ? Variant::OP_NOT : Variant::OP_BIT_NEGATE);
				expression.push_back(e);
				continue;
			}
			default:
				_record_error("Expected expression.");
				return nullptr;
		}

		// Postfix forms: indexing, member reads and method calls.
		while (true) {
			const int cofs = read_offset;
			_read_token(tk);
			if (error_set) {
				return nullptr;
			}
			if (tk.type == TK_BRACKET_OPEN) {
				IndexNode *index = alloc_node<IndexNode>();
				index->base = expr;
				index->key = _parse_expression();
				if (!index->key) {
					return nullptr;
				}
				_read_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.type != TK_BRACKET_CLOSE) {
					_record_error("Expected ']' at end of index.");
					return nullptr;
				}
				if (!_update_depth(index, { index->base, index->key })) {
					return nullptr;
				}
				expr = index;
			} else if (tk.type == TK_PERIOD) {
				_read_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.type != TK_IDENTIFIER && tk.type != TK_BUILTIN_FUNC) {
					_record_error("Expected identifier after '.'");
					return nullptr;
				}
				const StringName name = StringName(String(tk.value));
				const int cofs2 = read_offset;
				_read_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.type == TK_PARENTHESIS_OPEN) {
					CallNode *call = alloc_node<CallNode>();
					call->base = expr;
					call->method_name = name;
					if (!_parse_arguments(call->arguments)) {
						return nullptr;
					}
					Vector<ENode *> children = call->arguments;
					children.push_back(expr);
					if (!_update_depth(call, children)) {
						return nullptr;
					}
					expr = call;
				} else {
					read_offset = cofs2;
					NamedIndexNode *index = alloc_node<NamedIndexNode>();
					index->base = expr;
					index->member = name;
					if (!_update_depth(index, { expr })) {
						return nullptr;
					}
					expr = index;
				}
			} else {
				read_offset = cofs;
				break;
			}
		}

		ExpressionItem e;
		e.node = expr;
		expression.push_back(e);

		// An operator, or the end of this expression.
		const int cofs = read_offset;
		_read_token(tk);
		if (error_set) {
			return nullptr;
		}
		if (tk.type >= TK_OP_IN && tk.type <= TK_OP_BIT_INVERT) {
			ExpressionItem o;
			o.is_operator = true;
			o.op = token_operator(tk.type);
			expression.push_back(o);
		} else {
			read_offset = cofs;
			break;
		}
	}

	// Fold the operators, tightest (then leftmost) first.
	while (expression.size() > 1) {
		int next_op = -1;
		int min_priority = 0xFFFFF;
		bool is_unary = false;
		for (int i = 0; i < expression.size(); i++) {
			if (!expression[i].is_operator) {
				continue;
			}
			bool unary = false;
			const int priority = operator_priority(expression[i].op, unary);
			if (priority < 0) {
				_record_error("Parser bug, invalid operator in expression: " + itos(expression[i].op));
				return nullptr;
			}
			if (priority < min_priority) {
				min_priority = priority;
				next_op = i;
				is_unary = unary;
			}
		}

		if (next_op == -1) {
			_record_error("Yet another parser bug....");
			ERR_FAIL_V(nullptr);
		}

		if (is_unary) {
			if (!_fold_prefix(expression, next_op)) {
				return nullptr;
			}
			continue;
		}

		if (next_op < 1 || next_op >= expression.size() - 1 || expression[next_op - 1].is_operator) {
			_record_error("Parser bug...");
			ERR_FAIL_V(nullptr);
		}
		if (expression[next_op + 1].is_operator) {
			// A right operand that starts with arithmetic prefix operators
			// (2 ** -3) takes them first; any other stack is an error.
			bool arithmetic = true;
			for (int i = next_op + 1; i < expression.size() && expression[i].is_operator; i++) {
				arithmetic = arithmetic && (expression[i].op == Variant::OP_NEGATE || expression[i].op == Variant::OP_BIT_NEGATE);
			}
			if (!arithmetic) {
				_record_error("Unexpected two consecutive operators.");
				return nullptr;
			}
			if (!_fold_prefix(expression, next_op + 1)) {
				return nullptr;
			}
		}

		OperatorNode *op = alloc_node<OperatorNode>();
		op->op = expression[next_op].op;
		op->operands[0] = expression[next_op - 1].node;
		op->operands[1] = expression[next_op + 1].node;
		if (!_update_depth(op, { op->operands[0], op->operands[1] })) {
			return nullptr;
		}
		expression.write[next_op - 1].node = op;
		expression.remove_at(next_op);
		expression.remove_at(next_op);
	}

	return expression[0].node;
}

// --- Evaluation --------------------------------------------------------------

bool Expression::_evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str) {
	switch (p_node->node_kind) {
		case ENode::KIND_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->input_index < 0 || in->input_index >= p_inputs.size()) {
				r_error_str = vformat(rtr("Invalid input %d (not passed) in expression"), in->input_index);
				return true;
			}
			r_ret = p_inputs[in->input_index];
		} break;
		case ENode::KIND_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::KIND_SELF: {
			if (!p_instance) {
				r_error_str = rtr("self can't be used because instance is null (not passed)");
				return true;
			}
			r_ret = p_instance;
		} break;
		case ENode::KIND_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
			Variant a;
			if (_evaluate_node(p_inputs, p_instance, op->operands[0], a, p_const_calls_only, r_error_str)) {
				return true;
			}
			// The right side of `and` / `or` runs only when the left one does
			// not decide the result.
			if (op->op == Variant::OP_AND && !a.booleanize()) {
				r_ret = false;
				break;
			}
			if (op->op == Variant::OP_OR && a.booleanize()) {
				r_ret = true;
				break;
			}
			Variant b;
			if (op->operands[1] && _evaluate_node(p_inputs, p_instance, op->operands[1], b, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = true;
			Variant::evaluate(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat(rtr("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return true;
			}
		} break;
		case ENode::KIND_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (_evaluate_node(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			Variant key;
			if (_evaluate_node(p_inputs, p_instance, index->key, key, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get(key, &valid);
			if (!valid) {
				r_error_str = vformat(rtr("Invalid index of type %s for base type %s"), Variant::get_type_name(key.get_type()), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::KIND_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (_evaluate_node(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get_named(index->member, valid);
			if (!valid) {
				r_error_str = vformat(rtr("Invalid named index '%s' for base type %s"), String(index->member), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::KIND_ARRAY: {
			const ArrayNode *array = static_cast<const ArrayNode *>(p_node);
			Array arr;
			arr.resize(array->elements.size());
			for (int i = 0; i < array->elements.size(); i++) {
				Variant value;
				if (_evaluate_node(p_inputs, p_instance, array->elements[i], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				arr[i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::KIND_DICTIONARY: {
			const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);
			Dictionary d;
			for (int i = 0; i < dictionary->entries.size(); i += 2) {
				Variant key;
				if (_evaluate_node(p_inputs, p_instance, dictionary->entries[i + 0], key, p_const_calls_only, r_error_str)) {
					return true;
				}
				Variant value;
				if (_evaluate_node(p_inputs, p_instance, dictionary->entries[i + 1], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::KIND_CONSTRUCTOR: {
			const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
			const int argc = constructor->arguments.size();
			Vector<Variant> arr;
			Vector<const Variant *> argp;
			arr.resize(argc);
			argp.resize(argc);
			for (int i = 0; i < argc; i++) {
				Variant value;
				if (_evaluate_node(p_inputs, p_instance, constructor->arguments[i], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				arr.write[i] = value;
			}
			for (int i = 0; i < argc; i++) {
				argp.write[i] = &arr[i];
			}
			Callable::CallError ce;
			Variant::construct(constructor->value_type, r_ret, argc ? argp.ptrw() : nullptr, argc, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(rtr("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->value_type));
				return true;
			}
		} break;
		case ENode::KIND_BUILTIN_FUNC: {
			const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
			const int argc = bifunc->arguments.size();
			Vector<Variant> arr;
			Vector<const Variant *> argp;
			arr.resize(argc);
			argp.resize(argc);
			for (int i = 0; i < argc; i++) {
				Variant value;
				if (_evaluate_node(p_inputs, p_instance, bifunc->arguments[i], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				arr.write[i] = value;
			}
			for (int i = 0; i < argc; i++) {
				argp.write[i] = &arr[i];
			}
			r_ret = Variant();
			Callable::CallError ce;
			invoke_utility_function(bifunc->function_name, r_ret, argc ? argp.ptrw() : nullptr, argc, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = "Builtin call failed: " + Variant::get_call_error_text(bifunc->function_name, argc ? argp.ptrw() : nullptr, argc, ce);
				return true;
			}
		} break;
		case ENode::KIND_CALL: {
			const CallNode *call = static_cast<const CallNode *>(p_node);
			Variant base;
			if (_evaluate_node(p_inputs, p_instance, call->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			const int argc = call->arguments.size();
			Vector<Variant> arr;
			Vector<const Variant *> argp;
			arr.resize(argc);
			argp.resize(argc);
			for (int i = 0; i < argc; i++) {
				Variant value;
				if (_evaluate_node(p_inputs, p_instance, call->arguments[i], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				arr.write[i] = value;
			}
			for (int i = 0; i < argc; i++) {
				argp.write[i] = &arr[i];
			}
			r_ret = Variant();
			Callable::CallError ce;
			const Variant **args = argc ? argp.ptrw() : nullptr;
			if (base.get_type() == Variant::OBJECT) {
				Object *obj = base.get_validated_object();
				if (!obj) {
					ce.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
				} else if (p_const_calls_only) {
					r_ret = obj->call_const(call->method_name, args, argc, ce);
				} else {
					r_ret = obj->callp(call->method_name, args, argc, ce);
				}
			} else if (p_const_calls_only) {
				// Refuses a method that changes its value without running it.
				base.call_named_method_const(call->method_name, args, argc, r_ret, ce);
			} else {
				base.call_named_method(call->method_name, args, argc, r_ret, ce);
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(rtr("On call to '%s':"), String(call->method_name));
				return true;
			}
		} break;
	}
	return false;
}

// --- Script interface --------------------------------------------------------

Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
	_free_nodes();
	root = nullptr;
	error_text = String();
	error_set = false;
	read_offset = 0;
	parse_depth = 0;
	input_names = p_input_names;
	expression_text = p_expression;

	root = _parse_expression();
	if (error_set) {
		root = nullptr;
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_text));

	execute_failed = false;
	Variant output;
	String error_txt;
	const bool err = _evaluate_node(p_inputs, p_base, root, output, p_const_calls_only, error_txt);
	if (err) {
		execute_failed = true;
		error_text = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_text);
	}
	return output;
}

Expression::~Expression() {
	_free_nodes();
}

void Expression::_bind_methods() {
	ClassDB::bind_method(D_METHOD("parse", "expression", "input_names"), &Expression::parse, Vector<String>());
	ClassDB::bind_method(D_METHOD("execute", "inputs", "base_instance", "show_error", "const_calls_only"), &Expression::execute, Array(), Variant(), true, false);
	ClassDB::bind_method(D_METHOD("has_execute_failed"), &Expression::has_execute_failed);
	ClassDB::bind_method(D_METHOD("get_error_text"), &Expression::get_error_text);
}
