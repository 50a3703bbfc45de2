#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class Gadget : public Object {
	VXCLASS(Gadget, Object);

	int64_t value = 0;

protected:
	static void _bind_methods();

public:
	std::vector<std::string> log;

	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void four(int p_a, int p_b, bool p_c, int p_d) {
		log.push_back(std::to_string(p_a) + "," + std::to_string(p_b) + "," + (p_c ? "true" : "false") + "," + std::to_string(p_d));
	}
	void take_array(const Array &p_array, int p_n) {
		log.push_back("array:" + std::to_string(p_array.size()) + ":" + std::to_string(p_n));
	}
	void take_counted(RefCounted *p_counted) {
		log.push_back(p_counted ? "counted" : "null");
	}
	String describe(const Variant &p_any) const { return "got " + String(p_any); }
	static int64_t twice(int64_t p_v) { return p_v * 2; }
	float half(double p_v) { return float(p_v / 2); }
	void free_self() {
		Callable::CallError ce;
		callp("free", nullptr, 0, ce);
		log.push_back(ce.error == Callable::CallError::CALL_OK ? "freed" : "refused");
	}
};

void Gadget::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "value"), &Gadget::set_value);
	ClassDB::bind_method(D_METHOD("get_value"), &Gadget::get_value);
	ClassDB::bind_method(D_METHOD("four", "a", "b", "c", "d"), &Gadget::four, 5, true, 7);
	ClassDB::bind_method(D_METHOD("take_array", "array", "n"), &Gadget::take_array);
	ClassDB::bind_method(D_METHOD("take_counted", "counted"), &Gadget::take_counted);
	ClassDB::bind_method(D_METHOD("describe", "any"), &Gadget::describe);
	ClassDB::bind_static_method("Gadget", D_METHOD("twice", "v"), &Gadget::twice);
	ClassDB::bind_method(D_METHOD("half"), &Gadget::half);
	ClassDB::bind_method(D_METHOD("free_self"), &Gadget::free_self);
}

class SubGadget : public Gadget {
	VXCLASS(SubGadget, Gadget);

protected:
	static void _bind_methods();

public:
	void extra() {}
};

void SubGadget::_bind_methods() {
	ClassDB::bind_method(D_METHOD("extra"), &SubGadget::extra);
}

class MethodBindTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Gadget>();
		ClassDB::register_class<SubGadget>();
		ClassDB::register_class<RefCounted>();
	}

	Gadget *gadget = nullptr;
	void SetUp() override { gadget = memnew(Gadget); }
	void TearDown() override {
		if (gadget) {
			memdelete(gadget);
		}
	}

	Variant call(const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		return gadget->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), r_error);
	}
};

} // namespace

