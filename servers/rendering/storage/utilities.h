// The renderer's utilities: freeing of any storage RID, visibility notifiers,
// GPU timestamp capture and the adapter and memory queries.
//
// `capturing_timestamps` is written directly by the server's setters on the
// calling thread and read by the frame on the server thread.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include <atomic>
#include "servers/rendering/storage/dependency.h"
#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererUtilities {
public:
	RENDERER_ROUTES_UTILITIES(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	std::atomic<bool> capturing_timestamps = false;

	// Frees a RID of any storage; false when no storage owns it.
	virtual bool free(RID p_rid) = 0;
	// The instance type of a storage RID (INSTANCE_NONE when unknown).
	virtual RenderingServer::InstanceType get_base_type(RID p_rid) const = 0;
	// Declares the storage record of a base resource (of any kind) to a
	// listener (see dependency.h); nothing for an RID no storage owns.
	virtual void declare_base_dependency(RID p_base, DependencyListener *p_listener) {}
	// Applies the storages' deferred resource updates; once per culler update.
	virtual void flush_dirty_resources() {}
	virtual AABB visibility_notifier_get_aabb(RID p_notifier) const { return AABB(); }
	// Runs the notifier's enter or exit callable (deferred: queued for the
	// main thread); nothing by default.
	virtual void visibility_notifier_call(RID p_notifier, bool p_enter, bool p_deferred) {}

	virtual void capture_timestamps_begin() = 0;
	virtual void capture_timestamp(const String &p_name) = 0;
	virtual uint32_t get_captured_timestamps_count() const = 0;
	virtual uint64_t get_captured_timestamps_frame() const = 0;
	// In nanoseconds.
	virtual uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const = 0;
	// In microseconds.
	virtual uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const = 0;
	virtual String get_captured_timestamp_name(uint32_t p_index) const = 0;

	virtual void set_debug_generate_wireframes(bool p_generate) = 0;
	virtual bool has_os_feature(const String &p_feature) const = 0;
	virtual void update_memory_info() = 0;
	virtual uint64_t get_rendering_info(RenderingServer::RenderingInfo p_info) = 0;
	virtual String get_video_adapter_name() const = 0;
	virtual String get_video_adapter_vendor() const = 0;
	virtual String get_video_adapter_api_version() const = 0;
	virtual Vector2i get_maximum_viewport_size() const = 0;
	virtual uint32_t get_maximum_shader_varyings() const = 0;
	virtual uint64_t get_maximum_uniform_buffer_size() const = 0;

	RendererUtilities() = default;
	RendererUtilities(const RendererUtilities &) = delete;
	RendererUtilities &operator=(const RendererUtilities &) = delete;
	virtual ~RendererUtilities() = default;
};
