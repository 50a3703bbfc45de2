// The script cache over a temporary res://: parser references raised stage by
// stage, scripts that name each other, shallow scripts and the cache's
// bookkeeping.
#include "modules/vxscript/vxscript_cache.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_loader.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/res_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

typedef VXScriptParserRef::Status Status;

class VXScriptCacheTest : public ::testing::Test {
protected:
	ResTestDir dir;
	ProjectSettings *settings = nullptr;
	VXScriptCache *cache = nullptr;

	static void SetUpTestSuite() { VXScriptAnalyzerGlobals::set_up(); }
	static void TearDownTestSuite() { VXScriptAnalyzerGlobals::tear_down(); }

	void SetUp() override {
		settings = memnew(ProjectSettings);
		settings->set_setting("debug/vxscript/warnings/enable", true);
		VXScriptParser::update_project_settings();
		cache = memnew(VXScriptCache);
	}
	void TearDown() override {
		memdelete(cache);
		memdelete(settings);
		ScriptRegistry::clear_global_classes();
	}

	// "line: message" for each error of the reference's parser.
	static std::string errors(const Ref<VXScriptParserRef> &p_ref) {
		std::string out;
		const LocalVector<VXScriptParser::ParserError> &list = p_ref->get_parser()->get_errors();
		for (uint32_t i = 0; i < list.size(); i++) {
			out += std::to_string(list[i].line) + ": " + str(list[i].message) + "\n";
		}
		return out;
	}
};

