#include "core/variant/callable.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/callable_bind.h"
#include "core/variant/callable_internal.h"
#include "core/variant/variant_callable.h"
#include "core/variant/variant_object.h"
#include "core/variant/variant.h"

namespace {

// The live object of an id; id 0 names no object and is not looked up.
_FORCE_INLINE_ Object *live_object(ObjectID p_id) {
	return p_id.is_null() ? nullptr : ObjectDB::get_instance(p_id);
}

// Interned on first use; the name table's cleanup releases it.
const LazyStringName rpc_id_name("rpc_id");

// The identity of a name's interned record: an order stable for the run.
_FORCE_INLINE_ bool name_identity_less(const StringName &p_a, const StringName &p_b) {
	return reinterpret_cast<uintptr_t>(p_a.data_unique_pointer()) < reinterpret_cast<uintptr_t>(p_b.data_unique_pointer());
}

_FORCE_INLINE_ void set_call_error(Callable::CallError &r_error, Callable::CallError::Error p_kind) {
	r_error.error = p_kind;
	r_error.argument = 0;
	r_error.expected = 0;
}

} // namespace

// --- CallableCustom defaults ---

CallableCustom::CallableCustom() {
	ref_count.init();
}

bool CallableCustom::is_valid() const {
	return live_object(get_object()) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), "Can't get method on CallableCustom \"" + get_as_text() + "\".");
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	(void)p_peer_id;
	(void)p_arguments;
	(void)p_argcount;
	set_call_error(r_call_error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	return ERR_UNCONFIGURED;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

// --- Construction, sharing, release ---

void Callable::_ref_custom(CallableCustom *p_custom) {
	if (p_custom->ref_count.ref()) {
		custom = p_custom;
	}
}

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (p_method.is_empty()) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (p_object == nullptr) {
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	object = uint64_t(p_object->get_instance_id());
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (p_method.is_empty()) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = uint64_t(p_object);
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (p_custom->referenced) {
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	p_custom->referenced = true;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		_ref_custom(p_callable.custom);
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable &Callable::operator=(const Callable &p_callable) {
	CallableCustom *held = is_custom() ? custom : nullptr;
	if (p_callable.is_custom()) {
		if (held == p_callable.custom) {
			return *this;
		}
		method = StringName();
		object = 0;
		_ref_custom(p_callable.custom);
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
	// Dropped last: p_callable may live inside what held owns.
	if (held && held->ref_count.unref()) {
		memdelete(held);
	}
	return *this;
}

Callable::~Callable() {
	if (is_custom() && custom->ref_count.unref()) {
		memdelete(custom);
	}
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");
	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			// The name is not checked against the type's methods: such a
			// callable is simply not valid.
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

// --- Queries ---

bool Callable::is_valid() const {
	if (is_custom()) {
		return custom->is_valid();
	}
	const Object *obj = get_object();
	return obj != nullptr && obj->has_method(method);
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	}
	if (is_custom()) {
		return live_object(custom->get_object());
	}
	return live_object(ObjectID(object));
}

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	}
	if (is_custom()) {
		return custom->get_object();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return custom->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, "Can't get custom on non-CallableCustom \"" + String(*this) + "\".");
	return custom;
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		const int count = custom->get_argument_count(valid);
		if (r_is_valid) {
			*r_is_valid = valid;
		}
		return count;
	}
	if (is_valid()) {
		// Asked only for a method the object has, so the count is known.
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return get_object()->get_method_argument_count(method);
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

int Callable::get_bound_arguments_count() const {
	return is_custom() ? custom->get_bound_arguments_count() : 0;
}

int Callable::get_unbound_arguments_count() const {
	return is_custom() ? custom->get_unbound_arguments_count() : 0;
}

void Callable::collect_bound_arguments(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

Array Callable::get_bound_arguments() const {
	Vector<Variant> values;
	collect_bound_arguments(values);
	Array result;
	result.resize(values.size());
	for (int i = 0; i < values.size(); i++) {
		result[i] = values[i];
	}
	return result;
}

const Callable *Callable::get_comparison_base() const {
	if (is_custom()) {
		const Callable *base = custom->get_comparison_base();
		if (base) {
			return base;
		}
	}
	return this;
}

// --- Calls ---

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_null()) {
		set_call_error(r_call_error, CallError::CALL_INSTANCE_IS_NULL);
		r_return_value = Variant();
	} else if (is_custom()) {
		if (!custom->is_valid()) {
			set_call_error(r_call_error, CallError::CALL_INSTANCE_IS_NULL);
			r_return_value = Variant();
			return;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
	} else {
		Object *obj = live_object(ObjectID(object));
		if (obj == nullptr) {
			set_call_error(r_call_error, CallError::CALL_INSTANCE_IS_NULL);
			r_return_value = Variant();
			return;
		}
		r_return_value = obj->callp(method, p_arguments, p_argcount, r_call_error);
	}
}

Variant Callable::callv(const Array &p_arguments) const {
	const int argcount = p_arguments.size();
	CallArgumentPointers argptrs(argcount);
	for (int i = 0; i < argcount; i++) {
		argptrs[i] = &p_arguments[i];
	}
	CallError ce;
	Variant ret;
	callp(argcount > 0 ? argptrs.ptr() : nullptr, argcount, ret, ce);
	return ret;
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_null()) {
		set_call_error(r_call_error, CallError::CALL_INSTANCE_IS_NULL);
		return ERR_UNCONFIGURED;
	}
	if (is_custom()) {
		return custom->rpc(p_id, p_arguments, p_argcount, r_call_error);
	}
	Object *obj = live_object(ObjectID(object));
	if (obj == nullptr || !obj->is_class("Node")) {
		set_call_error(r_call_error, CallError::CALL_INSTANCE_IS_NULL);
		return ERR_UNCONFIGURED;
	}
	// A negative count would make the list shorter than its two leading
	// entries; it counts as no arguments.
	const int argcount = MAX(p_argcount, 0);
	CallArgumentPointers argptrs(argcount + 2);
	const Variant peer = p_id;
	const Variant name = method;
	argptrs[0] = &peer;
	argptrs[1] = &name;
	for (int i = 0; i < argcount; i++) {
		argptrs[i + 2] = p_arguments[i];
	}
	// The remote call's own failure (no "rpc_id" method, bad arguments) is
	// handed back instead of being reported as success.
	CallError rpc_error;
	const Variant ret = obj->callp(rpc_id_name.get(), argptrs.ptr(), argcount + 2, rpc_error);
	r_call_error = rpc_error;
	if (rpc_error.error != CallError::CALL_OK) {
		return ERR_UNCONFIGURED;
	}
	return Error(int(ret));
}

// --- Binding ---

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> binds;
	if (p_argcount > 0) {
		binds.resize(p_argcount);
		Variant *w = binds.ptrw();
		for (int i = 0; i < p_argcount; i++) {
			w[i] = *p_arguments[i];
		}
	}
	return Callable(memnew(CallableCustomBind(*this, binds)));
}

Callable Callable::bindv(const Array &p_arguments) const {
	if (p_arguments.is_empty()) {
		return *this;
	}
	Vector<Variant> binds;
	binds.resize(p_arguments.size());
	Variant *w = binds.ptrw();
	for (int i = 0; i < p_arguments.size(); i++) {
		w[i] = p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, binds)));
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

