// VXScript: data model and lifetime, instantiation, queries, static access
// and static calls, function references, paths; and the native class handle.
// Source loading and reload: vxscript_reload.cpp. The instance:
// vxscript_instance.cpp. The language: vxscript_language.cpp.
#include "modules/vxscript/vxscript.h"

#include "core/config/engine.h"
#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_call_cache.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_internal.h"
#include "modules/vxscript/vxscript_rpc_callable.h"
#include "modules/vxscript/vxscript_utility_functions.h"

using vxscript_internal::REPORT_FILE;

// The calls into the script cache, the analyzer, the utility table and the
// suspended-call objects, kept in one place.
namespace {
VXScriptCache *module_cache = nullptr;

void _cache_move_path(const String &p_old, const String &p_new) {
	if (p_old.is_empty() || p_old == p_new) {
		return;
	}
	VXScriptCache::move_script(p_old, p_new);
}

void _cache_remove_script(const String &p_qualified_name) {
	VXScriptCache::remove_script(p_qualified_name);
}

StringName _state_function_name(VXScriptFunctionState *p_state) {
	return p_state->get_call_state().function_name;
}
} // namespace

void vxscript_internal::cancel_suspended_call(VXScriptFunctionState *p_state) {
	// Disconnecting may free the state: its saved values are released only
	// while it lives.
	const ObjectID id = p_state->get_instance_id();
	p_state->clear_connections();
	if (ObjectDB::get_instance(id)) {
		p_state->clear_stack();
	}
}

void vxscript_internal::clear_script_cache() {
	if (VXScriptCache::get_singleton()) {
		VXScriptCache::clear();
	}
}

Ref<VXScript> vxscript_internal::get_full_script(const String &p_path, Error &r_error, bool p_reread) {
	return VXScriptCache::get_full_script(p_path, r_error, String(), p_reread);
}

void vxscript_internal::cache_reload_bookkeeping(VXScript *p_script, const String &p_path, uint32_t p_hash) {
	(void)p_script;
	if (VXScriptCache::get_singleton() == nullptr || !VXScriptCache::has_parser_ref(p_path)) {
		return;
	}
	Error err = OK;
	Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref(p_path, VXScriptParserRef::EMPTY, err);
	if (ref.is_valid() && ref->get_source_hash() != p_hash) {
		VXScriptCache::remove_parser_ref(p_path);
	}
}

Error vxscript_internal::analyze(VXScriptParser &p_parser) {
	VXScriptAnalyzer analyzer(&p_parser);
	return analyzer.analyze();
}

void vxscript_internal::create_script_cache() {
	if (module_cache == nullptr) {
		module_cache = memnew(VXScriptCache);
	}
}

void vxscript_internal::destroy_script_cache() {
	if (module_cache) {
		memdelete(module_cache);
		module_cache = nullptr;
	}
}

void vxscript_internal::register_utility_functions() {
	VXScriptUtilityFunctions::register_functions();
}

void vxscript_internal::unregister_utility_functions() {
	VXScriptUtilityFunctions::unregister_functions();
}

// ---------------------------------------------------------------------------
// VXScriptNativeClass

VXScriptNativeClass::VXScriptNativeClass(const StringName &p_name) :
		native_name(p_name) {}

void VXScriptNativeClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("new"), &VXScriptNativeClass::_new);
}

bool VXScriptNativeClass::_get(const StringName &p_name, Variant &r_ret) const {
	bool ok = false;
	const int64_t value = ClassDB::get_integer_constant(native_name, p_name, &ok);
	if (ok) {
		r_ret = value;
		return true;
	}
	MethodBind *method = ClassDB::get_method(native_name, p_name);
	if (method && method->is_static()) {
		r_ret = Callable(this, p_name);
		return true;
	}
	return false;
}

