#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/script_test_fakes.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MetaHolder : public Object {
	VXCLASS(MetaHolder, Object);

public:
	int changes = 0;
	int64_t value = 0;
	void on_changed() { changes++; }
	void set_value(int64_t p_v) { value = p_v; }
	int64_t get_value() const { return value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &MetaHolder::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &MetaHolder::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

// A script instance with one property "hp" and one method "shout"; it
// answers everything else with "not found" so the class gets its turn.
class FakeScriptInstance : public TestScriptInstanceBase {
public:
	int64_t hp = 10;
	std::vector<int> *notifications = nullptr;
	bool *destroyed = nullptr;

	bool set(const StringName &p_name, const Variant &p_value) override {
		if (String(p_name) == "hp") {
			hp = int64_t(p_value);
			return true;
		}
		return false;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (String(p_name) == "hp") {
			r_ret = hp;
			return true;
		}
		return false;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		p_properties->push_back(PropertyInfo(Variant::INT, "hp"));
	}
	bool has_method(const StringName &p_method) const override { return String(p_method) == "shout"; }
	Variant callp(const StringName &p_method, const Variant **, int p_argcount, Callable::CallError &r_error) override {
		if (String(p_method) == "shout") {
			if (p_argcount != 0) {
				r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
				r_error.expected = 0;
				return Variant();
			}
			r_error.error = Callable::CallError::CALL_OK;
			return String("HEY");
		}
		// Overrides the class's get_value.
		if (String(p_method) == "get_value") {
			r_error.error = Callable::CallError::CALL_OK;
			return int64_t(-1);
		}
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int p_what, bool p_reversed) override {
		if (notifications) {
			notifications->push_back(p_reversed ? -p_what - 100 : p_what);
		}
	}
	Variant call_read_only(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		// "shout" is not const; nothing else is the script's.
		if (String(p_method) == "shout") {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	void get_method_list(List<MethodInfo> *p_list) const override { p_list->push_back(MethodInfo("shout")); }
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid) const override {
		*r_is_valid = String(p_method) == "shout";
		return 0;
	}
	void validate_property(PropertyInfo &p_property) const override {
		if (p_property.name == "value") {
			p_property.usage = PROPERTY_USAGE_NONE;
		}
	}
	bool property_can_revert(const StringName &p_name) const override { return String(p_name) == "hp"; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		if (String(p_name) == "hp") {
			r_ret = 100;
			return true;
		}
		return false;
	}
	String to_string(bool *r_valid) override {
		*r_valid = true;
		return "scripted";
	}
	~FakeScriptInstance() override {
		if (destroyed) {
			*destroyed = true;
		}
	}
};

class ObjectMetaTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<MetaHolder>();
	}
	void SetUp() override {
		o = memnew(MetaHolder);
		ASSERT_EQ(o->connect("property_list_changed", callable_mp(o, &MetaHolder::on_changed)), OK);
	}
	void TearDown() override { memdelete(o); }
	MetaHolder *o = nullptr;
};

std::vector<std::string> meta_properties(const Object *p_object) {
	List<PropertyInfo> list;
	p_object->get_property_list(&list);
	std::vector<std::string> out;
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		if (E->get().name.begins_with("metadata/") || E->get().name == "script" || E->get().name == "hp") {
			out.push_back(E->get().name.utf8().get_data());
		}
	}
	return out;
}

TEST_F(ObjectMetaTest, SetGetRemoveInInsertionOrder) {
	o->set_meta("b", 1);
	o->set_meta("a", 2);
	o->set_meta("_hidden", 3);
	EXPECT_EQ(o->changes, 2); // the underscore key changes nothing visible
	o->set_meta("b", String("x")); // replaced in place, no signal
	EXPECT_EQ(o->changes, 2);
	EXPECT_EQ(String(o->get_meta("b")), "x");
	EXPECT_EQ(meta_properties(o), (std::vector<std::string>{ "script", "metadata/b", "metadata/a", "metadata/_hidden" }));
	List<StringName> keys;
	o->get_meta_list(&keys);
	EXPECT_EQ(keys.size(), 3);
	EXPECT_EQ(o->_get_meta_list_bind().get_typed_builtin(), uint32_t(Variant::STRING_NAME));

	o->remove_meta("_hidden");
	EXPECT_EQ(o->changes, 2);
	o->remove_meta("b");
	EXPECT_EQ(o->changes, 3);
	EXPECT_FALSE(o->has_meta("b"));
	o->set_meta("missing", Variant()); // nothing to remove, nothing said
	EXPECT_EQ(o->changes, 3);
	o->set_meta("b", 5); // set again: goes to the end
	EXPECT_EQ(meta_properties(o), (std::vector<std::string>{ "script", "metadata/a", "metadata/b" }));
}

