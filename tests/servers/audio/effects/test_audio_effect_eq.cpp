#include "servers/audio/effects/audio_effect_eq.h"
#include "tests/servers/audio/audio_test_fixture.h"
#include "tests/support/test_os.h"

#include <cmath>

TEST(EQFilter, SixBandCoefficientsAt44100) {
	EQFilter f;
	ErrorCapture errors;
	EXPECT_EQ(f.get_band_count(), 0);
	EXPECT_EQ(f.get_band_frequency(0), 0.0f);
	EXPECT_TRUE(errors.contains("p_band"));

	f.set_mix_rate(44100.0f);
	f.set_preset_band_mode(EQFilter::PRESET_6_BANDS);
	ASSERT_EQ(f.get_band_count(), 6);
	const EQFilter::BandProcessor low = f.get_band_processor(0);
	EXPECT_NEAR(low.c1, 0.0027627f, 1e-6f);
	EXPECT_NEAR(low.c2, 0.9944746f, 1e-6f);
	EXPECT_NEAR(low.c3, 1.9944539f, 1e-6f);
	const EQFilter::BandProcessor high = f.get_band_processor(5);
	EXPECT_NEAR(high.c1, 0.43116f, 1e-5f);
	EXPECT_NEAR(high.c2, 0.13768f, 1e-5f);
	EXPECT_NEAR(high.c3, 0.16555f, 1e-5f);

	f.set_preset_band_mode(EQFilter::Preset(5));
	EXPECT_EQ(f.get_band_count(), 0);
	const EQFilter::BandProcessor none = f.get_band_processor(0);
	EXPECT_EQ(none.c1, 0.0f);
}

TEST_F(AudioServerTest, EqualizerBandsAreNamedAndSummed) {
	Ref<AudioEffectEQ10> eq;
	eq.instantiate();
	EXPECT_EQ(eq->get_band_count(), 10);
	List<PropertyInfo> props;
	eq->get_property_list(&props);
	std::vector<std::string> names;
	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		const String n = E->get().name;
		if (n.begins_with("band_db/")) {
			names.push_back(n.utf8().get_data());
		}
	}
	ASSERT_EQ(names.size(), 10u);
	EXPECT_EQ(names[0], "band_db/31_hz");
	EXPECT_EQ(names[1], "band_db/62_hz");
	EXPECT_EQ(names[9], "band_db/16000_hz");
	eq->set("band_db/1000_hz", -6.0);
	EXPECT_EQ(eq->get_band_gain_db(5), -6.0f);

	ErrorCapture errors;
	eq->set_band_gain_db(10, 3.0f);
	EXPECT_EQ(eq->get_band_gain_db(-1), 0.0f);
	EXPECT_EQ(errors.count_reports(), 2u);

	// A 1 kHz tone: the 1 kHz band dominates; cutting it lowers the output.
	std::vector<AudioFrame> in(4096), out(4096);
	for (int i = 0; i < 4096; i++) {
		const float v = 0.5f * std::sin(6.2831853f * 1000.0f * i / 44100.0f);
		in[i] = AudioFrame(v, v);
	}
	auto peak = [&](const Ref<AudioEffectEQ> &p_eq) {
		Ref<AudioEffectInstance> ins = p_eq->instantiate();
		ins->process(in.data(), out.data(), 4096);
		float p = 0.0f;
		for (int i = 2048; i < 4096; i++) {
			p = std::max(p, std::fabs(out[i].left));
		}
		return p;
	};
	const float cut = peak(eq);
	eq->set_band_gain_db(5, 0.0f);
	const float flat = peak(eq);
	EXPECT_GT(flat, 0.3f);
	EXPECT_LT(cut, flat * 0.8f);
}
