// The writer of the value text notation (declared in variant_parser.h).
#include "core/crypto/crypto_core.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/script_language.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_parser.h"

#include "core/templates/sort_array.h"

#include <cmath>

namespace {

// A double quote, the text with only the backslash and the double quote
// escaped (the tokenizer reads every other character of a string raw), and a
// double quote; one allocation.
String quote_string(const String &p_text) {
	const int len = p_text.length();
	const char32_t *src = p_text.get_data();
	int extra = 0;
	for (int i = 0; i < len; i++) {
		extra += (src[i] == '\\' || src[i] == '"') ? 1 : 0;
	}
	String out;
	out.resize(int64_t(len) + extra + 3);
	char32_t *w = out.ptrw();
	*w++ = '"';
	for (int i = 0; i < len; i++) {
		if (src[i] == '\\' || src[i] == '"') {
			*w++ = '\\';
		}
		*w++ = src[i];
	}
	*w++ = '"';
	*w = 0;
	return out;
}

// The constant pieces, made once.
struct Pieces {
	const String null_ = "null";
	const String true_ = "true";
	const String false_ = "false";
	const String comma = ", ";
	const String colon = ": ";
	const String entry_end = ",\n";
	const String last_entry_end = "\n";
	const String array_open = "[";
	const String array_close = "]";
	const String array_empty = "[]";
	const String dict_open = "{\n";
	const String dict_close = "}";
	const String dict_empty = "{}";
	const String paren_close = ")";
};

const Pieces &pieces() {
	static const Pieces p;
	return p;
}

// Text order for two strings or names, type order otherwise.
bool string_like_less(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() == Variant::STRING && p_b.get_type() == Variant::STRING) {
		return *VariantInternal::get<String>(&p_a) < *VariantInternal::get<String>(&p_b);
	}
	return Variant::string_like_less(p_a, p_b);
}

typedef KeyValuePair<Variant, Variant> DictionaryEntry;

struct EntryLess {
	bool operator()(const DictionaryEntry *p_a, const DictionaryEntry *p_b) const { return string_like_less(p_a->key, p_b->key); }
};

// A 64-bit value keeps a double's digits even when it also is a 32-bit
// float: writing the float's digits would read back as another double.
String double_to_text(double p_value, bool p_compat) {
	if (p_value == 0.0) {
		return "0";
	}
	if (p_compat && std::isinf(p_value) && p_value < 0) {
		return "inf_neg";
	}
	return String::num_scientific(p_value);
}

// The callback's text for a resource, else the reference to its own file
// (built-in and path-less resources have none).
String resource_text(VariantWriter::EncodeResourceFunc p_encode_res, void *p_encode_res_ud, Resource *p_resource) {
	String text;
	if (p_encode_res) {
		text = p_encode_res(p_encode_res_ud, VariantParser::ResourceRef(p_resource));
	}
	if (text.is_empty() && p_resource->get_path().is_resource_file()) {
		text = VariantWriter::resource_path_text(p_resource->get_path());
	}
	return text;
}

struct Writer {
	VariantWriter::StoreStringFunc store;
	void *store_ud;
	VariantWriter::EncodeResourceFunc encode_res;
	void *encode_res_ud;
	bool compat;

	Error put(const String &p_piece) const { return store(store_ud, p_piece); }

	String real(double p_value) const { return VariantWriter::real_to_text(p_value, compat); }

	// The constructor form with all arguments in one piece.
	Error form(const char *p_name, std::initializer_list<double> p_reals) const {
		String s = p_name;
		s += "(";
		bool first = true;
		for (double r : p_reals) {
			if (!first) {
				s += ", ";
			}
			first = false;
			s += real(r);
		}
		s += ")";
		return put(s);
	}

	Error int_form(const char *p_name, std::initializer_list<int64_t> p_ints) const {
		String s = p_name;
		s += "(";
		bool first = true;
		for (int64_t v : p_ints) {
			if (!first) {
				s += ", ";
			}
			first = false;
			s += itos(v);
		}
		s += ")";
		return put(s);
	}

