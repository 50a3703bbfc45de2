// Classes a library defines: the class-registration interface functions,
// the conversion of older class records to the newest layout, and the
// unregistration that runs when a library lets its classes go or is closed.
#include "core/extension/vxextension.h"

#include "core/error_reporting/error_macros.h"
#include "core/extension/vxextension_method_bind.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

struct VXExtensionClassRegistration {
	static VXExtension *self(VXExtensionClassLibraryPtr p_library) { return static_cast<VXExtension *>(p_library); }

	static void register_class(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VXExtensionClassDesc5 *p_desc, const LegacyClassCallbacks *p_legacy) {
		ERR_FAIL_NULL(p_library);
		ERR_FAIL_NULL(p_class_name);
		ERR_FAIL_NULL(p_parent_class_name);
		ERR_FAIL_NULL(p_desc);
		self(p_library)->_register_class(*p_class_name, *p_parent_class_name, p_desc, p_legacy);
	}

	static void register_class1(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VXExtensionClassDesc *p_desc) {
		ERR_FAIL_NULL(p_desc);
		VXExtensionClassDesc5 desc = {};
		desc.virtual_class = p_desc->virtual_class;
		desc.abstract_class = p_desc->abstract_class;
		desc.exposed_class = 1;
		desc.set_property_fn = p_desc->set_property_fn;
		desc.get_property_fn = p_desc->get_property_fn;
		desc.list_properties_fn = p_desc->list_properties_fn;
		desc.can_revert_property_fn = p_desc->can_revert_property_fn;
		desc.revert_value_fn = p_desc->revert_value_fn;
		desc.text_fn = p_desc->text_fn;
		desc.on_reference_fn = p_desc->on_reference_fn;
		desc.on_unreference_fn = p_desc->on_unreference_fn;
		desc.free_fn = p_desc->free_fn;
		desc.class_data = p_desc->class_data;
		LegacyClassCallbacks legacy;
		legacy.notify_fn = p_desc->notify_fn;
		legacy.release_property_list_fn = p_desc->release_property_list_fn;
		legacy.create_fn = p_desc->create_fn;
		legacy.rid_fn = p_desc->rid_fn;
		legacy.find_virtual_fn = p_desc->find_virtual_fn;
		register_class(p_library, p_class_name, p_parent_class_name, &desc, &legacy);
	}

	// Versions 2 and 3 differ only in the forms of two callbacks.
	template <typename Desc>
	static VXExtensionClassDesc5 convert_2_3(const Desc *p_desc, LegacyClassCallbacks &r_legacy) {
		VXExtensionClassDesc5 desc = {};
		desc.virtual_class = p_desc->virtual_class;
		desc.abstract_class = p_desc->abstract_class;
		desc.exposed_class = p_desc->exposed_class;
		desc.set_property_fn = p_desc->set_property_fn;
		desc.get_property_fn = p_desc->get_property_fn;
		desc.list_properties_fn = p_desc->list_properties_fn;
		desc.can_revert_property_fn = p_desc->can_revert_property_fn;
		desc.revert_value_fn = p_desc->revert_value_fn;
		desc.adjust_property_fn = p_desc->adjust_property_fn;
		desc.notify_fn = p_desc->notify_fn;
		desc.text_fn = p_desc->text_fn;
		desc.on_reference_fn = p_desc->on_reference_fn;
		desc.on_unreference_fn = p_desc->on_unreference_fn;
		desc.free_fn = p_desc->free_fn;
		desc.recreate_fn = p_desc->recreate_fn;
		desc.call_virtual_fn = p_desc->call_virtual_fn;
		desc.class_data = p_desc->class_data;
		r_legacy.unexposed_instantiable = !p_desc->exposed_class;
		r_legacy.create_fn = p_desc->create_fn;
		r_legacy.rid_fn = p_desc->rid_fn;
		r_legacy.find_virtual_fn = p_desc->find_virtual_fn;
		r_legacy.find_virtual_data_fn = p_desc->find_virtual_data_fn;
		return desc;
	}

