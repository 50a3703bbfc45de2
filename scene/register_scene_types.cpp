#include "scene/register_scene_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"
#include "scene/debugger/scene_debugger.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/http_request.h"
#include "scene/main/shader_globals_override.h"
#include "scene/main/status_indicator.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/animated_texture.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/bit_map.h"
#include "scene/resources/camera_texture.h"
#include "scene/resources/compressed_texture.h"
#include "scene/resources/curve.h"
#include "scene/resources/curve_texture.h"
#include "scene/resources/dpi_texture.h"
#include "scene/resources/external_texture.h"
#include "scene/resources/gradient.h"
#include "scene/resources/gradient_texture.h"
#include "scene/resources/image_texture.h"
#include "scene/resources/image_texture_layered.h"
#include "scene/resources/placeholder_textures.h"
#include "scene/resources/portable_compressed_texture.h"
#include "scene/resources/texture_rd.h"
#include "scene/resources/canvas_texture.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"
#include "scene/resources/world_2d.h"
#include "scene/theme/theme_db.h"

namespace {

// The scene classes that exist, in registration order and grouped as the
// start-up steps between the groups expect; a class joins its group's place
// in this list when it lands. Groups 2 to 8, 10 to 14, 17 and 18 hold no
// built class yet.
enum ClassKind {
	ORDINARY,
	VIRTUAL,
	ABSTRACT,
};

struct ClassRow {
	int group;
	ClassKind kind;
	const char *name;
	void (*register_function)();
};

template <typename T, ClassKind K>
void register_row() {
	if constexpr (K == ABSTRACT) {
		ClassDB::register_abstract_class<T>();
	} else {
		ClassDB::register_class<T>(K == VIRTUAL);
	}
}

#define SCENE_CLASS(m_group, m_kind, m_class) { m_group, m_kind, #m_class, &register_row<m_class, m_kind> }

const ClassRow scene_classes[] = {
	SCENE_CLASS(1, ORDINARY, Node),
	SCENE_CLASS(1, ORDINARY, MissingNode),
	SCENE_CLASS(1, ABSTRACT, InstancePlaceholder),
	SCENE_CLASS(1, ABSTRACT, CanvasItem),
	SCENE_CLASS(1, VIRTUAL, Texture),
	SCENE_CLASS(1, VIRTUAL, Texture2D),
	SCENE_CLASS(1, ABSTRACT, Viewport),
	SCENE_CLASS(1, ORDINARY, SubViewport),
	SCENE_CLASS(1, ORDINARY, ViewportTexture),
	SCENE_CLASS(1, ABSTRACT, MultiplayerPeer),
	SCENE_CLASS(1, ORDINARY, MultiplayerPeerExtension),
	SCENE_CLASS(1, ABSTRACT, MultiplayerAPI),
	SCENE_CLASS(1, ORDINARY, MultiplayerAPIExtension),
	SCENE_CLASS(1, ORDINARY, HTTPRequest),
	SCENE_CLASS(1, ORDINARY, Timer),
	SCENE_CLASS(1, ORDINARY, CanvasLayer),
	SCENE_CLASS(1, ORDINARY, ResourcePreloader),
	SCENE_CLASS(1, ORDINARY, Window),
	SCENE_CLASS(1, ORDINARY, StatusIndicator),
	SCENE_CLASS(5, ORDINARY, ShaderGlobalsOverride),
	SCENE_CLASS(9, ORDINARY, CanvasTexture),
	SCENE_CLASS(15, ORDINARY, World3D),
	SCENE_CLASS(16, ORDINARY, World2D),
	SCENE_CLASS(16, ORDINARY, CompressedTexture2D),
	SCENE_CLASS(16, ORDINARY, PortableCompressedTexture2D),
	SCENE_CLASS(16, ORDINARY, ImageTexture),
	SCENE_CLASS(16, ORDINARY, AtlasTexture),
	SCENE_CLASS(16, ORDINARY, CurveTexture),
	SCENE_CLASS(16, ORDINARY, CurveXYZTexture),
	SCENE_CLASS(16, ORDINARY, GradientTexture1D),
	SCENE_CLASS(16, ORDINARY, GradientTexture2D),
	SCENE_CLASS(16, ORDINARY, CameraTexture),
	SCENE_CLASS(16, ORDINARY, ExternalTexture),
	SCENE_CLASS(16, VIRTUAL, TextureLayered),
	SCENE_CLASS(16, ABSTRACT, ImageTextureLayered),
	SCENE_CLASS(16, VIRTUAL, Texture3D),
	SCENE_CLASS(16, ORDINARY, ImageTexture3D),
	SCENE_CLASS(16, ORDINARY, CompressedTexture3D),
	SCENE_CLASS(16, ORDINARY, Cubemap),
	SCENE_CLASS(16, ORDINARY, CubemapArray),
	SCENE_CLASS(16, ORDINARY, Texture2DArray),
	SCENE_CLASS(16, ABSTRACT, CompressedTextureLayered),
	SCENE_CLASS(16, ORDINARY, CompressedCubemap),
	SCENE_CLASS(16, ORDINARY, CompressedCubemapArray),
	SCENE_CLASS(16, ORDINARY, CompressedTexture2DArray),
	SCENE_CLASS(16, ORDINARY, PlaceholderTexture2D),
	SCENE_CLASS(16, ORDINARY, PlaceholderTexture3D),
	SCENE_CLASS(16, ABSTRACT, PlaceholderTextureLayered),
	SCENE_CLASS(16, ORDINARY, PlaceholderTexture2DArray),
	SCENE_CLASS(16, ORDINARY, PlaceholderCubemap),
	SCENE_CLASS(16, ORDINARY, PlaceholderCubemapArray),
	SCENE_CLASS(16, ORDINARY, DPITexture),
	SCENE_CLASS(16, ORDINARY, AnimatedTexture),
	SCENE_CLASS(16, ORDINARY, Texture2DRD),
	SCENE_CLASS(16, ABSTRACT, TextureLayeredRD),
	SCENE_CLASS(16, ORDINARY, Texture2DArrayRD),
	SCENE_CLASS(16, ORDINARY, TextureCubemapRD),
	SCENE_CLASS(16, ORDINARY, TextureCubemapArrayRD),
	SCENE_CLASS(16, ORDINARY, Texture3DRD),
	SCENE_CLASS(16, ORDINARY, Curve),
	SCENE_CLASS(16, VIRTUAL, StyleBox),
	SCENE_CLASS(16, ORDINARY, StyleBoxEmpty),
	SCENE_CLASS(16, ORDINARY, Theme),
	SCENE_CLASS(16, ORDINARY, BitMap),
	SCENE_CLASS(16, ORDINARY, Gradient),
	SCENE_CLASS(19, ABSTRACT, SceneState),
	SCENE_CLASS(19, ORDINARY, PackedScene),
	SCENE_CLASS(19, ORDINARY, SceneTree),
	SCENE_CLASS(19, ABSTRACT, SceneTreeTimer),
};

#undef SCENE_CLASS

// Old class names and the classes that now play their role, in the order
// they are added. A pair is recorded whether or not its target exists in
// this build.
const char *const compatibility_aliases[][2] = {
	{ "AnimationTreePlayer", "AnimationTree" },
	{ "BakedLightmap", "LightmapGI" },
	{ "BakedLightmapData", "LightmapGIData" },
	{ "BitmapFont", "FontFile" },
	{ "DynamicFont", "FontFile" },
	{ "DynamicFontData", "FontFile" },
	{ "Navigation3D", "Node3D" },
	{ "Navigation2D", "Node2D" },
	{ "OpenSimplexNoise", "FastNoiseLite" },
	{ "ProximityGroup", "Node3D" },
	{ "ToolButton", "Button" },
	{ "YSort", "Node2D" },
	{ "Portal", "Node3D" },
	{ "Room", "Node3D" },
	{ "RoomManager", "Node3D" },
	{ "RoomGroup", "Node3D" },
	{ "Occluder", "Node3D" },
	{ "OccluderShapeSphere", "Resource" },
	{ "AnimatedSprite", "AnimatedSprite2D" },
	{ "ARVRCamera", "XRCamera3D" },
	{ "ARVRController", "XRController3D" },
	{ "ARVRAnchor", "XRAnchor3D" },
	{ "ARVRInterface", "XRInterface" },
	{ "ARVROrigin", "XROrigin3D" },
	{ "ARVRPositionalTracker", "XRPositionalTracker" },
	{ "ARVRServer", "XRServer" },
	{ "AStar", "AStar3D" },
	{ "BoneAttachment", "BoneAttachment3D" },
	{ "Camera", "Camera3D" },
	{ "ClippedCamera", "ClippedCamera3D" },
	{ "CSGBox", "CSGBox3D" },
	{ "CSGCombiner", "CSGCombiner3D" },
	{ "CSGCylinder", "CSGCylinder3D" },
	{ "CSGMesh", "CSGMesh3D" },
	{ "CSGPolygon", "CSGPolygon3D" },
	{ "CSGPrimitive", "CSGPrimitive3D" },
	{ "CSGShape", "CSGShape3D" },
	{ "CSGSphere", "CSGSphere3D" },
	{ "CSGTorus", "CSGTorus3D" },
	{ "CubeMesh", "BoxMesh" },
	{ "GIProbe", "VoxelGI" },
	{ "GIProbeData", "VoxelGIData" },
	{ "GradientTexture", "GradientTexture1D" },
	{ "Light", "Light3D" },
	{ "Light2D", "PointLight2D" },
	{ "LineShape2D", "WorldBoundaryShape2D" },
	{ "Listener", "AudioListener3D" },
	{ "MeshInstance", "MeshInstance3D" },
	{ "MultiMeshInstance", "MultiMeshInstance3D" },
	{ "NavigationAgent", "NavigationAgent3D" },
	{ "NavigationMeshInstance", "NavigationRegion3D" },
	{ "NavigationObstacle", "NavigationObstacle3D" },
	{ "NavigationRegion", "NavigationRegion3D" },
	{ "NavigationServer", "NavigationServer3D" },
	{ "NavigationPolygonInstance", "NavigationRegion2D" },
	{ "Navigation2DServer", "NavigationServer2D" },
	{ "OmniLight", "OmniLight3D" },
	{ "PanoramaSky", "Sky" },
	{ "Particles", "GPUParticles3D" },
	{ "Particles2D", "GPUParticles2D" },
	{ "ParticlesMaterial", "ParticleProcessMaterial" },
	{ "Path", "Path3D" },
	{ "PathFollow", "PathFollow3D" },
	{ "Position2D", "Marker2D" },
	{ "Position3D", "Marker3D" },
	{ "ProceduralSky", "Sky" },
	{ "RemoteTransform", "RemoteTransform3D" },
	{ "ShortCut", "Shortcut" },
	{ "Skeleton", "Skeleton3D" },
	{ "SkeletonIK", "SkeletonIK3D" },
	{ "Spatial", "Node3D" },
	{ "SpatialGizmo", "Node3DGizmo" },
	{ "SpatialMaterial", "StandardMaterial3D" },
	{ "SpotLight", "SpotLight3D" },
	{ "Sprite", "Sprite2D" },
	{ "StaticBody", "StaticBody3D" },
	{ "StreamTexture", "CompressedTexture2D" },
	{ "TextureProgress", "TextureProgressBar" },
	{ "VideoPlayer", "VideoStreamPlayer" },
	{ "ViewportContainer", "SubViewportContainer" },
	{ "Viewport", "SubViewport" },
	{ "VisibilityEnabler", "VisibleOnScreenEnabler3D" },
	{ "VisibilityNotifier", "VisibleOnScreenNotifier3D" },
	{ "VisibilityNotifier2D", "VisibleOnScreenNotifier2D" },
	{ "VisibilityNotifier3D", "VisibleOnScreenNotifier3D" },
	{ "VisualServer", "RenderingServer" },
	{ "World", "World3D" },
	{ "Physics2DDirectBodyState", "PhysicsDirectBodyState2D" },
	{ "Physics2DDirectSpaceState", "PhysicsDirectSpaceState2D" },
	{ "Physics2DServer", "PhysicsServer2D" },
	{ "Physics2DShapeQueryParameters", "PhysicsShapeQueryParameters2D" },
	{ "Physics2DTestMotionResult", "PhysicsTestMotionResult2D" },
	{ "RayShape2D", "SeparationRayShape2D" },
	{ "Area", "Area3D" },
	{ "BoxShape", "BoxShape3D" },
	{ "CapsuleShape", "CapsuleShape3D" },
	{ "CollisionObject", "CollisionObject3D" },
	{ "CollisionPolygon", "CollisionPolygon3D" },
	{ "CollisionShape", "CollisionShape3D" },
	{ "ConcavePolygonShape", "ConcavePolygonShape3D" },
	{ "ConeTwistJoint", "ConeTwistJoint3D" },
	{ "ConvexPolygonShape", "ConvexPolygonShape3D" },
	{ "CPUParticles", "CPUParticles3D" },
	{ "CylinderShape", "CylinderShape3D" },
	{ "DirectionalLight", "DirectionalLight3D" },
	{ "EditorSpatialGizmo", "EditorNode3DGizmo" },
	{ "EditorSpatialGizmoPlugin", "EditorNode3DGizmoPlugin" },
	{ "Generic6DOFJoint", "Generic6DOFJoint3D" },
	{ "HeightMapShape", "HeightMapShape3D" },
	{ "HingeJoint", "HingeJoint3D" },
	{ "Joint", "Joint3D" },
	{ "KinematicBody", "CharacterBody3D" },
	{ "KinematicBody2D", "CharacterBody2D" },
	{ "KinematicCollision", "KinematicCollision3D" },
	{ "PhysicsBody", "PhysicsBody3D" },
	{ "PhysicalBone", "PhysicalBone3D" },
	{ "PhysicsDirectBodyState", "PhysicsDirectBodyState3D" },
	{ "PhysicsDirectSpaceState", "PhysicsDirectSpaceState3D" },
	{ "PhysicsServer", "PhysicsServer3D" },
	{ "PhysicsShapeQueryParameters", "PhysicsShapeQueryParameters3D" },
	{ "PinJoint", "PinJoint3D" },
	{ "PlaneShape", "WorldBoundaryShape3D" },
	{ "RayCast", "RayCast3D" },
	{ "RayShape", "SeparationRayShape3D" },
	{ "RigidBody", "RigidBody3D" },
	{ "RigidDynamicBody2D", "RigidBody2D" },
	{ "RigidDynamicBody3D", "RigidBody3D" },
	{ "Shape", "Shape3D" },
	{ "SliderJoint", "SliderJoint3D" },
	{ "SoftBody", "SoftBody3D" },
	{ "SoftDynamicBody3D", "SoftBody3D" },
	{ "SphereShape", "SphereShape3D" },
	{ "SpringArm", "SpringArm3D" },
	{ "VehicleBody", "VehicleBody3D" },
	{ "VehicleWheel", "VehicleWheel3D" },
	{ "VisualShaderNodeScalarConstant", "VisualShaderNodeFloatConstant" },
	{ "VisualShaderNodeScalarFunc", "VisualShaderNodeFloatFunc" },
	{ "VisualShaderNodeScalarOp", "VisualShaderNodeFloatOp" },
	{ "VisualShaderNodeScalarClamp", "VisualShaderNodeClamp" },
	{ "VisualShaderNodeVectorClamp", "VisualShaderNodeClamp" },
	{ "VisualShaderNodeScalarInterp", "VisualShaderNodeMix" },
	{ "VisualShaderNodeVectorInterp", "VisualShaderNodeMix" },
	{ "VisualShaderNodeVectorScalarMix", "VisualShaderNodeMix" },
	{ "VisualShaderNodeScalarSmoothStep", "VisualShaderNodeSmoothStep" },
	{ "VisualShaderNodeVectorSmoothStep", "VisualShaderNodeSmoothStep" },
	{ "VisualShaderNodeVectorScalarSmoothStep", "VisualShaderNodeSmoothStep" },
	{ "VisualShaderNodeVectorScalarStep", "VisualShaderNodeStep" },
	{ "VisualShaderNodeScalarSwitch", "VisualShaderNodeSwitch" },
	{ "VisualShaderNodeScalarTransformMult", "VisualShaderNodeTransformOp" },
	{ "VisualShaderNodeScalarDerivativeFunc", "VisualShaderNodeDerivativeFunc" },
	{ "VisualShaderNodeVectorDerivativeFunc", "VisualShaderNodeDerivativeFunc" },
	{ "VisualShaderNodeBooleanUniform", "VisualShaderNodeBooleanParameter" },
	{ "VisualShaderNodeColorUniform", "VisualShaderNodeColorParameter" },
	{ "VisualShaderNodeScalarUniform", "VisualShaderNodeFloatParameter" },
	{ "VisualShaderNodeCubeMapUniform", "VisualShaderNodeCubemapParameter" },
	{ "VisualShaderNodeTextureUniform", "VisualShaderNodeTexture2DParameter" },
	{ "VisualShaderNodeTextureUniformTriplanar", "VisualShaderNodeTextureParameterTriplanar" },
	{ "VisualShaderNodeTransformUniform", "VisualShaderNodeTransformParameter" },
	{ "VisualShaderNodeVec3Uniform", "VisualShaderNodeVec3Parameter" },
	{ "VisualShaderNodeUniform", "VisualShaderNodeParameter" },
	{ "VisualShaderNodeUniformRef", "VisualShaderNodeParameterRef" },
	{ "AudioStreamOGGVorbis", "AudioStreamOggVorbis" },
	{ "AudioStreamSample", "AudioStreamWAV" },
	{ "OGGPacketSequence", "OggPacketSequence" },
	{ "StreamCubemap", "CompressedCubemap" },
	{ "StreamCubemapArray", "CompressedCubemapArray" },
	{ "StreamTexture2D", "CompressedTexture2D" },
	{ "StreamTexture2DArray", "CompressedTexture2DArray" },
	{ "StreamTexture3D", "CompressedTexture3D" },
	{ "StreamTextureLayered", "CompressedTextureLayered" },
	{ "VisualShaderNodeFloatUniform", "VisualShaderNodeFloatParameter" },
};

const char *const layer_name_groups_20[] = { "layer_names/2d_render", "layer_names/3d_render" };
const char *const layer_name_groups_32[] = { "layer_names/2d_physics", "layer_names/2d_navigation", "layer_names/3d_physics", "layer_names/3d_navigation" };

void register_group(int p_group) {
	for (const ClassRow &row : scene_classes) {
		if (row.group == p_group) {
			row.register_function();
		}
	}
}

void define_layer_name(const char *p_group, int p_layer) {
	_GLOBAL_DEF(vformat("%s/layer_%d", p_group, p_layer), "", false, false, true);
}

} // namespace

