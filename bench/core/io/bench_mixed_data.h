// Workload shared by the io benchmarks: text-like phrases, runs of one byte
// and stretches of noise, in proportions typical of saved engine data.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> make_mixed_data(size_t p_size, uint32_t p_seed) {
	std::mt19937 rng{ p_seed };
	const char *words[] = { "position ", "velocity ", "node ", "scene ", "= ", "1.0, ", "true\n", "\t" };
	std::vector<uint8_t> d;
	d.reserve(p_size);
	while (d.size() < p_size) {
		const uint32_t pick = rng() % 16;
		if (pick < 10) {
			for (const char *c = words[pick % 8]; *c; c++) {
				d.push_back(uint8_t(*c));
			}
		} else if (pick < 12) {
			d.insert(d.end(), 64 + rng() % 256, uint8_t(rng()));
		} else {
			for (int i = 0; i < 32; i++) {
				d.push_back(uint8_t(rng()));
			}
		}
	}
	d.resize(p_size);
	return d;
}