	static void register_class2(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VXExtensionClassDesc2 *p_desc) {
		ERR_FAIL_NULL(p_desc);
		LegacyClassCallbacks legacy;
		VXExtensionClassDesc5 desc = convert_2_3(p_desc, legacy);
		legacy.release_property_list_fn = p_desc->release_property_list_fn;
		register_class(p_library, p_class_name, p_parent_class_name, &desc, &legacy);
	}

	static void register_class3(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VXExtensionClassDesc3 *p_desc) {
		ERR_FAIL_NULL(p_desc);
		LegacyClassCallbacks legacy;
		VXExtensionClassDesc5 desc = convert_2_3(p_desc, legacy);
		desc.runtime_class = p_desc->runtime_class;
		desc.release_property_list_fn = p_desc->release_property_list_fn;
		register_class(p_library, p_class_name, p_parent_class_name, &desc, &legacy);
	}

	static void register_class4(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VXExtensionClassDesc4 *p_desc) {
		ERR_FAIL_NULL(p_desc);
		LegacyClassCallbacks legacy;
		legacy.unexposed_instantiable = !p_desc->exposed_class;
		register_class(p_library, p_class_name, p_parent_class_name, p_desc, &legacy);
	}

	static void register_class5(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_parent_class_name, const VXExtensionClassDesc5 *p_desc) {
		register_class(p_library, p_class_name, p_parent_class_name, p_desc, nullptr);
	}

	// Looks up the class among the library's own; reports with p_message
	// (member name, class name) when it is not there.
	static bool check_class(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const String &p_member, const char *p_message) {
		ERR_FAIL_NULL_V(p_library, false);
		ERR_FAIL_NULL_V(p_class_name, false);
		ERR_FAIL_COND_V_MSG(!self(p_library)->extension_classes.has(*p_class_name), false, vformat(p_message, p_member, *p_class_name));
		return true;
	}

	static void register_method(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const VXExtensionMethodDesc *p_desc) {
		ERR_FAIL_NULL(p_desc);
		ERR_FAIL_NULL(p_desc->name);
		if (!check_class(p_library, p_class_name, *p_desc->name, "Attempt to register extension method '%s' for unexisting class '%s'.")) {
			return;
		}
		VXExtensionMethodBind *bind = memnew(VXExtensionMethodBind(p_desc));
		bind->set_instance_class(*p_class_name);
		ClassDB::bind_method_custom(*p_class_name, bind);
	}

	static void register_virtual_method(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const ExtensionVirtualMethodInfo *p_desc) {
		ERR_FAIL_NULL(p_library);
		ERR_FAIL_NULL(p_class_name);
		ERR_FAIL_NULL(p_desc);
		ClassDB::add_extension_class_virtual_method(*p_class_name, p_desc);
	}

	static void register_integer_constant(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_enum_name, const StringName *p_constant_name, int64_t p_value, uint8_t p_is_bitfield) {
		ERR_FAIL_NULL(p_enum_name);
		ERR_FAIL_NULL(p_constant_name);
		if (!check_class(p_library, p_class_name, *p_constant_name, "Attempt to register extension constant '%s' for unexisting class '%s'.")) {
			return;
		}
		ClassDB::bind_integer_constant(*p_class_name, *p_enum_name, *p_constant_name, p_value, p_is_bitfield != 0);
	}

	static void register_property_indexed(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const VXExtensionPropertyDesc *p_info, const StringName *p_setter, const StringName *p_getter, int64_t p_index) {
		ERR_FAIL_NULL(p_info);
		ERR_FAIL_NULL(p_setter);
		ERR_FAIL_NULL(p_getter);
		const PropertyInfo info = property_info_from_extension(*p_info);
		if (!check_class(p_library, p_class_name, info.name, "Attempt to register extension class property '%s' for unexisting class '%s'.")) {
			return;
		}
		ClassDB::add_property(*p_class_name, info, *p_setter, *p_getter, int32_t(p_index));
	}

	static void register_property(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const VXExtensionPropertyDesc *p_info, const StringName *p_setter, const StringName *p_getter) {
		register_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
	}

	static void register_property_group(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const String *p_group_name, const String *p_prefix) {
		ERR_FAIL_NULL(p_group_name);
		ERR_FAIL_NULL(p_prefix);
		if (!check_class(p_library, p_class_name, *p_group_name, "Attempt to register extension class property group '%s' for unexisting class '%s'.")) {
			return;
		}
		ClassDB::add_property_group(*p_class_name, *p_group_name, *p_prefix, 0);
	}

