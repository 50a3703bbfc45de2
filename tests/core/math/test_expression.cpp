#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A base object with a const getter, a method with a side effect and a
// property.
class ExpressionTestBase : public Object {
	VXCLASS(ExpressionTestBase, Object);

public:
	int64_t value = 7;
	int calls = 0;

	int64_t get_value() const { return value; }
	void set_value(int64_t p_value) { value = p_value; }
	bool bump() {
		calls++;
		return true;
	}
	int64_t add(int64_t p_a, int64_t p_b) const { return p_a + p_b; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("get_value"), &ExpressionTestBase::get_value);
		ClassDB::bind_method(D_METHOD("set_value", "value"), &ExpressionTestBase::set_value);
		ClassDB::bind_method(D_METHOD("bump"), &ExpressionTestBase::bump);
		ClassDB::bind_method(D_METHOD("add", "a", "b"), &ExpressionTestBase::add);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

// The value tables for the whole run, released before the test main drops the
// interned-name table.
class ExpressionEnvironment : public ::testing::Environment {
public:
	void SetUp() override { Variant::register_tables(); }
	void TearDown() override {
		Variant::unregister_tables();
		ObjectDB::cleanup();
		ClassDB::cleanup();
	}
};
const ::testing::Environment *const expression_environment = ::testing::AddGlobalTestEnvironment(new ExpressionEnvironment);

class ExpressionTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Expression>();
		ClassDB::register_class<ExpressionTestBase>();
	}

	// The parse error text, or "" when the text parses.
	static std::string parse_error(const String &p_text, const Vector<String> &p_inputs = Vector<String>()) {
		Ref<Expression> e;
		e.instantiate();
		const Error err = e->parse(p_text, p_inputs);
		if (err == OK) {
			return "";
		}
		EXPECT_EQ(err, ERR_INVALID_PARAMETER);
		return e->get_error_text().utf8().get_data();
	}

	static Variant eval(const String &p_text, const Array &p_inputs = Array(), const Vector<String> &p_names = Vector<String>(), Object *p_base = nullptr) {
		Ref<Expression> e;
		e.instantiate();
		EXPECT_EQ(e->parse(p_text, p_names), OK) << p_text.utf8().get_data() << ": " << e->get_error_text().utf8().get_data();
		const Variant v = e->execute(p_inputs, p_base, false);
		EXPECT_FALSE(e->has_execute_failed()) << p_text.utf8().get_data() << ": " << e->get_error_text().utf8().get_data();
		return v;
	}

	// The execution error text of a text that parses.
	static std::string exec_error(const String &p_text, Object *p_base = nullptr, const Array &p_inputs = Array(), bool p_const_only = false) {
		Ref<Expression> e;
		e.instantiate();
		EXPECT_EQ(e->parse(p_text), OK) << p_text.utf8().get_data();
		e->execute(p_inputs, p_base, false, p_const_only);
		EXPECT_TRUE(e->has_execute_failed()) << p_text.utf8().get_data();
		return e->get_error_text().utf8().get_data();
	}
};

