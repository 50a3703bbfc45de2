#include "core/object/class_db.h"

#include "core/io/resource_loader.h"
#include "core/object/script_language.h"

#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"

#include <pthread.h>

HashMap<StringName, ClassDB::ClassInfo> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::resource_extensions;
HashMap<StringName, StringName> ClassDB::compat_class_map;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
LocalVector<std::atomic<VXType *> *> ClassDB::vxtype_autorelease_pool;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_value_cache;
HashSet<StringName> ClassDB::default_value_cached_classes;
Array ClassDB::default_array_argument;

namespace {
// Guards the default-value tables, which are filled lazily from any thread.
Mutex default_value_mutex;

// Statically initialised, so it works before any constructor of this file ran.
pthread_rwlock_t class_db_rwlock = PTHREAD_RWLOCK_INITIALIZER;
thread_local ClassDB::LockMode lock_thread_state = ClassDB::LOCK_NONE;

struct StringNameAlphaCompare {
	bool operator()(const StringName &p_a, const StringName &p_b) const {
		return String(p_a) < String(p_b);
	}
};

void report_missing_class(const char *p_function, const char *p_file, int p_line, const StringName &p_class) {
	_err_print_error(p_function, p_file, p_line, "Parameter \"ti\" is null.", String("Cannot get class '") + String(p_class) + "'.");
}
#define REPORT_MISSING_CLASS(m_class) report_missing_class(FUNCTION_STR, __FILE__, __LINE__, m_class)

// Answers of the hot lookups (a method by class and name, a creatable class
// by name), read without the lock. Keys are the identities of interned names,
// which the class table keeps alive while they are registered. An entry
// answers while its generation is the current one; taking the write lock
// starts a new generation, and entries are only made under the read lock, so
// no entry outlives a change of the table. Replaced entries may still be read
// and are freed at cleanup; a slot holding a current entry is never replaced,
// so they number at most one per slot and generation.
struct LookupCacheEntry {
	const void *class_key = nullptr;
	const void *member_key = nullptr;
	void *value = nullptr;
	uint64_t generation = 0;
	LookupCacheEntry *next_retired = nullptr;
};

constexpr uint32_t LOOKUP_CACHE_BITS = 12;
std::atomic<LookupCacheEntry *> lookup_cache[1 << LOOKUP_CACHE_BITS];
std::atomic<uint64_t> lookup_generation { 1 };
std::atomic<LookupCacheEntry *> retired_lookups { nullptr };

// The member key of a class's creatable record.
const char creatable_key = 0;

_FORCE_INLINE_ std::atomic<LookupCacheEntry *> &lookup_slot(const void *p_class_key, const void *p_member_key) {
	const uint64_t h = uint64_t(uintptr_t(p_class_key)) * 0x9E3779B97F4A7C15ull ^ uint64_t(uintptr_t(p_member_key)) * 0xC2B2AE3D27D4EB4Full;
	return lookup_cache[h >> (64 - LOOKUP_CACHE_BITS)];
}

_FORCE_INLINE_ bool lookup_cached(const void *p_class_key, const void *p_member_key, void *&r_value) {
	const uint64_t generation = lookup_generation.load(std::memory_order_acquire);
	const LookupCacheEntry *entry = lookup_slot(p_class_key, p_member_key).load(std::memory_order_acquire);
	if (entry == nullptr || entry->class_key != p_class_key || entry->member_key != p_member_key || entry->generation != generation || p_class_key == nullptr) {
		return false;
	}
	r_value = entry->value;
	return true;
}

// Under the read lock, with p_generation read under it.
void lookup_store(const void *p_class_key, const void *p_member_key, void *p_value, uint64_t p_generation) {
	if (lock_thread_state == ClassDB::LOCK_WRITE || p_class_key == nullptr || p_member_key == nullptr) {
		// The writer may still change what it just read.
		return;
	}
	std::atomic<LookupCacheEntry *> &slot = lookup_slot(p_class_key, p_member_key);
	LookupCacheEntry *old = slot.load(std::memory_order_acquire);
	if (old && old->generation == p_generation) {
		return;
	}
	LookupCacheEntry *entry = memnew(LookupCacheEntry);
	entry->class_key = p_class_key;
	entry->member_key = p_member_key;
	entry->value = p_value;
	entry->generation = p_generation;
	if (!slot.compare_exchange_strong(old, entry, std::memory_order_acq_rel)) {
		memdelete(entry);
		return;
	}
	if (old) {
		old->next_retired = retired_lookups.load(std::memory_order_relaxed);
		while (!retired_lookups.compare_exchange_weak(old->next_retired, old, std::memory_order_release)) {
		}
	}
}

void clear_lookup_cache() {
	lookup_generation.fetch_add(1, std::memory_order_acq_rel);
	for (std::atomic<LookupCacheEntry *> &slot : lookup_cache) {
		if (LookupCacheEntry *entry = slot.exchange(nullptr)) {
			memdelete(entry);
		}
	}
	LookupCacheEntry *retired = retired_lookups.exchange(nullptr);
	while (retired) {
		LookupCacheEntry *next = retired->next_retired;
		memdelete(retired);
		retired = next;
	}
}
} // namespace

// ---------------------------------------------------------------------------
// Lock

ClassDB::Lock::Lock(LockMode p_mode) {
	switch (p_mode) {
		case LOCK_READ:
			if (lock_thread_state != LOCK_NONE) {
				return;
			}
			lock_thread_state = LOCK_READ;
			pthread_rwlock_rdlock(&class_db_rwlock);
			taken = TAKEN_SHARED;
			break;
		case LOCK_WRITE:
			if (lock_thread_state == LOCK_WRITE) {
				return;
			}
			if (lock_thread_state == LOCK_READ) {
				CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
			}
			lock_thread_state = LOCK_WRITE;
			pthread_rwlock_wrlock(&class_db_rwlock);
			// Cached lookups stop answering before anything changes.
			lookup_generation.fetch_add(1, std::memory_order_acq_rel);
			taken = TAKEN_EXCLUSIVE;
			break;
		default:
			break;
	}
}

ClassDB::Lock::~Lock() {
	if (taken != TAKEN_NONE) {
		pthread_rwlock_unlock(&class_db_rwlock);
		lock_thread_state = LOCK_NONE;
	}
}

// ---------------------------------------------------------------------------
// Registration

