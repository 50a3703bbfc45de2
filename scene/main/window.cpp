#include "scene/main/window.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/os.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/node_guards_internal.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"
#include "servers/rendering/rendering_server.h"
#include "servers/text/text_server.h"

#include <cmath>

Window *Window::focused_window = nullptr;
int Window::root_node_layout_direction = 0;

namespace {
Vector2i renderer_max_viewport_size() {
	RenderingServer *rs = RenderingServer::get_singleton();
	return rs ? rs->get_maximum_viewport_size() : Vector2i();
}
} // namespace

Window::Window() {
	theme_owner = memnew(ThemeOwner(this));
	max_size = renderer_max_viewport_size();
	effective_max_size = max_size;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_DISABLED);
	}
}

Window::~Window() {
	memdelete(theme_owner);
	if (focused_window == this) {
		focused_window = nullptr;
	}
}

Window *Window::find_by_window_id(DisplayServer::WindowID p_window_id) {
	if (p_window_id == DisplayServer::INVALID_WINDOW_ID || !DisplayServer::get_singleton()) {
		return nullptr;
	}
	const ObjectID id = DisplayServer::get_singleton()->window_get_attached_instance_id(p_window_id);
	return Object::cast_to<Window>(ObjectDB::get_instance(id));
}

uint32_t Window::get_flag_mask() const {
	uint32_t mask = 0;
	for (int i = 0; i < FLAG_MAX; i++) {
		if (flags[i]) {
			mask |= 1u << i;
		}
	}
	return mask;
}

int32_t Window::get_window_id() const {
	NODE_READ_GUARD("get_window_id", DisplayServer::INVALID_WINDOW_ID);
	// An embedded window is shown by the native window of its parent
	// viewport.
	if (get_embedder()) {
		Viewport *parent = get_parent_viewport();
		return parent ? parent->get_window_id() : DisplayServer::INVALID_WINDOW_ID;
	}
	return window_id;
}

Viewport *Window::get_parent_viewport() const {
	NODE_READ_GUARD("get_parent_viewport", nullptr);
	return get_parent() ? get_parent()->get_viewport() : nullptr;
}

// --- Forms: native windows ---------------------------------------------------

void Window::_make_window() {
	ERR_FAIL_COND(window_id != DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = DisplayServer::get_singleton();
	if (transient && transient_to_focused) {
		_link_transient_parent();
	}
	const DisplayServer::VSyncMode vsync = ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID);
	Rect2i rect;
	int screen = 0;
	bool centered = true;
	switch (initial_position) {
		case WINDOW_INITIAL_POSITION_ABSOLUTE:
			rect = Rect2i(position, size);
			centered = false;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN:
			screen = DisplayServer::SCREEN_PRIMARY;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN:
			screen = DisplayServer::SCREEN_OF_MAIN_WINDOW;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN:
			screen = current_screen;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS:
			screen = DisplayServer::SCREEN_WITH_MOUSE_FOCUS;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS:
			screen = DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS;
			break;
		default:
			centered = false;
			break;
	}
	if (centered) {
		rect = Rect2i(ds->screen_get_position(screen) + (ds->screen_get_size(screen) - size) / 2, size);
	}
	const DisplayServer::WindowID parent_id = transient_parent ? transient_parent->window_id : DisplayServer::INVALID_WINDOW_ID;
	window_id = ds->create_sub_window(DisplayServer::WindowMode(mode), vsync, get_flag_mask(), rect, exclusive, parent_id);
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	ds->window_set_max_size(Vector2i(), window_id);
	ds->window_set_min_size(Vector2i(), window_id);
	ds->window_set_mouse_passthrough(mouse_passthrough_polygon, window_id);
	ds->window_set_title(displayed_title, window_id);
	ds->window_attach_instance_id(get_instance_id(), window_id);
	_apply_size_limits();
	// The transient children were detached when the previous native window
	// went away: they follow this one again.
	for (Window *child : transient_children) {
		if (child->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_set_transient(child->window_id, window_id);
		}
	}
	_install_window_callbacks();
	RenderingServer::get_singleton()->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE);
	ds->show_window(window_id);
}

void Window::_install_window_callbacks() {
	DisplayServer *ds = DisplayServer::get_singleton();
	ds->window_set_rect_changed_callback(callable_mp(this, &Window::_rect_changed_callback), window_id);
	ds->window_set_window_event_callback(callable_mp(this, &Window::_event_callback), window_id);
	ds->window_set_input_event_callback(callable_mp(this, &Window::_window_input), window_id);
	ds->window_set_input_text_callback(callable_mp(this, &Window::_window_input_text), window_id);
	ds->window_set_drop_files_callback(callable_mp(this, &Window::_window_drop_files), window_id);
}

