#include "core/config/project_settings.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

// A fresh singleton store with the built-in settings for each test.
class ProjectSettingsStore : public testing::Test {
protected:
	ProjectSettings *ps = nullptr;
	void SetUp() override { ps = memnew(ProjectSettings); }
	void TearDown() override { memdelete(ps); }
};

TEST_F(ProjectSettingsStore, WritesReadsAndErases) {
	EXPECT_EQ(ProjectSettings::get_singleton(), ps);
	ps->set_setting("game/speed", 3);
	EXPECT_TRUE(ps->has_setting("game/speed"));
	EXPECT_EQ(int64_t(ps->get_setting("game/speed")), 3);
	EXPECT_EQ(int64_t(ps->get_setting("game/missing", 7)), 7);

	ps->set_setting("game/speed", Variant());
	EXPECT_FALSE(ps->has_setting("game/speed"));
	EXPECT_TRUE(ps->get_setting("game/speed").get_type() == Variant::NIL);
}

TEST_F(ProjectSettingsStore, VersionCountsEffectiveWritesOnly) {
	ps->set_setting("game/speed", 3);
	const uint32_t v = ps->get_version();
	ps->get_changed_settings();

	// Equal under hash_compare: nothing happens.
	ps->set_setting("game/speed", 3);
	EXPECT_EQ(ps->get_version(), v);

	// Erasing a name that does not exist still counts as a change.
	ps->set_setting("game/never", Variant());
	EXPECT_EQ(ps->get_version(), v + 1);
	EXPECT_TRUE(ps->get_changed_settings().has("game/never"));

	// clear() erases the record and steps the version for cached readers.
	ps->clear("game/speed");
	EXPECT_EQ(ps->get_version(), v + 2);
	EXPECT_FALSE(ps->has_setting("game/speed"));
}

TEST_F(ProjectSettingsStore, CustomFeaturesAreTrimmedAndAccumulate) {
	ps->set_setting("_custom_features", "demo, steam");
	ps->set_setting("_custom_features", "extra");
	EXPECT_TRUE(ps->has_custom_feature("demo"));
	EXPECT_TRUE(ps->has_custom_feature("steam"));
	EXPECT_FALSE(ps->has_custom_feature(" steam"));
	EXPECT_TRUE(ps->has_custom_feature("extra"));
	EXPECT_FALSE(ps->has_setting("_custom_features"));
	// The OS asks the store for the project's own tags.
	EXPECT_TRUE(OS::get_singleton()->has_feature("steam"));
	EXPECT_FALSE(OS::get_singleton()->has_feature("nosuchtag"));
}

TEST_F(ProjectSettingsStore, FeatureOverrides) {
	ps->set_setting("rendering/driver", "vulkan");
	ps->set_setting("rendering/driver.windows", "d3d12");
	// "windows" is active (the platform's identity), "web" is not.
	ps->set_setting("rendering/driver.web", "webgl");
	EXPECT_EQ(str(ps->get_setting("rendering/driver")), "vulkan");
	EXPECT_EQ(str(ps->get_setting_with_override("rendering/driver")), "d3d12");

	// An override alone answers while its tag is active.
	ps->set_setting("audio/only.pc", 5);
	EXPECT_EQ(int64_t(ps->get_setting_with_override("audio/only")), 5);

	// With the tag inactive and no base the read warns and gives nil.
	ps->set_setting("audio/webonly.web", 5);
	{
		ErrorCapture errors;
		EXPECT_TRUE(ps->get_setting_with_override("audio/webonly").get_type() == Variant::NIL);
		EXPECT_TRUE(errors.contains("Property not found: 'audio/webonly'."));
	}

	// Two tags after the base: active when either is.
	ps->set_setting("net/port", 1);
	ps->set_setting("net/port.web.pc", 2);
	EXPECT_EQ(int64_t(ps->get_setting_with_override("net/port")), 2);

	// Both active: the one registered first wins.
	ps->set_setting("net/host", "base");
	ps->set_setting("net/host.pc", "pc");
	ps->set_setting("net/host.windows", "windows");
	EXPECT_EQ(str(ps->get_setting_with_override("net/host")), "pc");
}

