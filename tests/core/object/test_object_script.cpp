#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A script whose instances are ScriptedInstances; a test switches what it
// refuses and what runs while an instance is made.
class InstancingScript : public TestScript {
public:
	bool instantiable = true;
	bool abstract = false;
	bool make_nothing = false;
	int created = 0;
	// Runs on the owner while its instance is being made.
	std::function<void(Object *)> during_create;
	// The last instance made and whether it has been destroyed since.
	ScriptedInstance *last = nullptr;
	bool last_destroyed = false;

	bool can_instantiate() const override { return instantiable; }
	bool is_abstract() const override { return abstract; }
	ScriptInstance *instance_create(Object *p_this) override {
		if (during_create) {
			during_create(p_this);
		}
		if (make_nothing) {
			return nullptr;
		}
		created++;
		last = memnew(ScriptedInstance);
		last->script = Ref<Script>(this);
		last->owner = p_this;
		last_destroyed = false;
		last->destroyed = &last_destroyed;
		return last;
	}
};

class SignalLog : public Object {
	VXCLASS(SignalLog, Object);

public:
	std::vector<std::string> events;
	void on_list() { events.push_back("property_list_changed"); }
	void on_script() { events.push_back("script_changed"); }
};

class ObjectScriptTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<SignalLog>();
	}
	void SetUp() override {
		o = memnew(SignalLog);
		ASSERT_EQ(o->connect("property_list_changed", callable_mp(o, &SignalLog::on_list)), OK);
		ASSERT_EQ(o->connect("script_changed", callable_mp(o, &SignalLog::on_script)), OK);
		a.instantiate();
		b.instantiate();
	}
	void TearDown() override { memdelete(o); }

	static Variant as_variant(const Ref<InstancingScript> &p_script) { return Variant(static_cast<const Object *>(p_script.ptr())); }

	SignalLog *o = nullptr;
	Ref<InstancingScript> a;
	Ref<InstancingScript> b;
	const std::vector<std::string> both { "property_list_changed", "script_changed" };
};

TEST_F(ObjectScriptTest, AttachReplaceAndDetach) {
	o->set_script(as_variant(a));
	ASSERT_NE(a->last, nullptr);
	EXPECT_EQ(o->get_script_instance(), a->last);
	EXPECT_EQ(a->last->owner, o);
	EXPECT_EQ(o->get_script(), as_variant(a));
	EXPECT_EQ(o->events, both);

	// The same script again changes nothing and says nothing.
	o->events.clear();
	o->set_script(as_variant(a));
	EXPECT_EQ(a->created, 1);
	EXPECT_TRUE(o->events.empty());

	// Another script replaces the instance.
	o->set_script(as_variant(b));
	EXPECT_TRUE(a->last_destroyed);
	EXPECT_EQ(o->get_script_instance(), b->last);
	EXPECT_EQ(o->events, both);

	// Nil detaches; nil again on a scriptless object does nothing.
	o->events.clear();
	o->set_script(Variant());
	EXPECT_TRUE(b->last_destroyed);
	EXPECT_EQ(o->get_script_instance(), nullptr);
	EXPECT_EQ(o->get_script(), Variant());
	EXPECT_EQ(o->events, both);
	o->events.clear();
	o->set_script(Variant());
	EXPECT_TRUE(o->events.empty());
}

