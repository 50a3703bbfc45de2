#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> to_std(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const List<StringName>::Element *E = p_list.front(); E; E = E->next()) {
		out.push_back(String(E->get()).utf8().get_data());
	}
	return out;
}

// Leaves the registry as a test found it: languages finished and removed,
// global classes cleared.
class ScriptRegistryTest : public ::testing::Test {
protected:
	std::vector<std::unique_ptr<TestScriptLanguage>> owned;

	TestScriptLanguage *make(const char *p_name, const char *p_type, const char *p_extension) {
		owned.push_back(std::make_unique<TestScriptLanguage>(p_name, p_type, p_extension));
		return owned.back().get();
	}
	TestScriptLanguage *add(const char *p_name) {
		TestScriptLanguage *language = make(p_name, p_name, p_name);
		EXPECT_EQ(ScriptRegistry::register_language(language), OK);
		return language;
	}

	void TearDown() override {
		if (ScriptRegistry::is_language_setup_complete()) {
			ScriptRegistry::finish_all_languages();
		}
		for (auto &language : owned) {
			ScriptRegistry::deregister_language(language.get());
		}
		ScriptRegistry::clear_global_classes();
		ASSERT_EQ(ScriptRegistry::get_registered_language_count(), 0);
	}
};

// --- Languages ----------------------------------------------------------------

TEST_F(ScriptRegistryTest, RegistersInOrderAndFindsByExtension) {
	TestScriptLanguage *a = add("a");
	TestScriptLanguage *b = add("b");
	EXPECT_EQ(ScriptRegistry::get_registered_language_count(), 2);
	EXPECT_EQ(ScriptRegistry::get_language(0), a);
	EXPECT_EQ(ScriptRegistry::get_language(1), b);
	EXPECT_EQ(ScriptRegistry::find_language_by_extension("b"), b);
	EXPECT_EQ(ScriptRegistry::find_language_by_extension("zz"), nullptr);
}

TEST_F(ScriptRegistryTest, SixteenLanguagesFitTheSeventeenthIsRefused) {
	for (int i = 0; i < ScriptRegistry::MAX_LANGUAGES; i++) {
		const std::string name = "lang" + std::to_string(i);
		TestScriptLanguage *language = make(name.c_str(), name.c_str(), name.c_str());
		ASSERT_EQ(ScriptRegistry::register_language(language), OK);
	}
	ErrorCapture errors;
	EXPECT_EQ(ScriptRegistry::register_language(make("x", "x", "x")), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("Script languages limit has been reach, cannot register more."));
	EXPECT_EQ(ScriptRegistry::get_registered_language_count(), ScriptRegistry::MAX_LANGUAGES);
	EXPECT_EQ(ScriptRegistry::get_language(15), owned[15].get());
}

TEST_F(ScriptRegistryTest, DuplicatesAreRefusedByExtensionNameOrType) {
	add("base"); // name, type and extension all "base"
	struct Case {
		const char *name, *type, *extension;
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ "n1", "t1", "base", ERR_ALREADY_EXISTS, "A script language with extension 'base' is already registered." },
		{ "base", "t2", "e2", ERR_ALREADY_EXISTS, "A script language with name 'base' is already registered." },
		{ "n3", "base", "e3", ERR_ALREADY_EXISTS, "A script language with type 'base' is already registered." },
		{ "n4", "t4", "e4", OK, nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(ScriptRegistry::register_language(make(c.name, c.type, c.extension)), c.expected) << c.name;
		if (c.message) {
			EXPECT_TRUE(errors.contains(c.message)) << c.message;
		} else {
			EXPECT_EQ(errors.count_reports(), 0u);
		}
	}
	EXPECT_EQ(ScriptRegistry::get_registered_language_count(), 2);

	ErrorCapture errors;
	EXPECT_EQ(ScriptRegistry::register_language(nullptr), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Parameter \"p_language\" is null."));
}