void ClassDB::_add_class(const VXType &p_type, const VXType *p_parent_type) {
	Lock lock(LOCK_WRITE);
	const StringName &name = p_type.get_name();
	ERR_FAIL_COND_MSG(classes.has(name), String("Class '") + String(name) + "' already exists.");

	ClassInfo &ti = classes[name];
	ti.name = name;
	ti.vxtype = &p_type;
	if (p_parent_type) {
		ti.inherits = p_parent_type->get_name();
	}
	ti.api = current_api;
	if (ti.inherits) {
		ERR_FAIL_COND(!classes.has(ti.inherits));
		ti.parent_ptr = &classes[ti.inherits];
	}
}

void ClassDB::_register(const VXType &p_type, RegisterKind p_kind, Object *(*p_creator)(bool), bool p_virtual, const char *p_function) {
	Lock lock(LOCK_WRITE);
	p_type.initialize();
	ClassInfo *t = classes.getptr(p_type.get_name());
	if (t == nullptr) {
		_err_print_error(p_function, "./core/object/class_db.h", __LINE__, "Parameter \"t\" is null.");
		return;
	}
	if (p_kind != REGISTER_ABSTRACT) {
		t->creation_func = p_creator;
	}
	t->exposed = true;
	if (p_kind == REGISTER_CLASS) {
		t->is_virtual = p_virtual;
	}
	t->class_marker = p_type.get_class_ptr();
	t->api = current_api;
	if (p_kind != REGISTER_ABSTRACT && p_type.get_hooks().register_resource_extension) {
		p_type.get_hooks().register_resource_extension();
	}
}

void ClassDB::cleanup() {
	clear_lookup_cache();
	for (KeyValuePair<StringName, ClassInfo> &E : classes) {
		for (KeyValuePair<StringName, MethodBind *> &M : E.value.method_map) {
			memdelete(M.value);
		}
		for (KeyValuePair<StringName, LocalVector<MethodBind *>> &M : E.value.compat_method_map) {
			for (uint32_t i = 0; i < M.value.size(); i++) {
				memdelete(M.value[i]);
			}
		}
	}
	classes.clear();
	resource_extensions.clear();
	compat_class_map.clear();
	native_structs.clear();
	for (uint32_t i = 0; i < vxtype_autorelease_pool.size(); i++) {
		std::atomic<VXType *> *slot = vxtype_autorelease_pool[i];
		VXType *type = slot->load(std::memory_order_acquire);
		if (type == nullptr) {
			WARN_PRINT("VXType in autorelease pool was cleaned up before being auto-released. Ignoring.");
			continue;
		}
		memdelete(type);
		slot->store(nullptr, std::memory_order_release);
	}
	vxtype_autorelease_pool.clear();
}

// ---------------------------------------------------------------------------
// Hierarchy

bool ClassDB::class_exists(const StringName &p_class) {
	Lock lock(LOCK_READ);
	return classes.has(p_class);
}

bool ClassDB::_is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	for (const ClassInfo *c = classes.getptr(p_class); c; c = c->parent_ptr) {
		if (c->name == p_inherits) {
			return true;
		}
	}
	return false;
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Lock lock(LOCK_READ);
	return _is_parent_class(p_class, p_inherits);
}

void ClassDB::get_class_list(LocalVector<StringName> &p_classes) {
	Lock lock(LOCK_READ);
	if (classes.size() == 0) {
		return;
	}
	const uint32_t start = p_classes.size();
	p_classes.reserve(start + classes.size());
	for (const KeyValuePair<StringName, ClassInfo> &E : classes) {
		p_classes.push_back(E.key);
	}
	SortArray<StringName, StringNameAlphaCompare> sorter;
	sorter.sort(p_classes.ptr() + start, p_classes.size() - start);
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes) {
	Lock lock(LOCK_READ);
	for (const KeyValuePair<StringName, ClassInfo> &E : classes) {
		if (E.key != p_class && _is_parent_class(E.key, p_class)) {
			p_classes.push_back(E.key);
		}
	}
}

void ClassDB::get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes) {
	Lock lock(LOCK_READ);
	for (const KeyValuePair<StringName, ClassInfo> &E : classes) {
		if (E.value.inherits == p_class) {
			p_classes->push_back(E.key);
		}
	}
}

bool ClassDB::get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_chain) {
	Lock lock(LOCK_READ);
	const ClassInfo *start = classes.getptr(p_class);
	if (start == nullptr) {
		return false;
	}
	for (const ClassInfo *c = start; c; c = c->parent_ptr) {
		r_chain.push_back(c->name);
	}
	return true;
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
	const ClassInfo *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		REPORT_MISSING_CLASS(p_class);
		return StringName();
	}
	return ti->inherits;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Lock lock(LOCK_READ);
	return _get_parent_class(p_class);
}

StringName ClassDB::get_parent_class_quiet(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	return ti ? ti->inherits : StringName();
}

const VXType *ClassDB::get_vxtype(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	const VXType *type = ti ? ti->vxtype : nullptr;
	ERR_FAIL_NULL_V(type, nullptr);
	return type;
}

// ---------------------------------------------------------------------------
// Flags

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		REPORT_MISSING_CLASS(p_class);
		return API_NONE;
	}
	return ti->api;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		REPORT_MISSING_CLASS(p_class);
		return false;
	}
	return ti->exposed;
}

bool ClassDB::is_class_reloadable(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		REPORT_MISSING_CLASS(p_class);
		return false;
	}
	return ti->reloadable;
}

bool ClassDB::is_class_runtime(const StringName &p_class) {
	Lock lock(LOCK_READ);
	if (!classes.has(p_class)) {
		REPORT_MISSING_CLASS(p_class);
	}
	return false;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if ((ti == nullptr || ti->creation_func == nullptr) && compat_class_map.size() > 0) {
		const StringName *mapped = compat_class_map.getptr(p_class);
		if (mapped) {
			ti = classes.getptr(*mapped);
		}
	}
	if (ti == nullptr) {
		REPORT_MISSING_CLASS(p_class);
		return false;
	}
	return !ti->disabled;
}

// ---------------------------------------------------------------------------
// Side registries

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	Lock lock(LOCK_WRITE);
	compat_class_map[p_class] = p_fallback;
}

StringName ClassDB::get_compatibility_class(const StringName &p_class) {
	const StringName *mapped = compat_class_map.getptr(p_class);
	return mapped ? *mapped : StringName();
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *mapped = compat_class_map.getptr(p_class);
	return mapped ? *mapped : p_class;
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.code = p_code;
	ns.size = p_current_size;
	native_structs[p_name] = ns;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].size;
}

