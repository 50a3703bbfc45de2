#include "scene/debugger/scene_debugger.h"

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/math/math_fieldwise.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/variant/variant_glue.h"
#include "scene/debugger/remote_snapshots.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "servers/audio/audio_server.h"
#include "servers/rendering/rendering_server.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HashMap<String, SceneDebugger::ParseMessageFunc> SceneDebugger::parse_message_handlers;
SceneDebugger *SceneDebugger::singleton = nullptr;
RuntimeNodeSelect *RuntimeNodeSelect::singleton = nullptr;

namespace {

void send(const String &p_msg, const Array &p_data = Array()) {
	if (EngineDebugger *d = EngineDebugger::get_singleton()) {
		d->send_message(p_msg, p_data);
	}
}

Array serialized_snapshot(RemoteObjectSnapshot &p_snapshot) {
	Array arr;
	p_snapshot.serialize(arr);
	return arr;
}

// One serialized snapshot per node (an empty one for a missing node).
Array snapshots_of(const Vector<Node *> &p_nodes) {
	Array objects;
	for (int i = 0; i < p_nodes.size(); i++) {
		RemoteObjectSnapshot snapshot(p_nodes[i]);
		objects.push_back(serialized_snapshot(snapshot));
	}
	return objects;
}

Window *root_window() {
	SceneTree *tree = SceneTree::get_singleton();
	return tree ? Object::cast_to<Window>(tree->get_root()) : nullptr;
}

// Game control.

Error _msg_setup_scene(const Array &p_args) {
	Window *root = root_window();
	ERR_FAIL_NULL_V(root, ERR_UNCONFIGURED);
	const Ref<Shortcut> quit = DebuggerMarshalls::deserialize_key_shortcut(p_args);
	root->connect("window_input", callable_mp_static(&SceneDebugger::_handle_input).bind(Variant(quit.ptr())));
	return OK;
}

Error _msg_setup_embedded_shortcuts(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty() || p_args[0].get_type() != Variant::DICTIONARY, ERR_INVALID_DATA);
	Window *root = root_window();
	ERR_FAIL_NULL_V(root, ERR_UNCONFIGURED);
	Dictionary settings = p_args[0];
	const Array keys = settings.keys();
	for (int i = 0; i < keys.size(); i++) {
		const Ref<Shortcut> shortcut = DebuggerMarshalls::deserialize_key_shortcut(settings[keys[i]]);
		settings[keys[i]] = Variant(shortcut.ptr());
	}
	root->connect("window_input", callable_mp_static(&SceneDebugger::_handle_embed_input).bind(settings));
	return OK;
}

Error _msg_suspend_changed(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 1, ERR_INVALID_DATA);
	SceneTree::get_singleton()->set_suspend(p_args[0]);
	RuntimeNodeSelect::get_singleton()->_update_input_state();
	return OK;
}

Error _msg_next_frame(const Array &) {
	SceneDebugger::_next_frame();
	return OK;
}

Error _msg_speed_changed(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 1, ERR_INVALID_DATA);
	Engine::get_singleton()->set_speed_multiplier(double(p_args[0]));
	return OK;
}

Error _msg_debug_mute_audio(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 1, ERR_INVALID_DATA);
	if (AudioServer *audio = AudioServer::get_singleton()) {
		audio->set_debug_mute(p_args[0]);
	}
	return OK;
}

Error _msg_rq_screenshot(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 1, ERR_INVALID_DATA);
	Window *viewport = root_window();
	ERR_FAIL_NULL_V_MSG(viewport, ERR_UNCONFIGURED, "Cannot get a viewport from the main screen.");
	const Ref<ViewportTexture> texture = viewport->get_texture();
	ERR_FAIL_COND_V_MSG(texture.is_null(), ERR_UNCONFIGURED, "Cannot get a viewport texture from the main screen.");
	const Ref<Image> image = texture->get_image();
	ERR_FAIL_COND_V_MSG(image.is_null(), ERR_UNCONFIGURED, "Cannot get an image from a viewport texture of the main screen.");
	image->clear_mipmaps();
	const String path = SceneDebugger::_save_screenshot(image->save_png_to_buffer());
	ERR_FAIL_COND_V(path.is_empty(), ERR_CANT_CREATE);
	Array reply;
	reply.push_back(p_args[0]);
	reply.push_back(image->get_width());
	reply.push_back(image->get_height());
	reply.push_back(path);
	send("game_view:get_screenshot", reply);
	return OK;
}

// Inspection.

Error _msg_request_scene_tree(const Array &) {
	LiveEditor::get_singleton()->_send_tree();
	return OK;
}