Array arr(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

TEST_F(ExpressionTest, Literals) {
	struct Case {
		const char *text;
		Variant expected;
	};
	const Case cases[] = {
		{ "", Variant() }, // placeholder, skipped below
		{ "42", int64_t(42) },
		{ ".5", 0.5 },
		{ "1.", 1.0 },
		{ "1e5+3", 100003.0 },
		{ "1e-3", 0.001 },
		{ "1e5-2", 99998.0 },
		{ "2.5e+2", 250.0 },
		{ "0x1F", int64_t(31) },
		{ "0b101", int64_t(5) },
		{ "10 ", int64_t(10) },
		{ "null", Variant() },
		{ "true", true },
		{ "false", false },
		{ "PI", 3.141592653589793 },
		{ "TAU", 6.283185307179586 },
		{ "INF", std::numeric_limits<double>::infinity() },
		{ "'a\"b'", String("a\"b") },
		{ "\"a'b\"", String("a'b") },
		{ "\"\\n\\t\\b\\f\\r\\q\\\\\\\"\"", String("\n\t\b\f\rq\\\"") },
		{ "\"\\u0041\\U01F600\"", String(U"A\U0001F600") },
		{ "\"\\uD83D\\uDE00\"", String(U"\U0001F600") },
		{ "\"\\U01D800\"", String(U"\U0001D800") },
		{ "\t\n 3 \r", int64_t(3) },
		{ "[]", Array() },
		{ "[1, 2,]", arr({ int64_t(1), int64_t(2) }) },
		{ "[1, [2, 3]][1][0]", int64_t(2) },
		{ "{'a': 1, 'a': 2}['a']", int64_t(2) },
		{ "{}.size", Variant() }, // placeholder, skipped below
		{ "1 2", int64_t(1) },
		{ "(1))", int64_t(1) },
		{ "Vector2(1, 2)", Vector2(1, 2) },
		{ "Vector2(1, 2).y", 2.0 },
		{ "Vector3()", Vector3() },
		{ "int(2.7)", int64_t(2) },
	};
	for (const Case &c : cases) {
		if (String(c.text).is_empty() || String(c.text) == "{}.size") {
			continue;
		}
		const Variant v = eval(c.text);
		EXPECT_EQ(v.get_type(), c.expected.get_type()) << c.text;
		EXPECT_TRUE(v == c.expected) << c.text << " gave " << String(v).utf8().get_data();
	}
	EXPECT_TRUE(std::isnan(double(eval("NAN"))));
	const Dictionary d = eval("{'k': 1, 2: [3],}");
	EXPECT_EQ(d.size(), 2);
	EXPECT_EQ(int64_t(d["k"]), 1);
}

TEST_F(ExpressionTest, OperatorsAndPriorities) {
	struct Case {
		const char *text;
		Variant expected;
	};
	const Case cases[] = {
		{ "1 + 2 * 3", int64_t(7) },
		{ "10 - 2 - 3", int64_t(5) },
		{ "1 + 2 + 3 - 4", int64_t(2) },
		{ "2 ** 3 ** 2", int64_t(64) },
		{ "-2 ** 2", int64_t(-4) },
		{ "2 * -3", int64_t(-6) },
		{ "2.0 ** -1", 0.5 },
		{ "4.0 ** ~0", 0.25 },
		{ "2 ** - -3", int64_t(8) },
		{ "- - 3", int64_t(3) },
		{ "~1 * 2", int64_t(-4) },
		{ "-~1", int64_t(2) },
		{ "7 % 4", int64_t(3) },
		{ "7 / 2", int64_t(3) },
		{ "1 << 4 >> 2", int64_t(4) },
		{ "6 & 3 | 8 ^ 1", int64_t(11) },
		{ "1 | 2 ^ 3 & 1", int64_t(3) },
		{ "1 + 1 == 2", true },
		{ "1 != 1", false },
		{ "1 < 2 && 2 <= 2", true },
		{ "3 > 2 and 2 >= 3", false },
		{ "false || true", true },
		{ "false or false", false },
		{ "[] and 1", false },
		{ "'a' or 0", true },
		{ "not 1 == 2", true },
		{ "!true", false },
		{ "true and not false", true },
		{ "2 in [1, 2]", true },
		{ "2 in [1] or 1 in [1]", true },
		{ "-[1, -4][1]", int64_t(4) },
		{ "'a' + 'b'", String("ab") },
		{ "[1] + [2]", arr({ int64_t(1), int64_t(2) }) },
	};
	for (const Case &c : cases) {
		const Variant v = eval(c.text);
		EXPECT_EQ(v.get_type(), c.expected.get_type()) << c.text;
		EXPECT_TRUE(v == c.expected) << c.text << " gave " << String(v).utf8().get_data();
	}
}

TEST_F(ExpressionTest, InputsSelfAndCalls) {
	ExpressionTestBase *base = memnew(ExpressionTestBase);
	Vector<String> names = { "x", "y", "x" };
	EXPECT_EQ(int64_t(eval("x * 10 + y", arr({ int64_t(2), int64_t(3) }), names)), 23);
	EXPECT_EQ(int64_t(eval("$1 - $0", arr({ int64_t(2), int64_t(3) }))), 1);
	EXPECT_EQ(int64_t(eval("value + 1", Array(), Vector<String>(), base)), 8);
	EXPECT_EQ(int64_t(eval("self.value", Array(), Vector<String>(), base)), 7);
	EXPECT_EQ(int64_t(eval("add(2, 3,)", Array(), Vector<String>(), base)), 5);
	EXPECT_EQ(int64_t(eval("self.add(x, 1)", arr({ int64_t(4) }), names, base)), 5);
	// A name followed by '(' is a call even when it is also an input name.
	EXPECT_EQ(int64_t(eval("get_value()", Array(), { "get_value" }, base)), 7);
	EXPECT_EQ(Variant(base), eval("self", Array(), Vector<String>(), base));

	// `and` / `or` skip a right side that cannot change the result.
	EXPECT_EQ(eval("false and bump()", Array(), Vector<String>(), base), Variant(false));
	EXPECT_EQ(eval("true or bump()", Array(), Vector<String>(), base), Variant(true));
	EXPECT_EQ(base->calls, 0);
	EXPECT_EQ(eval("true and bump()", Array(), Vector<String>(), base), Variant(true));
	EXPECT_EQ(eval("0 or bump()", Array(), Vector<String>(), base), Variant(true));
	EXPECT_EQ(base->calls, 2);

	// Const-only execution refuses a non-const method and allows a const one.
	EXPECT_EQ(exec_error("bump()", base, Array(), true), "On call to 'bump':");
	EXPECT_EQ(base->calls, 2);
	{
		Ref<Expression> e;
		e.instantiate();
		ASSERT_EQ(e->parse("add(1, value)"), OK);
		EXPECT_EQ(int64_t(e->execute(Array(), base, false, true)), 8);
		EXPECT_FALSE(e->has_execute_failed());
	}
	memdelete(base);
}

TEST_F(ExpressionTest, ExecutionErrors) {
	ExpressionTestBase *base = memnew(ExpressionTestBase);
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "$0", "Invalid input 0 (not passed) in expression" },
		{ "$99999999999", "Invalid input 2147483647 (not passed) in expression" },
		{ "-'a'", "Invalid operands to operator unary-, String and Nil." },
		{ "1 + 'a'", "Invalid operands to operator +, int and String." },
		// The right side is needed here, and the table has no such pair.
		{ "1 and 'b'", "Invalid operands to operator and, int and String." },
		{ "[1][5]", "Invalid index of type int for base type Array" },
		{ "{}['x']", "Invalid index of type String for base type Dictionary" },
		{ "Vector2().w", "Invalid named index 'w' for base type Vector2" },
		{ "Vector2('a', [])", "Invalid arguments to construct 'Vector2'" },
		{ "missing()", "On call to 'missing':" },
		{ "add(1)", "On call to 'add':" },
		{ "[1, $3, $4]", "Invalid input 3 (not passed) in expression" },
		{ "'x'.no_such_method()", "On call to 'no_such_method':" },
		{ "[1].size(2)", "On call to 'size':" },
		// Plain numbers have no methods.
		{ "(5).abs()", "On call to 'abs':" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(exec_error(c.text, base), c.error) << c.text;
	}
	// Names and calls without a base object.
	EXPECT_EQ(exec_error("value"), "self can't be used because instance is null (not passed)");
	EXPECT_EQ(exec_error("self"), "self can't be used because instance is null (not passed)");
	EXPECT_EQ(exec_error("f(1)"), "self can't be used because instance is null (not passed)");
	memdelete(base);
}

