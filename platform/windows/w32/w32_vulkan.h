// The stand-in's Vulkan surfaces for windows: the Win32 surface extension is
// served by the Xlib one (its instance extension name is that one's), and a
// surface made for a window handle is an Xlib surface of the window's X
// window on the windows' display.
#pragma once

#include "platform/windows/w32/w32.h"

#include <vulkan/vulkan.h>

// The instance extension a Win32 surface needs here.
#define VK_KHR_WIN32_SURFACE_EXTENSION_NAME "VK_KHR_xlib_surface"

struct VkWin32SurfaceCreateInfoKHR {
	VkStructureType sType;
	const void *pNext;
	VkFlags flags;
	HINSTANCE hinstance;
	HWND hwnd;
};

// VK_ERROR_INITIALIZATION_FAILED for a handle that is not a window, or
// without the instance's Xlib surface entry point.
VkResult vkCreateWin32SurfaceKHR(VkInstance p_instance, const VkWin32SurfaceCreateInfoKHR *p_info, const VkAllocationCallbacks *p_allocator, VkSurfaceKHR *r_surface);