Error _msg_save_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	SceneDebugger::_save_node(ObjectID(uint64_t(int64_t(p_args[0]))), p_args[1]);
	Array reply;
	reply.push_back(p_args[1]);
	send("filesystem:update_file", reply);
	return OK;
}

Error _msg_inspect_objects(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	const Array ids = p_args[0];
	Vector<ObjectID> list;
	for (int i = 0; i < ids.size(); i++) {
		list.push_back(ObjectID(uint64_t(int64_t(ids[i]))));
	}
	SceneDebugger::_send_object_ids(list, p_args[1]);
	return OK;
}

Error _msg_inspect_object(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 1, ERR_INVALID_DATA);
	RemoteObjectSnapshot snapshot{ ObjectID(uint64_t(int64_t(p_args[0]))) };
	send("scene:inspect_object", snapshot.id.is_valid() ? serialized_snapshot(snapshot) : Array());
	return OK;
}

Error _msg_set_object_property(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 3, ERR_INVALID_DATA);
	SceneDebugger::_set_object_property(ObjectID(uint64_t(int64_t(p_args[0]))), p_args[1], p_args[2]);
	RuntimeNodeSelect::get_singleton()->_queue_selection_update();
	return OK;
}

Error _msg_set_object_property_field(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 4, ERR_INVALID_DATA);
	SceneDebugger::_set_object_property(ObjectID(uint64_t(int64_t(p_args[0]))), p_args[1], p_args[2], p_args[3]);
	RuntimeNodeSelect::get_singleton()->_queue_selection_update();
	return OK;
}

Error _msg_reload_cached_files(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 1, ERR_INVALID_DATA);
	SceneDebugger::_reload_cached_files(p_args[0]);
	return OK;
}

} // namespace

void SceneDebugger::_init_message_handlers() {
	parse_message_handlers["setup_scene"] = _msg_setup_scene;
	parse_message_handlers["setup_embedded_shortcuts"] = _msg_setup_embedded_shortcuts;
	parse_message_handlers["request_scene_tree"] = _msg_request_scene_tree;
	parse_message_handlers["save_node"] = _msg_save_node;
	parse_message_handlers["inspect_objects"] = _msg_inspect_objects;
	parse_message_handlers["inspect_object"] = _msg_inspect_object;
	parse_message_handlers["suspend_changed"] = _msg_suspend_changed;
	parse_message_handlers["next_frame"] = _msg_next_frame;
	parse_message_handlers["speed_changed"] = _msg_speed_changed;
	parse_message_handlers["debug_mute_audio"] = _msg_debug_mute_audio;
	parse_message_handlers["set_object_property"] = _msg_set_object_property;
	parse_message_handlers["set_object_property_field"] = _msg_set_object_property_field;
	parse_message_handlers["reload_cached_files"] = _msg_reload_cached_files;
	parse_message_handlers["rq_screenshot"] = _msg_rq_screenshot;
	LiveEditor::register_message_handlers(parse_message_handlers);
	RuntimeNodeSelect::register_message_handlers(parse_message_handlers);
}

Error SceneDebugger::parse_message(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured) {
	ERR_FAIL_NULL_V(SceneTree::get_singleton(), ERR_UNCONFIGURED);
	ERR_FAIL_NULL_V(LiveEditor::get_singleton(), ERR_UNCONFIGURED);
	ERR_FAIL_NULL_V(RuntimeNodeSelect::get_singleton(), ERR_UNCONFIGURED);
	if (ParseMessageFunc *handler = parse_message_handlers.getptr(p_msg)) {
		r_captured = true;
		return (*handler)(p_args);
	}
	if (p_msg.begins_with("live_") || p_msg.begins_with("runtime_node_select_")) {
		r_captured = true;
		return ERR_SKIP;
	}
	r_captured = false;
	return OK;
}

SceneDebugger::SceneDebugger() {
	singleton = this;
	LiveEditor::singleton = memnew(LiveEditor);
	RuntimeNodeSelect::singleton = memnew(RuntimeNodeSelect);
	RuntimeNodeSelect::singleton->notification(Object::NOTIFICATION_POSTINITIALIZE);
	EngineDebugger::register_message_capture("scene", EngineDebugger::CaptureEntry{ parse_message, nullptr });
}

SceneDebugger::~SceneDebugger() {
	if (LiveEditor::singleton) {
		EngineDebugger::unregister_message_capture("scene");
		memdelete(LiveEditor::singleton);
		LiveEditor::singleton = nullptr;
	}
	if (RuntimeNodeSelect::singleton) {
		memdelete(RuntimeNodeSelect::singleton);
		RuntimeNodeSelect::singleton = nullptr;
	}
	singleton = nullptr;
}

