#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string text(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}

// Keys in insertion order, as text.
std::string key_order(const Dictionary &p_dict) {
	return text(p_dict.keys());
}

Dictionary typed_dict(Variant::Type p_key, Variant::Type p_value) {
	Dictionary d;
	d.set_typed(uint32_t(p_key), StringName(), Variant(), uint32_t(p_value), StringName(), Variant());
	return d;
}

class DictionaryTest : public ::testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

} // namespace

// --- Storage, keys, sharing -----------------------------------------------------

TEST_F(DictionaryTest, HandlesShareOneRecord) {
	Dictionary a;
	EXPECT_EQ(a.size(), 0);
	EXPECT_TRUE(a.is_empty());
	EXPECT_FALSE(a.is_typed());
	EXPECT_FALSE(a.is_read_only());
	EXPECT_EQ(a.keys().size(), 0);
	Dictionary b = a;
	b.set("k", 1);
	EXPECT_TRUE(a.has("k"));
	EXPECT_EQ(a.id(), b.id());
	a = a;
	EXPECT_TRUE(a.shares_data_with(b));
}

TEST_F(DictionaryTest, KeyEqualityMatchesTheSearchRules) {
	struct Case {
		const char *name;
		Variant first, second;
		int entries;
	} cases[] = {
		{ "int and float", 1, 1.0, 2 },
		{ "String and StringName", "abc", StringName("abc"), 1 },
		{ "empty String and StringName", "", StringName(), 1 },
		{ "+0.0 and -0.0", 0.0, -0.0, 1 },
		{ "two NaNs", NAN, -NAN, 1 },
		{ "equal arrays", Array{ 1, 2 }, Array{ 1, 2 }, 1 },
	};
	for (const Case &c : cases) {
		Dictionary d;
		d.set(c.first, 1);
		d.set(c.second, 2);
		EXPECT_EQ(d.size(), c.entries) << c.name;
		EXPECT_EQ(int(d.get(c.second, 0)), 2) << c.name;
	}
}

TEST_F(DictionaryTest, SetTypedRefusesInItsOrder) {
	struct Case {
		const char *message;
		std::function<void(Dictionary &)> prepare;
		uint32_t key_type;
		StringName key_class;
	};
	Dictionary keep_alive;
	std::vector<Case> cases = {
		{ "Dictionary is in read-only state.", [](Dictionary &d) { d.make_read_only(); }, Variant::INT, StringName() },
		{ "Type can only be set when dictionary is empty.", [](Dictionary &d) { d.set(1, 1); }, Variant::INT, StringName() },
		{ "Type can only be set when dictionary has no more than one user.", [&](Dictionary &d) { keep_alive = d; }, Variant::INT, StringName() },
		{ "Type can only be set once.", [](Dictionary &d) { d.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant()); }, Variant::FLOAT, StringName() },
		{ "Class names can only be set for type OBJECT.", [](Dictionary &) {}, Variant::INT, StringName("Node") },
	};
	for (const Case &c : cases) {
		Dictionary d;
		c.prepare(d);
		const uint32_t before = d.get_typed_key_builtin();
		ErrorCapture errors;
		d.set_typed(c.key_type, c.key_class, Variant(), Variant::NIL, StringName(), Variant());
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
		EXPECT_EQ(d.get_typed_key_builtin(), before) << c.message;
	}
	// A script needs the base class name on either side.
	Ref<TestScript> script;
	script.instantiate();
	for (int side = 0; side < 2; side++) {
		Dictionary d;
		ErrorCapture errors;
		if (side == 0) {
			d.set_typed(Variant::OBJECT, StringName(), Variant(script.ptr()), Variant::NIL, StringName(), Variant());
		} else {
			d.set_typed(Variant::NIL, StringName(), Variant(), Variant::OBJECT, StringName(), Variant(script.ptr()));
		}
		EXPECT_TRUE(errors.contains("Script class can only be set together with base class name.")) << side;
		EXPECT_FALSE(d.is_typed()) << side;
	}
	// Both sides NIL: still untyped, and may be typed later.
	Dictionary d;
	d.set_typed(Variant::NIL, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	d.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(d.is_typed_key());
	EXPECT_FALSE(d.is_typed_value());
}