TEST_F(ScriptRegistryTest, DeregisteringMovesTheLastIntoTheGap) {
	TestScriptLanguage *a = add("a");
	TestScriptLanguage *b = add("b");
	TestScriptLanguage *c = add("c");
	EXPECT_EQ(ScriptRegistry::deregister_language(a), OK);
	EXPECT_EQ(ScriptRegistry::get_language(0), c);
	EXPECT_EQ(ScriptRegistry::get_language(1), b);
	EXPECT_EQ(ScriptRegistry::deregister_language(a), ERR_DOES_NOT_EXIST);
	TestScriptLanguage never;
	EXPECT_EQ(ScriptRegistry::deregister_language(&never), ERR_DOES_NOT_EXIST);
}

TEST_F(ScriptRegistryTest, BadLanguageIndexIsReported) {
	add("a");
	for (int index : { -1, 1 }) {
		ErrorCapture errors;
		EXPECT_EQ(ScriptRegistry::get_language(index), nullptr);
		EXPECT_TRUE(errors.contains("is out of bounds")) << index;
	}
}

TEST_F(ScriptRegistryTest, InitAndFinishRunEveryLanguageOnce) {
	TestScriptLanguage *a = add("a");
	TestScriptLanguage *b = add("b");
	EXPECT_FALSE(ScriptRegistry::is_language_setup_complete());
	ScriptRegistry::init_all_languages();
	EXPECT_TRUE(ScriptRegistry::is_language_setup_complete());
	EXPECT_EQ(a->init_count.load(), 1);
	EXPECT_EQ(b->init_count.load(), 1);
	ScriptRegistry::finish_all_languages();
	EXPECT_FALSE(ScriptRegistry::is_language_setup_complete());
	EXPECT_EQ(a->finish_count.load(), 1);
	EXPECT_EQ(b->finish_count.load(), 1);
}

TEST_F(ScriptRegistryTest, InitWithoutLanguagesStillCompletesSetup) {
	ScriptRegistry::init_all_languages();
	EXPECT_TRUE(ScriptRegistry::is_language_setup_complete());
}

TEST_F(ScriptRegistryTest, ThreadsEnterOnlyAfterSetupAndOnce) {
	TestScriptLanguage *a = add("a");
	std::thread([&] {
		ScriptRegistry::enter_thread();
		EXPECT_FALSE(ScriptRegistry::is_thread_entered());
	}).join();
	EXPECT_EQ(a->enter_count.load(), 0);

	ScriptRegistry::init_all_languages();
	std::thread([&] {
		ScriptRegistry::enter_thread();
		ScriptRegistry::enter_thread();
		EXPECT_TRUE(ScriptRegistry::is_thread_entered());
		ScriptRegistry::leave_thread();
		ScriptRegistry::leave_thread();
		EXPECT_FALSE(ScriptRegistry::is_thread_entered());
	}).join();
	EXPECT_EQ(a->enter_count.load(), 1);
	EXPECT_EQ(a->exit_count.load(), 1);
}

