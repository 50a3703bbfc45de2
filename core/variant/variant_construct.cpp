// The constructor table: one list of records per Variant type, filled by
// register_constructors at start-up and only read afterwards.
#include "core/variant/variant_construct.h"

#include "core/templates/local_vector.h"

namespace {

struct VariantConstructData {
	void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedConstructor validated_construct = nullptr;
	Variant::PTRConstructor ptr_construct = nullptr;
	Variant::Type (*get_argument_type)(int) = nullptr;
	int argument_count = 0;
	Vector<String> arg_names;
};

LocalVector<VariantConstructData> construct_data[Variant::VARIANT_MAX];

} // namespace

// Type numbers are compared unsigned, so a negative one fails as well.
#define CHECK_VARIANT_TYPE_V(m_retval)                                                                                            \
	if (unlikely(uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX))) {                                                           \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(p_type), Variant::VARIANT_MAX, "p_type", "Variant::VARIANT_MAX"); \
		return m_retval;                                                                                                          \
	} else                                                                                                                        \
		((void)0)

#define CHECK_CONSTRUCTOR_V(m_retval) ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), m_retval)

void Variant::_add_constructor_record(Variant::Type p_type, CheckedConstructor p_construct, ValidatedConstructor p_validated, PTRConstructor p_ptr, ConstructorArgumentType p_argument_type, int p_argument_count, const Vector<String> &p_arg_names) {
	CHECK_VARIANT_TYPE_V();
	VariantConstructData cd;
	cd.construct = p_construct;
	cd.validated_construct = p_validated;
	cd.ptr_construct = p_ptr;
	cd.get_argument_type = p_argument_type;
	cd.argument_count = p_argument_count;
	cd.arg_names = p_arg_names;
	construct_data[p_type].push_back(cd);
}

// Empties every list (start-up registration runs once per program, the
// tests run it again before each case).
void clear_constructors() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		construct_data[i].clear();
	}
}

void Variant::construct(Variant::Type p_type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	CHECK_VARIANT_TYPE_V();
	const LocalVector<VariantConstructData> &list = construct_data[p_type];
	for (uint32_t i = 0; i < list.size(); i++) {
		const VariantConstructData &c = list[i];
		if (c.argument_count != p_argcount) {
			continue;
		}
		bool fits = true;
		for (int j = 0; j < p_argcount; j++) {
			if (!Variant::can_convert_strict(p_args[j]->get_type(), c.get_argument_type(j))) {
				fits = false;
				break;
			}
		}
		if (fits) {
			c.construct(base, p_args, r_error);
			return;
		}
	}
	r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
}

int Variant::get_constructor_count(Variant::Type p_type) {
	CHECK_VARIANT_TYPE_V(-1);
	return int(construct_data[p_type].size());
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
	CHECK_VARIANT_TYPE_V(nullptr);
	CHECK_CONSTRUCTOR_V(nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PTRConstructor Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
	CHECK_VARIANT_TYPE_V(nullptr);
	CHECK_CONSTRUCTOR_V(nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	CHECK_VARIANT_TYPE_V(-1);
	CHECK_CONSTRUCTOR_V(-1);
	return construct_data[p_type][p_constructor].argument_count;
}

Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	CHECK_VARIANT_TYPE_V(Variant::VARIANT_MAX);
	CHECK_CONSTRUCTOR_V(Variant::VARIANT_MAX);
	return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	CHECK_VARIANT_TYPE_V(String());
	CHECK_CONSTRUCTOR_V(String());
	const Vector<String> &names = construct_data[p_type][p_constructor].arg_names;
	ERR_FAIL_INDEX_V(p_argument, (int)names.size(), String());
	return names[p_argument];
}

void Variant::get_constructor_list(Type p_type, List<MethodInfo> *r_list) {
	CHECK_VARIANT_TYPE_V();
	MethodInfo mi;
	mi.return_info.type = p_type;
	mi.name = get_type_name(p_type);
	for (int i = 0; i < get_constructor_count(p_type); i++) {
		mi.arguments.clear();
		const int argc = get_constructor_argument_count(p_type, i);
		for (int j = 0; j < argc; j++) {
			PropertyInfo arg;
			arg.name = get_constructor_argument_name(p_type, i, j);
			arg.type = get_constructor_argument_type(p_type, i, j);
			mi.arguments.push_back(arg);
		}
		r_list->push_back(mi);
	}
}

// --- Kinds without a template -------------------------------------------------

void NilDefaultConstructor::construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
	r_ret.clear();
	r_error.error = Callable::CallError::CALL_OK;
}