void Window::_clear_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = DisplayServer::get_singleton();
	const bool had_focus = has_focus();
	if (ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS)) {
		const float scale = ds->window_get_scale(window_id);
		if (scale > 0) {
			_rect_changed_callback(Rect2i(Vector2i(Vector2(position) / scale), Vector2i(Vector2(size) / scale)));
		}
	}
	if (transient_parent && transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
		ds->window_set_transient(window_id, DisplayServer::INVALID_WINDOW_ID);
	}
	for (Window *child : transient_children) {
		if (child->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_set_transient(child->window_id, DisplayServer::INVALID_WINDOW_ID);
		}
	}
	_update_from_window();
	ds->delete_sub_window(window_id);
	window_id = DisplayServer::INVALID_WINDOW_ID;
	if (had_focus && transient_parent) {
		transient_parent->grab_focus();
	}
	_recompute_viewport_size();
	RenderingServer::get_singleton()->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_DISABLED);
	if (transient && transient_to_focused) {
		_unlink_transient_parent();
	}
}

void Window::_update_from_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = DisplayServer::get_singleton();
	mode = Mode(ds->window_get_mode(window_id));
	for (int i = 0; i < FLAG_MAX; i++) {
		flags[i] = ds->window_get_flag(DisplayServer::WindowFlags(i), window_id);
	}
}

// --- Transient windows ----------------------------------------------------------

void Window::_link_transient_parent() {
	if (!get_parent()) {
		return;
	}
	Window *candidate = nullptr;
	if (!is_embedded() && transient_to_focused) {
		const DisplayServer::WindowID focused_id = DisplayServer::get_singleton()->get_focused_window();
		if (focused_id != DisplayServer::INVALID_WINDOW_ID) {
			candidate = find_by_window_id(focused_id);
		}
	}
	if (!candidate) {
		for (Viewport *vp = get_parent()->get_viewport(); vp;) {
			candidate = Object::cast_to<Window>(vp);
			if (candidate) {
				break;
			}
			vp = vp->get_parent() ? vp->get_parent()->get_viewport() : nullptr;
		}
	}
	if (candidate) {
		transient_parent = candidate;
		candidate->transient_children.insert(this);
		_set_transient_exclusive_child(false);
	}
	if (transient_parent && window_id != DisplayServer::INVALID_WINDOW_ID && transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_transient(window_id, transient_parent->window_id);
	}
}

void Window::_unlink_transient_parent() {
	if (!transient_parent) {
		return;
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID && transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_transient(window_id, DisplayServer::INVALID_WINDOW_ID);
	}
	transient_parent->transient_children.erase(this);
	if (transient_parent->exclusive_child == this) {
		transient_parent->exclusive_child = nullptr;
	}
	transient_parent = nullptr;
}

void Window::_set_transient_exclusive_child(bool p_clear_invalid) {
	ERR_FAIL_NULL(transient_parent);
	if (exclusive && visible && is_inside_tree()) {
		if (transient_parent->exclusive_child && transient_parent->exclusive_child != this) {
			ERR_PRINT(vformat("Attempting to make child window exclusive, but the parent window already has another exclusive child. This window: %s, parent window: %s, current exclusive child window: %s", describe_for_messages(), transient_parent->describe_for_messages(), transient_parent->exclusive_child->describe_for_messages()));
		}
		transient_parent->exclusive_child = this;
	} else if (p_clear_invalid && transient_parent->exclusive_child == this) {
		transient_parent->exclusive_child = nullptr;
	}
}

void Window::set_transient(bool p_transient) {
	NODE_MAIN_GUARD("set_transient", );
	if (transient == p_transient) {
		return;
	}
	transient = p_transient;
	if (!is_inside_tree()) {
		return;
	}
	if (transient) {
		if (!transient_to_focused) {
			_link_transient_parent();
		}
	} else {
		_unlink_transient_parent();
	}
}

void Window::set_transient_to_focused(bool p_transient_to_focused) {
	NODE_MAIN_GUARD("set_transient_to_focused", );
	transient_to_focused = p_transient_to_focused;
}

bool Window::is_transient_to_focused() const {
	NODE_READ_GUARD("is_transient_to_focused", false);
	return transient_to_focused;
}

void Window::set_exclusive(bool p_exclusive) {
	NODE_MAIN_GUARD("set_exclusive", );
	if (exclusive == p_exclusive) {
		return;
	}
	exclusive = p_exclusive;
	if (!embedder && window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_exclusive(window_id, exclusive);
	}
	if (transient_parent) {
		_set_transient_exclusive_child(true);
	}
}

bool Window::is_exclusive() const {
	NODE_READ_GUARD("is_exclusive", false);
	return exclusive;
}

// --- Embedding ------------------------------------------------------------------

