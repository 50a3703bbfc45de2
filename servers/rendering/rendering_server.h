#pragma once

// The rendering server: the one door through which scene code reaches the
// renderer. Rendering objects are named by RIDs the server hands out; every
// operation on them is a virtual of this class, implemented by the one
// concrete server constructed at start-up (which also becomes the singleton).
//
// This header holds the class with its singleton and the packed mesh surface
// that every renderer uploads:
// - SurfaceData: one surface split into streams. The vertex stream holds the
//   position block (vertex_count elements of the vertex stride) followed by
//   the normal/tangent block (vertex_count elements of the normal stride);
//   the attribute stream interleaves colour, UV, UV2 and custom 0-3 in slot
//   order; the skin stream interleaves bone indices then weights; the index
//   stream packs 16-bit indices when 1 <= vertex_count <= 65536, else 32-bit.
//   All values are little-endian; offsets and strides are in bytes and follow
//   from the format word and the vertex count alone
//   (mesh_surface_make_offsets_from_format).
// - With ARRAY_FLAG_COMPRESS_ATTRIBUTES a 3D position is four unorm16 values
//   (x, y, z relative to `aabb`, then the tangent frame's angle code), the
//   normal/tangent element is the frame's octahedral axis (4 bytes) and UVs
//   are unorm16 pairs scaled by `uv_scale`.
// - Blend shapes are stored one block per shape, each in the uncompressed 3D
//   layout of the blend-shape format (12-byte positions, 4-byte normals and
//   4-byte tangents), whatever the surface's own flags.
//
// The conversions (arrays -> SurfaceData) touch no server state and may run
// on any thread; quantisation clamps and truncates toward zero.

#include "core/io/image.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/geometry_3d.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"
#include "servers/rendering/rendering_server_operations.h"

class RenderingDevice;

class RenderingServer : public Object {
	VXCLASS(RenderingServer, Object);

	static RenderingServer *singleton;
	static RenderingServer *(*create_func)();

	bool render_loop_enabled = true;

protected:
	RID test_texture;
	RID white_texture;
	RID test_material;

public:
	// Null before a server is constructed and after it is destroyed. No lock.
	static RenderingServer *get_singleton();
	// A new server from the registered create function; null when a server
	// already exists (reported) or no function is registered.
	static RenderingServer *create();
	static void set_create_func(RenderingServer *(*p_func)());

	bool is_render_loop_enabled() const { return render_loop_enabled; }
	void set_render_loop_enabled(bool p_enabled) { render_loop_enabled = p_enabled; }

	enum TextureType {
		TEXTURE_TYPE_2D,
		TEXTURE_TYPE_LAYERED,
		TEXTURE_TYPE_3D,
	};

	enum TextureLayeredType {
		TEXTURE_LAYERED_2D_ARRAY,
		TEXTURE_LAYERED_CUBEMAP,
		TEXTURE_LAYERED_CUBEMAP_ARRAY,
	};

	enum CubeMapLayer {
		CUBEMAP_LAYER_LEFT,
		CUBEMAP_LAYER_RIGHT,
		CUBEMAP_LAYER_BOTTOM,
		CUBEMAP_LAYER_TOP,
		CUBEMAP_LAYER_FRONT,
		CUBEMAP_LAYER_BACK,
	};

	// The channel a roughness-detection callback is asked about.
	enum TextureDetectRoughnessChannel {
		TEXTURE_DETECT_ROUGHNESS_R,
		TEXTURE_DETECT_ROUGHNESS_G,
		TEXTURE_DETECT_ROUGHNESS_B,
		TEXTURE_DETECT_ROUGHNESS_A,
		TEXTURE_DETECT_ROUGHNESS_GRAY,
	};

	typedef void (*TextureDetectCallback)(void *);
	typedef void (*TextureDetectRoughnessCallback)(void *, const String &, TextureDetectRoughnessChannel);

	// One texture of a usage listing.
	struct TextureInfo {
		RID texture;
		uint32_t width = 0;
		uint32_t height = 0;
		uint32_t depth = 0;
		Image::Format format = Image::FORMAT_L8;
		int64_t bytes = 0;
		String path;
	};

	// One mesh of a usage listing: its buffers' sizes in bytes.
	struct MeshInfo {
		RID mesh;
		String path;
		uint32_t vertex_buffer_size = 0;
		uint32_t attribute_buffer_size = 0;
		uint32_t skin_buffer_size = 0;
		uint32_t index_buffer_size = 0;
		uint32_t blend_shape_buffer_size = 0;
		uint32_t lod_index_buffers_size = 0;
		uint64_t vertex_count = 0;
	};

	enum SplashStretchMode {
		SPLASH_STRETCH_MODE_DISABLED,
		SPLASH_STRETCH_MODE_KEEP,
		SPLASH_STRETCH_MODE_KEEP_WIDTH,
		SPLASH_STRETCH_MODE_KEEP_HEIGHT,
		SPLASH_STRETCH_MODE_COVER,
		SPLASH_STRETCH_MODE_IGNORE,
	};

	// Screen rectangle of the boot image. KEEP fits by the window's own
	// shape (height for a wide window, width otherwise), so a wider image
	// may overflow. An image with a zero side gives the zero rectangle in
	// the fitting modes.
	static constexpr int MATERIAL_RENDER_PRIORITY_MIN = -128;
	static constexpr int MATERIAL_RENDER_PRIORITY_MAX = 127;

	enum ShaderMode {
		SHADER_SPATIAL,
		SHADER_CANVAS_ITEM,
		SHADER_PARTICLES,
		SHADER_SKY,
		SHADER_FOG,
		SHADER_MAX,
	};

	// Native source of a compiled shader, as the renderer produced it.
	struct ShaderNativeSourceCode {
		struct Version {
			struct Stage {
				String name;
				String code;
			};
			Vector<Stage> stages;
		};
		Vector<Version> versions;
	};

	enum LightType {
		LIGHT_DIRECTIONAL,
		LIGHT_OMNI,
		LIGHT_SPOT,
	};

	enum LightParam {
		LIGHT_PARAM_ENERGY,
		LIGHT_PARAM_INDIRECT_ENERGY,
		LIGHT_PARAM_VOLUMETRIC_FOG_ENERGY,
		LIGHT_PARAM_SPECULAR,
		LIGHT_PARAM_RANGE,
		LIGHT_PARAM_SIZE,
		LIGHT_PARAM_ATTENUATION,
		LIGHT_PARAM_SPOT_ANGLE,
		LIGHT_PARAM_SPOT_ATTENUATION,
		LIGHT_PARAM_SHADOW_MAX_DISTANCE,
		LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET,
		LIGHT_PARAM_SHADOW_SPLIT_2_OFFSET,
		LIGHT_PARAM_SHADOW_SPLIT_3_OFFSET,
		LIGHT_PARAM_SHADOW_FADE_START,
		LIGHT_PARAM_SHADOW_NORMAL_BIAS,
		LIGHT_PARAM_SHADOW_BIAS,
		LIGHT_PARAM_SHADOW_PANCAKE_SIZE,
		LIGHT_PARAM_SHADOW_OPACITY,
		LIGHT_PARAM_SHADOW_BLUR,
		LIGHT_PARAM_TRANSMITTANCE_BIAS,
		LIGHT_PARAM_INTENSITY,
		LIGHT_PARAM_MAX,
	};

