// DisjointSet<T>: union-find over values of T, with union by rank and full
// path compression.
//
// Elements are allocated one by one and never move; a HashMap from value to
// element keeps first-insertion order, so every walk (roots, members) visits
// values in the order they first joined the set. The set owns its elements
// and frees them on destruction.
//
// Threads: none; even the queries rewrite parent links. Costs: amortised
// near-constant per find or union; collect_roots and get_members walk all
// values.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

template <typename T, typename H = HashMapDefaultHasher, typename C = HashMapDefaultComparator<T>>
class DisjointSet {
	struct Element {
		T value;
		Element *parent = nullptr;
		int32_t rank = 0;
	};
	HashMap<T, Element *, H, C> elements;

	Element *element_for(const T &p_value);
	static Element *find_root(Element *p_element);

public:
	DisjointSet() = default;
	DisjointSet(const DisjointSet &) = delete;
	DisjointSet &operator=(const DisjointSet &) = delete;
	~DisjointSet();

	// Joins the sets of a and b, inserting either value when new; on equal
	// ranks the root of a's set stays the root.
	void make_union(const T &p_a, const T &p_b);
	// Appends the root value of every set.
	void collect_roots(Vector<T> &r_roots);
	// Appends every value whose set has p_representative as its root; reports
	// and appends nothing when p_representative is unknown or not a root.
	void get_members(Vector<T> &r_members, const T &p_representative);
};

template <typename T, typename H, typename C>
DisjointSet<T, H, C>::~DisjointSet() {
	for (KeyValuePair<T, Element *> &kv : elements) {
		memdelete(kv.value);
	}
	elements.clear();
}

template <typename T, typename H, typename C>
typename DisjointSet<T, H, C>::Element *DisjointSet<T, H, C>::element_for(const T &p_value) {
	Element **existing = elements.getptr(p_value);
	if (existing) {
		return *existing;
	}
	Element *e = memnew(Element);
	e->value = p_value;
	e->parent = e;
	e->rank = 0;
	if (elements.insert(p_value, e) == elements.end()) {
		// The map refused it (and reported); an unreachable element would leak.
		memdelete(e);
		return nullptr;
	}
	return e;
}

template <typename T, typename H, typename C>
typename DisjointSet<T, H, C>::Element *DisjointSet<T, H, C>::find_root(Element *p_element) {
	// Iterative, so a long chain cannot exhaust the stack; every element on
	// the way ends up pointing straight at the root.
	Element *root = p_element;
	while (root->parent != root) {
		root = root->parent;
	}
	while (p_element->parent != root) {
		Element *next = p_element->parent;
		p_element->parent = root;
		p_element = next;
	}
	return root;
}

template <typename T, typename H, typename C>
void DisjointSet<T, H, C>::make_union(const T &p_a, const T &p_b) {
	Element *x = element_for(p_a);
	Element *y = element_for(p_b);
	if (!x || !y) {
		return;
	}
	Element *rx = find_root(x);
	Element *ry = find_root(y);
	if (rx == ry) {
		return;
	}
	if (rx->rank < ry->rank) {
		rx->parent = ry;
	} else {
		ry->parent = rx;
		if (rx->rank == ry->rank) {
			rx->rank++;
		}
	}
}

template <typename T, typename H, typename C>
void DisjointSet<T, H, C>::collect_roots(Vector<T> &r_roots) {
	for (const KeyValuePair<T, Element *> &kv : elements) {
		if (kv.value->parent == kv.value) {
			r_roots.push_back(kv.value->value);
		}
	}
}

template <typename T, typename H, typename C>
void DisjointSet<T, H, C>::get_members(Vector<T> &r_members, const T &p_representative) {
	Element **rep_itr = elements.getptr(p_representative);
	ERR_FAIL_NULL(rep_itr);
	Element *rep_element = *rep_itr;
	ERR_FAIL_COND(rep_element->parent != rep_element);
	for (const KeyValuePair<T, Element *> &kv : elements) {
		if (find_root(kv.value) == rep_element) {
			r_members.push_back(kv.key);
		}
	}
}