Variant VXScriptNativeClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_method == VXScriptLanguage::get_singleton()->strings._new) {
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
	MethodBind *method = ClassDB::get_method(native_name, p_method);
	if (method && method->is_static()) {
		return method->call(nullptr, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	return Variant();
}

Object *VXScriptNativeClass::instantiate() {
	return ClassDB::instantiate_no_placeholders(native_name);
}

Variant VXScriptNativeClass::_new() {
	Object *o = instantiate();
	if (o == nullptr) {
		_err_print_error("_new", REPORT_FILE, 93, "Parameter \"o\" is null.", "Class type: '" + String(native_name) + "' is not instantiable.");
		return Variant();
	}
	RefCounted *rc = Object::cast_to<RefCounted>(o);
	if (rc) {
		if (!rc->init_ref()) {
			return Variant();
		}
		Variant result = o;
		if (rc->unreference()) {
			memdelete(rc);
		}
		return result;
	}
	return o;
}

// ---------------------------------------------------------------------------
// UpdatableFuncPtr

UpdatableFuncPtr::UpdatableFuncPtr(VXScriptFunction *p_function) {
	if (p_function == nullptr) {
		return;
	}
	function = p_function;
	script = p_function->_script;
	if (script == nullptr) {
		_err_print_error("UpdatableFuncPtr", REPORT_FILE, 1383, "Parameter \"script\" is null.");
		return;
	}
	MutexLock lock(script->function_refs_lock);
	if (script->function_refs == nullptr) {
		script->function_refs = memnew(List<UpdatableFuncPtr *>);
	}
	list_entry = script->function_refs->push_back(this);
}

namespace {
// Taken by a reference's destructor before it looks at its script, and by a
// dying script while it detaches its references: a reference then sees
// either a live script or none, never a freed one. Order: this, then a
// script's function_refs_lock.
BinaryMutex detach_lock;
} // namespace

UpdatableFuncPtr::~UpdatableFuncPtr() {
	MutexLock detach(detach_lock);
	if (script == nullptr) {
		// A reference the script detached has nothing left to unlink.
		if (list_entry == nullptr && function == nullptr && !was_detached) {
			_err_print_error("~UpdatableFuncPtr", REPORT_FILE, 1390, "Parameter \"script\" is null.");
		}
		return;
	}
	MutexLock lock(script->function_refs_lock);
	if (list_entry) {
		script->function_refs->erase(list_entry);
		list_entry = nullptr;
	}
}

// ---------------------------------------------------------------------------
// VXScript: construction, destruction, clear

void VXScript::_bind_methods() {
	MethodInfo info("new");
	info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "new", &VXScript::_new, info);
}

VXScript::VXScript() :
		list_node(this) {
	rpc_settings = Dictionary();
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language) {
		MutexLock lock(language->language_lock);
		language->live_scripts.add(&list_node);
	}
	script_path = vformat("vxscript://%d.vx", int64_t(get_instance_id()));
}

VXScript::~VXScript() {
	// A remembered call must never match a later object at this address.
	VXScriptCallCache::invalidate();
	if (!destroying) {
		destroying = true;
		if (is_print_verbose_enabled()) {
			MutexLock lock(function_refs_lock);
			if (function_refs && function_refs->size() > 0) {
				print_line(vformat("VXScript: %d orphaned lambdas becoming invalid at destruction of script '%s'.", function_refs->size(), qualified_name));
			}
		}
		if (!clearing_now) {
			clear();
		}
		cancel_pending_functions(false);
		VXScriptLanguage *language = VXScriptLanguage::get_singleton();
		if (language && list_node.in_list()) {
			MutexLock lock(language->language_lock);
			language->live_scripts.remove(&list_node);
		}
	}
	// References that outlive the script must never reach it again.
	_detach_function_refs();
}

void VXScript::_detach_function_refs() {
	MutexLock detach(detach_lock);
	MutexLock lock(function_refs_lock);
	if (function_refs == nullptr) {
		return;
	}
	for (List<UpdatableFuncPtr *>::Element *E = function_refs->front(); E; E = E->next()) {
		UpdatableFuncPtr *ref = E->get();
		ref->function = nullptr;
		ref->script = nullptr;
		ref->list_entry = nullptr;
		ref->was_detached = true;
	}
	memdelete(function_refs);
	function_refs = nullptr;
}