TEST_F(ProjectSettingsStore, OverridesWithGivenFeatures) {
	ps->set_setting("gfx/mode", 0);
	ps->set_setting("gfx/mode.Mobile", 1);
	Vector<String> features;
	EXPECT_EQ(int64_t(ps->get_setting_with_override_and_custom_features("gfx/mode", features)), 0);
	features.push_back("mobile");
	// The registered tag is lower-cased before the comparison.
	EXPECT_EQ(int64_t(ps->get_setting_with_override_and_custom_features("gfx/mode", features)), 1);
	ErrorCapture errors;
	EXPECT_TRUE(ps->get_setting_with_override_and_custom_features("gfx/none", features).get_type() == Variant::NIL);
	EXPECT_TRUE(errors.contains("Property not found: gfx/none"));
}

TEST_F(ProjectSettingsStore, GlobalDefKeepsPresentValuesAndFirstPosition) {
	// A value from the project file before the definition.
	ps->set_setting("game/lives", 5);
	EXPECT_FALSE(ps->is_builtin_setting("game/lives"));
	EXPECT_EQ(int64_t(_GLOBAL_DEF("game/lives", 3)), 5);
	EXPECT_TRUE(ps->is_builtin_setting("game/lives"));
	const int32_t position = ps->get_order("game/lives");
	EXPECT_LT(position, ProjectSettings::NO_BUILTIN_ORDER_BASE);

	EXPECT_EQ(int64_t(ps->property_get_revert("game/lives")), 3);

	_GLOBAL_DEF("game/lives", 4);
	EXPECT_EQ(ps->get_order("game/lives"), position);

	// A negative position counts as built-in.
	ps->set_setting("game/custom", 1);
	ps->set_order("game/custom", -4);
	EXPECT_TRUE(ps->is_builtin_setting("game/custom"));
}

TEST_F(ProjectSettingsStore, FlagFamilyRefusesUnknownNames) {
	ErrorCapture errors;
	EXPECT_EQ(ps->get_order("no/such"), -1);
	EXPECT_FALSE(ps->is_builtin_setting("no/such"));
	EXPECT_FALSE(ps->get_ignore_value_in_docs("no/such"));
	ps->set_as_basic("no/such", true);
	EXPECT_TRUE(errors.contains("Request for nonexistent project setting: 'no/such'."));
	EXPECT_FALSE(ps->has_setting("no/such"));

	// A nil default defines nothing.
	EXPECT_TRUE(_GLOBAL_DEF("no/default", Variant()).get_type() == Variant::NIL);
	EXPECT_FALSE(ps->has_setting("no/default"));
}

TEST_F(ProjectSettingsStore, ClearKeepsOverridesAndDescriptions) {
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "game/mode", PROPERTY_HINT_ENUM, "A,B"), 0);
	ps->set_setting("game/mode.pc", 1);
	ps->clear("game/mode");
	EXPECT_TRUE(ps->get_custom_property_info().has("game/mode"));
	EXPECT_EQ(int64_t(ps->get_setting_with_override("game/mode")), 1);
}

// A receiver of "settings_changed" that records what each emission saw.
class ChangeListener : public Object {
	VXCLASS(ChangeListener, Object);

public:
	std::vector<std::vector<std::string>> batches;
	void on_changed() {
		std::vector<std::string> names;
		const PackedStringArray changed = ProjectSettings::get_singleton()->get_changed_settings();
		for (int i = 0; i < changed.size(); i++) {
			names.push_back(str(changed[i]));
		}
		batches.push_back(names);
	}
	void nothing() {}
};

TEST_F(ProjectSettingsStore, ChangesAreAnnouncedOncePerBatch) {
	MessageQueue queue;
	ChangeListener listener;
	ps->connect("settings_changed", callable_mp(&listener, &ChangeListener::on_changed));

	// Before the queue has a page, changes are recorded but not announced
	// (the built-in definitions are such changes too).
	ps->set_setting("early/name", 1);
	queue.flush();
	EXPECT_TRUE(listener.batches.empty());
	const int recorded = ps->get_changed_settings().size();
	EXPECT_EQ(str(ps->get_changed_settings()[recorded - 1]), "early/name");

	// Give the queue its first page.
	queue.push_callable(callable_mp(&listener, &ChangeListener::nothing));
	queue.flush();

	for (int i = 0; i < 10; i++) {
		ps->set_setting("batch/n" + itos(i), i);
	}
	ps->set_setting("batch/n3", 33);
	EXPECT_TRUE(ps->check_changed_settings_in_group("batch/"));
	queue.flush();
	ASSERT_EQ(listener.batches.size(), 1u);
	// The earlier names, then each new name once, in first-write order.
	const std::vector<std::string> &batch = listener.batches[0];
	ASSERT_EQ(batch.size(), size_t(recorded + 10));
	EXPECT_EQ(batch[recorded - 1], "early/name");
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(batch[recorded + i], "batch/n" + std::to_string(i));
	}
	EXPECT_TRUE(ps->get_changed_settings().is_empty());
	EXPECT_FALSE(ps->check_changed_settings_in_group("batch/"));

	ps->set_setting("other/x", 1);
	queue.flush();
	ASSERT_EQ(listener.batches.size(), 2u);
	EXPECT_EQ(listener.batches[1], std::vector<std::string> { "other/x" });
	ps->disconnect("settings_changed", callable_mp(&listener, &ChangeListener::on_changed));
}

