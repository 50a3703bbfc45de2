#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/templates/sort_array.h"

namespace {

constexpr uint32_t ARRAY_SLOT_SIZE = 4;
constexpr uint32_t DICTIONARY_SLOT_SIZE = 12;
constexpr uint32_t CONTAINER_HEADER_SIZE = 8;

struct KeyHash {
	uint32_t hash;
	Variant key;
};

struct KeyHashOrder {
	bool operator()(const KeyHash &p_a, const KeyHash &p_b) const { return p_a.hash < p_b.hash; }
};

void put_u32(Vector<uint8_t> &r_buffer, uint32_t p_at, uint32_t p_value) {
	encode_uint32(p_value, r_buffer.ptrw() + p_at);
}

} // namespace

// --- Reading ------------------------------------------------------------------

bool PackedDataContainer::_word_at(uint64_t p_ofs, uint32_t &r_word) const {
	ERR_FAIL_COND_V(p_ofs + 4 > uint64_t(data.size()), false);
	r_word = decode_uint32(data.ptr() + p_ofs);
	return true;
}

bool PackedDataContainer::_container_at(uint32_t p_ofs, uint32_t &r_tag, uint32_t &r_count) const {
	if (!_word_at(p_ofs, r_tag)) {
		return false;
	}
	if (r_tag != TAG_ARRAY && r_tag != TAG_DICTIONARY) {
		return false;
	}
	if (!_word_at(uint64_t(p_ofs) + 4, r_count)) {
		return false;
	}
	// The whole slot table must lie inside the data.
	const uint64_t slot = r_tag == TAG_ARRAY ? ARRAY_SLOT_SIZE : DICTIONARY_SLOT_SIZE;
	ERR_FAIL_COND_V_MSG(uint64_t(p_ofs) + CONTAINER_HEADER_SIZE + slot * r_count > uint64_t(data.size()), false, "Packed data is corrupt: a slot table runs past the end.");
	return true;
}

uint32_t PackedDataContainer::_type_at_ofs(uint32_t p_ofs) const {
	uint32_t word = 0;
	return _word_at(p_ofs, word) ? word : 0;
}

int PackedDataContainer::_size(uint32_t p_ofs) const {
	uint32_t word = 0;
	if (!_word_at(p_ofs, word)) {
		return 0;
	}
	if (word != TAG_ARRAY && word != TAG_DICTIONARY) {
		return -1;
	}
	uint32_t tag = 0;
	uint32_t count = 0;
	if (!_container_at(p_ofs, tag, count)) {
		return 0;
	}
	return int(MIN(count, uint32_t(INT32_MAX)));
}

Variant PackedDataContainer::_get_at_ofs(uint32_t p_ofs, bool &r_err) const {
	uint32_t word = 0;
	if (!_word_at(p_ofs, word)) {
		return Variant();
	}
	if (word == TAG_ARRAY || word == TAG_DICTIONARY) {
		Ref<PackedDataContainerRef> view;
		view.instantiate();
		view->offset = p_ofs;
		view->from = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		return Variant(view.ptr());
	}
	Variant v;
	const Error err = decode_variant(v, data.ptr() + p_ofs, data_length - int(p_ofs), nullptr, false);
	if (err != OK) {
		r_err = true;
		ERR_FAIL_V_MSG(Variant(), "Error when trying to decode Variant.");
	}
	return v;
}

Variant PackedDataContainer::_key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &r_err) const {
	uint32_t word = 0;
	if (!_word_at(p_ofs, word)) {
		return Variant();
	}
	uint32_t tag = 0;
	uint32_t count = 0;
	if (!_container_at(p_ofs, tag, count)) {
		r_err = true;
		return Variant();
	}
	const uint8_t *r = data.ptr();
	if (tag == TAG_ARRAY) {
		if (p_key.get_type() != Variant::INT && p_key.get_type() != Variant::FLOAT) {
			r_err = true;
			return Variant();
		}
		const int32_t index = int32_t(p_key);
		if (index < 0 || uint32_t(index) >= count) {
			r_err = true;
			return Variant();
		}
		return _get_at_ofs(decode_uint32(r + p_ofs + CONTAINER_HEADER_SIZE + ARRAY_SLOT_SIZE * uint32_t(index)), r_err);
	}

	const uint32_t hash = p_key.hash();
	bool seen = false;
	for (uint32_t i = 0; i < count; i++) {
		const uint8_t *slot = r + p_ofs + CONTAINER_HEADER_SIZE + DICTIONARY_SLOT_SIZE * i;
		if (decode_uint32(slot) != hash) {
			if (seen) {
				break;
			}
			continue;
		}
		seen = true;
		bool key_err = false;
		const Variant key = _get_at_ofs(decode_uint32(slot + 4), key_err);
		if (key_err) {
			r_err = true;
			return Variant();
		}
		if (key.hash_compare(p_key)) {
			return _get_at_ofs(decode_uint32(slot + 8), r_err);
		}
	}
	r_err = true;
	return Variant();
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) {
	Array ref = p_iter;
	const int size = _size(p_offset);
	if (size == 0 || ref.size() != 1) {
		return false;
	}
	ref[0] = 0;
	return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) {
	Array ref = p_iter;
	if (ref.size() != 1) {
		return false;
	}
	const int size = _size(p_offset);
	const int pos = ref[0];
	if (pos < 0 || pos >= size) {
		return false;
	}
	ref[0] = pos + 1;
	return pos + 1 != size;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	const int pos = p_iter;
	if (pos < 0 || pos >= size) {
		return Variant();
	}
	const uint32_t tag = _type_at_ofs(p_offset);
	bool err = false;
	// _size checked the slot table, so the slot is inside the data.
	if (tag == TAG_ARRAY) {
		return _get_at_ofs(decode_uint32(data.ptr() + p_offset + CONTAINER_HEADER_SIZE + ARRAY_SLOT_SIZE * uint32_t(pos)), err);
	}
	if (tag == TAG_DICTIONARY) {
		return _get_at_ofs(decode_uint32(data.ptr() + p_offset + CONTAINER_HEADER_SIZE + DICTIONARY_SLOT_SIZE * uint32_t(pos) + 4), err);
	}
	return Variant();
}