	enum LightBakeMode {
		LIGHT_BAKE_DISABLED,
		LIGHT_BAKE_STATIC,
		LIGHT_BAKE_DYNAMIC,
	};

	enum LightOmniShadowMode {
		LIGHT_OMNI_SHADOW_DUAL_PARABOLOID,
		LIGHT_OMNI_SHADOW_CUBE,
	};

	enum LightDirectionalShadowMode {
		LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL,
		LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS,
		LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS,
	};

	enum LightDirectionalSkyMode {
		LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY,
		LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_ONLY,
		LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY,
	};

	enum LightProjectorFilter {
		LIGHT_PROJECTOR_FILTER_NEAREST,
		LIGHT_PROJECTOR_FILTER_LINEAR,
		LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS,
		LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS,
		LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS_ANISOTROPIC,
		LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS_ANISOTROPIC,
	};

	enum ShadowQuality {
		SHADOW_QUALITY_HARD,
		SHADOW_QUALITY_SOFT_VERY_LOW,
		SHADOW_QUALITY_SOFT_LOW,
		SHADOW_QUALITY_SOFT_MEDIUM,
		SHADOW_QUALITY_SOFT_HIGH,
		SHADOW_QUALITY_SOFT_ULTRA,
		SHADOW_QUALITY_MAX,
	};

	enum ReflectionProbeUpdateMode {
		REFLECTION_PROBE_UPDATE_ONCE,
		REFLECTION_PROBE_UPDATE_ALWAYS,
	};

	enum ReflectionProbeAmbientMode {
		REFLECTION_PROBE_AMBIENT_DISABLED,
		REFLECTION_PROBE_AMBIENT_ENVIRONMENT,
		REFLECTION_PROBE_AMBIENT_COLOR,
	};

	enum DecalTexture {
		DECAL_TEXTURE_ALBEDO,
		DECAL_TEXTURE_NORMAL,
		DECAL_TEXTURE_ORM,
		DECAL_TEXTURE_EMISSION,
		DECAL_TEXTURE_MAX,
	};

	enum DecalFilter {
		DECAL_FILTER_NEAREST,
		DECAL_FILTER_LINEAR,
		DECAL_FILTER_NEAREST_MIPMAPS,
		DECAL_FILTER_LINEAR_MIPMAPS,
		DECAL_FILTER_NEAREST_MIPMAPS_ANISOTROPIC,
		DECAL_FILTER_LINEAR_MIPMAPS_ANISOTROPIC,
	};

	enum VoxelGIQuality {
		VOXEL_GI_QUALITY_LOW,
		VOXEL_GI_QUALITY_HIGH,
	};

	// Not offered to scripts.
	enum ShadowmaskMode {
		SHADOWMASK_MODE_NONE,
		SHADOWMASK_MODE_REPLACE,
		SHADOWMASK_MODE_OVERLAY,
	};

	enum ParticlesMode {
		PARTICLES_MODE_2D,
		PARTICLES_MODE_3D,
	};

	enum ParticlesTransformAlign {
		PARTICLES_TRANSFORM_ALIGN_DISABLED,
		PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD,
		PARTICLES_TRANSFORM_ALIGN_Y_TO_VELOCITY,
		PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY,
	};

	enum ParticlesDrawOrder {
		PARTICLES_DRAW_ORDER_INDEX,
		PARTICLES_DRAW_ORDER_LIFETIME,
		PARTICLES_DRAW_ORDER_REVERSE_LIFETIME,
		PARTICLES_DRAW_ORDER_VIEW_DEPTH,
	};

	enum ParticlesCollisionType {
		PARTICLES_COLLISION_TYPE_SPHERE_ATTRACT,
		PARTICLES_COLLISION_TYPE_BOX_ATTRACT,
		PARTICLES_COLLISION_TYPE_VECTOR_FIELD_ATTRACT,
		PARTICLES_COLLISION_TYPE_SPHERE_COLLIDE,
		PARTICLES_COLLISION_TYPE_BOX_COLLIDE,
		PARTICLES_COLLISION_TYPE_SDF_COLLIDE,
		PARTICLES_COLLISION_TYPE_HEIGHTFIELD_COLLIDE,
	};

	enum ParticlesCollisionHeightfieldResolution {
		PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_256,
		PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_512,
		PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_1024,
		PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_2048,
		PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_4096,
		PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_8192,
		PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX,
	};

	enum FogVolumeShape {
		FOG_VOLUME_SHAPE_ELLIPSOID,
		FOG_VOLUME_SHAPE_CONE,
		FOG_VOLUME_SHAPE_CYLINDER,
		FOG_VOLUME_SHAPE_BOX,
		FOG_VOLUME_SHAPE_WORLD,
		FOG_VOLUME_SHAPE_MAX,
	};

	// Bits of particles_emit's emit_flags.
	enum ParticlesEmitFlags {
		PARTICLES_EMIT_FLAG_POSITION = 1,
		PARTICLES_EMIT_FLAG_ROTATION_SCALE = 2,
		PARTICLES_EMIT_FLAG_VELOCITY = 4,
		PARTICLES_EMIT_FLAG_COLOR = 8,
		PARTICLES_EMIT_FLAG_CUSTOM = 16,
	};

	enum ViewportScaling3DMode {
		VIEWPORT_SCALING_3D_MODE_BILINEAR,
		VIEWPORT_SCALING_3D_MODE_FSR,
		VIEWPORT_SCALING_3D_MODE_FSR2,
		VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL,
		VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL,
		VIEWPORT_SCALING_3D_MODE_MAX,
		// No scaling method chosen yet (not bound for scripts).
		VIEWPORT_SCALING_3D_MODE_OFF = 255,
	};

	enum ViewportUpdateMode {
		VIEWPORT_UPDATE_DISABLED,
		VIEWPORT_UPDATE_ONCE,
		VIEWPORT_UPDATE_WHEN_VISIBLE,
		VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE,
		VIEWPORT_UPDATE_ALWAYS,
	};

	enum ViewportClearMode {
		VIEWPORT_CLEAR_ALWAYS,
		VIEWPORT_CLEAR_NEVER,
		VIEWPORT_CLEAR_ONLY_NEXT_FRAME,
	};

	enum ViewportEnvironmentMode {
		VIEWPORT_ENVIRONMENT_DISABLED,
		VIEWPORT_ENVIRONMENT_ENABLED,
		VIEWPORT_ENVIRONMENT_INHERIT,
		VIEWPORT_ENVIRONMENT_MAX,
	};