TEST_F(ExpressionTest, MethodsOfValues) {
	EXPECT_EQ(eval("[1, 2, 3].size()"), Variant(3));
	EXPECT_EQ(eval("'abc'.to_upper()"), Variant("ABC"));
	EXPECT_EQ(eval("'abcdef'.substr(2)"), Variant("cdef"));
	EXPECT_EQ(eval("Vector2(3, 4).length()"), Variant(5.0));
	EXPECT_EQ(eval("{'a': 1}.get('b', 7)"), Variant(7));
	EXPECT_EQ(eval("[3, 1, 2].max()"), Variant(3));
	// Inputs are values too, and a changing method changes the shared array.
	Array list;
	list.push_back(1);
	const Vector<String> names({ "a" });
	eval("a.append(2)", arr({ list }), names);
	EXPECT_EQ(list.size(), 2);

	// Const-only execution refuses methods that change their value, before
	// they run, and allows the others.
	struct Case {
		const char *text;
		bool allowed;
	};
	const Case cases[] = { { "a.clear()", false }, { "a.size()", true } };
	for (const Case &c : cases) {
		Ref<Expression> e;
		e.instantiate();
		ASSERT_EQ(e->parse(c.text, names), OK);
		const Variant ret = e->execute(arr({ list }), nullptr, false, true);
		EXPECT_EQ(e->has_execute_failed(), !c.allowed) << c.text;
		if (!c.allowed) {
			EXPECT_EQ(std::string(e->get_error_text().utf8().get_data()), "On call to 'clear':");
		} else {
			EXPECT_EQ(ret, Variant(2));
		}
	}
	EXPECT_EQ(list.size(), 2);
}