TEST_F(DictionaryTest, TypedKeysConvertAndRefuseWithTheirWords) {
	Dictionary floats = typed_dict(Variant::FLOAT, Variant::NIL);
	EXPECT_TRUE(floats.set(1, "one"));
	EXPECT_EQ(floats.keys()[0].get_type(), Variant::FLOAT);
	EXPECT_TRUE(floats.has(1));
	EXPECT_EQ(text(floats.get(1, Variant())), "one");
	EXPECT_TRUE(floats.erase(1));
	EXPECT_TRUE(floats.is_empty());

	Dictionary ints = typed_dict(Variant::INT, Variant::INT);
	ints.set(1, 10);
	const Variant bad = "x";
	struct Case {
		const char *word;
		const char *condition;
		std::function<void()> call;
	} cases[] = {
		{ "use 'has'", "Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false", [&] { EXPECT_FALSE(ints.has(bad)); } },
		{ "get", "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default", [&] { EXPECT_EQ(int(ints.get(bad, 5)), 5); } },
		{ "get_valid", "Condition \"!_p->typed_key.validate(key, \"get_valid\")\" is true. Returning: Variant()", [&] { EXPECT_EQ(ints.get_valid(bad).get_type(), Variant::NIL); } },
		{ "set", "Condition \"!_p->typed_key.validate(key, \"set\")\" is true. Returning: false", [&] { EXPECT_FALSE(ints.set(bad, 1)); } },
		{ "erase", "Condition \"!_p->typed_key.validate(key, \"erase\")\" is true. Returning: false", [&] { EXPECT_FALSE(ints.erase(bad)); } },
		{ "next", "Condition \"!_p->typed_key.validate(key, \"next\")\" is true. Returning: nullptr", [&] { EXPECT_EQ(ints.next(&bad), nullptr); } },
		{ "use 'has_all'", "Condition \"!_p->typed_key.validate(key, \"use 'has_all'\")\" is true. Returning: false", [&] { EXPECT_FALSE(ints.has_all(Array{ 1, bad })); } },
		{ "getptr", nullptr, [&] { EXPECT_EQ(ints.getptr(bad), nullptr); } },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.call();
		EXPECT_TRUE(errors.contains(std::string("Attempted to ") + c.word + " a variable of type 'String' into a TypedDictionary.Key of type 'int'.")) << c.word;
		if (c.condition) {
			EXPECT_TRUE(errors.contains(c.condition)) << c.word;
		} else {
			EXPECT_EQ(errors.count_reports(), 1u);
		}
	}
	{
		ErrorCapture errors;
		EXPECT_FALSE(ints.set(2, "ten"));
		EXPECT_TRUE(errors.contains("Attempted to set a variable of type 'String' into a TypedDictionary.Value of type 'int'."));
		EXPECT_TRUE(errors.contains("Condition \"!_p->typed_value.validate(value, \"set\")\" is true. Returning: false"));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(ints.find_key(bad).get_type(), Variant::NIL);
		EXPECT_TRUE(errors.contains("Condition \"!_p->typed_value.validate(value, \"find_key\")\" is true. Returning: Variant()"));
	}
	EXPECT_EQ(text(ints), "{ 1: 10 }");
}

// --- Lookup and update ----------------------------------------------------------

TEST_F(DictionaryTest, OrderNextAndPositions) {
	Dictionary d;
	d.set("a", 1);
	d.set("b", 2);
	d.set("c", 3);
	d.set("a", 4); // Keeps its place.
	EXPECT_EQ(key_order(d), "[\"a\", \"b\", \"c\"]");
	d.erase("a");
	d.set("a", 5); // Moves to the end.
	EXPECT_EQ(key_order(d), "[\"b\", \"c\", \"a\"]");
	EXPECT_EQ(text(d.values()), "[2, 3, 5]");

	std::string walked;
	for (const Variant *k = d.next(nullptr); k; k = d.next(k)) {
		walked += text(*k);
	}
	EXPECT_EQ(walked, "bca");
	const Variant absent = "zz";
	const Variant nil;
	ErrorCapture errors;
	EXPECT_EQ(d.next(&absent), nullptr);
	EXPECT_EQ(d.next(&nil), nullptr);
	EXPECT_EQ(Dictionary().next(nullptr), nullptr);
	EXPECT_EQ(errors.count_reports(), 0u);

	EXPECT_EQ(text(d.key_at_position(1)), "c");
	EXPECT_EQ(int(d.value_at_position(2)), 5);
	EXPECT_EQ(d.key_at_position(-1).get_type(), Variant::NIL);
	EXPECT_EQ(d.key_at_position(3).get_type(), Variant::NIL);
	EXPECT_EQ(d.collect_keys().size(), 3u);

	// A nil key is a key like any other.
	d.set(Variant(), 0);
	const Variant *after_c = d.next(&nil);
	EXPECT_EQ(after_c, nullptr);
}