void SceneDebugger::initialize() {
	if (!EngineDebugger::is_active()) {
		return;
	}
	_init_message_handlers();
	memnew(SceneDebugger);
}

void SceneDebugger::deinitialize() {
	if (singleton) {
		memdelete(singleton);
	}
}

void SceneDebugger::_handle_input(const Ref<InputEvent> &p_event, const Ref<Shortcut> &p_shortcut) {
	const Ref<InputEventKey> key = p_event;
	if (key.is_null() || p_shortcut.is_null() || !key->is_pressed() || key->is_echo()) {
		return;
	}
	if (p_shortcut->matches_event(key)) {
		send("request_quit");
	}
}

void SceneDebugger::_handle_embed_input(const Ref<InputEvent> &p_event, const Dictionary &p_settings) {
	const Ref<InputEventKey> key = p_event;
	if (key.is_null() || !key->is_pressed()) {
		return;
	}
	const Ref<Shortcut> next_frame = p_settings.get("editor/next_frame_embedded_project", Variant());
	if (next_frame.is_valid() && next_frame->matches_event(key)) {
		send("request_embed_next_frame");
		return;
	}
	if (key->is_echo()) {
		return;
	}
	const Ref<Shortcut> suspend = p_settings.get("editor/suspend_resume_embedded_project", Variant());
	if (suspend.is_valid() && suspend->matches_event(key)) {
		send("request_embed_suspend_toggle");
	}
}

void SceneDebugger::_send_object_ids(const Vector<ObjectID> &p_ids, bool p_update_selection) {
	RuntimeNodeSelect *rns = RuntimeNodeSelect::get_singleton();
	Vector<ObjectID> ids = p_ids;
	if (rns->selection_limit >= 0 && ids.size() > rns->selection_limit) {
		ids.resize(rns->selection_limit);
		send("show_selection_limit_warning");
	}
	bool invalid = false;
	Vector<Node *> nodes;
	Array objects;
	for (int i = 0; i < ids.size(); i++) {
		const ObjectID id = ids[i];
		RemoteObjectSnapshot snapshot(id);
		if (!snapshot.id.is_valid()) {
			invalid = true;
			continue;
		}
		if (p_update_selection) {
			if (Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id))) {
				nodes.push_back(node);
			}
		}
		objects.push_back(serialized_snapshot(snapshot));
	}
	if (p_update_selection) {
		rns->_set_selected_nodes(nodes);
	}
	if (invalid) {
		Array requested;
		for (int i = 0; i < ids.size(); i++) {
			const ObjectID id = ids[i];
			requested.push_back(int64_t(uint64_t(id)));
		}
		Array reply;
		reply.push_back(requested);
		send("remote_selection_invalidated", reply);
		send(objects.is_empty() ? "remote_nothing_selected" : "remote_objects_selected", objects);
	} else if (p_update_selection) {
		send("remote_objects_selected", objects);
	} else {
		send("scene:inspect_objects", objects);
	}
}

void SceneDebugger::_set_object_property(ObjectID p_id, const String &p_property, const Variant &p_value, const String &p_field) {
	Object *obj = ObjectDB::get_instance(p_id);
	if (!obj) {
		return;
	}
	String name = p_property;
	if (p_property.begins_with("Members/")) {
		name = p_property.get_slicec('/', p_property.get_slice_count("/") - 1);
	}
	Variant value = p_value;
	if (value.get_type() == Variant::STRING || value.get_type() == Variant::STRING_NAME) {
		bool is_object = p_property == "script";
		bool valid = false;
		if (!is_object) {
			const Variant::Type type = ClassDB::get_property_type(obj->get_class_name(), name, &valid);
			if (valid) {
				is_object = type == Variant::OBJECT;
			} else if (ScriptInstance *si = obj->get_script_instance()) {
				is_object = si->get_property_variant_type(name, &valid) == Variant::OBJECT && valid;
			}
		}
		if (is_object) {
			value = Variant(ResourceLoader::load(value, "", ResourceFormatLoader::CACHE_MODE_REUSE).ptr());
		}
	}
	if (!p_field.is_empty()) {
		value = fieldwise_assign(obj->get(name), value, p_field);
	}
	obj->set(name, value);
}

void SceneDebugger::_save_node(ObjectID p_id, const String &p_path) {
	Node *node = Object::cast_to<Node>(ObjectDB::get_instance(p_id));
	ERR_FAIL_NULL(node);
	Node *copy = node->duplicate(Node::DUPLICATE_SIGNALS | Node::DUPLICATE_GROUPS | Node::DUPLICATE_SCRIPTS);
	ERR_FAIL_NULL(copy);
	// Nodes added at run time have no owner: give them the saved root so the
	// scene keeps them.
	for (int i = 0; i < copy->get_child_count(); i++) {
		LiveEditor::assign_owner_recursively(copy->get_child(i), copy);
	}
	copy->set_unique_name_in_owner(false);
	Ref<PackedScene> scene;
	scene.instantiate();
	scene->pack(copy);
	ResourceSaver::save(scene, p_path);
	memdelete(copy);
}