TEST_F(ExpressionTest, ParseErrors) {
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "", "Expected expression." },
		{ "   \t", "Expected expression." },
		{ "+", "Expected expression." },
		{ "a = b", "Expected '='" },
		{ "a =", "Expected '='" },
		{ "1 #", "Unexpected character." },
		{ "#", "Unexpected character." },
		{ ";", "Unexpected character." },
		{ "?", "Unexpected character." },
		{ "@", "Unexpected character." },
		{ "`", "Unexpected character." },
		{ "\\", "Unexpected character." },
		{ "\x7f", "Unexpected character." },
		{ "\u00a0", "Unexpected character." },
		{ "$a", "Expected number after '$'" },
		{ "$", "Expected number after '$'" },
		{ "'abc", "Unterminated String" },
		{ "'abc\\", "Unterminated String" },
		{ "'\\u12'", "Malformed hex constant in string" },
		{ "'\\u12", "Unterminated String" },
		{ "'\\uD83Dx'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\n'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uDE00'", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "'\\U110000'", "Invalid Unicode code point in string" },
		{ "(1", "Expected ')'" },
		{ "[1][0", "Expected ']' at end of index." },
		{ "a.'b'", "Expected identifier after '.'" },
		{ "a.self", "Expected identifier after '.'" },
		{ "Vector2", "Expected '('" },
		{ "Vector2 1", "Expected '('" },
		{ "f(1 2)", "Expected ',' or ')'" },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "{1 2}", "Expected ':'" },
		{ "a * not b", "Unexpected two consecutive operators." },
		{ "2 ** not 3", "Unexpected two consecutive operators." },
		{ "a not b", "Yet another parser bug...." },
		{ "a ~ b", "Yet another parser bug...." },
		{ "a not in b", "Expected expression." },
		{ "1 +", "Expected expression." },
		{ "-", "Expected expression." },
		{ "1 + 'x", "Unterminated String" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(parse_error(c.text), c.error) << c.text;
		if (std::string(c.error) == "Yet another parser bug....") {
			EXPECT_TRUE(errors.contains("Method/function failed. Returning: nullptr"));
		}
	}
	// Input names are only names: the same text without them reads members.
	EXPECT_EQ(parse_error("x + 1", { "x" }), "");
}

TEST_F(ExpressionTest, NumberAndNameBoundaries) {
	// The period after a digit belongs to the number; the name follows.
	Ref<Expression> e;
	e.instantiate();
	ExpressionTestBase *base = memnew(ExpressionTestBase);
	EXPECT_EQ(parse_error("1.a"), ""); // 1. then the name a is ignored after it.
	EXPECT_EQ(eval("1.x").get_type(), Variant::FLOAT);
	EXPECT_EQ(eval("0b12"), Variant(int64_t(1)));
	EXPECT_EQ(parse_error("10x"), "");
	EXPECT_EQ(eval("10x"), Variant(int64_t(10)));
	EXPECT_EQ(eval("$12", arr({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, int64_t(12) })), Variant(int64_t(12)));
	// Case matters for constants; a name ending in a combining mark is one name.
	EXPECT_EQ(exec_error("pi", base), "Invalid named index 'pi' for base type Object");
	EXPECT_EQ(exec_error(String(U"e\u0301"), base), std::string("Invalid named index '") + "e\xcc\x81" + "' for base type Object");
	memdelete(base);
}

