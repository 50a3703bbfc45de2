// Object: the base of every scriptable engine class, with its identity, its
// lifecycle and its notifications; ObjectDB: the process-wide table that
// resolves an ObjectID to a live object; VXType and VXCLASS: the per-class
// type record and the glue every class declares.
//
// Identity: every object registers itself in ObjectDB when it is constructed
// and unregisters in its destructor. Code that does not own an object keeps
// its ObjectID and resolves it with ObjectDB::get_instance at the time of use;
// a freed object resolves to null because each slot's validator changes with
// every registration.
//
// Lifecycle: memnew constructs the object, then runs postinitialize (caches
// the class's type record, makes sure the class is registered with the class
// database, creates the signal mutex and sends NOTIFICATION_POSTINITIALIZE).
// memdelete asks predelete first: NOTIFICATION_PREDELETE goes out in reverse
// order and a receiver may keep the object alive with cancel_free; otherwise
// NOTIFICATION_PREDELETE_RELEASE follows, the script and extension instances
// are released, and the destructor chain runs.
//
// Per-class glue: VXCLASS(Class, Parent) gives a class its static type record
// (made on first use under a lock), its class marker, its name queries and a
// one-time registration. A class's hooks (_set, _get, _get_property_list,
// _validate_property, _property_can_revert, _property_get_revert,
// _notification) are recorded in its type record as plain function pointers,
// null when the class does not declare its own; Object walks the chain of
// records, so a class costs no virtual overrides for them. Declare hooks
// protected (or private in the class itself) and define them in the .cpp file.
// A class's own _bind_methods is told from its parent's by address, so the
// build must not fold identical functions.
//
// Signals: the emitter owns its connections (per signal, keyed by the base
// comparator of each callable, in connection order); the target keeps copies
// in incoming_connections so that either side can drop the other when it is
// destroyed. Emission calls a snapshot without the signal mutex, so callees
// may connect, disconnect, emit and free; a reference-counted emitter is kept
// alive until its emission ends. Metadata: named values in insertion order,
// mirrored as "metadata/<key>" properties. The script instance, when set, is
// owned by the object and asked first for properties, calls and signals.
//
// Threads: objects may be created, looked up and destroyed on any thread;
// ObjectDB takes its spin lock for every table access. Type records are made
// once under vxtype_lock and never change afterwards. Signal operations take
// the object's recursive signal mutex (nodes have none); a target's
// incoming_connections change under the emitter's mutex only, so connections
// towards one target must not be made from several threads at once. Other
// fields (metadata, script instance) belong to the thread that owns the
// object at the time.
#pragma once

#include "core/object/object_id.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

class ClassDB;
class Object;
class ScriptInstance;
struct ObjectVXExtension;

// ---------------------------------------------------------------------------
// Member descriptions: PropertyInfo describes a property, an argument or a
// return value; MethodInfo a method or a signal. Plain values; their
// dictionary forms are what scripts receive.

enum PropertyHint {
	PROPERTY_HINT_NONE,
	PROPERTY_HINT_RANGE,
	PROPERTY_HINT_ENUM,
	PROPERTY_HINT_ENUM_SUGGESTION,
	PROPERTY_HINT_EXP_EASING,
	PROPERTY_HINT_LINK,
	PROPERTY_HINT_FLAGS,
	PROPERTY_HINT_LAYERS_2D_RENDER,
	PROPERTY_HINT_LAYERS_2D_PHYSICS,
	PROPERTY_HINT_LAYERS_2D_NAVIGATION,
	PROPERTY_HINT_LAYERS_3D_RENDER,
	PROPERTY_HINT_LAYERS_3D_PHYSICS,
	PROPERTY_HINT_LAYERS_3D_NAVIGATION,
	PROPERTY_HINT_FILE,
	PROPERTY_HINT_DIR,
	PROPERTY_HINT_GLOBAL_FILE,
	PROPERTY_HINT_GLOBAL_DIR,
	PROPERTY_HINT_RESOURCE_TYPE,
	PROPERTY_HINT_MULTILINE_TEXT,
	PROPERTY_HINT_EXPRESSION,
	PROPERTY_HINT_PLACEHOLDER_TEXT,
	PROPERTY_HINT_COLOR_NO_ALPHA,
	PROPERTY_HINT_OBJECT_ID,
	PROPERTY_HINT_TYPE_STRING,
	PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE,
	PROPERTY_HINT_OBJECT_TOO_BIG,
	PROPERTY_HINT_NODE_PATH_VALID_TYPES,
	PROPERTY_HINT_SAVE_FILE,
	PROPERTY_HINT_GLOBAL_SAVE_FILE,
	PROPERTY_HINT_INT_IS_OBJECTID,
	PROPERTY_HINT_INT_IS_POINTER,
	PROPERTY_HINT_ARRAY_TYPE,
	PROPERTY_HINT_LOCALE_ID,
	PROPERTY_HINT_LOCALIZABLE_STRING,
	PROPERTY_HINT_NODE_TYPE,
	PROPERTY_HINT_HIDE_QUATERNION_EDIT,
	PROPERTY_HINT_PASSWORD,
	PROPERTY_HINT_LAYERS_AVOIDANCE,
	PROPERTY_HINT_DICTIONARY_TYPE,
	PROPERTY_HINT_TOOL_BUTTON,
	PROPERTY_HINT_ONESHOT,
	PROPERTY_HINT_GROUP_ENABLE = 42,
	PROPERTY_HINT_INPUT_NAME,
	PROPERTY_HINT_FILE_PATH,
	PROPERTY_HINT_MAX,
};

