#include "platform/register_platform_apis.h"

#include "platform/android/api/java_class_wrapper.h"
#include "platform/web/api/api.h"

void register_platform_apis() {
	register_android_api();
	register_web_api();
}

void unregister_platform_apis() {
	unregister_android_api();
	unregister_web_api();
}