	static void register_property_subgroup(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const String *p_subgroup_name, const String *p_prefix) {
		ERR_FAIL_NULL(p_subgroup_name);
		ERR_FAIL_NULL(p_prefix);
		if (!check_class(p_library, p_class_name, *p_subgroup_name, "Attempt to register extension class property subgroup '%s' for unexisting class '%s'.")) {
			return;
		}
		ClassDB::add_property_subgroup(*p_class_name, *p_subgroup_name, *p_prefix, 0);
	}

	static void register_signal(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name, const StringName *p_signal_name, const VXExtensionPropertyDesc *p_arguments, int64_t p_argument_count) {
		ERR_FAIL_NULL(p_signal_name);
		if (!check_class(p_library, p_class_name, *p_signal_name, "Attempt to register extension class signal '%s' for unexisting class '%s'.")) {
			return;
		}
		MethodInfo signal;
		signal.name = *p_signal_name;
		signal.flags = METHOD_FLAGS_DEFAULT;
		if (p_argument_count > 0) {
			ERR_FAIL_NULL(p_arguments);
			for (int64_t i = 0; i < p_argument_count; i++) {
				signal.arguments.push_back(property_info_from_extension(p_arguments[i]));
			}
		}
		ClassDB::add_signal(*p_class_name, signal);
	}

	static void unregister_class(VXExtensionClassLibraryPtr p_library, const StringName *p_class_name) {
		ERR_FAIL_NULL(p_library);
		ERR_FAIL_NULL(p_class_name);
		self(p_library)->_unregister_class(*p_class_name);
	}
};

void VXExtension::_register_class(const StringName &p_class_name, const StringName &p_parent_class_name, const VXExtensionClassDesc5 *p_desc, const LegacyClassCallbacks *p_legacy) {
	ERR_FAIL_COND_MSG(!String(p_class_name).is_valid_unicode_identifier(), vformat("Attempt to register extension class '%s', which is not a valid class identifier.", p_class_name));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(p_class_name), vformat("Attempt to register extension class '%s', which appears to be already registered.", p_class_name));

	ObjectVXExtension *parent = nullptr;
	if (ClassEntry **own_parent = extension_classes.getptr(p_parent_class_name)) {
		parent = &(*own_parent)->vxextension;
	} else {
		ERR_FAIL_COND_MSG(!ClassDB::class_exists(p_parent_class_name), vformat("Attempt to register an extension class '%s' using non-existing parent class '%s'.", p_class_name, p_parent_class_name));
		const ClassDB::APIType parent_api = ClassDB::get_api_type(p_parent_class_name);
		// A parent from another library cannot be linked across libraries:
		// the class is refused rather than registered half-wired.
		ERR_FAIL_COND_MSG(parent_api == ClassDB::API_EXTENSION || parent_api == ClassDB::API_EDITOR_EXTENSION, "Unimplemented yet");
	}

	ClassEntry *entry = memnew(ClassEntry);
	ObjectVXExtension &ext = entry->vxextension;
	ext.library = this;
	ext.parent = parent;
	ext.parent_class_name = p_parent_class_name;
	ext.class_name = p_class_name;
	ext.editor_class = level_initialized == INITIALIZATION_LEVEL_EDITOR;
	ext.reloadable = reloadable;
	ext.is_virtual = p_desc->virtual_class != 0;
	ext.is_abstract = p_desc->abstract_class != 0;
	ext.is_exposed = p_desc->exposed_class != 0;
	ext.set = p_desc->set_property_fn;
	ext.get = p_desc->get_property_fn;
	ext.get_property_list = p_desc->list_properties_fn;
	ext.free_property_list = p_desc->release_property_list_fn;
	ext.property_can_revert = p_desc->can_revert_property_fn;
	ext.property_get_revert = p_desc->revert_value_fn;
	ext.validate_property = p_desc->adjust_property_fn;
	ext.notify = p_desc->notify_fn;
	ext.to_string = p_desc->text_fn;
	ext.reference = p_desc->on_reference_fn;
	ext.unreference = p_desc->on_unreference_fn;
	ext.class_userdata = p_desc->class_data;
	ext.create_instance = p_desc->create_fn;
	ext.free_instance = p_desc->free_fn;
	ext.recreate_instance = p_desc->recreate_fn;
	ext.virtual_lookup_with_hash = p_desc->find_virtual_fn;
	ext.virtual_data_lookup_with_hash = p_desc->find_virtual_data_fn;
	ext.virtual_call_with_data = p_desc->call_virtual_fn;
	if (p_legacy) {
		ext.instantiable_unexposed = p_legacy->unexposed_instantiable;
		ext.notify_basic = p_legacy->notify_fn;
		ext.free_property_list_basic = p_legacy->release_property_list_fn;
		ext.create_instance_basic = p_legacy->create_fn;
		ext.get_rid = p_legacy->rid_fn;
		ext.virtual_lookup = p_legacy->find_virtual_fn;
		ext.virtual_data_lookup = p_legacy->find_virtual_data_fn;
	}
	ext.create_vxtype();

	ClassDB::register_extension_class(&ext);
	if (!ClassDB::class_exists(p_class_name)) {
		// Refused by the class database (which said why): nothing of it is
		// kept, so no member request can reach a class that does not exist.
		ext.destroy_vxtype();
		memdelete(entry);
		return;
	}
	extension_classes.insert(p_class_name, entry);
	if (parent) {
		parent->children.push_back(&ext);
	}
	if (p_desc->icon_path && !p_desc->icon_path->is_empty()) {
		class_icon_paths[String(p_class_name)] = *p_desc->icon_path;
	}
}

