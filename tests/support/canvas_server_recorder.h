#pragma once

// Stand-in for servers/rendering's default server on the canvas side (not
// built yet): a RenderingServerRecorder that hands out distinct RIDs for
// canvases, canvas items and viewports and keeps one readable line per
// canvas-item call, with its arguments, so tests can compare what a node
// sent to the server.

#include "tests/support/rendering_server_recorder.h"

#include <string>
#include <vector>

class CanvasServerRecorder : public RenderingServerRecorder {
	uint64_t next_rid = 10000;

	static std::string v(const Vector2 &p_v) {
		char buf[64];
		snprintf(buf, sizeof(buf), "(%g,%g)", double(p_v.x), double(p_v.y));
		return buf;
	}
	static std::string id(RID p_rid) { return std::to_string(p_rid.get_id()); }

public:
	// "op item args..." per canvas-item call, in arrival order.
	std::vector<std::string> log;
	Vector2i maximum_viewport_size;
	std::vector<RID> freed;

	RID canvas_create() override { return RID::from_uint64(next_rid++); }
	RID canvas_item_create() override { return RID::from_uint64(next_rid++); }
	RID viewport_create() override { return RID::from_uint64(next_rid++); }
	void free(RID p_rid) override { freed.push_back(p_rid); }
	Vector2i get_maximum_viewport_size() override { return maximum_viewport_size; }

	void canvas_item_set_parent(RID p_item, RID p_parent) override { log.push_back("parent " + id(p_item) + " " + id(p_parent)); }
	void canvas_item_set_visible(RID p_item, bool p_visible) override { log.push_back("visible " + id(p_item) + " " + std::to_string(p_visible)); }
	void canvas_item_clear(RID p_item) override { log.push_back("clear " + id(p_item)); }
	void canvas_item_set_draw_index(RID p_item, int p_index) override { log.push_back("draw_index " + id(p_item) + " " + std::to_string(p_index)); }
	void canvas_item_set_z_index(RID p_item, int p_z) override { log.push_back("z " + id(p_item) + " " + std::to_string(p_z)); }
	void canvas_item_set_default_texture_filter(RID p_item, CanvasItemTextureFilter p_filter) override { log.push_back("filter " + id(p_item) + " " + std::to_string(int(p_filter))); }
	void canvas_item_add_line(RID p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &, float, bool) override {
		log.push_back("line " + id(p_item) + " " + v(p_from) + v(p_to));
	}
	void canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &, bool) override {
		log.push_back("rect " + id(p_item) + " " + v(p_rect.position) + v(p_rect.size));
	}
	void canvas_item_add_ellipse(RID p_item, const Vector2 &p_pos, float p_major, float p_minor, const Color &, bool) override {
		log.push_back("ellipse " + id(p_item) + " " + v(p_pos) + v(Vector2(p_major, p_minor)));
	}
	void canvas_item_add_multiline(RID p_item, const PackedVector2Array &p_points, const PackedColorArray &, float, bool) override {
		std::string s = "multiline " + id(p_item) + " ";
		for (int i = 0; i < p_points.size(); i++) {
			s += v(p_points[i]);
		}
		log.push_back(s);
	}
	void canvas_item_add_polyline(RID p_item, const PackedVector2Array &p_points, const PackedColorArray &, float, bool) override {
		std::string s = "polyline " + id(p_item) + " ";
		for (int i = 0; i < p_points.size(); i++) {
			s += v(p_points[i]);
		}
		log.push_back(s);
	}

	void canvas_item_add_texture_rect(RID p_item, const Rect2 &p_rect, RID p_texture, bool, const Color &, bool p_transpose) override {
		log.push_back("texture_rect " + id(p_item) + " " + v(p_rect.position) + v(p_rect.size) + " " + id(p_texture) + (p_transpose ? " transposed" : ""));
	}
	void canvas_item_add_msdf_texture_rect_region(RID p_item, const Rect2 &, RID p_texture, const Rect2 &, const Color &, int p_outline, float, float) override {
		log.push_back("msdf " + id(p_item) + " " + id(p_texture) + " outline " + std::to_string(p_outline));
	}

	// The log lines that start with p_prefix.
	std::vector<std::string> take(const std::string &p_prefix) {
		std::vector<std::string> out;
		for (const std::string &line : log) {
			if (line.rfind(p_prefix, 0) == 0) {
				out.push_back(line);
			}
		}
		log.clear();
		return out;
	}
};