TEST_F(ProjectSettingsStore, UpgradesOlderSettings) {
	Array events;
	events.push_back(1);
	ps->set_setting("input/jump", events);
	ps->set_setting("application/boot_splash/fullsize", true);
	const uint32_t v = ps->get_version();

	ps->_upgrade_settings(3);
	// The in-place conversion is seen by cached readers too.
	EXPECT_EQ(ps->get_version(), v + 1);
	const Dictionary action = ps->get_setting("input/jump");
	ASSERT_EQ(action.size(), 2);
	EXPECT_EQ(str(action.keys()[0]), "deadzone");
	EXPECT_DOUBLE_EQ(double(action["deadzone"]), 0.5);
	EXPECT_EQ(Array(action["events"]).size(), 1);
	EXPECT_TRUE(ps->has_setting("application/boot_splash/fullsize"));

	ps->_upgrade_settings(7);
	EXPECT_TRUE(ps->has_setting("application/boot_splash/fullsize"));

	ps->_upgrade_settings(5);
	EXPECT_FALSE(ps->has_setting("application/boot_splash/fullsize"));
	EXPECT_EQ(int64_t(ps->get_setting("application/boot_splash/stretch_mode")), 1);
}

TEST_F(ProjectSettingsStore, CachedReadsFollowTheVersion) {
	ps->set_setting("cache/value", 10);
	const auto read = [] { return GLOBAL_GET_CACHED(int64_t, "cache/value"); };
	EXPECT_EQ(read(), 10);
	EXPECT_EQ(read(), 10);
	ps->set_setting("cache/value", 11);
	EXPECT_EQ(read(), 11);
	// A cleared setting is not answered from the cache.
	ErrorCapture errors;
	ps->clear("cache/value");
	EXPECT_EQ(read(), 0);
	EXPECT_TRUE(errors.contains("Property not found: 'cache/value'."));
}

TEST_F(ProjectSettingsStore, BuiltinSettingsReadBackTheirDefaults) {
	struct Case {
		const char *name;
		Variant value;
	};
	const Case cases[] = {
		{ "application/run/main_loop_type", "SceneTree" },
		{ "display/window/size/viewport_width", 1152 },
		{ "display/window/size/initial_position_type", 1 },
		{ "audio/general/default_playback_type", 0 },
		{ "compression/formats/zstd/window_log_size", 27 },
		{ "compression/formats/zlib/compression_level", -1 },
		{ "display/window/stretch/scale", 1.0 },
		{ "navigation/pathfinding/max_threads", 4 },
		{ "debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer." },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(ps->get_setting_with_override(c.name) == c.value) << c.name;
	}
	// No input map: no input actions.
	EXPECT_TRUE(ps->get_input_presets().is_empty());
	// Described only, defined later by the subsystems that read them.
	EXPECT_TRUE(ps->get_custom_property_info().has("display/window/handheld/orientation"));
	EXPECT_FALSE(ps->has_setting("display/window/handheld/orientation"));
}

TEST(ProjectSettingsStoreDeath, SecondSingletonIsFatal) {
	ProjectSettings *ps = memnew(ProjectSettings);
	EXPECT_DEATH({ memnew(ProjectSettings); }, "Instantiating a new ProjectSettings singleton is not supported.");
	memdelete(ps);
}

// --- Property list -----------------------------------------------------------

const PropertyInfo *find_property(const List<PropertyInfo> &p_list, const char *p_name, int *r_index = nullptr) {
	int i = 0;
	for (const List<PropertyInfo>::Element *e = p_list.front(); e; e = e->next(), i++) {
		if (e->get().name == p_name) {
			if (r_index) {
				*r_index = i;
			}
			return &e->get();
		}
	}
	return nullptr;
}

