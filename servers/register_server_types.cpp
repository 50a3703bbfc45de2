#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/audio/register_audio_types.h"
#include "servers/debugger/servers_debugger.h"
#include "servers/display/native_menu.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_pngwav.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/render_scene_buffers_configuration.h"
#include "servers/text/text_server.h"

#include <iterator>

namespace {

// Whether the rendering server offers an OS feature tag; consulted by
// OS::has_feature after its built-in tags. Without a rendering server no tag
// is offered.
bool _has_server_feature(const String &p_feature) {
	const RenderingServer *rs = RenderingServer::get_singleton();
	return rs && rs->has_os_feature(p_feature);
}

// The server classes that exist, in registration order. Later server areas
// add their rows where their classes belong.
struct ClassRow {
	void (*register_function)();
};

const ClassRow server_classes[] = {
	{ [] { ClassDB::register_abstract_class<DisplayServer>(); } },
	{ [] { ClassDB::register_class<NativeMenu>(); } },
	{ [] { ClassDB::register_abstract_class<RenderingServer>(); } },
	{ [] { ClassDB::register_class<RenderSceneBuffersConfiguration>(); } },
	{ register_audio_server_types },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectBodyState2D>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsServer2D>(); } },
	{ [] { ClassDB::register_class<PhysicsRayQueryParameters2D>(); } },
	{ [] { ClassDB::register_class<PhysicsPointQueryParameters2D>(); } },
	{ [] { ClassDB::register_class<PhysicsShapeQueryParameters2D>(); } },
	{ [] { ClassDB::register_class<PhysicsTestMotionParameters2D>(); } },
	{ [] { ClassDB::register_class<PhysicsTestMotionResult2D>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsServer2DManager>(); } },
	{ [] { ClassDB::register_abstract_class<TextServerManager>(); } },
	{ [] { ClassDB::register_abstract_class<TextServer>(); } },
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

// Created at registration, deleted at unregistration (after the recording ended).
MovieWriterPNGWAV *movie_writer_pngwav = nullptr;

} // namespace

void register_server_types() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Register Extensions");

	OS::get_singleton()->set_server_feature_callback(_has_server_feature);

	for (const ClassRow &row : server_classes) {
		row.register_function();
	}

	// The glyph and caret records text servers hand to native extensions.
	ClassDB::register_native_struct("Glyph", "int start = -1;int end = -1;uint8_t count = 0;uint8_t repeat = 1;uint16_t flags = 0;float x_off = 0.f;float y_off = 0.f;float advance = 0.f;RID font_rid;int font_size = 0;int32_t index = 0", sizeof(Glyph));
	ClassDB::register_native_struct("CaretInfo", "Rect2 leading_caret;Rect2 trailing_caret;TextServer::Direction leading_direction;TextServer::Direction trailing_direction", sizeof(CaretInfo));

	for (const char *setting : engine_settings) {
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, setting, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	}

	// Registering the class defines the movie settings the writer reads.
	ClassDB::register_abstract_class<MovieWriter>();
	ClassDB::register_class<MovieWriterPNGWAV>();
	movie_writer_pngwav = memnew(MovieWriterPNGWAV);
	MovieWriter::add_writer(movie_writer_pngwav);

	// The servers' debugger hooks exist only while an engine debugger runs.
	ServersDebugger::initialize();

	OS::get_singleton()->benchmark_end_measure("Servers", "Register Extensions");
}

void unregister_server_types() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Unregister Extensions");
	ServersDebugger::deinitialize();
	MovieWriter::clear_writers();
	if (movie_writer_pngwav) {
		memdelete(movie_writer_pngwav);
		movie_writer_pngwav = nullptr;
	}
	OS::get_singleton()->benchmark_end_measure("Servers", "Unregister Extensions");
}

void register_server_singletons() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Register Singletons");
	for (const SingletonRow &row : server_singletons) {
		Engine::get_singleton()->add_singleton(Engine::Singleton(row.name, row.get(), row.name));
	}
	OS::get_singleton()->benchmark_end_measure("Servers", "Register Singletons");
}
