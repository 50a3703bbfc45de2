#include "core/variant/variant_glue.h"

#include "tests/core/variant/callable_test_custom.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

TEST(VariantGlue, TypedCallPacksNativeValues) {
	auto log = std::make_shared<CallLog>();
	const Callable c = make_test_callable(log);

	EXPECT_EQ(int64_t(c.call()), 0);
	EXPECT_TRUE(log->last_arguments_null);
	ASSERT_EQ(log->arguments.size(), 1u);
	EXPECT_TRUE(log->arguments[0].empty());

	EXPECT_EQ(int64_t(c.call(uint8_t(1), int32_t(2), int64_t(3), 2.5f, "text", Vector2(1, 2), ObjectID(uint64_t(4)))), 10);
	EXPECT_FALSE(log->last_arguments_null);
	const std::vector<Variant> &args = log->arguments.back();
	const Variant::Type expected[] = { Variant::INT, Variant::INT, Variant::INT, Variant::FLOAT, Variant::STRING, Variant::VECTOR2, Variant::INT };
	ASSERT_EQ(args.size(), std::size(expected));
	for (size_t i = 0; i < args.size(); i++) {
		EXPECT_EQ(args[i].get_type(), expected[i]) << i;
	}

	// A failed call returns NIL without a report.
	ErrorCapture errors;
	EXPECT_EQ(Callable().call(1, 2).get_type(), Variant::NIL);
	EXPECT_EQ(errors.count_reports(), 0u);
}

namespace {

struct Painter {
	int runs = 0;
	Color last;
	bool set_color(const Color &p_color) {
		runs++;
		last = p_color;
		return true;
	}
	int64_t last_int = 0;
	bool set_int(int32_t p_value) {
		runs++;
		last_int = p_value;
		return p_value > 0;
	}
};

} // namespace

TEST(VariantGlue, CallNativeWithDefaults) {
	const Variant red = Color(1, 0, 0, 1);
	const Variant blue = Color(0, 0, 1, 1);
	const Variant green = Color(0, 1, 0, 1);
	const Variant point = Vector2(1, 2);
	const Variant *one_color[] = { &red };
	const Variant *two[] = { &red, &blue };
	const Variant *one_point[] = { &point };

	struct Case {
		const char *name;
		const Variant **args;
		int count;
		Vector<Variant> defaults;
		Callable::CallError::Error error;
		int argument;
		int expected;
		int runs;
		Color color;
	};
	const Case cases[] = {
		{ "one argument", one_color, 1, {}, Callable::CallError::CALL_OK, 0, 0, 1, Color(1, 0, 0, 1) },
		{ "two arguments", two, 2, {}, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0, 1, 0, Color() },
		{ "negative count", two, -1, {}, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0, 1, 0, Color() },
		{ "none, no defaults", nullptr, 0, {}, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 1, 0, Color() },
		{ "none, two defaults", nullptr, 0, { green, blue }, Callable::CallError::CALL_OK, 0, 0, 1, Color(0, 0, 1, 1) },
		{ "argument beats defaults", one_color, 1, { green }, Callable::CallError::CALL_OK, 0, 0, 1, Color(1, 0, 0, 1) },
		// The method is not run on an argument that does not convert.
		{ "vector for a colour", one_point, 1, {}, Callable::CallError::CALL_INVALID_ARGUMENT, 0, Variant::COLOR, 0, Color() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Painter painter;
		Variant ret = 42;
		Callable::CallError ce;
		call_native_with_defaults(&painter, &Painter::set_color, c.args, c.count, ret, ce, c.defaults);
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, c.expected);
		EXPECT_EQ(painter.runs, c.runs);
		if (c.runs) {
			EXPECT_EQ(painter.last, c.color);
			EXPECT_EQ(ret.get_type(), Variant::BOOL);
			EXPECT_TRUE(bool(ret));
		} else {
			EXPECT_EQ(int64_t(ret), 42);
		}
	}

	// Conversion to the parameter type: FLOAT converts strictly to INT.
	Painter painter;
	const Variant real = 7.9;
	const Variant *args[] = { &real };
	Variant ret;
	Callable::CallError ce;
	call_native_with_defaults(&painter, &Painter::set_int, args, 1, ret, ce, {});
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(painter.last_int, 7);
	EXPECT_TRUE(bool(ret));
}

TEST(VariantGlue, MakeVariantVector) {
	const Vector<Variant> v = make_variant_vector(int32_t(1), int64_t(2), Color(1, 1, 1, 1), String("s"), "c", true, 1.5, Vector3(1, 2, 3));
	const Variant::Type expected[] = { Variant::INT, Variant::INT, Variant::COLOR, Variant::STRING, Variant::STRING, Variant::BOOL, Variant::FLOAT, Variant::VECTOR3 };
	ASSERT_EQ(v.size(), int64_t(std::size(expected)));
	for (int i = 0; i < v.size(); i++) {
		EXPECT_EQ(v[i].get_type(), expected[i]) << i;
	}
	EXPECT_EQ(String(v[4]), "c");
	EXPECT_EQ(make_variant_vector().size(), 0);
}
