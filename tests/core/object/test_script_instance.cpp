#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names_of(const List<ScriptInstance::PropertyValue> &p_values) {
	std::vector<std::string> out;
	for (const List<ScriptInstance::PropertyValue>::Element *E = p_values.front(); E; E = E->next()) {
		out.push_back(String(E->get().name).utf8().get_data());
	}
	return out;
}

// An instance whose property list and values are set by the test.
class ListedInstance : public TestScriptInstanceBase {
public:
	std::vector<PropertyInfo> listed;
	std::vector<std::pair<std::string, Variant>> known;
	Variant::Type get_property_variant_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void get_property_list(List<PropertyInfo> *p_list) const override {
		for (const PropertyInfo &p : listed) {
			p_list->push_back(p);
		}
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		for (const auto &k : known) {
			if (k.first == String(p_name).utf8().get_data()) {
				r_ret = k.second;
				return true;
			}
		}
		return false;
	}
};

// --- Base behaviour ---------------------------------------------------------------

TEST(ScriptInstance, CollectsStoredPropertiesInListOrder) {
	ListedInstance instance;
	instance.listed = {
		PropertyInfo(Variant::INT, "editor_only", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
		PropertyInfo(Variant::INT, "b"),
		PropertyInfo(Variant::INT, "refused"),
		PropertyInfo(Variant::INT, "a"),
		PropertyInfo(Variant::INT, "b"),
	};
	instance.known = { { "a", 1 }, { "b", 2 }, { "editor_only", 3 } };

	List<ScriptInstance::PropertyValue> values;
	ErrorCapture errors;
	instance.collect_property_values(values);
	EXPECT_EQ(names_of(values), (std::vector<std::string> { "b", "a", "b" }));
	EXPECT_EQ(int(values.front()->get().value), 2);
	EXPECT_EQ(errors.count_reports(), 0u);

	ListedInstance unstored;
	unstored.listed = { PropertyInfo(Variant::INT, "x", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR) };
	unstored.known = { { "x", 1 } };
	List<ScriptInstance::PropertyValue> untouched;
	unstored.collect_property_values(untouched);
	EXPECT_TRUE(untouched.is_empty());
}

TEST(ScriptInstance, MethodArgumentCountWalksTheScriptChain) {
	Ref<TestScript> base;
	base.instantiate();
	base->methods["shared"] = 1;
	base->methods["base_only"] = 3;
	Ref<TestScript> derived;
	derived.instantiate();
	derived->methods["shared"] = 2;
	derived->base = base;

	TestScriptInstanceBase instance;
	instance.script = derived;
	struct Case {
		const char *method;
		int count;
		bool valid;
	};
	const Case cases[] = { { "shared", 2, true }, { "base_only", 3, true }, { "nowhere", 0, false } };
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(instance.get_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.valid) << c.method;
	}

	TestScriptInstanceBase scriptless;
	bool valid = true;
	EXPECT_EQ(scriptless.get_method_argument_count("shared", &valid), 0);
	EXPECT_FALSE(valid);
}

TEST(ScriptInstance, DefaultAnswers) {
	class Caller : public TestScriptInstanceBase {
	public:
		Variant callp(const StringName &, const Variant **, int p_argcount, Callable::CallError &r_error) override {
			r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
			r_error.expected = p_argcount + 1;
			return 7;
		}
	} instance;

	Callable::CallError error;
	EXPECT_EQ(int(instance.call_read_only("m", nullptr, 2, error)), 7);
	EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 3);

	EXPECT_EQ(instance.to_string(nullptr), "");
	bool valid = true;
	EXPECT_EQ(instance.to_string(&valid), "");
	EXPECT_FALSE(valid);
	EXPECT_TRUE(instance.reference_dropped());
	EXPECT_FALSE(instance.is_placeholder_instance());
	EXPECT_EQ(instance.get_owner(), nullptr);

	valid = true;
	instance.set_unlisted_property("x", 1, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(instance.get_unlisted_property("x", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// Without a script there is no configuration (and no crash).
	EXPECT_EQ(instance.get_rpc_config().get_type(), Variant::NIL);
	Ref<TestScript> script;
	script.instantiate();
	script->rpc_config = 5;
	instance.script = script;
	EXPECT_EQ(int(instance.get_rpc_config()), 5);
}

// --- How objects use their instance ---------------------------------------------------

class Scripted : public Object {
	VXCLASS(Scripted, Object);

public:
	int changes = 0;
	void on_changed() { changes++; }
	int64_t twice(int64_t p_v) const { return p_v * 2; }
	void mutate() {}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("twice", "v"), &Scripted::twice);
		ClassDB::bind_method(D_METHOD("mutate"), &Scripted::mutate);
	}
	bool _property_can_revert(const StringName &p_name) const { return String(p_name) == "class_revert"; }
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		if (String(p_name) == "class_revert") {
			r_ret = 100;
			return true;
		}
		return false;
	}
};

