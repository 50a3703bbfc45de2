#include "core/string/plural_rules.h"

#include "tests/core/string/translation_fixture.h"

namespace {

class PluralRulesTest : public ::testing::Test {
protected:
	void SetUp() override { register_translation_classes(); }

	// Plural index of each count under p_rules; the rules must parse.
	static std::vector<int> indices(const String &p_rules, std::initializer_list<int> p_counts) {
		PluralRules *rules = PluralRules::parse(p_rules);
		EXPECT_NE(rules, nullptr) << str(p_rules);
		std::vector<int> ret;
		if (!rules) {
			return ret;
		}
		for (int n : p_counts) {
			ret.push_back(rules->get_plural_index(n));
		}
		memdelete(rules);
		return ret;
	}
};

} // namespace

TEST_F(PluralRulesTest, EvaluatesRulesTexts) {
	struct Case {
		const char *rules;
		std::initializer_list<int> counts;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ "nplurals=2; plural=(n != 1);", { 1, 0, 5 }, { 0, 1, 1 } },
		// Starts with '(' but does not end with ')': nothing is unwrapped.
		{ "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", { 1, 3, 7 }, { 0, 1, 2 } },
		{ "nplurals=1; plural=0;", { 0, 1, 2, 100 }, { 0, 0, 0, 0 } },
		// A leaf value is returned even when it is not below nplurals.
		{ "nplurals=2; plural=n % 10;", { 17, 3 }, { 7, 3 } },
		// Without the last ';': warned about, same rules.
		{ "nplurals=2; plural=(n != 1)", { 1, 0, 5 }, { 0, 1, 1 } },
		// A conditional nested in the middle part of another, unparenthesised:
		// each '?' takes its own ':'.
		{ "nplurals=3; plural=n<2 ? n==0 ? 0 : 1 : 2;", { 0, 1, 5 }, { 0, 1, 2 } },
		// Parentheses nested inside a parenthesised branch.
		{ "nplurals=3; plural=n==1 ? (n==(1) ? 0 : 1) : 2;", { 1, 2 }, { 0, 2 } },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(indices(c.rules, c.counts), c.expected) << c.rules;
	}
}

