#include "core/io/marshalls.h"

#include "core/io/resource_loader.h"
#include "core/io/script_path_internal.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_glue.h"
#include "core/variant/variant_internal.h"

#include <climits>
#include <type_traits>

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_object_id", "id"), &EncodedObjectAsID::set_object_id);
	ClassDB::bind_method(D_METHOD("get_object_id"), &EncodedObjectAsID::get_object_id);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

namespace {

// Header word: type number in bits 0-7, flags above.
constexpr uint32_t HEADER_TYPE_MASK = 0xFF;
constexpr uint32_t HEADER_DATA_FLAG_64 = 1 << 16; // int/float 64-bit, f64 reals
constexpr uint32_t HEADER_DATA_FLAG_OBJECT_AS_ID = 1 << 16;
// Typing kinds of arrays (element) and dictionaries (key, then value).
constexpr int HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT = 16;
constexpr int HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT = 16;
constexpr int HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT = 18;
constexpr uint32_t HEADER_DATA_FIELD_TYPED_MASK = 0b11;
// Bit 31 of a node path's name count marks the current layout; bit 31 of an
// array or dictionary count is ignored.
constexpr uint32_t NODE_PATH_NEW_FORMAT = 0x80000000;
constexpr uint32_t NODE_PATH_FLAG_ABSOLUTE = 1;
constexpr uint32_t NODE_PATH_FLAG_PROPERTY = 2; // read only: one more subname
constexpr uint32_t COUNT_MASK = 0x7FFFFFFF;

enum ContainerTypeKind : uint32_t {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

const char *const ENCODED_OBJECT_CLASS = "EncodedObjectAsID";

// --- Writing ------------------------------------------------------------------

// Appends at a running length; with a null buffer it only counts.
struct Writer {
	uint8_t *buf;
	int64_t len = 0;

	uint8_t *at() const { return buf + len; }