	// A packed array: prefix, each element and separator, ')' as pieces.
	template <typename T, typename F>
	Error packed(const char *p_prefix, const Vector<T> &p_data, F p_text) const {
		Error err = put(String(p_prefix) + "(");
		if (err != OK) {
			return err;
		}
		const T *r = p_data.ptr();
		for (int64_t i = 0; i < p_data.size(); i++) {
			if (i > 0) {
				err = put(pieces().comma);
				if (err != OK) {
					return err;
				}
			}
			err = put(p_text(r[i]));
			if (err != OK) {
				return err;
			}
		}
		return put(")");
	}

	enum TypeSlot {
		SLOT_ARRAY_ELEMENT,
		SLOT_DICTIONARY_KEY,
		SLOT_DICTIONARY_VALUE,
	};

	String container_type_text(uint32_t p_type, const StringName &p_class_name, const Variant &p_script, TypeSlot p_slot) const {
		Script *script = Object::cast_to<Script>(p_script.get_validated_object());
		if (script) {
			const String text = resource_text(encode_res, encode_res_ud, script);
			if (!text.is_empty()) {
				return text;
			}
			static const char *const messages[] = {
				"Failed to encode a path to a custom script for an array type.",
				"Failed to encode a path to a custom script for a dictionary key type.",
				"Failed to encode a path to a custom script for a dictionary value type.",
			};
			_err_print_error("write", __FILE__, __LINE__, messages[p_slot]);
			return String(p_class_name);
		}
		if (p_class_name != StringName()) {
			return String(p_class_name);
		}
		if (p_slot != SLOT_ARRAY_ELEMENT && p_type == uint32_t(Variant::NIL)) {
			return "Variant";
		}
		return Variant::get_type_name(Variant::Type(p_type));
	}

	Error write(const Variant &p_variant, int p_recursion_count) const;
};

#define WRITE_PIECE(m_piece)             \
	do {                                 \
		const Error err_ = put(m_piece); \
		if (err_ != OK) {                \
			return err_;                 \
		}                                \
	} while (0)

