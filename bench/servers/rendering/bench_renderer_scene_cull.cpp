// The frame cull of one camera over 10k and 100k mesh instances (random boxes
// in a 400-unit cube, camera inside looking along -z, 70 degree field of view,
// far plane 300) against two peers working on the same boxes and planes:
// Bullet's dynamic tree with collideKDOP (BM_BulletKDOP) and a plain loop
// over an array of boxes (BM_BruteForce). Every run collects the visible set
// into a list. Read BM_FrameCull against the two others.
#include "servers/rendering/renderer_scene_cull.h"

#include "core/math/random_pcg.h"
#include "core/object/worker_thread_pool.h"
#include "tests/support/scene_render_fakes.h"

#include <benchmark/benchmark.h>

#ifdef ORVEX_HAVE_BULLET
// Bullet's vector code trips GCC's uninitialised-use analysis once inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#endif

#include <memory>
#include <vector>

namespace {

struct Scene {
	std::vector<AABB> boxes;
	Vector<Plane> planes;
	Transform3D eye;
	Projection projection;

	explicit Scene(int p_count) {
		RandomPCG rng(7);
		for (int i = 0; i < p_count; i++) {
			const Vector3 at(rng.random(-200.0f, 200.0f), rng.random(-200.0f, 200.0f), rng.random(-200.0f, 200.0f));
			const Vector3 size(rng.random(0.5f, 4.0f), rng.random(0.5f, 4.0f), rng.random(0.5f, 4.0f));
			boxes.push_back(AABB(at, size));
		}
		eye = Transform3D(Basis(), Vector3(0, 0, 150));
		projection.set_perspective(70, 16.0f / 9.0f, 0.1f, 300.0f, false);
		planes = projection.get_projection_planes(eye);
	}
};

// The culler with fake storages holding the scene's boxes, built once per size.
struct CullerScene {
	scene_fakes::World world;
	scene_fakes::SceneRender renderer;
	RendererSceneCull cull;
	RID scenario;
	std::vector<RID> instances;
	RendererSceneCull::CullResultLists lists;

	explicit CullerScene(const Scene &p_scene) {
		renderer.pair_mask = 0;
		cull.attach_scene_renderer(&renderer);
		scenario = cull.scenario_allocate();
		cull.scenario_initialize(scenario);
		for (const AABB &box : p_scene.boxes) {
			RID instance = cull.instance_allocate();
			cull.instance_initialize(instance);
			cull.instance_set_base(instance, world.resources.add(RenderingServer::INSTANCE_MESH, box));
			cull.instance_set_scenario(instance, scenario);
			instances.push_back(instance);
		}
		cull.update();
		cull.bind_result_lists(lists);
	}
	~CullerScene() {
		lists.reset();
		for (RID instance : instances) {
			cull.free(instance);
		}
		cull.free(scenario);
	}
};

const Scene &scene_of(int p_count) {
	static std::unique_ptr<Scene> scenes[2];
	std::unique_ptr<Scene> &slot = scenes[p_count > 10000 ? 1 : 0];
	if (!slot) {
		slot = std::make_unique<Scene>(p_count);
	}
	return *slot;
}

void BM_FrameCull(benchmark::State &state) {
	const Scene &scene = scene_of(int(state.range(0)));
	static std::unique_ptr<CullerScene> culler[2];
	std::unique_ptr<CullerScene> &slot = culler[state.range(0) > 10000 ? 1 : 0];
	if (!slot) {
		slot = std::make_unique<CullerScene>(scene);
	}
	uint64_t visible = 0;
	for (auto _ : state) {
		slot->lists.clear();
		slot->cull.cull_view(slot->scenario, scene.eye, scene.projection, 0xFFFFFFFF, 0, slot->lists);
		visible = slot->lists.visible_geometry.size();
		benchmark::DoNotOptimize(visible);
	}
	state.counters["visible"] = double(visible);
}
BENCHMARK(BM_FrameCull)->Arg(10000)->Arg(100000);

// The same cull spread over a worker pool of 8 threads, as camera rendering
// does above the threaded-cull threshold.
void BM_FrameCullThreaded(benchmark::State &state) {
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init(8);
	const Scene &scene = scene_of(int(state.range(0)));
	CullerScene culler(scene);
	uint64_t visible = 0;
	for (auto _ : state) {
		culler.lists.clear();
		culler.cull.cull_view(culler.scenario, scene.eye, scene.projection, 0xFFFFFFFF, 0, culler.lists);
		visible = culler.lists.visible_geometry.size();
		benchmark::DoNotOptimize(visible);
	}
	state.counters["visible"] = double(visible);
	memdelete(pool);
}
BENCHMARK(BM_FrameCullThreaded)->Arg(10000)->Arg(100000)->UseRealTime();

void BM_BruteForce(benchmark::State &state) {
	const Scene &scene = scene_of(int(state.range(0)));
	std::vector<const AABB *> visible;
	visible.reserve(scene.boxes.size());
	for (auto _ : state) {
		visible.clear();
		for (const AABB &box : scene.boxes) {
			bool outside = false;
			for (int p = 0; p < scene.planes.size() && !outside; p++) {
				const Plane &plane = scene.planes[p];
				const Vector3 corner(plane.normal.x > 0 ? box.position.x : box.position.x + box.size.x,
						plane.normal.y > 0 ? box.position.y : box.position.y + box.size.y,
						plane.normal.z > 0 ? box.position.z : box.position.z + box.size.z);
				outside = plane.normal.dot(corner) - plane.d >= 0;
			}
			if (!outside) {
				visible.push_back(&box);
			}
		}
		benchmark::DoNotOptimize(visible.data());
	}
	state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_BruteForce)->Arg(10000)->Arg(100000);

#ifdef ORVEX_HAVE_BULLET
struct Collector : btDbvt::ICollide {
	std::vector<const btDbvtNode *> *found = nullptr;
	void Process(const btDbvtNode *p_node) override { found->push_back(p_node); }
};

void BM_BulletKDOP(benchmark::State &state) {
	const Scene &scene = scene_of(int(state.range(0)));
	btDbvt tree;
	for (const AABB &box : scene.boxes) {
		const Vector3 end = box.position + box.size;
		tree.insert(btDbvtVolume::FromMM(btVector3(box.position.x, box.position.y, box.position.z), btVector3(end.x, end.y, end.z)), nullptr);
	}
	tree.optimizeTopDown();
	// Bullet keeps what lies on the positive side of n.x + o; our planes
	// point outward, so the normals flip and the distances become offsets.
	btVector3 normals[6];
	btScalar offsets[6];
	for (int p = 0; p < 6; p++) {
		const Plane &plane = scene.planes[p];
		normals[p] = btVector3(-plane.normal.x, -plane.normal.y, -plane.normal.z);
		offsets[p] = plane.d;
	}
	std::vector<const btDbvtNode *> found;
	found.reserve(scene.boxes.size());
	Collector collector;
	collector.found = &found;
	for (auto _ : state) {
		found.clear();
		btDbvt::collideKDOP(tree.m_root, normals, offsets, 6, collector);
		benchmark::DoNotOptimize(found.data());
	}
	state.counters["visible"] = double(found.size());
}
BENCHMARK(BM_BulletKDOP)->Arg(10000)->Arg(100000);
#pragma GCC diagnostic pop
#endif

} // namespace
