// Expression calls of the global utility functions.
#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ExpressionUtilityTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Expression>();
	}

	// The value, or the error text prefixed with "error: ".
	static std::string run(const String &p_text, Variant *r_value = nullptr) {
		Ref<Expression> e;
		e.instantiate();
		if (e->parse(p_text) != OK) {
			return "parse error: " + std::string(e->get_error_text().utf8().get_data());
		}
		const Variant v = e->execute(Array(), nullptr, false);
		if (e->has_execute_failed()) {
			return "error: " + std::string(e->get_error_text().utf8().get_data());
		}
		if (r_value) {
			*r_value = v;
		}
		return std::string(Variant::get_type_name(v.get_type()).utf8().get_data()) + " " + std::string(v.stringify().utf8().get_data());
	}
};

} // namespace

TEST_F(ExpressionUtilityTest, CallsGoThroughTheRegistry) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "max(1, 2)", "int 2" },
		{ "max(1, 2.5, 2)", "float 2.5" },
		{ "sin(0)", "float 0.0" },
		{ "posmod(-7, 3)", "int 2" },
		{ "snapped(7.5, 5)", "int 10" },
		{ "str(1, \"a\", 2.5)", "String 1a2.5" },
		{ "typeof(Vector2())", "int 5" },
		{ "wrapi(12, 0, 10) + absi(-3)", "int 5" },
		{ "clamp(5, 0.0, 2.5)", "float 2.5" },
		{ "str_to_var(var_to_str(Vector2(1, 2)))", "Vector2 (1.0, 2.0)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(run(c.text), c.expected) << c.text;
	}
	Variant v;
	run("randi_range(3, 3)", &v);
	EXPECT_EQ(int64_t(v), 3);
}

TEST_F(ExpressionUtilityTest, ErrorsFromTheRegistry) {
	// The declared count is checked while parsing; functions with any number
	// of arguments check their own.
	EXPECT_EQ(run("sin()"), "parse error: Builtin func 'sin' expects 1 argument(s).");
	EXPECT_EQ(run("atan2(1)"), "parse error: Builtin func 'atan2' expects 2 argument(s).");
	EXPECT_EQ(run("max(1)"), "error: Builtin call failed: 'max': Method expected 2 argument(s), but called with 1");
	EXPECT_EQ(run("abs(\"x\")"), "error: Builtin call failed: 'abs': Cannot convert argument 1 from String to Nil");
	// A name the table does not know reads as a call on the base object.
	EXPECT_EQ(run("no_such_function(1)"), "error: self can't be used because instance is null (not passed)");
}