TEST_F(ObjectScriptTest, RefusedValuesKeepTheRunningInstance) {
	Object *plain = memnew(Object);
	Object *gone = memnew(Object);
	const Variant gone_value(gone);
	memdelete(gone);
	Ref<InstancingScript> abstract;
	abstract.instantiate();
	abstract->abstract = true;
	Ref<InstancingScript> broken;
	broken.instantiate();
	broken->instantiable = false;

	struct Case {
		const char *what;
		Variant value;
		const char *report;
	};
	const Case cases[] = {
		{ "an integer", Variant(int64_t(5)), "Parameter should be null or a reference to a valid script." },
		{ "a text", Variant(String("res://x.tl")), "Parameter should be null or a reference to a valid script." },
		{ "a plain object", Variant(plain), "Parameter should be null or a reference to a valid script." },
		{ "a freed object", gone_value, "Parameter should be null or a reference to a valid script." },
		{ "an abstract script", as_variant(abstract), "should not be abstract." },
		{ "a script that cannot instantiate", as_variant(broken), "cannot be instantiated." },
	};
	o->set_script(as_variant(a));
	ScriptedInstance *running = a->last;
	for (const Case &c : cases) {
		o->events.clear();
		ErrorCapture errors;
		o->set_script(c.value);
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
		EXPECT_EQ(o->get_script_instance(), running) << c.what;
		EXPECT_FALSE(a->last_destroyed) << c.what;
		EXPECT_TRUE(o->events.empty()) << c.what;

		// Through the "script" property the refusal reads as not taken.
		bool valid = true;
		o->set("script", c.value, &valid);
		EXPECT_FALSE(valid) << c.what;
		EXPECT_EQ(o->get_script_instance(), running) << c.what;
	}
	EXPECT_EQ(abstract->created + broken->created, 0);
	memdelete(plain);
}

TEST_F(ObjectScriptTest, ScriptPseudoProperty) {
	bool valid = false;
	o->set("script", as_variant(a), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(o->get("script", &valid), as_variant(a));
	EXPECT_TRUE(valid);
	// The script-facing forms reach the same operations.
	EXPECT_EQ(o->call("get_script"), as_variant(a));
	o->call("set_script", as_variant(b));
	EXPECT_EQ(o->get_script(), as_variant(b));

	o->set("script", Variant(), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(o->get("script", &valid), Variant());
	EXPECT_TRUE(valid);
	// An object value holding no object also detaches.
	o->set_script(as_variant(a));
	o->set("script", Variant(static_cast<const Object *>(nullptr)), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(o->get_script_instance(), nullptr);
}

TEST_F(ObjectScriptTest, ObjectCannotBeFreedWhileItsInstanceIsMade) {
	a->during_create = [](Object *p_owner) {
		Callable::CallError ce;
		p_owner->callp("free", nullptr, 0, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	};
	ErrorCapture errors;
	o->set_script(as_variant(a));
	EXPECT_TRUE(errors.contains("Object is locked and can't be freed."));
	EXPECT_EQ(o->get_script_instance(), a->last);
	// The lock is given back: free works again afterwards.
	SignalLog *other = memnew(SignalLog);
	a->during_create = nullptr;
	other->set_script(as_variant(a));
	Callable::CallError ce;
	other->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

TEST_F(ObjectScriptTest, AScriptThatMakesNoInstanceIsReported) {
	o->set_script(as_variant(a));
	b->make_nothing = true;
	ErrorCapture errors;
	o->set_script(as_variant(b));
	EXPECT_TRUE(errors.contains("made no instance."));
	EXPECT_EQ(o->get_script_instance(), nullptr);
	EXPECT_EQ(o->events, (std::vector<std::string>{ "property_list_changed", "script_changed", "property_list_changed", "script_changed" }));
}

TEST_F(ObjectScriptTest, ArgumentCountsAndStaticMethodsOfAScriptObject) {
	class StaticScript : public InstancingScript {
	public:
		bool has_static_method(const StringName &p_method) const override { return String(p_method) == "make"; }
	};
	Ref<StaticScript> derived;
	derived.instantiate();
	derived->methods["own"] = 1;
	Ref<TestScript> base;
	base.instantiate();
	base->methods["inherited"] = 3;
	derived->base = base;

	struct Case {
		const char *method;
		int count;
		bool valid;
	};
	const Case cases[] = {
		{ "own", 1, true },
		{ "inherited", 3, true }, // from the base script
		{ "free", 0, true },
		{ "get_script", 0, true }, // the class database answers
		{ "set_meta", 2, true },
		{ "missing", 0, false },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(derived->get_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.valid) << c.method;
	}
	// As an object, a script also has its static methods; the methods it
	// gives its instances are not its own.
	const Object *as_object = derived.ptr();
	EXPECT_TRUE(as_object->has_method("make"));
	EXPECT_TRUE(as_object->has_method("get_script"));
	EXPECT_FALSE(as_object->has_method("own"));
	EXPECT_FALSE(static_cast<const Object *>(base.ptr())->has_method("make"));
}

} // namespace
