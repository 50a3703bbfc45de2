#include "servers/text/text_server_dummy.h"
#include "servers/text/text_server_extension.h"
#include "tests/servers/text/fake_text_server.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/support/flag_set_info.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TextServerExtensionTest : public ::testing::Test {
protected:
	void SetUp() override {
		TextServerExtension::initialize_class();
		TextServerDummy::initialize_class();
	}
};

using Scripted = ScriptedObject<TextServerExtension>;

TEST_F(TextServerExtensionTest, UnsuppliedOperationsAnswerTheirDefaults) {
	Ref<TextServerExtension> ts;
	ts.instantiate();
	const RID rid;
	{
		ErrorCapture errors;
		EXPECT_EQ(ts->get_name(), "Unknown");
		EXPECT_TRUE(errors.contains("Required virtual method TextServerExtension::_get_name must be overridden before calling."));
		EXPECT_TRUE(errors.contains("_vxvirtual__get_name_call (servers/text/text_server_extension"));
	}
	{
		// Reported once per process, whichever instance misses it next.
		Ref<TextServerExtension> other;
		other.instantiate();
		ErrorCapture errors;
		EXPECT_EQ(other->get_name(), "Unknown");
		EXPECT_EQ(ts->get_name(), "Unknown");
		EXPECT_EQ(errors.count_reports(), 0u);
	}

	// Optional overridables: their defaults, silently.
	ErrorCapture errors;
	EXPECT_EQ(ts->font_get_weight(rid), 400);
	EXPECT_EQ(ts->font_get_stretch(rid), 100);
	EXPECT_EQ(ts->font_get_face_count(rid), 1);
	EXPECT_EQ(ts->font_get_oversampling(rid), -1.0);
	EXPECT_TRUE(ts->font_get_keep_rounding_remainders(rid));
	EXPECT_EQ(ts->font_get_transform(rid), Transform2D());
	EXPECT_EQ(ts->shaped_text_get_inferred_direction(rid), TextServer::DIRECTION_LTR);
	EXPECT_EQ(ts->shaped_get_run_direction(rid, 0), TextServer::DIRECTION_LTR);
	EXPECT_EQ(ts->is_confusable("a", PackedStringArray()), -1);
	EXPECT_EQ(ts->string_to_upper("abc"), "abc");
	EXPECT_EQ(ts->string_to_title("abc", "en"), "abc");
	EXPECT_EQ(ts->font_get_global_oversampling(), 1.0);
	// Fallbacks to the shared bodies.
	EXPECT_EQ(ts->name_to_tag("custom_abc"), ts->TextServer::name_to_tag("custom_abc"));
	EXPECT_EQ(ts->get_hex_code_box_size(16, 65), Vector2(8, 15));
	EXPECT_TRUE(ts->is_valid_identifier("a_1"));
	EXPECT_EQ(errors.count_reports(), 0u);

	// A required one with a result beyond the zero value.
	EXPECT_EQ(ts->shaped_text_get_ellipsis_glyph_count(rid), -1);
	EXPECT_EQ(ts->shaped_get_span_object(rid, 0), Variant(false));
	EXPECT_EQ(ts->format_number("12.5"), ts->TextServer::format_number("12.5"));
}