void NilDefaultConstructor::validated_construct(Variant *r_ret, const Variant **) {
	r_ret->clear();
}

void NilDefaultConstructor::ptr_construct(void *, const void **) {
	ERR_FAIL_MSG("Cannot ptrcall nil constructor");
}

void NilFromNilConstructor::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::NIL) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::NIL;
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	r_ret.clear();
}

void NilFromNilConstructor::validated_construct(Variant *r_ret, const Variant **) {
	r_ret->clear();
}

void NilFromNilConstructor::ptr_construct(void *p_base, const void **) {
	new (p_base) Variant();
}

void ObjectDefaultConstructor::construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
	r_ret = Variant(static_cast<const Object *>(nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void ObjectDefaultConstructor::validated_construct(Variant *r_ret, const Variant **) {
	*r_ret = Variant(static_cast<const Object *>(nullptr));
}

void ObjectDefaultConstructor::ptr_construct(void *p_base, const void **) {
	*static_cast<Object **>(p_base) = nullptr;
}

void ObjectFromObjectConstructor::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	switch (p_args[0]->get_type()) {
		case Variant::NIL:
			r_ret = Variant(static_cast<const Object *>(nullptr));
			r_error.error = Callable::CallError::CALL_OK;
			return;
		case Variant::OBJECT:
			r_ret = *p_args[0];
			r_error.error = Callable::CallError::CALL_OK;
			return;
		default:
			r_ret.clear();
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::OBJECT;
			return;
	}
}

void ObjectFromObjectConstructor::validated_construct(Variant *r_ret, const Variant **p_args) {
	*r_ret = *p_args[0];
}

void ObjectFromObjectConstructor::ptr_construct(void *p_base, const void **p_args) {
	*static_cast<Object **>(p_base) = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
}

void ObjectFromNilConstructor::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::NIL) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::NIL;
	}
	r_ret = Variant(static_cast<const Object *>(nullptr));
}

void ObjectFromNilConstructor::validated_construct(Variant *r_ret, const Variant **) {
	*r_ret = Variant(static_cast<const Object *>(nullptr));
}

void ObjectFromNilConstructor::ptr_construct(void *p_base, const void **) {
	*static_cast<Object **>(p_base) = nullptr;
}

namespace {

// Argument 0 (object) and 1 (name) of the callable and signal forms; false
// after reporting the refused argument.
bool object_and_name(const Variant **p_args, ObjectID &r_id, StringName &r_name, Callable::CallError &r_error) {
	const Variant &object = *p_args[0];
	if (object.get_type() == Variant::NIL) {
		r_id = ObjectID();
	} else if (object.get_type() == Variant::OBJECT) {
		r_id = VariantInternal::get_object_data(&object).id;
	} else {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::OBJECT;
		return false;
	}
	const Variant &name = *p_args[1];
	if (name.get_type() == Variant::STRING_NAME) {
		r_name = *VariantInternal::get<StringName>(&name);
	} else if (name.get_type() == Variant::STRING) {
		r_name = StringName(*VariantInternal::get<String>(&name));
	} else {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 1;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	return true;
}

} // namespace

void CallableFromMethodConstructor::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	ObjectID id;
	StringName method;
	if (!object_and_name(p_args, id, method, r_error)) {
		return;
	}
	r_ret = Variant(Callable(id, method));
}

void CallableFromMethodConstructor::validated_construct(Variant *r_ret, const Variant **p_args) {
	*r_ret = Variant(Callable(VariantInternal::get_object_data(p_args[0]).id, *VariantInternal::get<StringName>(p_args[1])));
}

void CallableFromMethodConstructor::ptr_construct(void *p_base, const void **p_args) {
	const Object *object = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
	new (p_base) Callable(object, *static_cast<const StringName *>(p_args[1]));
}

void SignalFromObjectConstructor::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	ObjectID id;
	StringName name;
	if (!object_and_name(p_args, id, name, r_error)) {
		return;
	}
	r_ret = Variant(Signal(id, name));
}

void SignalFromObjectConstructor::validated_construct(Variant *r_ret, const Variant **p_args) {
	*r_ret = Variant(Signal(VariantInternal::get_object_data(p_args[0]).id, *VariantInternal::get<StringName>(p_args[1])));
}

