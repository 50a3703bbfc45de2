#include "servers/register_physics_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_2d/physics_server_2d_extension.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/physics_3d/physics_server_3d_extension.h"
#include "servers/publish_singleton.h"

#include <iterator>

namespace {

struct NativeStructRow {
	const char *name;
	const char *code;
	uint64_t size;
};

const NativeStructRow native_structs_2d[] = {
	{ "PhysicsServer2DExtensionRayResult", "Vector2 position;Vector2 normal;RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState2D::RayResult) },
	{ "PhysicsServer2DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState2D::ShapeResult) },
	{ "PhysicsServer2DExtensionShapeRestInfo", "Vector2 point;Vector2 normal;RID rid;ObjectID collider_id;int shape;Vector2 linear_velocity", sizeof(PhysicsDirectSpaceState2D::ShapeRestInfo) },
	{ "PhysicsServer2DExtensionMotionResult", "Vector2 travel;Vector2 remainder;Vector2 collision_point;Vector2 collision_normal;Vector2 collider_velocity;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;int collision_local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer2D::MotionResult) },
};

const NativeStructRow native_structs_3d[] = {
	{ "PhysicsServer3DExtensionRayResult", "Vector3 position;Vector3 normal;RID rid;ObjectID collider_id;Object *collider;int shape;int face_index", sizeof(PhysicsDirectSpaceState3D::RayResult) },
	{ "PhysicsServer3DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState3D::ShapeResult) },
	{ "PhysicsServer3DExtensionShapeRestInfo", "Vector3 point;Vector3 normal;RID rid;ObjectID collider_id;int shape;Vector3 linear_velocity", sizeof(PhysicsDirectSpaceState3D::ShapeRestInfo) },
	{ "PhysicsServer3DExtensionMotionCollision", "Vector3 position;Vector3 normal;Vector3 collider_velocity;Vector3 collider_angular_velocity;real_t depth;int local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer3D::MotionCollision) },
	{ "PhysicsServer3DExtensionMotionResult", "Vector3 travel;Vector3 remainder;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;PhysicsServer3DExtensionMotionCollision collisions[32];int collision_count", sizeof(PhysicsServer3D::MotionResult) },
};

template <size_t N>
void register_native_structs(const NativeStructRow (&p_rows)[N]) {
	for (const NativeStructRow &row : p_rows) {
		ClassDB::register_native_struct(row.name, row.code, row.size);
	}
}

// The engine-choice setting, "DEFAULT" until engines add their names.
void define_engine_setting(const char *p_key) {
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, p_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
}

} // namespace

void register_physics_server_2d_types() {
	ClassDB::register_class<PhysicsServer2DManager>();
	PhysicsServer2DManager *manager = PhysicsServer2DManager::get_singleton();
	publish_engine_singleton(manager);
	ClassDB::register_abstract_class<PhysicsServer2D>();
	ClassDB::register_class<PhysicsServer2DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
	ClassDB::register_class<PhysicsDirectBodyState2DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
	ClassDB::register_class<PhysicsDirectSpaceState2DExtension>(true);
	register_native_structs(native_structs_2d);
	ClassDB::register_class<PhysicsRayQueryParameters2D>();
	ClassDB::register_class<PhysicsPointQueryParameters2D>();
	ClassDB::register_class<PhysicsShapeQueryParameters2D>();
	ClassDB::register_class<PhysicsTestMotionParameters2D>();
	ClassDB::register_class<PhysicsTestMotionResult2D>();
	define_engine_setting(PhysicsServer2DManager::engine_setting_key);
	if (manager) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer2DDummy::create_dummy_physics_server_2d));
	}
}

void register_physics_server_3d_types() {
	ClassDB::register_class<PhysicsServer3DManager>();
	PhysicsServer3DManager *manager = PhysicsServer3DManager::get_singleton();
	publish_engine_singleton(manager);
	ClassDB::register_abstract_class<PhysicsServer3D>();
	ClassDB::register_class<PhysicsServer3DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
	ClassDB::register_class<PhysicsDirectBodyState3DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_class<PhysicsDirectSpaceState3DExtension>(true);
	ClassDB::register_class<PhysicsServer3DRenderingServerHandler>(true);
	register_native_structs(native_structs_3d);
	ClassDB::register_class<PhysicsRayQueryParameters3D>();
	ClassDB::register_class<PhysicsPointQueryParameters3D>();
	ClassDB::register_class<PhysicsShapeQueryParameters3D>();
	ClassDB::register_class<PhysicsTestMotionParameters3D>();
	ClassDB::register_class<PhysicsTestMotionResult3D>();
	define_engine_setting(PhysicsServer3DManager::engine_setting_key);
	if (manager) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer3DDummy::create_dummy_physics_server_3d));
	}
}
