// Key types for the tests of the hashed containers.
//
// TextKey owns a heap copy of a C text; it is copyable and survives being
// moved as raw bytes, as the array-based containers require. FixedHashKey
// carries the hash its hasher returns, so tests can place keys in chosen
// slots and force collisions.
#pragma once

#include "core/templates/hashfuncs.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

struct TextKey {
	char *text = nullptr;

	TextKey(const char *p_text) :
			text(strdup(p_text)) {}
	TextKey(const TextKey &p_other) :
			text(strdup(p_other.text)) {}
	TextKey &operator=(const TextKey &p_other) {
		if (this != &p_other) {
			char *copy = strdup(p_other.text);
			::free(text);
			text = copy;
		}
		return *this;
	}
	~TextKey() { ::free(text); }

	bool operator==(const TextKey &p_other) const { return strcmp(text, p_other.text) == 0; }
	friend std::ostream &operator<<(std::ostream &p_out, const TextKey &p_key) { return p_out << p_key.text; }
};

struct TextKeyHasher {
	static uint32_t hash(const TextKey &p_key) { return hash_djb2_bytes(p_key.text); }
};

struct FixedHashKey {
	int id = 0;
	uint32_t hash = 0;

	bool operator==(const FixedHashKey &p_other) const { return id == p_other.id; }
	friend std::ostream &operator<<(std::ostream &p_out, const FixedHashKey &p_key) { return p_out << p_key.id << "#" << p_key.hash; }
};

struct FixedHashKeyHasher {
	static uint32_t hash(const FixedHashKey &p_key) { return p_key.hash; }
};
