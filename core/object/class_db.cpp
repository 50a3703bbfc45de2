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
	Lock lock(LOCK_READ);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			return *method;
		}
	}
	return nullptr;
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

bool ClassDB::can_instantiate(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, String("Cannot get class '") + String(p_class) + "'.");
	return _can_instantiate(ti, true);
}

bool ClassDB::is_abstract(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, String("Cannot get class '") + String(p_class) + "'.");
	if (ti->creation_func) {
		return false;
	}
	if (ti->vxextension) {
		return !ti->vxextension->create_instance && !ti->vxextension->create_instance_basic;
	}
	return true;
}

bool ClassDB::is_virtual(const StringName &p_class) {
	Lock lock(LOCK_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, String("Cannot get class '") + String(p_class) + "'.");
	return _can_instantiate(ti, true) && ti->is_virtual;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only) {
	(void)p_require_real_class;
	const ClassInfo *ti;
	{
		Lock lock(LOCK_READ);
		ti = classes.getptr(p_class);
		if (!_can_instantiate(ti, p_exposed_only)) {
			if (const StringName *mapped = compat_class_map.getptr(p_class)) {
				ti = classes.getptr(*mapped);
			}
		}
		const String name = p_class;
		ERR_FAIL_NULL_V_MSG(ti, nullptr, "Cannot get class '" + name + "'.");
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, "Class '" + name + "' is disabled.");
		if (!ti->vxextension || !ti->vxextension->instantiable_unexposed) {
			ERR_FAIL_COND_V_MSG(p_exposed_only && !ti->exposed, nullptr, "Class '" + name + "' isn't exposed.");
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, "Class '" + name + "' or its base class cannot be instantiated.");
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
	p_object->_vxtype_cache = extension->vxtype ? extension->vxtype : &p_object->_get_vxtypev();
}

void ClassDB::register_extension_class(ObjectVXExtension *p_extension) {
	ERR_FAIL_NULL(p_extension);
	// The class table's own write lock keeps its readers out while it
	// changes (the engine-wide lock would not).
	Lock lock(LOCK_WRITE);
	if (classes.has(p_extension->class_name)) {
		ERR_FAIL_MSG("Class already registered: '" + String(p_extension->class_name) + "'.");
	}
	ClassInfo *parent = classes.getptr(p_extension->parent_class_name);
	if (!parent) {
		ERR_FAIL_MSG("Parent class name for extension class not found: '" + String(p_extension->parent_class_name) + "'.");
	}

	ClassInfo c;
	c.api = p_extension->editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.vxextension = p_extension;
	c.name = p_extension->class_name;
	c.is_virtual = p_extension->is_virtual;
	if (!p_extension->is_abstract) {
		ClassInfo *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr) {
			if (concrete_ancestor->parent_ptr == nullptr || concrete_ancestor->vxextension == nullptr) {
				ERR_FAIL_MSG("Extension class '" + String(p_extension->class_name) + "' cannot extend native abstract class '" + String(concrete_ancestor->name) + "'.");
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
}

void ClassDB::set_class_enabled(const StringName &p_class, bool p_enable) {
	Lock lock(LOCK_WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	classes[p_class].disabled = !p_enable;
}
