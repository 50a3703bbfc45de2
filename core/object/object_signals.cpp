// Object's signals: connection records, connect/disconnect, queries and
// emission. See object.h for the rules each operation follows.
#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/variant/variant.h"

#include <new>

namespace {

// Locks the object's signal mutex for a scope, when it has one.
class SignalLock {
	Mutex *mutex;

public:
	explicit SignalLock(Mutex *p_mutex) :
			mutex(p_mutex) {
		if (mutex) {
			mutex->lock();
		}
	}
	~SignalLock() {
		if (mutex) {
			mutex->unlock();
		}
	}
	SignalLock(const SignalLock &) = delete;
	SignalLock &operator=(const SignalLock &) = delete;
};

const LazyStringName property_list_changed_name("property_list_changed");

} // namespace

// ---------------------------------------------------------------------------
// Emission lists

// One block: this header, the callables, then their flags.
class Object::EmissionList {
	SafeRefCount refs;
	uint32_t count = 0;

	static constexpr size_t CALLABLES_OFFSET = (sizeof(uint64_t) + alignof(Callable) - 1) / alignof(Callable) * alignof(Callable);

	Callable *_callables() { return reinterpret_cast<Callable *>(reinterpret_cast<uint8_t *>(this) + CALLABLES_OFFSET); }
	const Callable *_callables() const { return reinterpret_cast<const Callable *>(reinterpret_cast<const uint8_t *>(this) + CALLABLES_OFFSET); }
	uint32_t *_flags() { return reinterpret_cast<uint32_t *>(_callables() + count); }
	const uint32_t *_flags() const { return reinterpret_cast<const uint32_t *>(_callables() + count); }

	EmissionList() = default;

public:
	static_assert(sizeof(SafeRefCount) + sizeof(uint32_t) <= sizeof(uint64_t));

	// With one reference, for the caller.
	static EmissionList *build(const HashMap<Callable, ConnectionSlot, CallableHasher> &p_slots) {
		const uint32_t count = p_slots.size();
		void *mem = Memory::alloc_static(CALLABLES_OFFSET + (sizeof(Callable) + sizeof(uint32_t)) * size_t(count));
		CRASH_COND_MSG(mem == nullptr, "Out of memory");
		EmissionList *list = new (mem) EmissionList;
		list->refs.init();
		list->count = count;
		uint32_t i = 0;
		for (const KeyValuePair<Callable, ConnectionSlot> &E : p_slots) {
			new (&list->_callables()[i]) Callable(E.value.connection.callable);
			list->_flags()[i] = E.value.connection.flags;
			i++;
		}
		return list;
	}

	void reference() { refs.ref(); }
	static void unreference(EmissionList *p_list) {
		if (!p_list->refs.unref()) {
			return;
		}
		for (uint32_t i = 0; i < p_list->count; i++) {
			p_list->_callables()[i].~Callable();
		}
		p_list->~EmissionList();
		Memory::free_static(p_list);
	}

	uint32_t size() const { return count; }
	const Callable &callable(uint32_t p_index) const { return _callables()[p_index]; }
	uint32_t flag(uint32_t p_index) const { return _flags()[p_index]; }
};

void Object::EmissionListRef::reset(EmissionList *p_list) {
	if (list) {
		EmissionList::unreference(list);
	}
	list = p_list;
}

Object::EmissionListRef::EmissionListRef(const EmissionListRef &p_other) :
		list(p_other.list) {
	if (list) {
		list->reference();
	}
}

Object::EmissionListRef &Object::EmissionListRef::operator=(const EmissionListRef &p_other) {
	if (p_other.list) {
		p_other.list->reference();
	}
	reset(p_other.list);
	return *this;
}

// ---------------------------------------------------------------------------
// SignalConnection

bool Object::SignalConnection::operator<(const SignalConnection &p_conn) const {
	if (signal == p_conn.signal) {
		return callable < p_conn.callable;
	}
	return signal < p_conn.signal;
}

Object::SignalConnection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = flags;
	return d;
}