TEST_F(ProjectSettingsStore, PropertyListUsageAndOrder) {
	ps->set_setting("input/jump", Dictionary());
	ps->set_setting("zz/project_first", 1);
	ps->set_setting("aa/project_second", 1);
	_GLOBAL_DEF("test/b_defined_first", 1, true, false, true);
	_GLOBAL_DEF("test/a_defined_second", 1);

	List<PropertyInfo> list;
	ps->get_property_list(&list);

	const PropertyInfo *internal = find_property(list, "application/config/features");
	ASSERT_NE(internal, nullptr);
	EXPECT_EQ(internal->usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	const PropertyInfo *hidden = find_property(list, "input/jump");
	ASSERT_NE(hidden, nullptr);
	EXPECT_EQ(hidden->usage, uint32_t(PROPERTY_USAGE_STORAGE));
	const PropertyInfo *flagged = find_property(list, "test/b_defined_first");
	ASSERT_NE(flagged, nullptr);
	EXPECT_EQ(flagged->usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED | PROPERTY_USAGE_EDITOR_BASIC_SETTING));

	int b = -1, a = -1, p1 = -1, p2 = -1, last_builtin = -1;
	find_property(list, "test/b_defined_first", &b);
	find_property(list, "test/a_defined_second", &a);
	find_property(list, "zz/project_first", &p1);
	find_property(list, "aa/project_second", &p2);
	find_property(list, "navigation/3d/warnings/navmesh_cell_size_mismatch", &last_builtin);
	EXPECT_LT(last_builtin, b);
	EXPECT_LT(b, a);
	// Project settings follow every built-in one, in order of first write.
	EXPECT_LT(a, p1);
	EXPECT_LT(p1, p2);
}