Viewport *Window::get_embedder() const {
	NODE_READ_GUARD("get_embedder", nullptr);
	if (force_native && DisplayServer::get_singleton() && DisplayServer::get_singleton()->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return nullptr;
	}
	for (Viewport *vp = get_parent() ? get_parent()->get_viewport() : nullptr; vp;) {
		if (vp->is_embedding_subwindows()) {
			return vp;
		}
		if (!vp->get_parent()) {
			break;
		}
		vp = vp->get_parent()->get_viewport();
	}
	return nullptr;
}

bool Window::is_embedded() const {
	NODE_READ_GUARD("is_embedded", false);
	return get_embedder() != nullptr;
}

Window *Window::get_parent_visible_window() const {
	NODE_READ_GUARD("get_parent_visible_window", nullptr);
	Window *last = nullptr;
	for (Viewport *vp = get_parent() ? get_parent()->get_viewport() : nullptr; vp;) {
		last = Object::cast_to<Window>(vp);
		if (last && last->visible) {
			return last;
		}
		vp = vp->get_parent() ? vp->get_parent()->get_viewport() : nullptr;
	}
	return last;
}

bool Window::is_in_edited_scene_root() const {
	NODE_READ_GUARD("is_in_edited_scene_root", false);
	return false;
}

bool Window::_is_popup_or_unfocusable() const {
	return get_flag(FLAG_POPUP) || get_flag(FLAG_NO_FOCUS);
}

Window *Window::_first_non_popup_window() {
	Window *w = this;
	while (w && w->_is_popup_or_unfocusable()) {
		w = w->get_parent_visible_window();
	}
	return w;
}

void Window::set_force_native(bool p_force_native) {
	if (force_native == p_force_native) {
		return;
	}
	ERR_FAIL_COND_MSG(is_visible() && is_inside_tree(), "Can't change \"force_native\" while a window is displayed. Consider hiding window before changing this value.");
	if (window_id == DisplayServer::MAIN_WINDOW_ID) {
		return;
	}
	force_native = p_force_native;
	if (is_inside_tree() && get_tree()->get_root()) {
		Viewport *root = Object::cast_to<Viewport>(get_tree()->get_root());
		if (root && root->is_embedding_subwindows()) {
			set_embedding_subwindows(force_native);
		}
	}
}

void Window::set_clamp_to_embedder(bool p_enable) {
	NODE_MAIN_GUARD("set_clamp_to_embedder", );
	clamp_to_embedder = p_enable;
}

bool Window::is_clamped_to_embedder() const {
	NODE_READ_GUARD("is_clamped_to_embedder", false);
	return clamp_to_embedder;
}

void Window::_center_in_embedder() {
	if (initial_position == WINDOW_INITIAL_POSITION_ABSOLUTE || !embedder) {
		return;
	}
	position = Vector2i((embedder->get_visible_rect().size - Vector2(size)) * 0.5f);
}

void Window::_update_embedded_window() {
	if (!embedded_update_pending) {
		return;
	}
	if (embedder) {
		embedder->_sub_window_update(this);
	}
	embedded_update_pending = false;
}

// --- Showing and hiding -------------------------------------------------------

bool Window::is_visible() const {
	NODE_READ_GUARD("is_visible", false);
	return visible;
}

void Window::show() {
	NODE_MAIN_GUARD("show", );
	set_visible(true);
}

void Window::hide() {
	NODE_MAIN_GUARD("hide", );
	set_visible(false);
}

void Window::set_visible(bool p_visible) {
	NODE_MAIN_GUARD("set_visible", );
	if (visible == p_visible) {
		return;
	}
	if (!is_inside_tree()) {
		visible = p_visible;
		return;
	}
	ERR_FAIL_NULL_MSG(get_parent(), "Can't change visibility of main window.");
	child_controls_update_pending = false;
	visible = p_visible;
	Viewport *embedder_vp = get_embedder();
	RenderingServer *rs = RenderingServer::get_singleton();
	if (embedder_vp) {
		if (visible) {
			embedder = embedder_vp;
			_center_in_embedder();
			embedder->_sub_window_register(this);
			rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
		} else {
			if (embedder) {
				embedder->_sub_window_remove(this);
			}
			embedder = nullptr;
			rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_DISABLED);
		}
		_apply_size_limits();
	} else if (visible) {
		if (window_id == DisplayServer::INVALID_WINDOW_ID) {
			_make_window();
		}
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		_clear_window();
	}
	if (visible) {
		_accessibility_shown();
	} else {
		_accessibility_hidden();
		focused = false;
		if (focused_window == this) {
			focused_window = nullptr;
		}
	}
	_accessibility_queue_surroundings();
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	emit_signal(SCENE_SNAME("visibility_changed"));
	rs->viewport_set_active(get_viewport_rid(), visible);
	if (transient_parent) {
		_set_transient_exclusive_child(true);
	}
}

