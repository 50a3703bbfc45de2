// Mixing and resampling costs.
//
// Mix: 32 playbacks routed to two buses (each with an amplify effect, one
// sending through the other to Master) rendered by the dummy driver's manual
// mix, against a plain loop doing the same per-playback gains, sums, effect
// gains and integer conversion over the same block size.
//
// Resample: a 44.1 kHz source converted to 48 kHz by the resampled playback
// (cubic interpolation) against libsamplerate's linear converter fed the same
// stereo frames in the same block sizes.
#include "core/config/project_settings.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_amplify.h"

#include <benchmark/benchmark.h>

#include <samplerate.h>

#include <cmath>
#include <vector>

namespace {

constexpr int PLAYBACKS = 32;
constexpr int BLOCK = 512;

class SinePlayback : public AudioStreamPlayback {
	VXCLASS(SinePlayback, AudioStreamPlayback);

public:
	float phase = 0.0f;
	float step = 0.01f;
	bool is_playing() const override { return true; }
	int mix(AudioFrame *p_buffer, float, int p_frames) override {
		for (int i = 0; i < p_frames; i++) {
			const float v = std::sin(phase) * 0.02f;
			p_buffer[i] = AudioFrame(v, v);
			phase += step;
		}
		return p_frames;
	}
};

AudioServer *start_server() {
	static AudioServer *server = nullptr;
	if (server) {
		return server;
	}
	StringName::setup();
	Variant::register_tables();
	memnew(ProjectSettings);
	AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_instance();
	dummy->set_use_threads(false);
	dummy->set_mix_rate(44100);
	AudioDriverManager::initialize(-1);
	server = memnew(AudioServer);
	server->init();
	server->set_bus_count(3);
	server->set_bus_send(2, "New Bus");
	for (int b = 1; b <= 2; b++) {
		Ref<AudioEffectAmplify> amp;
		amp.instantiate();
		amp->set_volume_db(-3.0f);
		server->add_bus_effect(b, amp);
	}
	Vector<AudioFrame> gains;
	for (int k = 0; k < 4; k++) {
		gains.push_back(AudioFrame(0.7f, 0.7f));
	}
	for (int i = 0; i < PLAYBACKS; i++) {
		Ref<SinePlayback> pb;
		pb.instantiate();
		pb->step = 0.01f + i * 0.001f;
		server->start_playback_stream(pb, i % 2 ? "New Bus" : "New Bus 2", gains);
	}
	return server;
}

void BM_MixServer(benchmark::State &state) {
	start_server();
	std::vector<int32_t> out(BLOCK * 8 * 2);
	for (auto _ : state) {
		AudioDriverDummy::get_dummy_instance()->mix_audio(BLOCK * 8, out.data());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * BLOCK * 8);
}
BENCHMARK(BM_MixServer);

int32_t to_int(float p_x) {
	const float c = p_x < -1.0f ? -1.0f : (p_x > 1.0f ? 1.0f : p_x);
	return int32_t(c * 1048575.0f) * 2048;
}

void BM_MixPlainLoop(benchmark::State &state) {
	std::vector<float> phase(PLAYBACKS, 0.0f);
	std::vector<AudioFrame> src(BLOCK), bus_a(BLOCK), bus_b(BLOCK), master(BLOCK);
	std::vector<int32_t> out(BLOCK * 8 * 2);
	const float fx = std::exp(-3.0f * AUDIO_DB_TO_LINEAR);
	for (auto _ : state) {
		for (int blk = 0; blk < 8; blk++) {
			std::fill(bus_a.begin(), bus_a.end(), AudioFrame());
			std::fill(bus_b.begin(), bus_b.end(), AudioFrame());
			for (int p = 0; p < PLAYBACKS; p++) {
				const float step = 0.01f + p * 0.001f;
				for (int i = 0; i < BLOCK; i++) {
					const float v = std::sin(phase[p]) * 0.02f;
					src[i] = AudioFrame(v, v);
					phase[p] += step;
				}
				std::vector<AudioFrame> &bus = p % 2 ? bus_a : bus_b;
				for (int i = 0; i < BLOCK; i++) {
					bus[i] += src[i] * 0.7f;
				}
			}
			for (int i = 0; i < BLOCK; i++) {
				bus_a[i] = bus_a[i] * fx + bus_b[i] * fx * fx;
				master[i] = bus_a[i] * fx;
				out[(blk * BLOCK + i) * 2] = to_int(master[i].left);
				out[(blk * BLOCK + i) * 2 + 1] = to_int(master[i].right);
			}
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * BLOCK * 8);
}
BENCHMARK(BM_MixPlainLoop);

class RampResampled : public AudioStreamPlaybackResampled {
	VXCLASS(RampResampled, AudioStreamPlaybackResampled);

public:
	float v = 0.0f;

protected:
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame(v, -v);
			v = v > 1.0f ? -1.0f : v + 0.001f;
		}
		return p_frames;
	}
	float get_stream_sampling_rate() override { return 44100.0f; }
};

void BM_ResampleOurs(benchmark::State &state) {
	start_server(); // mixes at 44100: make the output 48000 through the pitch scale
	Ref<RampResampled> pb;
	pb.instantiate();
	pb->begin_resample();
	std::vector<AudioFrame> out(BLOCK);
	const float scale = 44100.0f / 48000.0f;
	for (auto _ : state) {
		pb->mix(out.data(), scale, BLOCK);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * BLOCK);
}
BENCHMARK(BM_ResampleOurs);

void BM_ResampleLibsamplerate(benchmark::State &state) {
	int err = 0;
	SRC_STATE *src = src_new(SRC_LINEAR, 2, &err);
	const double ratio = 48000.0 / 44100.0;
	const int in_frames = int(std::ceil(BLOCK / ratio)) + 1;
	std::vector<float> in(in_frames * 2), out(BLOCK * 2);
	float v = 0.0f;
	for (auto _ : state) {
		for (int i = 0; i < in_frames; i++) {
			in[i * 2] = v;
			in[i * 2 + 1] = -v;
			v = v > 1.0f ? -1.0f : v + 0.001f;
		}
		SRC_DATA data {};
		data.data_in = in.data();
		data.data_out = out.data();
		data.input_frames = in_frames;
		data.output_frames = BLOCK;
		data.src_ratio = ratio;
		src_process(src, &data);
		benchmark::DoNotOptimize(out.data());
	}
	src_delete(src);
	state.SetItemsProcessed(state.iterations() * BLOCK);
}
BENCHMARK(BM_ResampleLibsamplerate);

} // namespace