enum PropertyUsageFlags {
	PROPERTY_USAGE_NONE = 0,
	PROPERTY_USAGE_STORAGE = 1 << 1,
	PROPERTY_USAGE_EDITOR = 1 << 2,
	PROPERTY_USAGE_INTERNAL = 1 << 3,
	PROPERTY_USAGE_CHECKABLE = 1 << 4,
	PROPERTY_USAGE_CHECKED = 1 << 5,
	PROPERTY_USAGE_GROUP = 1 << 6,
	PROPERTY_USAGE_CATEGORY = 1 << 7,
	PROPERTY_USAGE_SUBGROUP = 1 << 8,
	PROPERTY_USAGE_CLASS_IS_BITFIELD = 1 << 9,
	PROPERTY_USAGE_NO_INSTANCE_STATE = 1 << 10,
	PROPERTY_USAGE_RESTART_IF_CHANGED = 1 << 11,
	PROPERTY_USAGE_SCRIPT_VARIABLE = 1 << 12,
	PROPERTY_USAGE_STORE_IF_NULL = 1 << 13,
	PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED = 1 << 14,
	PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE = 1 << 15,
	PROPERTY_USAGE_CLASS_IS_ENUM = 1 << 16,
	PROPERTY_USAGE_NIL_IS_VARIANT = 1 << 17,
	PROPERTY_USAGE_ARRAY = 1 << 18,
	PROPERTY_USAGE_ALWAYS_DUPLICATE = 1 << 19,
	PROPERTY_USAGE_NEVER_DUPLICATE = 1 << 20,
	PROPERTY_USAGE_HIGH_END_GFX = 1 << 21,
	PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT = 1 << 22,
	PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT = 1 << 23,
	PROPERTY_USAGE_KEYING_INCREMENTS = 1 << 24,
	PROPERTY_USAGE_DEFERRED_SET_RESOURCE = 1 << 25,
	PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT = 1 << 26,
	PROPERTY_USAGE_EDITOR_BASIC_SETTING = 1 << 27,
	PROPERTY_USAGE_READ_ONLY = 1 << 28,
	PROPERTY_USAGE_SECRET = 1 << 29,

	PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR,
	PROPERTY_USAGE_NO_EDITOR = PROPERTY_USAGE_STORAGE,
};

enum MethodFlags {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	String name;
	StringName class_name;
	PropertyHint hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	// With PROPERTY_HINT_RESOURCE_TYPE the class name is the hint string and
	// p_class_name is ignored.
	PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT, const StringName &p_class_name = StringName());
	PropertyInfo() = default;

	// Keys in this order: name, class_name, type, hint, hint_string, usage.
	Dictionary to_dictionary() const;
	// Missing keys keep their defaults; no resource-type rule here.
	static PropertyInfo from_dictionary(const Dictionary &p_dict);
};

struct MethodInfo {
	String name;
	PropertyInfo return_info;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int32_t id = 0;
	Vector<PropertyInfo> arguments;
	Vector<Variant> default_args;
	int32_t return_metadata = 0;
	Vector<int32_t> argument_metadata;

	MethodInfo() = default;
	explicit MethodInfo(const String &p_name) :
			name(p_name) {}
	template <typename... PropertyInfos>
	MethodInfo(const String &p_name, const PropertyInfos &...p_args) :
			name(p_name) {
		(arguments.push_back(p_args), ...);
	}

	// Keys in this order: name, args, default_args, flags, id, return. The
	// metadata is not written.
	Dictionary to_dictionary() const;
	// "id" and the metadata are not read.
	static MethodInfo from_dictionary(const Dictionary &p_dict);

	// Identifies the signature apart from names: return and argument types
	// and classes, default values, const and vararg kind.
	uint32_t get_compatibility_hash() const;
};

// One to_dictionary per entry, in order. p_list must not be null.
Array property_list_to_array(const List<PropertyInfo> *p_list);
Array property_list_to_array(const Vector<PropertyInfo> &p_vector);

// Hashes a Callable by its own hash, for maps keyed by callables.
struct CallableHasher {
	static _FORCE_INLINE_ uint32_t hash(const Callable &p_callable) { return p_callable.hash(); }
};

// One bit per built-in class whose casts test a bit instead of walking the
// class chain. Each class's constructor ORs its bit after its base's ran.
enum AncestralClass : uint32_t {
	ANCESTOR_REF_COUNTED = 1 << 0,
	ANCESTOR_NODE = 1 << 1,
	ANCESTOR_RESOURCE = 1 << 2,
	ANCESTOR_SCRIPT = 1 << 3,
	ANCESTOR_CANVAS_ITEM = 1 << 4,
	ANCESTOR_CONTROL = 1 << 5,
	ANCESTOR_NODE_2D = 1 << 6,
	ANCESTOR_COLLISION_OBJECT_2D = 1 << 7,
	ANCESTOR_AREA_2D = 1 << 8,
	ANCESTOR_NODE_3D = 1 << 9,
	ANCESTOR_VISUAL_INSTANCE_3D = 1 << 10,
	ANCESTOR_GEOMETRY_INSTANCE_3D = 1 << 11,
	ANCESTOR_COLLISION_OBJECT_3D = 1 << 12,
	ANCESTOR_PHYSICS_BODY_3D = 1 << 13,
	ANCESTOR_MESH_INSTANCE_3D = 1 << 14,
};

// The ancestry bit a cast to T tests; 0 for classes without one. A class that
// owns a bit says so with VX_ANCESTOR_BIT after its declaration.
template <typename T>
struct VXAncestorBit {
	static constexpr uint32_t value = 0;
};
#define VX_ANCESTOR_BIT(m_class, m_bit)                  \
	template <>                                          \
	struct VXAncestorBit<m_class> {                      \
		static constexpr uint32_t value = uint32_t(m_bit); \
	};

