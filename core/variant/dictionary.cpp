// Dictionary: record, sharing, typing, lookup and update, keyed access,
// merging, assignment and copies. Sorting: dictionary_sort.cpp.
#include "core/variant/dictionary.h"

#include "core/object/class_db.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/container_internal.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary_shared.h"
#include "core/io/resource.h"


namespace {

constexpr int MAX_RECURSION = 100;

String type_name(Variant::Type p_type) {
	return container_internal::type_name(p_type);
}

void reset_to_type(Variant &r_variant, const ContainerTypeValidator &p_typed) {
	r_variant = ContainerTypeValidator::default_of(p_typed.type);
}

// The shared nil handed out for absent keys; lives until exit.
const Variant &empty_value() {
	static const Variant empty;
	return empty;
}

} // namespace

// --- Record sharing -----------------------------------------------------------

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryShared *from = p_from._p;
	if (from == nullptr || !from->refcount.ref()) {
		return;
	}
	if (from == _p) {
		from->refcount.unref();
		return;
	}
	if (_p) {
		_unref();
	}
	_p = from;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		memdelete(_p);
	}
	_p = nullptr;
}

Dictionary &Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return *this;
	}
	_ref(p_dictionary);
	return *this;
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_ref(p_from);
	if (_p == nullptr) {
		// A refused copy still leaves a usable (empty) dictionary behind.
		_p = memnew(DictionaryShared);
	}
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	_p = memnew(DictionaryShared);
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::Dictionary(std::initializer_list<std::pair<Variant, Variant>> p_init) {
	_p = memnew(DictionaryShared);
	for (const std::pair<Variant, Variant> &pair : p_init) {
		operator[](pair.first) = pair.second;
	}
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryShared);
}

Dictionary::~Dictionary() {
	if (_p) {
		_unref();
	}
}

const void *Dictionary::id() const {
	return _p;
}

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

// --- Size and order -----------------------------------------------------------

Dictionary::ConstIterator Dictionary::begin() const {
	return _p->variant_map.begin();
}

Dictionary::ConstIterator Dictionary::end() const {
	return _p->variant_map.end();
}

int Dictionary::size() const {
	return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

Array Dictionary::keys() const {
	Array varr;
	if (_p->typed_key.type != Variant::NIL) {
		varr.set_typed(_p->typed_key.get_element_type());
	}
	if (_p->variant_map.is_empty()) {
		return varr;
	}
	varr.resize(size());
	Array::Iterator w = varr.begin();
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		*w = E.key;
		++w;
	}
	return varr;
}

Array Dictionary::values() const {
	Array varr;
	if (_p->typed_value.type != Variant::NIL) {
		varr.set_typed(_p->typed_value.get_element_type());
	}
	if (_p->variant_map.is_empty()) {
		return varr;
	}
	varr.resize(size());
	Array::Iterator w = varr.begin();
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		*w = E.value;
		++w;
	}
	return varr;
}

LocalVector<Variant> Dictionary::collect_keys() const {
	LocalVector<Variant> keys;
	if (_p->variant_map.is_empty()) {
		return keys;
	}
	keys.reserve(_p->variant_map.size());
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		keys.push_back(E.key);
	}
	return keys;
}

Variant Dictionary::key_at_position(int p_position) const {
	if (p_position < 0) {
		return Variant();
	}
	int i = 0;
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		if (i == p_position) {
			return E.key;
		}
		i++;
	}
	return Variant();
}

Variant Dictionary::value_at_position(int p_position) const {
	if (p_position < 0) {
		return Variant();
	}
	int i = 0;
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		if (i == p_position) {
			return E.value;
		}
		i++;
	}
	return Variant();
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

void Dictionary::reserve(int p_new_capacity) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
	_p->variant_map.reserve(uint32_t(p_new_capacity));
}

// --- Typing -------------------------------------------------------------------

