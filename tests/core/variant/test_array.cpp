#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string text(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}

Array typed_array(Variant::Type p_type, const StringName &p_class_name = StringName()) {
	Array a;
	a.set_typed(uint32_t(p_type), p_class_name, Variant());
	return a;
}

// A callable running a test function; counts its calls. A function that
// returns an error kind other than CALL_OK makes the call fail.
class FunctionCallable : public CallableCustom {
public:
	typedef std::function<Callable::CallError::Error(const Variant **, int, Variant &)> Function;
	Function function;
	int *calls = nullptr;

	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "test_function"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "test_function"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (calls) {
			(*calls)++;
		}
		r_call_error.error = function(p_arguments, p_argcount, r_return_value);
	}
};

Callable make_callable(FunctionCallable::Function p_function, int *r_calls = nullptr) {
	FunctionCallable *custom = memnew(FunctionCallable);
	custom->function = std::move(p_function);
	custom->calls = r_calls;
	return Callable(custom);
}

// Array of 0 .. n - 1.
Array range(int p_n) {
	Array a;
	for (int i = 0; i < p_n; i++) {
		a.push_back(i);
	}
	return a;
}

// Objects made by these tests register their classes; the registry is
// released at the end of the run, as the engine does at shutdown.
class ObjectModelEnvironment : public ::testing::Environment {
public:
	void TearDown() override {
		ObjectDB::cleanup();
		ClassDB::cleanup();
	}
};

const ::testing::Environment *const object_model_environment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);

class ArrayTest : public ::testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

} // namespace

// --- Storage, sharing, identity -------------------------------------------------

TEST_F(ArrayTest, HandlesShareOneRecordAndDuplicatesDoNot) {
	Array a;
	Array b = a;
	b.push_back(1);
	a.push_back("x");
	EXPECT_EQ(text(a), "[1, \"x\"]");
	EXPECT_EQ(a.size(), 2);
	EXPECT_EQ(a.id(), b.id());
	EXPECT_TRUE(a.shares_data_with(b));

	Array c = a.duplicate();
	c.push_back(2);
	EXPECT_EQ(a.size(), 2);
	EXPECT_EQ(c.size(), 3);
	EXPECT_FALSE(c.shares_data_with(a));

	// Storage shared copy-on-write by a shallow duplicate stays separate.
	Array d = a.duplicate();
	d.set(0, 99);
	EXPECT_EQ(int(a[0]), 1);
	a = a; // Self-assignment keeps the record.
	EXPECT_EQ(a.id(), b.id());
}

TEST_F(ArrayTest, FrontBackPickRandomOnEmptyAndSmallArrays) {
	Array empty;
	struct Case {
		const char *name;
		Variant (Array::*fn)() const;
	} cases[] = { { "front", &Array::front }, { "back", &Array::back }, { "pick_random", &Array::pick_random } };
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ((empty.*c.fn)().get_type(), Variant::NIL) << c.name;
		EXPECT_TRUE(errors.contains("Can't take value from empty array.")) << c.name;
	}
	Array one = { "only" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(text(one.pick_random()), "only");
	}
	Array three = { 1, 2, 3 };
	EXPECT_EQ(int(three.front()), 1);
	EXPECT_EQ(int(three.back()), 3);
}

// --- Typing ---------------------------------------------------------------------

TEST_F(ArrayTest, SetTypedRefusesInItsOrder) {
	{
		Array a;
		a.make_read_only();
		ErrorCapture errors;
		a.set_typed(Variant::INT, StringName(), Variant());
		EXPECT_TRUE(errors.contains("Array is in read-only state."));
		EXPECT_FALSE(a.is_typed());
	}
	{
		Array a = { 1 };
		ErrorCapture errors;
		a.set_typed(Variant::INT, StringName(), Variant());
		EXPECT_TRUE(errors.contains("Type can only be set when array is empty."));
		EXPECT_FALSE(a.is_typed());
	}
	{
		Array a;
		Array other = a;
		ErrorCapture errors;
		a.set_typed(Variant::INT, StringName(), Variant());
		EXPECT_TRUE(errors.contains("Type can only be set when array has no more than one user."));
		EXPECT_FALSE(a.is_typed());
	}
	{
		Array a = typed_array(Variant::INT);
		ErrorCapture errors;
		a.set_typed(Variant::FLOAT, StringName(), Variant());
		EXPECT_TRUE(errors.contains("Type can only be set once."));
		EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::INT));
	}
	{
		Array a;
		ErrorCapture errors;
		a.set_typed(Variant::INT, StringName("Node"), Variant());
		EXPECT_TRUE(errors.contains("Class names can only be set for type OBJECT"));
		EXPECT_FALSE(a.is_typed());
	}
	{
		Ref<TestScript> script;
		script.instantiate();
		Array a;
		ErrorCapture errors;
		a.set_typed(Variant::OBJECT, StringName(), Variant(script.ptr()));
		EXPECT_TRUE(errors.contains("Script class can only be set together with base class name"));
		EXPECT_FALSE(a.is_typed());
	}
	{
		// Typing with NIL changes nothing that matters: it can be typed later.
		Array a;
		a.set_typed(Variant::NIL, StringName(), Variant());
		EXPECT_FALSE(a.is_typed());
		a.set_typed(Variant::INT, StringName(), Variant());
		EXPECT_TRUE(a.is_typed());
	}
}