TEST_F(TextServerExtensionTest, ScriptSuppliesOverridables) {
	Scripted s;
	s.script->methods["_get_name"] = [](const Variant **, int, Callable::CallError &) { return Variant("Scripted"); };
	s.script->methods["_font_get_weight"] = [](const Variant **p_args, int p_count, Callable::CallError &) {
		return Variant(p_count == 1 && p_args[0]->get_type() == Variant::RID ? 700 : -1);
	};
	// Global oversampling never reaches the script.
	s.script->methods["_font_get_global_oversampling"] = [](const Variant **, int, Callable::CallError &) { return Variant(3.0); };
	s.script->methods["_string_to_upper"] = [](const Variant **p_args, int p_count, Callable::CallError &) {
		return Variant(p_count == 2 ? String(*p_args[0]) + "!" + String(*p_args[1]) : String());
	};

	ErrorCapture errors;
	EXPECT_EQ(s.object->get_name(), "Scripted");
	EXPECT_EQ(s.object->font_get_weight(RID()), 700);
	EXPECT_EQ(s.object->font_get_global_oversampling(), 1.0);
	EXPECT_EQ(s.object->string_to_upper("x", "de"), "x!de");
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(TextServerExtensionTest, FailingScriptCallCountsAsUnsupplied) {
	Scripted s;
	// Wrong arity: the call fails, so the required method is missing.
	s.script->methods["_has_feature"] = [](const Variant **, int p_count, Callable::CallError &r_error) {
		if (p_count != 0) {
			r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		}
		return Variant(true);
	};
	ErrorCapture errors;
	EXPECT_FALSE(s.object->has_feature(TextServer::FEATURE_SHAPING));
	EXPECT_TRUE(errors.contains("TextServerExtension::_has_feature must be overridden"));
}

TEST_F(TextServerExtensionTest, ScriptCannotHandBackGlyphAddresses) {
	Scripted s;
	s.script->methods["_shaped_text_get_glyph_count"] = [](const Variant **, int, Callable::CallError &) { return Variant(3); };
	s.script->methods["_shaped_text_get_glyphs"] = [](const Variant **, int, Callable::CallError &) { return Variant(int64_t(0x1000)); };
	s.script->methods["_shaped_text_get_carets"] = [](const Variant **p_args, int p_count, Callable::CallError &) {
		// The record arrives as an address the script can do nothing with.
		return Variant(p_count == 3 && p_args[2]->get_type() == Variant::INT);
	};
	ErrorCapture errors;
	EXPECT_EQ(s.object->shaped_text_get_glyphs(RID()), nullptr);
	EXPECT_TRUE(s.object->_shaped_text_get_glyphs_wrapper(RID()).is_empty());
	EXPECT_GE(errors.count_reports(), 1u);
	// The script's caret overridable ran and wrote nothing: a zero record.
	const CaretInfo caret = s.object->shaped_text_get_carets(RID(), 0);
	EXPECT_EQ(caret.leading_caret, Rect2());
	EXPECT_EQ(caret.trailing_direction, TextServer::DIRECTION_AUTO);
	EXPECT_EQ(s.script->received.back().method, "_shaped_text_get_carets");
}

TEST_F(TextServerExtensionTest, OverridablesAreRegisteredWithTheirFlags) {
	List<MethodInfo> methods;
	ClassDB::get_virtual_methods("TextServerExtension", &methods, true);
	int required = 0;
	int total = 0;
	const MethodInfo *carets = nullptr;
	const MethodInfo *has = nullptr;
	const MethodInfo *has_feature = nullptr;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		const MethodInfo &mi = e->get();
		total++;
		if (mi.flags & METHOD_FLAG_VIRTUAL_REQUIRED) {
			required++;
		}
		if (mi.name == "_shaped_text_get_carets") {
			carets = &mi;
		} else if (mi.name == "_has") {
			has = &mi;
		} else if (mi.name == "_has_feature") {
			has_feature = &mi;
		}
	}
	EXPECT_EQ(total, 241);
	// Registration follows the families of overridables, not the slot order.
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		names.push_back(String(e->get().name).utf8().get_data());
	}
	const auto position = [&names](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	EXPECT_EQ(position("_has_feature"), 0);
	EXPECT_EQ(position("_shaped_text_get_ellipsis_glyphs"), position("_shaped_text_get_ellipsis_glyph_count") + 1);
	EXPECT_EQ(position("_shaped_text_draw"), position("_shaped_text_hit_test_position") + 1);
	EXPECT_EQ(position("_shaped_text_get_grapheme_bounds"), position("_shaped_text_draw_outline") + 1);
	EXPECT_EQ(position("_string_get_word_breaks"), position("_is_valid_letter") + 1);
	EXPECT_EQ(position("_strip_diacritics"), position("_percent_sign") + 1);
	EXPECT_EQ(position("_cleanup"), 240);
	// Const unless the name says the overridable changes something.
	const char *const changing_parts[] = { "_set_", "_clear", "_remove", "_render", "_add_", "_resize_", "_duplicate" };
	const char *const changing_names[] = { "_has", "_load_support_data", "_font_get_language_support_override", "_font_get_language_support_overrides", "_font_get_script_support_override", "_font_get_script_support_overrides", "_reference_oversampling_level", "_unreference_oversampling_level", "_shaped_text_fit_to_width", "_shaped_text_tab_align", "_shaped_text_shape", "_shaped_text_update_breaks", "_shaped_text_update_justification_ops", "_shaped_text_sort_logical", "_shaped_text_overrun_trim_to_width", "_cleanup" };
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		const String name = e->get().name;
		bool changing = name.begins_with("_create") || name.begins_with("_free");
		for (const char *part : changing_parts) {
			changing = changing || name.contains(part);
		}
		for (const char *exact : changing_names) {
			changing = changing || name == exact;
		}
		EXPECT_EQ((e->get().flags & METHOD_FLAG_CONST) == 0, changing) << name.utf8().get_data();
	}
	EXPECT_EQ(required, 86);
	ASSERT_NE(carets, nullptr);
	ASSERT_EQ(carets->arguments.size(), 3);
	EXPECT_EQ(carets->arguments[2].name, "caret");
	EXPECT_EQ(carets->arguments[2].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(carets->arguments[2].hint_string, "CaretInfo");
	ASSERT_NE(has, nullptr);
	EXPECT_EQ(has->flags & METHOD_FLAG_CONST, 0u);
	ASSERT_NE(has_feature, nullptr);
	EXPECT_NE(has_feature->flags & METHOD_FLAG_CONST, 0u);
	EXPECT_EQ(has_feature->arguments[0].class_name, StringName("TextServer.Feature"));

	// The older drawing forms sit beside the current ones.
	const Vector<uint32_t> older = ClassDB::get_virtual_method_compatibility_hashes("TextServerExtension", "_shaped_text_draw");
	ASSERT_EQ(older.size(), 1);
	EXPECT_NE(older[0], TextServerExtension::_vxvirtual__shaped_text_draw_get_method_info().get_compatibility_hash());
	EXPECT_EQ(ClassDB::get_virtual_method_compatibility_hashes("TextServerExtension", "_font_draw_glyph_outline").size(), 1);
	EXPECT_TRUE(ClassDB::get_virtual_method_compatibility_hashes("TextServerExtension", "_get_name").is_empty());
}

