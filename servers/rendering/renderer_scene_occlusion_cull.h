// RendererSceneOcclusionCull: per-viewport occlusion buffers and scenario
// occluders. This default form has no occluder rasteriser: its buffer and
// occluder operations do nothing but warn once per run that occlusion
// culling is not available, and it knows no occluder.
//
// HZBuffer: the hierarchical depth buffer one viewport's occlusion culling
// tests boxes against. Mip 0 holds, per cell of a reduced screen grid, the
// distance to the nearest occluder seen through it (FLT_MAX: none); each
// further mip holds the farthest of the cells it covers, down to 1x1. All
// mips live back to back in one float array, row-major, mip 0 first.
// The owner fills mip 0 and calls rebuild_levels(); cullers then read the
// buffer from several threads without locks while nothing writes it.
#pragma once

#include "core/io/image.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

class RendererSceneOcclusionCull {
public:
	class HZBuffer {
	protected:
		LocalVector<float> depth_data;
		LocalVector<Vector2i> mip_sizes;
		LocalVector<float *> mip_levels;
		RID debug_view_texture;
		Ref<Image> debug_view_image;
		Vector<uint8_t> debug_view_bytes;

	public:
		// The depth shown white in the debug view.
		float debug_depth_range = 0.0f;
		// Frames drawn when the mips were last rebuilt.
		uint64_t update_frame = 0;
		Vector2i requested_size;

		static constexpr float NO_OCCLUDER = 3.40282347e38f;
		// Texels one test may visit over all levels before giving up.
		static constexpr int MAX_TEST_SAMPLES = 512;

		virtual void clear();
		// A zero size empties the buffer; the same size again keeps the depths.
		virtual void resize(const Vector2i &p_size);
		void rebuild_levels();
		// Fills the debug bytes of mip 0 (log-scaled grey); the texture itself
		// needs the server's 2D textures, so the RID stays null for now.
		RID refresh_debug_texture();

		uint32_t get_level_count() const { return mip_sizes.size(); }
		Vector2i get_level_size(uint32_t p_level) const { return mip_sizes[p_level]; }
		float *get_level(uint32_t p_level) { return mip_levels[p_level]; }
		const Vector<uint8_t> &get_debug_bytes() const { return debug_view_bytes; }

		// True when the box (min x, y, z, max x, y, z) lies behind what the
		// buffer recorded. Needs at least one level.
		bool is_occluded(const float p_bounds[6], const Vector3 &p_camera_position, const Transform3D &p_inverse_camera, const Projection &p_projection, float p_near, bool p_orthogonal) const;

		HZBuffer() = default;
		HZBuffer(const HZBuffer &) = delete;
		HZBuffer &operator=(const HZBuffer &) = delete;
		virtual ~HZBuffer() = default;
	};

	// The installed occlusion culler: the default one unless a module put
	// another in its place.
	static RendererSceneOcclusionCull *get_singleton() { return singleton; }
	// The shared warning of the default operations is printed once per run;
	// tests start over.
	static void reset_warning();

	virtual void add_buffer(RID p_buffer);
	virtual void remove_buffer(RID p_buffer);
	virtual void buffer_set_scenario(RID p_buffer, RID p_scenario);
	virtual void buffer_set_size(RID p_buffer, const Vector2i &p_size);
	virtual RID buffer_get_debug_texture(RID p_buffer);
	virtual void set_occlusion_build_quality(RenderingServer::ViewportOcclusionCullingBuildQuality p_quality);
	virtual void scenario_set_instance(RID p_scenario, RID p_instance, RID p_occluder, const Transform3D &p_transform, bool p_enabled);
	virtual void scenario_remove_instance(RID p_scenario, RID p_instance);
	virtual void free_occluder(RID p_occluder);
	virtual bool is_occluder(RID p_rid) { return false; }
	virtual void add_scenario(RID p_scenario) {}
	virtual void remove_scenario(RID p_scenario) {}
	// The viewport's depth buffer; null when no culler fills one.
	virtual HZBuffer *buffer_get_hzb(RID p_buffer) { return nullptr; }
	// Brings the viewport's depth buffer up to date for a camera.
	virtual void buffer_refresh(RID p_buffer, const Transform3D &p_camera_transform, const Projection &p_camera_projection, bool p_orthogonal) {}

	RendererSceneOcclusionCull();
	virtual ~RendererSceneOcclusionCull();

protected:
	static RendererSceneOcclusionCull *singleton;
};
