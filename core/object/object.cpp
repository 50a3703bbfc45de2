#include "core/object/object.h"

#include "core/io/resource.h"
#include "core/object/message_queue.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/templates/hash_set.h"

#include <alloca.h>

// ---------------------------------------------------------------------------
// Type records

namespace {
// Serialises the creation of static type records.
BinaryMutex vxtype_lock;
} // namespace

VXType::VXType(const VXType *p_parent, const StringName &p_name, const void *p_class_ptr, FillHooks p_fill) :
		parent_type(p_parent), name(p_name), class_ptr(p_class_ptr) {
	ancestor_names.push_back(name);
	if (parent_type) {
		for (int64_t i = 0; i < parent_type->ancestor_names.size(); i++) {
			ancestor_names.push_back(parent_type->ancestor_names[i]);
		}
	}
	if (p_fill) {
		p_fill(hooks);
	}
}

bool VXType::has_class_ptr(const void *p_class_ptr) const {
	for (const VXType *type = this; type; type = type->parent_type) {
		if (type->class_ptr == p_class_ptr && p_class_ptr != nullptr) {
			return true;
		}
	}
	return false;
}

void VXType::ensure_static(std::atomic<VXType *> *p_slot, const char *p_name, const VXType *p_parent, const void *p_class_ptr, FillHooks p_fill) {
	MutexLock lock(vxtype_lock);
	if (p_slot->load(std::memory_order_relaxed) != nullptr) {
		return;
	}
	VXType *type = memnew(VXType(p_parent, StringName(p_name), p_class_ptr, p_fill));
	ClassDB::vxtype_autorelease_pool.push_back(p_slot);
	p_slot->store(type, std::memory_order_release);
}

void VXType::initialize() const {
	if (initialized.load(std::memory_order_acquire)) {
		return;
	}
	// Two threads creating the first objects of a class must not both
	// register it: the flag is tested again under the write lock.
	ClassDB::Lock lock(ClassDB::LOCK_WRITE);
	if (initialized.load(std::memory_order_relaxed)) {
		return;
	}
	if (parent_type) {
		parent_type->initialize();
	}
	ClassDB::_add_class(*this, parent_type);
	if (hooks.bind_methods) {
		hooks.bind_methods();
	}
	if (hooks.bind_compatibility_methods) {
		hooks.bind_compatibility_methods();
	}
	const_cast<std::atomic<bool> &>(initialized).store(true, std::memory_order_release);
}

void ObjectVXExtension::create_vxtype() {
	ERR_FAIL_COND(vxtype);
	const VXType *parent_type = ClassDB::get_vxtype(parent_class_name);
	vxtype = memnew(VXType(parent_type, class_name));
}

void ObjectVXExtension::destroy_vxtype() {
	ERR_FAIL_COND(!vxtype);
	memdelete(vxtype);
	vxtype = nullptr;
}

// ---------------------------------------------------------------------------
// Object

namespace {
void notify_forward_chain(const VXType *p_type, Object *p_object, int p_what) {
	if (p_type == nullptr) {
		return;
	}
	notify_forward_chain(p_type->get_parent_type(), p_object, p_what);
	if (p_type->get_hooks().notification) {
		p_type->get_hooks().notification(p_object, p_what);
	}
}

bool set_chain(const VXType *p_type, Object *p_object, const StringName &p_name, const Variant &p_value) {
	if (p_type == nullptr) {
		return false;
	}
	if (set_chain(p_type->get_parent_type(), p_object, p_name, p_value)) {
		return true;
	}
	return p_type->get_hooks().set && p_type->get_hooks().set(p_object, p_name, p_value);
}

void property_list_chain(const VXType *p_type, const Object *p_object, List<PropertyInfo> *p_list, bool p_reversed);

void property_list_level(const VXType *p_type, const Object *p_object, List<PropertyInfo> *p_list) {
	const String name = p_type->get_name();
	p_list->push_back(PropertyInfo(Variant::NIL, name, PROPERTY_HINT_NONE, name, PROPERTY_USAGE_CATEGORY));
	ClassDB::get_property_list(p_type->get_name(), p_list, true, p_object);
	if (p_type->get_hooks().get_property_list) {
		p_type->get_hooks().get_property_list(p_object, p_list);
	}
}

void property_list_chain(const VXType *p_type, const Object *p_object, List<PropertyInfo> *p_list, bool p_reversed) {
	if (p_type == nullptr) {
		return;
	}
	if (!p_reversed) {
		property_list_chain(p_type->get_parent_type(), p_object, p_list, p_reversed);
	}
	property_list_level(p_type, p_object, p_list);
	if (p_reversed) {
		property_list_chain(p_type->get_parent_type(), p_object, p_list, p_reversed);
	}
}

void validate_chain(const VXType *p_type, const Object *p_object, PropertyInfo &p_property) {
	if (p_type == nullptr) {
		return;
	}
	validate_chain(p_type->get_parent_type(), p_object, p_property);
	if (p_type->get_hooks().validate_property) {
		p_type->get_hooks().validate_property(p_object, p_property);
	}
}
} // namespace

const VXType &Object::get_vxtype_static() {
	VXType *type = _vx_type_slot.load(std::memory_order_acquire);
	if (likely(type)) {
		return *type;
	}
	VXType::ensure_static(&_vx_type_slot, "Object", nullptr, &_vx_class_marker, [](VXTypeHooks &r_hooks) {
		r_hooks.bind_methods = &Object::_bind_methods;
	});
	return *_vx_type_slot.load(std::memory_order_acquire);
}