TEST_F(TextServerExtensionTest, InterfaceBindingsCarryNamesAndDefaults) {
	MethodBind *add_object = ClassDB::get_method("TextServer", "shaped_text_add_object");
	ASSERT_NE(add_object, nullptr);
	EXPECT_EQ(add_object->get_argument_count(), 6);
	ASSERT_EQ(add_object->get_default_argument_count(), 3);
	EXPECT_EQ(add_object->get_default_arguments()[0], Variant(5));
	EXPECT_EQ(add_object->get_default_arguments()[1], Variant(1));

	MethodBind *draw = ClassDB::get_method("TextServer", "shaped_text_draw");
	ASSERT_NE(draw, nullptr);
	ASSERT_EQ(draw->get_default_argument_count(), 4);
	// An integer default for a float argument stays an integer.
	EXPECT_EQ(draw->get_default_arguments()[0].get_type(), Variant::INT);

	MethodBind *create = ClassDB::get_method("TextServer", "create_shaped_text");
	ASSERT_NE(create, nullptr);
	EXPECT_EQ(create->get_default_arguments()[1], Variant(int64_t(TextServer::ORIENTATION_HORIZONTAL)));

	// Native-only operations stay out of the script interface; the record
	// operations are there in their script forms.
	EXPECT_EQ(ClassDB::get_method("TextServer", "font_set_data_ptr"), nullptr);
	EXPECT_EQ(ClassDB::get_method("TextServer", "cleanup"), nullptr);
	EXPECT_NE(ClassDB::get_method("TextServer", "shaped_text_get_glyphs"), nullptr);
	EXPECT_NE(ClassDB::get_method("TextServer", "shaped_text_has_visible_chars"), nullptr);
	EXPECT_FALSE(ClassDB::get_method_compatibility_hashes("TextServer", "font_draw_glyph").is_empty());
	EXPECT_FALSE(ClassDB::get_method_compatibility_hashes("TextServer", "shaped_text_get_word_breaks").is_empty());
}

