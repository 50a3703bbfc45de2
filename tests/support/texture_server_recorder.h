#pragma once

// Stands in for servers/rendering's default server in the camera tests: hands
// out distinct texture RIDs and records every texture call with the RIDs and
// sizes it was given ("texture_replace 1 3", "texture_2d_update 1 640x480").

#include "tests/support/rendering_server_recorder.h"

#include "core/io/image.h"

#include <string>
#include <vector>

class TextureServerRecorder : public RenderingServerRecorder {
	uint64_t next_rid = 1;

	static std::string size_of(const Ref<Image> &p_image) {
		return p_image.is_valid() ? std::to_string(p_image->get_width()) + "x" + std::to_string(p_image->get_height()) : "null";
	}

public:
	std::vector<std::string> texture_calls;

	RID texture_2d_placeholder_create() override {
		const RID rid = RID::from_uint64(next_rid++);
		texture_calls.push_back("texture_2d_placeholder_create " + std::to_string(rid.get_id()));
		return rid;
	}
	RID texture_2d_create(const Ref<Image> &p_image) override {
		const RID rid = RID::from_uint64(next_rid++);
		texture_calls.push_back("texture_2d_create " + std::to_string(rid.get_id()) + " " + size_of(p_image));
		return rid;
	}
	RID texture_external_create(int p_width, int p_height, uint64_t p_external_buffer) override {
		const RID rid = RID::from_uint64(next_rid++);
		texture_calls.push_back("texture_external_create " + std::to_string(rid.get_id()) + " " + std::to_string(p_width) + "x" + std::to_string(p_height) + " " + std::to_string(p_external_buffer));
		return rid;
	}
	void texture_2d_update(RID p_texture, const Ref<Image> &p_image, int p_layer) override {
		texture_calls.push_back("texture_2d_update " + std::to_string(p_texture.get_id()) + " " + size_of(p_image) + " " + std::to_string(p_layer));
	}
	void texture_replace(RID p_texture, RID p_by_texture) override {
		texture_calls.push_back("texture_replace " + std::to_string(p_texture.get_id()) + " " + std::to_string(p_by_texture.get_id()));
	}
	uint64_t texture_get_native_handle(RID p_texture, bool p_srgb) const override {
		return p_texture.get_id() * 100 + (p_srgb ? 1 : 0);
	}
	void free(RID p_rid) override {
		texture_calls.push_back("free " + std::to_string(p_rid.get_id()));
	}
};