void VXScript::clear() {
	VXScriptCallCache::invalidate();
	if (clearing_now) {
		return;
	}
	clearing_now = true;

	{
		MutexLock lock(function_refs_lock);
		if (function_refs) {
			for (List<UpdatableFuncPtr *>::Element *E = function_refs->front(); E; E = E->next()) {
				E->get()->function = nullptr;
			}
		}
	}

	HashSet<VXScriptFunction *> to_delete;
	for (const KeyValuePair<StringName, VXScriptFunction *> &E : function_table) {
		to_delete.insert(E.value);
	}
	function_table.clear();
	member_indices.clear();
	static_variables.clear();
	static_member_indices.clear();

	if (implicit_initializer) {
		to_delete.insert(implicit_initializer);
		implicit_initializer = nullptr;
	}
	if (ready_initializer) {
		to_delete.insert(ready_initializer);
		ready_initializer = nullptr;
	}
	if (static_initializer_fn) {
		to_delete.insert(static_initializer_fn);
		static_initializer_fn = nullptr;
	}

	save_orphaned_inner_classes();

	for (VXScriptFunction *function : to_delete) {
		memdelete(function);
	}
}

void VXScript::save_orphaned_inner_classes() {
	struct Orphan {
		ObjectID id;
		String name;
	};
	LocalVector<Orphan> orphans;
	for (KeyValuePair<StringName, Ref<VXScript>> &E : inner_classes) {
		E.value->outer_script = nullptr;
		orphans.push_back({ E.value->get_instance_id(), E.value->qualified_name });
	}
	inner_classes.clear();
	constant_table.clear();

	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language == nullptr) {
		return;
	}
	for (uint32_t i = 0; i < orphans.size(); i++) {
		const Orphan &orphan = orphans[i];
		if (ObjectDB::get_instance(orphan.id)) {
			language->record_orphan_inner_class(orphan.name, orphan.id);
		}
	}
}

// ---------------------------------------------------------------------------
// Inner classes, accessors

VXScript *VXScript::find_inner_class(const String &p_qualified_name) {
	const int sep = p_qualified_name.find("::");
	const String first = sep < 0 ? p_qualified_name : p_qualified_name.substr(0, sep);

	Vector<String> pieces;
	VXScript *walk = nullptr;
	const VXScript *outermost = get_outermost();
	if (first.is_empty() || first == String(global_class_name)) {
		pieces = p_qualified_name.split("::");
		walk = this;
	} else if (!outermost->script_path.is_empty() && p_qualified_name.begins_with(outermost->script_path)) {
		pieces = p_qualified_name.substr(outermost->script_path.length()).split("::");
		walk = const_cast<VXScript *>(outermost);
	} else if (inner_classes.has(first)) {
		pieces = p_qualified_name.split("::");
		walk = inner_classes[first].ptr();
	} else if (outer_script) {
		return outer_script->find_inner_class(p_qualified_name);
	} else {
		return nullptr;
	}

	for (int i = 1; i < pieces.size(); i++) {
		HashMap<StringName, Ref<VXScript>>::Iterator E = walk->inner_classes.find(pieces[i]);
		if (!E) {
			return nullptr;
		}
		walk = E->value.ptr();
	}
	return walk;
}

bool VXScript::contains_class(const VXScript *p_script) const {
	if (p_script == nullptr) {
		return false;
	}
	const String &other = p_script->qualified_name;
	if (qualified_name.is_empty() && other.get_slice("::", 0).is_empty()) {
		return p_script == this;
	}
	if (other.begins_with(qualified_name)) {
		return const_cast<VXScript *>(this)->find_inner_class(other.substr(qualified_name.length())) == p_script;
	}
	return false;
}

VXScript *VXScript::get_outermost() {
	VXScript *s = this;
	while (s->outer_script) {
		s = s->outer_script;
	}
	return s;
}

StringName VXScript::member_name_at(int p_slot) const {
	for (const KeyValuePair<StringName, MemberRecord> &E : member_indices) {
		if (E.value.slot == p_slot) {
			return E.key;
		}
	}
	return "<error>";
}

StringName VXScript::static_name_at(int p_slot) const {
	for (const KeyValuePair<StringName, MemberRecord> &E : static_member_indices) {
		if (E.value.slot == p_slot) {
			return E.key;
		}
	}
	return "<error>";
}

void VXScript::release_cache_entry() {
	_cache_remove_script(qualified_name);
}

const VXScriptDataType &VXScript::get_member_type(const StringName &p_member) const {
	static const VXScriptDataType empty_type;
	HashMap<StringName, MemberRecord>::ConstIterator E = member_indices.find(p_member);
	if (!E) {
		_err_print_error("get_member_type", REPORT_FILE, 0, "Condition \"!member_indices.has(p_member)\" is true. Returning: empty type", vformat("\"%s\" is not a member of the script.", p_member));
		return empty_type;
	}
	return E->value.declared_type;
}

