// Theme items and variations as named properties: "<type>/base_type" and
// "<type>/<kind>/<item>", the kinds being icons, styles, fonts, font_sizes,
// colors and constants.
#include "scene/resources/theme.h"

#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"

namespace {

struct PropertyKind {
	const char *word;
	Theme::DataType type;
	Variant::Type variant_type;
	PropertyHint hint;
	const char *hint_string;
	uint32_t usage;
};

const uint32_t resource_usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_STORE_IF_NULL;

// In the order the property list walks the tables.
const PropertyKind property_kinds[] = {
	{ "icons", Theme::DATA_TYPE_ICON, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", resource_usage },
	{ "styles", Theme::DATA_TYPE_STYLEBOX, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "StyleBox", resource_usage },
	{ "fonts", Theme::DATA_TYPE_FONT, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Font", resource_usage },
	{ "font_sizes", Theme::DATA_TYPE_FONT_SIZE, Variant::INT, PROPERTY_HINT_RANGE, "0,256,1,or_greater,suffix:px", PROPERTY_USAGE_DEFAULT },
	{ "colors", Theme::DATA_TYPE_COLOR, Variant::COLOR, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
	{ "constants", Theme::DATA_TYPE_CONSTANT, Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
};

const PropertyKind *property_kind(const String &p_word) {
	for (const PropertyKind &kind : property_kinds) {
		if (p_word == kind.word) {
			return &kind;
		}
	}
	return nullptr;
}

// "<type>/<word>/<item>"; false for a name without "/".
bool split_property_name(const StringName &p_name, StringName &r_type, String &r_word, StringName &r_item) {
	const String name = p_name;
	if (!name.contains("/")) {
		return false;
	}
	r_type = name.get_slicec('/', 0);
	r_word = name.get_slicec('/', 1);
	r_item = name.get_slicec('/', 2);
	return true;
}

struct PropertyNameLess {
	bool operator()(const PropertyInfo &p_a, const PropertyInfo &p_b) const { return p_a.name < p_b.name; }
};

} // namespace

bool Theme::_get(const StringName &p_name, Variant &r_ret) const {
	StringName type, item;
	String word;
	if (!split_property_name(p_name, type, word, item)) {
		return false;
	}
	if (word == "base_type") {
		r_ret = get_type_variation_base(type);
		return true;
	}
	const PropertyKind *kind = property_kind(word);
	if (!kind) {
		return false;
	}
	if (kind->variant_type == Variant::OBJECT && !has_theme_item(kind->type, item, type)) {
		r_ret = Variant(static_cast<Object *>(nullptr));
	} else {
		r_ret = get_theme_item(kind->type, item, type);
	}
	return true;
}

bool Theme::_set(const StringName &p_name, const Variant &p_value) {
	StringName type, item;
	String word;
	if (!split_property_name(p_name, type, word, item)) {
		return false;
	}
	if (word == "base_type") {
		set_type_variation(type, StringName(String(p_value)));
		return true;
	}
	const PropertyKind *kind = property_kind(word);
	if (!kind) {
		return false;
	}
	switch (kind->type) {
		case DATA_TYPE_ICON:
			set_icon(item, type, Ref<Texture2D>(Object::cast_to<Texture2D>(p_value.get_type() == Variant::OBJECT ? p_value.operator Object *() : nullptr)));
			break;
		case DATA_TYPE_STYLEBOX:
			set_stylebox(item, type, Ref<StyleBox>(Object::cast_to<StyleBox>(p_value.get_type() == Variant::OBJECT ? p_value.operator Object *() : nullptr)));
			break;
		case DATA_TYPE_FONT_SIZE:
			set_font_size(item, type, int(p_value));
			break;
		case DATA_TYPE_COLOR:
			set_color(item, type, Color(p_value));
			break;
		case DATA_TYPE_CONSTANT:
			set_constant(item, type, int(p_value));
			break;
		default:
			// Fonts join once font resources exist.
			break;
	}
	return true;
}

void Theme::_get_property_list(List<PropertyInfo> *p_list) const {
	Vector<PropertyInfo> entries;
	for (const KeyValuePair<StringName, StringName> &kv : variation_map) {
		entries.push_back(PropertyInfo(Variant::STRING_NAME, String(kv.key) + "/base_type"));
	}
	for (const PropertyKind &kind : property_kinds) {
		for (const KeyValuePair<StringName, ItemTable> &type : tables[kind.type]) {
			for (const KeyValuePair<StringName, Variant> &item : type.value) {
				entries.push_back(PropertyInfo(kind.variant_type, String(type.key) + "/" + kind.word + "/" + String(item.key), kind.hint, kind.hint_string, kind.usage));
			}
		}
	}
	entries.sort_custom<PropertyNameLess>();
	String previous_type;
	for (int64_t i = 0; i < entries.size(); i++) {
		const String type = entries[i].name.get_slicec('/', 0);
		if (type != previous_type) {
			p_list->push_back(PropertyInfo(Variant::NIL, type, PROPERTY_HINT_NONE, type + "/", PROPERTY_USAGE_GROUP));
			previous_type = type;
		}
		p_list->push_back(entries[i]);
	}
}