	enum ViewportSDFOversize {
		VIEWPORT_SDF_OVERSIZE_100_PERCENT,
		VIEWPORT_SDF_OVERSIZE_120_PERCENT,
		VIEWPORT_SDF_OVERSIZE_150_PERCENT,
		VIEWPORT_SDF_OVERSIZE_200_PERCENT,
		VIEWPORT_SDF_OVERSIZE_MAX,
	};

	enum ViewportSDFScale {
		VIEWPORT_SDF_SCALE_100_PERCENT,
		VIEWPORT_SDF_SCALE_50_PERCENT,
		VIEWPORT_SDF_SCALE_25_PERCENT,
		VIEWPORT_SDF_SCALE_MAX,
	};

	enum ViewportMSAA {
		VIEWPORT_MSAA_DISABLED,
		VIEWPORT_MSAA_2X,
		VIEWPORT_MSAA_4X,
		VIEWPORT_MSAA_8X,
		VIEWPORT_MSAA_MAX,
	};

	enum ViewportAnisotropicFiltering {
		VIEWPORT_ANISOTROPY_DISABLED,
		VIEWPORT_ANISOTROPY_2X,
		VIEWPORT_ANISOTROPY_4X,
		VIEWPORT_ANISOTROPY_8X,
		VIEWPORT_ANISOTROPY_16X,
		VIEWPORT_ANISOTROPY_MAX,
	};

	enum ViewportScreenSpaceAA {
		VIEWPORT_SCREEN_SPACE_AA_DISABLED,
		VIEWPORT_SCREEN_SPACE_AA_FXAA,
		VIEWPORT_SCREEN_SPACE_AA_SMAA,
		VIEWPORT_SCREEN_SPACE_AA_MAX,
	};

	enum ViewportOcclusionCullingBuildQuality {
		VIEWPORT_OCCLUSION_BUILD_QUALITY_LOW,
		VIEWPORT_OCCLUSION_BUILD_QUALITY_MEDIUM,
		VIEWPORT_OCCLUSION_BUILD_QUALITY_HIGH,
	};

	enum ViewportRenderInfo {
		VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME,
		VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME,
		VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME,
		VIEWPORT_RENDER_INFO_MAX,
	};

	enum ViewportRenderInfoType {
		VIEWPORT_RENDER_INFO_TYPE_VISIBLE,
		VIEWPORT_RENDER_INFO_TYPE_SHADOW,
		VIEWPORT_RENDER_INFO_TYPE_CANVAS,
		VIEWPORT_RENDER_INFO_TYPE_MAX,
	};

	enum ViewportDebugDraw {
		VIEWPORT_DEBUG_DRAW_DISABLED,
		VIEWPORT_DEBUG_DRAW_UNSHADED,
		VIEWPORT_DEBUG_DRAW_LIGHTING,
		VIEWPORT_DEBUG_DRAW_OVERDRAW,
		VIEWPORT_DEBUG_DRAW_WIREFRAME,
		VIEWPORT_DEBUG_DRAW_NORMAL_BUFFER,
		VIEWPORT_DEBUG_DRAW_VOXEL_GI_ALBEDO,
		VIEWPORT_DEBUG_DRAW_VOXEL_GI_LIGHTING,
		VIEWPORT_DEBUG_DRAW_VOXEL_GI_EMISSION,
		VIEWPORT_DEBUG_DRAW_SHADOW_ATLAS,
		VIEWPORT_DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS,
		VIEWPORT_DEBUG_DRAW_SCENE_LUMINANCE,
		VIEWPORT_DEBUG_DRAW_SSAO,
		VIEWPORT_DEBUG_DRAW_SSIL,
		VIEWPORT_DEBUG_DRAW_PSSM_SPLITS,
		VIEWPORT_DEBUG_DRAW_DECAL_ATLAS,
		VIEWPORT_DEBUG_DRAW_SDFGI,
		VIEWPORT_DEBUG_DRAW_SDFGI_PROBES,
		VIEWPORT_DEBUG_DRAW_GI_BUFFER,
		VIEWPORT_DEBUG_DRAW_DISABLE_LOD,
		VIEWPORT_DEBUG_DRAW_CLUSTER_OMNI_LIGHTS,
		VIEWPORT_DEBUG_DRAW_CLUSTER_SPOT_LIGHTS,
		VIEWPORT_DEBUG_DRAW_CLUSTER_DECALS,
		VIEWPORT_DEBUG_DRAW_CLUSTER_REFLECTION_PROBES,
		VIEWPORT_DEBUG_DRAW_OCCLUDERS,
		VIEWPORT_DEBUG_DRAW_MOTION_VECTORS,
		VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER,
	};

	enum ViewportVRSMode {
		VIEWPORT_VRS_DISABLED,
		VIEWPORT_VRS_TEXTURE,
		VIEWPORT_VRS_XR,
		VIEWPORT_VRS_MAX,
	};

	enum ViewportVRSUpdateMode {
		VIEWPORT_VRS_UPDATE_DISABLED,
		VIEWPORT_VRS_UPDATE_ONCE,
		VIEWPORT_VRS_UPDATE_ALWAYS,
		VIEWPORT_VRS_UPDATE_MAX,
	};

	enum SkyMode {
		SKY_MODE_AUTOMATIC,
		SKY_MODE_QUALITY,
		SKY_MODE_INCREMENTAL,
		SKY_MODE_REALTIME,
	};

	enum CompositorEffectFlags {
		COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR = 1,
		COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_DEPTH = 2,
		COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS = 4,
		COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS = 8,
		COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR = 16,
	};

	enum CompositorEffectCallbackType {
		COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE = 0,
		COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_OPAQUE = 1,
		COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY = 2,
		COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT = 3,
		COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT = 4,
		COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY = -1,
	};

	enum EnvironmentBG {
		ENV_BG_CLEAR_COLOR,
		ENV_BG_COLOR,
		ENV_BG_SKY,
		ENV_BG_CANVAS,
		ENV_BG_KEEP,
		ENV_BG_CAMERA_FEED,
		ENV_BG_MAX,
	};

	enum EnvironmentAmbientSource {
		ENV_AMBIENT_SOURCE_BG,
		ENV_AMBIENT_SOURCE_DISABLED,
		ENV_AMBIENT_SOURCE_COLOR,
		ENV_AMBIENT_SOURCE_SKY,
	};

	enum EnvironmentReflectionSource {
		ENV_REFLECTION_SOURCE_BG,
		ENV_REFLECTION_SOURCE_DISABLED,
		ENV_REFLECTION_SOURCE_SKY,
	};

	enum EnvironmentGlowBlendMode {
		ENV_GLOW_BLEND_MODE_ADDITIVE,
		ENV_GLOW_BLEND_MODE_SCREEN,
		ENV_GLOW_BLEND_MODE_SOFTLIGHT,
		ENV_GLOW_BLEND_MODE_REPLACE,
		ENV_GLOW_BLEND_MODE_MIX,
	};

	enum EnvironmentFogMode {
		ENV_FOG_MODE_EXPONENTIAL,
		ENV_FOG_MODE_DEPTH,
	};

