// The Windows side of the Vulkan context driver: the instance extension of
// Win32 surfaces, a surface per window handle, and the environment setting
// that keeps AMD's switchable-graphics layer out of this process (made at
// construction, before any Vulkan instance exists).
//
// The generic Vulkan context driver (instance, allocation callbacks, surface
// operations) is not part of this build yet; until it is, the instance and
// allocation callbacks surfaces are made with are handed to this class.
// Main thread only.
#pragma once

#include "platform/windows/w32/w32_vulkan.h"
#include "servers/display/display_server.h"

class RenderingContextDriverVulkanWindows {
public:
	// What the display server passes for a window.
	struct WindowPlatformData {
		HWND window = nullptr;
		HINSTANCE instance = nullptr;
	};

	// A window's surface; its address is the surface id.
	struct Surface {
		VkSurfaceKHR vk_surface = VK_NULL_HANDLE;
		uint32_t width = 0;
		uint32_t height = 0;
		DisplayServer::VSyncMode vsync_mode = DisplayServer::VSYNC_ENABLED;
		bool needs_resize = false;
	};
	typedef uint64_t SurfaceID;

private:
	VkInstance instance = VK_NULL_HANDLE;
	const VkAllocationCallbacks *allocation_callbacks = nullptr;

public:
	// The instance extension the context driver requires for surfaces.
	const char *_platform_surface_extension() const { return VK_KHR_WIN32_SURFACE_EXTENSION_NAME; }
	void set_instance(VkInstance p_instance, const VkAllocationCallbacks *p_allocation_callbacks);
	// 0, with a report, when the window gets no surface. The record is
	// allocated here and freed with the surface by the context driver.
	SurfaceID surface_create(const void *p_platform_data);

	RenderingContextDriverVulkanWindows();
	~RenderingContextDriverVulkanWindows() {}
};
