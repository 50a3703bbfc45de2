#include "drivers/egl/egl_manager.h"

#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

// Mesa's surfaceless platform: displays and contexts without windows.
class SurfacelessManager : public EGLManager {
protected:
	const char *get_platform_extension_name() const override { return "EGL_MESA_platform_surfaceless"; }
	EGLenum get_platform_enum() const override { return EGL_PLATFORM_SURFACELESS_MESA; }
	EGLenum get_client_api() const override { return EGL_OPENGL_ES_API; }
	LocalVector<EGLAttrib> get_display_attributes() const override { return LocalVector<EGLAttrib>(); }
	LocalVector<EGLint> get_context_attributes() const override {
		LocalVector<EGLint> list;
		list.push_back(EGL_CONTEXT_CLIENT_VERSION);
		list.push_back(3);
		list.push_back(EGL_NONE);
		return list;
	}
};

TEST(EGLManagerTest, ShaderBlobsAreCachedInFilesNamedByTheirKey) {
	IoTestDir dir;
	EGLManager::set_shader_cache_dir(dir.path(""));
	const uint8_t key[3] = { 0xFF, 0xFF, 0xFF }; // Base64 "////"
	EXPECT_EQ(EGLManager::cache_file_name(key, 3), String("____.cache"));
	const uint8_t value[5] = { 1, 2, 3, 4, 5 };
	EGLManager::store_blob(key, 3, value, 5);
	uint8_t small[2] = { 9, 9 };
	EXPECT_EQ(EGLManager::load_blob(key, 3, small, 2), 5); // too small: size only
	EXPECT_EQ(small[0], 9);
	uint8_t big[8] = {};
	EXPECT_EQ(EGLManager::load_blob(key, 3, big, 8), 5);
	EXPECT_EQ(big[4], 5);
	const uint8_t other[1] = { 0 };
	EXPECT_EQ(EGLManager::load_blob(other, 1, big, 8), 0);
	EGLManager::set_shader_cache_dir(String());
}

// Surfaceless displays offer no window-capable config, so opening one fails
// at the config: the display is not kept and a later attempt tries again.
TEST(EGLManagerTest, AFailedDisplayIsNotKeptAndWindowsNeedOne) {
	SurfacelessManager manager;
	ErrorCapture errors;
	const Error first = manager.open_display(nullptr);
	if (first == OK) {
		EXPECT_EQ(manager.open_display(nullptr), OK);
		EXPECT_EQ(manager.get_display_count(), 1); // shared
		return;
	}
	EXPECT_EQ(first, ERR_CANT_CREATE);
	EXPECT_EQ(manager.get_display_count(), 0);
	EXPECT_EQ(manager.window_create(5, nullptr, nullptr, 64, 64), ERR_CANT_CREATE);
	EXPECT_EQ(manager.get_window_count(), 0);
	EXPECT_EQ(manager.get_context(5), EGL_NO_CONTEXT);
	manager.swap_buffers(); // no current window: nothing
	manager.set_use_vsync(false); // no current window: not stored
	EXPECT_TRUE(manager.is_using_vsync());
	manager.window_destroy(5);
	EXPECT_TRUE(errors.contains("p_window_id"));
}

} // namespace
