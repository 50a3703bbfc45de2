// The web platform's browser bridge classes (JavaScriptBridge,
// JavaScriptObject), registered on every platform with their script surface
// so scripts naming them load and run. Nothing here talks to a browser:
// every method does nothing and answers an empty value. The bridge is the
// engine singleton "JavaScriptBridge" between register_web_api and
// unregister_web_api (main thread, start-up and shutdown).
#pragma once

#include "core/object/ref_counted.h"

class JavaScriptObject : public RefCounted {
	VXCLASS(JavaScriptObject, RefCounted);
};

class JavaScriptBridge : public Object {
	VXCLASS(JavaScriptBridge, Object);

	static JavaScriptBridge *singleton;

protected:
	static void _bind_methods();

public:
	static JavaScriptBridge *get_singleton() { return singleton; }

	Variant eval(const String &p_code, bool p_use_global_exec_context = false) { return Variant(); }
	Ref<JavaScriptObject> get_interface(const String &p_interface) { return Ref<JavaScriptObject>(); }
	Ref<JavaScriptObject> create_callback(const Callable &p_callable) { return Ref<JavaScriptObject>(); }
	bool is_js_buffer(const Ref<JavaScriptObject> &p_js_obj) { return false; }
	PackedByteArray js_buffer_to_packed_byte_array(const Ref<JavaScriptObject> &p_js_obj) { return PackedByteArray(); }
	// Checks its first argument (a class name) and creates nothing: an
	// object Variant holding null.
	Variant _create_object_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void download_buffer(const Vector<uint8_t> &p_arr, const String &p_name, const String &p_mime = "application/octet-stream") {}
	bool pwa_needs_update() const { return false; }
	Error pwa_update() { return ERR_UNAVAILABLE; }
	void force_fs_sync() {}

	JavaScriptBridge();
	~JavaScriptBridge() override;
};

void register_web_api();
void unregister_web_api();