Object::SignalConnection::SignalConnection(const Variant &p_variant) {
	const Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = uint32_t(int64_t(d["flags"]));
	}
}

// ---------------------------------------------------------------------------
// Declared signals and queries

namespace {

// The signals of an attached script are declared by the script itself.
bool script_declares_signal(const ScriptInstance *p_instance, const StringName &p_name) {
	if (p_instance == nullptr) {
		return false;
	}
	const Ref<Script> script = p_instance->get_script();
	return script.is_valid() && script->has_script_signal(p_name);
}

} // namespace

bool Object::_is_signal_declared(const StringName &p_name) const {
	if (ClassDB::has_signal(get_class_name(), p_name)) {
		return true;
	}
	return script_declares_signal(script_instance, p_name);
}

bool Object::has_signal(const StringName &p_name) const {
	if (script_declares_signal(script_instance, p_name)) {
		return true;
	}
	if (ClassDB::has_signal(get_class_name(), p_name)) {
		return true;
	}
	return has_user_signal(p_name);
}

bool Object::has_user_signal(const StringName &p_name) const {
	SignalLock lock(signal_mutex);
	const SignalRecord *s = signal_map.getptr(p_name);
	return s != nullptr && !s->user_signal.name.is_empty();
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	SignalLock lock(signal_mutex);
	if (script_instance) {
		const Ref<Script> script = script_instance->get_script();
		if (script.is_valid()) {
			script->get_script_signal_list(p_signals);
		}
	}
	ClassDB::get_signal_list(get_class_name(), p_signals);
	for (const KeyValuePair<StringName, SignalRecord> &E : signal_map) {
		if (!E.value.user_signal.name.is_empty()) {
			p_signals->push_back(E.value.user_signal);
		}
	}
}

void Object::get_signal_connection_list(const StringName &p_signal, List<SignalConnection> *p_connections) const {
	SignalLock lock(signal_mutex);
	const SignalRecord *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		return;
	}
	for (const KeyValuePair<Callable, ConnectionSlot> &E : s->slot_map) {
		p_connections->push_back(E.value.connection);
	}
}

void Object::get_all_signal_connections(List<SignalConnection> *p_connections) const {
	SignalLock lock(signal_mutex);
	for (const KeyValuePair<StringName, SignalRecord> &S : signal_map) {
		for (const KeyValuePair<Callable, ConnectionSlot> &E : S.value.slot_map) {
			p_connections->push_back(E.value.connection);
		}
	}
}

int Object::get_persistent_signal_connection_count() const {
	SignalLock lock(signal_mutex);
	int count = 0;
	for (const KeyValuePair<StringName, SignalRecord> &S : signal_map) {
		for (const KeyValuePair<Callable, ConnectionSlot> &E : S.value.slot_map) {
			if (E.value.connection.flags & CONNECT_PERSIST) {
				count++;
			}
		}
	}
	return count;
}

uint32_t Object::get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const {
	SignalLock lock(signal_mutex);
	const SignalRecord *s = signal_map.getptr(p_name);
	if (s == nullptr) {
		return 0;
	}
	const ConnectionSlot *slot = s->slot_map.getptr(p_callable);
	return slot ? slot->connection.flags : 0;
}

void Object::get_signals_connected_to_this(List<SignalConnection> *p_connections) const {
	SignalLock lock(signal_mutex);
	for (const List<SignalConnection>::Element *E = incoming_connections.front(); E; E = E->next()) {
		p_connections->push_back(E->get());
	}
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot determine if connected to '" + p_signal + "': the provided callable is null.");
	SignalLock lock(signal_mutex);
	const SignalRecord *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		if (_is_signal_declared(p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + p_signal + "'.");
	}
	return s->slot_map.has(*p_callable.get_comparison_base());
}

bool Object::has_connections(const StringName &p_signal) const {
	SignalLock lock(signal_mutex);
	const SignalRecord *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		if (_is_signal_declared(p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + p_signal + "'.");
	}
	return !s->slot_map.is_empty();
}

