// Translation: the message catalogue of one locale. Each source message,
// optionally qualified by a context, maps to one translated text or to the
// ordered list of its plural forms; the plural form for a count is chosen by
// the catalogue's plural rules (the locale's default rules, or an override
// text).
//
// Invariant: every stored list holds at least one form; form 0 is the
// singular. The catalogue keeps keys in the order they were first added,
// which every listing and the stored "messages" form follow.
//
// Scripts and extension classes may replace both lookups through the
// overridable _get_message and _get_plural_message.
//
// Ownership: the parsed plural rules belong to the translation and are
// rebuilt on first need after any change that can make them stale.
//
// Threads: no locking. Lookups build the rules cache and update the rules'
// own cache, so concurrent lookups on one translation need the caller's
// synchronisation.
#pragma once

#include "core/io/resource.h"
#include "core/object/vx_virtual_method.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

class PluralRules;

// Catalogue key: the context (empty for none) and the source message.
struct TranslationKey {
	StringName context;
	StringName message;

	TranslationKey() = default;
	TranslationKey(const StringName &p_context, const StringName &p_message) :
			context(p_context), message(p_message) {}

	bool operator==(const TranslationKey &p_other) const {
		return context == p_other.context && message == p_other.message;
	}
	// MurmurHash3 of the two names' hashes.
	uint32_t hash() const;
};

struct TranslationKeyHasher {
	static uint32_t hash(const TranslationKey &p_key) { return p_key.hash(); }
};

class Translation : public Resource {
	VXCLASS(Translation, Resource);

	String locale = "en";
	HashMap<TranslationKey, Vector<StringName>, TranslationKeyHasher> translation_map;
	mutable PluralRules *plural_rules_cache = nullptr;
	// Whether plural_rules_cache was parsed from plural_rules_override (and so
	// does not depend on the locale).
	mutable bool plural_rules_from_override = false;
	String plural_rules_override;

	PluralRules *_get_plural_rules() const;
	void _clear_plural_rules_cache();

protected:
	static void _bind_methods();

	VXVIRTUAL_CONST(StringName, _get_message, StringName, StringName)
	VXVIRTUAL_CONST(StringName, _get_plural_message, StringName, StringName, int, StringName)

	void _check_for_incompatibility(const String &p_context, const String &p_message) const;

public:
	virtual PackedStringArray _get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);

	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	// An empty list is refused and the catalogue kept.
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	// Empty name when the catalogue lacks the message (no fallback to it).
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	// Adds one entry per key at the end of r_messages: the message, or the
	// context, U+0004 and the message.
	virtual void get_message_list(List<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual PackedStringArray get_translated_message_list() const;

	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	void set_plural_rules_override(const String &p_rules);
	String get_plural_rules_override() const { return plural_rules_override; }

	// The number of plural forms of the rules in effect.
	int get_plural_form_count() const;

	Translation() = default;
	~Translation() override;
};