String ClassDB::get_native_struct_code(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), String());
	return native_structs[p_name].code;
}

void ClassDB::get_native_struct_list(List<StringName> *r_names) {
	for (const KeyValuePair<StringName, NativeStruct> &E : native_structs) {
		r_names->push_back(E.key);
	}
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	if (resource_extensions.has(p_extension)) {
		return;
	}
	resource_extensions[p_extension] = p_class;
}

void ClassDB::get_resource_extensions(List<String> *p_extensions) {
	for (const KeyValuePair<StringName, StringName> &E : resource_extensions) {
		p_extensions->push_back(E.key);
	}
}

void ClassDB::get_resource_extensions_for_class(const StringName &p_class, List<String> *p_extensions) {
	for (const KeyValuePair<StringName, StringName> &E : resource_extensions) {
		if (is_parent_class(p_class, E.value) || is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	return resource_extensions.has(p_extension);
}

bool ClassDB::is_default_array_argument(const Array &p_array) {
	return p_array.shares_data_with(default_array_argument);
}

// ---------------------------------------------------------------------------
// Methods

MethodBindSignature D_METHODP(const char *p_name, const char *const *p_args, uint32_t p_argcount) {
	MethodBindSignature md;
	md.name = StringName(p_name);
	md.args.resize(p_argcount);
	for (uint32_t i = 0; i < p_argcount; i++) {
		md.args.write[i] = StringName(p_args[i]);
	}
	return md;
}

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const MethodBindSignature &p_definition, const Variant **p_defs, int p_defcount) {
	Lock lock(LOCK_WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);
	const StringName &mdname = p_definition.name;
	p_bind->set_name(mdname);
	const StringName instance_type = p_bind->get_instance_class();

	const String where = String(instance_type) + "::" + String(mdname);
	if (!p_compatibility && has_method(instance_type, mdname)) {
		memdelete(p_bind);
		ERR_FAIL_COND_V_MSG(!p_compatibility && has_method(instance_type, mdname), nullptr, "Class '" + String(instance_type) + "' already has a method '" + String(mdname) + "'.");
	}
	ClassInfo *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Couldn't bind method '" + String(mdname) + "' for instance '" + String(instance_type) + "'.");
	}
	if (p_definition.args.size() > p_bind->get_argument_count()) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Method definition provides more arguments than the method actually has '" + where + "'.");
	}
	if (p_defcount > p_bind->get_argument_count()) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Method definition for '" + where + "' provides more default arguments than the method has arguments.");
	}
	p_bind->set_argument_names(p_definition.args);

	if (p_compatibility) {
		type->compat_method_map[mdname].push_back(p_bind);
	} else {
		type->method_order.push_back(mdname);
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defvals.write[i] = *p_defs[i];
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	p_bind->set_name(p_name);
	p_bind->set_default_arguments(p_default_args);
	const StringName instance_type = p_bind->get_instance_class();
	ClassInfo *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(p_bind);
		ERR_FAIL_NULL_V(type, nullptr);
	}
	if (p_compatibility) {
		type->compat_method_map[p_name].push_back(p_bind);
		return p_bind;
	}
	if (type->method_map.has(p_name)) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Method already bound: '" + String(instance_type) + "::" + String(p_name) + "'.");
	}
	type->method_map[p_name] = p_bind;
	type->method_order.push_back(p_name);
	return p_bind;
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
	Lock lock(LOCK_WRITE);
	ERR_FAIL_NULL(p_method);
	const StringName name = p_method->get_name();
	ClassInfo *type = classes.getptr(p_class);
	if (!type) {
		memdelete(p_method);
		ERR_FAIL_MSG("Couldn't bind custom method '" + String(name) + "' for instance '" + String(p_class) + "'.");
	}
	if (p_compatibility) {
		type->compat_method_map[name].push_back(p_method);
		return;
	}
	if (type->method_map.has(name)) {
		memdelete(p_method);
		ERR_FAIL_MSG("Method already bound '" + String(p_class) + "::" + String(name) + "'.");
	}
	type->method_order.push_back(name);
	type->method_map[name] = p_method;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
	}
	return false;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	void *cached = nullptr;
	if (lookup_cached(p_class.data_unique_pointer(), p_name.data_unique_pointer(), cached)) {
		return static_cast<MethodBind *>(cached);
	}
	Lock lock(LOCK_READ);
	const uint64_t generation = lookup_generation.load(std::memory_order_acquire);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			lookup_store(p_class.data_unique_pointer(), p_name.data_unique_pointer(), *method, generation);
			return *method;
		}
	}
	return nullptr;
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (MethodBind *const *method = type->method_map.getptr(p_name)) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			if ((*method)->get_hash() == p_hash) {
				return *method;
			}
		}
		if (const LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name)) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (uint32_t i = 0; i < compat->size(); i++) {
				if ((*compat)[i]->get_hash() == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return (*compat)[i];
				}
			}
		}
	}
	return nullptr;
}