Error Writer::write(const Variant &p_variant, int p_recursion_count) const {
	switch (p_variant.get_type()) {
		case Variant::NIL:
			return put(pieces().null_);
		case Variant::BOOL:
			return put(*VariantInternal::get<bool>(&p_variant) ? pieces().true_ : pieces().false_);
		case Variant::INT:
			return put(itos(*VariantInternal::get<int64_t>(&p_variant)));
		case Variant::FLOAT: {
			String s = double_to_text(*VariantInternal::get<double>(&p_variant), compat);
			if (s != "inf" && s != "-inf" && s != "nan" && s.find_char('.') == -1 && s.find_char('e') == -1 && s.find_char('E') == -1) {
				s += ".0";
			}
			return put(s);
		}
		case Variant::STRING:
			return put(quote_string(*VariantInternal::get<String>(&p_variant)));
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			return form("Vector2", { v.x, v.y });
		}
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			return int_form("Vector2i", { v.x, v.y });
		}
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			return form("Rect2", { r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			return int_form("Rect2i", { r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			return form("Vector3", { v.x, v.y, v.z });
		}
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			return int_form("Vector3i", { v.x, v.y, v.z });
		}
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			return form("Transform2D", { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y });
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			return form("Vector4", { v.x, v.y, v.z, v.w });
		}
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			return int_form("Vector4i", { v.x, v.y, v.z, v.w });
		}
		case Variant::PLANE: {
			const Plane p = p_variant;
			return form("Plane", { p.normal.x, p.normal.y, p.normal.z, p.d });
		}
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			return form("Quaternion", { q.x, q.y, q.z, q.w });
		}
		case Variant::AABB: {
			const ::AABB b = p_variant;
			return form("AABB", { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z });
		}
		case Variant::BASIS: {
			const Basis b = p_variant;
			return form("Basis", { b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z });
		}
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			const Basis &b = t.basis;
			return form("Transform3D", { b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z, t.origin.x, t.origin.y, t.origin.z });
		}
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			const Vector4 *c = p.columns;
			return form("Projection", { c[0].x, c[0].y, c[0].z, c[0].w, c[1].x, c[1].y, c[1].z, c[1].w, c[2].x, c[2].y, c[2].z, c[2].w, c[3].x, c[3].y, c[3].z, c[3].w });
		}
		case Variant::COLOR: {
			const Color c = p_variant;
			return form("Color", { c.r, c.g, c.b, c.a });
		}
		case Variant::STRING_NAME:
			return put("&\"" + String(StringName(p_variant)).c_escape() + "\"");
		case Variant::NODE_PATH:
			return put("NodePath(\"" + String(NodePath(p_variant)).c_escape() + "\")");
		case Variant::RID: {
			const ::RID rid = p_variant;
			if (rid.get_id() == 0) {
				return put("RID()");
			}
			// Ids above the signed range are written as their two's
			// complement, which reads back to the same bits.
			return put("RID(" + itos(int64_t(rid.get_id())) + ")");
		}
		case Variant::OBJECT: {
			if (p_recursion_count > 100) {
				_err_print_error("write", __FILE__, __LINE__, "Max recursion reached");
				return put(pieces().null_);
			}
			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				return put(pieces().null_);
			}
			if (Resource *res = Object::cast_to<Resource>(obj)) {
				const String text = resource_text(encode_res, encode_res_ud, res);
				if (!text.is_empty()) {
					return put(text);
				}
			}
			Error err = put("Object(" + String(obj->get_class_name()) + ",");
			if (err != OK) {
				return err;
			}
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			bool first = true;
			for (const List<PropertyInfo>::Element *e = properties.front(); e; e = e->next()) {
				const PropertyInfo &info = e->get();
				if (!(info.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
					continue;
				}
				// The name is quoted like any string value, so a name holding a
				// quote or a backslash reads back as itself.
				err = put((first ? String() : String(",")) + quote_string(String(info.name)) + ":");
				if (err == OK) {
					err = write(obj->get(info.name), p_recursion_count + 1);
				}
				if (err != OK) {
					return err;
				}
				first = false;
			}
			return put(")\n");
		}
		case Variant::CALLABLE:
			return put("Callable()");
		case Variant::SIGNAL:
			return put("Signal()");
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			const bool typed = dict.is_typed();
			if (typed) {
				WRITE_PIECE("Dictionary[" + container_type_text(dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), SLOT_DICTIONARY_KEY) + ", " + container_type_text(dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), SLOT_DICTIONARY_VALUE) + "](");
			}
			const Pieces &pc = pieces();
			if (p_recursion_count > 100) {
				_err_print_error("write", __FILE__, __LINE__, "Max recursion reached");
				WRITE_PIECE(pc.dict_empty);
			} else if (dict.is_empty()) {
				WRITE_PIECE(pc.dict_empty);
			} else {
				LocalVector<const DictionaryEntry *> entries;
				entries.reserve(uint32_t(dict.size()));
				for (const DictionaryEntry &entry : dict) {
					entries.push_back(&entry);
				}
				// The order mixes text order and type order and is not a strict
				// weak order for every key set; this sort stays inside the range
				// whatever the comparator answers.
				SortArray<const DictionaryEntry *, EntryLess> sorter;
				sorter.sort(entries.ptr(), int64_t(entries.size()));
				WRITE_PIECE(pc.dict_open);
				for (uint32_t i = 0; i < entries.size(); i++) {
					Error err = write(entries[i]->key, p_recursion_count + 1);
					if (err != OK) {
						return err;
					}
					WRITE_PIECE(pc.colon);
					err = write(entries[i]->value, p_recursion_count + 1);
					if (err != OK) {
						return err;
					}
					WRITE_PIECE(i + 1 < entries.size() ? pc.entry_end : pc.last_entry_end);
				}
				WRITE_PIECE(pc.dict_close);
			}
			if (typed) {
				WRITE_PIECE(pc.paren_close);
			}
			return OK;
		}
		case Variant::ARRAY: {
			const Array array = p_variant;
			const bool typed = array.is_typed();
			if (typed) {
				WRITE_PIECE("Array[" + container_type_text(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), SLOT_ARRAY_ELEMENT) + "](");
			}
			const Pieces &pc = pieces();
			if (p_recursion_count > 100) {
				_err_print_error("write", __FILE__, __LINE__, "Max recursion reached");
				WRITE_PIECE(pc.array_empty);
			} else {
				WRITE_PIECE(pc.array_open);
				const int size = array.size();
				for (int i = 0; i < size; i++) {
					if (i > 0) {
						WRITE_PIECE(pc.comma);
					}
					const Error err = write(array[i], p_recursion_count + 1);
					if (err != OK) {
						return err;
					}
				}
				WRITE_PIECE(pc.array_close);
			}
			if (typed) {
				WRITE_PIECE(pc.paren_close);
			}
			return OK;
		}
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray bytes = p_variant;
			if (compat || bytes.is_empty()) {
				return packed("PackedByteArray", bytes, [](uint8_t b) { return itos(b); });
			}
			return put("PackedByteArray(\"" + CryptoCore::b64_encode_str(bytes.ptr(), size_t(bytes.size())) + "\")");
		}
		case Variant::PACKED_INT32_ARRAY:
			return packed("PackedInt32Array", PackedInt32Array(p_variant), [](int32_t v) { return itos(v); });
		case Variant::PACKED_INT64_ARRAY:
			return packed("PackedInt64Array", PackedInt64Array(p_variant), [](int64_t v) { return itos(v); });
		case Variant::PACKED_FLOAT32_ARRAY:
			return packed("PackedFloat32Array", PackedFloat32Array(p_variant), [this](float v) { return real(v); });
		case Variant::PACKED_FLOAT64_ARRAY:
			return packed("PackedFloat64Array", PackedFloat64Array(p_variant), [this](double v) { return double_to_text(v, compat); });
		case Variant::PACKED_STRING_ARRAY:
			return packed("PackedStringArray", PackedStringArray(p_variant), [](const String &s) { return "\"" + s.c_escape() + "\""; });
		case Variant::PACKED_VECTOR2_ARRAY:
			return packed("PackedVector2Array", PackedVector2Array(p_variant), [this](const Vector2 &v) { return real(v.x) + ", " + real(v.y); });
		case Variant::PACKED_VECTOR3_ARRAY:
			return packed("PackedVector3Array", PackedVector3Array(p_variant), [this](const Vector3 &v) { return real(v.x) + ", " + real(v.y) + ", " + real(v.z); });
		case Variant::PACKED_COLOR_ARRAY:
			return packed("PackedColorArray", PackedColorArray(p_variant), [this](const Color &c) { return real(c.r) + ", " + real(c.g) + ", " + real(c.b) + ", " + real(c.a); });
		case Variant::PACKED_VECTOR4_ARRAY:
			return packed("PackedVector4Array", PackedVector4Array(p_variant), [this](const Vector4 &v) { return real(v.x) + ", " + real(v.y) + ", " + real(v.z) + ", " + real(v.w); });
		default:
			_err_print_error("write", __FILE__, __LINE__, "Unknown variant type");
			return ERR_BUG;
	}
}

