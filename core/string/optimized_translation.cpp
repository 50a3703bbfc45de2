#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"
#include "thirdparty/misc/smaz.h"

#include <cstring>

namespace {

// Word offsets inside a bucket.
constexpr int BUCKET_HEADER_WORDS = 2;
constexpr int ELEMENT_WORDS = 4;

// The message hash over the UTF-8 form of p_text, encoded on the fly (as
// String::utf8 encodes: values that are no scalar value count as U+FFFD), so
// a lookup builds no byte copy of the message.
uint32_t hash_utf8_of(uint32_t p_seed, const String &p_text) {
	uint32_t h = p_seed == 0 ? OptimizedTranslation::DEFAULT_HASH_SEED : p_seed;
	const auto feed = [&h](uint32_t p_byte) { h = (h * 0x1000193) ^ p_byte; };
	const char32_t *src = p_text.get_data();
	const int len = p_text.length();
	for (int i = 0; i < len; i++) {
		char32_t c = src[i];
		if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
			c = 0xFFFD;
		}
		if (c <= 0x7F) {
			feed(c);
		} else if (c <= 0x7FF) {
			feed(0xC0 | (c >> 6));
			feed(0x80 | (c & 0x3F));
		} else if (c <= 0xFFFF) {
			feed(0xE0 | (c >> 12));
			feed(0x80 | ((c >> 6) & 0x3F));
			feed(0x80 | (c & 0x3F));
		} else {
			feed(0xF0 | (c >> 18));
			feed(0x80 | ((c >> 12) & 0x3F));
			feed(0x80 | ((c >> 6) & 0x3F));
			feed(0x80 | (c & 0x3F));
		}
	}
	return h;
}

} // namespace

uint32_t OptimizedTranslation::hash(uint32_t p_seed, const char *p_bytes, int p_length) {
	uint32_t h = p_seed == 0 ? DEFAULT_HASH_SEED : p_seed;
	for (int i = 0; i < p_length; i++) {
		h = (h * 0x1000193) ^ uint32_t(uint8_t(p_bytes[i]));
	}
	return h;
}

bool OptimizedTranslation::_decode_element(int p_element_word, String &r_text) const {
	const int32_t *bt = bucket_table.ptr();
	const int64_t offset = bt[p_element_word + 1];
	const int64_t stored_size = bt[p_element_word + 2];
	const int64_t text_size = bt[p_element_word + 3];
	if (offset < 0 || stored_size < 0 || text_size < 0 || offset + stored_size > strings.size()) {
		return false;
	}
	const char *bytes = reinterpret_cast<const char *>(strings.ptr()) + offset;
	if (stored_size == text_size) {
		r_text = String();
		if (text_size > 0) {
			r_text.append_utf8(bytes, int(text_size));
		}
		return true;
	}
	// A codebook word is at most seven bytes per stored byte, so a longer text
	// size can only come from a damaged table; refusing it also bounds the
	// buffer below.
	if (text_size > stored_size * 7) {
		return false;
	}
	Vector<char> buffer;
	if (buffer.resize(text_size + 1) != OK) {
		return false;
	}
	char *out = buffer.ptrw();
	out[text_size] = 0;
	const int written = smaz_decompress(bytes, int(stored_size), out, int(text_size));
	if (written < 0 || written > text_size) {
		return false; // truncated stream or a text longer than recorded
	}
	out[written] = 0;
	r_text = String();
	r_text.append_utf8(out, int(strlen(out)));
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	(void)p_context;
	const int htsize = hash_table.size();
	if (htsize == 0) {
		return StringName();
	}
	const String message = p_src_text;
	const uint32_t h = hash_utf8_of(0, message);

	const int32_t bucket = hash_table[h % uint32_t(htsize)];
	if (bucket == -1) {
		return StringName();
	}
	const int bt_size = bucket_table.size();
	// The bucket header must lie inside the table, and so must every element.
	if (bucket < 0 || int64_t(bucket) + BUCKET_HEADER_WORDS > bt_size) {
		return StringName();
	}
	const int32_t *bt = bucket_table.ptr();
	const int64_t count = bt[bucket];
	if (count <= 0 || int64_t(bucket) + BUCKET_HEADER_WORDS + count * ELEMENT_WORDS > bt_size) {
		return StringName();
	}
	const uint32_t h2 = hash_utf8_of(uint32_t(bt[bucket + 1]), message);
	for (int64_t i = 0; i < count; i++) {
		const int element = int(bucket + BUCKET_HEADER_WORDS + i * ELEMENT_WORDS);
		if (uint32_t(bt[element]) != h2) {
			continue;
		}
		String text;
		if (!_decode_element(element, text)) {
			return StringName();
		}
		return StringName(text);
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	(void)p_plural_text;
	(void)p_n;
	return get_message(p_src_text, p_context);
}

PackedStringArray OptimizedTranslation::get_translated_message_list() const {
	PackedStringArray ret;
	const int bt_size = bucket_table.size();
	const int32_t *bt = bucket_table.ptr();
	for (int s = 0; s < hash_table.size(); s++) {
		const int32_t bucket = hash_table[s];
		if (bucket == -1) {
			continue;
		}
		if (bucket < 0 || int64_t(bucket) + BUCKET_HEADER_WORDS > bt_size) {
			continue;
		}
		const int64_t count = bt[bucket];
		if (count <= 0 || int64_t(bucket) + BUCKET_HEADER_WORDS + count * ELEMENT_WORDS > bt_size) {
			continue;
		}
		for (int64_t i = 0; i < count; i++) {
			String text;
			if (_decode_element(int(bucket + BUCKET_HEADER_WORDS + i * ELEMENT_WORDS), text)) {
				ret.push_back(text);
			}
		}
	}
	return ret;
}

PackedStringArray OptimizedTranslation::_get_message_list() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return PackedStringArray();
}

void OptimizedTranslation::get_message_list(List<StringName> *r_messages) const {
	(void)r_messages;
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
}

int OptimizedTranslation::get_message_count() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return 0;
}

void OptimizedTranslation::generate(const Ref<Translation> &p_from) {
	(void)p_from;
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = Vector<int32_t>(p_value);
	} else if (name == "bucket_table") {
		bucket_table = Vector<int32_t>(p_value);
	} else if (name == "strings") {
		strings = Vector<uint8_t>(p_value);
	} else if (name == "load_from") {
		generate(Ref<Translation>(Object::cast_to<Translation>(p_value.get_validated_object())));
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate", "from"), &OptimizedTranslation::generate);
}
