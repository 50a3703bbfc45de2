// Translations from outside: plural-forms texts (a catalogue's header) are
// parsed and evaluated; messages go into a catalogue with those rules; and the
// stored tables of a compact translation (as a resource file holds them) are
// looked up, whatever they contain.
#include "fuzz/fuzz_support.h"

#include "core/string/optimized_translation.h"
#include "core/string/plural_rules.h"
#include "core/string/translation.h"
#include "core/templates/local_vector.h"

namespace {

PackedInt32Array words(FuzzInput &r_in, int p_max) {
	PackedInt32Array out;
	const int count = r_in.byte() % (p_max + 1);
	for (int i = 0; i < count && r_in.remaining() > 0; i++) {
		// Small values mostly, so offsets and counts land inside the tables.
		const uint8_t kind = r_in.byte();
		out.push_back(kind & 0x80 ? int32_t(r_in.u32()) : int32_t(kind) - 8);
	}
	return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const String rules_text = in.short_text();
	PluralRules *rules = PluralRules::parse(rules_text);
	if (rules) {
		for (int n : { 0, 1, 2, 5, 11, 21, 101, -1, 1000000 }) {
			rules->get_plural_index(n);
		}
		memdelete(rules);
	}

	const StringName probe = StringName(in.short_text(16));

	Ref<OptimizedTranslation> compact;
	compact.instantiate();
	compact->set("hash_table", words(in, 16));
	compact->set("bucket_table", words(in, 64));
	PackedByteArray strings;
	const int string_bytes = in.byte();
	for (int i = 0; i < string_bytes && in.remaining() > 0; i++) {
		strings.push_back(in.byte());
	}
	compact->set("strings", strings);
	compact->get_message(probe);
	compact->get_plural_message(probe, probe, 2);

	Ref<Translation> catalogue;
	catalogue.instantiate();
	catalogue->set_locale(in.short_text(16));
	catalogue->set_plural_rules_override(rules_text);
	while (in.remaining() > 0) {
		const StringName source = StringName(in.short_text(32));
		const StringName text = StringName(in.short_text(32));
		const StringName context = (in.byte() & 1) ? StringName(in.short_text(8)) : StringName();
		catalogue->add_message(source, text, context);
		catalogue->get_message(source, context);
		catalogue->get_plural_message(source, text, int(in.byte()) - 1, context);
	}
	catalogue->get_message(probe);
	return 0;
}
