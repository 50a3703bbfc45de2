#include "platform/web/api/api.h"

#include "core/config/engine.h"
#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"

JavaScriptBridge *JavaScriptBridge::singleton = nullptr;

namespace {

JavaScriptBridge *javascript_bridge = nullptr;

} // namespace

void JavaScriptBridge::_bind_methods() {
	ClassDB::bind_method(D_METHOD("eval", "code", "use_global_execution_context"), &JavaScriptBridge::eval, false);
	ClassDB::bind_method(D_METHOD("get_interface", "interface"), &JavaScriptBridge::get_interface);
	ClassDB::bind_method(D_METHOD("create_callback", "callable"), &JavaScriptBridge::create_callback);
	ClassDB::bind_method(D_METHOD("is_js_buffer", "javascript_object"), &JavaScriptBridge::is_js_buffer);
	ClassDB::bind_method(D_METHOD("js_buffer_to_packed_byte_array", "javascript_buffer"), &JavaScriptBridge::js_buffer_to_packed_byte_array);
	MethodInfo create_info("create_object", PropertyInfo(Variant::STRING, "object"));
	create_info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "create_object", &JavaScriptBridge::_create_object_bind, create_info);
	ClassDB::bind_method(D_METHOD("download_buffer", "buffer", "name", "mime"), &JavaScriptBridge::download_buffer, String("application/octet-stream"));
	ClassDB::bind_method(D_METHOD("pwa_needs_update"), &JavaScriptBridge::pwa_needs_update);
	ClassDB::bind_method(D_METHOD("pwa_update"), &JavaScriptBridge::pwa_update);
	ClassDB::bind_method(D_METHOD("force_fs_sync"), &JavaScriptBridge::force_fs_sync);
	ClassDB::add_signal(get_class_static(), MethodInfo("pwa_update_available"));
}

Variant JavaScriptBridge::_create_object_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
	} else if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING;
	}
	return Variant((Object *)nullptr);
}

JavaScriptBridge::JavaScriptBridge() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "JavaScriptBridge singleton already exists.");
	singleton = this;
}

JavaScriptBridge::~JavaScriptBridge() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void register_web_api() {
	ClassDB::register_abstract_class<JavaScriptObject>();
	ClassDB::register_abstract_class<JavaScriptBridge>();
	javascript_bridge = memnew(JavaScriptBridge);
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaScriptBridge", javascript_bridge));
}

void unregister_web_api() {
	// The engine's entry goes with the object it names.
	Engine::get_singleton()->remove_singleton("JavaScriptBridge");
	memdelete(javascript_bridge);
	javascript_bridge = nullptr;
}
