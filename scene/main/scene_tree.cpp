#include "scene/main/scene_tree.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"
#include "scene/resources/3d/world_3d.h"
#include "core/object/callable_method_pointer.h"
#include "core/input/input.h"
#include "core/math/math_funcs.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/templates/sort_array.h"

// --- SceneTreeTimer -------------------------------------------------------

void SceneTreeTimer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_time_left", "time"), &SceneTreeTimer::set_time_left);
	ClassDB::bind_method(D_METHOD("get_time_left"), &SceneTreeTimer::get_time_left);
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s"), "set_time_left", "get_time_left");
	ClassDB::add_signal(cls, MethodInfo("timeout"));
}

void SceneTreeTimer::drop_connections() {
	List<SignalConnection> connections;
	get_all_signal_connections(&connections);
	for (const List<SignalConnection>::Element *e = connections.front(); e; e = e->next()) {
		disconnect(e->get().signal.get_name(), e->get().callable);
	}
}

// --- Construction ---------------------------------------------------------

// The root is a Window when the rendering and display servers run and the
// window class is registered; a plain node otherwise (tools and tests that
// run a tree without windows or rendering).
static Node *_make_root() {
	if (RenderingServer::get_singleton() && DisplayServer::get_singleton() && ClassDB::class_exists(Window::get_class_static())) {
		return memnew(Window);
	}
	return memnew(Node);
}

static Variant _define(const String &p_key, const Variant &p_default, bool p_basic = false) {
	return _GLOBAL_DEF(p_key, p_default, false, false, p_basic);
}

static Variant _define(Variant::Type p_type, const String &p_key, PropertyHint p_hint, const String &p_hint_string, const Variant &p_default, bool p_basic = false) {
	return _GLOBAL_DEF(PropertyInfo(p_type, p_key, p_hint, p_hint_string), p_default, false, false, p_basic);
}