void Dictionary::set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type) {
	set_typed(uint32_t(p_key_type.type), p_key_type.class_name, p_key_type.script, uint32_t(p_value_type.type), p_value_type.class_name, p_value_type.script);
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	const Variant key_script = ContainerTypeValidator::script_of(p_key_script);
	ERR_FAIL_COND_MSG(key_script.get_type() != Variant::NIL && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	const Variant value_script = ContainerTypeValidator::script_of(p_value_script);
	ERR_FAIL_COND_MSG(value_script.get_type() != Variant::NIL && p_value_class_name == StringName(), "Script class can only be set together with base class name.");
	// Codes outside the type table cannot describe keys or values.
	ERR_FAIL_COND(p_key_type >= uint32_t(Variant::VARIANT_MAX) || p_value_type >= uint32_t(Variant::VARIANT_MAX));

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.context = "TypedDictionary.Key";
	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.context = "TypedDictionary.Value";
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key.is_same_type(p_other._p->typed_key);
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value.is_same_type(p_other._p->typed_value);
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	return _p->typed_key.script;
}

Variant Dictionary::get_typed_value_script() const {
	return _p->typed_value.script;
}

ContainerElementType Dictionary::get_key_type() const {
	return _p->typed_key.get_element_type();
}

ContainerElementType Dictionary::get_value_type() const {
	return _p->typed_value.get_element_type();
}

const ContainerTypeValidator &Dictionary::get_key_validator() const {
	return _p->typed_key;
}

const ContainerTypeValidator &Dictionary::get_value_validator() const {
	return _p->typed_value;
}

// --- Comparison and hashing ---------------------------------------------------

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	// Past the limit nothing deeper can be compared; answering "equal" there
	// would make unequal deep structures compare equal.
	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return false;
	}
	p_recursion_count++;
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		const Variant *other_value = p_dictionary._p->variant_map.getptr(E.key);
		if (other_value == nullptr || !E.value.hash_compare(*other_value, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	uint32_t h = hash_murmur3_word(uint32_t(Variant::DICTIONARY), HASH_MURMUR3_DEFAULT_SEED);
	if (_p->variant_map.is_empty()) {
		return hash_murmur3_finalize(h);
	}
	// Equality ignores the order of the entries, so the hash must too: each
	// entry is hashed on its own and the entry hashes are summed.
	p_recursion_count++;
	uint32_t sum = 0;
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		uint32_t entry = hash_murmur3_word(E.key.recursive_hash(p_recursion_count), HASH_MURMUR3_DEFAULT_SEED);
		entry = hash_murmur3_word(E.value.recursive_hash(p_recursion_count), entry);
		sum += hash_murmur3_finalize(entry);
	}
	h = hash_murmur3_word(sum, h);
	return hash_murmur3_finalize(h);
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

// --- Lookup and update --------------------------------------------------------

const Variant *Dictionary::getptr(const Variant &p_key) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return _p->variant_map.getptr(p_key);
	}
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	return _p->variant_map.getptr(key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant *value = nullptr;
	if (likely(_p->typed_key.type == Variant::NIL)) {
		value = _p->variant_map.getptr(p_key);
	} else {
		Variant key = p_key;
		if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
			return nullptr;
		}
		value = _p->variant_map.getptr(key);
	}
	if (value == nullptr) {
		return nullptr;
	}
	if (unlikely(_p->read_only)) {
		*_p->read_only = *value;
		return _p->read_only;
	}
	return value;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(key);
	return value ? *value : Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *value = getptr(key);
	return value ? *value : p_default;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	if (likely(_p->typed_key.type == Variant::NIL && _p->typed_value.type == Variant::NIL)) {
		return bool(_p->variant_map.insert(p_key, p_value));
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	// The map reports a refused insertion (largest table size) itself.
	return bool(_p->variant_map.insert(key, value));
}

bool Dictionary::has(const Variant &p_key) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return _p->variant_map.has(p_key);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
		if (E.value.hash_compare(value, 0, true)) {
			return E.key;
		}
	}
	return Variant();
}

bool Dictionary::erase(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		if (_p->variant_map.begin()) {
			return &_p->variant_map.begin()->key;
		}
		return nullptr;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	VariantDictionaryMap::ConstIterator E = _p->variant_map.find(key);
	if (!E) {
		return nullptr;
	}
	++E;
	if (E) {
		return &E->key;
	}
	return nullptr;
}

// --- Keyed access -------------------------------------------------------------

