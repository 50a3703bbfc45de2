#include "servers/rendering/storage/compositor_storage.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

class CompositorStorageTest : public ::testing::Test {
protected:
	RendererCompositorStorage storage;

	RID effect() {
		RID rid = storage.compositor_effect_allocate();
		storage.compositor_effect_initialize(rid);
		return rid;
	}
	RID compositor() {
		RID rid = storage.compositor_allocate();
		storage.compositor_initialize(rid);
		return rid;
	}
};

TEST_F(CompositorStorageTest, FreshEffectIsEnabledWithNothingSet) {
	RID e = effect();
	EXPECT_TRUE(storage.compositor_effect_get_enabled(e));
	EXPECT_EQ(storage.compositor_effect_get_callback_type(e), RS::COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE);
	EXPECT_TRUE(storage.compositor_effect_get_callback(e).is_null());
	EXPECT_FALSE(storage.compositor_effect_get_flag(e, RS::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS));
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 0);
	EXPECT_EQ(RendererCompositorStorage::get_singleton(), &storage);
	storage.compositor_effect_free(e);
}

TEST_F(CompositorStorageTest, MotionVectorCountFollowsEnabledEffectsWithTheFlag) {
	const auto MV = RS::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS;
	RID e = effect();
	storage.compositor_effect_set_flag(e, MV, true);
	storage.compositor_effect_set_flag(e, MV, true);
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 1);
	storage.compositor_effect_set_enabled(e, false);
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 0);
	storage.compositor_effect_set_enabled(e, true);
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 1);
	storage.compositor_effect_free(e);
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 0);

	// Combined flags count as the motion-vector bit they contain, so the
	// count can never go below zero.
	RID combined = effect();
	storage.compositor_effect_set_flag(combined, RS::CompositorEffectFlags(5), true);
	EXPECT_TRUE(storage.compositor_effect_get_flag(combined, RS::COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR));
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 1);
	storage.compositor_effect_set_flag(combined, MV, false);
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 0);
	storage.compositor_effect_set_flag(combined, MV, false);
	EXPECT_EQ(storage.get_motion_vector_effect_count(), 0);
	storage.compositor_effect_free(combined);
}

TEST_F(CompositorStorageTest, ListsKeepEffectsOnlyAndFilterOnQuery) {
	RID a = effect();
	RID b = effect();
	RID c = compositor();
	Vector<RID> given;
	given.push_back(a);
	given.push_back(RID::from_uint64(77));
	given.push_back(b);
	storage.compositor_set_compositor_effects(c, given);
	storage.compositor_effect_set_enabled(a, false);
	storage.compositor_effect_set_callback(b, RS::COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY, Callable());

	Vector<RID> enabled = storage.compositor_get_compositor_effects(c, RS::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, true);
	ASSERT_EQ(enabled.size(), 1);
	EXPECT_EQ(enabled[0], b);
	EXPECT_EQ(storage.compositor_get_compositor_effects(c, RS::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, false).size(), 2);
	EXPECT_EQ(storage.compositor_get_compositor_effects(c, RS::COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE, false).size(), 1);
	storage.compositor_effect_free(a);
	storage.compositor_effect_free(b);
	storage.compositor_free(c);
}

TEST_F(CompositorStorageTest, FreeingAnEffectRemovesEveryOccurrence) {
	RID a = effect();
	RID b = effect();
	RID c = compositor();
	Vector<RID> given;
	given.push_back(a);
	given.push_back(b);
	given.push_back(a);
	storage.compositor_set_compositor_effects(c, given);
	storage.compositor_effect_free(a);
	Vector<RID> left = storage.compositor_get_compositor_effects(c, RS::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, false);
	ASSERT_EQ(left.size(), 1);
	EXPECT_EQ(left[0], b);

	ErrorCapture errors;
	storage.compositor_effect_free(RID::from_uint64(12345));
	EXPECT_TRUE(errors.contains("Parameter \"effect\" is null."));
	EXPECT_EQ(storage.compositor_get_compositor_effects(c, RS::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, true).size(), 1);
	storage.compositor_effect_free(b);
	storage.compositor_free(c);
}

} // namespace