void SceneTree::_apply_root_settings(Viewport *p_root) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	p_root->set_msaa_2d(Viewport::MSAA(int(settings->get_setting_with_override("rendering/anti_aliasing/quality/msaa_2d"))));
	p_root->set_msaa_3d(Viewport::MSAA(int(settings->get_setting_with_override("rendering/anti_aliasing/quality/msaa_3d"))));
	p_root->set_transparent_background(_define("rendering/viewport/transparent_background", false));
	p_root->set_use_hdr_2d(settings->get_setting_with_override("rendering/viewport/hdr_2d"));
	p_root->set_screen_space_aa(Viewport::ScreenSpaceAA(int(_define(Variant::INT, "rendering/anti_aliasing/quality/screen_space_aa", PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast),SMAA (Average)", 0, true))));
	p_root->set_use_taa(_define("rendering/anti_aliasing/quality/use_taa", false, true));
	p_root->set_use_debanding(settings->get_setting_with_override("rendering/anti_aliasing/quality/use_debanding"));
	p_root->set_use_occlusion_culling(_define("rendering/occlusion_culling/use_occlusion_culling", false));
	p_root->set_mesh_lod_threshold(_define(Variant::FLOAT, "rendering/mesh_lod/lod_change/threshold_pixels", PROPERTY_HINT_RANGE, "0,1024,0.1", 1.0));
	p_root->set_snap_2d_transforms_to_pixel(_define("rendering/2d/snap/snap_2d_transforms_to_pixel", false, true));
	p_root->set_snap_2d_vertices_to_pixel(_define("rendering/2d/snap/snap_2d_vertices_to_pixel", false));
	p_root->set_vrs_mode(Viewport::VRSMode(int(_define(Variant::INT, "rendering/vrs/mode", PROPERTY_HINT_ENUM, "Disabled,Texture,XR", 0))));
	// The VRS texture waits for image textures: the path is registered and
	// read, and a mode asking for a texture loads nothing yet.
	_define(Variant::STRING, "rendering/vrs/texture", PROPERTY_HINT_FILE, "*.bmp,*.png,*.tga,*.webp", String());

	const int atlas_size = _define(Variant::INT, "rendering/lights_and_shadows/positional_shadow/atlas_size", PROPERTY_HINT_RANGE, "256,16384", 4096);
	_define("rendering/lights_and_shadows/positional_shadow/atlas_size.mobile", 2048);
	const bool atlas_16_bits = settings->get_setting_with_override("rendering/lights_and_shadows/positional_shadow/atlas_16_bits");
	static const char *const subdiv_hint = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
	const int subdiv_defaults[4] = { 2, 2, 3, 4 };
	int subdivs[4];
	for (int i = 0; i < 4; i++) {
		subdivs[i] = _define(Variant::INT, "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_" + itos(i) + "_subdiv", PROPERTY_HINT_ENUM, subdiv_hint, subdiv_defaults[i]);
	}
	p_root->set_positional_shadow_atlas_size(atlas_size);
	p_root->set_positional_shadow_atlas_16_bits(atlas_16_bits);
	for (int i = 0; i < 4; i++) {
		p_root->set_positional_shadow_atlas_quadrant_subdiv(i, Viewport::PositionalShadowAtlasQuadrantSubdiv(subdivs[i]));
	}

	const int sdf_oversize = _define(Variant::INT, "rendering/2d/sdf/oversize", PROPERTY_HINT_ENUM, "100%,120%,150%,200%", 1);
	const int sdf_scale = _define(Variant::INT, "rendering/2d/sdf/scale", PROPERTY_HINT_ENUM, "100%,50%,25%", 1);
	p_root->set_sdf_oversize(Viewport::SDFOversize(sdf_oversize));
	p_root->set_sdf_scale(Viewport::SDFScale(sdf_scale));

	// The fallback environment waits for the environment resource: the
	// setting is registered with the extensions its loaders know.
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("Environment", &extensions);
	String hint;
	for (const List<String>::Element *e = extensions.front(); e; e = e->next()) {
		if (!hint.is_empty()) {
			hint += ",";
		}
		hint += "*." + e->get();
	}
	_define(Variant::STRING, "rendering/environment/defaults/default_environment", PROPERTY_HINT_FILE, hint, String());

	p_root->set_physics_object_picking(_define("physics/common/enable_object_picking", true));
}

SceneTree::SceneTree() {
	if (!singleton) {
		singleton = this;
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		debug_shape_color = _define("debug/shapes/collision/shape_color", Color(0.0, 0.6, 0.7, 0.42));
		debug_contact_color = _define("debug/shapes/collision/contact_color", Color(1.0, 0.2, 0.1, 0.8));
		debug_path_color = _define("debug/shapes/paths/geometry_color", Color(0.1, 1.0, 0.7, 0.4));
		debug_path_width = _define(Variant::FLOAT, "debug/shapes/paths/geometry_width", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater", 2.0);
		debug_max_contacts = _define(Variant::INT, "debug/shapes/collision/max_contacts_displayed", PROPERTY_HINT_RANGE, "0,20000,1", 10000);
		accessibility_updates_per_second = uint64_t(int64_t(settings->get_setting_with_override("accessibility/general/updates_per_second")));
		_define("debug/shapes/collision/draw_2d_outlines", true);
	}
	// The setting's range, enforced: a 0 would divide by zero in the push.
	accessibility_updates_per_second = CLAMP(accessibility_updates_per_second, uint64_t(1), uint64_t(100));
	if (OS::get_singleton()) {
		Math::randomize();
	}

	root = _make_root();
	Window *root_window = Object::cast_to<Window>(root);
	if (root_window) {
		root_window->set_min_size(Vector2i(64, 64));
	}
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	root->set_name("root");
	if (settings) {
		const bool translate = settings->get_setting_with_override("internationalization/rendering/root_node_auto_translate");
		root->set_auto_translate_mode(translate ? Node::AUTO_TRANSLATE_MODE_ALWAYS : Node::AUTO_TRANSLATE_MODE_DISABLED);
		if (root_window) {
			root_window->set_title(settings->get_setting_with_override("application/config/name"));
		}
	}
	Viewport *root_viewport = Object::cast_to<Viewport>(root);
	if (root_viewport) {
		if (root_viewport->get_world_3d().is_null()) {
			root_viewport->set_world_3d(Ref<World3D>(memnew(World3D)));
		}
		root_viewport->set_as_audio_listener_3d(true);
	}

	if (settings) {
		set_physics_interpolation_enabled(_define("physics/common/physics_interpolation", false));
		if (is_physics_interpolation_enabled() && Engine::get_singleton()) {
			Engine::get_singleton()->set_physics_jitter_fix(0);
		}
	}
	set_multiplayer(MultiplayerAPI::create_default_interface());

	if (root_viewport) {
		root_viewport->set_as_audio_listener_2d(true);
	}
	current_scene = nullptr;
	if (root_viewport && settings) {
		_apply_root_settings(root_viewport);
	}

	if (root_window) {
		root->connect("close_requested", callable_mp(this, &SceneTree::_main_window_close));
		root->connect("go_back_requested", callable_mp(this, &SceneTree::_main_window_go_back));
		root->connect("focus_entered", callable_mp(this, &SceneTree::_main_window_focus_in));
	}
	process_groups.push_back(&default_process_group);
}

SceneTree::~SceneTree() {
	for (const ObjectID id : { previous_scene_id, pending_scene_id }) {
		if (Node *node = ObjectDB::get_instance<Node>(id)) {
			memdelete(node);
		}
	}
	if (root) {
		root->_switch_tree(nullptr);
		root->_tree_after_exit_walk();
		memdelete(root);
		root = nullptr;
	}
	for (uint32_t i = 0; i < process_groups.size(); i++) {
		ProcessGroup *group = process_groups[i];
		if (group != &default_process_group) {
			memdelete(group);
		}
	}
	process_groups.clear();
	timers.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}

void SceneTree::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_root"), &SceneTree::get_root);
	ClassDB::bind_method(D_METHOD("has_group", "name"), &SceneTree::has_group);
	ClassDB::bind_method(D_METHOD("is_accessibility_supported"), &SceneTree::is_accessibility_supported);
	ClassDB::bind_method(D_METHOD("set_auto_accept_quit", "enabled"), &SceneTree::set_auto_accept_quit);
	ClassDB::bind_method(D_METHOD("is_auto_accept_quit"), &SceneTree::is_auto_accept_quit);
	ClassDB::bind_method(D_METHOD("set_quit_on_go_back", "enabled"), &SceneTree::set_quit_on_go_back);
	ClassDB::bind_method(D_METHOD("is_quit_on_go_back"), &SceneTree::is_quit_on_go_back);
	ClassDB::bind_method(D_METHOD("set_debug_collisions_hint", "enable"), &SceneTree::set_debug_collisions_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_collisions_hint"), &SceneTree::is_debugging_collisions_hint);
	ClassDB::bind_method(D_METHOD("set_debug_paths_hint", "enable"), &SceneTree::set_debug_paths_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_paths_hint"), &SceneTree::is_debugging_paths_hint);
	ClassDB::bind_method(D_METHOD("set_debug_navigation_hint", "enable"), &SceneTree::set_debug_navigation_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_navigation_hint"), &SceneTree::is_debugging_navigation_hint);
	ClassDB::bind_method(D_METHOD("set_edited_scene_root", "scene"), &SceneTree::set_edited_scene_root);
	ClassDB::bind_method(D_METHOD("get_edited_scene_root"), &SceneTree::get_edited_scene_root);
	ClassDB::bind_method(D_METHOD("set_pause", "enable"), &SceneTree::set_pause);
	ClassDB::bind_method(D_METHOD("is_paused"), &SceneTree::is_paused);
	ClassDB::bind_method(D_METHOD("create_timer", "time_sec", "process_always", "process_in_physics", "ignore_time_scale"), &SceneTree::create_timer, true, false, false);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneTree::get_node_count);
	ClassDB::bind_method(D_METHOD("get_frame"), &SceneTree::get_frame);
	ClassDB::bind_method(D_METHOD("quit", "exit_code"), &SceneTree::quit, 0);
	ClassDB::bind_method(D_METHOD("set_physics_interpolation_enabled", "enabled"), &SceneTree::set_physics_interpolation_enabled);
	ClassDB::bind_method(D_METHOD("is_physics_interpolation_enabled"), &SceneTree::is_physics_interpolation_enabled);
	ClassDB::bind_method(D_METHOD("queue_delete", "obj"), &SceneTree::queue_delete);
	{
		MethodInfo flags_info("call_group_flags", PropertyInfo(Variant::INT, "flags"), PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group_flags", &SceneTree::_call_group_flags, flags_info);
	}
	ClassDB::bind_method(D_METHOD("notify_group_flags", "call_flags", "group", "notification"), &SceneTree::notify_group_flags);
	ClassDB::bind_method(D_METHOD("set_group_flags", "call_flags", "group", "property", "value"), &SceneTree::set_group_flags);
	{
		MethodInfo call_info("call_group", PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group", &SceneTree::_call_group, call_info);
	}
	ClassDB::bind_method(D_METHOD("notify_group", "group", "notification"), &SceneTree::notify_group);
	ClassDB::bind_method(D_METHOD("set_group", "group", "property", "value"), &SceneTree::set_group);
	ClassDB::bind_method(D_METHOD("get_nodes_in_group", "group"), &SceneTree::_get_nodes_in_group_bind);
	ClassDB::bind_method(D_METHOD("get_first_node_in_group", "group"), &SceneTree::get_first_node_in_group);
	ClassDB::bind_method(D_METHOD("get_node_count_in_group", "group"), &SceneTree::get_node_count_in_group);
	ClassDB::bind_method(D_METHOD("set_current_scene", "child_node"), &SceneTree::set_current_scene);
	ClassDB::bind_method(D_METHOD("get_current_scene"), &SceneTree::get_current_scene);
	ClassDB::bind_method(D_METHOD("change_scene_to_file", "path"), &SceneTree::change_scene_to_file);
	ClassDB::bind_method(D_METHOD("change_scene_to_packed", "packed_scene"), &SceneTree::change_scene_to_packed);
	ClassDB::bind_method(D_METHOD("change_scene_to_node", "node"), &SceneTree::change_scene_to_node);
	ClassDB::bind_method(D_METHOD("reload_current_scene"), &SceneTree::reload_current_scene);
	ClassDB::bind_method(D_METHOD("unload_current_scene"), &SceneTree::unload_current_scene);
	ClassDB::bind_method(D_METHOD("set_multiplayer", "multiplayer", "root_path"), &SceneTree::set_multiplayer, NodePath());
	ClassDB::bind_method(D_METHOD("get_multiplayer", "for_path"), &SceneTree::get_multiplayer, NodePath());
	ClassDB::bind_method(D_METHOD("set_multiplayer_poll_enabled", "enabled"), &SceneTree::set_multiplayer_poll_enabled);
	ClassDB::bind_method(D_METHOD("is_multiplayer_poll_enabled"), &SceneTree::is_multiplayer_poll_enabled);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "auto_accept_quit"), "set_auto_accept_quit", "is_auto_accept_quit");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "quit_on_go_back"), "set_quit_on_go_back", "is_quit_on_go_back");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_collisions_hint"), "set_debug_collisions_hint", "is_debugging_collisions_hint");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_paths_hint"), "set_debug_paths_hint", "is_debugging_paths_hint");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_navigation_hint"), "set_debug_navigation_hint", "is_debugging_navigation_hint");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "paused"), "set_pause", "is_paused");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "edited_scene_root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_edited_scene_root", "get_edited_scene_root");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "current_scene", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_current_scene", "get_current_scene");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), StringName(), "get_root");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "multiplayer_poll"), "set_multiplayer_poll_enabled", "is_multiplayer_poll_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "physics_interpolation"), "set_physics_interpolation_enabled", "is_physics_interpolation_enabled");

	for (const char *signal : { "tree_changed", "scene_changed", "tree_process_mode_changed" }) {
		ClassDB::add_signal(cls, MethodInfo(signal));
	}
	for (const char *signal : { "node_added", "node_removed", "node_renamed", "node_configuration_warning_changed" }) {
		ClassDB::add_signal(cls, MethodInfo(signal, PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	}
	for (const char *signal : { "process_frame", "physics_frame" }) {
		ClassDB::add_signal(cls, MethodInfo(signal));
	}
	for (const std::pair<const char *, int64_t> &c : { std::pair<const char *, int64_t>("GROUP_CALL_DEFAULT", GROUP_CALL_DEFAULT), { "GROUP_CALL_REVERSE", GROUP_CALL_REVERSE }, { "GROUP_CALL_DEFERRED", GROUP_CALL_DEFERRED }, { "GROUP_CALL_UNIQUE", GROUP_CALL_UNIQUE } }) {
		ClassDB::bind_integer_constant(cls, "GroupCallFlags", c.first, c.second);
	}
}

// Whether p_prefix's node names lead the way to p_path's.
static bool path_names_lead_to(const NodePath &p_prefix, const NodePath &p_path) {
	const int count = p_prefix.get_name_count();
	if (count > p_path.get_name_count()) {
		return false;
	}
	for (int i = 0; i < count; i++) {
		if (p_prefix.get_name(i) != p_path.get_name(i)) {
			return false;
		}
	}
	return true;
}

void SceneTree::set_multiplayer(Ref<MultiplayerAPI> p_multiplayer, const NodePath &p_root_path) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	if (p_root_path.is_empty()) {
		ERR_FAIL_COND(p_multiplayer.is_null());
		const NodePath root_path(root ? "/" + String(root->get_name()) : String("/"));
		if (multiplayer.is_valid()) {
			multiplayer->object_configuration_remove(nullptr, root_path);
		}
		multiplayer = p_multiplayer;
		multiplayer->object_configuration_add(nullptr, root_path);
		return;
	}
	if (Ref<MultiplayerAPI> *existing = custom_multiplayers.getptr(p_root_path)) {
		(*existing)->object_configuration_remove(nullptr, p_root_path);
	} else if (p_multiplayer.is_valid()) {
		for (const KeyValuePair<NodePath, Ref<MultiplayerAPI>> &kv : custom_multiplayers) {
			const bool valid = path_names_lead_to(kv.key, p_root_path);
			ERR_FAIL_COND_MSG(valid, "Multiplayer is already configured for a parent of this path: '" + String(p_root_path) + "' in '" + String(kv.key) + "'.");
		}
	}
	if (p_multiplayer.is_valid()) {
		custom_multiplayers[p_root_path] = p_multiplayer;
		p_multiplayer->object_configuration_add(nullptr, p_root_path);
	} else {
		custom_multiplayers.erase(p_root_path);
	}
}