	enum EnvironmentToneMapper {
		ENV_TONE_MAPPER_LINEAR,
		ENV_TONE_MAPPER_REINHARD,
		ENV_TONE_MAPPER_FILMIC,
		ENV_TONE_MAPPER_ACES,
		ENV_TONE_MAPPER_AGX,
	};

	enum EnvironmentSSRRoughnessQuality {
		ENV_SSR_ROUGHNESS_QUALITY_DISABLED,
		ENV_SSR_ROUGHNESS_QUALITY_LOW,
		ENV_SSR_ROUGHNESS_QUALITY_MEDIUM,
		ENV_SSR_ROUGHNESS_QUALITY_HIGH,
	};

	enum EnvironmentSSAOQuality {
		ENV_SSAO_QUALITY_VERY_LOW,
		ENV_SSAO_QUALITY_LOW,
		ENV_SSAO_QUALITY_MEDIUM,
		ENV_SSAO_QUALITY_HIGH,
		ENV_SSAO_QUALITY_ULTRA,
	};

	enum EnvironmentSSILQuality {
		ENV_SSIL_QUALITY_VERY_LOW,
		ENV_SSIL_QUALITY_LOW,
		ENV_SSIL_QUALITY_MEDIUM,
		ENV_SSIL_QUALITY_HIGH,
		ENV_SSIL_QUALITY_ULTRA,
	};

	enum EnvironmentSDFGIYScale {
		ENV_SDFGI_Y_SCALE_50_PERCENT,
		ENV_SDFGI_Y_SCALE_75_PERCENT,
		ENV_SDFGI_Y_SCALE_100_PERCENT,
	};

	enum EnvironmentSDFGIRayCount {
		ENV_SDFGI_RAY_COUNT_4,
		ENV_SDFGI_RAY_COUNT_8,
		ENV_SDFGI_RAY_COUNT_16,
		ENV_SDFGI_RAY_COUNT_32,
		ENV_SDFGI_RAY_COUNT_64,
		ENV_SDFGI_RAY_COUNT_96,
		ENV_SDFGI_RAY_COUNT_128,
		ENV_SDFGI_RAY_COUNT_MAX,
	};

	enum EnvironmentSDFGIFramesToConverge {
		ENV_SDFGI_CONVERGE_IN_5_FRAMES,
		ENV_SDFGI_CONVERGE_IN_10_FRAMES,
		ENV_SDFGI_CONVERGE_IN_15_FRAMES,
		ENV_SDFGI_CONVERGE_IN_20_FRAMES,
		ENV_SDFGI_CONVERGE_IN_25_FRAMES,
		ENV_SDFGI_CONVERGE_IN_30_FRAMES,
		ENV_SDFGI_CONVERGE_MAX,
	};

	enum EnvironmentSDFGIFramesToUpdateLight {
		ENV_SDFGI_UPDATE_LIGHT_IN_1_FRAME,
		ENV_SDFGI_UPDATE_LIGHT_IN_2_FRAMES,
		ENV_SDFGI_UPDATE_LIGHT_IN_4_FRAMES,
		ENV_SDFGI_UPDATE_LIGHT_IN_8_FRAMES,
		ENV_SDFGI_UPDATE_LIGHT_IN_16_FRAMES,
		ENV_SDFGI_UPDATE_LIGHT_MAX,
	};

	enum SubSurfaceScatteringQuality {
		SUB_SURFACE_SCATTERING_QUALITY_DISABLED,
		SUB_SURFACE_SCATTERING_QUALITY_LOW,
		SUB_SURFACE_SCATTERING_QUALITY_MEDIUM,
		SUB_SURFACE_SCATTERING_QUALITY_HIGH,
	};

	enum DOFBokehShape {
		DOF_BOKEH_BOX,
		DOF_BOKEH_HEXAGON,
		DOF_BOKEH_CIRCLE,
	};

	enum DOFBlurQuality {
		DOF_BLUR_QUALITY_VERY_LOW,
		DOF_BLUR_QUALITY_LOW,
		DOF_BLUR_QUALITY_MEDIUM,
		DOF_BLUR_QUALITY_HIGH,
	};

	enum BlendShapeMode {
		BLEND_SHAPE_MODE_NORMALIZED,
		BLEND_SHAPE_MODE_RELATIVE,
	};

	enum MultimeshTransformFormat {
		MULTIMESH_TRANSFORM_2D,
		MULTIMESH_TRANSFORM_3D,
	};

	enum MultimeshPhysicsInterpolationQuality {
		MULTIMESH_INTERP_QUALITY_FAST,
		MULTIMESH_INTERP_QUALITY_HIGH,
	};

	enum InstanceType {
		INSTANCE_NONE,
		INSTANCE_MESH,
		INSTANCE_MULTIMESH,
		INSTANCE_PARTICLES,
		INSTANCE_PARTICLES_COLLISION,
		INSTANCE_LIGHT,
		INSTANCE_REFLECTION_PROBE,
		INSTANCE_DECAL,
		INSTANCE_VOXEL_GI,
		INSTANCE_LIGHTMAP,
		INSTANCE_OCCLUDER,
		INSTANCE_VISIBLITY_NOTIFIER,
		INSTANCE_FOG_VOLUME,
		INSTANCE_MAX,
		INSTANCE_GEOMETRY_MASK = (1 << INSTANCE_MESH) | (1 << INSTANCE_MULTIMESH) | (1 << INSTANCE_PARTICLES),
	};

	enum InstanceFlags {
		INSTANCE_FLAG_USE_BAKED_LIGHT,
		INSTANCE_FLAG_USE_DYNAMIC_GI,
		INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE,
		INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING,
		INSTANCE_FLAG_MAX,
	};

	enum ShadowCastingSetting {
		SHADOW_CASTING_SETTING_OFF,
		SHADOW_CASTING_SETTING_ON,
		SHADOW_CASTING_SETTING_DOUBLE_SIDED,
		SHADOW_CASTING_SETTING_SHADOWS_ONLY,
	};

	enum VisibilityRangeFadeMode {
		VISIBILITY_RANGE_FADE_DISABLED,
		VISIBILITY_RANGE_FADE_SELF,
		VISIBILITY_RANGE_FADE_DEPENDENCIES,
	};

	enum BakeChannels {
		BAKE_CHANNEL_ALBEDO_ALPHA,
		BAKE_CHANNEL_NORMAL,
		BAKE_CHANNEL_ORM,
		BAKE_CHANNEL_EMISSION,
	};

	enum CanvasTextureChannel {
		CANVAS_TEXTURE_CHANNEL_DIFFUSE,
		CANVAS_TEXTURE_CHANNEL_NORMAL,
		CANVAS_TEXTURE_CHANNEL_SPECULAR,
	};

	enum NinePatchAxisMode {
		NINE_PATCH_STRETCH,
		NINE_PATCH_TILE,
		NINE_PATCH_TILE_FIT,
	};

