// Helpers shared by the runtime's source files (script class, instance,
// language, loader); not for other modules.
//
// Reports of the script class, the instance and the language name this
// source file and the check's line as script authors and tools know them,
// whatever file holds the code now.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "modules/vxscript/vxscript.h"

namespace vxscript_internal {
inline constexpr const char *REPORT_FILE = "modules/vxscript/vxscript.cpp";

// p_value as a value of p_type: itself when it passes the type test without
// conversion, else constructed from it as the one argument. False when the
// construction fails or its result still fails the test.
bool convert_to_declared(const VXScriptDataType &p_type, const Variant &p_value, Variant &r_converted);

// Ends a suspended call that will never resume: its awaited signals are
// disconnected and, while the state object lives, its saved frame released.
// The caller has already unlinked it from its lists.
void cancel_suspended_call(VXScriptFunctionState *p_state);

// The compiled script of a file from the script cache (read from disk again
// when p_reread); r_error is the error of the last step that failed.
Ref<VXScript> get_full_script(const String &p_path, Error &r_error, bool p_reread);

// The module's script cache and the language's utility function table.
void create_script_cache();
void destroy_script_cache();
void register_utility_functions();
void unregister_utility_functions();

// The source hash the cache keeps beside a parse result: over the token
// buffer when there is one (djb2 with XOR), else the text's hash.
uint32_t source_hash(const Vector<uint8_t> &p_tokens, const String &p_source);

// Before a reload: makes p_script known to the cache under p_path and drops
// a cached parse result whose source hash differs from p_hash.
void cache_reload_bookkeeping(VXScript *p_script, const String &p_path, uint32_t p_hash);

// Resolves and type-checks a parsed tree; errors go to the parser's list.
Error analyze(VXScriptParser &p_parser);

// Empties the script cache (parse results and scripts) when one exists.
void clear_script_cache();

// The records of p_table whose names p_filter holds (all when null), by
// ascending slot.
LocalVector<const VXScript::MemberRecord *> records_by_slot(const HashMap<StringName, VXScript::MemberRecord> &p_table, const HashSet<StringName> *p_filter);

// Sets a member or static variable by name: the value is converted to the
// declared type first (false, nothing stored, when it cannot be); then it is
// stored in r_slot, or handed to the record's setter through p_caller's callp
// when the class is valid and has one (false when that call fails).
template <typename T>
bool set_typed_value(const VXScript::MemberRecord &p_record, bool p_class_valid, Variant &r_slot, const Variant &p_value, T *p_caller) {
	Variant value;
	if (!convert_to_declared(p_record.declared_type, p_value, value)) {
		return false;
	}
	if (!p_class_valid || p_record.setter_name == StringName()) {
		r_slot = value;
		return true;
	}
	Callable::CallError ce;
	const Variant *args[1] = { &value };
	p_caller->callp(p_record.setter_name, args, 1, ce);
	return ce.error == Callable::CallError::CALL_OK;
}
} // namespace vxscript_internal
