#include "core/object/script_language_extension.h"

#include "core/object/class_db.h"
#include "core/object/script_instance_extension.h"
#include "tests/core/object/object_test_access.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class LanguageExtensionTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<ScriptLanguage>();
		ClassDB::register_class<ScriptLanguageExtension>();
		ClassDB::register_abstract_class<Script>();
	}
	void SetUp() override {
		language = memnew(ScriptLanguageExtension);
		overrides = memnew(ScriptedInstance);
		language->set_script_instance(overrides);
	}
	void TearDown() override { memdelete(language); }

	// The script on the language object answers p_name with p_value.
	void override_with(const char *p_name, const Variant &p_value) {
		overrides->methods[p_name] = [p_value](const Variant **, int, Callable::CallError &) { return p_value; };
	}
	const ScriptedInstance::Received *last_call(const std::string &p_name) const {
		for (auto it = overrides->received.rbegin(); it != overrides->received.rend(); ++it) {
			if (it->method == p_name) {
				return &*it;
			}
		}
		return nullptr;
	}

	ScriptLanguageExtension *language = nullptr;
	ScriptedInstance *overrides = nullptr;
};

Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary d;
	for (const auto &e : p_entries) {
		d[String(e.first)] = e.second;
	}
	return d;
}

Array array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

PackedInt32Array ints(std::initializer_list<int32_t> p_values) {
	PackedInt32Array a;
	for (int32_t v : p_values) {
		a.push_back(v);
	}
	return a;
}

// --- Templates, validation, global classes ---------------------------------

TEST_F(LanguageExtensionTest, TemplatesLackingAKeyAreReportedAndSkipped) {
	const Dictionary complete = dict({ { "inherit", "Node" }, { "name", "a" }, { "description", "d" }, { "content", "c" }, { "id", 4 }, { "origin", 1 } });
	Dictionary no_content = complete.duplicate();
	no_content.erase("content");
	Dictionary third = complete.duplicate();
	third["name"] = "b";
	override_with("_get_built_in_templates", array({ complete, no_content, third }));
	ErrorCapture errors;
	const Vector<ScriptLanguage::ScriptTemplate> templates = language->get_built_in_templates("Node");
	ASSERT_EQ(templates.size(), 2);
	EXPECT_EQ(templates[0].name, "a");
	EXPECT_EQ(templates[0].id, 4);
	EXPECT_EQ(templates[0].origin, 1);
	EXPECT_EQ(templates[1].name, "b");
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Condition \"!d.has(\"content\")\" is true. Continuing."));
}

TEST_F(LanguageExtensionTest, ValidationFillsOnlyWhatWasAskedFor) {
	// Without "valid" nothing is filled.
	override_with("_validate", dict({ { "errors", array({ dict({ { "line", 1 }, { "column", 2 }, { "message", "m" } }) }) } }));
	List<ScriptLanguage::ScriptError> errors_out;
	EXPECT_FALSE(language->validate("code", "p", nullptr, &errors_out));
	EXPECT_TRUE(errors_out.is_empty());

	// The flags say which outputs the caller gave.
	language->validate("code");
	const ScriptedInstance::Received *call = last_call("_validate");
	ASSERT_NE(call, nullptr);
	ASSERT_EQ(call->argcount, 6);
	for (int i = 2; i < 6; i++) {
		EXPECT_FALSE(bool(call->args[i])) << i;
	}

	PackedStringArray functions;
	functions.push_back("f");
	const Dictionary answer = dict({
			{ "valid", true },
			{ "functions", functions },
			{ "errors", array({ dict({ { "line", 1 }, { "column", 2 }, { "message", "no path" } }), dict({ { "line", 3 }, { "message", "no column" } }), dict({ { "path", "res://a" }, { "line", 5 }, { "column", 6 }, { "message", "m" } }) }) },
			{ "warnings", array({ dict({ { "start_line", 1 }, { "end_line", 2 }, { "code", 7 }, { "string_code", "W" }, { "message", "w" } }), dict({ { "start_line", 1 } }) }) },
			{ "safe_lines", ints({ 3, 3, 7 }) },
	});
	override_with("_validate", answer);
	List<String> fn;
	List<ScriptLanguage::Warning> warnings;
	HashSet<int> safe;
	ErrorCapture errors;
	EXPECT_TRUE(language->validate("code", "p", &fn, &errors_out, &warnings, &safe));
	EXPECT_EQ(fn.size(), 1);
	ASSERT_EQ(errors_out.size(), 2);
	EXPECT_EQ(errors_out.front()->get().path, "");
	EXPECT_EQ(errors_out.front()->get().column, 2);
	EXPECT_EQ(errors_out.back()->get().path, "res://a");
	ASSERT_EQ(warnings.size(), 1);
	EXPECT_EQ(warnings.front()->get().string_code, "W");
	EXPECT_EQ(safe.size(), 2u);
	EXPECT_TRUE(safe.has(3) && safe.has(7));
	EXPECT_TRUE(errors.contains("Condition \"!err.has(\"column\")\" is true. Continuing."));
	EXPECT_TRUE(errors.contains("Condition \"!warn.has(\"end_line\")\" is true. Continuing."));
}

