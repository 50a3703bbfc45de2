#include "modules/vxscript/vxscript_call_cache.h"

#include "core/object/object.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"

namespace {

std::atomic<uint32_t> s_epoch{ 1 };

const LazyStringName s_call_name("call");
const LazyStringName s_free_name("free");

// Names whose calls always take the general path: "_ready" runs the
// instance's ready initializers first, "call" and "free" are the object's own.
bool _never_cached(const StringName &p_method, const VXScriptLanguage *p_language) {
	return p_method == p_language->strings._ready || p_method == s_call_name || p_method == s_free_name;
}

// The first function named p_method along p_script's valid chain, as the
// script and its instances look methods up.
VXScriptFunction *_find_in_chain(VXScript *p_script, const StringName &p_method) {
	for (VXScript *s = p_script; s; s = s->base_script.ptr()) {
		if (!s->valid) {
			continue;
		}
		VXScriptFunction *const *found = s->function_table.getptr(p_method);
		if (found) {
			return *found;
		}
	}
	return nullptr;
}

} // namespace

uint32_t VXScriptCallCache::epoch() {
	return s_epoch.load(std::memory_order_acquire);
}

void VXScriptCallCache::invalidate() {
	uint32_t next = s_epoch.fetch_add(1, std::memory_order_acq_rel) + 1;
	if (unlikely(next == 0)) {
		// 0 marks an empty site.
		s_epoch.compare_exchange_strong(next, 1, std::memory_order_acq_rel);
	}
}

VXScriptFunction *VXScriptCallSite::lookup(const Object *p_script, Kind p_kind) const {
	const uint32_t before = seq.load(std::memory_order_acquire);
	if (before & 1) {
		return nullptr;
	}
	const uint32_t site_epoch = epoch.load(std::memory_order_relaxed);
	const Object *site_script = script.load(std::memory_order_relaxed);
	VXScriptFunction *site_function = function.load(std::memory_order_relaxed);
	const uint8_t site_kind = kind.load(std::memory_order_relaxed);
	std::atomic_thread_fence(std::memory_order_acquire);
	if (seq.load(std::memory_order_relaxed) != before) {
		return nullptr;
	}
	if (site_script != p_script || site_kind != p_kind || site_epoch != VXScriptCallCache::epoch()) {
		return nullptr;
	}
	return site_function;
}

void VXScriptCallSite::store(const Object *p_script, Kind p_kind, VXScriptFunction *p_function, uint32_t p_epoch) {
	uint32_t current = seq.load(std::memory_order_relaxed);
	if ((current & 1) || !seq.compare_exchange_strong(current, current + 1, std::memory_order_acquire)) {
		return;
	}
	epoch.store(p_epoch, std::memory_order_relaxed);
	script.store(p_script, std::memory_order_relaxed);
	function.store(p_function, std::memory_order_relaxed);
	kind.store(p_kind, std::memory_order_relaxed);
	seq.store(current + 2, std::memory_order_release);
}

bool VXScriptCallCache::try_call(VXScriptCallSites *p_sites, int p_ip, Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	VXScriptCallSite *site = p_sites ? p_sites->find(p_ip) : nullptr;
	if (site == nullptr) {
		return false;
	}
	// A static function on the script class. While the epoch holds, the
	// remembered script is alive (freeing it bumps the epoch), so a match
	// of the object's address is that script.
	if (VXScriptFunction *function = site->lookup(p_object, VXScriptCallSite::KIND_STATIC)) {
		r_ret = function->call(nullptr, p_args, p_argcount, r_error);
		return true;
	}

	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language == nullptr) {
		return false;
	}
	if (Object::cast_to<Script>(p_object) != nullptr) {
		// A script class answers calls itself (static functions only).
		VXScript *script = Object::cast_to<VXScript>(p_object);
		if (script == nullptr || _never_cached(p_method, language)) {
			return false;
		}
		const uint32_t walk_epoch = epoch();
		VXScriptFunction *function = _find_in_chain(script, p_method);
		if (function == nullptr || !function->is_static()) {
			// Not found, or an instance method: the general path reports.
			return false;
		}
		site->store(script, VXScriptCallSite::KIND_STATIC, function, walk_epoch);
		r_ret = function->call(nullptr, p_args, p_argcount, r_error);
		return true;
	}

	ScriptInstance *script_instance = p_object->get_script_instance();
	if (script_instance == nullptr || script_instance->get_language() != language) {
		return false;
	}
	VXScriptInstance *instance = static_cast<VXScriptInstance *>(script_instance);
	VXScript *script = instance->script.ptr();
	VXScriptFunction *function = site->lookup(script, VXScriptCallSite::KIND_INSTANCE);
	if (function == nullptr) {
		// The native class handle answers calls itself.
		if (_never_cached(p_method, language) || Object::cast_to<VXScriptNativeClass>(p_object) != nullptr) {
			return false;
		}
		const uint32_t walk_epoch = epoch();
		function = _find_in_chain(script, p_method);
		if (function == nullptr) {
			return false;
		}
		site->store(script, VXScriptCallSite::KIND_INSTANCE, function, walk_epoch);
	}
	// As callp: the object stays locked against freeing while its own
	// method runs.
	const ObjectID id = p_object->get_instance_id();
	r_error.error = Callable::CallError::CALL_OK;
	p_object->lock_for_call();
	r_ret = function->call(instance, p_args, p_argcount, r_error);
	Object::unlock_after_call(id);
	return true;
}

void VXScriptFunction::_build_call_sites() {
	if (_call_sites != nullptr) {
		memdelete(_call_sites);
		_call_sites = nullptr;
	}
	uint32_t count = 0;
	for (int ip = 0; ip < _code_size;) {
		const int opcode = _code_ptr[ip];
		if (opcode == OPCODE_CALL || opcode == OPCODE_CALL_RETURN || opcode == OPCODE_CALL_ASYNC) {
			count++;
		}
		ip += get_instruction_length(_code_ptr, _code_size, ip);
	}
	if (count == 0) {
		return;
	}
	_call_sites = memnew(VXScriptCallSites);
	_call_sites->sites.resize(count);
	uint32_t i = 0;
	for (int ip = 0; ip < _code_size;) {
		const int opcode = _code_ptr[ip];
		if (opcode == OPCODE_CALL || opcode == OPCODE_CALL_RETURN || opcode == OPCODE_CALL_ASYNC) {
			_call_sites->sites[i++].ip = ip;
		}
		ip += get_instruction_length(_code_ptr, _code_size, ip);
	}
}