	enum CanvasItemTextureFilter {
		CANVAS_ITEM_TEXTURE_FILTER_DEFAULT,
		CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC,
		CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC,
		CANVAS_ITEM_TEXTURE_FILTER_MAX,
	};

	enum CanvasItemTextureRepeat {
		CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT,
		CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
		CANVAS_ITEM_TEXTURE_REPEAT_MAX,
	};

	enum CanvasGroupMode {
		CANVAS_GROUP_MODE_DISABLED,
		CANVAS_GROUP_MODE_CLIP_ONLY,
		CANVAS_GROUP_MODE_CLIP_AND_DRAW,
		CANVAS_GROUP_MODE_TRANSPARENT,
	};

	enum CanvasLightMode {
		CANVAS_LIGHT_MODE_POINT,
		CANVAS_LIGHT_MODE_DIRECTIONAL,
	};

	enum CanvasLightBlendMode {
		CANVAS_LIGHT_BLEND_MODE_ADD,
		CANVAS_LIGHT_BLEND_MODE_SUB,
		CANVAS_LIGHT_BLEND_MODE_MIX,
	};

	enum CanvasLightShadowFilter {
		CANVAS_LIGHT_FILTER_NONE,
		CANVAS_LIGHT_FILTER_PCF5,
		CANVAS_LIGHT_FILTER_PCF13,
		CANVAS_LIGHT_FILTER_MAX,
	};

	enum CanvasOccluderPolygonCullMode {
		CANVAS_OCCLUDER_POLYGON_CULL_DISABLED,
		CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE,
		CANVAS_OCCLUDER_POLYGON_CULL_COUNTER_CLOCKWISE,
	};

	enum GlobalShaderParameterType {
		GLOBAL_VAR_TYPE_BOOL,
		GLOBAL_VAR_TYPE_BVEC2,
		GLOBAL_VAR_TYPE_BVEC3,
		GLOBAL_VAR_TYPE_BVEC4,
		GLOBAL_VAR_TYPE_INT,
		GLOBAL_VAR_TYPE_IVEC2,
		GLOBAL_VAR_TYPE_IVEC3,
		GLOBAL_VAR_TYPE_IVEC4,
		GLOBAL_VAR_TYPE_RECT2I,
		GLOBAL_VAR_TYPE_UINT,
		GLOBAL_VAR_TYPE_UVEC2,
		GLOBAL_VAR_TYPE_UVEC3,
		GLOBAL_VAR_TYPE_UVEC4,
		GLOBAL_VAR_TYPE_FLOAT,
		GLOBAL_VAR_TYPE_VEC2,
		GLOBAL_VAR_TYPE_VEC3,
		GLOBAL_VAR_TYPE_VEC4,
		GLOBAL_VAR_TYPE_COLOR,
		GLOBAL_VAR_TYPE_RECT2,
		GLOBAL_VAR_TYPE_MAT2,
		GLOBAL_VAR_TYPE_MAT3,
		GLOBAL_VAR_TYPE_MAT4,
		GLOBAL_VAR_TYPE_TRANSFORM_2D,
		GLOBAL_VAR_TYPE_TRANSFORM,
		GLOBAL_VAR_TYPE_SAMPLER2D,
		GLOBAL_VAR_TYPE_SAMPLER2DARRAY,
		GLOBAL_VAR_TYPE_SAMPLER3D,
		GLOBAL_VAR_TYPE_SAMPLERCUBE,
		GLOBAL_VAR_TYPE_SAMPLEREXT,
		GLOBAL_VAR_TYPE_MAX,
	};

	enum RenderingInfo {
		RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME,
		RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME,
		RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDERING_INFO_TEXTURE_MEM_USED,
		RENDERING_INFO_BUFFER_MEM_USED,
		RENDERING_INFO_VIDEO_MEM_USED,
		RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS,
		RENDERING_INFO_PIPELINE_COMPILATIONS_MESH,
		RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE,
		RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW,
		RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION,
	};

	enum PipelineSource {
		PIPELINE_SOURCE_CANVAS,
		PIPELINE_SOURCE_MESH,
		PIPELINE_SOURCE_SURFACE,
		PIPELINE_SOURCE_DRAW,
		PIPELINE_SOURCE_SPECIALIZATION,
		PIPELINE_SOURCE_MAX,
	};

	enum Features {
		FEATURE_SHADERS,
		FEATURE_MULTITHREADED,
	};

	// One timed area of a drawn frame, in milliseconds.
	struct FrameProfileArea {
		String name;
		double gpu_msec = 0.0;
		double cpu_msec = 0.0;
	};

#define RS_DECLARE_OPERATION(m_ret, m_name, m_const, m_params, m_args) virtual m_ret m_name m_params m_const = 0;
	RENDERING_SERVER_OPERATIONS(RS_DECLARE_OPERATION)
#undef RS_DECLARE_OPERATION

	// Script forms of the texture operations taking or giving image lists:
	// elements that are not live images become null references.
	static Vector<Ref<Image>> _images_from_array(const Array &p_images);
	RID _texture_2d_layered_create_bind(const Array &p_layers, TextureLayeredType p_layered_type);
	RID _texture_3d_create_bind(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Array &p_data);
	void _texture_3d_update_bind(RID p_texture, const Array &p_data);
	Array _texture_3d_get_bind(RID p_texture) const;
	// One dictionary per texture of texture_list_usage (bound to no script method).
	Array _texture_list_usage_bind();

	// Script form of global_shader_parameter_get_list: an array typed as StringName.
	virtual Array _global_shader_parameter_get_list() const;
	// Script form of get_shader_parameter_list: one dictionary per parameter.
	Array _get_shader_parameter_list_bind(RID p_shader) const;
	Array _instance_geometry_get_shader_parameter_list_bind(RID p_instance) const;
	Array _canvas_item_get_instance_shader_parameter_list_bind(RID p_item) const;
	// Elements that are not transforms become identity transforms.
	void _particles_set_trail_bind_poses_bind(RID p_particles, const Array &p_bind_poses);
	// Script forms of the culling queries: the object ids as 64-bit integers.
	PackedInt64Array _instances_cull_aabb_bind(const AABB &p_aabb, RID p_scenario = RID()) const;
	PackedInt64Array _instances_cull_ray_bind(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario = RID()) const;
	// Refuses an array holding anything but planes, without culling.
	PackedInt64Array _instances_cull_convex_bind(const Array &p_convex, RID p_scenario = RID()) const;

	// No rendering device backs this server: both are null.
	RenderingDevice *get_rendering_device() const { return nullptr; }
	RenderingDevice *create_local_rendering_device() const { return nullptr; }

	static Rect2 splash_stretched_rect(const Vector2 &p_image_size, const Vector2 &p_window_size, SplashStretchMode p_mode);

	// Always the empty rectangle.
	Rect2 debug_canvas_item_get_rect(RID p_item) const;

	// --- Instances ---

