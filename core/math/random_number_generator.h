// RandomNumberGenerator: the script-facing random source, one private PCG32
// stream per object (independent of the engine-wide generator).
//
// A new object starts from the default seed and stream and is at once
// reseeded from the clock, so objects made at different moments differ.
// Nothing is locked: one object must not be drawn from by two threads at
// once; different objects are independent. Every draw is a few integer steps.
#pragma once

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class RandomNumberGenerator : public RefCounted {
	VXCLASS(RandomNumberGenerator, RefCounted);

	RandomPCG randbase;

protected:
	static void _bind_methods();

public:
	void set_seed(uint64_t p_seed) { randbase.seed(p_seed); }
	uint64_t get_seed() { return randbase.get_seed(); }

	// Jumps within the current stream; the stored seed stays.
	void set_state(uint64_t p_state) { randbase.set_state(p_state); }
	uint64_t get_state() const { return randbase.get_state(); }

	void randomize() { randbase.randomize(); }

	uint32_t randi() { return randbase.rand(); }
	float randf() { return randbase.randf(); }
	float randf_range(float p_from, float p_to) { return randbase.random(p_from, p_to); }
	float randfn(float p_mean = 0.0f, float p_deviation = 1.0f) { return randbase.randfn(p_mean, p_deviation); }
	int randi_range(int p_from, int p_to) { return randbase.random(p_from, p_to); }
	int64_t rand_weighted(const Vector<float> &p_weights) { return randbase.rand_weighted(p_weights); }

	RandomNumberGenerator() { randbase.randomize(); }
};