TEST_F(ArrayTest, TypedArrayConvertsStrictlyAndRefusesWithMessage) {
	Array ints = typed_array(Variant::INT);
	ints.push_back(2.5);
	ints.push_back(true);
	ASSERT_EQ(ints.size(), 2);
	EXPECT_EQ(ints[0].get_type(), Variant::INT);
	EXPECT_EQ(int(ints[0]), 2);
	EXPECT_EQ(int(ints[1]), 1);

	{
		ErrorCapture errors;
		ints.push_back("12");
		EXPECT_TRUE(errors.contains("Attempted to push_back a variable of type 'String' into a TypedArray of type 'int'."));
		EXPECT_TRUE(errors.contains("Condition \"!_p->typed.validate(value, \"push_back\")\" is true."));
		EXPECT_EQ(ints.size(), 2);
	}
	{
		ErrorCapture errors;
		ints.push_back(Variant());
		EXPECT_TRUE(errors.contains("Attempted to push_back a variable of type 'Nil' into a TypedArray of type 'int'."));
	}

	Array strings = typed_array(Variant::STRING);
	strings.push_back(StringName("abc"));
	EXPECT_EQ(strings[0].get_type(), Variant::STRING);
	EXPECT_EQ(strings.find(StringName("abc")), 0);

	// An untyped array converts nothing.
	Array any;
	any.push_back(1);
	any.push_back(1.0);
	EXPECT_EQ(any[0].get_type(), Variant::INT);
	EXPECT_EQ(any[1].get_type(), Variant::FLOAT);

	// NIL enters an object array and stays NIL.
	Array objects = typed_array(Variant::OBJECT);
	objects.push_back(Variant());
	EXPECT_EQ(objects[0].get_type(), Variant::NIL);
}

TEST_F(ArrayTest, OperationWordsNameTheRefusingOperation) {
	Array ints = typed_array(Variant::INT);
	ints.push_back(1);
	const Variant bad = "x";
	std::vector<std::pair<std::string, std::function<void()>>> cases = {
		{ "push_front", [&] { ints.push_front(bad); } },
		{ "insert", [&] { EXPECT_EQ(ints.insert(0, bad), ERR_INVALID_PARAMETER); } },
		{ "erase", [&] { ints.erase(bad); } },
		{ "fill", [&] { ints.fill(bad); } },
		{ "set", [&] { ints.set(0, bad); } },
		{ "find", [&] { EXPECT_EQ(ints.find(bad), -1); } },
		{ "rfind", [&] { EXPECT_EQ(ints.rfind(bad), -1); } },
		{ "count", [&] { EXPECT_EQ(ints.count(bad), 0); } },
		{ "use 'has'", [&] { EXPECT_FALSE(ints.has(bad)); } },
		{ "binary search", [&] { EXPECT_EQ(ints.bsearch(bad), -1); } },
		{ "append_array", [&] { ints.append_array(Array{ 2, bad }); } },
	};
	for (auto &c : cases) {
		ErrorCapture errors;
		c.second();
		EXPECT_TRUE(errors.contains("Attempted to " + c.first + " a variable of type 'String' into a TypedArray of type 'int'.")) << c.first;
		EXPECT_EQ(text(ints), "[1]") << c.first;
	}
}

TEST_F(ArrayTest, ObjectTypedArrayChecksClassAndLiveness) {
	Array refs = typed_array(Variant::OBJECT, StringName("RefCounted"));
	Ref<RefCounted> counted;
	counted.instantiate();
	refs.push_back(Variant(counted.ptr()));
	EXPECT_EQ(refs.size(), 1);

	Object *plain = memnew(Object);
	{
		ErrorCapture errors;
		refs.push_back(Variant(plain));
		EXPECT_TRUE(errors.contains("Attempted to push_back an object of type 'Object' into a TypedArray, which does not inherit from 'RefCounted'."));
		EXPECT_EQ(refs.size(), 1);
	}

	Array objects = typed_array(Variant::OBJECT);
	const Variant stale = Variant(plain);
	memdelete(plain);
	{
		ErrorCapture errors;
		EXPECT_FALSE(objects.has(stale));
		EXPECT_TRUE(errors.contains("Attempted to use 'has' an invalid (previously freed?) object instance into a 'TypedArray'."));
	}
	// A null object passes every constraint.
	refs.push_back(Variant(static_cast<Object *>(nullptr)));
	EXPECT_EQ(refs.size(), 2);
}

// A script whose instances report it and which inherits along its base chain.
class ChainScript : public TestScript {
public:
	ScriptInstance *instance_create(Object *) override {
		TestScriptInstanceBase *instance = memnew(TestScriptInstanceBase);
		instance->script = Ref<Script>(this);
		return instance;
	}
	bool inherits_script(const Ref<Script> &p_script) const override {
		for (const Script *s = this; s; s = s->get_base_script().ptr()) {
			if (s == p_script.ptr()) {
				return true;
			}
		}
		return false;
	}
};

