#include "servers/xr/xr_vrs.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

uint8_t density(const Ref<Image> &p_image, int p_x, int p_y) {
	return p_image->get_data()[2 * (p_y * p_image->get_width() + p_x)];
}

PackedVector2Array foci(int p_count) {
	PackedVector2Array points;
	for (int i = 0; i < p_count; i++) {
		points.push_back(Vector2());
	}
	return points;
}

TEST(XRVRSTest, DensityIsZeroAtTheFocusAndRisesToFullOutsideTheRadius) {
	XRVRS vrs;
	Vector<Ref<Image>> images = vrs.make_density_images(Vector2(1600, 1600), foci(1), Vector2i(16, 16));
	ASSERT_EQ(images.size(), 1);
	ASSERT_EQ(images[0]->get_width(), 100);
	EXPECT_EQ(images[0]->get_format(), Image::FORMAT_RG8);
	EXPECT_EQ(density(images[0], 50, 50), 0);
	EXPECT_EQ(density(images[0], 50 + 10, 50), 0); // inside the inner radius (20% of 50)
	EXPECT_EQ(density(images[0], 50 + 20, 50), 63); // a quarter of the way out
	EXPECT_EQ(density(images[0], 0, 50), 255); // 50 texels out
	EXPECT_EQ(images[0]->get_data()[1], images[0]->get_data()[0]); // both channels

	EXPECT_EQ(vrs.make_density_images(Vector2(1600, 1600), foci(2), Vector2i(16, 16)).size(), 2);
	EXPECT_EQ(vrs.make_density_images(Vector2(1600, 1600), foci(3), Vector2i(16, 16)).size(), 2);
	Vector<Ref<Image>> tiny = vrs.make_density_images(Vector2(5, 5), foci(1), Vector2i(16, 16));
	ASSERT_EQ(tiny.size(), 1);
	EXPECT_EQ(tiny[0]->get_width(), 1);
}

TEST(XRVRSTest, ARenderRegionScalesAndShiftsThePattern) {
	XRVRS vrs;
	vrs.set_vrs_render_region(Rect2i(800, 0, 800, 1600));
	Vector<Ref<Image>> images = vrs.make_density_images(Vector2(1600, 1600), foci(1), Vector2i(16, 16));
	ASSERT_EQ(images.size(), 1);
	EXPECT_EQ(density(images[0], 75, 50), 0);
	EXPECT_EQ(density(images[0], 85, 50), 63); // 10 texels count double horizontally
	EXPECT_EQ(density(images[0], 75, 70), 63);
}

TEST(XRVRSTest, BadInputsAreRefused) {
	XRVRS vrs;
	ErrorCapture errors;
	EXPECT_TRUE(vrs.make_density_images(Vector2(100, 100), foci(1), Vector2i(0, 16)).is_empty());
	EXPECT_TRUE(vrs.make_density_images(Vector2(1e12f, 1e12f), foci(1), Vector2i(1, 1)).is_empty());
	vrs.set_vrs_render_region(Rect2i(10, 0, 0, 100));
	EXPECT_TRUE(vrs.make_density_images(Vector2(100, 100), foci(1), Vector2i(16, 16)).is_empty());
	EXPECT_EQ(vrs.make_vrs_texture(Vector2(100, 100), PackedVector2Array()), RID());
	EXPECT_TRUE(errors.contains("Condition \"p_eye_foci.is_empty()\" is true. Returning: RID()"));
	EXPECT_EQ(errors.count_reports(), 4u);
}

TEST(XRVRSTest, SettingsAreClampedWithOneWarningEach) {
	XRVRS vrs;
	ErrorCapture errors;
	vrs.set_vrs_min_radius(0.5f);
	vrs.set_vrs_min_radius(0.2f);
	EXPECT_EQ(vrs.get_vrs_min_radius(), 1.0f);
	vrs.set_vrs_min_radius(500.0f);
	EXPECT_EQ(vrs.get_vrs_min_radius(), 100.0f);
	vrs.set_vrs_strength(0.1f); // the float nearest 0.1 is in range
	EXPECT_EQ(vrs.get_vrs_strength(), 0.1f);
	vrs.set_vrs_strength(0.05f);
	vrs.set_vrs_strength(20.0f);
	EXPECT_EQ(vrs.get_vrs_strength(), 10.0f);
	EXPECT_TRUE(errors.contains("VRS minimum radius can not be set below 1.0"));
	EXPECT_TRUE(errors.contains("VRS strength can not be set below 0.1"));
	EXPECT_LE(errors.count_reports(), 4u);
}

} // namespace