class ObservingInstance : public TestScriptInstanceBase {
public:
	Callable::CallError::Error answer = Callable::CallError::CALL_OK;
	int read_only_calls = 0;
	bool text_valid = false;

	void validate_property(PropertyInfo &p_property) const override { p_property.hint_string = "by script"; }
	bool property_can_revert(const StringName &p_name) const override { return String(p_name) == "script_revert"; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		if (String(p_name) == "script_revert") {
			r_ret = 1;
			return true;
		}
		return false;
	}
	Variant call_read_only(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		read_only_calls++;
		r_error.error = answer;
		return String("script");
	}
	String to_string(bool *r_valid) override {
		if (r_valid) {
			*r_valid = text_valid;
		}
		return "scripted text";
	}
};

class ObjectScriptInstanceTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<Scripted>(); }
	Scripted *object = nullptr;
	ObservingInstance *instance = nullptr;
	void SetUp() override {
		object = memnew(Scripted);
		instance = memnew(ObservingInstance);
		Ref<TestScript> script;
		script.instantiate();
		script->methods["scripted"] = 4;
		script->signals.push_back("scripted_signal");
		instance->script = script;
		object->set_script_instance(instance);
	}
	void TearDown() override { memdelete(object); }
};

TEST_F(ObjectScriptInstanceTest, RevertAndValidationConsultTheInstance) {
	EXPECT_TRUE(object->property_can_revert("script_revert"));
	EXPECT_TRUE(object->property_can_revert("class_revert"));
	EXPECT_FALSE(object->property_can_revert("other"));
	EXPECT_EQ(int(object->property_get_revert("script_revert")), 1);
	EXPECT_EQ(int(object->property_get_revert("class_revert")), 100);

	PropertyInfo info(Variant::INT, "anything");
	object->validate_property(info);
	EXPECT_EQ(info.hint_string, "by script");
}

TEST_F(ObjectScriptInstanceTest, ConstCallsGoToTheInstanceFirst) {
	const Variant arg = 21;
	const Variant *args[] = { &arg };
	struct Case {
		Callable::CallError::Error answer;
		Callable::CallError::Error expected;
		const char *result; // "script", "class" or "" (nil)
	};
	// Kinds 1, 5 and 6 hand the call on to the class's const methods.
	const Case cases[] = {
		{ Callable::CallError::CALL_OK, Callable::CallError::CALL_OK, "script" },
		{ Callable::CallError::CALL_INVALID_ARGUMENT, Callable::CallError::CALL_INVALID_ARGUMENT, "script" },
		{ Callable::CallError::CALL_TOO_FEW_ARGUMENTS, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, "script" },
		{ Callable::CallError::CALL_METHOD_NOT_FOUND, Callable::CallError::CALL_OK, "class" },
		{ Callable::CallError::CALL_INSTANCE_IS_NULL, Callable::CallError::CALL_OK, "class" },
		{ Callable::CallError::CALL_METHOD_NOT_CONST, Callable::CallError::CALL_OK, "class" },
	};
	for (const Case &c : cases) {
		instance->answer = c.answer;
		Callable::CallError error;
		const Variant ret = object->call_const("twice", args, 1, error);
		EXPECT_EQ(error.error, c.expected) << int(c.answer);
		if (std::string(c.result) == "script") {
			EXPECT_EQ(String(ret), "script");
		} else {
			EXPECT_EQ(int(ret), 42) << int(c.answer);
		}
	}
	instance->answer = Callable::CallError::CALL_METHOD_NOT_FOUND;
	Callable::CallError error;
	object->call_const("mutate", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_CONST);

	// "free" is refused before the instance is asked.
	const int asked = instance->read_only_calls;
	object->call_const("free", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_CONST);
	EXPECT_EQ(instance->read_only_calls, asked);
}

