#include "servers/text/text_server.h"
#include "tests/servers/text/fake_text_server.h"

#include "core/object/callable_method_pointer.h"
#include "core/os/main_loop.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SignalLog : public Object {
	VXCLASS(SignalLog, Object);

public:
	std::vector<std::string> events;
	void added(const StringName &p_name) { events.push_back("+" + std::string(String(p_name).utf8().get_data())); }
	void removed(const StringName &p_name) { events.push_back("-" + std::string(String(p_name).utf8().get_data())); }
};

class NotifiedLoop : public MainLoop {
	VXCLASS(NotifiedLoop, MainLoop);

public:
	int text_server_changes = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TEXT_SERVER_CHANGED) {
			text_server_changes++;
		}
	}
};

Ref<FakeTextServer> make_server(const char *p_name) {
	Ref<FakeTextServer> server;
	server.instantiate();
	server->name = p_name;
	return server;
}

class TextServerManagerTest : public ::testing::Test {
protected:
	TextServerManager *manager = nullptr;
	SignalLog log;

	void SetUp() override {
		TextServerManager::initialize_class();
		manager = memnew(TextServerManager);
		manager->connect("interface_added", callable_mp(&log, &SignalLog::added));
		manager->connect("interface_removed", callable_mp(&log, &SignalLog::removed));
	}
	void TearDown() override {
		memdelete(manager);
		EXPECT_EQ(TextServerManager::get_singleton(), nullptr);
	}
};

TEST_F(TextServerManagerTest, RegistersFindsAndLists) {
	EXPECT_EQ(TextServerManager::get_singleton(), manager);
	EXPECT_TRUE(manager->get_interfaces().is_empty());
	Ref<FakeTextServer> dummy = make_server("Dummy");
	manager->add_interface(dummy);
	EXPECT_EQ(manager->get_interface_count(), 1);
	EXPECT_EQ(manager->get_interface(0), dummy);
	EXPECT_EQ(manager->find_interface("Dummy"), dummy);
	{
		ErrorCapture errors;
		EXPECT_TRUE(manager->find_interface("dummy").is_null());
		EXPECT_TRUE(manager->get_interface(-1).is_null());
		EXPECT_TRUE(manager->get_interface(1).is_null());
		manager->add_interface(dummy);
		EXPECT_TRUE(errors.contains("TextServer: Interface was already added."));
		EXPECT_TRUE(errors.contains("Interface not found."));
	}
	EXPECT_EQ(log.events, (std::vector<std::string>{ "+Dummy" }));

	Ref<FakeTextServer> a = make_server("A");
	Ref<FakeTextServer> b = make_server("A");
	manager->add_interface(a);
	manager->add_interface(b);
	EXPECT_EQ(manager->find_interface("A"), a); // the lower index wins
	Array listed = manager->get_interfaces();
	ASSERT_EQ(listed.size(), 3);
	Dictionary second = listed[1];
	EXPECT_EQ(second.keys()[0], Variant("id"));
	EXPECT_EQ(int64_t(second["id"]), 1);
	EXPECT_EQ(String(second["name"]), String("A"));

	manager->remove_interface(a);
	EXPECT_EQ(manager->get_interface(1), b);
}

TEST_F(TextServerManagerTest, PrimaryInterface) {
	NotifiedLoop *loop = memnew(NotifiedLoop);
	TestOS::get()->main_loop = loop;
	Ref<FakeTextServer> dummy = make_server("Dummy");
	manager->add_interface(dummy);
	manager->set_primary_interface(dummy);
	manager->set_primary_interface(dummy);
	EXPECT_EQ(loop->text_server_changes, 2);
	{
		ErrorCapture errors;
		manager->remove_interface(dummy);
		EXPECT_TRUE(errors.contains("TextServer: Can't remove primary interface."));
	}
	manager->set_primary_interface(Ref<TextServer>());
	EXPECT_EQ(loop->text_server_changes, 2);
	manager->remove_interface(dummy);
	EXPECT_EQ(log.events, (std::vector<std::string>{ "+Dummy", "-Dummy" }));

	// A primary that was never added still works and is not listed.
	Ref<FakeTextServer> outside = make_server("Outside");
	manager->set_primary_interface(outside);
	EXPECT_EQ(manager->get_primary_interface(), outside);
	EXPECT_TRUE(manager->get_interfaces().is_empty());
	TestOS::get()->main_loop = nullptr;
	memdelete(loop);
}

TEST_F(TextServerManagerTest, DestroyingEmptiesSilently) {
	manager->add_interface(make_server("Dummy"));
	manager->add_interface(make_server("Other"));
	memdelete(manager);
	manager = memnew(TextServerManager);
	EXPECT_EQ(log.events, (std::vector<std::string>{ "+Dummy", "+Other" }));
}

} // namespace