Ref<MultiplayerAPI> SceneTree::get_multiplayer(const NodePath &p_for_path) const {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), Ref<MultiplayerAPI>(), "Multiplayer can only be manipulated from the main thread.");
	if (p_for_path.is_empty()) {
		return multiplayer;
	}
	for (const KeyValuePair<NodePath, Ref<MultiplayerAPI>> &kv : custom_multiplayers) {
		if (path_names_lead_to(kv.key, p_for_path)) {
			return kv.value;
		}
	}
	return multiplayer;
}

void SceneTree::set_multiplayer_poll_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	multiplayer_poll = p_enabled;
}

void SceneTree::_notification(int p_what) {
	if (!root) {
		return;
	}
	switch (p_what) {
		case NOTIFICATION_OS_MEMORY_WARNING:
		case NOTIFICATION_TRANSLATION_CHANGED:
		case NOTIFICATION_WM_ABOUT:
		case NOTIFICATION_CRASH:
		case NOTIFICATION_OS_IME_UPDATE:
		case NOTIFICATION_APPLICATION_RESUMED:
		case NOTIFICATION_APPLICATION_PAUSED:
		case NOTIFICATION_APPLICATION_FOCUS_IN:
		case NOTIFICATION_APPLICATION_FOCUS_OUT:
			root->propagate_notification(p_what);
			break;
		default:
			break;
	}
}