TEST_F(DictionaryTest, AbsentKeysAreAnsweredWithoutReports) {
	Dictionary d;
	d.set(1, "x");
	d.set(2, "x");
	d.set(3, NAN);
	ErrorCapture errors;
	EXPECT_EQ(int(d.get("nope", 7)), 7);
	EXPECT_EQ(d.get_valid("nope").get_type(), Variant::NIL);
	EXPECT_FALSE(d.has("nope"));
	EXPECT_FALSE(d.erase("nope"));
	EXPECT_TRUE(d.has_all(Array()));
	EXPECT_TRUE(d.has_all(Array{ 1, 2 }));
	EXPECT_FALSE(d.has_all(Array{ 1, 9 }));
	EXPECT_EQ(int(d.find_key("x")), 1);
	EXPECT_EQ(int(d.find_key(NAN)), 3);
	EXPECT_EQ(d.find_key(StringName("x")).get_type(), Variant::NIL);
	EXPECT_EQ(errors.count_reports(), 0u);

	Dictionary strings = typed_dict(Variant::NIL, Variant::STRING);
	strings.set(1, "x");
	EXPECT_EQ(int(strings.find_key(StringName("x"))), 1);
}

TEST_F(DictionaryTest, ReadOnlyRefusesChanges) {
	Dictionary d = typed_dict(Variant::INT, Variant::NIL);
	d.set(1, "one");
	d.make_read_only();
	d.make_read_only();
	struct Case {
		const char *name;
		std::function<void()> call;
	} cases[] = {
		{ "set", [&] { EXPECT_FALSE(d.set(2, "two")); } },
		{ "erase", [&] { EXPECT_FALSE(d.erase(1)); } },
		{ "clear", [&] { d.clear(); } },
		{ "sort", [&] { d.sort(); } },
		{ "reserve", [&] { d.reserve(10); } },
		{ "merge", [&] { d.merge(Dictionary{ { 5, 5 } }); } },
		{ "assign", [&] { d.assign(Dictionary{ { 6, 6 } }); } },
		{ "get_or_add", [&] { EXPECT_EQ(int(d.get_or_add(7, 70)), 70); } },
		{ "writing operator[] on a missing key", [&] { d[8] = 80; } },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.call();
		EXPECT_TRUE(errors.contains("Dictionary is in read-only state.")) << c.name;
		EXPECT_EQ(text(d), "{ 1: \"one\" }") << c.name;
	}
	{
		// The key is validated before the read-only state is looked at.
		ErrorCapture errors;
		EXPECT_FALSE(d.erase("x"));
		EXPECT_TRUE(errors.contains("Attempted to erase a variable of type 'String' into a TypedDictionary.Key of type 'int'."));
		EXPECT_FALSE(errors.contains("Dictionary is in read-only state."));
	}
	// Writable access to present keys hands out copies.
	*d.getptr(1) = "changed";
	d[1] = "changed";
	EXPECT_EQ(text(d), "{ 1: \"one\" }");
	Dictionary merged = d.merged(Dictionary{ { 2, 2 } });
	EXPECT_FALSE(merged.is_read_only());
	EXPECT_EQ(merged.size(), 2);
}

// --- Keyed access ---------------------------------------------------------------

TEST_F(DictionaryTest, KeyedAccessInsertsDefaultsAndFallsBack) {
	Dictionary plain;
	{
		ErrorCapture errors;
		const Dictionary &view = plain;
		EXPECT_EQ(view["missing"].get_type(), Variant::NIL);
		EXPECT_TRUE(errors.contains("Bug: Dictionary::operator[] used when there was no value for the given key \"missing\". Please report."));
		EXPECT_TRUE(plain.is_empty());
	}
	EXPECT_EQ(plain["new"].get_type(), Variant::NIL);
	EXPECT_EQ(plain.size(), 1);

	struct Case {
		Variant::Type value_type;
		const char *stored;
	} cases[] = { { Variant::INT, "0" }, { Variant::ARRAY, "[]" }, { Variant::COLOR, "(0.0, 0.0, 0.0, 1.0)" } };
	for (const Case &c : cases) {
		Dictionary d = typed_dict(Variant::NIL, c.value_type);
		EXPECT_EQ(text(d["k"]), c.stored);
		EXPECT_EQ(d["k"].get_type(), c.value_type);
	}

	Dictionary ints = typed_dict(Variant::INT, Variant::INT);
	ints[2] = 20;
	EXPECT_EQ(int(ints[2.0]), 20);
	{
		ErrorCapture errors;
		Variant &fallback = ints["a"];
		EXPECT_TRUE(errors.contains("Attempted to use `operator[]` a variable of type 'String' into a TypedDictionary.Key of type 'int'."));
		EXPECT_EQ(fallback.get_type(), Variant::INT);
		fallback = 99;
		EXPECT_EQ(int(ints["b"]), 0); // Reset at the next refusal.
		EXPECT_EQ(text(ints), "{ 2: 20 }");
	}
}