void Object::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_class"), &Object::get_class);
	ClassDB::bind_method(D_METHOD("is_class", "class"), &Object::is_class);
	ClassDB::bind_method(D_METHOD("set", "property", "value"), &Object::_set_bind);
	ClassDB::bind_method(D_METHOD("get", "property"), &Object::_get_bind);
	ClassDB::bind_method(D_METHOD("set_indexed", "property_path", "value"), &Object::_set_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_indexed", "property_path"), &Object::_get_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_property_list"), &Object::_get_property_list_bind);
	ClassDB::bind_method(D_METHOD("get_method_list"), &Object::_get_method_list_bind);
	ClassDB::bind_method(D_METHOD("property_can_revert", "property"), &Object::property_can_revert);
	ClassDB::bind_method(D_METHOD("property_get_revert", "property"), &Object::property_get_revert);
	ClassDB::bind_method(D_METHOD("notification", "what", "reversed"), &Object::notification, false);
	ClassDB::bind_method(D_METHOD("to_string"), &Object::to_string);
	ClassDB::bind_method(D_METHOD("get_instance_id"), &Object::get_instance_id);
	ClassDB::bind_method(D_METHOD("set_script", "script"), &Object::set_script);
	ClassDB::bind_method(D_METHOD("get_script"), &Object::get_script);

	ClassDB::bind_method(D_METHOD("set_meta", "name", "value"), &Object::set_meta);
	ClassDB::bind_method(D_METHOD("remove_meta", "name"), &Object::remove_meta);
	ClassDB::bind_method(D_METHOD("get_meta", "name", "default"), &Object::get_meta, Variant());
	ClassDB::bind_method(D_METHOD("has_meta", "name"), &Object::has_meta);
	ClassDB::bind_method(D_METHOD("get_meta_list"), &Object::_get_meta_list_bind);
	ClassDB::bind_method(D_METHOD("add_user_signal", "signal", "arguments"), &Object::_add_user_signal, Array());
	ClassDB::bind_method(D_METHOD("has_user_signal", "signal"), &Object::has_user_signal);
	ClassDB::bind_method(D_METHOD("remove_user_signal", "signal"), &Object::_remove_user_signal);

	MethodInfo emit_info("emit_signal", PropertyInfo(Variant::STRING_NAME, "signal"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "emit_signal", &Object::_emit_signal, emit_info);
	MethodInfo call_info("call", PropertyInfo(Variant::STRING_NAME, "method"));
	call_info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call", &Object::_call_bind, call_info);
	MethodInfo call_deferred_info("call_deferred", PropertyInfo(Variant::STRING_NAME, "method"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred", &Object::_call_deferred_bind, call_deferred_info);
	ClassDB::bind_method(D_METHOD("set_deferred", "property", "value"), &Object::set_deferred);
	ClassDB::bind_method(D_METHOD("callv", "method", "arg_array"), &Object::callv);
	ClassDB::bind_method(D_METHOD("has_method", "method"), &Object::has_method);
	ClassDB::bind_method(D_METHOD("get_method_argument_count", "method"), &Object::_get_method_argument_count_bind);

	ClassDB::bind_method(D_METHOD("has_signal", "signal"), &Object::has_signal);
	ClassDB::bind_method(D_METHOD("get_signal_list"), &Object::_get_signal_list);
	ClassDB::bind_method(D_METHOD("get_signal_connection_list", "signal"), &Object::_get_signal_connection_list);
	ClassDB::bind_method(D_METHOD("get_incoming_connections"), &Object::_get_incoming_connections);
	ClassDB::bind_method(D_METHOD("connect", "signal", "callable", "flags"), &Object::connect, 0);
	ClassDB::bind_method(D_METHOD("disconnect", "signal", "callable"), &Object::disconnect);
	ClassDB::bind_method(D_METHOD("is_connected", "signal", "callable"), &Object::is_connected);
	ClassDB::bind_method(D_METHOD("has_connections", "signal"), &Object::has_connections);
	ClassDB::bind_method(D_METHOD("set_block_signals", "enable"), &Object::set_block_signals);
	ClassDB::bind_method(D_METHOD("is_blocking_signals"), &Object::is_blocking_signals);
	ClassDB::bind_method(D_METHOD("notify_property_list_changed"), &Object::notify_property_list_changed);
	ClassDB::bind_method(D_METHOD("set_message_translation", "enable"), &Object::set_message_translation);
	ClassDB::bind_method(D_METHOD("can_translate_messages"), &Object::can_translate_messages);
	ClassDB::bind_method(D_METHOD("tr", "message", "context"), &Object::tr, StringName());
	ClassDB::bind_method(D_METHOD("tr_n", "message", "plural_message", "n", "context"), &Object::tr_n, StringName());
	ClassDB::bind_method(D_METHOD("get_translation_domain"), &Object::get_translation_domain);
	ClassDB::bind_method(D_METHOD("set_translation_domain", "domain"), &Object::set_translation_domain);
	ClassDB::bind_method(D_METHOD("is_queued_for_deletion"), &Object::is_queued_for_deletion);
	ClassDB::bind_method(D_METHOD("cancel_free"), &Object::cancel_free);

	ClassDB::add_virtual_method("Object", MethodInfo("free"), false);
	ClassDB::add_signal("Object", MethodInfo("script_changed"));
	ClassDB::add_signal("Object", MethodInfo("property_list_changed"));
	ClassDB::add_virtual_method("Object", MethodInfo("_init"), true, Vector<String>(), true);
	MethodInfo to_string_info("_to_string");
	to_string_info.return_info.type = Variant::STRING;
	ClassDB::add_virtual_method("Object", to_string_info, true, Vector<String>(), true);
	MethodInfo notification_info("_notification", PropertyInfo(Variant::INT, "what"));
	notification_info.argument_metadata.push_back(ARG_META_INT32);
	ClassDB::add_virtual_method("Object", notification_info, true, Vector<String>(), true);
	MethodInfo set_info("_set", PropertyInfo(Variant::STRING_NAME, "property"), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	set_info.return_info.type = Variant::BOOL;
	ClassDB::add_virtual_method("Object", set_info, true, Vector<String>(), true);

	ClassDB::bind_integer_constant("Object", StringName(), "NOTIFICATION_POSTINITIALIZE", NOTIFICATION_POSTINITIALIZE);
	ClassDB::bind_integer_constant("Object", StringName(), "NOTIFICATION_PREDELETE", NOTIFICATION_PREDELETE);
	ClassDB::bind_integer_constant("Object", StringName(), "NOTIFICATION_EXTENSION_RELOADED", NOTIFICATION_EXTENSION_RELOADED);
	ClassDB::bind_integer_constant("Object", "ConnectFlags", "CONNECT_DEFERRED", CONNECT_DEFERRED);
	ClassDB::bind_integer_constant("Object", "ConnectFlags", "CONNECT_PERSIST", CONNECT_PERSIST);
	ClassDB::bind_integer_constant("Object", "ConnectFlags", "CONNECT_ONE_SHOT", CONNECT_ONE_SHOT);
	ClassDB::bind_integer_constant("Object", "ConnectFlags", "CONNECT_REFERENCE_COUNTED", CONNECT_REFERENCE_COUNTED);
	ClassDB::bind_integer_constant("Object", "ConnectFlags", "CONNECT_APPEND_SOURCE_OBJECT", CONNECT_APPEND_SOURCE_OBJECT);
}

void Object::_construct_object(bool p_reference) {
	_ancestry_mask = p_reference ? uint32_t(ANCESTOR_REF_COUNTED) : 0u;
	signals_blocked = false;
	_message_translation = true;
	emitting_signal = false;
	_deletion_allowed = false;
	_queued_for_deletion = false;
	_instance_id = ObjectDB::add_instance(this);
	emission_lock_count.init(1);
}

Object::Object() {
	_construct_object(false);
}

Object::Object(bool p_reference) {
	_construct_object(p_reference);
}

Object::~Object() {
	if (emitting_signal) {
		ERR_PRINT("Object '" + to_string() + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
	}
	// While still registered, so that the sources can resolve this object.
	_clear_connections();
	if (_instance_id.is_valid()) {
		ObjectDB::remove_instance(this);
		_instance_id = ObjectID();
	}
	_deletion_allowed = true;
	if (_instance_bindings) {
		for (uint32_t i = 0; i < _instance_binding_count; i++) {
			if (_instance_bindings[i].on_free) {
				_instance_bindings[i].on_free(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		Memory::free_static(_instance_bindings);
		_instance_bindings = nullptr;
	}
	if (signal_mutex) {
		signal_mutex->~Mutex();
		signal_mutex = nullptr;
	}
}

void Object::postinitialize_class() {
	_vxtype_cache = &_get_vxtypev();
	_vxtype_cache->initialize();
}

void Object::postinitialize_notify() {
	// A creator may run this step late; an existing mutex is kept.
	if (signal_mutex == nullptr && uses_signal_mutex()) {
		signal_mutex = new (signal_mutex_storage) Mutex;
	}
	notification_forward(NOTIFICATION_POSTINITIALIZE);
}

bool Object::predelete() {
	_deletion_allowed = true;
	notification_reversed(NOTIFICATION_PREDELETE);
	if (!_deletion_allowed) {
		return false;
	}
	return predelete_release();
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = p_instance;
}

bool Object::predelete_release() {
	_vxtype_cache = nullptr;
	notification_reversed(NOTIFICATION_PREDELETE_RELEASE);
	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (_extension) {
		if (_extension->free_instance) {
			_extension->free_instance(_extension->class_userdata, _extension_instance);
		}
		_extension = nullptr;
		_extension_instance = nullptr;
	}
	return true;
}

void Object::notification(int p_notification, bool p_reversed) {
	if (p_reversed) {
		notification_reversed(p_notification);
	} else {
		notification_forward(p_notification);
	}
}

void Object::notification_forward(int p_notification) {
	_notification_forwardv(p_notification);
	if (_extension) {
		if (_extension->notify) {
			_extension->notify(_extension_instance, p_notification, false);
		} else if (_extension->notify_basic) {
			_extension->notify_basic(_extension_instance, p_notification);
		}
	}
	if (script_instance) {
		script_instance->notification(p_notification, false);
	}
}

void Object::notification_reversed(int p_notification) {
	if (script_instance) {
		script_instance->notification(p_notification, true);
	}
	if (_extension) {
		if (_extension->notify) {
			_extension->notify(_extension_instance, p_notification, true);
		} else if (_extension->notify_basic) {
			_extension->notify_basic(_extension_instance, p_notification);
		}
	}
	_notification_backwardv(p_notification);
}

void Object::_notification_forwardv(int p_what) {
	notify_forward_chain(&_get_vxtype(), this, p_what);
}

void Object::_notification_backwardv(int p_what) {
	for (const VXType *type = &_get_vxtype(); type; type = type->get_parent_type()) {
		if (type->get_hooks().notification) {
			type->get_hooks().notification(this, p_what);
		}
	}
}

bool Object::_setv(const StringName &p_name, const Variant &p_value) {
	return set_chain(&_get_vxtype(), this, p_name, p_value);
}

bool Object::_getv(const StringName &p_name, Variant &r_ret) const {
	for (const VXType *type = &_get_vxtype(); type; type = type->get_parent_type()) {
		if (type->get_hooks().get && type->get_hooks().get(this, p_name, r_ret)) {
			return true;
		}
	}
	return false;
}

void Object::_validate_propertyv(PropertyInfo &p_property) const {
	validate_chain(&_get_vxtype(), this, p_property);
}

bool Object::_property_can_revertv(const StringName &p_name) const {
	for (const VXType *type = &_get_vxtype(); type; type = type->get_parent_type()) {
		if (type->get_hooks().property_can_revert && type->get_hooks().property_can_revert(this, p_name)) {
			return true;
		}
	}
	return false;
}

bool Object::_property_get_revertv(const StringName &p_name, Variant &r_property) const {
	for (const VXType *type = &_get_vxtype(); type; type = type->get_parent_type()) {
		if (type->get_hooks().property_get_revert && type->get_hooks().property_get_revert(this, p_name, r_property)) {
			return true;
		}
	}
	return false;
}

void Object::_get_property_listv(List<PropertyInfo> *p_list, bool p_reversed) const {
	property_list_chain(&_get_vxtype(), this, p_list, p_reversed);
}

bool Object::is_class(const String &p_class) const {
	const Vector<StringName> &names = _get_vxtype().get_ancestor_names();
	for (int64_t i = 0; i < names.size(); i++) {
		if (names[i] == p_class) {
			return true;
		}
	}
	return false;
}

void Object::set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks) {
	if (_instance_bindings == nullptr) {
		_instance_bindings = static_cast<InstanceBinding *>(Memory::alloc_static(sizeof(InstanceBinding)));
		ERR_FAIL_NULL(_instance_bindings);
		new (static_cast<void *>(_instance_bindings)) InstanceBinding;
		_instance_binding_count = 1;
	} else {
		ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	}
	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].on_free = p_callbacks ? p_callbacks->on_free : nullptr;
	_instance_bindings[0].on_reference = p_callbacks ? p_callbacks->on_reference : nullptr;
}

void *Object::get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].binding != nullptr || p_callbacks == nullptr) {
			return _instance_bindings[i].binding;
		}
		// An earlier creation gave null: create again into the same entry,
		// so the binding is found by later lookups and nothing piles up.
		_instance_bindings[i].on_free = p_callbacks->on_free;
		_instance_bindings[i].on_reference = p_callbacks->on_reference;
		_instance_bindings[i].binding = p_callbacks->on_create ? p_callbacks->on_create(p_token, this) : nullptr;
		return _instance_bindings[i].binding;
	}
	if (p_callbacks == nullptr) {
		return nullptr;
	}
	const uint32_t capacity = _instance_binding_count ? next_power_of_2(_instance_binding_count) : 0;
	if (_instance_binding_count + 1 > capacity) {
		const uint32_t new_capacity = capacity ? capacity * 2 : 1;
		InstanceBinding *grown = static_cast<InstanceBinding *>(Memory::realloc_static(_instance_bindings, sizeof(InstanceBinding) * new_capacity));
		ERR_FAIL_NULL_V(grown, nullptr);
		_instance_bindings = grown;
	}
	InstanceBinding &entry = _instance_bindings[_instance_binding_count];
	new (static_cast<void *>(&entry)) InstanceBinding;
	entry.token = p_token;
	entry.on_free = p_callbacks->on_free;
	entry.on_reference = p_callbacks->on_reference;
	entry.binding = p_callbacks->on_create ? p_callbacks->on_create(p_token, this) : nullptr;
	_instance_binding_count++;
	return entry.binding;
}

bool Object::has_instance_binding(void *p_token) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return true;
		}
	}
	return false;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].on_free) {
			_instance_bindings[i].on_free(p_token, this, _instance_bindings[i].binding);
		}
		for (uint32_t j = i + 1; j < _instance_binding_count; j++) {
			_instance_bindings[j - 1] = _instance_bindings[j];
		}
		_instance_bindings[_instance_binding_count - 1] = InstanceBinding();
		_instance_binding_count--;
		return;
	}
}

