#include "platform/windows/rendering_context_driver_vulkan_windows.h"

#include "core/os/memory.h"
#include "core/os/os.h"

RenderingContextDriverVulkanWindows::RenderingContextDriverVulkanWindows() {
	// Before the loader starts: the layer is read when the instance is made.
	if (OS::get_singleton()) {
		OS::get_singleton()->set_environment("DISABLE_LAYER_AMD_SWITCHABLE_GRAPHICS_1", "1");
	}
}

void RenderingContextDriverVulkanWindows::set_instance(VkInstance p_instance, const VkAllocationCallbacks *p_allocation_callbacks) {
	instance = p_instance;
	allocation_callbacks = p_allocation_callbacks;
}

RenderingContextDriverVulkanWindows::SurfaceID RenderingContextDriverVulkanWindows::surface_create(const void *p_platform_data) {
	ERR_FAIL_NULL_V(p_platform_data, SurfaceID());
	const WindowPlatformData *data = static_cast<const WindowPlatformData *>(p_platform_data);
	VkWin32SurfaceCreateInfoKHR create_info = {};
	create_info.sType = VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR;
	create_info.pNext = nullptr;
	create_info.flags = 0;
	create_info.hinstance = data->instance;
	create_info.hwnd = data->window;
	VkSurfaceKHR vk_surface = VK_NULL_HANDLE;
	const VkResult err = vkCreateWin32SurfaceKHR(instance, &create_info, allocation_callbacks, &vk_surface);
	ERR_FAIL_COND_V(err != VK_SUCCESS, SurfaceID());

	Surface *surface = memnew(Surface);
	surface->vk_surface = vk_surface;
	return SurfaceID(uintptr_t(surface));
}
