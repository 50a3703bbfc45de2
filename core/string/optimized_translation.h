// OptimizedTranslation: a read-only, compact translation. The translated texts
// are stored in a two-level hash table over the source messages; neither the
// messages, nor contexts, nor plural forms are kept, so every lookup returns
// the one text stored for the message (whatever the context or count).
//
// Tables, all arriving through the stored properties:
//   hash_table    one word per slot: -1 for empty, else the word index in
//                 bucket_table where the slot's bucket starts.
//   bucket_table  buckets: [element_count, hash_seed, then per element
//                 message_hash, text_offset, stored_size, text_size].
//   strings       the texts, plain UTF-8 when stored_size == text_size, else
//                 SMAZ-compressed to expand to text_size bytes.
// Message hash: h = seed (0 selects 0x1000193); per UTF-8 byte
// h = (h * 0x1000193) ^ byte, in 32 bits. Level one uses seed 0, level two
// the bucket's seed.
//
// The tables come from files, so every slot, bucket and text range is checked
// against the table sizes before it is read; an entry that points outside
// them is treated as a miss.
//
// Threads: lookups only read the tables; replacing a table must not overlap a
// lookup.
#pragma once

#include "core/string/translation.h"

class OptimizedTranslation : public Translation {
	VXCLASS(OptimizedTranslation, Translation);

	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	Vector<uint8_t> strings;

	// The element's text, or false when its bytes are not inside the tables.
	bool _decode_element(int p_element_word, String &r_text) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	static constexpr uint32_t DEFAULT_HASH_SEED = 0x1000193;

	static uint32_t hash(uint32_t p_seed, const char *p_bytes, int p_length);

	PackedStringArray _get_message_list() const override;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	void get_message_list(List<StringName> *r_messages) const override;
	int get_message_count() const override;
	PackedStringArray get_translated_message_list() const override;

	// Building the tables from a translation is not part of this build.
	void generate(const Ref<Translation> &p_from);
};
