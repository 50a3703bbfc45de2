// PackedDataContainer: an Array or Dictionary tree flattened into one byte
// buffer that scripts index and iterate in place. Nothing is decoded until a
// value is asked for; a nested container comes back as a light view
// (PackedDataContainerRef) into the same buffer. Equal strings are stored
// once.
//
// Buffer (all u32 little-endian): an entry starts with a word W.
// 0xFFFFFFFF: a dictionary, then u32 n and n slots of (key hash, key offset,
// value offset), sorted by hash. 0xFFFFFFFE: an array, then u32 n and n
// element offsets. Anything else: a value in the binary value encoding.
// The root entry is at offset 0.
//
// Buffers set from outside (the stored "__data__" property) are not trusted:
// every word, slot table and offset is checked against the buffer before it
// is read. Packing refuses trees nested deeper than
// Variant::MAX_RECURSION_DEPTH, which also stops self-containing arrays.
//
// No locks; the buffer is replaced only by pack and _set_data.
#pragma once

#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

// A resource: saved and loaded with its buffer as the one stored property
// "__data__".
class PackedDataContainer : public Resource {
	VXCLASS(PackedDataContainer, Resource);

	friend class PackedDataContainerRef;

	enum : uint32_t {
		TAG_ARRAY = 0xFFFFFFFE,
		TAG_DICTIONARY = 0xFFFFFFFF,
	};

	Vector<uint8_t> data;
	int data_length = 0;

	// The u32 at p_ofs; false (reported) when it lies past the data.
	bool _word_at(uint64_t p_ofs, uint32_t &r_word) const;
	// The count of the container at p_ofs, checked against its slot table;
	// false for a plain value or a table that does not fit.
	bool _container_at(uint32_t p_ofs, uint32_t &r_tag, uint32_t &r_count) const;

	uint32_t _type_at_ofs(uint32_t p_ofs) const;
	int _size(uint32_t p_ofs) const;
	Variant _get_at_ofs(uint32_t p_ofs, bool &r_err) const;
	Variant _key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &r_err) const;

	Variant _iter_init_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_next_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_offset);

	Error _pack(const Variant &p_value, Vector<uint8_t> &r_buffer, HashMap<String, uint32_t> &r_string_cache, int p_depth, uint32_t &r_offset);

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

protected:
	static void _bind_methods();

public:
	void _set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> _get_data() const { return data; }

	// Reads an element (array) or value (dictionary) of the root; otherwise
	// falls back to the object's own keyed read.
	Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;

	// ERR_INVALID_DATA (reported, nothing changed) for a value that is no
	// Array or Dictionary, or a tree nested too deep.
	Error pack(const Variant &p_data);

	// The root's count (0 when empty or never packed).
	int size() const;

	PackedDataContainer() {}
};

class PackedDataContainerRef : public RefCounted {
	VXCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;

	uint32_t offset = 0;
	Ref<PackedDataContainer> from;

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

protected:
	static void _bind_methods();

public:
	Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;
	int size() const;

	PackedDataContainerRef() {}
};
