#include "tests/drivers/accessibility/accessibility_driver_fixture.h"

#include "servers/text/text_server_dummy.h"

#include <string>

namespace {

// A text server whose one shaped line is described by the test: its runs,
// glyphs, word breaks and size.
class LineTextServer : public TextServerDummy {
	VXCLASS(LineTextServer, TextServerDummy);

public:
	struct Run {
		Vector2i range;
		String text;
		RID font;
		int32_t font_size = 16;
		String language;
	};
	std::vector<Run> runs;
	std::vector<Glyph> glyphs;
	PackedInt32Array word_breaks;
	Vector2 size;
	Vector2i range;
	RID font_rid = RID::from_uint64(77);

	Vector2 shaped_text_get_size(const RID &) const override { return size; }
	PackedInt32Array shaped_text_get_word_breaks(const RID &, int64_t, int64_t) const override { return word_breaks; }
	int64_t shaped_get_run_count(const RID &) const override { return int64_t(runs.size()); }
	String shaped_get_run_text(const RID &, int64_t p_index) const override { return runs[p_index].text; }
	Vector2i shaped_get_run_range(const RID &, int64_t p_index) const override { return runs[p_index].range; }
	RID shaped_get_run_font_rid(const RID &, int64_t p_index) const override { return runs[p_index].font; }
	int32_t shaped_get_run_font_size(const RID &, int64_t p_index) const override { return runs[p_index].font_size; }
	String shaped_get_run_language(const RID &, int64_t p_index) const override { return runs[p_index].language; }
	const Glyph *shaped_text_get_glyphs(const RID &) const override { return glyphs.empty() ? nullptr : glyphs.data(); }
	int64_t shaped_text_get_glyph_count(const RID &) const override { return int64_t(glyphs.size()); }
	Vector2i shaped_text_get_range(const RID &) const override { return range; }
	String font_get_name(const RID &p_font) const override { return p_font == font_rid ? String("Serif") : String(); }
	int64_t font_get_style(const RID &p_font) const override { return p_font == font_rid ? int64_t(FONT_BOLD) : 0; }
	int64_t font_get_weight(const RID &) const override { return 700; }

	// A run of plain text, one glyph of p_advance per character.
	void add_run(int p_start, const char *p_text, float p_advance = 10, RID p_font = RID()) {
		Run run;
		run.text = p_text;
		run.range = Vector2i(p_start, p_start + run.text.length());
		run.font = p_font;
		runs.push_back(run);
		for (int i = 0; i < run.text.length(); i++) {
			Glyph g;
			g.start = p_start + i;
			g.end = p_start + i + 1;
			g.count = 1;
			g.advance = p_advance;
			glyphs.push_back(g);
		}
		range.y = MAX(range.y, run.range.y);
	}
};

class AccessibilityTextEditTest : public AccessibilityDriverTest {
protected:
	TextServerManager *text_servers = nullptr;
	Ref<LineTextServer> ts;
	RID field;
	const RID shaped = RID::from_uint64(5);

	void SetUp() override {
		AccessibilityDriverTest::SetUp();
		TextServerManager::initialize_class();
		text_servers = memnew(TextServerManager);
		ts.instantiate();
		ts->size = Vector2(100, 20);
		text_servers->add_interface(ts);
		text_servers->set_primary_interface(ts);
		field = make_child(DisplayServer::ROLE_TEXT_FIELD);
	}
	void TearDown() override {
		text_servers->set_primary_interface(Ref<TextServer>());
		ts.unref();
		memdelete(text_servers);
		AccessibilityDriverTest::TearDown();
	}

