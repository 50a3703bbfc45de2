#include "core/extension/vxextension_callable.h"

namespace {

// One MurmurHash3 block step over a 32-bit word.
uint32_t murmur_step(uint32_t p_in, uint32_t p_seed) {
	p_in *= 0xcc9e2d51u;
	p_in = (p_in << 15) | (p_in >> 17);
	p_in *= 0x1b873593u;
	p_seed ^= p_in;
	p_seed = (p_seed << 13) | (p_seed >> 19);
	return p_seed * 5u + 0xe6546b64u;
}

uint32_t hash_pointer(uint64_t p_value, uint32_t p_seed) {
	p_seed = murmur_step(uint32_t(p_value), p_seed);
	return murmur_step(uint32_t(p_value >> 32), p_seed);
}

} // namespace

void CallableCustomExtension::_init(void *p_userdata, void *p_token, uint64_t p_object_id, VXExtensionCallableHash p_hash_func) {
	userdata = p_userdata;
	token = p_token;
	object = ObjectID(p_object_id);
	if (p_hash_func) {
		_hash = p_hash_func(userdata);
	} else {
		uint32_t h = hash_pointer(uint64_t(int64_t(reinterpret_cast<intptr_t>(call_func))), 0x7F07C65u);
		_hash = hash_pointer(uint64_t(int64_t(reinterpret_cast<intptr_t>(userdata))), h);
	}
}

CallableCustomExtension::CallableCustomExtension(const VXExtensionCallableDesc *p_info) {
	call_func = p_info->call_func;
	is_valid_func = p_info->is_valid_func;
	free_func = p_info->free_func;
	equal_func = p_info->equal_func;
	less_than_func = p_info->less_than_func;
	to_string_func = p_info->to_string_func;
	_init(p_info->callable_userdata, p_info->token, p_info->object_id, p_info->hash_func);
}

CallableCustomExtension::CallableCustomExtension(const VXExtensionCallableDesc2 *p_info) :
		CallableCustomExtension(&p_info->first) {
	get_argument_count_func = p_info->get_argument_count_func;
}

CallableCustomExtension::~CallableCustomExtension() {
	if (free_func) {
		free_func(userdata);
	}
}

String CallableCustomExtension::get_as_text() const {
	if (to_string_func) {
		uint8_t valid = 0;
		String text;
		to_string_func(userdata, &valid, &text);
		if (valid) {
			return text;
		}
	}
	return "<CallableCustom>";
}

bool CallableCustomExtension::default_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	return a->call_func == b->call_func && a->userdata == b->userdata;
}

bool CallableCustomExtension::default_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	const uintptr_t call_a = reinterpret_cast<uintptr_t>(a->call_func);
	const uintptr_t call_b = reinterpret_cast<uintptr_t>(b->call_func);
	if (call_a != call_b) {
		return call_a < call_b;
	}
	return reinterpret_cast<uintptr_t>(a->userdata) < reinterpret_cast<uintptr_t>(b->userdata);
}

bool CallableCustomExtension::custom_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	if (a->equal_func != b->equal_func) {
		return false;
	}
	return a->equal_func(a->userdata, b->userdata);
}

bool CallableCustomExtension::custom_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	if (a->less_than_func != b->less_than_func) {
		return default_compare_less(p_a, p_b);
	}
	return a->less_than_func(a->userdata, b->userdata);
}

CallableCustom::CompareEqualFunc CallableCustomExtension::get_equal_function() const {
	return equal_func ? custom_compare_equal : default_compare_equal;
}

CallableCustom::CompareLessFunc CallableCustomExtension::get_less_function() const {
	return less_than_func ? custom_compare_less : default_compare_less;
}

bool CallableCustomExtension::is_valid() const {
	if (is_valid_func && !is_valid_func(userdata)) {
		return false;
	}
	return call_func != nullptr;
}

void CallableCustomExtension::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (!call_func) {
		r_call_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return;
	}
	VXExtensionCallErrorRecord error;
	call_func(userdata, p_arguments, int64_t(p_argcount), &r_return_value, &error);
	r_call_error.error = Callable::CallError::Error(error.error);
	r_call_error.argument = error.argument;
	r_call_error.expected = error.expected;
}

int CallableCustomExtension::get_argument_count(bool &r_is_valid) const {
	if (get_argument_count_func) {
		uint8_t valid = 0;
		const int64_t count = get_argument_count_func(userdata, &valid);
		if (valid) {
			r_is_valid = true;
			return int(count);
		}
	}
	r_is_valid = false;
	return 0;
}