	virtual RID instance_create() = 0;
	virtual void instance_set_base(RID p_instance, RID p_base) = 0;
	virtual void instance_set_scenario(RID p_instance, RID p_scenario) = 0;
	// Creates an instance, sets its base, then its scenario, each through
	// the virtual operation so a queuing server keeps that order.
	virtual RID instance_create2(RID p_base, RID p_scenario);

	static constexpr int NO_INDEX_ARRAY = -1;
	static constexpr int ARRAY_WEIGHTS_SIZE = 4;
	static constexpr int ARRAY_CUSTOM_COUNT = 4;
	static constexpr int CANVAS_ITEM_Z_MIN = -4096;
	static constexpr int CANVAS_ITEM_Z_MAX = 4096;
	static constexpr int CANVAS_LAYER_MIN = INT32_MIN;
	static constexpr int CANVAS_LAYER_MAX = INT32_MAX;
	static constexpr int MAX_GLOW_LEVELS = 7;
	static constexpr int MAX_CURSORS = 8;
	static constexpr int MAX_2D_DIRECTIONAL_LIGHTS = 8;
	static constexpr int MAX_MESH_SURFACES = 256;

	enum ArrayType {
		ARRAY_VERTEX = 0,
		ARRAY_NORMAL = 1,
		ARRAY_TANGENT = 2,
		ARRAY_COLOR = 3,
		ARRAY_TEX_UV = 4,
		ARRAY_TEX_UV2 = 5,
		ARRAY_CUSTOM0 = 6,
		ARRAY_CUSTOM1 = 7,
		ARRAY_CUSTOM2 = 8,
		ARRAY_CUSTOM3 = 9,
		ARRAY_BONES = 10,
		ARRAY_WEIGHTS = 11,
		ARRAY_INDEX = 12,
		ARRAY_MAX = 13,
	};

	enum ArrayCustomFormat {
		ARRAY_CUSTOM_RGBA8_UNORM,
		ARRAY_CUSTOM_RGBA8_SNORM,
		ARRAY_CUSTOM_RG_HALF,
		ARRAY_CUSTOM_RGBA_HALF,
		ARRAY_CUSTOM_R_FLOAT,
		ARRAY_CUSTOM_RG_FLOAT,
		ARRAY_CUSTOM_RGB_FLOAT,
		ARRAY_CUSTOM_RGBA_FLOAT,
		ARRAY_CUSTOM_MAX,
	};

	enum PrimitiveType {
		PRIMITIVE_POINTS,
		PRIMITIVE_LINES,
		PRIMITIVE_LINE_STRIP,
		PRIMITIVE_TRIANGLES,
		PRIMITIVE_TRIANGLE_STRIP,
		PRIMITIVE_MAX,
	};

	// The 64-bit surface format word. Bits 0-12: presence of slot 0-12.
	// Bits 13-24: four 3-bit custom formats. Bits 25-29: flags. Bits 35-42:
	// the format version (0 = old layout, 1 = this layout).
	enum ArrayFormat : uint64_t {
		ARRAY_FORMAT_VERTEX = 1 << ARRAY_VERTEX,
		ARRAY_FORMAT_NORMAL = 1 << ARRAY_NORMAL,
		ARRAY_FORMAT_TANGENT = 1 << ARRAY_TANGENT,
		ARRAY_FORMAT_COLOR = 1 << ARRAY_COLOR,
		ARRAY_FORMAT_TEX_UV = 1 << ARRAY_TEX_UV,
		ARRAY_FORMAT_TEX_UV2 = 1 << ARRAY_TEX_UV2,
		ARRAY_FORMAT_CUSTOM0 = 1 << ARRAY_CUSTOM0,
		ARRAY_FORMAT_CUSTOM1 = 1 << ARRAY_CUSTOM1,
		ARRAY_FORMAT_CUSTOM2 = 1 << ARRAY_CUSTOM2,
		ARRAY_FORMAT_CUSTOM3 = 1 << ARRAY_CUSTOM3,
		ARRAY_FORMAT_BONES = 1 << ARRAY_BONES,
		ARRAY_FORMAT_WEIGHTS = 1 << ARRAY_WEIGHTS,
		ARRAY_FORMAT_INDEX = 1 << ARRAY_INDEX,

		ARRAY_FORMAT_BLEND_SHAPE_MASK = ARRAY_FORMAT_VERTEX | ARRAY_FORMAT_NORMAL | ARRAY_FORMAT_TANGENT,

		ARRAY_FORMAT_CUSTOM_BASE = (ARRAY_INDEX + 1),
		ARRAY_FORMAT_CUSTOM_BITS = 3,
		ARRAY_FORMAT_CUSTOM0_SHIFT = (ARRAY_FORMAT_CUSTOM_BASE + 0),
		ARRAY_FORMAT_CUSTOM1_SHIFT = (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS),
		ARRAY_FORMAT_CUSTOM2_SHIFT = (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * 2),
		ARRAY_FORMAT_CUSTOM3_SHIFT = (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * 3),
		ARRAY_FORMAT_CUSTOM_MASK = 7,