TEST_F(ObjectMetaTest, RefusedKeysAndMissingValues) {
	for (const char *key : { "1abc", "", "has space", "caf\xc3\xa9" }) {
		String name;
		name.append_utf8(key);
		ErrorCapture errors;
		o->set_meta(name, 1);
		EXPECT_TRUE(errors.contains("Invalid metadata identifier: '")) << key;
		EXPECT_FALSE(o->has_meta(name));
	}
	EXPECT_EQ(o->changes, 0);
	{
		ErrorCapture errors;
		EXPECT_EQ(int64_t(o->get_meta("nope", 0)), 0);
		EXPECT_EQ(errors.count_reports(), 0);
	}
	ErrorCapture errors;
	EXPECT_EQ(o->get_meta("nope"), Variant());
	EXPECT_TRUE(errors.contains("The object does not have any 'meta' values with the key 'nope'."));
}

TEST_F(ObjectMetaTest, MetadataThroughProperties) {
	bool valid = false;
	o->set("metadata/foo", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(o->get_meta("foo")), 5);
	EXPECT_EQ(int64_t(o->get("metadata/foo", &valid)), 5);
	EXPECT_TRUE(valid);

	// A nil set through the property keeps the entry, holding nil.
	o->set("metadata/foo", Variant(), &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(o->has_meta("foo"));

	o->get("metadata/bar", &valid);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(o->has_meta("bar"));

	// A key set_meta refuses stores nothing, and the set says so.
	ErrorCapture errors;
	o->set("metadata/1x", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(o->has_meta("1x"));
	EXPECT_TRUE(errors.contains("Invalid metadata identifier: '1x'."));
}

TEST_F(ObjectMetaTest, ObjectMetadataIsListedAsAResourceOrAScript) {
	Ref<TestScript> script;
	script.instantiate();
	Ref<RefCounted> plain;
	plain.instantiate();
	o->set_meta("code", Variant(static_cast<Object *>(script.ptr())));
	o->set_meta("thing", Variant(static_cast<Object *>(plain.ptr())));
	o->set_meta("nothing", static_cast<Object *>(nullptr));
	o->set_meta("count", 3);

	struct Expected {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	} expected[] = {
		{ "metadata/code", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE },
		{ "metadata/thing", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT },
		{ "metadata/nothing", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT },
		{ "metadata/count", Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
	};
	List<PropertyInfo> list;
	o->get_property_list(&list);
	const List<PropertyInfo>::Element *E = list.front();
	while (E && !E->get().name.begins_with("metadata/")) {
		E = E->next();
	}
	for (const Expected &x : expected) {
		ASSERT_NE(E, nullptr) << x.name;
		const PropertyInfo &pi = E->get();
		EXPECT_EQ(pi.name, x.name);
		EXPECT_EQ(pi.type, x.type) << x.name;
		EXPECT_EQ(pi.hint, x.hint) << x.name;
		EXPECT_EQ(pi.hint_string, x.hint_string) << x.name;
		EXPECT_EQ(pi.usage, x.usage) << x.name;
		EXPECT_TRUE(pi.class_name.is_empty()) << x.name;
		E = E->next();
	}
	EXPECT_EQ(E, nullptr);
	for (const char *key : { "code", "thing", "nothing", "count" }) {
		o->remove_meta(key);
	}
}

TEST_F(ObjectMetaTest, CopyMetaFromKeepsOwnKeys) {
	MetaHolder *other = memnew(MetaHolder);
	other->set_meta("x", 1);
	other->set_meta("y", 2);
	o->set_meta("z", 3);
	o->copy_meta_from(other);
	List<StringName> keys;
	o->get_meta_list(&keys);
	std::vector<std::string> names;
	for (const List<StringName>::Element *E = keys.front(); E; E = E->next()) {
		names.push_back(String(E->get()).utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "z", "x", "y" }));
	memdelete(other);
}

TEST_F(ObjectMetaTest, TextForm) {
	EXPECT_EQ(o->to_string(), "<MetaHolder#" + itos(int64_t(uint64_t(o->get_instance_id()))) + ">");
	Ref<RefCounted> rc;
	rc.instantiate();
	// Reference-counted ids carry bit 63: the number is negative.
	EXPECT_TRUE(rc->to_string().begins_with("<RefCounted#-"));
}

TEST_F(ObjectMetaTest, UntranslatedMessages) {
	o->set_message_translation(false);
	EXPECT_EQ(o->tr("Hello"), "Hello");
	struct Case {
		int n;
		const char *expected;
	} cases[] = { { 1, "apple" }, { 0, "apples" }, { 2, "apples" }, { -1, "apples" } };
	for (const Case &c : cases) {
		EXPECT_EQ(o->tr_n("apple", "apples", c.n), c.expected) << c.n;
	}
	o->set_translation_domain("game");
	EXPECT_EQ(o->get_translation_domain(), StringName("game"));
}

TEST_F(ObjectMetaTest, ScriptInstanceComesFirst) {
	std::vector<int> notes;
	bool destroyed = false;
	FakeScriptInstance *si = memnew(FakeScriptInstance);
	si->notifications = &notes;
	si->destroyed = &destroyed;
	o->set_script_instance(si);

	bool valid = false;
	o->set("hp", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(si->hp, 3);
	EXPECT_EQ(int64_t(o->get("hp")), 3);
	o->set("value", 8, &valid); // the class still answers what the script does not
	EXPECT_EQ(o->value, 8);

	EXPECT_EQ(meta_properties(o), (std::vector<std::string>{ "script", "hp" }));
	List<PropertyInfo> reversed;
	o->get_property_list(&reversed, true);
	EXPECT_EQ(reversed.front()->get().name, "hp");

	EXPECT_TRUE(o->has_method("shout"));
	EXPECT_EQ(String(o->call("shout")), "HEY");
	// The script overrides the class's method.
	EXPECT_EQ(int64_t(o->call("get_value")), -1);
	Callable::CallError ce;
	const Variant extra(1);
	const Variant *args[1] = { &extra };
	o->callp("shout", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);

	// The other script steps: text, counts, lists, revert, validation, const calls.
	EXPECT_EQ(o->to_string(), "scripted");
	EXPECT_EQ(o->get_method_argument_count("shout"), 0);
	EXPECT_EQ(o->get_method_argument_count("set_value"), 1);
	List<MethodInfo> methods;
	o->get_method_list(&methods);
	EXPECT_EQ(methods.back()->get().name, "shout");
	EXPECT_TRUE(o->property_can_revert("hp"));
	EXPECT_EQ(int64_t(o->property_get_revert("hp")), 100);
	PropertyInfo value_info(Variant::INT, "value");
	o->validate_property(value_info);
	EXPECT_EQ(value_info.usage, uint32_t(PROPERTY_USAGE_NONE));
	o->call_const("shout", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND); // no const bind either
	EXPECT_EQ(int64_t(o->call_const("get_value", nullptr, 0, ce)), 8);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	o->notification(42);
	o->notification(43, true);
	EXPECT_EQ(notes, (std::vector<int>{ 42, -143 }));

	// Replacing the instance deletes the old one.
	o->set_script_instance(nullptr);
	EXPECT_TRUE(destroyed);
	EXPECT_EQ(int64_t(o->call("get_value")), 8);
}

TEST_F(ObjectMetaTest, ScriptInstanceReleasedWhenObjectIsDeleted) {
	bool destroyed = false;
	std::vector<int> notifications;
	MetaHolder *h = memnew(MetaHolder);
	FakeScriptInstance *si = memnew(FakeScriptInstance);
	si->destroyed = &destroyed;
	si->notifications = &notifications;
	h->set_script_instance(si);
	memdelete(h);
	// The instance hears both deletion steps, reversed, and only then goes.
	EXPECT_EQ(notifications, (std::vector<int>{ -Object::NOTIFICATION_PREDELETE - 100, -Object::NOTIFICATION_PREDELETE_RELEASE - 100 }));
	EXPECT_TRUE(destroyed);
}

TEST_F(ObjectMetaTest, DeferredSetAndCallThroughScriptFacingForms) {
	MessageQueue queue;
	o->set_deferred("value", 4);
	const Variant name(String("set_value"));
	const Variant arg(int64_t(6));
	const Variant *args[2] = { &name, &arg };
	Callable::CallError ce;
	EXPECT_EQ(o->_call_deferred_bind(args, 2, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant bad(int64_t(1));
	const Variant *bad_args[1] = { &bad };
	o->_call_deferred_bind(bad_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(o->value, 0);
	queue.flush();
	EXPECT_EQ(o->value, 6); // the set ran first, then the call
	queue.push_set(o, "value", 9);
	queue.flush();
	EXPECT_EQ(o->value, 9);
}

TEST_F(ObjectMetaTest, ObjectsScriptFacingTable) {
	for (const char *method : { "set_meta", "get_meta", "has_meta", "remove_meta", "get_meta_list", "emit_signal", "call_deferred", "set_deferred", "connect", "disconnect", "is_connected", "add_user_signal", "get_signal_list", "notify_property_list_changed" }) {
		EXPECT_TRUE(o->has_method(method)) << method;
	}
	EXPECT_TRUE(ClassDB::has_signal("Object", "script_changed"));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "CONNECT_ONE_SHOT", &valid), 4);
	EXPECT_TRUE(valid);

	// Through the bound "connect" and "emit_signal".
	MetaHolder *other = memnew(MetaHolder);
	EXPECT_EQ(int64_t(o->call("connect", StringName("script_changed"), callable_mp(other, &MetaHolder::on_changed))), int64_t(OK));
	EXPECT_EQ(int64_t(o->call("emit_signal", StringName("script_changed"))), int64_t(OK));
	EXPECT_EQ(other->changes, 1);
	memdelete(other);
}

} // namespace