void Object::_vxvirtual_init_method_ptr(uint32_t p_hash, void *&r_slot, const StringName &p_name, bool p_compatibility) const {
	r_slot = nullptr;
	ERR_FAIL_NULL(_extension);
	const ObjectVXExtension &ext = *_extension;
	if (ext.virtual_data_lookup_with_hash && ext.virtual_call_with_data) {
		r_slot = ext.virtual_data_lookup_with_hash(ext.class_userdata, &p_name, p_hash);
	} else if (ext.virtual_lookup_with_hash) {
		r_slot = ext.virtual_lookup_with_hash(ext.class_userdata, &p_name, p_hash);
	} else {
		// A name-only lookup cannot tell an older signature from the current
		// one: it is not asked when older signatures exist.
		const bool has_older = !p_compatibility && !ClassDB::get_virtual_method_compatibility_hashes(get_class_name(), p_name).is_empty();
		if (!has_older) {
			if (ext.virtual_data_lookup && ext.virtual_call_with_data) {
				r_slot = ext.virtual_data_lookup(ext.class_userdata, &p_name);
			} else if (ext.virtual_lookup) {
				r_slot = ext.virtual_lookup(ext.class_userdata, &p_name);
			}
		}
	}
	if (r_slot == nullptr) {
		r_slot = VIRTUAL_NOT_FOUND;
	}
}