TEST_F(ArrayTest, ScriptTypedArrayChecksTheObjectsScript) {
	Ref<ChainScript> base;
	base.instantiate();
	Ref<ChainScript> derived;
	derived.instantiate();
	derived->base = base;
	Ref<ChainScript> unrelated;
	unrelated.instantiate();

	Array typed;
	typed.set_typed(Variant::OBJECT, "Object", Variant(base.ptr()));
	ASSERT_TRUE(typed.get_typed_script().get_type() == Variant::OBJECT);

	Object *of_derived = memnew(Object);
	of_derived->set_script(Variant(derived.ptr()));
	Object *of_unrelated = memnew(Object);
	of_unrelated->set_script(Variant(unrelated.ptr()));
	Object *without = memnew(Object);

	typed.push_back(Variant(of_derived));
	EXPECT_EQ(typed.size(), 1);
	for (Object *refused : { of_unrelated, without }) {
		ErrorCapture errors;
		typed.push_back(Variant(refused));
		EXPECT_TRUE(errors.contains("Attempted to push_back an object into a TypedArray, that does not inherit from 'Script'."));
	}
	EXPECT_EQ(typed.size(), 1);

	// Typing compatibility follows the script chain too.
	Array of_derived_type;
	of_derived_type.set_typed(Variant::OBJECT, "Object", Variant(derived.ptr()));
	Array of_base_type;
	of_base_type.set_typed(Variant::OBJECT, "Object", Variant(base.ptr()));
	EXPECT_TRUE(typed.is_same_typed(of_base_type));
	of_derived_type.push_back(Variant(of_derived));
	typed.clear();
	typed.assign(of_derived_type);
	EXPECT_EQ(typed.size(), 1);

	// A value that is not a script types nothing.
	{
		ErrorCapture errors;
		Array not_a_script;
		not_a_script.set_typed(Variant::OBJECT, "Object", Variant(without));
		EXPECT_EQ(not_a_script.get_typed_script().get_type(), Variant::NIL);
	}
	memdelete(of_derived);
	memdelete(of_unrelated);
	memdelete(without);
}

TEST_F(ArrayTest, AcceptsTypeOfFollowsTheClassHierarchy) {
	// Classes register on first use.
	Ref<RefCounted> registers;
	registers.instantiate();

	ContainerTypeValidator object_base;
	object_base.type = Variant::OBJECT;
	object_base.class_name = "Object";
	ContainerTypeValidator counted;
	counted.type = Variant::OBJECT;
	counted.class_name = "RefCounted";
	ContainerTypeValidator untyped;
	ContainerTypeValidator ints;
	ints.type = Variant::INT;
	ContainerTypeValidator floats;
	floats.type = Variant::FLOAT;

	EXPECT_TRUE(object_base.accepts_type_of(counted));
	EXPECT_FALSE(counted.accepts_type_of(object_base));
	EXPECT_TRUE(untyped.accepts_type_of(ints));
	EXPECT_FALSE(ints.accepts_type_of(floats));
	EXPECT_FALSE(ints.accepts_type_of(untyped));
	EXPECT_TRUE(ints.accepts_type_of(ints));
}

// --- Read-only state ------------------------------------------------------------

TEST_F(ArrayTest, ReadOnlyRefusesEveryChangeBeforeLookingAtArguments) {
	Array a = typed_array(Variant::INT);
	a.push_back(3);
	a.push_back(1);
	a.make_read_only();
	a.make_read_only();
	EXPECT_TRUE(a.is_read_only());

	const Variant bad = "refused by the type too";
	std::vector<std::pair<std::string, std::function<void()>>> cases = {
		{ "push_back", [&] { a.push_back(bad); } },
		{ "push_front", [&] { a.push_front(1); } },
		{ "insert", [&] { EXPECT_EQ(a.insert(0, bad), ERR_LOCKED); } },
		{ "erase", [&] { a.erase(3); } },
		{ "remove_at", [&] { a.remove_at(0); } },
		{ "pop_back", [&] { EXPECT_EQ(a.pop_back().get_type(), Variant::NIL); } },
		{ "pop_front", [&] { EXPECT_EQ(a.pop_front().get_type(), Variant::NIL); } },
		{ "pop_at", [&] { EXPECT_EQ(a.pop_at(0).get_type(), Variant::NIL); } },
		{ "fill", [&] { a.fill(7); } },
		{ "clear", [&] { a.clear(); } },
		{ "set", [&] { a.set(0, 5); } },
		{ "append_array", [&] { a.append_array(Array{ 4 }); } },
		{ "resize", [&] { EXPECT_EQ(a.resize(5), ERR_LOCKED); } },
		{ "reserve", [&] { EXPECT_EQ(a.reserve(-1), ERR_LOCKED); } },
		{ "sort", [&] { a.sort(); } },
		{ "shuffle", [&] { a.shuffle(); } },
		{ "reverse", [&] { a.reverse(); } },
		{ "assign", [&] { a.assign(Array{ 9 }); } },
	};
	for (auto &c : cases) {
		ErrorCapture errors;
		c.second();
		EXPECT_TRUE(errors.contains("Array is in read-only state.")) << c.first;
		EXPECT_FALSE(errors.contains("Attempted to")) << c.first;
		EXPECT_EQ(text(a), "[3, 1]") << c.first;
	}

	// Writable access hands out copies.
	a[0] = 100;
	for (Variant &v : a) {
		v = 42;
	}
	EXPECT_EQ(text(a), "[3, 1]");
	// Reading works, and copies are writable.
	EXPECT_EQ(a.find(1), 1);
	Array copy = a.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	copy.push_back(2);
	EXPECT_EQ(copy.size(), 3);
	EXPECT_TRUE(Array::new_read_only().is_read_only());
}

// --- Insertion and removal ------------------------------------------------------

