#include "core/object/vx_virtual_method.h"

#include "core/object/class_db.h"

namespace vx_virtual {

void refuse_script_address(const Variant &p_value) {
	// Only native code may hand over addresses; trusting a script's number
	// would let it aim the engine at any memory.
	if (p_value.get_type() != Variant::NIL && int64_t(p_value) != 0) {
		ERR_PRINT("A script override cannot hand back a native address; null is used instead.");
	}
}

String dotted_enum_name(const char *p_qualified) {
	return ClassDB::qualified_enum_name_to_dotted(String(p_qualified));
}

void report_missing_required(const Object *p_object, const StringName &p_name, std::atomic<bool> &r_reported, const char *p_function, const char *p_file, int p_line) {
	// Once per declaration for the whole process, whichever object misses it.
	if (r_reported.exchange(true, std::memory_order_relaxed)) {
		return;
	}
	_err_print_error(p_function, p_file, p_line, "Required virtual method " + String(p_object->get_class_name()) + "::" + String(p_name) + " must be overridden before calling.");
}

void *resolve(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name, const MethodInfo &p_info, bool p_compatibility) {
	// Looked up into a local and published whole: a racing first call on the
	// same object stores the same answer and never sees a half-written word.
	void *found = nullptr;
	p_object->_vxvirtual_init_method_ptr(p_info.get_compatibility_hash(), found, p_name, p_compatibility);
	r_cache.store(found, std::memory_order_release);
	return found;
}

} // namespace vx_virtual