TEST_F(PluralRulesTest, DefaultRulesOfLocales) {
	struct Case {
		const char *locale;
		std::initializer_list<int> counts;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ "ru", { 1, 2, 5, 11, 21, 22, 111 }, { 0, 1, 2, 2, 0, 1, 2 } },
		{ "pl", { 1, 2, 5, 12, 22, 25 }, { 0, 1, 2, 2, 1, 2 } },
		{ "ar", { 0, 1, 2, 3, 11, 100 }, { 0, 1, 2, 3, 4, 5 } },
		{ "cy", { 0, 1, 2, 3, 6, 7 }, { 0, 1, 2, 3, 4, 5 } },
		{ "fr", { 0, 1, 2 }, { 0, 0, 1 } },
		{ "ja", { 0, 1, 2 }, { 0, 0, 0 } },
		{ "gd", { 1, 11, 2, 12, 3, 19, 20 }, { 0, 0, 1, 1, 2, 2, 3 } },
		{ "br", { 1, 11, 2, 3, 9, 1000000, 5 }, { 0, 4, 1, 2, 2, 3, 4 } },
		{ "kw", { 0, 1, 2, 3, 21, 100000, 4 }, { 0, 1, 2, 3, 4, 2, 5 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(indices(TranslationServer::default_plural_rules(c.locale), c.counts), c.expected) << c.locale;
	}
}

TEST_F(PluralRulesTest, MalformedTextsAreRefusedWithOneReport) {
	struct Case {
		const char *rules;
		const char *message;
	};
	const Case cases[] = {
		{ "nplurals 2; plural 1", "Missing equal sign for `nplurals`." },
		{ "nplurals=2 plural=1", "Missing semicolon for `nplurals`." },
		{ "nplurals=two; plural=1;", "`nplurals` should be an integer." },
		{ "nplurals=0; plural=0;", "`nplurals` should be at least 1." },
		{ "nplurals=2; plural 1;", "Missing equal sign for `plural`." },
		{ "nplurals=2; plural=;", "`plural` expression is empty." },
		// A '?' without its ':' builds no tree.
		{ "nplurals=2; plural=n == 1 ? 0;", "needs a ':'" },
		// Only the input, numbers and operators may appear.
		{ "nplurals=2; plural=OS.get_name();", "Unexpected character" },
		{ "nplurals=2; plural=range(100000000);", "Unexpected character" },
		{ "nplurals=2; plural=\"text\";", "Unexpected character" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(PluralRules::parse(c.rules), nullptr) << c.rules;
		EXPECT_EQ(errors.count_reports(), 1) << c.rules;
		EXPECT_TRUE(errors.contains(c.message)) << c.rules;
		EXPECT_TRUE(errors.contains("Invalid plural rules format.")) << c.rules;
	}
}

TEST_F(PluralRulesTest, MissingFinalSemicolonIsOnlyWarned) {
	ErrorCapture errors;
	PluralRules *rules = PluralRules::parse("nplurals=2; plural=(n != 1)");
	ASSERT_NE(rules, nullptr);
	EXPECT_TRUE(errors.contains("Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string."));
	EXPECT_EQ(rules->get_nplurals(), 2);
	EXPECT_EQ(rules->get_expression_text(), "(n != 1)");
	memdelete(rules);
}

TEST_F(PluralRulesTest, HostileTextsOnlyFail) {
	// Conditionals nested deeper than the limit are refused at parse time.
	String deep = "nplurals=2; plural=";
	for (int i = 0; i < PluralRules::MAX_DEPTH + 5; i++) {
		deep += "n==1 ? 0 : ";
	}
	deep += "1;";
	{
		ErrorCapture errors;
		EXPECT_EQ(PluralRules::parse(deep), nullptr);
	}
	// Conditionals that stay within the limit evaluate.
	String chain = "nplurals=2; plural=";
	for (int i = 0; i < 40; i++) {
		chain += "n==" + itos(i) + " ? " + itos(i % 2) + " : ";
	}
	chain += "7;";
	EXPECT_EQ(indices(chain, { 3, 4, 100 }), (std::vector<int>{ 1, 0, 7 }));

	// Parentheses nested far deeper than the evaluator allows: parsing the
	// rules succeeds, each evaluation fails with a report and gives 0.
	String parens = "nplurals=2; plural=";
	const int depth = Expression::MAX_DEPTH * 4;
	parens += String("(").repeat(depth) + "n" + String(")").repeat(depth) + ";";
	{
		ErrorCapture errors;
		PluralRules *rules = PluralRules::parse(parens);
		ASSERT_NE(rules, nullptr);
		EXPECT_EQ(rules->get_plural_index(5), 0);
		EXPECT_TRUE(errors.contains("Cannot parse expression"));
		memdelete(rules);
	}
	// Division by zero and other failed evaluations give 0.
	{
		ErrorCapture errors;
		EXPECT_EQ(indices("nplurals=2; plural=5 / (n - n);", { 3 }), std::vector<int>{ 0 });
		EXPECT_TRUE(errors.contains("Cannot evaluate expression \"5 / (n - n)\"."));
	}
	// Integer edge cases wrap or fail; none traps.
	for (const char *text : { "nplurals=2; plural=(0 - 9223372036854775807 - 1) / (n - 2);", "nplurals=2; plural=(0 - 9223372036854775807 - 1) % (n - 2);",
				 "nplurals=2; plural=n << 99999;", "nplurals=2; plural=99999999999999999999999 * n;", "nplurals=2; plural=n ** 99999;" }) {
		ErrorCapture errors;
		PluralRules *rules = PluralRules::parse(text);
		ASSERT_NE(rules, nullptr) << text;
		rules->get_plural_index(1);
		rules->get_plural_index(3);
		memdelete(rules);
	}
	// Unbalanced parentheses and stray operators reach the evaluator, which
	// refuses them.
	for (const char *text : { "nplurals=2; plural=((n);", "nplurals=2; plural=n ==;", "nplurals=2; plural=?:;" }) {
		ErrorCapture errors;
		PluralRules *rules = PluralRules::parse(text);
		if (rules) {
			EXPECT_EQ(rules->get_plural_index(1), 0) << text;
			memdelete(rules);
		}
	}
}

TEST_F(PluralRulesTest, CacheKeepsTheLast64Counts) {
	// Every evaluation of this rule fails with a report, so reports show which
	// counts were evaluated and which came from the cache.
	ErrorCapture errors;
	PluralRules *rules = PluralRules::parse("nplurals=2; plural=10 / (n - n);");
	ASSERT_NE(rules, nullptr);
	for (int n = 0; n <= PluralRules::CACHE_CAPACITY; n++) {
		rules->get_plural_index(n);
	}
	const int after_fill = errors.count_reports();
	EXPECT_GT(after_fill, 0);

	// 1 is still cached (and moves to the front); 0 fell out.
	EXPECT_EQ(rules->get_plural_index(1), 0);
	EXPECT_EQ(errors.count_reports(), after_fill);
	EXPECT_EQ(rules->get_plural_index(0), 0);
	const int after_zero = errors.count_reports();
	EXPECT_GT(after_zero, after_fill);
	// Re-adding 0 pushed out the least recent count, 2, not 1.
	rules->get_plural_index(1);
	EXPECT_EQ(errors.count_reports(), after_zero);
	rules->get_plural_index(2);
	EXPECT_GT(errors.count_reports(), after_zero);
	memdelete(rules);
}