TEST_F(ArrayTest, PositionsCountFromTheEndOnceAndRefuseOutside) {
	struct Case {
		int pos;
		Error err;
		const char *result;
		const char *report;
	} inserts[] = {
		{ 3, OK, "[0, 1, 2, \"v\"]", nullptr },
		{ 0, OK, "[\"v\", 0, 1, 2]", nullptr },
		{ -1, OK, "[0, 1, \"v\", 2]", nullptr },
		{ -3, OK, "[\"v\", 0, 1, 2]", nullptr },
		{ -4, ERR_INVALID_PARAMETER, "[0, 1, 2]", "The calculated index -1 is out of bounds (the array has 3 elements). Leaving the array untouched." },
		{ 4, ERR_INVALID_PARAMETER, "[0, 1, 2]", "The calculated index 4 is out of bounds (the array has 3 elements). Leaving the array untouched." },
	};
	for (const Case &c : inserts) {
		Array a = range(3);
		ErrorCapture errors;
		EXPECT_EQ(a.insert(c.pos, "v"), c.err) << c.pos;
		EXPECT_EQ(text(a), c.result) << c.pos;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.pos;
		} else {
			EXPECT_EQ(errors.count_reports(), 0u) << c.pos;
		}
	}

	struct RemoveCase {
		int pos;
		const char *result;
		bool reported;
	} removes[] = { { 0, "[1, 2]", false }, { -1, "[0, 1]", false }, { -3, "[1, 2]", false }, { 3, "[0, 1, 2]", true }, { -4, "[0, 1, 2]", true } };
	for (const RemoveCase &c : removes) {
		Array a = range(3);
		ErrorCapture errors;
		a.remove_at(c.pos);
		EXPECT_EQ(text(a), c.result) << c.pos;
		EXPECT_EQ(errors.count_reports() > 0, c.reported) << c.pos;

		Array b = range(3);
		ErrorCapture pop_errors;
		const Variant popped = b.pop_at(c.pos);
		EXPECT_EQ(text(b), c.result) << c.pos;
		EXPECT_EQ(popped.get_type() == Variant::NIL, c.reported) << c.pos;
		if (c.reported) {
			EXPECT_TRUE(pop_errors.contains("Leaving the array untouched and returning `null`.")) << c.pos;
		}
	}

	Array empty;
	{
		ErrorCapture errors;
		EXPECT_EQ(empty.pop_at(5).get_type(), Variant::NIL);
		EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
		EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	EXPECT_EQ(empty.insert(1, 1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(empty.insert(0, 1), OK);
}

TEST_F(ArrayTest, PushPopEraseAndFill) {
	Array a;
	Array other = a;
	a.push_back(1);
	a.push_front(0);
	a.push_back(2);
	EXPECT_EQ(int(a.pop_back()), 2);
	EXPECT_EQ(int(a.pop_front()), 0);
	EXPECT_EQ(text(other), "[1]");

	Array twice = { 1, 2, 1 };
	twice.erase(1);
	EXPECT_EQ(text(twice), "[2, 1]");
	twice.erase(5);
	EXPECT_EQ(text(twice), "[2, 1]");

	// erase matches by type; the searches also match a String with a StringName.
	Array names = { StringName("abc") };
	names.erase("abc");
	EXPECT_EQ(names.size(), 1);
	EXPECT_TRUE(names.has("abc"));
	EXPECT_EQ(names.count("abc"), 1);

	Array floats = typed_array(Variant::FLOAT);
	floats.resize(3);
	floats.fill(1);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(floats[i].get_type(), Variant::FLOAT);
		EXPECT_EQ(double(floats[i]), 1.0);
	}
}

// --- Search ---------------------------------------------------------------------

TEST_F(ArrayTest, FindRfindCountHasFollowTheirStartRules) {
	const Array a = { 1, "x", 1, 2.0 };
	struct Case {
		const char *name;
		int got;
		int expected;
	} cases[] = {
		{ "find 1", a.find(1), 0 },
		{ "find 1 from 1", a.find(1, 1), 2 },
		{ "find from -1", a.find(1, -1), -1 },
		{ "find int 2 vs float", a.find(2), -1 },
		{ "find float", a.find(2.0), 3 },
		{ "rfind 1", a.rfind(1), 2 },
		{ "rfind 1 from 1", a.rfind(1, 1), 0 },
		{ "rfind from size", a.rfind(2.0, 4), 3 },
		{ "rfind from -(size+5)", a.rfind(2.0, -9), 3 },
		{ "rfind from -1", a.rfind(2.0, -1), 3 },
		{ "count 1", a.count(1), 2 },
		{ "count none", a.count(7), 0 },
		{ "has x", a.has("x") ? 1 : 0, 1 },
		{ "has StringName x", a.has(StringName("x")) ? 1 : 0, 1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.got, c.expected) << c.name;
	}
	const Array nan = { NAN };
	EXPECT_EQ(nan.find(NAN), 0);

	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(1.0);
	EXPECT_EQ(floats.find(1), 0);
	EXPECT_EQ(Array().rfind(1), -1);
}

TEST_F(ArrayTest, BinarySearchMinMax) {
	const Array a = { 1, 3, 3, 5 };
	EXPECT_EQ(a.bsearch(3, true), 1);
	EXPECT_EQ(a.bsearch(3, false), 3);
	EXPECT_EQ(a.bsearch(0, true), 0);
	EXPECT_EQ(a.bsearch(9, false), 4);
	EXPECT_EQ(Array().bsearch(1), 0);

	const Array b = { 3, 1, 1, 5.5 };
	EXPECT_EQ(double(b.min()), 1.0);
	EXPECT_EQ(double(b.max()), 5.5);
	EXPECT_EQ(Array().min().get_type(), Variant::NIL);
	ErrorCapture errors;
	EXPECT_EQ((Array{ 1, "s" }).min().get_type(), Variant::NIL);
	EXPECT_EQ(errors.count_reports(), 0u);
}

// --- Ordering -------------------------------------------------------------------

TEST_F(ArrayTest, SortOrdersByTheLessThanOperator) {
	for (int n : { 0, 1, 3, 16, 17, 100 }) {
		Array a;
		for (int i = 0; i < n; i++) {
			a.push_back((i * 37) % (n + 1));
		}
		Array shared = a.duplicate();
		a.sort();
		ASSERT_EQ(a.size(), n);
		for (int i = 1; i < n; i++) {
			EXPECT_LE(int(a[i - 1]), int(a[i])) << n;
		}
		// The storage was made unique before sorting.
		EXPECT_EQ(shared.size(), n);
	}
	// Pairs that cannot be ordered count as "not less", with no report.
	Array mixed = { 2, Dictionary(), 1 };
	ErrorCapture errors;
	mixed.sort();
	EXPECT_EQ(mixed.size(), 3);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(ArrayTest, ShuffleAndReverseKeepEveryElement) {
	Array a = range(20);
	a.shuffle();
	EXPECT_EQ(a.size(), 20);
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(a.count(i), 1);
	}
	// Fisher-Yates from the top: one draw per position, j = draw mod (i + 1).
	Math::seed(12345);
	std::vector<int> expected = { 0, 1, 2, 3, 4, 5, 6, 7 };
	for (int i = int(expected.size()) - 1; i >= 1; i--) {
		std::swap(expected[i], expected[Math::rand() % uint32_t(i + 1)]);
	}
	Math::seed(12345);
	Array drawn = range(8);
	drawn.shuffle();
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(int(drawn[i]), expected[i]) << i;
	}
	// Two elements take a single draw: even swaps, odd leaves them.
	for (uint64_t seed = 1; seed <= 4; seed++) {
		Math::seed(seed);
		const bool swaps = Math::rand() % 2 == 0;
		Math::seed(seed);
		Array two = range(2);
		two.shuffle();
		EXPECT_EQ(text(two), swaps ? "[1, 0]" : "[0, 1]") << seed;
		// The next draw is the generator's second: the shuffle took one.
		const uint32_t after_shuffle = Math::rand();
		Math::seed(seed);
		Math::rand();
		EXPECT_EQ(after_shuffle, Math::rand()) << seed;
	}
	Array r = range(5);
	r.reverse();
	EXPECT_EQ(text(r), "[4, 3, 2, 1, 0]");
	Array empty;
	ErrorCapture errors;
	empty.shuffle();
	empty.reverse();
	empty.sort();
	EXPECT_EQ(errors.count_reports(), 0u);
}

