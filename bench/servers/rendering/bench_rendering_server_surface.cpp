// Packing a 100k-vertex surface (positions, normals, tangents, UVs) from
// script arrays, plain and with attribute compression, against meshoptimizer
// encoding the same attributes from raw float arrays.

#include "servers/rendering/rendering_server.h"
#include "tests/support/rendering_server_recorder.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cmath>
#include <vector>

namespace {

constexpr int VERTICES = 100000;

// The packing needs a server object; the recorder stands in for a renderer.
using PackingServer = RenderingServerRecorder;

struct Source {
	std::vector<float> positions; // xyz
	std::vector<float> normals; // xyz0, as the octahedral filter reads them
	std::vector<float> tangents; // xyzw
	std::vector<float> uvs; // uv
	Array arrays;

	Source() {
		PackedVector3Array pos, nrm;
		PackedFloat32Array tan;
		PackedVector2Array uv;
		pos.resize(VERTICES);
		nrm.resize(VERTICES);
		tan.resize(VERTICES * 4);
		uv.resize(VERTICES);
		for (int i = 0; i < VERTICES; i++) {
			const float a = float(i) * 0.001f;
			const Vector3 p(std::cos(a) * 10.0f, float(i % 100) * 0.1f, std::sin(a) * 10.0f);
			const Vector3 n = Vector3(std::cos(a), 0.3f, std::sin(a)).normalized();
			const Vector3 t = n.cross(Vector3(0, 1, 0)).normalized();
			pos.set(i, p);
			nrm.set(i, n);
			tan.set(i * 4 + 0, t.x);
			tan.set(i * 4 + 1, t.y);
			tan.set(i * 4 + 2, t.z);
			tan.set(i * 4 + 3, 1.0f);
			uv.set(i, Vector2(float(i % 317) / 316.0f, float(i % 211) / 210.0f));
			positions.insert(positions.end(), { float(p.x), float(p.y), float(p.z) });
			normals.insert(normals.end(), { float(n.x), float(n.y), float(n.z), 0.0f });
			tangents.insert(tangents.end(), { float(t.x), float(t.y), float(t.z), 1.0f });
			uvs.insert(uvs.end(), { float(uv[i].x), float(uv[i].y) });
		}
		arrays.resize(RenderingServer::ARRAY_MAX);
		arrays[RenderingServer::ARRAY_VERTEX] = pos;
		arrays[RenderingServer::ARRAY_NORMAL] = nrm;
		arrays[RenderingServer::ARRAY_TANGENT] = tan;
		arrays[RenderingServer::ARRAY_TEX_UV] = uv;
	}
};

const Source &source() {
	static const Source s;
	return s;
}

void BM_PackSurface_Engine(benchmark::State &state, uint64_t p_flags) {
	PackingServer rs;
	const Source &s = source();
	for (auto _ : state) {
		RenderingServer::SurfaceData sd;
		rs.mesh_create_surface_data_from_arrays(&sd, RenderingServer::PRIMITIVE_TRIANGLES, s.arrays, Array(), Dictionary(), p_flags);
		benchmark::DoNotOptimize(sd.vertex_data.ptr());
	}
	state.SetItemsProcessed(state.iterations() * VERTICES);
}

// The same attributes in the same sizes: float positions and UVs copied,
// normals and tangents as 16-bit octahedral pairs.
void BM_PackSurfacePlain_meshopt(benchmark::State &state) {
	const Source &s = source();
	std::vector<uint8_t> vertex(VERTICES * (12 + 8)), attrib(VERTICES * 8);
	std::vector<int16_t> oct(VERTICES * 4);
	for (auto _ : state) {
		memcpy(vertex.data(), s.positions.data(), VERTICES * 12);
		meshopt_encodeFilterOct(oct.data(), VERTICES, 8, 16, s.normals.data());
		for (int i = 0; i < VERTICES; i++) {
			memcpy(&vertex[VERTICES * 12 + i * 8], &oct[i * 4], 4);
		}
		meshopt_encodeFilterOct(oct.data(), VERTICES, 8, 16, s.tangents.data());
		for (int i = 0; i < VERTICES; i++) {
			memcpy(&vertex[VERTICES * 12 + i * 8 + 4], &oct[i * 4], 4);
		}
		memcpy(attrib.data(), s.uvs.data(), VERTICES * 8);
		benchmark::DoNotOptimize(vertex.data());
		benchmark::DoNotOptimize(attrib.data());
	}
	state.SetItemsProcessed(state.iterations() * VERTICES);
}

// Compressed: 16-bit positions and UVs, one octahedral code for the frame.
void BM_PackSurfaceCompressed_meshopt(benchmark::State &state) {
	const Source &s = source();
	std::vector<uint16_t> vertex(VERTICES * 4), attrib(VERTICES * 2);
	std::vector<int16_t> oct(VERTICES * 4);
	for (auto _ : state) {
		for (int i = 0; i < VERTICES; i++) {
			vertex[i * 4 + 0] = meshopt_quantizeHalf(s.positions[i * 3 + 0]);
			vertex[i * 4 + 1] = meshopt_quantizeHalf(s.positions[i * 3 + 1]);
			vertex[i * 4 + 2] = meshopt_quantizeHalf(s.positions[i * 3 + 2]);
			attrib[i * 2 + 0] = meshopt_quantizeHalf(s.uvs[i * 2 + 0]);
			attrib[i * 2 + 1] = meshopt_quantizeHalf(s.uvs[i * 2 + 1]);
		}
		meshopt_encodeFilterOct(oct.data(), VERTICES, 8, 16, s.normals.data());
		for (int i = 0; i < VERTICES; i++) {
			vertex[i * 4 + 3] = uint16_t(oct[i * 4]);
		}
		meshopt_encodeFilterOct(oct.data(), VERTICES, 8, 16, s.tangents.data());
		benchmark::DoNotOptimize(vertex.data());
		benchmark::DoNotOptimize(attrib.data());
		benchmark::DoNotOptimize(oct.data());
	}
	state.SetItemsProcessed(state.iterations() * VERTICES);
}

void BM_PackSurfacePlain_Engine(benchmark::State &state) {
	BM_PackSurface_Engine(state, 0);
}

void BM_PackSurfaceCompressed_Engine(benchmark::State &state) {
	BM_PackSurface_Engine(state, RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES);
}

} // namespace

BENCHMARK(BM_PackSurfacePlain_Engine)->Name("BM_PackSurfacePlain/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSurfacePlain_meshopt)->Name("BM_PackSurfacePlain/meshopt")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSurfaceCompressed_Engine)->Name("BM_PackSurfaceCompressed/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSurfaceCompressed_meshopt)->Name("BM_PackSurfaceCompressed/meshopt")->Unit(benchmark::kMillisecond);
