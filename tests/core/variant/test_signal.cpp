#include "core/variant/callable.h"

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(Signal, NamesASignalOfAnObject) {
	Object *obj = memnew(Object);
	const Signal s(obj, "changed");
	EXPECT_EQ(s.get_object(), obj);
	EXPECT_EQ(s.get_object_id(), obj->get_instance_id());
	EXPECT_EQ(s.get_name(), StringName("changed"));
	EXPECT_EQ(String(s), "Object::[signal]changed");
	EXPECT_EQ(s, Signal(obj->get_instance_id(), "changed"));

	ErrorCapture errors;
	memdelete(obj);
	// Harmless after the object is gone, and silent where no report is due.
	EXPECT_EQ(s.get_object(), nullptr);
	EXPECT_EQ(String(s), "null::[signal]changed");
	EXPECT_EQ(s.emit(nullptr, 0), ERR_INVALID_DATA);
	EXPECT_EQ(s.get_connections().size(), 0);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(Signal, DefaultSignal) {
	Signal s;
	EXPECT_TRUE(s.is_null());
	EXPECT_EQ(s.get_object(), nullptr);
	EXPECT_EQ(uint64_t(s.get_object_id()), 0u);
	EXPECT_EQ(String(s), "null::[signal]");
	EXPECT_EQ(s.emit(nullptr, 0), ERR_INVALID_DATA);
}

TEST(Signal, OperationsOnAGoneObjectReport) {
	Signal s(ObjectID(), "x");
	const Callable target;
	struct Case {
		const char *function;
		void (*run)(Signal &, const Callable &);
	};
	const Case cases[] = {
		{ "connect", [](Signal &p_s, const Callable &p_c) { EXPECT_EQ(p_s.connect(p_c), ERR_UNCONFIGURED); } },
		{ "disconnect", [](Signal &p_s, const Callable &p_c) { p_s.disconnect(p_c); } },
		{ "is_connected", [](Signal &p_s, const Callable &p_c) { EXPECT_FALSE(p_s.is_connected(p_c)); } },
		{ "has_connections", [](Signal &p_s, const Callable &) { EXPECT_FALSE(p_s.has_connections()); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		ErrorCapture errors;
		c.run(s, target);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("Parameter \"obj\" is null."));
		EXPECT_TRUE(errors.contains(std::string("at: ") + c.function + " ("));
	}
}

TEST(Signal, ConstructionFromANullObjectIsRefused) {
	ErrorCapture errors;
	const Signal s(static_cast<const Object *>(nullptr), "x");
	EXPECT_TRUE(s.is_null());
	EXPECT_TRUE(s.get_name().is_empty());
	EXPECT_TRUE(errors.contains("Object argument to Signal constructor must be non-null."));

	// An empty name on a live object is accepted as it is.
	Object *obj = memnew(Object);
	ErrorCapture quiet;
	const Signal unnamed(obj, StringName());
	EXPECT_EQ(unnamed.get_object(), obj);
	EXPECT_TRUE(unnamed.get_name().is_empty());
	EXPECT_EQ(quiet.count_reports(), 0u);
	memdelete(obj);
}

TEST(Signal, EqualityAndOrder) {
	const ObjectID low(uint64_t(5)), high(uint64_t(9));
	const Signal a(low, "a"), b(low, "b"), a_high(high, "a");
	EXPECT_EQ(a, Signal(low, "a"));
	EXPECT_NE(a, b);
	EXPECT_NE(a, a_high);
	EXPECT_TRUE(a < a_high);
	EXPECT_TRUE(b < a_high);
	EXPECT_FALSE(a_high < b);
	// Names of one object: a strict order either way, stable for the run.
	EXPECT_NE(a < b, b < a);
	EXPECT_FALSE(a < Signal(low, "a"));
}

TEST(Signal, ConnectionsAreListedAsRecords) {
	Object *sender = memnew(Object);
	Object *receiver = memnew(Object);
	sender->add_user_signal(MethodInfo("fired"));
	Signal s(sender, "fired");
	const Callable first(receiver, "first");
	const Callable second(receiver, "second");
	ASSERT_EQ(s.connect(first), OK);
	ASSERT_EQ(s.connect(second, Object::CONNECT_DEFERRED), OK);
	EXPECT_TRUE(s.is_connected(first));
	EXPECT_TRUE(s.has_connections());

	const Array connections = s.get_connections();
	ASSERT_EQ(connections.size(), 2);
	std::vector<Callable> listed;
	for (int i = 0; i < connections.size(); i++) {
		ASSERT_EQ(connections[i].get_type(), Variant::DICTIONARY);
		const Dictionary record = connections[i];
		// Exactly these three keys.
		EXPECT_EQ(record.size(), 3);
		EXPECT_EQ(Signal(record.get("signal", Variant())), s);
		EXPECT_TRUE(record.has("flags"));
		listed.push_back(record.get("callable", Variant()));
	}
	EXPECT_TRUE(std::find(listed.begin(), listed.end(), first) != listed.end());
	EXPECT_TRUE(std::find(listed.begin(), listed.end(), second) != listed.end());

	s.disconnect(first);
	EXPECT_FALSE(s.is_connected(first));
	EXPECT_EQ(s.get_connections().size(), 1);
	memdelete(receiver);
	memdelete(sender);
}
