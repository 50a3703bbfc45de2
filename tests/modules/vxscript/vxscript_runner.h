// A script runner for end-to-end tests: the VXScript module set up as the
// engine does it, sources written under a temporary "res://" and loaded
// through the resource loader (cache, parser, analyzer, compiler), objects
// made to run them, and the opcode names of a compiled function for checks
// on the code a construct becomes.
#pragma once

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/modules/vxscript/vxscript_run_support.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class VXScriptRunner : public ::testing::Test {
protected:
	ResTestDir dir;

	static inline ProjectSettings *settings = nullptr;
	static inline bool registered_constants = false;

	static void SetUpTestSuite() {
		register_vxscript_runtime_classes();
		if (CoreConstants::get_global_constant_count() == 0) {
			CoreConstants::register_global_constants();
			registered_constants = true;
		}
		settings = memnew(ProjectSettings);
		start_vxscript_module();
	}

	static void TearDownTestSuite() {
		stop_vxscript_module();
		memdelete(settings);
		settings = nullptr;
		if (registered_constants) {
			CoreConstants::unregister_global_constants();
			registered_constants = false;
		}
	}

	// The compiled script of p_source saved as "res://" + p_name.
	Ref<VXScript> load(const std::string &p_name, const std::string &p_source) { return load_vxscript(dir, p_name, p_source); }

	// A new object of the script's native class running the script; the
	// caller frees it (reference-counted ones through the returned Variant).
	Variant instantiate(const Ref<VXScript> &p_script) {
		Object *object = ClassDB::instantiate(p_script->get_instance_base_type());
		EXPECT_NE(object, nullptr);
		if (object == nullptr) {
			return Variant();
		}
		Variant held(object);
		object->set_script(Variant(p_script.ptr()));
		return held;
	}

	static Variant call(const Variant &p_object, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
		Object *object = p_object.get_validated_object();
		EXPECT_NE(object, nullptr);
		return object != nullptr ? call_checked(object, p_method, p_args) : Variant();
	}

	// The opcode names of a function of the script, "OPCODE_" left out.
	static std::vector<std::string> opcodes(const Ref<VXScript> &p_script, const char *p_function) {
		std::vector<std::string> names;
		VXScriptFunction *const *found = p_script->function_table.getptr(StringName(p_function));
		EXPECT_NE(found, nullptr) << p_function;
		if (found == nullptr) {
			return names;
		}
		const VXScriptFunction *function = *found;
		for (int ip = 0; ip < function->_code_size;) {
			const char *name = VXScriptFunction::get_opcode_name(function->_code_ptr[ip]);
			names.push_back(name != nullptr ? std::string(name + 7) : std::string("?"));
			const int length = VXScriptFunction::get_instruction_length(function->_code_ptr, function->_code_size, ip);
			if (length <= 0) {
				break;
			}
			ip += length;
		}
		return names;
	}

	static int count(const std::vector<std::string> &p_opcodes, const std::string &p_name) {
		int n = 0;
		for (const std::string &name : p_opcodes) {
			n += name == p_name ? 1 : 0;
		}
		return n;
	}
};