TEST_F(DictionaryTest, GetOrAdd) {
	Dictionary d;
	d.set("present", 1);
	EXPECT_EQ(int(d.get_or_add("present", 5)), 1);
	EXPECT_EQ(int(d.get_or_add("missing", 5)), 5);
	EXPECT_EQ(int(d.get_or_add("missing", 6)), 5);
	EXPECT_EQ(key_order(d), "[\"present\", \"missing\"]");

	Dictionary floats = typed_dict(Variant::NIL, Variant::FLOAT);
	const Variant added = floats.get_or_add("k", 2);
	EXPECT_EQ(added.get_type(), Variant::FLOAT);
	ErrorCapture errors;
	EXPECT_EQ(text(floats.get_or_add("j", "x")), "x");
	EXPECT_TRUE(errors.contains("Condition \"!_p->typed_value.validate(value, \"add\")\" is true. Returning: value"));
	EXPECT_EQ(floats.size(), 1);
}

// --- Merging, copies, construction ----------------------------------------------

TEST_F(DictionaryTest, MergeKeepsOrderAndRefusesAsAWhole) {
	const Dictionary other = { { "b", 3 }, { "a", 2 } };
	struct Case {
		bool overwrite;
		const char *result;
	} cases[] = { { false, "{ \"a\": 1, \"b\": 3 }" }, { true, "{ \"a\": 2, \"b\": 3 }" } };
	for (const Case &c : cases) {
		Dictionary d = { { "a", 1 } };
		d.merge(other, c.overwrite);
		EXPECT_EQ(text(d), c.result);
		Dictionary same = d;
		d.merge(same, c.overwrite);
		d.merge(d, c.overwrite);
		EXPECT_EQ(text(d), c.result);
	}

	Dictionary ints = typed_dict(Variant::INT, Variant::NIL);
	ints.set(1, "a");
	{
		// A refused entry leaves the dictionary as it was: nothing half merged.
		ErrorCapture errors;
		ints.merge(Dictionary{ { 5, 1 }, { "x", 2 }, { 3, 3 } });
		EXPECT_TRUE(errors.contains("Condition \"!_p->typed_key.validate(key, \"merge\")\" is true."));
		EXPECT_EQ(text(ints), "{ 1: \"a\" }");
	}
	ints.merge(Dictionary{ { 1.0, "b" } });
	EXPECT_EQ(text(ints), "{ 1: \"a\" }");
	ints.merge(Dictionary{ { 1.0, "b" } }, true);
	EXPECT_EQ(text(ints), "{ 1: \"b\" }");
}

TEST_F(DictionaryTest, DuplicatesAndPairs) {
	const Dictionary pairs = { { "k", 1 }, { "j", 0 }, { "k", 2 } };
	EXPECT_EQ(text(pairs), "{ \"k\": 2, \"j\": 0 }");

	Array inner = { 1 };
	Dictionary d = typed_dict(Variant::STRING, Variant::ARRAY);
	d.set("a", inner);
	d.make_read_only();
	Dictionary shallow = d.duplicate();
	Dictionary deep = d.duplicate(true);
	EXPECT_FALSE(shallow.is_read_only());
	EXPECT_TRUE(shallow.is_same_typed(d));
	EXPECT_TRUE(deep.is_same_typed(d));
	inner.push_back(2);
	EXPECT_EQ(text(shallow), "{ \"a\": [1, 2] }");
	EXPECT_EQ(text(deep), "{ \"a\": [1] }");

	// A chain nested past the limit duplicates down to it and reports once.
	Dictionary chain;
	for (int i = 0; i < 110; i++) {
		Dictionary outer;
		outer.set("next", chain);
		chain = outer;
	}
	ErrorCapture errors;
	Dictionary copy = chain.duplicate(true);
	EXPECT_TRUE(errors.contains("Max recursion reached"));
	EXPECT_EQ(copy.size(), 1);
}

