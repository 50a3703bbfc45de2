#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/config/project_settings.h"
#include "core/extension/vxextension_interface.h"
#include "core/extension/vxextension_manager.h"
#include "core/core_bind.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/time.h"
#include "drivers/windows/ip_windows.h"
#include "tests/support/child_check.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Registration and teardown run once per process, so they run in a child
// process.
void register_and_check() {
	Engine engine;
	IPWindows::make_default(); // the platform's resolver, as start-up installs it
	register_core_types();
	CHILD_CHECK(IP::get_singleton() != nullptr);

	CHILD_CHECK(CoreConstants::get_global_constant_index("KEY_A") == 194);
	CHILD_CHECK(ClassDB::class_exists("ProjectSettings"));
	CHILD_CHECK(ClassDB::is_class_exposed("Script"));
	CHILD_CHECK(!ClassDB::can_instantiate("Script"));
	CHILD_CHECK(ClassDB::is_class_exposed("OrvexInstance"));
	CHILD_CHECK(!ClassDB::can_instantiate("OrvexInstance"));
	CHILD_CHECK(ClassDB::has_method("OrvexInstance", "iteration"));
	CHILD_CHECK(ClassDB::can_instantiate("RandomNumberGenerator"));
	CHILD_CHECK(ClassDB::is_virtual("ScriptExtension"));
	CHILD_CHECK(!ClassDB::is_virtual("ConfigFile"));
	// No crypto implementation installed: the factory yields nothing.
	CHILD_CHECK(ClassDB::instantiate("Crypto") == nullptr);
	CHILD_CHECK(ClassDB::get_native_struct_code("ObjectID") == "uint64_t id = 0");
	CHILD_CHECK(ClassDB::get_native_struct_size("ObjectID") == 8);
	CHILD_CHECK(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo") == sizeof(ScriptLanguage::ProfilingInfo));
	CHILD_CHECK(Time::get_singleton() != nullptr);
	CHILD_CHECK(WorkerThreadPool::get_singleton() != nullptr);

	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();
	CHILD_CHECK(int64_t(GLOBAL_GET("network/limits/tcp/connect_timeout_seconds")) == 30);
	CHILD_CHECK(int64_t(GLOBAL_GET("network/limits/packet_peer_stream/max_buffer_po2")) == 16);
	CHILD_CHECK(int64_t(GLOBAL_GET("threading/worker_pool/max_threads")) == -1);
	CHILD_CHECK(double(GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio")) == 0.3);
	CHILD_CHECK(settings->get_custom_property_info().has("network/tls/certificate_bundle_override"));
	CHILD_CHECK(!settings->get_custom_property_info().has("threading/worker_pool/max_threads"));

	register_early_core_singletons();
	register_core_singletons();
	CHILD_CHECK(engine.get_singleton_object("ProjectSettings") == settings);
	CHILD_CHECK(engine.get_singleton_object("Time") == Time::get_singleton());
	CHILD_CHECK(engine.get_singleton_object("IP") == IP::get_singleton());
	CHILD_CHECK(engine.get_singleton_object("WorkerThreadPool") == WorkerThreadPool::get_singleton());
	CHILD_CHECK(engine.has_singleton("ResourceUID"));
	CHILD_CHECK(engine.get_singleton_object("VXExtensionManager") == VXExtensionManager::get_singleton());

	// No extension is listed: the table is filled and the core level reached.
	register_core_extensions();
	CHILD_CHECK(vxextension_interface_lookup("get_orvex_version") != nullptr);
	CHILD_CHECK(vxextension_interface_lookup("classdb_register_extension_class5") != nullptr);
	CHILD_CHECK(VXExtensionManager::get_singleton()->get_current_level() == 0);
	unregister_core_extensions();
	CHILD_CHECK(VXExtensionManager::get_singleton()->get_current_level() == -1);
	CHILD_CHECK(engine.get_singleton_object("Marshalls") == CoreBind::Marshalls::get_singleton());
	CHILD_CHECK(engine.get_singleton_object("Geometry2D") != nullptr && engine.get_singleton_object("Geometry2D") == CoreBind::Geometry2D::get_singleton());
	CHILD_CHECK(engine.get_singleton_object("Geometry3D") != nullptr && engine.get_singleton_object("Geometry3D") == CoreBind::Geometry3D::get_singleton());
	CHILD_CHECK(engine.get_singleton_object("EngineDebugger") != nullptr && engine.get_singleton_object("EngineDebugger") == CoreBind::EngineDebugger::get_singleton());
	CHILD_CHECK(ClassDB::get_method_argument_count("EngineDebugger", "script_debug") == 3);
	CHILD_CHECK(engine.get_singleton_object("Engine") == CoreBind::Engine::get_singleton());
	CHILD_CHECK(!engine.is_singleton_user_created("Engine"));
	CHILD_CHECK(ClassDB::class_exists("InputEventKey"));

	memdelete(settings);
	unregister_core_types();
	CHILD_CHECK(IP::get_singleton() == nullptr);
	CHILD_CHECK(Time::get_singleton() == nullptr);
	CHILD_CHECK(CoreConstants::get_global_constant_count() == 0);
	std::exit(0);
}

TEST(RegisterCoreTypes, RegistersPublishesAndTearsDown) {
	EXPECT_EXIT(register_and_check(), testing::ExitedWithCode(0), "");
}

} // namespace
