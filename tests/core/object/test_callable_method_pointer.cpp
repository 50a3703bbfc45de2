#include "core/object/callable_method_pointer.h"
#include "core/object/object.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Widget : public Object {
	VXCLASS(Widget, Object);

public:
	int64_t total = 0;
	int calls = 0;

	void add(int64_t p_a, double p_b) {
		calls++;
		total += p_a + int64_t(p_b);
	}
	int64_t get_total() const { return total; }
	String describe(const String &p_prefix) { return p_prefix + "widget"; }
	static int64_t twice(int64_t p_v) { return p_v * 2; }
	Object *last_seen = nullptr;
	void take_widget(Widget *p_w) {
		calls++;
		last_seen = p_w;
	}
	void take_widget_and_count(Widget *p_w, int64_t p_count) {
		calls++;
		last_seen = p_w;
	}
};

TEST(CallableMethodPointer, IdentityHashAndText) {
	Widget *w1 = memnew(Widget);
	Widget *w2 = memnew(Widget);
	const Callable a = callable_mp(w1, &Widget::add);
	const Callable a_again = callable_mp(w1, &Widget::add);
	const Callable other_object = callable_mp(w2, &Widget::add);
	const Callable other_method = callable_mp(w1, &Widget::get_total);
	const Callable stat = callable_mp_static(&Widget::twice);

	EXPECT_EQ(a, a_again);
	EXPECT_EQ(a.hash(), a_again.hash());
	EXPECT_NE(a, other_object);
	EXPECT_NE(a.hash(), other_object.hash());
	EXPECT_NE(a, other_method);
	EXPECT_NE(a, stat);
	// Fewer identity words order first: the static callable before the member one.
	EXPECT_TRUE(stat < a);
	EXPECT_FALSE(a < stat);
	EXPECT_TRUE((a < other_object) != (other_object < a));

	EXPECT_EQ(String(a), "Widget::add");
	EXPECT_EQ(a.get_method(), StringName("Widget::add"));
	EXPECT_EQ(String(stat), "Widget::twice");
	EXPECT_EQ(a.get_object(), w1);
	EXPECT_EQ(a.get_argument_count(), 2);
	EXPECT_EQ(stat.get_argument_count(), 1);

	memdelete(w1);
	memdelete(w2);
}

TEST(CallableMethodPointer, CallsConvertArgumentsAndReturnResults) {
	Widget *w = memnew(Widget);
	EXPECT_EQ(callable_mp(w, &Widget::add).call(int64_t(2), 3.0), Variant());
	EXPECT_EQ(w->total, 5);
	EXPECT_EQ(int64_t(callable_mp(w, &Widget::get_total).call()), 5);
	EXPECT_EQ(String(callable_mp(w, &Widget::describe).call(String("a "))), "a widget");
	// An INT argument converts to the double parameter.
	callable_mp(w, &Widget::add).call(int64_t(1), int64_t(1));
	EXPECT_EQ(w->total, 7);
	EXPECT_EQ(int64_t(callable_mp_static(&Widget::twice).call(int64_t(21))), 42);

	// A method without a result leaves the caller's value alone; one with a
	// result replaces it.
	const Variant one(int64_t(1));
	const Variant *args[2] = { &one, &one };
	Callable::CallError ce;
	Variant ret = String("kept");
	callable_mp(w, &Widget::add).callp(args, 2, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(String("kept")));
	callable_mp(w, &Widget::get_total).callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ret, Variant(int64_t(9)));
	memdelete(w);
}