Vector<uint32_t> ClassDB::get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(LOCK_READ);
	Vector<uint32_t> hashes;
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (const LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name)) {
			for (uint32_t i = 0; i < compat->size(); i++) {
				hashes.push_back((*compat)[i]->get_hash());
			}
			break;
		}
	}
	return hashes;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->disabled) {
			if (p_no_inheritance) {
				return false;
			}
			continue;
		}
		MethodBind *const *method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_info) {
				*r_info = method_info_from_bind(*method);
			}
			return true;
		}
		if (const MethodInfo *virtual_info = type->virtual_method_map.getptr(p_method)) {
			if (r_info) {
				*r_info = *virtual_info;
			}
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
	}
	return false;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance, bool p_exclude_from_properties) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->disabled) {
			if (p_no_inheritance) {
				break;
			}
			continue;
		}
		for (const List<MethodInfo>::Element *E = type->virtual_method_list.front(); E; E = E->next()) {
			p_methods->push_back(E->get());
		}
		for (const List<StringName>::Element *E = type->method_order.front(); E; E = E->next()) {
			if (p_exclude_from_properties && type->property_accessors.has(E->get())) {
				continue;
			}
			p_methods->push_back(method_info_from_bind(type->method_map.get(E->get())));
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::get_method_list_with_compatibility(const StringName &p_class, List<MethodWithHash> *p_methods, bool p_no_inheritance, bool p_exclude_from_properties) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->disabled) {
			if (p_no_inheritance) {
				break;
			}
			continue;
		}
		for (const List<MethodInfo>::Element *E = type->virtual_method_list.front(); E; E = E->next()) {
			p_methods->push_back(MethodWithHash(E->get(), E->get().get_compatibility_hash()));
		}
		for (const List<StringName>::Element *E = type->method_order.front(); E; E = E->next()) {
			if (p_exclude_from_properties && type->property_accessors.has(E->get())) {
				continue;
			}
			const MethodBind *method = type->method_map.get(E->get());
			p_methods->push_back(MethodWithHash(method_info_from_bind(method), method->get_hash()));
		}
		for (const KeyValuePair<StringName, LocalVector<MethodBind *>> &E : type->compat_method_map) {
			for (uint32_t i = 0; i < E.value.size(); i++) {
				p_methods->push_back(MethodWithHash(method_info_from_bind(E.value[i]), E.value[i]->get_hash()));
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

MethodInfo ClassDB::method_info_from_bind(const MethodBind *p_method) {
	MethodInfo minfo;
	minfo.name = p_method->get_name();
	minfo.id = p_method->get_method_id();
	const int count = p_method->get_argument_count();
	for (int i = 0; i < count; i++) {
		minfo.arguments.push_back(p_method->get_argument_info(i));
	}
	minfo.return_info = p_method->get_return_info();
	minfo.flags = p_method->get_hint_flags();
	const Vector<Variant> &defaults = p_method->get_default_arguments();
	for (int i = 0; i < count; i++) {
		const int64_t index = i + defaults.size() - count;
		if (index >= 0 && index < defaults.size()) {
			minfo.default_args.push_back(defaults[index]);
		}
	}
	return minfo;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags) {
	Lock lock(LOCK_WRITE);
	ClassInfo *check = classes.getptr(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(uint32_t(p_flags));
}

void ClassDB::set_method_error_return_values(const StringName &p_class, const StringName &p_method, const Vector<Error> &p_values) {
	Lock lock(LOCK_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->method_error_returns[p_method] = p_values;
}

Vector<Error> ClassDB::get_method_error_return_values(const StringName &p_class, const StringName &p_method) {
	Lock lock(LOCK_READ);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, Vector<Error>());
	const Vector<Error> *values = type->method_error_returns.getptr(p_method);
	return values ? *values : Vector<Error>();
}

// ---------------------------------------------------------------------------
// Instantiation and extension classes

bool ClassDB::_can_instantiate(const ClassInfo *p_class_info, bool p_exposed_only) {
	if (p_class_info == nullptr) {
		return false;
	}
	if (p_class_info->vxextension && p_class_info->vxextension->instantiable_unexposed) {
		if (p_class_info->disabled || !p_class_info->creation_func) {
			return false;
		}
	} else {
		if ((p_exposed_only && !p_class_info->exposed) || p_class_info->disabled || !p_class_info->creation_func) {
			return false;
		}
		if (!p_class_info->vxextension) {
			return true;
		}
	}
	return p_class_info->vxextension->create_instance || p_class_info->vxextension->create_instance_basic;
}

namespace {

enum ScriptClassQuestion {
	SCRIPT_CLASS_CAN_INSTANTIATE,
	SCRIPT_CLASS_IS_ABSTRACT,
};

// A class without a record: a global script class answers through its
// script (loaded without the class database lock held); any other name is
// unknown.
bool answer_for_unregistered_class(const StringName &p_class, ScriptClassQuestion p_question) {
	if (!ScriptRegistry::has_global_class(p_class)) {
		ERR_FAIL_V_MSG(false, String("Cannot get class '") + String(p_class) + "'.");
	}
	const Ref<Resource> res = ResourceLoader::load(ScriptRegistry::get_global_class_path(p_class), String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	const Ref<Script> script = res;
	if (script.is_null()) {
		return false;
	}
	const bool valid = script->is_valid();
	const bool abstract = script->is_abstract();
	return p_question == SCRIPT_CLASS_CAN_INSTANTIATE ? (valid && !abstract) : (valid && abstract);
}

} // namespace

bool ClassDB::can_instantiate(const StringName &p_class) {
	{
		Lock lock(LOCK_READ);
		const ClassInfo *ti = classes.getptr(p_class);
		if (ti) {
			return _can_instantiate(ti, true);
		}
	}
	return answer_for_unregistered_class(p_class, SCRIPT_CLASS_CAN_INSTANTIATE);
}

bool ClassDB::is_abstract(const StringName &p_class) {
	{
		Lock lock(LOCK_READ);
		const ClassInfo *ti = classes.getptr(p_class);
		if (ti) {
			return _is_abstract_record(ti);
		}
	}
	return answer_for_unregistered_class(p_class, SCRIPT_CLASS_IS_ABSTRACT);
}

bool ClassDB::_is_abstract_record(const ClassInfo *ti) {
	if (ti->creation_func) {
		return false;
	}
	if (ti->vxextension) {
		return !ti->vxextension->create_instance && !ti->vxextension->create_instance_basic;
	}
	return true;
}

bool ClassDB::is_virtual(const StringName &p_class) {
	{
		Lock lock(LOCK_READ);
		const ClassInfo *ti = classes.getptr(p_class);
		if (ti) {
			return _can_instantiate(ti, true) && ti->is_virtual;
		}
	}
	// A global script class is virtual when its script is valid and abstract.
	return answer_for_unregistered_class(p_class, SCRIPT_CLASS_IS_ABSTRACT);
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only) {
	(void)p_require_real_class;
	const ClassInfo *ti = nullptr;
	// Only records that pass every check below for exposed-only creation are
	// cached.
	void *cached = nullptr;
	if (p_exposed_only && lookup_cached(p_class.data_unique_pointer(), &creatable_key, cached)) {
		ti = static_cast<const ClassInfo *>(cached);
	} else {
		Lock lock(LOCK_READ);
		const uint64_t generation = lookup_generation.load(std::memory_order_acquire);
		ti = classes.getptr(p_class);
		if (!_can_instantiate(ti, p_exposed_only)) {
			if (const StringName *mapped = compat_class_map.getptr(p_class)) {
				ti = classes.getptr(*mapped);
			}
		}
		ERR_FAIL_NULL_V_MSG(ti, nullptr, "Cannot get class '" + String(p_class) + "'.");
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, "Class '" + String(p_class) + "' is disabled.");
		if (p_exposed_only && (!ti->vxextension || !ti->vxextension->instantiable_unexposed)) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, "Class '" + String(p_class) + "' isn't exposed.");
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, "Class '" + String(p_class) + "' or its base class cannot be instantiated.");
		if (p_exposed_only) {
			lookup_store(p_class.data_unique_pointer(), &creatable_key, const_cast<ClassInfo *>(ti), generation);
		}
	}
	// The creator runs without the lock; records are not removed while
	// objects are being created.
	if (ti->vxextension) {
		if (ti->vxextension->create_instance) {
			return ti->vxextension->create_instance(ti->vxextension->class_userdata, p_notify_postinitialize);
		}
		if (ti->vxextension->create_instance_basic) {
			return ti->vxextension->create_instance_basic(ti->vxextension->class_userdata);
		}
	}
	return ti->creation_func(p_notify_postinitialize);
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, true);
}