TEST_F(ProjectSettingsStore, PropertyListPlacesOverridesAfterTheirBase) {
	ps->set_setting("audio/general/default_playback_type.pc", 1);
	ps->set_setting("orphan/value.pc", 1);
	List<PropertyInfo> list;
	ps->get_property_list(&list);
	int base = -1, over = -1, web = -1;
	find_property(list, "audio/general/default_playback_type", &base);
	const PropertyInfo *pc = find_property(list, "audio/general/default_playback_type.pc", &over);
	find_property(list, "audio/general/default_playback_type.web", &web);
	ASSERT_NE(pc, nullptr);
	// Right after the base (overrides of one base in any order), with the
	// base's hint.
	EXPECT_EQ(std::min(web, over), base + 1);
	EXPECT_EQ(std::max(web, over), base + 2);
	EXPECT_EQ(pc->hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(str(pc->hint_string), "Stream,Sample");
	EXPECT_NE(find_property(list, "orphan/value.pc"), nullptr);
}

TEST_F(ProjectSettingsStore, AddPropertyInfoFromScripts) {
	ps->set_setting("game/level", 1);
	Dictionary info;
	info["name"] = "game/level";
	info["type"] = int64_t(Variant::INT);
	info["hint"] = int64_t(PROPERTY_HINT_RANGE);
	info["hint_string"] = "1,10";
	info["usage"] = 0;
	{
		ErrorCapture errors;
		ps->call("add_property_info", info);
		EXPECT_TRUE(errors.contains("\"usage\" is not supported in add_property_info()."));
	}
	const PropertyInfo *stored = ps->get_custom_property_info().getptr("game/level");
	ASSERT_NE(stored, nullptr);
	EXPECT_EQ(stored->usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(str(stored->hint_string), "1,10");

	struct Case {
		Dictionary dict;
		const char *report;
	};
	Dictionary no_name;
	no_name["type"] = 2;
	Dictionary no_type;
	no_type["name"] = "game/level";
	Dictionary bad_type;
	bad_type["name"] = "game/other";
	bad_type["type"] = 39;
	ps->set_setting("game/other", 1);
	const Case cases[] = {
		{ no_name, "Property info is missing \"name\" field." },
		{ no_type, "Property info is missing \"type\" field." },
		{ bad_type, "Index pinfo.type = 39 is out of bounds" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		ps->call("add_property_info", c.dict);
		EXPECT_TRUE(errors.contains(c.report)) << c.report;
	}
	EXPECT_FALSE(ps->get_custom_property_info().has("game/other"));
	bad_type["type"] = 38;
	ps->call("add_property_info", bad_type);
	EXPECT_TRUE(ps->get_custom_property_info().has("game/other"));
}

TEST_F(ProjectSettingsStore, HiddenPrefixesAndRevert) {
	{
		ErrorCapture errors;
		ps->add_hidden_prefix("input/");
		EXPECT_TRUE(errors.contains("Hidden prefix 'input/' already exists."));
	}
	ps->set_editor_override("game/x", 1);
	EXPECT_TRUE(ps->has_editor_override("game/x"));
	EXPECT_FALSE(ps->property_can_revert("editor_overrides/game/x"));
	EXPECT_TRUE(ps->property_can_revert("application/config/name"));
	EXPECT_FALSE(ps->property_can_revert("no/such"));

	// A setting no definition gave a default reverts to nil.
	ps->set_setting("game/plain", 2);
	EXPECT_TRUE(ps->property_can_revert("game/plain"));
	EXPECT_TRUE(ps->property_get_revert("game/plain").get_type() == Variant::NIL);
}

// --- Autoloads and groups ------------------------------------------------------

TEST_F(ProjectSettingsStore, AutoloadsFollowTheirSettings) {
	ps->set_setting("autoload/First", "*res://first.tscn");
	ps->set_setting("autoload/Second", "res://./second.vx");
	ASSERT_TRUE(ps->has_autoload("First"));
	const ProjectSettings::AutoloadInfo first = ps->get_autoload("First");
	EXPECT_TRUE(first.is_global);
	EXPECT_EQ(str(first.path), "res://first.tscn");
	EXPECT_EQ(str(ps->get_autoload("Second").path), "res://second.vx");
	EXPECT_FALSE(ps->get_autoload("Second").is_global);

	// Written again under "autoload/": keeps its place; under
	// "autoload_prepend/": moves to the front.
	ps->set_setting("autoload/First", "res://first2.tscn");
	EXPECT_EQ(str(ps->get_autoloads().begin()->key), "First");
	ps->set_setting("autoload_prepend/Second", "res://second.vx");
	EXPECT_EQ(str(ps->get_autoloads().begin()->key), "Second");

	ps->set_setting("autoload/First", Variant());
	EXPECT_FALSE(ps->has_autoload("First"));

	ErrorCapture errors;
	EXPECT_TRUE(ps->get_autoload("Missing").name == StringName());
	EXPECT_TRUE(errors.contains("Trying to get non-existent autoload."));
	ps->add_autoload(ProjectSettings::AutoloadInfo());
	EXPECT_TRUE(errors.contains("Trying to add autoload with no name."));
}

TEST_F(ProjectSettingsStore, GlobalGroupsFollowTheirSettings) {
	ps->set_setting("global_group/enemies", "Things to shoot");
	ASSERT_TRUE(ps->has_global_group("enemies"));
	EXPECT_EQ(str(ps->get_global_groups()["enemies"]), "Things to shoot");
	ps->set_setting("global_group/enemies", Variant());
	EXPECT_FALSE(ps->has_global_group("enemies"));
	ErrorCapture errors;
	ps->add_global_group(StringName(), "x");
	EXPECT_TRUE(errors.contains("Trying to add global group with no name."));
	EXPECT_TRUE(ps->get_global_groups().is_empty());
}

TEST_F(ProjectSettingsStore, GlobalizeReplacesOnlyTheLeadingScheme) {
	EXPECT_EQ(str(ps->globalize_path("res://")), "");
	EXPECT_EQ(str(ps->globalize_path("res://a/res://b")), "a/res://b");
	EXPECT_EQ(str(ps->globalize_path("/plain/path")), "/plain/path");
}

TEST_F(ProjectSettingsStore, ScriptInterface) {
	ps->call("set_setting", "script/value", 4);
	EXPECT_TRUE(bool(ps->call("has_setting", "script/value")));
	EXPECT_TRUE(ps->call("get_setting", "script/missing").get_type() == Variant::NIL);
	EXPECT_EQ(int64_t(ps->call("get_setting_with_override", "script/value")), 4);
	PackedStringArray features;
	EXPECT_EQ(int64_t(ps->call("get_setting_with_override_and_custom_features", "script/value", features)), 4);
	EXPECT_TRUE(ps->has_signal("settings_changed"));
	// Plain property access reaches the store.
	EXPECT_EQ(int64_t(ps->get("script/value")), 4);
	// load_resource_pack of the resource root itself is refused.
	EXPECT_FALSE(bool(ps->call("load_resource_pack", "res://")));
}

} // namespace