TEST_F(VXScriptCacheTest, StagesRunOnceAndTheIndexFollowsTheHolders) {
	dir.write_res("a.vx", "extends Node\nfunc f() -> int:\n\treturn 1\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> parsed = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::PARSED, error);
	ASSERT_TRUE(parsed.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(parsed->get_status(), VXScriptParserRef::PARSED);
	EXPECT_EQ(parsed->get_source_hash(), from_utf8("extends Node\nfunc f() -> int:\n\treturn 1\n").hash());
	EXPECT_TRUE(VXScriptCache::has_parser_ref("res://a.vx"));

	Ref<VXScriptParserRef> solved = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::FULLY_SOLVED, error);
	EXPECT_EQ(error, OK);
	EXPECT_EQ(solved.ptr(), parsed.ptr());
	EXPECT_EQ(solved->get_status(), VXScriptParserRef::FULLY_SOLVED);
	// The stored result comes back without running anything again.
	EXPECT_EQ(solved->raise_status(VXScriptParserRef::EMPTY), OK);

	parsed.unref();
	solved.unref();
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://a.vx"));
}

TEST_F(VXScriptCacheTest, MissingFilesAndFailedStages) {
	Error error = OK;
	EXPECT_TRUE(VXScriptCache::get_parser_ref("res://none.vx", VXScriptParserRef::PARSED, error).is_null());
	EXPECT_EQ(error, ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://none.vx"));

	// A failed stage is sticky: raising further runs no analyzer stage.
	dir.write_res("bad.vx", "func (\n");
	Ref<VXScriptParserRef> bad = VXScriptCache::get_parser_ref("res://bad.vx", VXScriptParserRef::PARSED, error);
	EXPECT_EQ(error, ERR_PARSE_ERROR);
	EXPECT_EQ(bad->raise_status(VXScriptParserRef::FULLY_SOLVED), ERR_PARSE_ERROR);
	EXPECT_EQ(bad->get_status(), VXScriptParserRef::PARSED);
}

TEST_F(VXScriptCacheTest, TokenFilesAreChosenByExtensionInAnyCase) {
	const Vector<uint8_t> tokens = VXScriptTokenizerBuffer::parse_code_string(from_utf8("extends Node\nvar x := 2\n"), VXScriptTokenizerBuffer::COMPRESS_NONE);
	dir.write_res("t.VxC", std::vector<uint8_t>(tokens.ptr(), tokens.ptr() + tokens.size()));
	Error error = FAILED;
	Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref("res://t.VxC", VXScriptParserRef::FULLY_SOLVED, error);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_EQ(error, OK);
	uint32_t hash = 5381;
	for (int i = 0; i < tokens.size(); i++) {
		hash = (hash * 33) ^ tokens[i];
	}
	EXPECT_EQ(ref->get_source_hash(), hash);

	// An empty token file cannot give a shallow script.
	dir.write_res("empty.vxc", std::string());
	Ref<VXScript> script = VXScriptCache::get_shallow_script("res://empty.vxc", error);
	EXPECT_TRUE(script.is_null());
	EXPECT_EQ(error, ERR_FILE_CANT_READ);
	EXPECT_TRUE(VXScriptCache::get_cached_script("res://empty.vxc").is_null());
}

TEST_F(VXScriptCacheTest, BasesOfOtherFilesResolveThroughTheCache) {
	dir.write_res("base.vx", "extends Node\nfunc g() -> int:\n\treturn 1\n");
	dir.write_res("sub/a.vx", "extends \"../base.vx\"\nfunc f():\n\tvar v = g()\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref("res://sub/a.vx", VXScriptParserRef::FULLY_SOLVED, error);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_EQ(error, OK) << errors(ref);
	VXScriptParser::ClassNode *head = ref->get_parser()->get_tree();
	EXPECT_EQ(str(head->base_type.script_path), "res://base.vx");
	const VXScriptParser::FunctionNode *f = static_cast<VXScriptParser::FunctionNode *>(head->get_member("f").node);
	const VXScriptParser::VariableNode *v = static_cast<VXScriptParser::VariableNode *>(f->body->statements[0]);
	EXPECT_EQ(str(v->initializer->get_datatype().to_string()), "int");
	EXPECT_TRUE(VXScriptCache::has_parser_ref("res://base.vx"));
}

TEST_F(VXScriptCacheTest, GlobalClassesNameTypesAndBases) {
	dir.write_res("item.vx", "class_name Item\nextends Node\nvar weight := 1.5\n");
	dir.write_res("bag.vx", "extends Item\nvar other: Item\nfunc f() -> float:\n\treturn other.weight\nfunc g():\n\tvar v = Item.new()\n");
	ScriptRegistry::add_global_class("Item", "Node", "VXScript", "res://item.vx", false, false);
	Error error = FAILED;
	Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref("res://bag.vx", VXScriptParserRef::FULLY_SOLVED, error);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_EQ(error, OK) << errors(ref);
	const VXScriptParser::ClassNode *head = ref->get_parser()->get_tree();
	EXPECT_EQ(str(head->get_member("other").get_datatype().to_string()), "Item");
	const VXScriptParser::FunctionNode *g = static_cast<VXScriptParser::FunctionNode *>(head->get_member("g").node);
	EXPECT_EQ(str(static_cast<VXScriptParser::VariableNode *>(g->body->statements[0])->initializer->get_datatype().to_string()), "Item");
}

TEST_F(VXScriptCacheTest, AutoloadSingletonsAsBasesAndNames) {
	dir.write_res("game.vx", "extends Node\nvar score := 0\n");
	dir.write_res("hud.vx", "extends Game\nfunc f():\n\tvar v = Game\n");
	settings->add_autoload({ "Game", "res://game.vx", true });
	Error error = FAILED;
	Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref("res://hud.vx", VXScriptParserRef::FULLY_SOLVED, error);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_EQ(error, OK) << errors(ref);
	const VXScriptParser::ClassNode *head = ref->get_parser()->get_tree();
	EXPECT_EQ(str(head->base_type.script_path), "res://game.vx");
	// Without a loader that knows the file, the singleton is a plain Node.
	const VXScriptParser::FunctionNode *f = static_cast<VXScriptParser::FunctionNode *>(head->get_member("f").node);
	EXPECT_EQ(str(static_cast<VXScriptParser::VariableNode *>(f->body->statements[0])->initializer->get_datatype().to_string()), "Node");
}

TEST_F(VXScriptCacheTest, ScriptsThatNameEachOtherEnd) {
	// Each names the other as a type: the nested request finds the stage
	// reached and returns.
	dir.write_res("p.vx", "class_name P\nextends Node\nvar q: Q\n");
	dir.write_res("q.vx", "class_name Q\nextends Node\nvar p: P\n");
	ScriptRegistry::add_global_class("P", "Node", "VXScript", "res://p.vx", false, false);
	ScriptRegistry::add_global_class("Q", "Node", "VXScript", "res://q.vx", false, false);
	Error error = FAILED;
	Ref<VXScriptParserRef> p = VXScriptCache::get_parser_ref("res://p.vx", VXScriptParserRef::FULLY_SOLVED, error);
	EXPECT_EQ(error, OK) << errors(p);
	EXPECT_EQ(str(p->get_parser()->get_tree()->get_member("q").get_datatype().to_string()), "Q");

	// Bases in a cycle are refused, and the refusal ends.
	dir.write_res("x.vx", "extends \"res://y.vx\"\n");
	dir.write_res("y.vx", "extends \"res://x.vx\"\n");
	Ref<VXScriptParserRef> x = VXScriptCache::get_parser_ref("res://x.vx", VXScriptParserRef::FULLY_SOLVED, error);
	EXPECT_NE(error, OK);
	EXPECT_FALSE(errors(x).empty());
}

TEST_F(VXScriptCacheTest, RemovedReferencesKeepWorkingForTheirHolders) {
	dir.write_res("a.vx", "extends Node\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> old_ref = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::PARSED, error);
	VXScriptCache::remove_parser_ref("res://a.vx");
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://a.vx"));
	EXPECT_NE(old_ref->get_parser()->get_tree(), nullptr);

	Ref<VXScriptParserRef> new_ref = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::PARSED, error);
	EXPECT_NE(new_ref.ptr(), old_ref.ptr());
	// The abandoned reference leaves the newer index entry alone.
	old_ref.unref();
	EXPECT_TRUE(VXScriptCache::has_parser_ref("res://a.vx"));
}

TEST_F(VXScriptCacheTest, RemovingAParseDropsTheParsesMadeAgainstIt) {
	dir.write_res("base.vx", "extends Node\n");
	dir.write_res("a.vx", "extends \"res://base.vx\"\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> a = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::INHERITANCE_SOLVED, error);
	ASSERT_EQ(error, OK);
	EXPECT_TRUE(VXScriptCache::has_parser_ref("res://base.vx"));
	VXScriptCache::remove_parser_ref("res://base.vx");
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://a.vx"));
}

TEST_F(VXScriptCacheTest, ShallowScriptsMovesAndClearing) {
	dir.write_res("a.vx", "extends Node\n");
	Error error = OK;
	Ref<VXScript> script = VXScriptCache::get_shallow_script("res://a.vx", error);
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(VXScriptCache::get_cached_script("res://a.vx").ptr(), script.ptr());
	EXPECT_EQ(VXScriptCache::get_shallow_script("res://a.vx", error).ptr(), script.ptr());

	VXScriptCache::move_script("", "res://b.vx");
	EXPECT_TRUE(VXScriptCache::get_cached_script("res://b.vx").is_null());
	VXScriptCache::move_script("res://a.vx", "res://b.vx");
	EXPECT_EQ(VXScriptCache::get_cached_script("res://b.vx").ptr(), script.ptr());
	EXPECT_TRUE(VXScriptCache::get_cached_script("res://a.vx").is_null());

	VXScriptCache::clear();
	EXPECT_TRUE(VXScriptCache::get_cached_script("res://b.vx").is_null());
	// Once cleared, moves and removals are ignored.
	VXScriptCache::clear();
	Ref<VXScript> again = VXScriptCache::get_shallow_script("res://a.vx", error);
	VXScriptCache::move_script("res://a.vx", "res://c.vx");
	VXScriptCache::remove_script("res://a.vx");
	EXPECT_EQ(VXScriptCache::get_cached_script("res://a.vx").ptr(), again.ptr());
}

TEST_F(VXScriptCacheTest, ShallowScriptsWithInnerClassesNeedNoLanguage) {
	dir.write_res("inner.vx", "extends Node\nclass Inner:\n\tclass Deep:\n\t\tpass\n");
	Error error = FAILED;
	Ref<VXScript> script = VXScriptCache::get_shallow_script("res://inner.vx", error);
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(error, OK);
	ASSERT_TRUE(script->inner_classes.has("Inner"));
	EXPECT_TRUE(script->inner_classes["Inner"]->inner_classes.has("Deep"));
}

TEST_F(VXScriptCacheTest, FinishingACompileReportsTheLastFailedDependency) {
	dir.write_res("a.vx", "extends Node\n");
	Error error = OK;
	VXScriptCache::get_shallow_script("res://gone.vx", error, "res://a.vx");
	EXPECT_NE(error, OK);
	EXPECT_NE(VXScriptCache::finish_compiling("res://a.vx"), OK);
	// The owner's dependencies went with the failure.
	EXPECT_EQ(VXScriptCache::finish_compiling("res://a.vx"), OK);
	// The owner was compiled outside the cache: a later load still loads it.
	Ref<VXScript> script = VXScriptCache::get_shallow_script("res://a.vx", error);
	EXPECT_TRUE(script.is_valid());
}

TEST_F(VXScriptCacheTest, FilesTooLargeForABufferAreRefusedBeforeSizingIt) {
	// A sparse file: its length is past what a buffer may hold, its disk
	// use nothing.
	dir.write_res("huge.vx", std::string("pass\n"));
	dir.write_res("huge.vxc", std::string("x"));
	std::filesystem::resize_file(dir.host("res/huge.vx"), (uint64_t(1) << 32) + 7);
	std::filesystem::resize_file(dir.host("res/huge.vxc"), (uint64_t(1) << 32) + 7);
	EXPECT_TRUE(VXScriptCache::get_source_code("res://huge.vx").is_empty());
	EXPECT_TRUE(VXScriptCache::get_binary_tokens("res://huge.vxc").is_empty());
}

TEST_F(VXScriptCacheTest, FileReadersRefuseBadFiles) {
	EXPECT_TRUE(VXScriptCache::get_binary_tokens("res://none.vxc").is_empty());
	EXPECT_TRUE(VXScriptCache::get_source_code("res://none.vx").is_empty());
	dir.write_res("latin1.vx", std::vector<uint8_t>{ 'v', 'a', 'r', ' ', 0xE9, '\n' });
	EXPECT_TRUE(VXScriptCache::get_source_code("res://latin1.vx").is_empty());
	// A byte-order mark is skipped.
	dir.write_res("bom.vx", std::vector<uint8_t>{ 0xEF, 0xBB, 0xBF, 'p', 'a', 's', 's' });
	EXPECT_EQ(str(VXScriptCache::get_source_code("res://bom.vx")), "pass");
}

TEST_F(VXScriptCacheTest, ScriptValuesTypeAsTheClassesOfTheirParse) {
	dir.write_res("thing.vx", "extends Node\nclass Inner:\n\tpass\n");
	dir.write_res("user.vx", "extends Node\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> user = VXScriptCache::get_parser_ref("res://user.vx", VXScriptParserRef::PARSED, error);
	ASSERT_EQ(error, OK);
	Ref<VXScript> script;
	script.instantiate();
	script->set_path_cache("res://thing.vx");
	script->qualified_name = "res://thing.vx::Inner";
	const VXScriptParser::DataType type = user->get_analyzer()->type_from_variant(Variant(script.ptr()), nullptr);
	EXPECT_EQ(type.kind, VXScriptParser::DataType::CLASS);
	EXPECT_TRUE(type.is_meta_type);
	ASSERT_NE(type.class_type, nullptr);
	EXPECT_EQ(str(type.class_type->identifier->name), "Inner");
	EXPECT_EQ(str(type.script_path), "res://thing.vx");

	Ref<VXScript> lost;
	lost.instantiate();
	lost->set_path_cache("res://gone.vx");
	EXPECT_EQ(user->get_analyzer()->type_from_variant(Variant(lost.ptr()), nullptr).kind, VXScriptParser::DataType::VARIANT);
	EXPECT_EQ(errors(user), "1: Could not find script \"res://gone.vx\".\n");
}

TEST_F(VXScriptCacheTest, PreloadedScriptsComeFromTheCache) {
	Ref<ResourceFormatLoaderVXScript> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);
	dir.write_res("dir/b.vx", "extends Node\nconst K := 3\n");
	dir.write_res("dir/a.vx", "extends Node\nconst B = preload(\"b.vx\")\nfunc f():\n\tvar v = B.K\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> a = VXScriptCache::get_parser_ref("res://dir/a.vx", VXScriptParserRef::FULLY_SOLVED, error);
	EXPECT_EQ(error, OK) << errors(a);
	// The script was handed out as the cache's shallow script, unloaded.
	EXPECT_TRUE(VXScriptCache::get_cached_script("res://dir/b.vx").is_valid());
	const VXScriptParser::ClassNode *head = a->get_parser()->get_tree();
	const VXScriptParser::DataType b_type = head->get_member("B").get_datatype();
	EXPECT_EQ(b_type.kind, VXScriptParser::DataType::CLASS);
	const VXScriptParser::FunctionNode *f = static_cast<VXScriptParser::FunctionNode *>(head->get_member("f").node);
	EXPECT_EQ(str(static_cast<VXScriptParser::VariableNode *>(f->body->statements[0])->initializer->get_datatype().to_string()), "int");
	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(VXScriptCacheTest, AClassWhoseScriptTheCacheCannotGiveStaysTypedButNotConstant) {
	dir.write_res("lib.vx", "extends Node\nclass Inner:\n\tpass\n");
	dir.write_res("a.vx", "extends \"lib.vx\"\nfunc f():\n\tvar v = Inner\n\tvar t: Array[Inner] = []\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> lib = VXScriptCache::get_parser_ref("res://lib.vx", VXScriptParserRef::INHERITANCE_SOLVED, error);
	ASSERT_EQ(error, OK);
	// The parse is kept, but no shallow script can be read any more.
	std::filesystem::remove(dir.root / "res" / "lib.vx");
	Ref<VXScriptParserRef> a = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::FULLY_SOLVED, error);
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(errors(a), "3: Error while getting cache for script \"res://lib.vx\".\n");
	const VXScriptParser::FunctionNode *f = static_cast<VXScriptParser::FunctionNode *>(a->get_parser()->get_tree()->get_member("f").node);
	const VXScriptParser::ExpressionNode *v = static_cast<VXScriptParser::VariableNode *>(f->body->statements[0])->initializer;
	EXPECT_FALSE(v->is_constant);
	EXPECT_EQ(str(v->get_datatype().to_string()), "Inner");
}

// Scripts loaded through the cache, compiled and run.
class VXScriptCacheRunTest : public VXScriptCacheTest {
protected:
	static inline VXScriptLanguage *language = nullptr;
	Ref<ResourceFormatLoaderVXScript> loader;

	static void SetUpTestSuite() {
		VXScriptAnalyzerGlobals::set_up();
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<VXScript>();
		ClassDB::register_class<VXScriptNativeClass>();
		language = memnew(VXScriptLanguage);
		language->init();
	}
	static void TearDownTestSuite() {
		memdelete(language);
		language = nullptr;
		VXScriptAnalyzerGlobals::tear_down();
	}
	void SetUp() override {
		VXScriptCacheTest::SetUp();
		VXScriptUtilityFunctions::register_functions();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		VXScriptUtilityFunctions::unregister_functions();
		VXScriptCacheTest::TearDown();
	}

	static Variant call(const Ref<VXScript> &p_script, const char *p_function, const Variant &p_argument) {
		const Variant *arguments[] = { &p_argument };
		Callable::CallError error;
		const Variant result = p_script->callp(p_function, arguments, 1, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_function;
		return result;
	}
};

TEST_F(VXScriptCacheRunTest, FullScriptsCompileAndRunWithTheirDependencies) {
	dir.write_res("lib.vx", "extends RefCounted\nstatic func twice(x: int) -> int:\n\treturn x * 2\n");
	dir.write_res("main.vx", "extends RefCounted\nconst Lib = preload(\"lib.vx\")\n"
							 "static func sum(n: int) -> int:\n\tvar t := 0\n\tfor i in range(n):\n\t\tt += Lib.twice(i)\n\treturn t\n");
	Error error = FAILED;
	Ref<VXScript> main = VXScriptCache::get_full_script("res://main.vx", error);
	ASSERT_TRUE(main.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_TRUE(main->is_valid());
	EXPECT_EQ(int64_t(call(main, "sum", 4)), 12);
	// The preloaded script became full at the end of the compile.
	Ref<VXScript> lib = VXScriptCache::get_cached_script("res://lib.vx");
	ASSERT_TRUE(lib.is_valid());
	EXPECT_TRUE(lib->is_valid());
	EXPECT_EQ(VXScriptCache::get_full_script("res://main.vx", error).ptr(), main.ptr());
}

// Classes of other scripts fold to the class objects of those scripts'
// shallow scripts; classes of the script's own file stay for the run time.
TEST_F(VXScriptCacheRunTest, ClassesOfOtherScriptsFoldToTheirClassObjects) {
	dir.write_res("lib.vx", "class_name Lib\nextends Node\nclass Inner:\n\tclass Deep:\n\t\tpass\n");
	dir.write_res("a.vx", "extends \"lib.vx\"\nclass Own:\n\tpass\nconst B = Lib\nconst I = Inner\nconst J = Inner.Deep\nconst L: Array[Inner] = []\nconst D: Dictionary[String, Inner.Deep] = {}\nconst O: Array[Own] = []\nfunc f():\n\tvar own = Own\n");
	Error error = FAILED;
	Ref<VXScriptParserRef> a = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::FULLY_SOLVED, error);
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(error, OK) << errors(a);
	Ref<VXScript> lib = VXScriptCache::get_cached_script("res://lib.vx");
	ASSERT_TRUE(lib.is_valid());
	VXScript *inner = lib->find_inner_class("res://lib.vx::Inner");
	VXScript *deep = lib->find_inner_class("res://lib.vx::Inner::Deep");
	ASSERT_NE(inner, nullptr);
	ASSERT_NE(deep, nullptr);

	const VXScriptParser::ClassNode *head = a->get_parser()->get_tree();
	const auto initializer = [&](const char *p_name) {
		return static_cast<VXScriptParser::ConstantNode *>(head->get_member(p_name).node)->initializer;
	};
	struct Row {
		const char *constant;
		Object *folded;
		const char *type;
	};
	const Row rows[] = {
		{ "B", lib.ptr(), "Lib" },
		{ "I", inner, "Inner" },
		{ "J", deep, "Deep" },
	};
	for (const Row &row : rows) {
		const VXScriptParser::ExpressionNode *value = initializer(row.constant);
		EXPECT_TRUE(value->is_constant) << row.constant;
		EXPECT_EQ(value->reduced_value.get_validated_object(), row.folded) << row.constant;
		EXPECT_TRUE(value->get_datatype().is_meta_type) << row.constant;
		EXPECT_EQ(str(value->get_datatype().to_string()), row.type) << row.constant;
	}
	// Typed containers take the script of an element class of another file;
	// one of this file is typed by its native base.
	const Array typed = initializer("L")->reduced_value;
	EXPECT_EQ(typed.get_typed_script().get_validated_object(), inner);
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::OBJECT));
	const Dictionary typed_values = initializer("D")->reduced_value;
	EXPECT_EQ(typed_values.get_typed_value_script().get_validated_object(), deep);
	const Array own_typed = initializer("O")->reduced_value;
	EXPECT_EQ(own_typed.get_typed_script().get_type(), Variant::NIL);
	EXPECT_EQ(str(String(own_typed.get_typed_class_name())), "RefCounted");
	const VXScriptParser::FunctionNode *f = static_cast<VXScriptParser::FunctionNode *>(head->get_member("f").node);
	const VXScriptParser::ExpressionNode *own = static_cast<VXScriptParser::VariableNode *>(f->body->statements[0])->initializer;
	EXPECT_FALSE(own->is_constant);
	EXPECT_EQ(str(own->get_datatype().to_string()), "Own");
}

// A folded class of another script runs as that class; a script naming its
// own classes holds none of them itself, so dropping it frees it.
TEST_F(VXScriptCacheRunTest, FoldedClassesRunAndScriptsNamingThemselvesAreFreed) {
	dir.write_res("lib.vx", "extends RefCounted\nclass Inner:\n\tstatic func k() -> int:\n\t\treturn 7\n");
	dir.write_res("main.vx", "extends \"lib.vx\"\nconst I = Inner\nconst ALL: Array[Inner] = []\n"
							 "static func run(x: int) -> int:\n\treturn I.k() + Inner.k() + x + ALL.size()\n");
	dir.write_res("self.vx", "extends RefCounted\nclass Own:\n\tstatic func k() -> int:\n\t\treturn 2\n"
							 "static func run(x: int) -> int:\n\tvar typed: Array[Own] = []\n\tvar own = Own\n\treturn Own.k() + own.k() + x + typed.size()\n");
	Error error = FAILED;
	Ref<VXScript> main = VXScriptCache::get_full_script("res://main.vx", error);
	ASSERT_TRUE(main.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(int64_t(call(main, "run", 1)), 15);
	Ref<VXScript> self = VXScriptCache::get_full_script("res://self.vx", error);
	ASSERT_TRUE(self.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(int64_t(call(self, "run", 1)), 5);

	const ObjectID ids[] = { main->get_instance_id(), VXScriptCache::get_cached_script("res://lib.vx")->get_instance_id(), self->get_instance_id() };
	main.unref();
	self.unref();
	for (const char *path : { "res://main.vx", "res://lib.vx", "res://self.vx" }) {
		VXScriptCache::remove_script(path);
	}
	for (const ObjectID id : ids) {
		EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	}
}

TEST_F(VXScriptCacheRunTest, ScriptsThatFailToCompileStayCachedWithTheirError) {
	dir.write_res("broken.vx", "extends RefCounted\nfunc f() -> int:\n\treturn \"no\"\n");
	Error error = OK;
	Ref<VXScript> script = VXScriptCache::get_full_script("res://broken.vx", error);
	ASSERT_TRUE(script.is_valid());
	EXPECT_NE(error, OK);
	EXPECT_FALSE(script->is_valid());
	EXPECT_EQ(VXScriptCache::get_cached_script("res://broken.vx").ptr(), script.ptr());
}

TEST_F(VXScriptCacheRunTest, ReloadsOfOneScriptFromManyThreadsShareOneScript) {
	dir.write_res("shared.vx", "extends RefCounted\nstatic func same(x: int) -> int:\n\treturn x\n");
	std::vector<std::thread> threads;
	std::vector<VXScript *> seen(4, nullptr);
	std::vector<Error> errors_seen(4, FAILED);
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([i, &seen, &errors_seen]() {
			Error error = FAILED;
			// Each load re-reads the file and reloads the script.
			Ref<VXScript> script = VXScriptCache::get_full_script("res://shared.vx", error, String(), true);
			seen[i] = script.ptr();
			errors_seen[i] = error;
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	Ref<VXScript> script = VXScriptCache::get_cached_script("res://shared.vx");
	ASSERT_TRUE(script.is_valid());
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(seen[i], script.ptr());
		EXPECT_EQ(errors_seen[i], OK);
	}
	EXPECT_EQ(int64_t(call(script, "same", 7)), 7);
}

TEST_F(VXScriptCacheRunTest, ScriptsPreloadingEachOtherFromTwoThreads) {
	dir.write_res("ping.vx", "extends RefCounted\nconst Pong = preload(\"pong.vx\")\nconst N := 1\n");
	dir.write_res("pong.vx", "extends RefCounted\nconst Ping = preload(\"ping.vx\")\nconst N := 2\n");
	Error ping_error = FAILED;
	Error pong_error = FAILED;
	Ref<VXScriptParserRef> ping;
	Ref<VXScriptParserRef> pong;
	std::thread first([&]() { ping = VXScriptCache::get_parser_ref("res://ping.vx", VXScriptParserRef::FULLY_SOLVED, ping_error); });
	std::thread second([&]() { pong = VXScriptCache::get_parser_ref("res://pong.vx", VXScriptParserRef::FULLY_SOLVED, pong_error); });
	first.join();
	second.join();
	EXPECT_EQ(ping_error, OK) << errors(ping);
	EXPECT_EQ(pong_error, OK) << errors(pong);
	EXPECT_EQ(ping->get_parser()->get_tree()->get_member("Pong").get_datatype().kind, VXScriptParser::DataType::CLASS);
	EXPECT_EQ(pong->get_parser()->get_tree()->get_member("Ping").get_datatype().kind, VXScriptParser::DataType::CLASS);
}

TEST_F(VXScriptCacheTest, BasesInOtherFilesThatFailOrAreTools) {
	dir.write_res("broken.vx", "func (\n");
	dir.write_res("a.vx", "extends \"res://broken.vx\"\n");
	Error error = OK;
	Ref<VXScriptParserRef> a = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::FULLY_SOLVED, error);
	EXPECT_EQ(error, ERR_PARSE_ERROR);
	EXPECT_EQ(errors(a), "1: Could not resolve super class inheritance from \"res://broken.vx\".\n");

	dir.write_res("tool.vx", "@tool\nextends Node\n");
	dir.write_res("b.vx", "extends \"res://tool.vx\"\n");
	Ref<VXScriptParserRef> b = VXScriptCache::get_parser_ref("res://b.vx", VXScriptParserRef::FULLY_SOLVED, error);
	EXPECT_EQ(error, OK) << errors(b);
	const LocalVector<VXScriptWarning> &warnings = b->get_parser()->get_warnings();
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_EQ(str(warnings[0].get_name()), "MISSING_TOOL");
}

class VXScriptCacheReloadTest : public ::testing::Test {
protected:
	void SetUp() override { VXScriptRuntimeGlobals::set_up(); }
	void TearDown() override { VXScriptRuntimeGlobals::tear_down(); }
};

TEST_F(VXScriptCacheReloadTest, AReloadingScriptBecomesThePathsShallowScriptWhenNoneIsCached) {
	Ref<VXScript> first;
	first.instantiate();
	first->set_path_cache("res://made.vx");
	first->set_source_code("extends RefCounted\n");
	EXPECT_EQ(first->reload(), OK);
	EXPECT_EQ(VXScriptCache::get_cached_script("res://made.vx").ptr(), first.ptr());

	// A path the cache already has keeps its script.
	Ref<VXScript> second;
	second.instantiate();
	second->set_path_cache("res://made.vx");
	second->set_source_code("extends RefCounted\n");
	EXPECT_EQ(second->reload(), OK);
	EXPECT_EQ(VXScriptCache::get_cached_script("res://made.vx").ptr(), first.ptr());
}