#undef WRITE_PIECE

} // namespace

String VariantWriter::resource_path_text(const String &p_path) {
	const ResourceUID::ID uid = ResourceUID::get_singleton() ? ResourceLoader::get_resource_uid(p_path) : ResourceUID::INVALID_ID;
	if (uid == ResourceUID::INVALID_ID) {
		return "Resource(\"" + p_path.c_escape_quotes() + "\")";
	}
	return "Resource(\"" + ResourceUID::id_to_text(uid) + "\", \"" + p_path.c_escape_quotes() + "\")";
}

String VariantWriter::real_to_text(double p_value, bool p_compat) {
	if (p_value == 0.0) {
		return "0";
	}
	if (p_compat && std::isinf(p_value) && p_value < 0) {
		return "inf_neg";
	}
	const float as_float = float(p_value);
	if (double(as_float) == p_value) {
		return String::num_scientific(as_float);
	}
	return String::num_scientific(p_value);
}

Error VariantWriter::write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	ERR_FAIL_NULL_V(p_store_string_func, ERR_INVALID_PARAMETER);
	const Writer writer { p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_compat };
	return writer.write(p_variant, p_recursion_count);
}

Error VariantWriter::append_to_string(void *p_userdata, const String &p_string) {
	*static_cast<String *>(p_userdata) += p_string;
	return OK;
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, bool p_compat) {
	r_string = String();
	return write(p_variant, append_to_string, &r_string, p_encode_res_func, p_encode_res_ud, 0, p_compat);
}