// Per-object state a script language or an extension library attaches,
// one binding per owner token.
typedef void *(*InstanceBindingCreateCallback)(void *p_token, void *p_instance);
typedef void (*InstanceBindingFreeCallback)(void *p_token, void *p_instance, void *p_binding);
// Told when the owner's reference count goes 1->2 (true) or to 1 or 0
// (false); at 0 the answer says whether the owner may be deleted.
typedef bool (*InstanceBindingReferenceCallback)(void *p_token, void *p_binding, bool p_reference);

struct InstanceBindingCallbacks {
	InstanceBindingCreateCallback on_create = nullptr;
	InstanceBindingFreeCallback on_free = nullptr;
	InstanceBindingReferenceCallback on_reference = nullptr;
};

struct InstanceBinding {
	void *binding = nullptr;
	void *token = nullptr;
	InstanceBindingFreeCallback on_free = nullptr;
	InstanceBindingReferenceCallback on_reference = nullptr;
};

// Hook thunks of one class level. Null means the class does not declare the
// hook itself, and the walk skips the level.
struct VXTypeHooks {
	bool (*set)(Object *p_object, const StringName &p_name, const Variant &p_value) = nullptr;
	bool (*get)(const Object *p_object, const StringName &p_name, Variant &r_ret) = nullptr;
	void (*get_property_list)(const Object *p_object, List<PropertyInfo> *p_list) = nullptr;
	void (*validate_property)(const Object *p_object, PropertyInfo &p_property) = nullptr;
	bool (*property_can_revert)(const Object *p_object, const StringName &p_name) = nullptr;
	bool (*property_get_revert)(const Object *p_object, const StringName &p_name, Variant &r_property) = nullptr;
	void (*notification)(Object *p_object, int p_what) = nullptr;
	// One-time member binding with the class database.
	void (*bind_methods)() = nullptr;
	void (*bind_compatibility_methods)() = nullptr;
	// Records the class's resource file extension, if it has one.
	void (*register_resource_extension)() = nullptr;
};

// The type record of one class: its name, its ancestors' names (own first,
// "Object" last), its parent's record, its class marker and its hooks.
// Created once, never changed, freed by ClassDB::cleanup (static records) or
// ObjectVXExtension::destroy_vxtype (extension records).
class VXType {
	friend class ClassDB;

	const VXType *parent_type = nullptr;
	StringName name;
	Vector<StringName> ancestor_names;
	const void *class_ptr = nullptr;
	VXTypeHooks hooks;
	std::atomic<bool> initialized { false };

public:
	using FillHooks = void (*)(VXTypeHooks &r_hooks);

	VXType(const VXType *p_parent, const StringName &p_name, const void *p_class_ptr = nullptr, FillHooks p_fill = nullptr);
	VXType(const VXType &) = delete;
	VXType &operator=(const VXType &) = delete;

	const VXType *get_parent_type() const { return parent_type; }
	const StringName &get_name() const { return name; }
	const Vector<StringName> &get_ancestor_names() const { return ancestor_names; }
	const void *get_class_ptr() const { return class_ptr; }
	const VXTypeHooks &get_hooks() const { return hooks; }
	bool is_initialized() const { return initialized.load(std::memory_order_acquire); }

	// True when p_class_ptr is the marker of this class or of an ancestor.
	bool has_class_ptr(const void *p_class_ptr) const;

	// Fills the static slot once (under vxtype_lock) and records it for
	// release at the class database's cleanup.
	static void ensure_static(std::atomic<VXType *> *p_slot, const char *p_name, const VXType *p_parent, const void *p_class_ptr, FillHooks p_fill);

	// The class's one-time registration with the class database: ancestors
	// first, then _add_class and member binding, all under the class
	// database's write lock. Later calls return at once.
	void initialize() const;
};

namespace vx_detail {
// Whether a hook found through T was declared by T itself.
template <typename T, typename C, typename R, typename... A>
constexpr bool declared_by(R (C::*)(A...)) { return std::is_same_v<T, C>; }
template <typename T, typename C, typename R, typename... A>
constexpr bool declared_by(R (C::*)(A...) const) { return std::is_same_v<T, C>; }
} // namespace vx_detail

