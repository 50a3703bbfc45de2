#include "servers/rendering/renderer_scene_occlusion_cull.h"

#include "core/config/engine.h"
#include "core/error_reporting/error_macros.h"
#include "core/math/vector4.h"

#include <cmath>

void RendererSceneOcclusionCull::HZBuffer::clear() {
	if (mip_sizes.is_empty()) {
		return;
	}
	depth_data.clear();
	mip_sizes.clear();
	mip_levels.clear();
	debug_view_bytes.clear();
	debug_view_image.unref();
	debug_view_texture = RID();
}

void RendererSceneOcclusionCull::HZBuffer::resize(const Vector2i &p_size) {
	requested_size = p_size;
	if (p_size == Vector2i()) {
		clear();
		return;
	}
	if (!mip_sizes.is_empty() && mip_sizes[0] == p_size) {
		return;
	}
	int w = p_size.x;
	int h = p_size.y;
	uint64_t total = 0;
	uint32_t rounds = 0;
	while (true) {
		total += uint64_t(w) * uint64_t(h);
		rounds++;
		if ((w >> 1) <= 1 && (h >> 1) <= 1) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
	}
	depth_data.resize(uint32_t(total + 1));
	mip_sizes.resize(rounds + 1);
	mip_levels.resize(rounds + 1);
	Vector2i size = p_size;
	uint64_t offset = 0;
	for (uint32_t i = 0; i <= rounds; i++) {
		mip_sizes[i] = size;
		mip_levels[i] = &depth_data[uint32_t(offset)];
		offset += uint64_t(size.x) * uint64_t(size.y);
		size = Vector2i(MAX(1, size.x >> 1), MAX(1, size.y >> 1));
	}
	for (uint32_t i = 0; i < depth_data.size(); i++) {
		depth_data[i] = NO_OCCLUDER;
	}
	debug_view_bytes.resize(p_size.x * p_size.y);
	debug_view_texture = RID();
}

void RendererSceneOcclusionCull::HZBuffer::rebuild_levels() {
	update_frame = Engine::get_singleton() ? Engine::get_singleton()->get_frames_drawn() : 0;
	for (uint32_t level = 1; level < mip_sizes.size(); level++) {
		const int sw = mip_sizes[level - 1].x;
		const int sh = mip_sizes[level - 1].y;
		const int dw = mip_sizes[level].x;
		const int dh = mip_sizes[level].y;
		const float *src = mip_levels[level - 1];
		float *dst = mip_levels[level];
		const bool odd_w = sw & 1;
		const bool odd_h = sh & 1;
		for (int y = 0; y < dh; y++) {
			const int y0 = 2 * y;
			const int y1 = MIN(2 * y + 1, sh - 1);
			const int y2 = MIN(2 * y + 2, sh - 1);
			for (int x = 0; x < dw; x++) {
				const int x0 = 2 * x;
				const int x1 = MIN(2 * x + 1, sw - 1);
				const int x2 = MIN(2 * x + 2, sw - 1);
				float depth = MAX(MAX(src[y0 * sw + x0], src[y1 * sw + x0]), MAX(src[y0 * sw + x1], src[y1 * sw + x1]));
				if (odd_w) {
					depth = MAX(depth, MAX(src[y0 * sw + x2], src[y1 * sw + x2]));
				}
				if (odd_h) {
					depth = MAX(depth, MAX(src[y2 * sw + x0], src[y2 * sw + x1]));
					if (odd_w) {
						depth = MAX(depth, src[y2 * sw + x2]);
					}
				}
				dst[y * dw + x] = depth;
			}
		}
	}
}

RID RendererSceneOcclusionCull::HZBuffer::refresh_debug_texture() {
	if (mip_sizes.is_empty() || mip_sizes[0] == Vector2i()) {
		return RID();
	}
	uint8_t *bytes = debug_view_bytes.ptrw();
	const double range = std::log(1.0 + double(debug_depth_range));
	for (int i = 0; i < debug_view_bytes.size(); i++) {
		const double grey = MIN(std::log(1.0 + double(depth_data[uint32_t(i)])) / range, 1.0) * 255.0;
		bytes[i] = uint8_t(int(grey));
	}
	return debug_view_texture;
}

