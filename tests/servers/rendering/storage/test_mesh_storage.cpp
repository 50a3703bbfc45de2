#include "servers/rendering/storage/mesh_storage.h"

#include "core/config/engine.h"
#include "servers/rendering/dummy/renderer_dummy_storages.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

using RS = RenderingServer;

// The dummy mesh storage with an interpolation state per multimesh (the
// dummy renderer keeps none), counting what reaches its buffer.
class InterpolatingMeshes : public RendererDummy::MeshStorage {
public:
	std::map<uint64_t, MultimeshInterpolationState> states;
	int buffers_set = 0;
	int allocations_passed = 0;
	std::vector<RID> made;

	~InterpolatingMeshes() override {
		for (const RID &rid : made) {
			if (owns_multimesh(rid)) {
				multimesh_free(rid);
			}
		}
	}
	RID make() {
		const RID rid = multimesh_allocate();
		multimesh_initialize(rid);
		made.push_back(rid);
		states[rid.get_id()] = MultimeshInterpolationState();
		return rid;
	}
	MultimeshInterpolationState &state(RID p_rid) { return states.at(p_rid.get_id()); }
	MultimeshInterpolationLists &lists() { return multimesh_interpolation_lists; }
	bool in_blend_list(RID p_rid) { return lists().blend_list.has(p_rid); }
	std::vector<float> drawn(RID p_rid) {
		const PackedFloat32Array buffer = multimesh_get_buffer(p_rid);
		return std::vector<float>(buffer.ptr(), buffer.ptr() + buffer.size());
	}

protected:
	MultimeshInterpolationState *_multimesh_get_interpolator(RID p_rid) const override {
		auto found = states.find(p_rid.get_id());
		ERR_FAIL_COND_V_MSG(found == states.end(), nullptr, "Not a multimesh.");
		return const_cast<MultimeshInterpolationState *>(&found->second);
	}
	void _multimesh_set_buffer(RID p_rid, const PackedFloat32Array &p_buffer) override {
		buffers_set++;
		RendererDummy::MeshStorage::_multimesh_set_buffer(p_rid, p_buffer);
	}
	// Sizes the renderer's buffer as a drawing renderer would: zeros in the
	// instance layout.
	void _multimesh_allocate_data(RID p_rid, int p_instances, RS::MultimeshTransformFormat p_format, bool p_colors, bool p_custom, bool) override {
		allocations_passed++;
		const int per_instance = (p_format == RS::MULTIMESH_TRANSFORM_2D ? 8 : 12) + (p_colors ? 4 : 0) + (p_custom ? 4 : 0);
		PackedFloat32Array zeros;
		zeros.resize_initialized(int64_t(p_instances) * per_instance);
		RendererDummy::MeshStorage::_multimesh_set_buffer(p_rid, zeros);
	}
	void _multimesh_free(RID p_rid) override {
		RendererDummy::MeshStorage::_multimesh_free(p_rid);
		states.erase(p_rid.get_id());
	}
};

std::vector<float> floats(const Vector<float> &p_buffer) {
	return std::vector<float>(p_buffer.ptr(), p_buffer.ptr() + p_buffer.size());
}

PackedFloat32Array packed(const std::vector<float> &p_values) {
	PackedFloat32Array out;
	for (float v : p_values) {
		out.push_back(v);
	}
	return out;
}

class MultimeshInterpolation : public ::testing::Test {
protected:
	Engine *own_engine = nullptr;
	InterpolatingMeshes meshes;

	void SetUp() override {
		if (Engine::get_singleton() == nullptr) {
			own_engine = memnew(Engine);
		}
		set_fraction(1.0);
	}
	void TearDown() override {
		set_fraction(0.0);
		if (own_engine) {
			memdelete(own_engine);
		}
	}
	static void set_fraction(double p_fraction) { Engine::get_singleton()->set_physics_interpolation_fraction(p_fraction); }