void Object::refresh_vxtype_cache() {
	_vxtype_cache = (_extension && _extension->vxtype) ? _extension->vxtype : &_get_vxtypev();
}

StringName Object::get_class_name_for_library(const void *p_library) const {
	if (_extension && _extension->library == p_library) {
		return _extension->class_name;
	}
	StringName class_name = get_class_name();
	if (ClassDB::class_exists(class_name) && ClassDB::is_class_exposed(class_name)) {
		return class_name;
	}
	for (class_name = ClassDB::get_parent_class_quiet(class_name); class_name; class_name = ClassDB::get_parent_class_quiet(class_name)) {
		if (ClassDB::is_class_exposed(class_name)) {
			return class_name;
		}
	}
	static const LazyStringName object_name("Object");
	return object_name;
}

void Object::release_instance_id() {
	if (_instance_id.is_null()) {
		return;
	}
	ObjectDB::remove_instance(this);
	_instance_id = ObjectID();
}

String Object::_to_string() {
	return "<" + get_class() + "#" + itos(int64_t(uint64_t(_instance_id))) + ">";
}

String Object::to_string() const {
	if (script_instance) {
		bool valid = false;
		const String text = script_instance->to_string(&valid);
		if (valid) {
			return text;
		}
	}
	return const_cast<Object *>(this)->_to_string();
}

// ---------------------------------------------------------------------------
// Metadata

namespace {
const LazyStringName property_list_changed_signal("property_list_changed");

StringName metadata_property_name(const StringName &p_key) {
	return StringName("metadata/" + String(p_key));
}
} // namespace

bool Object::has_meta(const StringName &p_name) const {
	return _metadata.has(p_name);
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (_metadata.has(p_name)) {
			_metadata.erase(p_name);
			_metadata_properties.erase(metadata_property_name(p_name));
			if (!String(p_name).begins_with("_")) {
				emit_signalp(property_list_changed_signal.get(), nullptr, 0);
			}
		}
		return;
	}
	if (Variant *existing = _metadata.getptr(p_name)) {
		*existing = p_value;
		return;
	}
	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), "Invalid metadata identifier: '" + p_name + "'.");
	Variant *stored = &_metadata.insert(p_name, p_value)->value;
	_metadata_properties[metadata_property_name(p_name)] = stored;
	if (!String(p_name).begins_with("_")) {
		emit_signalp(property_list_changed_signal.get(), nullptr, 0);
	}
}

void Object::remove_meta(const StringName &p_name) {
	set_meta(p_name, Variant());
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	if (const Variant *value = _metadata.getptr(p_name)) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + p_name + "'.");
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValuePair<StringName, Variant> &E : _metadata) {
		p_list->push_back(E.key);
	}
}

void Object::copy_meta_from(const Object *p_object) {
	ERR_FAIL_NULL(p_object);
	List<StringName> keys;
	p_object->get_meta_list(&keys);
	for (const List<StringName>::Element *E = keys.front(); E; E = E->next()) {
		set_meta(E->get(), p_object->get_meta(E->get()));
	}
}

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!_message_translation || !server) {
		return String(p_message);
	}
	return String(server->get_or_add_domain(get_translation_domain())->translate(p_message, p_context));
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!_message_translation || !server) {
		return p_n == 1 ? String(p_message) : String(p_message_plural);
	}
	return String(server->get_or_add_domain(get_translation_domain())->translate_plural(p_message, p_message_plural, p_n, p_context));
}

String Object::get_translation_locale() const {
	TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, String());
	const StringName domain_name = get_translation_domain();
	if (server->has_domain(domain_name)) {
		const String override_locale = server->get_or_add_domain(domain_name)->get_locale_override();
		if (!override_locale.is_empty()) {
			return override_locale;
		}
	}
	return server->get_locale();
}