// The per-class glue. Hooks must be reachable from the class (protected in an
// ancestor, or the class's own).
#define VXCLASS(m_class, m_inherits)                                                                                             \
private:                                                                                                                          \
	friend class ::ClassDB;                                                                                                       \
	static inline std::atomic<VXType *> _vx_type_slot { nullptr };                                                                \
	static inline const char _vx_class_marker = 0;                                                                                \
	static void _vx_fill_hooks(VXTypeHooks &r_hooks) {                                                                            \
		if constexpr (vx_detail::declared_by<m_class>(&m_class::_set)) {                                                          \
			r_hooks.set = [](Object *p_o, const StringName &p_n, const Variant &p_v) -> bool {                                    \
				return static_cast<m_class *>(p_o)->_set(p_n, p_v);                                                               \
			};                                                                                                                    \
		}                                                                                                                         \
		if constexpr (vx_detail::declared_by<m_class>(&m_class::_get)) {                                                          \
			r_hooks.get = [](const Object *p_o, const StringName &p_n, Variant &r_v) -> bool {                                    \
				return static_cast<const m_class *>(p_o)->_get(p_n, r_v);                                                         \
			};                                                                                                                    \
		}                                                                                                                         \
		if constexpr (vx_detail::declared_by<m_class>(&m_class::_get_property_list)) {                                            \
			r_hooks.get_property_list = [](const Object *p_o, List<PropertyInfo> *p_l) {                                          \
				static_cast<const m_class *>(p_o)->_get_property_list(p_l);                                                       \
			};                                                                                                                    \
		}                                                                                                                         \
		if constexpr (vx_detail::declared_by<m_class>(&m_class::_validate_property)) {                                            \
			r_hooks.validate_property = [](const Object *p_o, PropertyInfo &p_p) {                                                \
				static_cast<const m_class *>(p_o)->_validate_property(p_p);                                                       \
			};                                                                                                                    \
		}                                                                                                                         \
		if constexpr (vx_detail::declared_by<m_class>(&m_class::_property_can_revert)) {                                          \
			r_hooks.property_can_revert = [](const Object *p_o, const StringName &p_n) -> bool {                                  \
				return static_cast<const m_class *>(p_o)->_property_can_revert(p_n);                                              \
			};                                                                                                                    \
		}                                                                                                                         \
		if constexpr (vx_detail::declared_by<m_class>(&m_class::_property_get_revert)) {                                          \
			r_hooks.property_get_revert = [](const Object *p_o, const StringName &p_n, Variant &r_v) -> bool {                    \
				return static_cast<const m_class *>(p_o)->_property_get_revert(p_n, r_v);                                         \
			};                                                                                                                    \
		}                                                                                                                         \
		if constexpr (vx_detail::declared_by<m_class>(&m_class::_notification)) {                                                 \
			r_hooks.notification = [](Object *p_o, int p_what) { static_cast<m_class *>(p_o)->_notification(p_what); };           \
		}                                                                                                                         \
		if (&m_class::_bind_methods != &m_inherits::_bind_methods) {                                                              \
			r_hooks.bind_methods = &m_class::_bind_methods;                                                                       \
		}                                                                                                                         \
		if (&m_class::_bind_compatibility_methods != &m_inherits::_bind_compatibility_methods) {                                  \
			r_hooks.bind_compatibility_methods = &m_class::_bind_compatibility_methods;                                           \
		}                                                                                                                         \
		r_hooks.register_resource_extension = &m_class::register_resource_extension;                                              \
	}                                                                                                                             \
                                                                                                                                  \
public:                                                                                                                           \
	typedef m_inherits super_type;                                                                                                \
	static const void *get_class_ptr_static() { return &_vx_class_marker; }                                                      \
	static const VXType &get_vxtype_static() {                                                                                    \
		VXType *type = _vx_type_slot.load(std::memory_order_acquire);                                                             \
		if (likely(type)) {                                                                                                       \
			return *type;                                                                                                         \
		}                                                                                                                         \
		VXType::ensure_static(&_vx_type_slot, #m_class, &m_inherits::get_vxtype_static(), &_vx_class_marker, &_vx_fill_hooks);   \
		return *_vx_type_slot.load(std::memory_order_acquire);                                                                    \
	}                                                                                                                             \
	static const StringName &get_class_static() { return get_vxtype_static().get_name(); }                                      \
	static void initialize_class() { get_vxtype_static().initialize(); }                                                          \
	virtual const VXType &_get_vxtypev() const override { return get_vxtype_static(); }                                         \
                                                                                                                                  \
private:

// A property description as exchanged with extension callbacks. The pointed
// values belong to whoever built the record.
struct ExtensionPropertyInfo {
	uint32_t type = 0;
	const StringName *name = nullptr;
	const StringName *class_name = nullptr;
	uint32_t hint = 0;
	const String *hint_string = nullptr;
	uint32_t usage = 0;
};

// The engine's description of an extension record; a missing pointer reads
// as an empty value.
PropertyInfo property_info_from_extension(const ExtensionPropertyInfo &p_info);

// An extension class's declaration of a virtual method.
struct ExtensionVirtualMethodInfo {
	const StringName *name = nullptr;
	uint32_t method_flags = 0;
	ExtensionPropertyInfo return_value;
	uint32_t return_value_metadata = 0;
	uint32_t argument_count = 0;
	const ExtensionPropertyInfo *arguments = nullptr;
	const uint32_t *arguments_metadata = nullptr;
};

// The extension library's record of a class it defines. The extension layer
// fills it and owns it while the class is registered; every callback may be
// null. Only the fields the object model reads are here.
struct ObjectVXExtension {
	void *library = nullptr;
	ObjectVXExtension *parent = nullptr;
	// The classes of the same library that name this one as parent.
	Vector<ObjectVXExtension *> children;
	StringName parent_class_name;
	StringName class_name;
	bool editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	bool instantiable_unexposed = false;
	void *class_userdata = nullptr;

	Object *(*create_instance)(void *p_class_userdata, bool p_postinitialize) = nullptr;
	Object *(*create_instance_basic)(void *p_class_userdata) = nullptr;
	void (*free_instance)(void *p_class_userdata, void *p_instance) = nullptr;
	void (*notify)(void *p_instance, int32_t p_what, bool p_reversed) = nullptr;
	void (*notify_basic)(void *p_instance, int32_t p_what) = nullptr;
	void (*reference)(void *p_instance) = nullptr;
	void (*unreference)(void *p_instance) = nullptr;
	void (*to_string)(void *p_instance, bool *r_is_valid, String *r_out) = nullptr;
	void *(*recreate_instance)(void *p_class_userdata, Object *p_object) = nullptr;
	uint64_t (*get_rid)(void *p_instance) = nullptr;

	bool (*set)(void *p_instance, const StringName *p_name, const Variant *p_value) = nullptr;
	bool (*get)(void *p_instance, const StringName *p_name, Variant *r_ret) = nullptr;
	const ExtensionPropertyInfo *(*get_property_list)(void *p_instance, uint32_t *r_count) = nullptr;
	void (*free_property_list)(void *p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count) = nullptr;
	void (*free_property_list_basic)(void *p_instance, const ExtensionPropertyInfo *p_list) = nullptr;
	bool (*property_can_revert)(void *p_instance, const StringName *p_name) = nullptr;
	bool (*property_get_revert)(void *p_instance, const StringName *p_name, Variant *r_ret) = nullptr;
	bool (*validate_property)(void *p_instance, ExtensionPropertyInfo *p_property) = nullptr;

	// Lookups of a virtual's implementation (a function) or call data; the
	// call-data forms are used when virtual_call_with_data is set.
	void *(*virtual_lookup)(void *p_class_userdata, const StringName *p_name) = nullptr;
	void *(*virtual_data_lookup)(void *p_class_userdata, const StringName *p_name) = nullptr;
	void *(*virtual_lookup_with_hash)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash) = nullptr;
	void *(*virtual_data_lookup_with_hash)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash) = nullptr;
	void (*virtual_call_with_data)(void *p_instance, const StringName *p_name, void *p_data, const void **p_args, void *r_ret) = nullptr;

	VXType *vxtype = nullptr;

	// The record's type record, made from the registered parent's.
	void create_vxtype();
	void destroy_vxtype();
};

