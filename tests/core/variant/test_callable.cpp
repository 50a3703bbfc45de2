#include "core/variant/callable.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "core/variant/variant_glue.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/core/variant/callable_test_custom.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// An object that is freed at the end of the scope unless freed earlier.
struct TestObject {
	Object *obj = memnew(Object);
	void free() {
		if (obj) {
			memdelete(obj);
			obj = nullptr;
		}
	}
	~TestObject() { free(); }
};

uint32_t rotl(uint32_t p_x, int p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

// The standard callable hash, worked independently from its definition:
// the name's hash, the two halves of the slot, then the final mix.
uint32_t expected_standard_hash(uint32_t p_name_hash, uint64_t p_slot) {
	uint32_t h = p_name_hash;
	for (uint32_t k : { uint32_t(p_slot), uint32_t(p_slot >> 32) }) {
		k *= 0xcc9e2d51;
		k = rotl(k, 15);
		k *= 0x1b873593;
		h ^= k;
		h = rotl(h, 13);
		h = h * 5 + 0xe6546b64;
	}
	h ^= h >> 16;
	h *= 0x85ebca6b;
	h ^= h >> 13;
	h *= 0xc2b2ae35;
	h ^= h >> 16;
	return h;
}

// A target with bound methods for standard callables.
class Adder : public Object {
	VXCLASS(Adder, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "a", "b"), &Adder::add);
	}

public:
	std::vector<int64_t> calls;
	int64_t add(int64_t p_a, int64_t p_b) {
		calls.push_back(p_a);
		calls.push_back(p_b);
		return p_a + p_b;
	}
};

// A node whose remote-call entry answers with the sum of the peer and the
// argument, so the caller can see what reached it. Kept in a namespace of its
// own: the engine names its node class elsewhere.
namespace remote {
class Node : public Object {
	VXCLASS(Node, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("rpc_id", "peer", "method", "x"), &Node::rpc_id);
	}

public:
	StringName last_method;
	int64_t rpc_id(int64_t p_peer, const StringName &p_method, int64_t p_x) {
		last_method = p_method;
		return p_peer + p_x;
	}
};
} // namespace remote

} // namespace

TEST(Callable, CustomCallableIsCalledWithTheArguments) {
	auto log = std::make_shared<CallLog>();
	Callable c = make_test_callable(log);
	EXPECT_TRUE(c.is_custom());
	EXPECT_FALSE(c.is_null());
	EXPECT_FALSE(c.is_standard());
	EXPECT_TRUE(c.is_valid());

	const Variant a = 2, b = 40;
	const Variant *args[] = { &a, &b };
	Variant ret;
	Callable::CallError ce;
	c.callp(args, 2, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(ret), 42);
	ASSERT_EQ(log->calls, 1);
	EXPECT_EQ(log->arguments[0].size(), 2u);
}

