// ClassDB: the process-wide registry of every class the engine knows, by name.
//
// One ClassInfo record per class: its name, parent, type record, creator and
// flags (member tables are added as classes bind them). Records live in an
// insertion-ordered map whose nodes never move, so parent_ptr links stay valid
// while the parent is registered. Side registries: native structure
// declarations, resource file extensions, old class names.
//
// Locking: one reader/writer lock guards the class table. ClassDB::Lock is a
// scoped guard that nests freely on one thread (an inner guard takes nothing),
// except that asking for write while holding only read is fatal. Engine
// classes register eagerly at start-up through register_class and friends;
// a class's one-time initialisation also runs under the write lock, so two
// threads creating the first objects of a class never register it twice.
// Lookups are hash lookups on interned names.
#pragma once

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

// A method description with its signature hash.
struct MethodWithHash {
	MethodInfo first;
	uint32_t second = 0;

	MethodWithHash() = default;
	MethodWithHash(const MethodInfo &p_info, uint32_t p_hash) :
			first(p_info), second(p_hash) {}
};

// A registered property's accessors.
struct PropertySetGet {
	int index = -1;
	StringName setter;
	StringName getter;
	MethodBind *setter_bind = nullptr;
	MethodBind *getter_bind = nullptr;
	Variant::Type type = Variant::NIL;
};

// A method's name and argument names, as a class's binding function gives
// them; build it with D_METHOD("name", "arg", ...).
struct MethodBindSignature {
	StringName name;
	Vector<StringName> args;
};

MethodBindSignature D_METHODP(const char *p_name, const char *const *p_args, uint32_t p_argcount);
template <typename... VarArgs>
MethodBindSignature D_METHOD(const char *p_name, const VarArgs *...p_args) {
	const char *args[sizeof...(p_args) + 1] = { p_args..., nullptr };
	return D_METHODP(p_name, args, sizeof...(p_args));
}

class ClassDB {
	friend class VXType;
	friend class Object;

public:
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	enum LockMode {
		LOCK_NONE = 0,
		LOCK_READ = 1,
		LOCK_WRITE = 2,
	};

	struct ClassInfo {
		APIType api = API_NONE;
		ClassInfo *parent_ptr = nullptr;
		const void *class_marker = nullptr;
		const VXType *vxtype = nullptr;
		ObjectVXExtension *vxextension = nullptr;
		StringName inherits;
		StringName name;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		Object *(*creation_func)(bool p_notify_postinitialize) = nullptr;

		// Member tables. The class database owns the binds.
		HashMap<StringName, MethodBind *> method_map;
		HashMap<StringName, LocalVector<MethodBind *>> compat_method_map;
		List<StringName> method_order;
		HashSet<StringName> property_accessors;
		List<MethodInfo> virtual_method_list;
		HashMap<StringName, MethodInfo> virtual_method_map;
		HashMap<StringName, Vector<Error>> method_error_returns;

		struct EnumInfo {
			List<StringName> constants;
			bool is_bitfield = false;
		};
		AHashMap<StringName, int64_t> constant_map;
		List<StringName> constant_order;
		HashMap<StringName, EnumInfo> enum_map;
		AHashMap<StringName, MethodInfo> signal_map;

		// Properties with their group, subgroup and array markers, in
		// registration order; the maps hold real properties only.
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		AHashMap<StringName, PropertySetGet> property_setget;

		HashMap<StringName, Vector<uint32_t>> virtual_method_compat_hashes;
	};

	struct NativeStruct {
		String code;
		uint64_t size = 0;
	};

	// Scoped guard on the class table's lock; see the header comment.
	class Lock {
		enum Taken : uint8_t {
			TAKEN_NONE,
			TAKEN_SHARED,
			TAKEN_EXCLUSIVE,
		};
		Taken taken = TAKEN_NONE;

	public:
		explicit Lock(LockMode p_mode);
		~Lock();
		Lock(const Lock &) = delete;
		Lock &operator=(const Lock &) = delete;
	};

private:
	static HashMap<StringName, ClassInfo> classes;
	static HashMap<StringName, StringName> resource_extensions;
	static HashMap<StringName, StringName> compat_class_map;
	static HashMap<StringName, NativeStruct> native_structs;
	static LocalVector<std::atomic<VXType *> *> vxtype_autorelease_pool;
	static HashMap<StringName, HashMap<StringName, Variant>> default_value_cache;
	static HashSet<StringName> default_value_cached_classes;
	static APIType current_api;