// --- Tree entry and exit ------------------------------------------------------

void Window::_enter_tree() {
	Viewport *root = Object::cast_to<Viewport>(get_tree()->get_root());
	if (get_parent() && root && root->is_embedding_subwindows()) {
		set_embedding_subwindows(force_native);
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	DisplayServer *ds = DisplayServer::get_singleton();
	embedder = get_embedder();
	if (embedder) {
		if (!visible) {
			embedder = nullptr;
		} else {
			_center_in_embedder();
			embedder->_sub_window_register(this);
			rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
			_apply_size_limits();
		}
	} else if (!get_parent()) {
		visible = true;
		window_id = DisplayServer::MAIN_WINDOW_ID;
		focused_window = this;
		ds->window_attach_instance_id(get_instance_id(), window_id);
		_update_from_window();
		position = ds->window_get_position(window_id);
		size = ds->window_get_size(window_id);
		focused = ds->window_is_focused(window_id);
		_apply_size_limits();
		_recompute_viewport_size();
		_install_window_callbacks();
		if (!mouse_in_window && Rect2i(position, size).has_point(ds->mouse_get_position())) {
			_event_callback(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
		}
		rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE);
		if (ds->window_get_flag(DisplayServer::WINDOW_FLAG_TRANSPARENT, window_id)) {
			set_transparent_background(true);
		}
	} else if (visible) {
		_make_window();
	}
	if (transient && !transient_to_focused) {
		_link_transient_parent();
	}
	if (visible) {
		if (window_id != DisplayServer::MAIN_WINDOW_ID) {
			_accessibility_shown();
		}
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		emit_signal(SCENE_SNAME("visibility_changed"));
		rs->viewport_set_active(get_viewport_rid(), true);
		_accessibility_queue_surroundings();
	}
	ThemeDB *db = ThemeDB::get_singleton();
	set_theme_context(db ? db->get_nearest_theme_context(this) : nullptr, true);
}

void Window::_exit_tree() {
	set_theme_context(nullptr, false);
	if (visible && window_id != DisplayServer::MAIN_WINDOW_ID) {
		SceneTree *tree = get_tree();
		if (tree && tree->is_accessibility_supported()) {
			_accessibility_hidden();
			_accessibility_queue_surroundings();
		}
	}
	accessibility_title_element = RID();
	accessibility_announcement_element = RID();
	if (Viewport *root = Object::cast_to<Viewport>(get_tree()->get_root()); root && root->get_hovered_native_window() == this) {
		root->_set_hovered_native_window(nullptr);
	}
	if (transient) {
		_unlink_transient_parent();
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	if (!is_embedded() && window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (window_id == DisplayServer::MAIN_WINDOW_ID) {
			rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_DISABLED);
			_install_window_callbacks();
		} else {
			_clear_window();
		}
	} else {
		if (embedder) {
			embedder->_sub_window_remove(this);
			embedder = nullptr;
			rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::VIEWPORT_UPDATE_DISABLED);
		}
		_recompute_viewport_size();
	}
	rs->viewport_set_active(get_viewport_rid(), false);
}

void Window::_notification(int p_what) {
	if (p_what != NOTIFICATION_POSTINITIALIZE) {
		NODE_MAIN_GUARD("_notification", );
	}
	switch (p_what) {
		case NOTIFICATION_POSTINITIALIZE:
			post_initialized = true;
			_drop_theme_lookup_caches();
			_update_theme_item_cache();
			break;
		case NOTIFICATION_ENTER_TREE:
			_enter_tree();
			break;
		case NOTIFICATION_EXIT_TREE:
			_exit_tree();
			break;
		case NOTIFICATION_PARENTED:
			theme_owner->adopt_parent_theme_owner(this);
			break;
		case NOTIFICATION_UNPARENTED:
			theme_owner->drop_parent_theme_owner(this);
			break;
		case NOTIFICATION_READY:
			if (wrap_controls && child_controls_update_pending) {
				_apply_size_limits();
				child_controls_update_pending = false;
			}
			break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			if (unparent_when_invisible && !visible && get_parent()) {
				get_parent()->remove_child(this);
			}
			break;
		case NOTIFICATION_THEME_CHANGED:
			_drop_theme_lookup_caches();
			_update_theme_item_cache();
			emit_signal(SCENE_SNAME("theme_changed"));
			break;
		case NOTIFICATION_VP_MOUSE_ENTER:
			emit_signal(SCENE_SNAME("mouse_entered"));
			break;
		case NOTIFICATION_ACCESSIBILITY_UPDATE:
			_accessibility_publish_window();
			break;
		case NOTIFICATION_ACCESSIBILITY_INVALIDATE:
			// The driver drops sub-elements with their window's element.
			accessibility_title_element = RID();
			accessibility_announcement_element = RID();
			break;
		case NOTIFICATION_VP_MOUSE_EXIT:
			emit_signal(SCENE_SNAME("mouse_exited"));
			break;
		case NOTIFICATION_TRANSLATION_CHANGED:
			_drop_theme_lookup_caches();
			_update_theme_item_cache();
			_refresh_displayed_title();
			break;
		default:
			break;
	}
}

