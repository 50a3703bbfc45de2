// Engine methods whose arguments are flag sets, called from scripts: the
// script hands over plain integers (or its constants combined) and the
// method sees the same bits.
#include "tests/modules/vxscript/vxscript_runner.h"
#include "tests/servers/text/fake_text_server.h"

#include <gtest/gtest.h>

namespace {

class VXScriptFlagArguments : public VXScriptRunner {
protected:
	// The text server classes, registered before the language lists the
	// engine classes so scripts can name their constants.
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<TextServer>();
		ClassDB::register_class<TextServerExtension>();
		ClassDB::register_class<TextServerDummy>();
		VXScriptRunner::SetUpTestSuite();
	}
};

TEST_F(VXScriptFlagArguments, IntegerFlagSetsReachTheMethod) {
	Ref<VXScript> script = load("flags.vx",
			"extends RefCounted\n"
			"func words(ts: Object, flags: int, skip: int) -> PackedInt32Array:\n"
			"\treturn ts.shaped_text_get_word_breaks(RID(), flags, skip)\n"
			"func default_words(ts: Object) -> PackedInt32Array:\n"
			"\treturn ts.shaped_text_get_word_breaks(RID())\n"
			"func named_words(ts: Object) -> PackedInt32Array:\n"
			"\treturn ts.shaped_text_get_word_breaks(RID(), TextServer.GRAPHEME_IS_SPACE | TextServer.GRAPHEME_IS_PUNCTUATION, 0)\n"
			"func lines(ts: Object, width: float, flags: int) -> PackedInt32Array:\n"
			"\treturn ts.shaped_text_get_line_breaks(RID(), width, 0, flags)\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	const Variant object = instantiate(script);

	Ref<FakeTextServer> ts = memnew(FakeTextServer);
	ts->set_text("ab, cd");
	const Variant server(ts.ptr());

	const struct {
		int64_t flags;
		int64_t skip;
		PackedInt32Array expected;
	} word_cases[] = {
		{ TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_PUNCTUATION, 0, PackedInt32Array({ 0, 2, 4, 6 }) },
		{ TextServer::GRAPHEME_IS_SPACE, 0, PackedInt32Array({ 0, 3, 4, 6 }) },
		{ TextServer::GRAPHEME_IS_SPACE, TextServer::GRAPHEME_IS_SPACE, PackedInt32Array({ 0, 6 }) },
		{ 0, 0, PackedInt32Array({ 0, 6 }) },
	};
	for (const auto &c : word_cases) {
		EXPECT_EQ(PackedInt32Array(call(object, "words", { server, c.flags, c.skip })), c.expected) << c.flags << " " << c.skip;
	}
	EXPECT_EQ(PackedInt32Array(call(object, "default_words", { server })), PackedInt32Array({ 0, 2, 4, 6 }));
	EXPECT_EQ(PackedInt32Array(call(object, "named_words", { server })), PackedInt32Array({ 0, 2, 4, 6 }));

	// Word-bound breaking at a width of three glyphs, and the same with
	// mandatory breaks only (no soft break is taken).
	const int64_t word_bound = TextServer::BREAK_MANDATORY | TextServer::BREAK_WORD_BOUND;
	EXPECT_EQ(PackedInt32Array(call(object, "lines", { server, 30.0, word_bound })), ts->shaped_text_get_line_breaks(RID(), 30.0, 0, word_bound));
	EXPECT_EQ(PackedInt32Array(call(object, "lines", { server, 30.0, int64_t(TextServer::BREAK_MANDATORY) })), PackedInt32Array({ 0, 6 }));
	EXPECT_NE(ts->shaped_text_get_line_breaks(RID(), 30.0, 0, word_bound), PackedInt32Array({ 0, 6 }));
}

} // namespace