TEST_F(MethodBindTest, CallsThroughTheClassDatabase) {
	Callable::CallError ce;
	call("set_value", { Variant(int64_t(42)) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(call("get_value", {}, ce)), 42);
	EXPECT_EQ(String(call("describe", { Variant("x") }, ce)), "got x");
	EXPECT_EQ(int64_t(call("twice", { Variant(int64_t(21)) }, ce)), 42);
	EXPECT_EQ(double(gadget->call("half", 3.0)), 1.5);
	EXPECT_TRUE(gadget->has_method("four"));
	EXPECT_TRUE(gadget->has_method("free"));
	EXPECT_FALSE(gadget->has_method("nope"));
	call("nope", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
}

TEST_F(MethodBindTest, DefaultsFillTheLastParameters) {
	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int32_t expected;
		const char *logged;
	};
	const Case cases[] = {
		{ { Variant(int64_t(1)), Variant(int64_t(2)) }, Callable::CallError::CALL_OK, 0, "1,2,true,7" },
		{ { Variant(int64_t(1)) }, Callable::CallError::CALL_OK, 0, "1,5,true,7" },
		{ {}, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 4, nullptr },
		{ { Variant(int64_t(1)), Variant(int64_t(2)), Variant(false), Variant(int64_t(3)), Variant(int64_t(4)) }, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 4, nullptr },
	};
	for (const Case &c : cases) {
		gadget->log.clear();
		Callable::CallError ce;
		call("four", c.args, ce);
		EXPECT_EQ(ce.error, c.error);
		if (c.logged) {
			ASSERT_EQ(gadget->log.size(), 1u);
			EXPECT_EQ(gadget->log[0], c.logged);
		} else {
			EXPECT_EQ(ce.expected, c.expected);
			EXPECT_TRUE(gadget->log.empty());
		}
	}
}

TEST_F(MethodBindTest, NegativeCountIsTooMany) {
	MethodBind *bind = ClassDB::get_method("Gadget", "set_value");
	ASSERT_NE(bind, nullptr);
	Callable::CallError ce;
	bind->call(gadget, nullptr, -1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
}

TEST_F(MethodBindTest, AFailedConversionReportsTheFirstArgumentAndDoesNotRun) {
	Callable::CallError ce;
	call("take_array", { Variant("text"), Variant(Dictionary()) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int32_t(Variant::ARRAY));
	EXPECT_TRUE(gadget->log.empty());
}

TEST_F(MethodBindTest, ObjectArgumentsOfAnotherClassAreRefused) {
	Object *plain = memnew(Object);
	Callable::CallError ce;
	call("take_counted", { Variant(static_cast<const Object *>(plain)) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, int32_t(Variant::OBJECT));
	EXPECT_TRUE(gadget->log.empty());

	// A freed object arrives as null, without an error.
	const Variant stale(static_cast<const Object *>(plain));
	memdelete(plain);
	call("take_counted", { stale }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call("take_counted", { Variant() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(gadget->log, (std::vector<std::string>{ "null", "null" }));

	Ref<RefCounted> counted;
	counted.instantiate();
	call("take_counted", { Variant(static_cast<const Object *>(counted.ptr())) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(gadget->log.back(), "counted");
}

TEST_F(MethodBindTest, NullObjectIsRefusedByEveryCallForm) {
	MethodBind *bind = ClassDB::get_method("Gadget", "set_value");
	const Variant arg(int64_t(1));
	const Variant *args[] = { &arg };
	Callable::CallError ce;
	bind->call(nullptr, args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);

	ErrorCapture errors;
	bind->validated_call(nullptr, args, nullptr);
	const int64_t native = 1;
	const void *ptr_args[] = { &native };
	bind->ptrcall(nullptr, ptr_args, nullptr);
	EXPECT_EQ(errors.count_reports(), 2u);

	// A static bind needs no object.
	MethodBind *twice = ClassDB::get_method("Gadget", "twice");
	int64_t result = 0;
	twice->ptrcall(nullptr, ptr_args, &result);
	EXPECT_EQ(result, 2);
}

TEST_F(MethodBindTest, FastCallForms) {
	MethodBind *set = ClassDB::get_method("Gadget", "set_value");
	MethodBind *get = ClassDB::get_method("Gadget", "get_value");
	const Variant arg(int64_t(9));
	const Variant *args[] = { &arg };
	set->validated_call(gadget, args, nullptr);
	Variant ret(int64_t(0));
	get->validated_call(gadget, nullptr, &ret);
	EXPECT_EQ(int64_t(ret), 9);

	const int64_t native = 11;
	const void *ptr_args[] = { &native };
	set->ptrcall(gadget, ptr_args, nullptr);
	int64_t out = 0;
	get->ptrcall(gadget, nullptr, &out);
	EXPECT_EQ(out, 11);

	// A 32-bit float result is widened to a 64-bit float.
	MethodBind *half = ClassDB::get_method("Gadget", "half");
	const double in = 5.0;
	const void *half_args[] = { &in };
	double half_out = 0;
	half->ptrcall(gadget, half_args, &half_out);
	EXPECT_EQ(half_out, 2.5);
}

TEST_F(MethodBindTest, Descriptions) {
	MethodBind *four = ClassDB::get_method("Gadget", "four");
	EXPECT_EQ(four->get_argument_count(), 4);
	EXPECT_EQ(four->get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(four->get_argument_type(2), Variant::BOOL);
	EXPECT_EQ(four->get_argument_metadata(0), ARG_META_INT32);
	EXPECT_EQ(four->get_argument_metadata(-1), 0);
	EXPECT_EQ(four->get_argument_info(3).name, "d");
	EXPECT_EQ(four->get_default_argument_count(), 3);
	{
		ErrorCapture errors;
		EXPECT_EQ(four->get_argument_type(4), Variant::NIL);
		EXPECT_TRUE(errors.contains("Condition \"p_argument < -1 || p_argument >= argument_count\" is true. Returning: Variant::NIL"));
		const PropertyInfo info = four->get_argument_info(-1);
		EXPECT_EQ(info.type, Variant::NIL);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_TRUE(errors.contains("Index p_argument = -1 is out of bounds (get_argument_count() = 4)."));
	}

	MethodBind *get = ClassDB::get_method("Gadget", "get_value");
	EXPECT_EQ(get->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(get->get_argument_metadata(-1), ARG_META_INT64);
	EXPECT_EQ(get->get_hint_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(ClassDB::get_method("Gadget", "twice")->get_hint_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	EXPECT_EQ(ClassDB::get_method("Gadget", "half")->get_argument_metadata(-1), ARG_META_FLOAT);
	EXPECT_EQ(ClassDB::get_method("Gadget", "half")->get_argument_info(0).name, "_unnamed_arg0");

	const PropertyInfo obj_arg = ClassDB::get_method("Gadget", "take_counted")->get_argument_info(0);
	EXPECT_EQ(obj_arg.type, Variant::OBJECT);
	EXPECT_EQ(obj_arg.class_name, StringName("RefCounted"));
	EXPECT_EQ(ClassDB::get_method("Gadget", "describe")->get_argument_info(0).usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));

	// Ids follow the order of construction.
	EXPECT_EQ(get->get_method_id(), ClassDB::get_method("Gadget", "set_value")->get_method_id() + 1);
}

TEST_F(MethodBindTest, BindingRefusals) {
	struct Case {
		const char *what;
		std::function<MethodBind *()> bind;
		const char *message;
	};
	const std::vector<Case> cases = {
		{ "inherited name", [] { return ClassDB::bind_method(D_METHOD("get_value"), &SubGadget::extra); }, "Class 'SubGadget' already has a method 'get_value'." },
		{ "too many names", [] { return ClassDB::bind_method(D_METHOD("extra2", "a"), &SubGadget::extra); }, "Method definition provides more arguments than the method actually has 'SubGadget::extra2'." },
		{ "too many defaults", [] { return ClassDB::bind_method(D_METHOD("set2", "v"), &Gadget::set_value, 1, 2); }, "Method definition for 'Gadget::set2' provides more default arguments than the method has arguments." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture errors;
		EXPECT_EQ(c.bind(), nullptr);
		EXPECT_TRUE(errors.contains(c.message));
	}
	EXPECT_FALSE(ClassDB::has_method("Gadget", "set2"));

	// A compatibility bind may share the name.
	MethodBind *compat = ClassDB::bind_compatibility_method(D_METHOD("get_value"), &SubGadget::extra);
	EXPECT_NE(compat, nullptr);
	EXPECT_EQ(ClassDB::get_method("SubGadget", "get_value"), ClassDB::get_method("Gadget", "get_value"));
}

TEST_F(MethodBindTest, MethodListsAndQueries) {
	List<MethodInfo> own;
	ClassDB::get_method_list("SubGadget", &own, true);
	ASSERT_EQ(own.size(), 1);
	EXPECT_EQ(own.front()->get().name, "extra");

	List<MethodInfo> all;
	ClassDB::get_method_list("SubGadget", &all);
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *E = all.front(); E; E = E->next()) {
		names.push_back(E->get().name.utf8().get_data());
	}
	ASSERT_GE(names.size(), 3u);
	EXPECT_EQ(names[0], "extra");
	EXPECT_EQ(names[1], "set_value");
	EXPECT_EQ(names[2], "get_value");

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("SubGadget", "four", &info));
	EXPECT_EQ(info.arguments.size(), 4);
	EXPECT_EQ(info.default_args.size(), 3);
	EXPECT_EQ(int64_t(info.default_args[0]), 5);
	EXPECT_FALSE(ClassDB::get_method_info("SubGadget", "four", nullptr, true));

	bool valid = true;
	EXPECT_EQ(ClassDB::get_method_argument_count("SubGadget", "nope", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ClassDB::get_method_argument_count("SubGadget", "four", &valid), 4);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(ClassDB::has_method("NoSuchClass", "four"));
	EXPECT_FALSE(ClassDB::has_method("SubGadget", "four", true));
}

TEST_F(MethodBindTest, FreeByName) {
	Callable::CallError ce;
	call("free", { Variant(int64_t(1)) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 0);

	// Freeing itself from inside one of its own calls is refused.
	call("free_self", {}, ce);
	EXPECT_EQ(gadget->log.back(), "refused");

	const ObjectID id = gadget->get_instance_id();
	call("free", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	gadget = nullptr;

	Ref<RefCounted> counted;
	counted.instantiate();
	ErrorCapture errors;
	counted->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_TRUE(errors.contains("Can't free a RefCounted object."));
}

TEST_F(MethodBindTest, CallConstRunsOnlyConstMethods) {
	Callable::CallError ce;
	const Variant arg(int64_t(3));
	const Variant *args[] = { &arg };
	gadget->call_const("set_value", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_CONST);
	gadget->set_value(8);
	EXPECT_EQ(int64_t(gadget->call_const("get_value", nullptr, 0, ce)), 8);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	gadget->call_const("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_CONST);
}

TEST_F(MethodBindTest, CallvReportsFailures) {
	Array args;
	args.push_back(Variant(int64_t(6)));
	gadget->callv("set_value", args);
	EXPECT_EQ(gadget->get_value(), 6);
	ErrorCapture errors;
	EXPECT_EQ(gadget->callv("nope", Array()).get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Error calling method from 'callv': "));
}

// ---------------------------------------------------------------------------
// Descriptions

TEST(PropertyInfo, ResourceHintSetsTheClassName) {
	const PropertyInfo pi(Variant::OBJECT, "tex", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Other");
	EXPECT_EQ(pi.class_name, StringName("Texture2D"));
	const PropertyInfo plain(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node");
	EXPECT_EQ(plain.class_name, StringName("Node"));
}

TEST(PropertyInfo, DictionaryRoundTripAndDefaults) {
	const PropertyInfo pi(Variant::INT, "count", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_STORAGE);
	const PropertyInfo back = PropertyInfo::from_dictionary(pi.to_dictionary());
	EXPECT_EQ(back.type, Variant::INT);
	EXPECT_EQ(back.name, "count");
	EXPECT_EQ(back.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(back.hint_string, "0,10");
	EXPECT_EQ(back.usage, uint32_t(PROPERTY_USAGE_STORAGE));

	const PropertyInfo empty = PropertyInfo::from_dictionary(Dictionary());
	EXPECT_EQ(empty.type, Variant::NIL);
	EXPECT_TRUE(empty.name.is_empty());
	EXPECT_EQ(empty.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	// Key order of the dictionary form.
	const Dictionary d = pi.to_dictionary();
	std::vector<std::string> keys;
	for (const Variant *k = d.next(); k; k = d.next(k)) {
		keys.push_back(String(*k).utf8().get_data());
	}
	EXPECT_EQ(keys, (std::vector<std::string>{ "name", "class_name", "type", "hint", "hint_string", "usage" }));
}

TEST(MethodInfo, DictionaryFormDropsIdAndMetadata) {
	MethodInfo mi("run", PropertyInfo(Variant::INT, "n"));
	mi.id = 5;
	mi.return_metadata = 3;
	mi.default_args.push_back(Variant(int64_t(1)));
	const MethodInfo back = MethodInfo::from_dictionary(mi.to_dictionary());
	EXPECT_EQ(back.name, "run");
	EXPECT_EQ(back.id, 0);
	EXPECT_EQ(back.return_metadata, 0);
	ASSERT_EQ(back.arguments.size(), 1);
	EXPECT_EQ(back.arguments[0].name, "n");
	EXPECT_EQ(back.default_args.size(), 1);

	const MethodInfo empty = MethodInfo::from_dictionary(Dictionary());
	EXPECT_EQ(empty.flags, uint32_t(METHOD_FLAGS_DEFAULT));
	EXPECT_EQ(empty.return_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	// A non-dictionary argument entry gives a default description.
	Dictionary d;
	Array args;
	args.push_back(Variant(int64_t(4)));
	d.set("args", args);
	const MethodInfo odd = MethodInfo::from_dictionary(d);
	ASSERT_EQ(odd.arguments.size(), 1);
	EXPECT_EQ(odd.arguments[0].type, Variant::NIL);
	EXPECT_EQ(odd.arguments[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

// ---------------------------------------------------------------------------
// Object's own script-facing methods

TEST_F(MethodBindTest, ScriptFacingCallNamesTheMethodFirst) {
	Callable::CallError ce;
	call("call", { Variant("set_value"), Variant(int64_t(12)) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(gadget->get_value(), 12);
	call("call", { Variant(StringName("set_value")), Variant(int64_t(13)) }, ce);
	EXPECT_EQ(gadget->get_value(), 13);

	call("call", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	call("call", { Variant(int64_t(1)) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int32_t(Variant::STRING_NAME));

	EXPECT_EQ(String(call("get_class", {}, ce)), "Gadget");
	EXPECT_TRUE(bool(call("is_class", { Variant("Object") }, ce)));
	EXPECT_EQ(int64_t(call("get_method_argument_count", { Variant("four") }, ce)), 4);
	EXPECT_EQ(uint64_t(call("get_instance_id", {}, ce)), uint64_t(gadget->get_instance_id()));
}

TEST_F(MethodBindTest, VarArgBindDescriptions) {
	MethodBind *bind = ClassDB::get_method("Object", "call");
	ASSERT_NE(bind, nullptr);
	EXPECT_TRUE(bind->is_vararg());
	EXPECT_EQ(bind->get_hint_flags() & METHOD_FLAG_VARARG, uint32_t(METHOD_FLAG_VARARG));
	EXPECT_EQ(bind->get_argument_info(0).name, "method");
	const PropertyInfo extra = bind->_compute_argument_info(1);
	EXPECT_EQ(extra.name, "arg_1");
	EXPECT_EQ(extra.type, Variant::NIL);
	EXPECT_EQ(extra.usage, 0x20006u);

	ErrorCapture errors;
	Variant untouched(int64_t(5));
	bind->validated_call(gadget, nullptr, &untouched);
	bind->ptrcall(gadget, nullptr, nullptr);
	EXPECT_TRUE(errors.contains("Validated call can't be used with vararg methods. This is a bug."));
	EXPECT_TRUE(errors.contains("ptrcall can't be used with vararg methods. This is a bug."));
	EXPECT_EQ(int64_t(untouched), 5);
}

TEST_F(MethodBindTest, ScriptSideUnreferenceIsLimitedToScriptReferences) {
	Ref<RefCounted> first;
	first.instantiate();
	Ref<RefCounted> second = first;
	Callable::CallError ce;
	EXPECT_FALSE(bool(first->callp("unreference", nullptr, 0, ce)));
	EXPECT_EQ(first->get_reference_count(), 2);
	EXPECT_TRUE(bool(first->callp("reference", nullptr, 0, ce)));
	EXPECT_EQ(first->get_reference_count(), 3);
	first->callp("unreference", nullptr, 0, ce);
	EXPECT_EQ(first->get_reference_count(), 2);
}

TEST(MethodInfo, CompatibilityHashWorkedValues) {
	struct Case {
		const char *what;
		MethodInfo info;
		uint32_t hash;
	};
	MethodInfo returns_int;
	returns_int.return_info.type = Variant::INT;
	returns_int.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	MethodInfo vararg;
	vararg.return_info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
	vararg.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG;
	const Case cases[] = {
		{ "nothing", MethodInfo("a"), 0xbfdd6d64 },
		{ "const int", returns_int, 0xe8c5525a },
		{ "float arg", MethodInfo("b", PropertyInfo(Variant::FLOAT, "x")), 0x1647d661 },
		{ "int, bool", MethodInfo("c", PropertyInfo(Variant::INT, "x"), PropertyInfo(Variant::BOOL, "y")), 0x11efcf4b },
		{ "vararg any", vararg, 0x5c1ad62e },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.info.get_compatibility_hash(), c.hash) << c.what;
	}
	// Names, hints and the static flag stay out; defaults enter.
	MethodInfo renamed("other", PropertyInfo(Variant::FLOAT, "y", PROPERTY_HINT_RANGE, "0,1"));
	renamed.flags |= METHOD_FLAG_STATIC;
	EXPECT_EQ(renamed.get_compatibility_hash(), 0x1647d661u);
	renamed.default_args.push_back(Variant(1.0));
	EXPECT_NE(renamed.get_compatibility_hash(), 0x1647d661u);
}

TEST_F(MethodBindTest, LookupBySignatureHash) {
	MethodBind *current = ClassDB::get_method("Gadget", "get_value");
	EXPECT_EQ(current->get_hash(), 0xe8c5525a);

	bool exists = false;
	bool deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("Gadget", "get_value", current->get_hash(), &exists, &deprecated), current);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);

	// An older signature kept for compatibility.
	MethodBind *old = ClassDB::bind_compatibility_method(D_METHOD("set_value"), &Gadget::four, 5, true, 7);
	ASSERT_NE(old, nullptr);
	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("Gadget", "set_value", old->get_hash(), &exists, &deprecated), old);
	EXPECT_TRUE(exists);
	EXPECT_TRUE(deprecated);
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("Gadget", "set_value");
	ASSERT_EQ(hashes.size(), 1);
	EXPECT_EQ(hashes[0], old->get_hash());

	EXPECT_EQ(ClassDB::get_method_with_compatibility("Gadget", "get_value", uint64_t(1) << 32), nullptr);

	// Listed after the current binds, with its own hash.
	List<MethodWithHash> with_hashes;
	ClassDB::get_method_list_with_compatibility("Gadget", &with_hashes, true);
	ASSERT_GT(with_hashes.size(), 0);
	EXPECT_EQ(with_hashes.back()->get().first.name, "set_value");
	EXPECT_EQ(with_hashes.back()->get().second, old->get_hash());
	EXPECT_EQ(with_hashes.front()->get().first.name, "set_value");
	EXPECT_EQ(with_hashes.front()->get().second, ClassDB::get_method("Gadget", "set_value")->get_hash());
}