Array Object::_get_meta_list_bind() const {
	Array ret;
	ret.set_typed(Variant::STRING_NAME, StringName(), Variant());
	for (const KeyValuePair<StringName, Variant> &E : _metadata) {
		ret.push_back(E.key);
	}
	return ret;
}

// ---------------------------------------------------------------------------
// Script attachment

namespace {
const LazyStringName script_name("script");
const LazyStringName script_changed_signal("script_changed");

String script_path(const Ref<Script> &p_script) {
	return p_script->get_path();
}
} // namespace

void Object::set_script(const Variant &p_script) {
	if (get_script() == p_script) {
		return;
	}
	bool previously_freed = false;
	Object *object = p_script.get_validated_object_with_check(previously_freed);
	Ref<Script> s;
	if (object && object->has_ancestry(ANCESTOR_SCRIPT)) {
		s = Ref<Script>(static_cast<Script *>(object));
	}
	// Only nil and an object value holding no object detach. Anything else
	// that is not a script (a number, a freed or a plain object) is refused
	// rather than read as "no script", which would drop the running
	// instance.
	const bool detach = p_script.get_type() == Variant::NIL || (p_script.get_type() == Variant::OBJECT && object == nullptr && !previously_freed);
	if (!detach) {
		ERR_FAIL_COND_MSG(s.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
		ERR_FAIL_COND_MSG(s->is_abstract(), "Cannot set object script. Script '" + script_path(s) + "' should not be abstract.");
		// The old instance would go and no new one come.
		ERR_FAIL_COND_MSG(!s->can_instantiate(), "Cannot set object script. Script '" + script_path(s) + "' cannot be instantiated.");
	}

	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (s.is_valid()) {
		// Held like a call, so that the instance's creation cannot free the
		// object through "free".
		const ObjectID id = _instance_id;
		emission_lock_count.ref();
		ScriptInstance *instance = s->instance_create(this);
		if (ObjectDB::get_instance(id) == this) {
			emission_lock_count.unref();
		}
		if (instance == nullptr) {
			ERR_PRINT("Cannot set object script. Script '" + script_path(s) + "' made no instance.");
		}
		script_instance = instance;
	}
	emit_signalp(property_list_changed_signal.get(), nullptr, 0);
	emit_signalp(script_changed_signal.get(), nullptr, 0);
}

Variant Object::get_script() const {
	if (script_instance == nullptr) {
		return Variant();
	}
	const Ref<Script> script = script_instance->get_script();
	if (script.is_null()) {
		return Variant();
	}
	return Variant(static_cast<const Object *>(script.ptr()));
}

// ---------------------------------------------------------------------------
// Properties

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (script_instance && script_instance->set(p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}
	if (_extension && _extension->set && _extension->set(_extension_instance, &p_name, &p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}
	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		return;
	}
	if (p_name == script_name.get()) {
		set_script(p_value);
		// A refused value leaves the old script in place: the set did not take.
		if (r_valid) {
			bool freed = false;
			const Object *wanted = p_value.get_validated_object_with_check(freed);
			const bool script_value = p_value.get_type() == Variant::NIL || (p_value.get_type() == Variant::OBJECT && !freed);
			*r_valid = script_value && get_script().get_validated_object() == wanted;
		}
		return;
	}
	if (Variant *meta = _metadata_properties.has(p_name) ? _metadata_properties[p_name] : nullptr) {
		*meta = p_value;
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}
	if (String(p_name).begins_with("metadata/")) {
		const StringName key = String(p_name).trim_prefix("metadata/");
		set_meta(key, p_value);
		// A refused key stored nothing: the set did not take.
		if (r_valid) {
			*r_valid = p_value.get_type() == Variant::NIL || has_meta(key);
		}
		return;
	}
	if (_setv(p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}
	if (r_valid) {
		*r_valid = false;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant ret;
	if (script_instance && script_instance->get(p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}
	if (_extension && _extension->get && _extension->get(_extension_instance, &p_name, &ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}
	if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}
	if (p_name == script_name.get()) {
		if (r_valid) {
			*r_valid = true;
		}
		return get_script();
	}
	if (Variant *const *meta = _metadata_properties.getptr(p_name)) {
		if (r_valid) {
			*r_valid = true;
		}
		return **meta;
	}
	if (_getv(p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void Object::setvar(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		set(StringName(p_key), p_value, r_valid);
	}
}

Variant Object::getvar(const Variant &p_key, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		return get(StringName(p_key), r_valid);
	}
	return Variant();
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}
	bool local_valid = false;
	if (!r_valid) {
		r_valid = &local_valid;
	}

	List<Variant> value_stack;
	value_stack.push_back(get(p_names[0], r_valid));
	if (!*r_valid) {
		value_stack.clear();
		return;
	}
	for (int64_t i = 1; i < p_names.size() - 1; i++) {
		bool member_valid = false;
		value_stack.push_back(value_stack.back()->get().get_named(p_names[i], member_valid));
		*r_valid = member_valid;
		if (!member_valid) {
			value_stack.clear();
			return;
		}
	}
	value_stack.push_back(p_value);

	// Back up the chain: each member is written into a copy of its owner;
	// the object itself is touched only once every step succeeded.
	for (int64_t i = p_names.size() - 1; i >= 1; i--) {
		bool member_valid = false;
		value_stack.back()->prev()->get().set_named(p_names[i], value_stack.back()->get(), member_valid);
		value_stack.erase(value_stack.back());
		*r_valid = member_valid;
		if (!member_valid) {
			value_stack.clear();
			return;
		}
	}
	set(p_names[0], value_stack.back()->get(), r_valid);
	value_stack.erase(value_stack.back());
	ERR_FAIL_COND(!value_stack.is_empty());
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int64_t i = 1; i < p_names.size(); i++) {
		current = current.get_named(p_names[i], valid);
		if (!valid) {
			break;
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

void Object::_set_indexed_bind(const NodePath &p_path, const Variant &p_value) {
	set_indexed(p_path.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_path) const {
	return get_indexed(p_path.get_as_property_path().get_subnames());
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}
	for (const ObjectVXExtension *current = _extension; current; current = current->parent) {
		const String name = current->class_name;
		p_list->push_back(PropertyInfo(Variant::NIL, name, PROPERTY_HINT_NONE, name, PROPERTY_USAGE_CATEGORY));
		ClassDB::get_property_list(current->class_name, p_list, true, this);
		if (current->get_property_list) {
			uint32_t count = 0;
			const ExtensionPropertyInfo *list = current->get_property_list(_extension_instance, &count);
			for (uint32_t i = 0; list && i < count; i++) {
				PropertyInfo pinfo;
				pinfo.type = Variant::Type(list[i].type);
				pinfo.name = list[i].name ? String(*list[i].name) : String();
				pinfo.class_name = list[i].class_name ? *list[i].class_name : StringName();
				pinfo.hint = PropertyHint(list[i].hint);
				pinfo.hint_string = list[i].hint_string ? *list[i].hint_string : String();
				pinfo.usage = list[i].usage;
				p_list->push_back(pinfo);
			}
			if (current->free_property_list) {
				current->free_property_list(_extension_instance, list, count);
			} else if (current->free_property_list_basic) {
				current->free_property_list_basic(_extension_instance, list);
			}
		}
	}
	_get_property_listv(p_list, p_reversed);
	if (!is_class("Script")) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	}
	if (!p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}
	for (const KeyValuePair<StringName, Variant> &E : _metadata) {
		PropertyInfo pi(E.value.get_type(), "metadata/" + String(E.key));
		if (E.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			const Object *obj = E.value.get_validated_object();
			if (obj && obj->has_ancestry(ANCESTOR_SCRIPT)) {
				pi.hint_string = "Script";
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = "Resource";
			}
		}
		p_list->push_back(pi);
	}
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_propertyv(p_property);
	if (_extension && _extension->validate_property) {
		const StringName name = p_property.name;
		ExtensionPropertyInfo info;
		info.type = uint32_t(p_property.type);
		info.name = &name;
		info.class_name = &p_property.class_name;
		info.hint = uint32_t(p_property.hint);
		info.hint_string = &p_property.hint_string;
		info.usage = p_property.usage;
		if (_extension->validate_property(_extension_instance, &info)) {
			p_property.type = Variant::Type(info.type);
			p_property.name = info.name ? String(*info.name) : String();
			p_property.class_name = info.class_name ? *info.class_name : StringName();
			p_property.hint = PropertyHint(info.hint);
			p_property.hint_string = info.hint_string ? *info.hint_string : String();
			p_property.usage = info.usage;
		}
	}
	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance) {
		script_instance->get_method_list(p_list);
	}
}

Variant::Type Object::get_declared_property_type(const StringName &p_property, bool *r_valid) const {
	bool valid = false;
	const Variant::Type type = ClassDB::get_property_type(get_class_name(), p_property, &valid);
	if (valid) {
		if (r_valid) {
			*r_valid = true;
		}
		return type;
	}
	if (script_instance) {
		return script_instance->get_property_variant_type(p_property, r_valid);
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant::NIL;
}

Variant::Type Object::get_declared_property_type_indexed(const Vector<StringName> &p_path, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_path.is_empty()) {
		return Variant::NIL;
	}
	bool valid = false;
	const Variant::Type first = get_declared_property_type(p_path[0], &valid);
	if (!valid) {
		return Variant::NIL;
	}
	Variant current;
	Callable::CallError ce;
	Variant::construct(first, current, nullptr, 0, ce);
	for (int64_t i = 1; i < p_path.size(); i++) {
		const Variant::Type type = current.get_type();
		if (type == Variant::OBJECT || type == Variant::DICTIONARY || type == Variant::ARRAY) {
			return Variant::NIL;
		}
		current = current.get_named(p_path[i], valid);
		if (!valid) {
			return Variant::NIL;
		}
	}
	if (r_valid) {
		*r_valid = true;
	}
	return current.get_type();
}

Array Object::_get_property_list_bind() const {
	List<PropertyInfo> list;
	get_property_list(&list);
	return property_list_to_array(&list);
}

Array Object::_get_method_list_bind() const {
	List<MethodInfo> list;
	get_method_list(&list);
	Array ret;
	for (const List<MethodInfo>::Element *E = list.front(); E; E = E->next()) {
		ret.push_back(E->get().to_dictionary());
	}
	return ret;
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (_extension && _extension->property_can_revert && _extension->property_can_revert(_extension_instance, &p_name)) {
		return true;
	}
	return _property_can_revertv(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (script_instance && script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (_extension && _extension->property_get_revert && _extension->property_get_revert(_extension_instance, &p_name, &ret)) {
		return ret;
	}
	if (_property_get_revertv(p_name, ret)) {
		return ret;
	}
	return Variant();
}

// ---------------------------------------------------------------------------
// Calls

namespace {
const LazyStringName free_name("free");
} // namespace

namespace {
void clear_object_resource_paths(Object *p_object, HashSet<Object *> &p_visited);

// Walks one value; p_visited keeps a resource that reaches itself through its
// properties from being entered again.
void clear_value_resource_paths(const Variant &p_value, HashSet<Object *> &p_visited) {
	switch (p_value.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			const LocalVector<Variant> keys = dict.collect_keys();
			for (uint32_t i = 0; i < keys.size(); i++) {
				clear_value_resource_paths(keys[i], p_visited);
				clear_value_resource_paths(dict[keys[i]], p_visited);
			}
		} break;
		case Variant::ARRAY: {
			const Array arr = p_value;
			for (int i = 0; i < arr.size(); i++) {
				clear_value_resource_paths(arr[i], p_visited);
			}
		} break;
		case Variant::OBJECT: {
			Ref<Resource> res(Object::cast_to<Resource>(p_value.get_validated_object()));
			if (res.is_null() || !res->is_built_in() || p_visited.has(res.ptr())) {
				break;
			}
			p_visited.insert(res.ptr());
			res->set_path(String());
			clear_object_resource_paths(res.ptr(), p_visited);
		} break;
		default:
			break;
	}
}

void clear_object_resource_paths(Object *p_object, HashSet<Object *> &p_visited) {
	List<PropertyInfo> properties;
	p_object->get_property_list(&properties);
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		clear_value_resource_paths(p_object->get(StringName(E->get().name)), p_visited);
	}
}
} // namespace

void Object::clear_internal_resource_paths() {
	HashSet<Object *> visited;
	visited.insert(this);
	clear_object_resource_paths(this, visited);
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_method == free_name.get()) {
		if (p_argcount != 0) {
			r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
			r_error.expected = 0;
			return Variant();
		}
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		if (emission_lock_count.get() > 1) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			r_error.argument = 0;
			ERR_FAIL_V_MSG(Variant(), "Object is locked and can't be freed.");
		}
		memdelete(this);
		r_error.error = Callable::CallError::CALL_OK;
		return Variant();
	}

	const ObjectID id = _instance_id;
	emission_lock_count.ref();
	Variant ret;
	bool answered = false;
	if (script_instance) {
		ret = script_instance->callp(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_INVALID_ARGUMENT:
			case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
			case Callable::CallError::CALL_METHOD_NOT_CONST:
				answered = true;
				break;
			default:
				break;
		}
	}
	if (!answered) {
		MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
		if (method) {
			ret = method->call(this, p_args, p_argcount, r_error);
		} else {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		}
	}
	unlock_after_call(id);
	return ret;
}

void Object::unlock_after_call(ObjectID p_id) {
	// The method may have freed the object.
	if (Object *self = ObjectDB::get_instance(p_id)) {
		self->emission_lock_count.unref();
	}
}

Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_method == free_name.get()) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST;
		return Variant();
	}
	const ObjectID id = _instance_id;
	emission_lock_count.ref();
	Variant ret;
	bool answered = false;
	if (script_instance) {
		ret = script_instance->call_read_only(p_method, p_args, p_argcount, r_error);
		// A script method that is not const lets the class's const bind try.
		answered = r_error.error == Callable::CallError::CALL_OK || r_error.error == Callable::CallError::CALL_INVALID_ARGUMENT || r_error.error == Callable::CallError::CALL_TOO_MANY_ARGUMENTS || r_error.error == Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
	}
	if (!answered) {
		MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
		if (method == nullptr) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		} else if (!method->is_const()) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST;
		} else {
			ret = method->call(this, p_args, p_argcount, r_error);
		}
	}
	if (Object *self = ObjectDB::get_instance(id)) {
		self->emission_lock_count.unref();
	}
	return ret;
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int argc = p_args.size();
	const Variant **argptrs = nullptr;
	if (argc) {
		argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * argc));
		for (int i = 0; i < argc; i++) {
			argptrs[i] = &p_args[i];
		}
	}
	Callable::CallError ce;
	const Variant ret = callp(p_method, argptrs, argc, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " + Variant::get_call_error_text(this, p_method, argptrs, argc, ce) + ".");
	}
	return ret;
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	const Variant::Type type = p_args[0]->get_type();
	if (type != Variant::STRING && type != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	const StringName method = *p_args[0];
	return callp(method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, r_error);
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (r_is_valid) {
		*r_is_valid = true;
	}
	if (p_method == free_name.get()) {
		return 0;
	}
	bool valid = false;
	if (script_instance) {
		const int count = script_instance->get_method_argument_count(p_method, &valid);
		if (valid) {
			return count;
		}
	}
	const int count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
	if (valid) {
		return count;
	}
	if (has_ancestry(ANCESTOR_SCRIPT)) {
		// Bounded, in case a base chain loops back on itself.
		Ref<Script> script(const_cast<Script *>(static_cast<const Script *>(this)));
		for (int depth = 0; script.is_valid() && depth < 1024; depth++) {
			const int script_count = script->get_script_method_argument_count(p_method, &valid);
			if (valid) {
				return script_count;
			}
			script = script->get_base_script();
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

bool Object::has_method(const StringName &p_method) const {
	if (p_method == free_name.get()) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::get_method(get_class_name(), p_method) != nullptr) {
		return true;
	}
	return has_ancestry(ANCESTOR_SCRIPT) && static_cast<const Script *>(this)->has_static_method(p_method);
}

// ---------------------------------------------------------------------------
// ObjectDB

SpinLock ObjectDB::slot_lock;
std::atomic<ObjectDB::ObjectSlot *> ObjectDB::object_slots { nullptr };
ObjectDB::ObjectSlot *ObjectDB::retired_tables[MAX_RETIRED_TABLES] = {};
uint32_t ObjectDB::retired_table_count = 0;
std::atomic<uint32_t> ObjectDB::slot_count { 0 };
std::atomic<uint32_t> ObjectDB::slot_max { 0 };
uint64_t ObjectDB::last_validator = 0;

namespace {

_FORCE_INLINE_ uint64_t slot_validator(uint64_t p_meta) {
	return p_meta & ObjectID::VALIDATOR_MASK;
}

} // namespace

ObjectID ObjectDB::add_instance(Object *p_object) {
	slot_lock.lock();
	uint32_t count = slot_count.load(std::memory_order_relaxed);
	const uint32_t max = slot_max.load(std::memory_order_relaxed);
	ObjectSlot *slots = object_slots.load(std::memory_order_relaxed);
	if (count == max) {
		if (unlikely(count == MAX_SLOTS)) {
			slot_lock.unlock();
			CRASH_COND(slot_count == (1 << 24));
		}
		const uint32_t new_max = max ? max * 2 : 1;
		// A new table: lookups may still be reading the old one, which stays
		// as it is until cleanup.
		ObjectSlot *grown = static_cast<ObjectSlot *>(Memory::alloc_static(sizeof(ObjectSlot) * new_max));
		if (unlikely(grown == nullptr || retired_table_count == MAX_RETIRED_TABLES)) {
			slot_lock.unlock();
			CRASH_NOW_MSG("Out of memory growing the object database.");
		}
		for (uint32_t i = 0; i < max; i++) {
			memnew_placement(&grown[i].meta, std::atomic<uint64_t>(slots[i].meta.load(std::memory_order_relaxed)));
			memnew_placement(&grown[i].object, std::atomic<Object *>(slots[i].object.load(std::memory_order_relaxed)));
		}
		for (uint32_t i = max; i < new_max; i++) {
			memnew_placement(&grown[i].meta, std::atomic<uint64_t>(uint64_t(i) << FREE_SLOT_SHIFT));
			memnew_placement(&grown[i].object, std::atomic<Object *>(nullptr));
		}
		if (slots) {
			retired_tables[retired_table_count++] = slots;
		}
		slots = grown;
		object_slots.store(grown, std::memory_order_release);
		slot_max.store(new_max, std::memory_order_release);
	}
	const uint32_t slot = uint32_t((slots[count].meta.load(std::memory_order_relaxed) & FREE_SLOT_MASK) >> FREE_SLOT_SHIFT);
	if (unlikely(slots[slot].object.load(std::memory_order_relaxed) != nullptr)) {
		slot_lock.unlock();
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != nullptr\" is true. Returning: ObjectID()");
		return ObjectID();
	}
	const bool ref_counted = p_object->is_ref_counted();
	last_validator = (last_validator + 1) & ObjectID::VALIDATOR_MASK;
	if (unlikely(last_validator == 0)) {
		last_validator = 1;
	}
	// The object first, then the validator that makes the slot answer.
	slots[slot].object.store(p_object, std::memory_order_release);
	const uint64_t meta = slots[slot].meta.load(std::memory_order_relaxed) & FREE_SLOT_MASK;
	slots[slot].meta.store(meta | last_validator | (ref_counted ? REF_COUNTED_FLAG : 0), std::memory_order_release);
	slot_count.store(count + 1, std::memory_order_relaxed);
	const ObjectID id = ObjectID::make(slot, last_validator, ref_counted);
	slot_lock.unlock();
	return id;
}

void ObjectDB::remove_instance(Object *p_object) {
	const uint64_t id = uint64_t(p_object->_instance_id);
	const uint32_t slot = uint32_t(id & ObjectID::SLOT_MASK);
	const uint64_t validator = (id >> ObjectID::SLOT_BITS) & ObjectID::VALIDATOR_MASK;

	slot_lock.lock();
	ObjectSlot *slots = object_slots.load(std::memory_order_relaxed);
	if (unlikely(slot >= slot_max.load(std::memory_order_relaxed) || slots[slot].object.load(std::memory_order_relaxed) != p_object)) {
		slot_lock.unlock();
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != p_object\" is true.");
		return;
	}
	if (unlikely(slot_validator(slots[slot].meta.load(std::memory_order_relaxed)) != validator)) {
		slot_lock.unlock();
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].validator != validator\" is true.");
		return;
	}
	const uint32_t count = slot_count.load(std::memory_order_relaxed) - 1;
	slot_count.store(count, std::memory_order_relaxed);
	// The validator goes first, so that no lookup pairs it with a later object.
	slots[slot].meta.store(slots[slot].meta.load(std::memory_order_relaxed) & FREE_SLOT_MASK, std::memory_order_release);
	slots[slot].object.store(nullptr, std::memory_order_release);
	const uint64_t count_meta = slots[count].meta.load(std::memory_order_relaxed);
	slots[count].meta.store((count_meta & ~FREE_SLOT_MASK) | (uint64_t(slot) << FREE_SLOT_SHIFT), std::memory_order_release);
	slot_lock.unlock();
}

