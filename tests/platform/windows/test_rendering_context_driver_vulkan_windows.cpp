#include "platform/windows/rendering_context_driver_vulkan_windows.h"

#include "core/os/memory.h"
#include "tests/support/test_os.h"
#include "tests/support/xvfb_test.h"

#include <gtest/gtest.h>

namespace {

class VulkanSurfaceTest : public XvfbTest {
protected:
	VkInstance instance = VK_NULL_HANDLE;
	HWND hwnd = nullptr;

	void SetUp() override {
		XvfbTest::SetUp();
		if (IsSkipped()) {
			return;
		}
		WNDCLASSEXW wc = {};
		wc.cbSize = sizeof(WNDCLASSEXW);
		wc.lpfnWndProc = DefWindowProcW;
		wc.lpszClassName = u"VulkanSurfaceTest";
		ASSERT_NE(RegisterClassExW(&wc), 0);
		hwnd = CreateWindowExW(0, u"VulkanSurfaceTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
		ASSERT_NE(hwnd, nullptr);
	}

	void TearDown() override {
		if (instance) {
			vkDestroyInstance(instance, nullptr);
		}
		if (hwnd) {
			DestroyWindow(hwnd);
		}
		UnregisterClassW(u"VulkanSurfaceTest", nullptr);
	}

	// An instance with the extensions the driver asks for; false when this
	// machine has no Vulkan implementation.
	bool make_instance(const RenderingContextDriverVulkanWindows &p_driver) {
		const char *extensions[] = { VK_KHR_SURFACE_EXTENSION_NAME, p_driver._platform_surface_extension() };
		VkInstanceCreateInfo info = {};
		info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
		info.enabledExtensionCount = 2;
		info.ppEnabledExtensionNames = extensions;
		return vkCreateInstance(&info, nullptr, &instance) == VK_SUCCESS;
	}
};

TEST_F(VulkanSurfaceTest, AWindowGetsASurfaceOfZeroSizeWithVSync) {
	RenderingContextDriverVulkanWindows driver;
	// Set before any instance exists.
	EXPECT_EQ(OS::get_singleton()->get_environment("DISABLE_LAYER_AMD_SWITCHABLE_GRAPHICS_1"), "1");
	if (!make_instance(driver)) {
		GTEST_SKIP() << "No Vulkan implementation with window surfaces";
	}
	driver.set_instance(instance, nullptr);
	const RenderingContextDriverVulkanWindows::WindowPlatformData data = { hwnd, nullptr };
	const RenderingContextDriverVulkanWindows::SurfaceID id = driver.surface_create(&data);
	ASSERT_NE(id, 0u);
	RenderingContextDriverVulkanWindows::Surface *surface = reinterpret_cast<RenderingContextDriverVulkanWindows::Surface *>(uintptr_t(id));
	EXPECT_NE(surface->vk_surface, VK_NULL_HANDLE);
	EXPECT_EQ(surface->width, 0u);
	EXPECT_EQ(surface->height, 0u);
	EXPECT_EQ(surface->vsync_mode, DisplayServer::VSYNC_ENABLED);
	EXPECT_FALSE(surface->needs_resize);
	vkDestroySurfaceKHR(instance, surface->vk_surface, nullptr);
	memdelete(surface);
}

TEST_F(VulkanSurfaceTest, AHandleThatIsNoWindowGetsNoSurface) {
	RenderingContextDriverVulkanWindows driver;
	if (!make_instance(driver)) {
		GTEST_SKIP() << "No Vulkan implementation with window surfaces";
	}
	driver.set_instance(instance, nullptr);
	const RenderingContextDriverVulkanWindows::WindowPlatformData data = { HWND(uintptr_t(0x7)), nullptr };
	ErrorCapture capture;
	EXPECT_EQ(driver.surface_create(&data), 0u);
	EXPECT_TRUE(capture.contains("err != VK_SUCCESS"));
}

} // namespace
