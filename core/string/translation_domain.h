// TranslationDomain: a set of translations that answers how a message reads
// in the current locale (or in the domain's own locale override), and the
// pseudolocalization transforms that make untranslated, truncated or badly
// laid out text visible while testing.
//
// Lookups score every translation's locale against the wanted one; the best
// scoring translation that has the message wins (later ones win ties, an
// exact locale ends the walk), then the fallback locale is tried, then the
// message itself is returned.
//
// Set order: insertion order, except that removing a translation moves the
// last one into its place; it decides ties between equally good translations.
//
// Threads: no locking. The set and settings change on the main thread; a
// change must not overlap a lookup through the same domain from another
// thread. Lookups only read the domain (the server's score cache has its own
// lock).
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"

struct TranslationRefHasher {
	static uint32_t hash(const Ref<Translation> &p_ref) {
		return hash_uint64_to_32(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p_ref.ptr())));
	}
};

class TranslationDomain : public RefCounted {
	VXCLASS(TranslationDomain, RefCounted);

public:
	struct PseudolocalizationSettings {
		bool enabled = false;
		bool accents_enabled = true;
		bool double_vowels_enabled = false;
		bool fake_bidi_enabled = false;
		bool override_enabled = false;
		bool skip_placeholders_enabled = true;
		float expansion_ratio = 0.0f;
		String prefix = "[";
		String suffix = "]";
	};

private:
	bool enabled = true;
	String locale_override;
	HashSet<Ref<Translation>, TranslationRefHasher> translations;
	PseudolocalizationSettings pseudolocalization;

	StringName _find_best(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context, bool p_plural) const;
	String _lookup_locale() const;

	template <typename F>
	String map_outside_placeholders(const String &p_message, F p_map) const;
	String _replace_with_asterisks(const String &p_message) const;
	String _double_each_vowel(const String &p_message) const;
	String _replace_with_accents(const String &p_message) const;
	String _wrap_in_fake_bidi(const String &p_message) const;
	String _add_expansion(const String &p_message, int p_length) const;
	bool _is_format_placeholder(const String &p_message, int p_index) const;

	Array _get_translations_bind() const;
	Array _find_translations_bind(const String &p_locale, bool p_exact) const;

protected:
	static void _bind_methods();

public:
	// The replacement of an ASCII letter under the accent transform; any other
	// character is returned as is.
	static String accented_form_of(char32_t p_char);

	Ref<Translation> get_translation_object(const String &p_locale) const;

	// A null translation is refused.
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();
	bool has_translation(const Ref<Translation> &p_translation) const { return translations.has(p_translation); }
	const HashSet<Ref<Translation>, TranslationRefHasher> &get_translations() const { return translations; }
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	HashSet<Ref<Translation>, TranslationRefHasher> find_translations(const String &p_locale, bool p_exact) const;
	PackedStringArray get_loaded_locales() const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	String get_locale_override() const { return locale_override; }
	void set_locale_override(const String &p_locale);

	bool is_enabled() const { return enabled; }
	void set_enabled(bool p_enabled) { enabled = p_enabled; }

	bool is_pseudolocalization_enabled() const { return pseudolocalization.enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization.enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization.accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization.accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization.double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization.double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization.fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization.fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization.override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization.override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization.skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization.skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization.expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization.expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization.prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization.prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization.suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization.suffix = p_suffix; }

	// Applies the enabled transforms whatever the enabled flag says; that flag
	// only gates translate().
	StringName pseudolocalize(const StringName &p_message) const;
};
