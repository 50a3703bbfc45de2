#include "scene/resources/curve_texture.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CurveTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<Curve>();
		ClassDB::register_class<CurveTexture>();
		ClassDB::register_class<CurveXYZTexture>();
	}
	float texel(const Ref<Texture2D> &p_tex, int p_index, int p_channels) {
		const Ref<Image> img = rs.texture_2d_get(p_tex->get_rid());
		const Vector<uint8_t> data = img->get_data();
		return reinterpret_cast<const float *>(data.ptr())[p_index * p_channels];
	}
	TextureServerFake rs;
};

TEST_F(CurveTextureTest, CurvePointsStaySortedClampedAndLinearTangentsFollow) {
	Ref<Curve> curve;
	curve.instantiate();
	EXPECT_EQ(curve->add_point(Vector2(0.5f, 0.5f)), 0);
	EXPECT_EQ(curve->add_point(Vector2(0.5f, 0.2f)), 0);
	EXPECT_EQ(curve->add_point(Vector2(2, -1)), 2);
	EXPECT_EQ(curve->get_point_position(2), Vector2(1, 0));
	curve->clear_points();
	curve->add_point(Vector2(0, 0));
	curve->add_point(Vector2(1, 1));
	EXPECT_EQ(curve->add_point(Vector2(0, 0.5f)), 1);
	EXPECT_EQ(curve->add_point(Vector2(1, 0.5f)), 2);

	curve->clear_points();
	curve->add_point(Vector2(0, 0));
	curve->add_point(Vector2(1, 1), 0, 0, Curve::TANGENT_LINEAR, Curve::TANGENT_FREE);
	EXPECT_FLOAT_EQ(curve->get_point_left_tangent(1), 1.0f);
	curve->set_point_value(0, 0.5f);
	EXPECT_FLOAT_EQ(curve->get_point_left_tangent(1), 0.5f);
	curve->set_point_value(1, 5);
	EXPECT_EQ(curve->get_point_position(1).y, 5);
	EXPECT_EQ(curve->set_point_offset(1, 0.75f), 1);
	EXPECT_EQ(curve->get_point_position(1).y, 1);

	curve->set_min_value(2);
	EXPECT_FLOAT_EQ(curve->get_min_value(), 0.5f);
	curve->set_max_domain(0.5f);
	EXPECT_FLOAT_EQ(curve->get_max_domain(), 0.75f);

	// The stored forms rebuild the same curve; a bad form changes nothing.
	Ref<Curve> copy;
	copy.instantiate();
	copy->set_limits(curve->get_limits());
	copy->set_data(curve->get_data());
	EXPECT_EQ(copy->get_point_count(), 2);
	EXPECT_FLOAT_EQ(copy->sample(0.6f), curve->sample(0.6f));
	Array bad = curve->get_data();
	bad[7] = 1;
	ErrorCapture errors;
	copy->set_data(bad);
	EXPECT_TRUE(errors.contains("p_input[i + 2].get_type() != Variant::FLOAT"));
	bad = curve->get_data();
	bad[3] = 2;
	copy->set_data(bad);
	EXPECT_TRUE(errors.contains("left_mode < 0 || left_mode >= TANGENT_MODE_COUNT"));
	EXPECT_EQ(copy->get_point_count(), 2);
	copy->set_limits(Array());
	EXPECT_TRUE(errors.contains("Could not find Curve limit values"));
	EXPECT_EQ(copy->get_max_domain(), 1);
}

TEST_F(CurveTextureTest, PointPropertiesMoveAndEditPoints) {
	Ref<Curve> curve;
	curve.instantiate();
	for (float x : { 0.0f, 0.25f, 0.5f, 1.0f }) {
		curve->add_point(Vector2(x, 0.5f));
	}
	curve->set("point_1/position", Vector2(0.75f, 0.3f));
	EXPECT_EQ(curve->get_point_position(2), Vector2(0.75f, 0.3f));
	EXPECT_EQ(curve->get_point_position(1), Vector2(0.5f, 0.5f));
	curve->set("point_0/right_mode", int(Curve::TANGENT_LINEAR));
	EXPECT_EQ(curve->get("point_0/right_mode"), Variant(int(Curve::TANGENT_LINEAR)));
	bool valid = true;
	curve->get("point_x1/position", &valid);
	EXPECT_FALSE(valid);
	curve->get("point_1", &valid);
	EXPECT_FALSE(valid);

	List<PropertyInfo> props;
	curve->get_property_list(&props);
	int first_point = 0;
	for (const List<PropertyInfo>::Element *e = props.front(); e; e = e->next()) {
		first_point += String(e->get().name).begins_with("point_0/");
	}
	EXPECT_EQ(first_point, 3); // position and the right side only
}