class Object {
	friend class ObjectDB;
	friend class ClassDB;
	friend class RefCounted;
	friend class ObjectTestAccess;

public:
	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		NOTIFICATION_PREDELETE_RELEASE = 3,
	};

	// Stored unchanged in each connection; other bits have no effect.
	enum ConnectFlags : uint32_t {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2,
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
		CONNECT_APPEND_SOURCE_OBJECT = 16,
	};

	// One connection as made: the emitting signal, the target callable as
	// passed to connect, and the flags.
	struct SignalConnection {
		Signal signal;
		Callable callable;
		uint32_t flags = 0;

		// Ordered by signal, then by callable.
		bool operator<(const SignalConnection &p_conn) const;
		// Dictionary {"signal", "callable", "flags"}.
		operator Variant() const;
		SignalConnection() {}
		// Reads each key of the dictionary form that is present.
		SignalConnection(const Variant &p_variant);
	};

private:
	// The emitter's record of one connection. connect_count counts
	// reference-counted connects; incoming_entry is the copy in the target's
	// incoming_connections (null when the callable had no object).
	struct ConnectionSlot {
		int32_t connect_count = 0;
		SignalConnection connection;
		List<SignalConnection>::Element *incoming_entry = nullptr;
	};

	// The connections of one signal as an emission calls them: a shared,
	// never modified copy of the callables and flags in connection order,
	// built by the first emission after a change and dropped by every connect
	// and disconnect. Each emission holds a reference, so the connections its
	// callees make or remove leave the list it walks alone. Defined in
	// object_signals.cpp.
	class EmissionList;
	class EmissionListRef {
		EmissionList *list = nullptr;

	public:
		EmissionList *get() const { return list; }
		// Takes over one reference of p_list (null: none).
		void reset(EmissionList *p_list = nullptr);
		EmissionListRef() = default;
		EmissionListRef(const EmissionListRef &p_other);
		EmissionListRef &operator=(const EmissionListRef &p_other);
		~EmissionListRef() { reset(); }
	};

	// One signal of this object: its user-signal description (empty name for
	// class and script signals) and its connections, keyed by the base
	// comparator of each connected callable, in connection order.
	struct SignalRecord {
		MethodInfo user_signal;
		HashMap<Callable, ConnectionSlot, CallableHasher> slot_map;
		EmissionListRef emission_list;
		bool removable = false;
	};

	// Read on every notification and call: first, beside the object's
	// virtual table pointer, so they share its cache line.
	ObjectVXExtension *_extension = nullptr;
	void *_extension_instance = nullptr;
	ScriptInstance *script_instance = nullptr;
	const VXType *_vxtype_cache = nullptr;
	ObjectID _instance_id;
	SafeRefCount emission_lock_count;
	uint32_t _ancestry_mask : 15;
	bool signals_blocked : 1;
	bool _message_translation : 1;
	bool emitting_signal : 1;
	bool _deletion_allowed : 1;
	bool _queued_for_deletion : 1;
	// Points into signal_mutex_storage once the object uses the mutex (no
	// allocation of its own).
	Mutex *signal_mutex = nullptr;

	HashMap<StringName, SignalRecord> signal_map;
	List<SignalConnection> incoming_connections;
	// Metadata by key, in insertion order, and its property mirror:
	// "metadata/<key>" to the value stored in _metadata (map entries never
	// move, so the pointers stay valid while their key exists).
	HashMap<StringName, Variant> _metadata;
	HashMap<StringName, Variant *> _metadata_properties;
	StringName _translation_domain;

	static inline std::atomic<VXType *> _vx_type_slot { nullptr };
	static inline const char _vx_class_marker = 0;

	// The signal mutex's place (see signal_mutex).
	alignas(Mutex) uint8_t signal_mutex_storage[sizeof(Mutex)];
	BinaryMutex _instance_binding_mutex;
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t _instance_binding_count = 0;

	void _construct_object(bool p_reference);
	// Class database first, then the script.
	bool _is_signal_declared(const StringName &p_name) const;
	// Destructor step: drops every connection made by or to this object.
	void _clear_connections();

	// Script-facing forms.
	void _set_bind(const StringName &p_name, const Variant &p_value) { set(p_name, p_value); }
	Variant _get_bind(const StringName &p_name) const { return get(p_name); }
	void _set_indexed_bind(const NodePath &p_path, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_path) const;
	Array _get_property_list_bind() const;
	Array _get_method_list_bind() const;

