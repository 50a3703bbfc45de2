#include "servers/navigation/navigation_server_manager.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 3D server that counts its life-cycle calls.
class CountingServer3D : public NavigationServer3DDummy {
	VXCLASS(CountingServer3D, NavigationServer3DDummy);

public:
	static int inits;
	static int finishes;
	void init() override { inits++; }
	void finish() override { finishes++; }
};
int CountingServer3D::inits = 0;
int CountingServer3D::finishes = 0;

class ServerMaker : public Object {
	VXCLASS(ServerMaker, Object);

public:
	int calls = 0;
	Variant make_counting() { return calls++, Variant(memnew(CountingServer3D)); }
	Variant make_plain_object() { return calls++, Variant(memnew(Object)); }
};

class NavigationServerManagerTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;
	ServerMaker *maker = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<NavigationServer2D>();
		ClassDB::register_class<NavigationServer2DDummy>();
		ClassDB::register_abstract_class<NavigationServer3D>();
		ClassDB::register_class<NavigationServer3DDummy>();
		ClassDB::register_class<CountingServer3D>();
		ClassDB::register_class<NavigationServer2DManager>();
		ClassDB::register_class<NavigationServer3DManager>();
		ClassDB::register_class<ServerMaker>();
	}
	void SetUp() override {
		settings = memnew(ProjectSettings);
		queue = memnew(MessageQueue);
		maker = memnew(ServerMaker);
		CountingServer3D::inits = CountingServer3D::finishes = 0;
		// As the server registration does at start-up.
		for (const char *key : { NavigationServer2DManager::setting_property_name, NavigationServer3DManager::setting_property_name }) {
			_GLOBAL_DEF(PropertyInfo(Variant::STRING, key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
		}
		NavigationServer2DManager::initialize_server_manager();
		NavigationServer3DManager::initialize_server_manager();
		NavigationServer3DManager::get_singleton()->register_server("Dummy", callable_static_fp(&NavigationServer3DManager::create_dummy_server_callback));
		NavigationServer2DManager::get_singleton()->register_server("Dummy", callable_static_fp(&NavigationServer2DManager::create_dummy_server_callback));
	}
	void TearDown() override {
		NavigationServer2DManager::finalize_server_manager();
		NavigationServer3DManager::finalize_server_manager();
		memdelete(maker);
		memdelete(queue);
		memdelete(settings);
	}
	NavigationServer3DManager *manager() { return NavigationServer3DManager::get_singleton(); }
	std::string hint(const char *p_key) { return settings->get_custom_property_info()[p_key].hint_string.utf8().get_data(); }
};

TEST_F(NavigationServerManagerTest, TheDefaultServerIsCreatedAndInitialisedOnce) {
	manager()->register_server("OrvexNavigation3D", callable_mp(maker, &ServerMaker::make_counting));
	manager()->set_default_server("OrvexNavigation3D", 0);
	manager()->set_default_server("Dummy", 0); // equal priority: the first stays
	EXPECT_EQ(hint("navigation/3d/navigation_engine"), "DEFAULT,OrvexNavigation3D,Dummy");

	NavigationServer3DManager::initialize_server();
	ASSERT_NE(NavigationServer3D::get_singleton(), nullptr);
	EXPECT_EQ(NavigationServer3D::get_singleton()->get_class(), "CountingServer3D");
	EXPECT_EQ(CountingServer3D::inits, 1);
	{
		ErrorCapture errors;
		NavigationServer3DManager::initialize_server();
		EXPECT_TRUE(errors.contains("Condition \"navigation_server_3d != nullptr\" is true."));
	}
	NavigationServer3DManager::finalize_server();
	EXPECT_EQ(CountingServer3D::finishes, 1);
	EXPECT_EQ(NavigationServer3D::get_singleton(), nullptr);
	ErrorCapture errors;
	NavigationServer3DManager::finalize_server();
	EXPECT_TRUE(errors.contains("Parameter \"navigation_server_3d\" is null."));
}

TEST_F(NavigationServerManagerTest, TheSettingNamesTheServerAndUnknownNamesFallBackToTheDefault) {
	manager()->register_server("OrvexNavigation3D", callable_mp(maker, &ServerMaker::make_counting));
	manager()->set_default_server("OrvexNavigation3D", 0);
	settings->set_setting("navigation/3d/navigation_engine", "Dummy");
	NavigationServer3DManager::initialize_server();
	EXPECT_EQ(NavigationServer3D::get_singleton()->get_class(), "NavigationServer3DDummy");
	EXPECT_EQ(maker->calls, 0);
	NavigationServer3DManager::finalize_server();

	settings->set_setting("navigation/3d/navigation_engine", "Nowhere");
	ErrorCapture errors;
	NavigationServer3DManager::initialize_server();
	EXPECT_EQ(NavigationServer3D::get_singleton()->get_class(), "CountingServer3D");
	EXPECT_EQ(errors.count_reports(), 0u);
	NavigationServer3DManager::finalize_server();
}

TEST_F(NavigationServerManagerTest, ACreatorOfTheWrongClassIsFreedAndTheDummyTakesOver) {
	manager()->register_server("Broken", callable_mp(maker, &ServerMaker::make_plain_object));
	manager()->set_default_server("Broken", 3);
	{
		ErrorCapture errors;
		NavigationServer3DManager::initialize_server();
		EXPECT_TRUE(errors.contains("it is freed"));
		EXPECT_FALSE(errors.contains("Fall back to dummy server")); // verbose only
	}
	EXPECT_EQ(maker->calls, 1);
	EXPECT_EQ(NavigationServer3D::get_singleton()->get_class(), "NavigationServer3DDummy");
	NavigationServer3DManager::finalize_server();
}

TEST_F(NavigationServerManagerTest, VerboseFallbackIsAnErrorIn3DAndAWarningIn2D) {
	OS::get_singleton()->set_verbose_stdout(true);
	ErrorCapture errors;
	NavigationServer3DManager::initialize_server();
	NavigationServer2DManager::initialize_server();
	OS::get_singleton()->set_verbose_stdout(false);
	EXPECT_TRUE(errors.contains("ERROR: Failed to initialize NavigationServer3D. Fall back to dummy server."));
	EXPECT_TRUE(errors.contains("WARNING: Failed to initialize NavigationServer2D. Fall back to dummy server."));
	EXPECT_EQ(NavigationServer2D::get_singleton()->get_class(), "NavigationServer2DDummy");
	NavigationServer2DManager::finalize_server();
	NavigationServer3DManager::finalize_server();
}

TEST_F(NavigationServerManagerTest, RegistryErrorsChangeNothing) {
	ErrorCapture errors;
	manager()->register_server("Dummy", Callable());
	EXPECT_TRUE(errors.contains("Condition \"find_server_id(p_name) != -1\" is true."));
	manager()->set_default_server("Missing", 5);
	EXPECT_TRUE(errors.contains("Condition \"id == -1\" is true."));
	EXPECT_EQ(manager()->get_servers_count(), 1);
	EXPECT_EQ(manager()->get_server_name(1), String());
	EXPECT_EQ(manager()->get_server_name(-1), String());
	EXPECT_EQ(manager()->new_default_server(), nullptr);
	NavigationServer3DManager::initialize_server_manager();
	EXPECT_TRUE(errors.contains("Condition \"singleton != nullptr\" is true."));
}

} // namespace