// ---------------------------------------------------------------------------
// Connecting

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, "Cannot connect to '" + p_signal + "': the provided callable is null.");
	SignalLock lock(signal_mutex);

	if (p_callable.is_standard()) {
		// Only the object's existence is checked: a missing method is skipped
		// at emission time.
		ERR_FAIL_NULL_V_MSG(p_callable.get_object(), ERR_INVALID_PARAMETER, "Cannot connect to '" + p_signal + "' to callable '" + String(p_callable) + "': the callable object is null.");
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, "Cannot connect to '" + p_signal + "': the provided callable is not valid: '" + String(p_callable) + "'.");
	}

	SignalRecord *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _is_signal_declared(p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, "In Object of type '" + String(get_class_name()) + "': Attempt to connect nonexistent signal '" + p_signal + "' to callable '" + String(p_callable) + "'.");
		s = &signal_map.insert(p_signal, SignalRecord())->value;
	}

	const Callable &target = *p_callable.get_comparison_base();
	if (ConnectionSlot *existing = s->slot_map.getptr(target)) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->connect_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Signal '" + p_signal + "' is already connected to given callable '" + String(p_callable) + "' in that object.");
	}

	ConnectionSlot slot;
	slot.connection.signal = Signal(this, p_signal);
	slot.connection.callable = p_callable;
	slot.connection.flags = p_flags;
	if (Object *target_object = p_callable.get_object()) {
		slot.incoming_entry = target_object->incoming_connections.push_back(slot.connection);
	}
	slot.connect_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map.insert(target, slot);
	s->emission_list.reset();
	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable, false);
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot disconnect from '" + p_signal + "': the provided callable is null.");
	SignalLock lock(signal_mutex);

	SignalRecord *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _is_signal_declared(p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + p_signal + "', callable: '" + String(p_callable) + "'.");
		ERR_FAIL_NULL_V_MSG(s, false, "Disconnecting nonexistent signal '" + p_signal + "' in '" + to_string() + "'.");
	}

	ConnectionSlot *slot = s->slot_map.getptr(*p_callable.get_comparison_base());
	if (slot == nullptr) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false", "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + p_signal + "', callable: '" + String(p_callable) + "'.");
		return false;
	}

	if (!p_force) {
		slot->connect_count--;
		if (slot->connect_count > 0) {
			return false;
		}
	}

	if (slot->incoming_entry) {
		if (Object *target_object = p_callable.get_object()) {
			target_object->incoming_connections.erase(slot->incoming_entry);
		}
	}
	s->slot_map.erase(*p_callable.get_comparison_base());
	s->emission_list.reset();

	if (s->slot_map.is_empty() && ClassDB::has_signal(get_class_name(), p_signal)) {
		signal_map.erase(p_signal);
	}
	return true;
}

// ---------------------------------------------------------------------------
// User signals

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	ERR_FAIL_COND_MSG(ClassDB::has_signal(get_class_name(), p_signal.name), "User signal's name conflicts with a built-in signal of '" + String(get_class_name()) + "'.");
	SignalLock lock(signal_mutex);
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), "Trying to add already existing signal '" + p_signal.name + "'.");
	SignalRecord s;
	s.user_signal = p_signal;
	signal_map.insert(p_signal.name, s);
}

void Object::_add_user_signal(const String &p_name, const Array &p_args) {
	SignalLock lock(signal_mutex);
	MethodInfo mi;
	mi.name = p_name;
	for (int i = 0; i < p_args.size(); i++) {
		const Variant &arg = p_args[i];
		const Dictionary d = arg.get_type() == Variant::DICTIONARY ? Dictionary(arg) : Dictionary();
		PropertyInfo param;
		if (d.has("name")) {
			param.name = String(d["name"]);
		}
		if (d.has("type")) {
			// Readers of signal descriptions expect a Variant type here.
			const int64_t type = int64_t(d["type"]);
			if (type >= 0 && type < int64_t(Variant::VARIANT_MAX)) {
				param.type = Variant::Type(type);
			} else {
				ERR_PRINT("Invalid type " + itos(type) + " for argument " + itos(i) + " of user signal '" + p_name + "'; using a nil type.");
			}
		}
		mi.arguments.push_back(param);
	}
	add_user_signal(mi);
	if (SignalRecord *s = signal_map.getptr(p_name)) {
		s->removable = true;
	}
}