void SceneDebugger::_reload_cached_files(const PackedStringArray &p_paths) {
	for (int i = 0; i < p_paths.size(); i++) {
		const String &path = p_paths[i];
		const Ref<Resource> res = ResourceCache::lookup(path);
		if (res.is_valid()) {
			res->reload_from_path();
		}
	}
}

void SceneDebugger::_next_frame() {
	SceneTree *tree = SceneTree::get_singleton();
	if (!tree->is_suspended()) {
		return;
	}
	tree->set_suspend(false);
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->connect("frame_post_draw", callable_mp(tree, &SceneTree::set_suspend).bind(true), Object::CONNECT_ONE_SHOT);
	}
}

String SceneDebugger::_save_screenshot(const Vector<uint8_t> &p_png) {
	// Screenshots go to a folder of the user's own (0700) in the temporary
	// directory, and each file is created exclusively: another user can
	// neither plant a link under a predictable name nor read the image.
	const String dir = OS::get_singleton()->get_temp_dir().path_join(vformat("orvex-%d", int64_t(getuid())));
	const CharString dir_utf8 = dir.utf8();
	if (mkdir(dir_utf8.get_data(), 0700) != 0 && errno != EEXIST) {
		ERR_FAIL_V_MSG(String(), vformat("Cannot create the screenshot folder \"%s\".", dir));
	}
	struct stat st = {};
	ERR_FAIL_COND_V_MSG(lstat(dir_utf8.get_data(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0, String(),
			vformat("The screenshot folder \"%s\" is not a private folder of this user.", dir));

	constexpr int MAX_ATTEMPTS = 1000;
	for (int attempt = 0; attempt < MAX_ATTEMPTS; attempt++) {
		String stamp = Time::get_singleton() ? Time::get_singleton()->get_datetime_string_from_system() : String();
		stamp = stamp.replace("-", "").replace("T", "").replace(":", "") + itos(int64_t(OS::get_singleton()->get_ticks_usec()));
		const String path = dir.path_join("scr-" + stamp + (attempt ? itos(attempt) : String()) + ".png");
		const int fd = open(path.utf8().get_data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (fd < 0) {
			ERR_FAIL_COND_V_MSG(errno != EEXIST, String(), vformat("Cannot create the screenshot file \"%s\".", path));
			continue;
		}
		size_t done = 0;
		while (done < size_t(p_png.size())) {
			const ssize_t n = write(fd, p_png.ptr() + done, size_t(p_png.size()) - done);
			if (n < 0 && errno == EINTR) {
				continue;
			}
			if (n <= 0) {
				break;
			}
			done += size_t(n);
		}
		close(fd);
		ERR_FAIL_COND_V_MSG(done != size_t(p_png.size()), String(), vformat("Cannot write the screenshot file \"%s\".", path));
		return path;
	}
	ERR_FAIL_V_MSG(String(), "No free screenshot file name.");
}

// RuntimeNodeSelect

namespace {

RuntimeNodeSelect *rns() {
	return RuntimeNodeSelect::get_singleton();
}

Error _msg_runtime_node_select_setup(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty() || p_args[0].get_type() != Variant::DICTIONARY, ERR_INVALID_DATA);
	rns()->_setup(p_args[0]);
	return OK;
}

Error _msg_runtime_node_select_set_type(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty(), ERR_INVALID_DATA);
	rns()->selection_type = int(p_args[0]);
	rns()->_update_input_state();
	return OK;
}

Error _msg_runtime_node_select_set_mode(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty(), ERR_INVALID_DATA);
	rns()->selection_mode = int(p_args[0]);
	return OK;
}

Error _msg_runtime_node_select_set_visible(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty(), ERR_INVALID_DATA);
	rns()->selection_visible = p_args[0];
	if (rns()->has_selection) {
		rns()->_update_selection();
	}
	return OK;
}

Error _msg_runtime_node_select_set_avoid_locked(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty(), ERR_INVALID_DATA);
	rns()->avoid_locked = p_args[0];
	return OK;
}

Error _msg_runtime_node_select_set_prefer_group(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty(), ERR_INVALID_DATA);
	rns()->prefer_group = p_args[0];
	return OK;
}

