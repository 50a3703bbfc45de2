#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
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
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_2d/physics_server_2d_extension.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/physics_3d/physics_server_3d_extension.h"
#include "servers/rendering/rendering_server.h"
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
	{ [] { ClassDB::register_class<PhysicsDirectBodyState2DExtension>(true); } },
	{ [] { ClassDB::register_class<PhysicsDirectSpaceState2DExtension>(true); } },
	{ [] { ClassDB::register_class<PhysicsServer2DExtension>(true); } },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectBodyState3D>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>(); } },
	{ [] { ClassDB::register_class<PhysicsServer3DRenderingServerHandler>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsServer3D>(); } },
	{ [] { ClassDB::register_class<PhysicsRayQueryParameters3D>(); } },
	{ [] { ClassDB::register_class<PhysicsPointQueryParameters3D>(); } },
	{ [] { ClassDB::register_class<PhysicsShapeQueryParameters3D>(); } },
	{ [] { ClassDB::register_class<PhysicsTestMotionParameters3D>(); } },
	{ [] { ClassDB::register_class<PhysicsTestMotionResult3D>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsServer3DManager>(); } },
	{ [] { ClassDB::register_class<PhysicsDirectBodyState3DExtension>(true); } },
	{ [] { ClassDB::register_class<PhysicsDirectSpaceState3DExtension>(true); } },
	{ [] { ClassDB::register_class<PhysicsServer3DExtension>(true); } },
	{ [] { ClassDB::register_abstract_class<PhysicsServer2DDummy>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectSpaceState2DDummy>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectBodyState2DDummy>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsServer3DDummy>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectSpaceState3DDummy>(); } },
	{ [] { ClassDB::register_abstract_class<PhysicsDirectBodyState3DDummy>(); } },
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
	// Published only when it exists (start-up makes the physics managers).
	bool optional = false;
};

// Published under their class names, in this order.
const SingletonRow server_singletons[] = {
	{ "DisplayServer", [] { return static_cast<Object *>(DisplayServer::get_singleton()); } },
	{ "NativeMenu", [] { return static_cast<Object *>(NativeMenu::get_singleton()); } },
	{ "PhysicsServer2DManager", [] { return static_cast<Object *>(PhysicsServer2DManager::get_singleton()); }, true },
	{ "PhysicsServer3DManager", [] { return static_cast<Object *>(PhysicsServer3DManager::get_singleton()); }, true },
};

// The records physics servers share with native extensions.
struct NativeStructRow {
	const char *name;
	const char *code;
	uint64_t size;
};

const NativeStructRow physics_native_structs[] = {
	{ "PhysicsServer2DExtensionRayResult", "Vector2 position;Vector2 normal;RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState2D::RayResult) },
	{ "PhysicsServer2DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState2D::ShapeResult) },
	{ "PhysicsServer2DExtensionShapeRestInfo", "Vector2 point;Vector2 normal;RID rid;ObjectID collider_id;int shape;Vector2 linear_velocity", sizeof(PhysicsDirectSpaceState2D::ShapeRestInfo) },
	{ "PhysicsServer2DExtensionMotionResult", "Vector2 travel;Vector2 remainder;Vector2 collision_point;Vector2 collision_normal;Vector2 collider_velocity;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;int collision_local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer2D::MotionResult) },
	{ "PhysicsServer3DExtensionRayResult", "Vector3 position;Vector3 normal;RID rid;ObjectID collider_id;Object *collider;int shape;int face_index", sizeof(PhysicsDirectSpaceState3D::RayResult) },
	{ "PhysicsServer3DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState3D::ShapeResult) },
	{ "PhysicsServer3DExtensionShapeRestInfo", "Vector3 point;Vector3 normal;RID rid;ObjectID collider_id;int shape;Vector3 linear_velocity", sizeof(PhysicsDirectSpaceState3D::ShapeRestInfo) },
	{ "PhysicsServer3DExtensionMotionCollision", "Vector3 position;Vector3 normal;Vector3 collider_velocity;Vector3 collider_angular_velocity;real_t depth;int local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer3D::MotionCollision) },
	{ "PhysicsServer3DExtensionMotionResult", "Vector3 travel;Vector3 remainder;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;PhysicsServer3DExtensionMotionCollision collisions[32];int collision_count", sizeof(PhysicsServer3D::MotionResult) },
};

// The "Dummy" engine of each physics manager start-up created, never the
// default: chosen by the engine setting only.
void register_dummy_physics_servers() {
	if (PhysicsServer2DManager *manager = PhysicsServer2DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer2DDummy::create_dummy_physics_server_2d));
	}
	if (PhysicsServer3DManager *manager = PhysicsServer3DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer3DDummy::create_dummy_physics_server_3d));
	}
}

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

	for (const NativeStructRow &row : physics_native_structs) {
		ClassDB::register_native_struct(row.name, row.code, row.size);
	}

	for (const char *setting : engine_settings) {
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, setting, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	}
	register_dummy_physics_servers();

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
		Object *object = row.get();
		if (object || !row.optional) {
			Engine::get_singleton()->add_singleton(Engine::Singleton(row.name, object, row.name));
		}
	}
	OS::get_singleton()->benchmark_end_measure("Servers", "Register Singletons");
}