TEST_F(TextServerExtensionTest, FlagSetsAndAlignmentsAreDescribedByTheirEnumerations) {
	const bool BITS = true;
	const bool ENUM = false;
	const struct {
		const char *method;
		int argument; // -1: the result.
		bool flag_set;
		const char *class_name;
	} cases[] = {
		{ "font_set_style", 1, BITS, "TextServer.FontStyle" },
		{ "font_get_style", -1, BITS, "TextServer.FontStyle" },
		{ "shaped_text_fit_to_width", 2, BITS, "TextServer.JustificationFlag" },
		{ "shaped_text_get_line_breaks", 3, BITS, "TextServer.LineBreakFlag" },
		{ "shaped_text_get_line_breaks_adv", 4, BITS, "TextServer.LineBreakFlag" },
		{ "shaped_text_get_word_breaks", 1, BITS, "TextServer.GraphemeFlag" },
		{ "shaped_text_get_word_breaks", 2, BITS, "TextServer.GraphemeFlag" },
		{ "shaped_text_overrun_trim_to_width", 2, BITS, "TextServer.TextOverrunFlag" },
		{ "shaped_text_add_object", 3, ENUM, "InlineAlignment" },
		{ "shaped_text_resize_object", 3, ENUM, "InlineAlignment" },
		{ "create_shaped_text", 0, ENUM, "TextServer.Direction" },
	};
	for (const auto &c : cases) {
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_method_info("TextServer", c.method, &info)) << c.method;
		ASSERT_LT(c.argument, int(info.arguments.size())) << c.method;
		const PropertyInfo &p = c.argument < 0 ? info.return_info : info.arguments[c.argument];
		const std::string where = std::string(c.method) + " " + std::to_string(c.argument);
		if (c.flag_set) {
			expect_flag_set_info(p, c.class_name, where.c_str());
		} else {
			expect_enum_info(p, c.class_name, where.c_str());
		}
	}
	// Flag defaults reach scripts as the integers they stand for.
	MethodBind *line_breaks = ClassDB::get_method("TextServer", "shaped_text_get_line_breaks");
	ASSERT_NE(line_breaks, nullptr);
	EXPECT_EQ(line_breaks->get_default_arguments()[1], Variant(int64_t(TextServer::BREAK_MANDATORY | TextServer::BREAK_WORD_BOUND)));

	// The overridables describe their flag sets the same way.
	const MethodInfo overridable = TextServerExtension::_vxvirtual__shaped_text_get_line_breaks_get_method_info();
	ASSERT_EQ(overridable.arguments.size(), 4);
	expect_flag_set_info(overridable.arguments[3], "TextServer.LineBreakFlag", "_shaped_text_get_line_breaks");
	expect_flag_set_info(TextServerExtension::_vxvirtual__font_get_style_get_method_info().return_info, "TextServer.FontStyle", "_font_get_style");
	expect_enum_info(TextServerExtension::_vxvirtual__shaped_text_add_object_get_method_info().arguments[3], "InlineAlignment", "_shaped_text_add_object");

	for (const char *flags : { "FontStyle", "JustificationFlag", "LineBreakFlag", "GraphemeFlag", "TextOverrunFlag" }) {
		EXPECT_TRUE(ClassDB::is_enum_bitfield("TextServer", flags)) << flags;
	}
	for (const char *plain : { "Direction", "AutowrapMode", "OverrunBehavior", "Feature" }) {
		EXPECT_FALSE(ClassDB::is_enum_bitfield("TextServer", plain)) << plain;
	}
}

