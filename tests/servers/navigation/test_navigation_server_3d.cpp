#include "servers/navigation/navigation_server_3d.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class SignalCounter : public Object {
	VXCLASS(SignalCounter, Object);

public:
	int navigation = 0;
	int avoidance = 0;
	void on_navigation() { navigation++; }
	void on_avoidance() { avoidance++; }
};

class NavigationServer3DTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_class<NavigationPathQueryParameters3D>();
		ClassDB::register_class<NavigationPathQueryResult3D>();
		ClassDB::register_abstract_class<NavigationServer3D>();
		ClassDB::register_class<NavigationServer3DDummy>();
		ClassDB::register_class<SignalCounter>();
	}
	void SetUp() override {
		settings = memnew(ProjectSettings);
		queue = memnew(MessageQueue);
	}
	void TearDown() override {
		memdelete(queue);
		memdelete(settings);
	}
	Variant setting(const char *p_key) { return settings->get_setting(p_key); }
};

TEST_F(NavigationServer3DTest, FirstServerIsTheSingletonAndAStrayOneLeavesItAlone) {
	EXPECT_EQ(NavigationServer3D::get_singleton(), nullptr);
	NavigationServer3D *server = memnew(NavigationServer3DDummy);
	EXPECT_EQ(NavigationServer3D::get_singleton(), server);
	const RID parser = NavigationServer3D::get_geometry_parsers().create();

	NavigationServer3D *stray = nullptr;
	{
		ErrorCapture errors;
		stray = memnew(NavigationServer3DDummy);
		EXPECT_TRUE(errors.contains("Condition \"singleton != nullptr\" is true."));
	}
	memdelete(stray);
	EXPECT_EQ(NavigationServer3D::get_singleton(), server);
	EXPECT_EQ(NavigationServer3D::get_geometry_parsers().count(), 1u);

	memdelete(server);
	EXPECT_EQ(NavigationServer3D::get_singleton(), nullptr);
	// Destroying the live server unregistered its parsers.
	EXPECT_EQ(NavigationServer3D::get_geometry_parsers().count(), 0u);
	EXPECT_FALSE(NavigationServer3D::get_geometry_parsers().owner.owns(parser));
}

// The base class bodies of the registry operations, reached through a server
// that keeps them.
class RegistryServer : public NavigationServer3DDummy {
public:
	RID source_geometry_parser_create() override { return NavigationServer3D::source_geometry_parser_create(); }
	void source_geometry_parser_set_callback(RID p_parser, const Callable &p_callback) override {
		NavigationServer3D::source_geometry_parser_set_callback(p_parser, p_callback);
	}
	void free_rid(RID p_rid) override { NavigationServer3D::free_rid(p_rid); }
};

TEST_F(NavigationServer3DTest, ParsersKeepCreationOrderAndFreeingIsSilentForOtherRids) {
	RegistryServer *server = memnew(RegistryServer);
	auto &registry = NavigationServer3D::get_geometry_parsers();
	const RID a = server->source_geometry_parser_create();
	const RID b = server->source_geometry_parser_create();
	const RID c = server->source_geometry_parser_create();
	ASSERT_EQ(registry.count(), 3u);
	EXPECT_TRUE(registry.parsers[0]->callback.is_null()); // no callback yet

	SignalCounter target;
	server->source_geometry_parser_set_callback(c, callable_mp(&target, &SignalCounter::on_navigation));
	server->free_rid(b);
	ASSERT_EQ(registry.count(), 2u);
	EXPECT_EQ(registry.parsers[0]->self, a);
	EXPECT_EQ(registry.parsers[1]->self, c);
	EXPECT_FALSE(registry.parsers[1]->callback.is_null());

	{
		ErrorCapture errors;
		server->free_rid(b); // twice: silent
		server->free_rid(RID()); // not a parser: silent
		server->free_rid(RID::from_uint64(0x123400000007));
		EXPECT_EQ(errors.count_reports(), 0u);
		server->source_geometry_parser_set_callback(b, Callable());
		EXPECT_TRUE(errors.contains("Parameter \"parser\" is null."));
	}
	EXPECT_EQ(registry.count(), 2u);
	memdelete(server);
	EXPECT_EQ(registry.count(), 0u);
}

TEST_F(NavigationServer3DTest, ANewProjectGetsEveryDefault) {
	NavigationServer3D *server = memnew(NavigationServer3DDummy);
	EXPECT_EQ(float(setting("navigation/3d/default_cell_size")), 0.25f);
	EXPECT_EQ(Vector3(setting("navigation/3d/default_up")), Vector3(0, 1, 0));
	EXPECT_EQ(bool(setting("navigation/3d/use_edge_connections")), true);
	EXPECT_EQ(Color(setting("debug/shapes/avoidance/3d/obstacles_static_face_pushin_color")), Color(1, 0, 0, 0));
	EXPECT_EQ(server->get_debug_navigation_geometry_face_color(), Color(0.5, 1, 1, 0.4));
	EXPECT_EQ(server->get_debug_avoidance_obstacles_static_edge_pushout_color(), Color(1, 1, 0, 1));
	EXPECT_TRUE(server->get_debug_navigation_enable_agent_paths_xray());
	EXPECT_EQ(server->get_debug_navigation_agent_path_point_size(), 4.0f);
	EXPECT_FALSE(server->get_debug_enabled());
	EXPECT_TRUE(server->get_debug_navigation_geometry_face_material().is_null());
	memdelete(server);
}