// ---------------------------------------------------------------------------
// Paths

void VXScript::set_path(const String &p_path, bool p_take_over) {
	if (outer_script == nullptr) {
		Resource::set_path(p_path, p_take_over);
	}
	const String old_path = script_path;
	script_path = p_path;
	path_set = true;
	_cache_move_path(old_path, p_path);
	for (KeyValuePair<StringName, Ref<VXScript>> &E : inner_classes) {
		E.value->set_path(p_path, p_take_over);
	}
}

void VXScript::set_path_cache(const String &p_path) {
	if (outer_script == nullptr) {
		Resource::set_path_cache(p_path);
	}
	script_path = p_path;
	path_set = true;
	for (KeyValuePair<StringName, Ref<VXScript>> &E : inner_classes) {
		E.value->set_path_cache(p_path);
	}
}

String VXScript::get_script_path() const {
	if (!path_set && !get_path().is_empty()) {
		return get_path();
	}
	return script_path;
}

String VXScript::get_display_name() const {
	const String path = get_path();
	const bool own_file = !(path.is_empty() || path.contains("::") || path.begins_with("local://"));
	if (!own_file && !get_name().is_empty()) {
		return vformat("%s(%s)", get_name(), get_script_path());
	}
	return get_script_path();
}

String VXScript::source_path_for(const String &p_path) {
	if (p_path.get_extension() == "vxc") {
		return p_path.get_basename() + ".vx";
	}
	return p_path;
}

String VXScript::debug_get_script_name(const Ref<Script> &p_script) {
	if (p_script.is_null()) {
		return "<unknown script>";
	}
	Ref<VXScript> vxs = p_script;
	if (vxs.is_valid()) {
		if (!String(vxs->local_class_name).is_empty()) {
			return vxs->local_class_name;
		}
		return vxs->qualified_name.get_file();
	}
	if (!String(p_script->get_global_name()).is_empty()) {
		return p_script->get_global_name();
	}
	if (!p_script->get_path().is_empty()) {
		return p_script->get_path().get_file();
	}
	if (!p_script->get_name().is_empty()) {
		return p_script->get_name();
	}
	return "<unknown script>";
}

// ---------------------------------------------------------------------------
// Instantiation

bool VXScript::can_instantiate() const {
	return valid;
}

VXScriptFunction *VXScript::find_constructor() {
	for (VXScript *s = this; s; s = s->base_script.ptr()) {
		if (s->valid && s->constructor_function) {
			return s->constructor_function;
		}
	}
	return nullptr;
}

void VXScript::_super_implicit_constructor(VXScript *p_script, VXScriptInstance *p_instance, Callable::CallError &r_error) {
	if (p_script->base_script.is_valid()) {
		_super_implicit_constructor(p_script->base_script.ptr(), p_instance, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return;
		}
	}
	if (p_script->implicit_initializer == nullptr) {
		_err_print_error("_super_implicit_constructor", REPORT_FILE, 143, "Parameter \"p_script->implicit_initializer\" is null.");
		return;
	}
	if (p_script->valid) {
		p_script->implicit_initializer->call(p_instance, nullptr, 0, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	}
}

VXScriptInstance *VXScript::_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, Callable::CallError &r_error) {
	VXScriptInstance *instance = memnew(VXScriptInstance);
	instance->script = Ref<VXScript>(this);
	instance->owner = p_owner;
	instance->owner_id = p_owner->get_instance_id();
	instance->members.resize(member_indices.size());
	for (const KeyValuePair<StringName, MemberRecord> &E : member_indices) {
		instance->member_slot_cache[E.key] = E.value.slot;
	}

	p_owner->set_script_instance(instance);
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	{
		MutexLock lock(language->language_lock);
		instance_owners.insert(p_owner);
	}

	// Undoes the construction: the owner keeps no instance.
	auto fail = [&](const StringName &p_method, const Variant **p_fail_args, int p_fail_argcount, int p_line) {
		const String text = Variant::get_call_error_text(p_owner, p_method, p_fail_args, p_fail_argcount, r_error);
		instance->script = Ref<VXScript>();
		p_owner->set_script_instance(nullptr);
		{
			MutexLock lock(language->language_lock);
			instance_owners.erase(p_owner);
		}
		_err_print_error("_create_instance", REPORT_FILE, p_line, "Method/function failed. Returning: nullptr", "Error constructing a VXScriptInstance: " + text);
	};

	_super_implicit_constructor(this, instance, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		fail("@implicit_new", nullptr, 0, 182);
		return nullptr;
	}
	if (p_argcount < 0) {
		return instance;
	}
	VXScriptFunction *constructor = find_constructor();
	if (constructor == nullptr) {
		return instance;
	}
	constructor->call(instance, p_args, p_argcount, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		fail("_init", p_args, p_argcount, 200);
		return nullptr;
	}
	return instance;
}