TEST(CallableMethodPointer, CallErrors) {
	Widget *w = memnew(Widget);
	const Callable add = callable_mp(w, &Widget::add);
	const Variant one(int64_t(1));
	const Variant text(String("x"));
	const Variant arr = Array();
	const Variant nil;
	struct Case {
		std::vector<const Variant *> args;
		Callable::CallError::Error error;
		int32_t argument;
		int32_t expected;
	} cases[] = {
		{ { &one, &one, &one }, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0, 2 },
		{ { &one }, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 2 },
		// Both fail: the lowest index is reported.
		{ { &text, &arr }, Callable::CallError::CALL_INVALID_ARGUMENT, 0, Variant::INT },
		{ { &one, &arr }, Callable::CallError::CALL_INVALID_ARGUMENT, 1, Variant::FLOAT },
		// Nil is no integer.
		{ { &nil, &one }, Callable::CallError::CALL_INVALID_ARGUMENT, 0, Variant::INT },
	};
	for (const Case &c : cases) {
		Callable::CallError ce;
		Variant ret;
		std::vector<const Variant *> args = c.args;
		add.callp(args.data(), int(args.size()), ret, ce);
		EXPECT_EQ(ce.error, c.error) << c.args.size();
		if (c.error == Callable::CallError::CALL_INVALID_ARGUMENT) {
			EXPECT_EQ(ce.argument, c.argument);
		}
		EXPECT_EQ(ce.expected, c.expected);
	}
	// No failed check ran the function.
	EXPECT_EQ(w->calls, 0);

	// An object of another class for a Widget parameter is refused; a null
	// object passes as null.
	Object *plain = memnew(Object);
	const Callable take = callable_mp(w, &Widget::take_widget);
	{
		const Variant arg(plain);
		const Variant *args[1] = { &arg };
		Callable::CallError ce;
		Variant ret;
		take.callp(args, 1, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(ce.expected, int32_t(Variant::OBJECT));
		EXPECT_EQ(w->calls, 0);
	}
	take.call(static_cast<Object *>(nullptr));
	EXPECT_EQ(w->calls, 1);
	EXPECT_EQ(w->last_seen, nullptr);
	{
		// Nil passes as a null object too.
		w->last_seen = w;
		const Variant *args[1] = { &nil };
		Callable::CallError ce;
		Variant ret;
		take.callp(args, 1, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(w->calls, 2);
		EXPECT_EQ(w->last_seen, nullptr);
	}
	take.call(static_cast<Object *>(w));
	EXPECT_EQ(w->last_seen, w);
	{
		// A class failure and a type failure: the lower index is named,
		// whichever test it failed.
		const Callable take_two = callable_mp(w, &Widget::take_widget_and_count);
		const Variant wrong_class(plain);
		const Variant widget(static_cast<Object *>(w));
		const struct {
			const Variant *a;
			const Variant *b;
			int32_t argument;
			int32_t expected;
		} both[] = {
			{ &wrong_class, &text, 0, Variant::OBJECT },
			{ &text, &text, 0, Variant::OBJECT },
			{ &widget, &text, 1, Variant::INT },
		};
		const int calls_before = w->calls;
		for (const auto &c : both) {
			const Variant *args[2] = { c.a, c.b };
			Callable::CallError ce;
			Variant ret;
			take_two.callp(args, 2, ret, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
			EXPECT_EQ(ce.argument, c.argument);
			EXPECT_EQ(ce.expected, c.expected);
		}
		EXPECT_EQ(w->calls, calls_before);
	}
	memdelete(plain);

	Callable::CallError ce;
	Variant ret;
	const CallableCustom *custom = add.get_custom();
	ce.error = Callable::CallError::CALL_OK;
	custom->call(nullptr, -1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	memdelete(w);
}

TEST(CallableMethodPointer, FreedObject) {
	Widget *w = memnew(Widget);
	const uint64_t id = uint64_t(w->get_instance_id());
	const Callable add = callable_mp(w, &Widget::add);
	const Callable stat = callable_mp_static(&Widget::twice);
	memdelete(w);

	EXPECT_EQ(add.get_object(), nullptr);
	EXPECT_TRUE(add.get_object_id().is_null());
	EXPECT_FALSE(add.is_valid());
	EXPECT_TRUE(stat.is_valid());
	{
		// Through the callable, a freed object is a null instance.
		const Variant one(int64_t(1));
		const Variant *args[2] = { &one, &one };
		Callable::CallError ce;
		Variant ret = int64_t(3);
		add.callp(args, 2, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
		EXPECT_EQ(ret, Variant());
	}

	// Called directly, the custom callable reports the stale id.
	const Variant one(int64_t(1));
	const Variant *args[2] = { &one, &one };
	Callable::CallError ce;
	Variant ret;
	ErrorCapture errors;
	add.get_custom()->call(args, 2, ret, ce);
	EXPECT_TRUE(errors.contains("Invalid Object id '" + std::to_string(id) + "', can't call method."));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

} // namespace
