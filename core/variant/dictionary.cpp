#include "core/variant/dictionary.h"

#include "core/templates/hash_map.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/variant.h"

namespace {

constexpr int MAX_RECURSION = 100;

// Key equality: the semantic comparison, widened so that a String and a
// StringName with the same text are one key (they hash alike).
struct DictionaryKeyComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) {
		if (p_lhs.hash_compare(p_rhs)) {
			return true;
		}
		if (p_lhs.is_string() && p_rhs.is_string() && p_lhs.get_type() != p_rhs.get_type()) {
			return String(p_lhs) == String(p_rhs);
		}
		return false;
	}
};

} // namespace

struct DictionaryShared {
	SafeRefCount refcount;
	// Non-null once read-only: the scratch slot for writable access.
	Variant *read_only = nullptr;
	HashMap<Variant, Variant, HashMapDefaultHasher, DictionaryKeyComparator> variant_map;

	DictionaryShared() { refcount.init(); }
	~DictionaryShared() {
		if (read_only) {
			memdelete(read_only);
		}
	}
};

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryShared *from = p_from._p;
	if (from == _p) {
		return;
	}
	if (from == nullptr || !from->refcount.ref()) {
		return;
	}
	_unref();
	_p = from;
}

void Dictionary::_unref() const {
	if (_p == nullptr) {
		return;
	}
	if (_p->refcount.unref()) {
		memdelete(_p);
	}
	_p = nullptr;
}

int Dictionary::size() const {
	return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	_p->variant_map[p_key] = p_value;
	return true;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	return _p->variant_map.getptr(p_key);
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		auto it = _p->variant_map.begin();
		return it ? &it->key : nullptr;
	}
	auto it = _p->variant_map.find(*p_key);
	if (!it) {
		return nullptr;
	}
	++it;
	return it ? &it->key : nullptr;
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

const void *Dictionary::id() const {
	return _p;
}

// Entries are mixed in independently of their order and summed, so
// dictionaries that compare equal hash equal whatever their insertion order.
uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, 0, "Max recursion reached");
	uint32_t h = hash_murmur3_word(Variant::DICTIONARY, HASH_MURMUR3_DEFAULT_SEED);
	if (!_p->variant_map.is_empty()) {
		p_recursion_count++;
		uint32_t sum = 0;
		for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
			uint32_t e = hash_murmur3_word(E.key.recursive_hash(p_recursion_count), HASH_MURMUR3_DEFAULT_SEED);
			e = hash_murmur3_word(E.value.recursive_hash(p_recursion_count), e);
			sum += hash_murmur3_finalize(e);
		}
		h = hash_murmur3_word(sum, h);
	}
	return hash_murmur3_finalize(h);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	// Too deep to tell: not equal, so unequal structures never pass as equal.
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, false, "Max recursion reached");
	p_recursion_count++;
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		const Variant *other = p_dictionary._p->variant_map.getptr(E.key);
		if (other == nullptr || !E.value.hash_compare(*other, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

Dictionary &Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this != &p_dictionary) {
		_ref(p_dictionary);
	}
	return *this;
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryShared);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	if (p_from._p && p_from._p->refcount.ref()) {
		_p = p_from._p;
	} else {
		// The source is being destroyed: start empty rather than hold nothing.
		_p = memnew(DictionaryShared);
	}
}

Dictionary::~Dictionary() {
	_unref();
}
