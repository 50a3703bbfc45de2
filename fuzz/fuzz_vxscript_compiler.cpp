// VXScript source from outside through the whole front end: parsed,
// analysed and, when the analyzer accepts it, compiled into a fresh script
// (never run). Errors are expected; crashes, hangs and leaks are not.
#include "fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_compiler.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/object/class_db.h"

#include "tests/modules/vxscript/vxscript_test_support.h"

#include <cstdlib>

namespace {

// The parser's shared tables (annotations, built-in type names) hold names.
void compiler_shutdown() {
	VXScriptRuntimeGlobals::tear_down();
	VXScriptParser::cleanup();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = false;
	fuzz_setup();
	if (!ready) {
		VXScriptRuntimeGlobals::set_up();
		// Makes the parser's table objects before the exit handler is
		// registered, so they still exist when it clears them.
		VXScriptParser::cleanup();
		// Registered after the engine's own shutdown, so it runs first.
		atexit(compiler_shutdown);
		ready = true;
	}
	FuzzInput in(p_data, p_size);
	const String source = in.rest_text();
	VXScriptParser parser;
	if (parser.parse(source, "res://fuzz.vx", false) != OK) {
		return 0;
	}
	VXScriptAnalyzer analyzer(&parser);
	if (analyzer.analyze() != OK) {
		return 0;
	}
	Ref<VXScript> script;
	script.instantiate();
	script->script_path = "res://fuzz.vx";
	VXScriptCompiler compiler;
	compiler.compile(&parser, script.ptr(), false);
	return 0;
}
