#include "core/object/class_db.h"

#include "core/templates/sort_array.h"

#include <pthread.h>

HashMap<StringName, ClassDB::ClassInfo> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::resource_extensions;
HashMap<StringName, StringName> ClassDB::compat_class_map;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
LocalVector<std::atomic<VXType *> *> ClassDB::vxtype_autorelease_pool;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;

namespace {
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
	// Member tables (and the binds they own) are released with the records.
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