TEST_F(ObjectScriptInstanceTest, ArgumentCountTextAndSignalsComeFromTheScript) {
	EXPECT_EQ(object->get_method_argument_count("scripted"), 4);
	EXPECT_EQ(object->get_method_argument_count("twice"), 1);
	EXPECT_EQ(object->get_method_argument_count("free"), 0);

	EXPECT_TRUE(object->to_string().begins_with("<Scripted#"));
	instance->text_valid = true;
	EXPECT_EQ(object->to_string(), "scripted text");

	EXPECT_TRUE(object->has_signal("scripted_signal"));
	List<MethodInfo> signals;
	object->get_signal_list(&signals);
	bool listed = false;
	for (const List<MethodInfo>::Element *E = signals.front(); E; E = E->next()) {
		listed = listed || E->get().name == "scripted_signal";
	}
	EXPECT_TRUE(listed);
}

// --- Reference-count observers ----------------------------------------------------------

struct RefEvents {
	int added = 0;
	int dropped = 0;
	bool allow_death = true;
	bool *destroyed = nullptr;
};

class CountingInstance : public TestScriptInstanceBase {
public:
	RefEvents *events;
	explicit CountingInstance(RefEvents *p_events) :
			events(p_events) {}
	void reference_added() override { events->added++; }
	bool reference_dropped() override {
		events->dropped++;
		return events->allow_death;
	}
	~CountingInstance() override {
		if (events->destroyed) {
			*events->destroyed = true;
		}
	}
};

TEST(ScriptInstanceReferences, HooksFollowTheCount) {
	RefEvents events;
	bool destroyed = false;
	events.destroyed = &destroyed;
	RefCounted *object = memnew(RefCounted);
	object->set_script_instance(memnew(CountingInstance(&events)));
	{
		// Taking the first reference goes 1 -> 2 -> 1 (init_ref gives back
		// the count construction made), so both hooks run once.
		Ref<RefCounted> first(object);
		EXPECT_EQ(events.added, 1);
		EXPECT_EQ(events.dropped, 1);
		{
			Ref<RefCounted> second = first;
			EXPECT_EQ(events.added, 2);
			Ref<RefCounted> third = first;
			EXPECT_EQ(events.added, 2); // 2 -> 3 is silent
		}
		EXPECT_EQ(events.dropped, 2); // 3 -> 2 is silent, 2 -> 1 is told
		EXPECT_FALSE(destroyed);
	}
	EXPECT_EQ(events.dropped, 3);
	EXPECT_TRUE(destroyed);
}

TEST(ScriptInstanceReferences, AnInstanceMayKeepItsOwnerAlive) {
	RefEvents events;
	events.allow_death = false;
	RefCounted *object = memnew(RefCounted);
	object->set_script_instance(memnew(CountingInstance(&events)));
	const ObjectID id = object->get_instance_id();
	{
		Ref<RefCounted> held(object);
	}
	EXPECT_EQ(events.dropped, 2);
	EXPECT_EQ(object->get_reference_count(), 0);
	EXPECT_EQ(ObjectDB::get_instance(id), object);
	memdelete(object);
}

// --- Placeholder ------------------------------------------------------------------------

class Node : public Object {
	VXCLASS(Node, Object);
};

class PlaceholderTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Scripted>();
		ClassDB::register_class<Node>();
	}
	TestScriptLanguage language;
	Ref<TestScript> script;
	void SetUp() override {
		script.instantiate();
		script->defaults["speed"] = 3;
		script->defaults["label"] = "none";
		script->constants["MAX"] = 9;
		script->methods["walk"] = 0;
	}
	PlaceHolderScriptInstance *make(Object *p_owner = nullptr) {
		return memnew(PlaceHolderScriptInstance(&language, script, p_owner));
	}
	static List<PropertyInfo> described(std::initializer_list<PropertyInfo> p_list) {
		List<PropertyInfo> list;
		for (const PropertyInfo &p : p_list) {
			list.push_back(p);
		}
		return list;
	}
};