void Object::_remove_user_signal(const StringName &p_name) {
	SignalLock lock(signal_mutex);
	SignalRecord *s = signal_map.getptr(p_name);
	ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
	ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
	for (const KeyValuePair<Callable, ConnectionSlot> &E : s->slot_map) {
		Object *target = E.key.get_object();
		if (target && E.value.incoming_entry) {
			target->incoming_connections.erase(E.value.incoming_entry);
		}
	}
	signal_map.erase(p_name);
}

void Object::notify_property_list_changed() {
	emit_signalp(property_list_changed_name.get(), nullptr, 0);
}

// ---------------------------------------------------------------------------
// Script-facing lists

Array Object::_get_signal_list() const {
	List<MethodInfo> signal_list;
	get_signal_list(&signal_list);
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const List<MethodInfo>::Element *E = signal_list.front(); E; E = E->next()) {
		ret.push_back(E->get().to_dictionary());
	}
	return ret;
}

Array Object::_get_signal_connection_list(const StringName &p_signal) const {
	List<SignalConnection> conns;
	get_all_signal_connections(&conns);
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const List<SignalConnection>::Element *E = conns.front(); E; E = E->next()) {
		if (E->get().signal.get_name() == p_signal) {
			ret.push_back(Variant(E->get()));
		}
	}
	return ret;
}

Array Object::_get_incoming_connections() const {
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const List<SignalConnection>::Element *E = incoming_connections.front(); E; E = E->next()) {
		ret.push_back(Variant(E->get()));
	}
	return ret;
}

