// The callable a script method with a remote call configuration becomes when
// taken as a value: calling it calls the method on the object; rpc() sends
// the call to peers through the node's remote procedure call.
//
// Two of them are equal when they name the same object and method; they
// order by hash, then object id, then method name. The object is not owned:
// is_valid() turns false once it is freed. One per holder; no locking of its
// own (the Callable shares it by reference count).
#pragma once

#include "core/object/object_id.h"
#include "core/variant/callable.h"

class Node;
class Object;

class VXScriptRPCCallable : public CallableCustom {
	// Looked up on every use: the callable may outlive its object.
	ObjectID object_id;
	bool is_node = false;
	StringName method;
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override { return h; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override { return compare_equal; }
	CompareLessFunc get_less_function() const override { return compare_less; }
	StringName get_method() const override { return method; }
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	// ERR_UNCONFIGURED with an instance-is-null error when the object is no Node.
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	// p_object must not be null (reported); one that is no Node is reported
	// and can only be called locally.
	VXScriptRPCCallable(Object *p_object, const StringName &p_method);
};