TEST_F(LanguageExtensionTest, GlobalClassNameNeedsANameAndFillsOnlyPresentKeys) {
	String base = "B", icon = "I";
	bool is_abstract = true, is_tool = true;
	override_with("_get_global_class_name", dict({ { "name", "Foo" } }));
	EXPECT_EQ(language->get_global_class_name("p", &base, &icon, &is_abstract, &is_tool), "Foo");
	EXPECT_EQ(base, "B");
	EXPECT_EQ(icon, "I");
	EXPECT_TRUE(is_abstract && is_tool);

	override_with("_get_global_class_name", dict({ { "base_type", "Node" } }));
	EXPECT_EQ(language->get_global_class_name("p", &base), "");
	EXPECT_EQ(base, "B");

	override_with("_get_global_class_name", dict({ { "name", "Foo" }, { "base_type", "Node" }, { "is_tool", false } }));
	EXPECT_EQ(language->get_global_class_name("p", &base, &icon, &is_abstract, &is_tool), "Foo");
	EXPECT_EQ(base, "Node");
	EXPECT_FALSE(is_tool);
	EXPECT_TRUE(is_abstract);
}

TEST_F(LanguageExtensionTest, DefaultsWithoutOverrides) {
	ErrorCapture errors;
	// Optional ones are silent.
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(language->get_doc_comment_delimiters().is_empty());
	EXPECT_EQ(errors.count_reports(), 0u);

	// Opening an editor that nobody implements is reported and fails.
	EXPECT_EQ(language->open_in_external_editor(Ref<Script>(), 1, 2), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("_open_in_external_editor must be overridden before calling."));
	// The user's text survives a missing indenter.
	String code = "func f():\npass";
	language->auto_indent_code(code, 0, 1);
	EXPECT_EQ(code, "func f():\npass");
	EXPECT_EQ(language->get_name(), "");
	EXPECT_EQ(language->create_script(), nullptr);
}

TEST_F(LanguageExtensionTest, IndentationReplacesTheTextWithTheAnswer) {
	for (const char *answer : { "\tindented", "" }) {
		override_with("_auto_indent_code", String(answer));
		String code = "text";
		language->auto_indent_code(code, 0, 3);
		EXPECT_EQ(code, answer);
		const ScriptedInstance::Received *call = last_call("_auto_indent_code");
		ASSERT_NE(call, nullptr);
		EXPECT_EQ(String(call->args[0]), "text");
		EXPECT_EQ(int64_t(call->args[2]), 3);
	}
}

TEST_F(LanguageExtensionTest, ScriptsAndListsFromOverrides) {
	Object *plain = memnew(Object);
	override_with("_create_script", Variant(plain));
	EXPECT_EQ(language->create_script(), nullptr);
	memdelete(plain);
	Ref<TestScript> script;
	script.instantiate();
	override_with("_create_script", Variant(static_cast<const Object *>(script.ptr())));
	EXPECT_EQ(language->create_script(), script.ptr());

	PackedStringArray extensions;
	extensions.push_back("tl");
	extensions.push_back("tlx");
	override_with("_get_recognized_extensions", extensions);
	List<String> list;
	list.push_back("kept");
	language->get_recognized_extensions(&list);
	ASSERT_EQ(list.size(), 3);
	EXPECT_EQ(list.front()->get(), "kept");
	EXPECT_EQ(list.back()->get(), "tlx");
}

// --- Code assistance -------------------------------------------------------

Dictionary option(const char *p_display) {
	return dict({ { "kind", 1 }, { "display", p_display }, { "insert_text", p_display }, { "font_color", Color(1.0f, 0.0f, 0.0f, 1.0f) }, { "icon", Variant() }, { "default_value", 5 }, { "location", 512 } });
}

