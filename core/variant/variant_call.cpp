#include "core/variant/variant_call.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_call_bind.h"

namespace {

typedef AHashMap<StringName, BuiltinMethodInfo> MethodMap;
typedef AHashMap<StringName, LocalVector<BuiltinMethodInfo>> CompatMap;

MethodMap *builtin_method_info = nullptr;
List<StringName> *builtin_method_order = nullptr;
CompatMap *builtin_compat_methods = nullptr;
bool tables_sealed = false;

const BuiltinMethodInfo *get_builtin_method(Variant::Type p_type, const StringName &p_method) {
	return builtin_method_info[p_type].getptr(p_method);
}

BuiltinMethodInfo make_record(const BuiltinMethodBinding &p_binding, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	BuiltinMethodInfo imi;
	imi.call = p_binding.call;
	imi.validated_call = p_binding.validated_call;
	imi.ptrcall = p_binding.ptrcall;
	imi.default_arguments = p_default_arguments;
	imi.argument_names = p_argument_names;
	imi.is_const = p_binding.is_const;
	imi.is_static = p_binding.is_static;
	imi.has_return_type = p_binding.has_return_type;
	imi.is_vararg = p_binding.is_vararg;
	imi.return_type = p_binding.return_type;
	imi.argument_count = p_binding.argument_count;
	imi.get_argument_type = p_binding.get_argument_type;
	return imi;
}

// Registration is open only between creation and sealing of the tables.
bool registration_open(const char *p_function) {
	if (builtin_method_info == nullptr) {
		_err_print_error(p_function, __FILE__, __LINE__, "Condition \"builtin_method_info == nullptr\" is true.", "The built-in method tables do not exist yet.");
		return false;
	}
	if (tables_sealed) {
		_err_print_error(p_function, __FILE__, __LINE__, "Condition \"tables_sealed\" is true.", "The built-in method tables are read-only once start-up registration has finished.");
		return false;
	}
	return true;
}

// A record must name every fixed argument: signatures read one name per
// fixed argument, so a vararg binding with fewer names would make them read
// past the list. A vararg binding may name more.
bool check_names(const BuiltinMethodInfo &imi, const char *p_function) {
	if (!imi.is_vararg && imi.argument_count != imi.argument_names.size()) {
		_err_print_error(p_function, __FILE__, __LINE__, "Condition \"!imi.is_vararg && imi.argument_count != imi.argument_names.size()\" is true.");
		return false;
	}
	if (imi.is_vararg && imi.argument_count > imi.argument_names.size()) {
		_err_print_error(p_function, __FILE__, __LINE__, "Condition \"imi.is_vararg && imi.argument_count > imi.argument_names.size()\" is true.");
		return false;
	}
	return true;
}

} // namespace

// --- Records ---

