// Grid path finding: AStarGrid2D against a plain A* over the same grid written
// with the standard library (std::priority_queue with lazy deletion, per-cell
// vectors of cost, parent and closed flags reset for every query), on square
// grids of side N with a fixed pattern of about 25 % solid cells, always-allowed
// diagonals, the Euclidean heuristic, corner to corner. The engine is also
// timed with jump points. Read BM_GridPath/std/N against BM_GridPath/Engine/N.
#include "core/math/a_star_grid_2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> make_solid(int p_side) {
	std::mt19937 rng(uint32_t(p_side) * 7919u);
	std::vector<uint8_t> solid(size_t(p_side) * p_side);
	for (uint8_t &s : solid) {
		s = rng() % 4 == 0;
	}
	solid.front() = 0;
	solid.back() = 0;
	return solid;
}

Ref<AStarGrid2D> make_grid(int p_side, const std::vector<uint8_t> &p_solid) {
	Ref<AStarGrid2D> g;
	g.instantiate();
	g->set_region(Rect2i(0, 0, p_side, p_side));
	g->update();
	for (int y = 0; y < p_side; y++) {
		for (int x = 0; x < p_side; x++) {
			g->set_point_solid(Vector2i(x, y), p_solid[size_t(y) * p_side + x] != 0);
		}
	}
	return g;
}

void BM_GridPath_Engine(benchmark::State &state, bool p_jumping) {
	const int side = int(state.range(0));
	const std::vector<uint8_t> solid = make_solid(side);
	Ref<AStarGrid2D> g = make_grid(side, solid);
	g->set_jumping_enabled(p_jumping);
	int64_t length = 0;
	for (auto _ : state) {
		const Vector<Vector2> path = g->get_point_path(Vector2i(0, 0), Vector2i(side - 1, side - 1));
		length = path.size();
		benchmark::DoNotOptimize(length);
	}
	state.counters["path"] = double(length);
}

void BM_GridPath_Std(benchmark::State &state) {
	const int side = int(state.range(0));
	const std::vector<uint8_t> solid = make_solid(side);
	const size_t cells = size_t(side) * side;
	int64_t length = 0;
	for (auto _ : state) {
		std::vector<float> g(cells, INFINITY);
		std::vector<int> parent(cells, -1);
		std::vector<uint8_t> closed(cells, 0);
		using Item = std::pair<float, int>;
		std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
		const int goal = int(cells) - 1;
		auto h = [side, goal](int c) {
			const float dx = float(std::abs(c % side - goal % side));
			const float dy = float(std::abs(c / side - goal / side));
			return std::sqrt(dx * dx + dy * dy);
		};
		g[0] = 0;
		open.push({ h(0), 0 });
		while (!open.empty()) {
			const int c = open.top().second;
			open.pop();
			if (closed[c]) {
				continue;
			}
			closed[c] = 1;
			if (c == goal) {
				break;
			}
			const int cx = c % side, cy = c / side;
			for (int dy = -1; dy <= 1; dy++) {
				for (int dx = -1; dx <= 1; dx++) {
					const int nx = cx + dx, ny = cy + dy;
					if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= side || ny >= side) {
						continue;
					}
					const int n = ny * side + nx;
					if (solid[n] || closed[n]) {
						continue;
					}
					const float ng = g[c] + ((dx != 0 && dy != 0) ? 1.4142135f : 1.0f);
					if (ng < g[n]) {
						g[n] = ng;
						parent[n] = c;
						open.push({ ng + h(n), n });
					}
				}
			}
		}
		length = 0;
		for (int c = goal; c != -1; c = parent[c]) {
			length++;
		}
		benchmark::DoNotOptimize(length);
	}
	state.counters["path"] = double(length);
}

void BM_GridPath_Engine_Plain(benchmark::State &state) {
	BM_GridPath_Engine(state, false);
}

void BM_GridPath_Engine_Jumping(benchmark::State &state) {
	BM_GridPath_Engine(state, true);
}

} // namespace

BENCHMARK(BM_GridPath_Engine_Plain)->Name("BM_GridPath/Engine")->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPath_Std)->Name("BM_GridPath/std")->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPath_Engine_Jumping)->Name("BM_GridJumpPath/Engine")->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