// --- Process groups ---------------------------------------------------------

SceneTree::ProcessGroup *SceneTree::_add_process_group(Node *p_node) {
	ERR_FAIL_NULL_V(p_node, nullptr);
	MutexLock lock(tree_mutex);
	ProcessGroup *group = memnew(ProcessGroup);
	group->owner = p_node;
	process_groups.push_back(group);
	process_groups_dirty = true;
	return group;
}

void SceneTree::_remove_process_group(Node *p_node) {
	MutexLock lock(tree_mutex);
	ProcessGroup *group = static_cast<ProcessGroup *>(p_node->data.process_group_record);
	ERR_FAIL_NULL(group);
	ERR_FAIL_COND(group->removed);
	group->removed = true;
	group->owner = nullptr;
	p_node->data.process_group_record = nullptr;
	process_groups_dirty = true;
}

void SceneTree::_add_node_to_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(tree_mutex);
	ProcessGroup *group = p_owner ? static_cast<ProcessGroup *>(p_owner->data.process_group_record) : &default_process_group;
	ERR_FAIL_NULL(group);
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		group->nodes.push_back(p_node);
		group->node_order_dirty = true;
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		group->physics_nodes.push_back(p_node);
		group->physics_node_order_dirty = true;
	}
}

// One pass that keeps the order of the other entries.
static void _erase_listed(Vector<Node *> &r_list, Node *p_node) {
	const int64_t count = r_list.size();
	const int64_t first = r_list.find(p_node);
	const bool found = first >= 0;
	ERR_FAIL_COND(!found);
	Node **nodes = r_list.ptrw();
	int64_t kept = first;
	for (int64_t i = first + 1; i < count; i++) {
		if (nodes[i] != p_node) {
			nodes[kept++] = nodes[i];
		}
	}
	r_list.resize(kept);
}

