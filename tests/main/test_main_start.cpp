// Pieces of the second setup phase that stand alone: the physics server
// choice and the boot splash's reports.
#include "main/main_startup_state.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "drivers/register_driver_types.h"
#include "tests/support/physics_server_2d_fake.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class FakeMaker : public Object {
	VXCLASS(FakeMaker, Object);

public:
	int calls = 0;
	Variant make() { return calls++, Variant(memnew(FakePhysicsServer2D)); }
};

class PhysicsChoiceTest : public testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	FakeMaker *maker = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer2DManager::engine_setting_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
		main_startup_state().physics_server_2d_manager = memnew(PhysicsServer2DManager);
		maker = memnew(FakeMaker);
	}
	void TearDown() override {
		finalize_physics();
		main_delete(main_startup_state().physics_server_2d_manager);
		memdelete(maker);
		memdelete(settings);
	}
};

} // namespace

TEST_F(PhysicsChoiceTest, NamedServerThenDefaultThenWarning) {
	PhysicsServer2DManager *manager = main_startup_state().physics_server_2d_manager;
	manager->register_server("Fake", callable_mp(maker, &FakeMaker::make));
	settings->set_setting(PhysicsServer2DManager::engine_setting_key, "Fake");
	{
		ErrorCapture errors;
		initialize_physics();
		EXPECT_FALSE(errors.contains("PhysicsServer2D;"));
	}
	FakePhysicsServer2D *server = Object::cast_to<FakePhysicsServer2D>(main_startup_state().physics_server_2d);
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(maker->calls, 1);
	finalize_physics();
	EXPECT_EQ(main_startup_state().physics_server_2d, nullptr);

	// An unregistered name falls back to the default without a report.
	manager->set_default_server("Fake", 1);
	settings->set_setting(PhysicsServer2DManager::engine_setting_key, "Missing");
	{
		ErrorCapture errors;
		initialize_physics();
		EXPECT_FALSE(errors.contains("PhysicsServer2D;"));
	}
	EXPECT_NE(main_startup_state().physics_server_2d, nullptr);
	EXPECT_EQ(maker->calls, 2);
}

// With no server to make in either dimension, each falls back to its dummy
// with one warning, 3D first.
TEST_F(PhysicsChoiceTest, NothingRegisteredWarnsOnceEachAndUsesTheDummies) {
	ErrorCapture errors;
	initialize_physics();
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the physics/3d/physics_engine project setting to Dummy."));
	EXPECT_TRUE(errors.contains("Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the physics/2d/physics_engine project setting to Dummy."));
	ASSERT_NE(main_startup_state().physics_server_3d, nullptr);
	ASSERT_NE(main_startup_state().physics_server_2d, nullptr);
	EXPECT_TRUE(PhysicsServer3DDummy::is_dummy(main_startup_state().physics_server_3d));
	EXPECT_TRUE(PhysicsServer2DDummy::is_dummy(main_startup_state().physics_server_2d));
}

TEST(MainBootSplash, UnloadableSplashIsReportedThenReplaced) {
	Engine *engine = memnew(Engine);
	ProjectSettings *settings = memnew(ProjectSettings);
	// The built-in splash is decoded by the PNG driver.
	register_core_driver_types();
	_GLOBAL_DEF("application/boot_splash/bg_color", Color(0.14f, 0.14f, 0.14f, 1.0f));
	_GLOBAL_DEF("rendering/environment/defaults/default_clear_color", Color(0.3f, 0.3f, 0.3f, 1.0f));
	struct Case {
		const char *path;
		const char *report;
	};
	const Case cases[] = {
		{ "res://missing_splash.jpg", "Non-existing or invalid boot splash at 'res://missing_splash.jpg'. The only supported format is PNG. Loading default splash." },
		// The note is empty for a ".png" path: two blanks before "Loading".
		{ "res://missing_splash.png", "Non-existing or invalid boot splash at 'res://missing_splash.png'.  Loading default splash." },
	};
	for (const Case &c : cases) {
		settings->set_setting("application/boot_splash/image", c.path);
		ErrorCapture errors;
		setup_boot_logo();
		EXPECT_TRUE(errors.contains(c.report)) << c.path;
	}
	// Without an image to show, nothing is loaded and nothing reported.
	settings->set_setting("application/boot_splash/show_image", false);
	{
		ErrorCapture errors;
		setup_boot_logo();
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	// A uid:// text that names nothing is dropped silently.
	settings->set_setting("application/boot_splash/show_image", true);
	settings->set_setting("application/boot_splash/image", "uid://b1234567");
	{
		ErrorCapture errors;
		setup_boot_logo();
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	unregister_core_driver_types();
	memdelete(settings);
	memdelete(engine);
}
