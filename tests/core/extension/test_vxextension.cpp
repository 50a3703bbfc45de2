// Main-loop callback registration and the older library-control entry
// points of the native extension class.
#include "core/extension/vxextension.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

int calls = 0;
void startup_a() { calls += 1; }
void shutdown_a() { calls += 10; }
void frame_a() { calls += 100; }
void startup_b() { calls += 1000; }
void classes_used(void *) { calls += 10000; }

class VXExtensionTest : public testing::Test {
protected:
	Ref<VXExtension> extension;
	void SetUp() override {
		calls = 0;
		extension.instantiate();
	}
	VXExtensionClassLibraryPtr handle() { return extension.ptr(); }
};

} // namespace

TEST_F(VXExtensionTest, RegisteredCallbacksAreStored) {
	EXPECT_EQ(extension->startup_callback, nullptr);
	EXPECT_EQ(extension->shutdown_callback, nullptr);
	EXPECT_EQ(extension->frame_callback, nullptr);

	VXExtensionMainLoopCallbacks record = { startup_a, shutdown_a, frame_a };
	VXExtension::_register_main_loop_callbacks(handle(), &record);
	// The record is copied, not kept.
	record = { nullptr, nullptr, nullptr };
	EXPECT_EQ(extension->startup_callback, &startup_a);
	EXPECT_EQ(extension->shutdown_callback, &shutdown_a);
	EXPECT_EQ(extension->frame_callback, &frame_a);
	EXPECT_EQ(calls, 0);
}

TEST_F(VXExtensionTest, LaterRegistrationReplacesAllThree) {
	const VXExtensionMainLoopCallbacks first = { startup_a, shutdown_a, frame_a };
	VXExtension::_register_main_loop_callbacks(handle(), &first);
	const VXExtensionMainLoopCallbacks second = { startup_b, nullptr, nullptr };
	VXExtension::_register_main_loop_callbacks(handle(), &second);
	EXPECT_EQ(extension->startup_callback, &startup_b);
	EXPECT_EQ(extension->shutdown_callback, nullptr);
	EXPECT_EQ(extension->frame_callback, nullptr);

	const VXExtensionMainLoopCallbacks none = { nullptr, nullptr, nullptr };
	VXExtension::_register_main_loop_callbacks(handle(), &none);
	EXPECT_EQ(extension->startup_callback, nullptr);
}

TEST_F(VXExtensionTest, NullHandleOrRecordIsReportedAndChangesNothing) {
	const VXExtensionMainLoopCallbacks record = { startup_a, shutdown_a, frame_a };
	VXExtension::_register_main_loop_callbacks(handle(), &record);

	ErrorCapture errors;
	VXExtension::_register_main_loop_callbacks(handle(), nullptr);
	VXExtension::_register_main_loop_callbacks(nullptr, &record);
	EXPECT_TRUE(errors.contains("Parameter \"p_callbacks\" is null."));
	EXPECT_TRUE(errors.contains("Parameter \"p_library\" is null."));
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(extension->startup_callback, &startup_a);
	EXPECT_EQ(extension->frame_callback, &frame_a);
}

TEST_F(VXExtensionTest, CompatibilityEntryPointsDoNothing) {
	ErrorCapture errors;
	EXPECT_EQ(extension->_open_library_bind_compat("", ""), ERR_UNAVAILABLE);
	EXPECT_EQ(extension->_open_library_bind_compat("res://lib.so", "entry"), ERR_UNAVAILABLE);
	extension->_close_library_bind_compat();
	extension->_initialize_library_bind_compat(VXExtension::INITIALIZATION_LEVEL_SCENE);
	VXExtension::_editor_register_get_classes_used_callback(handle(), classes_used);
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(extension->startup_callback, nullptr);
	EXPECT_EQ(errors.count_reports(), 0u);
}