	void u32(uint32_t p_value) {
		if (buf) {
			encode_uint32(p_value, at());
		}
		len += 4;
	}
	void u64(uint64_t p_value) {
		if (buf) {
			encode_uint64(p_value, at());
		}
		len += 8;
	}
	void f32(float p_value) {
		if (buf) {
			encode_float(p_value, at());
		}
		len += 4;
	}
	void f64(double p_value) {
		if (buf) {
			encode_double(p_value, at());
		}
		len += 8;
	}
	void bytes(const void *p_src, int64_t p_count) {
		if (buf && p_count > 0) {
			memcpy(at(), p_src, size_t(p_count));
		}
		len += p_count;
	}
	// Zero bytes until the value's running length is a multiple of 4.
	void pad(int64_t p_value_start) {
		while ((len - p_value_start) % 4) {
			if (buf) {
				*at() = 0;
			}
			len++;
		}
	}
	void string(const String &p_string) {
		const int64_t start = len;
		// ASCII text is its own UTF-8: written without a conversion buffer.
		const char32_t *src = p_string.get_data();
		const int n = p_string.length();
		int ascii = 0;
		while (ascii < n && src[ascii] < 0x80) {
			ascii++;
		}
		if (ascii == n) {
			u32(uint32_t(n));
			if (buf) {
				uint8_t *dst = at();
				for (int i = 0; i < n; i++) {
					dst[i] = uint8_t(src[i]);
				}
			}
			len += n;
		} else {
			const CharString utf8 = p_string.utf8();
			u32(uint32_t(utf8.length()));
			bytes(utf8.get_data(), utf8.length());
		}
		pad(start);
	}
};

// The fixed-size math values are flat runs of 4-byte components in their
// storage order: reals (f32, or f64 on reading when the header says so),
// except the integer vectors (i32) and colours (always f32).
template <typename T>
constexpr bool has_real_components = !std::is_same_v<T, Vector2i> && !std::is_same_v<T, Vector3i> && !std::is_same_v<T, Vector4i> && !std::is_same_v<T, Rect2i> && !std::is_same_v<T, Color>;

template <typename T>
constexpr int component_count = int(sizeof(T) / 4);

static_assert(sizeof(real_t) == 4 && sizeof(Color) == 16 && sizeof(Projection) == 64 && sizeof(Transform3D) == 48 && sizeof(Rect2i) == 16);

template <typename T>
void write_components(Writer &w, const T &p_value) {
	uint32_t words[component_count<T>];
	memcpy(words, &p_value, sizeof(T));
	for (uint32_t word : words) {
		w.u32(word);
	}
}

template <typename T>
void encode_fixed(const Variant &p_variant, Writer &w) {
	write_components(w, *VariantInternal::get<T>(&p_variant));
}

Error encode_value(const Variant &p_variant, Writer &w, bool p_full_objects, int p_depth);

Error encode_nested(const Variant &p_variant, Writer &w, bool p_full_objects, int p_depth) {
	const int64_t start = w.len;
	const Error err = encode_value(p_variant, w, p_full_objects, p_depth + 1);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V((w.len - start) % 4, ERR_BUG);
	return OK;
}

// The header kind of one typing.
uint32_t container_type_kind(const ContainerElementType &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	if (p_type.script.get_type() != Variant::NIL) {
		return p_full_objects ? CONTAINER_TYPE_KIND_SCRIPT : CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return p_type.class_name != StringName() ? CONTAINER_TYPE_KIND_CLASS_NAME : CONTAINER_TYPE_KIND_BUILTIN;
}

ContainerElementType key_type_of(const Dictionary &p_dict) {
	return ContainerElementType(Variant::Type(p_dict.get_typed_key_builtin()), p_dict.get_typed_key_class_name(), p_dict.get_typed_key_script());
}

ContainerElementType value_type_of(const Dictionary &p_dict) {
	return ContainerElementType(Variant::Type(p_dict.get_typed_value_builtin()), p_dict.get_typed_value_class_name(), p_dict.get_typed_value_script());
}

Error encode_container_type(const ContainerElementType &p_type, Writer &w, bool p_full_objects) {
	switch (container_type_kind(p_type, p_full_objects)) {
		case CONTAINER_TYPE_KIND_NONE:
			break;
		case CONTAINER_TYPE_KIND_BUILTIN:
			w.u32(uint32_t(p_type.type));
			break;
		case CONTAINER_TYPE_KIND_CLASS_NAME:
			w.string(p_full_objects ? String(p_type.class_name) : String(ENCODED_OBJECT_CLASS));
			break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			const String path = script_resource_path(p_type.script);
			ERR_FAIL_COND_V_MSG(!is_resource_script_path(path), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			w.string(path);
		} break;
	}
	return OK;
}

// Full state: class name, then the stored properties by name.
Error encode_full_object(Object *p_obj, Writer &w, int p_depth) {
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(p_obj->get_class_name()), ERR_INVALID_PARAMETER);
	w.string(p_obj->get_class());

	List<PropertyInfo> props;
	p_obj->get_property_list(&props);
	uint32_t stored = 0;
	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		if (E->get().usage & PROPERTY_USAGE_STORAGE) {
			stored++;
		}
	}
	w.u32(stored);

	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		const PropertyInfo &pi = E->get();
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		w.string(pi.name);
		Variant value;
		if (pi.name == "script") {
			const Variant script = p_obj->get_script();
			if (script.get_validated_object()) {
				const String path = script_resource_path(script);
				ERR_FAIL_COND_V_MSG(!is_resource_script_path(path), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = p_obj->get(pi.name);
		}
		const Error err = encode_nested(value, w, true, p_depth);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

template <typename T, typename F>
void encode_packed(const Variant &p_variant, Writer &w, F p_write) {
	const Vector<T> &arr = *VariantInternal::get<Vector<T>>(&p_variant);
	const int64_t n = arr.size();
	w.u32(uint32_t(n));
	const T *r = arr.ptr();
	for (int64_t i = 0; i < n; i++) {
		p_write(r[i]);
	}
}

Error encode_value(const Variant &p_variant, Writer &w, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");
	const Variant::Type type = p_variant.get_type();
	ERR_FAIL_INDEX_V(int(type), int(Variant::VARIANT_MAX), ERR_BUG);
	uint32_t header = uint32_t(type);

	switch (type) {
		case Variant::INT: {
			const int64_t v = *VariantInternal::get<int64_t>(&p_variant);
			if (v < INT32_MIN || v > INT32_MAX) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			const double v = *VariantInternal::get<double>(&p_variant);
			// NaN fails the comparison and so travels as f64.
			if (double(float(v)) != v) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			if (!p_variant.get_validated_object()) {
				// No object, or a freed one: written as a bare Nil header.
				w.u32(0);
				return OK;
			}
			if (!p_full_objects) {
				header |= HEADER_DATA_FLAG_OBJECT_AS_ID;
			}
		} break;
		case Variant::ARRAY: {
			const Array &arr = *VariantInternal::get<Array>(&p_variant);
			header |= container_type_kind(arr.get_element_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
		} break;
		case Variant::DICTIONARY: {
			const Dictionary &dict = *VariantInternal::get<Dictionary>(&p_variant);
			header |= container_type_kind(key_type_of(dict), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT;
			header |= container_type_kind(value_type_of(dict), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
		} break;
		default:
			break;
	}

	const int64_t start = w.len;
	w.u32(header);

	switch (type) {
		case Variant::NIL:
		case Variant::CALLABLE:
			break;
		case Variant::BOOL:
			w.u32(*VariantInternal::get<bool>(&p_variant) ? 1 : 0);
			break;
		case Variant::INT: {
			const int64_t v = *VariantInternal::get<int64_t>(&p_variant);
			if (header & HEADER_DATA_FLAG_64) {
				w.u64(uint64_t(v));
			} else {
				w.u32(uint32_t(int32_t(v)));
			}
		} break;
		case Variant::FLOAT: {
			const double v = *VariantInternal::get<double>(&p_variant);
			if (header & HEADER_DATA_FLAG_64) {
				w.f64(v);
			} else {
				w.f32(float(v));
			}
		} break;
		case Variant::STRING:
			w.string(*VariantInternal::get<String>(&p_variant));
			break;
		case Variant::VECTOR2:
			encode_fixed<Vector2>(p_variant, w);
			break;
		case Variant::VECTOR2I:
			encode_fixed<Vector2i>(p_variant, w);
			break;
		case Variant::RECT2:
			encode_fixed<Rect2>(p_variant, w);
			break;
		case Variant::RECT2I:
			encode_fixed<Rect2i>(p_variant, w);
			break;
		case Variant::VECTOR3:
			encode_fixed<Vector3>(p_variant, w);
			break;
		case Variant::VECTOR3I:
			encode_fixed<Vector3i>(p_variant, w);
			break;
		case Variant::TRANSFORM2D:
			encode_fixed<Transform2D>(p_variant, w);
			break;
		case Variant::VECTOR4:
			encode_fixed<Vector4>(p_variant, w);
			break;
		case Variant::VECTOR4I:
			encode_fixed<Vector4i>(p_variant, w);
			break;
		case Variant::PLANE:
			encode_fixed<Plane>(p_variant, w);
			break;
		case Variant::QUATERNION:
			encode_fixed<Quaternion>(p_variant, w);
			break;
		case Variant::AABB:
			encode_fixed<::AABB>(p_variant, w);
			break;
		case Variant::BASIS:
			encode_fixed<Basis>(p_variant, w);
			break;
		case Variant::TRANSFORM3D:
			encode_fixed<Transform3D>(p_variant, w);
			break;
		case Variant::PROJECTION:
			encode_fixed<Projection>(p_variant, w);
			break;
		case Variant::COLOR:
			encode_fixed<Color>(p_variant, w);
			break;
		case Variant::STRING_NAME:
			w.string(String(*VariantInternal::get<StringName>(&p_variant)));
			break;
		case Variant::NODE_PATH: {
			const NodePath &np = *VariantInternal::get<NodePath>(&p_variant);
			const Vector<StringName> names = np.get_names();
			const Vector<StringName> subnames = np.get_subnames();
			w.u32(uint32_t(names.size()) | NODE_PATH_NEW_FORMAT);
			w.u32(uint32_t(subnames.size()));
			w.u32(np.is_absolute() ? NODE_PATH_FLAG_ABSOLUTE : 0);
			for (int i = 0; i < names.size(); i++) {
				w.string(String(names[i]));
			}
			for (int i = 0; i < subnames.size(); i++) {
				w.string(String(subnames[i]));
			}
		} break;
		case Variant::RID:
			w.u64(VariantInternal::get<::RID>(&p_variant)->get_id());
			break;
		case Variant::OBJECT: {
			Object *obj = p_variant.get_validated_object();
			if (!p_full_objects) {
				w.u64(uint64_t(obj->get_instance_id()));
				break;
			}
			const Error err = encode_full_object(obj, w, p_depth);
			if (err != OK) {
				return err;
			}
		} break;
		case Variant::SIGNAL: {
			const Signal &sig = *VariantInternal::get<Signal>(&p_variant);
			w.string(String(sig.get_name()));
			w.u64(uint64_t(sig.get_object_id()));
		} break;
		case Variant::DICTIONARY: {
			const Dictionary &dict = *VariantInternal::get<Dictionary>(&p_variant);
			Error err = encode_container_type(key_type_of(dict), w, p_full_objects);
			if (err == OK) {
				err = encode_container_type(value_type_of(dict), w, p_full_objects);
			}
			if (err != OK) {
				return err;
			}
			w.u32(uint32_t(dict.size()));
			for (const KeyValuePair<Variant, Variant> &kv : dict) {
				err = encode_nested(kv.key, w, p_full_objects, p_depth);
				if (err == OK) {
					err = encode_nested(kv.value, w, p_full_objects, p_depth);
				}
				if (err != OK) {
					return err;
				}
			}
		} break;
		case Variant::ARRAY: {
			const Array &arr = *VariantInternal::get<Array>(&p_variant);
			Error err = encode_container_type(arr.get_element_type(), w, p_full_objects);
			if (err != OK) {
				return err;
			}
			const int n = arr.size();
			w.u32(uint32_t(n));
			for (int i = 0; i < n; i++) {
				err = encode_nested(arr[i], w, p_full_objects, p_depth);
				if (err != OK) {
					return err;
				}
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray &arr = *VariantInternal::get<PackedByteArray>(&p_variant);
			w.u32(uint32_t(arr.size()));
			w.bytes(arr.ptr(), arr.size());
			w.pad(start);
		} break;
		case Variant::PACKED_INT32_ARRAY:
			encode_packed<int32_t>(p_variant, w, [&](int32_t v) { w.u32(uint32_t(v)); });
			break;
		case Variant::PACKED_INT64_ARRAY:
			encode_packed<int64_t>(p_variant, w, [&](int64_t v) { w.u64(uint64_t(v)); });
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			encode_packed<float>(p_variant, w, [&](float v) { w.f32(v); });
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			encode_packed<double>(p_variant, w, [&](double v) { w.f64(v); });
			break;
		case Variant::PACKED_STRING_ARRAY:
			// Terminated strings: the length counts the NUL, padded after it.
			encode_packed<String>(p_variant, w, [&](const String &s) {
				const CharString utf8 = s.utf8();
				const int64_t field = w.len;
				w.u32(uint32_t(utf8.length() + 1));
				w.bytes(utf8.get_data(), utf8.length() + 1);
				w.pad(field);
			});
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			encode_packed<Vector2>(p_variant, w, [&](const Vector2 &v) { write_components(w, v); });
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			encode_packed<Vector3>(p_variant, w, [&](const Vector3 &v) { write_components(w, v); });
			break;
		case Variant::PACKED_COLOR_ARRAY:
			encode_packed<Color>(p_variant, w, [&](const Color &v) { write_components(w, v); });
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			encode_packed<Vector4>(p_variant, w, [&](const Vector4 &v) { write_components(w, v); });
			break;
		case Variant::VARIANT_MAX:
			return ERR_BUG;
	}
	return OK;
}

// --- Reading ------------------------------------------------------------------

// A cursor over the bytes left. Lengths are signed 64-bit so that no sum of
// counts can wrap; every field checks what remains before it reads.
struct Reader {
	const uint8_t *p;
	int64_t left;
	int64_t used = 0;

	void skip(int64_t p_count) {
		p += p_count;
		left -= p_count;
		used += p_count;
	}
	uint32_t u32() {
		const uint32_t v = decode_uint32(p);
		skip(4);
		return v;
	}
	uint64_t u64() {
		const uint64_t v = decode_uint64(p);
		skip(8);
		return v;
	}
	float f32() {
		const float v = decode_float(p);
		skip(4);
		return v;
	}
	double f64() {
		const double v = decode_double(p);
		skip(8);
		return v;
	}
};

// u32 length L, L bytes of UTF-8 (the text ends at the first zero byte), zero
// padding to 4.
Error decode_string(Reader &r, String &r_string) {
	ERR_FAIL_COND_V(r.left < 4, ERR_INVALID_DATA);
	const int32_t strlen = int32_t(r.u32());
	ERR_FAIL_COND_V(strlen < 0, ERR_FILE_EOF);
	const int64_t padded = (int64_t(strlen) + 3) & ~int64_t(3);
	ERR_FAIL_COND_V(padded > INT32_MAX, ERR_FILE_EOF);
	ERR_FAIL_COND_V(padded > r.left, ERR_FILE_EOF);

	const char *text = reinterpret_cast<const char *>(r.p);
	const void *nul = memchr(text, 0, size_t(strlen));
	const int text_len = nul ? int(static_cast<const char *>(nul) - text) : strlen;
	String str;
	ERR_FAIL_COND_V(str.append_utf8(text, text_len) != OK, ERR_INVALID_DATA);
	r_string = str;
	r.skip(padded);
	return OK;
}

Error decode_container_type(Reader &r, bool p_allow_objects, uint32_t p_kind, ContainerElementType &r_type) {
	switch (p_kind) {
		case CONTAINER_TYPE_KIND_NONE:
			break;
		case CONTAINER_TYPE_KIND_BUILTIN: {
			ERR_FAIL_COND_V(r.left < 4, ERR_INVALID_DATA);
			const uint32_t builtin = r.u32();
			ERR_FAIL_COND_V(builtin >= uint32_t(Variant::VARIANT_MAX), ERR_INVALID_DATA);
			r_type.type = Variant::Type(builtin);
			if (!p_allow_objects && r_type.type == Variant::OBJECT) {
				r_type.class_name = ENCODED_OBJECT_CLASS;
			}
		} break;
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			String name;
			const Error err = decode_string(r, name);
			if (err != OK) {
				return err;
			}
			r_type.type = Variant::OBJECT;
			r_type.class_name = p_allow_objects ? name : String(ENCODED_OBJECT_CLASS);
		} break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			String path;
			Error err = decode_string(r, path);
			if (err != OK) {
				return err;
			}
			r_type.type = Variant::OBJECT;
			if (!p_allow_objects) {
				r_type.class_name = ENCODED_OBJECT_CLASS;
				break;
			}
			err = load_script_resource(path, r_type.script);
			if (err != OK) {
				return err;
			}
			const Script *script = Object::cast_to<Script>(r_type.script.get_validated_object());
			r_type.class_name = script ? script->get_instance_base_type() : StringName();
		} break;
		default:
			ERR_FAIL_V(ERR_INVALID_DATA);
	}
	return OK;
}

template <typename T>
int64_t component_size(bool p_wide) {
	return component_count<T> * ((has_real_components<T> && p_wide) ? 8 : 4);
}

// The caller checked component_size<T> bytes are left.
template <typename T>
T read_components(Reader &r, bool p_wide) {
	T value;
	if constexpr (has_real_components<T>) {
		real_t reals[component_count<T>];
		for (real_t &real : reals) {
			real = p_wide ? real_t(r.f64()) : r.f32();
		}
		memcpy(static_cast<void *>(&value), reals, sizeof(T));
	} else {
		uint32_t words[component_count<T>];
		for (uint32_t &word : words) {
			word = r.u32();
		}
		memcpy(static_cast<void *>(&value), words, sizeof(T));
	}
	return value;
}

template <typename T>
Error decode_fixed(Variant &r_variant, Reader &r, bool p_wide) {
	ERR_FAIL_COND_V(r.left < component_size<T>(p_wide), ERR_INVALID_DATA);
	r_variant = read_components<T>(r, p_wide);
	return OK;
}

Error decode_value(Variant &r_variant, Reader &r, bool p_allow_objects, int p_depth);

// A nested value must lie inside what is left, padding included, or the
// container's remaining length would go negative.
Error decode_nested(Variant &r_variant, Reader &r, bool p_allow_objects, int p_depth) {
	Reader sub{ r.p, r.left };
	const Error err = decode_value(r_variant, sub, p_allow_objects, p_depth + 1);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(sub.used > r.left, ERR_INVALID_DATA);
	r.skip(sub.used);
	return OK;
}

// Deletes a half-built plain object when decoding it fails; counted ones die
// with their reference.
struct ObjectGuard {
	Object *obj = nullptr;
	~ObjectGuard() {
		if (obj) {
			memdelete(obj);
		}
	}
};

Error decode_full_object(Variant &r_variant, Reader &r, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
	String class_name;
	Error err = decode_string(r, class_name);
	if (err != OK) {
		return err;
	}
	if (class_name.is_empty()) {
		r_variant = Variant(static_cast<const Object *>(nullptr));
		return OK;
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(class_name), ERR_INVALID_DATA);
	Object *obj = ClassDB::instantiate(class_name);
	ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);

	// Held from here on, so that setters run on a live object.
	Ref<RefCounted> ref;
	ObjectGuard guard;
	if (RefCounted *counted = Object::cast_to<RefCounted>(obj)) {
		ref = Ref<RefCounted>(counted);
	} else {
		guard.obj = obj;
	}

	ERR_FAIL_COND_V(r.left < 4, ERR_INVALID_DATA);
	const uint32_t count = r.u32();
	// Each property takes at least a name field and a header word.
	ERR_FAIL_COND_V(int64_t(count) > r.left / 8, ERR_INVALID_DATA);

	for (uint32_t i = 0; i < count; i++) {
		String name;
		err = decode_string(r, name);
		if (err != OK) {
			return err;
		}
		Variant value;
		err = decode_nested(value, r, p_allow_objects, p_depth);
		if (err != OK) {
			return err;
		}
		if (name == "script" && value.get_type() != Variant::NIL) {
			ERR_FAIL_COND_V_MSG(value.get_type() != Variant::STRING, ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
			Variant script;
			err = load_script_resource(value, script);
			if (err != OK) {
				return err;
			}
			obj->set_script(script);
		} else {
			obj->set(name, value);
		}
	}

	guard.obj = nullptr;
	r_variant = Variant(obj);
	return OK;
}

template <typename T, typename F>
Error decode_packed(Variant &r_variant, Reader &r, int64_t p_element_size, F p_read) {
	ERR_FAIL_COND_V(r.left < 4, ERR_INVALID_DATA);
	const int32_t count = int32_t(r.u32());
	ERR_FAIL_COND_V(count < 0, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(int64_t(count) * p_element_size > INT32_MAX, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(int64_t(count) * p_element_size > r.left, ERR_INVALID_DATA);
	Vector<T> arr;
	if (count > 0) {
		ERR_FAIL_COND_V(arr.resize(count) != OK, ERR_OUT_OF_MEMORY);
		T *w = arr.ptrw();
		for (int32_t i = 0; i < count; i++) {
			w[i] = p_read();
		}
	}
	r_variant = arr;
	return OK;
}

Error decode_value(Variant &r_variant, Reader &r, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");
	const int64_t len = r.left;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const uint32_t header = r.u32();
	ERR_FAIL_COND_V((header & HEADER_TYPE_MASK) >= uint32_t(Variant::VARIANT_MAX), ERR_INVALID_DATA);
	const Variant::Type type = Variant::Type(header & HEADER_TYPE_MASK);
	const bool wide = header & HEADER_DATA_FLAG_64;

#define NEED_BYTES(m_count) ERR_FAIL_COND_V(r.left < (m_count), ERR_INVALID_DATA)

	switch (type) {
		case Variant::NIL:
			r_variant = Variant();
			break;
		case Variant::BOOL:
			NEED_BYTES(4);
			r_variant = r.u32() != 0;
			break;
		case Variant::INT:
			if (wide) {
				NEED_BYTES(8);
				r_variant = int64_t(r.u64());
			} else {
				NEED_BYTES(4);
				r_variant = int64_t(int32_t(r.u32()));
			}
			break;
		case Variant::FLOAT:
			if (wide) {
				NEED_BYTES(8);
				r_variant = r.f64();
			} else {
				NEED_BYTES(4);
				r_variant = double(r.f32());
			}
			break;
		case Variant::STRING: {
			String str;
			const Error err = decode_string(r, str);
			if (err != OK) {
				return err;
			}
			r_variant = str;
		} break;
		case Variant::VECTOR2:
			return decode_fixed<Vector2>(r_variant, r, wide);
		case Variant::VECTOR2I:
			return decode_fixed<Vector2i>(r_variant, r, wide);
		case Variant::RECT2:
			return decode_fixed<Rect2>(r_variant, r, wide);
		case Variant::RECT2I:
			return decode_fixed<Rect2i>(r_variant, r, wide);
		case Variant::VECTOR3:
			return decode_fixed<Vector3>(r_variant, r, wide);
		case Variant::VECTOR3I:
			return decode_fixed<Vector3i>(r_variant, r, wide);
		case Variant::TRANSFORM2D:
			return decode_fixed<Transform2D>(r_variant, r, wide);
		case Variant::VECTOR4:
			return decode_fixed<Vector4>(r_variant, r, wide);
		case Variant::VECTOR4I:
			return decode_fixed<Vector4i>(r_variant, r, wide);
		case Variant::PLANE:
			return decode_fixed<Plane>(r_variant, r, wide);
		case Variant::QUATERNION:
			return decode_fixed<Quaternion>(r_variant, r, wide);
		case Variant::AABB:
			return decode_fixed<::AABB>(r_variant, r, wide);
		case Variant::BASIS:
			return decode_fixed<Basis>(r_variant, r, wide);
		case Variant::TRANSFORM3D:
			return decode_fixed<Transform3D>(r_variant, r, wide);
		case Variant::PROJECTION:
			return decode_fixed<Projection>(r_variant, r, wide);
		case Variant::COLOR:
			return decode_fixed<Color>(r_variant, r, wide);
		case Variant::STRING_NAME: {
			String str;
			const Error err = decode_string(r, str);
			if (err != OK) {
				return err;
			}
			r_variant = StringName(str);
		} break;
		case Variant::NODE_PATH: {
			NEED_BYTES(4);
			const uint32_t first = decode_uint32(r.p);
			ERR_FAIL_COND_V(!(first & NODE_PATH_NEW_FORMAT), ERR_INVALID_DATA);
			NEED_BYTES(12);
			const uint32_t name_count = r.u32() & ~NODE_PATH_NEW_FORMAT;
			uint32_t subname_count = r.u32();
			const uint32_t flags = r.u32();
			if (flags & NODE_PATH_FLAG_PROPERTY) {
				subname_count++;
			}
			// Each name takes at least its length word.
			ERR_FAIL_COND_V(int64_t(name_count) + int64_t(subname_count) > r.left / 4, ERR_INVALID_DATA);
			Vector<StringName> names;
			Vector<StringName> subnames;
			for (uint32_t i = 0; i < name_count + subname_count; i++) {
				String str;
				const Error err = decode_string(r, str);
				if (err != OK) {
					return err;
				}
				(i < name_count ? names : subnames).push_back(StringName(str));
			}
			r_variant = NodePath(names, subnames, flags & NODE_PATH_FLAG_ABSOLUTE);
		} break;
		case Variant::RID:
			NEED_BYTES(8);
			r_variant = ::RID::from_uint64(r.u64());
			break;
		case Variant::OBJECT:
			if (header & HEADER_DATA_FLAG_OBJECT_AS_ID) {
				NEED_BYTES(8);
				const ObjectID id(r.u64());
				if (id.is_null()) {
					r_variant = Variant(static_cast<const Object *>(nullptr));
				} else {
					Ref<EncodedObjectAsID> encoded;
					encoded.instantiate();
					encoded->set_object_id(id);
					r_variant = Variant(encoded.ptr());
				}
			} else {
				Variant obj;
				const Error err = decode_full_object(obj, r, p_allow_objects, p_depth);
				if (err != OK) {
					return err;
				}
				r_variant = obj;
			}
			break;
		case Variant::CALLABLE:
			r_variant = Callable();
			break;
		case Variant::SIGNAL: {
			String name;
			const Error err = decode_string(r, name);
			if (err != OK) {
				return err;
			}
			NEED_BYTES(8);
			r_variant = Signal(ObjectID(r.u64()), StringName(name));
		} break;
		case Variant::DICTIONARY: {
			ContainerElementType key_type;
			ContainerElementType value_type;
			Error err = decode_container_type(r, p_allow_objects, (header >> HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT) & HEADER_DATA_FIELD_TYPED_MASK, key_type);
			if (err == OK) {
				err = decode_container_type(r, p_allow_objects, (header >> HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT) & HEADER_DATA_FIELD_TYPED_MASK, value_type);
			}
			if (err != OK) {
				return err;
			}
			NEED_BYTES(4);
			const uint32_t count = r.u32() & COUNT_MASK;
			// A key and a value take at least a header word each: a short
			// message cannot announce millions of entries.
			ERR_FAIL_COND_V(int64_t(count) > r.left / 8, ERR_INVALID_DATA);
			Dictionary dict;
			if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
				dict.set_typed(key_type, value_type);
			}
			for (uint32_t i = 0; i < count; i++) {
				Variant key;
				Variant value;
				err = decode_nested(key, r, p_allow_objects, p_depth);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				err = decode_nested(value, r, p_allow_objects, p_depth);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				dict[key] = value;
			}
			r_variant = dict;
		} break;
		case Variant::ARRAY: {
			ContainerElementType element_type;
			Error err = decode_container_type(r, p_allow_objects, (header >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT) & HEADER_DATA_FIELD_TYPED_MASK, element_type);
			if (err != OK) {
				return err;
			}
			NEED_BYTES(4);
			const uint32_t count = r.u32() & COUNT_MASK;
			// Every element takes at least its header word.
			ERR_FAIL_COND_V(int64_t(count) > r.left / 4, ERR_INVALID_DATA);
			Array arr;
			if (element_type.type != Variant::NIL) {
				arr.set_typed(element_type);
			}
			for (uint32_t i = 0; i < count; i++) {
				Variant element;
				err = decode_nested(element, r, p_allow_objects, p_depth);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				arr.push_back(element);
			}
			r_variant = arr;
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			NEED_BYTES(4);
			const int32_t count = int32_t(r.u32());
			ERR_FAIL_COND_V(count < 0 || count > r.left, ERR_INVALID_DATA);
			PackedByteArray arr;
			if (count > 0) {
				ERR_FAIL_COND_V(arr.resize(count) != OK, ERR_OUT_OF_MEMORY);
				memcpy(arr.ptrw(), r.p, size_t(count));
			}
			r_variant = arr;
			r.skip(count);
			// The padding counts as used even when the data ends before it;
			// a container holding such a value refuses it (decode_nested).
			const int64_t pad = (4 - count % 4) % 4;
			if (pad <= r.left) {
				r.skip(pad);
			} else {
				r.used += pad;
				r.left = 0;
			}
		} break;
		case Variant::PACKED_INT32_ARRAY:
			return decode_packed<int32_t>(r_variant, r, 4, [&] { return int32_t(r.u32()); });
		case Variant::PACKED_INT64_ARRAY:
			return decode_packed<int64_t>(r_variant, r, 8, [&] { return int64_t(r.u64()); });
		case Variant::PACKED_FLOAT32_ARRAY:
			return decode_packed<float>(r_variant, r, 4, [&] { return r.f32(); });
		case Variant::PACKED_FLOAT64_ARRAY:
			return decode_packed<double>(r_variant, r, 8, [&] { return r.f64(); });
		case Variant::PACKED_STRING_ARRAY: {
			NEED_BYTES(4);
			const int32_t count = int32_t(r.u32());
			// Each string takes at least its length word.
			ERR_FAIL_COND_V(int64_t(count) > r.left / 4, ERR_INVALID_DATA);
			PackedStringArray arr;
			for (int32_t i = 0; i < count; i++) {
				String str;
				const Error err = decode_string(r, str);
				if (err != OK) {
					return err;
				}
				arr.push_back(str);
			}
			r_variant = arr;
		} break;
		case Variant::PACKED_VECTOR2_ARRAY:
			return decode_packed<Vector2>(r_variant, r, component_size<Vector2>(wide), [&] { return read_components<Vector2>(r, wide); });
		case Variant::PACKED_VECTOR3_ARRAY:
			return decode_packed<Vector3>(r_variant, r, component_size<Vector3>(wide), [&] { return read_components<Vector3>(r, wide); });
		case Variant::PACKED_COLOR_ARRAY:
			return decode_packed<Color>(r_variant, r, component_size<Color>(wide), [&] { return read_components<Color>(r, wide); });
		case Variant::PACKED_VECTOR4_ARRAY:
			return decode_packed<Vector4>(r_variant, r, component_size<Vector4>(wide), [&] { return read_components<Vector4>(r, wide); });
		case Variant::VARIANT_MAX:
			return ERR_INVALID_DATA;
	}
#undef NEED_BYTES
	return OK;
}

} // namespace

String script_resource_path(const Variant &p_script) {
	const Resource *script = Object::cast_to<Resource>(p_script.get_validated_object());
	return script ? script->get_path() : String();
}

bool is_resource_script_path(const String &p_path) {
	return !p_path.is_empty() && p_path.begins_with("res://");
}

Error load_script_resource(const String &p_path, Variant &r_script) {
	ERR_FAIL_COND_V_MSG(!is_resource_script_path(p_path) || !ResourceLoader::exists(p_path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", p_path));
	const Ref<Script> script = ResourceLoader::load(p_path, "Script");
	ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", p_path));
	r_script = Variant(script.ptr());
	return OK;
}

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	r_len = 0;
	Writer w{ r_buffer };
	const Error err = encode_value(p_variant, w, p_full_objects, p_depth);
	ERR_FAIL_COND_V(w.len > INT_MAX, ERR_OUT_OF_MEMORY);
	r_len = int(w.len);
	return err;
}

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	Reader r{ p_buffer, p_len };
	Variant value;
	const Error err = decode_value(value, r, p_allow_objects, p_depth);
	if (err != OK) {
		return err;
	}
	r_variant = value;
	if (r_len) {
		*r_len = int(r.used);
	}
	return OK;
}