	// Sends the field, listing its current children.
	void send_field() {
		pass0([&] { driver->accessibility_update_set_name(field, "Field"); });
	}
	// Builds the line and sends it; returns the run elements in order.
	std::vector<RID> build(bool p_is_last_line, const RID &p_shaped, float p_min_height = 12, RID *r_line = nullptr) {
		const RID line = driver->accessibility_create_sub_text_edit_elements(field, p_shaped, p_min_height, -1, p_is_last_line);
		send_field();
		if (r_line) {
			*r_line = line;
		}
		std::vector<RID> out;
		const AccessibilityNode *node = seen(line);
		if (node == nullptr) {
			ADD_FAILURE() << "line not sent";
			return out;
		}
		const LocalVector<AccessibilityNodeId> &children = node->list(AccessibilityRelationList::CHILDREN);
		for (uint32_t i = 0; i < children.size(); i++) {
			out.push_back(RID::from_uint64(children[i]));
		}
		return out;
	}
	static std::string text_of(const AccessibilityNode *p_node) {
		return p_node->texts[int(AccessibilityText::VALUE)].has_value() ? std::string(p_node->texts[int(AccessibilityText::VALUE)]->get_data()) : std::string("<unset>");
	}
	template <typename T>
	static std::vector<T> values(const std::optional<Vector<T>> &p_array) {
		std::vector<T> out;
		if (p_array.has_value()) {
			for (int i = 0; i < p_array->size(); i++) {
				out.push_back((*p_array)[i]);
			}
		}
		return out;
	}
};

} // namespace

TEST_F(AccessibilityTextEditTest, AnEmptyLineIsOneEndOfLineRun) {
	struct Case {
		bool last_line;
		const char *value;
		std::vector<float> positions;
	};
	const Case cases[] = {
		{ false, "\n", { 0.0f } },
		{ true, "", {} },
	};
	for (const Case &c : cases) {
		RID line;
		const std::vector<RID> runs = build(c.last_line, RID(), 12, &line);
		EXPECT_EQ(*seen(line)->bounds, (AccessibilityRect { 0, 0, 0, 12 }));
		EXPECT_EQ(seen(line)->role, AccessibilityAdapterRole::GENERIC_CONTAINER);
		ASSERT_EQ(runs.size(), 1u);
		const AccessibilityNode *eol = seen(runs[0]);
		EXPECT_EQ(eol->role, AccessibilityAdapterRole::TEXT_RUN);
		EXPECT_EQ(text_of(eol), c.value);
		EXPECT_EQ(values(eol->character_positions), c.positions);
		EXPECT_EQ(eol->character_lengths.has_value(), !c.last_line);
		EXPECT_EQ(*eol->bounds, (AccessibilityRect { 0, 0, 1, 12 }));
		EXPECT_EQ(eol->text_direction, AccessibilityTextDirection::LEFT_TO_RIGHT);
		driver->accessibility_free_element(line);
	}
}

TEST_F(AccessibilityTextEditTest, RunsCarryTheirTextGeometryAndFont) {
	ts->add_run(0, "Hi, ", 5);
	ts->add_run(4, "World", 10, ts->font_rid);
	// An empty run makes no element.
	ts->runs.push_back({ Vector2i(9, 9), String(), RID(), 16, String() });
	ts->runs[0].language = "en";
	ts->size = Vector2(70, 30);

	RID line;
	const std::vector<RID> runs = build(false, shaped, 12, &line);
	EXPECT_EQ(*seen(line)->bounds, (AccessibilityRect { 0, 0, 70, 30 }));
	ASSERT_EQ(runs.size(), 3u);
	const AccessibilityNode *hi = seen(runs[0]);
	const AccessibilityNode *world = seen(runs[1]);
	const AccessibilityNode *eol = seen(runs[2]);
	EXPECT_EQ(text_of(hi), "Hi, ");
	EXPECT_EQ(text_of(world), "World");
	EXPECT_EQ(text_of(eol), "\n");
	EXPECT_EQ(values(hi->character_positions), (std::vector<float> { 0, 5, 10, 20 }));
	EXPECT_EQ(values(hi->character_widths), (std::vector<float> { 5, 5, 5, 1 }));
	EXPECT_EQ(values(world->character_positions), (std::vector<float> { 0, 10, 20, 30, 50 }));
	EXPECT_EQ(*hi->bounds, (AccessibilityRect { 0, 0, 20, 30 }));
	EXPECT_EQ(*world->bounds, (AccessibilityRect { 20, 0, 70, 30 }));
	EXPECT_EQ(*eol->bounds, (AccessibilityRect { 70, 0, 71, 30 }));
	EXPECT_EQ(hi->get_text(AccessibilityText::LANGUAGE), "en");
	EXPECT_FALSE(hi->has_text(AccessibilityText::FONT_FAMILY));
	EXPECT_EQ(world->get_text(AccessibilityText::FONT_FAMILY), "Serif");
	EXPECT_TRUE(world->has_flag(AccessibilityNodeFlag::BOLD));
	EXPECT_FALSE(world->has_flag(AccessibilityNodeFlag::ITALIC));
	EXPECT_EQ(world->reals[int(AccessibilityReal::FONT_WEIGHT)], 700.0);
	EXPECT_EQ(world->reals[int(AccessibilityReal::FONT_SIZE)], 16.0);
	EXPECT_TRUE(world->supports_action(AccessibilityAdapterAction::SCROLL_INTO_VIEW));

	// The last line ends without an end-of-line run.
	driver->accessibility_free_element(line);
	EXPECT_EQ(build(true, shaped).size(), 2u);
}