void SceneTree::_remove_node_from_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(tree_mutex);
	ProcessGroup *group = p_owner ? static_cast<ProcessGroup *>(p_owner->data.process_group_record) : &default_process_group;
	ERR_FAIL_NULL(group);
	// Every copy goes, and a miss in one list still clears the other: a
	// node left listed would be visited after it is freed.
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		_erase_listed(group->nodes, p_node);
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		_erase_listed(group->physics_nodes, p_node);
	}
}

namespace {

struct ProcessGroupOrder {
	static int key(const SceneTree::ProcessGroup *p_group) {
		return p_group->owner ? p_group->owner->get_process_thread_group_order() : 0;
	}
	static bool sub_thread(const SceneTree::ProcessGroup *p_group) {
		return p_group->owner && p_group->owner->get_process_thread_group() == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
	}
	bool operator()(const SceneTree::ProcessGroup *p_a, const SceneTree::ProcessGroup *p_b) const {
		const int ka = key(p_a);
		const int kb = key(p_b);
		if (ka != kb) {
			return ka < kb;
		}
		return sub_thread(p_a) && !sub_thread(p_b);
	}
};

template <bool PHYSICS>
struct NodePriorityOrder {
	bool operator()(const Node *p_a, const Node *p_b) const {
		const int pa = PHYSICS ? p_a->get_physics_process_priority() : p_a->get_process_priority();
		const int pb = PHYSICS ? p_b->get_physics_process_priority() : p_b->get_process_priority();
		return pa < pb || (pa == pb && p_b->is_greater_than(p_a));
	}
};

struct TreeOrder {
	bool operator()(const Node *p_a, const Node *p_b) const { return p_b->is_greater_than(p_a); }
};

} // namespace

void SceneTree::_sort_process_groups() {
	for (uint32_t i = 0; i < process_groups.size();) {
		if (process_groups[i]->removed) {
			memdelete(process_groups[i]);
			process_groups.remove_at(i);
		} else {
			i++;
		}
	}
	SortArray<ProcessGroup *, ProcessGroupOrder> sorter;
	sorter.sort(process_groups.ptr(), process_groups.size());
	process_groups_dirty = false;
}

void SceneTree::_process_groups_changed() {
	MutexLock lock(tree_mutex);
	process_groups_dirty = true;
}