// --- Equality, order, hashing ---------------------------------------------------

TEST_F(ArrayTest, EqualityOrderAndHash) {
	Array typed = typed_array(Variant::INT);
	typed.push_back(1);
	typed.push_back(2);
	const Array plain = { 1, 2 };
	EXPECT_TRUE(typed == plain);
	EXPECT_EQ(typed.hash(), plain.hash());
	EXPECT_EQ(Array().hash(), 0xF4627479u);

	struct Case {
		Array a, b;
		bool less;
	} cases[] = {
		{ { 1, 2 }, { 1, 2, 0 }, true },
		{ { 1, 3 }, { 1, 2, 9 }, false },
		{ {}, { Variant() }, true },
		{ { 1, 2 }, { 1, 2 }, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a < c.b, c.less) << text(c.a) << " < " << text(c.b);
		EXPECT_EQ(c.b > c.a, c.less);
		EXPECT_EQ(c.a >= c.b, !c.less);
	}
	EXPECT_FALSE((Array{ NAN }) == (Array{ NAN }));
}

TEST_F(ArrayTest, SelfContainingArraysStopAtTheRecursionLimit) {
	Array a;
	a.push_back(a);
	EXPECT_TRUE(a == a);
	{
		ErrorCapture errors;
		a.hash();
		EXPECT_TRUE(errors.contains("Max recursion reached"));
	}
	{
		ErrorCapture errors;
		Array copy = a.duplicate(true);
		EXPECT_TRUE(errors.contains("Max recursion reached"));
		EXPECT_EQ(copy.size(), 1);
	}
	{
		// Ordering two arrays that contain themselves stops at the limit.
		Array b;
		b.push_back(b);
		EXPECT_FALSE(a < a);
		ErrorCapture errors;
		EXPECT_FALSE(a < b);
		EXPECT_TRUE(errors.contains("Max recursion reached"));
		b.clear();
	}
	a.clear(); // Breaks the cycle so the record is freed.
}

TEST_F(ArrayTest, DeepUnequalStructuresAreNotEqualPastTheLimit) {
	// Two chains 120 levels deep whose innermost elements differ.
	Array a = { 1 };
	Array b = { 2 };
	for (int i = 0; i < 120; i++) {
		a = Array{ a };
		b = Array{ b };
	}
	ErrorCapture errors;
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(errors.contains("Max recursion reached"));
}

// --- Assignment, resizing, copies -------------------------------------------------

namespace {

class AssignBase : public Object {
	VXCLASS(AssignBase, Object);
};

class AssignDerived : public AssignBase {
	VXCLASS(AssignDerived, AssignBase);
};

class AssignSibling : public Object {
	VXCLASS(AssignSibling, Object);
};

} // namespace

