#include "platform/windows/gl_manager_windows_native.h"

#include "core/config/project_settings.h"
#include "tests/support/test_os.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// The driver library's stand-in (tests/support/nvapi_fake.c), loaded by
// path: the manager's load by name then finds it.
struct FakeNvapi {
	void *library = dlopen(ORVEX_TEST_NVAPI_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
	void (*reset)(int, int, int, const char *) = library ? (void (*)(int, int, int, const char *))dlsym(library, "fake_nvapi_reset") : nullptr;
	const char *(*log)() = library ? (const char *(*)())dlsym(library, "fake_nvapi_log") : nullptr;
	~FakeNvapi() {
		if (library) {
			dlclose(library);
		}
	}
};

class NvapiProfileTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	FakeNvapi nvapi;

	void SetUp() override {
		if (!nvapi.reset || !nvapi.log) {
			GTEST_SKIP() << "The driver library's stand-in does not load: " << dlerror();
		}
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(ProjectSettings);
		}
	}
	void TearDown() override {
		if (settings) {
			memdelete(settings);
		}
	}

	std::string run() {
		GLManagerNative_Windows manager;
		EXPECT_EQ(manager.initialize(), OK);
		return nvapi.log();
	}
};

TEST_F(NvapiProfileTest, ANewProfileNamedAfterTheProjectGetsTheApplicationAndBothSettings) {
	ProjectSettings::get_singleton()->set_setting("application/config/name", "Game");
	nvapi.reset(0, 0, 0, nullptr);
	const std::string exe = OS::get_singleton()->get_executable_path().get_file().utf8().get_data();
	EXPECT_EQ(run(), "init:\n"
					 "create_session:\n"
					 "load_settings:ok\n"
					 "find_profile:Game Nvidia Profile\n"
					 "find_profile:Game\n"
					 "create_profile:Game version 11014 predefined 0\n"
					 "get_application:" +
					exe + "\n"
						  "create_application:" +
					exe + " version 4500c\n"
						  "set_setting:20c1221e=2 version 13020\n"
						  "set_setting:1194f158=1 version 13020\n"
						  "save_settings:ok\n"
						  "destroy_session:ok\n");
}

TEST_F(NvapiProfileTest, TheOldProfileGoesAndExistingEntriesAreKept) {
	ProjectSettings::get_singleton()->set_setting("application/config/name", "");
	ProjectSettings::get_singleton()->set_setting("rendering/gl_compatibility/nvidia_disable_threaded_optimization", false);
	nvapi.reset(1, 1, 1, nullptr);
	const std::string log = run();
	EXPECT_NE(log.find("find_profile:Orvex Engine Nvidia Profile\ndelete_profile:ok\nsave_settings:ok\nfind_profile:Orvex Engine\nget_application:"), std::string::npos) << log;
	EXPECT_EQ(log.find("create_profile"), std::string::npos);
	EXPECT_EQ(log.find("create_application"), std::string::npos);
	EXPECT_NE(log.find("set_setting:20c1221e=1 "), std::string::npos) << log;
}

TEST_F(NvapiProfileTest, AFailedStepEndsTheProfileWithTheCleanUp) {
	struct Case {
		const char *failing;
		const char *tail;
	};
	const Case cases[] = {
		{ "init", "init:\n" },
		{ "create_session", "create_session:\nunload:\n" },
		{ "load_settings", "load_settings:ok\ndestroy_session:ok\nunload:\n" },
		{ "create_profile", "destroy_session:ok\nunload:\n" },
		{ "set_setting", "set_setting:20c1221e=2 version 13020\ndestroy_session:ok\nunload:\n" },
		{ "save_settings", "save_settings:ok\ndestroy_session:ok\nunload:\n" },
	};
	for (const Case &c : cases) {
		nvapi.reset(0, 0, 0, c.failing);
		const std::string log = run();
		ASSERT_GE(log.size(), strlen(c.tail)) << c.failing;
		EXPECT_EQ(log.substr(log.size() - strlen(c.tail)), c.tail) << c.failing << "\n" << log;
	}
}

TEST(GLManagerNativeTest, WindowsWithoutARecordAnswerWithAReport) {
	GLManagerNative_Windows manager;
	ErrorCapture capture;
	EXPECT_FALSE(manager.is_using_vsync(3));
	EXPECT_EQ(manager.get_hglrc(3), nullptr);
	EXPECT_GE(capture.count_reports(), 2u);
	// The invalid window id and no current window do nothing; a swap with
	// no current window is reported, not followed.
	manager.window_make_current(-1);
	manager.release_current();
	const size_t before = capture.count_reports();
	manager.swap_buffers();
	manager.window_make_current(5);
	EXPECT_EQ(capture.count_reports(), before + 2);
	const PIXELFORMATDESCRIPTOR &pfd = GLManagerNative_Windows::pixel_format_descriptor();
	EXPECT_EQ(pfd.dwFlags, DWORD(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER));
	EXPECT_EQ(pfd.cDepthBits, 24);
	EXPECT_EQ(pfd.cColorBits == 32 ? 8 : 0, pfd.cAlphaBits);
}

} // namespace