protected:
	// Object's hooks end every chain: they do nothing or answer false.
	bool _set(const StringName &, const Variant &) { return false; }
	bool _get(const StringName &, Variant &) const { return false; }
	void _get_property_list(List<PropertyInfo> *) const {}
	void _get_property_listv(List<PropertyInfo> *p_list, bool p_reversed) const;
	void _validate_property(PropertyInfo &) const {}
	bool _property_can_revert(const StringName &) const { return false; }
	bool _property_get_revert(const StringName &, Variant &) const { return false; }
	void _notification(int) {}
	static void _bind_methods();
	static void _bind_compatibility_methods() {}

	// The class chain alone, without extension or script instance.
	void _notification_forwardv(int p_what);
	void _notification_backwardv(int p_what);
	bool _setv(const StringName &p_name, const Variant &p_value);
	bool _getv(const StringName &p_name, Variant &r_ret) const;
	void _validate_propertyv(PropertyInfo &p_property) const;
	bool _property_can_revertv(const StringName &p_name) const;
	bool _property_get_revertv(const StringName &p_name, Variant &r_property) const;

	// Used by RefCounted alone: the object registers as reference-counted.
	explicit Object(bool p_reference);
	// A class that owns an ancestry bit sets it in its constructor.
	void _add_ancestry(uint32_t p_bit) { _ancestry_mask |= p_bit; }

