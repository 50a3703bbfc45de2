// A fixture for the objects the virtual machine makes around a function
// record (lambda callables, suspended states): the language singleton (made
// when none exists), a script and one function record of that script. The
// record has no code; the tests using it never run it.
#pragma once

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"

#include <gtest/gtest.h>

class VXScriptFunctionFixture : public ::testing::Test {
protected:
	VXScriptLanguage *language = nullptr;
	bool own_language = false;
	Ref<VXScript> script;
	VXScriptFunction *function = nullptr;

	void SetUp() override {
		language = VXScriptLanguage::get_singleton();
		if (language == nullptr) {
			language = memnew(VXScriptLanguage);
			own_language = true;
		}
		script.instantiate();
		function = memnew(VXScriptFunction);
		function->_script = script.ptr();
	}

	void TearDown() override {
		memdelete(function);
		script.unref();
		if (own_language) {
			memdelete(language);
		}
	}
};
