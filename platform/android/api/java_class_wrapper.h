// The Android runtime's script classes (JavaClass, JavaObject,
// JavaClassWrapper, JNISingleton), registered on every platform so scripts
// written for Android load and run. Here they talk to no Java runtime: every
// query answers an empty value, and dynamic calls of any method name give
// NIL without a call error. The wrapper is the engine singleton
// "JavaClassWrapper" between register_android_api and
// unregister_android_api (main thread, start-up and shutdown).
#pragma once

#include "core/object/ref_counted.h"

class JavaClass : public RefCounted {
	VXCLASS(JavaClass, RefCounted);

protected:
	static void _bind_methods();

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	String get_java_class_name() const { return String(); }
	Array get_java_method_list() const { return Array(); }
	Ref<JavaClass> get_java_parent_class() const { return Ref<JavaClass>(); }
	bool has_java_method(const StringName &p_method) const { return false; }
};

class JavaObject : public RefCounted {
	VXCLASS(JavaObject, RefCounted);

protected:
	static void _bind_methods();

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	Ref<JavaClass> get_java_class() const { return Ref<JavaClass>(); }
	bool has_java_method(const StringName &p_method) const { return false; }
};

class JavaClassWrapper : public Object {
	VXCLASS(JavaClassWrapper, Object);

	static JavaClassWrapper *singleton;
	Ref<JavaObject> exception;

protected:
	static void _bind_methods();

public:
	static JavaClassWrapper *get_singleton() { return singleton; }
	Ref<JavaClass> wrap(const String &p_class) { return Ref<JavaClass>(); }
	Ref<JavaObject> get_exception() { return exception; }

	JavaClassWrapper();
	~JavaClassWrapper() override;
};

class JNISingleton : public Object {
	VXCLASS(JNISingleton, Object);

protected:
	static void _bind_methods();

public:
	// No Java methods exist here.
	bool has_java_method(const StringName &p_method) const { return false; }
};

void register_android_api();
void unregister_android_api();