TEST_F(TextServerExtensionTest, DummyAnswersEmpty) {
	Ref<TextServerDummy> ts;
	ts.instantiate();
	ErrorCapture errors;
	EXPECT_EQ(ts->get_name(), "Dummy");
	EXPECT_EQ(ts->get_features(), 0);
	EXPECT_FALSE(ts->has_feature(TextServer::FEATURE_SHAPING));
	const RID font = ts->create_font();
	const RID shaped = ts->create_shaped_text();
	EXPECT_FALSE(font.is_valid());
	EXPECT_FALSE(shaped.is_valid());
	EXPECT_FALSE(ts->has(font));
	EXPECT_FALSE(ts->shaped_text_add_string(shaped, "abc", VXTypedArray<RID>(), 16));
	EXPECT_EQ(ts->font_get_glyph_advance(font, 16, 65), Vector2());
	EXPECT_EQ(ts->font_get_texture_image(font, Vector2i(16, 0), 0), Ref<Image>());
	EXPECT_EQ(ts->shaped_text_get_ellipsis_glyph_count(shaped), -1);
	EXPECT_EQ(ts->shaped_text_get_object_glyph(shaped, Variant()), -1);
	EXPECT_TRUE(ts->_shaped_text_get_glyphs_wrapper(shaped).is_empty());
	EXPECT_TRUE(ts->_shaped_text_get_ellipsis_glyphs_wrapper(shaped).is_empty());
	EXPECT_FALSE(ts->shaped_text_has_visible_chars(shaped));
	const CaretInfo caret = ts->shaped_text_get_carets(shaped, 0);
	EXPECT_EQ(caret.leading_caret, Rect2());
	EXPECT_EQ(caret.trailing_caret, Rect2());
	EXPECT_EQ(caret.leading_direction, TextServer::DIRECTION_AUTO);
	EXPECT_EQ(ts->shaped_text_get_line_breaks(shaped, 100), PackedInt32Array({ 0, 0 }));
	ts->shaped_text_draw(shaped, RID(), Vector2());
	EXPECT_EQ(errors.count_reports(), 0u);

	// Left to the extension: a required overridable the dummy lacks.
	EXPECT_EQ(ts->shaped_get_text(shaped), String());
	EXPECT_TRUE(errors.contains("TextServerDummy::_shaped_get_text must be overridden"));
}

TEST(TextServerBodies, HexBoxSizeLettersAndVisibleChars) {
	FakeTextServer ts;
	struct Box {
		int64_t size;
		int64_t code;
		Vector2 expected;
	};
	const Box boxes[] = {
		{ 16, 65, Vector2(8, 15) },
		{ 30, 8364, Vector2(24, 30) },
		{ 7, 0x1F600, Vector2(16, 15) },
		{ 22, 255, Vector2(8, 15) }, // 22 / 15 rounds down to 1
		{ 23, 256, Vector2(24, 30) }, // 23 / 15 rounds up to 2
	};
	for (const Box &b : boxes) {
		EXPECT_EQ(ts.get_hex_code_box_size(b.size, b.code), b.expected) << b.size << " " << b.code;
	}

	EXPECT_TRUE(ts.is_valid_letter('A'));
	EXPECT_TRUE(ts.is_valid_letter(0x0345)); // a mark that spells a letter
	EXPECT_TRUE(ts.is_valid_letter(0x4E00));
	EXPECT_FALSE(ts.is_valid_letter('0'));
	EXPECT_FALSE(ts.is_valid_letter(' '));
	EXPECT_TRUE(ts.is_valid_letter((uint64_t(1) << 32) | 'A')); // only the low 32 bits count

	EXPECT_FALSE(ts.is_valid_identifier(""));
	EXPECT_FALSE(ts.is_valid_identifier("1a"));
	EXPECT_TRUE(ts.is_valid_identifier("_a1"));
	EXPECT_FALSE(ts.is_valid_identifier("a-b"));

	ts.set_text("ab");
	EXPECT_TRUE(ts.shaped_text_has_visible_chars(RID()));
	ts.glyphs[0].index = 0;
	ts.glyphs[1].flags |= TextServer::GRAPHEME_IS_VIRTUAL;
	EXPECT_FALSE(ts.shaped_text_has_visible_chars(RID()));
}

} // namespace