void ObjectDB::debug_objects(DebugFunc p_func, void *p_user_data) {
	slot_lock.lock();
	const uint32_t count = slot_count.load(std::memory_order_relaxed);
	const uint32_t max = slot_max.load(std::memory_order_relaxed);
	ObjectSlot *slots = object_slots.load(std::memory_order_relaxed);
	for (uint32_t i = 0, visited = 0; i < max && visited < count; i++) {
		if (slot_validator(slots[i].meta.load(std::memory_order_relaxed))) {
			p_func(slots[i].object.load(std::memory_order_relaxed), p_user_data);
			visited++;
		}
	}
	slot_lock.unlock();
}

void ObjectDB::cleanup() {
	slot_lock.lock();
	const uint32_t count = slot_count.load(std::memory_order_relaxed);
	if (count > 0) {
		WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			// The listing asks the objects themselves, which may resolve ids:
			// copy the live entries and list them without holding the lock.
			struct Leak {
				Object *object;
				ObjectID id;
			};
			Leak *leaks = static_cast<Leak *>(Memory::alloc_static(sizeof(Leak) * count));
			uint32_t leak_count = 0;
			const uint32_t max = slot_max.load(std::memory_order_relaxed);
			const ObjectSlot *slots = object_slots.load(std::memory_order_relaxed);
			for (uint32_t i = 0; leaks && i < max && leak_count < count; i++) {
				const uint64_t meta = slots[i].meta.load(std::memory_order_relaxed);
				if (slot_validator(meta)) {
					leaks[leak_count].object = slots[i].object.load(std::memory_order_relaxed);
					leaks[leak_count].id = ObjectID::make(i, slot_validator(meta), (meta & REF_COUNTED_FLAG) != 0);
					leak_count++;
				}
			}
			slot_lock.unlock();

			MethodBind *node_get_path = ClassDB::get_method("Node", "get_path");
			MethodBind *resource_get_path = ClassDB::get_method("Resource", "get_path");
			Callable::CallError call_error;
			for (uint32_t i = 0; i < leak_count; i++) {
				Object *obj = leaks[i].object;
				String extra_info;
				if (node_get_path && obj->is_class("Node")) {
					extra_info = " - Node path: " + String(node_get_path->call(obj, nullptr, 0, call_error));
				}
				if (resource_get_path && obj->is_class("Resource")) {
					extra_info = " - Resource path: " + String(resource_get_path->call(obj, nullptr, 0, call_error));
				}
				const RefCounted *ref_counted = Object::cast_to<RefCounted>(obj);
				if (ref_counted) {
					extra_info = " - Reference count: " + itos(ref_counted->get_reference_count());
				}
				print_line("Leaked instance: " + String(obj->get_class_name()) + ":" + uitos(uint64_t(leaks[i].id)) + extra_info);
			}
			print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
			if (leaks) {
				Memory::free_static(leaks);
			}
			slot_lock.lock();
		}
	}
	// A lookup or removal after cleanup meets the range check instead of the
	// freed table.
	slot_max.store(0, std::memory_order_release);
	if (ObjectSlot *slots = object_slots.exchange(nullptr)) {
		Memory::free_static(slots);
	}
	for (uint32_t i = 0; i < retired_table_count; i++) {
		Memory::free_static(retired_tables[i]);
		retired_tables[i] = nullptr;
	}
	retired_table_count = 0;
	slot_count.store(0, std::memory_order_relaxed);
	slot_lock.unlock();
}

// ---------------------------------------------------------------------------
// Deferred forms

void Object::set_deferred(const StringName &p_property, const Variant &p_value) {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No message queue to defer the set of '" + p_property + "'.");
	queue->push_set(this, p_property, p_value);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	const Variant::Type type = p_args[0]->get_type();
	if (type != Variant::STRING_NAME && type != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_V_MSG(queue, Variant(), "No message queue to defer the call of '" + method + "'.");
	queue->push_callp(get_instance_id(), method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, true);
	return Variant();
}

PropertyInfo property_info_from_extension(const ExtensionPropertyInfo &p_info) {
	PropertyInfo info;
	info.type = Variant::Type(p_info.type);
	info.name = p_info.name ? String(*p_info.name) : String();
	info.class_name = p_info.class_name ? *p_info.class_name : StringName();
	info.hint = PropertyHint(p_info.hint);
	info.hint_string = p_info.hint_string ? *p_info.hint_string : String();
	info.usage = p_info.usage;
	return info;
}

uint32_t HashMapDefaultHasher::hash(const ObjectID &p_id) {
	return hash_uint64_to_32(uint64_t(p_id));
}
