#include "core/string/plural_rules.h"

#include "core/math/expression.h"
#include "core/variant/variant_glue.h"

namespace {

bool is_blank(char32_t p_c) {
	return p_c <= 32;
}

String trimmed(const String &p_text) {
	int from = 0;
	int to = p_text.length();
	while (from < to && is_blank(p_text[from])) {
		from++;
	}
	while (to > from && is_blank(p_text[to - 1])) {
		to--;
	}
	return p_text.substr(from, to - from);
}

// The characters a plural expression is made of: the input, integer literals,
// blanks, parentheses, the conditional and the arithmetic, comparison and
// logical operators.
bool is_rule_character(char32_t p_c) {
	if (is_blank(p_c) || (p_c >= '0' && p_c <= '9') || p_c == 'n') {
		return true;
	}
	switch (p_c) {
		case '(':
		case ')':
		case '?':
		case ':':
		case '%':
		case '=':
		case '!':
		case '<':
		case '>':
		case '&':
		case '|':
		case '+':
		case '-':
		case '*':
		case '/':
			return true;
		default:
			return false;
	}
}

const Vector<String> &input_names() {
	static const Vector<String> names = { "n" };
	return names;
}

} // namespace

PluralRules *PluralRules::parse(const String &p_rules) {
	const int nplurals_eq = p_rules.find_char('=');
	ERR_FAIL_COND_V_MSG(nplurals_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");

	const int nplurals_semi_col = p_rules.find_char(';', nplurals_eq);
	ERR_FAIL_COND_V_MSG(nplurals_semi_col == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");

	const String nplurals_str = trimmed(p_rules.substr(nplurals_eq + 1, nplurals_semi_col - (nplurals_eq + 1)));
	ERR_FAIL_COND_V_MSG(!nplurals_str.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");

	const int64_t nplurals = nplurals_str.to_int();
	ERR_FAIL_COND_V_MSG(nplurals < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");
	// More forms than any catalogue can hold is as malformed as none.
	ERR_FAIL_COND_V_MSG(nplurals > INT32_MAX, nullptr, "Invalid plural rules format. `nplurals` is too large.");

	const int expression_eq = p_rules.find_char('=', nplurals_semi_col + 1);
	ERR_FAIL_COND_V_MSG(expression_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");

	int expression_end = p_rules.rfind_char(';');
	if (expression_end <= expression_eq) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		expression_end = p_rules.length();
	}

	const int expression_start = expression_eq + 1;
	ERR_FAIL_COND_V_MSG(expression_end <= expression_start, nullptr, "Invalid plural rules format. `plural` expression is empty.");

	const String expression_text = trimmed(p_rules.substr(expression_start, expression_end - expression_start));
	for (int i = 0; i < expression_text.length(); i++) {
		if (!is_rule_character(expression_text[i])) {
			String c;
			c += expression_text[i];
			ERR_FAIL_V_MSG(nullptr, vformat("Invalid plural rules format. Unexpected character '%s' in `plural` expression.", c));
		}
	}

	PluralRules *rules = memnew(PluralRules(int(nplurals), expression_text));
	if (!rules->_tree_valid) {
		memdelete(rules);
		ERR_FAIL_V_MSG(nullptr, "Invalid plural rules format. Every '?' of `plural` needs a ':' and conditionals may nest at most 64 deep.");
	}
	return rules;
}

PluralRules::PluralRules(int p_nplurals, const String &p_expression_text) :
		nplurals(p_nplurals), expression_text(p_expression_text) {
	root_node.instantiate();
	_tree_valid = build_node(expression_text, root_node, 0);
	expression.instantiate();
}

PluralRules::~PluralRules() {
	// The tree may be deep; releasing it is bounded by MAX_DEPTH.
	root_node.unref();
	expression.unref();
}

int PluralRules::find_unparenthesized(const String &p_text, char32_t p_char) {
	int depth = 0;
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		if (c == '(') {
			depth++;
		} else if (c == ')') {
			if (depth > 0) {
				depth--;
			}
		} else if (depth == 0 && c == p_char) {
			return i;
		}
	}
	return -1;
}

bool PluralRules::build_node(const String &p_text, const Ref<EQNode> &p_node, int p_depth) {
	if (p_depth > MAX_DEPTH) {
		return false;
	}
	String text = p_text;
	const int len = text.length();
	if (len >= 2 && text[0] == '(' && text[len - 1] == ')') {
		int depth = 0;
		bool balanced = true;
		for (int i = 1; i < len - 1 && balanced; i++) {
			if (text[i] == '(') {
				depth++;
			} else if (text[i] == ')') {
				depth--;
				balanced = depth >= 0;
			}
		}
		if (balanced && depth == 0) {
			text = text.substr(1, len - 2);
		}
	}

	const int first_ques_mark = find_unparenthesized(text, '?');
	if (first_ques_mark == -1) {
		p_node->text = trimmed(text);
		return true;
	}
	// The ':' that closes this '?': nested conditionals in the middle part
	// each consume one ':' of their own.
	int colon = -1;
	int open = 0;
	{
		int depth = 0;
		for (int i = first_ques_mark + 1; i < text.length(); i++) {
			const char32_t c = text[i];
			if (c == '(') {
				depth++;
			} else if (c == ')') {
				if (depth > 0) {
					depth--;
				}
			} else if (depth == 0 && c == '?') {
				open++;
			} else if (depth == 0 && c == ':') {
				if (open == 0) {
					colon = i;
					break;
				}
				open--;
			}
		}
	}
	if (colon == -1) {
		return false;
	}

	p_node->text = trimmed(text.substr(0, first_ques_mark));
	p_node->if_true.instantiate();
	if (!build_node(trimmed(text.substr(first_ques_mark + 1, colon - first_ques_mark - 1)), p_node->if_true, p_depth + 1)) {
		return false;
	}
	p_node->if_false.instantiate();
	return build_node(trimmed(text.substr(colon + 1)), p_node->if_false, p_depth + 1);
}

int PluralRules::_eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result) const {
	if (p_node.is_null()) {
		return int32_t(p_result);
	}

	Error err = expression->parse(p_node->text, input_names());
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->text, expression->get_error_text()));

	const Variant result = expression->execute(p_input, nullptr, true, false);
	ERR_FAIL_COND_V_MSG(expression->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->text));

	if (result.booleanize()) {
		return _eq_test(p_input, p_node->if_true, result);
	}
	return _eq_test(p_input, p_node->if_false, result);
}

int PluralRules::get_plural_index(int p_n) {
	if (List<CacheEntry>::Element **cached = _cache_map.getptr(p_n)) {
		_cache_order.move_to_front(*cached);
		return (*cached)->get().index;
	}

	Array input;
	input.push_back(p_n);
	const int index = _tree_valid ? _eq_test(input, root_node, 0) : 0;

	_cache_map.insert(p_n, _cache_order.push_front({ p_n, index }));
	while (_cache_order.size() > CACHE_CAPACITY) {
		List<CacheEntry>::Element *last = _cache_order.back();
		_cache_map.erase(last->get().n);
		_cache_order.erase(last);
	}
	return index;
}