Object *ClassDB::instantiate_no_placeholders(const StringName &p_class) {
	return _instantiate_internal(p_class, true, true, true);
}

Object *ClassDB::instantiate_without_postinitialization(const StringName &p_class) {
	return _instantiate_internal(p_class, true, false, true);
}

Object *ClassDB::instantiate_unexposed(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, false);
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ObjectVXExtension *extension;
	{
		Lock lock(LOCK_READ);
		const ClassInfo *ti = classes.getptr(p_class);
		if (!_can_instantiate(ti, true)) {
			if (const StringName *mapped = compat_class_map.getptr(p_class)) {
				ti = classes.getptr(*mapped);
			}
		}
		const String name = p_class;
		ERR_FAIL_NULL_MSG(ti, "Cannot get class '" + name + "'.");
		ERR_FAIL_COND_MSG(ti->disabled, "Class '" + name + "' is disabled.");
		ERR_FAIL_NULL_MSG(ti->vxextension, "Class '" + name + "' has no native extension.");
		extension = ti->vxextension;
	}
	p_object->_extension = extension;
	p_object->_extension_instance = p_instance;
	p_object->refresh_vxtype_cache();
}

void ClassDB::register_extension_class(ObjectVXExtension *p_extension) {
	ERR_FAIL_NULL(p_extension);
	// The class table's own write lock keeps its readers out while it
	// changes (the engine-wide lock would not).
	Lock lock(LOCK_WRITE);
	ERR_FAIL_COND_MSG(classes.has(p_extension->class_name), "Class already registered: '" + String(p_extension->class_name) + "'.");
	ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name), "Parent class name for extension class not found: '" + String(p_extension->parent_class_name) + "'.");
	ClassInfo *parent = classes.getptr(p_extension->parent_class_name);

	ClassInfo c;
	c.api = p_extension->editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.vxextension = p_extension;
	c.name = p_extension->class_name;
	c.is_virtual = p_extension->is_virtual;
	if (!p_extension->is_abstract) {
		ClassInfo *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr) {
			if (concrete_ancestor->parent_ptr == nullptr || concrete_ancestor->vxextension == nullptr) {
				ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, "Extension class '" + String(p_extension->class_name) + "' cannot extend native abstract class '" + String(concrete_ancestor->name) + "'.");
			}
			concrete_ancestor = concrete_ancestor->parent_ptr;
		}
		c.creation_func = concrete_ancestor->creation_func;
	}
	c.inherits = parent->name;
	c.parent_ptr = parent;
	c.class_marker = parent->class_marker;
	c.exposed = p_extension->is_exposed;
	if (c.exposed) {
		for (ClassInfo *ancestor = parent; ancestor && !ancestor->exposed; ancestor = ancestor->parent_ptr) {
			ancestor->exposed = true;
		}
	}
	c.reloadable = p_extension->reloadable;
	c.vxtype = p_extension->vxtype;
	classes.insert(c.name, c);
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	Lock lock(LOCK_WRITE);
	ClassInfo *c = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(c, "Class '" + String(p_class) + "' does not exist.");
	// A descendant's parent link would dangle once the record is gone.
	for (const KeyValuePair<StringName, ClassInfo> &E : classes) {
		ERR_FAIL_COND_MSG(E.value.parent_ptr == c, "Class '" + String(p_class) + "' still has the registered descendant '" + String(E.key) + "'.");
	}
	if (p_free_method_binds) {
		for (KeyValuePair<StringName, MethodBind *> &F : c->method_map) {
			memdelete(F.value);
		}
		for (KeyValuePair<StringName, LocalVector<MethodBind *>> &F : c->compat_method_map) {
			for (uint32_t i = 0; i < F.value.size(); i++) {
				memdelete(F.value[i]);
			}
		}
	}
	classes.erase(p_class);
	MutexLock defaults_lock(default_value_mutex);
	default_value_cached_classes.erase(p_class);
	default_value_cache.erase(p_class);
}