// --- Typed assignment -----------------------------------------------------------

TEST_F(DictionaryTest, AssignConvertsOrRefusesWithoutChangingTheTarget) {
	struct Case {
		const char *name;
		Variant::Type key, value;
		Dictionary source;
		const char *result;
		const char *report;
	};
	Dictionary string_keys = typed_dict(Variant::STRING, Variant::NIL);
	string_keys.set("s", 1);
	std::vector<Case> cases = {
		{ "convert both", Variant::INT, Variant::INT, Dictionary{ { 1.0, 2.0 }, { 3, 4 } }, "{ 1: 2, 3: 4 }", nullptr },
		{ "bad key", Variant::INT, Variant::NIL, Dictionary{ { "a", 1 } }, "{ 0: 0 }", "Unable to convert key from \"String\" to \"int\"." },
		{ "bad value", Variant::INT, Variant::INT, Dictionary{ { 1, "x" } }, "{ 0: 0 }", "Unable to convert value at key \"1\" from \"String\" to \"int\"." },
		{ "keys collide", Variant::INT, Variant::NIL, Dictionary{ { 1.0, "a" }, { 1, "b" } }, "{ 1: \"b\" }", nullptr },
		{ "object rule", Variant::OBJECT, Variant::NIL, string_keys, "{ 0: 0 }", "Cannot assign contents of \"Dictionary[String, Nil]\" to \"Dictionary[Object, Nil]\"." },
		{ "no conversion", Variant::VECTOR2, Variant::NIL, string_keys, "{ 0: 0 }", "Cannot assign contents of \"Dictionary[String, Nil]\" to \"Dictionary[Vector2, Nil]." },
	};
	for (const Case &c : cases) {
		Dictionary target = typed_dict(c.key, c.value);
		if (c.key != Variant::OBJECT && c.key != Variant::VECTOR2) {
			target.set(0, 0);
		} else {
			// Untouched marker for the sides that cannot hold an int key.
			Dictionary marker = typed_dict(Variant::NIL, Variant::NIL);
			target = Dictionary(marker, c.key, StringName(), Variant(), c.value, StringName(), Variant());
		}
		const std::string before = text(target);
		ErrorCapture errors;
		target.assign(c.source);
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.name;
			EXPECT_EQ(text(target), before) << c.name;
		} else {
			EXPECT_EQ(errors.count_reports(), 0u) << c.name;
			EXPECT_EQ(text(target), c.result) << c.name;
		}
	}

	// An untyped target copies; the copy is independent afterwards.
	Dictionary plain;
	plain.assign(string_keys);
	plain.set("t", 2);
	EXPECT_EQ(string_keys.size(), 1);

	// The refusal under the object rule holds for an empty source too.
	Dictionary objects = typed_dict(Variant::OBJECT, Variant::NIL);
	ErrorCapture errors;
	objects.assign(typed_dict(Variant::STRING, Variant::NIL));
	EXPECT_TRUE(errors.contains("Cannot assign contents of \"Dictionary[String, Nil]\" to \"Dictionary[Object, Nil]\"."));

	// The typed constructor.
	const Dictionary typed(Dictionary{ { 2.0, "x" } }, Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_EQ(text(typed), "{ 2: \"x\" }");
	EXPECT_TRUE(typed.is_typed_key());

	// A freed object as a value is reported twice.
	Dictionary object_values = typed_dict(Variant::NIL, Variant::OBJECT);
	Object *obj = memnew(Object);
	const Variant stale = Variant(obj);
	memdelete(obj);
	ErrorCapture freed_errors;
	object_values.assign(Dictionary{ { 1, stale } });
	EXPECT_TRUE(freed_errors.contains("Attempted to assign an invalid (previously freed?) object instance into a 'TypedDictionary.Value'."));
	EXPECT_TRUE(freed_errors.contains("Unable to convert value at key \"1\" from \"Object\" to \"Object\"."));
	EXPECT_TRUE(object_values.is_empty());
}

// --- Equality, hashing, sorting -------------------------------------------------

