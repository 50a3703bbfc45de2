// The runtime a compiled script needs around it, for tests and benchmarks
// that take sources through the whole front end and run them: the
// analyzer's globals, the script classes, the utility table, the language
// singleton and the script cache (each made only when missing), and a
// compile of one source into a fresh script.
#pragma once

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_compiler.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/object/class_db.h"
#include "tests/modules/vxscript/vxscript_test_support.h"

#include <string>
#include <vector>

struct VXScriptRuntime {
	VXScriptLanguage *language = nullptr;
	VXScriptCache *cache = nullptr;

	void set_up() {
		VXScriptAnalyzerGlobals::set_up();
		ClassDB::register_class<VXScriptNativeClass>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<VXScript>();
		VXScriptUtilityFunctions::register_functions();
		if (VXScriptLanguage::get_singleton() == nullptr) {
			language = memnew(VXScriptLanguage);
			language->init();
		}
		if (VXScriptCache::get_singleton() == nullptr) {
			cache = memnew(VXScriptCache);
		}
	}

	void tear_down() {
		if (cache != nullptr) {
			memdelete(cache);
			cache = nullptr;
		}
		if (language != nullptr) {
			language->finish();
			memdelete(language);
			language = nullptr;
		}
		VXScriptUtilityFunctions::unregister_functions();
		VXScriptAnalyzerGlobals::tear_down();
	}

	// p_source through parser, analyzer and compiler into r_script (made
	// fresh at p_path); empty on success, else the first error.
	static std::string compile(VXScriptParser &r_parser, Ref<VXScript> &r_script, const char *p_source, const char *p_path) {
		if (r_parser.parse(from_utf8(p_source), p_path, false) != OK) {
			return "parse error";
		}
		VXScriptAnalyzer analyzer(&r_parser);
		if (analyzer.analyze() != OK) {
			const LocalVector<VXScriptParser::ParserError> &errors = r_parser.get_errors();
			return errors.size() ? str(errors[0].message) : std::string("analyzer error");
		}
		r_script.instantiate();
		r_script->script_path = p_path;
		VXScriptCompiler compiler;
		if (compiler.compile(&r_parser, r_script.ptr(), false) != OK) {
			return str(compiler.get_error());
		}
		return std::string();
	}

	// Runs p_script's function p_function (no instance) with p_args; Nil
	// when there is no such function.
	static Variant call(const Ref<VXScript> &p_script, const char *p_function, std::vector<Variant> p_args = {}) {
		VXScriptFunction *const *f = p_script->function_table.getptr(StringName(p_function));
		if (f == nullptr) {
			return Variant();
		}
		std::vector<const Variant *> ptrs;
		for (const Variant &a : p_args) {
			ptrs.push_back(&a);
		}
		Callable::CallError err;
		return (*f)->call(nullptr, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), err);
	}
};
