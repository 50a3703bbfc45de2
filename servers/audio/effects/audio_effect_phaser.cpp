#include "servers/audio/effects/audio_effect_phaser.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

namespace {
constexpr double TWO_PI = 6.283185307179586;
} // namespace

void AudioEffectPhaserInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectPhaser *fx = base.ptr();
	const float mix_rate = AudioServer::get_singleton()->get_mix_rate();
	const double half = double(mix_rate) * 0.5;
	const float dmin = float(fx->range_min / half);
	const float dmax = float(fx->range_max / half);
	const float width = dmax - dmin;
	const float increment = float(double(fx->rate / mix_rate) * TWO_PI);

	for (int i = 0; i < p_frame_count; i++) {
		lfo_phase += increment;
		if (increment < TWO_PI) {
			while (lfo_phase >= TWO_PI) {
				lfo_phase -= float(TWO_PI);
			}
		} else {
			// A step of whole cycles or more (or an endless one): reduce in one
			// go rather than subtracting without end.
			lfo_phase = std::isfinite(lfo_phase) ? float(std::fmod(double(lfo_phase), TWO_PI)) : 0.0f;
		}
		const float d = ((std::sin(lfo_phase) + 1.0f) * 0.5f) * width + dmin;
		const float a = (1.0f - d) / (1.0f + d);
		for (int s = 0; s < 6; s++) {
			stages_left[s].coefficient = a;
			stages_right[s].coefficient = a;
		}
		float y = p_src_frames[i].left + last_left * fx->feedback;
		for (AllPassStage &st : stages_left) {
			y = st.update(y);
		}
		last_left = y;
		p_dst_frames[i].left = p_src_frames[i].left + y * fx->depth;

		y = p_src_frames[i].right + last_right * fx->feedback;
		for (AllPassStage &st : stages_right) {
			y = st.update(y);
		}
		last_right = y;
		p_dst_frames[i].right = p_src_frames[i].right + y * fx->depth;
	}
}

Ref<AudioEffectInstance> AudioEffectPhaser::instantiate() {
	Ref<AudioEffectPhaserInstance> ins;
	ins.instantiate();
	ins->base = Ref<AudioEffectPhaser>(this);
	return ins;
}

void AudioEffectPhaser::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_range_min_hz", "hz"), &AudioEffectPhaser::set_range_min_hz);
	ClassDB::bind_method(D_METHOD("get_range_min_hz"), &AudioEffectPhaser::get_range_min_hz);
	ClassDB::bind_method(D_METHOD("set_range_max_hz", "hz"), &AudioEffectPhaser::set_range_max_hz);
	ClassDB::bind_method(D_METHOD("get_range_max_hz"), &AudioEffectPhaser::get_range_max_hz);
	ClassDB::bind_method(D_METHOD("set_rate_hz", "hz"), &AudioEffectPhaser::set_rate_hz);
	ClassDB::bind_method(D_METHOD("get_rate_hz"), &AudioEffectPhaser::get_rate_hz);
	ClassDB::bind_method(D_METHOD("set_feedback", "fbk"), &AudioEffectPhaser::set_feedback);
	ClassDB::bind_method(D_METHOD("get_feedback"), &AudioEffectPhaser::get_feedback);
	ClassDB::bind_method(D_METHOD("set_depth", "depth"), &AudioEffectPhaser::set_depth);
	ClassDB::bind_method(D_METHOD("get_depth"), &AudioEffectPhaser::get_depth);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "range_min_hz", PROPERTY_HINT_RANGE, "10,10000,suffix:Hz"), "set_range_min_hz", "get_range_min_hz");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "range_max_hz", PROPERTY_HINT_RANGE, "10,10000,suffix:Hz"), "set_range_max_hz", "get_range_max_hz");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "rate_hz", PROPERTY_HINT_RANGE, "0.01,20,suffix:Hz"), "set_rate_hz", "get_rate_hz");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "feedback", PROPERTY_HINT_RANGE, "0.1,0.9,0.1"), "set_feedback", "get_feedback");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "depth", PROPERTY_HINT_RANGE, "0.1,4,0.1"), "set_depth", "get_depth");
}