		ARRAY_COMPRESS_FLAGS_BASE = (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * ARRAY_CUSTOM_COUNT),
		ARRAY_FLAG_USE_2D_VERTICES = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 0),
		ARRAY_FLAG_USE_DYNAMIC_UPDATE = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 1),
		ARRAY_FLAG_USE_8_BONE_WEIGHTS = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 2),
		ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 3),
		ARRAY_FLAG_COMPRESS_ATTRIBUTES = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 4),

		ARRAY_FLAG_FORMAT_VERSION_BASE = 35,
		ARRAY_FLAG_FORMAT_VERSION_SHIFT = ARRAY_FLAG_FORMAT_VERSION_BASE,
		ARRAY_FLAG_FORMAT_VERSION_1 = 0,
		ARRAY_FLAG_FORMAT_VERSION_2 = 1ULL << ARRAY_FLAG_FORMAT_VERSION_SHIFT,
		ARRAY_FLAG_FORMAT_CURRENT_VERSION = ARRAY_FLAG_FORMAT_VERSION_2,
		// Mask of the version field after shifting right, not in place.
		ARRAY_FLAG_FORMAT_VERSION_MASK = 0xFF,
	};
	static_assert(ARRAY_COMPRESS_FLAGS_BASE == 25);
	static_assert(ARRAY_FLAG_COMPRESS_ATTRIBUTES == 536870912);
	static_assert(ARRAY_FLAG_FORMAT_VERSION_2 == 34359738368ULL);

	// One packed mesh surface; a plain value (byte vectors shared
	// copy-on-write when copied).
	struct SurfaceData {
		PrimitiveType primitive = PRIMITIVE_MAX;

		uint64_t format = ARRAY_FLAG_FORMAT_CURRENT_VERSION;
		Vector<uint8_t> vertex_data; // Positions, then normals and tangents.
		Vector<uint8_t> attribute_data; // Colour, UV, UV2, custom 0-3.
		Vector<uint8_t> skin_data; // Bone indices, then weights.
		uint32_t vertex_count = 0;
		Vector<uint8_t> index_data;
		uint32_t index_count = 0;

		AABB aabb;
		struct LOD {
			float edge_length = 0.0f;
			Vector<uint8_t> index_data;
		};
		Vector<LOD> lods;
		Vector<AABB> bone_aabbs;

		Transform3D surface_transform;

		Vector<uint8_t> blend_shape_data;

		Vector4 uv_scale;

		RID material;
	};

	// Smallest extents of a surface's bounding box.
	const Vector2 min_extent_2d = Vector2(0.00001f, 0.00001f);
	const Vector3 min_extent_3d = Vector3(0.00001f, 0.00001f, 0.00001f);

	// --- Meshes ---

	virtual RID mesh_create() = 0;
	virtual void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) = 0;
	// Adds a packed surface to a mesh; implemented by the concrete server.
	virtual void mesh_add_surface(RID p_mesh, const SurfaceData &p_surface) = 0;
	virtual int mesh_get_blend_shape_count(RID p_mesh) const = 0;
	virtual RID mesh_create_from_surfaces(const Vector<SurfaceData> &p_surfaces, int p_blend_shape_count = 0) = 0;
	// A copy of surface p_surface of the mesh.
	virtual SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const = 0;

	// Offset of slot p_array_index (0 for ARRAY_INDEX); 0 with an index
	// report for a slot outside 0-12.
	virtual uint32_t mesh_surface_get_format_offset(BitField<ArrayFormat> p_format, int p_vertex_len, int p_array_index) const;
	virtual uint32_t mesh_surface_get_format_vertex_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const;
	virtual uint32_t mesh_surface_get_format_normal_tangent_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const;
	virtual uint32_t mesh_surface_get_format_attribute_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const;
	virtual uint32_t mesh_surface_get_format_skin_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const;
	// 0 without ARRAY_FORMAT_INDEX, else 2 or 4.
	virtual uint32_t mesh_surface_get_format_index_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const;
	// Fills ARRAY_MAX offsets (every entry starts at 0; the ARRAY_INDEX entry
	// receives the index element size when p_index_len > 0) and the four
	// element sizes (strides).
	virtual void mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len, uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size, uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size) const;

	// Builds a packed surface from script-style arrays. On failure reports,
	// returns ERR_INVALID_PARAMETER or ERR_INVALID_DATA and leaves
	// *r_surface_data untouched.
	virtual Error mesh_create_surface_data_from_arrays(SurfaceData *r_surface_data, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes = Array(), const Dictionary &p_lods = Dictionary(), BitField<ArrayFormat> p_compress_format = 0);
	// Adds nothing when the conversion fails or the result does not pass
	// surface_data_validate.
	virtual void mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes = Array(), const Dictionary &p_lods = Dictionary(), BitField<ArrayFormat> p_compress_format = 0);

	// Reads a packed surface back into ARRAY_MAX slots (null where the format
	// has no array). Streams too short for the format and counts are
	// reported and give an empty Array.
	Array mesh_create_arrays_from_surface_data(const SurfaceData &p_data) const;
	Array mesh_surface_get_arrays(RID p_mesh, int p_surface) const;
	// One arrays set per blend shape (an Array typed to hold arrays); empty
	// when the shape data does not match the mesh's shape count.
	Array mesh_surface_get_blend_shape_arrays(RID p_mesh, int p_surface) const;
	// Edge length -> PackedInt32Array; a later LOD of equal length wins.
	Dictionary mesh_surface_get_lods(RID p_mesh, int p_surface) const;

	// Upgrades a record stored in the old interleaved layout (version field
	// 0) to the current one. Records it cannot convert safely (a newer
	// version, streams or blend-shape data that do not fit the vertex count)
	// are reported and left unchanged. p_path names the source resource.
	void fix_surface_compatibility(SurfaceData &p_surface, const String &p_path = "");

	// The dictionary form of a surface, as scripts pass it.
	Dictionary _mesh_get_surface_bind(RID p_mesh, int p_surface);
	void _mesh_add_surface_bind(RID p_mesh, const Dictionary &p_surface);
	RID _mesh_create_from_surfaces_bind(const Array &p_surfaces, int p_blend_shape_count = 0);

	// --- Ready-made meshes ---

	// A new cube of side 2 centred on the origin: 36 vertices, flat normals,
	// tangents and UVs, indices 0-35.
	RID build_test_cube();
	// A new sphere mesh of 6 x latitudes x longitudes vertices. The latitude
	// step is a full turn, so the sphere is covered twice. Counts whose
	// vertices would pass 2^24 are refused (reported, empty RID).
	// Cached on first request: a 256 x 256 gradient with a 32-pixel grid,
	// and a 4 x 4 white texture (RGB8 both).
	virtual RID get_test_texture();
	virtual RID get_white_texture();
	virtual RID make_sphere_mesh(int p_lats, int p_lons, real_t p_radius);
	// What start-up chose, as the display server left it (kept by the OS).
	String get_current_rendering_driver_name() const;
	String get_current_rendering_method() const;
	// A flat-shaded surface fanned from every face of three or more corners;
	// faces naming a vertex outside the list are skipped (reported).
	virtual void mesh_add_surface_from_convex_mesh(RID p_mesh, const Geometry3D::MeshData &p_mesh_data);
	virtual void mesh_add_surface_from_plane_set(RID p_mesh, const Vector<Plane> &p_planes);

	// Checks a packed surface before a renderer takes it: stream sizes
	// against the format and vertex count, the primitive, and every index and
	// LOD index below the vertex count. Reports the first problem and returns
	// ERR_INVALID_DATA.
	Error surface_data_validate(const SurfaceData &p_surface) const;

	// The tangent frame of a compressed vertex as an octahedral-ready axis and
	// an angle code in [0, 0.49999] (negative tangent sign) or
	// [0.500008, 1] (positive).
	static void tangent_frame_to_axis_angle(const Vector3 &p_normal, const Vector4 &p_tangent, Vector3 &r_axis, float &r_angle);
	// The inverse: the normal and the tangent with its sign in w.
	static void axis_angle_to_tangent_frame(const Vector3 &p_axis, float p_angle, Vector3 &r_normal, Vector4 &r_tangent);

	// Registers the rendering project settings with their defaults, hints
	// and flags. Main thread, once, during the server's construction.
	virtual void init();

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	void _multimesh_allocate_data_bind_compat(RID p_multimesh, int p_instances, MultimeshTransformFormat p_transform_format, bool p_color_format = false, bool p_custom_data_format = false);
	void _environment_set_fog_bind_compat(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect);
	void _canvas_item_add_multiline_bind_compat(RID p_item, const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width = -1.0);
	void _canvas_item_add_rect_bind_compat(RID p_item, const Rect2 &p_rect, const Color &p_color);
	void _canvas_item_add_circle_bind_compat(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color);
	// No longer do anything; each warns once per process.
	void _instance_set_interpolated_bind_compat_104269(RID p_instance, bool p_interpolated);
	void _instance_reset_physics_interpolation_bind_compat_104269(RID p_instance);
	// Frees the cached test texture, white texture and test material, in that order.
	void free_internal_rids();

