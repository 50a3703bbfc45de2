// Keyed access (DICTIONARY entries, OBJECT properties), the generic
// Variant::set / get that choose keyed, named or indexed access by the key,
// and the registration entry of the whole setget family.
#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/variant/dictionary.h"

bool variant_indexed_access(Variant::Type p_type, void (**r_setter)(Variant *, int64_t, const Variant *, bool *, bool *), void (**r_getter)(const Variant *, int64_t, Variant *, bool *));

namespace {

// An object's keyed access: a STRING or STRING_NAME key names a property;
// any other key is invalid.
Variant object_get_keyed(const Object *p_object, const Variant &p_key, bool *r_valid = nullptr) {
	if (!p_key.is_string()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	return p_object->get(StringName(p_key), r_valid);
}

void object_set_keyed(Object *p_object, const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr) {
	if (!p_key.is_string()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	p_object->set(StringName(p_key), p_value, r_valid);
}

struct VariantKeyedSetGetInfo {
	Variant::ValidatedKeyedSetter validated_setter = nullptr;
	Variant::ValidatedKeyedGetter validated_getter = nullptr;
	Variant::ValidatedKeyedChecker validated_checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool valid = false;
};

VariantKeyedSetGetInfo keyed_setters_getters[Variant::VARIANT_MAX];

struct KeyedDictionary {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = VariantInternal::get<Dictionary>(p_base)->set(*p_key, *p_value);
	}
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		const Variant *ptr = VariantInternal::get<Dictionary>(p_base)->getptr(*p_key);
		if (!ptr) {
			*r_valid = false;
			return;
		}
		*r_value = *ptr;
		*r_valid = true;
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantInternal::get<Dictionary>(p_base)->has(*p_key);
	}
	static void ptr_set(void *base, const void *key, const void *value) {
		static_cast<Dictionary *>(base)->set(*static_cast<const Variant *>(key), *static_cast<const Variant *>(value));
	}
	static void ptr_get(const void *base, const void *key, void *value) {
		const Variant *ptr = static_cast<const Dictionary *>(base)->getptr(*static_cast<const Variant *>(key));
		ERR_FAIL_NULL(ptr);
		*static_cast<Variant *>(value) = *ptr;
	}
	static uint32_t ptr_has(const void *base, const void *key) {
		return static_cast<const Dictionary *>(base)->has(*static_cast<const Variant *>(key));
	}
};

struct KeyedObject {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return;
		}
		object_set_keyed(obj, *p_key, *p_value, r_valid);
	}
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			*r_value = Variant();
			return;
		}
		*r_value = object_get_keyed(obj, *p_key, r_valid);
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool exists = false;
		object_get_keyed(obj, *p_key, &exists);
		return exists;
	}
	static void ptr_set(void *base, const void *key, const void *value) {
		Object *obj = *static_cast<Object **>(base);
		ERR_FAIL_NULL(obj);
		object_set_keyed(obj, *static_cast<const Variant *>(key), *static_cast<const Variant *>(value));
	}
	static void ptr_get(const void *base, const void *key, void *value) {
		const Object *obj = *static_cast<Object *const *>(base);
		ERR_FAIL_NULL(obj);
		*static_cast<Variant *>(value) = object_get_keyed(obj, *static_cast<const Variant *>(key));
	}
	static uint32_t ptr_has(const void *base, const void *key) {
		const Object *obj = *static_cast<Object *const *>(base);
		ERR_FAIL_NULL_V(obj, false);
		bool exists = false;
		object_get_keyed(obj, *static_cast<const Variant *>(key), &exists);
		return exists;
	}
};

template <typename T>
void register_keyed(Variant::Type p_type) {
	VariantKeyedSetGetInfo &info = keyed_setters_getters[p_type];
	info.validated_setter = &T::set;
	info.validated_getter = &T::get;
	info.validated_checker = &T::has;
	info.ptr_setter = &T::ptr_set;
	info.ptr_getter = &T::ptr_get;
	info.ptr_checker = &T::ptr_has;
	info.valid = true;
}

} // namespace

void register_keyed_setters_getters() {
	register_keyed<KeyedDictionary>(Variant::DICTIONARY);
	register_keyed<KeyedObject>(Variant::OBJECT);
}

void register_variant_setters_getters() {
	register_named_setters_getters();
	register_indexed_setters_getters();
	register_keyed_setters_getters();
}

void unregister_variant_setters_getters() {
	clear_named_setters_getters();
}

#define CHECK_VARIANT_TYPE_V(m_retval)                                                                                   \
	if (unlikely(uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX))) {                                                  \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(p_type), Variant::VARIANT_MAX, "p_type", "VARIANT_MAX"); \
		return m_retval;                                                                                                 \
	} else                                                                                                               \
		((void)0)

