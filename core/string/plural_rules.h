// PluralRules: a parsed plural-forms text ("nplurals=3; plural=(n==1) ? 0 :
// ...;") that maps a count to the index of the plural form to use.
//
// The plural expression is split at its conditional operators into a tree of
// condition and value texts; each node on the path is evaluated by one
// Expression with the single input `n`. Results stay in a cache of the 64
// most recently used counts.
//
// Rules texts come from translation files, so they are untrusted: the
// expression may only hold integer literals, `n`, blanks, parentheses and
// operators (no names, calls or strings), the conditional tree is at most
// MAX_DEPTH deep and every '?' needs its ':'. Anything else is refused by
// parse(), so evaluating a parsed object can only fail (index 0), never run
// arbitrary code or unbounded work.
//
// Ownership: the translation that uses the rules creates them with parse()
// and deletes them with memdelete. No locking: one object must not be
// evaluated from two threads at once (the cache and the evaluator are
// written on every uncached call).
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class Expression;

class PluralRules : public Object {
	VXCLASS(PluralRules, Object);

public:
	static constexpr int CACHE_CAPACITY = 64;
	// Deepest chain of conditionals a rules text may build.
	static constexpr int MAX_DEPTH = 64;

	class EQNode : public RefCounted {
		VXCLASS(EQNode, RefCounted);

	public:
		String text;
		Ref<EQNode> if_true;
		Ref<EQNode> if_false;
	};

private:
	struct CacheEntry {
		int n = 0;
		int index = 0;
	};
	List<CacheEntry> _cache_order; // Most recent first.
	HashMap<int, List<CacheEntry>::Element *> _cache_map;

	int nplurals = 1;
	String expression_text;
	Ref<EQNode> root_node;
	Ref<Expression> expression;
	bool _tree_valid = false;

	static int find_unparenthesized(const String &p_text, char32_t p_char);
	static bool build_node(const String &p_text, const Ref<EQNode> &p_node, int p_depth);
	int _eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result) const;

public:
	// A new object owned by the caller, or null (after one report) when the
	// text is malformed.
	static PluralRules *parse(const String &p_rules);

	PluralRules() = default;
	PluralRules(int p_nplurals, const String &p_expression_text);
	~PluralRules() override;

	int get_nplurals() const { return nplurals; }
	const String &get_expression_text() const { return expression_text; }
	// The plural index for p_n; any integer the expression yields, or 0 when
	// the evaluation fails.
	int get_plural_index(int p_n);
};