bool RendererSceneOcclusionCull::HZBuffer::is_occluded(const float p_bounds[6], const Vector3 &p_camera_position, const Transform3D &p_inverse_camera, const Projection &p_projection, float p_near, bool p_orthogonal) const {
	const Vector3 closest(CLAMP(p_camera_position.x, p_bounds[0], p_bounds[3]), CLAMP(p_camera_position.y, p_bounds[1], p_bounds[4]), CLAMP(p_camera_position.z, p_bounds[2], p_bounds[5]));
	if (closest == p_camera_position) {
		return false;
	}
	if (p_inverse_camera.xform(closest).z > -p_near) {
		return false;
	}
	float min_depth = closest.distance_to(p_camera_position);

	Vector2 rect_min(3.4028235e38f, 3.4028235e38f);
	Vector2 rect_max(1.17549435e-38f, 1.17549435e-38f);
	for (int corner = 0; corner < 8; corner++) {
		const Vector3 point(p_bounds[(corner & 1) ? 3 : 0], p_bounds[(corner & 2) ? 4 : 1], p_bounds[(corner & 4) ? 5 : 2]);
		const Vector3 view = p_inverse_camera.xform(point);
		if (p_orthogonal && -view.z < min_depth) {
			min_depth = -view.z;
		}
		if (view.z > 0) {
			rect_min = Vector2(0, 0);
			rect_max = Vector2(1, 1);
			break;
		}
		const Vector4 projected = p_projection.xform(Vector4(view.x, view.y, view.z, 1.0f));
		const Vector2 screen(projected.x / projected.w * 0.5f + 0.5f, projected.y / projected.w * 0.5f + 0.5f);
		rect_min = Vector2(MIN(rect_min.x, screen.x), MIN(rect_min.y, screen.y));
		rect_max = Vector2(MAX(rect_max.x, screen.x), MAX(rect_max.y, screen.y));
	}
	rect_max = Vector2(MIN(rect_max.x, 1.0f), MIN(rect_max.y, 1.0f));
	rect_min = Vector2(MAX(rect_min.x, 0.0f), MAX(rect_min.y, 0.0f));

	const Vector2i full = mip_sizes[0];
	const float extent = MAX((rect_max.x - rect_min.x) * float(full.x), (rect_max.y - rect_min.y) * float(full.y));
	int level = int(std::ceil(std::log2(extent)));
	level = CLAMP(level, 0, int(mip_sizes.size()) - 1);

	int samples = 0;
	while (true) {
		const Vector2i size = mip_sizes[uint32_t(level)];
		const int x0 = int(CLAMP(rect_min.x * float(size.x) - 1.0f, 0.0f, float(size.x - 1)));
		const int x1 = int(CLAMP(rect_max.x * float(size.x) + 1.0f, 0.0f, float(size.x - 1)));
		const int y0 = int(CLAMP(rect_min.y * float(size.y) - 1.0f, 0.0f, float(size.y - 1)));
		const int y1 = int(CLAMP(rect_max.y * float(size.y) + 1.0f, 0.0f, float(size.y - 1)));
		samples += (x1 - x0 + 1) * (y1 - y0 + 1);
		if (samples > MAX_TEST_SAMPLES) {
			return false;
		}
		const float *texels = mip_levels[uint32_t(level)];
		bool farther = false;
		for (int y = y0; y <= y1 && !farther; y++) {
			for (int x = x0; x <= x1; x++) {
				if (texels[y * size.x + x] > min_depth) {
					farther = true;
					break;
				}
			}
		}
		if (!farther) {
			return true;
		}
		if (level == 0) {
			return false;
		}
		level--;
	}
}

RendererSceneOcclusionCull *RendererSceneOcclusionCull::singleton = nullptr;

namespace {

bool occlusion_warned = false;

void warn_disabled() {
	if (!occlusion_warned) {
		occlusion_warned = true;
		WARN_PRINT("Occlusion culling is disabled at build-time.");
	}
}

} // namespace

void RendererSceneOcclusionCull::reset_warning() {
	occlusion_warned = false;
}

void RendererSceneOcclusionCull::add_buffer(RID p_buffer) {
	warn_disabled();
}

void RendererSceneOcclusionCull::remove_buffer(RID p_buffer) {
	warn_disabled();
}

void RendererSceneOcclusionCull::buffer_set_scenario(RID p_buffer, RID p_scenario) {
	warn_disabled();
}

void RendererSceneOcclusionCull::buffer_set_size(RID p_buffer, const Vector2i &p_size) {
	warn_disabled();
}

RID RendererSceneOcclusionCull::buffer_get_debug_texture(RID p_buffer) {
	warn_disabled();
	return RID();
}

void RendererSceneOcclusionCull::set_occlusion_build_quality(RenderingServer::ViewportOcclusionCullingBuildQuality p_quality) {
	warn_disabled();
}

void RendererSceneOcclusionCull::scenario_set_instance(RID p_scenario, RID p_instance, RID p_occluder, const Transform3D &p_transform, bool p_enabled) {
	warn_disabled();
}

void RendererSceneOcclusionCull::scenario_remove_instance(RID p_scenario, RID p_instance) {
	warn_disabled();
}

void RendererSceneOcclusionCull::free_occluder(RID p_occluder) {
	warn_disabled();
}

RendererSceneOcclusionCull::RendererSceneOcclusionCull() {
	singleton = this;
}

RendererSceneOcclusionCull::~RendererSceneOcclusionCull() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