TEST_F(ScriptRegistryTest, ThreadsEnterConcurrentlyOncePerThread) {
	TestScriptLanguage *a = add("a");
	ScriptRegistry::init_all_languages();
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([] {
			for (int k = 0; k < 10; k++) {
				ScriptRegistry::enter_thread();
			}
			ScriptRegistry::leave_thread();
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(a->enter_count.load(), 8);
	EXPECT_EQ(a->exit_count.load(), 8);
}

TEST_F(ScriptRegistryTest, FlagsKeepTheirValues) {
	EXPECT_TRUE(ScriptRegistry::is_script_execution_enabled());
	EXPECT_FALSE(ScriptRegistry::is_reload_on_save_enabled());
	ScriptRegistry::set_script_execution_enabled(false);
	ScriptRegistry::set_reload_on_save(true);
	EXPECT_FALSE(ScriptRegistry::is_script_execution_enabled());
	EXPECT_TRUE(ScriptRegistry::is_reload_on_save_enabled());
	ScriptRegistry::set_script_execution_enabled(true);
	ScriptRegistry::set_reload_on_save(false);
}

TEST_F(ScriptRegistryTest, BacktracesOnlyWhileLanguagesAreSetUp) {
	TestScriptLanguage *a = add("a");
	add("b");
	a->stack.push_back({ "res://a.tl", "run", 7 });
	EXPECT_TRUE(ScriptRegistry::capture_script_backtraces(false).is_empty());
	ScriptRegistry::init_all_languages();
	const Vector<Ref<ScriptBacktrace>> traces = ScriptRegistry::capture_script_backtraces(false);
	ASSERT_EQ(traces.size(), 2);
	EXPECT_EQ(traces[0]->get_language_name(), "a");
	EXPECT_EQ(traces[0]->get_frame_count(), 1);
	EXPECT_TRUE(traces[1]->is_empty());
	ScriptRegistry::finish_all_languages();
	EXPECT_TRUE(ScriptRegistry::capture_script_backtraces(false).is_empty());
}

TEST_F(ScriptRegistryTest, ErrorReportsCarryTheScriptBacktraces) {
	TestScriptLanguage *a = add("a");
	add("quiet"); // no frames: prints nothing
	a->stack.push_back({ "res://main.tl", "_ready", 12 });
	a->stack.push_back({ "", "take_damage", 3 });
	ScriptRegistry::init_all_languages();
	ErrorCapture errors;
	ERR_PRINT("boom");
	const std::vector<std::string> lines = errors.lines();
	ASSERT_EQ(lines.size(), 5u);
	EXPECT_EQ(lines[0], "ERROR: boom");
	EXPECT_EQ(lines[2], "   a backtrace (most recent call first):");
	EXPECT_EQ(lines[3], "       [0] _ready (res://main.tl:12)");
	EXPECT_EQ(lines[4], "       [1] take_damage");
}

// --- Global classes -------------------------------------------------------------

TEST_F(ScriptRegistryTest, GlobalClassFieldsAndNativeBase) {
	ScriptRegistry::add_global_class("Enemy", "Node2D", "TestLang", "res://enemy.tl", false, true);
	ScriptRegistry::add_global_class("Boss", "Enemy", "TestLang", "res://boss.tl", true, false);
	EXPECT_TRUE(ScriptRegistry::has_global_class("Boss"));
	EXPECT_EQ(ScriptRegistry::get_global_class_language("Boss"), StringName("TestLang"));
	EXPECT_EQ(ScriptRegistry::get_global_class_path("Boss"), "res://boss.tl");
	EXPECT_EQ(ScriptRegistry::get_global_class_base("Boss"), StringName("Enemy"));
	EXPECT_EQ(ScriptRegistry::get_global_class_native_base("Boss"), StringName("Node2D"));
	EXPECT_TRUE(ScriptRegistry::is_global_class_abstract("Boss"));
	EXPECT_TRUE(ScriptRegistry::is_global_class_tool("Enemy"));

	ErrorCapture errors;
	EXPECT_EQ(ScriptRegistry::get_global_class_native_base("Nope"), StringName());
	EXPECT_EQ(ScriptRegistry::get_global_class_path("Nope"), String());
	EXPECT_FALSE(ScriptRegistry::is_global_class_tool("Nope"));
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_TRUE(errors.contains("Condition \"!global_classes.has(name)\" is true."));
	EXPECT_FALSE(ScriptRegistry::has_global_class("Nope"));
}

TEST_F(ScriptRegistryTest, CyclicInheritanceIsRefused) {
	{
		ErrorCapture errors;
		ScriptRegistry::add_global_class("A", "A", "L", "res://a", false, false);
		EXPECT_TRUE(errors.contains("Cyclic inheritance in script class."));
		EXPECT_FALSE(ScriptRegistry::has_global_class("A"));
	}
	ScriptRegistry::add_global_class("B", "A", "L", "res://b", false, false);
	{
		ErrorCapture errors;
		ScriptRegistry::add_global_class("A", "B", "L", "res://a", false, false);
		EXPECT_TRUE(errors.contains("Cyclic inheritance in script class."));
		EXPECT_FALSE(ScriptRegistry::has_global_class("A"));
	}
	// An update that would close a loop through existing classes is refused
	// too, so every walk over the table ends.
	ScriptRegistry::add_global_class("A", "Object", "L", "res://a", false, false);
	ScriptRegistry::add_global_class("C", "B", "L", "res://c", false, false);
	{
		ErrorCapture errors;
		ScriptRegistry::add_global_class("A", "C", "L", "res://a", false, false);
		EXPECT_TRUE(errors.contains("Cyclic inheritance in script class."));
	}
	EXPECT_EQ(ScriptRegistry::get_global_class_base("A"), StringName("Object"));
	EXPECT_EQ(ScriptRegistry::get_global_class_native_base("C"), StringName("Object"));
	List<StringName> all;
	ScriptRegistry::list_all_inheriters("Object", &all);
	EXPECT_EQ(to_std(all), (std::vector<std::string> { "A", "B", "C" }));
}

TEST_F(ScriptRegistryTest, ReAddingWithSameLocationUpdatesTheFlags) {
	ScriptRegistry::add_global_class("T", "Node", "L", "res://t", false, false);
	ScriptRegistry::add_global_class("T", "Node", "L", "res://t", true, true);
	EXPECT_TRUE(ScriptRegistry::is_global_class_tool("T"));
	EXPECT_TRUE(ScriptRegistry::is_global_class_abstract("T"));
	ScriptRegistry::add_global_class("T", "Node3D", "L", "res://t2", false, false);
	EXPECT_EQ(ScriptRegistry::get_global_class_path("T"), "res://t2");
	EXPECT_FALSE(ScriptRegistry::is_global_class_tool("T"));
}

TEST_F(ScriptRegistryTest, DroppingAPathDropsEveryClassDeclaredThere) {
	ScriptRegistry::add_global_class("One", "Node", "L", "res://shared", false, false);
	ScriptRegistry::add_global_class("Other", "Node", "L", "res://other", false, false);
	ScriptRegistry::add_global_class("Two", "Node", "L", "res://shared", false, false);
	ScriptRegistry::drop_global_classes_at_path("res://shared");
	EXPECT_FALSE(ScriptRegistry::has_global_class("One"));
	EXPECT_FALSE(ScriptRegistry::has_global_class("Two"));
	EXPECT_TRUE(ScriptRegistry::has_global_class("Other"));
	List<StringName> direct;
	ScriptRegistry::list_direct_inheriters("Node", &direct);
	EXPECT_EQ(to_std(direct), (std::vector<std::string> { "Other" }));

	ScriptRegistry::drop_global_class("Other");
	ScriptRegistry::drop_global_class("Missing");
	EXPECT_FALSE(ScriptRegistry::has_global_class("Other"));
}

TEST_F(ScriptRegistryTest, ClassListSortsOnlyTheAppendedNames) {
	ScriptRegistry::add_global_class("beta", "Node", "L", "res://b", false, false);
	ScriptRegistry::add_global_class("Alpha", "Node", "L", "res://a", false, false);
	LocalVector<StringName> names;
	names.push_back("Zeta");
	ScriptRegistry::get_global_class_list(names);
	ASSERT_EQ(names.size(), 3u);
	EXPECT_EQ(names[0], StringName("Zeta"));
	EXPECT_EQ(names[1], StringName("Alpha"));
	EXPECT_EQ(names[2], StringName("beta"));
}

TEST_F(ScriptRegistryTest, InheritersAreSortedAndDepthFirst) {
	ScriptRegistry::add_global_class("Walker", "Mob", "L", "res://w", false, false);
	ScriptRegistry::add_global_class("Mob", "Node", "L", "res://m", false, false);
	ScriptRegistry::add_global_class("Flyer", "Mob", "L", "res://f", false, false);
	ScriptRegistry::add_global_class("Bat", "Flyer", "L", "res://bat", false, false);
	ScriptRegistry::add_global_class("Item", "Node", "L", "res://i", false, false);

	List<StringName> direct;
	ScriptRegistry::list_direct_inheriters("Mob", &direct);
	EXPECT_EQ(to_std(direct), (std::vector<std::string> { "Flyer", "Walker" }));

	List<StringName> all;
	ScriptRegistry::list_all_inheriters("Node", &all);
	EXPECT_EQ(to_std(all), (std::vector<std::string> { "Item", "Mob", "Flyer", "Bat", "Walker" }));

	// The cache follows later changes.
	ScriptRegistry::add_global_class("Crawler", "Mob", "L", "res://c", false, false);
	direct.clear();
	ScriptRegistry::list_direct_inheriters("Mob", &direct);
	EXPECT_EQ(to_std(direct), (std::vector<std::string> { "Crawler", "Flyer", "Walker" }));
}

TEST_F(ScriptRegistryTest, PersistedListRoundTripsWithIcons) {
	Array list;
	Dictionary complete;
	complete["class"] = "Hero";
	complete["language"] = "L";
	complete["path"] = "res://hero";
	complete["base"] = "Node";
	complete["icon"] = "res://hero.svg";
	complete["is_abstract"] = false;
	complete["is_tool"] = true;
	list.push_back(complete);
	Dictionary no_tool = complete.duplicate();
	no_tool["class"] = "Broken";
	no_tool.erase("is_tool");
	list.push_back(no_tool);
	Dictionary plain = complete.duplicate();
	plain["class"] = "Extra";
	plain.erase("icon");
	list.push_back(plain);

	ScriptRegistry::add_global_classes_from_list(list);
	EXPECT_TRUE(ScriptRegistry::has_global_class("Hero"));
	EXPECT_TRUE(ScriptRegistry::is_global_class_tool("Hero"));
	EXPECT_FALSE(ScriptRegistry::has_global_class("Broken"));
	EXPECT_TRUE(ScriptRegistry::has_global_class("Extra"));

	const Array out = ScriptRegistry::make_global_class_list(list);
	ASSERT_EQ(out.size(), 2);
	const Dictionary first = out[0];
	const Dictionary second = out[1];
	EXPECT_EQ(String(first["class"]), "Extra");
	EXPECT_EQ(String(first["icon"]), "");
	EXPECT_EQ(String(second["class"]), "Hero");
	EXPECT_EQ(String(second["icon"]), "res://hero.svg");
	EXPECT_EQ(String(second["path"]), "res://hero");
	EXPECT_TRUE(bool(second["is_tool"]));
	EXPECT_EQ(second.keys().size(), 7);
}

TEST_F(ScriptRegistryTest, InitAndFinishClearTheGlobalClasses) {
	ScriptRegistry::add_global_class("Stale", "Node", "L", "res://s", false, false);
	ScriptRegistry::init_all_languages();
	EXPECT_FALSE(ScriptRegistry::has_global_class("Stale"));
	ScriptRegistry::add_global_class("Live", "Node", "L", "res://l", false, false);
	ScriptRegistry::finish_all_languages();
	EXPECT_FALSE(ScriptRegistry::has_global_class("Live"));
}

Dictionary class_entry(const char *p_name, const char *p_icon) {
	Dictionary entry;
	entry["class"] = p_name;
	entry["language"] = "L";
	entry["path"] = String("res://") + p_name;
	entry["base"] = "Node";
	entry["icon"] = p_icon;
	entry["is_abstract"] = false;
	entry["is_tool"] = false;
	return entry;
}

TEST_F(ScriptRegistryTest, InitReadsTheProjectClassCacheAndTheOlderSetting) {
	IoTestDir dir;
	ProjectSettings *settings = memnew(ProjectSettings);
	dir.write("project.orvex", std::string("config_version=5\n"));
	ASSERT_EQ(settings->setup(dir.path(""), String()), OK);
	std::filesystem::create_directories(dir.root / ".orvex");
	Array cached;
	cached.push_back(class_entry("Cached", "res://cached.svg"));
	settings->save_global_class_list(cached);
	Array older;
	older.push_back(class_entry("Older", ""));
	Dictionary incomplete = class_entry("Incomplete", "");
	incomplete.erase("is_tool");
	older.push_back(incomplete);
	settings->set_setting("_global_script_classes", older);

	ScriptRegistry::init_all_languages();
	EXPECT_TRUE(ScriptRegistry::has_global_class("Cached"));
	EXPECT_TRUE(ScriptRegistry::has_global_class("Older"));
	EXPECT_FALSE(ScriptRegistry::has_global_class("Incomplete"));
	// The older setting moves to the cache.
	EXPECT_FALSE(settings->has_setting("_global_script_classes"));

	// Persisting writes every class and keeps the icons the cache had.
	ScriptRegistry::persist_global_classes();
	const Array written = settings->get_global_class_list();
	ASSERT_EQ(written.size(), 2);
	EXPECT_EQ(String(Dictionary(written[0])["class"]), "Cached");
	EXPECT_EQ(String(Dictionary(written[0])["icon"]), "res://cached.svg");
	EXPECT_EQ(String(Dictionary(written[1])["class"]), "Older");
	memdelete(settings);
}

// --- Language interface -----------------------------------------------------------

TEST(ScriptLanguageInterface, OptionalOperationsAnswerUnsupported) {
	TestScriptLanguage language;
	EXPECT_EQ(language.preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(language.can_make_function());
	EXPECT_FALSE(language.supports_documentation());
	EXPECT_FALSE(language.can_inherit_from_file());
	EXPECT_FALSE(language.is_using_templates());
	EXPECT_FALSE(language.overrides_external_editor());
	EXPECT_FALSE(language.handles_global_class_type("Script"));
	List<CompletionCandidate> options;
	bool force = false;
	String hint;
	EXPECT_EQ(language.complete_code("", "", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	ScriptLanguage::LookupResult lookup;
	EXPECT_EQ(language.lookup_code("", "", "", nullptr, lookup), ERR_UNAVAILABLE);
	EXPECT_EQ(language.open_in_external_editor(Ref<Script>(), 0, 0), ERR_UNAVAILABLE);
	EXPECT_TRUE(language.make_template("", "", "").is_null());
	EXPECT_TRUE(language.get_built_in_templates("Node").is_empty());
	EXPECT_EQ(language.debug_get_stack_level_instance(0), nullptr);
	EXPECT_TRUE(language.validate_path("res://x").is_empty());

	String base = "untouched";
	bool tool = true;
	EXPECT_TRUE(language.get_global_class_name("res://x", &base, nullptr, nullptr, &tool).is_empty());
	EXPECT_EQ(base, "untouched");
	EXPECT_TRUE(tool);
}

TEST(ScriptLanguageInterface, CoreTypeWordsAreAppended) {
	List<String> words;
	words.push_back("mine");
	ScriptLanguage::list_core_type_words(&words);
	ASSERT_EQ(words.size(), 35);
	EXPECT_EQ(words.front()->get(), "mine");
	EXPECT_EQ(words.front()->next()->get(), "String");
	EXPECT_EQ(words.back()->get(), "PackedVector4Array");
}

TEST(ScriptLanguageInterface, NameCasingIsBoundAsAnEnum) {
	ScriptLanguage::initialize_class();
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", "SCRIPT_NAME_CASING_CAMEL_CASE", &found), 4);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ScriptLanguage", "SCRIPT_NAME_CASING_AUTO"), StringName("ScriptNameCasing"));
}

TEST(CompletionCandidate, TextConstructorDefaults) {
	const CompletionCandidate option("pos", CompletionCandidate::CODE_COMPLETION_KIND_PLAIN_TEXT);
	EXPECT_EQ(option.display, "pos");
	EXPECT_EQ(option.insert_text, "pos");
	EXPECT_EQ(option.location, 1024);
	EXPECT_TRUE(option.theme_color_key.is_empty());
	EXPECT_EQ(option.font_color, Color(0, 0, 0, 1));
}

TEST(CompletionCandidate, Characteristics) {
	struct Case {
		const char *display;
		const char *base;
		std::vector<CompletionCandidate::Match> runs;
		std::vector<int> expected; // the location is inserted by the test
	};
	const Case cases[] = {
		{ "Position", "", {}, { -1 } },
		{ "Position", "pos", { { 0, 3 } }, { 1, 0, 1, -1, 0 } },
		{ "get_pos", "gp", { { 0, 1 }, { 4, 1 } }, { 2, 0, 0, -1, 0 } },
		{ "my_pos", "pos", { { 3, 3 } }, { 1, 1, 0, -1, 3 } },
		// Runs beyond the texts are cut instead of read past their ends.
		{ "ab", "ab", { { 0, 9 } }, { 1, 0, 0, -1, 0 } },
	};
	for (const Case &c : cases) {
		CompletionCandidate option(c.display, CompletionCandidate::CODE_COMPLETION_KIND_MEMBER, 256);
		for (const CompletionCandidate::Match &m : c.runs) {
			option.matches.push_back(m);
		}
		const Array &result = option.refresh_characteristics(c.base);
		ASSERT_EQ(result.size(), int(c.expected.size())) << c.display;
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(int(result[i]), c.expected[i] == -1 ? 256 : c.expected[i]) << c.display << " at " << i;
		}
	}
}

TEST(CompletionCandidate, CacheIsKeptUntilMatchesChange) {
	CompletionCandidate option("Position", CompletionCandidate::CODE_COMPLETION_KIND_MEMBER);
	option.matches.push_back({ 0, 3 });
	{
		ErrorCapture errors;
		option.get_option_cached_characteristics();
		EXPECT_TRUE(errors.contains("WARNING: Characteristics are not up to date."));
	}
	option.refresh_characteristics("pos");
	// Cached: a different base does not recompute.
	EXPECT_EQ(int(option.refresh_characteristics("POS")[2]), 1);
	{
		ErrorCapture errors;
		EXPECT_EQ(option.get_option_cached_characteristics().size(), 5);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	option.matches_changed = true;
	EXPECT_EQ(int(option.refresh_characteristics("POS")[2]), 2);
	option.drop_characteristics();
	EXPECT_EQ(option.get_option_cached_characteristics().size(), 0);
}

// --- Backtraces -------------------------------------------------------------------

TEST(ScriptBacktrace, FormatsFramesWithAndWithoutFile) {
	TestScriptLanguage language("VXScript", "VXScript", "vx");
	language.stack.push_back({ "res://main.vx", "_ready", 12 });
	language.stack.push_back({ "", "take_damage", 40 });
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(&language, false));
	EXPECT_EQ(trace->format(2, 4),
			"  VXScript backtrace (most recent call first):\n"
			"      [0] _ready (res://main.vx:12)\n"
			"      [1] take_damage");
	EXPECT_EQ(trace->to_string(), trace->format(0, 4));

	TestScriptLanguage single("X", "X", "x");
	single.stack.push_back({ "a", "f", 3 });
	const Ref<ScriptBacktrace> single_trace = memnew(ScriptBacktrace(&single, false));
	EXPECT_EQ(single_trace->format(), "X backtrace (most recent call first):\n    [0] f (a:3)");
}

TEST(ScriptBacktrace, WithoutFramesFormatsNothing) {
	TestScriptLanguage language;
	language.globals.push_back({ "g", 1 });
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(&language, true));
	EXPECT_TRUE(trace->is_empty());
	EXPECT_EQ(trace->get_global_variable_count(), 1);
	EXPECT_EQ(trace->format(), "");

	const Ref<ScriptBacktrace> blank = memnew(ScriptBacktrace);
	EXPECT_EQ(blank->get_language_name(), "");
	EXPECT_EQ(blank->format(), "");
}

TEST(ScriptBacktrace, VariablesAreTakenOnlyWhenAsked) {
	TestScriptLanguage language;
	language.stack.push_back({ "a", "f", 1 });
	language.stack.push_back({ "b", "g", 2 });
	language.globals.push_back({ "score", 10 });
	language.locals = { { { "x", 1 }, { "y", 2 } }, {} };
	language.members = { {}, { { "hp", 5 } } };

	const Ref<ScriptBacktrace> bare = memnew(ScriptBacktrace(&language, false));
	EXPECT_EQ(language.variable_queries.load(), 0);
	EXPECT_EQ(bare->get_global_variable_count(), 0);
	EXPECT_EQ(bare->get_local_variable_count(0), 0);
	EXPECT_EQ(bare->get_member_variable_count(1), 0);

	const Ref<ScriptBacktrace> full = memnew(ScriptBacktrace(&language, true));
	EXPECT_EQ(full->get_frame_function(1), "g");
	EXPECT_EQ(full->get_frame_file(1), "b");
	EXPECT_EQ(full->get_frame_line(1), 2);
	EXPECT_EQ(full->get_global_variable_name(0), "score");
	EXPECT_EQ(int(full->get_global_variable_value(0)), 10);
	EXPECT_EQ(full->get_local_variable_count(0), 2);
	EXPECT_EQ(full->get_local_variable_name(0, 1), "y");
	EXPECT_EQ(int(full->get_local_variable_value(0, 1)), 2);
	EXPECT_EQ(full->get_member_variable_name(1, 0), "hp");
	EXPECT_EQ(int(full->get_member_variable_value(1, 0)), 5);
}

TEST(ScriptBacktrace, BadIndicesAreReported) {
	TestScriptLanguage language;
	for (int i = 0; i < 2; i++) {
		language.stack.push_back({ "a", "f", i });
	}
	const Ref<ScriptBacktrace> trace = memnew(ScriptBacktrace(&language, true));
	{
		ErrorCapture errors;
		EXPECT_EQ(trace->get_frame_line(2), -1);
		EXPECT_EQ(trace->get_frame_line(-1), -1);
		EXPECT_EQ(trace->get_frame_function(5), "");
		EXPECT_EQ(errors.count_reports(), 3u);
		EXPECT_TRUE(errors.contains("Index p_index = 2 is out of bounds"));
	}
	{
		ErrorCapture errors;
		const Variant value = trace->get_local_variable_value(0, 0);
		EXPECT_EQ(value.get_type(), Variant::STRING);
		EXPECT_EQ(String(value), "");
		EXPECT_TRUE(errors.contains("Index p_variable_index = 0 is out of bounds"));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(trace->get_local_variable_name(9, 0), "");
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("Index p_frame_index = 9 is out of bounds"));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(trace->get_member_variable_count(7), 0);
		EXPECT_EQ(trace->get_global_variable_value(0).get_type(), Variant::STRING);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
}

// --- Script -------------------------------------------------------------------------

TEST(Script, MethodArgumentCountFromTheMethodDescription) {
	Ref<TestScript> script;
	script.instantiate();
	script->methods["two"] = 2;
	bool valid = true;
	EXPECT_EQ(script->get_script_method_argument_count("missing", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("two", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("two"), 2);
	EXPECT_EQ(script->get_script_method_argument_count("missing"), 0);
	EXPECT_EQ(script->get_member_line("two"), -1);
	EXPECT_FALSE(script->has_static_method("two"));
}

TEST(Script, IsCastByItsAncestryBit) {
	Ref<TestScript> script;
	script.instantiate();
	Object *object = script.ptr();
	EXPECT_EQ(Object::cast_to<Script>(object), script.ptr());
	EXPECT_TRUE(object->is_class("Script"));
	EXPECT_TRUE(object->is_class("RefCounted"));

	// A script names no script of its own among its properties.
	List<PropertyInfo> properties;
	object->get_property_list(&properties);
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		EXPECT_NE(E->get().name, "script");
	}
}

TEST(Script, ScriptFacingForms) {
	Ref<TestScript> script;
	script.instantiate();
	script->defaults["speed"] = 3;
	script->constants["MAX"] = 9;
	script->signals.push_back("hit");
	script->methods["run"] = 1;
	Dictionary inner;
	inner["mode"] = "any";
	Dictionary config;
	config["rpc"] = inner;
	script->rpc_config = config;

	EXPECT_EQ(int(script->call("get_property_default_value", "speed")), 3);
	EXPECT_EQ(script->call("get_property_default_value", "nothing").get_type(), Variant::NIL);

	const Dictionary constants = script->call("get_script_constant_map");
	EXPECT_EQ(int(constants["MAX"]), 9);
	const Array signals = script->call("get_script_signal_list");
	ASSERT_EQ(signals.size(), 1);
	EXPECT_EQ(String(Dictionary(signals[0])["name"]), "hit");
	const Array methods = script->call("get_script_method_list");
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(Array(Dictionary(methods[0])["args"]).size(), 1);

	// The configuration handed out is a deep copy.
	Dictionary first = script->call("get_rpc_config");
	Dictionary first_inner = first["rpc"];
	first_inner["mode"] = "changed";
	first["extra"] = 1;
	const Dictionary second = script->call("get_rpc_config");
	EXPECT_EQ(String(Dictionary(second["rpc"])["mode"]), "any");
	EXPECT_FALSE(second.has("extra"));
}

TEST(Script, SourceCodePropertyIsNeitherStoredNorShown) {
	Script::initialize_class();
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Script", &properties, true);
	bool found = false;
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		if (E->get().name == "source_code") {
			found = true;
			EXPECT_EQ(E->get().usage, uint32_t(PROPERTY_USAGE_NONE));
			EXPECT_EQ(E->get().type, Variant::STRING);
		}
	}
	EXPECT_TRUE(found);
}

} // namespace