const Variant &Dictionary::operator[](const Variant &p_key) const {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		if (_p->fallback_value == nullptr) {
			_p->fallback_value = memnew(Variant);
		}
		reset_to_type(*_p->fallback_value, _p->typed_value);
		return *_p->fallback_value;
	}
	const Variant *value = _p->variant_map.getptr(key);
	const Variant &empty = empty_value();
	ERR_FAIL_COND_V_MSG(!value, empty, "Bug: Dictionary::operator[] used when there was no value for the given key \"" + key.stringify() + "\". Please report.");
	return *value;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		if (_p->fallback_value == nullptr) {
			_p->fallback_value = memnew(Variant);
		}
		reset_to_type(*_p->fallback_value, _p->typed_value);
		return *_p->fallback_value;
	}
	if (unlikely(_p->read_only)) {
		const Variant *value = _p->variant_map.getptr(key);
		if (value) {
			*_p->read_only = *value;
		} else {
			// An insertion that cannot happen is reported, not passed off as
			// done; the caller gets the scratch slot to write into.
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"_p->read_only\" is true.", "Dictionary is in read-only state.");
			reset_to_type(*_p->read_only, _p->typed_value);
		}
		return *_p->read_only;
	}
	Variant *value = _p->variant_map.getptr(key);
	if (value) {
		return *value;
	}
	VariantDictionaryMap::Iterator E = _p->variant_map.insert(key, ContainerTypeValidator::default_of(_p->typed_value.type));
	if (unlikely(!E)) {
		// The table is at its largest size and has reported it: hand out the
		// fallback slot so the caller's write goes nowhere.
		if (_p->fallback_value == nullptr) {
			_p->fallback_value = memnew(Variant);
		}
		reset_to_type(*_p->fallback_value, _p->typed_value);
		return *_p->fallback_value;
	}
	return E->value;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = getptr(key);
	if (result) {
		return *result;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	// A read-only dictionary cannot take the entry: reported rather than
	// passed off as added.
	ERR_FAIL_COND_V_MSG(_p->read_only, value, "Dictionary is in read-only state.");
	operator[](key) = value;
	return value;
}