	RID interpolated(int p_instances, RS::MultimeshTransformFormat p_format, bool p_colors, bool p_custom) {
		const RID rid = meshes.make();
		meshes.multimesh_allocate_data(rid, p_instances, p_format, p_colors, p_custom, false);
		meshes.multimesh_set_physics_interpolated(rid, true);
		return rid;
	}
};

TEST_F(MultimeshInterpolation, AllocationSizesTheThreeBuffersPerLayout) {
	struct Case {
		RS::MultimeshTransformFormat format;
		bool colors;
		bool custom;
		int xform, color, data, per_instance;
	};
	const Case cases[] = {
		{ RS::MULTIMESH_TRANSFORM_3D, true, false, 12, 4, 0, 16 },
		{ RS::MULTIMESH_TRANSFORM_2D, true, true, 8, 4, 4, 16 },
		{ RS::MULTIMESH_TRANSFORM_3D, false, false, 12, 0, 0, 12 },
		{ RS::MULTIMESH_TRANSFORM_2D, false, true, 8, 0, 4, 12 },
	};
	for (const Case &c : cases) {
		const RID rid = meshes.make();
		meshes.multimesh_allocate_data(rid, 10, c.format, c.colors, c.custom, false);
		const MultimeshInterpolationState &mmi = meshes.state(rid);
		EXPECT_EQ(mmi._vf_size_xform, c.xform);
		EXPECT_EQ(mmi._vf_size_color, c.color);
		EXPECT_EQ(mmi._vf_size_data, c.data);
		EXPECT_EQ(mmi._floats_per_instance, c.per_instance);
		EXPECT_EQ(floats(mmi._data_curr), std::vector<float>(10 * c.per_instance, 0.0f));
		EXPECT_EQ(mmi._data_prev.size(), 10 * c.per_instance);
		EXPECT_EQ(mmi._data_blended.size(), 10 * c.per_instance);
	}
	EXPECT_EQ(meshes.allocations_passed, 4);

	// Growing keeps what was written; the new instances start at zero.
	const RID rid = interpolated(1, RS::MULTIMESH_TRANSFORM_2D, false, false);
	meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D(1, 2, 3, 4, 5, 6));
	meshes.multimesh_allocate_data(rid, 2, RS::MULTIMESH_TRANSFORM_2D, false, false, false);
	EXPECT_EQ(floats(meshes.state(rid)._data_curr), (std::vector<float>{ 1, 3, 0, 5, 2, 4, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST_F(MultimeshInterpolation, AllocationRefusesCountsTheBuffersCannotHold) {
	const RID rid = interpolated(4, RS::MULTIMESH_TRANSFORM_3D, false, false);
	const int passed = meshes.allocations_passed;
	for (int instances : { -1, 200000000, INT32_MAX }) {
		ErrorCapture errors;
		meshes.multimesh_allocate_data(rid, instances, RS::MULTIMESH_TRANSFORM_3D, true, true, false);
		EXPECT_EQ(errors.count_reports(), 1u) << instances;
	}
	EXPECT_EQ(meshes.allocations_passed, passed);
	EXPECT_EQ(meshes.state(rid)._num_instances, 4);
	EXPECT_EQ(meshes.state(rid)._data_curr.size(), 48);
}

// Each writer puts its value at its place in the instance layout, and the
// frame step hands exactly that layout to the renderer.
TEST_F(MultimeshInterpolation, SettersWriteTheInstanceLayoutAndRoundTripToTheRenderer) {
	const RID mm3 = interpolated(3, RS::MULTIMESH_TRANSFORM_3D, true, true);
	const Transform3D xform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	meshes.multimesh_instance_set_transform(mm3, 2, xform);
	meshes.multimesh_instance_set_color(mm3, 2, Color(0.1f, 0.2f, 0.3f, 0.4f));
	meshes.multimesh_instance_set_custom_data(mm3, 2, Color(5, 6, 7, 8));
	EXPECT_EQ(meshes.buffers_set, 0); // nothing reaches the renderer before the frame step

	std::vector<float> expected(60, 0.0f);
	const std::vector<float> instance = { 1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12, 0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8 };
	std::copy(instance.begin(), instance.end(), expected.begin() + 40);
	EXPECT_EQ(floats(meshes.state(mm3)._data_curr), expected);

	meshes.multimesh_interpolation_frame(true);
	EXPECT_EQ(meshes.buffers_set, 1);
	EXPECT_EQ(meshes.drawn(mm3), expected);

	const RID mm2 = interpolated(2, RS::MULTIMESH_TRANSFORM_2D, false, true);
	meshes.multimesh_instance_set_transform_2d(mm2, 1, Transform2D(1, 2, 3, 4, 5, 6));
	meshes.multimesh_instance_set_custom_data(mm2, 0, Color(9, 8, 7, 6));
	meshes.multimesh_interpolation_frame(true);
	EXPECT_EQ(meshes.drawn(mm2), (std::vector<float>{ 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 6, 1, 3, 0, 5, 2, 4, 0, 6, 0, 0, 0, 0 }));
}

TEST_F(MultimeshInterpolation, SettersRefuseWrongFormatsAndIndices) {
	const RID rid = interpolated(10, RS::MULTIMESH_TRANSFORM_3D, false, false);
	struct Case {
		const char *message;
		std::function<void()> call;
	};
	const Case cases[] = {
		{ "Condition \"mmi->_vf_size_xform != 8\" is true.", [&] { meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D()); } },
		{ "Condition \"mmi->_vf_size_color == 0\" is true.", [&] { meshes.multimesh_instance_set_color(rid, 0, Color(1, 1, 1, 1)); } },
		{ "Condition \"mmi->_vf_size_data == 0\" is true.", [&] { meshes.multimesh_instance_set_custom_data(rid, 0, Color(1, 1, 1, 1)); } },
		{ "Condition \"p_index >= mmi->_num_instances\" is true.", [&] { meshes.multimesh_instance_set_transform(rid, 10, Transform3D()); } },
		{ "Condition \"p_index < 0\" is true.", [&] { meshes.multimesh_instance_set_transform(rid, -1, Transform3D()); } },
		{ "Buffer should have 120 elements, got 119 instead.", [&] { meshes.multimesh_set_buffer(rid, packed(std::vector<float>(119, 1.0f))); } },
		{ "Buffer for current frame should have 120 elements, got 1 instead.", [&] { meshes.multimesh_set_buffer_interpolated(rid, packed({ 1 }), packed(std::vector<float>(120, 1.0f))); } },
		{ "Buffer for previous frame should have 120 elements, got 0 instead.", [&] { meshes.multimesh_set_buffer_interpolated(rid, packed(std::vector<float>(120, 1.0f)), packed({})); } },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.call();
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
	}
	EXPECT_EQ(floats(meshes.state(rid)._data_curr), std::vector<float>(120, 0.0f));
	EXPECT_TRUE(meshes.lists().blend_list.is_empty());
}

// A renderer whose buffer is smaller than its instance count (here the
// dummy's, empty until set) must not let the setters write past it.
TEST_F(MultimeshInterpolation, SettersStayInsideTheBufferTheRendererGaveBack) {
	const RID rid = meshes.make();
	meshes.multimesh_allocate_data(rid, 4, RS::MULTIMESH_TRANSFORM_3D, false, false, false);
	meshes.multimesh_set_buffer(rid, packed(std::vector<float>(12, 2.0f))); // one instance's worth
	meshes.multimesh_set_physics_interpolated(rid, true);
	EXPECT_EQ(meshes.state(rid)._data_curr.size(), 12);

	ErrorCapture errors;
	meshes.multimesh_instance_set_transform(rid, 3, Transform3D());
	meshes.multimesh_instance_reset_physics_interpolation(rid, 3);
	EXPECT_EQ(errors.count_reports(), 2u);
	meshes.multimesh_instance_set_transform(rid, 0, Transform3D());
	EXPECT_EQ(floats(meshes.state(rid)._data_curr), (std::vector<float>{ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0 }));
}

TEST_F(MultimeshInterpolation, FrameBlendsBetweenTheTwoTicksByTheFraction) {
	// One 2D instance with a colour: x origin 0 -> 8, red 0.2 -> 0.6.
	struct Case {
		double fraction;
		float origin_x;
		float red;
	};
	const Case cases[] = { { 0.0, 0.0f, 0.2f }, { 0.25, 2.0f, 0.3f }, { 0.5, 4.0f, 0.4f }, { 1.0, 8.0f, 0.6f } };
	for (const Case &c : cases) {
		InterpolatingMeshes local;
		const RID rid = local.make();
		local.multimesh_allocate_data(rid, 1, RS::MULTIMESH_TRANSFORM_2D, true, false, false);
		const std::vector<float> prev = { 1, 0, 0, 0, 0, 1, 0, 0, 0.2f, 0, 0, 1 };
		const std::vector<float> curr = { 1, 0, 0, 8, 0, 1, 0, 0, 0.6f, 0, 0, 1 };
		local.multimesh_set_buffer_interpolated(rid, packed(curr), packed(prev));
		set_fraction(c.fraction);
		local.multimesh_interpolation_frame(true);
		const std::vector<float> drawn = local.drawn(rid);
		ASSERT_EQ(drawn.size(), 12u);
		EXPECT_FLOAT_EQ(drawn[3], c.origin_x) << c.fraction;
		EXPECT_FLOAT_EQ(drawn[8], c.red) << c.fraction;
		EXPECT_FLOAT_EQ(drawn[11], 1.0f);
	}
}

TEST_F(MultimeshInterpolation, HighQualityTurnsBasesInsteadOfBlendingTheirElements) {
	const Transform3D from;
	const Transform3D to(Basis(Vector3(0, 1, 0), float(Math_PI / 2)), Vector3(4, 0, 0));
	std::vector<float> prev(12), curr(12);
	const auto layout = [](const Transform3D &p_xform, std::vector<float> &r_out) {
		for (int row = 0; row < 3; row++) {
			r_out[row * 4 + 0] = p_xform.basis.rows[row].x;
			r_out[row * 4 + 1] = p_xform.basis.rows[row].y;
			r_out[row * 4 + 2] = p_xform.basis.rows[row].z;
			r_out[row * 4 + 3] = p_xform.origin[row];
		}
	};
	layout(from, prev);
	layout(to, curr);
	set_fraction(0.5);

	for (RS::MultimeshPhysicsInterpolationQuality quality : { RS::MULTIMESH_INTERP_QUALITY_FAST, RS::MULTIMESH_INTERP_QUALITY_HIGH }) {
		const RID rid = meshes.make();
		meshes.multimesh_allocate_data(rid, 1, RS::MULTIMESH_TRANSFORM_3D, false, false, false);
		meshes.multimesh_set_physics_interpolation_quality(rid, quality);
		meshes.multimesh_set_buffer_interpolated(rid, packed(curr), packed(prev));
		meshes.multimesh_interpolation_frame(true);
		const std::vector<float> drawn = meshes.drawn(rid);
		const float half = std::sqrt(0.5f);
		EXPECT_NEAR(drawn[3], 2.0f, 1e-5f); // origins blend linearly either way
		if (quality == RS::MULTIMESH_INTERP_QUALITY_FAST) {
			EXPECT_NEAR(drawn[0], 0.5f, 1e-5f);
			EXPECT_NEAR(drawn[2], 0.5f, 1e-5f);
		} else {
			EXPECT_NEAR(drawn[0], half, 1e-5f);
			EXPECT_NEAR(drawn[2], half, 1e-5f);
		}
	}
}

TEST_F(MultimeshInterpolation, WrittenMultimeshBlendsThenSettlesAndRetires) {
	const RID rid = interpolated(1, RS::MULTIMESH_TRANSFORM_2D, false, false);
	MultimeshInterpolationState &mmi = meshes.state(rid);

	// Tick N: written.
	meshes.multimesh_interpolation_tick(true);
	meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D(0, Vector2(8, 0)));
	meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D(0, Vector2(8, 0)));
	EXPECT_EQ(meshes.lists().blend_list.size(), 1u); // once, however often written
	set_fraction(0.5);
	meshes.multimesh_interpolation_frame(true);
	EXPECT_FLOAT_EQ(meshes.drawn(rid)[3], 4.0f);

	// Tick N+1, no write: the frames show the tick N values.
	meshes.multimesh_interpolation_tick(true);
	EXPECT_FALSE(mmi._in_tick_list);
	EXPECT_TRUE(meshes.in_blend_list(rid));
	meshes.multimesh_interpolation_frame(true);
	EXPECT_FLOAT_EQ(meshes.drawn(rid)[3], 8.0f);

	// Tick N+2: retired; the renderer gets the current values once more.
	const int before = meshes.buffers_set;
	meshes.multimesh_interpolation_tick(true);
	EXPECT_EQ(meshes.buffers_set, before + 1);
	EXPECT_FALSE(meshes.in_blend_list(rid));
	EXPECT_FALSE(mmi._in_blend_list);
	EXPECT_FLOAT_EQ(meshes.drawn(rid)[3], 8.0f);
	meshes.multimesh_interpolation_frame(true);
	EXPECT_EQ(meshes.buffers_set, before + 1);
}

