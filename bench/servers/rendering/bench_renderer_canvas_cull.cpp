// render_canvas over a tree of 10k items (100 parents of 99 children, each
// with one rectangle, z indexes in -8..7, a quarter off screen) against a plain
// loop doing the same work on a flat vector: compose the parent and local
// transforms, transform the rectangle, test it against the clip rectangle and
// stable-sort the visible ones by z. Read BM_CullFlat against BM_RenderCanvas.
#include "servers/rendering/renderer_canvas_cull.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int PARENTS = 100;
constexpr int CHILDREN = 99;

class NullCanvasRender : public RendererCanvasRender {
public:
	size_t drawn = 0;
	RID request_polygon(const Vector<int> &, const Vector<Vector2> &, const Vector<Color> &, const Vector<Vector2> &, const Vector<int> &, const Vector<float> &, int) override { return RID::from_uint64(1); }
	void free_polygon(RID) override {}
	void canvas_render_items(RID, Item *p_list, const Color &, Light *, Light *, const Transform2D &, RenderingServer::CanvasItemTextureFilter, RenderingServer::CanvasItemTextureRepeat, bool, bool &, RenderStats *) override {
		drawn = 0;
		for (Item *item = p_list; item != nullptr; item = item->next) {
			drawn++;
		}
	}
	RID light_create() override { return RID(); }
	void light_set_texture(RID, RID) override {}
	void light_set_use_shadow(RID, bool) override {}
	RID occluder_polygon_create() override { return RID(); }
	void occluder_polygon_set_shape(RID, const Vector<Vector2> &, bool) override {}
	void occluder_polygon_set_cull_mode(RID, RenderingServer::CanvasOccluderPolygonCullMode) override {}
	void set_shadow_texture_size(int) override {}
	void set_debug_redraw(bool, double, const Color &) override {}
	bool free(RID) override { return false; }
};

struct Placement {
	Transform2D xform;
	int z;
};

std::vector<Placement> make_placements() {
	std::mt19937 rng(1234);
	std::uniform_real_distribution<float> pos(-300.0f, 1200.0f);
	std::vector<Placement> placements;
	for (int i = 0; i < PARENTS * (CHILDREN + 1); i++) {
		placements.push_back({ Transform2D(float(i % 7) * 0.1f, Vector2(pos(rng), pos(rng)) * (i % (CHILDREN + 1) == 0 ? 0.0f : 0.1f)), int(rng() % 16) - 8 });
	}
	return placements;
}

const Rect2 CLIP(0, 0, 1024, 768);
const Rect2 ITEM_RECT(0, 0, 16, 16);

void BM_RenderCanvas(benchmark::State &state) {
	NullCanvasRender renderer;
	RendererCanvasCull cull;
	const RID canvas = cull.canvas_allocate();
	cull.canvas_initialize(canvas);
	const std::vector<Placement> placements = make_placements();
	RID parent;
	for (size_t i = 0; i < placements.size(); i++) {
		const RID item = cull.canvas_item_allocate();
		cull.canvas_item_initialize(item);
		const bool is_parent = i % (CHILDREN + 1) == 0;
		cull.canvas_item_set_parent(item, is_parent ? canvas : parent);
		cull.canvas_item_set_transform(item, placements[i].xform);
		cull.canvas_item_set_z_index(item, placements[i].z);
		cull.canvas_item_add_rect(item, ITEM_RECT, Color(1, 1, 1, 1));
		if (is_parent) {
			parent = item;
		}
	}
	RendererCanvasCull::Canvas *record = cull.canvas_owner.get_or_null(canvas);
	for (auto _ : state) {
		cull.render_canvas(RID(), record, Transform2D(), nullptr, nullptr, CLIP, RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT, RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT, false, false, 0xFFFFFFFF);
		benchmark::DoNotOptimize(renderer.drawn);
	}
	state.counters["drawn"] = double(renderer.drawn);
	cull.release_all_rids();
}
BENCHMARK(BM_RenderCanvas);

void BM_CullFlat(benchmark::State &state) {
	const std::vector<Placement> placements = make_placements();
	struct Visible {
		Transform2D xform;
		int z;
	};
	std::vector<Visible> visible;
	visible.reserve(placements.size());
	for (auto _ : state) {
		visible.clear();
		Transform2D parent;
		int parent_z = 0;
		for (size_t i = 0; i < placements.size(); i++) {
			const bool is_parent = i % (CHILDREN + 1) == 0;
			const Transform2D xform = (is_parent ? Transform2D() : parent) * placements[i].xform;
			const int z = std::clamp((is_parent ? 0 : parent_z) + placements[i].z, -4096, 4096);
			if (is_parent) {
				parent = xform;
				parent_z = z;
			}
			if (CLIP.intersects(RendererCanvasRender::transform_rect(xform, ITEM_RECT), true)) {
				visible.push_back({ xform, z });
			}
		}
		std::stable_sort(visible.begin(), visible.end(), [](const Visible &a, const Visible &b) { return a.z < b.z; });
		benchmark::DoNotOptimize(visible.data());
	}
	state.counters["drawn"] = double(visible.size());
}
BENCHMARK(BM_CullFlat);

} // namespace