// --- Whole contents -----------------------------------------------------------

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	if (p_dictionary._p == _p) {
		return; // Every key is already present with the same value.
	}
	// Validated in full first, so that a refused entry leaves the dictionary
	// as it was instead of half merged.
	const int64_t n = p_dictionary._p->variant_map.size();
	Vector<Variant> keys;
	Vector<Variant> values;
	keys.resize_initialized(n);
	values.resize_initialized(n);
	Variant *kw = keys.ptrw();
	Variant *vw = values.ptrw();
	int64_t i = 0;
	for (const KeyValuePair<Variant, Variant> &E : p_dictionary._p->variant_map) {
		Variant key = E.key;
		Variant value = E.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		kw[i] = key;
		vw[i] = value;
		i++;
	}
	for (i = 0; i < n; i++) {
		if (p_overwrite || !has(kw[i])) {
			operator[](kw[i]) = vw[i];
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary ret = duplicate();
	ret.merge(p_dictionary, p_overwrite);
	return ret;
}

namespace {

// Whether values typed by p_source may go into a side typed by p_target as
// they are.
bool takes_unchanged(const ContainerTypeValidator &p_target, const ContainerTypeValidator &p_source) {
	return p_target.accepts_type_of(p_source);
}

// Whether the side p_source can hold every object p_target can.
bool holds_all_objects_of(const ContainerTypeValidator &p_source, const ContainerTypeValidator &p_target) {
	if (p_source.type != Variant::OBJECT || p_target.type != Variant::OBJECT) {
		return false;
	}
	if (!p_source.class_name.is_empty() && p_target.class_name != p_source.class_name && !ClassDB::is_parent_class(p_target.class_name, p_source.class_name)) {
		return false;
	}
	if (p_source.script.get_type() != Variant::NIL && !p_target.script.identity_compare(p_source.script)) {
		return false;
	}
	return true;
}

enum ConvertRule {
	RULE_COPY,
	RULE_CHECK_OBJECTS,
	RULE_CANNOT_OBJECT,
	RULE_CONVERT_UNTYPED,
	RULE_CONVERT_TYPED,
	RULE_CANNOT,
};

ConvertRule choose_rule(const ContainerTypeValidator &p_target, const ContainerTypeValidator &p_source) {
	if (takes_unchanged(p_target, p_source)) {
		return RULE_COPY;
	}
	if ((p_source.type == Variant::NIL && p_target.type == Variant::OBJECT) || holds_all_objects_of(p_source, p_target)) {
		return RULE_CHECK_OBJECTS;
	}
	if (p_target.type == Variant::OBJECT || p_source.type == Variant::OBJECT) {
		return RULE_CANNOT_OBJECT;
	}
	if (p_source.type == Variant::NIL) {
		return RULE_CONVERT_UNTYPED;
	}
	if (Variant::can_convert_strict(p_source.type, p_target.type)) {
		return RULE_CONVERT_TYPED;
	}
	return RULE_CANNOT;
}

// Converts p_from for a side typed p_target under p_rule into r_to. False
// when the element cannot go there; r_ce_error tells a failed construction.
bool convert_element(ConvertRule p_rule, const ContainerTypeValidator &p_target, const Variant &p_from, Variant &r_to, bool &r_ce_error) {
	r_ce_error = false;
	switch (p_rule) {
		case RULE_COPY:
			r_to = p_from;
			return true;
		case RULE_CHECK_OBJECTS:
			if (p_from.get_type() == Variant::NIL) {
				r_to = p_from;
				return true;
			}
			if (p_from.get_type() != Variant::OBJECT) {
				return false;
			}
			if (ObjectID(p_from).is_null() || p_target._internal_validate_object(p_from, "assign")) {
				r_to = p_from;
				return true;
			}
			return false;
		case RULE_CONVERT_UNTYPED:
			if (p_from.get_type() == p_target.type) {
				r_to = p_from;
				return true;
			}
			if (!Variant::can_convert_strict(p_from.get_type(), p_target.type)) {
				return false;
			}
			[[fallthrough]];
		case RULE_CONVERT_TYPED:
			if (!ContainerTypeValidator::construct_from(p_target.type, p_from, r_to)) {
				r_ce_error = true;
				return false;
			}
			return true;
		case RULE_CANNOT_OBJECT:
		case RULE_CANNOT:
			break;
	}
	return false;
}

} // namespace

void Dictionary::assign(const Dictionary &p_dictionary) {
	// The read-only state is checked here too: replacing the entries of a
	// read-only dictionary would lose data its users rely on staying fixed.
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");

	const ContainerTypeValidator &typed_key = _p->typed_key;
	const ContainerTypeValidator &typed_value = _p->typed_value;
	const ContainerTypeValidator &typed_key_source = p_dictionary._p->typed_key;
	const ContainerTypeValidator &typed_value_source = p_dictionary._p->typed_value;

	const ConvertRule key_rule = choose_rule(typed_key, typed_key_source);
	const ConvertRule value_rule = choose_rule(typed_value, typed_value_source);
	if (key_rule == RULE_COPY && value_rule == RULE_COPY) {
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	const String names = type_name(typed_key_source.type) + ", " + type_name(typed_value_source.type) + "]\" to \"Dictionary[" + type_name(typed_key.type) + ", " + type_name(typed_value.type);
	const String cannot_object = "Cannot assign contents of \"Dictionary[" + names + "]\".";
	const String cannot = "Cannot assign contents of \"Dictionary[" + names + "].";

	const int64_t size = p_dictionary._p->variant_map.size();
	Vector<Variant> key_array;
	Vector<Variant> value_array;
	key_array.resize_initialized(size);
	value_array.resize_initialized(size);
	Variant *keys = key_array.ptrw();
	Variant *values = value_array.ptrw();

	ERR_FAIL_COND_MSG(key_rule == RULE_CANNOT_OBJECT, cannot_object);
	ERR_FAIL_COND_MSG(key_rule == RULE_CANNOT, cannot);
	int64_t i = 0;
	for (const KeyValuePair<Variant, Variant> &E : p_dictionary._p->variant_map) {
		bool ce_error = false;
		if (!convert_element(key_rule, typed_key, E.key, keys[i], ce_error)) {
			const String message = "Unable to convert key from \"" + type_name(E.key.get_type()) + "\" to \"" + type_name(typed_key.type) + "\".";
			ERR_FAIL_COND_MSG(ce_error, message);
			ERR_FAIL_MSG(message);
		}
		i++;
	}

	ERR_FAIL_COND_MSG(value_rule == RULE_CANNOT_OBJECT, cannot_object);
	ERR_FAIL_COND_MSG(value_rule == RULE_CANNOT, cannot);
	i = 0;
	for (const KeyValuePair<Variant, Variant> &E : p_dictionary._p->variant_map) {
		bool ce_error = false;
		if (!convert_element(value_rule, typed_value, E.value, values[i], ce_error)) {
			const String message = "Unable to convert value at key \"" + keys[i].stringify() + "\" from \"" + type_name(E.value.get_type()) + "\" to \"" + type_name(typed_value.type) + "\".";
			ERR_FAIL_COND_MSG(ce_error, message);
			ERR_FAIL_MSG(message);
		}
		i++;
	}

	VariantDictionaryMap variant_map;
	variant_map.reserve(uint32_t(size));
	for (i = 0; i < size; i++) {
		variant_map.insert(keys[i], values[i]);
	}
	_p->variant_map = variant_map;
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;

	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return n;
	}

	n.reserve(int(_p->variant_map.size()));
	if (p_deep) {
		p_recursion_count++;
		for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
			Variant value = container_internal::duplicate_element(E.value, true, p_deep_subresources_mode, p_recursion_count);
			const Variant key = container_internal::duplicate_element(E.key, true, p_deep_subresources_mode, p_recursion_count);
			n[key] = std::move(value);
		}
		if (p_recursion_count == 1) {
			Resource::end_variant_duplication();
		}
	} else {
		for (const KeyValuePair<Variant, Variant> &E : _p->variant_map) {
			n[E.key] = E.value;
		}
	}
	return n;
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Dictionary Dictionary::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}