TEST_F(ArrayTest, AssignBetweenObjectTypedArrays) {
	AssignBase *base = memnew(AssignBase);
	AssignDerived *derived = memnew(AssignDerived);
	AssignSibling *sibling = memnew(AssignSibling);

	// A source of a derived class is compatible: the storage is shared.
	{
		Array source = typed_array(Variant::OBJECT, "AssignDerived");
		source.push_back(Variant(derived));
		Array target = typed_array(Variant::OBJECT, "AssignBase");
		target.assign(source);
		ASSERT_EQ(target.size(), 1);
		EXPECT_EQ(target.span().ptr, source.span().ptr);
	}
	// A source of the base class into a derived target: each element is
	// checked; a base instance is refused, a derived one passes.
	{
		Array source = typed_array(Variant::OBJECT, "AssignBase");
		source.push_back(Variant(derived));
		Array target = typed_array(Variant::OBJECT, "AssignDerived");
		target.assign(source);
		EXPECT_EQ(target.size(), 1);
		source.push_back(Variant(base));
		ErrorCapture errors;
		target.assign(source);
		EXPECT_TRUE(errors.contains("Unable to convert array index 1 from \"Object\" to \"Object\"."));
		EXPECT_EQ(target.size(), 1);
	}
	// A source typed Object without a class: empty is shared, otherwise
	// every element is checked.
	{
		Array source = typed_array(Variant::OBJECT);
		Array target = typed_array(Variant::OBJECT, "AssignBase");
		target.assign(source);
		EXPECT_TRUE(target.is_empty());
		source.push_back(Variant(sibling));
		ErrorCapture errors;
		target.assign(source);
		EXPECT_TRUE(errors.contains("Unable to convert array index 0 from \"Object\" to \"Object\"."));
		EXPECT_TRUE(target.is_empty());
	}
	// Unrelated classes, and Object against another built-in type, are
	// refused whole, even when the source is empty.
	struct Case {
		Variant::Type target_type;
		const char *target_class;
		Variant::Type source_type;
		const char *source_class;
		const char *message;
	} cases[] = {
		{ Variant::OBJECT, "AssignBase", Variant::OBJECT, "AssignSibling", "Cannot assign contents of \"Array[Object]\" to \"Array[Object]\"." },
		{ Variant::OBJECT, "AssignBase", Variant::INT, "", "Cannot assign contents of \"Array[int]\" to \"Array[Object]\"." },
		{ Variant::INT, "", Variant::OBJECT, "AssignBase", "Cannot assign contents of \"Array[Object]\" to \"Array[int]\"." },
	};
	for (const Case &c : cases) {
		Array target = typed_array(c.target_type, c.target_class);
		Array source = typed_array(c.source_type, c.source_class);
		ErrorCapture errors;
		target.assign(source);
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
		EXPECT_EQ(errors.count_reports(), 1u) << c.message;
	}
	memdelete(base);
	memdelete(derived);
	memdelete(sibling);
}

TEST_F(ArrayTest, AssignFollowsTheTypingRules) {
	Array ints = typed_array(Variant::INT);
	ints.push_back(1);
	ints.push_back(2);
	{
		Array floats = typed_array(Variant::FLOAT);
		floats.assign(ints);
		EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
		EXPECT_EQ(text(floats), "[1.0, 2.0]");
	}
	{
		Array strings = typed_array(Variant::STRING);
		strings.push_back("a");
		ErrorCapture errors;
		ints.assign(strings);
		EXPECT_TRUE(errors.contains("Cannot assign contents of \"Array[String]\" to \"Array[int]\"."));
		EXPECT_EQ(text(ints), "[1, 2]");
	}
	{
		ErrorCapture errors;
		ints.assign(Array{ 1, "a" });
		EXPECT_TRUE(errors.contains("Unable to convert array index 1 from \"String\" to \"int\"."));
		EXPECT_EQ(text(ints), "[1, 2]");
	}
	{
		Array plain;
		plain.assign(Array{ 1.5, "a" });
		EXPECT_EQ(text(plain), "[1.5, \"a\"]");
		ints.assign(Array{ 7.9, true });
		EXPECT_EQ(text(ints), "[7, 1]");
	}
	{
		Array objects = typed_array(Variant::OBJECT, "RefCounted");
		objects.assign(Array{ Variant(), Variant() });
		EXPECT_EQ(objects.size(), 2);
		Object *plain = memnew(Object);
		ErrorCapture errors;
		objects.assign(Array{ Variant(plain) });
		EXPECT_TRUE(errors.contains("Unable to convert array index 0 from \"Object\" to \"Object\"."));
		EXPECT_EQ(objects.size(), 2);
		memdelete(plain);
	}
	{
		// The typed copy constructor: typed first, then assigned.
		Array copy(Array{ 1.0, 2.0 }, Variant::INT, StringName(), Variant());
		EXPECT_EQ(copy.get_typed_builtin(), uint32_t(Variant::INT));
		EXPECT_EQ(text(copy), "[1, 2]");
	}
}