void Window::add_child_notify(Node *p_child) {
	if (is_inside_tree() && wrap_controls) {
		child_controls_changed();
	}
}

void Window::remove_child_notify(Node *p_child) {
	if (is_inside_tree() && wrap_controls) {
		child_controls_changed();
	}
}

void Window::_validate_property(PropertyInfo &p_property) const {
	if (p_property.name == "position" && initial_position != WINDOW_INITIAL_POSITION_ABSOLUTE) {
		p_property.usage = PROPERTY_USAGE_NONE;
	} else if (p_property.name == "current_screen" && initial_position != WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN) {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

// --- Events and input ---------------------------------------------------------

void Window::_notify_window_subtree(Node *p_node, int p_what) {
	p_node->notification(p_what);
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		if (!Object::cast_to<Window>(child)) {
			_notify_window_subtree(child, p_what);
		}
	}
}

void Window::_event_callback(DisplayServer::WindowEvent p_event) {
	switch (p_event) {
		case DisplayServer::WINDOW_EVENT_MOUSE_ENTER: {
			if (!is_inside_tree()) {
				return;
			}
			// At most one native window is hovered; the root keeps which.
			Viewport *root = Object::cast_to<Viewport>(get_tree()->get_root());
			ERR_FAIL_NULL(root);
			Window *hovered = root->get_hovered_native_window();
			if (mouse_in_window && hovered == this) {
				return;
			}
			if (hovered && hovered != this) {
				hovered->_event_callback(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
			}
			_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_ENTER);
			root->_set_hovered_native_window(this);
			mouse_in_window = true;
			DisplayServer *ds = DisplayServer::get_singleton();
			if (ds->has_feature(DisplayServer::FEATURE_CURSOR_SHAPE)) {
				ds->cursor_set_shape(DisplayServer::CURSOR_ARROW);
			}
		} break;
		case DisplayServer::WINDOW_EVENT_MOUSE_EXIT: {
			if (!is_inside_tree()) {
				return;
			}
			// Buffered input is delivered before the exit; it may take the
			// window out of the tree.
			if (Input *input = Input::get_singleton()) {
				input->flush_buffered_events();
			}
			if (!is_inside_tree()) {
				return;
			}
			Viewport *root = Object::cast_to<Viewport>(get_tree()->get_root());
			ERR_FAIL_NULL(root);
			Window *hovered = root->get_hovered_native_window();
			if (!hovered) {
				return;
			}
			mouse_in_window = false;
			hovered->_mouse_left_viewport();
			root->_set_hovered_native_window(nullptr);
			_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_EXIT);
		} break;
		case DisplayServer::WINDOW_EVENT_FOCUS_IN:
			focused = true;
			focused_window = this;
			_notify_window_subtree(this, NOTIFICATION_WM_WINDOW_FOCUS_IN);
			emit_signal(SCENE_SNAME("focus_entered"));
			// A screen reader follows the focus into the innermost exclusive
			// dialog, which is where input can go.
			if (SceneTree *tree = get_tree(); tree && tree->is_accessibility_enabled() && exclusive_child) {
				Window *innermost = exclusive_child;
				while (innermost->exclusive_child) {
					innermost = innermost->exclusive_child;
				}
				innermost->grab_focus();
			}
			break;
		case DisplayServer::WINDOW_EVENT_FOCUS_OUT:
			focused = false;
			if (focused_window == this) {
				focused_window = nullptr;
			}
			_notify_window_subtree(this, NOTIFICATION_WM_WINDOW_FOCUS_OUT);
			emit_signal(SCENE_SNAME("focus_exited"));
			break;
		case DisplayServer::WINDOW_EVENT_CLOSE_REQUEST:
			if (exclusive_child) {
				return;
			}
			_notify_window_subtree(this, NOTIFICATION_WM_CLOSE_REQUEST);
			emit_signal(SCENE_SNAME("close_requested"));
			break;
		case DisplayServer::WINDOW_EVENT_GO_BACK_REQUEST:
			_notify_window_subtree(this, NOTIFICATION_WM_GO_BACK_REQUEST);
			emit_signal(SCENE_SNAME("go_back_requested"));
			break;
		case DisplayServer::WINDOW_EVENT_DPI_CHANGE:
			_recompute_viewport_size();
			_notify_window_subtree(this, NOTIFICATION_WM_DPI_CHANGE);
			emit_signal(SCENE_SNAME("dpi_changed"));
			break;
		case DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE:
			emit_signal(SCENE_SNAME("titlebar_changed"));
			break;
		case DisplayServer::WINDOW_EVENT_FORCE_CLOSE:
			hide();
			break;
		default:
			break;
	}
}