// ---------------------------------------------------------------------------
// Emission

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (signals_blocked) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	if (signal_mutex) {
		signal_mutex->lock();
	}
	SignalRecord *s = signal_map.getptr(p_name);
	if (s == nullptr) {
		if (signal_mutex) {
			signal_mutex->unlock();
		}
		// Only a scripted object can name a signal its class lacks; the class
		// look-up is skipped for the others (most emissions reach no one).
		if (script_instance && !ClassDB::has_signal(get_class_name(), p_name) && !script_declares_signal(script_instance, p_name)) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!signal_is_valid && script_instance && !script_instance->get_script()->has_script_signal(p_name)\" is true. Returning: ERR_UNAVAILABLE", "Can't emit non-existing signal \"" + p_name + "\".");
		}
		return ERR_UNAVAILABLE;
	}
	if (s->emission_list.get() == nullptr) {
		s->emission_list.reset(EmissionList::build(s->slot_map));
	}
	// This emission's own reference: the record may change or go meanwhile.
	const EmissionListRef list_ref = s->emission_list;
	const EmissionList &snapshot = *list_ref.get();
	// One-shot connections go before any call of this emission is made.
	for (uint32_t i = 0; i < snapshot.size(); i++) {
		if (snapshot.flag(i) & CONNECT_ONE_SHOT) {
			_disconnect(p_name, snapshot.callable(i), false);
		}
	}
	if (signal_mutex) {
		signal_mutex->unlock();
	}

	const ObjectID emitter_id = get_instance_id();
	emission_lock_count.ref();
	RefCounted *keep_alive = nullptr;
	if (is_ref_counted()) {
		RefCounted *rc = static_cast<RefCounted *>(this);
		if (rc->reference()) {
			keep_alive = rc;
		}
	}

	Error err = OK;
	{
		const Variant source(this);
		const Variant **extended_args = nullptr;
		Object *emitter = this;

		for (uint32_t i = 0; i < snapshot.size(); i++) {
			const Callable &callable = snapshot.callable(i);
			const uint32_t flags = snapshot.flag(i);
			if (!callable.is_valid()) {
				continue;
			}

			const Variant **args = p_args;
			int argc = p_argcount;
			if (flags & CONNECT_APPEND_SOURCE_OBJECT) {
				// The source goes before the arguments the callable unbinds, so
				// that it reaches the target as its last argument.
				const int k = p_argcount - callable.get_unbound_arguments_count();
				if (k >= 0) {
					if (extended_args == nullptr) {
						extended_args = static_cast<const Variant **>(Memory::alloc_static(sizeof(Variant *) * size_t(p_argcount + 1)));
					}
					for (int j = 0; j < k; j++) {
						extended_args[j] = p_args[j];
					}
					extended_args[k] = &source;
					for (int j = k; j < p_argcount; j++) {
						extended_args[j + 1] = p_args[j];
					}
					args = extended_args;
					argc = p_argcount + 1;
				}
			}

			if (flags & CONNECT_DEFERRED) {
				if (CallQueue *queue = MessageQueue::get_singleton()) {
					queue->push_callablep(callable, args, argc, true);
				} else {
					ERR_PRINT("No message queue to defer the call from signal '" + p_name + "' to callable: " + String(callable) + ".");
				}
				continue;
			}

			// A callee may free a non-reference-counted emitter: after each
			// call the emitter is looked up again, and the flag is touched
			// only while it is alive.
			if (emitter) {
				emitter->emitting_signal = true;
			}
			Callable::CallError ce;
			Variant ret;
			callable.callp(args, argc, ret, ce);
			emitter = ObjectDB::get_instance(emitter_id);
			if (emitter) {
				emitter->emitting_signal = false;
			}

			if (ce.error != Callable::CallError::CALL_OK) {
				const Object *target = callable.get_object();
				// A target whose class is not registered yet is still being
				// constructed: its methods cannot be found, stay silent.
				if (target && ce.error == Callable::CallError::CALL_METHOD_NOT_FOUND && !ClassDB::class_exists(target->get_class_name())) {
					continue;
				}
				_err_print_error("emit_signalp", __FILE__, __LINE__, "Error calling from signal '" + String(p_name) + "' to callable: " + Variant::get_callable_error_text(callable, args, argc, ce) + ".");
				err = ERR_METHOD_NOT_FOUND;
			}
		}

		if (extended_args) {
			Memory::free_static(extended_args);
		}
		if (keep_alive && keep_alive->unreference()) {
			// The source value still holds a reference, so this only runs when
			// the emission's own reference was the last one.
			memdelete(keep_alive);
			keep_alive = nullptr;
		}
	}

	if (Object *self = ObjectDB::get_instance(emitter_id)) {
		self->emission_lock_count.unref();
	}
	return err;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	const Variant::Type type = p_args[0]->get_type();
	if (type != Variant::STRING_NAME && type != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	return emit_signalp(signal, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1);
}

// ---------------------------------------------------------------------------
// Teardown, run by the destructor

void Object::_clear_connections() {
	SignalLock lock(signal_mutex);
	// Outgoing: take each connection's copy out of its live target.
	for (KeyValuePair<StringName, SignalRecord> &S : signal_map) {
		for (KeyValuePair<Callable, ConnectionSlot> &E : S.value.slot_map) {
			Object *target = E.key.get_object();
			if (target && E.value.incoming_entry) {
				target->incoming_connections.erase(E.value.incoming_entry);
			}
		}
	}
	signal_map.clear();

	// Incoming: the sources disconnect, which erases our copy; where that
	// fails (source gone, record missing) the copy is erased here.
	while (!incoming_connections.is_empty()) {
		const SignalConnection c = incoming_connections.front()->get();
		Object *source = c.signal.get_object();
		if (source && c.callable.get_object() && source->_disconnect(c.signal.get_name(), c.callable, true)) {
			if (!incoming_connections.is_empty() && incoming_connections.front()->get().signal == c.signal && incoming_connections.front()->get().callable == c.callable) {
				// The source found the slot but its entry was not ours.
				incoming_connections.erase(incoming_connections.front());
			}
			continue;
		}
		incoming_connections.erase(incoming_connections.front());
	}
}