Error _msg_clear_selection(const Array &) {
	rns()->_clear_selection();
	return OK;
}

} // namespace

void RuntimeNodeSelect::register_message_handlers(HashMap<String, Error (*)(const Array &)> &r_table) {
	r_table["clear_selection"] = _msg_clear_selection;
	r_table["runtime_node_select_setup"] = _msg_runtime_node_select_setup;
	r_table["runtime_node_select_set_type"] = _msg_runtime_node_select_set_type;
	r_table["runtime_node_select_set_mode"] = _msg_runtime_node_select_set_mode;
	r_table["runtime_node_select_set_visible"] = _msg_runtime_node_select_set_visible;
	r_table["runtime_node_select_set_avoid_locked"] = _msg_runtime_node_select_set_avoid_locked;
	r_table["runtime_node_select_set_prefer_group"] = _msg_runtime_node_select_set_prefer_group;
}

RuntimeNodeSelect::RuntimeNodeSelect() {}

RuntimeNodeSelect::~RuntimeNodeSelect() {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (overlay_canvas.is_valid() && rs) {
		rs->free(drag_box_item);
		rs->free(outline_item);
		rs->free(overlay_canvas);
	}
}

void RuntimeNodeSelect::_setup(const Dictionary &p_settings) {
	Window *root = root_window();
	ERR_FAIL_NULL(root);
	const Callable refresh = callable_mp(this, &RuntimeNodeSelect::_queue_selection_update);
	ERR_FAIL_COND(root->is_connected("size_changed", refresh));
	root->connect("size_changed", refresh, Object::CONNECT_DEFERRED);

	selection_limit = p_settings.get("debugger/max_node_selection", 1);
	grab_radius = p_settings.get("editors/polygon_editor/point_grab_radius", 0);
	double scale = 1.0;
	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		if (settings->has_setting("display/window/stretch/scale")) {
			scale = settings->get_setting_with_override("display/window/stretch/scale");
		}
	}
	outline_width = MAX(1, int(std::ceil(2.0 / scale)));
	drag_fill_color = p_settings.get("box_selection_fill_color", Color(0, 0, 0, 1));
	drag_outline_color = p_settings.get("box_selection_stroke_color", Color(0, 0, 0, 1));

	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		overlay_canvas = rs->canvas_create();
		drag_box_item = rs->canvas_item_create();
		outline_item = rs->canvas_item_create();
		rs->viewport_attach_canvas(root->get_viewport_rid(), overlay_canvas);
		rs->canvas_item_set_parent(drag_box_item, overlay_canvas);
		rs->canvas_item_set_parent(outline_item, overlay_canvas);
	}

	root->connect("window_input", callable_mp(this, &RuntimeNodeSelect::_root_window_input));
	SceneTree *tree = SceneTree::get_singleton();
	tree->connect("process_frame", callable_mp(this, &RuntimeNodeSelect::_process_frame));
	tree->connect("physics_frame", callable_mp(this, &RuntimeNodeSelect::_physics_frame));
	root->connect("tree_entered", callable_mp(this, &RuntimeNodeSelect::_update_input_state), Object::CONNECT_ONE_SHOT);
}

void RuntimeNodeSelect::_process_frame() {
	if (!update_queued && SceneTree::get_singleton()->is_suspended()) {
		return;
	}
	update_queued = false;
	if (has_selection) {
		_update_selection();
	}
}

void RuntimeNodeSelect::_set_selected_nodes(const Vector<Node *> &p_nodes) {
	if (p_nodes.is_empty()) {
		_clear_selection();
		return;
	}
	LocalVector<ObjectID> items_2d;
	for (int i = 0; i < p_nodes.size(); i++) {
		Node *node = p_nodes[i];
		if (Object::cast_to<CanvasItem>(node)) {
			items_2d.push_back(node->get_instance_id());
		}
	}
	if (items_2d.is_empty() && selected_2d.is_empty()) {
		return;
	}
	_clear_selection();
	selected_2d = items_2d;
	has_selection = !selected_2d.is_empty();
	if (selection_visible) {
		if (SceneTree::get_singleton()->is_suspended()) {
			_update_selection();
		} else {
			update_queued = true;
		}
	}
}

void RuntimeNodeSelect::_clear_selection() {
	selected_2d.clear();
	if (overlay_canvas.is_valid()) {
		RenderingServer::get_singleton()->canvas_item_clear(outline_item);
	}
	has_selection = false;
}