TEST_F(CurveTextureTest, SamplingIsFlatOutsideAndBakedIsAPolyline) {
	Ref<Curve> curve;
	curve.instantiate();
	EXPECT_EQ(curve->sample_baked(0.3f), 0);
	curve->add_point(Vector2(0, 0));
	curve->add_point(Vector2(1, 1));
	EXPECT_EQ(curve->sample(-1), 0);
	EXPECT_EQ(curve->sample(2), 1);
	EXPECT_NEAR(curve->sample(0.5f), 0.5f, 1e-6f);
	EXPECT_NEAR(curve->sample(0.25f), 0.15625f, 1e-6f);
	EXPECT_NEAR(curve->sample_baked(0.25f), 0.15625f, 2e-3f);
	EXPECT_EQ(curve->sample_baked(-5), 0);
	EXPECT_EQ(curve->sample_baked(1e30f), 1);
	ErrorCapture errors;
	EXPECT_EQ(curve->sample_baked(NAN), 0);
	EXPECT_TRUE(errors.contains("Offset is non-finite"));

	curve->clear_points();
	curve->add_point(Vector2(0, 0));
	curve->add_point(Vector2(0.000006f, 0));
	curve->add_point(Vector2(0.000012f, 0));
	curve->add_point(Vector2(0.5f, 0));
	curve->clean_dupes();
	EXPECT_EQ(curve->get_point_count(), 3);
}

TEST_F(CurveTextureTest, CurveTextureBakesUnderOneRidAndFollowsItsCurve) {
	Ref<CurveTexture> tex;
	tex.instantiate();
	const RID rid = tex->get_rid();
	Ref<Curve> curve;
	curve.instantiate();
	curve->add_point(Vector2(0, 0), 1, 1);
	curve->add_point(Vector2(1, 1), 1, 1);
	tex->set_curve(curve);
	EXPECT_EQ(tex->get_rid(), rid);
	EXPECT_EQ(texel(tex, 0, 3), 0);
	EXPECT_LT(texel(tex, 255, 3), 1.0f);
	EXPECT_NEAR(texel(tex, 128, 3), 0.5f, 1e-2f);

	rs.calls.clear();
	curve->set_point_value(0, 1);
	EXPECT_EQ(rs.calls, std::vector<std::string>{ "texture_2d_update" });
	EXPECT_EQ(texel(tex, 0, 3), 1);

	tex->set_texture_mode(CurveTexture::TEXTURE_MODE_RED);
	EXPECT_EQ(tex->get_rid(), rid);
	EXPECT_EQ(rs.texture_2d_get(rid)->get_format(), Image::FORMAT_RF);

	ErrorCapture errors;
	tex->set_width(31);
	tex->set_width(4097);
	EXPECT_TRUE(errors.contains("p_width < 32 || p_width > 4096"));
	EXPECT_EQ(tex->get_width(), 256);

	tex->set_curve(Ref<Curve>());
	EXPECT_EQ(texel(tex, 10, 1), 0);
	curve->set_point_value(0, 0.25f);
	EXPECT_EQ(texel(tex, 10, 1), 0);

	Ref<CurveTexture> fresh;
	fresh.instantiate();
	fresh->prepare_default_curve(0, 1);
	ASSERT_TRUE(fresh->get_curve().is_valid());
	EXPECT_EQ(fresh->get_curve()->get_point_count(), 2);
	EXPECT_EQ(texel(fresh, 100, 3), 1);
}

TEST_F(CurveTextureTest, XyzChannelsShareACurveThroughCountedConnections) {
	Ref<CurveXYZTexture> tex;
	tex.instantiate();
	Ref<Curve> curve;
	curve.instantiate();
	curve->add_point(Vector2(0, 0.5f));
	tex->set_curve_x(curve);
	tex->set_curve_y(curve);
	tex->set_curve_x(Ref<Curve>());
	SignalCounter changes;
	tex->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	curve->set_point_value(0, 0.75f);
	EXPECT_EQ(changes.count, 1);
	const Ref<Image> img = rs.texture_2d_get(tex->get_rid());
	const float *row = reinterpret_cast<const float *>(img->get_data().ptr());
	EXPECT_EQ(row[0], 0);
	EXPECT_EQ(row[1], 0.75f);
	EXPECT_EQ(row[2], 0);
}

} // namespace