TEST_F(NavigationServer3DTest, PointSizeSetterFloorsButTheProjectValueIsKept) {
	settings->set_setting("debug/shapes/navigation/3d/agent_path_point_size", 0.02);
	NavigationServer3D *server = memnew(NavigationServer3DDummy);
	EXPECT_FLOAT_EQ(server->get_debug_navigation_agent_path_point_size(), 0.02f);
	server->set_debug_navigation_agent_path_point_size(0.05f);
	EXPECT_FLOAT_EQ(server->get_debug_navigation_agent_path_point_size(), 0.1f);
	server->set_debug_navigation_agent_path_point_size(2.0f);
	EXPECT_FLOAT_EQ(server->get_debug_navigation_agent_path_point_size(), 2.0f);
	memdelete(server);
}

TEST_F(NavigationServer3DTest, OlderSharedDebugSettingsMoveIntoTheMissingKeys) {
	const Color old_color(0.1, 0.2, 0.3, 1);
	const Color own_2d(0.9, 0.9, 0.9, 1);
	// Only the older key.
	settings->set_setting("debug/shapes/navigation/edge_connection_color", old_color);
	// The older key with the 2D key present.
	settings->set_setting("debug/shapes/navigation/geometry_edge_color", old_color);
	settings->set_setting("debug/shapes/navigation/2d/geometry_edge_color", own_2d);
	// The older key with both new keys present.
	settings->set_setting("debug/shapes/navigation/agent_path_color", old_color);
	settings->set_setting("debug/shapes/navigation/2d/agent_path_color", own_2d);
	settings->set_setting("debug/shapes/navigation/3d/agent_path_color", own_2d);
	// An x-ray key has a 3D target only.
	settings->set_setting("debug/shapes/navigation/enable_edge_lines_xray", false);
	// The one older obstacle switch feeds both dimensions.
	settings->set_setting("debug/shapes/avoidance/enable_obstacles_radius", false);

	NavigationServer3D *server = memnew(NavigationServer3DDummy);
	EXPECT_EQ(Color(setting("debug/shapes/navigation/2d/edge_connection_color")), old_color);
	EXPECT_EQ(server->get_debug_navigation_edge_connection_color(), old_color);
	EXPECT_FALSE(settings->has_setting("debug/shapes/navigation/edge_connection_color"));

	EXPECT_EQ(Color(setting("debug/shapes/navigation/2d/geometry_edge_color")), own_2d);
	EXPECT_EQ(server->get_debug_navigation_geometry_edge_color(), old_color);
	EXPECT_FALSE(settings->has_setting("debug/shapes/navigation/geometry_edge_color"));

	EXPECT_EQ(server->get_debug_navigation_agent_path_color(), own_2d);
	EXPECT_TRUE(settings->has_setting("debug/shapes/navigation/agent_path_color"));

	EXPECT_FALSE(server->get_debug_navigation_enable_edge_lines_xray());
	EXPECT_FALSE(settings->has_setting("debug/shapes/navigation/2d/enable_edge_lines_xray"));

	for (const char *key : { "debug/shapes/avoidance/2d/enable_obstacles_radius", "debug/shapes/avoidance/2d/enable_obstacles_static" }) {
		EXPECT_FALSE(bool(setting(key))) << key;
	}
	EXPECT_FALSE(server->get_debug_avoidance_enable_obstacles_radius());
	EXPECT_FALSE(server->get_debug_avoidance_enable_obstacles_static());
	EXPECT_FALSE(settings->has_setting("debug/shapes/avoidance/enable_obstacles_radius"));
	memdelete(server);
}

TEST_F(NavigationServer3DTest, EachViewEmitsOncePerFlushWhateverTheNumberOfChanges) {
	NavigationServer3D *server = memnew(NavigationServer3DDummy);
	SignalCounter counter;
	server->connect("navigation_debug_changed", callable_mp(&counter, &SignalCounter::on_navigation));
	server->connect("avoidance_debug_changed", callable_mp(&counter, &SignalCounter::on_avoidance));

	server->set_debug_navigation_enable_edge_lines(true);
	server->set_debug_navigation_enable_edge_lines(false);
	server->set_debug_navigation_enable_edge_lines(true);
	server->set_debug_navigation_geometry_face_color(Color(1, 1, 1, 1)); // no signal of its own
	queue->flush();
	EXPECT_EQ(counter.navigation, 1);
	EXPECT_EQ(counter.avoidance, 0);

	// Unchanged value: both views still emit once.
	server->set_debug_enabled(false);
	queue->flush();
	EXPECT_EQ(counter.navigation, 2);
	EXPECT_EQ(counter.avoidance, 1);

	server->set_debug_avoidance_enable_obstacles_static(true);
	server->set_debug_navigation_enable_edge_lines_xray(true); // x-ray: no signal
	queue->flush();
	EXPECT_EQ(counter.navigation, 2);
	EXPECT_EQ(counter.avoidance, 2);
	memdelete(server);
}

