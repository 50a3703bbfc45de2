#include "servers/rendering/storage/camera_attributes_storage.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

TEST(RendererCameraAttributes, DefaultsSettersAndExposureFactor) {
	RendererCameraAttributes storage;
	const RID rid = storage.camera_attributes_allocate();
	EXPECT_TRUE(storage.owns_camera_attributes(rid));
	storage.camera_attributes_initialize(rid);
	const RendererCameraAttributes::CameraAttributes *set = storage.get_camera_attributes(rid);
	ASSERT_NE(set, nullptr);
	EXPECT_EQ(set->auto_exposure_min_sensitivity, 50.0f);
	EXPECT_EQ(set->auto_exposure_max_sensitivity, 800.0f);
	EXPECT_EQ(set->dof_blur_far_distance, 10.0f);
	EXPECT_EQ(set->dof_blur_amount, 0.1f);
	EXPECT_EQ(storage.camera_attributes_get_exposure_normalization_factor(rid), 1.0f);
	storage.camera_attributes_set_exposure(rid, 2.0f, 0.25f);
	EXPECT_EQ(storage.camera_attributes_get_exposure_normalization_factor(rid), 0.5f);
	EXPECT_EQ(storage.camera_attributes_get_exposure_normalization_factor(RID()), 1.0f);
	storage.camera_attributes_free(rid);
	EXPECT_FALSE(storage.owns_camera_attributes(rid));
}

TEST(RendererCameraAttributes, AutoExposureVersionOnlyOnSwitchOn) {
	RendererCameraAttributes storage;
	const RID a = storage.camera_attributes_allocate();
	storage.camera_attributes_initialize(a);
	const RID b = storage.camera_attributes_allocate();
	storage.camera_attributes_initialize(b);
	storage.camera_attributes_set_auto_exposure(a, true, 1, 2, 3, 4);
	const uint64_t first = storage.get_camera_attributes(a)->auto_exposure_version;
	EXPECT_GE(first, 3u);
	storage.camera_attributes_set_auto_exposure(a, true, 5, 6, 7, 8); // Already on: same version.
	EXPECT_EQ(storage.get_camera_attributes(a)->auto_exposure_version, first);
	EXPECT_EQ(storage.get_camera_attributes(a)->auto_exposure_min_sensitivity, 5.0f);
	storage.camera_attributes_set_auto_exposure(b, true, 1, 2, 3, 4);
	EXPECT_GT(storage.get_camera_attributes(b)->auto_exposure_version, first);
	storage.camera_attributes_set_auto_exposure(a, false, 1, 2, 3, 4);
	storage.camera_attributes_set_auto_exposure(a, true, 1, 2, 3, 4);
	EXPECT_GT(storage.get_camera_attributes(a)->auto_exposure_version, storage.get_camera_attributes(b)->auto_exposure_version);
	EXPECT_TRUE(storage.camera_attributes_get_auto_exposure_enabled(a));
	storage.camera_attributes_free(a);
	storage.camera_attributes_free(b);
}

TEST(RendererCameraAttributes, UnknownSetIsReportedAndIgnored) {
	RendererCameraAttributes storage;
	ErrorCapture errors;
	storage.camera_attributes_set_dof_blur(RID::from_uint64(12345), true, 1, 1, true, 1, 1, 1);
	EXPECT_TRUE(errors.contains("Parameter \"cam_attributes\" is null."));
	EXPECT_FALSE(storage.camera_attributes_get_auto_exposure_enabled(RID()));
}