void Window::_window_input(const Ref<InputEvent> &p_event) {
	NODE_MAIN_GUARD("_window_input", );
	if (p_event.is_null()) {
		return;
	}
	if (exclusive_child) {
		Ref<InputEventMouse> mouse = p_event;
		if (nonclient_area.size.x > 0 && nonclient_area.size.y > 0 && is_inside_tree() && mouse.is_valid() && nonclient_area.has_point(Vector2i(mouse->get_position()))) {
			emit_signal(SCENE_SNAME("nonclient_window_input"), Variant(p_event.ptr()));
		}
		if (!is_embedding_subwindows()) {
			return;
		}
	}
	if (p_event->get_device() != InputEvent::DEVICE_ID_SYNTHETIC && is_inside_tree()) {
		emit_signal(SCENE_SNAME("window_input"), Variant(p_event.ptr()));
	}
	if (is_inside_tree()) {
		push_input(p_event);
	}
}

void Window::update_mouse_cursor_state() {
	NODE_MAIN_GUARD("update_mouse_cursor_state", );
	const Vector2 position = get_mouse_position();
	const Transform2D to_canvas = get_global_canvas_transform().affine_inverse();
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_position(position);
	motion->set_global_position(to_canvas.xform(position));
	motion->set_device(InputEvent::DEVICE_ID_SYNTHETIC);
	push_input(motion, true);
}

void Window::_window_input_text(const String &p_text) {
	_push_text_input(p_text, false);
}

void Window::_window_drop_files(const Vector<String> &p_files) {
	PackedStringArray files;
	for (int i = 0; i < p_files.size(); i++) {
		files.push_back(p_files[i]);
	}
	emit_signal(SCENE_SNAME("files_dropped"), files);
}

// --- Title -----------------------------------------------------------------------

void Window::set_title(const String &p_title) {
	NODE_MAIN_GUARD("set_title", );
	title = p_title;
	_refresh_displayed_title();
	emit_signal(SCENE_SNAME("title_changed"));
}

String Window::get_title() const {
	NODE_READ_GUARD("get_title", String());
	return title;
}

void Window::set_accessibility_name(const String &p_name) {
	NODE_MAIN_GUARD("set_accessibility_name", );
	if (accessibility_name == p_name) {
		return;
	}
	accessibility_name = p_name;
	queue_accessibility_update();
	update_configuration_warnings();
}

void Window::set_accessibility_description(const String &p_description) {
	NODE_MAIN_GUARD("set_accessibility_description", );
	if (accessibility_description == p_description) {
		return;
	}
	accessibility_description = p_description;
	queue_accessibility_update();
}

void Window::accessibility_announcement(const String &p_announcement) {
	NODE_MAIN_GUARD("accessibility_announcement", );
	pending_announcement = p_announcement;
	queue_accessibility_update();
}

String Window::get_displayed_title() const {
	return displayed_title;
}

void Window::_refresh_displayed_title() {
	displayed_title = can_auto_translate() ? tr(title) : title;
	if (window_id == DisplayServer::MAIN_WINDOW_ID) {
		displayed_title = vformat("%s (DEBUG)", displayed_title);
	}
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer *ds = DisplayServer::get_singleton();
		ds->window_set_title(displayed_title, window_id);
		if (keep_title_visible) {
			const Vector2i title_size = ds->window_get_title_size(displayed_title, window_id);
			const Vector2i limit = Vector2i(get_clamped_minimum_size());
			if (title_size.x > limit.x || title_size.y > limit.y) {
				_apply_size_limits();
			}
		}
	} else {
		queue_accessibility_update();
		return;
	}
	if (window_id == DisplayServer::MAIN_WINDOW_ID && EngineDebugger::is_active()) {
		Array message;
		message.push_back(displayed_title);
		EngineDebugger::get_singleton()->send_message("window:title", message);
	}
	queue_accessibility_update();
}

// --- Layout direction -----------------------------------------------------------

void Window::set_layout_direction(LayoutDirection p_direction) {
	NODE_MAIN_GUARD("set_layout_direction", );
	ERR_FAIL_INDEX(p_direction, LAYOUT_DIRECTION_MAX);
	layout_direction = p_direction;
	propagate_notification(NOTIFICATION_LAYOUT_DIRECTION_CHANGED);
}

Window::LayoutDirection Window::get_layout_direction() const {
	NODE_READ_GUARD("get_layout_direction", LAYOUT_DIRECTION_INHERITED);
	return layout_direction;
}