TEST_F(NavigationServer3DTest, TheDummyAnswersEmpty) {
	NavigationServer3D *server = memnew(NavigationServer3DDummy);
	EXPECT_EQ(server->map_create(), RID());
	EXPECT_EQ(server->map_get_merge_rasterizer_cell_scale(RID()), 1.0f);
	EXPECT_EQ(server->map_get_cell_size(RID()), 0.0f);
	EXPECT_TRUE(server->get_maps().is_typed());
	EXPECT_EQ(server->get_maps().size(), 0);
	EXPECT_TRUE(server->map_get_regions(RID()).is_typed());
	EXPECT_EQ(server->region_get_transform(RID()), Transform3D());
	EXPECT_EQ(server->map_get_path(RID(), Vector3(), Vector3(1, 1, 1), true, 1).size(), 0);
	EXPECT_EQ(server->source_geometry_parser_create(), RID());
	EXPECT_EQ(server->get_process_info(NavigationServer3D::INFO_AGENT_COUNT), 0);
	EXPECT_EQ(server->get_baking_navigation_mesh_step_text(Ref<Resource>()), String());
	memdelete(server);
}

// A server that records what its path operations received.
class QueryRecorder : public NavigationServer3DDummy {
public:
	int queries = 0;
	bool callback_was_null = false;
	uint32_t layers_seen = 0;
	void query_path(const Ref<NavigationPathQueryParameters3D> &, const Ref<NavigationPathQueryResult3D> &, const Callable &p_callback) override {
		queries++;
		callback_was_null = p_callback.is_null();
	}
	Vector<Vector3> map_get_path(RID, const Vector3 &, const Vector3 &, bool, uint32_t p_navigation_layers) override {
		layers_seen = p_navigation_layers;
		return Vector<Vector3>();
	}
};

TEST_F(NavigationServer3DTest, OlderSignaturesReachTheCurrentOperations) {
	QueryRecorder *server = memnew(QueryRecorder);
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("NavigationServer3D", "query_path");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *old_query = ClassDB::get_method_with_compatibility("NavigationServer3D", "query_path", hashes[0]);
	ASSERT_NE(old_query, nullptr);
	Ref<NavigationPathQueryParameters3D> parameters;
	parameters.instantiate();
	Ref<NavigationPathQueryResult3D> result;
	result.instantiate();
	const Variant a0(parameters.ptr()), a1(result.ptr());
	const Variant *args[] = { &a0, &a1 };
	Callable::CallError ce;
	old_query->call(server, args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(server->queries, 1);
	EXPECT_TRUE(server->callback_was_null);

	// Four arguments from a script: the layers default to 1.
	server->call("map_get_path", RID(), Vector3(), Vector3(1, 0, 0), true);
	EXPECT_EQ(server->layers_seen, 1u);
	memdelete(server);
}

TEST_F(NavigationServer3DTest, ParsersCreatedAndFreedFromManyThreadsStayListedOnce) {
	auto &registry = NavigationServer3D::get_geometry_parsers();
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&registry] {
			for (int i = 0; i < 200; i++) {
				const RID parser = registry.create();
				if (i % 2) {
					registry.free(parser);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(registry.count(), 400u);
	for (uint32_t i = 0; i < registry.parsers.size(); i++) {
		ASSERT_TRUE(registry.owner.owns(registry.parsers[i]->self));
	}
	registry.clear();
	EXPECT_EQ(registry.count(), 0u);
}

TEST_F(NavigationServer3DTest, ScriptsReachTheInterfaceInItsOrder) {
	const StringName cls("NavigationServer3D");
	for (const char *name : { "map_get_path", "query_path", "agent_set_use_3d_avoidance", "free_rid", "set_debug_enabled", "get_process_info" }) {
		EXPECT_TRUE(ClassDB::has_method(cls, name)) << name;
	}
	for (const char *name : { "process", "physics_process", "init", "sync", "finish", "get_baking_navigation_mesh_step_text" }) {
		EXPECT_FALSE(ClassDB::has_method(cls, name)) << name;
	}
	EXPECT_TRUE(ClassDB::has_signal(cls, "map_changed"));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant(cls, "INFO_OBSTACLE_COUNT", &valid), 9);
	EXPECT_TRUE(valid);
}

} // namespace