	static StringName _get_parent_class(const StringName &p_class);
	static bool _can_instantiate(const ClassInfo *p_class_info, bool p_exposed_only);
	// Whether a registered class cannot be created.
	static bool _is_abstract_record(const ClassInfo *p_class_info);
	static Object *_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only);
	static bool _is_parent_class(const StringName &p_class, const StringName &p_inherits);

	// The non-template body of the registration entry points.
	enum RegisterKind : uint8_t {
		REGISTER_CLASS,
		REGISTER_ABSTRACT,
		REGISTER_CUSTOM_INSTANCE,
	};
	static void _register(const VXType &p_type, RegisterKind p_kind, Object *(*p_creator)(bool), bool p_virtual, const char *p_function);

public:
	// The creation functions the entry points store.
	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		T *object = new ("") T;
		Object *obj = object;
		obj->postinitialize_class();
		if (p_notify_postinitialize) {
			obj->postinitialize_notify();
		}
		return obj;
	}
	template <typename... VarArgs>
	static MethodBind *_bind_method_with_defaults(uint32_t p_flags, bool p_compatibility, const MethodBindSignature &p_definition, MethodBind *p_bind, const VarArgs &...p_defaults) {
		const Variant defaults[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
		const Variant *ptrs[sizeof...(p_defaults) + 1];
		for (uint32_t i = 0; i < sizeof...(p_defaults); i++) {
			ptrs[i] = &defaults[i];
		}
		return bind_methodfi(p_flags, p_bind, p_compatibility, p_definition, ptrs, int(sizeof...(p_defaults)));
	}

	template <typename T>
	static Object *custom_instance_factory(bool p_notify_postinitialize) {
		return T::create(p_notify_postinitialize);
	}

public:
	// Creates the record of a native class; called by its one-time
	// initialisation before the class binds its members.
	static void _add_class(const VXType &p_type, const VXType *p_parent_type);

	// Registration entry points, run at start-up for every engine class.
	template <typename T>
	static void register_class(bool p_virtual = false) {
		_register(T::get_vxtype_static(), REGISTER_CLASS, &creator<T>, p_virtual, "register_class");
	}
	template <typename T>
	static void register_abstract_class() {
		_register(T::get_vxtype_static(), REGISTER_ABSTRACT, nullptr, false, "register_abstract_class");
	}
	// T provides `static Object *create(bool p_notify_postinitialize)`, which
	// returns null when no module installed an implementation.
	template <typename T>
	static void register_custom_instance_class() {
		_register(T::get_vxtype_static(), REGISTER_CUSTOM_INSTANCE, &custom_instance_factory<T>, false, "register_custom_instance_class");
	}

	// Method binding. bind_methodfi takes ownership of p_bind and deletes it
	// when it refuses it (null result).
	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const MethodBindSignature &p_definition, const Variant **p_defs, int p_defcount);

	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const MethodBindSignature &p_definition, M p_method, const VarArgs &...p_defaults) {
		return _bind_method_with_defaults(METHOD_FLAGS_DEFAULT, false, p_definition, create_method_bind(p_method), p_defaults...);
	}
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const MethodBindSignature &p_definition, M p_method, const VarArgs &...p_defaults) {
		return _bind_method_with_defaults(METHOD_FLAGS_DEFAULT, true, p_definition, create_method_bind(p_method), p_defaults...);
	}
	template <typename M, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const MethodBindSignature &p_definition, M p_method, const VarArgs &...p_defaults) {
		MethodBind *bind = create_static_method_bind(p_method);
		bind->set_instance_class(p_class);
		return _bind_method_with_defaults(METHOD_FLAGS_DEFAULT, false, p_definition, bind, p_defaults...);
	}

	// p_info describes the leading arguments; the method checks its own.
	template <typename T, typename R>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_default_args = Vector<Variant>()) {
		Lock lock(LOCK_WRITE);
		MethodBind *bind = memnew((MethodBindVarArgTR<T, R>)(p_method, p_info));
		bind->set_instance_class(T::get_class_static());
		bind->set_hint_flags(p_flags);
		return _bind_vararg_method(bind, p_name, p_default_args, false);
	}
	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	// A bind whose name and class its creator set (extension libraries).
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);
	static void bind_method_custom(const StringName &p_class, MethodBind *p_method) { _bind_method_custom(p_class, p_method, false); }
	static void bind_compatibility_method_custom(const StringName &p_class, MethodBind *p_method) { _bind_method_custom(p_class, p_method, true); }

	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	// The current bind when its hash matches, else an older signature's
	// (setting *r_is_deprecated). The flags are only ever set to true.
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static Vector<uint32_t> get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	// Appends; a class's own methods before its ancestors', virtual ones
	// first within each class.
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false, bool p_exclude_from_properties = false);
	// As get_method_list, each with its signature hash, followed per class by
	// the older signatures kept for compatibility.
	static void get_method_list_with_compatibility(const StringName &p_class, List<MethodWithHash> *p_methods, bool p_no_inheritance = false, bool p_exclude_from_properties = false);
	static MethodInfo method_info_from_bind(const MethodBind *p_method);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags);
	static void set_method_error_return_values(const StringName &p_class, const StringName &p_method, const Vector<Error> &p_values);
	static Vector<Error> get_method_error_return_values(const StringName &p_class, const StringName &p_method);

	// Instantiation by name. The exposed-only forms refuse unexposed classes;
	// the form without post-initialisation leaves that step to the caller.
	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);
	static Object *instantiate(const StringName &p_class);
	static Object *instantiate_no_placeholders(const StringName &p_class);
	static Object *instantiate_without_postinitialization(const StringName &p_class);
	static Object *instantiate_unexposed(const StringName &p_class);
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);

	// Extension classes, under the class table's write lock. The record must
	// outlive the registration.
	static void register_extension_class(ObjectVXExtension *p_extension);
	// Refused while registered classes still derive from the class.
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);
	static void set_class_enabled(const StringName &p_class, bool p_enable);

	// Signals; a descendant may not declare a signal of an ancestor again.
	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);

	// Integer constants, optionally grouped into enumerations. p_enum may be
	// a dotted name ("Class.Enum"); the part after the dot is kept.
	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	// "A::B::C" -> "B.C"; "A::B" -> "A.B"; "A" -> "A".
	static String qualified_enum_name_to_dotted(const String &p_qualified);

	// Properties. Setter and getter must be bound already (in the class or
	// an ancestor); an index, when not -1, is their first argument.
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);

	// The class's entries (markers included) before its ancestors'. A
	// validator object adjusts each appended copy.
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);
	static int get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static Variant::Type get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);

	// Property access through the registered accessors. True when the class
	// chain knows the name; *r_valid tells whether the set succeeded (false
	// for a read-only property). get_property also answers constants,
	// methods (as callables) and signals by name.
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);

	// Declared defaults, else computed once per class from an instance.
	static Variant class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	static void cleanup_defaults();

	// Script-overridable virtual methods.
	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void add_extension_class_virtual_method(const StringName &p_class, const ExtensionVirtualMethodInfo *p_method_info);
	static void get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);

	// One hash of everything exposed for an API type, seeded with the
	// engine version; cached except for the extension types. 0 when the
	// tables are inconsistent.
	static uint32_t get_api_hash(APIType p_api);

	static void set_current_api(APIType p_api) { current_api = p_api; }
	static APIType get_current_api() { return current_api; }
	static void add_linked_property(const StringName &, const String &, const String &) {}

	// Hierarchy queries (read lock).
	static bool class_exists(const StringName &p_class);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	// Appends every class name, the appended run sorted alphabetically.
	static void get_class_list(LocalVector<StringName> &p_classes);
	static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes);
	static void get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes);
	// False (vector untouched) for an unregistered class; else appends the
	// class's own name and its ancestors', nearest first.
	static bool get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_chain);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_quiet(const StringName &p_class);
	static const VXType *get_vxtype(const StringName &p_class);

	// Flags (read lock); unregistered classes report and answer the neutral
	// value.
	static APIType get_api_type(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);
	static bool is_class_reloadable(const StringName &p_class);
	static bool is_class_runtime(const StringName &p_class);
	static bool is_class_enabled(const StringName &p_class);

	// Old class names.
	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	static StringName get_compatibility_class(const StringName &p_class);
	static StringName get_compatibility_remapped_class(const StringName &p_class);

	// Native structure declarations (start-up registration, no lock).
	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static uint64_t get_native_struct_size(const StringName &p_name);
	static String get_native_struct_code(const StringName &p_name);
	static void get_native_struct_list(List<StringName> *r_names);

	// Resource file extensions (start-up registration, no lock of their own).
	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_extensions(List<String> *p_extensions);
	static void get_resource_extensions_for_class(const StringName &p_class, List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);

	// The default of an array out-argument: a method tells that the caller
	// passed none by the array's identity (shared storage), not its contents.
	static Array default_array_argument;
	static bool is_default_array_argument(const Array &p_array);

	// Shutdown: frees every record and every pooled static type record.
	static void cleanup();
};
