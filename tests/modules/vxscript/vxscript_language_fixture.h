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
	void set_up() { VXScriptRuntimeGlobals::set_up(); }
	void tear_down() { VXScriptRuntimeGlobals::tear_down(); }
};