ScriptInstance *VXScript::instance_create(Object *p_this) {
	if (!valid) {
		_err_print_error("instance_create", REPORT_FILE, 403, "Condition \"!valid\" is true. Returning: nullptr", "Script is invalid!");
		return nullptr;
	}
	VXScript *root = this;
	while (root->base_script.is_valid()) {
		root = root->base_script.ptr();
	}
	if (root->native.is_valid()) {
		const StringName native_name = root->native->get_name();
		const StringName owner_class = p_this->get_class_name();
		if (!ClassDB::is_parent_class(owner_class, native_name)) {
			if (EngineDebugger::is_active()) {
				VXScriptLanguage::get_singleton()->debug_break_parse(get_display_name(), 1, "Script inherits from native type '" + String(native_name) + "', so it can't be assigned to an object of type: '" + String(owner_class) + "'");
			}
			_err_print_error("instance_create", REPORT_FILE, 415, "Method/function failed. Returning: nullptr", "Script inherits from native type '" + String(native_name) + "', so it can't be assigned to an object of type '" + String(owner_class) + "'.");
			return nullptr;
		}
	}
	Callable::CallError unchecked;
	return _create_instance(nullptr, 0, p_this, unchecked);
}

PlaceHolderScriptInstance *VXScript::placeholder_instance_create(Object *p_this) {
	return nullptr;
}

bool VXScript::instance_has(const Object *p_this) const {
	MutexLock lock(VXScriptLanguage::get_singleton()->language_lock);
	return instance_owners.has(const_cast<Object *>(p_this));
}

Variant VXScript::_new(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!valid) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	VXScript *root = this;
	while (root->base_script.is_valid()) {
		root = root->base_script.ptr();
	}
	if (root->native.is_null()) {
		_err_print_error("_new", REPORT_FILE, 224, "Condition \"_baseptr->native.is_null()\" is true. Returning: Variant()");
		return Variant();
	}
	Object *owner = ClassDB::instantiate_no_placeholders(root->native->get_name());
	if (owner == nullptr) {
		_err_print_error("_new", REPORT_FILE, 230, "Parameter \"owner\" is null.", "Can't inherit from a virtual class.");
		return Variant();
	}
	RefCounted *rc = Object::cast_to<RefCounted>(owner);
	if (rc && rc->init_ref()) {
		Variant result;
		if (_create_instance(p_args, p_argcount, owner, r_error)) {
			result = owner;
		}
		if (rc->unreference()) {
			memdelete(rc);
		}
		return result;
	}
	if (_create_instance(p_args, p_argcount, owner, r_error)) {
		return owner;
	}
	memdelete(owner);
	return Variant();
}

// ---------------------------------------------------------------------------
// Queries

Ref<Script> VXScript::get_base_script() const {
	return base_script;
}

StringName VXScript::get_global_name() const {
	return global_class_name;
}

bool VXScript::inherits_script(const Ref<Script> &p_script) const {
	Ref<VXScript> other = p_script;
	if (other.is_null()) {
		return false;
	}
	for (const VXScript *s = this; s; s = s->base_script.ptr()) {
		if (s == other.ptr()) {
			return true;
		}
	}
	return false;
}

StringName VXScript::get_instance_base_type() const {
	if (native.is_valid()) {
		return native->get_name();
	}
	if (base_script.is_valid() && base_script->is_valid()) {
		return base_script->get_instance_base_type();
	}
	return StringName();
}

bool VXScript::has_method(const StringName &p_method) const {
	return function_table.has(p_method);
}

bool VXScript::has_static_method(const StringName &p_method) const {
	HashMap<StringName, VXScriptFunction *>::ConstIterator E = function_table.find(p_method);
	return E && E->value->is_static();
}