TEST_F(ArrayTest, ResizeFillsTypedSlotsWithDefaults) {
	Array colors = typed_array(Variant::COLOR);
	EXPECT_EQ(colors.resize(2), OK);
	EXPECT_EQ(colors[1].get_type(), Variant::COLOR);
	EXPECT_EQ(Color(colors[1]), Color(0, 0, 0, 1));
	Array plain;
	plain.resize(2);
	EXPECT_EQ(plain[0].get_type(), Variant::NIL);
	ErrorCapture errors;
	EXPECT_EQ(plain.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(plain.size(), 2);
	EXPECT_EQ(plain.reserve(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(plain.reserve(100), OK);
}

TEST_F(ArrayTest, AppendArrayValidatesTheWholeSourceFirst) {
	Array floats = typed_array(Variant::FLOAT);
	floats.append_array(Array{ 1, 2 });
	EXPECT_EQ(text(floats), "[1.0, 2.0]");
	ErrorCapture errors;
	floats.append_array(Array{ 3, "x" });
	EXPECT_TRUE(errors.contains("Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true."));
	EXPECT_EQ(text(floats), "[1.0, 2.0]");
	// Appending an array to itself doubles it.
	Array a = { 1, 2 };
	a.append_array(a);
	EXPECT_EQ(text(a), "[1, 2, 1, 2]");
}

TEST_F(ArrayTest, DuplicatesShareOnlyWhenShallow) {
	Array inner = { 1 };
	Array outer = typed_array(Variant::ARRAY);
	outer.push_back(inner);
	Array shallow = outer.duplicate(false);
	Array deep = outer.duplicate(true);
	EXPECT_TRUE(shallow.is_same_typed(outer));
	EXPECT_TRUE(deep.is_same_typed(outer));
	inner.push_back(2);
	EXPECT_EQ(text(shallow), "[[1, 2]]");
	EXPECT_EQ(text(deep), "[[1]]");
}

TEST_F(ArrayTest, SliceBoundsAndSteps) {
	const Array src = range(5);
	struct Case {
		int begin, end, step;
		const char *result;
		const char *report;
	} cases[] = {
		{ 1, 4, 2, "[1, 3]", nullptr },
		{ -1, -6, -1, "[4, 3, 2, 1, 0]", nullptr },
		{ 0, 0x7FFFFFFF, 1, "[0, 1, 2, 3, 4]", nullptr },
		{ 10, 0, 1, "[]", nullptr },
		{ 0, 5, 0, "[]", "Slice step cannot be zero." },
		{ 3, 1, 1, "[]", "Slice step is positive, but bounds are decreasing." },
		{ 1, 3, -1, "[]", "Slice step is negative, but bounds are increasing." },
		{ 4, 0, -2, "[4, 2]", nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		const Array got = src.slice(c.begin, c.end, c.step);
		EXPECT_EQ(text(got), c.result) << c.begin << " " << c.end << " " << c.step;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.report;
		} else {
			EXPECT_EQ(errors.count_reports(), 0u);
		}
	}
	Array ints = typed_array(Variant::INT);
	ints.push_back(1);
	EXPECT_TRUE(ints.slice(0, 1).is_same_typed(ints));
}

// --- Callable-driven operations --------------------------------------------------

TEST_F(ArrayTest, CallableSearchesAndFolds) {
	const Array a = { 1, 2, 3 };
	int calls = 0;
	const Callable is_even = make_callable([](const Variant **p_args, int, Variant &r_ret) {
		r_ret = int64_t(*p_args[0]) % 2 == 0;
		return Callable::CallError::CALL_OK;
	});
	const Callable sum = make_callable([](const Variant **p_args, int, Variant &r_ret) {
		r_ret = int64_t(*p_args[0]) + int64_t(*p_args[1]);
		return Callable::CallError::CALL_OK;
	}, &calls);
	const Callable returns_one = make_callable([](const Variant **, int, Variant &r_ret) {
		r_ret = 1;
		return Callable::CallError::CALL_OK;
	});
	const Callable fails = make_callable([](const Variant **, int, Variant &) {
		return Callable::CallError::CALL_INVALID_ARGUMENT;
	});

	EXPECT_EQ(a.find_custom(is_even), 1);
	EXPECT_EQ(a.find_custom(is_even, 2), -1);
	EXPECT_EQ(a.find_custom(is_even, -1), -1);
	EXPECT_EQ(a.rfind_custom(is_even), 1);
	EXPECT_EQ(a.rfind_custom(is_even, -3), -1);
	EXPECT_TRUE(a.any(is_even));
	EXPECT_FALSE(a.all(is_even));
	EXPECT_TRUE(Array().all(fails));
	EXPECT_FALSE(Array().any(fails));

	EXPECT_EQ(int(a.reduce(sum, Variant())), 6);
	EXPECT_EQ(calls, 2);
	calls = 0;
	EXPECT_EQ(int(a.reduce(sum, 10)), 16);
	EXPECT_EQ(calls, 3);
	calls = 0;
	EXPECT_EQ(int(Array().reduce(sum, 4)), 4);
	EXPECT_EQ(calls, 0);

	{
		ErrorCapture errors;
		EXPECT_EQ(a.find_custom(returns_one), -1);
		EXPECT_TRUE(errors.contains("Error on method from 'find_custom': Return type of callable must be boolean."));
		EXPECT_TRUE(a.any(returns_one));
	}
	struct FailCase {
		const char *name;
		std::function<bool()> check;
	} fail_cases[] = {
		{ "find_custom", [&] { return a.find_custom(fails) == -1; } },
		{ "rfind_custom", [&] { return a.rfind_custom(fails) == -1; } },
		{ "reduce", [&] { return a.reduce(fails, 0).get_type() == Variant::NIL; } },
		{ "any", [&] { return !a.any(fails); } },
		{ "all", [&] { return !a.all(fails); } },
	};
	for (const FailCase &c : fail_cases) {
		ErrorCapture errors;
		EXPECT_TRUE(c.check()) << c.name;
		EXPECT_TRUE(errors.contains(std::string("Error calling method from '") + c.name + "': ")) << c.name;
		EXPECT_EQ(errors.count_reports(), 1u) << c.name;
	}

	const Callable less = make_callable([](const Variant **p_args, int, Variant &r_ret) {
		r_ret = int64_t(*p_args[0]) < int64_t(*p_args[1]);
		return Callable::CallError::CALL_OK;
	});
	const Array sorted = { 1, 3, 3, 5 };
	EXPECT_EQ(sorted.bsearch_custom(3, less, true), 1);
	EXPECT_EQ(sorted.bsearch_custom(3, less, false), 3);
}

TEST_F(ArrayTest, SortCustomSurvivesBadComparators) {
	const Callable greater = make_callable([](const Variant **p_args, int, Variant &r_ret) {
		r_ret = int64_t(*p_args[0]) > int64_t(*p_args[1]);
		return Callable::CallError::CALL_OK;
	});
	Array a = range(40);
	a.sort_custom(greater);
	for (int i = 0; i < 40; i++) {
		EXPECT_EQ(int(a[i]), 39 - i);
	}

	// True for equal values: inconsistent, reported, every element kept.
	const Callable always = make_callable([](const Variant **, int, Variant &r_ret) {
		r_ret = true;
		return Callable::CallError::CALL_OK;
	});
	Array same;
	same.resize(40);
	same.fill(7);
	{
		ErrorCapture errors;
		same.sort_custom(always);
		EXPECT_TRUE(errors.contains("bad comparison function; sorting will be broken"));
		EXPECT_EQ(same.count(7), 40);
	}

	int calls = 0;
	const Callable fails = make_callable([](const Variant **, int, Variant &) {
		return Callable::CallError::CALL_METHOD_NOT_FOUND;
	}, &calls);
	Array b = range(5);
	ErrorCapture errors;
	b.sort_custom(fails);
	EXPECT_EQ(errors.count_reports(), size_t(calls));
	EXPECT_TRUE(errors.contains("Error calling compare method: "));
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(b.count(i), 1);
	}

	// A comparator that empties the array being sorted cannot break the sort.
	Array victim = range(30);
	const Callable clears = make_callable([&victim](const Variant **p_args, int, Variant &r_ret) {
		victim.clear();
		r_ret = int64_t(*p_args[0]) < int64_t(*p_args[1]);
		return Callable::CallError::CALL_OK;
	});
	victim.sort_custom(clears);
	EXPECT_EQ(victim.size(), 30);
}

TEST_F(ArrayTest, FilterKeepsTypingAndMapDropsIt) {
	Array ints = typed_array(Variant::INT);
	for (int i = 0; i < 5; i++) {
		ints.push_back(i);
	}
	const Callable odd = make_callable([](const Variant **p_args, int, Variant &r_ret) {
		r_ret = int64_t(*p_args[0]) % 2 == 1;
		return Callable::CallError::CALL_OK;
	});
	const Callable none = make_callable([](const Variant **, int, Variant &r_ret) {
		r_ret = false;
		return Callable::CallError::CALL_OK;
	});
	const Callable to_text = make_callable([](const Variant **p_args, int, Variant &r_ret) {
		r_ret = p_args[0]->stringify();
		return Callable::CallError::CALL_OK;
	});
	Array kept = ints.filter(odd);
	EXPECT_EQ(text(kept), "[1, 3]");
	EXPECT_TRUE(kept.is_same_typed(ints));
	EXPECT_TRUE(ints.filter(none).is_same_typed(ints));
	Array mapped = ints.map(to_text);
	EXPECT_FALSE(mapped.is_typed());
	EXPECT_EQ(text(mapped), "[\"0\", \"1\", \"2\", \"3\", \"4\"]");

	// Failing on the third element: an empty untyped result.
	int calls = 0;
	const Callable third_fails = make_callable([&calls](const Variant **, int, Variant &r_ret) {
		r_ret = true;
		return ++calls == 3 ? Callable::CallError::CALL_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_OK;
	});
	ErrorCapture errors;
	Array failed = ints.filter(third_fails);
	EXPECT_TRUE(failed.is_empty());
	EXPECT_FALSE(failed.is_typed());
	EXPECT_TRUE(errors.contains("Error calling method from 'filter': "));

	// A callable that grows the source: both walks end at the starting size.
	Array growing = range(3);
	const Callable grows = make_callable([&growing](const Variant **p_args, int, Variant &r_ret) {
		growing.push_back(0);
		r_ret = *p_args[0];
		return Callable::CallError::CALL_OK;
	});
	EXPECT_EQ(growing.map(grows).size(), 3);
	EXPECT_EQ(text(growing.filter(grows)), "[1, 2]");
	EXPECT_EQ(growing.size(), 12);
}

TEST(ArrayDeathTest, UncheckedIndicesOutsideTheArrayAreFatal) {
	Array a = { 1, 2 };
	EXPECT_DEATH(a.set(2, 0), "Index p_index = 2 is out of bounds");
	EXPECT_DEATH(a[-1] = 0, "Index p_index = -1 is out of bounds");
	const Array &view = a;
	EXPECT_DEATH((void)view[5], "Index p_index = 5 is out of bounds");
}
