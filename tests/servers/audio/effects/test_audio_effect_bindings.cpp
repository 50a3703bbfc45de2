#include "core/object/class_db.h"
#include "servers/audio/effects/audio_effect_chorus.h"
#include "servers/audio/register_audio_types.h"
#include "tests/servers/audio/audio_test_fixture.h"

namespace {
struct PropertyCase {
	const char *cls;
	const char *property;
	Variant value;
	const char *getter;
};

Ref<RefCounted> make(const char *p_class) {
	Object *obj = ClassDB::instantiate(p_class);
	RefCounted *rc = Object::cast_to<RefCounted>(obj);
	return Ref<RefCounted>(rc);
}
} // namespace

// Each property a script or a saved resource sets by name lands in the field
// the bound getter reads, including properties whose name differs from their
// accessors and the inherited ones of the filter and EQ variants.
TEST_F(AudioServerTest, EffectPropertiesReachTheirAccessors) {
	register_audio_server_types();
	const PropertyCase cases[] = {
		{ "AudioEffectAmplify", "volume_db", 6.0, "get_volume_db" },
		{ "AudioEffectCapture", "buffer_length", 0.5, "get_buffer_length" },
		{ "AudioEffectChorus", "voice_count", 3, "get_voice_count" },
		{ "AudioEffectCompressor", "attack_us", 150.0, "get_attack_us" },
		{ "AudioEffectCompressor", "sidechain", StringName("Reverb"), "get_sidechain" },
		{ "AudioEffectDelay", "tap2_active", false, "is_tap2_active" },
		{ "AudioEffectDelay", "feedback_lowpass", 4000.0, "get_feedback_lowpass" },
		{ "AudioEffectDistortion", "mode", 3, "get_mode" },
		{ "AudioEffectHighShelfFilter", "cutoff_hz", 1234.0, "get_cutoff" },
		{ "AudioEffectLowPassFilter", "db", 2, "get_db" },
		{ "AudioEffectHardLimiter", "ceiling_db", -2.0, "get_ceiling_db" },
		{ "AudioEffectLimiter", "soft_clip_ratio", 12.0, "get_soft_clip_ratio" },
		{ "AudioEffectPanner", "pan", -0.5, "get_pan" },
		{ "AudioEffectPhaser", "range_max_hz", 2000.0, "get_range_max_hz" },
		{ "AudioEffectPitchShift", "fft_size", 1, "get_fft_size" },
		{ "AudioEffectPitchShift", "oversampling", 8, "get_oversampling" },
		{ "AudioEffectReverb", "hipass", 0.25, "get_hpf" },
		{ "AudioEffectReverb", "predelay_msec", 80.0, "get_predelay_msec" },
		{ "AudioEffectSpectrumAnalyzer", "tap_back_pos", 0.5, "get_tap_back_pos" },
		{ "AudioEffectStereoEnhance", "time_pullout_ms", 12.0, "get_time_pullout" },
		{ "AudioStreamGenerator", "mix_rate_mode", 0, "get_mix_rate_mode" },
	};
	for (const PropertyCase &c : cases) {
		Ref<RefCounted> fx = make(c.cls);
		ASSERT_TRUE(fx.is_valid()) << c.cls;
		bool valid = false;
		fx->set(c.property, c.value, &valid);
		EXPECT_TRUE(valid) << c.cls << "." << c.property;
		EXPECT_EQ(fx->call(c.getter), c.value) << c.cls << "." << c.property;
		EXPECT_EQ(fx->get(c.property), c.value) << c.cls << "." << c.property;
	}
}

// The chorus exposes each voice's settings as voice/N/...; N picks voice N-1.
TEST_F(AudioServerTest, ChorusVoicePropertiesAddressTheirVoice) {
	register_audio_server_types();
	Ref<AudioEffectChorus> chorus;
	chorus.instantiate();
	chorus->set("voice/3/pan", 0.75);
	chorus->set("voice/1/delay_ms", 30.0);
	EXPECT_FLOAT_EQ(chorus->get_voice_pan(2), 0.75f);
	EXPECT_FLOAT_EQ(chorus->get_voice_pan(0), -0.5f);
	EXPECT_FLOAT_EQ(chorus->get_voice_delay_ms(0), 30.0f);
	EXPECT_FLOAT_EQ(float(chorus->get("voice/2/cutoff_hz")), 8000.0f);
	EXPECT_FLOAT_EQ(float(chorus->call("get_voice_rate_hz", 1)), 1.2f);
}

// Property hints and usage tell editors and savers what to show and keep.
TEST_F(AudioServerTest, EffectPropertyHintsAndStorage) {
	register_audio_server_types();
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("AudioEffectAmplify", "volume_linear", &info));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
	ASSERT_TRUE(ClassDB::get_property_info("AudioEffectDistortion", "mode", &info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(info.hint_string, "Clip,ATan,LoFi,Overdrive,Wave Shape");
	ASSERT_TRUE(ClassDB::get_property_info("AudioEffectChorus", "voice_count", &info));
	EXPECT_TRUE(info.usage & PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED);
	ASSERT_TRUE(ClassDB::get_property_info("AudioEffectLowShelfFilter", "cutoff_hz", &info));
	EXPECT_EQ(info.hint_string, "1,20500,1,suffix:Hz");
}

// Enumerations are reachable by name with their values.
TEST_F(AudioServerTest, EffectEnumConstantsAreBound) {
	register_audio_server_types();
	struct {
		const char *cls;
		const char *name;
		const char *enum_name;
		int64_t value;
	} constants[] = {
		{ "AudioEffectDistortion", "MODE_WAVESHAPE", "Mode", 4 },
		{ "AudioEffectFilter", "FILTER_24DB", "FilterDB", 3 },
		{ "AudioEffectPitchShift", "FFT_SIZE_MAX", "FFTSize", 5 },
		{ "AudioEffectSpectrumAnalyzer", "FFT_SIZE_1024", "FFTSize", 2 },
		{ "AudioEffectSpectrumAnalyzerInstance", "MAGNITUDE_MAX", "MagnitudeMode", 1 },
		{ "AudioStreamGenerator", "MIX_RATE_CUSTOM", "AudioStreamGeneratorMixRate", 2 },
	};
	for (const auto &c : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant(c.cls, c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.cls << "." << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum(c.cls, c.name), StringName(c.enum_name)) << c.name;
	}
}