int VXScript::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	HashMap<StringName, VXScriptFunction *>::ConstIterator E = function_table.find(p_method);
	if (!E) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return E->value->get_argument_count();
}

MethodInfo VXScript::get_method_info(const StringName &p_method) const {
	HashMap<StringName, VXScriptFunction *>::ConstIterator E = function_table.find(p_method);
	if (!E) {
		return MethodInfo();
	}
	return E->value->get_method_info();
}

ScriptLanguage *VXScript::get_language() const {
	return VXScriptLanguage::get_singleton();
}

bool VXScript::has_script_signal(const StringName &p_signal) const {
	if (signal_table.has(p_signal)) {
		return true;
	}
	return base_script.is_valid() && base_script->has_script_signal(p_signal);
}

void VXScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
	for (const KeyValuePair<StringName, MethodInfo> &E : signal_table) {
		r_signals->push_back(E.value);
	}
	if (base_script.is_valid()) {
		base_script->get_script_signal_list(r_signals);
	}
}

bool VXScript::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	return false;
}

void VXScript::get_script_method_list(List<MethodInfo> *p_list) const {
	for (const VXScript *s = this; s; s = s->base_script.ptr()) {
		for (const KeyValuePair<StringName, VXScriptFunction *> &E : s->function_table) {
			p_list->push_back(E.value->get_method_info());
		}
	}
}

LocalVector<const VXScript::MemberRecord *> vxscript_internal::records_by_slot(const HashMap<StringName, VXScript::MemberRecord> &p_table, const HashSet<StringName> *p_filter) {
	LocalVector<const VXScript::MemberRecord *> records;
	for (const KeyValuePair<StringName, VXScript::MemberRecord> &E : p_table) {
		if (p_filter == nullptr || p_filter->has(E.key)) {
			records.push_back(&E.value);
		}
	}
	// Small tables: insertion sort by slot.
	for (uint32_t i = 1; i < records.size(); i++) {
		const VXScript::MemberRecord *record = records[i];
		uint32_t j = i;
		for (; j > 0 && records[j - 1]->slot > record->slot; j--) {
			records[j] = records[j - 1];
		}
		records[j] = record;
	}
	return records;
}

void VXScript::get_script_property_list(List<PropertyInfo> *p_list) const {
	for (const VXScript *s = this; s; s = s->base_script.ptr()) {
		const LocalVector<const MemberRecord *> records = vxscript_internal::records_by_slot(s->member_indices, &s->own_members);
		for (uint32_t i = 0; i < records.size(); i++) {
			p_list->push_back(records[i]->property);
		}
	}
}

void VXScript::get_constants(HashMap<StringName, Variant> *p_constants) {
	if (p_constants == nullptr) {
		return;
	}
	for (const KeyValuePair<StringName, Variant> &E : constant_table) {
		(*p_constants)[E.key] = E.value;
	}
}

void VXScript::get_members(HashSet<StringName> *p_members) {
	if (p_members == nullptr) {
		return;
	}
	for (const StringName &name : own_members) {
		p_members->insert(name);
	}
}

Variant VXScript::get_rpc_config() const {
	return rpc_settings;
}

// ---------------------------------------------------------------------------
// Static access and static calls

Variant VXScript::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	for (VXScript *s = this; s; s = s->base_script.ptr()) {
		if (!s->valid) {
			continue;
		}
		HashMap<StringName, VXScriptFunction *>::Iterator E = s->function_table.find(p_method);
		if (!E) {
			continue;
		}
		if (E->value->is_static()) {
			return E->value->call(nullptr, p_args, p_argcount, r_error);
		}
		_err_print_error("callp", REPORT_FILE, 940, "Condition \"!E->value->is_static()\" is true. Returning: Variant()", "Can't call non-static function '" + String(p_method) + "' in script.");
		return Variant();
	}
	return Object::callp(p_method, p_args, p_argcount, r_error);
}