bool Variant::is_keyed(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(false);
	return keyed_setters_getters[p_type].valid;
}

#define KEYED_FUNCTION_GETTER(m_name, m_type, m_field)                   \
	Variant::m_type Variant::m_name(Variant::Type p_type) {              \
		CHECK_VARIANT_TYPE_V(nullptr);                                   \
		return keyed_setters_getters[p_type].m_field;                    \
	}

KEYED_FUNCTION_GETTER(get_member_validated_keyed_setter, ValidatedKeyedSetter, validated_setter)
KEYED_FUNCTION_GETTER(get_member_validated_keyed_getter, ValidatedKeyedGetter, validated_getter)
KEYED_FUNCTION_GETTER(get_member_validated_keyed_checker, ValidatedKeyedChecker, validated_checker)
KEYED_FUNCTION_GETTER(get_member_ptr_keyed_setter, PTRKeyedSetter, ptr_setter)
KEYED_FUNCTION_GETTER(get_member_ptr_keyed_getter, PTRKeyedGetter, ptr_getter)
KEYED_FUNCTION_GETTER(get_member_ptr_keyed_checker, PTRKeyedChecker, ptr_checker)

#undef KEYED_FUNCTION_GETTER

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	if (!keyed_setters_getters[type].valid) {
		r_valid = false;
		return;
	}
	keyed_setters_getters[type].validated_setter(this, &p_key, &p_value, &r_valid);
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	if (!keyed_setters_getters[type].valid) {
		r_valid = false;
		return Variant();
	}
	Variant ret;
	keyed_setters_getters[type].validated_getter(this, &p_key, &ret, &r_valid);
	return ret;
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	if (!keyed_setters_getters[type].valid) {
		r_valid = false;
		return false;
	}
	return keyed_setters_getters[type].validated_checker(this, &p_key, &r_valid);
}

void Variant::set(const Variant &p_index, const Variant &p_value, bool *r_valid, VariantSetError *err_code) {
	if (err_code) {
		*err_code = SET_OK;
	}
	bool valid = false;
	if (type == DICTIONARY || type == OBJECT) {
		set_keyed(p_index, p_value, valid);
		// The error kind does not depend on whether a validity flag was asked for.
		if (!valid && err_code) {
			*err_code = SET_KEYED_ERR;
		}
	} else {
		switch (p_index.get_type()) {
			case STRING_NAME:
			case STRING: {
				set_named(StringName(p_index), p_value, valid);
				if (!valid && err_code) {
					*err_code = SET_NAMED_ERR;
				}
			} break;
			case INT:
			case FLOAT: {
				const int64_t index = p_index.get_type() == INT ? *VariantInternal::get<int64_t>(&p_index) : float_to_int<int64_t>(*VariantInternal::get<double>(&p_index));
				void (*setter)(Variant *, int64_t, const Variant *, bool *, bool *) = nullptr;
				void (*getter)(const Variant *, int64_t, Variant *, bool *) = nullptr;
				if (variant_indexed_access(type, &setter, &getter)) {
					bool oob = false;
					setter(this, index, &p_value, &valid, &oob);
					if (oob) {
						valid = false;
						if (err_code) {
							*err_code = SET_INDEXED_ERR;
						}
					}
				}
			} break;
			default:
				break;
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Variant::get(const Variant &p_index, bool *r_valid, VariantGetError *err_code) const {
	if (err_code) {
		*err_code = GET_OK;
	}
	bool valid = false;
	Variant ret;
	if (type == DICTIONARY || type == OBJECT) {
		ret = get_keyed(p_index, valid);
		if (!valid && err_code) {
			*err_code = GET_KEYED_ERR;
		}
	} else {
		switch (p_index.get_type()) {
			case STRING_NAME:
			case STRING: {
				ret = get_named(StringName(p_index), valid);
				if (!valid) {
					ret = Variant();
					if (err_code) {
						*err_code = GET_NAMED_ERR;
					}
				}
			} break;
			case INT:
			case FLOAT: {
				const int64_t index = p_index.get_type() == INT ? *VariantInternal::get<int64_t>(&p_index) : float_to_int<int64_t>(*VariantInternal::get<double>(&p_index));
				void (*setter)(Variant *, int64_t, const Variant *, bool *, bool *) = nullptr;
				void (*getter)(const Variant *, int64_t, Variant *, bool *) = nullptr;
				if (variant_indexed_access(type, &setter, &getter)) {
					bool oob = false;
					getter(this, index, &ret, &oob);
					valid = !oob;
					if (oob && err_code) {
						*err_code = GET_INDEXED_ERR;
					}
				}
			} break;
			default:
				break;
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}