// --- Packing ------------------------------------------------------------------

Error PackedDataContainer::_pack(const Variant &p_value, Vector<uint8_t> &r_buffer, HashMap<String, uint32_t> &r_string_cache, int p_depth, uint32_t &r_offset) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_INVALID_DATA, "PackedDataContainer cannot pack containers nested this deeply (or containing themselves).");
	ERR_FAIL_COND_V_MSG(uint64_t(r_buffer.size()) > uint64_t(UINT32_MAX), ERR_OUT_OF_MEMORY, "PackedDataContainer cannot address more than 4 GiB.");
	const uint32_t pos = uint32_t(r_buffer.size());

	switch (p_value.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			const uint32_t n = uint32_t(d.size());
			ERR_FAIL_COND_V(r_buffer.resize(r_buffer.size() + CONTAINER_HEADER_SIZE + DICTIONARY_SLOT_SIZE * n) != OK, ERR_OUT_OF_MEMORY);
			put_u32(r_buffer, pos, TAG_DICTIONARY);
			put_u32(r_buffer, pos + 4, n);

			LocalVector<KeyHash> sorted;
			for (const KeyValuePair<Variant, Variant> &kv : d) {
				sorted.push_back({ kv.key.hash(), kv.key });
			}
			SortArray<KeyHash, KeyHashOrder> sorter;
			sorter.sort(sorted.ptr(), sorted.size());

			for (uint32_t i = 0; i < sorted.size(); i++) {
				const uint32_t slot = pos + CONTAINER_HEADER_SIZE + DICTIONARY_SLOT_SIZE * i;
				put_u32(r_buffer, slot, sorted[i].hash);
				uint32_t child = 0;
				Error err = _pack(sorted[i].key, r_buffer, r_string_cache, p_depth + 1, child);
				if (err != OK) {
					return err;
				}
				put_u32(r_buffer, slot + 4, child);
				err = _pack(d[sorted[i].key], r_buffer, r_string_cache, p_depth + 1, child);
				if (err != OK) {
					return err;
				}
				put_u32(r_buffer, slot + 8, child);
			}
		} break;
		case Variant::ARRAY: {
			const Array a = p_value;
			const uint32_t n = uint32_t(a.size());
			ERR_FAIL_COND_V(r_buffer.resize(r_buffer.size() + CONTAINER_HEADER_SIZE + ARRAY_SLOT_SIZE * n) != OK, ERR_OUT_OF_MEMORY);
			put_u32(r_buffer, pos, TAG_ARRAY);
			put_u32(r_buffer, pos + 4, n);
			for (uint32_t i = 0; i < n; i++) {
				uint32_t child = 0;
				const Error err = _pack(a[int(i)], r_buffer, r_string_cache, p_depth + 1, child);
				if (err != OK) {
					return err;
				}
				put_u32(r_buffer, pos + CONTAINER_HEADER_SIZE + ARRAY_SLOT_SIZE * i, child);
			}
		} break;
		case Variant::RID:
		case Variant::OBJECT:
			// Handles mean nothing outside this process: stored as nil.
			return _pack(Variant(), r_buffer, r_string_cache, p_depth, r_offset);
		default: {
			if (p_value.get_type() == Variant::STRING) {
				const String s = p_value;
				const uint32_t *cached = r_string_cache.getptr(s);
				if (cached) {
					r_offset = *cached;
					return OK;
				}
				r_string_cache[s] = pos;
			}
			int len = 0;
			Error err = encode_variant(p_value, nullptr, len, false);
			if (err != OK) {
				return err;
			}
			ERR_FAIL_COND_V(r_buffer.resize(r_buffer.size() + len) != OK, ERR_OUT_OF_MEMORY);
			err = encode_variant(p_value, r_buffer.ptrw() + pos, len, false);
			if (err != OK) {
				return err;
			}
		} break;
	}
	r_offset = pos;
	return OK;
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");
	Vector<uint8_t> buffer;
	HashMap<String, uint32_t> string_cache;
	uint32_t root = 0;
	const Error err = _pack(p_data, buffer, string_cache, 0, root);
	if (err != OK) {
		return err;
	}
	_set_data(buffer);
	return OK;
}

void PackedDataContainer::_set_data(const Vector<uint8_t> &p_data) {
	data = p_data;
	data_length = int(data.size());
}

Variant PackedDataContainer::getvar(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = _key_at_ofs(0, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	if (err) {
		return Object::getvar(p_key, r_valid);
	}
	return ret;
}

int PackedDataContainer::size() const {
	return _size(0);
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &PackedDataContainer::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &PackedDataContainer::_get_data);
	ClassDB::bind_method(D_METHOD("_iter_init"), &PackedDataContainer::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get"), &PackedDataContainer::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next"), &PackedDataContainer::_iter_next);
	ClassDB::bind_method(D_METHOD("pack", "value"), &PackedDataContainer::pack);
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainer::size);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

// --- PackedDataContainerRef -------------------------------------------------

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	return from->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	return from->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	return from->_iter_get_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::getvar(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = from->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return ret;
}

int PackedDataContainerRef::size() const {
	return from->_size(offset);
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainerRef::size);
	ClassDB::bind_method(D_METHOD("_iter_init"), &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get"), &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next"), &PackedDataContainerRef::_iter_next);
}
