#include "modules/vxscript/vxscript_rpc_callable.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "scene/main/node.h"

VXScriptRPCCallable::VXScriptRPCCallable(Object *p_object, const StringName &p_method) {
	ERR_FAIL_NULL(p_object);
	object_id = p_object->get_instance_id();
	method = p_method;
	// The instance id's two halves mixed into the method's hash.
	const uint64_t id = uint64_t(object_id);
	h = hash_murmur3_word(uint32_t(id), method.hash());
	h = hash_murmur3_word(uint32_t(id >> 32), h);

	is_node = Object::cast_to<Node>(p_object) != nullptr;
	ERR_FAIL_COND_MSG(!is_node, "RPC can only be defined on class that extends Node.");
}

bool VXScriptRPCCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	// Hashes alone can collide: the object and the method decide.
	const VXScriptRPCCallable *a = static_cast<const VXScriptRPCCallable *>(p_a);
	const VXScriptRPCCallable *b = static_cast<const VXScriptRPCCallable *>(p_b);
	return a->object_id == b->object_id && a->method == b->method;
}

bool VXScriptRPCCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VXScriptRPCCallable *a = static_cast<const VXScriptRPCCallable *>(p_a);
	const VXScriptRPCCallable *b = static_cast<const VXScriptRPCCallable *>(p_b);
	if (a->h != b->h) {
		return a->h < b->h;
	}
	const uint64_t a_id = uint64_t(a->get_object());
	const uint64_t b_id = uint64_t(b->get_object());
	if (a_id != b_id) {
		return a_id < b_id;
	}
	return String(a->method) < String(b->method);
}

String VXScriptRPCCallable::get_as_text() const {
	const Object *object = ObjectDB::get_instance(object_id);
	if (!object) {
		return "null::" + String(method) + " (rpc)";
	}
	String class_name = object->get_class();
	const Ref<Script> script = object->get_script();
	if (script.is_valid()) {
		if (script->get_global_name() != StringName()) {
			class_name += "(" + String(script->get_global_name()) + ")";
		} else {
			const String path = script->get_path();
			if (path.begins_with("res://") && !path.contains("::")) {
				class_name += "(" + path.get_file() + ")";
			}
		}
	}
	return class_name + "::" + String(method) + " (rpc)";
}

ObjectID VXScriptRPCCallable::get_object() const {
	return object_id;
}

void VXScriptRPCCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Object *object = ObjectDB::get_instance(object_id);
	if (!object) {
		r_call_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		r_return_value = Variant();
		return;
	}
	r_return_value = object->callp(method, p_arguments, p_argcount, r_call_error);
}

Error VXScriptRPCCallable::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	Node *node = is_node ? Object::cast_to<Node>(ObjectDB::get_instance(object_id)) : nullptr;
	if (node == nullptr) {
		r_call_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
		return ERR_UNCONFIGURED;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	return node->rpcp(p_peer_id, method, p_arguments, p_argcount);
}

int VXScriptRPCCallable::get_argument_count(bool &r_is_valid) const {
	const Object *object = ObjectDB::get_instance(object_id);
	if (!object) {
		r_is_valid = false;
		return 0;
	}
	return object->get_method_argument_count(method, &r_is_valid);
}