void SceneTree::_process_group(ProcessGroup *p_group, bool p_physics) {
	p_group->call_queue.flush();
	Vector<Node *> nodes;
	{
		MutexLock lock(tree_mutex);
		Vector<Node *> &list = p_physics ? p_group->physics_nodes : p_group->nodes;
		bool &dirty = p_physics ? p_group->physics_node_order_dirty : p_group->node_order_dirty;
		if (list.is_empty()) {
			return;
		}
		if (dirty) {
			if (p_physics) {
				list.sort_custom<NodePriorityOrder<true>>();
			} else {
				list.sort_custom<NodePriorityOrder<false>>();
			}
			dirty = false;
		}
		nodes = list;
	}
	// Nodes live apart in memory: fetching the next ones' object header and
	// processing fields early hides most of the wait for them.
	constexpr int64_t PREFETCH_AHEAD = 4;
	for (int64_t i = 0; i < nodes.size(); i++) {
		if (i + PREFETCH_AHEAD < nodes.size()) {
			const Node *ahead = nodes[i + PREFETCH_AHEAD];
			__builtin_prefetch(ahead);
			__builtin_prefetch(&ahead->data.tree);
		}
		Node *node = nodes[i];
		if ((!removed_during_call.is_empty() && removed_during_call.has(node)) || !node->is_inside_tree() || !node->can_process()) {
			continue;
		}
		if (p_physics) {
			if (node->is_physics_processing_internal()) {
				node->notification(Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
			}
			if (node->is_physics_processing()) {
				node->notification(Node::NOTIFICATION_PHYSICS_PROCESS);
			}
		} else {
			if (node->is_processing_internal()) {
				node->notification(Node::NOTIFICATION_INTERNAL_PROCESS);
			}
			if (node->is_processing()) {
				node->notification(Node::NOTIFICATION_PROCESS);
			}
		}
	}
	p_group->call_queue.flush();
}

void SceneTree::_process_groups_thread(uint32_t p_index) {
	ProcessGroup *group = threaded_batch[p_index];
	Node::set_current_group_owner(group->owner);
	_process_group(group, threaded_batch_physics);
	Node::set_current_group_owner(nullptr);
}

void SceneTree::_process_groups_thread_entry(void *p_tree, uint32_t p_index) {
	static_cast<SceneTree *>(p_tree)->_process_groups_thread(p_index);
}

// Runs of groups with equal order and equal sub-thread flag: a sub-thread
// run goes to the worker pool as one task of one element per group (the main
// thread waits for it); every other run is processed here, in list order.
void SceneTree::_process(bool p_physics) {
	LocalVector<ProcessGroup *> pass;
	{
		MutexLock lock(tree_mutex);
		if (process_groups_dirty) {
			_sort_process_groups();
		}
		if (process_groups.is_empty()) {
			return;
		}
		process_pass++;
		const uint64_t message_flag = p_physics ? Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS : Node::FLAG_PROCESS_THREAD_MESSAGES;
		for (uint32_t i = 0; i < process_groups.size(); i++) {
			ProcessGroup *group = process_groups[i];
			if (group->removed) {
				continue;
			}
			const bool has_nodes = !(p_physics ? group->physics_nodes : group->nodes).is_empty();
			const bool has_messages = group->call_queue.has_pending() &&
					(group == &default_process_group || (group->owner && (group->owner->get_process_thread_messages() & message_flag)));
			if (has_nodes || has_messages) {
				group->last_pass = process_pass;
				pass.push_back(group);
			}
		}
	}
	group_call_depth++;
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	for (uint32_t start = 0; start < pass.size();) {
		const int order = ProcessGroupOrder::key(pass[start]);
		const bool sub = ProcessGroupOrder::sub_thread(pass[start]);
		uint32_t end = start;
		while (end < pass.size() && ProcessGroupOrder::key(pass[end]) == order && ProcessGroupOrder::sub_thread(pass[end]) == sub) {
			end++;
		}
		if (sub && !process_threads_disabled && pool) {
			threaded_batch.clear();
			for (uint32_t i = start; i < end; i++) {
				if (!pass[i]->removed) {
					threaded_batch.push_back(pass[i]);
				}
			}
			threaded_batch_physics = p_physics;
			if (!threaded_batch.is_empty()) {
				const WorkerThreadPool::GroupID task = pool->add_native_group_task(&_process_groups_thread_entry, this, int(threaded_batch.size()), -1, true, "Process thread groups");
				pool->wait_for_group_task_completion(task);
			}
		} else {
			for (uint32_t i = start; i < end; i++) {
				if (!pass[i]->removed) {
					_process_group(pass[i], p_physics);
				}
			}
		}
		start = end;
	}
	group_call_depth--;
	if (group_call_depth == 0) {
		removed_during_call.clear();
	}
}

// --- Named groups -----------------------------------------------------------

SceneTree::Group *SceneTree::add_to_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_mutex);
	Group *group = group_table.getptr(p_group);
	if (!group) {
		group = &group_table.insert(p_group, Group())->value;
	}
	ERR_FAIL_COND_V_MSG(group->nodes.has(p_node), group, "Already in group: " + String(p_group) + ".");
	group->nodes.push_back(p_node);
	group->changed = true;
	return group;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_mutex);
	Group *group = group_table.getptr(p_group);
	ERR_FAIL_NULL(group);
	group->nodes.erase(p_node);
	if (group->nodes.is_empty()) {
		group_table.erase(p_group);
	}
}

bool SceneTree::has_group(const StringName &p_group) const {
	MutexLock lock(tree_mutex);
	return group_table.has(p_group);
}

int SceneTree::get_node_count_in_group(const StringName &p_group) const {
	MutexLock lock(tree_mutex);
	const Group *group = group_table.getptr(p_group);
	return group ? int(group->nodes.size()) : 0;
}

void SceneTree::_sort_group(Group &p_group) {
	if (p_group.changed) {
		p_group.nodes.sort_custom<TreeOrder>();
		p_group.changed = false;
	}
}

Vector<Node *> SceneTree::get_nodes_in_group(const StringName &p_group) {
	MutexLock lock(tree_mutex);
	Group *group = group_table.getptr(p_group);
	if (!group) {
		return Vector<Node *>();
	}
	_sort_group(*group);
	return group->nodes;
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	MutexLock lock(tree_mutex);
	Group *group = group_table.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return nullptr;
	}
	_sort_group(*group);
	return group->nodes[0];
}

// --- Tree-wide signals ------------------------------------------------------

void SceneTree::notify_tree_changed() {
	emit_signal(SCENE_SNAME("tree_changed"));
}

void SceneTree::notify_node_added(Node *p_node) {
	emit_signal(SCENE_SNAME("node_added"), p_node);
}

void SceneTree::notify_node_removed(Node *p_node) {
	if (current_scene == p_node) {
		current_scene = nullptr;
	}
	emit_signal(SCENE_SNAME("node_removed"), p_node);
	if (group_call_depth > 0) {
		removed_during_call.insert(p_node);
	}
}