bool VXScript::_get(const StringName &p_name, Variant &r_ret) const {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language && p_name == language->strings._script_source) {
		r_ret = get_source_code();
		return true;
	}
	for (const VXScript *top = this; top; top = top->base_script.ptr()) {
		{
			HashMap<StringName, Variant>::ConstIterator E = top->constant_table.find(p_name);
			if (E) {
				r_ret = E->value;
				return true;
			}
		}
		{
			HashMap<StringName, MemberRecord>::ConstIterator E = top->static_member_indices.find(p_name);
			if (E) {
				if (!top->valid || E->value.getter_name == StringName()) {
					r_ret = top->static_variables[E->value.slot];
				} else {
					Callable::CallError ce;
					const Variant value = const_cast<VXScript *>(this)->callp(E->value.getter_name, nullptr, 0, ce);
					r_ret = ce.error == Callable::CallError::CALL_OK ? value : Variant();
				}
				return true;
			}
		}
		if (top->valid) {
			HashMap<StringName, VXScriptFunction *>::ConstIterator E = top->function_table.find(p_name);
			if (E && E->value->is_static()) {
				if (top->rpc_settings.has(p_name)) {
					r_ret = Callable(memnew(VXScriptRPCCallable(const_cast<VXScript *>(top), p_name)));
				} else {
					r_ret = Callable(top, p_name);
				}
				return true;
			}
		}
		{
			HashMap<StringName, Ref<VXScript>>::ConstIterator E = top->inner_classes.find(p_name);
			if (E) {
				r_ret = E->value.ptr();
				return true;
			}
		}
	}
	return false;
}

bool vxscript_internal::convert_to_declared(const VXScriptDataType &p_type, const Variant &p_value, Variant &r_converted) {
	if (p_type.is_type(p_value)) {
		r_converted = p_value;
		return true;
	}
	Callable::CallError ce;
	const Variant *args[1] = { &p_value };
	Variant::construct(p_type.builtin_type, r_converted, args, 1, ce);
	return ce.error == Callable::CallError::CALL_OK && p_type.is_type(r_converted);
}

bool VXScript::_set(const StringName &p_name, const Variant &p_value) {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language && p_name == language->strings._script_source) {
		set_source_code(p_value);
		reload(true);
		return true;
	}
	for (VXScript *top = this; top; top = top->base_script.ptr()) {
		HashMap<StringName, MemberRecord>::Iterator E = top->static_member_indices.find(p_name);
		if (!E) {
			continue;
		}
		return vxscript_internal::set_typed_value(E->value, top->valid, top->static_variables.write[E->value.slot], p_value, this);
	}
	return false;
}

void VXScript::_get_property_list(List<PropertyInfo> *p_properties) const {
	p_properties->push_back(PropertyInfo(Variant::STRING, "script/source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));

	LocalVector<const VXScript *> chain;
	for (const VXScript *s = this; s; s = s->base_script.ptr()) {
		chain.push_back(s);
	}
	for (int i = int(chain.size()) - 1; i >= 0; i--) {
		const LocalVector<const MemberRecord *> records = vxscript_internal::records_by_slot(chain[i]->static_member_indices, nullptr);
		for (uint32_t j = 0; j < records.size(); j++) {
			p_properties->push_back(records[j]->property);
		}
	}
}

// ---------------------------------------------------------------------------
// Function references and suspended calls

void VXScript::replace_function_refs(const HashMap<VXScriptFunction *, VXScriptFunction *> &p_replacements) {
	{
		MutexLock lock(function_refs_lock);
		if (function_refs) {
			for (List<UpdatableFuncPtr *>::Element *R = function_refs->front(); R; R = R->next()) {
				UpdatableFuncPtr *ref = R->get();
				HashMap<VXScriptFunction *, VXScriptFunction *>::ConstIterator E = p_replacements.find(ref->function);
				ref->function = E ? E->value : nullptr;
			}
		}
	}
	for (KeyValuePair<StringName, Ref<VXScript>> &E : inner_classes) {
		E.value->replace_function_refs(p_replacements);
	}
}

void VXScript::cancel_pending_functions(bool p_warn) {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language == nullptr) {
		return;
	}
	MutexLock lock(language->language_lock);
	while (SelfList<VXScriptFunctionState> *E = suspended_calls.first()) {
		VXScriptFunctionState *state = E->self();
		suspended_calls.remove(E);
		if (p_warn) {
			_err_print_error("cancel_pending_functions", REPORT_FILE, 1485, "Canceling suspended execution of \"" + String(_state_function_name(state)) + "\" due to a script reload.", false, ERROR_TYPE_WARNING);
		}
		vxscript_internal::cancel_suspended_call(state);
	}
}