void Window::set_auto_translate(bool p_enable) {
	NODE_MAIN_GUARD("set_auto_translate", );
	set_auto_translate_mode(p_enable ? AUTO_TRANSLATE_MODE_ALWAYS : AUTO_TRANSLATE_MODE_DISABLED);
}

bool Window::is_auto_translating() const {
	NODE_READ_GUARD("is_auto_translating", false);
	return can_auto_translate();
}

namespace {

// The project's switch that lays every locale-driven direction out right to
// left; re-read only after the settings changed.
bool _forced_right_to_left() {
	if (!ProjectSettings::get_singleton()) {
		return false;
	}
	return GLOBAL_GET_CACHED(bool, "internationalization/rendering/force_right_to_left_layout_direction");
}

bool _locale_is_right_to_left(const String &p_locale) {
	TextServerManager *manager = TextServerManager::get_singleton();
	const Ref<TextServer> server = manager ? manager->get_primary_interface() : Ref<TextServer>();
	return server.is_valid() && server->is_locale_right_to_left(p_locale);
}

} // namespace

bool Window::is_layout_rtl() const {
	NODE_READ_GUARD("is_layout_rtl", false);
	switch (layout_direction) {
		case LAYOUT_DIRECTION_LTR:
			return false;
		case LAYOUT_DIRECTION_RTL:
			return true;
		case LAYOUT_DIRECTION_APPLICATION_LOCALE:
			return _forced_right_to_left() || _locale_is_right_to_left(get_translation_locale());
		case LAYOUT_DIRECTION_SYSTEM_LOCALE:
			return _forced_right_to_left() || _locale_is_right_to_left(OS::get_singleton()->get_locale());
		default:
			break;
	}
	if (_forced_right_to_left()) {
		return true;
	}
	// Inherited: the nearest window above within the same translation
	// domain decides; other nodes are passed through.
	const StringName domain = get_translation_domain();
	for (const Node *parent = get_parent(); parent; parent = parent->get_parent()) {
		if (parent->get_translation_domain() != domain) {
			break;
		}
		if (const Window *parent_window = Object::cast_to<Window>(parent)) {
			return parent_window->is_layout_rtl();
		}
	}
	switch (root_node_layout_direction) {
		case 1:
			return false;
		case 2:
			return true;
		case 3:
			return _locale_is_right_to_left(OS::get_singleton()->get_locale());
		default:
			return _locale_is_right_to_left(get_translation_locale());
	}
}

// --- Modes, flags and focus -----------------------------------------------------

void Window::set_mode(Mode p_mode) {
	NODE_MAIN_GUARD("set_mode", );
	mode = p_mode;
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_mode(DisplayServer::WindowMode(p_mode), window_id);
	}
}

Window::Mode Window::get_mode() const {
	NODE_READ_GUARD("get_mode", MODE_WINDOWED);
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		const_cast<Window *>(this)->mode = Mode(DisplayServer::get_singleton()->window_get_mode(window_id));
	}
	return mode;
}

void Window::set_flag(Flags p_flag, bool p_enabled) {
	NODE_MAIN_GUARD("set_flag", );
	ERR_FAIL_INDEX(p_flag, FLAG_MAX);
	flags[p_flag] = p_enabled;
	if (p_flag == FLAG_TRANSPARENT) {
		set_transparent_background(p_enabled);
	}
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_flag(DisplayServer::WindowFlags(p_flag), p_enabled, window_id);
	}
}

bool Window::get_flag(Flags p_flag) const {
	NODE_READ_GUARD("get_flag", false);
	ERR_FAIL_INDEX_V(p_flag, FLAG_MAX, false);
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		const_cast<Window *>(this)->flags[p_flag] = DisplayServer::get_singleton()->window_get_flag(DisplayServer::WindowFlags(p_flag), window_id);
	}
	return flags[p_flag];
}

void Window::grab_focus() {
	NODE_MAIN_GUARD("grab_focus", );
	if (embedder) {
		embedder->_sub_window_grab_focus(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_move_to_foreground(window_id);
	}
}

bool Window::has_focus() const {
	NODE_READ_GUARD("has_focus", false);
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		return DisplayServer::get_singleton()->window_is_focused(window_id);
	}
	return focused;
}

Transform2D Window::get_final_transform() const {
	NODE_READ_GUARD("get_final_transform", Transform2D());
	return content_transform * get_stretch_transform() * get_global_canvas_transform();
}

bool Window::is_maximize_allowed() const {
	NODE_READ_GUARD("is_maximize_allowed", false);
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		return DisplayServer::get_singleton()->window_is_maximize_allowed(window_id);
	}
	return true;
}

bool Window::can_draw() const {
	NODE_READ_GUARD("can_draw", false);
	if (!is_inside_tree()) {
		return false;
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		return DisplayServer::get_singleton()->window_can_draw(window_id);
	}
	return visible;
}

