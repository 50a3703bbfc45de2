#include "platform/android/api/java_class_wrapper.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"

JavaClassWrapper *JavaClassWrapper::singleton = nullptr;

namespace {

JavaClassWrapper *java_class_wrapper = nullptr;

} // namespace

void JavaClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class_name"), &JavaClass::get_java_class_name);
	ClassDB::bind_method(D_METHOD("get_java_method_list"), &JavaClass::get_java_method_list);
	ClassDB::bind_method(D_METHOD("get_java_parent_class"), &JavaClass::get_java_parent_class);
	ClassDB::bind_method(D_METHOD("has_java_method", "method"), &JavaClass::has_java_method);
}

Variant JavaClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return Variant();
}

void JavaObject::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class"), &JavaObject::get_java_class);
	ClassDB::bind_method(D_METHOD("has_java_method", "method"), &JavaObject::has_java_method);
}

Variant JavaObject::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return Variant();
}

void JavaClassWrapper::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wrap", "name"), &JavaClassWrapper::wrap);
	ClassDB::bind_method(D_METHOD("get_exception"), &JavaClassWrapper::get_exception);
}

JavaClassWrapper::JavaClassWrapper() {
	singleton = this;
}

JavaClassWrapper::~JavaClassWrapper() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Variant JNISingleton::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant result = Object::callp(p_method, p_args, p_argcount, r_error);
	if (r_error.error == Callable::CallError::CALL_OK || !method_map.has(p_method)) {
		return result;
	}
	if (wrapped_object.is_valid()) {
		return wrapped_object->callp(p_method, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
	return Variant();
}

JNISingleton::~JNISingleton() {
	method_map.clear();
	wrapped_object.unref();
}

void JNISingleton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_java_method", "method"), &JNISingleton::has_java_method);
}

void register_android_api() {
	java_class_wrapper = memnew(JavaClassWrapper);
	ClassDB::register_class<JNISingleton>();
	ClassDB::register_class<JavaClass>();
	ClassDB::register_class<JavaObject>();
	ClassDB::register_class<JavaClassWrapper>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaClassWrapper", JavaClassWrapper::get_singleton()));
}

void unregister_android_api() {
	// The engine's entry goes with the object it names.
	Engine::get_singleton()->remove_singleton("JavaClassWrapper");
	memdelete(java_class_wrapper);
	java_class_wrapper = nullptr;
}