void VXExtension::_unregister_class(const StringName &p_class_name) {
	ClassEntry **found = extension_classes.getptr(p_class_name);
	ERR_FAIL_NULL_MSG(found, vformat("Attempt to unregister unexisting extension class '%s'.", p_class_name));
	ClassEntry *entry = *found;
	ObjectVXExtension &ext = entry->vxextension;
	ERR_FAIL_COND_MSG(ext.children.size(), vformat("Attempt to unregister class '%s' while other extension classes inherit from it.", p_class_name));

	ClassDB::unregister_extension_class(p_class_name, true);
	if (ext.parent) {
		ext.parent->children.erase(&ext);
	}
	extension_classes.erase(p_class_name);
	ext.destroy_vxtype();
	memdelete(entry);
}

void VXExtension::_unregister_all_classes() {
	// Leaves first: a class is let go only once nothing inherits from it.
	while (!extension_classes.is_empty()) {
		StringName leaf;
		for (const KeyValuePair<StringName, ClassEntry *> &E : extension_classes) {
			if (E.value->vxextension.children.is_empty()) {
				leaf = E.key;
				break;
			}
		}
		ERR_FAIL_COND(leaf == StringName());
		_unregister_class(leaf);
	}
}

const ObjectVXExtension *VXExtension::get_extension_class(const StringName &p_class_name) const {
	ClassEntry *const *found = extension_classes.getptr(p_class_name);
	return found ? &(*found)->vxextension : nullptr;
}

void VXExtension::register_class_interface_functions() {
	typedef VXExtensionClassRegistration R;
	const auto add = [](const char *p_name, auto p_function) {
		register_interface_function(p_name, reinterpret_cast<VXExtensionInterfaceFunctionPtr>(p_function));
	};
	add("classdb_register_extension_class", &R::register_class1);
	add("classdb_register_extension_class2", &R::register_class2);
	add("classdb_register_extension_class3", &R::register_class3);
	add("classdb_register_extension_class4", &R::register_class4);
	add("classdb_register_extension_class5", &R::register_class5);
	add("classdb_register_extension_class_method", &R::register_method);
	add("classdb_register_extension_class_virtual_method", &R::register_virtual_method);
	add("classdb_register_extension_class_integer_constant", &R::register_integer_constant);
	add("classdb_register_extension_class_property", &R::register_property);
	add("classdb_register_extension_class_property_indexed", &R::register_property_indexed);
	add("classdb_register_extension_class_property_group", &R::register_property_group);
	add("classdb_register_extension_class_property_subgroup", &R::register_property_subgroup);
	add("classdb_register_extension_class_signal", &R::register_signal);
	add("classdb_unregister_extension_class", &R::unregister_class);
}
