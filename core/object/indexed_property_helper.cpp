#include "core/object/indexed_property_helper.h"

LocalVector<IndexedPropertyHelper *> IndexedPropertyHelper::base_helpers;

void IndexedPropertyHelper::add_item_property(const PropertyInfo &p_info, const Variant &p_default) {
	ItemProperty property;
	property.info = p_info;
	property.default_value = p_default;
	item_properties[p_info.name] = property;
}

void IndexedPropertyHelper::add_base_helper(IndexedPropertyHelper *p_helper) {
	base_helpers.push_back(p_helper);
}

void IndexedPropertyHelper::clear_base_helpers() {
	for (uint32_t i = 0; i < base_helpers.size(); i++) {
		base_helpers[i]->clear();
	}
	base_helpers.clear();
}

void IndexedPropertyHelper::clear() {
	if (item_properties.is_empty()) {
		return;
	}
	memdelete_notnull(count_getter);
	count_getter = nullptr;
	for (KeyValuePair<String, ItemProperty> &kv : item_properties) {
		if (kv.value.setter) {
			memdelete(kv.value.setter);
			memdelete_notnull(kv.value.getter);
		}
	}
	item_properties.clear();
}

void IndexedPropertyHelper::copy_for_instance(const IndexedPropertyHelper &p_base, Object *p_owner) {
	prefix = p_base.prefix;
	count_getter = p_base.count_getter;
	item_properties = p_base.item_properties;
	owner = p_owner;
}

bool IndexedPropertyHelper::_split_name(const String &p_name, String &r_index, String &r_tail) const {
	const int slash = p_name.rfind_char('/');
	if (slash < 0) {
		return false;
	}
	const String head = p_name.substr(0, slash);
	r_tail = p_name.substr(slash + 1);
	if (!head.begins_with(prefix)) {
		return false;
	}
	r_index = head.substr(prefix.length());
	return r_index.is_valid_int();
}

bool IndexedPropertyHelper::is_item_property_name(const String &p_name, int *r_index) const {
	String index_text;
	String tail;
	if (!_split_name(p_name, index_text, tail)) {
		return false;
	}
	if (r_index) {
		*r_index = int(index_text.to_int());
	}
	return item_properties.has(tail);
}

const IndexedPropertyHelper::ItemProperty *IndexedPropertyHelper::_find_item_property(const String &p_name, int *r_index) const {
	String index_text;
	String tail;
	if (!_split_name(p_name, index_text, tail)) {
		return nullptr;
	}
	const int64_t index = index_text.to_int();
	if (index < 0 || index >= _get_count()) {
		return nullptr;
	}
	*r_index = int(index);
	const ItemProperty *property = item_properties.getptr(tail);
	return property;
}

int IndexedPropertyHelper::_get_count() const {
	if (!count_getter || !owner) {
		return 0;
	}
	Callable::CallError ce;
	return int(count_getter->call(owner, nullptr, 0, ce));
}

Variant IndexedPropertyHelper::_call_getter(const ItemProperty &p_property, int p_index) const {
	if (p_property.getter) {
		const Variant index = p_index;
		const Variant *args[1] = { &index };
		Callable::CallError ce;
		return p_property.getter->call(owner, args, 1, ce);
	}
	return owner->get(prefix + itos(p_index) + "/" + String(p_property.info.name));
}

void IndexedPropertyHelper::_call_setter(const ItemProperty &p_property, int p_index, const Variant &p_value) const {
	if (!p_property.setter) {
		return;
	}
	const Variant index = p_index;
	const Variant *args[2] = { &index, &p_value };
	Callable::CallError ce;
	p_property.setter->call(owner, args, 2, ce);
}

void IndexedPropertyHelper::list_item_properties(List<PropertyInfo> *r_list) const {
	const int count = _get_count();
	for (int i = 0; i < count; i++) {
		for (const KeyValuePair<String, ItemProperty> &kv : item_properties) {
			PropertyInfo info = kv.value.info;
			if (!(info.usage & PROPERTY_USAGE_STORE_IF_NULL) && _call_getter(kv.value, i) == kv.value.default_value) {
				info.usage &= ~uint32_t(PROPERTY_USAGE_STORAGE);
			}
			info.name = prefix + itos(i) + "/" + kv.key;
			r_list->push_back(info);
		}
	}
}

bool IndexedPropertyHelper::get_item_value(const String &p_name, Variant &r_value) const {
	int index = 0;
	const ItemProperty *property = _find_item_property(p_name, &index);
	if (!property) {
		return false;
	}
	r_value = _call_getter(*property, index);
	return true;
}

bool IndexedPropertyHelper::set_item_value(const String &p_name, const Variant &p_value) const {
	int index = 0;
	const ItemProperty *property = _find_item_property(p_name, &index);
	if (!property) {
		return false;
	}
	_call_setter(*property, index, p_value);
	return true;
}

bool IndexedPropertyHelper::get_item_revert(const String &p_name, Variant &r_value) const {
	int index = 0;
	const ItemProperty *property = _find_item_property(p_name, &index);
	if (!property) {
		return false;
	}
	r_value = property->default_value;
	return true;
}