TEST_F(ExpressionTest, DeepNestingIsRefused) {
	for (const int n : { 100, 5000 }) {
		std::string parens(n, '(');
		parens += "1";
		parens += std::string(n, ')');
		std::string sum = "1";
		for (int i = 0; i < n; i++) {
			sum += "+1";
		}
		std::string negs(n, '-');
		negs += "1";
		std::string index = "[1]";
		for (int i = 0; i < n; i++) {
			index += "[0]";
		}
		std::string arrays(n, '[');
		arrays += std::string(n, ']');
		for (const std::string &text : { parens, sum, negs, index, arrays }) {
			const std::string err = parse_error(String(text.c_str()));
			if (n < Expression::MAX_DEPTH) {
				EXPECT_EQ(err, "") << text.substr(0, 20);
			} else {
				EXPECT_EQ(err, "Expression is nested too deeply.") << text.substr(0, 20);
			}
		}
	}
	EXPECT_EQ(int64_t(eval(String("1+1+1+1+1+1+1+1+1+1"))), 10);
}

TEST_F(ExpressionTest, ExecuteLifecycle) {
	Ref<Expression> e;
	e.instantiate();
	{
		// Never parsed: refused with the parse-error report.
		ErrorCapture errors;
		EXPECT_EQ(e->execute(), Variant());
		EXPECT_TRUE(errors.contains("There was previously a parse error: ."));
		EXPECT_FALSE(e->has_execute_failed());
	}
	ASSERT_EQ(e->parse("[1, 2][$0]"), OK);
	{
		ErrorCapture errors;
		EXPECT_EQ(e->execute(arr({ int64_t(5) })), Variant());
		EXPECT_TRUE(errors.contains("Invalid index of type int for base type Array"));
		EXPECT_TRUE(e->has_execute_failed());
	}
	{
		// Without the report the failed read's own result comes back.
		ErrorCapture errors;
		e->execute(arr({ int64_t(5) }), nullptr, false);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	EXPECT_EQ(e->execute(arr({ int64_t(1) })), Variant(int64_t(2)));
	EXPECT_FALSE(e->has_execute_failed());
	EXPECT_EQ(e->get_error_text(), String("Invalid index of type int for base type Array"));

	// A failed parse drops the tree and keeps the first error.
	EXPECT_EQ(e->parse("(1 ="), ERR_INVALID_PARAMETER);
	EXPECT_EQ(e->get_error_text(), String("Expected '='"));
	{
		ErrorCapture errors;
		EXPECT_EQ(e->execute(arr({ int64_t(1) })), Variant());
		EXPECT_TRUE(errors.contains("There was previously a parse error: Expected '='."));
	}
	ASSERT_EQ(e->parse("1"), OK);
	EXPECT_EQ(e->get_error_text(), String());
}

TEST_F(ExpressionTest, ScriptInterface) {
	Object *obj = ClassDB::instantiate("Expression");
	ASSERT_NE(obj, nullptr);
	Ref<Expression> e(Object::cast_to<Expression>(obj));
	ASSERT_TRUE(e.is_valid());
	EXPECT_EQ(int64_t(e->call("parse", String("a * 2"), PackedStringArray({ "a" }))), int64_t(OK));
	EXPECT_EQ(int64_t(e->call("execute", arr({ int64_t(21) }))), 42);
	EXPECT_FALSE(bool(e->call("has_execute_failed")));
	EXPECT_EQ(int64_t(e->call("parse", String("("))), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_EQ(String(e->call("get_error_text")), String("Expected expression."));
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Expression", "execute", &info));
	ASSERT_EQ(info.default_args.size(), 4);
	EXPECT_EQ(bool(info.default_args[2]), true);
	EXPECT_EQ(bool(info.default_args[3]), false);
	ASSERT_TRUE(ClassDB::get_method_info("Expression", "get_error_text", &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_CONST);
}
