// Win32 surfaces over Xlib surfaces.
#include "platform/windows/w32/w32_internal.h"
#include "platform/windows/w32/w32_vulkan.h"

#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

VkResult vkCreateWin32SurfaceKHR(VkInstance p_instance, const VkWin32SurfaceCreateInfoKHR *p_info, const VkAllocationCallbacks *p_allocator, VkSurfaceKHR *r_surface) {
	if (!p_info || !r_surface || p_info->sType != VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR) {
		return VK_ERROR_INITIALIZATION_FAILED;
	}
	const Window window = Window(w32::x_window(p_info->hwnd));
	Display *display = static_cast<Display *>(w32::x_display());
	if (!window || !display) {
		return VK_ERROR_INITIALIZATION_FAILED;
	}
	const PFN_vkCreateXlibSurfaceKHR create_xlib_surface = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(vkGetInstanceProcAddr(p_instance, "vkCreateXlibSurfaceKHR"));
	if (!create_xlib_surface) {
		return VK_ERROR_INITIALIZATION_FAILED;
	}
	VkXlibSurfaceCreateInfoKHR info = {};
	info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
	info.dpy = display;
	info.window = window;
	return create_xlib_surface(p_instance, &info, p_allocator, r_surface);
}