TEST_F(LanguageExtensionTest, CompletionWithoutAResultTouchesNothing) {
	override_with("_complete_code", Dictionary());
	List<CompletionCandidate> options;
	bool force = true;
	String hint = "h";
	ErrorCapture errors;
	EXPECT_EQ(language->complete_code("c", "p", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	EXPECT_TRUE(options.is_empty());
	EXPECT_TRUE(force);
	EXPECT_EQ(hint, "h");
	EXPECT_EQ(errors.count_reports(), 0u);

	override_with("_complete_code", dict({ { "result", 0 }, { "force", true }, { "call_hint", "hint" }, { "options", array({ option("x") }) } }));
	force = false;
	// Options present but no list given: they are not read.
	EXPECT_EQ(language->complete_code("c", "p", nullptr, nullptr, force, hint), OK);
	EXPECT_TRUE(force);
	EXPECT_EQ(hint, "hint");
}

TEST_F(LanguageExtensionTest, CompletionOptionsAreCheckedOneByOne) {
	Dictionary no_icon = option("b");
	no_icon.erase("icon");
	Dictionary odd = option("d");
	odd["matches"] = ints({ 0, 3, 5 });
	Dictionary paired = option("e");
	paired["matches"] = ints({ 0, 3, 5, 2 });
	override_with("_complete_code", dict({ { "result", 0 }, { "options", array({ option("a"), no_icon, option("c"), odd, paired }) } }));
	List<CompletionCandidate> options;
	bool force = false;
	String hint;
	ErrorCapture errors;
	// Options are taken before the missing "force" fails the call.
	EXPECT_EQ(language->complete_code("c", "p", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	std::vector<std::string> shown;
	for (const List<CompletionCandidate>::Element *E = options.front(); E; E = E->next()) {
		shown.push_back(E->get().display.utf8().get_data());
	}
	EXPECT_EQ(shown, (std::vector<std::string>{ "a", "c", "e" }));
	const CompletionCandidate &e = options.back()->get();
	ASSERT_EQ(e.matches.size(), 2);
	EXPECT_EQ(e.matches[1].start, 5);
	EXPECT_EQ(e.matches[1].length, 2);
	EXPECT_EQ(e.kind, CompletionCandidate::CODE_COMPLETION_KIND_FUNCTION);
	EXPECT_EQ(e.location, 512);
	EXPECT_EQ(int64_t(e.default_value), 5);
	EXPECT_TRUE(errors.contains("Condition \"!op.has(\"icon\")\" is true. Continuing."));
	EXPECT_TRUE(errors.contains("Condition \"matches.size() & 1\" is true. Continuing."));
	EXPECT_TRUE(errors.contains("Condition \"!ret.has(\"force\")\" is true. Returning: ERR_UNAVAILABLE"));
}

TEST_F(LanguageExtensionTest, LookupWritesEveryFieldFromKeyOrDefault) {
	ScriptLanguage::LookupResult result;
	result.class_name = "stale";
	result.location = 9;
	result.is_bitfield = true;
	Object *plain = memnew(Object);
	override_with("_lookup_code", dict({ { "result", 0 }, { "type", 1 }, { "script", Variant(plain) }, { "value", 42 } }));
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), OK);
	EXPECT_EQ(result.type, ScriptLanguage::LOOKUP_RESULT_CLASS);
	EXPECT_EQ(result.class_name, "");
	EXPECT_EQ(result.location, -1);
	EXPECT_FALSE(result.is_bitfield);
	EXPECT_TRUE(result.script.is_null());
	EXPECT_EQ(result.value, Variant("42"));
	memdelete(plain);

	override_with("_lookup_code", dict({ { "type", 1 } }));
	result.class_name = "kept";
	ErrorCapture errors;
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("Condition \"!ret.has(\"result\")\" is true. Returning: ERR_UNAVAILABLE"));
	EXPECT_EQ(result.class_name, "kept");
}

TEST_F(LanguageExtensionTest, PublicConstantsAreReadByPosition) {
	Dictionary constants;
	constants[0] = dict({ { "name", "PI2" }, { "value", 6.28 } });
	constants[1] = dict({ { "name", "E" } });
	override_with("_get_public_constants", constants);
	List<ScriptLanguage::PublicConstant> list;
	ErrorCapture errors;
	language->get_public_constants(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().name, "PI2");
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Condition \"!d.has(\"value\")\" is true. Continuing."));

	// Keyed by name: nothing found by position, and nothing added while looking.
	Dictionary by_name;
	by_name["PI2"] = 6.28;
	by_name["E"] = 2.71;
	override_with("_get_public_constants", by_name);
	list.clear();
	ErrorCapture more;
	language->get_public_constants(&list);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(more.count_reports(), 2u);
	EXPECT_EQ(by_name.size(), 2);

	override_with("_get_public_functions", array({ MethodInfo("sin", PropertyInfo(Variant::FLOAT, "x")).to_dictionary(), Variant(3) }));
	List<MethodInfo> functions;
	language->get_public_functions(&functions);
	ASSERT_EQ(functions.size(), 2);
	EXPECT_EQ(functions.front()->get().name, "sin");
}