// The three compressed texture formats, from registration to unregistration.
Ref<ResourceFormatLoader> compressed_texture_loaders[3];

void register_scene_types() {
	compressed_texture_loaders[0] = Ref<ResourceFormatLoader>(memnew(ResourceFormatLoaderCompressedTexture2D));
	compressed_texture_loaders[1] = Ref<ResourceFormatLoader>(memnew(ResourceFormatLoaderCompressedTextureLayered));
	compressed_texture_loaders[2] = Ref<ResourceFormatLoader>(memnew(ResourceFormatLoaderCompressedTexture3D));
	OS *os = OS::get_singleton();
	os->benchmark_begin_measure("Scene", "Register Types");
	// The compressed texture loaders go behind the loaders already there, the
	// text scene format ahead of every earlier loader and saver.
	for (Ref<ResourceFormatLoader> &loader : compressed_texture_loaders) {
		ResourceLoader::add_resource_format_loader(loader);
	}
	register_scene_formats();
	for (int group = 1; group <= 4; group++) {
		register_group(group);
	}

	// The dialog button order; the dialogs that read it are not part of this
	// build yet.
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/common/swap_cancel_ok", PROPERTY_HINT_ENUM, "Auto,Cancel First,OK First"), 0);

	ProjectSettings *settings = ProjectSettings::get_singleton();
	const int root_dir = settings ? int(settings->get_setting_with_override("internationalization/rendering/root_node_layout_direction")) : 0;
	Window::set_root_node_layout_direction(root_dir);

	for (int group = 5; group <= 19; group++) {
		register_group(group);
	}

	for (const auto &alias : compatibility_aliases) {
		ClassDB::add_compatibility_class(alias[0], alias[1]);
	}

	for (int layer = 1; layer <= 20; layer++) {
		for (const char *group : layer_name_groups_20) {
			define_layer_name(group, layer);
		}
	}
	for (int layer = 1; layer <= 32; layer++) {
		for (const char *group : layer_name_groups_32) {
			define_layer_name(group, layer);
		}
	}
	for (int layer = 1; layer <= 32; layer++) {
		define_layer_name("layer_names/avoidance", layer);
	}
	// Runs only under an active engine debugger.
	SceneDebugger::initialize();
	os->benchmark_end_measure("Scene", "Register Types");
}

void register_scene_singletons() {
	OS::get_singleton()->benchmark_begin_measure("Scene", "Register Singletons");
	ClassDB::register_class<ThemeDB>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("ThemeDB", ThemeDB::get_singleton()));
	OS::get_singleton()->benchmark_end_measure("Scene", "Register Singletons");
}

void unregister_scene_types() {
	OS::get_singleton()->benchmark_begin_measure("Scene", "Unregister Types");
	SceneDebugger::deinitialize();
	unregister_scene_formats();
	for (Ref<ResourceFormatLoader> &loader : compressed_texture_loaders) {
		if (loader.is_valid()) {
			ResourceLoader::remove_resource_format_loader(loader);
			loader.unref();
		}
	}
	// The theme database is deleted by the caller after this: the engine
	// must not keep publishing it.
	if (Engine::get_singleton() && Engine::get_singleton()->has_singleton("ThemeDB")) {
		Engine::get_singleton()->remove_singleton("ThemeDB");
	}
	OS::get_singleton()->benchmark_end_measure("Scene", "Unregister Types");
}

int get_scene_class_row_count() {
	return int(std::size(scene_classes));
}

int get_scene_compatibility_alias_count() {
	return int(std::size(compatibility_aliases));
}