void SceneTree::notify_node_renamed(Node *p_node) {
	emit_signal(SCENE_SNAME("node_renamed"), p_node);
}

// --- The main loop ----------------------------------------------------------

void SceneTree::initialize() {
	ERR_FAIL_NULL(root);
	MainLoop::initialize();
	root->_switch_tree(this);
}

bool SceneTree::physics_process(double p_time) {
	frame_counter++;
	flush_transform_changes();
	if (MainLoop::physics_process(p_time)) {
		quit_pending = true;
	}
	last_physics_delta = p_time;
	emit_signal(SCENE_SNAME("physics_frame"));
	call_group_flagsp(GROUP_CALL_DEFAULT, SCENE_SNAME("_picking_viewports"), SCENE_SNAME("_process_picking"), nullptr, 0);
	_process(true);
	run_unique_group_calls();
	if (CallQueue *queue = MessageQueue::get_singleton()) {
		queue->flush();
	}
	step_timers(p_time, true);
	flush_transform_changes();
	flush_queued_deletions();
	run_idle_callbacks();
	return quit_pending;
}

bool SceneTree::process(double p_time) {
	if (scene_tree_fti.is_enabled()) {
		flush_transform_changes();
		scene_tree_fti.frame_update(root, true);
	}
	if (MainLoop::process(p_time)) {
		quit_pending = true;
	}
	last_process_delta = p_time;
	if (multiplayer_poll) {
		if (multiplayer.is_valid()) {
			multiplayer->poll();
		}
		for (const KeyValuePair<NodePath, Ref<MultiplayerAPI>> &kv : custom_multiplayers) {
			kv.value->poll();
		}
	}
	emit_signal(SCENE_SNAME("process_frame"));
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue) {
		queue->flush();
	}
	flush_transform_changes();
	_process(false);
	run_unique_group_calls();
	if (queue) {
		queue->flush();
	}
	flush_transform_changes();
	if (pending_scene_id.is_valid()) {
		_flush_scene_change();
	}
	step_timers(p_time, false);
	flush_transform_changes();
	flush_queued_deletions();
	push_accessibility_updates();
	run_idle_callbacks();
	scene_tree_fti.frame_update(root, false);
	return quit_pending;
}

void SceneTree::finalize() {
	flush_queued_deletions();
	run_unique_group_calls();
	if (root) {
		root->_switch_tree(nullptr);
		root->_tree_after_exit_walk();
		memdelete(root);
		root = nullptr;
		flush_queued_deletions();
	}
	MainLoop::finalize();
	MutexLock lock(tree_mutex);
	for (List<Ref<SceneTreeTimer>>::Element *e = timers.front(); e; e = e->next()) {
		e->get()->drop_connections();
	}
	timers.clear();
}

// --- Timers and the deletion queue -----------------------------------------

Ref<SceneTreeTimer> SceneTree::create_timer(double p_delay_sec, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
	Ref<SceneTreeTimer> timer;
	timer.instantiate();
	timer->set_time_left(p_delay_sec);
	timer->set_process_always(p_process_always);
	timer->set_process_in_physics(p_process_in_physics);
	timer->set_ignore_time_scale(p_ignore_time_scale);
	MutexLock lock(tree_mutex);
	timers.push_back(timer);
	return timer;
}

int SceneTree::get_timer_count() const {
	MutexLock lock(tree_mutex);
	return timers.size();
}

void SceneTree::step_timers(double p_delta, bool p_physics) {
	// The timers due are taken out under the lock; their handlers run without
	// it, so a handler may make new timers (stepped from the next pass on).
	LocalVector<Ref<SceneTreeTimer>> due;
	{
		MutexLock lock(tree_mutex);
		if (timers.is_empty()) {
			return;
		}
		const double unscaled = Engine::get_singleton() ? Engine::get_singleton()->get_process_step() : p_delta;
		List<Ref<SceneTreeTimer>>::Element *last = timers.back();
		for (List<Ref<SceneTreeTimer>>::Element *e = timers.front(); e;) {
			List<Ref<SceneTreeTimer>>::Element *next = e->next();
			const Ref<SceneTreeTimer> &timer = e->get();
			if (!(paused && !timer->is_process_always()) && timer->is_process_in_physics() == p_physics) {
				const double time_left = timer->get_time_left() - (timer->is_ignoring_time_scale() ? unscaled : p_delta);
				timer->set_time_left(time_left);
				if (time_left <= 0) {
					due.push_back(timer);
					timers.erase(e);
				}
			}
			if (e == last) {
				break;
			}
			e = next;
		}
	}
	for (uint32_t i = 0; i < due.size(); i++) {
		due[i]->emit_signal(SCENE_SNAME("timeout"));
	}
}

void SceneTree::queue_delete(Object *p_object) {
	ERR_FAIL_NULL_MSG(p_object, "Required object \"rp_object\" is null.");
	ERR_FAIL_COND_MSG(p_object->is_ref_counted(), "A reference-counted object can't be queued for deletion: it is freed when its last reference goes.");
	MutexLock lock(tree_mutex);
	p_object->_set_queued_for_deletion(true);
	deletion_queue.push_back(p_object->get_instance_id());
}

