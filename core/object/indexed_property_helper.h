// Exposes a variable-length list of items as named properties
// "<prefix><index>/<name>" (item_0/text, item_1/text, ...). A user class keeps
// one class-wide helper, filled once while binding its methods and registered
// with add_base_helper, and one helper per instance made with
// copy_for_instance; the instance's property hooks forward to it. Only values
// that differ from their defaults are marked for saving.
#pragma once

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class IndexedPropertyHelper {
public:
	struct ItemProperty {
		PropertyInfo info;
		Variant default_value;
		// Owned by the class-wide helper; null for names the owner serves itself.
		MethodBind *setter = nullptr;
		MethodBind *getter = nullptr;
	};

private:
	String prefix;
	MethodBind *count_getter = nullptr;
	HashMap<String, ItemProperty> item_properties;
	Object *owner = nullptr;

	static LocalVector<IndexedPropertyHelper *> base_helpers;

	// The item and its sub-property a name addresses, when the index is in
	// range for the owner's current count.
	const ItemProperty *_find_item_property(const String &p_name, int *r_index) const;
	// Splits p_name into the index text and the sub-property; false when the
	// name is not "<prefix><integer>/<name>".
	bool _split_name(const String &p_name, String &r_index, String &r_tail) const;
	int _get_count() const;
	Variant _call_getter(const ItemProperty &p_property, int p_index) const;
	void _call_setter(const ItemProperty &p_property, int p_index, const Variant &p_value) const;

public:
	// Class-wide set-up.
	void set_prefix(const String &p_prefix) { prefix = p_prefix; }
	template <typename T>
	void set_count_getter(int (T::*p_getter)() const) {
		count_getter = create_method_bind(p_getter);
	}
	// An item property the owner reads and writes itself by name.
	void add_item_property(const PropertyInfo &p_info, const Variant &p_default);
	template <typename T, typename S, typename G>
	void add_item_property(const PropertyInfo &p_info, const Variant &p_default, void (T::*p_setter)(int, S), G (T::*p_getter)(int) const) {
		ItemProperty property;
		property.info = p_info;
		property.default_value = p_default;
		property.setter = create_method_bind(p_setter);
		property.getter = create_method_bind(p_getter);
		item_properties[p_info.name] = property;
	}
	bool has_item_properties() const { return !item_properties.is_empty(); }
	static void add_base_helper(IndexedPropertyHelper *p_helper);
	// Frees every class-wide helper's accessors; called at engine shutdown.
	static void clear_base_helpers();
	void clear();

	// Per instance. The copy shares the class-wide helper's accessors and must
	// not outlive it.
	void copy_for_instance(const IndexedPropertyHelper &p_base, Object *p_owner);
	// Any well-formed name of a registered sub-property, whatever the index.
	bool is_item_property_name(const String &p_name, int *r_index = nullptr) const;
	void list_item_properties(List<PropertyInfo> *r_list) const;
	bool get_item_value(const String &p_name, Variant &r_value) const;
	bool set_item_value(const String &p_name, const Variant &p_value) const;
	bool can_revert_item(const String &p_name) const { return is_item_property_name(p_name); }
	bool get_item_revert(const String &p_name, Variant &r_value) const;
};
