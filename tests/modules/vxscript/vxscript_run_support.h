// Shared by the VXScript tests that compile and run scripts: the classes the
// runtime needs registered, loading a script written under "res://", and
// calling a method with a check that the call went through.
#pragma once

#include "modules/vxscript/register_types.h"
#include "modules/vxscript/vxscript.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/res_test_dir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

inline void register_vxscript_runtime_classes() {
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Node>();
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_class<VXScript>();
	ClassDB::register_class<VXScriptNativeClass>();
}

// The module as start-up brings it up (the language initialised) and down.
inline void start_vxscript_module() {
	initialize_vxscript_module(1);
	VXScriptLanguage::get_singleton()->init();
}

inline void stop_vxscript_module() {
	VXScriptLanguage::get_singleton()->finish();
	uninitialize_vxscript_module(1);
}

// Writes p_source to "res://" + p_name and loads it, bypassing the cache.
inline Ref<VXScript> load_vxscript(const ResTestDir &p_dir, const std::string &p_name, const std::string &p_source) {
	p_dir.write_res(p_name, p_source);
	Error err = FAILED;
	Ref<VXScript> script = ResourceLoader::load(String("res://") + from_utf8(p_name.c_str()), "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_EQ(err, OK) << p_name;
	return script;
}

inline Variant call_checked(Object *p_object, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant result = p_object->callp(p_method, args.data(), int(args.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << str(p_method);
	return result;
}
