#pragma once

// Stand-in for servers/rendering's default server (not built yet), for the
// viewport tests: the canvas recorder, whose viewports, canvases and canvas
// items get distinct RIDs, plus scenarios and the calls a viewport makes,
// logged with their main arguments.

#include "tests/support/canvas_server_recorder.h"

#include <string>
#include <vector>

class ViewportServerRecorder : public CanvasServerRecorder {
	uint64_t next_scenario = 900000;

public:
	static std::string id(RID p_rid) { return std::to_string(p_rid.get_id()); }

	// The log entries that start with p_prefix.
	std::vector<std::string> entries(const std::string &p_prefix) const {
		std::vector<std::string> out;
		for (const std::string &entry : log) {
			if (entry.compare(0, p_prefix.size(), p_prefix) == 0) {
				out.push_back(entry);
			}
		}
		return out;
	}

	RID viewport_get_texture(RID p_viewport) const override { return RID::from_uint64(p_viewport.get_id() + 500000); }
	RID scenario_create() override { return RID::from_uint64(next_scenario++); }
	RID canvas_item_create() override {
		const RID rid = CanvasServerRecorder::canvas_item_create();
		log.push_back("canvas_item_create " + id(rid));
		return rid;
	}

	void viewport_set_size(RID p_viewport, int p_width, int p_height) override {
		log.push_back("viewport_set_size " + id(p_viewport) + " " + std::to_string(p_width) + "x" + std::to_string(p_height));
	}
	void viewport_set_active(RID p_viewport, bool p_active) override {
		log.push_back("viewport_set_active " + id(p_viewport) + " " + (p_active ? "true" : "false"));
	}
	void viewport_set_parent_viewport(RID p_viewport, RID p_parent) override {
		log.push_back("viewport_set_parent_viewport " + id(p_viewport) + " " + id(p_parent));
	}
	void viewport_attach_canvas(RID p_viewport, RID p_canvas) override {
		log.push_back("viewport_attach_canvas " + id(p_viewport) + " " + id(p_canvas));
	}
	void viewport_remove_canvas(RID p_viewport, RID p_canvas) override {
		log.push_back("viewport_remove_canvas " + id(p_viewport) + " " + id(p_canvas));
	}
	void viewport_set_scenario(RID p_viewport, RID p_scenario) override {
		log.push_back("viewport_set_scenario " + id(p_viewport) + " " + id(p_scenario));
	}
	Transform2D last_global_canvas_transform;
	void viewport_set_global_canvas_transform(RID p_viewport, const Transform2D &p_transform) override {
		last_global_canvas_transform = p_transform;
		log.push_back("viewport_set_global_canvas_transform " + id(p_viewport));
	}
	void viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D &p_transform) override {
		log.push_back("viewport_set_canvas_transform " + id(p_viewport) + " " + id(p_canvas));
	}
	void viewport_set_positional_shadow_atlas_size(RID p_viewport, int p_size, bool p_16_bits) override {
		log.push_back("viewport_set_positional_shadow_atlas_size " + std::to_string(p_size) + (p_16_bits ? " 16" : " 32"));
	}
	void viewport_set_positional_shadow_atlas_quadrant_subdivision(RID p_viewport, int p_quadrant, int p_subdivision) override {
		log.push_back("viewport_set_positional_shadow_atlas_quadrant_subdivision " + std::to_string(p_quadrant) + " " + std::to_string(p_subdivision));
	}
	void viewport_set_default_canvas_item_texture_filter(RID p_viewport, CanvasItemTextureFilter p_filter) override {
		log.push_back("viewport_set_default_canvas_item_texture_filter " + std::to_string(int(p_filter)));
	}
	void viewport_set_scaling_3d_scale(RID p_viewport, float p_scale) override {
		log.push_back("viewport_set_scaling_3d_scale " + std::to_string(p_scale));
	}
	void viewport_set_fsr_sharpness(RID p_viewport, float p_sharpness) override {
		log.push_back("viewport_set_fsr_sharpness " + std::to_string(p_sharpness));
	}
	void viewport_set_canvas_cull_mask(RID p_viewport, uint32_t p_mask) override {
		log.push_back("viewport_set_canvas_cull_mask " + std::to_string(p_mask));
	}
	void viewport_set_update_mode(RID p_viewport, ViewportUpdateMode p_mode) override {
		log.push_back("viewport_set_update_mode " + std::to_string(int(p_mode)));
	}
	// Global shader parameters: the listed ones with their types.
	std::vector<std::pair<StringName, GlobalShaderParameterType>> global_parameters;
	Vector<StringName> global_shader_parameter_get_list() const override {
		Vector<StringName> names;
		for (const auto &parameter : global_parameters) {
			names.push_back(parameter.first);
		}
		return names;
	}
	GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const override {
		for (const auto &parameter : global_parameters) {
			if (parameter.first == p_name) {
				return parameter.second;
			}
		}
		return GLOBAL_VAR_TYPE_MAX;
	}
	std::vector<std::pair<std::string, Variant>> global_overrides;
	void global_shader_parameter_set_override(const StringName &p_name, const Variant &p_value) override {
		global_overrides.push_back({ String(p_name).utf8().get_data(), p_value });
	}
	void viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer) override {
		log.push_back("viewport_set_canvas_stacking " + id(p_canvas) + " " + std::to_string(p_layer) + " " + std::to_string(p_sublayer));
	}
	void canvas_set_parent(RID p_canvas, RID p_parent, float p_scale) override {
		log.push_back("canvas_set_parent " + id(p_canvas) + " " + id(p_parent) + " " + std::to_string(p_scale));
	}
	void canvas_item_add_texture_rect(RID p_item, const Rect2 &p_rect, RID p_texture, bool p_tile, const Color &p_modulate, bool p_transpose) override {
		log.push_back("canvas_item_add_texture_rect " + std::to_string(p_rect.size.x) + "x" + std::to_string(p_rect.size.y));
	}
};
