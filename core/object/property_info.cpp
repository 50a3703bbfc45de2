// The dictionary forms of the member descriptions declared in object.h.
#include "core/object/object.h"

#include "core/templates/hashfuncs.h"

PropertyInfo::PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint, const String &p_hint_string, uint32_t p_usage, const StringName &p_class_name) :
		type(p_type), name(p_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {
	if (hint == PROPERTY_HINT_RESOURCE_TYPE) {
		class_name = StringName(hint_string);
	} else {
		class_name = p_class_name;
	}
}

Dictionary PropertyInfo::to_dictionary() const {
	Dictionary d;
	d.set("name", name);
	d.set("class_name", class_name);
	d.set("type", int64_t(type));
	d.set("hint", int64_t(hint));
	d.set("hint_string", hint_string);
	d.set("usage", int64_t(usage));
	return d;
}

PropertyInfo PropertyInfo::from_dictionary(const Dictionary &p_dict) {
	PropertyInfo pi;
	if (const Variant *v = p_dict.getptr("type")) {
		pi.type = Variant::Type(int32_t(*v));
	}
	if (const Variant *v = p_dict.getptr("name")) {
		pi.name = String(*v);
	}
	if (const Variant *v = p_dict.getptr("class_name")) {
		pi.class_name = StringName(*v);
	}
	if (const Variant *v = p_dict.getptr("hint")) {
		pi.hint = PropertyHint(int32_t(*v));
	}
	if (const Variant *v = p_dict.getptr("hint_string")) {
		pi.hint_string = String(*v);
	}
	if (const Variant *v = p_dict.getptr("usage")) {
		pi.usage = uint32_t(*v);
	}
	return pi;
}

Dictionary MethodInfo::to_dictionary() const {
	Dictionary d;
	d.set("name", name);
	d.set("args", property_list_to_array(arguments));
	Array da;
	for (int64_t i = 0; i < default_args.size(); i++) {
		da.push_back(default_args[i]);
	}
	d.set("default_args", da);
	d.set("flags", int64_t(flags));
	d.set("id", int64_t(id));
	d.set("return", return_info.to_dictionary());
	return d;
}

MethodInfo MethodInfo::from_dictionary(const Dictionary &p_dict) {
	MethodInfo mi;
	if (const Variant *v = p_dict.getptr("name")) {
		mi.name = String(*v);
	}
	if (const Variant *v = p_dict.getptr("args")) {
		const Array args = Array(*v);
		for (int i = 0; i < args.size(); i++) {
			mi.arguments.push_back(PropertyInfo::from_dictionary(Dictionary(args[i])));
		}
	}
	if (const Variant *v = p_dict.getptr("default_args")) {
		const Array defaults = Array(*v);
		for (int i = 0; i < defaults.size(); i++) {
			mi.default_args.push_back(defaults[i]);
		}
	}
	if (const Variant *v = p_dict.getptr("return")) {
		mi.return_info = PropertyInfo::from_dictionary(Dictionary(*v));
	}
	if (const Variant *v = p_dict.getptr("flags")) {
		mi.flags = uint32_t(*v);
	}
	return mi;
}

Array property_list_to_array(const List<PropertyInfo> *p_list) {
	Array va;
	for (const List<PropertyInfo>::Element *E = p_list->front(); E; E = E->next()) {
		va.push_back(E->get().to_dictionary());
	}
	return va;
}

Array property_list_to_array(const Vector<PropertyInfo> &p_vector) {
	Array va;
	for (int64_t i = 0; i < p_vector.size(); i++) {
		va.push_back(p_vector[i].to_dictionary());
	}
	return va;
}

uint32_t MethodInfo::get_compatibility_hash() const {
	const bool has_return = return_info.type != Variant::NIL || (return_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	uint32_t h = hash_murmur3_word(has_return ? 1 : 0, 0x7F07C65);
	h = hash_murmur3_word(uint32_t(arguments.size()), h);
	if (has_return) {
		h = hash_murmur3_word(uint32_t(return_info.type), h);
		if (!return_info.class_name.is_empty()) {
			h = hash_murmur3_word(return_info.class_name.hash(), h);
		}
	}
	for (int64_t i = 0; i < arguments.size(); i++) {
		h = hash_murmur3_word(uint32_t(arguments[i].type), h);
		if (!arguments[i].class_name.is_empty()) {
			h = hash_murmur3_word(arguments[i].class_name.hash(), h);
		}
	}
	h = hash_murmur3_word(uint32_t(default_args.size()), h);
	for (int64_t i = 0; i < default_args.size(); i++) {
		h = hash_murmur3_word(default_args[i].hash(), h);
	}
	h = hash_murmur3_word((flags & METHOD_FLAG_CONST) ? 1 : 0, h);
	h = hash_murmur3_word((flags & METHOD_FLAG_VARARG) ? 1 : 0, h);
	return hash_murmur3_finalize(h);
}