TEST_F(MultimeshInterpolation, MultimeshWrittenEveryTickStaysListed) {
	const RID rid = interpolated(1, RS::MULTIMESH_TRANSFORM_2D, false, false);
	set_fraction(0.5);
	for (int tick = 1; tick <= 4; tick++) {
		meshes.multimesh_interpolation_tick(true);
		meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D(0, Vector2(10 * tick, 0)));
		EXPECT_TRUE(meshes.in_blend_list(rid));
		EXPECT_EQ(meshes.lists().tick_list_curr->size(), 1u);
		meshes.multimesh_interpolation_frame(true);
		EXPECT_FLOAT_EQ(meshes.drawn(rid)[3], 10.0f * tick - 5.0f) << tick;
	}
	EXPECT_EQ(meshes.lists().blend_list.size(), 1u);
}

TEST_F(MultimeshInterpolation, InactiveTickRetiresAndSwapsWithoutAdvancingThePreviousValues) {
	const RID rid = interpolated(1, RS::MULTIMESH_TRANSFORM_2D, false, false);
	meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D(0, Vector2(8, 0)));
	LocalVector<RID> *was_curr = meshes.lists().tick_list_curr;
	meshes.multimesh_interpolation_tick(false);
	EXPECT_EQ(meshes.lists().tick_list_prev, was_curr);
	EXPECT_FLOAT_EQ(meshes.state(rid)._data_prev[3], 0.0f);
	EXPECT_TRUE(meshes.state(rid)._in_tick_list);

	// The frame step does nothing when inactive.
	const int before = meshes.buffers_set;
	meshes.multimesh_interpolation_frame(false);
	EXPECT_EQ(meshes.buffers_set, before);
}

