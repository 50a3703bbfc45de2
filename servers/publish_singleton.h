// Publishing a server-layer object as an engine singleton under its class
// name, so scripts reach it by that name.
#pragma once

#include "core/config/engine.h"

// Nothing when the object was not made (start-up makes the managers before
// the registration that publishes them).
template <typename T>
void publish_engine_singleton(T *p_object) {
	if (p_object && Engine::get_singleton()) {
		const StringName name = T::get_class_static();
		Engine::get_singleton()->add_singleton(Engine::Singleton(name, p_object, name));
	}
}