TEST(Callable, NullCallable) {
	ErrorCapture errors;
	Callable c;
	EXPECT_TRUE(c.is_null());
	EXPECT_FALSE(c.is_custom());
	EXPECT_FALSE(c.is_standard());
	EXPECT_FALSE(c.is_valid());
	EXPECT_EQ(String(c), "null::null");
	EXPECT_EQ(uint64_t(c.get_object_id()), 0u);
	EXPECT_EQ(c.get_object(), nullptr);
	EXPECT_TRUE(c.get_method().is_empty());
	EXPECT_EQ(c.get_argument_count(), 0);
	bool valid = true;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	Variant ret = 7;
	Callable::CallError ce;
	c.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, 0);
	EXPECT_EQ(ret.get_type(), Variant::NIL);

	Callable::CallError rpc_ce;
	EXPECT_EQ(c.rpcp(1, nullptr, 0, rpc_ce), ERR_UNCONFIGURED);
	EXPECT_EQ(rpc_ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(Callable, ConstructorRefusals) {
	TestObject target;
	struct Case {
		const char *name;
		Callable (*make)(Object *);
		const char *message;
	};
	const Case cases[] = {
		{ "object form, empty method", [](Object *o) { return Callable(o, StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ "object form, null object", [](Object *) { return Callable(static_cast<Object *>(nullptr), StringName("m")); }, "Object argument to Callable constructor must be non-null." },
		{ "object form, both", [](Object *) { return Callable(static_cast<Object *>(nullptr), StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ "id form, empty method", [](Object *o) { return Callable(o->get_instance_id(), StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture errors;
		const Callable made = c.make(target.obj);
		EXPECT_TRUE(made.is_null());
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains(c.message));
	}
}

TEST(Callable, CustomAdoptedTwiceIsRefused) {
	auto log = std::make_shared<CallLog>();
	TestCustom *custom = memnew(TestCustom(log));
	Callable first(custom);
	{
		ErrorCapture errors;
		Callable second(custom);
		EXPECT_TRUE(second.is_null());
		EXPECT_TRUE(errors.contains("Callable custom is already referenced."));
	}
	// The refused adoption took no reference: the first holder still works and
	// is the only one.
	EXPECT_EQ(log->destroyed, 0);
	EXPECT_EQ(int64_t(first.call(1, 2)), 3);
	first = Callable();
	EXPECT_EQ(log->destroyed, 1);
}

TEST(Callable, SharingDestroysTheCustomCallableOnce) {
	auto log = std::make_shared<CallLog>();
	auto log2 = std::make_shared<CallLog>();
	{
		Callable a = make_test_callable(log);
		Callable b = a;
		Callable c;
		c = b;
		EXPECT_EQ(a.get_custom(), c.get_custom());
		// Assigning the callable already held changes nothing.
		c = a;
		a = Callable();
		b = make_test_callable(log2);
		EXPECT_EQ(log->destroyed, 0);
		// Assigning a copy of itself keeps the last reference alive.
		c = Callable(c);
		EXPECT_EQ(log->destroyed, 0);
		c = b;
		EXPECT_EQ(log->destroyed, 1);
	}
	EXPECT_EQ(log->destroyed, 1);
	EXPECT_EQ(log2->destroyed, 1);
}

TEST(Callable, CreateFromValues) {
	{
		const Callable c = Callable::create(Variant(), "do_it");
		EXPECT_FALSE(c.is_null());
		EXPECT_TRUE(c.is_standard());
		EXPECT_EQ(uint64_t(c.get_object_id()), 0u);
		EXPECT_EQ(String(c), "null::do_it");
		Variant ret;
		Callable::CallError ce;
		c.callp(nullptr, 0, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	}
	{
		TestObject target;
		const Callable c = Callable::create(Variant(target.obj), "m");
		EXPECT_TRUE(c.is_standard());
		EXPECT_EQ(c.get_object_id(), target.obj->get_instance_id());
		EXPECT_EQ(c.get_object(), target.obj);
	}
	{
		ErrorCapture errors;
		const Callable c = Callable::create(Variant(), StringName());
		EXPECT_TRUE(c.is_null());
		EXPECT_TRUE(errors.contains("Method argument to Callable::create method must be a non-empty string."));
	}
}

TEST(Callable, StandardCallableFollowsItsObject) {
	TestObject target;
	const Callable c(target.obj, "frobnicate");
	EXPECT_TRUE(c.is_standard());
	EXPECT_EQ(c.get_object(), target.obj);
	EXPECT_EQ(c.get_method(), StringName("frobnicate"));
	EXPECT_EQ(String(c), "Object::frobnicate");

	ErrorCapture errors;
	target.free();
	EXPECT_EQ(c.get_object(), nullptr);
	EXPECT_FALSE(c.is_valid());
	EXPECT_EQ(String(c), "null::frobnicate");
	Variant ret = 1;
	Callable::CallError ce;
	c.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_EQ(errors.count_reports(), 0u);
}

namespace {

// A script with a global name, whose instances report it.
class NamedScript : public TestScript {
public:
	StringName global_name;

	ScriptInstance *instance_create(Object *) override {
		TestScriptInstanceBase *instance = memnew(TestScriptInstanceBase);
		instance->script = Ref<Script>(this);
		return instance;
	}
	StringName get_global_name() const override { return global_name; }
};

} // namespace

TEST(Callable, TextNamesTheScriptsGlobalNameOrFile) {
	Ref<NamedScript> script;
	script.instantiate();
	Object *obj = memnew(Object);
	obj->set_script(Variant(script.ptr()));
	const Callable c(obj, "_on_timeout");

	// No global name: the class alone.
	EXPECT_EQ(String(c), "Object::_on_timeout");
	script->global_name = "Player";
	EXPECT_EQ(String(c), "Object(Player)::_on_timeout");

	// Without a global name a script's file name follows the class, in the
	// texts of callables, signals and call errors; only a resource file path
	// counts.
	script->global_name = StringName();
	const Signal sig(obj, "timeout");
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	script->set_path_cache("res://actors/player.vx");
	EXPECT_EQ(String(c), "Object(player.vx)::_on_timeout");
	EXPECT_EQ(String(sig), "Object(player.vx)::[signal]timeout");
	EXPECT_EQ(Variant::get_call_error_text(obj, "jump", nullptr, 0, ce), "'Object(player.vx)::jump': Method not found");
	// A global name wins for callables; signals keep the file.
	script->global_name = "Player";
	EXPECT_EQ(String(c), "Object(Player)::_on_timeout");
	EXPECT_EQ(String(sig), "Object(player.vx)::[signal]timeout");

	script->global_name = StringName();
	script->set_path_cache("res://level.tscn::Script_1");
	EXPECT_EQ(String(c), "Object::_on_timeout");
	EXPECT_EQ(String(sig), "Object::[signal]timeout");
	EXPECT_EQ(Variant::get_call_error_text(obj, "jump", nullptr, 0, ce), "'Object::jump': Method not found");
	memdelete(obj);
}

TEST(Callable, InvalidCustomIsNotCalled) {
	auto log = std::make_shared<CallLog>();
	Callable c = make_test_callable(log);
	static_cast<TestCustom *>(c.get_custom())->valid = false;
	EXPECT_FALSE(c.is_valid());
	Variant ret = 5;
	Callable::CallError ce;
	c.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_EQ(log->calls, 0);
}

TEST(Callable, EqualityHashAndOrderOfStandardCallables) {
	TestObject a, b;
	const Callable a1(a.obj, "m"), a2(a.obj->get_instance_id(), "m"), a_other(a.obj, "n"), b1(b.obj, "m");
	EXPECT_EQ(a1, a2);
	EXPECT_EQ(a1.hash(), a2.hash());
	EXPECT_NE(a1, a_other);
	EXPECT_NE(a1, b1);
	EXPECT_FALSE(a1 < a2);
	EXPECT_FALSE(a2 < a1);

	// The same name on different objects orders by object id.
	const bool a_first = uint64_t(a.obj->get_instance_id()) < uint64_t(b.obj->get_instance_id());
	EXPECT_EQ(a1 < b1, a_first);
	EXPECT_EQ(b1 < a1, !a_first);
	// Different names on one object: a strict order either way.
	EXPECT_NE(a1 < a_other, a_other < a1);

	const uint64_t slot = 0x123456789abcdef0ull;
	const StringName name("method_name");
	EXPECT_EQ(Callable(ObjectID(slot), name).hash(), expected_standard_hash(name.hash(), slot));
	EXPECT_EQ(Callable().hash(), expected_standard_hash(StringName().hash(), 0));
}

TEST(Callable, EqualityAndOrderAcrossForms) {
	auto log = std::make_shared<CallLog>();
	TestObject target;
	const Callable standard(target.obj, "m");
	const Callable null_callable;
	const Callable custom1 = make_test_callable(log, 1);
	const Callable custom1_again = make_test_callable(log, 1);
	const Callable custom2 = make_test_callable(log, 2);
	const Callable other = Callable(memnew(OtherCustom(log, 1)));

	EXPECT_NE(standard, custom1);
	EXPECT_TRUE(standard < custom1);
	EXPECT_FALSE(custom1 < standard);
	EXPECT_TRUE(null_callable < custom1);

	EXPECT_EQ(custom1, custom1_again);
	EXPECT_NE(custom1, custom2);
	EXPECT_TRUE(custom1 < custom2);
	EXPECT_FALSE(custom2 < custom1);
	EXPECT_GT(log->less_calls, 0);

	// Different kinds: unequal, ordered by their kinds without calling them.
	log->less_calls = 0;
	EXPECT_NE(custom1, other);
	const bool custom_first = custom1 < other;
	EXPECT_EQ(other < custom1, !custom_first);
	EXPECT_EQ(custom2 < other, custom_first);
	EXPECT_EQ(log->less_calls, 0);
	EXPECT_FALSE(custom1 < custom1);
}

TEST(Callable, GetCustomAndMethodOfTheWrongForm) {
	{
		ErrorCapture errors;
		EXPECT_EQ(Callable().get_custom(), nullptr);
		EXPECT_TRUE(errors.contains("Can't get custom on non-CallableCustom \"null::null\"."));
	}
	{
		auto log = std::make_shared<CallLog>();
		const Callable c = make_test_callable(log);
		ErrorCapture errors;
		EXPECT_TRUE(c.get_method().is_empty());
		EXPECT_TRUE(errors.contains("Can't get method on CallableCustom \"TestCustom\"."));
	}
}

TEST(Callable, ArgumentCountOfACustomCallable) {
	auto log = std::make_shared<CallLog>();
	Callable c = make_test_callable(log);
	bool valid = true;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	static_cast<TestCustom *>(c.get_custom())->argument_count = 3;
	EXPECT_EQ(c.get_argument_count(&valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c.get_argument_count(), 3);
	EXPECT_EQ(c.get_bound_arguments_count(), 0);
	EXPECT_EQ(c.get_unbound_arguments_count(), 0);
	EXPECT_EQ(c.get_bound_arguments().size(), 0);
	EXPECT_EQ(c.get_comparison_base(), &c);
}

TEST(Callable, CallvPassesTheElements) {
	auto log = std::make_shared<CallLog>();
	const Callable c = make_test_callable(log);
	Array args;
	for (int i = 1; i <= 20; i++) {
		args.push_back(i);
	}
	EXPECT_EQ(int64_t(c.callv(args)), 210);
	ASSERT_EQ(log->arguments.size(), 1u);
	EXPECT_EQ(log->arguments[0].size(), 20u);

	EXPECT_EQ(int64_t(c.callv(Array())), 0);
	EXPECT_TRUE(log->last_arguments_null);

	ErrorCapture errors;
	EXPECT_EQ(Callable().callv(args).get_type(), Variant::NIL);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(Callable, RemoteCallsThatCannotBeMade) {
	auto log = std::make_shared<CallLog>();
	{
		// The default of a custom callable.
		Callable::CallError ce;
		EXPECT_EQ(make_test_callable(log).rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	}
	{
		// A target that is not a node.
		TestObject target;
		Callable::CallError ce;
		EXPECT_EQ(Callable(target.obj, "m").rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	}
	EXPECT_EQ(log->calls, 0);
}

namespace {

// Compares two integers: (a, b) -> a < b.
class LessCustom : public TestCustom {
public:
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		log->calls++;
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = p_argcount == 2 && int64_t(*p_arguments[0]) < int64_t(*p_arguments[1]);
	}
	using TestCustom::TestCustom;
};

} // namespace

TEST(Callable, LessThanPredicateCallsTheCallable) {
	auto log = std::make_shared<CallLog>();
	const CallableLessThan less(Callable(memnew(LessCustom(log))));
	std::vector<Variant> values = { 5, 1, 4, 2, 3 };
	std::sort(values.begin(), values.end(), less);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(int64_t(values[i]), i + 1);
	}
	EXPECT_GT(log->calls, 0);

	ErrorCapture errors;
	const CallableLessThan broken { Callable() };
	EXPECT_FALSE(broken(Variant(1), Variant(2)));
	EXPECT_TRUE(errors.contains("Error calling compare method: "));
}

TEST(Callable, StandardCallableCallsTheObjectsMethod) {
	Adder *adder = memnew(Adder);
	const Callable add(adder, "add");
	EXPECT_TRUE(add.is_valid());
	EXPECT_EQ(String(add), "Adder::add");
	EXPECT_EQ(int64_t(add.call(2, 3)), 5);
	bool valid = false;
	EXPECT_EQ(add.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(add.bind(1).get_argument_count(), 1);
	EXPECT_EQ(add.unbind(2).get_argument_count(), 4);

	// Bound values reach the method after the caller's arguments; an unbind
	// drops the caller's last ones.
	EXPECT_EQ(int64_t(add.bind(10).call(1)), 11);
	EXPECT_EQ(int64_t(add.unbind(1).call(4, 5, 99)), 9);
	EXPECT_EQ(adder->calls, (std::vector<int64_t> { 2, 3, 1, 10, 4, 5 }));

	ErrorCapture errors;
	const Callable missing(adder, "no_such_method");
	EXPECT_FALSE(missing.is_valid());
	valid = true;
	EXPECT_EQ(missing.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	Variant ret = 1;
	Callable::CallError ce;
	missing.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	Array args;
	args.push_back(1);
	EXPECT_EQ(missing.callv(args).get_type(), Variant::NIL);
	EXPECT_EQ(errors.count_reports(), 0u);

	memdelete(adder);
	EXPECT_FALSE(add.is_valid());
}

TEST(Callable, RemoteCallOnANode) {
	remote::Node *node = memnew(remote::Node);
	const Callable target(node, "on_remote");
	const Variant x = 40;
	const Variant *args[] = { &x };
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_INSTANCE_IS_NULL;
	EXPECT_EQ(int(target.rpcp(2, args, 1, ce)), 42);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(node->last_method, StringName("on_remote"));

	// A failure of the remote entry is handed back, not reported as success.
	Callable::CallError failed;
	EXPECT_EQ(target.rpcp(2, nullptr, 0, failed), ERR_UNCONFIGURED);
	EXPECT_EQ(failed.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	// Bound values travel with the remote call.
	Callable::CallError bound_ce;
	EXPECT_EQ(int(target.bind(7).rpcp(1, nullptr, 0, bound_ce)), 8);
	EXPECT_EQ(bound_ce.error, Callable::CallError::CALL_OK);
	memdelete(node);
}

TEST(CallableThreads, CopiesOnManyThreadsDestroyTheCustomCallableOnce) {
	auto log = std::make_shared<CallLog>();
	{
		Callable shared = make_test_callable(log);
		std::vector<std::thread> threads;
		for (int t = 0; t < 8; t++) {
			threads.emplace_back([&shared]() {
				for (int i = 0; i < 2000; i++) {
					Callable copy = shared;
					Callable other;
					other = copy;
					copy = Callable();
				}
			});
		}
		for (std::thread &t : threads) {
			t.join();
		}
		EXPECT_EQ(log->destroyed, 0);
	}
	EXPECT_EQ(log->destroyed, 1);
}