TEST_F(PlaceholderTest, SetKeepsOnlyValuesThatDifferFromTheDefault) {
	PlaceHolderScriptInstance *placeholder = make();
	bool valid = false;

	EXPECT_FALSE(placeholder->set("unexported", 1));
	EXPECT_EQ(placeholder->get_property_variant_type("unexported", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	EXPECT_TRUE(placeholder->set("speed", 3)); // equal to the default: not stored
	EXPECT_EQ(placeholder->get_property_variant_type("speed", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	EXPECT_TRUE(placeholder->set("speed", 5));
	Variant value;
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 5);
	EXPECT_EQ(placeholder->get_property_variant_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);

	EXPECT_TRUE(placeholder->set("speed", 3.0)); // back to the default (int 3 == float 3)
	EXPECT_FALSE(placeholder->get_property_variant_type("speed", &valid) != Variant::NIL);

	// String default against an int value: no evaluator, nothing stored.
	EXPECT_TRUE(placeholder->set("label", 4));
	EXPECT_EQ(placeholder->get_property_variant_type("label", &valid), Variant::NIL);
	memdelete(placeholder);
}

TEST_F(PlaceholderTest, GetAnswersValuesConstantsThenDefaults) {
	PlaceHolderScriptInstance *placeholder = make();
	HashMap<StringName, Variant> values;
	values["MAX"] = 1;
	placeholder->update(described({ PropertyInfo(Variant::INT, "MAX") }), values);

	Variant value;
	EXPECT_TRUE(placeholder->get("MAX", value));
	EXPECT_EQ(int(value), 1); // the stored value shadows the constant
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 3);
	EXPECT_FALSE(placeholder->get("nothing", value));

	script->fallback = true;
	EXPECT_FALSE(placeholder->get("speed", value));
	EXPECT_TRUE(placeholder->get("MAX", value));
	memdelete(placeholder);
}

TEST_F(PlaceholderTest, CallsFailAndMethodsComeFromTheScriptChain) {
	Ref<TestScript> base;
	base.instantiate();
	base->methods["jump"] = 1;
	script->base = base;
	PlaceHolderScriptInstance *placeholder = make();

	EXPECT_TRUE(placeholder->has_method("walk"));
	EXPECT_TRUE(placeholder->has_method("jump"));
	EXPECT_FALSE(placeholder->has_method("fly"));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	EXPECT_EQ(methods.size(), 1);

	for (const char *name : { "walk", "fly" }) {
		Callable::CallError error;
		error.argument = 7;
		EXPECT_EQ(placeholder->callp(name, nullptr, 0, error).get_type(), Variant::NIL);
		EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
		EXPECT_EQ(error.argument, 7);
		placeholder->call_read_only(name, nullptr, 0, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	}
	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(placeholder->is_placeholder_instance());
	EXPECT_EQ(placeholder->get_rpc_config().get_type(), Variant::NIL);
	EXPECT_EQ(placeholder->get_language(), &language);
	EXPECT_EQ(placeholder->get_script(), Ref<Script>(script));

	script->fallback = true;
	EXPECT_FALSE(placeholder->has_method("walk"));
	methods.clear();
	placeholder->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());
	memdelete(placeholder);
}

TEST_F(PlaceholderTest, UpdateKeepsDescribedValuesAndRefreshesConstants) {
	PlaceHolderScriptInstance *placeholder = make();
	ASSERT_TRUE(placeholder->set("speed", 8));
	HashMap<StringName, Variant> values;
	values["speed"] = 9;
	values["free_form"] = "x";
	values["typed"] = 2;
	values["gone"] = 1;
	placeholder->update(described({
								PropertyInfo(Variant::NIL, "Group", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP),
								PropertyInfo(Variant::INT, "speed"),
								PropertyInfo(Variant::NIL, "free_form"),
								PropertyInfo(Variant::INT, "typed"),
						}),
			values);
	Variant value;
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 8); // stored and of the described type: kept
	EXPECT_TRUE(placeholder->get("free_form", value));
	EXPECT_EQ(String(value), "x");
	EXPECT_FALSE(placeholder->get("gone", value));
	EXPECT_FALSE(placeholder->get("Group", value));
	List<PropertyInfo> listed;
	placeholder->get_property_list(&listed);
	EXPECT_EQ(listed.size(), 4); // the group entry is kept in the list

	// A typed description replaces a stored value of another type when the
	// update offers one, and keeps it otherwise.
	ASSERT_TRUE(placeholder->set("typed", 2));
	HashMap<StringName, Variant> retyped;
	retyped["typed"] = 5;
	placeholder->update(described({ PropertyInfo(Variant::STRING, "typed"), PropertyInfo(Variant::NIL, "free_form"), PropertyInfo(Variant::INT, "speed") }), retyped);
	EXPECT_TRUE(placeholder->get("typed", value));
	EXPECT_EQ(int(value), 5);
	EXPECT_TRUE(placeholder->get("free_form", value));

	// Values equal to the script's default are dropped; constants refreshed.
	script->defaults["free_form"] = "x";
	script->constants["MAX"] = 10;
	placeholder->update(described({ PropertyInfo(Variant::NIL, "free_form") }), HashMap<StringName, Variant>());
	bool valid = true;
	EXPECT_EQ(placeholder->get_property_variant_type("free_form", &valid), Variant::NIL);
	EXPECT_EQ(placeholder->get_property_variant_type("MAX", &valid), Variant::INT);
	EXPECT_TRUE(placeholder->get("MAX", value));
	EXPECT_EQ(int(value), 10);
	memdelete(placeholder);
}

TEST_F(PlaceholderTest, UpdateNotifiesOnlyTheOwnerItBelongsTo) {
	Scripted *owner = memnew(Scripted);
	ASSERT_EQ(owner->connect("property_list_changed", callable_mp(owner, &Scripted::on_changed)), OK);
	PlaceHolderScriptInstance *attached = make(owner);
	owner->set_script_instance(attached);
	attached->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	EXPECT_EQ(owner->changes, 1);
	EXPECT_EQ(attached->get_owner(), owner);

	PlaceHolderScriptInstance *detached = make(owner);
	detached->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	EXPECT_EQ(owner->changes, 1);
	memdelete(detached);
	memdelete(owner);
}

TEST_F(PlaceholderTest, FallbackTakesUnlistedPropertiesButNeverSaysSo) {
	script->fallback = true;
	PlaceHolderScriptInstance *placeholder = make();
	Node *node = memnew(Node);

	EXPECT_FALSE(placeholder->set("speed", 5)); // set is off in fallback mode
	bool valid = true;
	placeholder->set_unlisted_property("target", node, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	placeholder->set_unlisted_property("target", node, &valid);
	EXPECT_FALSE(valid);
	placeholder->set_unlisted_property("count", 2);

	List<PropertyInfo> listed;
	placeholder->get_property_list(&listed);
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(listed.front()->get().name, "target");
	EXPECT_EQ(listed.front()->get().hint, PROPERTY_HINT_NODE_TYPE);
	EXPECT_EQ(listed.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
	EXPECT_EQ(listed.back()->get().hint, PROPERTY_HINT_NONE);

	EXPECT_EQ(int(placeholder->get_unlisted_property("count", &valid)), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(placeholder->get_unlisted_property("MAX", &valid)), 0); // constants are filled by update
	EXPECT_FALSE(valid);

	script->fallback = false;
	EXPECT_EQ(placeholder->get_unlisted_property("count", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	placeholder->set_unlisted_property("other", 1, &valid);
	listed.clear();
	placeholder->get_property_list(&listed);
	EXPECT_EQ(listed.size(), 2);
	memdelete(placeholder);
	memdelete(node);
}

TEST_F(PlaceholderTest, TellsItsScriptWhenDestroyedAndReleasesIt) {
	PlaceHolderScriptInstance *placeholder = make();
	EXPECT_EQ(script->get_reference_count(), 2);
	memdelete(placeholder);
	EXPECT_EQ(script->placeholders_erased, 1);
	EXPECT_EQ(script->get_reference_count(), 1);
}

TEST_F(PlaceholderTest, WithoutAScriptItAnswersAsAnEmptyScript) {
	PlaceHolderScriptInstance *placeholder = memnew(PlaceHolderScriptInstance(&language, Ref<Script>(), nullptr));
	Variant value;
	EXPECT_FALSE(placeholder->set("speed", 1));
	EXPECT_FALSE(placeholder->get("speed", value));
	EXPECT_FALSE(placeholder->has_method("walk"));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());
	HashMap<StringName, Variant> values;
	values["a"] = 1;
	placeholder->update(described({ PropertyInfo(Variant::INT, "a") }), values);
	EXPECT_TRUE(placeholder->get("a", value));
	bool valid = true;
	placeholder->set_unlisted_property("b", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(placeholder->get_script().is_null());
	memdelete(placeholder);
}

} // namespace
