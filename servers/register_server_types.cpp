#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/display/native_menu.h"

#include <iterator>

namespace {

// Whether the rendering server offers an OS feature tag; consulted by
// OS::has_feature after its built-in tags. Without a rendering server (not
// part of this engine yet) no tag is offered.
bool _has_server_feature(const String &p_feature) {
	return false;
}

// The server classes that exist, in registration order. Later server areas
// add their rows where their classes belong.
struct ClassRow {
	void (*register_function)();
};

const ClassRow server_classes[] = {
	{ [] { ClassDB::register_abstract_class<DisplayServer>(); } },
	{ [] { ClassDB::register_class<NativeMenu>(); } },
};

// Engine-selection settings, one per server manager: "DEFAULT" until a
// manager adds its servers to the hint.
const char *const engine_settings[] = {
	"navigation/2d/navigation_engine",
	"physics/2d/physics_engine",
	"navigation/3d/navigation_engine",
	"physics/3d/physics_engine",
};

struct SingletonRow {
	const char *name;
	Object *(*get)();
};

// Published under their class names, in this order.
const SingletonRow server_singletons[] = {
	{ "DisplayServer", [] { return static_cast<Object *>(DisplayServer::get_singleton()); } },
	{ "NativeMenu", [] { return static_cast<Object *>(NativeMenu::get_singleton()); } },
};

} // namespace

void register_server_types() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Register Extensions");

	OS::get_singleton()->set_server_feature_callback(_has_server_feature);

	for (const ClassRow &row : server_classes) {
		row.register_function();
	}

	for (const char *setting : engine_settings) {
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, setting, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	}

	OS::get_singleton()->benchmark_end_measure("Servers", "Register Extensions");
}

void unregister_server_types() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Unregister Extensions");
	OS::get_singleton()->benchmark_end_measure("Servers", "Unregister Extensions");
}

void register_server_singletons() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Register Singletons");
	for (const SingletonRow &row : server_singletons) {
		Engine::get_singleton()->add_singleton(Engine::Singleton(row.name, row.get(), row.name));
	}
	OS::get_singleton()->benchmark_end_measure("Servers", "Register Singletons");
}
