#include "scene/register_scene_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"
#include "scene/theme/theme_db.h"
#include "tests/support/canvas_server_recorder.h"
#include "tests/support/child_check.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The scene share of the second setup phase and of cleanup, as main control
// runs them: the theme database first, then the types, then the singletons.
void register_and_check() {
	Engine engine;
	register_core_types();
	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();
	ThemeDB *theme_db = memnew(ThemeDB);
	CanvasServerRecorder rendering_server;

	register_scene_types();
	// Kinds: ordinary and virtual classes can be made, abstract ones not.
	CHILD_CHECK(ClassDB::can_instantiate("Window"));
	CHILD_CHECK(ClassDB::can_instantiate("Timer"));
	CHILD_CHECK(ClassDB::can_instantiate("Theme"));
	CHILD_CHECK(ClassDB::class_exists("CanvasItem") && !ClassDB::can_instantiate("CanvasItem"));
	CHILD_CHECK(ClassDB::is_virtual("StyleBox") && ClassDB::is_virtual("Texture2D"));
	CHILD_CHECK(ClassDB::get_parent_class("Window") == StringName("Viewport"));
	// Aliases: old names make the current classes; an abstract name with an
	// alias falls back to it.
	CHILD_CHECK(get_scene_compatibility_alias_count() == 171);
	CHILD_CHECK(ClassDB::get_compatibility_class("Spatial") == StringName("Node3D"));
	CHILD_CHECK(ClassDB::get_compatibility_class("KinematicBody2D") == StringName("CharacterBody2D"));
	Object *viewport = ClassDB::instantiate("Viewport");
	CHILD_CHECK(viewport && viewport->get_class() == "SubViewport");
	memdelete(viewport);
	// Settings.
	CHILD_CHECK(int(GLOBAL_GET("gui/common/swap_cancel_ok")) == 0);
	CHILD_CHECK(ProjectSettings::get_singleton()->has_setting("layer_names/2d_render/layer_20"));
	CHILD_CHECK(!ProjectSettings::get_singleton()->has_setting("layer_names/2d_render/layer_21"));
	CHILD_CHECK(ProjectSettings::get_singleton()->has_setting("layer_names/2d_physics/layer_32"));
	CHILD_CHECK(!ProjectSettings::get_singleton()->has_setting("layer_names/2d_physics/layer_33"));
	CHILD_CHECK(ProjectSettings::get_singleton()->has_setting("layer_names/avoidance/layer_32"));

	register_scene_singletons();
	CHILD_CHECK(Engine::get_singleton()->get_singleton_object("ThemeDB") == theme_db);

	// Cleanup deletes the database after unregistration: the engine must no
	// longer publish it.
	unregister_scene_types();
	CHILD_CHECK(!Engine::get_singleton()->has_singleton("ThemeDB"));
	memdelete(theme_db);
	memdelete(settings);
	// The child keeps registrations a run cannot undo; it ends without the
	// process teardown.
	std::_Exit(0);
}

TEST(RegisterSceneTypes, RegistersTheSceneLayerAndTakesBackTheThemeDatabase) {
	EXPECT_EXIT(register_and_check(), testing::ExitedWithCode(0), "");
}

} // namespace
