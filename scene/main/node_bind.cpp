// Node: what scripts, scene files and extensions see of the class.
#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "scene/main/scene_tree.h"

namespace {

void bind_constants(const StringName &p_class, const char *p_enum, std::initializer_list<std::pair<const char *, int64_t>> p_constants, bool p_bitfield = false) {
	for (const std::pair<const char *, int64_t> &c : p_constants) {
		ClassDB::bind_integer_constant(p_class, p_enum ? StringName(p_enum) : StringName(), c.first, c.second, p_bitfield);
	}
}

} // namespace

void Node::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_method(D_METHOD("add_sibling", "sibling", "force_readable_name"), &Node::add_sibling, false);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Node::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Node::get_name);
	ClassDB::bind_method(D_METHOD("add_child", "node", "force_readable_name", "internal"), &Node::add_child, false, INTERNAL_MODE_DISABLED);
	ClassDB::bind_method(D_METHOD("remove_child", "node"), &Node::remove_child);
	ClassDB::bind_method(D_METHOD("get_child_count", "include_internal"), &Node::get_child_count, false);
	ClassDB::bind_method(D_METHOD("get_children", "include_internal"), &Node::get_children, false);
	ClassDB::bind_method(D_METHOD("get_child", "idx", "include_internal"), &Node::get_child, false);
	ClassDB::bind_method(D_METHOD("has_node", "path"), &Node::has_node);
	ClassDB::bind_method(D_METHOD("get_node", "path"), &Node::get_node);
	ClassDB::bind_method(D_METHOD("get_node_or_null", "path"), &Node::get_node_or_null);
	ClassDB::bind_method(D_METHOD("get_parent"), &Node::get_parent);
	ClassDB::bind_method(D_METHOD("is_ancestor_of", "node"), &Node::is_ancestor_of);
	ClassDB::bind_method(D_METHOD("is_greater_than", "node"), &Node::is_greater_than);
	ClassDB::bind_method(D_METHOD("get_path"), &Node::get_path);
	ClassDB::bind_method(D_METHOD("get_path_to", "node", "use_unique_path"), &Node::get_path_to, false);
	ClassDB::bind_method(D_METHOD("find_child", "pattern", "recursive", "owned"), &Node::find_child, true, true);
	ClassDB::bind_method(D_METHOD("find_children", "pattern", "type", "recursive", "owned"), &Node::find_children, "", true, true);
	ClassDB::bind_method(D_METHOD("find_parent", "pattern"), &Node::find_parent);
	ClassDB::bind_method(D_METHOD("print_tree"), &Node::print_tree);
	ClassDB::bind_method(D_METHOD("print_tree_pretty"), &Node::print_tree_pretty);
	ClassDB::bind_method(D_METHOD("get_tree_string"), &Node::get_tree_string);
	ClassDB::bind_method(D_METHOD("get_tree_string_pretty"), &Node::get_tree_string_pretty);
	ClassDB::bind_method(D_METHOD("has_node_and_resource", "path"), &Node::has_node_and_resource);
	ClassDB::bind_method(D_METHOD("get_node_and_resource", "path"), &Node::_get_node_and_resource_bind);
	ClassDB::bind_method(D_METHOD("add_to_group", "group", "persistent"), &Node::add_to_group, false);
	ClassDB::bind_method(D_METHOD("remove_from_group", "group"), &Node::remove_from_group);
	ClassDB::bind_method(D_METHOD("is_in_group", "group"), &Node::is_in_group);
	ClassDB::bind_method(D_METHOD("get_groups"), &Node::get_groups);
	ClassDB::bind_method(D_METHOD("duplicate", "flags"), &Node::duplicate, int(DUPLICATE_DEFAULT));
	ClassDB::bind_method(D_METHOD("replace_by", "node", "keep_groups"), &Node::replace_by, false);
	ClassDB::bind_method(D_METHOD("reparent", "new_parent", "keep_global_transform"), &Node::reparent, true);
	ClassDB::bind_method(D_METHOD("move_child", "child_node", "to_index"), &Node::move_child);
	ClassDB::bind_method(D_METHOD("set_owner", "owner"), &Node::set_owner);
	ClassDB::bind_method(D_METHOD("get_owner"), &Node::get_owner);
	ClassDB::bind_method(D_METHOD("get_index", "include_internal"), &Node::get_index, false);
	ClassDB::bind_static_method(cls, D_METHOD("print_orphan_nodes"), &Node::print_orphan_nodes);
	ClassDB::bind_static_method(cls, D_METHOD("get_orphan_node_ids"), &Node::get_orphan_node_ids);
	ClassDB::bind_method(D_METHOD("is_inside_tree"), &Node::is_inside_tree);
	ClassDB::bind_method(D_METHOD("get_tree"), &Node::get_tree);
	ClassDB::bind_method(D_METHOD("propagate_notification", "what"), &Node::propagate_notification);
	ClassDB::bind_method(D_METHOD("propagate_call", "method", "args", "parent_first"), &Node::propagate_call, Array(), false);
	ClassDB::bind_method(D_METHOD("set_physics_process", "enable"), &Node::set_physics_process);
	ClassDB::bind_method(D_METHOD("get_physics_process_delta_time"), &Node::get_physics_process_delta_time);
	ClassDB::bind_method(D_METHOD("is_physics_processing"), &Node::is_physics_processing);
	ClassDB::bind_method(D_METHOD("get_process_delta_time"), &Node::get_process_delta_time);
	ClassDB::bind_method(D_METHOD("set_process", "enable"), &Node::set_process);
	ClassDB::bind_method(D_METHOD("set_process_priority", "priority"), &Node::set_process_priority);
	ClassDB::bind_method(D_METHOD("get_process_priority"), &Node::get_process_priority);
	ClassDB::bind_method(D_METHOD("set_physics_process_priority", "priority"), &Node::set_physics_process_priority);
	ClassDB::bind_method(D_METHOD("get_physics_process_priority"), &Node::get_physics_process_priority);
	ClassDB::bind_method(D_METHOD("is_processing"), &Node::is_processing);
	ClassDB::bind_method(D_METHOD("set_process_input", "enable"), &Node::set_process_input);
	ClassDB::bind_method(D_METHOD("is_processing_input"), &Node::is_processing_input);
	ClassDB::bind_method(D_METHOD("set_process_shortcut_input", "enable"), &Node::set_process_shortcut_input);
	ClassDB::bind_method(D_METHOD("is_processing_shortcut_input"), &Node::is_processing_shortcut_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_input", "enable"), &Node::set_process_unhandled_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_input"), &Node::is_processing_unhandled_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_key_input", "enable"), &Node::set_process_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_key_input"), &Node::is_processing_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("set_process_mode", "mode"), &Node::set_process_mode);
	ClassDB::bind_method(D_METHOD("get_process_mode"), &Node::get_process_mode);
	ClassDB::bind_method(D_METHOD("can_process"), &Node::can_process);
	ClassDB::bind_method(D_METHOD("set_process_thread_group", "mode"), &Node::set_process_thread_group);
	ClassDB::bind_method(D_METHOD("get_process_thread_group"), &Node::get_process_thread_group);
	ClassDB::bind_method(D_METHOD("set_process_thread_messages", "flags"), &Node::set_process_thread_messages);
	ClassDB::bind_method(D_METHOD("get_process_thread_messages"), &Node::get_process_thread_messages);
	ClassDB::bind_method(D_METHOD("set_process_thread_group_order", "order"), &Node::set_process_thread_group_order);
	ClassDB::bind_method(D_METHOD("get_process_thread_group_order"), &Node::get_process_thread_group_order);
	ClassDB::bind_method(D_METHOD("set_physics_interpolation_mode", "mode"), &Node::set_physics_interpolation_mode);
	ClassDB::bind_method(D_METHOD("get_physics_interpolation_mode"), &Node::get_physics_interpolation_mode);
	ClassDB::bind_method(D_METHOD("is_physics_interpolated"), &Node::is_physics_interpolated);
	ClassDB::bind_method(D_METHOD("is_enabled"), &Node::is_enabled);
	ClassDB::bind_method(D_METHOD("queue_free"), &Node::queue_free);
	ClassDB::bind_method(D_METHOD("request_ready"), &Node::request_ready);
	ClassDB::bind_method(D_METHOD("is_node_ready"), &Node::is_node_ready);
	ClassDB::bind_method(D_METHOD("set_unique_name_in_owner", "enable"), &Node::set_unique_name_in_owner);
	ClassDB::bind_method(D_METHOD("is_unique_name_in_owner"), &Node::is_unique_name_in_owner);
	ClassDB::bind_method(D_METHOD("set_scene_file_path", "scene_file_path"), &Node::set_scene_file_path);
	ClassDB::bind_method(D_METHOD("get_scene_file_path"), &Node::get_scene_file_path);
	ClassDB::bind_method(D_METHOD("set_deferred_thread_group", "property", "value"), &Node::set_deferred_thread_group);
	ClassDB::bind_method(D_METHOD("notify_deferred_thread_group", "what"), &Node::notify_deferred_thread_group);
	ClassDB::bind_method(D_METHOD("set_thread_safe", "property", "value"), &Node::set_thread_safe);
	ClassDB::bind_method(D_METHOD("notify_thread_safe", "what"), &Node::notify_thread_safe);

	ClassDB::bind_method(D_METHOD("set_scene_instance_load_placeholder", "load_placeholder"), &Node::set_scene_instance_load_placeholder);
	ClassDB::bind_method(D_METHOD("get_scene_instance_load_placeholder"), &Node::get_scene_instance_load_placeholder);
	ClassDB::bind_method(D_METHOD("set_editable_instance", "node", "is_editable"), &Node::set_editable_instance);
	ClassDB::bind_method(D_METHOD("is_editable_instance", "node"), &Node::is_editable_instance);
	ClassDB::bind_method(D_METHOD("set_display_folded", "fold"), &Node::set_display_folded);
	ClassDB::bind_method(D_METHOD("is_displayed_folded"), &Node::is_displayed_folded);
	ClassDB::bind_method(D_METHOD("set_editor_description", "editor_description"), &Node::set_editor_description);
	ClassDB::bind_method(D_METHOD("get_editor_description"), &Node::get_editor_description);
	ClassDB::bind_method(D_METHOD("is_part_of_edited_scene"), &Node::is_part_of_edited_scene);
	ClassDB::bind_method(D_METHOD("set_auto_translate_mode", "mode"), &Node::set_auto_translate_mode);
	ClassDB::bind_method(D_METHOD("get_auto_translate_mode"), &Node::get_auto_translate_mode);
	ClassDB::bind_method(D_METHOD("can_auto_translate"), &Node::can_auto_translate);
	ClassDB::bind_method(D_METHOD("set_translation_domain_inherited"), &Node::set_translation_domain_inherited);
	ClassDB::bind_method(D_METHOD("atr", "message", "context"), &Node::atr, StringName());
	ClassDB::bind_method(D_METHOD("atr_n", "message", "plural_message", "n", "context"), &Node::atr_n, StringName());
	ClassDB::bind_method(D_METHOD("update_configuration_warnings"), &Node::update_configuration_warnings);
	ClassDB::bind_method(D_METHOD("queue_accessibility_update"), &Node::queue_accessibility_update);
	ClassDB::bind_method(D_METHOD("get_accessibility_element"), &Node::get_accessibility_element);

	ClassDB::bind_method(D_METHOD("set_multiplayer_authority", "id", "recursive"), &Node::set_multiplayer_authority, true);
	ClassDB::bind_method(D_METHOD("get_multiplayer_authority"), &Node::get_multiplayer_authority);
	ClassDB::bind_method(D_METHOD("is_multiplayer_authority"), &Node::is_multiplayer_authority);
	ClassDB::bind_method(D_METHOD("get_multiplayer"), &Node::get_multiplayer);
	ClassDB::bind_method(D_METHOD("rpc_config", "method", "config"), &Node::rpc_config);
	ClassDB::bind_method(D_METHOD("get_node_rpc_config"), &Node::get_node_rpc_config);
	ClassDB::bind_compatibility_method(D_METHOD("get_rpc_config"), &Node::get_node_rpc_config);
	{
		MethodInfo rpc("rpc", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc", &Node::_rpc_bind, rpc);
		MethodInfo rpc_id("rpc_id", PropertyInfo(Variant::INT, "peer_id"), PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc_id", &Node::_rpc_id_bind, rpc_id);
		MethodInfo deferred("call_deferred_thread_group", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred_thread_group", &Node::_call_deferred_thread_group_bind, deferred);
		MethodInfo safe("call_thread_safe", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_thread_safe", &Node::_call_thread_safe_bind, safe);
	}

	ClassDB::add_property(cls, PropertyInfo(Variant::STRING_NAME, "name", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_name", "get_name");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "unique_name_in_owner", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_unique_name_in_owner", "is_unique_name_in_owner");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "scene_file_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_file_path", "get_scene_file_path");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "owner", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_owner", "get_owner");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "multiplayer", PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerAPI", PROPERTY_USAGE_NONE), "", "get_multiplayer");
	ClassDB::add_property_group(cls, "Process", "process_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_mode", PROPERTY_HINT_ENUM, "Inherit,Pausable,When Paused,Always,Disabled"), "set_process_mode", "get_process_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_priority"), "set_process_priority", "get_process_priority");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_physics_priority"), "set_physics_process_priority", "get_physics_process_priority");
	ClassDB::add_property_subgroup(cls, "Thread Group", "process_thread");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_thread_group", PROPERTY_HINT_ENUM, "Inherit,Main Thread,Sub Thread"), "set_process_thread_group", "get_process_thread_group");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_thread_group_order"), "set_process_thread_group_order", "get_process_thread_group_order");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_thread_messages", PROPERTY_HINT_FLAGS, "Process,Physics Process"), "set_process_thread_messages", "get_process_thread_messages");
	ClassDB::add_property_group(cls, "Physics Interpolation", "physics_interpolation_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "physics_interpolation_mode", PROPERTY_HINT_ENUM, "Inherit,On,Off"), "set_physics_interpolation_mode", "get_physics_interpolation_mode");
	ClassDB::add_property_group(cls, "Auto Translate", "auto_translate_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "auto_translate_mode", PROPERTY_HINT_ENUM, "Inherit,Always,Disabled"), "set_auto_translate_mode", "get_auto_translate_mode");
	ClassDB::add_property_group(cls, "Editor Description", "editor_");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "editor_description", PROPERTY_HINT_MULTILINE_TEXT), "set_editor_description", "get_editor_description");

	bind_constants(cls, nullptr, {
										 { "NOTIFICATION_ENTER_TREE", NOTIFICATION_ENTER_TREE },
										 { "NOTIFICATION_EXIT_TREE", NOTIFICATION_EXIT_TREE },
										 { "NOTIFICATION_MOVED_IN_PARENT", NOTIFICATION_MOVED_IN_PARENT },
										 { "NOTIFICATION_READY", NOTIFICATION_READY },
										 { "NOTIFICATION_PAUSED", NOTIFICATION_PAUSED },
										 { "NOTIFICATION_UNPAUSED", NOTIFICATION_UNPAUSED },
										 { "NOTIFICATION_PHYSICS_PROCESS", NOTIFICATION_PHYSICS_PROCESS },
										 { "NOTIFICATION_PROCESS", NOTIFICATION_PROCESS },
										 { "NOTIFICATION_PARENTED", NOTIFICATION_PARENTED },
										 { "NOTIFICATION_UNPARENTED", NOTIFICATION_UNPARENTED },
										 { "NOTIFICATION_SCENE_INSTANTIATED", NOTIFICATION_SCENE_INSTANTIATED },
										 { "NOTIFICATION_DRAG_BEGIN", NOTIFICATION_DRAG_BEGIN },
										 { "NOTIFICATION_DRAG_END", NOTIFICATION_DRAG_END },
										 { "NOTIFICATION_PATH_RENAMED", NOTIFICATION_PATH_RENAMED },
										 { "NOTIFICATION_CHILD_ORDER_CHANGED", NOTIFICATION_CHILD_ORDER_CHANGED },
										 { "NOTIFICATION_INTERNAL_PROCESS", NOTIFICATION_INTERNAL_PROCESS },
										 { "NOTIFICATION_INTERNAL_PHYSICS_PROCESS", NOTIFICATION_INTERNAL_PHYSICS_PROCESS },
										 { "NOTIFICATION_POST_ENTER_TREE", NOTIFICATION_POST_ENTER_TREE },
										 { "NOTIFICATION_DISABLED", NOTIFICATION_DISABLED },
										 { "NOTIFICATION_ENABLED", NOTIFICATION_ENABLED },
										 { "NOTIFICATION_RESET_PHYSICS_INTERPOLATION", NOTIFICATION_RESET_PHYSICS_INTERPOLATION },
										 { "NOTIFICATION_EDITOR_PRE_SAVE", 9001 },
										 { "NOTIFICATION_EDITOR_POST_SAVE", 9002 },
										 { "NOTIFICATION_WM_MOUSE_ENTER", 1002 },
										 { "NOTIFICATION_WM_MOUSE_EXIT", 1003 },
										 { "NOTIFICATION_WM_WINDOW_FOCUS_IN", 1004 },
										 { "NOTIFICATION_WM_WINDOW_FOCUS_OUT", 1005 },
										 { "NOTIFICATION_WM_CLOSE_REQUEST", 1006 },
										 { "NOTIFICATION_WM_GO_BACK_REQUEST", 1007 },
										 { "NOTIFICATION_WM_SIZE_CHANGED", 1008 },
										 { "NOTIFICATION_WM_DPI_CHANGE", 1009 },
										 { "NOTIFICATION_VP_MOUSE_ENTER", 1010 },
										 { "NOTIFICATION_VP_MOUSE_EXIT", 1011 },
										 { "NOTIFICATION_WM_POSITION_CHANGED", 1012 },
										 { "NOTIFICATION_OS_MEMORY_WARNING", 2009 },
										 { "NOTIFICATION_TRANSLATION_CHANGED", NOTIFICATION_TRANSLATION_CHANGED },
										 { "NOTIFICATION_WM_ABOUT", 2011 },
										 { "NOTIFICATION_CRASH", 2012 },
										 { "NOTIFICATION_OS_IME_UPDATE", 2013 },
										 { "NOTIFICATION_APPLICATION_RESUMED", 2014 },
										 { "NOTIFICATION_APPLICATION_PAUSED", 2015 },
										 { "NOTIFICATION_APPLICATION_FOCUS_IN", 2016 },
										 { "NOTIFICATION_APPLICATION_FOCUS_OUT", 2017 },
										 { "NOTIFICATION_TEXT_SERVER_CHANGED", 2018 },
										 { "NOTIFICATION_ACCESSIBILITY_UPDATE", 3000 },
										 { "NOTIFICATION_ACCESSIBILITY_INVALIDATE", 3001 },
								 });
	bind_constants(cls, "ProcessMode", { { "PROCESS_MODE_INHERIT", 0 }, { "PROCESS_MODE_PAUSABLE", 1 }, { "PROCESS_MODE_WHEN_PAUSED", 2 }, { "PROCESS_MODE_ALWAYS", 3 }, { "PROCESS_MODE_DISABLED", 4 } });
	bind_constants(cls, "ProcessThreadGroup", { { "PROCESS_THREAD_GROUP_INHERIT", 0 }, { "PROCESS_THREAD_GROUP_MAIN_THREAD", 1 }, { "PROCESS_THREAD_GROUP_SUB_THREAD", 2 } });
	bind_constants(cls, "ProcessThreadMessages", { { "FLAG_PROCESS_THREAD_MESSAGES", 1 }, { "FLAG_PROCESS_THREAD_MESSAGES_PHYSICS", 2 }, { "FLAG_PROCESS_THREAD_MESSAGES_ALL", 3 } }, true);
	bind_constants(cls, "PhysicsInterpolationMode", { { "PHYSICS_INTERPOLATION_MODE_INHERIT", 0 }, { "PHYSICS_INTERPOLATION_MODE_ON", 1 }, { "PHYSICS_INTERPOLATION_MODE_OFF", 2 } });
	bind_constants(cls, "DuplicateFlags", { { "DUPLICATE_SIGNALS", 1 }, { "DUPLICATE_GROUPS", 2 }, { "DUPLICATE_SCRIPTS", 4 }, { "DUPLICATE_USE_INSTANTIATION", 8 }, { "DUPLICATE_INTERNAL_STATE", 16 }, { "DUPLICATE_DEFAULT", 15 } });
	bind_constants(cls, "InternalMode", { { "INTERNAL_MODE_DISABLED", 0 }, { "INTERNAL_MODE_FRONT", 1 }, { "INTERNAL_MODE_BACK", 2 } });
	bind_constants(cls, "AutoTranslateMode", { { "AUTO_TRANSLATE_MODE_INHERIT", 0 }, { "AUTO_TRANSLATE_MODE_ALWAYS", 1 }, { "AUTO_TRANSLATE_MODE_DISABLED", 2 } });

	for (const char *signal : { "ready", "renamed", "tree_entered", "tree_exiting", "tree_exited" }) {
		ClassDB::add_signal(cls, MethodInfo(signal));
	}
	const PropertyInfo node_arg(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node");
	ClassDB::add_signal(cls, MethodInfo("child_entered_tree", node_arg));
	ClassDB::add_signal(cls, MethodInfo("child_exiting_tree", node_arg));
	ClassDB::add_signal(cls, MethodInfo("child_order_changed"));
	ClassDB::add_signal(cls, MethodInfo("replacing_by", node_arg));
	ClassDB::add_signal(cls, MethodInfo("editor_description_changed", node_arg));
	ClassDB::add_signal(cls, MethodInfo("editor_state_changed"));

	if (ProjectSettings::get_singleton()) {
		GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/naming/node_name_num_separator", PROPERTY_HINT_ENUM, "None,Space,Underscore,Dash"), 0);
		GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/naming/node_name_casing", PROPERTY_HINT_ENUM, "PascalCase,camelCase,snake_case,kebab-case"), 0);
	}

	VXVIRTUAL_BIND(_process, "delta");
	VXVIRTUAL_BIND(_physics_process, "delta");
	VXVIRTUAL_BIND(_enter_tree);
	VXVIRTUAL_BIND(_exit_tree);
	VXVIRTUAL_BIND(_ready);
	VXVIRTUAL_BIND(_get_configuration_warnings);
	VXVIRTUAL_BIND(_get_accessibility_configuration_warnings);
	VXVIRTUAL_BIND(_input, "event");
	VXVIRTUAL_BIND(_shortcut_input, "event");
	VXVIRTUAL_BIND(_unhandled_input, "event");
	VXVIRTUAL_BIND(_unhandled_key_input, "event");
	VXVIRTUAL_BIND(_get_focused_accessibility_element);
}