void SignalFromObjectConstructor::ptr_construct(void *p_base, const void **p_args) {
	const Object *object = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
	new (p_base) Signal(object, *static_cast<const StringName *>(p_args[1]));
}

namespace {

Array make_typed_array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	Array result;
	result.set_typed(p_type, p_class_name, p_script);
	result.assign(p_base);
	return result;
}

Dictionary make_typed_dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class, const Variant &p_value_script) {
	Dictionary result;
	result.set_typed(p_key_type, p_key_class, p_key_script, p_value_type, p_value_class, p_value_script);
	result.assign(p_base);
	return result;
}

void refuse(Callable::CallError &r_error, int p_argument, Variant::Type p_expected) {
	r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

} // namespace

Variant::Type TypedArrayConstructor::get_argument_type(int p_arg) {
	switch (p_arg) {
		case 0:
			return Variant::ARRAY;
		case 1:
			return Variant::INT;
		case 2:
			return Variant::STRING_NAME;
		default:
			return Variant::NIL;
	}
}

void TypedArrayConstructor::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::ARRAY) {
		refuse(r_error, 0, Variant::ARRAY);
		return;
	}
	if (p_args[1]->get_type() != Variant::INT) {
		refuse(r_error, 1, Variant::INT);
		return;
	}
	if (!p_args[2]->is_string()) {
		refuse(r_error, 2, Variant::STRING_NAME);
		return;
	}
	r_ret = Variant(make_typed_array(*VariantInternal::get<Array>(p_args[0]), uint32_t(*p_args[1]), StringName(*p_args[2]), *p_args[3]));
}

void TypedArrayConstructor::validated_construct(Variant *r_ret, const Variant **p_args) {
	*r_ret = Variant(make_typed_array(*VariantInternal::get<Array>(p_args[0]), uint32_t(*p_args[1]), *VariantInternal::get<StringName>(p_args[2]), *p_args[3]));
}

void TypedArrayConstructor::ptr_construct(void *p_base, const void **p_args) {
	new (p_base) Array(make_typed_array(*static_cast<const Array *>(p_args[0]), uint32_t(*static_cast<const int64_t *>(p_args[1])),
			*static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3])));
}

Variant::Type TypedDictionaryConstructor::get_argument_type(int p_arg) {
	switch (p_arg) {
		case 0:
			return Variant::DICTIONARY;
		case 1:
		case 4:
			return Variant::INT;
		case 2:
		case 5:
			return Variant::STRING_NAME;
		default:
			return Variant::NIL;
	}
}

void TypedDictionaryConstructor::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::DICTIONARY) {
		refuse(r_error, 0, Variant::DICTIONARY);
		return;
	}
	if (p_args[1]->get_type() != Variant::INT) {
		refuse(r_error, 1, Variant::INT);
		return;
	}
	// A class name given as a String is taken as the typed Array takes it.
	if (!p_args[2]->is_string()) {
		refuse(r_error, 2, Variant::STRING_NAME);
		return;
	}
	if (p_args[4]->get_type() != Variant::INT) {
		refuse(r_error, 4, Variant::INT);
		return;
	}
	if (!p_args[5]->is_string()) {
		refuse(r_error, 5, Variant::STRING_NAME);
		return;
	}
	r_ret = Variant(make_typed_dictionary(*VariantInternal::get<Dictionary>(p_args[0]), uint32_t(*p_args[1]), StringName(*p_args[2]), *p_args[3],
			uint32_t(*p_args[4]), StringName(*p_args[5]), *p_args[6]));
}

void TypedDictionaryConstructor::validated_construct(Variant *r_ret, const Variant **p_args) {
	*r_ret = Variant(make_typed_dictionary(*VariantInternal::get<Dictionary>(p_args[0]), uint32_t(*p_args[1]), *VariantInternal::get<StringName>(p_args[2]), *p_args[3],
			uint32_t(*p_args[4]), *VariantInternal::get<StringName>(p_args[5]), *p_args[6]));
}

void TypedDictionaryConstructor::ptr_construct(void *p_base, const void **p_args) {
	new (p_base) Dictionary(make_typed_dictionary(*static_cast<const Dictionary *>(p_args[0]), uint32_t(*static_cast<const int64_t *>(p_args[1])),
			*static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]), uint32_t(*static_cast<const int64_t *>(p_args[4])),
			*static_cast<const StringName *>(p_args[5]), *static_cast<const Variant *>(p_args[6])));
}