TEST_F(MultimeshInterpolation, QualityOutsideTheEnumIsRefused) {
	const RID rid = meshes.make();
	meshes.multimesh_set_physics_interpolation_quality(rid, RS::MULTIMESH_INTERP_QUALITY_HIGH);
	for (int quality : { 2, -1 }) {
		ErrorCapture errors;
		meshes.multimesh_set_physics_interpolation_quality(rid, RS::MultimeshPhysicsInterpolationQuality(quality));
		EXPECT_TRUE(errors.contains("Condition \"(p_quality < 0) || (p_quality > 1)\" is true."));
		EXPECT_EQ(meshes.state(rid)._interp_quality, RS::MULTIMESH_INTERP_QUALITY_HIGH);
	}
}

TEST_F(MultimeshInterpolation, FreeingTakesAMultimeshOffEveryList) {
	const RID kept = interpolated(1, RS::MULTIMESH_TRANSFORM_2D, false, false);
	const RID freed = interpolated(1, RS::MULTIMESH_TRANSFORM_2D, false, false);
	meshes.multimesh_instance_set_transform_2d(freed, 0, Transform2D());
	meshes.multimesh_instance_set_transform_2d(kept, 0, Transform2D());
	meshes.multimesh_interpolation_tick(true);
	meshes.multimesh_instance_set_transform_2d(freed, 0, Transform2D());
	ASSERT_TRUE(meshes.lists().tick_list_prev->has(freed));
	ASSERT_TRUE(meshes.lists().tick_list_curr->has(freed));

	meshes.multimesh_free(freed);
	EXPECT_FALSE(meshes.lists().blend_list.has(freed));
	EXPECT_FALSE(meshes.lists().tick_lists[0].has(freed));
	EXPECT_FALSE(meshes.lists().tick_lists[1].has(freed));
	EXPECT_TRUE(meshes.lists().blend_list.has(kept));
	ErrorCapture errors; // no step looks the freed RID up again
	meshes.multimesh_interpolation_frame(true);
	meshes.multimesh_interpolation_tick(true);
	meshes.multimesh_interpolation_tick(true);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(MultimeshInterpolation, ResetsCopyTheCurrentValuesIntoThePreviousOnes) {
	const RID rid = interpolated(2, RS::MULTIMESH_TRANSFORM_2D, false, false);
	meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D(0, Vector2(1, 0)));
	meshes.multimesh_instance_set_transform_2d(rid, 1, Transform2D(0, Vector2(2, 0)));
	meshes.multimesh_instance_reset_physics_interpolation(rid, 1);
	EXPECT_FLOAT_EQ(meshes.state(rid)._data_prev[3], 0.0f);
	EXPECT_FLOAT_EQ(meshes.state(rid)._data_prev[11], 2.0f);
	meshes.multimesh_instances_reset_physics_interpolation(rid);
	EXPECT_EQ(floats(meshes.state(rid)._data_prev), floats(meshes.state(rid)._data_curr));
	{
		ErrorCapture errors;
		meshes.multimesh_instance_reset_physics_interpolation(rid, 2);
		EXPECT_EQ(errors.count_reports(), 1u);
	}

	// Without allocated data: nothing, silently.
	const RID empty = meshes.make();
	ErrorCapture errors;
	meshes.multimesh_instances_reset_physics_interpolation(empty);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(MultimeshInterpolation, SwitchingTakesTheRendererBufferAndUninterpolatedCallsPassThrough) {
	const RID rid = meshes.make();
	meshes.multimesh_allocate_data(rid, 1, RS::MULTIMESH_TRANSFORM_2D, false, false, false);
	const std::vector<float> values = { 1, 2, 3, 4, 5, 6, 7, 8 };
	meshes.multimesh_set_buffer(rid, packed(values)); // not interpolated: straight to the renderer
	EXPECT_EQ(meshes.drawn(rid), values);
	EXPECT_TRUE(meshes.lists().blend_list.is_empty());

	meshes.multimesh_set_physics_interpolated(rid, true);
	const MultimeshInterpolationState &mmi = meshes.state(rid);
	EXPECT_EQ(floats(mmi._data_curr), values);
	EXPECT_EQ(floats(mmi._data_prev), values);
	EXPECT_EQ(floats(mmi._data_blended), values);

	meshes.multimesh_instance_set_transform_2d(rid, 0, Transform2D());
	meshes.multimesh_set_physics_interpolated(rid, false); // leaves the lists alone
	EXPECT_TRUE(meshes.in_blend_list(rid));
	meshes.multimesh_set_buffer(rid, packed(values));
	EXPECT_EQ(meshes.drawn(rid), values);
}

} // namespace