void ClassDB::set_class_enabled(const StringName &p_class, bool p_enable) {
	Lock lock(LOCK_WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	classes[p_class].disabled = !p_enable;
}

// ---------------------------------------------------------------------------
// Signals, constants and enumerations

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Lock lock(LOCK_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	const StringName sname = p_signal.name;
	for (const ClassInfo *check = type; check; check = check->parent_ptr) {
		ERR_FAIL_COND_MSG(check->signal_map.has(sname), "Class '" + String(p_class) + "' already has signal '" + String(sname) + "'.");
	}
	type->signal_map[sname] = p_signal;
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
		if (check->signal_map.has(p_signal)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
		if (const MethodInfo *found = check->signal_map.getptr(p_signal)) {
			if (r_signal) {
				*r_signal = *found;
			}
			return true;
		}
	}
	return false;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	for (const ClassInfo *check = type; check; check = check->parent_ptr) {
		for (const KeyValuePair<StringName, MethodInfo> &E : check->signal_map) {
			p_signals->push_back(E.value);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Lock lock(LOCK_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	if (type->constant_map.has(p_name)) {
		ERR_FAIL();
	}
	type->constant_map[p_name] = p_constant;

	String enum_name = p_enum;
	if (!enum_name.is_empty()) {
		if (enum_name.find(".") != -1) {
			enum_name = enum_name.get_slicec('.', 1);
		}
		const StringName enum_key = enum_name;
		if (ClassInfo::EnumInfo *info = type->enum_map.getptr(enum_key)) {
			info->constants.push_back(p_name);
			info->is_bitfield = p_is_bitfield;
		} else {
			ClassInfo::EnumInfo new_info;
			new_info.is_bitfield = p_is_bitfield;
			new_info.constants.push_back(p_name);
			type->enum_map[enum_key] = new_info;
		}
	}
	type->constant_order.push_back(p_name);
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->constant_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (const int64_t *value = type->constant_map.getptr(p_name)) {
			if (p_success) {
				*p_success = true;
			}
			return *value;
		}
	}
	if (p_success) {
		*p_success = false;
	}
	return 0;
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		for (const List<StringName>::Element *E = type->constant_order.front(); E; E = E->next()) {
			p_constants->push_back(E->get());
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		for (const KeyValuePair<StringName, ClassInfo::EnumInfo> &E : type->enum_map) {
			p_enums->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (const ClassInfo::EnumInfo *info = type->enum_map.getptr(p_enum)) {
			for (const List<StringName>::Element *E = info->constants.front(); E; E = E->next()) {
				p_constants->push_back(E->get());
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->enum_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		const ClassInfo::EnumInfo *info = type->enum_map.getptr(p_name);
		if (info && info->is_bitfield) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		for (const KeyValuePair<StringName, ClassInfo::EnumInfo> &E : type->enum_map) {
			if (E.value.constants.find(p_name)) {
				return E.key;
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return StringName();
}

String ClassDB::qualified_enum_name_to_dotted(const String &p_qualified) {
	const Vector<String> parts = p_qualified.split("::", false);
	if (parts.size() > 2) {
		return parts[parts.size() - 2] + "." + parts[parts.size() - 1];
	}
	return String(".").join(parts);
}

// ---------------------------------------------------------------------------
// Properties and default values

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Lock lock(LOCK_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);

	const String where_prop = "' for property '" + p_pinfo.name + "'.";
	MethodBind *mb_set = nullptr;
	if (p_setter) {
		mb_set = get_method(p_class, p_setter);
		ERR_FAIL_NULL_MSG(mb_set, "Invalid setter '" + String(p_class) + "::" + String(p_setter) + where_prop);
		const int exp_args = p_index >= 0 ? 2 : 1;
		ERR_FAIL_COND_MSG(mb_set->get_argument_count() != exp_args, "Invalid function for setter '" + String(p_class) + "::" + String(p_setter) + where_prop);
	}
	MethodBind *mb_get = nullptr;
	if (p_getter) {
		mb_get = get_method(p_class, p_getter);
		ERR_FAIL_NULL_MSG(mb_get, "Invalid getter '" + String(p_class) + "::" + String(p_getter) + where_prop);
		const int exp_args = p_index >= 0 ? 1 : 0;
		ERR_FAIL_COND_MSG(mb_get->get_argument_count() != exp_args, "Invalid function for getter '" + String(p_class) + "::" + String(p_getter) + where_prop);
	}
	const StringName name = p_pinfo.name;
	ERR_FAIL_COND_MSG(type->property_setget.has(name), "Object '" + String(p_class) + "' already has property '" + p_pinfo.name + "'.");

	type->property_list.push_back(p_pinfo);
	type->property_map[name] = p_pinfo;
	if (mb_get) {
		type->property_accessors.insert(p_getter);
	}
	if (mb_set) {
		type->property_accessors.insert(p_setter);
	}
	PropertySetGet psg;
	psg.index = p_index;
	psg.setter = p_setter;
	psg.getter = p_getter;
	psg.setter_bind = mb_set;
	psg.getter_bind = mb_get;
	psg.type = p_pinfo.type;
	type->property_setget[name] = psg;
}

namespace {
String group_hint(const String &p_prefix, int p_indent_depth) {
	return p_indent_depth > 0 ? p_prefix + "," + itos(p_indent_depth) : p_prefix;
}
} // namespace

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(LOCK_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, group_hint(p_prefix, p_indent_depth), PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(LOCK_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, group_hint(p_prefix, p_indent_depth), PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Lock lock(LOCK_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, p_array_element_prefix));
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, String(), p_count_usage | PROPERTY_USAGE_ARRAY, p_label + "," + p_array_element_prefix), p_count_setter, p_count_getter, -1);
}

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	MutexLock lock(default_value_mutex);
	default_value_cache[p_class][p_name] = p_default;
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	// The validator runs class code: it is called after the lock is given
	// back, so that code may use the class database freely.
	List<PropertyInfo>::Element *first_added = nullptr;
	{
		Lock lock(LOCK_READ);
		for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
			for (const List<PropertyInfo>::Element *E = check->property_list.front(); E; E = E->next()) {
				List<PropertyInfo>::Element *added = p_list->push_back(E->get());
				if (!first_added) {
					first_added = added;
				}
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	if (p_validator) {
		for (List<PropertyInfo>::Element *E = first_added; E; E = E->next()) {
			p_validator->validate_property(E->get());
		}
	}
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	PropertyInfo pinfo;
	bool found = false;
	{
		Lock lock(LOCK_READ);
		for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
			if (const PropertyInfo *stored = check->property_map.getptr(p_property)) {
				pinfo = *stored;
				found = true;
				break;
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	if (!found) {
		return false;
	}
	if (p_validator) {
		p_validator->validate_property(pinfo);
	}
	if (r_info) {
		*r_info = pinfo;
	}
	return true;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
		if (check->property_setget.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

namespace {
const PropertySetGet *find_setget(const HashMap<StringName, ClassDB::ClassInfo> &p_classes, const StringName &p_class, const StringName &p_property) {
	for (const ClassDB::ClassInfo *check = p_classes.getptr(p_class); check; check = check->parent_ptr) {
		if (const PropertySetGet *psg = check->property_setget.getptr(p_property)) {
			return psg;
		}
	}
	return nullptr;
}
} // namespace

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	const PropertySetGet *psg = find_setget(classes, p_class, p_property);
	return psg ? psg->setter : StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	const PropertySetGet *psg = find_setget(classes, p_class, p_property);
	return psg ? psg->getter : StringName();
}

int ClassDB::get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	const PropertySetGet *psg = find_setget(classes, p_class, p_property);
	if (r_is_valid) {
		*r_is_valid = psg != nullptr;
	}
	return psg ? psg->index : -1;
}

Variant::Type ClassDB::get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	const PropertySetGet *psg = find_setget(classes, p_class, p_property);
	if (r_is_valid) {
		*r_is_valid = psg != nullptr;
	}
	return psg ? psg->type : Variant::NIL;
}

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);
	const PropertySetGet *psg = find_setget(classes, p_object->get_class_name(), p_property);
	if (!psg) {
		return false;
	}
	if (!psg->setter) {
		if (r_valid) {
			*r_valid = false;
		}
		return true;
	}
	Callable::CallError ce;
	if (psg->index >= 0) {
		const Variant index(int64_t(psg->index));
		const Variant *args[2] = { &index, &p_value };
		if (psg->setter_bind) {
			psg->setter_bind->call(p_object, args, 2, ce);
		} else {
			p_object->callp(psg->setter, args, 2, ce);
		}
	} else {
		const Variant *args[1] = { &p_value };
		if (psg->setter_bind) {
			psg->setter_bind->call(p_object, args, 1, ce);
		} else {
			p_object->callp(psg->setter, args, 1, ce);
		}
	}
	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);
	for (const ClassInfo *check = classes.getptr(p_object->get_class_name()); check; check = check->parent_ptr) {
		if (const PropertySetGet *psg = check->property_setget.getptr(p_property)) {
			if (!psg->getter) {
				return true;
			}
			Callable::CallError ce;
			if (psg->index >= 0) {
				const Variant index(int64_t(psg->index));
				const Variant *args[1] = { &index };
				r_value = p_object->callp(psg->getter, args, 1, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			} else if (psg->getter_bind) {
				r_value = psg->getter_bind->call(p_object, nullptr, 0, ce);
			} else {
				r_value = p_object->callp(psg->getter, nullptr, 0, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			}
			return true;
		}
		if (const int64_t *constant = check->constant_map.getptr(p_property)) {
			r_value = *constant;
			return true;
		}
		if (check->method_map.has(p_property)) {
			r_value = Callable(p_object->get_instance_id(), p_property);
			return true;
		}
		if (check->signal_map.has(p_property)) {
			r_value = Signal(p_object->get_instance_id(), p_property);
			return true;
		}
	}
	static const LazyStringName free_name("free");
	if (p_property == free_name.get()) {
		r_value = Callable(p_object->get_instance_id(), p_property);
		return true;
	}
	return false;
}

Variant ClassDB::class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	bool cached;
	{
		MutexLock lock(default_value_mutex);
		cached = default_value_cached_classes.has(p_class);
	}
	if (!cached) {
		// Computed without the tables' lock (the instance may use the class
		// database); merged under it, declared values winning.
		HashMap<StringName, Variant> computed;
		Object *instance = nullptr;
		if (can_instantiate(p_class) && !is_virtual(p_class)) {
			instance = instantiate_no_placeholders(p_class);
		}
		if (instance) {
			List<PropertyInfo> plist;
			instance->get_property_list(&plist);
			for (const List<PropertyInfo>::Element *E = plist.front(); E; E = E->next()) {
				if (E->get().usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR)) {
					const StringName name = E->get().name;
					if (!computed.has(name)) {
						computed[name] = instance->get(name);
					}
				}
			}
			memdelete(instance);
		}
		MutexLock lock(default_value_mutex);
		if (!default_value_cached_classes.has(p_class)) {
			HashMap<StringName, Variant> &defaults = default_value_cache[p_class];
			for (const KeyValuePair<StringName, Variant> &E : computed) {
				if (!defaults.has(E.key)) {
					defaults[E.key] = E.value;
				}
			}
			default_value_cached_classes.insert(p_class);
		}
	}

	Variant value;
	bool found = false;
	{
		MutexLock lock(default_value_mutex);
		const HashMap<StringName, Variant> *defaults = default_value_cache.getptr(p_class);
		const Variant *stored = defaults ? defaults->getptr(p_property) : nullptr;
		if (stored) {
			value = *stored;
			found = true;
		}
	}
	if (r_valid) {
		*r_valid = found;
	}
	if (found && value.get_type() == Variant::OBJECT) {
		if (Object *obj = value.get_validated_object()) {
			WARN_PRINT("Instantiated " + String(obj->get_class_name()) + " used as default value for " + String(p_class) + "'s \"" + String(p_property) + "\" property.");
		}
	}
	return value;
}

void ClassDB::cleanup_defaults() {
	MutexLock lock(default_value_mutex);
	default_value_cache.clear();
	default_value_cached_classes.clear();
}

// ---------------------------------------------------------------------------
// Virtual methods

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	Lock lock(LOCK_WRITE);
	MethodInfo mi = p_method;
	if (p_virtual) {
		mi.flags |= METHOD_FLAG_VIRTUAL;
	}
	if (p_object_core) {
		mi.flags |= METHOD_FLAG_OBJECT_CORE;
	} else if (p_arg_names.size() == mi.arguments.size()) {
		for (int64_t i = 0; i < p_arg_names.size(); i++) {
			mi.arguments.write[i].name = p_arg_names[i];
		}
	} else {
		WARN_PRINT("Mismatch argument name count for virtual method: '" + String(p_class) + "::" + p_method.name + "'.");
	}
	ClassInfo &type = classes[p_class];
	const StringName name = mi.name;
	if (type.virtual_method_map.has(name)) {
		ERR_FAIL_MSG("Virtual method already bound '" + String(p_class) + "::" + p_method.name + "'.");
	}
	type.virtual_method_list.push_back(mi);
	type.virtual_method_map[name] = mi;
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool, const Vector<String> &, bool) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	Lock lock(LOCK_WRITE);
	classes[p_class].virtual_method_compat_hashes[StringName(p_method.name)].push_back(p_method.get_compatibility_hash());
}

namespace {
PropertyInfo property_from_extension(const ExtensionPropertyInfo &p_info) {
	PropertyInfo pi;
	pi.type = Variant::Type(p_info.type);
	pi.name = p_info.name ? String(*p_info.name) : String();
	pi.class_name = p_info.class_name ? *p_info.class_name : StringName();
	pi.hint = PropertyHint(p_info.hint);
	pi.hint_string = p_info.hint_string ? *p_info.hint_string : String();
	pi.usage = p_info.usage;
	return pi;
}
} // namespace

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const ExtensionVirtualMethodInfo *p_method_info) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	ERR_FAIL_NULL(p_method_info);
	MethodInfo mi;
	mi.name = p_method_info->name ? String(*p_method_info->name) : String();
	mi.return_info = property_from_extension(p_method_info->return_value);
	mi.return_metadata = int32_t(p_method_info->return_value_metadata);
	mi.flags = p_method_info->method_flags;
	Vector<String> arg_names;
	const int32_t count = int32_t(p_method_info->argument_count);
	for (int32_t i = 0; i < count; i++) {
		const PropertyInfo arg = property_from_extension(p_method_info->arguments[i]);
		mi.arguments.push_back(arg);
		mi.argument_metadata.push_back(p_method_info->arguments_metadata ? int32_t(p_method_info->arguments_metadata[i]) : 0);
		arg_names.push_back(arg.name);
	}
	add_virtual_method(p_class, mi, true, arg_names);
}

void ClassDB::get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
		for (const List<MethodInfo>::Element *E = check->virtual_method_list.front(); E; E = E->next()) {
			p_methods->push_back(E->get());
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(LOCK_READ);
	for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
		if (const Vector<uint32_t> *hashes = check->virtual_method_compat_hashes.getptr(p_name)) {
			return *hashes;
		}
	}
	return Vector<uint32_t>();
}