// --- Debugger and profiler -------------------------------------------------

TEST_F(LanguageExtensionTest, VariableQueriesFillEachListOnItsOwn) {
	PackedStringArray names;
	names.push_back("a");
	names.push_back("b");
	override_with("_debug_get_stack_level_locals", dict({ { "locals", names }, { "values", array({ 1, 2 }) } }));
	List<String> out_names;
	List<Variant> out_values;
	language->debug_get_stack_level_locals(0, &out_names, &out_values, 3, 4);
	ASSERT_EQ(out_names.size(), 2);
	EXPECT_EQ(out_names.back()->get(), "b");
	ASSERT_EQ(out_values.size(), 2);
	EXPECT_EQ(int64_t(out_values.back()->get()), 2);
	const ScriptedInstance::Received *call = last_call("_debug_get_stack_level_locals");
	ASSERT_NE(call, nullptr);
	EXPECT_EQ(int64_t(call->args[1]), 3);
	EXPECT_EQ(int64_t(call->args[2]), 4);

	out_names.clear();
	language->debug_get_stack_level_locals(0, &out_names, nullptr);
	EXPECT_EQ(out_names.size(), 2);

	override_with("_debug_get_stack_level_members", dict({ { "members", names } }));
	out_names.clear();
	out_values.clear();
	language->debug_get_stack_level_members(0, &out_names, &out_values);
	EXPECT_EQ(out_names.size(), 2);
	EXPECT_TRUE(out_values.is_empty());

	override_with("_debug_get_globals", Dictionary());
	out_names.clear();
	language->debug_get_globals(&out_names, &out_values);
	EXPECT_TRUE(out_names.is_empty());
	EXPECT_TRUE(out_values.is_empty());
}

TEST_F(LanguageExtensionTest, StackLevelsLackingAKeyAreSkipped) {
	override_with("_debug_get_current_stack_info", array({ dict({ { "file", "a" }, { "line", 1 } }), dict({ { "file", "b" }, { "func", "f" }, { "line", 2 } }) }));
	ErrorCapture errors;
	const Vector<ScriptLanguage::StackInfo> stack = language->debug_get_current_stack_info();
	ASSERT_EQ(stack.size(), 1);
	EXPECT_EQ(stack[0].file, "b");
	EXPECT_EQ(stack[0].func, "f");
	EXPECT_EQ(stack[0].line, 2);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Condition \"!d.has(\"func\")\" is true. Continuing."));
}

TEST_F(LanguageExtensionTest, ScriptOverridesCannotHandBackAStackInstance) {
	override_with("_debug_get_stack_level_instance", Variant(int64_t(0xdead0)));
	ErrorCapture errors;
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
	EXPECT_TRUE(errors.contains("cannot hand back a native address"));
}

TEST_F(LanguageExtensionTest, ScriptProfilerGetsTheAddressAsAnIntegerAndCountsAreClamped) {
	ScriptLanguage::ProfilingInfo entries[4];
	struct Case {
		int64_t answer;
		int expected;
	};
	for (const Case c : { Case { 3, 3 }, Case { 100, 4 }, Case { -2, 0 } }) {
		override_with("_profiling_get_frame_data", Variant(c.answer));
		EXPECT_EQ(language->profiling_get_frame_data(entries, 4), c.expected) << c.answer;
	}
	const ScriptedInstance::Received *call = last_call("_profiling_get_frame_data");
	ASSERT_NE(call, nullptr);
	EXPECT_EQ(int64_t(call->args[0]), int64_t(reinterpret_cast<uintptr_t>(entries)));
	EXPECT_EQ(int64_t(call->args[1]), 4);

	overrides->methods.clear();
	ErrorCapture errors;
	EXPECT_EQ(language->profiling_get_frame_data(entries, 4), 0);
	EXPECT_TRUE(errors.contains("_profiling_get_frame_data must be overridden before calling."));
}