MethodInfo BuiltinMethodInfo::make_method_info(const StringName &p_name) const {
	MethodInfo info;
	info.name = String(p_name);
	if (has_return_type) {
		info.return_info.type = return_type;
		if (return_type == Variant::NIL) {
			info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	for (int i = 0; i < argument_count; i++) {
		PropertyInfo arg;
		arg.name = argument_names[i];
		arg.type = get_argument_type(i);
		if (arg.type == Variant::NIL) {
			arg.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		info.arguments.push_back(arg);
	}
	info.default_args = default_arguments;
	return info;
}

uint32_t BuiltinMethodInfo::compute_hash() const {
	uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
	h = hash_murmur3_word(is_const, h);
	h = hash_murmur3_word(is_static, h);
	h = hash_murmur3_word(is_vararg, h);
	h = hash_murmur3_word(has_return_type, h);
	if (has_return_type) {
		h = hash_murmur3_word(uint32_t(return_type), h);
	}
	h = hash_murmur3_word(uint32_t(argument_count), h);
	for (int i = 0; i < argument_count; i++) {
		h = hash_murmur3_word(uint32_t(get_argument_type(i)), h);
	}
	return hash_murmur3_finalize(h);
}

// --- Registration ---

void register_builtin_method_record(const char *p_name, const BuiltinMethodBinding &p_binding, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	if (!registration_open("register_builtin_method")) {
		return;
	}
	ERR_FAIL_INDEX(p_binding.base_type, Variant::VARIANT_MAX);
	const StringName name = StringName(p_name);
	if (builtin_method_info[p_binding.base_type].has(name)) {
		_err_print_error("register_builtin_method", __FILE__, __LINE__, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
		return;
	}
	const BuiltinMethodInfo imi = make_record(p_binding, p_argument_names, p_default_arguments);
	if (!check_names(imi, "register_builtin_method")) {
		return;
	}
	builtin_method_info[p_binding.base_type].insert(name, imi);
	builtin_method_order[p_binding.base_type].push_back(name);
}

void register_builtin_compat_method_record(const char *p_name, const BuiltinMethodBinding &p_binding, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	if (!registration_open("register_builtin_compat_method")) {
		return;
	}
	ERR_FAIL_INDEX(p_binding.base_type, Variant::VARIANT_MAX);
	const StringName name = StringName(p_name);
	if (!builtin_method_info[p_binding.base_type].has(name)) {
		_err_print_error("register_builtin_compat_method", __FILE__, __LINE__, "Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.");
		return;
	}
	const BuiltinMethodInfo imi = make_record(p_binding, p_argument_names, p_default_arguments);
	if (!check_names(imi, "register_builtin_compat_method")) {
		return;
	}
	CompatMap &compat = builtin_compat_methods[p_binding.base_type];
	LocalVector<BuiltinMethodInfo> *list = compat.getptr(name);
	if (list == nullptr) {
		list = &compat.insert(name, LocalVector<BuiltinMethodInfo>())->value;
	}
	list->push_back(imi);
}

void create_builtin_method_tables() {
	ERR_FAIL_COND_MSG(builtin_method_info != nullptr, "The built-in method tables already exist.");
	create_builtin_constant_tables();
	builtin_method_info = memnew_arr(MethodMap, Variant::VARIANT_MAX);
	builtin_method_order = memnew_arr(List<StringName>, Variant::VARIANT_MAX);
	builtin_compat_methods = memnew_arr(CompatMap, Variant::VARIANT_MAX);
	tables_sealed = false;
}

void seal_builtin_method_tables() {
	tables_sealed = true;
}

bool are_builtin_method_tables_sealed() {
	return tables_sealed;
}

void register_builtin_method_tables() {
	// A second start-up pass (the Variant tables may be registered again)
	// rebuilds from empty tables instead of adding to sealed ones.
	if (builtin_method_info != nullptr) {
		unregister_builtin_method_tables();
	}
	register_string_methods();
	register_math_methods();
	register_misc_methods();
	register_array_methods();
	register_builtin_constants();
	seal_builtin_method_tables();
}

void unregister_builtin_method_tables() {
	// Names are released only while the interned-name table exists; after
	// its teardown StringName's destructor skips the release by itself.
	if (builtin_method_order != nullptr) {
		memdelete_arr(builtin_method_order);
		builtin_method_order = nullptr;
	}
	if (builtin_method_info != nullptr) {
		memdelete_arr(builtin_method_info);
		builtin_method_info = nullptr;
	}
	if (builtin_compat_methods != nullptr) {
		memdelete_arr(builtin_compat_methods);
		builtin_compat_methods = nullptr;
	}
	free_builtin_constant_tables();
	tables_sealed = false;
}

// --- Wrapper support (variant_call_bind.h) ---

namespace builtin_call_detail {

bool prepare_call(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, int p_expected, const Variant::Type *p_types, const Variant **r_args, Callable::CallError &r_error) {
	// A negative count compares as huge and is refused with the excess kind.
	if (unlikely(uint32_t(p_argcount) > uint32_t(p_expected))) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = p_expected;
		return false;
	}
	const int32_t default_count = int32_t(p_defvals.size());
	const int32_t missing = p_expected - p_argcount;
	if (unlikely(missing > default_count)) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = p_expected;
		return false;
	}
	const Variant *defaults = p_defvals.ptr();
	for (int i = 0; i < p_expected; i++) {
		r_args[i] = i < p_argcount ? p_args[i] : &defaults[i + default_count - p_expected];
	}
	r_error.error = Callable::CallError::CALL_OK;
	// From the last to the first, so the lowest failing index is the one
	// left in the record.
	bool valid = true;
	for (int i = p_expected - 1; i >= 0; i--) {
		const Variant::Type wanted = p_types[i];
		if (wanted != Variant::NIL && !Variant::can_convert_strict(r_args[i]->get_type(), wanted)) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = i;
			r_error.expected = wanted;
			valid = false;
		}
	}
	return valid;
}

void vararg_ptrcall(VarargFunc p_func, Variant &p_base, const void **p_args, int p_argcount, Variant &r_ret) {
	LocalVector<Variant> args;
	LocalVector<const Variant *> argptrs;
	if (p_argcount > 0) {
		args.resize(uint32_t(p_argcount));
		argptrs.resize(uint32_t(p_argcount));
		for (int i = 0; i < p_argcount; i++) {
			args[i] = *static_cast<const Variant *>(p_args[i]);
			argptrs[i] = &args[i];
		}
	}
	Callable::CallError discarded;
	p_func(&p_base, p_argcount > 0 ? argptrs.ptr() : nullptr, p_argcount, r_ret, discarded);
}

} // namespace builtin_call_detail

// --- Queries ---

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return builtin_method_info[p_type].has(p_method);
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptrcall;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	if (method != nullptr && method->compute_hash() == p_hash) {
		return method->ptrcall;
	}
	const LocalVector<BuiltinMethodInfo> *compat = builtin_compat_methods[p_type].getptr(p_method);
	if (compat != nullptr) {
		for (uint32_t i = 0; i < compat->size(); i++) {
			const BuiltinMethodInfo &older = (*compat)[i];
			if (older.compute_hash() == p_hash) {
				return older.ptrcall;
			}
		}
	}
	return nullptr;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return method->make_method_info(p_method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

String Variant::get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, String());
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, String());
	return method->argument_names[p_argument];
}

