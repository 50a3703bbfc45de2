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

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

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
	static APIType current_api;

	static StringName _get_parent_class(const StringName &p_class);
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

	// Shutdown: frees every record and every pooled static type record.
	static void cleanup();
};