void RuntimeNodeSelect::_update_selection() {
	RenderingServer *rs = overlay_canvas.is_valid() ? RenderingServer::get_singleton() : nullptr;
	if (rs) {
		rs->canvas_item_clear(outline_item);
		rs->canvas_item_set_visible(outline_item, selection_visible);
	}
	const Color outline_color(1.0f, 0.6f, 0.4f, 0.7f);
	for (uint32_t i = 0; i < selected_2d.size();) {
		CanvasItem *item = Object::cast_to<CanvasItem>(ObjectDB::get_instance(selected_2d[i]));
		if (!item) {
			selected_2d.remove_at(i);
			continue;
		}
		i++;
		if (!item->is_inside_tree() || !rs) {
			continue;
		}
		const Transform2D xform = item->get_global_transform_with_canvas();
		const Rect2 rect = item->_has_selection_rect() ? item->_get_selection_rect() : Rect2(0, 0, 10, 10);
		const Vector2 corners[4] = {
			xform.xform(rect.position),
			xform.xform(rect.position + Vector2(rect.size.x, 0)),
			xform.xform(rect.position + rect.size),
			xform.xform(rect.position + Vector2(0, rect.size.y)),
		};
		for (int c = 0; c < 4; c++) {
			rs->canvas_item_add_line(outline_item, corners[c], corners[(c + 1) % 4], outline_color, float(outline_width), false);
		}
	}
}

void RuntimeNodeSelect::_queue_selection_update() {
	if (!has_selection || !selection_visible) {
		return;
	}
	if (SceneTree::get_singleton()->is_suspended()) {
		_update_selection();
	} else {
		update_queued = true;
	}
}

void RuntimeNodeSelect::_send_ids(const Vector<Node *> &p_picked_nodes, bool p_invert) {
	ERR_FAIL_COND(p_picked_nodes.is_empty());
	const int limit = MAX(selection_limit, 0);
	if (!additive) {
		Vector<Node *> kept = p_picked_nodes;
		if (kept.size() > limit) {
			kept.resize(limit);
			send("show_selection_limit_warning");
		}
		send("remote_objects_selected", snapshots_of(kept));
		_set_selected_nodes(kept);
		return;
	}

	Vector<Node *> fresh;
	for (int i = 0; i < p_picked_nodes.size(); i++) {
		Node *node = p_picked_nodes[i];
		if (!Object::cast_to<CanvasItem>(node)) {
			continue;
		}
		const ObjectID id = node->get_instance_id();
		const int64_t at = selected_2d.find(id);
		if (at >= 0) {
			if (p_invert) {
				selected_2d.remove_at(uint32_t(at));
			}
			continue;
		}
		fresh.push_back(node);
	}
	// An existing selection above the limit leaves no room (never a
	// negative count read as a huge one).
	const int room = MAX(limit - int(selected_2d.size()), 0);
	if (fresh.size() > room) {
		fresh.resize(room);
		send("show_selection_limit_warning");
	}
	Vector<Node *> all = fresh;
	for (uint32_t i = 0; i < selected_2d.size(); i++) {
		const ObjectID id = selected_2d[i];
		all.push_back(Object::cast_to<Node>(ObjectDB::get_instance(id)));
	}
	if (all.is_empty()) {
		send("remote_nothing_selected");
	} else {
		send("remote_objects_selected", snapshots_of(all));
	}
	Vector<Node *> live;
	for (int i = 0; i < all.size(); i++) {
		if (Node *node = all[i]) {
			live.push_back(node);
		}
	}
	_set_selected_nodes(live);
}

template <typename Test>
void RuntimeNodeSelect::_pick_2d(Node *p_node, Vector<PickHit> &r_hits, const Transform2D &p_parent_xform, const Transform2D &p_canvas_xform, const Test &p_test) {
	if (!p_node || Object::cast_to<Viewport>(p_node)) {
		return;
	}
	CanvasItem *item = Object::cast_to<CanvasItem>(p_node);
	if (!item) {
		CanvasLayer *layer = Object::cast_to<CanvasLayer>(p_node);
		const Transform2D canvas_xform = layer ? layer->get_transform() : p_canvas_xform;
		for (int i = p_node->get_child_count(true) - 1; i >= 0; i--) {
			_pick_2d(p_node->get_child(i, true), r_hits, Transform2D(), canvas_xform, p_test);
		}
		return;
	}
	const Transform2D local = item->get_transform();
	const Transform2D child_parent = item->is_set_as_top_level() ? local : p_parent_xform * local;
	for (int i = p_node->get_child_count(true) - 1; i >= 0; i--) {
		_pick_2d(p_node->get_child(i, true), r_hits, child_parent, p_canvas_xform, p_test);
	}
	if (!item->is_visible_in_tree()) {
		return;
	}
	const Transform2D xform = item->is_set_as_top_level() ? p_canvas_xform : p_canvas_xform * p_parent_xform;
	// Into root-canvas space: a layer that does not follow the viewport takes
	// the query as it is.
	CanvasLayer *layer = item->get_canvas_layer_node();
	Transform2D to_canvas;
	if (!layer || layer->is_following_viewport()) {
		to_canvas = root_window()->get_canvas_transform().affine_inverse();
	}
	const Transform2D inv = (xform * local).affine_inverse() * to_canvas;
	if (p_test(item, inv)) {
		r_hits.push_back({ item, float(item->get_effective_z_index() + item->get_canvas_layer()) });
	}
}