// --- Comparison, hash, text ---

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	uint32_t h = method.hash();
	h = hash_murmur3_word(uint32_t(object), h);
	h = hash_murmur3_word(uint32_t(object >> 32), h);
	return hash_murmur3_finalize(h);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return true;
		}
		const CallableCustom::CompareEqualFunc eq_a = custom->get_equal_function();
		const CallableCustom::CompareEqualFunc eq_b = p_callable.custom->get_equal_function();
		if (eq_a != eq_b) {
			return false;
		}
		return eq_a(custom, p_callable.custom);
	}
	return object == p_callable.object && method == p_callable.method;
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return custom_b;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return false;
		}
		const CallableCustom::CompareLessFunc less_a = custom->get_less_function();
		const CallableCustom::CompareLessFunc less_b = p_callable.custom->get_less_function();
		if (less_a != less_b) {
			// Different kinds order by their functions' addresses: fixed for the run.
			return reinterpret_cast<uintptr_t>(less_a) < reinterpret_cast<uintptr_t>(less_b);
		}
		return less_a(custom, p_callable.custom);
	}
	if (object != p_callable.object) {
		return object < p_callable.object;
	}
	return name_identity_less(method, p_callable.method);
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	const Object *obj = live_object(ObjectID(object));
	if (obj == nullptr) {
		return "null::" + String(method);
	}
	String class_name = String(obj->get_class_name());
	// A script's global name follows the class; without one, its file name.
	const Script *script = Object::cast_to<Script>(obj->get_script().get_validated_object());
	if (script != nullptr) {
		const StringName global_name = script->get_global_name();
		if (!global_name.is_empty()) {
			class_name += "(" + String(global_name) + ")";
		} else if (script->get_path().is_resource_file()) {
			class_name += "(" + script->get_path().get_file() + ")";
		}
	}
	return class_name + "::" + String(method);
}

// --- CallableLessThan ---

bool CallableLessThan::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant res;
	func.callp(args, 2, res, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false, "Error calling compare method: " + Variant::get_callable_error_text(func, args, 2, err));
	return res.booleanize();
}

// --- Signal ---

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Object *Signal::get_object() const {
	return live_object(object);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object != p_signal.object) {
		return uint64_t(object) < uint64_t(p_signal.object);
	}
	return name_identity_less(name, p_signal.name);
}

Signal::operator String() const {
	const Object *obj = get_object();
	if (obj == nullptr) {
		return "null::[signal]" + String(name);
	}
	return variant_object::get_class_name_with_script(const_cast<Object *>(obj)) + "::[signal]" + String(name);
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = live_object(object);
	if (obj == nullptr) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	const Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

bool Signal::has_connections() const {
	const Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

Array Signal::get_connections() const {
	const Object *obj = get_object();
	Array connections;
	if (obj == nullptr) {
		return connections;
	}
	List<Object::SignalConnection> list;
	obj->get_signal_connection_list(name, &list);
	for (const List<Object::SignalConnection>::Element *e = list.front(); e; e = e->next()) {
		connections.push_back(Variant(e->get()));
	}
	return connections;
}