// A native override of the profiler and of the stack-level instance.
struct NativeLanguage {
	ScriptLanguage::ProfilingInfo *seen = nullptr;
	int64_t seen_max = 0;
	VXExtensionScriptInstanceDesc3 table {};
	ScriptInstance *instance = nullptr;

	static void *lookup(void *, const StringName *p_name) {
		const String name = *p_name;
		if (name == "_profiling_get_accumulated_data") {
			return reinterpret_cast<void *>(&accumulated);
		}
		if (name == "_debug_get_stack_level_instance") {
			return reinterpret_cast<void *>(&stack_instance);
		}
		return nullptr;
	}
	static void accumulated(void *p_instance, const void **p_args, void *r_ret) {
		NativeLanguage *self = static_cast<NativeLanguage *>(p_instance);
		self->seen = *static_cast<ScriptLanguage::ProfilingInfo *const *>(p_args[0]);
		self->seen_max = *static_cast<const int64_t *>(p_args[1]);
		self->seen[0].call_count = 11;
		*static_cast<int64_t *>(r_ret) = 7; // more than it was given room for
	}
	static void stack_instance(void *p_instance, const void **, void *r_ret) {
		*static_cast<void **>(r_ret) = static_cast<NativeLanguage *>(p_instance)->instance;
	}
};

TEST_F(LanguageExtensionTest, NativeOverridesGetAndGiveAddresses) {
	language->set_script_instance(nullptr);
	NativeLanguage native;
	native.instance = static_cast<ScriptInstance *>(script_instance_create3(&native.table, &native));
	ObjectVXExtension ext;
	ext.class_userdata = &native;
	ext.virtual_lookup = &NativeLanguage::lookup;
	ObjectTestAccess::attach_extension(language, &ext, &native);

	ScriptLanguage::ProfilingInfo entries[2];
	ErrorCapture errors;
	EXPECT_EQ(language->profiling_get_accumulated_data(entries, 2), 2);
	EXPECT_EQ(native.seen, entries);
	EXPECT_EQ(native.seen_max, 2);
	EXPECT_EQ(entries[0].call_count, 11u);
	EXPECT_TRUE(errors.contains("exceeds the room for 2 entries"));

	EXPECT_EQ(language->debug_get_stack_level_instance(1), native.instance);
	ObjectTestAccess::attach_extension(language, nullptr, nullptr);
	memdelete(native.instance);
}

TEST_F(LanguageExtensionTest, BindsSixtyOverridablesAndItsEnumerations) {
	List<MethodInfo> list;
	ClassDB::get_virtual_methods("ScriptLanguageExtension", &list, true);
	std::map<std::string, MethodInfo> by_name;
	for (const List<MethodInfo>::Element *E = list.front(); E; E = E->next()) {
		by_name[E->get().name.utf8().get_data()] = E->get();
	}
	EXPECT_EQ(by_name.size(), 60u);
	const MethodInfo &casing = by_name["_preferred_file_name_casing"];
	EXPECT_EQ(casing.return_info.class_name, StringName("ScriptLanguage.ScriptNameCasing"));
	EXPECT_FALSE(casing.flags & METHOD_FLAG_VIRTUAL_REQUIRED);
	const MethodInfo &frame_data = by_name["_profiling_get_frame_data"];
	ASSERT_EQ(frame_data.arguments.size(), 2);
	EXPECT_EQ(frame_data.arguments[0].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(frame_data.arguments[0].hint_string, "ScriptLanguageExtensionProfilingInfo");
	EXPECT_EQ(by_name["_debug_get_stack_level_instance"].return_info.hint_string, "void");
	EXPECT_EQ(by_name["_is_using_templates"].flags & METHOD_FLAG_CONST, 0u);

	struct Constant {
		const char *name;
		int64_t value;
	};
	for (const Constant c : { Constant { "LOOKUP_RESULT_CLASS_ANNOTATION", 8 }, Constant { "LOOKUP_RESULT_MAX", 11 }, Constant { "LOCATION_PARENT_MASK", 256 }, Constant { "LOCATION_OTHER", 1024 }, Constant { "CODE_COMPLETION_KIND_PLAIN_TEXT", 9 }, Constant { "CODE_COMPLETION_KIND_MAX", 10 } }) {
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", c.name, &valid), c.value) << c.name;
		EXPECT_TRUE(valid) << c.name;
	}
}

} // namespace