void RuntimeNodeSelect::_pick_2d_at_point(const Vector2 &p_point, Node *p_node, Vector<PickHit> &r_hits, const Transform2D &p_parent_xform, const Transform2D &p_canvas_xform) {
	_pick_2d(p_node, r_hits, p_parent_xform, p_canvas_xform, [&](CanvasItem *p_item, const Transform2D &p_inv) {
		const double tolerance = p_inv.basis_xform(Vector2(grab_radius, 0)).length() / view_zoom;
		return p_item->_selection_hit_test(p_inv.xform(p_point), tolerance);
	});
}

void RuntimeNodeSelect::_pick_2d_in_rect(const Rect2 &p_rect, Node *p_node, Vector<PickHit> &r_hits, const Transform2D &p_parent_xform, const Transform2D &p_canvas_xform) {
	_pick_2d(p_node, r_hits, p_parent_xform, p_canvas_xform, [&](CanvasItem *p_item, const Transform2D &p_inv) {
		// The axis-aligned box around the query's four corners in item space.
		Rect2 box(p_inv.xform(p_rect.position), Vector2());
		box.expand_to(p_inv.xform(p_rect.position + Vector2(p_rect.size.x, 0)));
		box.expand_to(p_inv.xform(p_rect.position + p_rect.size));
		box.expand_to(p_inv.xform(p_rect.position + Vector2(0, p_rect.size.y)));
		// At or after the start and before the end, on both axes.
		const auto inside = [&box](const Vector2 &p) {
			return p.x >= box.position.x && p.y >= box.position.y && p.x < box.position.x + box.size.x && p.y < box.position.y + box.size.y;
		};
		if (!p_item->_has_selection_rect()) {
			return inside(Vector2());
		}
		const Rect2 r = p_item->_get_selection_rect();
		return inside(r.position) && inside(r.position + Vector2(r.size.x, 0)) && inside(r.position + r.size) && inside(r.position + Vector2(0, r.size.y));
	});
}

void RuntimeNodeSelect::_update_drag_box(const Vector2 &p_end) {
	RenderingServer *rs = overlay_canvas.is_valid() ? RenderingServer::get_singleton() : nullptr;
	if (rs) {
		rs->canvas_item_clear(drag_box_item);
	}
	if (drag_state != DRAG_ACTIVE) {
		return;
	}
	drag_rect.size = p_end - drag_rect.position;
	if (!rs) {
		return;
	}
	const Rect2 r = drag_rect.abs();
	rs->canvas_item_add_rect(drag_box_item, r, drag_fill_color, false);
	const Vector2 corners[4] = { r.position, r.position + Vector2(r.size.x, 0), r.position + r.size, r.position + Vector2(0, r.size.y) };
	for (int c = 0; c < 4; c++) {
		rs->canvas_item_add_line(drag_box_item, corners[c], corners[(c + 1) % 4], drag_outline_color, 1.0f, false);
	}
}

void RuntimeNodeSelect::_root_window_input(const Ref<InputEvent> &p_event) {
	// The list popup and the debug camera wait for the popup menu and camera
	// classes; until then picking owns every event it is given.
	if (selection_type == SELECTION_TYPE_NONE) {
		return;
	}
	const Transform2D to_canvas = root_window()->get_screen_transform().affine_inverse();
	const Ref<InputEventMouseButton> button = p_event;
	if (button.is_null()) {
		const Ref<InputEventMouseMotion> motion = p_event;
		if (drag_state == DRAG_ACTIVE && motion.is_valid()) {
			_update_drag_box(to_canvas.xform(motion->get_position()));
		}
		return;
	}
	const Vector2 position = to_canvas.xform(button->get_position());
	if (drag_state == DRAG_ACTIVE) {
		_update_drag_box(position);
	}
	const MouseButton index = button->get_button_index();
	if (index != MouseButton::MOUSE_BUTTON_LEFT && index != MouseButton::MOUSE_BUTTON_RIGHT) {
		return;
	}
	if (!button->is_pressed()) {
		if (index == MouseButton::MOUSE_BUTTON_LEFT && drag_state == DRAG_ACTIVE) {
			drag_state = DRAG_FINISHED;
			drag_rect = drag_rect.abs();
			_update_drag_box(Vector2());
			if (additive) {
				pending_click = position;
			}
		}
		return;
	}
	additive = button->is_shift_pressed();
	if (selection_mode == SELECTION_MODE_SINGLE && index == MouseButton::MOUSE_BUTTON_RIGHT && button->is_alt_pressed()) {
		list_forced = true;
	} else {
		list_forced = false;
		if (index == MouseButton::MOUSE_BUTTON_RIGHT) {
			return;
		}
	}
	pending_click = position;
}

