// Shared by the VXScript tests: text helpers, and small well-indented
// programs whose text and binary token streams must agree.
#pragma once

#include "core/string/ustring.h"

#include <string>

inline std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

inline String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

inline constexpr const char *VXSCRIPT_SAMPLE_SOURCES[] = {
	"extends Node\n",
	"class_name Player extends \"res://base.vx\"\n\nvar speed := 10.5\nconst NAMES = [&\"a\", ^\"b/c\", 'd']\n",
	"func _ready():\n\tif x:\n\t\tpass\n\telif y >= 0x1F and not z:\n\t\treturn -1\n\telse:\n\t\tprint(\"no\\n\")\n",
	"func f(a: int = 2, b = 1_000) -> float:\n    var s = a ** 2 + b % 3 << 1\n    s **= 2\n    return s / 1e3\n",
	"@export var health: int = 100\n@onready var label = $Label\nsignal hit(damage)\nenum State { IDLE, RUN = 3 }\n",
	"func g():\n    var total = 1 + \\\n        2 + \\\n        3\n    return total\n",
	"func h():\n    match state:\n        State.IDLE when ready:\n            pass\n        [var a, ..]:\n            pass\n        _:\n            breakpoint\n",
	"var lam = func(x):\n    return x * PI + TAU - INF\nvar n = NAN\nvar t = \"\"\"multi\nline\"\"\"\n",
	"func k():\n\tfor i in range(3):\n\t\twhile i < 2:\n\t\t\ti += 1\n\t\t\tcontinue\n\tawait get_tree().process_frame\n",
	"# comment only\n\n  # indented comment\nvar a = r\"raw\\\"q\" # trailing\nvar b = 'esc \\u00e9\\U01F600 \\t'\n",
	"func s() -> void:\n    assert(self is Node, \"m\")\n    var c = a as Node if a != null else null\n    super.s()\n",
};

// What the analyzer tests look names up in: Object, RefCounted and Node with
// their enums, and the global constants (Variant.Type, ...). Call set_up
// from SetUpTestSuite and tear_down from TearDownTestSuite.
#include "core/core_constants.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_utility_functions.h"
#include "scene/main/node.h"

inline std::string source_name(VXScriptParser::DataType::TypeSource p_source) {
	switch (p_source) {
		case VXScriptParser::DataType::UNDETECTED:
			return "undetected";
		case VXScriptParser::DataType::INFERRED:
			return "inferred";
		case VXScriptParser::DataType::ANNOTATED_EXPLICIT:
			return "explicit";
		case VXScriptParser::DataType::ANNOTATED_INFERRED:
			return "annotated-inferred";
	}
	return "?";
}

struct VXScriptAnalyzerGlobals {
	static inline bool registered_constants = false;

	static void set_up() {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Node>();
		if (CoreConstants::get_global_constant_count() == 0) {
			CoreConstants::register_global_constants();
			registered_constants = true;
		}
	}
	static void tear_down() {
		if (registered_constants) {
			CoreConstants::unregister_global_constants();
			registered_constants = false;
		}
	}
};

// The language (initialised), its script cache and the utility table for
// tests that compile and run scripts; the language and cache are made only
// when none exists yet, and only what was made here is destroyed.
struct VXScriptRuntimeGlobals {
	static inline VXScriptLanguage *language = nullptr;
	static inline VXScriptCache *cache = nullptr;

	static void set_up() {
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
	static void tear_down() {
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
