// The Android runtime's script classes (JavaClass, JavaObject,
// JavaClassWrapper, JNISingleton), registered on every platform so scripts
// written for Android load and run. Here they talk to no Java runtime: every
// query answers an empty value, and dynamic calls of any method name give
// NIL without a call error. The wrapper is the engine singleton
// "JavaClassWrapper" between register_android_api and
// unregister_android_api (main thread, start-up and shutdown).
#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/rb_map.h"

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

// A plugin singleton: calls go to the object's own methods first, then to
// the plugin's Java methods through the wrapped Java object. Nothing adds
// plugin methods or a wrapped object here, so only the object's own methods
// answer.
class JNISingleton : public Object {
	VXCLASS(JNISingleton, Object);

	// What the plugin declares of one method.
	struct MethodData {
		Variant::Type ret_type = Variant::NIL;
		Vector<Variant::Type> argtypes;
	};
	struct NameIdentityComparator {
		static bool compare(const StringName &p_a, const StringName &p_b) { return p_a.data_unique_pointer() < p_b.data_unique_pointer(); }
	};
	RBMap<StringName, MethodData, NameIdentityComparator> method_map;
	Ref<JavaObject> wrapped_object;

protected:
	static void _bind_methods();

public:
	// A plugin method the object does not have itself: nil, with the call
	// error the object call set; one without a wrapped object: nil with
	// CALL_INSTANCE_IS_NULL.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	bool has_java_method(const StringName &p_method) const { return method_map.has(p_method); }

	~JNISingleton() override;
};

void register_android_api();
void unregister_android_api();