void RuntimeNodeSelect::_physics_frame() {
	if (drag_state == DRAG_ACTIVE || (drag_state == DRAG_NONE && !std::isfinite(pending_click.x))) {
		return;
	}
	Window *root = root_window();
	Vector<PickHit> hits;
	const bool area_pick = drag_state == DRAG_FINISHED && drag_rect.size.x * drag_rect.size.y > drag_min_area;
	// 3D picking waits for the 3D node classes: it finds nothing yet.
	if (selection_type == SELECTION_TYPE_2D && (area_pick || std::isfinite(pending_click.x))) {
		for (int i = 0; i < root->get_child_count(true); i++) {
			if (area_pick) {
				_pick_2d_in_rect(drag_rect, root->get_child(i, true), hits);
			} else {
				_pick_2d_at_point(pending_click, root->get_child(i, true), hits);
			}
		}
	}

	if ((prefer_group || avoid_locked) && !list_forced && selection_mode == SELECTION_MODE_SINGLE) {
		for (int i = 0; i < hits.size();) {
			PickHit hit = hits[i];
			if (prefer_group && hit.node != root) {
				for (Node *n = hit.node; n && n != root; n = n->get_parent()) {
					if (n->has_meta("_edit_group_")) {
						hit.node = n;
					}
				}
				if (CanvasItem *item = Object::cast_to<CanvasItem>(hit.node)) {
					hit.order = float(item->get_effective_z_index() + item->get_canvas_layer());
				}
			}
			if (avoid_locked && bool(hit.node->get_meta("_edit_lock_", false))) {
				hits.remove_at(i);
				continue;
			}
			hits.write[i] = hit;
			i++;
		}
	}
	for (int i = 0; i < hits.size(); i++) {
		for (int j = hits.size() - 1; j > i; j--) {
			if (hits[j].node == hits[i].node) {
				hits.remove_at(j);
			}
		}
	}
	// Largest order first; a stable insertion sort (hit lists are short), so
	// equal orders keep their collection order.
	PickHit *h = hits.ptrw();
	for (int i = 1; i < hits.size(); i++) {
		const PickHit moving = h[i];
		int j = i;
		for (; j > 0 && h[j - 1].order < moving.order; j--) {
			h[j] = h[j - 1];
		}
		h[j] = moving;
	}

	const Vector2 no_click(INFINITY, INFINITY);
	if (drag_state == DRAG_FINISHED) {
		pending_click = no_click;
		drag_state = DRAG_NONE;
		_update_drag_box(Vector2());
		if (area_pick) {
			if (!hits.is_empty()) {
				Vector<Node *> nodes;
				for (int i = 0; i < hits.size(); i++) {
					nodes.push_back(hits[i].node);
				}
				_send_ids(nodes, false);
			}
			return;
		}
	} else if (selection_mode != SELECTION_MODE_LIST) {
		if (additive) {
			drag_state = DRAG_ACTIVE;
			drag_rect.position = pending_click;
			return;
		}
		if (hits.is_empty()) {
			if (!selected_2d.is_empty()) {
				send("remote_nothing_selected");
				_clear_selection();
			}
			drag_state = DRAG_ACTIVE;
			drag_rect.position = pending_click;
			pending_click = no_click;
			return;
		}
	}
	pending_click = no_click;
	if (hits.is_empty()) {
		return;
	}
	if (hits.size() == 1 || (!list_forced && selection_mode == SELECTION_MODE_SINGLE)) {
		Vector<Node *> first;
		first.push_back(hits[0].node);
		_send_ids(first, true);
	}
	// Several hits with a list wanted: the list popup waits for the popup
	// menu class.
}

void RuntimeNodeSelect::_update_input_state() {
	Window *root = root_window();
	if (!root || !root->is_inside_tree()) {
		return;
	}
	const bool disabled = SceneTree::get_singleton()->is_suspended() || selection_type != 0;
	if (Input *input = Input::get_singleton()) {
		input->set_disable_input(disabled);
		input->set_mouse_mode_override_enabled(disabled);
	}
	root->set_disable_input_override(disabled);
}
