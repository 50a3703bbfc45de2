#include "servers/rendering/rendering_server.h"

#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

TEST(RenderingServerTest, SingletonLivesWithTheServer) {
	EXPECT_EQ(RS::get_singleton(), nullptr);
	{
		RenderingServerRecorder rs;
		EXPECT_EQ(RS::get_singleton(), &rs);
		EXPECT_TRUE(rs.is_render_loop_enabled());
		rs.set_render_loop_enabled(false);
		EXPECT_FALSE(rs.is_render_loop_enabled());
	}
	EXPECT_EQ(RS::get_singleton(), nullptr);
}

TEST(RenderingServerTest, CreateRefusesASecondServer) {
	EXPECT_EQ(RS::create(), nullptr); // No create function.
	RS::set_create_func([]() -> RS * { return memnew(RenderingServerRecorder); });
	RS *made = RS::create();
	ASSERT_NE(made, nullptr);
	{
		ErrorCapture errors;
		EXPECT_EQ(RS::create(), nullptr);
		EXPECT_TRUE(errors.contains("Condition \"singleton\" is true. Returning: nullptr"));
	}
	EXPECT_EQ(RS::get_singleton(), made);
	memdelete(made);
	RS::set_create_func(nullptr);
}

TEST(RenderingServerTest, SplashRectangles) {
	const struct {
		const char *name;
		Vector2 image, window;
		int mode;
		Rect2 expected;
	} cases[] = {
		{ "disabled rounds down", Vector2(100, 50), Vector2(301, 200), RS::SPLASH_STRETCH_MODE_DISABLED, Rect2(100, 75, 100, 50) },
		// Keep follows the window's shape, so a wide image overflows.
		{ "keep on a wide window", Vector2(1000, 200), Vector2(800, 600), RS::SPLASH_STRETCH_MODE_KEEP, Rect2(-1100, 0, 3000, 600) },
		{ "keep on a tall window", Vector2(100, 200), Vector2(600, 800), RS::SPLASH_STRETCH_MODE_KEEP, Rect2(0, -200, 600, 1200) },
		{ "cover", Vector2(100, 100), Vector2(800, 600), RS::SPLASH_STRETCH_MODE_COVER, Rect2(0, -100, 800, 800) },
		{ "ignore", Vector2(7, 9), Vector2(800, 600), RS::SPLASH_STRETCH_MODE_IGNORE, Rect2(0, 0, 800, 600) },
		{ "unknown mode", Vector2(7, 9), Vector2(800, 600), 6, Rect2() },
		{ "keep width, empty image", Vector2(0, 0), Vector2(800, 600), RS::SPLASH_STRETCH_MODE_KEEP_WIDTH, Rect2() },
		{ "keep height, empty image", Vector2(0, 0), Vector2(800, 600), RS::SPLASH_STRETCH_MODE_KEEP_HEIGHT, Rect2() },
		{ "cover, empty image", Vector2(0, 0), Vector2(800, 600), RS::SPLASH_STRETCH_MODE_COVER, Rect2() },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(RS::splash_stretched_rect(c.image, c.window, RS::SplashStretchMode(c.mode)), c.expected) << c.name;
	}
}

TEST(RenderingServerTest, InstanceCreate2IssuesThreeCallsInOrder) {
	RenderingServerRecorder rs;
	const RID instance = rs.instance_create2(RID::from_uint64(11), RID::from_uint64(12));
	EXPECT_EQ(instance, RID::from_uint64(500));
	const std::vector<std::string> expected = { "instance_create", "instance_set_base 500 11", "instance_set_scenario 500 12" };
	EXPECT_EQ(rs.instance_calls, expected);
	EXPECT_EQ(rs.debug_canvas_item_get_rect(RID::from_uint64(3)), Rect2());
}

} // namespace
