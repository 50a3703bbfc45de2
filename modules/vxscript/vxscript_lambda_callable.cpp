#include "modules/vxscript/vxscript_lambda_callable.h"

#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/templates/hashfuncs.h"
#include "modules/vxscript/vxscript_function.h"

namespace {

// The callable's address, widened to a signed 64-bit value, in two word
// steps (low half first) from the default seed, without length mixing or
// final avalanche.
uint32_t _lambda_address_hash(const void *p_callable) {
	const uint64_t bits = uint64_t(int64_t(intptr_t(p_callable)));
	const uint32_t h = hash_murmur3_word(uint32_t(bits), HASH_MURMUR3_DEFAULT_SEED);
	return hash_murmur3_word(uint32_t(bits >> 32), h);
}

bool _same_object(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

bool _address_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a < p_b;
}

String _lambda_text(const VXScriptFunction *p_function, const char *p_kind) {
	if (p_function == nullptr) {
		return String("<invalid ") + p_kind + ">";
	}
	const String name = p_function->get_name();
	if (name.is_empty()) {
		return String("(anonymous ") + p_kind + ")";
	}
	return name + "(" + p_kind + ")";
}

int _lambda_argument_count(const VXScriptFunction *p_function, int p_capture_count, bool &r_is_valid) {
	if (p_function == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return p_function->get_argument_count() - p_capture_count;
}

// Runs p_function with the captures in front of the caller's arguments and
// reports argument errors in the caller's numbering.
void _call_with_captures(VXScriptFunction *p_function, VXScriptInstance *p_instance, const Vector<Variant> &p_captures, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
	const int captures_amount = p_captures.size();
	if (captures_amount == 0) {
		r_return_value = p_function->call(p_instance, p_arguments, p_argcount, r_call_error);
		return;
	}

	// A freed object is passed as null rather than as a dangling value.
	static const Variant freed_capture;
	const Variant **args = static_cast<const Variant **>(alloca(sizeof(Variant *) * (captures_amount + p_argcount)));
	for (int i = 0; i < captures_amount; i++) {
		const Variant &capture = p_captures[i];
		args[i] = &capture;
		if (capture.get_type() == Variant::OBJECT) {
			bool was_freed = false;
			capture.get_validated_object_with_check(was_freed);
			if (was_freed) {
				ERR_PRINT("Lambda capture at index " + itos(i) + " was freed. Passed \"null\" instead.");
				args[i] = &freed_capture;
			}
		}
	}
	for (int i = 0; i < p_argcount; i++) {
		args[captures_amount + i] = p_arguments[i];
	}

	r_return_value = p_function->call(p_instance, args, captures_amount + p_argcount, r_call_error);

	switch (r_call_error.error) {
		case Callable::CallError::CALL_INVALID_ARGUMENT:
			if (r_call_error.argument - captures_amount < 0) {
				ERR_PRINT("VXScript bug (please report): Invalid value of lambda capture at index " + itos(r_call_error.argument) + ".");
				r_call_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
				r_call_error.argument = 0;
				r_call_error.expected = 0;
			} else {
				r_call_error.argument -= captures_amount;
			}
			break;
		case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
			if (r_call_error.expected - captures_amount < 0) {
				ERR_PRINT("VXScript bug (please report): Invalid lambda captures count.");
				r_call_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
				r_call_error.argument = 0;
				r_call_error.expected = 0;
			} else {
				r_call_error.expected -= captures_amount;
			}
			break;
		default:
			break;
	}
}

} // namespace

// --- VXScriptLambdaCallable -----------------------------------------------

CallableCustom::CompareEqualFunc VXScriptLambdaCallable::get_equal_function() const {
	return _same_object;
}

CallableCustom::CompareLessFunc VXScriptLambdaCallable::get_less_function() const {
	return _address_less;
}

String VXScriptLambdaCallable::get_as_text() const {
	return _lambda_text(function.function, "lambda");
}

bool VXScriptLambdaCallable::is_valid() const {
	return function.function != nullptr;
}

StringName VXScriptLambdaCallable::get_method() const {
	return function.function != nullptr ? function.function->get_name() : StringName();
}

ObjectID VXScriptLambdaCallable::get_object() const {
	return script.is_valid() ? script->get_instance_id() : ObjectID();
}

int VXScriptLambdaCallable::get_argument_count(bool &r_is_valid) const {
	return _lambda_argument_count(function.function, captures.size(), r_is_valid);
}

void VXScriptLambdaCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (function.function == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		return;
	}
	_call_with_captures(function.function, nullptr, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

VXScriptLambdaCallable::VXScriptLambdaCallable(Ref<VXScript> p_script, VXScriptFunction *p_function, const Vector<Variant> &p_captures) :
	function(p_function) {
	ERR_FAIL_COND(p_script.is_null());
	ERR_FAIL_NULL(p_function);
	script = p_script;
	captures = p_captures;
	h = _lambda_address_hash(this);
}

// --- VXScriptLambdaSelfCallable -------------------------------------------

CallableCustom::CompareEqualFunc VXScriptLambdaSelfCallable::get_equal_function() const {
	return _same_object;
}

CallableCustom::CompareLessFunc VXScriptLambdaSelfCallable::get_less_function() const {
	return _address_less;
}

String VXScriptLambdaSelfCallable::get_as_text() const {
	return _lambda_text(function.function, "self lambda");
}

bool VXScriptLambdaSelfCallable::is_valid() const {
	return CallableCustom::is_valid() && function.function != nullptr;
}

StringName VXScriptLambdaSelfCallable::get_method() const {
	return function.function != nullptr ? function.function->get_name() : StringName();
}

ObjectID VXScriptLambdaSelfCallable::get_object() const {
	return object_id;
}

int VXScriptLambdaSelfCallable::get_argument_count(bool &r_is_valid) const {
	return _lambda_argument_count(function.function, captures.size(), r_is_valid);
}

void VXScriptLambdaSelfCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// A plain object is not owned: it is looked up by id before use.
	Object *self = ObjectDB::get_instance(object_id);
	ScriptInstance *instance = self != nullptr ? self->get_script_instance() : nullptr;
	if (instance == nullptr || instance->get_language() != VXScriptLanguage::get_singleton()) {
		ERR_PRINT("Trying to call a lambda with an invalid instance.");
		r_call_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		return;
	}
	if (function.function == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		return;
	}
	_call_with_captures(function.function, static_cast<VXScriptInstance *>(instance), captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

VXScriptLambdaSelfCallable::VXScriptLambdaSelfCallable(Ref<RefCounted> p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures) :
	function(p_function) {
	ERR_FAIL_COND(p_self.is_null());
	ERR_FAIL_NULL(p_function);
	reference = p_self;
	object = p_self.ptr();
	object_id = object->get_instance_id();
	captures = p_captures;
	h = _lambda_address_hash(this);
}

VXScriptLambdaSelfCallable::VXScriptLambdaSelfCallable(Object *p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures) :
	function(p_function) {
	ERR_FAIL_NULL(p_self);
	ERR_FAIL_NULL(p_function);
	object = p_self;
	object_id = p_self->get_instance_id();
	if (!p_captures.is_empty()) {
		captures = p_captures;
	}
	h = _lambda_address_hash(this);
}
