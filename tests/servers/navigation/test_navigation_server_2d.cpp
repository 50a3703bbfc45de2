#include "servers/navigation/navigation_server_2d.h"

#include "core/config/project_settings.h"
#include "core/object/message_queue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class NavigationServer2DTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_class<NavigationPathQueryParameters2D>();
		ClassDB::register_class<NavigationPathQueryResult2D>();
		ClassDB::register_abstract_class<NavigationServer2D>();
		ClassDB::register_class<NavigationServer2DDummy>();
	}
	void SetUp() override {
		settings = memnew(ProjectSettings);
		queue = memnew(MessageQueue);
	}
	void TearDown() override {
		memdelete(queue);
		memdelete(settings);
	}
};

TEST_F(NavigationServer2DTest, SettingsAreRegisteredAndLoaded) {
	settings->set_setting("debug/shapes/navigation/2d/agent_path_point_size", 2.5);
	NavigationServer2D *server = memnew(NavigationServer2DDummy);
	EXPECT_EQ(NavigationServer2D::get_singleton(), server);
	EXPECT_EQ(float(settings->get_setting("navigation/2d/default_link_connection_radius")), 4.0f);
	EXPECT_EQ(float(settings->get_setting("navigation/2d/default_cell_size")), 1.0f);
	EXPECT_FLOAT_EQ(server->get_debug_navigation_agent_path_point_size(), 2.5f);
	EXPECT_EQ(server->get_debug_avoidance_obstacles_static_face_pushin_color(), Color(1, 0, 0, 0));
	EXPECT_TRUE(server->get_debug_avoidance_enable_obstacles_static());
	// 2D setters only store: no floor, no signal.
	server->set_debug_navigation_agent_path_point_size(0.01f);
	EXPECT_FLOAT_EQ(server->get_debug_navigation_agent_path_point_size(), 0.01f);
	EXPECT_FALSE(queue->has_pending());
	server->set_debug_navigation_enabled(true);
	EXPECT_TRUE(queue->has_pending());
	queue->flush();
	memdelete(server);
	EXPECT_EQ(NavigationServer2D::get_singleton(), nullptr);
}

TEST_F(NavigationServer2DTest, AStrayServerNeitherRegistersSettingsNorUnregistersParsers) {
	NavigationServer2D *server = memnew(NavigationServer2DDummy);
	const RID parser = NavigationServer2D::get_geometry_parsers().create();
	settings->clear("navigation/2d/default_cell_size");
	NavigationServer2D *stray = nullptr;
	{
		ErrorCapture errors;
		stray = memnew(NavigationServer2DDummy);
		EXPECT_TRUE(errors.contains("Condition \"singleton != nullptr\" is true."));
	}
	EXPECT_FALSE(settings->has_setting("navigation/2d/default_cell_size"));
	memdelete(stray);
	EXPECT_TRUE(NavigationServer2D::get_geometry_parsers().owner.owns(parser));
	EXPECT_EQ(NavigationServer2D::get_singleton(), server);
	memdelete(server);
	EXPECT_EQ(NavigationServer2D::get_geometry_parsers().count(), 0u);
}

TEST_F(NavigationServer2DTest, TheDummyAnswersEmpty) {
	NavigationServer2D *server = memnew(NavigationServer2DDummy);
	EXPECT_EQ(server->region_get_bounds(RID()), Rect2());
	EXPECT_EQ(server->region_get_transform(RID()), Transform2D());
	EXPECT_EQ(server->map_get_merge_rasterizer_cell_scale(RID()), 1.0f);
	EXPECT_TRUE(server->map_get_agents(RID()).is_typed());
	EXPECT_FALSE(server->is_baking_navigation_polygon(Ref<Resource>()));
	EXPECT_TRUE(ClassDB::has_method("NavigationServer2D", "obstacle_set_avoidance_enabled"));
	EXPECT_FALSE(ClassDB::has_method("NavigationServer2D", "physics_process"));
	memdelete(server);
}

} // namespace