Vector<Variant> Variant::get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<Variant>());
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Vector<Variant>());
	return method->default_arguments;
}

bool Variant::has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->has_return_type;
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_const(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_const;
}

bool Variant::is_builtin_method_static(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_static;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

void Variant::get_builtin_method_list(Variant::Type p_type, List<StringName> *p_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const List<StringName>::Element *E = builtin_method_order[p_type].front(); E; E = E->next()) {
		const StringName &name = E->get();
		p_list->push_back(name);
	}
}

int Variant::get_builtin_method_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return builtin_method_order[p_type].size();
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->compute_hash();
}

Vector<uint32_t> Variant::get_builtin_method_compatibility_hashes(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<uint32_t>());
	Vector<uint32_t> hashes;
	const LocalVector<BuiltinMethodInfo> *compat = builtin_compat_methods[p_type].getptr(p_method);
	if (compat != nullptr) {
		for (uint32_t i = 0; i < compat->size(); i++) {
			const BuiltinMethodInfo &older = (*compat)[i];
			hashes.push_back(older.compute_hash());
		}
	}
	return hashes;
}

// --- Calls ---

namespace {

// The object behind an OBJECT value, or null (CALL_INSTANCE_IS_NULL) when it
// holds none or it was freed. The id is checked on every call: a value
// holding a freed object that is not reference-counted keeps a dangling
// pointer, which must never be called through.
Object *live_object(const Variant &p_value, Callable::CallError &r_error) {
	if (VariantInternal::get_object_data(&p_value).obj == nullptr) {
		r_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		return nullptr;
	}
	Object *obj = p_value.get_validated_object();
	if (obj == nullptr) {
		r_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
	}
	return obj;
}

} // namespace

void Variant::call_named_method(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == Variant::OBJECT) {
		Object *obj = live_object(*this, r_error);
		if (obj == nullptr) {
			return;
		}
		r_ret = obj->callp(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = get_builtin_method(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return;
	}
	method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_named_method_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const {
	if (type == Variant::OBJECT) {
		Object *obj = live_object(*this, r_error);
		if (obj == nullptr) {
			return;
		}
		r_ret = obj->call_const(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = get_builtin_method(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return;
	}
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST;
		return;
	}
	// Only methods that leave the value alone get here.
	method->call(const_cast<Variant *>(this), p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_static_named_method(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (unlikely(p_type < 0 || p_type >= Variant::VARIANT_MAX)) {
		// Extensions pass this code unchecked; it must not index the tables.
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	}
	const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return;
	}
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		return;
	}
	method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

bool Variant::has_named_method(const StringName &p_method) const {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		return obj != nullptr && obj->has_method(p_method);
	}
	return builtin_method_info[type].has(p_method);
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj != nullptr) {
			obj->get_method_list(p_list);
		}
		return;
	}
	for (const List<StringName>::Element *E = builtin_method_order[type].front(); E; E = E->next()) {
		const StringName &name = E->get();
		const BuiltinMethodInfo *method = get_builtin_method(type, name);
		ERR_CONTINUE(!method);
		p_list->push_back(method->make_method_info(name));
	}
}
