#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/publish_singleton.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/register_audio_types.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera/camera_server.h"
#include "servers/debugger/servers_debugger.h"
#include "servers/display/native_menu.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_pngwav.h"
#include "servers/register_physics_types.h"
#include "servers/navigation/navigation_server_2d.h"
#include "servers/navigation/navigation_server_3d.h"
#include "servers/navigation/navigation_server_manager.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/render_data.h"
#include "servers/rendering/storage/render_scene_buffers_configuration.h"
#include "servers/text/text_server.h"
#include "servers/text/text_server_dummy.h"
#include "servers/text/text_server_extension.h"
#include "servers/xr/xr_body_tracker.h"
#include "servers/xr/xr_face_tracker.h"
#include "servers/xr/xr_hand_tracker.h"
#include "servers/xr/xr_interface_extension.h"
#include "servers/xr/xr_server.h"
#include "servers/xr/xr_vrs.h"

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
	{ [] { ClassDB::register_class<CameraServer>(); } },
	{ [] { ClassDB::register_abstract_class<RenderingServer>(); } },
	{ [] { ClassDB::register_class<RenderSceneBuffersConfiguration>(); } },
	{ [] { ClassDB::register_abstract_class<RenderSceneBuffers>(); } },
	{ [] { ClassDB::register_class<RenderSceneBuffersExtension>(); } },
	{ [] { ClassDB::register_abstract_class<RenderData>(); } },
	{ [] { ClassDB::register_class<RenderDataExtension>(); } },
	{ [] { ClassDB::register_abstract_class<RenderSceneData>(); } },
	{ [] { ClassDB::register_class<RenderSceneDataExtension>(); } },
	{ [] { ClassDB::register_class<CameraFeed>(); } },
	{ register_audio_server_types },
	{ register_physics_server_2d_types },
	{ register_physics_server_3d_types },
	{ [] { ClassDB::register_class<NavigationPathQueryParameters2D>(); } },
	{ [] { ClassDB::register_class<NavigationPathQueryResult2D>(); } },
	{ [] { ClassDB::register_class<NavigationPathQueryParameters3D>(); } },
	{ [] { ClassDB::register_class<NavigationPathQueryResult3D>(); } },
	{ [] { ClassDB::register_abstract_class<NavigationServer2D>(); } },
	{ [] { ClassDB::register_class<NavigationServer2DDummy>(); } },
	{ [] { ClassDB::register_class<NavigationServer2DManager>(); } },
	{ [] { ClassDB::register_abstract_class<NavigationServer3D>(); } },
	{ [] { ClassDB::register_class<NavigationServer3DDummy>(); } },
	{ [] { ClassDB::register_class<NavigationServer3DManager>(); } },
	{ [] { ClassDB::register_abstract_class<XRInterface>(); } },
	{ [] { ClassDB::register_class<XRInterfaceExtension>(); } },
	{ [] { ClassDB::register_class<XRPose>(); } },
	{ [] { ClassDB::register_class<XRTracker>(); } },
	{ [] { ClassDB::register_class<XRPositionalTracker>(); } },
	{ [] { ClassDB::register_class<XRControllerTracker>(); } },
	{ [] { ClassDB::register_class<XRBodyTracker>(); } },
	{ [] { ClassDB::register_class<XRHandTracker>(); } },
	{ [] { ClassDB::register_class<XRFaceTracker>(); } },
	{ [] { ClassDB::register_class<XRServer>(); } },
	{ [] { ClassDB::register_class<XRVRS>(); } },
	{ [] { ClassDB::register_abstract_class<TextServerManager>(); } },
	{ [] { ClassDB::register_abstract_class<TextServer>(); } },
	{ [] { ClassDB::register_class<TextServerExtension>(); } },
	{ [] { ClassDB::register_class<TextServerDummy>(); } },
};

// Engine-selection settings of the navigation managers (the physics ones
// come with the physics types): "DEFAULT" until a manager adds its servers
// to the hint.
const char *const engine_settings[] = {
	"navigation/2d/navigation_engine",
	"navigation/3d/navigation_engine",
};

struct SingletonRow {
	const char *name;
	Object *(*get)();
};

// Published under their class names, in this order.
const SingletonRow server_singletons[] = {
	{ "AudioServer", [] { return static_cast<Object *>(AudioServer::get_singleton()); } },
	{ "CameraServer", [] { return static_cast<Object *>(CameraServer::get_singleton()); } },
	{ "DisplayServer", [] { return static_cast<Object *>(DisplayServer::get_singleton()); } },
	{ "NativeMenu", [] { return static_cast<Object *>(NativeMenu::get_singleton()); } },
	{ "RenderingServer", [] { return static_cast<Object *>(RenderingServer::get_singleton()); } },
	{ "NavigationServer2D", [] { return static_cast<Object *>(NavigationServer2D::get_singleton()); } },
	{ "NavigationServer3D", [] { return static_cast<Object *>(NavigationServer3D::get_singleton()); } },
	{ "PhysicsServer2D", [] { return static_cast<Object *>(PhysicsServer2D::get_singleton()); } },
	{ "PhysicsServer3D", [] { return static_cast<Object *>(PhysicsServer3D::get_singleton()); } },
	{ "XRServer", [] { return static_cast<Object *>(XRServer::get_singleton()); } },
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

	// The text server manager, made by start-up before this, is reachable
	// from scripts.
	publish_engine_singleton(TextServerManager::get_singleton());

	// The glyph and caret records text servers hand to native extensions.
	ClassDB::register_native_struct("Glyph", "int start = -1;int end = -1;uint8_t count = 0;uint8_t repeat = 1;uint16_t flags = 0;float x_off = 0.f;float y_off = 0.f;float advance = 0.f;RID font_rid;int font_size = 0;int32_t index = 0", sizeof(Glyph));
	ClassDB::register_native_struct("CaretInfo", "Rect2 leading_caret;Rect2 trailing_caret;TextServer::Direction leading_direction;TextServer::Direction trailing_direction", sizeof(CaretInfo));

	for (const char *setting : engine_settings) {
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, setting, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	}

	// The do-nothing navigation servers, the managers' last resort, under
	// "Dummy" once main control has created the managers.
	publish_engine_singleton(NavigationServer2DManager::get_singleton());
	if (NavigationServer2DManager::get_singleton()) {
		NavigationServer2DManager::get_singleton()->register_server("Dummy", callable_static_fp(&NavigationServer2DManager::create_dummy_server_callback));
	}
	publish_engine_singleton(NavigationServer3DManager::get_singleton());
	if (NavigationServer3DManager::get_singleton()) {
		NavigationServer3DManager::get_singleton()->register_server("Dummy", callable_static_fp(&NavigationServer3DManager::create_dummy_server_callback));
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