TEST_F(DictionaryTest, EqualityAndHashIgnoreInsertionOrder) {
	const Dictionary a = { { "x", 1 }, { "y", 2 } };
	const Dictionary b = { { "y", 2 }, { "x", 1 } };
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_NE(a.hash(), (Dictionary{ { "x", 2 }, { "y", 1 } }).hash());
	EXPECT_EQ(Dictionary().hash(), 0xA0C1B158u);

	const Dictionary nan = { { 1, NAN } };
	EXPECT_TRUE(nan == nan);
	EXPECT_FALSE(nan == (Dictionary{ { 1, NAN } }));
	EXPECT_FALSE(a == (Dictionary{ { "x", 1 } }));
}

TEST_F(DictionaryTest, DeepNestingStopsAtTheLimit) {
	Dictionary a = { { "leaf", 1 } };
	Dictionary b = { { "leaf", 2 } };
	for (int i = 0; i < 60; i++) {
		a = Dictionary{ { "n", a } };
		b = Dictionary{ { "n", b } };
	}
	{
		// Different leaves past the limit are not passed off as equal.
		ErrorCapture errors;
		EXPECT_FALSE(a == b);
		EXPECT_TRUE(errors.contains("Max recursion reached"));
	}
	for (int i = 0; i < 60; i++) {
		a = Dictionary{ { "n", a } };
	}
	ErrorCapture errors;
	a.hash();
	EXPECT_TRUE(errors.contains("Max recursion reached"));
}

TEST_F(DictionaryTest, SelfContainingDictionaryStopsAtTheLimit) {
	Dictionary d;
	d.set("self", d);
	EXPECT_TRUE(d == d);
	{
		ErrorCapture errors;
		d.hash();
		EXPECT_TRUE(errors.contains("Max recursion reached"));
	}
	{
		ErrorCapture errors;
		Dictionary copy = d.duplicate(true);
		EXPECT_TRUE(errors.contains("Max recursion reached"));
		EXPECT_EQ(copy.size(), 1);
	}
	d.merge(d, true);
	d.assign(d);
	EXPECT_EQ(d.size(), 1);
	d.clear(); // Breaks the cycle so the record is freed.
}

TEST_F(DictionaryTest, SortRelinksEntriesInKeyOrder) {
	Dictionary d = { { "b", 1 }, { "a", 2 }, { "c", 3 } };
	const Variant *value_of_a = d.getptr("a");
	d.sort();
	EXPECT_EQ(key_order(d), "[\"a\", \"b\", \"c\"]");
	EXPECT_EQ(d.getptr("a"), value_of_a);

	Dictionary ordered = { { 1, 0 }, { 2, 0 }, { 3, 0 } };
	ordered.sort();
	EXPECT_EQ(key_order(ordered), "[1, 2, 3]");

	// Keys that cannot be ordered keep their relative order where no
	// comparison says otherwise; with no pair out of order nothing moves.
	Dictionary unordered = { { 3, 0 }, { "z", 0 }, { 1, 0 } };
	unordered.sort();
	EXPECT_EQ(key_order(unordered), "[3, \"z\", 1]");
	// The ordered prefix [3] merged with the sorted rest [1, "z", 2].
	Dictionary mixed = { { 3, 0 }, { 1, 0 }, { "z", 0 }, { 2, 0 } };
	mixed.sort();
	EXPECT_EQ(key_order(mixed), "[1, 3, \"z\", 2]");

	Dictionary many;
	for (int i = 40; i > 0; i--) {
		many.set(i % 7 * 100 + i, i);
	}
	many.sort();
	const Array keys = many.keys();
	for (int i = 1; i < keys.size(); i++) {
		EXPECT_LT(int(keys[i - 1]), int(keys[i]));
	}
}

TEST_F(DictionaryTest, ReserveAndTypedKeyValueArrays) {
	Dictionary d;
	{
		ErrorCapture errors;
		d.reserve(-1);
		EXPECT_TRUE(errors.contains("New capacity must be non-negative."));
	}
	d.reserve(0);
	d.reserve(100);
	for (int i = 0; i < 100; i++) {
		d.set(i, i);
	}
	EXPECT_EQ(d.size(), 100);

	Dictionary typed = typed_dict(Variant::STRING, Variant::INT);
	typed.set("a", 1);
	typed.make_read_only();
	Array keys = typed.keys();
	EXPECT_EQ(keys.get_typed_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(typed.values().get_typed_builtin(), uint32_t(Variant::INT));
	keys.push_back("b");
	EXPECT_EQ(keys.size(), 2);
	EXPECT_EQ(typed.get_key_type().type, Variant::STRING);
	EXPECT_EQ(typed.get_value_validator().context, std::string("TypedDictionary.Value"));
}
