// Canvas items against plain loops doing the same work. Names "BM_x/Engine"
// and "BM_x/std" form one ratio row.
//   RedrawDraw: queue_redraw on 10,000 canvas items and flush, each _draw
//              adding a rectangle and a line to a rendering server that
//              discards commands as the dummy renderer does / appending the
//              same two command records per item to a std::vector.
//   GlobalTransforms: move the root of 10,000 child items and read every
//              child's global transform / a plain loop of 10,000 Transform2D
//              products.
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/main/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "tests/support/rendering_server_recorder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int ITEMS = 10000;

// Keeps nothing of the per-frame canvas calls, as the dummy renderer does
// (the test recorder stands in for it until the dummy renderer is built).
class DiscardingRenderingServer : public RenderingServerRecorder {
public:
	void canvas_item_clear(RID) override {}
	void canvas_item_add_rect(RID, const Rect2 &, const Color &, bool) override {}
	void canvas_item_add_line(RID, const Vector2 &, const Vector2 &, const Color &, float, bool) override {}
};

// Redraws run, so the counter shows every item drew in every iteration.
int64_t draws = 0;

class BenchItem : public CanvasItem {
	VXCLASS(BenchItem, CanvasItem);

public:
	Transform2D xform;
	void set_xform(const Transform2D &p_xform) {
		xform = p_xform;
		_transform_changed();
	}
	Transform2D get_transform() const override { return xform; }

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_DRAW) {
			draws++;
			draw_rect(Rect2(0, 0, 10, 10), Color(1, 0, 0, 1));
			draw_line(Vector2(0, 0), Vector2(10, 10), Color(0, 1, 0, 1), 2.0f);
		}
	}
};

struct Scene {
	MessageQueue queue;
	DiscardingRenderingServer rs;
	SceneTree *tree = nullptr;
	BenchItem *root_item = nullptr;
	std::vector<BenchItem *> items;

	Scene() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Thread::claim_main_id();
		set_current_thread_safe_for_nodes(true);
		ClassDB::register_class<Node>();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<SubViewport>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<BenchItem>();
		ClassDB::register_class<SceneTree>();
		tree = memnew(SceneTree);
		tree->initialize();
		SubViewport *viewport = memnew(SubViewport);
		tree->get_root()->add_child(viewport);
		root_item = memnew(BenchItem);
		viewport->add_child(root_item);
		for (int i = 0; i < ITEMS; i++) {
			BenchItem *item = memnew(BenchItem);
			item->xform = Transform2D(0.01f * float(i), Vector2(float(i), 1));
			root_item->add_child(item);
			items.push_back(item);
		}
		queue.flush();
	}
};

Scene &scene() {
	static Scene s;
	return s;
}

void BM_RedrawDraw_Engine(benchmark::State &state) {
	Scene &s = scene();
	for (auto _ : state) {
		for (BenchItem *item : s.items) {
			item->queue_redraw();
		}
		s.queue.flush();
	}
	state.counters["draws_per_iteration"] = double(draws) / double(state.iterations());
	draws = 0;
}
BENCHMARK(BM_RedrawDraw_Engine)->Name("BM_RedrawDraw/Engine");

struct CommandRecord {
	int kind;
	uint64_t item;
	Rect2 rect;
	Vector2 from;
	Vector2 to;
	Color color;
	float width;
};

void BM_RedrawDraw_Std(benchmark::State &state) {
	std::vector<std::vector<CommandRecord>> lists(ITEMS);
	for (auto _ : state) {
		for (int i = 0; i < ITEMS; i++) {
			std::vector<CommandRecord> &list = lists[size_t(i)];
			list.clear();
			list.push_back({ 0, uint64_t(i), Rect2(0, 0, 10, 10), Vector2(), Vector2(), Color(1, 0, 0, 1), -1.0f });
			list.push_back({ 1, uint64_t(i), Rect2(), Vector2(0, 0), Vector2(10, 10), Color(0, 1, 0, 1), 2.0f });
		}
		benchmark::DoNotOptimize(lists.data());
	}
}
BENCHMARK(BM_RedrawDraw_Std)->Name("BM_RedrawDraw/std");

void BM_GlobalTransforms_Engine(benchmark::State &state) {
	Scene &s = scene();
	float x = 0;
	for (auto _ : state) {
		x += 1.0f;
		s.root_item->set_xform(Transform2D(0.5f, Vector2(x, 2)));
		for (BenchItem *item : s.items) {
			benchmark::DoNotOptimize(item->get_global_transform());
		}
	}
}
BENCHMARK(BM_GlobalTransforms_Engine)->Name("BM_GlobalTransforms/Engine");

void BM_GlobalTransforms_Std(benchmark::State &state) {
	std::vector<Transform2D> locals;
	std::vector<Transform2D> globals(ITEMS);
	for (int i = 0; i < ITEMS; i++) {
		locals.push_back(Transform2D(0.01f * float(i), Vector2(float(i), 1)));
	}
	float x = 0;
	for (auto _ : state) {
		x += 1.0f;
		const Transform2D root(0.5f, Vector2(x, 2));
		for (int i = 0; i < ITEMS; i++) {
			globals[size_t(i)] = root * locals[size_t(i)];
		}
		benchmark::DoNotOptimize(globals.data());
	}
}
BENCHMARK(BM_GlobalTransforms_Std)->Name("BM_GlobalTransforms/std");

} // namespace