int SceneTree::get_deletion_queue_size() const {
	MutexLock lock(tree_mutex);
	return deletion_queue.size();
}

void SceneTree::flush_queued_deletions() {
	while (true) {
		ObjectID id;
		{
			MutexLock lock(tree_mutex);
			if (deletion_queue.is_empty()) {
				return;
			}
			id = deletion_queue.front()->get();
			deletion_queue.erase(deletion_queue.front());
		}
		// Deleted without the lock: pre-delete handlers and destructors may
		// queue more (deleted in this same flush) or wait on other threads.
		if (Object *object = ObjectDB::get_instance(id)) {
			memdelete(object);
		}
	}
}

void SceneTree::add_idle_callback(IdleCallback p_callback) {
	ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
	idle_callbacks[idle_callback_count++] = p_callback;
}

void SceneTree::run_idle_callbacks() {
	for (int i = 0; i < idle_callback_count; i++) {
		idle_callbacks[i]();
	}
}

// --- Pause, suspension and quit ---------------------------------------------

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	ERR_FAIL_COND_MSG(suspended, "Pause state cannot be modified while suspended.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (root && root->is_inside_tree()) {
		root->_pause_change_walk(paused);
	}
}

void SceneTree::set_suspend(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Suspend can only be set from the main thread.");
	if (p_enabled == suspended) {
		return;
	}
	suspended = p_enabled;
	if (root && root->is_inside_tree()) {
		root->_suspend_change_walk(suspended);
	}
}

void SceneTree::quit(int p_exit_code) {
	MutexLock lock(tree_mutex);
	if (OS *os = OS::get_singleton()) {
		os->set_exit_code(p_exit_code);
	}
	quit_pending = true;
}

void SceneTree::_main_window_close() {
	if (auto_accept_quit) {
		quit_pending = true;
	}
}

void SceneTree::_main_window_go_back() {
	if (quit_on_go_back) {
		quit_pending = true;
	}
}

void SceneTree::_main_window_focus_in() {
	if (Input *input = Input::get_singleton()) {
		input->release_touch_emulated_mouse();
	}
}

// --- Current scene ------------------------------------------------------------

void SceneTree::set_current_scene(Node *p_scene) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing scene can only be done from the main thread.");
	ERR_FAIL_COND(p_scene && p_scene->get_parent() != root);
	current_scene = p_scene;
}

Error SceneTree::change_scene_to_node(Node *p_node) {
	// Off the main thread the old scene could not leave the root, and the
	// flush would then delete a scene still in the tree.
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	ERR_FAIL_NULL_V_MSG(p_node, ERR_INVALID_PARAMETER, "Can't change to a null node. Use unload_current_scene() if you wish to unload it.");
	ERR_FAIL_COND_V_MSG(p_node->is_inside_tree(), ERR_UNCONFIGURED, "The new scene node can't already be inside scene tree.");
	if (pending_scene_id.is_valid()) {
		if (Node *pending = ObjectDB::get_instance<Node>(pending_scene_id)) {
			queue_delete(pending);
		}
		pending_scene_id = ObjectID();
	}
	if (current_scene) {
		previous_scene_id = current_scene->get_instance_id();
		root->remove_child(current_scene);
	}
	pending_scene_id = p_node->get_instance_id();
	return OK;
}

Error SceneTree::change_scene_to_file(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	const Ref<Resource> scene = ResourceLoader::load(p_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	if (scene.is_null() || !scene->is_class("PackedScene")) {
		return ERR_CANT_OPEN;
	}
	return change_scene_to_packed(scene);
}

Error SceneTree::change_scene_to_packed(const Ref<Resource> &p_scene) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	ERR_FAIL_COND_V_MSG(p_scene.is_null() || !p_scene->is_class("PackedScene"), ERR_INVALID_PARAMETER, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");
	Node *new_scene = Object::cast_to<Node>(p_scene->call("instantiate", 0).get_validated_object());
	ERR_FAIL_NULL_V(new_scene, ERR_CANT_CREATE);
	return change_scene_to_node(new_scene);
}

Error SceneTree::reload_current_scene() {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Reloading scene can only be done from the main thread.");
	ERR_FAIL_NULL_V(current_scene, ERR_UNCONFIGURED);
	return change_scene_to_file(current_scene->get_scene_file_path());
}

void SceneTree::unload_current_scene() {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing scene can only be done from the main thread.");
	if (current_scene) {
		memdelete(current_scene);
		current_scene = nullptr;
	}
}

void SceneTree::_flush_scene_change() {
	if (previous_scene_id.is_valid()) {
		if (Node *previous = ObjectDB::get_instance<Node>(previous_scene_id)) {
			memdelete(previous);
		}
		previous_scene_id = ObjectID();
	}
	Node *pending = ObjectDB::get_instance<Node>(pending_scene_id);
	pending_scene_id = ObjectID();
	if (!pending) {
		current_scene = nullptr;
		ERR_FAIL_MSG("Scene instance has been freed before becoming the current scene. No current scene is set.");
	}
	current_scene = pending;
	root->add_child(pending);
	emit_signal(SCENE_SNAME("scene_changed"));
}