public:
	static const void *get_class_ptr_static() { return &_vx_class_marker; }
	static const VXType &get_vxtype_static();
	static const StringName &get_class_static() { return get_vxtype_static().get_name(); }
	static void initialize_class() { get_vxtype_static().initialize(); }
	static void register_resource_extension() {}

	virtual const VXType &_get_vxtypev() const { return get_vxtype_static(); }
	// Nodes answer false: they never own a signal mutex.
	virtual bool uses_signal_mutex() const { return true; }

	// The cached type record, or the virtual one while none is cached.
	_FORCE_INLINE_ const VXType &_get_vxtype() const {
		return _vxtype_cache ? *_vxtype_cache : _get_vxtypev();
	}
	_FORCE_INLINE_ const StringName &get_class_name() const { return _get_vxtype().get_name(); }
	String get_class() const { return String(get_class_name()); }
	// The class a saved copy of this object names.
	virtual String get_save_class() const { return get_class(); }
	// Whether the object's class is p_class or derives from it.
	bool is_class(const String &p_class) const;
	bool is_class_ptr(const void *p_class_ptr) const { return _get_vxtype().has_class_ptr(p_class_ptr); }

	// Tested downcast: null when p_object is null or not a T.
	template <typename T>
	static T *cast_to(Object *p_object) {
		if (p_object == nullptr) {
			return nullptr;
		}
		if constexpr (VXAncestorBit<T>::value != 0) {
			return (p_object->_ancestry_mask & VXAncestorBit<T>::value) ? static_cast<T *>(p_object) : nullptr;
		} else {
			return p_object->is_class_ptr(T::get_class_ptr_static()) ? static_cast<T *>(p_object) : nullptr;
		}
	}
	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return cast_to<T>(const_cast<Object *>(p_object));
	}

	_FORCE_INLINE_ bool has_ancestry(uint32_t p_mask) const { return (_ancestry_mask & p_mask) != 0; }
	_FORCE_INLINE_ bool is_ref_counted() const { return (_ancestry_mask & ANCESTOR_REF_COUNTED) != 0; }
	_FORCE_INLINE_ ObjectID get_instance_id() const { return _instance_id; }

	// Creation steps that memnew and the class database's creators run.
	void postinitialize_class();
	void postinitialize_notify();
	void postinitialize() {
		postinitialize_class();
		postinitialize_notify();
	}
	// False: a receiver of NOTIFICATION_PREDELETE cancelled the deletion.
	bool predelete();
	bool predelete_release();
	// The forms memnew and memdelete look for.
	void _postinitialize() { postinitialize(); }
	bool _predelete() { return predelete(); }

	void notification(int p_notification, bool p_reversed = false);
	void notification_forward(int p_notification);
	void notification_reversed(int p_notification);
	void cancel_free() { _deletion_allowed = false; }

	ScriptInstance *get_script_instance() const { return script_instance; }
	// What callp holds while a method runs, for callers that reach a script
	// method directly: the object refuses to be freed from inside its own
	// call. Release with unlock_after_call (the method may have freed it).
	void lock_for_call() { emission_lock_count.ref(); }
	static void unlock_after_call(ObjectID p_id);
	// Takes ownership; the previous instance (unless the same) is deleted.
	void set_script_instance(ScriptInstance *p_instance);

	// Attaches a script (a live Script object) or, with nil or a null
	// object, detaches the current one; the old instance is destroyed first
	// and "property_list_changed" then "script_changed" go out. Refused with
	// a report and nothing changed: any other value, a freed object, an
	// abstract script and a script that cannot make an instance. The same
	// script again does nothing.
	virtual void set_script(const Variant &p_script);
	// The script of the script instance; nil without one.
	virtual Variant get_script() const;

	// Language bindings. set_instance_binding installs the first binding
	// (reported and refused when one is set); get_instance_binding creates
	// the token's binding through p_callbacks when it has none. The
	// callbacks run under the object's binding lock and must not call back
	// into these operations on the same object.
	void set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks);
	void *get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks);
	bool has_instance_binding(void *p_token);
	void free_instance_binding(void *p_token);
	// Re-reads the type record after the extension fields changed.
	void refresh_vxtype_cache();
	// The class name an extension library sees: its own class, else the
	// nearest exposed engine class.
	StringName get_class_name_for_library(const void *p_library) const;

	// A virtual slot's value once the extension has no implementation.
	static inline void *const VIRTUAL_NOT_FOUND = reinterpret_cast<void *>(~uintptr_t(0));
	// Fills a virtual slot from the object's extension class, once.
	void _vxvirtual_init_method_ptr(uint32_t p_hash, void *&r_slot, const StringName &p_name, bool p_compatibility) const;

	ObjectVXExtension *_get_extension() const { return _extension; }
	void *_get_extension_instance() const { return _extension_instance; }

	// Takes the object out of the object database; it stays alive, unlisted.
	void release_instance_id();

	void set_message_translation(bool p_enable) { _message_translation = p_enable; }
	bool can_translate_messages() const { return _message_translation; }
	bool is_queued_for_deletion() const { return _queued_for_deletion; }
	void _set_queued_for_deletion(bool p_queued) { _queued_for_deletion = p_queued; }
	bool is_blocking_signals() const { return signals_blocked; }
	void set_block_signals(bool p_block) { signals_blocked = p_block; }
	bool has_signal_mutex() const { return signal_mutex != nullptr; }

	// Signals. A name is a signal of this object when the class database has
	// it for the class, the script declares it, or it was added as a user
	// signal. Every operation takes signal_mutex (when the object has one).
	//
	// Emission calls a snapshot of the connections made without the lock, so
	// callees may connect, disconnect, emit and free. OK;
	// ERR_CANT_ACQUIRE_RESOURCE while signals are blocked; ERR_UNAVAILABLE
	// when the signal has no record; ERR_METHOD_NOT_FOUND when a direct call
	// failed (reported).
	virtual Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)));
	}
	// The script-facing vararg form: the first argument names the signal.
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	virtual bool has_signal(const StringName &p_name) const;
	virtual void get_signal_list(List<MethodInfo> *p_signals) const;
	virtual void get_signal_connection_list(const StringName &p_signal, List<SignalConnection> *p_connections) const;
	virtual void get_all_signal_connections(List<SignalConnection> *p_connections) const;
	virtual int get_persistent_signal_connection_count() const;
	// Looked up with the callable as passed: a wrapper of it answers 0.
	virtual uint32_t get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const;
	virtual void get_signals_connected_to_this(List<SignalConnection> *p_connections) const;
	virtual Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	virtual void disconnect(const StringName &p_signal, const Callable &p_callable);
	virtual bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	virtual bool has_connections(const StringName &p_signal) const;

	void add_user_signal(const MethodInfo &p_signal);
	// Script-facing: the arguments are dictionaries with "name" and "type";
	// the signal may be removed again with _remove_user_signal.
	void _add_user_signal(const String &p_name, const Array &p_args = Array());
	bool has_user_signal(const StringName &p_name) const;
	void _remove_user_signal(const StringName &p_name);
	// Forced removal ignores reference counts. True when the connection went.
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	void notify_property_list_changed();

	// Script-facing list forms, typed to Dictionary.
	Array _get_signal_list() const;
	Array _get_signal_connection_list(const StringName &p_signal) const;
	Array _get_incoming_connections() const;

	// "<Class#id>", the id as a signed number.
	virtual String _to_string();
	String to_string() const;

	// Metadata: named values in insertion order, mirrored as the properties
	// "metadata/<key>". A new key must be an ASCII identifier; a nil value
	// removes the key. Keys starting with "_" change the property list
	// without telling ("property_list_changed" is not emitted).
	virtual bool has_meta(const StringName &p_name) const;
	virtual void set_meta(const StringName &p_name, const Variant &p_value);
	virtual void remove_meta(const StringName &p_name);
	// A missing key gives the default, or a report and nil without one.
	virtual Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	virtual void get_meta_list(List<StringName> *p_list) const;
	virtual void copy_meta_from(const Object *p_object);
	// Typed to STRING_NAME.
	Array _get_meta_list_bind() const;

	// Message translation through the object's translation domain. Without a
	// translation server (or with translation off) tr gives the message and
	// tr_n the message for n == 1, else the plural.
	virtual StringName get_translation_domain() const { return _translation_domain; }
	virtual void set_translation_domain(const StringName &p_domain) { _translation_domain = p_domain; }
	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	// The locale the object's texts are shown in: its domain's override when
	// set, else the server's locale. Empty (reported) without a server.
	String get_translation_locale() const;

	// Properties by name: the script instance, the extension class, the
	// class database's registered properties, "script", the metadata
	// mirrors, then the class chain; the first that answers wins. *r_valid
	// tells whether one did and, for "script" and new metadata keys, whether
	// the value was taken.
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	// Keys that are not names are refused (invalid).
	virtual void setvar(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	virtual Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const;
	// A chain of names: the first is a property, each later one a named
	// member of the value before it. Setting reads the chain down, changes
	// the last member and writes every value back up, so members of values
	// held by copy reach the object; a failed step writes nothing.
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	void validate_property(PropertyInfo &p_property) const;
	// The class's bound methods, ancestors' included.
	void get_method_list(List<MethodInfo> *p_list) const;
	// The type a property is declared with: the class database's, else the
	// script's. The indexed form follows members of built-in values; members
	// of objects, dictionaries and arrays have no declared type.
	Variant::Type get_declared_property_type(const StringName &p_property, bool *r_valid = nullptr) const;
	Variant::Type get_declared_property_type_indexed(const Vector<StringName> &p_path, bool *r_valid = nullptr) const;
	bool property_can_revert(const StringName &p_name) const;
	Variant property_get_revert(const StringName &p_name) const;
	// Empties the paths of the built-in resources reachable from the stored
	// values (properties, nested containers, those resources' own
	// properties); resources with a file path of their own are left alone.
	void clear_internal_resource_paths();

	// Calls a method by name: the class's method bind (ancestors included).
	// "free" deletes a plain object. Reports nothing for ordinary call
	// errors; r_error says what went wrong.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Only const methods run; "free" is refused.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Reports a failed call and returns nil.
	Variant callv(const StringName &p_method, const Array &p_args);
	// The script-facing call: the first argument names the method.
	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Script-facing deferred forms through MessageQueue::get_singleton().
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void set_deferred(const StringName &p_property, const Variant &p_value);
	// The script instance, the class database, then, on a script, the
	// script's own methods down its base scripts. *r_is_valid false and 0
	// when none knows the method.
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	int _get_method_argument_count_bind(const StringName &p_method) const { return get_method_argument_count(p_method); }
	bool has_method(const StringName &p_method) const;

	// Native fixed-argument call: nil when the call fails.
	template <typename... VarArgs>
	Variant call(const StringName &p_method, const VarArgs &...p_args) {
		const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		Callable::CallError ce;
		const Variant ret = callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)), ce);
		return ce.error == Callable::CallError::CALL_OK ? ret : Variant();
	}

	Object();
	virtual ~Object();

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;
};

