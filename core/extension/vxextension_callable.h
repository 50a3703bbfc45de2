// A callable made of a native extension library's callbacks: calling,
// validity, comparison, text and argument count are answered by the library.
// The callable owns nothing of the library's but calls free_fn with its data
// when the last Callable holding it goes. Built by the interface functions
// "callable_custom_create" and "callable_custom_create2".
#pragma once

#include "core/object/script_instance_extension.h"
#include "core/variant/callable.h"

#include <cstddef>

typedef void (*VXExtensionCallableCall)(void *p_callable_data, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VXExtensionCallErrorRecord *r_error);
typedef uint8_t (*VXExtensionCallableIsValid)(void *p_callable_data);
typedef void (*VXExtensionCallableFree)(void *p_callable_data);
typedef uint32_t (*VXExtensionCallableHash)(void *p_callable_data);
typedef uint8_t (*VXExtensionCallableEqual)(void *p_callable_data_a, void *p_callable_data_b);
typedef uint8_t (*VXExtensionCallableLessThan)(void *p_callable_data_a, void *p_callable_data_b);
typedef void (*VXExtensionCallableToString)(void *p_callable_data, uint8_t *r_is_valid, String *r_out);
typedef int64_t (*VXExtensionCallableGetArgumentCount)(void *p_callable_data, uint8_t *r_is_valid);

struct VXExtensionCallableDesc {
	void *callable_userdata;
	void *token;
	uint64_t object_id;
	VXExtensionCallableCall call_func;
	VXExtensionCallableIsValid is_valid_func;
	VXExtensionCallableFree free_func;
	VXExtensionCallableHash hash_func;
	VXExtensionCallableEqual equal_func;
	VXExtensionCallableLessThan less_than_func;
	VXExtensionCallableToString to_string_func;
};

// The second form: the first form's fields, then the argument count.
struct VXExtensionCallableDesc2 {
	VXExtensionCallableDesc first;
	VXExtensionCallableGetArgumentCount get_argument_count_func;
};
static_assert(offsetof(VXExtensionCallableDesc2, get_argument_count_func) == sizeof(VXExtensionCallableDesc));

class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	ObjectID object;
	VXExtensionCallableCall call_func = nullptr;
	VXExtensionCallableIsValid is_valid_func = nullptr;
	VXExtensionCallableFree free_func = nullptr;
	VXExtensionCallableEqual equal_func = nullptr;
	VXExtensionCallableLessThan less_than_func = nullptr;
	VXExtensionCallableToString to_string_func = nullptr;
	VXExtensionCallableGetArgumentCount get_argument_count_func = nullptr;
	uint32_t _hash = 0;

	static bool default_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool default_compare_less(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool custom_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool custom_compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	void _init(void *p_userdata, void *p_token, uint64_t p_object_id, VXExtensionCallableHash p_hash_func);

public:
	uint32_t hash() const override { return _hash; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override { return StringName(); }
	ObjectID get_object() const override { return object; }
	// A callable without a call function answers "method not found".
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	void *get_userdata(void *p_token) const { return p_token == token ? userdata : nullptr; }

	explicit CallableCustomExtension(const VXExtensionCallableDesc *p_info);
	explicit CallableCustomExtension(const VXExtensionCallableDesc2 *p_info);
	~CallableCustomExtension() override;
};
