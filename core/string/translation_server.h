// TranslationServer: the process-wide internationalization service. Holds the
// current and fallback locales, owns the main translation domain and the
// named domains, answers locale questions (standard form, match scores,
// display names, default plural rules, scripts) from static locale tables, and
// converts number text to and from the digits of locales that have their own.
//
// One instance exists between start-up and cleanup, reachable through
// get_singleton() (null outside that span; the destructor clears it). The
// locale helpers that need no instance (standardize, parse_locale,
// default_plural_rules) are static, so translations can standardise their
// locale whatever the phase.
//
// Tables: built once, on first use, and read-only afterwards; any thread may
// read them.
//
// Threads: locale and domain changes, settings reloads and notifications
// happen on the main thread. Lookups (translate, compare_locales,
// get_tool_locale) may come from other threads as long as they do not overlap
// a change of what they read; the score cache has its own lock and a bounded
// size.
//
// Settings: setup_from_project_settings() defines the internationalization
// settings and applies them; without a settings store every setting reads as
// its default.
#pragma once

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/templates/hash_map.h"

class TranslationServer : public Object {
	VXCLASS(TranslationServer, Object);

public:
	// A locale split into its parts; absent parts are empty.
	struct LocaleParts {
		String language;
		String script;
		String country;
		String variant;

		bool operator==(const LocaleParts &p_other) const {
			return language == p_other.language && script == p_other.script && country == p_other.country && variant == p_other.variant;
		}
	};

	// Distinct ordered pairs the score cache keeps before it starts over.
	static constexpr int SCORE_CACHE_LIMIT = 4096;

private:
	static TranslationServer *singleton;

	String locale = "en";
	String fallback_locale;
	Ref<TranslationDomain> main_domain;
	HashMap<StringName, Ref<TranslationDomain>> named_domains;

	mutable HashMap<String, int> locale_score_cache;
	mutable BinaryMutex locale_score_cache_lock;

	void _locale_changed();
	String _standardize_locale_bind(const String &p_locale) const { return standardize(p_locale, false); }
	Array _get_translations_bind() const;
	Array _find_translations_bind(const String &p_locale, bool p_exact) const;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static TranslationServer *get_singleton() { return singleton; }

	// --- Locale identifiers (static tables only) ------------------------------
	static LocaleParts parse_locale(const String &p_locale, bool p_add_defaults);
	static String to_locale_string(const LocaleParts &p_parts);
	static String standardize(const String &p_locale, bool p_add_defaults);
	// The default plural rules of a locale (exact, then language_country, then
	// language), or the empty text.
	static String default_plural_rules(const String &p_locale);
	// Builds the static tables if they are not yet built.
	static void load_locale_tables();

	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const { return standardize(p_locale, p_add_defaults); }
	// 0 (different languages) to 10 (same locale); memoised per ordered pair.
	int compare_locales(const String &p_locale_a, const String &p_locale_b) const;

	PackedStringArray get_all_languages() const;
	String get_language_name(const String &p_language) const;
	PackedStringArray get_all_scripts() const;
	String get_script_name(const String &p_script) const;
	PackedStringArray get_all_countries() const;
	String get_country_name(const String &p_country) const;
	String get_locale_name(const String &p_locale) const;
	String get_plural_rules(const String &p_locale) const { return default_plural_rules(p_locale); }
	bool is_locale_using_script(const String &p_locale, const String &p_script) const;

	// --- Locale-aware numbers ---------------------------------------------------
	String format_number(const String &p_string, const String &p_locale) const;
	String parse_number(const String &p_string, const String &p_locale) const;
	String get_percent_sign(const String &p_locale) const;

	// --- Current locale and domains -------------------------------------------
	// An empty text is refused.
	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }
	String get_fallback_locale() const { return fallback_locale; }
	String get_tool_locale();

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	void clear();
	PackedStringArray get_loaded_locales() const;

	bool has_domain(const StringName &p_domain) const;
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	// The main domain (empty name) cannot be removed.
	void remove_domain(const StringName &p_domain);

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	// Start-up: settings (their defaults in this build), then the project's
	// translation list.
	void setup_from_project_settings();
	void load_project_translations(const Ref<TranslationDomain> &p_domain);

	TranslationServer();
	~TranslationServer() override;
};
