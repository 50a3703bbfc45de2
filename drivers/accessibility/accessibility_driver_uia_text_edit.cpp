// One line of a text field as accessibility elements: a line container under
// the control's element and one text run per non-empty run of the shaped
// text (plus an end-of-line run), each carrying its text, per-character byte
// lengths, word lengths, character positions and widths, font facts and
// bounds in the line's coordinates.
#include "drivers/accessibility/accessibility_driver_uia.h"

#include "drivers/accessibility/accessibility_driver_uia_internal.h"

#include "core/templates/sort_array.h"
#include "servers/text/text_server.h"

namespace {

// Appends p_length to the word lengths as pieces of at most 255 characters.
void append_word_length(Vector<uint8_t> &r_lengths, int64_t p_length) {
	while (p_length > 255) {
		r_lengths.push_back(255);
		p_length -= 255;
	}
	if (p_length > 0) {
		r_lengths.push_back(uint8_t(p_length));
	}
}

} // namespace

RID AccessibilityDriverUIA::accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos, bool p_is_last_line) {
	AccessibilityElement *parent_ae = rid_owner.get_or_null(p_parent_rid);
	ERR_FAIL_NULL_V(parent_ae, RID());
	WindowData *wd = windows.getptr(parent_ae->window_id);
	ERR_FAIL_NULL_V(wd, RID());
	Ref<TextServer> ts;
	if (p_shaped_text.is_valid()) {
		TextServerManager *manager = TextServerManager::get_singleton();
		ERR_FAIL_NULL_V(manager, RID());
		ts = manager->get_primary_interface();
		ERR_FAIL_COND_V(ts.is_null(), RID());
	}

	AccessibilityElement *root_ae = _new_sub_element(parent_ae, p_parent_rid, AccessibilityAdapterRole::GENERIC_CONTAINER);
	const RID root_rid = rid_owner.make_rid(root_ae);
	_insert_child(parent_ae, root_rid, p_insert_pos);
	wd->update.insert(root_rid, true);

	double run_off_x = 0.0;
	double line_height = p_min_height;
	int64_t run_count = 0;
	int64_t line_end = 0;
	LocalVector<AccessibilityElement *> text_elements;

	if (!p_shaped_text.is_valid()) {
		root_ae->node->bounds = AccessibilityRect { 0, 0, 0, double(p_min_height) };
	} else {
		const Vector2 size = ts->shaped_text_get_size(p_shaped_text);
		line_height = MAX(double(p_min_height), double(size.y));
		const PackedInt32Array words = ts->shaped_text_get_word_breaks(p_shaped_text, TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_PUNCTUATION, TextServer::GRAPHEME_IS_VIRTUAL);
		run_count = ts->shaped_get_run_count(p_shaped_text);
		const Glyph *gl = ts->shaped_text_get_glyphs(p_shaped_text);
		const int64_t gl_count = gl != nullptr ? ts->shaped_text_get_glyph_count(p_shaped_text) : 0;
		line_end = ts->shaped_text_get_range(p_shaped_text).y;
		root_ae->node->bounds = AccessibilityRect { 0, 0, double(size.x), line_height };

		int64_t gl_index = 0;
		for (int64_t i = 0; i < run_count; i++) {
			const Vector2i range = ts->shaped_get_run_range(p_shaped_text, i);
			const String t = ts->shaped_get_run_text(p_shaped_text, i);
			if (t.is_empty()) {
				continue;
			}
			AccessibilityElement *ae = _new_sub_element(root_ae, root_rid, AccessibilityAdapterRole::TEXT_RUN);
			ae->run = Vector3i(range.x, range.y, int32_t(i));
			text_elements.push_back(ae);
			AccessibilityNode *node = ae->node;

			Vector<uint8_t> char_lengths;
			node->set_text(AccessibilityText::VALUE, t.utf8(&char_lengths));
			node->character_lengths = char_lengths;

			Vector<uint8_t> word_lengths;
			int64_t prev = ae->run.x;
			int64_t total = 0;
			for (int j = 0; j < words.size(); j += 2) {
				if (words[j] < ae->run.x) {
					continue;
				}
				if (words[j] >= ae->run.y) {
					break;
				}
				const int64_t wlen = words[j] - prev;
				append_word_length(word_lengths, wlen);
				if (wlen > 0) {
					total += wlen;
				}
				prev = words[j];
			}
			if (total < t.length()) {
				append_word_length(word_lengths, t.length() - total);
			}
			node->word_lengths = word_lengths;

			Vector<float> char_positions;
			Vector<float> char_widths;
			char_positions.resize_initialized(t.length());
			char_widths.resize_initialized(t.length());
			float *positions_ptr = char_positions.ptrw();
			float *widths_ptr = char_widths.ptrw();
			float size_x = 0.0;
			for (; gl_index < gl_count;) {
				if (gl[gl_index].start >= ae->run.y) {
					break;
				}
				// A cluster always moves the walk on, even one claiming no glyphs.
				const int64_t cluster = MAX(int64_t(gl[gl_index].count), int64_t(1));
				float advance = 0.0;
				for (int64_t k = 0; k < cluster && gl_index + k < gl_count; k++) {
					advance += gl[gl_index + k].advance;
				}
				const int chars = gl[gl_index].end - gl[gl_index].start;
				if (chars > 0) {
					const float char_adv = advance / float(chars);
					for (int k = 0; k < chars; k++) {
						const int index = gl[gl_index].start + k - ae->run.x;
						ERR_CONTINUE(index < 0 || index >= t.length());
						positions_ptr[index] = size_x + char_adv * float(k);
						widths_ptr[index] = char_adv;
					}
				}
				size_x += advance * float(gl[gl_index].repeat);
				gl_index += cluster;
			}
			positions_ptr[t.length() - 1] = size_x;
			widths_ptr[t.length() - 1] = 1.0;
			node->character_positions = char_positions;
			node->character_widths = char_widths;

			const RID font_rid = ts->shaped_get_run_font_rid(p_shaped_text, i);
			if (font_rid.is_valid()) {
				const String font_name = ts->font_get_name(font_rid);
				if (!font_name.is_empty()) {
					node->set_text(AccessibilityText::FONT_FAMILY, font_name.utf8());
				}
				const int64_t style = ts->font_get_style(font_rid);
				if (style & TextServer::FONT_BOLD) {
					node->set_flag(AccessibilityNodeFlag::BOLD, true);
				}
				if (style & TextServer::FONT_ITALIC) {
					node->set_flag(AccessibilityNodeFlag::ITALIC, true);
				}
				node->reals[int(AccessibilityReal::FONT_WEIGHT)] = double(ts->font_get_weight(font_rid));
			}
			node->reals[int(AccessibilityReal::FONT_SIZE)] = double(ts->shaped_get_run_font_size(p_shaped_text, i));
			const String language = ts->shaped_get_run_language(p_shaped_text, i);
			if (!language.is_empty()) {
				node->set_text(AccessibilityText::LANGUAGE, language.utf8());
			}
			node->text_direction = AccessibilityTextDirection::LEFT_TO_RIGHT;
			node->bounds = AccessibilityRect { run_off_x, 0, run_off_x + double(size_x), line_height };
			node->add_action(AccessibilityAdapterAction::SCROLL_INTO_VIEW);
			run_off_x += size_x;
		}
	}

	if (!p_shaped_text.is_valid() || !p_is_last_line || text_elements.is_empty()) {
		AccessibilityElement *ae = _new_sub_element(root_ae, root_rid, AccessibilityAdapterRole::TEXT_RUN);
		ae->run = Vector3i(int32_t(line_end), int32_t(line_end), int32_t(run_count));
		AccessibilityNode *node = ae->node;
		if (!p_is_last_line) {
			Vector<uint8_t> char_lengths;
			node->set_text(AccessibilityText::VALUE, String("\n").utf8(&char_lengths));
			node->character_lengths = char_lengths;
			Vector<float> zero;
			zero.push_back(0.0);
			Vector<float> one;
			one.push_back(1.0);
			node->character_positions = zero;
			node->character_widths = one;
		} else {
			node->set_text(AccessibilityText::VALUE, CharString());
		}
		node->text_direction = AccessibilityTextDirection::LEFT_TO_RIGHT;
		node->bounds = AccessibilityRect { run_off_x, 0, run_off_x + 1, line_height };
		text_elements.push_back(ae);
	}

	struct RunStartCompare {
		bool operator()(const AccessibilityElement *p_a, const AccessibilityElement *p_b) const {
			return p_a->run.x < p_b->run.x;
		}
	};
	if (text_elements.size() > 1) {
		SortArray<AccessibilityElement *, RunStartCompare> sorter;
		sorter.sort(text_elements.ptr(), text_elements.size());
	}

	RID prev_rid;
	AccessibilityNode *prev_node = nullptr;
	for (uint32_t i = 0; i < text_elements.size(); i++) {
		AccessibilityElement *text_ae = text_elements[i];
		const RID rid = rid_owner.make_rid(text_ae);
		root_ae->children.push_back(rid);
		wd->update.insert(rid, true);
		if (prev_node != nullptr) {
			text_ae->node->relations[int(AccessibilityRelation::PREVIOUS_ON_LINE)] = prev_rid.get_id();
			prev_node->relations[int(AccessibilityRelation::NEXT_ON_LINE)] = rid.get_id();
		}
		prev_rid = rid;
		prev_node = text_ae->node;
	}
	return root_rid;
}