// ---------------------------------------------------------------------------
// API hash

namespace {
// The engine version the API hash is seeded with.
constexpr const char *API_HASH_VERSION_TEXT = "4.6.1.stable";

BinaryMutex api_hash_mutex;
HashMap<int, uint32_t> api_hash_cache;

_FORCE_INLINE_ uint32_t mix64(uint64_t p_value, uint32_t p_hash) {
	return hash_murmur3_word(uint32_t(p_value >> 32), hash_murmur3_word(uint32_t(p_value & 0xFFFFFFFF), p_hash));
}

template <typename K, typename M>
LocalVector<StringName> sorted_keys(const M &p_map) {
	LocalVector<StringName> keys;
	for (const auto &E : p_map) {
		keys.push_back(E.key);
	}
	SortArray<StringName, StringNameAlphaCompare> sorter;
	sorter.sort(keys.ptr(), keys.size());
	return keys;
}
} // namespace

uint32_t ClassDB::get_api_hash(APIType p_api) {
	{
		MutexLock cache_lock(api_hash_mutex);
		if (const uint32_t *cached = api_hash_cache.getptr(int(p_api))) {
			return *cached;
		}
	}
	// The computation only reads the tables: the read lock serves, so the
	// hash may also be asked for while the thread holds a read guard.
	Lock lock(LOCK_READ);

	uint32_t seed = 5381;
	for (const char *c = API_HASH_VERSION_TEXT; *c; c++) {
		seed = (seed * 33) ^ uint8_t(*c);
	}
	uint32_t hash = mix64(seed, 0x7F07C65);

	const LocalVector<StringName> class_names = sorted_keys<StringName>(classes);
	for (uint32_t ci = 0; ci < class_names.size(); ci++) {
		const StringName &class_name = class_names[ci];
		const ClassInfo *t = classes.getptr(class_name);
		if (!t) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"t\" is null.", "Cannot get class '" + String(class_name) + "'.");
			return 0;
		}
		if (t->api != p_api || !t->exposed) {
			continue;
		}
		hash = mix64(t->name.hash(), hash);
		hash = mix64(t->inherits.hash(), hash);

		LocalVector<StringName> method_names;
		for (const KeyValuePair<StringName, MethodBind *> &E : t->method_map) {
			const String name = E.key;
			ERR_CONTINUE(name.is_empty());
			if (name[0] == '_') {
				continue;
			}
			method_names.push_back(E.key);
		}
		SortArray<StringName, StringNameAlphaCompare> sorter;
		sorter.sort(method_names.ptr(), method_names.size());
		for (uint32_t mi_index = 0; mi_index < method_names.size(); mi_index++) {
			const StringName &method_name = method_names[mi_index];
			const MethodBind *mb = t->method_map.get(method_name);
			hash = mix64(mb->get_name().hash(), hash);
			hash = mix64(uint64_t(int64_t(mb->get_argument_count())), hash);
			hash = mix64(uint32_t(mb->get_argument_type(-1)), hash);
			for (int i = 0; i < mb->get_argument_count(); i++) {
				const PropertyInfo info = mb->get_argument_info(i);
				hash = mix64(uint32_t(info.type), hash);
				hash = mix64(info.name.hash(), hash);
				hash = mix64(uint32_t(info.hint), hash);
				hash = mix64(info.hint_string.hash(), hash);
			}
			hash = mix64(uint64_t(int64_t(mb->get_default_argument_count())), hash);
			const Vector<Variant> &defaults = mb->get_default_arguments();
			for (int i = 0; i < mb->get_argument_count(); i++) {
				const int64_t index = i + defaults.size() - mb->get_argument_count();
				if (index >= 0 && index < defaults.size()) {
					hash = mix64(defaults[index].hash(), hash);
				}
			}
			hash = mix64(mb->get_hint_flags(), hash);
		}

		const LocalVector<StringName> constants = sorted_keys<StringName>(t->constant_map);
		for (uint32_t i = 0; i < constants.size(); i++) {
			const StringName &constant = constants[i];
			hash = mix64(constant.hash(), hash);
			hash = mix64(uint64_t(*t->constant_map.getptr(constant)), hash);
		}

		const LocalVector<StringName> signals = sorted_keys<StringName>(t->signal_map);
		for (uint32_t si = 0; si < signals.size(); si++) {
			const StringName &signal = signals[si];
			hash = mix64(signal.hash(), hash);
			const MethodInfo &mi = *t->signal_map.getptr(signal);
			for (int64_t i = 0; i < mi.arguments.size(); i++) {
				hash = mix64(uint32_t(mi.arguments[i].type), hash);
			}
		}

		const LocalVector<StringName> properties = sorted_keys<StringName>(t->property_setget);
		for (uint32_t pi = 0; pi < properties.size(); pi++) {
			const StringName &property = properties[pi];
			hash = mix64(property.hash(), hash);
			const PropertySetGet *psg = t->property_setget.getptr(property);
			if (!psg) {
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"psg\" is null.");
				return 0;
			}
			hash = mix64(psg->setter.hash(), hash);
			hash = mix64(psg->getter.hash(), hash);
		}

		for (const List<PropertyInfo>::Element *F = t->property_list.front(); F; F = F->next()) {
			hash = mix64(F->get().name.hash(), hash);
			hash = mix64(uint32_t(F->get().type), hash);
			hash = mix64(uint32_t(F->get().hint), hash);
			hash = mix64(F->get().hint_string.hash(), hash);
			hash = mix64(F->get().usage, hash);
		}
	}

	hash = hash_murmur3_finalize(hash);
	if (p_api != API_EXTENSION && p_api != API_EDITOR_EXTENSION) {
		MutexLock cache_lock(api_hash_mutex);
		api_hash_cache[int(p_api)] = hash;
	}
	return hash;
}