TEST_F(AccessibilityTextEditTest, RunsComeInStartOrderWithTheirNeighboursLinked) {
	ts->add_run(6, "right", 10);
	ts->add_run(0, "left ", 10);
	ts->glyphs.clear();
	ts->range = Vector2i(0, 11);
	const std::vector<RID> runs = build(false, shaped);
	ASSERT_EQ(runs.size(), 3u);
	const AccessibilityNode *nodes[3] = { seen(runs[0]), seen(runs[1]), seen(runs[2]) };
	EXPECT_EQ(text_of(nodes[0]), "left ");
	EXPECT_EQ(text_of(nodes[1]), "right");
	EXPECT_EQ(text_of(nodes[2]), "\n");
	EXPECT_FALSE(nodes[0]->relations[int(AccessibilityRelation::PREVIOUS_ON_LINE)].has_value());
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(nodes[i]->relations[int(AccessibilityRelation::NEXT_ON_LINE)], runs[i + 1].get_id()) << i;
		EXPECT_EQ(nodes[i + 1]->relations[int(AccessibilityRelation::PREVIOUS_ON_LINE)], runs[i].get_id()) << i;
	}
	EXPECT_FALSE(nodes[2]->relations[int(AccessibilityRelation::NEXT_ON_LINE)].has_value());
}

TEST_F(AccessibilityTextEditTest, WordLengthsSplitAt255AndIgnoreAWordStartAtTheRunStart) {
	struct Case {
		const char *what;
		int length;
		std::vector<int32_t> breaks; // Pairs of word start and end.
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		{ "300 characters, no word start inside", 300, {}, { 255, 45 } },
		{ "word start at the run start", 10, { 0, 4, 5, 10 }, { 5, 5 } },
		{ "word start beyond the run", 6, { 3, 5, 20, 25 }, { 3, 3 } },
	};
	for (const Case &c : cases) {
		ts->runs.clear();
		ts->glyphs.clear();
		ts->add_run(0, std::string(c.length, 'a').c_str(), 1);
		ts->word_breaks.clear();
		for (int32_t b : c.breaks) {
			ts->word_breaks.push_back(b);
		}
		RID line;
		const std::vector<RID> runs = build(true, shaped, 12, &line);
		ASSERT_EQ(runs.size(), 1u) << c.what;
		EXPECT_EQ(values(seen(runs[0])->word_lengths), c.expected) << c.what;
		driver->accessibility_free_element(line);
	}
}

TEST_F(AccessibilityTextEditTest, GlyphClustersShareOrSumTheirAdvance) {
	ts->add_run(0, "abcd", 10);
	ts->glyphs.clear();
	// "a" drawn with two glyphs; "bc" one ligature glyph; "d" a cluster whose
	// count is 0 (the walk must still move on) repeated twice.
	Glyph a1 {};
	a1.start = 0, a1.end = 1, a1.count = 2, a1.advance = 6;
	Glyph a2 {};
	a2.start = 0, a2.end = 1, a2.count = 0, a2.advance = 4;
	Glyph bc {};
	bc.start = 1, bc.end = 3, bc.count = 1, bc.advance = 20;
	Glyph d {};
	d.start = 3, d.end = 4, d.count = 0, d.repeat = 2, d.advance = 3;
	ts->glyphs = { a1, a2, bc, d };
	const std::vector<RID> runs = build(true, shaped);
	ASSERT_EQ(runs.size(), 1u);
	const AccessibilityNode *run = seen(runs[0]);
	EXPECT_EQ(values(run->character_positions), (std::vector<float> { 0, 10, 20, 36 }));
	EXPECT_EQ(values(run->character_widths), (std::vector<float> { 10, 10, 10, 1 }));
	EXPECT_EQ(*run->bounds, (AccessibilityRect { 0, 0, 36, 20 }));
}

