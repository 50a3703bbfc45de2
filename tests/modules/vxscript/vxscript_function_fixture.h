// A fixture for the objects the virtual machine makes around a function
// record (lambda callables, suspended states): the language singleton (made
// when none exists), a script and one function record of that script. The
// record has no code until a test loads hand-made words with load_code.
#pragma once

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"

#include <gtest/gtest.h>

#include <vector>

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

	// The code words, the constants and one parameter per argument type; the
	// tables are pointed at as the generator's finishing step does.
	void load_code(const std::vector<int> &p_words, int p_stack_size, const std::vector<VXScriptDataType> &p_argument_types, const std::vector<Variant> &p_constants = {}) {
		for (int word : p_words) {
			function->code.push_back(word);
		}
		for (const Variant &constant : p_constants) {
			function->constants.push_back(constant);
		}
		for (const VXScriptDataType &type : p_argument_types) {
			function->argument_types.push_back(type);
		}
		function->_code_ptr = function->code.ptr();
		function->_code_size = function->code.size();
		function->_constants_ptr = function->constants.is_empty() ? nullptr : function->constants.ptr();
		function->_constant_count = function->constants.size();
		function->_stack_size = p_stack_size;
		function->_argument_count = int(p_argument_types.size());
	}

	void TearDown() override {
		memdelete(function);
		script.unref();
		if (own_language) {
			memdelete(language);
		}
	}
};
