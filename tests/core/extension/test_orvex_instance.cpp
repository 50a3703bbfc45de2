// The embedded-engine handle: loading the host's code, starting through
// main control's hooks, stepping, forwarding focus and pause to the main
// loop, and stopping.
#include "core/extension/orvex_instance.h"

#include "core/extension/vxextension_manager.h"
#include "core/os/main_loop.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> events;
Error setup2_result = OK;
int start_result = 0;
bool iteration_result = false;

Error hook_setup2(bool p_splash) {
	events.push_back(p_splash ? "setup2:splash" : "setup2");
	return setup2_result;
}
int hook_start() {
	events.push_back("start");
	return start_result;
}
bool hook_iteration() {
	events.push_back("iteration");
	return iteration_result;
}
void hook_events() {
	events.push_back("events");
}

class RecordingLoop : public MainLoop {
	VXCLASS(RecordingLoop, MainLoop);

protected:
	void _notification(int p_what) { events.push_back("notify:" + std::to_string(p_what)); }

public:
	void initialize() override { events.push_back("loop:initialize"); }
	void finalize() override { events.push_back("loop:finalize"); }
};

uint8_t host_entry(VXExtensionInterfaceGetProcAddress, VXExtensionClassLibraryPtr, VXExtensionInitialization *r_init) {
	events.push_back("host:entry");
	r_init->minimum_initialization_level = VXExtension::INITIALIZATION_LEVEL_SCENE;
	r_init->userdata = nullptr;
	r_init->initialize = [](void *, int32_t) {};
	r_init->deinitialize = [](void *, int32_t) {};
	return 1;
}
uint8_t failing_entry(VXExtensionInterfaceGetProcAddress, VXExtensionClassLibraryPtr, VXExtensionInitialization *) {
	return 0;
}

class OrvexInstanceTest : public testing::Test {
protected:
	RecordingLoop loop;
	OrvexInstance *instance = nullptr;

	void SetUp() override {
		events.clear();
		setup2_result = OK;
		start_result = 0;
		iteration_result = false;
		OrvexInstance::Hooks hooks;
		hooks.setup2 = &hook_setup2;
		hooks.start = &hook_start;
		hooks.iteration = &hook_iteration;
		hooks.process_events = &hook_events;
		OrvexInstance::set_hooks(hooks);
		TestOS::get()->set_main_loop(&loop);
		instance = memnew(OrvexInstance);
	}
	void TearDown() override {
		memdelete(instance);
		TestOS::get()->delete_main_loop();
		OrvexInstance::set_hooks(OrvexInstance::Hooks());
	}
};

} // namespace

TEST_F(OrvexInstanceTest, HostRunsTheGameFromStartToStop) {
	EXPECT_FALSE(instance->is_started());
	ASSERT_TRUE(instance->start());
	EXPECT_TRUE(instance->is_started());
	EXPECT_EQ(events, (std::vector<std::string>{ "setup2:splash", "start", "loop:initialize" }));

	events.clear();
	EXPECT_FALSE(instance->iteration());
	iteration_result = true;
	EXPECT_TRUE(instance->iteration());
	instance->focus_in();
	instance->focus_out();
	instance->pause();
	instance->resume();
	instance->stop();
	EXPECT_FALSE(instance->is_started());
	const std::vector<std::string> expected = { "events", "iteration", "events", "iteration", "notify:2016", "notify:2017", "notify:2015", "notify:2014", "loop:finalize" };
	EXPECT_EQ(events, expected);

	// Stopped: notifications and a second stop do nothing.
	events.clear();
	instance->focus_in();
	instance->stop();
	EXPECT_TRUE(events.empty());
}

TEST_F(OrvexInstanceTest, FailedStartsInitializeNoMainLoop) {
	setup2_result = ERR_CANT_CREATE;
	EXPECT_FALSE(instance->start());
	EXPECT_FALSE(instance->is_started());
	EXPECT_EQ(events, (std::vector<std::string>{ "setup2:splash" }));

	events.clear();
	setup2_result = OK;
	start_result = 1;
	EXPECT_FALSE(instance->start());
	EXPECT_FALSE(instance->is_started());
	EXPECT_EQ(events, (std::vector<std::string>{ "setup2:splash", "start" }));
}

TEST_F(OrvexInstanceTest, IterationBeforeStartAsksTheHostToStop) {
	ErrorCapture errors;
	EXPECT_TRUE(instance->iteration());
	EXPECT_TRUE(events.empty());
	EXPECT_TRUE(errors.contains("OrvexInstance::iteration() called before a successful start()."));
}

TEST_F(OrvexInstanceTest, StartWithoutHooksFails) {
	OrvexInstance::set_hooks(OrvexInstance::Hooks());
	ErrorCapture errors;
	EXPECT_FALSE(instance->start());
	EXPECT_TRUE(errors.contains("Main control has not installed its start-up hooks."));
}

TEST_F(OrvexInstanceTest, InitializeLoadsTheHostAsTheMainExtension) {
	VXExtension::initialize_interface();
	VXExtensionManager *manager = memnew(VXExtensionManager);
	EXPECT_TRUE(instance->initialize(&host_entry));
	EXPECT_TRUE(manager->is_extension_loaded("liborvex://main"));
	EXPECT_EQ(events, (std::vector<std::string>{ "host:entry" }));
	// Already loaded, then refused by its entry: both are failures.
	EXPECT_FALSE(instance->initialize(&host_entry));
	manager->unload_extension("liborvex://main");
	{
		ErrorCapture errors;
		EXPECT_FALSE(instance->initialize(&failing_entry));
	}
	memdelete(manager);
	VXExtension::finalize_interface();
	ErrorCapture errors;
	EXPECT_FALSE(instance->initialize(&host_entry));
}