void Window::request_attention() {
	NODE_MAIN_GUARD("request_attention", );
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_request_attention(window_id);
	}
}

void Window::set_ime_active(bool p_active) {
	NODE_MAIN_GUARD("set_ime_active", );
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_ime_active(p_active, window_id);
	}
}

void Window::set_ime_position(const Vector2i &p_pos) {
	NODE_MAIN_GUARD("set_ime_position", );
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_ime_position(p_pos, window_id);
	}
}

void Window::set_mouse_passthrough_polygon(const Vector<Vector2> &p_region) {
	NODE_MAIN_GUARD("set_mouse_passthrough_polygon", );
	mouse_passthrough_polygon = p_region;
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_mouse_passthrough(mouse_passthrough_polygon, window_id);
	}
}

void Window::set_nonclient_area(const Rect2i &p_area) {
	NODE_MAIN_GUARD("set_nonclient_area", );
	nonclient_area = p_area;
}

void Window::move_to_foreground() {
	static bool warned = false;
	if (!warned) {
		warned = true;
		WARN_DEPRECATED_MSG(R"*(The "move_to_foreground()" method is deprecated, use "grab_focus()" instead.)*");
	}
	grab_focus();
}

bool Window::has_focus_or_active_popup() const {
	NODE_READ_GUARD("has_focus_or_active_popup", false);
	if (window_id == DisplayServer::INVALID_WINDOW_ID) {
		return focused;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	return ds->window_is_focused(window_id) || ds->window_get_active_popup() == window_id;
}

void Window::start_drag() {
	NODE_MAIN_GUARD("start_drag", );
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_start_drag(window_id);
	} else if (embedder) {
		embedder->_window_start_drag(this);
	}
}

void Window::start_resize(DisplayServer::WindowResizeEdge p_edge) {
	NODE_MAIN_GUARD("start_resize", );
	if (get_flag(FLAG_RESIZE_DISABLED)) {
		return;
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_start_resize(p_edge, window_id);
	} else if (embedder && int(p_edge) >= 0 && int(p_edge) <= 7) {
		// The embedder numbers its resize zones from 1; 0 means none.
		embedder->_window_start_resize(int(p_edge) + 1, this, embedder->get_mouse_position());
	}
}

Transform2D Window::get_screen_transform_internal(bool p_absolute_position) const {
	NODE_READ_GUARD("get_screen_transform_internal", Transform2D());
	Transform2D embedder_transform;
	if (Viewport *vp = get_embedder()) {
		embedder_transform.translate_local(Vector2(position));
		embedder_transform = vp->get_screen_transform_internal(p_absolute_position) * embedder_transform;
	} else if (p_absolute_position) {
		embedder_transform.translate_local(Vector2(position));
	}
	return embedder_transform * get_final_transform();
}

Transform2D Window::get_popup_base_transform_native() const {
	NODE_READ_GUARD("get_popup_base_transform_native", Transform2D());
	if (!DisplayServer::get_singleton()->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return Transform2D();
	}
	Transform2D popup_base;
	popup_base.translate_local(Vector2(position));
	popup_base = popup_base * get_final_transform();
	if (Viewport *vp = get_embedder()) {
		return vp->get_popup_base_transform_native() * popup_base;
	}
	return popup_base;
}

Transform2D Window::get_popup_base_transform() const {
	NODE_READ_GUARD("get_popup_base_transform", Transform2D());
	if (is_embedding_subwindows()) {
		return Transform2D();
	}
	Transform2D popup_base;
	popup_base.translate_local(Vector2(position));
	popup_base = popup_base * get_final_transform();
	if (Viewport *vp = get_embedder()) {
		return vp->get_popup_base_transform() * popup_base;
	}
	return popup_base;
}

Viewport *Window::_get_embedding_root_viewport() {
	if (Viewport *vp = get_embedder()) {
		return vp->_get_embedding_root_viewport();
	}
	if (is_inside_tree()) {
		return Object::cast_to<Viewport>(get_tree()->get_root());
	}
	return this;
}

void Window::_update_mouse_over_at(const Vector2 &p_pos) {
	if (!mouse_in_window && embedder) {
		mouse_in_window = true;
		_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_ENTER);
	}
	if (get_visible_rect().has_point(p_pos)) {
		if (!is_mouse_inside()) {
			notification(NOTIFICATION_VP_MOUSE_ENTER);
		}
		Viewport::_update_mouse_over_at(p_pos);
	} else if (is_mouse_inside()) {
		Viewport::_mouse_left_viewport();
	}
}

void Window::_mouse_left_viewport() {
	Viewport::_mouse_left_viewport();
	if (embedder) {
		mouse_in_window = false;
		_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_EXIT);
	}
}