// The table of live objects. One process-wide table; registration and
// removal take one spin lock, lookups take none. IDs carry a validator, so
// stale IDs resolve to null. get_instance costs a range check, three atomic
// loads and two comparisons; registration is O(1) apart from doubling growth.
//
// Lock-free lookups: a slot's validator is written after its object when an
// object is registered and cleared before it when it is removed, and
// validators are never reused, so a lookup that reads the same validator
// before and after the object read its object. A table replaced by growth
// stays allocated (unchanged) until cleanup, so a lookup still reading it
// sees the objects as they were when it started.
class ObjectDB {
	friend class Object;
	friend class ObjectDBTestAccess;

	// meta: the validator in the low VALIDATOR_BITS, then the free-slot
	// index (FREE_SLOT_SHIFT, 24 bits), then the reference-counted flag.
	struct ObjectSlot {
		std::atomic<uint64_t> meta;
		std::atomic<Object *> object;
	};
	static_assert(sizeof(ObjectSlot) == 16);
	static constexpr uint64_t FREE_SLOT_SHIFT = ObjectID::VALIDATOR_BITS;
	static constexpr uint64_t FREE_SLOT_MASK = ObjectID::SLOT_MASK << FREE_SLOT_SHIFT;
	static constexpr uint64_t REF_COUNTED_FLAG = uint64_t(1) << 63;
	static_assert(ObjectID::VALIDATOR_BITS + ObjectID::SLOT_BITS < 64);

	static constexpr uint32_t MAX_SLOTS = 1 << 24;
	// Tables replaced by growth (at most one per doubling up to MAX_SLOTS).
	static constexpr uint32_t MAX_RETIRED_TABLES = 25;

	static SpinLock slot_lock;
	static std::atomic<ObjectSlot *> object_slots;
	static ObjectSlot *retired_tables[MAX_RETIRED_TABLES];
	static uint32_t retired_table_count;
	// Read without the lock by get_instance's range check and object_count.
	static std::atomic<uint32_t> slot_count;
	static std::atomic<uint32_t> slot_max;
	static uint64_t last_validator;

	static ObjectID add_instance(Object *p_object);
	static void remove_instance(Object *p_object);

public:
	typedef void (*DebugFunc)(Object *p_obj, void *p_user_data);

	_FORCE_INLINE_ static Object *get_instance(ObjectID p_instance_id) {
		const uint64_t id = uint64_t(p_instance_id);
		const uint32_t slot = uint32_t(id & ObjectID::SLOT_MASK);
		ERR_FAIL_COND_V(slot >= slot_max, nullptr);
		const uint64_t validator = (id >> ObjectID::SLOT_BITS) & ObjectID::VALIDATOR_MASK;
		const ObjectSlot &entry = object_slots.load(std::memory_order_acquire)[slot];
		if ((entry.meta.load(std::memory_order_acquire) & ObjectID::VALIDATOR_MASK) != validator) {
			return nullptr;
		}
		Object *object = entry.object.load(std::memory_order_acquire);
		// The slot may have been emptied and reused meanwhile.
		if ((entry.meta.load(std::memory_order_acquire) & ObjectID::VALIDATOR_MASK) != validator) {
			return nullptr;
		}
		return object;
	}
	template <typename T>
	_FORCE_INLINE_ static T *get_instance(ObjectID p_instance_id) {
		return Object::cast_to<T>(get_instance(p_instance_id));
	}

	// Calls p_func with each live object in slot order, under the lock: the
	// callback must not create or free objects.
	static void debug_objects(DebugFunc p_func, void *p_user_data);
	static void visit_objects(DebugFunc p_func, void *p_user_data) { debug_objects(p_func, p_user_data); }
	static uint32_t object_count() { return slot_count.load(std::memory_order_relaxed); }

	static void setup() {}
	// Reports leaked objects and frees the table; nothing may be created or
	// freed afterwards.
	static void cleanup();
};