TEST_F(AccessibilityTextEditTest, AClusterOutsideTheRunIsReportedAndLeftAtZero) {
	ts->add_run(0, "ab", 10);
	ts->glyphs[1].end = 3; // Claims a character the run does not hold.
	ErrorCapture errors;
	const std::vector<RID> runs = build(true, shaped);
	EXPECT_TRUE(errors.contains("Condition \"index < 0 || index >= t.length()\" is true. Continuing."));
	ASSERT_EQ(runs.size(), 1u);
	EXPECT_EQ(values(seen(runs[0])->character_positions), (std::vector<float> { 0, 20 }));
}

TEST_F(AccessibilityTextEditTest, ALineAtAnIndexOutOfRangeIsStillFreedWithItsParent) {
	const RID before = driver->accessibility_create_sub_element(field, DisplayServer::ROLE_BUTTON, -1);
	ErrorCapture errors;
	const RID line = driver->accessibility_create_sub_text_edit_elements(field, RID(), 10, 5, false);
	EXPECT_EQ(errors.count_reports(), 1u);
	ASSERT_TRUE(line.is_valid());
	send_field();
	const LocalVector<AccessibilityNodeId> &children = seen(field)->list(AccessibilityRelationList::CHILDREN);
	ASSERT_EQ(children.size(), 2u);
	EXPECT_EQ(children[0], before.get_id());
	EXPECT_EQ(children[1], line.get_id());
	const RID run = RID::from_uint64(seen(line)->list(AccessibilityRelationList::CHILDREN)[0]);

	driver->accessibility_free_element(field);
	EXPECT_FALSE(driver->accessibility_has_element(line));
	EXPECT_FALSE(driver->accessibility_has_element(run));

	EXPECT_FALSE(driver->accessibility_create_sub_text_edit_elements(field, RID(), 10, -1, false).is_valid());
	EXPECT_TRUE(errors.contains("Parameter \"parent_ae\" is null."));
}

TEST_F(AccessibilityTextEditTest, TextSelectionResolvesCharactersToRuns) {
	ts->add_run(0, "Hello", 10);
	ts->add_run(5, " you", 10);
	RID line;
	const std::vector<RID> runs = build(true, shaped, 12, &line);
	ASSERT_EQ(runs.size(), 2u);

	struct Case {
		int start;
		int end;
		AccessibilityTextPosition anchor;
		AccessibilityTextPosition focus;
	};
	const Case cases[] = {
		// Both ends of a run hold the character: 5 is still the first run's.
		{ 5, 6, { runs[0].get_id(), 5 }, { runs[1].get_id(), 1 } },
		{ 0, 9, { runs[0].get_id(), 0 }, { runs[1].get_id(), 4 } },
		// A start no run holds: node 0, character unchanged.
		{ 40, 2, { 0, 40 }, { runs[0].get_id(), 2 } },
	};
	for (const Case &c : cases) {
		pass0([&] { driver->accessibility_update_set_text_selection(field, line, c.start, line, c.end); });
		const AccessibilityNode *node = seen(field);
		ASSERT_TRUE(node->text_selection.has_value()) << c.start;
		EXPECT_EQ(node->text_selection->anchor, c.anchor) << c.start;
		EXPECT_EQ(node->text_selection->focus, c.focus) << c.start;
	}

	pass0([&] {
		driver->accessibility_update_set_name(field, "Field");
		ErrorCapture errors;
		driver->accessibility_update_set_text_selection(field, line, 40, line, 50);
		EXPECT_TRUE(errors.contains("Condition \"start_rid.is_null() && end_rid.is_null()\" is true."));
		const RID foreign = root(1);
		driver->accessibility_update_set_text_selection(field, foreign, 0, line, 0);
		EXPECT_TRUE(errors.contains("Condition \"start_ae->window_id != ae->window_id\" is true."));
	});
	EXPECT_FALSE(seen(field)->text_selection.has_value());
}
