// The script language as tests that compile and run sources need it: the
// analyzer's globals, the script classes in the class database, the
// language's utility functions, the language singleton (initialised) and the
// script cache. Made once per test suite; only what this fixture made is
// torn down, so suites that bring their own singletons keep them.
#pragma once

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/object/class_db.h"
#include "tests/modules/vxscript/vxscript_test_support.h"

struct VXScriptLanguageFixture {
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
};
