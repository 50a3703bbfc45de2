#include "servers/rendering/renderer_scene_occlusion_cull.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using HZBuffer = RendererSceneOcclusionCull::HZBuffer;

TEST(HZBuffer, ResizeBuildsTheMipChain) {
	struct Case {
		Vector2i size;
		std::vector<Vector2i> levels;
	};
	const Case cases[] = {
		{ Vector2i(1, 1), { Vector2i(1, 1), Vector2i(1, 1) } },
		{ Vector2i(5, 3), { Vector2i(5, 3), Vector2i(2, 1), Vector2i(1, 1) } },
		{ Vector2i(8, 8), { Vector2i(8, 8), Vector2i(4, 4), Vector2i(2, 2), Vector2i(1, 1) } },
	};
	for (const Case &c : cases) {
		HZBuffer buffer;
		buffer.resize(c.size);
		ASSERT_EQ(buffer.get_level_count(), c.levels.size()) << c.size.x << "x" << c.size.y;
		for (uint32_t i = 0; i < c.levels.size(); i++) {
			EXPECT_EQ(buffer.get_level_size(i), c.levels[i]);
			EXPECT_EQ(buffer.get_level(i)[0], HZBuffer::NO_OCCLUDER);
		}
	}
	HZBuffer buffer;
	buffer.resize(Vector2i(5, 3));
	buffer.resize(Vector2i());
	EXPECT_EQ(buffer.get_level_count(), 0u);
	EXPECT_EQ(buffer.refresh_debug_texture(), RID());
}

TEST(HZBuffer, LevelsKeepTheFarthestDepthIncludingOddEdges) {
	HZBuffer buffer;
	buffer.resize(Vector2i(3, 3));
	float *mip0 = buffer.get_level(0);
	for (int i = 0; i < 9; i++) {
		mip0[i] = float(i == 8 ? 50 : i);
	}
	buffer.rebuild_levels();
	ASSERT_EQ(buffer.get_level_count(), 2u);
	EXPECT_EQ(buffer.get_level(1)[0], 50.0f);

	// An empty mip 0 shows white in the debug view.
	HZBuffer empty;
	empty.resize(Vector2i(4, 2));
	empty.debug_depth_range = 100.0f;
	empty.refresh_debug_texture();
	const Vector<uint8_t> &bytes = empty.get_debug_bytes();
	ASSERT_EQ(bytes.size(), 8);
	for (int i = 0; i < bytes.size(); i++) {
		EXPECT_EQ(bytes[i], 255);
	}
}

TEST(HZBuffer, BoxesBehindRecordedDepthAreOccluded) {
	HZBuffer buffer;
	buffer.resize(Vector2i(64, 64));
	float *mip0 = buffer.get_level(0);
	for (int i = 0; i < 64 * 64; i++) {
		mip0[i] = 10.0f; // A wall 10 units in front of the camera.
	}
	buffer.rebuild_levels();
	Projection projection;
	projection.set_perspective(60, 1.0f, 0.1f, 100, false);
	const Transform3D eye(Basis(), Vector3(0, 0, 0));
	const Transform3D inverse = eye.affine_inverse();
	const float behind[6] = { -1, -1, -21, 1, 1, -19 };
	const float in_front[6] = { -1, -1, -6, 1, 1, -4 };
	const float around[6] = { -1, -1, -1, 1, 1, 1 };
	const float inside_near[6] = { -1, -1, -0.05f, 1, 1, 0.5f };
	EXPECT_TRUE(buffer.is_occluded(behind, eye.origin, inverse, projection, 0.1f, false));
	EXPECT_FALSE(buffer.is_occluded(in_front, eye.origin, inverse, projection, 0.1f, false));
	EXPECT_FALSE(buffer.is_occluded(around, eye.origin, inverse, projection, 0.1f, false));
	EXPECT_FALSE(buffer.is_occluded(inside_near, Vector3(0, 0, 0.2f), inverse, projection, 0.1f, false));

	// A hole in the wall where the box projects lets it through.
	for (int y = 24; y < 40; y++) {
		for (int x = 24; x < 40; x++) {
			mip0[y * 64 + x] = HZBuffer::NO_OCCLUDER;
		}
	}
	buffer.rebuild_levels();
	EXPECT_FALSE(buffer.is_occluded(behind, eye.origin, inverse, projection, 0.1f, false));
}

} // namespace