public:

	RenderingServer();
	~RenderingServer() override;

protected:
	// The stream decoder behind the readers above.
	Array _surface_streams_to_arrays(uint64_t p_format, const Vector<uint8_t> &p_vertex_data, const Vector<uint8_t> &p_attrib_data, const Vector<uint8_t> &p_skin_data, int p_vertex_count, const Vector<uint8_t> &p_index_data, int p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale) const;

	// Packs the arrays into the pre-sized streams at the given offsets and
	// strides, computing the bounding box, bone boxes and UV scale. With
	// p_extra_bounds, 3D positions are bounded (and quantised) in their box
	// merged with it. Returns at the first failure, streams partly written.
	Error _surface_set_data(const Array &p_arrays, uint64_t p_format, const uint32_t *p_offsets, uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride, Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array, int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len, AABB &r_aabb, Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale, const AABB *p_extra_bounds = nullptr);
};

VARIANT_ENUM_CAST(RenderingServer::TextureType)
VARIANT_ENUM_CAST(RenderingServer::ArrayFormat)
VARIANT_ENUM_CAST(RenderingServer::TextureLayeredType)
VARIANT_ENUM_CAST(RenderingServer::CubeMapLayer)
VARIANT_ENUM_CAST(RenderingServer::ShaderMode)
VARIANT_ENUM_CAST(RenderingServer::LightType)
VARIANT_ENUM_CAST(RenderingServer::LightParam)
VARIANT_ENUM_CAST(RenderingServer::LightBakeMode)
VARIANT_ENUM_CAST(RenderingServer::LightOmniShadowMode)
VARIANT_ENUM_CAST(RenderingServer::LightDirectionalShadowMode)
VARIANT_ENUM_CAST(RenderingServer::LightDirectionalSkyMode)
VARIANT_ENUM_CAST(RenderingServer::LightProjectorFilter)
VARIANT_ENUM_CAST(RenderingServer::ShadowQuality)
VARIANT_ENUM_CAST(RenderingServer::ReflectionProbeUpdateMode)
VARIANT_ENUM_CAST(RenderingServer::ReflectionProbeAmbientMode)
VARIANT_ENUM_CAST(RenderingServer::DecalTexture)
VARIANT_ENUM_CAST(RenderingServer::DecalFilter)
VARIANT_ENUM_CAST(RenderingServer::VoxelGIQuality)
VARIANT_ENUM_CAST(RenderingServer::ParticlesMode)
VARIANT_ENUM_CAST(RenderingServer::ParticlesTransformAlign)
VARIANT_ENUM_CAST(RenderingServer::ParticlesDrawOrder)
VARIANT_ENUM_CAST(RenderingServer::ParticlesCollisionType)
VARIANT_ENUM_CAST(RenderingServer::ParticlesCollisionHeightfieldResolution)
VARIANT_ENUM_CAST(RenderingServer::FogVolumeShape)
VARIANT_ENUM_CAST(RenderingServer::ViewportScaling3DMode)
VARIANT_ENUM_CAST(RenderingServer::ViewportUpdateMode)
VARIANT_ENUM_CAST(RenderingServer::ViewportClearMode)
VARIANT_ENUM_CAST(RenderingServer::ViewportEnvironmentMode)
VARIANT_ENUM_CAST(RenderingServer::ViewportSDFOversize)
VARIANT_ENUM_CAST(RenderingServer::ViewportSDFScale)
VARIANT_ENUM_CAST(RenderingServer::ViewportMSAA)
VARIANT_ENUM_CAST(RenderingServer::ViewportAnisotropicFiltering)
VARIANT_ENUM_CAST(RenderingServer::ViewportScreenSpaceAA)
VARIANT_ENUM_CAST(RenderingServer::ViewportOcclusionCullingBuildQuality)
VARIANT_ENUM_CAST(RenderingServer::ViewportRenderInfo)
VARIANT_ENUM_CAST(RenderingServer::ViewportRenderInfoType)
VARIANT_ENUM_CAST(RenderingServer::ViewportDebugDraw)
VARIANT_ENUM_CAST(RenderingServer::ViewportVRSMode)
VARIANT_ENUM_CAST(RenderingServer::ViewportVRSUpdateMode)
VARIANT_ENUM_CAST(RenderingServer::SkyMode)
VARIANT_ENUM_CAST(RenderingServer::CompositorEffectFlags)
VARIANT_ENUM_CAST(RenderingServer::CompositorEffectCallbackType)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentBG)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentAmbientSource)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentReflectionSource)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentGlowBlendMode)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentFogMode)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentToneMapper)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSSRRoughnessQuality)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSSAOQuality)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSSILQuality)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIYScale)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIRayCount)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIFramesToConverge)
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIFramesToUpdateLight)
VARIANT_ENUM_CAST(RenderingServer::SubSurfaceScatteringQuality)
VARIANT_ENUM_CAST(RenderingServer::DOFBokehShape)
VARIANT_ENUM_CAST(RenderingServer::DOFBlurQuality)
VARIANT_ENUM_CAST(RenderingServer::PrimitiveType)
VARIANT_ENUM_CAST(RenderingServer::BlendShapeMode)
VARIANT_ENUM_CAST(RenderingServer::MultimeshTransformFormat)
VARIANT_ENUM_CAST(RenderingServer::MultimeshPhysicsInterpolationQuality)
VARIANT_ENUM_CAST(RenderingServer::InstanceType)
VARIANT_ENUM_CAST(RenderingServer::InstanceFlags)
VARIANT_ENUM_CAST(RenderingServer::ShadowCastingSetting)
VARIANT_ENUM_CAST(RenderingServer::VisibilityRangeFadeMode)
VARIANT_ENUM_CAST(RenderingServer::BakeChannels)
VARIANT_ENUM_CAST(RenderingServer::CanvasTextureChannel)
VARIANT_ENUM_CAST(RenderingServer::NinePatchAxisMode)
VARIANT_ENUM_CAST(RenderingServer::CanvasItemTextureFilter)
VARIANT_ENUM_CAST(RenderingServer::CanvasItemTextureRepeat)
VARIANT_ENUM_CAST(RenderingServer::CanvasGroupMode)
VARIANT_ENUM_CAST(RenderingServer::CanvasLightMode)
VARIANT_ENUM_CAST(RenderingServer::CanvasLightBlendMode)
VARIANT_ENUM_CAST(RenderingServer::CanvasLightShadowFilter)
VARIANT_ENUM_CAST(RenderingServer::CanvasOccluderPolygonCullMode)
VARIANT_ENUM_CAST(RenderingServer::GlobalShaderParameterType)
VARIANT_ENUM_CAST(RenderingServer::RenderingInfo)
VARIANT_ENUM_CAST(RenderingServer::PipelineSource)
VARIANT_ENUM_CAST(RenderingServer::SplashStretchMode)
VARIANT_ENUM_CAST(RenderingServer::Features)
