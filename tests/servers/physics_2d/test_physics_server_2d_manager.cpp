#include "servers/physics_2d/physics_server_2d.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/ref_counted.h"
#include "tests/support/physics_server_2d_fake.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Creators the managers call; each counts its calls.
class ServerMaker : public Object {
	VXCLASS(ServerMaker, Object);

public:
	int calls = 0;
	Variant make_fake() { return calls++, Variant(memnew(FakePhysicsServer2D)); }
	Variant make_plain_object() { return calls++, Variant(memnew(Object)); }
	Variant make_ref_counted() { return calls++, Variant(memnew(RefCounted)); }
	Variant make_nothing() { return calls++, Variant(); }
};

class PhysicsServer2DManagerTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	PhysicsServer2DManager *manager = nullptr;
	ServerMaker *maker = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		// As the server registration defines it before any engine registers.
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer2DManager::engine_setting_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
		manager = memnew(PhysicsServer2DManager);
		maker = memnew(ServerMaker);
	}
	void TearDown() override {
		memdelete(maker);
		memdelete(manager);
		memdelete(settings);
	}
	Callable fake() { return callable_mp(maker, &ServerMaker::make_fake); }
	std::string hint() {
		return settings->get_custom_property_info()[PhysicsServer2DManager::engine_setting_key].hint_string.utf8().get_data();
	}
};

TEST_F(PhysicsServer2DManagerTest, RegisteredEngineIsCreatedByNameOrAsDefault) {
	EXPECT_EQ(PhysicsServer2DManager::get_singleton(), manager);
	manager->register_server("Fake", fake());
	EXPECT_EQ(manager->new_default_server(), nullptr); // no default yet
	EXPECT_EQ(maker->calls, 0);
	// "DEFAULT", the setting's own default, names no engine.
	EXPECT_EQ(manager->new_server("DEFAULT"), nullptr);
	EXPECT_EQ(manager->new_server("fake"), nullptr); // names are case-sensitive

	PhysicsServer2D *by_name = manager->new_server("Fake");
	ASSERT_NE(by_name, nullptr);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), by_name);
	memdelete(by_name);

	manager->set_default_server("Fake", 0);
	PhysicsServer2D *by_default = manager->new_default_server();
	ASSERT_NE(by_default, nullptr);
	memdelete(by_default);
	EXPECT_EQ(maker->calls, 2);
}

TEST_F(PhysicsServer2DManagerTest, SettingChoicesListNewestFirstAndIgnoreDuplicates) {
	manager->register_server("X", fake());
	manager->register_server("Y", fake());
	manager->register_server("Z", fake());
	EXPECT_EQ(hint(), "DEFAULT,Z,Y,X");

	ErrorCapture errors;
	manager->register_server("Y", callable_mp(maker, &ServerMaker::make_nothing));
	EXPECT_TRUE(errors.contains("Condition \"find_server_id(p_name) != -1\" is true."));
	EXPECT_EQ(manager->get_servers_count(), 3);
	EXPECT_EQ(hint(), "DEFAULT,Z,Y,X");
	// The first record stays.
	PhysicsServer2D *y = manager->new_server("Y");
	EXPECT_NE(y, nullptr);
	memdelete(y);
}

TEST_F(PhysicsServer2DManagerTest, DefaultNeedsAPriorityAboveMinusOneAndAKnownName) {
	manager->register_server("A", fake());
	manager->set_default_server("A", -1);
	EXPECT_EQ(manager->new_default_server(), nullptr);
	ErrorCapture errors;
	manager->set_default_server("Nobody", 100);
	EXPECT_TRUE(errors.contains("Condition \"id == -1\" is true."));
	EXPECT_EQ(manager->new_default_server(), nullptr);
	EXPECT_EQ(maker->calls, 0);
}

TEST_F(PhysicsServer2DManagerTest, DefaultChoiceIsTheHighestPriority) {
	ServerMaker *other = memnew(ServerMaker);
	manager->register_server("A", fake());
	manager->register_server("B", callable_mp(other, &ServerMaker::make_fake));
	manager->set_default_server("B", 5);
	manager->set_default_server("A", 5); // equal priority: B stays
	memdelete(manager->new_default_server());
	EXPECT_EQ(other->calls, 1);
	manager->set_default_server("A", 6);
	memdelete(manager->new_default_server());
	EXPECT_EQ(maker->calls, 1);
	memdelete(other);
}

TEST_F(PhysicsServer2DManagerTest, CreatorsThatGiveNoServer) {
	manager->register_server("Plain", callable_mp(maker, &ServerMaker::make_plain_object));
	manager->register_server("Counted", callable_mp(maker, &ServerMaker::make_ref_counted));
	manager->register_server("Nothing", callable_mp(maker, &ServerMaker::make_nothing));
	const uint64_t objects_before = ObjectDB::object_count();
	{
		ErrorCapture errors;
		// Another class: reported and freed, not leaked.
		EXPECT_EQ(manager->new_server("Plain"), nullptr);
		EXPECT_EQ(manager->new_server("Counted"), nullptr);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	EXPECT_EQ(ObjectDB::object_count(), objects_before);
	{
		ErrorCapture errors;
		EXPECT_EQ(manager->new_server("Nothing"), nullptr);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	// A creator bound to a freed object fails to run: reported, null.
	ServerMaker *gone = memnew(ServerMaker);
	manager->register_server("Gone", callable_mp(gone, &ServerMaker::make_fake));
	memdelete(gone);
	ErrorCapture errors;
	EXPECT_EQ(manager->new_server("Gone"), nullptr);
	EXPECT_TRUE(errors.contains("Condition \"ce.error != Callable::CallError::CALL_OK\" is true. Returning: nullptr"));
}

TEST_F(PhysicsServer2DManagerTest, ServerNamesByIndex) {
	manager->register_server("A", fake());
	EXPECT_EQ(manager->get_server_name(0), "A");
	EXPECT_EQ(manager->find_server_id("A"), 0);
	EXPECT_EQ(manager->find_server_id("B"), -1);
	for (int bad : { -1, 1 }) {
		ErrorCapture errors;
		EXPECT_EQ(manager->get_server_name(bad), String());
		EXPECT_EQ(errors.count_reports(), 1u) << bad;
	}
}

} // namespace
