#pragma once

// Stand-in for servers/rendering's texture storage: a recording rendering
// server that keeps the images of the textures it makes, so texture
// resources can be checked for what the server holds under each RID.

#include "tests/support/rendering_server_recorder.h"

#include <map>

class TextureServerFake : public RenderingServerRecorder {
public:
	struct Stored {
		Vector<Ref<Image>> images;
		bool placeholder = false;
		int size_override_w = 0;
		int size_override_h = 0;
	};
	std::map<uint64_t, Stored> textures;
	std::vector<uint64_t> freed;
	uint64_t next_texture = 9000;

	RID texture_2d_create(const Ref<Image> &p_image) override {
		calls.push_back("texture_2d_create");
		const uint64_t id = next_texture++;
		textures[id].images.push_back(p_image);
		return RID::from_uint64(id);
	}
	RID texture_2d_layered_create(const Vector<Ref<Image>> &p_layers, TextureLayeredType p_type) override {
		calls.push_back("texture_2d_layered_create " + std::to_string(int(p_type)));
		const uint64_t id = next_texture++;
		textures[id].images = p_layers;
		return RID::from_uint64(id);
	}
	RID texture_3d_create(Image::Format, int, int, int, bool, const Vector<Ref<Image>> &p_data) override {
		calls.push_back("texture_3d_create");
		const uint64_t id = next_texture++;
		textures[id].images = p_data;
		return RID::from_uint64(id);
	}
	RID placeholder(const char *p_call) {
		calls.push_back(p_call);
		const uint64_t id = next_texture++;
		textures[id].placeholder = true;
		return RID::from_uint64(id);
	}
	RID texture_2d_placeholder_create() override { return placeholder("texture_2d_placeholder_create"); }
	RID texture_2d_layered_placeholder_create(TextureLayeredType) override { return placeholder("texture_2d_layered_placeholder_create"); }
	RID texture_3d_placeholder_create() override { return placeholder("texture_3d_placeholder_create"); }
	void texture_2d_update(RID p_texture, const Ref<Image> &p_image, int p_layer) override {
		calls.push_back("texture_2d_update");
		Stored &s = textures[p_texture.get_id()];
		if (s.images.size() <= p_layer) {
			s.images.resize(p_layer + 1);
		}
		s.images.write[p_layer] = p_image;
	}
	void texture_3d_update(RID p_texture, const Vector<Ref<Image>> &p_data) override {
		calls.push_back("texture_3d_update");
		textures[p_texture.get_id()].images = p_data;
	}
	void texture_replace(RID p_texture, RID p_by) override {
		calls.push_back("texture_replace");
		textures[p_texture.get_id()] = textures[p_by.get_id()];
		textures.erase(p_by.get_id());
	}
	void texture_set_size_override(RID p_texture, int p_w, int p_h) override {
		calls.push_back("texture_set_size_override " + std::to_string(p_w) + " " + std::to_string(p_h));
		if (p_texture.is_valid()) {
			textures[p_texture.get_id()].size_override_w = p_w;
			textures[p_texture.get_id()].size_override_h = p_h;
		}
	}
	Ref<Image> texture_2d_get(RID p_texture) const override {
		auto it = textures.find(p_texture.get_id());
		if (it == textures.end() || it->second.images.is_empty()) {
			return Ref<Image>();
		}
		return it->second.images[0]->duplicate();
	}
	Ref<Image> texture_2d_layer_get(RID p_texture, int p_layer) const override {
		auto it = textures.find(p_texture.get_id());
		if (it == textures.end() || p_layer < 0 || p_layer >= it->second.images.size()) {
			return Ref<Image>();
		}
		return it->second.images[p_layer]->duplicate();
	}
	Vector<Ref<Image>> texture_3d_get(RID p_texture) const override {
		auto it = textures.find(p_texture.get_id());
		return it == textures.end() ? Vector<Ref<Image>>() : it->second.images;
	}
	void free(RID p_rid) override {
		freed.push_back(p_rid.get_id());
		textures.erase(p_rid.get_id());
	}
	// Whether the texture's first image is p_image's pixels.
	bool holds(RID p_texture, const Ref<Image> &p_image) const {
		auto it = textures.find(p_texture.get_id());
		return it != textures.end() && !it->second.images.is_empty() && it->second.images[0].is_valid() && it->second.images[0]->get_data() == p_image->get_data();
	}
};
